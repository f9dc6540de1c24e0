// The one instance of the entry engine's module-level state.
#include "ui/entry/entry_state.h"

namespace ky::entry {

State& EntryState() {
  static State state;
  return state;
}

}  // namespace ky::entry

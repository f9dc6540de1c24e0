// The one instance of the entry engine's module-level state.
#include "ui/entry/entry_state.h"

#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_edition.h"

namespace ky::entry {

State& EntryState() {
  static State state;
  return state;
}

}  // namespace ky::entry

namespace ky {

KySaisie::KySaisie() {
  static bool branche = false;
  if (!branche) {
    branche = true;
    entry::BrancheEdition();
  }
}

}  // namespace ky

// The one list state of the process.
#include "ui/choice/choice_state.h"

namespace ky::choice {

Matrix& Mat() {
  static Matrix m;
  return m;
}

ListSettings& List() {
  static ListSettings s;
  return s;
}

}  // namespace ky::choice

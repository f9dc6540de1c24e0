// State of the ledger library shared by the members of its public class.
#pragma once

namespace ky::cgapp {

// Set when the parameter reading before a program found no valid parameters (the user left
// the parameter screen without saving): the menu program that follows returns at once, so the
// menu comes back. Cleared by the next declaration of the files.
bool& ProgrammeRefuse();

}  // namespace ky::cgapp

// A full check of an open tree, for tests and for the programs that verify indexes: every
// rule of the file format and of the tree, read from the file itself.
#pragma once

#include <cstdint>
#include <string>

namespace ky::treebase {

// Empty when tree nf is sound, else the first fault found. Checks: node natures and levels
// (all leaves at the same depth), key counts within the order's bounds, keys in ascending order
// within their father's separators, the header's key and node counts, NUL free slots and blank
// tails, the free-node chain and the free-record list, every block below the never-used end of
// the chain either in the tree or on one of the two free lists, and for a primary tree record
// numbers in use and free that together make exactly 1 .. keys + free.
std::string VerifieArbre(std::int16_t nf);

}  // namespace ky::treebase

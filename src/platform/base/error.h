// The one error type of the system: a number, a description and the source that raised it, as
// the run-time errors of the calls by name and of the services carry them.
#pragma once

#include <stdexcept>
#include <string>

namespace ky {

class KyError : public std::runtime_error {
 public:
  KyError(long number, std::string description, std::string source = {});

  long Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }

 private:
  long number_;
  std::string description_;
  std::string source_;
};

// Error numbers the layers raise, each declared here once: a caller that tells one failure
// from another compares with these names, never with the bare number.
inline constexpr long kErrMemberNotFound = 438;  // no member of that name on the object
inline constexpr long kErrNoObject = 91;         // a call through an empty object reference
inline constexpr long kErrBadArgument = 5;       // an argument the member cannot take
inline constexpr long kErrBadFileNumber = 52;    // a channel that is not open, or of another kind
inline constexpr long kErrFileNotFound = 53;     // the file named does not exist
inline constexpr long kErrDeviceIo = 57;         // the disk or the device refused a read or a write
inline constexpr long kErrFileExists = 58;       // a file of the new name already exists
inline constexpr long kErrPathAccess = 75;       // a file or folder cannot be created or reached

}  // namespace ky

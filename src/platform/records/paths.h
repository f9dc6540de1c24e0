// Paths as the record-file service resolves them: each component matched case-insensitively
// against its folder's entries, since the files were named for a disk that ignores case.
#pragma once

#include <string>
#include <string_view>

namespace ky::records {

// The path with each component matched case-insensitively against its folder's entries; the
// components that match nothing keep their spelling (a file about to be created).
std::string Resolve(std::string_view path);
// While `HoldResolvedFolders(true)` calls outnumber `HoldResolvedFolders(false)` ones, the
// folders a resolution finds (every component but the last) are remembered by their spelling and
// not looked for again: a take's files, declared one after the other, resolve each folder once.
// A folder that was not found is never remembered (it may be made meanwhile).
void HoldResolvedFolders(bool hold);
// Forgets the folders remembered (one was removed or renamed).
void ForgetResolvedFolders();
// Identity of a path for "same file" tests: resolved, lexically normal, folded.
std::string PathKey(std::string_view path);
// The same of a path Resolve gave already (its folders not walked again).
std::string KeyOfResolved(const std::string& resolved);
// Refuses (KyError) a company code or file name that could leave its folder.
void CheckPlainName(std::string_view name, std::string_view what);

}  // namespace ky::records

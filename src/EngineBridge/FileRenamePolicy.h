#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A file rename handed to the engine must stay inside the torrent's save
// folder: a relative path with no ".." component and no leading "/". Anything
// else would let the caller (or a stored draft) write outside the folder the
// user chose.
bool isSafeFileRenameTarget(std::string_view target);

// Whether anything (file, folder, dangling symbolic link) is at an absolute path.
using FileItemExists = std::function<bool(const std::string& path)>;

// lstat's answer: a symbolic link counts as taken even when it dangles.
bool fileItemExists(const std::string& path);

// The one rule that keeps a new torrent off what its save folder already
// holds. `paths` are the torrent's files relative to the save folder
// ("/"-separated, UTF-8), in file order; the result has one text per path, ""
// for a file that keeps its path, else its new relative path; none when
// nothing needs renaming, the list is empty or the save path is empty.
//
// When every path shares one top item that exists, that item is renamed (a
// file when the torrent is one file at its root, else a folder) to the first
// free "base (n)ext", n = 2, 3, ...; otherwise each path that exists gets the
// first free name in its folder. A path with an empty, "." or ".." segment (a
// leading or doubled "/" included) is never looked up nor renamed, so checks
// and new names stay inside the save folder.
std::optional<std::vector<std::string>> resolveFileRenames(
    const std::vector<std::string>& paths, const std::string& savePath, const FileItemExists& exists = {});

// The first free name for `name` in `folder`: "base (n)ext" for n = 2, 3, ...;
// a folder name, and a file name without a splittable extension, is all base.
std::string firstFreeName(
    const std::string& name, bool isFileName, const std::string& folder, const FileItemExists& exists);

} // namespace vx

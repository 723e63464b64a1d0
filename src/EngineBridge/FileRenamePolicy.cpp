/*
 * Works out new relative paths for a torrent's files where the save folder already holds items of
 * those names. resolveFileRenames first tries to rename the one top item all paths share, and
 * otherwise goes path by path; both ways take their names from firstFreeName and ask the same
 * existence check. Nothing on disk is changed here, so an answer holds only as long as the folder
 * stays as it was when checked.
 */
#include "EngineBridge/FileRenamePolicy.h"

#include <sys/stat.h>

#include <algorithm>

namespace vx {

bool isSafeFileRenameTarget(std::string_view target)
{
    if (target.empty() || target.front() == '/')
        return false;
    // C file calls stop at a NUL, so the path they use would be shorter than the one checked here.
    if (target.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t slash = target.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? target.size() : slash;
        // Whole segments are compared: "a/../b" is refused, while "a..b" passes.
        if (target.substr(start, end - start) == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool fileItemExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {

    std::string joined(const std::string& folder, const std::string& relative)
    {
        if (!folder.empty() && folder.back() == '/')
            return folder + relative;
        return folder + '/' + relative;
    }

    std::vector<std::string> segments(const std::string& path)
    {
        // Empty pieces are kept, so "/a//b" gives "", "a", "", "b", and an empty path gives one
        // empty segment. isPlainRelativePath relies on this to notice leading, doubled and
        // trailing slashes.
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = path.find('/', start);
            parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return parts;
    }

    std::optional<std::string> topItem(const std::string& path)
    {
        // Skips empty segments, so "/a/b" still has the top item "a"; a path of slashes alone has
        // none.
        for (const std::string& segment : segments(path)) {
            if (!segment.empty())
                return segment;
        }
        return std::nullopt;
    }

    // A path that names exactly one item strictly inside the save folder when
    // joined to it: every segment a plain name.
    bool isPlainRelativePath(const std::string& path)
    {
        if (path.empty())
            return false;
        const std::vector<std::string> parts = segments(path);
        return std::none_of(parts.cbegin(), parts.cend(),
            [](const std::string& s) { return s.empty() || s == "." || s == ".."; });
    }

} // namespace

std::string firstFreeName(
    const std::string& name, bool isFileName, const std::string& folder, const FileItemExists& exists)
{
    std::string base = name;
    std::string extension;
    if (isFileName) {
        const std::size_t dot = name.rfind('.');
        // Splits at the last dot only: "x.tar.gz" becomes "x.tar" and ".gz". A name whose last dot
        // comes first or last, such as ".profile" or "name.", stays whole.
        if (dot != std::string::npos && dot > 0 && dot < name.size() - 1) {
            base = name.substr(0, dot);
            extension = name.substr(dot);
        }
    }
    // Does not test the plain name, which callers have already found taken. The loop ends only
    // when `exists` answers false.
    for (long long n = 2;; ++n) {
        std::string candidate = base + " (" + std::to_string(n) + ')' + extension;
        if (!exists(joined(folder, candidate)))
            return candidate;
    }
}

std::optional<std::vector<std::string>> resolveFileRenames(
    const std::vector<std::string>& paths, const std::string& savePath, const FileItemExists& givenExists)
{
    if (paths.empty() || savePath.empty())
        return std::nullopt;
    const FileItemExists exists = givenExists ? givenExists : FileItemExists(&fileItemExists);

    std::vector<std::optional<std::string>> tops;
    bool anyTop = false;
    for (const std::string& path : paths) {
        tops.push_back(topItem(path));
        anyTop = anyTop || tops.back().has_value();
    }
    if (!anyTop)
        return std::nullopt;

    // Since at least one top is set, all being equal means that each is set, which makes the
    // dereference below valid.
    const bool oneTop = std::all_of(tops.cbegin(), tops.cend(), [&](const auto& top) { return top == tops.front(); });
    if (oneTop) {
        const std::string top = *tops.front();
        if (isPlainRelativePath(top) && exists(joined(savePath, top))) {
            // Decides whether an extension is split off: a lone root file "Show.mkv" becomes "Show
            // (2).mkv", but a folder "Show.S01" becomes "Show.S01 (2)".
            const bool isFile = paths.size() == 1 && paths.front().find('/') == std::string::npos;
            const std::string freeName = firstFreeName(top, isFile, savePath, exists);
            std::vector<std::string> renames;
            bool renamedAny = false;
            for (const std::string& path : paths) {
                if (!isPlainRelativePath(path)) {
                    // The empty text holds the file's place, as the result is matched to `paths`
                    // by index.
                    renames.emplace_back();
                    continue;
                }
                const std::size_t slash = path.find('/');
                // Only the first segment changes: with "Show (2)" free, "Show/e1.mkv" becomes
                // "Show (2)/e1.mkv", so the files stay together under one folder.
                renames.push_back(slash == std::string::npos ? freeName : freeName + path.substr(slash));
                renamedAny = true;
            }
            if (!renamedAny)
                return std::nullopt;
            return renames;
        }
    }

    // Reached when the tops differ, or when the shared one is free or not a plain name. Each path
    // is now looked up in full, so existing folders are shared and only clashing files get a new
    // name.
    std::vector<std::string> renames;
    bool renamedAny = false;
    for (const std::string& path : paths) {
        if (!isPlainRelativePath(path) || !exists(joined(savePath, path))) {
            renames.emplace_back();
            continue;
        }
        // For "a/b.txt" the free name is sought in the folder "a" under the save path, and the
        // parent is put back: "a/b (2).txt".
        const std::size_t slash = path.rfind('/');
        const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
        const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string folder = parent.empty() ? savePath : joined(savePath, parent);
        const std::string freeName = firstFreeName(last, true, folder, exists);
        renames.push_back(parent.empty() ? freeName : parent + '/' + freeName);
        renamedAny = true;
    }
    if (!renamedAny)
        return std::nullopt;
    return renames;
}

} // namespace vx

// A `.torrent` document from outside, the whole way to the renames of its add:
// bytes -> the bridge's preview -> the task layer's file preview -> a draft ->
// the renames against a real temporary save folder that already holds the
// torrent's top item (or one of its files). Checks:
// - the draft lists no pad file, each file once, with its engine index;
// - there is at most one rename per file, in file order;
// - every rename is a safe target (relative, inside the folder, no empty,
//   "." or ".." segment) and names nothing that exists.

#include "EngineBridge/FileRenamePolicy.h"
#include "EngineBridge/Private/WrapperState.h"
#include "Features/Torrents/Application/Import/TorrentImportDraftBuilder.h"
#include "Features/Torrents/Model/TorrentBridgeValues.h"
#include "Features/Torrents/Model/TorrentPreviewValues.h"

#include <libtorrent/load_torrent.hpp>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "torrent_draft: %s\n", what);
    std::abort();
}

// A fresh save folder per input, removed when the input is done (libFuzzer
// ends without running exit handlers, so nothing is left for later).
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "vx-torrent-draft-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool isPlain(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (const QString& segment : path.split(u'/'))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

bool lstatExists(const fs::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

// Only paths that stay inside the folder are ever written; names the file
// system refuses are simply not created.
void place(const fs::path& folder, const QString& relative, bool asFile)
{
    if (!isPlain(relative) || relative.size() > 512)
        return;
    const fs::path at = folder / relative.toStdString();
    std::error_code ignored;
    if (!asFile) {
        fs::create_directories(at, ignored);
        return;
    }
    fs::create_directories(at.parent_path(), ignored);
    if (std::FILE* file = std::fopen(at.c_str(), "wx"))
        std::fclose(file);
}

// The bridge's values as the engine client hands them to the task layer.
vx::TorrentBridgePreview bridged(const vx::TorrentPreview& preview)
{
    vx::TorrentBridgePreview out;
    out.name = QString::fromStdString(preview.name);
    out.infoHash = QString::fromStdString(preview.infoHash);
    for (const std::string& hash : preview.infoHashes)
        out.infoHashes << QString::fromStdString(hash);
    out.fileCount = preview.fileCount;
    out.totalSize = preview.totalSize;
    for (const vx::TorrentPreviewFile& file : preview.files)
        out.files << vx::TorrentBridgeFile { .isSelected = file.isSelected,
            .path = QString::fromStdString(file.path),
            .size = file.size,
            .downloadedBytes = file.downloadedBytes,
            .fileIndex = file.fileIndex,
            .isPadFile = file.isPadFile };
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<vx::TorrentPreview> preview;
    try {
        const lt::add_torrent_params params
            = lt::load_torrent_buffer({ reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size) });
        preview = vx::bridge_detail::buildTorrentPreview(params.ti, nullptr);
    } catch (const std::exception&) {
        return 0; // no torrent: the engine client gives no preview, the builder no draft
    }
    if (!preview)
        return 0;

    const vx::TorrentFilePreview filePreview = vx::TorrentFilePreview::fromTorrentPreview(bridged(*preview));
    const TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    const QString savePath = QString::fromStdString(folder.string());
    const vx::TorrentImportDraft draft = vx::TorrentImportDraftBuilder::draftFromFilePreview(filePreview,
        QUrl::fromLocalFile(QStringLiteral("/input.torrent")), savePath, vx::TorrentFinderLabel::None,
        QDateTime(QDate(2026, 1, 1), QTime(12, 0)), std::nullopt);
    if (!draft.files)
        fail("a file draft without files");
    const vx::TorrentImportFileEntries& files = *draft.files;
    qint64 lastIndex = -1;
    for (const vx::TorrentImportFileEntry& file : files) {
        if (file.isPadFile || !file.isSelected || file.downloadedBytes != 0)
            fail("a pad, unselected or downloaded entry in a draft");
        if (file.fileIndex <= lastIndex || file.fileIndex >= preview->fileCount)
            fail("engine indexes out of order or out of range");
        lastIndex = file.fileIndex;
    }
    if (draft.fileCount != files.size())
        fail("file count differs from the listed files");

    // Something of the torrent's own is already there: its top item as a
    // folder, or (for odd sizes) its first file, so both rename forms run.
    if (!files.isEmpty()) {
        const QString first = files.first().path;
        if (size % 2 == 0)
            place(folder, first.section(u'/', 0, 0, QString::SectionSkipEmpty), false);
        else
            place(folder, first, true);
    }

    const std::optional<QStringList> renames = vx::TorrentImportDraftBuilder::resolveFileRenames(draft.files, savePath);
    if (renames) {
        if (renames->size() != files.size())
            fail("not one rename per file");
        for (const QString& rename : *renames) {
            if (rename.isEmpty())
                continue;
            if (!isPlain(rename) || !vx::isSafeFileRenameTarget(rename.toStdString()))
                fail("an unsafe rename");
            if (lstatExists(folder / rename.toStdString()))
                fail("a rename onto an existing item");
        }
    }
    return 0;
}

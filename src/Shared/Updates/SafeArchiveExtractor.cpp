#include "Shared/Updates/SafeArchiveExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace vx {

namespace {

    constexpr int kGuardFlags
        = ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS;

    struct ReadFree {
        void operator()(archive* a) const { archive_read_free(a); }
    };
    struct WriteFree {
        void operator()(archive* a) const { archive_write_free(a); }
    };

    UpdateError refusal(int code, QString description)
    {
        return { UpdateError::Domain::Archive, code, std::move(description), {} };
    }

    // Outside text in a log line: quoted, bounded.
    QString nameText(std::string_view name)
    {
        constexpr qsizetype kLimit = 200;
        QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (text.size() > kLimit)
            text = text.left(kLimit) + QStringLiteral("...");
        return u'"' + text + u'"';
    }

    QString libarchiveText(archive* a)
    {
        const char* text = archive_error_string(a);
        return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
    }

    // The components of a name, without empty and "." components.
    std::vector<std::string_view> components(std::string_view name)
    {
        std::vector<std::string_view> parts;
        while (!name.empty()) {
            const size_t slash = name.find('/');
            const std::string_view part = name.substr(0, slash);
            if (!part.empty() && part != ".")
                parts.push_back(part);
            if (slash == std::string_view::npos)
                break;
            name.remove_prefix(slash + 1);
        }
        return parts;
    }

    std::string joined(const std::vector<std::string_view>& parts, size_t count)
    {
        std::string path;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                path += '/';
            path += parts[i];
        }
        return path;
    }

    // A link target stays inside when it is relative, its ".." components all
    // lead it, and they climb no higher than the archive's top folder from the
    // link's own folder (`depth` folders below the top). Since nothing is
    // written through links, the link's folder is a real folder, so the leading
    // ".." walk real folders; what follows only descends, through names that are
    // themselves checked the same way.
    bool linkStaysInside(std::string_view target, size_t depth)
    {
        if (target.empty() || target.front() == '/')
            return false;
        size_t climbs = 0;
        bool descended = false;
        for (std::string_view part : components(target)) {
            if (part == "..") {
                if (descended || ++climbs > depth)
                    return false;
            } else {
                descended = true;
            }
        }
        return true;
    }

    // Removes everything inside `folder` (not the folder), without following
    // links; folders are opened up first in case the archive gave them modes
    // that forbid it.
    void removeContents(const std::filesystem::path& folder)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path child = it->path();
            std::error_code statusError;
            if (fs::symlink_status(child, statusError).type() == fs::file_type::directory) {
                fs::permissions(child, fs::perms::owner_all, fs::perm_options::add, statusError);
                removeContents(child);
            }
            fs::remove(child, statusError);
        }
    }

    class Unpacker {
    public:
        Unpacker(const SafeArchiveExtractor::Options& options, std::string archivePath, std::string root, bool relative)
            : options_(options)
            , archivePath_(std::move(archivePath))
            , root_(std::move(root))
            , relative_(relative)
        {
        }

        UpdateResult<void> run()
        {
            std::unique_ptr<archive, ReadFree> reader(archive_read_new());
            std::unique_ptr<archive, WriteFree> writer(archive_write_disk_new());
            if (!reader || !writer)
                return refusal(SafeArchiveExtractor::Unreadable, QStringLiteral("cannot set up libarchive"));
            // Zip (what updates come in), tar and 7-Zip; not all formats:
            // an mtree "archive" names files of this machine to copy in.
            archive_read_support_format_zip(reader.get());
            archive_read_support_format_tar(reader.get());
            archive_read_support_format_7zip(reader.get());
            // Only the decompressors built into libarchive: none of those that
            // would start an outside program.
            archive_read_support_filter_gzip(reader.get());
            archive_read_support_filter_bzip2(reader.get());
            archive_read_support_filter_xz(reader.get());
            archive_read_support_filter_lzma(reader.get());
            archive_read_support_filter_zstd(reader.get());
            // No ARCHIVE_EXTRACT_PERM: the mode bits are kept minus the umask,
            // with set-id and sticky bits dropped; no owners, no times.
            archive_write_disk_set_options(
                writer.get(), relative_ ? kGuardFlags : kGuardFlags & ~ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

            if (archive_read_open_filename(reader.get(), archivePath_.c_str(), 64 * 1024) != ARCHIVE_OK)
                return refusal(SafeArchiveExtractor::Unreadable,
                    QStringLiteral("cannot open archive: ") + libarchiveText(reader.get()));

            for (;;) {
                archive_entry* entry = nullptr;
                const int status = archive_read_next_header(reader.get(), &entry);
                if (status == ARCHIVE_EOF)
                    break;
                if (status != ARCHIVE_OK)
                    return refusal(SafeArchiveExtractor::Unreadable,
                        QStringLiteral("cannot read archive: ") + libarchiveText(reader.get()));
                if (++entries_ > options_.maxEntries)
                    return refusal(SafeArchiveExtractor::TooManyEntries,
                        QStringLiteral("archive holds more than %1 entries").arg(options_.maxEntries));
                if (auto result = unpackEntry(reader.get(), writer.get(), entry); !result)
                    return result;
            }
            if (archive_write_close(writer.get()) != ARCHIVE_OK)
                return refusal(SafeArchiveExtractor::WriteFailed,
                    QStringLiteral("cannot finish unpacking: ") + libarchiveText(writer.get()));
            return {};
        }

    private:
        UpdateResult<void> unpackEntry(archive* reader, archive* writer, archive_entry* entry)
        {
            const char* rawName = archive_entry_pathname(entry);
            // A copy: the entry's name is replaced below.
            const std::string name = rawName ? rawName : "";
            if (name.empty())
                return refusal(SafeArchiveExtractor::UnsafePath, QStringLiteral("an entry has no name"));
            if (name.front() == '/')
                return refusal(
                    SafeArchiveExtractor::UnsafePath, QStringLiteral("entry %1 is absolute").arg(nameText(name)));
            const std::vector<std::string_view> parts = components(name);
            for (std::string_view part : parts) {
                if (part == "..")
                    return refusal(SafeArchiveExtractor::UnsafePath,
                        QStringLiteral("entry %1 climbs out with \"..\"").arg(nameText(name)));
            }

            if (archive_entry_hardlink(entry))
                return refusal(
                    SafeArchiveExtractor::HardLink, QStringLiteral("entry %1 is a hard link").arg(nameText(name)));
            const auto type = archive_entry_filetype(entry);
            if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
                return refusal(SafeArchiveExtractor::SpecialFile,
                    QStringLiteral("entry %1 is a device, FIFO, socket or other special file").arg(nameText(name)));
            if (archive_entry_mode(entry) & (S_ISUID | S_ISGID))
                return refusal(SafeArchiveExtractor::SetID,
                    QStringLiteral("entry %1 has the set-user-ID or set-group-ID bit").arg(nameText(name)));

            if (parts.empty()) {
                // "./": the destination itself.
                if (type == AE_IFDIR)
                    return {};
                return refusal(
                    SafeArchiveExtractor::UnsafePath, QStringLiteral("entry %1 has no name").arg(nameText(name)));
            }
            if (type == AE_IFLNK) {
                const char* target = archive_entry_symlink(entry);
                if (!target || !linkStaysInside(target, parts.size() - 1))
                    return refusal(SafeArchiveExtractor::LinkLeavesTree,
                        QStringLiteral("symbolic link %1 points outside the archive (%2)")
                            .arg(nameText(name), nameText(target ? target : "")));
            }
            if (auto result = checkPlace(name, parts, type == AE_IFDIR); !result)
                return result;

            const std::string path
                = relative_ ? joined(parts, parts.size()) : root_ + '/' + joined(parts, parts.size());
            archive_entry_set_pathname(entry, path.c_str());
            // Only the bytes that arrive count, and the file ends where they end
            // (a claimed size would otherwise extend it).
            archive_entry_unset_size(entry);
            if (archive_write_header(writer, entry) != ARCHIVE_OK)
                return refusal(SafeArchiveExtractor::WriteFailed,
                    QStringLiteral("cannot unpack %1: %2").arg(nameText(name), libarchiveText(writer)));
            if (type == AE_IFREG) {
                if (auto result = copyContents(reader, writer, name); !result)
                    return result;
            }
            if (archive_write_finish_entry(writer) != ARCHIVE_OK)
                return refusal(SafeArchiveExtractor::WriteFailed,
                    QStringLiteral("cannot unpack %1: %2").arg(nameText(name), libarchiveText(writer)));
            return {};
        }

        // Nothing may be written through a link already unpacked, nor over one;
        // a name may come again only as a folder over a folder.
        UpdateResult<void> checkPlace(std::string_view name, const std::vector<std::string_view>& parts, bool isFolder)
        {
            struct stat info { };
            for (size_t count = 1; count <= parts.size(); ++count) {
                const std::string path = root_ + '/' + joined(parts, count);
                if (lstat(path.c_str(), &info) != 0)
                    return {}; // nothing there yet, nor below
                if (S_ISLNK(info.st_mode))
                    return refusal(SafeArchiveExtractor::ThroughLink,
                        QStringLiteral("entry %1 would be written through the symbolic link %2")
                            .arg(nameText(name), nameText(joined(parts, count))));
                if (count == parts.size() && !(isFolder && S_ISDIR(info.st_mode)))
                    return refusal(SafeArchiveExtractor::DuplicateEntry,
                        QStringLiteral("entry %1 appears more than once").arg(nameText(name)));
            }
            return {};
        }

        UpdateResult<void> copyContents(archive* reader, archive* writer, std::string_view name)
        {
            la_int64_t extent = 0;
            for (;;) {
                const void* block = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                const int status = archive_read_data_block(reader, &block, &size, &offset);
                if (status == ARCHIVE_EOF)
                    return {};
                if (status != ARCHIVE_OK)
                    return refusal(SafeArchiveExtractor::Unreadable,
                        QStringLiteral("cannot read entry %1: %2").arg(nameText(name), libarchiveText(reader)));
                // A block past the end leaves a hole, which counts as written.
                const la_int64_t end = offset + la_int64_t(size);
                if (end > extent) {
                    if (end - extent > options_.maxUnpackedBytes - unpackedBytes_)
                        return refusal(SafeArchiveExtractor::TooLarge,
                            QStringLiteral("unpacked contents exceed %1 bytes").arg(options_.maxUnpackedBytes));
                    unpackedBytes_ += end - extent;
                    extent = end;
                }
                if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
                    return refusal(SafeArchiveExtractor::WriteFailed,
                        QStringLiteral("cannot write %1: %2").arg(nameText(name), libarchiveText(writer)));
            }
        }

        const SafeArchiveExtractor::Options& options_;
        const std::string archivePath_;
        const std::string root_;
        const bool relative_;
        qint64 entries_ = 0;
        qint64 unpackedBytes_ = 0;
    };

} // namespace

UpdateResult<void> SafeArchiveExtractor::extract(const QString& archivePath, const QString& destination) const
{
    const QFileInfo destinationInfo(destination);
    const QString root = destinationInfo.canonicalFilePath();
    if (root.isEmpty() || !destinationInfo.isDir()
        || !QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return refusal(DestinationUnusable, QStringLiteral("destination %1 is not an empty folder").arg(destination));
    // Absolute: the unpacking thread works in another folder.
    const std::string archiveFile = QFile::encodeName(QFileInfo(archivePath).absoluteFilePath()).toStdString();
    const std::string rootPath = QFile::encodeName(root).toStdString();

    std::optional<UpdateResult<void>> result;
    auto unpack = [&](bool relative) { result = Unpacker(options_, archiveFile, rootPath, relative).run(); };
    if (options_.privateWorkingFolder) {
        try {
            // The working folder is shared by all threads of a process; a
            // thread of our own that unshares it can move into the
            // destination without disturbing anyone.
            std::thread worker([&] {
                const bool isolated = unshare(CLONE_FS) == 0 && chdir(rootPath.c_str()) == 0;
                unpack(isolated);
            });
            worker.join();
        } catch (const std::system_error&) {
            result.reset();
        }
    }
    if (!result)
        unpack(false);

    if (!result->ok())
        removeContents(std::filesystem::path(rootPath));
    return std::move(*result);
}

} // namespace vx

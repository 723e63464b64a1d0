#pragma once

#include "Shared/Updates/UpdateError.h"

#include <QString>

namespace vx {

// Unpacks an update archive (a zip; also tar, compressed or not, and 7-Zip)
// into an empty staging folder, refusing whatever could reach outside that
// folder or leave something dangerous in it:
// - absolute names, names with a ".." component, empty names;
// - symbolic links whose target is absolute, or climbs above the archive's
//   top folder, or uses ".." after a name (the only ".." allowed lead the
//   target, so a link cannot climb out through another link);
// - entries written through a symbolic link, and a second entry of the same
//   name (only folders may repeat);
// - hard links, devices, FIFOs, sockets; set-user-ID and set-group-ID bits;
// - more than `maxEntries` entries or more than `maxUnpackedBytes` bytes of
//   file contents, counted from the bytes actually unpacked (never from the
//   sizes the archive claims), stopping before the byte that would exceed it.
// libarchive's own guards (SECURE_NOABSOLUTEPATHS, SECURE_NODOTDOT,
// SECURE_SYMLINKS) stay on underneath. Permission bits of files are kept
// (the executable bit in particular) minus the process umask; owners and
// times are not restored.
//
// On any refusal or failure everything unpacked so far is removed again, so
// the folder is left empty. Blocking; run it off the main thread. Any thread;
// several extractions may run at once.
class SafeArchiveExtractor {
public:
    static constexpr qint64 kDefaultMaxUnpackedBytes = qint64(1) << 30; // 1 GiB
    static constexpr qint64 kDefaultMaxEntries = 20000;

    struct Options {
        qint64 maxUnpackedBytes = kDefaultMaxUnpackedBytes;
        qint64 maxEntries = kDefaultMaxEntries;
        // Unpack on a thread with a working folder of its own (unshare of the
        // file-system context, then chdir into the destination), so that the
        // names handed to libarchive stay relative and SECURE_NOABSOLUTEPATHS
        // can apply. When the system refuses that, or this is off, names are
        // prefixed with the destination's canonical path instead and that one
        // flag is left out (absolute names are still refused above it).
        // The private folder also keeps libarchive's reading of the umask
        // (it sets it to 0 for a moment on each entry) away from other threads.
        bool privateWorkingFolder = true;
    };

    // The codes of the UpdateError::Domain::Archive errors returned.
    enum Code : int {
        DestinationUnusable = 1, // missing, not a folder, or not empty
        Unreadable = 2, // not an archive, damaged, or unreadable
        UnsafePath = 3, // absolute, "..", or empty name
        HardLink = 4,
        SpecialFile = 5, // device, FIFO, socket or unknown type
        SetID = 6,
        LinkLeavesTree = 7,
        ThroughLink = 8, // written through or over a symbolic link
        DuplicateEntry = 9,
        TooManyEntries = 10,
        TooLarge = 11,
        WriteFailed = 12, // the file system (or libarchive's guards) refused
    };

    SafeArchiveExtractor() = default;
    explicit SafeArchiveExtractor(Options options)
        : options_(options)
    {
    }

    // Unpacks the archive at `archivePath` into `destination`, which must be
    // an existing, empty folder (it is not touched otherwise).
    UpdateResult<void> extract(const QString& archivePath, const QString& destination) const;

private:
    Options options_;
};

} // namespace vx

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVariantMap>

#include <optional>

namespace vx {

// One sample of the process's memory, in bytes.
struct ProcessMemorySnapshot {
    QDateTime timestamp;
    quint64 residentBytes = 0; // VmRSS
    // RssAnon + VmSwap: the memory the process itself owns, resident or swapped.
    // Not VmRSS: libtorrent's memory-mapped storage puts torrent file pages in the
    // resident set, which would trip the thresholds while seeding.
    quint64 physicalFootprintBytes = 0;
    quint64 virtualBytes = 0; // VmSize
    quint64 compressedBytes = 0; // VmSwap: pushed out of RAM
    quint64 internalResidentBytes = 0; // RssAnon
    quint64 externalResidentBytes = 0; // RssFile
    quint64 graphicsFootprintBytes = 0; // no separate accounting on Linux
    quint64 mediaFootprintBytes = 0; // no separate accounting on Linux

    friend bool operator==(const ProcessMemorySnapshot&, const ProcessMemorySnapshot&) = default;

    // A byte count in MiB, rounded down.
    static qint64 mebibytes(quint64 bytes) { return static_cast<qint64>(bytes >> 20); }

    // The 12 entries of the crash-reporting context "process_memory".
    QVariantMap dictionary() const;
};

namespace ProcessMemorySampler {
    // Reads /proc/self/status; none when it cannot be read or lacks RssAnon.
    std::optional<ProcessMemorySnapshot> sample();
    // The same from the text of a status file, stamped with `timestamp`.
    std::optional<ProcessMemorySnapshot> fromProcStatus(const QByteArray& status, const QDateTime& timestamp);
}

} // namespace vx

/*
 * Turns the text of a proc status file into byte counts, and those counts into a variant map for
 * reporting. sample() reads the live file and passes its text with the current UTC time to
 * fromProcStatus(), which does all the parsing and so works on any text. dictionary() derives its
 * MiB entries from the stored bytes. Nothing is kept between calls.
 */
#include "Shared/Diagnostics/ProcessMemorySnapshot.h"

#include <QFile>
#include <QList>

namespace vx {

QVariantMap ProcessMemorySnapshot::dictionary() const
{
    // The time is in seconds with a millisecond fraction: 1500 ms becomes 1.5. The graphics and
    // media entries stay 0 for parsed samples, since the parser doesn't set them.
    return {
        { QStringLiteral("sampled_at_unix"), static_cast<double>(timestamp.toMSecsSinceEpoch()) / 1000.0 },
        { QStringLiteral("resident_bytes"), residentBytes },
        { QStringLiteral("resident_mib"), mebibytes(residentBytes) },
        { QStringLiteral("physical_footprint_bytes"), physicalFootprintBytes },
        { QStringLiteral("physical_footprint_mib"), mebibytes(physicalFootprintBytes) },
        { QStringLiteral("virtual_bytes"), virtualBytes },
        { QStringLiteral("virtual_mib"), mebibytes(virtualBytes) },
        { QStringLiteral("compressed_mib"), mebibytes(compressedBytes) },
        { QStringLiteral("internal_resident_mib"), mebibytes(internalResidentBytes) },
        { QStringLiteral("external_resident_mib"), mebibytes(externalResidentBytes) },
        { QStringLiteral("graphics_footprint_mib"), mebibytes(graphicsFootprintBytes) },
        { QStringLiteral("media_footprint_mib"), mebibytes(mediaFootprintBytes) },
    };
}

namespace ProcessMemorySampler {

    std::optional<ProcessMemorySnapshot> fromProcStatus(const QByteArray& status, const QDateTime& timestamp)
    {
        // Lines look like "RssAnon:\t  123456 kB".
        const auto field = [&status](const char* name) -> std::optional<quint64> {
            for (const QByteArray& line : status.split('\n')) {
                // The colon must follow the name directly, so a longer field name with the same
                // beginning doesn't match. The size test comes first to keep at() in range.
                if (!line.startsWith(name) || line.size() <= qsizetype(qstrlen(name)) || line.at(qstrlen(name)) != ':')
                    continue;
                const QList<QByteArray> parts = line.mid(qstrlen(name) + 1).simplified().split(' ');
                bool ok = false;
                const quint64 kilobytes = parts.value(0).toULongLong(&ok);
                // Above this limit the shift by 10 would lose high bits. Below it, 123456 kB
                // becomes 126418944 bytes.
                if (!ok || kilobytes > (~quint64(0) >> 10))
                    return std::nullopt;
                return kilobytes << 10;
            }
            return std::nullopt;
        };
        const auto anonymous = field("RssAnon");
        // Without RssAnon there is no footprint to compute, so the whole sample fails; the other
        // fields fall back to 0.
        if (!anonymous)
            return std::nullopt;
        ProcessMemorySnapshot snapshot;
        snapshot.timestamp = timestamp;
        snapshot.residentBytes = field("VmRSS").value_or(0);
        snapshot.virtualBytes = field("VmSize").value_or(0);
        snapshot.compressedBytes = field("VmSwap").value_or(0);
        snapshot.internalResidentBytes = *anonymous;
        snapshot.externalResidentBytes = field("RssFile").value_or(0);
        // RssAnon of 2048 kB and VmSwap of 1024 kB give 3145728 bytes, reported as 3 MiB.
        snapshot.physicalFootprintBytes = *anonymous + snapshot.compressedBytes;
        return snapshot;
    }

    std::optional<ProcessMemorySnapshot> sample()
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // A proc file has no size; read until the end.
        return fromProcStatus(file.readAll(), QDateTime::currentDateTimeUtc());
    }

} // namespace ProcessMemorySampler

} // namespace vx

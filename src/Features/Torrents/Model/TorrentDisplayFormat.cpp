/*
 * Builds the display texts for sizes, rates, durations and share ratios. Sizes and rates share one
 * scaling helper and differ only in the format strings passed to it, while durations and ratios
 * use integer arithmetic throughout.
 */
#include "Features/Torrents/Model/TorrentDisplayFormat.h"

namespace vx {

namespace {

    // The unit is picked on the unrounded value; QString::asprintf always
    // writes a decimal point, whatever the locale.
    QString scaledBytes(qint64 bytes, const char* kb, const char* mb, const char* gb)
    {
        // Division by 1024 comes first, so KB is the smallest unit: 512 bytes give "0.5 KB" and
        // 1536 give "1.5 KB".
        double value = double(qMax<qint64>(bytes, 0)) / 1024.0;
        if (value < 1024.0)
            return QString::asprintf(kb, value);
        value /= 1024.0;
        if (value < 1024.0)
            return QString::asprintf(mb, value);
        return QString::asprintf(gb, value / 1024.0);
    }

} // namespace

QString formatByteCount(qint64 bytes)
{
    return scaledBytes(bytes, "%.1f KB", "%.1f MB", "%.1f GB");
}

std::optional<QString> formatTransferRate(qint64 bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return std::nullopt;
    return scaledBytes(bytesPerSecond, "%.1f KB/s", "%.1f MB/s", "%.1f GB/s");
}

QString formatRemainingTime(qint64 seconds)
{
    seconds = qMax<qint64>(seconds, 0);
    const qint64 d = seconds / 86400;
    const qint64 h = (seconds % 86400) / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    // The largest unit is tested first, and zero units after the leading one stay: 3600 gives "1h
    // 0m 0s", 86400 gives "1d 0h 0m 0s".
    if (seconds >= 86400)
        return QStringLiteral("%1d %2h %3m %4s").arg(d).arg(h).arg(m).arg(s);
    if (seconds >= 3600)
        return QStringLiteral("%1h %2m %3s").arg(h).arg(m).arg(s);
    if (seconds >= 60)
        return QStringLiteral("%1m %2s").arg(m).arg(s);
    return QStringLiteral("%1s").arg(s);
}

std::optional<QString> formatShareRatio(qint64 uploaded, qint64 downloaded)
{
    if (uploaded <= 0 || downloaded < 1)
        return std::nullopt;
    // ceil(uploaded * 100 / downloaded) exactly: doubles turn 11/10 * 100 into
    // 110.00000000000001, which rounds up to 1.11.
    const __int128 scaled = static_cast<__int128>(uploaded) * 100;
    // Adding downloaded - 1 before dividing rounds up: 1 over 3 is (100 + 2) / 3 = 34, shown as
    // "0.34". The 128-bit type keeps the multiplication by 100 from overflowing.
    const __int128 hundredths = (scaled + downloaded - 1) / downloaded;
    const qint64 whole = static_cast<qint64>(hundredths / 100); // at most `uploaded`
    const int fraction = static_cast<int>(hundredths % 100);
    return QStringLiteral("%1.%2").arg(whole).arg(fraction, 2, 10, QLatin1Char('0'));
}

} // namespace vx

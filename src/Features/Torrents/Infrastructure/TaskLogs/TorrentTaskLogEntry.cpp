/*
 * Makes entry ids and turns an entry into the text shown to the user. A message is itself the
 * translation key when it is in a fixed set; other messages are shown as stored. Timestamps are
 * converted to local time only for display, and the stored value stays as it is.
 */
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogEntry.h"

#include "Shared/Platform/Localization/LocalizedText.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSet>

namespace vx {

QUuid TorrentTaskLogEntry::newID()
{
    QRandomGenerator* random = QRandomGenerator::global();
    // Clears the four version bits and sets them to 4, so the third group of the id starts with 4.
    const quint64 high = (random->generate64() & ~quint64(0xF000)) | 0x4000; // version 4
    // Sets the top two bits to binary 10, so the fourth group starts with 8, 9, a or b.
    const quint64 low = (random->generate64() & ~(quint64(3) << 62)) | (quint64(2) << 62); // variant 1
    // Each cast keeps just the low bits of the shifted value, which cuts the two 64-bit halves
    // into the UUID's fields from the highest bits down.
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56), uchar(low >> 48),
        uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

namespace {
    // Messages are matched whole and case-sensitively, so changing the wording where an entry is
    // logged without changing it here loses the translation.
    const QSet<QString>& localizedMessages()
    {
        static const QSet<QString> messages {
            QStringLiteral("Task created"),
            QStringLiteral("Task state changed to downloading"),
            QStringLiteral("Task stopped"),
            QStringLiteral("Task state changed to seeding"),
            QStringLiteral("Task completed"),
            QStringLiteral("Task state changed to unknown"),
            QStringLiteral("File verification started"),
            QStringLiteral("File verification completed"),
            QStringLiteral("File verification failed"),
            QStringLiteral("Connection retry started"),
            QStringLiteral("Connection retry failed"),
            QStringLiteral("Trackers refreshed"),
            QStringLiteral("Tracker re-announced"),
            QStringLiteral("Tracker added"),
            QStringLiteral("Download settings changed"),
            QStringLiteral("Move download location failed"),
        };
        return messages;
    }
} // namespace

std::optional<QString> TorrentTaskLogEntry::localizedMessageKey() const
{
    if (localizedMessages().contains(message))
        return message;
    return std::nullopt;
}

QString TorrentTaskLogEntry::displayMessage() const
{
    if (const auto key = localizedMessageKey())
        return localizedText(*key);
    return message;
}

QString TorrentTaskLogEntry::displayTimestamp() const
{
    return displayText(timestamp);
}

QString TorrentTaskLogEntry::displayText(const QDateTime& timestamp)
{
    // The C locale keeps the digits the same everywhere; at UTC+2, 08:15:30 UTC is shown as
    // 10:15:30.
    return QLocale::c().toString(timestamp.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace vx

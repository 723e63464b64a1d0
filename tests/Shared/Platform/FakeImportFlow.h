#pragma once

// Stand-ins for the import flow's services until the real ones exist:
// a small magnet-link extractor and a coordinator that records what it gets.

#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"

#include <QRegularExpression>
#include <QSet>

namespace vx::test {

// Magnet links and bare 40/64-digit hex info-hashes, one or more per line, in
// order; duplicates by hash dropped; at most `limit`, the rest counted.
inline MagnetLinkExtraction fakeExtractMagnetLinks(const QString& text, int limit)
{
    static const QRegularExpression token(
        QStringLiteral(R"((magnet:\?xt=urn:btih:([0-9A-Fa-f]{40})\S*)|\b([0-9A-Fa-f]{64}|[0-9A-Fa-f]{40})\b)"));
    MagnetLinkExtraction result;
    QSet<QString> seen;
    for (const QString& line : text.split(u'\n')) {
        bool usable = false;
        for (auto it = token.globalMatch(line); it.hasNext();) {
            const auto match = it.next();
            usable = true;
            const QString hash = (match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)).toLower();
            if (seen.contains(hash)) {
                ++result.duplicateCount;
                continue;
            }
            seen.insert(hash);
            if (result.links.size() >= limit) {
                ++result.overflowCount;
                continue;
            }
            result.links.append(
                match.captured(1).isEmpty() ? QStringLiteral("magnet:?xt=urn:btih:") + hash : match.captured(1));
        }
        if (!usable && !line.trimmed().isEmpty())
            ++result.invalidLineCount;
    }
    return result;
}

class RecordingImportCoordinator : public ExternalImportHandling {
public:
    void handle(const QList<QUrl>& urls) override { handled.append(urls); }
    void presentImportLimitConfirmation(std::function<void()> onConfirm) override
    {
        ++limitConfirmations;
        if (confirmLimit)
            onConfirm();
    }

    QList<QList<QUrl>> handled;
    int limitConfirmations = 0;
    bool confirmLimit = true; // what the user answers to "Torrent Limit Exceeded"
};

} // namespace vx::test

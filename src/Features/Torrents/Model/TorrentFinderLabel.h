#pragma once

#include "Features/Torrents/Model/JsonCoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vx {

// A Finder colour tag. The raw value is the Finder label number; on Linux the
// storage layer writes the labels as freedesktop tags, but lists keep these
// numbers and Finder order (red, orange, yellow, green, blue, purple, gray).
enum class TorrentFinderLabel : int {
    None = 0,
    Gray = 1,
    Green = 2,
    Purple = 3,
    Blue = 4,
    Yellow = 5,
    Red = 6,
    Orange = 7,
};

using TorrentFinderLabels = QList<TorrentFinderLabel>;

// All eight labels in declaration (number) order.
const std::array<TorrentFinderLabel, 8>& allTorrentFinderLabels();
inline int rawValue(TorrentFinderLabel label)
{
    return static_cast<int>(label);
}
std::optional<TorrentFinderLabel> torrentFinderLabelFromRaw(int raw); // 0...7, else none
// Position in Finder order: none 0, red 1, orange 2, yellow 3, green 4, blue 5, purple 6, gray 7.
int finderOrderPosition(TorrentFinderLabel label);

// Drops `none` and duplicates and sorts in Finder order. Every stored or
// applied label list goes through this.
TorrentFinderLabels normalizedFinderLabels(const TorrentFinderLabels& labels);

// The English name ("None", "Gray", …, "Orange"), and the same looked up in the
// "Localizable" translation context.
QString englishName(TorrentFinderLabel label);
QString localizedName(TorrentFinderLabel label);

// The desktop's own names and colours of the labels, indexed by label number.
// Linux desktops have none, so the defaults are empty and the localized names
// and fallback colours apply; tests and a future desktop integration pass lists.
struct TorrentFinderLabelWorkspace {
    QStringList names;
    QList<quint32> colors; // 0xAARRGGBB
};

// The workspace's name of a label number; none when out of the list or empty.
std::optional<QString> finderLabelSystemName(int labelNumber, const TorrentFinderLabelWorkspace& workspace = {});
// 0xAARRGGBB: transparent for `none`; else the workspace colour of the number
// or the system colour of the label (gray, green, purple, blue, yellow, red, orange).
quint32 finderLabelColor(TorrentFinderLabel label, const TorrentFinderLabelWorkspace& workspace = {});
// The labels whose number is below the count of workspace names, in Finder
// order; all eight in Finder order when that leaves nothing.
TorrentFinderLabels availableFinderLabels(const TorrentFinderLabelWorkspace& workspace = {});

// JSON form: the bare integer raw value; another number fails with DataCorrupted.
QJsonValue toJsonValue(TorrentFinderLabel label);
std::optional<TorrentFinderLabel> decodeTorrentFinderLabel(
    const QJsonValue& value, JsonDecodingError* error = nullptr, const QStringList& codingPath = {});

} // namespace vx

/*
 * Converts Finder labels between raw numbers, names, colours, list order and JSON. Two orders run
 * side by side: the raw number indexes the workspace lists and is what JSON holds, while
 * finderOrderPosition() ranks labels for sorting. Reads from the workspace lists check the length
 * first, so empty lists lead to the built-in colours, or to no name, which leaves the caller to
 * supply one. normalizedFinderLabels() gives a set of labels one canonical list form, so two equal
 * sets also compare equal as lists.
 */
#include "Features/Torrents/Model/TorrentFinderLabel.h"

#include "Features/Torrents/Model/ModelSupport.h"

#include <algorithm>

namespace vx {

namespace {
    using L = TorrentFinderLabel;

    // Light-appearance system colours, used when the desktop has no label colours.
    quint32 fallbackColor(L label)
    {
        switch (label) {
        case L::None:
            return 0x00000000;
        case L::Gray:
            return 0xFF8E8E93;
        case L::Green:
            return 0xFF34C759;
        case L::Purple:
            return 0xFFAF52DE;
        case L::Blue:
            return 0xFF007AFF;
        case L::Yellow:
            return 0xFFFFCC00;
        case L::Red:
            return 0xFFFF3B30;
        case L::Orange:
            return 0xFFFF9500;
        }
        // Reached only by a value outside the enumerators, which a cast can produce; without this
        // return such a call would run off the end of the function.
        return 0x00000000;
    }
} // namespace

const std::array<TorrentFinderLabel, 8>& allTorrentFinderLabels()
{
    static const std::array<TorrentFinderLabel, 8> all { L::None, L::Gray, L::Green, L::Purple, L::Blue, L::Yellow,
        L::Red, L::Orange };
    return all;
}

std::optional<TorrentFinderLabel> torrentFinderLabelFromRaw(int raw)
{
    // The bounds match the contiguous enumerators 0 to 7, and the test comes before the cast so
    // that no unnamed value gets out. A further label would need this bound, the one in
    // decodeTorrentFinderLabel(), the array above and each switch to change together.
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return static_cast<TorrentFinderLabel>(raw);
}

int finderOrderPosition(TorrentFinderLabel label)
{
    switch (label) {
    case L::None:
        return 0;
    case L::Red:
        return 1;
    case L::Orange:
        return 2;
    case L::Yellow:
        return 3;
    case L::Green:
        return 4;
    case L::Blue:
        return 5;
    case L::Purple:
        return 6;
    case L::Gray:
        return 7;
    }
    return 0;
}

TorrentFinderLabels normalizedFinderLabels(const TorrentFinderLabels& labels)
{
    TorrentFinderLabels result;
    // For Gray, None, Red, Gray this loop leaves Gray, Red, and the sort below turns that into
    // Red, Gray.
    for (const TorrentFinderLabel label : labels)
        if (label != L::None && !result.contains(label))
            result.append(label);
    std::sort(result.begin(), result.end(), [](L a, L b) { return finderOrderPosition(a) < finderOrderPosition(b); });
    return result;
}

QString englishName(TorrentFinderLabel label)
{
    switch (label) {
    case L::None:
        return QStringLiteral("None");
    case L::Gray:
        return QStringLiteral("Gray");
    case L::Green:
        return QStringLiteral("Green");
    case L::Purple:
        return QStringLiteral("Purple");
    case L::Blue:
        return QStringLiteral("Blue");
    case L::Yellow:
        return QStringLiteral("Yellow");
    case L::Red:
        return QStringLiteral("Red");
    case L::Orange:
        return QStringLiteral("Orange");
    }
    return {};
}

QString localizedName(TorrentFinderLabel label)
{
    switch (label) {
    case L::None:
        return model::localizedText("None");
    case L::Gray:
        return model::localizedText("Gray");
    case L::Green:
        return model::localizedText("Green");
    case L::Purple:
        return model::localizedText("Purple");
    case L::Blue:
        return model::localizedText("Blue");
    case L::Yellow:
        return model::localizedText("Yellow");
    case L::Red:
        return model::localizedText("Red");
    case L::Orange:
        return model::localizedText("Orange");
    }
    return {};
}

std::optional<QString> finderLabelSystemName(int labelNumber, const TorrentFinderLabelWorkspace& workspace)
{
    if (labelNumber < 0 || labelNumber >= workspace.names.size())
        return std::nullopt;
    const QString& name = workspace.names.at(labelNumber);
    // A blank entry counts as no name, so callers can use value_or() to put the localized name in
    // its place.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

quint32 finderLabelColor(TorrentFinderLabel label, const TorrentFinderLabelWorkspace& workspace)
{
    if (label == L::None)
        return 0x00000000;
    const int number = rawValue(label);
    // With three colours, Gray (1) and Green (2) take theirs from the list and Purple (3) gets the
    // fallback. Entry 0 is never read, because None has returned above.
    if (number < workspace.colors.size())
        return workspace.colors.at(number);
    return fallbackColor(label);
}

TorrentFinderLabels availableFinderLabels(const TorrentFinderLabelWorkspace& workspace)
{
    TorrentFinderLabels all(allTorrentFinderLabels().begin(), allTorrentFinderLabels().end());
    std::sort(all.begin(), all.end(), [](L a, L b) { return finderOrderPosition(a) < finderOrderPosition(b); });
    TorrentFinderLabels available;
    // Three names cover the numbers 0, 1 and 2, which gives None, Green, Gray in Finder order.
    // Only the count matters here: a blank name still makes its label available.
    for (const TorrentFinderLabel label : all)
        if (rawValue(label) < workspace.names.size())
            available.append(label);
    return available.isEmpty() ? all : available;
}

QJsonValue toJsonValue(TorrentFinderLabel label)
{
    return rawValue(label);
}

std::optional<TorrentFinderLabel> decodeTorrentFinderLabel(
    const QJsonValue& value, JsonDecodingError* error, const QStringList& codingPath)
{
    constexpr qint64 notAnInteger = -1;
    const qint64 number = value.isDouble() ? value.toInteger(notAnInteger) : notAnInteger;
    // toInteger() returns the default for a number that is not whole, so -1 is ambiguous until
    // compared with the double. 2.5 yields -1 but is not -1.0, hence a type mismatch; a real -1
    // goes on to the range check and fails as corrupted data.
    if (!value.isDouble() || (number == notAnInteger && value.toDouble() != -1.0)) {
        json::fail(error, JsonDecodingError::Kind::TypeMismatch, codingPath,
            QStringLiteral("Expected to decode Int but found %1 instead.").arg(json::typeName(value)));
        return std::nullopt;
    }
    // The range is tested on 64 bits before narrowing to int; otherwise 4294967297 could wrap to 1
    // and pass as Gray.
    const auto label = (number >= 0 && number <= 7) ? torrentFinderLabelFromRaw(int(number)) : std::nullopt;
    if (!label)
        json::fail(error, JsonDecodingError::Kind::DataCorrupted, codingPath,
            QStringLiteral("Cannot initialize TorrentFinderLabel from invalid Int value %1").arg(number));
    return label;
}

} // namespace vx

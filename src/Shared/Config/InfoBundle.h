#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace vx {

// The application's "bundle": its Info entries ("CFBundleIdentifier",
// "CFBundleShortVersionString", "VXBrandID", ...), compiled per brand into the
// resource ":/Info.json". Everything that reads build configuration takes an
// InfoBundle so tests can hand in their own entries; production code passes
// InfoBundle::main().
//
// A plain value: safe to copy and to read from any thread.
class InfoBundle {
public:
    InfoBundle() = default;
    explicit InfoBundle(QVariantMap info);

    // The application's own Info entries, read once from ":/Info.json". A
    // missing or unparsable resource gives a bundle without entries.
    static const InfoBundle& main();

    // Entries from a JSON object in a file; none when it cannot be read or is not an object.
    static std::optional<InfoBundle> fromJsonFile(const QString& path);
    static std::optional<InfoBundle> fromJson(const QByteArray& json);

    // The raw entry, invalid when absent. Values keep their JSON types, so a
    // number stays a number and is "not a string" to the readers that care.
    QVariant value(const QString& key) const { return info_.value(key); }
    // The entry when it is a string (untrimmed), else none.
    std::optional<QString> string(const QString& key) const;
    // "CFBundleIdentifier" when it is a string, else none.
    std::optional<QString> bundleIdentifier() const { return string(QStringLiteral("CFBundleIdentifier")); }

    const QVariantMap& info() const { return info_; }

private:
    QVariantMap info_;
};

} // namespace vx

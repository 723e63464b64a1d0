#pragma once

// Helpers shared by the model's sources; not part of its public face.

#include "Features/Torrents/Model/JsonCoding.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vx::model {

// The application's text for an English key of the "Localizable" table. The
// model reaches only Qt Core, so it asks QCoreApplication: the localization
// service's translator (installed at start-up) answers this context in the
// chosen language. Without it, as in programs that never install it, the
// English key is the text.
inline QString localizedText(const char* englishText)
{
    return QCoreApplication::translate("Localizable", englishText);
}

template <class E, size_t N> using RawTable = std::array<std::pair<E, const char*>, N>;

template <class E, size_t N> QString rawOf(const RawTable<E, N>& table, E value)
{
    for (const auto& [e, raw] : table)
        if (e == value)
            return QString::fromLatin1(raw);
    return {};
}

template <class E, size_t N> std::optional<E> fromRaw(const RawTable<E, N>& table, const QString& raw)
{
    for (const auto& [e, text] : table)
        if (raw == QLatin1String(text))
            return e;
    return std::nullopt;
}

// Decodes an enumeration stored as its raw string; another string is data corruption.
template <class E, size_t N>
std::optional<E> decodeRaw(const RawTable<E, N>& table, const char* typeName, const QJsonValue& value,
    JsonDecodingError* error, const QStringList& codingPath)
{
    if (!value.isString()) {
        json::fail(error, JsonDecodingError::Kind::TypeMismatch, codingPath,
            QStringLiteral("Expected to decode String but found %1 instead.").arg(json::typeName(value)));
        return std::nullopt;
    }
    const auto decoded = fromRaw(table, value.toString());
    if (!decoded)
        json::fail(error, JsonDecodingError::Kind::DataCorrupted, codingPath,
            QStringLiteral("Cannot initialize %1 from invalid String value %2")
                .arg(QLatin1String(typeName), value.toString()));
    return decoded;
}

// Reads a whole JSON document and decodes its root with `decode`.
template <class T, class Decode>
std::optional<T> decodeDocument(const QByteArray& text, JsonDecodingError* error, Decode decode)
{
    const auto root = json::parse(text, error);
    if (!root)
        return std::nullopt;
    return decode(*root, error, QStringList {});
}

} // namespace vx::model

/*
 * Holds Info entries as a variant map parsed from JSON; main() loads the application's own set
 * once from the Qt resources.
 */
#include "Shared/Config/InfoBundle.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vx {

InfoBundle::InfoBundle(QVariantMap info)
    : info_(std::move(info))
{
}

const InfoBundle& InfoBundle::main()
{
    // An unreadable or malformed resource gives an empty bundle, so the failure shows only when a
    // required entry is asked for.
    static const InfoBundle bundle = fromJsonFile(QStringLiteral(":/Info.json")).value_or(InfoBundle {});
    return bundle;
}

std::optional<InfoBundle> InfoBundle::fromJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromJson(file.readAll());
}

std::optional<InfoBundle> InfoBundle::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON whose top level is an array is refused too, since entries are looked up by key.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return InfoBundle(document.object().toVariantMap());
}

std::optional<QString> InfoBundle::string(const QString& key) const
{
    const QVariant v = info_.value(key);
    // The type is checked first because toString() would turn the number 12 into "12"; an absent
    // key gives an invalid QVariant and so none.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace vx

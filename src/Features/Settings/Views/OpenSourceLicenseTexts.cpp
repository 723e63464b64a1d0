/*
 * Finds, reads and strictly decodes the licence texts and derives the source address and version
 * strings shown beside them. loadResourceText chains the lookup and the read, so a text found in
 * neither place ends as the same empty string as an unreadable one. The functions keep no state
 * between calls.
 */
#include "Features/Settings/Views/OpenSourceLicenseTexts.h"

#include "Shared/Config/InfoBundle.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <vlc/libvlc_version.h>

namespace vx::OpenSourceLicenseTexts {

std::optional<QString> resourceTextPath(const QString& name, const QString& extension, const QString& root)
{
    const QString fileName = name + QLatin1Char('.') + extension;
    const QString candidates[] = {
        root + QLatin1Char('/') + QLatin1String(folderName) + QLatin1Char('/') + fileName,
        root + QLatin1Char('/') + fileName,
    };
    for (const QString& candidate : candidates) {
        // isFile() passes over a directory of the same name.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so a partly read licence shows only in
    // error().
    if (file.error() != QFileDevice::NoError)
        return {};
    // The whole file is decoded in one call; Stateless makes a sequence cut off at the end an
    // error instead of bytes held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

QString loadResourceText(const QString& name, const QString& extension, const QString& root)
{
    const std::optional<QString> path = resourceTextPath(name, extension, root);
    return path ? readText(*path) : QString();
}

std::optional<QUrl> correspondingSourceURL(const InfoBundle& info)
{
    const std::optional<QString> value = info.string(QStringLiteral("VXThirdPartySourceURL"));
    if (!value)
        return std::nullopt;
    const QUrl url(*value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString playerLibraryVersion()
{
    // The version built against, which the media worker runs: the
    // application itself never loads libVLC.
    return QStringLiteral("%1.%2.%3").arg(LIBVLC_VERSION_MAJOR).arg(LIBVLC_VERSION_MINOR).arg(LIBVLC_VERSION_REVISION);
}

QString versionNote()
{
    return QStringLiteral("LibVLC ") + playerLibraryVersion() + QStringLiteral(" \u00B7 LGPL-2.1-or-later");
}

} // namespace vx::OpenSourceLicenseTexts

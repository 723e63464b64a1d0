/*
 * Turns Qt mime data into the provider list that the drop import works on, and sorts type
 * identifiers into plain text, HTML and other text. Each URL becomes its own provider, while data
 * formats are read into byte arrays at once, so a provider stays usable after the drop has ended.
 */
#include "App/MainWindow/TorrentDropProvider.h"

#include <QMimeData>

namespace vx {

namespace TorrentDropTypes {

    namespace {
        // Drops parameters and case, so "Text/Plain;charset=utf-8" becomes "text/plain".
        QString baseType(const QString& typeIdentifier)
        {
            return typeIdentifier.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        }
    } // namespace

    bool isPlainText(const QString& typeIdentifier)
    {
        return baseType(typeIdentifier) == plainText;
    }

    bool isHTML(const QString& typeIdentifier)
    {
        return baseType(typeIdentifier) == html;
    }

    bool isOtherText(const QString& typeIdentifier)
    {
        const QString base = baseType(typeIdentifier);
        return base.startsWith(QLatin1String("text/")) && base != plainText && base != html && base != uriList;
    }

} // namespace TorrentDropTypes

// Needs the full identifier as it was offered, parameters included, since the bytes are stored
// under that string.
std::optional<QByteArray> TorrentDropProvider::dataFor(const QString& typeIdentifier) const
{
    for (const auto& [type, bytes] : data) {
        if (type == typeIdentifier)
            return bytes;
    }
    return std::nullopt;
}

QList<TorrentDropProvider> TorrentDropProvider::fromMimeData(const QMimeData& mimeData)
{
    using namespace TorrentDropTypes;
    QList<TorrentDropProvider> providers;
    const QStringList formats = mimeData.formats();

    for (const QUrl& url : mimeData.urls()) {
        TorrentDropProvider provider;
        provider.typeIdentifiers = { uriList };
        provider.url = url;
        providers.append(provider);
    }

    QString suggestedName;
    if (formats.contains(suggestedFileName))
        suggestedName = QString::fromUtf8(mimeData.data(suggestedFileName)).trimmed();

    for (const QString& format : formats) {
        if (!format.contains(QLatin1String("torrent"), Qt::CaseInsensitive))
            continue;
        TorrentDropProvider provider;
        provider.typeIdentifiers = { format };
        provider.suggestedName = suggestedName;
        provider.data.append({ format, mimeData.data(format) });
        providers.append(provider);
        // Several torrent formats are taken as forms of one item, so only the first is used; a
        // second provider would import it twice.
        break;
    }
    if (!providers.isEmpty())
        return providers;

    // Reached only without URLs or torrent data. All remaining formats share one provider, so they
    // count as one item and the import picks one of them.
    TorrentDropProvider rest;
    rest.suggestedName = suggestedName;
    for (const QString& format : formats) {
        if (format == suggestedFileName || format == uriList)
            continue;
        rest.typeIdentifiers.append(format);
        rest.data.append({ format, mimeData.data(format) });
    }
    if (!rest.typeIdentifiers.isEmpty())
        providers.append(rest);
    return providers;
}

} // namespace vx

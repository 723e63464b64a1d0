#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace vx {

// One dragged item as the drop handling sees it: the type identifiers it is
// registered under (in the order offered) and the representations that can be
// loaded from it. Qt hands every representation over at drop time, so a load
// never waits; the rule order still decides which representation is used.
struct TorrentDropProvider {
    QStringList typeIdentifiers;
    QString suggestedName; // "application/x-kde-suggestedfilename" when given
    std::optional<QUrl> url; // a file URL or any other URL
    QList<std::pair<QString, QByteArray>> data; // type identifier -> bytes, in offer order

    std::optional<QByteArray> dataFor(const QString& typeIdentifier) const;

    // The providers of one drop:
    // - each of urls() is one provider;
    // - torrent bytes (a format whose name contains "torrent") are one, named by
    //   the suggested file name when given;
    // - without either, the text representations (plain text, other text, HTML)
    //   form one provider, so one dragged text never imports its links twice;
    // - anything else offered (images, custom data) forms one provider that no
    //   rule matches, so its type identifiers reach the log.
    // Empty mime data gives no provider.
    static QList<TorrentDropProvider> fromMimeData(const QMimeData& mimeData);
};

// The type identifiers the drop handling understands.
namespace TorrentDropTypes {
    inline const QString torrentContent = QStringLiteral("application/x-bittorrent");
    inline const QString plainText = QStringLiteral("text/plain");
    inline const QString html = QStringLiteral("text/html");
    inline const QString data = QStringLiteral("application/octet-stream");
    inline const QString suggestedFileName = QStringLiteral("application/x-kde-suggestedfilename");
    inline const QString uriList = QStringLiteral("text/uri-list");

    // "text/plain" with or without parameters.
    bool isPlainText(const QString& typeIdentifier);
    bool isHTML(const QString& typeIdentifier);
    // Any other "text/*" type, except the URI list (its URLs are providers of their own).
    bool isOtherText(const QString& typeIdentifier);
} // namespace TorrentDropTypes

} // namespace vx

/*
 * Turns the raw bytes of a request head into a method, a path and a header map, or into nothing at
 * the first rule broken. The bytes are decoded as a whole before they are split into lines, so an
 * invalid sequence in a header refuses the request too. The request line is checked piece by piece
 * and its target reduced to a path before the header lines are read.
 */
#include "Shared/Networking/HTTPRequestHead.h"

#include <QStringDecoder>
#include <QUrl>

namespace vx {

namespace {

    std::optional<QString> decodeUTF8(const QByteArray& bytes)
    {
        // A byte-order mark stays a character (and so fails the method check).
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }

    // The path of a request target and, for the absolute form, its authority.
    std::optional<std::pair<QString, QString>> targetPath(const QString& target)
    {
        const QUrl url(target, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            const QString path = url.path(QUrl::FullyDecoded);
            if (!path.startsWith(u'/'))
                return std::nullopt;
            QString authority = url.host(QUrl::FullyEncoded);
            if (url.port() >= 0)
                authority += u':' + QString::number(url.port());
            return std::pair { path, authority };
        }
        const qsizetype query = target.indexOf(u'?');
        const QString path = query < 0 ? target : target.left(query);
        if (!path.startsWith(u'/'))
            return std::nullopt;
        return std::pair { path, QString() };
    }

} // namespace

std::optional<HTTPRequestHead> parseHTTPRequestHead(const QByteArray& bytes)
{
    const std::optional<QString> text = decodeUTF8(bytes);
    if (!text)
        return std::nullopt;
    // Only CR LF ends a line; a lone CR or LF is part of it.
    const QStringList lines = text->split(QStringLiteral("\r\n"));

    // split() returns at least one element even for empty text, so first() is valid. Repeated
    // spaces count as one separator.
    const QStringList request = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (request.size() != 3)
        return std::nullopt;
    HTTPRequestHead head;
    if (request[0] == u"GET")
        head.method = HTTPRequestMethod::Get;
    else if (request[0] == u"HEAD")
        head.method = HTTPRequestMethod::Head;
    else
        return std::nullopt;
    if (!request[2].startsWith(QStringLiteral("HTTP/1.")))
        return std::nullopt;
    auto target = targetPath(request[1]);
    if (!target)
        return std::nullopt;
    head.path = std::move(target->first);
    head.absoluteAuthority = std::move(target->second);

    // Empty lines are skipped wherever they stand.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (line.isEmpty())
            continue;
        // Only the first colon separates, so "Host: h:80" becomes "host" with the value "h:80".
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        const QString name = line.left(colon).trimmed().toLower();
        if (name.isEmpty())
            return std::nullopt;
        head.headers.insert(name, line.mid(colon + 1).trimmed());
    }
    return head;
}

} // namespace vx

/*
 * Turns a task into something that can be handed to another person: a magnet link, or a web player
 * address that carries that link. For the address, shareURL takes the task's own link or one built
 * from its id, drops the trackers that identify the user, encodes the rest as Base64 and puts it
 * into the player URL. Trackers are filtered on that path only; magnetLink returns the source link
 * with its trackers in place. When the id, the link or the player host is missing, the result is
 * empty instead of a half-built link.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Features/Torrents/Model/TorrentTaskInfo.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vx {

namespace {

    const QString kWebPlayerHostKey = QStringLiteral("VXWebPlayerHost");

    // A tracker URL that identifies the user: credentials, a query (passkey=...,
    // uid=...) or a long opaque path segment (/0123456789abcdef.../announce).
    bool carriesPersonalPasskey(const QString& trackerURL)
    {
        const QUrl url(trackerURL);
        if (!url.isValid())
            return false;
        // Having a query is enough, whatever its keys are, so a tracker with a harmless "?x=1" is
        // dropped as well.
        if (!url.userInfo().isEmpty() || url.hasQuery())
            return true;
        // The whole segment must be 16 or more ASCII letters and digits. "announce" has 8 and does
        // not match, a 32-digit hex key does, and a single dash or dot inside a segment prevents
        // the match.
        static const QRegularExpression opaqueSegment(QStringLiteral("^[A-Za-z0-9]{16,}$"));
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& segment : segments) {
            if (opaqueSegment.match(segment).hasMatch())
                return true;
        }
        return false;
    }

    // A magnet parameter's value as the link's readers decode it ("+" is a space).
    QString decodedParameterValue(const QString& value)
    {
        QString text = value;
        // Plus signs are replaced before the percent-decoding, so that an encoded plus survives:
        // "a+b%2Bc" becomes "a b+c". In the other order both would end up as spaces.
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(text.toUtf8());
    }

} // namespace

std::optional<QString> TorrentStore::fallbackMagnetLink(const TorrentTaskID& id) const
{
    if (id.rawValue.isEmpty())
        return std::nullopt;
    if (const auto task = findTask(id)) {
        // The task's source is left out: this is the link made from the id.
        TorrentTaskViewState named = *task;
        named.source = TorrentTaskSource::torrentFile(QString());
        return TorrentTaskInfo::magnetLinkFor(named);
    }
    // No task is listed under this id, so the link is made from the id alone, with no name filled
    // in.
    TorrentTaskViewState unnamed;
    unnamed.id = id.rawValue;
    unnamed.source = TorrentTaskSource::torrentFile(QString());
    return TorrentTaskInfo::magnetLinkFor(unnamed);
}

std::optional<QString> TorrentStore::magnetLink(const TorrentTaskID& id) const
{
    if (const auto task = findTask(id)) {
        if (const auto link = task->source.link()) {
            const QString trimmed = link->trimmed();
            // A link of nothing but white space counts as no link and falls through to the one
            // made from the id.
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return fallbackMagnetLink(id);
}

QString TorrentStore::shareableMagnetLink(const QString& magnetLink)
{
    const QString trimmed = magnetLink.trimmed();
    const qsizetype queryStart = trimmed.indexOf(QLatin1Char('?'));
    if (queryStart < 0)
        return trimmed;
    const QStringList parameters = trimmed.mid(queryStart + 1).split(QLatin1Char('&'));
    QStringList kept;
    kept.reserve(parameters.size());
    for (const QString& parameter : parameters) {
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? parameter : parameter.left(equals);
        // Matches "tr" and numbered forms such as "tr.1" in any letter case; a longer key such as
        // "track" is not a tracker here and is kept.
        const bool isTracker = key.compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0
            || key.startsWith(QLatin1String("tr."), Qt::CaseInsensitive);
        // The value is decoded for this test only. A parameter that stays is appended in its
        // original encoding and order, so "magnet:?xt=A&tr=B" either comes back unchanged or, with
        // a personal B, as "magnet:?xt=A".
        if (isTracker && equals >= 0 && carriesPersonalPasskey(decodedParameterValue(parameter.mid(equals + 1))))
            continue;
        kept.append(parameter);
    }
    return trimmed.left(queryStart + 1) + kept.join(QLatin1Char('&'));
}

QString TorrentStore::encodedShareValue(const QString& magnetLink)
{
    const QByteArray base64 = magnetLink.trimmed().toUtf8().toBase64();
    // Base64 uses letters, digits, "+", "/" and "="; of these only "+" would
    // change meaning in a query, so "/" and the padding stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(base64), "/="));
}

std::optional<QUrl> TorrentStore::webPlayerShareURL(
    const QString& encodedMagnet, std::optional<BrandCatalog::ProductFamily> family, const InfoBundle& bundle)
{
    const QString host = bundle.string(kWebPlayerHostKey).value_or(QString()).trimmed();
    if (host.isEmpty())
        return std::nullopt;
    const BrandCatalog::ProductFamily running = family.value_or(AppBrand::productFamily(bundle));
    const QString text = QStringLiteral("https://") + host + QStringLiteral("/player?m=") + encodedMagnet
        + QStringLiteral("&utm_source=") + BrandCatalog::identity(running).shareSource
        + QStringLiteral("&utm_medium=popup&utm_campaign=beta_promo&utm_id=1");
    // Strict parsing rejects a malformed address where the tolerant mode would try to repair it.
    // QUrl lower-cases the host, so the comparison below ignores case.
    const QUrl url(text, QUrl::StrictMode);
    // A host entry holding a port, a path or anything but a host name must not
    // turn into a different page.
    if (!url.isValid() || url.host().compare(host, Qt::CaseInsensitive) != 0 || url.path() != QLatin1String("/player")
        || url.port() != -1 || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> TorrentStore::shareURL(const TorrentTaskID& id) const
{
    std::optional<QString> encoded;
    if (const auto link = magnetLink(id)) {
        const QString shared = shareableMagnetLink(*link);
        if (!shared.isEmpty())
            encoded = encodedShareValue(shared);
    }
    if (!encoded) {
        LogManager::warning(QStringLiteral("[TorrentStore]")
                + QStringLiteral(" Share URL unavailable because required torrent data is missing infoHash=")
                + id.rawValue,
            LogCategory::Torrent);
        return std::nullopt;
    }
    return webPlayerShareURL(*encoded, std::nullopt);
}

QString TorrentStore::shareMessage()
{
    return QCoreApplication::translate("Localizable",
        "Hey, I think you'd enjoy this torrent!\nJust simply click the link below to open the file in your "
        "browser.\nEnjoy!");
}

} // namespace vx

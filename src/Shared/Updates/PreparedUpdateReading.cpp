/*
 * Turns untrusted bytes into checked values for a prepared update, and reports failures as
 * UpdateError results. One path loads a size-limited record from disk, parses its JSON and fills a
 * PreparedUpdateRecord only when each expected member has the right type; its counterpart writes
 * the same members back out. The other path takes feed bytes, scans them as XML before the feed
 * parser sees them, then looks for exactly one item whose enclosure agrees with a given URL,
 * signature and version. That item supplies the marketing version. No state is kept between calls.
 */
#include "Shared/Updates/PreparedUpdate.h"

#include "Shared/Updates/ArchiveSignature.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

// What a prepared update reads from outside: its record and feeds. Kept apart
// from the file and network operations so that the fuzz target builds it alone.

namespace vx {

namespace {

    // The fields of the updater's own namespace that a prepared update reads.
    const QString kEdSignature = QStringLiteral("edSignature");
    const QString kVersion = QStringLiteral("version");
    const QString kShortVersionString = QStringLiteral("shortVersionString");
    const QString kDeltas = QStringLiteral("deltas");
    const QString kDeltaFrom = QStringLiteral("deltaFrom");

    UpdateError undecodable(const QString& description = {})
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData, description);
    }

    // Takes the code and text from the device's current error state, so call it right after the
    // failing operation, before anything resets that state.
    UpdateError fileError(const QFileDevice& file, const QString& what)
    {
        return UpdateError { UpdateError::Domain::File, int(file.error()),
            what + QStringLiteral(": ") + file.errorString(), {}, {} };
    }

    // One JSON string, quoted and escaped as the JSON writer does.
    QByteArray jsonString(const QString& text)
    {
        // The text is wrapped in a one-element array so the JSON writer does the escaping, then
        // the brackets are cut off: a"b becomes ["a\"b"], and dropping the first and last byte
        // leaves "a\"b" with its quotes.
        const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }

    std::optional<QUrl> absoluteURL(const QJsonValue& value)
    {
        // A member missing from the object arrives as an undefined value, which is not a string
        // either, so absence and a wrong type both end here.
        if (!value.isString())
            return std::nullopt;
        // Strict mode rejects malformed text instead of repairing it. A relative reference such as
        // "update.zip" parses as valid but has no scheme, hence the separate test below.
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            return std::nullopt;
        return url;
    }

    std::optional<QByteArray> base64Member(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        return ArchiveSignature::decodeStrictBase64(value.toString());
    }

    // Whether the whole document parses, and whether it declares a document type.
    struct XMLScan {
        // Can be set together with hasDocumentType, so callers must look at both fields to tell
        // the cases apart.
        std::optional<QString> error;
        bool hasDocumentType = false;
    };

    XMLScan scanXML(const QByteArray& bytes)
    {
        XMLScan scan;
        // The feed reader's own decoding and limits first: they keep the scan
        // linear in the bytes, and refuse a document type before the reader
        // would spend its time on the declarations.
        AppcastRefusal refusal;
        const std::optional<QString> text = Appcast::boundedText(bytes, &refusal);
        if (!text) {
            scan.hasDocumentType = refusal.documentType;
            scan.error = refusal.reason;
            return scan;
        }
        // QXmlStreamReader never loads external entities; undeclared ones are
        // errors. It nests without recursion.
        QXmlStreamReader reader(*text);
        // Runs on after a document type is seen, so errors later in the document are still found.
        // A parse error also makes atEnd() true, which ends the loop.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::DTD)
                scan.hasDocumentType = true;
        }
        if (reader.hasError())
            scan.error = reader.errorString();
        return scan;
    }

} // namespace

// Gives two lower-case hex digits per byte: the bytes 0A FF become "0aff".
QString digestText(QByteArrayView digest)
{
    return QString::fromLatin1(QByteArray(digest.data(), digest.size()).toHex());
}

// --- The record ---

QByteArray PreparedUpdateRecord::encoded() const
{
    // Built by hand so the members keep the order of the calls below; a QJsonObject would sort
    // them by key.
    QByteArray json = "{";
    // Only the value is escaped. The key goes in as it is, so it must need no escaping, and the
    // final call must pass `last` or a trailing comma would make the JSON invalid.
    const auto member = [&json](const char* key, const QString& value, bool last = false) {
        json += '"';
        json += key;
        json += "\":";
        json += jsonString(value);
        if (!last)
            json += ',';
    };
    // The full encoding leaves only ASCII in the text, and decode() can parse it again in strict
    // mode.
    member("feedURL", feedURL.toString(QUrl::FullyEncoded));
    member("archiveURL", archiveURL.toString(QUrl::FullyEncoded));
    member("signature", QString::fromLatin1(signature.toBase64()));
    member("version", version);
    member("hostVersion", hostVersion);
    member("appcast", QString::fromLatin1(appcast.toBase64()), true);
    json += '}';
    return json;
}

// Reverses encoded(), but accepts the members in any order and ignores unknown ones. The record is
// filled only after all six have passed, so a partly read one is never returned.
UpdateResult<PreparedUpdateRecord> PreparedUpdateRecord::decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return undecodable(QStringLiteral("the prepared-update record is not JSON: ") + parseError.errorString());
    if (!document.isObject())
        return undecodable(QStringLiteral("the prepared-update record is not an object"));
    const QJsonObject object = document.object();

    PreparedUpdateRecord record;
    const auto feed = absoluteURL(object.value(u"feedURL"));
    const auto archive = absoluteURL(object.value(u"archiveURL"));
    const auto signature = base64Member(object.value(u"signature"));
    const QJsonValue version = object.value(u"version");
    const QJsonValue hostVersion = object.value(u"hostVersion");
    const auto appcast = base64Member(object.value(u"appcast"));
    if (!feed || !archive || !signature || !version.isString() || !hostVersion.isString() || !appcast)
        return undecodable(QStringLiteral("the prepared-update record lacks a member or has one of another type"));
    record.feedURL = *feed;
    record.archiveURL = *archive;
    record.signature = *signature;
    record.version = version.toString();
    record.hostVersion = hostVersion.toString();
    record.appcast = *appcast;
    return record;
}

UpdateResult<PreparedUpdateRecord> PreparedUpdateRecord::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(file, QStringLiteral("cannot read ") + path);
    // One byte more than allowed tells a file that is too large.
    const QByteArray bytes = file.read(kMaximumFileSize + 1);
    // A failed read can still hand back some bytes, so the error state is checked before their
    // number or content is used.
    if (file.error() != QFileDevice::NoError)
        return fileError(file, QStringLiteral("cannot read ") + path);
    // A file of exactly kMaximumFileSize bytes passes. The error code is given explicitly because
    // the device itself reports no error here.
    if (bytes.size() > kMaximumFileSize)
        return UpdateError { UpdateError::Domain::File, int(QFileDevice::ReadError),
            QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaximumFileSize), {}, {} };
    return decode(bytes);
}

// --- Reading the feed ---

std::optional<QString> PreparedUpdate::frameworkValue(
    const QString& name, const AppcastItem& item, const AppcastElement* enclosure)
{
    // An attribute on the enclosure takes precedence over a child element of the item, and is
    // returned untrimmed, unlike the element's text.
    if (enclosure)
        if (auto value = enclosure->attribute(Appcast::updaterNamespace, name))
            return value;
    // Walks backwards so that the last of several elements with the same name wins.
    for (auto it = item.elements.crbegin(); it != item.elements.crend(); ++it)
        if (it->name == name && it->namespaceURI == Appcast::updaterNamespace)
            return it->text.trimmed();
    return std::nullopt;
}

std::optional<PreparedUpdateEnclosure> PreparedUpdate::matchingEnclosure(
    const AppcastItem& item, const QUrl& archiveURL, const QByteArray& signature, const QString& version)
{
    // 2. The last enclosure only.
    const AppcastElement* enclosure = item.enclosure();
    if (!enclosure)
        return std::nullopt;
    // 3. Its URL.
    const std::optional<QString> url = enclosure->attribute({}, QStringLiteral("url"));
    if (!url)
        return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    // Compares parsed URLs rather than their text, after excluding an empty one.
    if (!parsed.isValid() || parsed.isEmpty() || parsed != archiveURL)
        return std::nullopt;
    // 4. Its signature.
    const std::optional<QString> text = enclosure->attribute(Appcast::updaterNamespace, kEdSignature);
    if (!text)
        return std::nullopt;
    const std::optional<QByteArray> decoded = ArchiveSignature::decodeStrictBase64(*text);
    // Compares decoded bytes, so it is the signature itself that must agree and not its spelling.
    if (!decoded || *decoded != signature)
        return std::nullopt;
    // 5. The build.
    if (frameworkValue(kVersion, item, enclosure) != std::optional<QString>(version))
        return std::nullopt;
    // 6. No delta.
    for (const AppcastElement& element : item.elements)
        if (element.name == kDeltas && element.namespaceURI == Appcast::updaterNamespace)
            return std::nullopt;
    if (enclosure->attribute(Appcast::updaterNamespace, kDeltaFrom))
        return std::nullopt;
    // The result only points into `item`, so the item must outlive it and stay where it is.
    return PreparedUpdateEnclosure { &item, enclosure };
}

// The checks run from cheap to costly, and the feed is parsed into items only after the scan has
// accepted it. The archive URL, signature and version come from the caller and select the item;
// the feed contributes just the marketing version.
UpdateResult<DatabaseAppVersion> PreparedUpdate::appcastVersion(
    const QByteArray& appcast, const QUrl& archiveURL, const QByteArray& signature, const QString& version)
{
    // 1. Size.
    if (appcast.isEmpty())
        return undecodable(QStringLiteral("the feed is empty"));
    if (appcast.size() > kMaximumAppcastSize)
        return undecodable(QStringLiteral("the feed is larger than 4 MiB"));
    // 2. Parse, 3. refuse a document type.
    const XMLScan scan = scanXML(appcast);
    // Tested before the general error because a refused document type sets both fields, and would
    // otherwise be reported as a feed that is not XML. Without a recorded error the fixed text is
    // used.
    if (scan.hasDocumentType)
        return undecodable(scan.error.value_or(QStringLiteral("the feed declares a document type")));
    if (scan.error)
        return UpdateError::updater(UpdateError::AppcastError, QStringLiteral("the feed is not XML: ") + *scan.error);
    // 4. "/rss/channel/item": a document with another root has none.
    const std::optional<Appcast> parsed = Appcast::parse(appcast);
    // A failed parse becomes an empty list, which then ends in the "0 items" refusal below. The
    // list must stay alive and unchanged while `match` is in use, since that points into its
    // elements.
    const QList<AppcastItem> items = parsed ? parsed->items : QList<AppcastItem>();
    // 5., 6. Exactly one item offers this archive.
    std::optional<PreparedUpdateEnclosure> match;
    int count = 0;
    // Iterates by reference, as a copied item would leave `match` dangling. The loop does not stop
    // at the first hit: two matching items give a count of 2 and are refused as ambiguous.
    for (const AppcastItem& item : items) {
        if (auto found = matchingEnclosure(item, archiveURL, signature, version)) {
            ++count;
            match = found;
        }
    }
    // Passing this test also guarantees that `match` holds a value for the dereference below.
    if (count != 1)
        return undecodable(QStringLiteral("%1 items of the feed offer the prepared archive").arg(count));
    // 7. Its marketing version, as read.
    const std::optional<QString> shortVersion = frameworkValue(kShortVersionString, *match->item, match->enclosure);
    // Trimming serves only the emptiness test. An attribute value of " 1.2 " is accepted and
    // returned with its spaces.
    if (!shortVersion || shortVersion->trimmed().isEmpty())
        return undecodable(QStringLiteral("the feed gives the prepared update no marketing version"));
    return DatabaseAppVersion { *shortVersion, version };
}

} // namespace vx

#include "Shared/Updates/PreparedUpdate.h"

#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <chrono>

namespace vx {

namespace {

    // The fields of the updater's own namespace that a prepared update reads.
    const QString kEdSignature = QStringLiteral("edSignature");
    const QString kVersion = QStringLiteral("version");
    const QString kShortVersionString = QStringLiteral("shortVersionString");
    const QString kDeltas = QStringLiteral("deltas");
    const QString kDeltaFrom = QStringLiteral("deltaFrom");

    // How long the feed may send nothing before its request fails.
    constexpr std::chrono::seconds kFeedTimeout { 30 };

    UpdateError undecodable(const QString& description = {})
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData, description);
    }

    UpdateError fileError(const QFileDevice& file, const QString& what)
    {
        return UpdateError { UpdateError::Domain::File, int(file.error()),
            what + QStringLiteral(": ") + file.errorString(), {}, {} };
    }

    UpdateResult<void> writeAtomically(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return fileError(file, QStringLiteral("cannot write ") + path);
        if (file.write(bytes) != bytes.size())
            return fileError(file, QStringLiteral("cannot write ") + path);
        if (!file.commit())
            return fileError(file, QStringLiteral("cannot write ") + path);
        return {};
    }

    // One JSON string, quoted and escaped as the JSON writer does.
    QByteArray jsonString(const QString& text)
    {
        const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }

    std::optional<QUrl> absoluteURL(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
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
        std::optional<QString> error;
        bool hasDocumentType = false;
    };

    XMLScan scanXML(const QByteArray& bytes)
    {
        // QXmlStreamReader never loads external entities; undeclared ones are errors.
        QXmlStreamReader reader(bytes);
        XMLScan scan;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::DTD)
                scan.hasDocumentType = true;
        }
        if (reader.hasError())
            scan.error = reader.errorString();
        return scan;
    }

    bool sameAppVersion(const DatabaseAppVersion& a, const DatabaseAppVersion& b)
    {
        return a.marketingVersion == b.marketingVersion && a.build == b.build;
    }

    bool removeFile(const QString& path)
    {
        return QFile::remove(path);
    }

} // namespace

QString digestText(QByteArrayView digest)
{
    return QString::fromLatin1(QByteArray(digest.data(), digest.size()).toHex());
}

// --- The record ---

QByteArray PreparedUpdateRecord::encoded() const
{
    QByteArray json = "{";
    const auto member = [&json](const char* key, const QString& value, bool last = false) {
        json += '"';
        json += key;
        json += "\":";
        json += jsonString(value);
        if (!last)
            json += ',';
    };
    member("feedURL", feedURL.toString(QUrl::FullyEncoded));
    member("archiveURL", archiveURL.toString(QUrl::FullyEncoded));
    member("signature", QString::fromLatin1(signature.toBase64()));
    member("version", version);
    member("hostVersion", hostVersion);
    member("appcast", QString::fromLatin1(appcast.toBase64()), true);
    json += '}';
    return json;
}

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
    if (file.error() != QFileDevice::NoError)
        return fileError(file, QStringLiteral("cannot read ") + path);
    if (bytes.size() > kMaximumFileSize)
        return UpdateError { UpdateError::Domain::File, int(QFileDevice::ReadError),
            QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaximumFileSize), {}, {} };
    return decode(bytes);
}

// --- Files ---

QString PreparedUpdate::directory() const
{
    return QFileInfo(archive.file).absolutePath();
}

QString PreparedUpdate::appcastCopyPath(const QString& archiveFile)
{
    const QFileInfo info(archiveFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".xml"));
}

QString PreparedUpdate::appcastCopyPath() const
{
    return appcastCopyPath(archive.file);
}

QString PreparedUpdate::recordPath(const QString& directory)
{
    return QDir(directory).filePath(recordFileName);
}

QString PreparedUpdate::invalidationMarkerPath(const QString& directory)
{
    return QDir(directory).filePath(invalidationMarkerFileName);
}

bool PreparedUpdate::hasCachedFiles() const
{
    const QString folder = directory();
    return !QFileInfo::exists(invalidationMarkerPath(folder)) && QFileInfo::exists(archive.file)
        && QFileInfo::exists(appcastCopyPath()) && QFileInfo::exists(recordPath(folder));
}

void PreparedUpdate::removeCachedFiles() const
{
    removeFile(recordPath(directory()));
    removeFile(appcastCopyPath());
    removeFile(archive.file);
}

bool PreparedUpdate::invalidateCachedRecord(const QString& directory, const std::optional<QByteArray>& publicKey)
{
    const QString record = recordPath(directory);
    const QString marker = invalidationMarkerPath(directory);
    // 1. Gone, or never there.
    QFile file(record);
    if (file.remove())
        return true;
    if (!QFileInfo(record).exists() && !QFileInfo(record).isSymLink())
        return true;
    // 2. Already marked.
    if (QFileInfo::exists(marker))
        return true;
    // 3. Mark it.
    if (writeAtomically(marker, {}).ok())
        return true;
    if (!publicKey)
        return false;
    // 4. Last resort: without the archive the record serves nothing.
    if (!QFileInfo::exists(marker) && QFileInfo::exists(record)) {
        const auto read = Record::read(record);
        if (read) {
            const auto named = archiveFromRecord(*read, directory, *publicKey);
            if (named)
                removeFile(named->file);
        }
    }
    return false;
}

// --- Checks ---

bool PreparedUpdate::hasValidCachedRecord(
    const AppcastItem& item, const QString& directory, const QUrl& feedURL, const DatabaseAppVersion& hostVersion)
{
    if (QFileInfo::exists(invalidationMarkerPath(directory)) || !QFileInfo::exists(recordPath(directory)))
        return false;
    const auto record = Record::read(recordPath(directory));
    if (!record)
        return false;
    if (record->feedURL != feedURL || record->hostVersion != hostVersion.build)
        return false;
    if (!itemMatches(item, record->version, record->archiveURL, record->signature))
        return false;
    const std::optional<DatabaseAppVersion> offered = UpdateVersion::version(item);
    if (!offered || !UpdateVersion::isNewer(*offered, hostVersion))
        return false;
    const auto stored = appcastVersion(record->appcast, record->archiveURL, record->signature, record->version);
    return stored && sameAppVersion(*stored, *offered);
}

bool PreparedUpdate::matches(const AppcastItem& item) const
{
    const std::optional<DatabaseAppVersion> offered = UpdateVersion::version(item);
    if (!offered || !sameAppVersion(*offered, appVersion))
        return false;
    return itemMatches(item, appVersion.build, archiveURL, archive.signature);
}

bool PreparedUpdate::itemMatches(
    const AppcastItem& item, const QString& version, const QUrl& archiveURL, const QByteArray& signature)
{
    // 1. The enclosure's signature as text.
    const QVariant enclosure = item.propertyDictionary.value(QStringLiteral("enclosure"));
    if (enclosure.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant text = enclosure.toMap().value(Appcast::updaterPrefix + kEdSignature);
    if (text.typeId() != QMetaType::QString)
        return false;
    // 2. The build, 3. the archive URL, 4. the signature.
    if (item.versionString != version)
        return false;
    if (!item.fileURL || *item.fileURL != archiveURL)
        return false;
    const std::optional<QByteArray> decoded = ArchiveSignature::decodeStrictBase64(text.toString());
    if (!decoded || *decoded != signature)
        return false;
    // 5. A full update, 6. from a feed whose signature did not fail.
    if (item.isDeltaUpdate || !item.deltaUpdates.isEmpty() || item.isInformationOnlyUpdate || item.isMajorUpgrade)
        return false;
    return item.signingValidationStatus != Appcast::signingValidationFailed;
}

// --- Reading the feed ---

std::optional<QString> PreparedUpdate::frameworkValue(
    const QString& name, const AppcastItem& item, const AppcastElement* enclosure)
{
    if (enclosure)
        if (auto value = enclosure->attribute(Appcast::updaterNamespace, name))
            return value;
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
    if (!parsed.isValid() || parsed.isEmpty() || parsed != archiveURL)
        return std::nullopt;
    // 4. Its signature.
    const std::optional<QString> text = enclosure->attribute(Appcast::updaterNamespace, kEdSignature);
    if (!text)
        return std::nullopt;
    const std::optional<QByteArray> decoded = ArchiveSignature::decodeStrictBase64(*text);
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
    return PreparedUpdateEnclosure { &item, enclosure };
}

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
    if (scan.error)
        return UpdateError::updater(UpdateError::AppcastError, QStringLiteral("the feed is not XML: ") + *scan.error);
    if (scan.hasDocumentType)
        return undecodable(QStringLiteral("the feed declares a document type"));
    // 4. "/rss/channel/item": a document with another root has none.
    const std::optional<Appcast> parsed = Appcast::parse(appcast);
    const QList<AppcastItem> items = parsed ? parsed->items : QList<AppcastItem>();
    // 5., 6. Exactly one item offers this archive.
    std::optional<PreparedUpdateEnclosure> match;
    int count = 0;
    for (const AppcastItem& item : items) {
        if (auto found = matchingEnclosure(item, archiveURL, signature, version)) {
            ++count;
            match = found;
        }
    }
    if (count != 1)
        return undecodable(QStringLiteral("%1 items of the feed offer the prepared archive").arg(count));
    // 7. Its marketing version, as read.
    const std::optional<QString> shortVersion = frameworkValue(kShortVersionString, *match->item, match->enclosure);
    if (!shortVersion || shortVersion->trimmed().isEmpty())
        return undecodable(QStringLiteral("the feed gives the prepared update no marketing version"));
    return DatabaseAppVersion { *shortVersion, version };
}

UpdateResult<void> PreparedUpdate::validate(const QByteArray& appcast) const
{
    const auto version = appcastVersion(appcast, archiveURL, archive.signature, appVersion.build);
    if (!version)
        return version.error();
    if (!sameAppVersion(*version, appVersion))
        return undecodable(QStringLiteral("the feed offers the prepared archive as another version"));
    return {};
}

// --- Writing ---

UpdateResult<void> PreparedUpdate::writeAppcastCopy(const QByteArray& appcast) const
{
    if (!QDir().mkpath(directory()))
        return UpdateError { UpdateError::Domain::File, int(QFileDevice::WriteError),
            QStringLiteral("cannot create ") + directory(), {}, {} };
    return writeAtomically(appcastCopyPath(), appcast);
}

UpdateResult<void> PreparedUpdate::persist(const QByteArray& appcast, CancellationToken token) const
{
    // 1. Validate, 2. unless cancelled.
    if (auto valid = validate(appcast); !valid)
        return valid.error();
    if (token.isCancelled())
        return UpdateError::cancellation();
    // 3. The record.
    Record record;
    record.feedURL = feedURL;
    record.archiveURL = archiveURL;
    record.signature = archive.signature;
    record.version = appVersion.build;
    record.hostVersion = hostVersion.build;
    record.appcast = appcast;
    // 4. The appcast copy, 5. the record.
    if (auto written = writeAppcastCopy(appcast); !written)
        return written.error();
    const QString folder = directory();
    if (auto written = writeAtomically(recordPath(folder), record.encoded()); !written)
        return written.error();
    // 6. The record is valid again.
    removeFile(invalidationMarkerPath(folder));
    // 7. Older archives and their feeds go; the folder's direct entries only.
    const QString keptArchive = QFileInfo(archive.file).fileName();
    const QString keptCopy = QFileInfo(appcastCopyPath()).fileName();
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name == keptArchive || name == keptCopy)
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            continue;
        const QStringView extension = QStringView(name).mid(dot + 1);
        if (extension != u"xml" && extension != u"zip")
            continue;
        const QString path = QDir(folder).filePath(name);
        // A folder named so is left alone; a link is removed, not followed.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            continue;
        removeFile(path);
    }
    return {};
}

// --- The live feed ---

QCoro::Task<UpdateResult<QByteArray>> PreparedUpdate::fetchAppcast(
    DownloadedUpdateArchive::ReportHandler report, CancellationToken token, UpdateDownloadPolicy policy) const
{
    // A copy: the caller's value may be gone before this ends.
    const PreparedUpdate prepared = *this;
    // 1. https only.
    if (prepared.feedURL.scheme().toLower() != u"https")
        co_return UpdateError::urlLoading(UpdateError::UnsupportedURL, QStringLiteral("the feed is not on https"));

    // 2. Fresh from the server, 30 s without data ends it.
    QNetworkRequest request(prepared.feedURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    UpdateDownloadPolicy feedPolicy = policy;
    feedPolicy.maximumBytes = kMaximumAppcastSize;
    feedPolicy.announcedLength.reset();
    feedPolicy.allowsLoopbackHTTP = false;
    feedPolicy.idleTimeout = kFeedTimeout;
    const QString folder = prepared.directory();
    const UpdateDownloadProgressHandler noProgress;
    auto download = downloadUpdateFile(request, folder, feedPolicy, noProgress, token);
    auto fetched = co_await std::move(download);
    if (!fetched) {
        // A feed over the limit is one appcastVersion() would refuse.
        if (fetched.error().domain == UpdateError::Domain::URLLoading
            && fetched.error().code == UpdateError::DataLengthExceedsMaximum)
            co_return undecodable(fetched.error().description);
        co_return fetched.error();
    }
    QByteArray bytes;
    {
        QFile file(fetched->path);
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened)
            bytes = file.readAll();
        const UpdateError readError = fileError(file, QStringLiteral("cannot read the feed"));
        file.close();
        QFile::remove(fetched->path);
        if (!opened)
            co_return readError;
    }

    // 3. Status 200 from an https address.
    if (fetched->httpStatus != 200 || !fetched->finalURL.isValid() || fetched->finalURL.scheme().toLower() != u"https")
        co_return UpdateError::urlLoading(UpdateError::BadServerResponse,
            QStringLiteral("the feed answered HTTP %1").arg(fetched->httpStatus));
    // 4. It still offers this update.
    if (auto valid = prepared.validate(bytes); !valid)
        co_return valid.error();
    // 5. The archive is there and verified.
    auto preparation = prepared.archive.prepare(std::move(report), token, policy);
    auto ready = co_await std::move(preparation);
    if (!ready)
        co_return ready.error();
    co_return bytes;
}

// --- The archive a record names ---

UpdateResult<DownloadedUpdateArchive> PreparedUpdate::archiveFromRecord(
    const Record& record, const QString& directory, const QByteArray& publicKey, const UpdateArchiveStorage& storage)
{
    auto made = DownloadedUpdateArchive::make(record.archiveURL, record.signature, std::nullopt, directory, publicKey, storage);
    if (!made)
        return undecodable(QStringLiteral("the record names no usable archive"));
    return std::move(*made);
}

} // namespace vx

/*
 * Keeps a prepared update usable across restarts by storing a record and the feed beside its
 * verified archive, and decides whether an update offered later is still the same one.
 * fetchAppcast() gets the live feed, validates it and then has the archive prepared; it returns
 * the feed's bytes but writes no record, which is left to persist(). The folder of archive.file is
 * the shared state, and a marker file in it overrides whatever the record says. A record is
 * matched against an offered item by itemMatches() and against its own stored feed by
 * appcastVersion().
 */
#include "Shared/Updates/PreparedUpdate.h"

#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSaveFile>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace vx {

namespace {

    // The updater field holding the archive's signature.
    const QString kEdSignature = QStringLiteral("edSignature");

    // How long the feed may send nothing before its request fails.
    constexpr std::chrono::seconds kFeedTimeout { 30 };

    UpdateError undecodable(const QString& description = {})
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData, description);
    }

    // Reads the device's current error, so call it before close() or another operation can replace
    // that error.
    UpdateError fileError(const QFileDevice& file, const QString& what)
    {
        return UpdateError { UpdateError::Domain::File, int(file.error()),
            what + QStringLiteral(": ") + file.errorString(), {}, {} };
    }

    // QSaveFile writes to a temporary file and puts it in place of `path` only in commit(). On an
    // early return the uncommitted file is discarded and an earlier file at `path` stays as it
    // was. Empty `bytes` are fine: 0 bytes written equals size 0, which is how the marker is
    // created.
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

    bool sameAppVersion(const DatabaseAppVersion& a, const DatabaseAppVersion& b)
    {
        return a.marketingVersion == b.marketingVersion && a.build == b.build;
    }

    // False also when there was nothing to delete; the callers here ignore the result.
    bool removeFile(const QString& path)
    {
        return QFile::remove(path);
    }

} // namespace

// --- Files ---

QString PreparedUpdate::directory() const
{
    return QFileInfo(archive.file).absolutePath();
}

QString PreparedUpdate::appcastCopyPath(const QString& archiveFile)
{
    // completeBaseName() drops only the last extension, so "ab12.zip" gives "ab12.xml" in the same
    // folder. The copy is therefore tied to the archive's name, which comes from its signature.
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
    // Looks only at which files exist: neither the record's content nor the archive's signature is
    // checked here.
    const QString folder = directory();
    return !QFileInfo::exists(invalidationMarkerPath(folder)) && QFileInfo::exists(archive.file)
        && QFileInfo::exists(appcastCopyPath()) && QFileInfo::exists(recordPath(folder));
}

void PreparedUpdate::removeCachedFiles() const
{
    // The record goes first, so an interruption leaves at most files that no record names, not a
    // record whose archive is gone.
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
    // exists() follows links and is false for a dangling one, hence the second test: a link that
    // could not be removed still counts as a record that is there.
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
        // The record holds no file path. archiveFromRecord() derives the name from the signature,
        // within `directory`, so only that one archive can be deleted here.
        const auto read = Record::read(record);
        if (read) {
            const auto named = archiveFromRecord(*read, directory, *publicKey);
            if (named)
                removeFile(named->file);
        }
    }
    // Still a failure even if the archive was deleted, because the record remains in place without
    // a marker.
    return false;
}

// --- Checks ---

bool PreparedUpdate::hasValidCachedRecord(
    const AppcastItem& item, const QString& directory, const QUrl& feedURL, const DatabaseAppVersion& hostVersion)
{
    if (QFileInfo::exists(invalidationMarkerPath(directory)) || !QFileInfo::exists(recordPath(directory)))
        return false;
    // Read only after the two existence tests, since a record can be several MiB.
    const auto record = Record::read(recordPath(directory));
    if (!record)
        return false;
    // Ties the record to the build that wrote it: one prepared by build 100 is refused once build
    // 120 runs, even for the same feed.
    if (record->feedURL != feedURL || record->hostVersion != hostVersion.build)
        return false;
    if (!itemMatches(item, record->version, record->archiveURL, record->signature))
        return false;
    const std::optional<DatabaseAppVersion> offered = UpdateVersion::version(item);
    if (!offered || !UpdateVersion::isNewer(*offered, hostVersion))
        return false;
    // itemMatches() compared only the build. The record has no member for the marketing version,
    // so it is taken from the stored feed and compared with the offered one here.
    const auto stored = appcastVersion(record->appcast, record->archiveURL, record->signature, record->version);
    return stored && sameAppVersion(*stored, *offered);
}

bool PreparedUpdate::matches(const AppcastItem& item) const
{
    const std::optional<DatabaseAppVersion> offered = UpdateVersion::version(item);
    if (!offered || !sameAppVersion(*offered, appVersion))
        return false;
    // Compares with archiveURL, the address as the feed writes it, not with archive.source, which
    // may have been rewritten to the regional endpoint.
    return itemMatches(item, appVersion.build, archiveURL, archive.signature);
}

bool PreparedUpdate::itemMatches(
    const AppcastItem& item, const QString& version, const QUrl& archiveURL, const QByteArray& signature)
{
    // 1. The enclosure's signature as text.
    const QVariant enclosure = item.propertyDictionary.value(QStringLiteral("enclosure"));
    // A missing "enclosure" gives an invalid QVariant, which fails this type test too.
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
    // Signatures are compared as decoded bytes; text that is not strict Base64 never matches.
    const std::optional<QByteArray> decoded = ArchiveSignature::decodeStrictBase64(text.toString());
    if (!decoded || *decoded != signature)
        return false;
    // 5. A full update, 6. from a feed whose signature did not fail.
    if (item.isDeltaUpdate || !item.deltaUpdates.isEmpty() || item.isInformationOnlyUpdate || item.isMajorUpgrade)
        return false;
    // Only a failed validation refuses the item; every other status passes.
    return item.signingValidationStatus != Appcast::signingValidationFailed;
}

UpdateResult<void> PreparedUpdate::validate(const QByteArray& appcast) const
{
    // The build is passed in and comes back as the result's build, so the comparison below can
    // fail only on the marketing version.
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
    // The only look at the token: a cancellation after this point no longer stops the writing or
    // the pruning.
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
    // Written after the feed copy, and with the marker still in place. If this fails, an existing
    // marker keeps the older record invalid, and nothing has been pruned yet.
    if (auto written = writeAtomically(recordPath(folder), record.encoded()); !written)
        return written.error();
    // 6. The record is valid again.
    removeFile(invalidationMarkerPath(folder));
    // 7. Older archives and their feeds go; the folder's direct entries only.
    const QString keptArchive = QFileInfo(archive.file).fileName();
    const QString keptCopy = QFileInfo(appcastCopyPath()).fileName();
    // Hidden and System are needed to list dot names and broken links as well.
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name == keptArchive || name == keptCopy)
            continue;
        // A leading dot starts a hidden name, not an extension.
        const qsizetype dot = name.lastIndexOf(u'.');
        // Covers -1 (no dot) and 0 (".zip"). For "old.v2.zip" the last dot is at 6 and the
        // extension is "zip".
        if (dot <= 0)
            continue;
        const QStringView extension = QStringView(name).mid(dot + 1);
        // Case-sensitive, so "a.ZIP" stays. The record ("json") and the marker ("invalidated") are
        // passed over here too.
        if (extension != u"xml" && extension != u"zip")
            continue;
        const QString path = QDir(folder).filePath(name);
        const QFileInfo entry(path);
        // A link goes itself; what it points to stays.
        if (entry.isDir() && !entry.isSymLink())
            QDir(path).removeRecursively();
        else
            removeFile(path);
    }
    // Entries that could not be pruned do not make persist() fail, as the new record is already
    // complete.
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
    // Works on a copy because the archive's download below gets the caller's `policy`, without the
    // feed's size cap and idle time.
    UpdateDownloadPolicy feedPolicy = policy;
    feedPolicy.maximumBytes = kMaximumAppcastSize;
    feedPolicy.announcedLength.reset();
    feedPolicy.allowsLoopbackHTTP = false;
    feedPolicy.idleTimeout = kFeedTimeout;
    const QString folder = prepared.directory();
    // Left empty so that `report` hears only about the archive, not about the feed.
    const UpdateDownloadProgressHandler noProgress;
    auto download = downloadUpdateFile(request, folder, feedPolicy, noProgress, token);
    auto fetched = co_await std::move(download);
    if (!fetched) {
        // A feed over the limit is one appcastVersion() would refuse.
        const UpdateError& error = fetched.error();
        if (error.domain == UpdateError::Domain::URLLoading && error.code == UpdateError::DataLengthExceedsMaximum)
            co_return undecodable(error.description);
        // The first address was https: a refused address is a redirect away from it.
        if (error.domain == UpdateError::Domain::URLLoading && error.code == UpdateError::UnsupportedURL)
            co_return UpdateError::urlLoading(UpdateError::BadServerResponse, error.description);
        co_return fetched.error();
    }
    QByteArray bytes;
    {
        QFile file(fetched->path);
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened)
            bytes = file.readAll();
        // Taken before close() and remove(), but used only when opening failed. The temporary file
        // is deleted before the status is looked at, so the later returns leave none behind.
        const UpdateError readError = fileError(file, QStringLiteral("cannot read the feed"));
        file.close();
        QFile::remove(fetched->path);
        if (!opened)
            co_return readError;
    }

    // 3. Status 200 from an https address.
    if (fetched->httpStatus != 200 || !fetched->finalURL.isValid() || fetched->finalURL.scheme().toLower() != u"https")
        co_return UpdateError::urlLoading(
            UpdateError::BadServerResponse, QStringLiteral("the feed answered HTTP %1").arg(fetched->httpStatus));
    // 4. It still offers this update: read off the main thread, like any feed.
    QFuture<std::optional<UpdateError>> validating = QtConcurrent::run([prepared, bytes] {
        // Works on captured copies, so the pool thread shares no variables with the coroutine. An
        // empty optional means the feed is valid.
        const UpdateResult<void> valid = prepared.validate(bytes);
        return valid ? std::optional<UpdateError>() : std::optional<UpdateError>(valid.error());
    });
    const std::optional<UpdateError> invalid = co_await validating;
    if (invalid)
        co_return *invalid;
    // 5. The archive is there and verified.
    auto preparation = prepared.archive.prepare(std::move(report), token, policy);
    // Comes last so that no archive is fetched for a feed that has stopped offering this update.
    // An archive already in place that verifies ends this without a download.
    auto ready = co_await std::move(preparation);
    if (!ready)
        co_return ready.error();
    co_return bytes;
}

// --- The archive a record names ---

UpdateResult<DownloadedUpdateArchive> PreparedUpdate::archiveFromRecord(
    const Record& record, const QString& directory, const QByteArray& publicKey, const UpdateArchiveStorage& storage)
{
    // Without a length, prepare() on this archive succeeds only if its file is already there and
    // verifies; otherwise it fails without fetching.
    auto made = DownloadedUpdateArchive::make(
        record.archiveURL, record.signature, std::nullopt, directory, publicKey, storage);
    if (!made)
        return undecodable(QStringLiteral("the record names no usable archive"));
    return std::move(*made);
}

} // namespace vx

/*
 * Turns a feed item into a record of an update archive and brings that archive into a cache file
 * named after its signature. fromItem reads the signature and length from the item and passes them
 * to make, which normalizes the address and builds the record. prepare then works on a copy of the
 * record: it accepts a cached file that verifies, or downloads to a temporary file, checks it and
 * renames it into place. Signature checks in prepare run on the thread pool, and cancellation is
 * looked at between the steps.
 */
#include "Shared/Updates/DownloadedUpdateArchive.h"

#include "Shared/Updates/Appcast.h"
#include "Shared/Updates/ArchiveSignature.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

    QString trimmedInfo(const InfoBundle& info, const char* key)
    {
        // A missing entry and a blank one both end as an empty string.
        return info.string(QLatin1String(key)).value_or(QString()).trimmed();
    }

    // Missing lengths, unexpected statuses, a final address without https and failed signatures
    // share this code, so only the description tells them apart.
    UpdateError undecodable(const QString& description)
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData, description);
    }

    UpdateError placingError(int error, const QString& description)
    {
        return UpdateError { UpdateError::Domain::File, error,
            description + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)), {}, {} };
    }

    // The signature check of a whole file on the global thread pool; the
    // caller's thread stays free meanwhile.
    QCoro::Task<bool> verifyOnPool(QString path, QByteArray signature, QByteArray publicKey)
    {
        // The lambda holds its own copies, so the work on the pool does not depend on this
        // coroutine's parameters staying alive.
        auto verify = [path, signature, publicKey] { return ArchiveSignature::verifyFile(path, signature, publicKey); };
        QFuture<bool> verified = QtConcurrent::run(QThreadPool::globalInstance(), verify);
        co_return co_await verified;
    }

    // Removes the downloaded file unless it was placed.
    struct TemporaryDownload {
        QString path;
        bool placed = false;
        ~TemporaryDownload()
        {
            if (!placed && !path.isEmpty())
                QFile::remove(path);
        }
    };

    QCoro::Task<UpdateResult<void>> prepareArchive(DownloadedUpdateArchive archive,
        DownloadedUpdateArchive::ReportHandler report, CancellationToken token, UpdateDownloadPolicy policy)
    {
        // 1. The verified archive is there already.
        if (QFileInfo(archive.file).isFile()) {
            // A cached file counts only if its bytes still verify. A hit returns without a request
            // or a report; a damaged file falls through and is replaced by the rename at the end.
            const bool valid = co_await verifyOnPool(archive.file, archive.signature, archive.publicKey);
            if (valid)
                co_return UpdateResult<void>();
        }
        if (token.isCancelled())
            co_return UpdateError::cancellation();
        // The feed's length bounds what is fetched: without one nothing is.
        if (!archive.length || *archive.length <= 0)
            co_return undecodable(QStringLiteral("the feed gives no length for the archive"));
        if (*archive.length > DownloadedUpdateArchive::kMaximumLength)
            co_return UpdateError::urlLoading(UpdateError::DataLengthExceedsMaximum,
                QStringLiteral("the announced %1 bytes exceed the limit of %2")
                    .arg(*archive.length)
                    .arg(DownloadedUpdateArchive::kMaximumLength));

        QNetworkRequest request(archive.source);
        request.setPriority(QNetworkRequest::LowPriority);
        // The caller's limit can be lowered here but not raised. The policy is this coroutine's
        // own copy, and its announced length and loopback setting are overwritten whatever the
        // caller chose.
        policy.maximumBytes = std::min(policy.maximumBytes, DownloadedUpdateArchive::kMaximumLength);
        policy.announcedLength = archive.length;
        policy.allowsLoopbackHTTP = false;
        UpdateDownloadProgressHandler progress = [report](quint64 received, quint64 expected) {
            if (report)
                report(UpdateSettingsState::downloading(UpdateDownloadProgress { received, expected }));
        };
        // Beside the cache file, so that placing it is a rename within one folder.
        const QString folder = QFileInfo(archive.file).absolutePath();
        // Named first: the policy is an aggregate (see Async.h on g++ 12).
        auto download = downloadUpdateFile(request, folder, policy, progress, token);
        auto downloaded = co_await std::move(download);
        if (!downloaded.ok())
            co_return downloaded.error();
        // From here on each early return deletes the temporary file through this object's
        // destructor.
        TemporaryDownload temporary;
        temporary.path = downloaded.value().path;

        if (token.isCancelled())
            co_return UpdateError::cancellation();
        if (report)
            report(UpdateSettingsState::verifying());
        const UpdateDownloadedFile& answer = downloaded.value();
        // A transfer can succeed and still carry an error page, for example with status 404, so
        // the body is not taken for an archive.
        if (answer.httpStatus != 200)
            co_return undecodable(QStringLiteral("status %1").arg(answer.httpStatus));
        // Tests the address reported with the answer, not the requested one, because redirects can
        // change the scheme.
        if (!answer.finalURL.isValid() || answer.finalURL.scheme().toLower() != u"https")
            co_return undecodable(QStringLiteral("the archive did not come over https"));
        const bool valid = co_await verifyOnPool(temporary.path, archive.signature, archive.publicKey);
        if (!valid)
            co_return undecodable(QStringLiteral("the archive's signature does not verify"));

        // Last look at cancellation: nothing below waits, so placing the file runs through once
        // begun.
        if (token.isCancelled())
            co_return UpdateError::cancellation();
        if (!QDir().mkpath(folder))
            co_return placingError(errno, QStringLiteral("cannot create ") + folder);
        // One rename: readers see the old file or the verified one, never a part.
        if (std::rename(QFile::encodeName(temporary.path).constData(), QFile::encodeName(archive.file).constData())
            != 0)
            co_return placingError(errno, QStringLiteral("cannot place the archive at ") + archive.file);
        // Set only after the rename succeeded; a failed one leaves the file to the destructor.
        temporary.placed = true;
        co_return UpdateResult<void>();
    }

} // namespace

UpdateArchiveStorage UpdateArchiveStorage::fromInfo(const InfoBundle& info)
{
    return UpdateArchiveStorage { trimmedInfo(info, "VXUpdateArchiveBucketHost"),
        trimmedInfo(info, "VXUpdateArchiveRegionalHost"), trimmedInfo(info, "VXUpdateArchiveBucketName") };
}

std::optional<QUrl> DownloadedUpdateArchive::normalizedArchiveURL(const QUrl& url, const UpdateArchiveStorage& storage)
{
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Tested before either branch, so an address with credentials is refused for the storage host
    // as well.
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted only here, because the address is rewritten to https. With bucket
    // name "b", the path "/a/x.zip" becomes "/b/a/x.zip" on the regional host. An explicit port,
    // even 443, skips the rewriting: https is then returned unchanged and http gives none.
    if (storage.isComplete() && url.host().toLower() == storage.bucketHost.toLower()
        && (scheme == u"http" || scheme == u"https") && url.port() == -1) {
        QUrl regional = url;
        regional.setScheme(QStringLiteral("https"));
        regional.setHost(storage.regionalHost);
        // The previous path as it was encoded, behind the bucket's name.
        regional.setPath(u'/' + storage.bucketName + url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
        if (!regional.isValid())
            return std::nullopt;
        return regional;
    }
    if (scheme == u"https")
        return url;
    return std::nullopt;
}

QString DownloadedUpdateArchive::fileName(QByteArrayView signature)
{
    // Hashing gives 64 hex digits, which are valid in a file name, unlike the "/" of Base64. The
    // same signature leads to the same file, which is how prepare finds an earlier download.
    return QString::fromLatin1(QCryptographicHash::hash(signature, QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".zip");
}

std::optional<DownloadedUpdateArchive> DownloadedUpdateArchive::make(const QUrl& archiveURL,
    const QByteArray& signature, std::optional<qint64> length, const QString& directory, const QByteArray& publicKey,
    const UpdateArchiveStorage& storage)
{
    std::optional<QUrl> source = normalizedArchiveURL(archiveURL, storage);
    if (!source)
        return std::nullopt;
    // The path excludes the query, so "x.ZIP?v=2" passes.
    if (QFileInfo(source->path()).suffix().toLower() != u"zip")
        return std::nullopt;
    // Only the size is tested here; whether the signature fits the file is decided in prepare. The
    // key's size is not tested at this point, but verifyFile gives false for a wrong one.
    if (signature.size() != ArchiveSignature::kSignatureSize)
        return std::nullopt;
    DownloadedUpdateArchive archive;
    archive.source = std::move(*source);
    archive.signature = signature;
    archive.publicKey = publicKey;
    archive.file = QDir(directory).filePath(fileName(signature));
    // A record is made even without a usable length: prepare can still accept a cached file for
    // it, but refuses to download.
    if (length && *length > 0)
        archive.length = length;
    return archive;
}

std::optional<DownloadedUpdateArchive> DownloadedUpdateArchive::fromItem(
    const AppcastItem& item, const QString& directory, const QByteArray& publicKey, const UpdateArchiveStorage& storage)
{
    if (!item.fileURL)
        return std::nullopt;
    // The URL's checks come first, as for a stored record.
    const std::optional<QUrl> source = normalizedArchiveURL(*item.fileURL, storage);
    if (!source || QFileInfo(source->path()).suffix().toLower() != u"zip")
        return std::nullopt;
    // A missing key yields an invalid QVariant, so the type test covers both absent and malformed
    // entries, here and for the signature below.
    const QVariant enclosure = item.propertyDictionary.value(QStringLiteral("enclosure"));
    if (enclosure.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant text = enclosure.toMap().value(Appcast::updaterPrefix + QStringLiteral("edSignature"));
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    // A 64-byte signature is 88 characters ending in "==". Text that decodes to another size, the
    // empty text included, passes here and is refused by make.
    const std::optional<QByteArray> signature = ArchiveSignature::decodeStrictBase64(text.toString());
    if (!signature)
        return std::nullopt;
    const std::optional<qint64> length
        = item.contentLength > 0 ? std::optional<qint64>(item.contentLength) : std::nullopt;
    // Passes the item's own address, since make normalizes it itself; handing over the normalized
    // one would run the rewriting twice.
    return make(*item.fileURL, *signature, length, directory, publicKey, storage);
}

bool DownloadedUpdateArchive::isValidFile(const QString& path) const
{
    // Reads and checks the whole file on the calling thread, unlike prepare, which leaves this to
    // the pool.
    return ArchiveSignature::verifyFile(path, signature, publicKey);
}

QCoro::Task<UpdateResult<void>> DownloadedUpdateArchive::prepare(
    ReportHandler report, CancellationToken token, UpdateDownloadPolicy policy) const
{
    // The coroutine keeps its own copy: the record may be gone before it ends.
    return prepareArchive(*this, std::move(report), std::move(token), std::move(policy));
}

} // namespace vx

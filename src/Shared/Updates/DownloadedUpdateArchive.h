#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Updates/UpdateError.h"
#include "Shared/Updates/UpdateFileDownload.h"
#include "Shared/Updates/UpdateSettingsState.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vx {

struct AppcastItem;

// Where the maker keeps its update archives: one bucket of an object-storage
// service. Feeds name archives on the bucket's virtual-hosted name
// ("<bucket>.<service host>"); they are fetched, always over https, from the
// service's regional path-style endpoint ("<regional host>/<bucket>/...").
struct UpdateArchiveStorage {
    QString bucketHost; // Info "VXUpdateArchiveBucketHost"
    QString regionalHost; // Info "VXUpdateArchiveRegionalHost"
    QString bucketName; // Info "VXUpdateArchiveBucketName"

    // The three Info entries, trimmed; an entry that is missing or not a string
    // stays empty, and then no URL is rewritten.
    static UpdateArchiveStorage fromInfo(const InfoBundle& info);
    bool isComplete() const { return !bucketHost.isEmpty() && !regionalHost.isEmpty() && !bucketName.isEmpty(); }

    friend bool operator==(const UpdateArchiveStorage&, const UpdateArchiveStorage&) = default;
};

// One update archive the application downloads and verifies itself: where it
// comes from, its Ed25519 signature, the key that must verify it and the
// cache file that holds it once verified. A plain value.
struct DownloadedUpdateArchive {
    // The largest archive downloaded, whatever its feed announces.
    static constexpr qint64 kMaximumLength = 256ll * 1024 * 1024;

    QUrl source; // passed through the archive URL rule: always https
    QByteArray signature; // exactly 64 bytes
    QByteArray publicKey; // the raw Ed25519 key as given (32 bytes when usable)
    QString file; // the cache folder given at creation, then fileName(signature)
    // The length the feed announced for the archive. A download needs it: it
    // caps the body (with kMaximumLength); without it prepare() fetches nothing.
    std::optional<qint64> length;

    using ReportHandler = std::function<void(const UpdateSettingsState&)>;

    // From an appcast item, in this order, none at the first failure: its file
    // URL must exist and pass normalizedArchiveURL(); the result's path
    // extension, lower-cased, must be "zip"; the item's "enclosure" property
    // must be a map holding the updater's "edSignature" attribute as text,
    // which must be strict Base64 of exactly 64 bytes. `length` is the
    // enclosure's length when it gives a positive one.
    static std::optional<DownloadedUpdateArchive> fromItem(const AppcastItem& item, const QString& directory,
        const QByteArray& publicKey,
        const UpdateArchiveStorage& storage = UpdateArchiveStorage::fromInfo(InfoBundle::main()));
    // The same from parts kept elsewhere (a prepared-update record): the URL
    // rule, the "zip" extension and the 64 signature bytes are checked alike.
    static std::optional<DownloadedUpdateArchive> make(const QUrl& archiveURL, const QByteArray& signature,
        std::optional<qint64> length, const QString& directory, const QByteArray& publicKey,
        const UpdateArchiveStorage& storage = UpdateArchiveStorage::fromInfo(InfoBundle::main()));

    // The archive URL rule. A URL without host, or with a user name or a
    // password, gives none. On the bucket's own host (compared lower-cased),
    // with scheme http or https and no explicit port, it becomes https on the
    // regional endpoint with the bucket name as first path segment (query and
    // fragment kept). Any other https URL stays as it is (the bucket's host
    // with a port too); anything else gives none.
    static std::optional<QUrl> normalizedArchiveURL(
        const QUrl& url, const UpdateArchiveStorage& storage = UpdateArchiveStorage::fromInfo(InfoBundle::main()));

    // The cache file's name: the SHA-256 of the signature bytes in lower-case
    // hexadecimal (64 digits), then ".zip".
    static QString fileName(QByteArrayView signature);

    // Whether the whole file at `path` carries `signature` under `publicKey`
    // (Ed25519, no prehash). An unreadable file or an unusable key gives false.
    // Reads the file; any thread.
    bool isValidFile(const QString& path) const;

    // Makes sure `file` holds the verified archive:
    // 1. a file already there that verifies: done, nothing reported or fetched;
    // 2. a cancelled `token`: the cancellation error;
    // 3. no `length` (or one not above 0): CannotDecodeContentData; one over
    //    kMaximumLength: DataLengthExceedsMaximum; neither fetches anything;
    // 4. downloads `source` with downloadUpdateFile(), the archive's download
    //    observer (https on every hop, the body capped at `length`, 60 s
    //    without a byte ends it, the token aborts it), into a temporary file
    //    beside `file`, reporting downloading(received, expected) as bytes
    //    arrive (expected 0 while unknown); its failure is passed on;
    // 5. cancelled meanwhile: the cancellation error; else reports verifying;
    // 6. status 200, a final URL on https and a signature that verifies, or
    //    CannotDecodeContentData;
    // 7. cancelled meanwhile: the cancellation error; else renames the download
    //    onto `file` in one step (replacing what is there; a File error when
    //    that fails).
    // The temporary file is gone after every outcome, and `file` is untouched
    // by every failure. Verifying runs on the global thread pool; the rest on
    // the calling thread, which must run an event loop (the main thread).
    // `report` is called on that thread. `policy` serves tests (their
    // certificate authority, shorter waits); the caps, the announced length
    // and https-only are set here whatever it says.
    QCoro::Task<UpdateResult<void>> prepare(
        ReportHandler report, CancellationToken token = {}, UpdateDownloadPolicy policy = {}) const;

    friend bool operator==(const DownloadedUpdateArchive&, const DownloadedUpdateArchive&) = default;
};

} // namespace vx

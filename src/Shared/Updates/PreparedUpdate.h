#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/Updates/Appcast.h"
#include "Shared/Updates/DownloadedUpdateArchive.h"
#include "Shared/Updates/UpdateError.h"
#include "Shared/Updates/UpdateFileDownload.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace vx {

// The record that lets a prepared update survive a restart: one JSON object
// in "prepared-update.json" beside the archive, with the members "feedURL",
// "archiveURL", "signature" (standard Base64), "version" (the update's build),
// "hostVersion" (the build that prepared it) and "appcast" (standard Base64 of
// the whole feed), written in that order. Every member is required when it is
// read; a missing member or one of another type makes the record unreadable.
struct PreparedUpdateRecord {
    // The largest record file read: a feed of 4 MiB in Base64 plus the other
    // members. A larger file counts as unreadable.
    static constexpr qint64 kMaximumFileSize = 6ll * 1024 * 1024;

    QUrl feedURL;
    QUrl archiveURL;
    QByteArray signature; // the decoded bytes
    QString version;
    QString hostVersion;
    QByteArray appcast; // the decoded bytes

    // Compact JSON, members in the order above.
    QByteArray encoded() const;
    // CannotDecodeContentData (URL loading) for anything but an object with all
    // six members as strings, URLs that do not parse as absolute URLs, or
    // Base64 that is not strict.
    static UpdateResult<PreparedUpdateRecord> decode(const QByteArray& json);
    // Reads at most kMaximumFileSize bytes of the file and decodes them; a File
    // error when it cannot be read or is larger.
    static UpdateResult<PreparedUpdateRecord> read(const QString& path);

    friend bool operator==(const PreparedUpdateRecord&, const PreparedUpdateRecord&) = default;
};

// Of an item of a feed, the enclosure that names a prepared archive; both
// point into the item given to PreparedUpdate::matchingEnclosure().
struct PreparedUpdateEnclosure {
    const AppcastItem* item = nullptr;
    const AppcastElement* enclosure = nullptr;
};

// An update whose archive the application downloaded and verified itself, and
// the files that keep it in the environment's update-archive folder (the
// folder of `archive.file`):
//   <digest>.zip                      the verified archive
//   <digest>.xml                      the feed the update was validated against
//   prepared-update.json              the record
//   prepared-update.json.invalidated  empty; while it exists the record is invalid
//
// The file operations are synchronous: the updater delegate calls them on the
// main thread. fetchAppcast() runs on the thread that calls it (which must run
// an event loop) and touches no shared state. The checks (hasCachedFiles,
// hasValidCachedRecord, matches, itemMatches) never fail: a problem gives false.
struct PreparedUpdate {
    using Record = PreparedUpdateRecord;

    static inline const QString recordFileName = QStringLiteral("prepared-update.json");
    static inline const QString invalidationMarkerFileName = QStringLiteral("prepared-update.json.invalidated");
    // The largest feed read (4 MiB).
    static constexpr qint64 kMaximumAppcastSize = 4ll * 1024 * 1024;

    DownloadedUpdateArchive archive;
    QUrl feedURL; // the feed the update came from
    QUrl archiveURL; // the enclosure URL exactly as the feed gives it
    DatabaseAppVersion hostVersion; // the running application's when prepared
    DatabaseAppVersion appVersion; // the update's marketing version and build

    // The folder of the archive file, and the files in it.
    QString directory() const;
    // The archive's file with the extension "xml" in place of "zip".
    QString appcastCopyPath() const;
    static QString appcastCopyPath(const QString& archiveFile);
    static QString recordPath(const QString& directory);
    static QString invalidationMarkerPath(const QString& directory);

    // True when the marker is absent and the archive, the appcast copy and the
    // record are all there.
    bool hasCachedFiles() const;
    // Deletes the record, the appcast copy and the archive; failures are
    // ignored and the marker is left alone.
    void removeCachedFiles() const;
    // Deletes the record of `directory` (true, also when it was not there); when
    // that fails, true when a marker is there or can be written. When neither
    // works: false, and with a `publicKey` the record's archive is deleted as a
    // last resort (still false).
    static bool invalidateCachedRecord(const QString& directory, const std::optional<QByteArray>& publicKey);
    // Whether the record in `directory` (no marker) was made for `feedURL` by
    // the build of `hostVersion`, names `item`'s archive, and the item's version
    // is newer than `hostVersion` and the one the record's feed gives. Changes no file.
    static bool hasValidCachedRecord(
        const AppcastItem& item, const QString& directory, const QUrl& feedURL, const DatabaseAppVersion& hostVersion);

    // Whether `item` offers exactly this update: the same marketing version and
    // build, archive URL and signature (itemMatches()).
    bool matches(const AppcastItem& item) const;

    // Validates the feed, then writes it to the appcast copy and the record to
    // "prepared-update.json" (each replaced atomically), deletes the marker and
    // prunes the folder's other "xml" and "zip" entries. A failed validation
    // writes nothing; a failed write is passed on (an earlier file stays
    // written); a cancelled `token` before writing gives the cancellation error.
    UpdateResult<void> persist(const QByteArray& appcast, CancellationToken token = {}) const;
    // CannotDecodeContentData unless appcastVersion() of the feed for this
    // archive URL, signature and build equals `appVersion`; its error otherwise.
    UpdateResult<void> validate(const QByteArray& appcast) const;
    // Writes the feed to the appcast copy, replacing it atomically.
    UpdateResult<void> writeAppcastCopy(const QByteArray& appcast) const;

    // Fetches the live feed (https only, UnsupportedURL before any request
    // otherwise; 30 s without data ends it; caches ignored), requires status
    // 200 with a final URL on https (BadServerResponse), validates it, then
    // makes sure of the archive with DownloadedUpdateArchive::prepare(), which
    // reports downloading and verifying through `report` when it fetches the
    // archive again. Returns the feed's bytes. `policy` serves tests (their
    // certificate authority); the feed's limits are set here.
    QCoro::Task<UpdateResult<QByteArray>> fetchAppcast(DownloadedUpdateArchive::ReportHandler report,
        CancellationToken token = {}, UpdateDownloadPolicy policy = {}) const;

    // The version the feed gives the one item that offers this archive: its
    // marketing version as the feed writes it (an attribute unchanged, an
    // element trimmed) with `version` as the build. CannotDecodeContentData for
    // empty bytes, more than 4 MiB, a document type declaration, no or several
    // matching items, or an empty marketing version; an AppcastError (Updater)
    // for XML that does not parse.
    static UpdateResult<DatabaseAppVersion> appcastVersion(
        const QByteArray& appcast, const QUrl& archiveURL, const QByteArray& signature, const QString& version);
    // The item's last enclosure when it names this archive URL and signature
    // (strict Base64), the item's build is `version` and neither the item has a
    // delta list nor the enclosure a delta source; none otherwise.
    static std::optional<PreparedUpdateEnclosure> matchingEnclosure(
        const AppcastItem& item, const QUrl& archiveURL, const QByteArray& signature, const QString& version);
    // An updater field: the enclosure's attribute of that name in the updater's
    // namespace as written, else the text of the item's last child element of
    // that name in the updater's namespace, trimmed; none when neither exists.
    static std::optional<QString> frameworkValue(
        const QString& name, const AppcastItem& item, const AppcastElement* enclosure);
    // Whether an item the updater read offers this build, archive URL and
    // signature as a full update (no delta, information-only or major upgrade)
    // from a feed whose signature did not fail.
    static bool itemMatches(
        const AppcastItem& item, const QString& version, const QUrl& archiveURL, const QByteArray& signature);

    // The archive a record names, in `directory`: the archive URL passes the
    // archive URL rule and ends in "zip" (any case), the signature is 64
    // bytes; CannotDecodeContentData otherwise. No length: it is only checked,
    // never fetched again.
    static UpdateResult<DownloadedUpdateArchive> archiveFromRecord(const Record& record, const QString& directory,
        const QByteArray& publicKey,
        const UpdateArchiveStorage& storage = UpdateArchiveStorage::fromInfo(InfoBundle::main()));

    friend bool operator==(const PreparedUpdate&, const PreparedUpdate&) = default;
};

// A digest as lower-case hexadecimal, two digits a byte, no separators.
QString digestText(QByteArrayView digest);

} // namespace vx

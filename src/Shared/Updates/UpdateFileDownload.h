#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Updates/UpdateError.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// The rules every download of the update machinery follows (feeds and archives).
struct UpdateDownloadPolicy {
    // Bodies longer than this abort the download (feeds pass a smaller cap).
    qint64 maximumBytes = 256ll * 1024 * 1024;
    // The length the feed announced for an archive: a body that runs past it
    // aborts; none: only `maximumBytes` holds.
    std::optional<qint64> announcedLength;
    // Plain http is refused on every hop except to 127.0.0.1 (the archive relay) when set.
    bool allowsLoopbackHTTP = false;
    // Certificate authorities trusted besides the system's (tests); certificate
    // errors are never ignored.
    QList<QSslCertificate> extraCACertificates;
    // Without a byte for this long the download fails with TimedOut.
    std::chrono::milliseconds idleTimeout { 60'000 };
};

// Whether a download may go to (or be redirected to) `url`: https with a host
// and without user or password; or, when `allowsLoopbackHTTP`, http to
// 127.0.0.1 with a port.
bool isAllowedUpdateURL(const QUrl& url, bool allowsLoopbackHTTP);

struct UpdateDownloadedFile {
    QString path; // a temporary file in the folder given; the caller moves or removes it
    QUrl finalURL; // after redirects
    int httpStatus = 0;
    std::optional<qint64> contentLength; // the response's Content-Length, when given
    // While any copy of this value lives, the file counts as in use:
    // removeStaleUpdateDownloads() leaves it alone.
    std::shared_ptr<const void> inUse;
};

// Removes the unfinished downloads ("*.part", hidden) in `directory` that no
// download or holder of its result uses any more, in this process or another:
// those left by a process that ended without its clean-up (an _exit, a crash,
// a kill). Each is locked while in use; a lock that can be taken marks one that
// is not. Returns how many were removed. Any thread.
int removeStaleUpdateDownloads(const QString& directory);

// Progress while bytes arrive: received so far and the expected total (0 when unknown).
using UpdateDownloadProgressHandler = std::function<void(quint64 received, quint64 expected)>;

// Streams the response body of a GET into a new temporary file in `directory`
// (never held in memory), checking every redirect hop with isAllowedUpdateURL
// and the sizes with the policy. Any HTTP status is downloaded (the caller
// judges it). Fails with URL-loading errors (offline codes mapped from the
// network layer, UnsupportedURL for a refused hop, DataLengthExceedsMaximum for
// a body over its limits), with a File error when the temporary file cannot be
// written, or with the cancellation error when `token` is cancelled; no
// temporary file remains after a failure. Before it starts and when it ends it
// removes the stale downloads of the folder. Main thread.
QCoro::Task<UpdateResult<UpdateDownloadedFile>> downloadUpdateFile(QNetworkRequest request, QString directory,
    UpdateDownloadPolicy policy, UpdateDownloadProgressHandler progress = {}, CancellationToken token = {});

} // namespace vx

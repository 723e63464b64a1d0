#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Updates/UpdateError.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

namespace vx {

class UpdateArchiveRelayServer;

// What a client may hold of a relay; the defaults are the application's,
// tests shorten the waits.
struct UpdateArchiveRelayLimits {
    // A request head longer than this closes the connection.
    qsizetype maximumHeadLength = 8192;
    // A head not complete by then closes the connection.
    std::chrono::milliseconds headTimeout { 10000 };
    // Every connection, transfer included, ends this long after it was accepted.
    std::chrono::milliseconds connectionCutOff { 60000 };
    // A connection beyond this many open ones is closed at once.
    qsizetype maximumConnections = 8;
};

// A minimal HTTP/1.1 file server on 127.0.0.1 (a port the system picks) that
// hands the update framework the verified archive and its appcast copy from
// one cache folder. Every URL carries a token of 128 random bits, written in a
// UUID's layout (8-4-4-4-12 upper-case hexadecimal digits). A connection
// serves one GET for "/<token>/<64 lower-case hex digits>.zip" or ".xml"
// whose Host names the relay itself (127.0.0.1:<port> or localhost:<port>):
// the whole file, "Connection: close", streamed one chunk at a time. Anything
// else (HEAD, another token or name, a foreign or missing Host, a head over
// the length or time limit, a connection over the cap, an empty or missing
// file) closes the connection without a byte of response.
//
// The listener and every connection live on the relay's own thread
// "com.vendrel.update-archive". The object itself belongs to the thread that
// made it (the main thread): waitUntilReady() and url() run there. Destroying
// the relay closes the listener at once; connections already accepted finish
// their transfer (or reach their cut-off) and then the thread ends.
class UpdateArchiveRelay final : public QObject {
    Q_OBJECT
public:
    // Listens on 127.0.0.1 at a port the system picks and serves files from
    // `cacheDirectory`. Fails with the listener's error; then no thread stays.
    // The port is announced to this thread's event loop, so url() gives
    // nothing until that loop has run (waitUntilReady() lets it run).
    static UpdateResult<std::unique_ptr<UpdateArchiveRelay>> create(
        const QString& cacheDirectory, UpdateArchiveRelayLimits limits = {});
    ~UpdateArchiveRelay() override;

    // Returns once the port is known: looks 80 times, 25 ms apart on the
    // monotonic clock, then fails with the URL-loading CannotConnectToHost.
    // A cancellation (also during a pause) gives the cancellation error. The
    // task keeps what it reads alive, so it may outlive the relay.
    QCoro::Task<UpdateResult<void>> waitUntilReady(CancellationToken cancellation = {}) const;

    // "http://127.0.0.1:<port>/<token>/<file name>" for an existing file
    // directly inside the cache folder whose extension is exactly "zip" or
    // "xml"; nothing before the port is known or for any other file.
    std::optional<QUrl> url(const QString& filePath) const;

    const QString& token() const { return token_; }
    const QString& cacheDirectory() const { return cacheDirectory_; }
    // 0 until the port is known.
    quint16 port() const;

private:
    struct State;
    UpdateArchiveRelay(QString token, QString cacheDirectory);

    const QString token_;
    const QString cacheDirectory_;
    std::shared_ptr<State> state_;
    QThread* thread_ = nullptr;
    UpdateArchiveRelayServer* server_ = nullptr;
};

} // namespace vx

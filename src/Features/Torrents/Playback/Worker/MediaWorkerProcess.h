#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "MediaWorker/Protocol/MediaWorkerProtocol.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vx {

class MediaWorkerChannel;
class MediaWorkerRing;

// One media worker: the process that runs demuxers and decoders for one
// player (or for the metadata reader), so that whatever a file does to them
// ends that process, never the client.
//
// The worker is the executable beside the application ("vendrel-media-worker",
// or what VENDREL_MEDIA_WORKER names). It gets the standard descriptors (stdin
// on /dev/null), its socket and its frame ring, nothing else; it dies with the
// client's main thread (PR_SET_PDEATHSIG, set by the worker before it reads its
// parent) and at the application's quit, and runs under an address-space limit
// so that a demuxer that allocates without bound ends only the worker.
//
// Events arrive on the main thread through eventReceived(). The worker is
// asked to answer every two seconds; one that answers nothing for
// `answerLimit`, sends what does not decode, names a slot the ring does not
// hold, or does not take a command is ended. ended() is emitted once, on a
// later turn of the event loop, whatever ended it (an exit, a signal, the
// client). Main thread only, started on the main thread.
class MediaWorkerProcess final : public QObject {
    Q_OBJECT
public:
    // The address-space limit of every worker. An instrumented build's
    // worker reserves terabytes of shadow memory and runs without one.
    static constexpr qint64 addressSpaceLimit = qint64(6) << 30;
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool limitsAddressSpace = false;
#else
    static constexpr bool limitsAddressSpace = true;
#endif
    // How long a worker may leave pings unanswered.
    static constexpr std::chrono::milliseconds answerLimit { 15000 };

    // Starts a worker with a ring of `layout`; none when it cannot start (logged).
    static std::unique_ptr<MediaWorkerProcess> start(
        const mediaworker::RingLayout& layout, const QString& purpose, QObject* parent = nullptr);

    // How long a worker warmed up for a player waits to be taken.
    static constexpr std::chrono::milliseconds warmWorkerLimit { 60000 };
    // Starts a player's worker before its player is asked for (when the
    // playback is prepared), loading what a player of `kind` needs
    // meanwhile. The next startPlayer() of that kind takes it; one not taken
    // within warmWorkerLimit ends. One at a time: a later call replaces it.
    static void warmUp(mediaworker::PlayerKind kind);
    // A player's worker: the one warmed up for `kind` when it runs, else a new one.
    static std::unique_ptr<MediaWorkerProcess> startPlayer(mediaworker::PlayerKind kind, const QString& purpose);
    // The executable started: VENDREL_MEDIA_WORKER, else the one beside the application.
    static QString executablePath();

    // Ends the worker at once if it still runs; it is reaped later.
    ~MediaWorkerProcess() override;

    pid_t pid() const { return pid_; }
    bool isRunning() const { return running_; }
    // Why it ended ("exited with status 0", "killed by signal 11", "stopped
    // answering", ...); empty while it runs.
    const QString& endReason() const { return endReason_; }

    // False when the worker is gone or does not take it; a worker that does
    // not take a command is ended.
    bool send(const mediaworker::Command& command);
    // The picture of `frame` over the ring, without a copy; the slot goes back
    // to the worker when the last copy of the image is gone. A null image
    // (and the slot given back) when the worker has ended.
    QImage frameImage(const mediaworker::Frame& frame) const;
    // Gives a slot back without showing it.
    void releaseFrame(std::uint32_t slot) const;
    // Ends the worker now (SIGKILL) with `reason`; ended() follows.
    void terminate(const QString& reason);

    // Ends the worker from any thread, also once this object is gone.
    std::function<void()> killSwitch() const;

    // Every worker of the process, ended at once (the application's quit).
    static void terminateAll();

Q_SIGNALS:
    void eventReceived(const mediaworker::Event& event);
    void ended();

private:
    MediaWorkerProcess(pid_t pid, int pidDescriptor, std::shared_ptr<MediaWorkerChannel> channel,
        std::shared_ptr<MediaWorkerRing> ring, QString purpose, QObject* parent);

    void readEvents();
    void checkAnswers();
    void reap();
    void finish(const QString& reason);

    pid_t pid_ = -1;
    int pidDescriptor_ = -1;
    std::shared_ptr<MediaWorkerChannel> channel_;
    std::shared_ptr<MediaWorkerRing> ring_;
    QString purpose_;
    QSocketNotifier* socketNotifier_ = nullptr;
    QSocketNotifier* exitNotifier_ = nullptr;
    QTimer pingTimer_;
    QElapsedTimer sinceAnswer_;
    std::uint64_t pingSerial_ = 0;
    std::uint64_t answeredSerial_ = 0;
    bool running_ = true;
    bool endPosted_ = false;
    QString endReason_;
};

// MediaWorkerProcess::warmUp() for the player of a file of `kind`: libVLC
// or the system player.
void warmUpPlayerWorker(TorrentPlaybackEngineKind kind);

} // namespace vx

/*
 * Starts a media worker process, exchanges messages with it over a Unix socket and notices when it
 * ends. start() prepares the socket pair and the sealed frame memory, spawns the executable and
 * wraps the result in a MediaWorkerProcess; from then on socket notifiers and a ping timer drive
 * readEvents(), checkAnswers() and reap() from the event loop. terminate() and reap() both lead to
 * finish(), which closes the channel and posts ended() once. Images made by frameImage() share the
 * ring and the channel, so they may outlive the object that made them. One warm worker may wait in
 * a static entry until startPlayer() takes it.
 */
#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"

#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

// Handed to posix_spawn(), so the worker inherits the client's environment.
extern char** environ;

namespace vx {

using namespace mediaworker;

// The client's end of the worker's socket, shared with the images over the
// ring so that they can give their slot back from any thread. Sends never
// wait: a worker that does not read is a worker that does not answer.
class MediaWorkerChannel {
public:
    explicit MediaWorkerChannel(int descriptor)
        : descriptor_(descriptor)
    {
    }
    ~MediaWorkerChannel() { close(); }
    MediaWorkerChannel(const MediaWorkerChannel&) = delete;
    MediaWorkerChannel& operator=(const MediaWorkerChannel&) = delete;

    int descriptor() const { return descriptor_; }

    // The mutex is held across the call, so close() on another thread cannot free the descriptor
    // number while it is in use. False means the message did not go out, whether the channel is
    // closed, the buffer is full or the peer is gone.
    bool send(const QByteArray& message)
    {
        std::lock_guard lock(mutex_);
        if (descriptor_ < 0)
            return false;
        // Only an interrupted call is tried again. On a SOCK_SEQPACKET socket a message goes out
        // whole or not at all, so there is no remainder to send; MSG_NOSIGNAL turns a vanished
        // peer into an error instead of a SIGPIPE.
        for (;;) {
            const ssize_t sent
                = ::send(descriptor_, message.constData(), size_t(message.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent == ssize_t(message.size()))
                return true;
            if (sent < 0 && errno == EINTR)
                continue;
            return false;
        }
    }

    // May run more than once: finish(), the process destructor and the channel's own destructor
    // all call it. The -1 makes later sends fail instead of writing to a number the kernel has
    // since given to another file.
    void close()
    {
        std::lock_guard lock(mutex_);
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    std::mutex mutex_;
    int descriptor_ = -1;
};

// The frame ring as the client maps it: read-only, sealed against shrinking,
// so nothing the worker does to it can make a read here fault.
class MediaWorkerRing {
public:
    MediaWorkerRing(const uchar* base, RingLayout layout)
        : base_(base)
        , layout_(layout)
    {
    }
    // Runs when the last owner goes, which can be an image's lease and not the process object. The
    // length must be the one that start() mapped, so both come from totalBytes().
    ~MediaWorkerRing()
    {
        if (base_)
            ::munmap(const_cast<uchar*>(base_), size_t(layout_.totalBytes()));
    }
    MediaWorkerRing(const MediaWorkerRing&) = delete;
    MediaWorkerRing& operator=(const MediaWorkerRing&) = delete;

    // Does no range check: the index must come from a frame that layout().holds() has accepted.
    const uchar* slot(std::uint32_t index) const { return base_ + layout_.offsetOf(index); }
    const RingLayout& layout() const { return layout_; }

private:
    const uchar* base_;
    RingLayout layout_;
};

namespace {

    constexpr std::chrono::milliseconds kPingInterval { 2000 };
    // Messages read in one go before the event loop gets a turn.
    constexpr int kMessagesPerTurn = 256;

    // Pointers without ownership: the constructor inserts a worker, finish() or the destructor
    // removes it, and terminateAll() walks what is left.
    QSet<MediaWorkerProcess*>& runningWorkers()
    {
        static QSet<MediaWorkerProcess*> workers;
        return workers;
    }

    // The worker warmed up for a player, until a player takes it or it expires.
    struct WarmWorker {
        PlayerKind kind = PlayerKind::Vlc;
        std::unique_ptr<MediaWorkerProcess> worker;
        std::unique_ptr<QTimer> expiry;
    };

    std::optional<WarmWorker>& warmWorker()
    {
        // Never destroyed: at exit the worker is ended with the others, and
        // its notifiers must not outlive the event loop's teardown.
        static auto* const warm = new std::optional<WarmWorker>();
        return *warm;
    }

    // Moves a descriptor to the first free number from `lowest` up and closes the number passed
    // in, even when the copy fails; the result is then -1. The copy is close-on-exec.
    int duplicateAbove(int descriptor, int lowest)
    {
        const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, lowest);
        ::close(descriptor);
        return copy;
    }

    QString exitText(int status)
    {
        if (WIFEXITED(status))
            return QStringLiteral("exited with status %1").arg(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            return QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
        return QStringLiteral("ended");
    }

    // Reaps workers whose objects are gone while they were still ending.
    void reapLater(pid_t pid, int pidDescriptor)
    {
        // With no event loop or no pidfd to watch, the wait blocks. The destructor has sent
        // SIGKILL before it calls here, so the wait is for a process already told to die.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || pidDescriptor < 0) {
            ::waitpid(pid, nullptr, 0);
            if (pidDescriptor >= 0)
                ::close(pidDescriptor);
            return;
        }
        // Belongs to the application because the worker object that asked for it is being
        // destroyed.
        auto* notifier = new QSocketNotifier(pidDescriptor, QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, pidDescriptor] {
            // Zero means the process has not ended yet, so the notifier stays armed for another
            // try.
            if (::waitpid(pid, nullptr, WNOHANG) == 0)
                return;
            // Switched off before the close, so the event loop does not watch a number that may be
            // reused. The deletion is deferred because this code runs inside the notifier's own
            // signal.
            notifier->setEnabled(false);
            ::close(pidDescriptor);
            notifier->deleteLater();
        });
    }

    // What one image over the ring keeps alive: the mapping its pixels lie in and the channel its
    // slot goes back through.
    struct FrameLease {
        std::shared_ptr<MediaWorkerRing> ring;
        std::shared_ptr<MediaWorkerChannel> channel;
        std::uint32_t slot = 0;
    };

    // Called by QImage when its last copy goes, on whichever thread that happens. The result of
    // the send is ignored, since after the worker's end the channel is closed and nobody needs the
    // slot. Deleting the lease may unmap the ring, so it comes last.
    void releaseLease(void* info)
    {
        auto* lease = static_cast<FrameLease*>(info);
        lease->channel->send(encode(ReleaseFrame { lease->slot }));
        delete lease;
    }

} // namespace

QString MediaWorkerProcess::executablePath()
{
    const QString configured = qEnvironmentVariable("VENDREL_MEDIA_WORKER");
    if (!configured.isEmpty())
        return configured;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vendrel-media-worker");
}

std::unique_ptr<MediaWorkerProcess> MediaWorkerProcess::start(
    const RingLayout& layout, const QString& purpose, QObject* parent)
{
    // The worker's death signal follows the thread that started it.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // Reads errno as it stands when called, so the failing call's error must still be there.
    const auto failed = [&](const QString& what) {
        LogManager::error(QStringLiteral("[Playback] Media worker for %1 could not start: %2 (%3)")
                              .arg(purpose, what, QString::fromLocal8Bit(std::strerror(errno))),
            LogCategory::Torrent);
        return nullptr;
    };

    // SOCK_SEQPACKET keeps message borders: one recv() in readEvents() gives one message, with no
    // framing of its own needed.
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return failed(QStringLiteral("no socket pair"));
    // Above the worker's own numbers, so that placing them never clashes.
    const int clientSocket = duplicateAbove(sockets[0], 10);
    const int workerSocket = duplicateAbove(sockets[1], 10);
    const auto closeSockets = [&] {
        ::close(clientSocket);
        ::close(workerSocket);
    };
    if (clientSocket < 0 || workerSocket < 0) {
        closeSockets();
        return failed(QStringLiteral("no socket pair"));
    }

    // The order matters: ftruncate() must come before the seals, which forbid any later change of
    // size. F_SEAL_SEAL then keeps the worker from adding seals of its own.
    int ring = ::memfd_create("vendrel-media-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (ring >= 0)
        ring = duplicateAbove(ring, 10);
    if (ring < 0 || ::ftruncate(ring, off_t(layout.totalBytes())) != 0
        || ::fcntl(ring, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        if (ring >= 0)
            ::close(ring);
        closeSockets();
        return failed(QStringLiteral("no frame memory"));
    }
    // The client maps the frames for reading only. The mapping stays valid after the descriptor is
    // closed further down.
    void* mapped = ::mmap(nullptr, size_t(layout.totalBytes()), PROT_READ, MAP_SHARED, ring, 0);
    if (mapped == MAP_FAILED) {
        ::close(ring);
        closeSockets();
        return failed(QStringLiteral("no frame memory"));
    }
    // From here the ring object owns the mapping, so the return after a failed spawn unmaps it
    // without a step of its own.
    auto frames = std::make_shared<MediaWorkerRing>(static_cast<const uchar*>(mapped), layout);

    // These arrays must live until posix_spawn() returns, because `arguments` holds bare pointers
    // into them.
    const QByteArray program = QFile::encodeName(executablePath());
    const QByteArray parentArgument = "--parent=" + QByteArray::number(::getpid());
    const QByteArray slotsArgument = "--slots=" + QByteArray::number(layout.slotCount);
    const QByteArray slotBytesArgument = "--slot-bytes=" + QByteArray::number(qint64(layout.slotBytes));
    char* const arguments[] = { const_cast<char*>(program.constData()), const_cast<char*>(parentArgument.constData()),
        const_cast<char*>(slotsArgument.constData()), const_cast<char*>(slotBytesArgument.constData()), nullptr };

    // The child carries these out in the order added. The two dup2 steps also leave their targets
    // without close-on-exec; closing everything above them must come last, as it closes the
    // sources, which sit at 10 or higher.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, workerSocket, kSocketDescriptor);
    posix_spawn_file_actions_adddup2(&actions, ring, kRingDescriptor);
    // Nothing else of the client's reaches the worker, whatever its flags.
    posix_spawn_file_actions_addclosefrom_np(&actions, kRingDescriptor + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A spawned process inherits blocked and ignored signals. The empty mask and the full default
    // set make the worker start with neither, whatever the client's threads have done.
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
    // The client's copies of the worker's descriptors go too: while workerSocket stayed open here,
    // readEvents() would not see the end of the socket when the worker exits.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(workerSocket);
    ::close(ring);
    if (spawned != 0) {
        ::close(clientSocket);
        // posix_spawn() returns its error instead of setting errno, which is where failed() looks.
        errno = spawned;
        return failed(QStringLiteral("cannot run %1").arg(QString::fromLocal8Bit(program)));
    }

    // Set from outside as both the soft and the hard limit, to 6 << 30 = 6442450944 bytes.
    if (limitsAddressSpace) {
        const rlimit limit { rlim_t(addressSpaceLimit), rlim_t(addressSpaceLimit) };
        ::prlimit(pid, RLIMIT_AS, &limit, nullptr);
    }
    // A pidfd keeps naming this process even if its number is reused. The result is -1 where it
    // cannot be had, and the code that signals then falls back to kill() with the pid.
    const int pidDescriptor = int(::syscall(SYS_pidfd_open, pid, 0));
    // Plain new, because std::make_unique cannot reach the private constructor.
    auto worker = std::unique_ptr<MediaWorkerProcess>(new MediaWorkerProcess(
        pid, pidDescriptor, std::make_shared<MediaWorkerChannel>(clientSocket), std::move(frames), purpose, parent));
    LogManager::info(
        QStringLiteral("[Playback] Media worker started for %1 pid=%2").arg(purpose).arg(pid), LogCategory::Torrent);
    return worker;
}

void MediaWorkerProcess::warmUp(PlayerKind kind)
{
    std::optional<WarmWorker>& warm = warmWorker();
    if (warm && warm->kind == kind && warm->worker->isRunning()) {
        // The waiting worker already fits, so only its time to be taken starts over.
        warm->expiry->start(warmWorkerLimit);
        return;
    }
    // Ends a waiting worker of another kind, or clears out a dead one, before the new one starts.
    warm.reset();
    std::unique_ptr<MediaWorkerProcess> worker = start(playerRingLayout(), QStringLiteral("a player to come"));
    // A worker that does not take the command is destroyed on this return, and the entry stays
    // empty.
    if (!worker || !worker->send(WarmUp { kind }))
        return;
    // The entry owns this timer, so the handler leaves the reset to a later turn; done directly it
    // would destroy the timer inside its own timeout signal.
    auto expiry = std::make_unique<QTimer>();
    expiry->setSingleShot(true);
    QObject::connect(expiry.get(), &QTimer::timeout, [] {
        // Not taken: its player was never asked for.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { warmWorker().reset(); }, Qt::QueuedConnection);
    });
    expiry->start(warmWorkerLimit);
    warm = WarmWorker { kind, std::move(worker), std::move(expiry) };
}

std::unique_ptr<MediaWorkerProcess> MediaWorkerProcess::startPlayer(PlayerKind kind, const QString& purpose)
{
    std::optional<WarmWorker>& warm = warmWorker();
    if (warm && warm->kind == kind && warm->worker->isRunning()) {
        // Moved out before the reset, which then destroys just the timer and an empty pointer.
        std::unique_ptr<MediaWorkerProcess> taken = std::move(warm->worker);
        warm.reset();
        taken->purpose_ = purpose;
        LogManager::info(QStringLiteral("[Playback] Media worker pid=%1 taken for %2").arg(taken->pid()).arg(purpose),
            LogCategory::Torrent);
        return taken;
    }
    // A waiting worker of the wrong kind is ended here, not kept: with one warmed up for Vlc, a
    // request for System ends it and starts a cold one.
    warm.reset();
    return start(playerRingLayout(), purpose);
}

MediaWorkerProcess::MediaWorkerProcess(pid_t pid, int pidDescriptor, std::shared_ptr<MediaWorkerChannel> channel,
    std::shared_ptr<MediaWorkerRing> ring, QString purpose, QObject* parent)
    : QObject(parent)
    , pid_(pid)
    , pidDescriptor_(pidDescriptor)
    , channel_(std::move(channel))
    , ring_(std::move(ring))
    , purpose_(std::move(purpose))
{
    runningWorkers().insert(this);
    // A static initialiser runs once, so the quit signal is connected a single time however many
    // workers follow.
    static const bool quitHooked = [] {
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, &terminateAll);
        return true;
    }();
    Q_UNUSED(quitHooked);

    socketNotifier_ = new QSocketNotifier(channel_->descriptor(), QSocketNotifier::Read, this);
    connect(socketNotifier_, &QSocketNotifier::activated, this, &MediaWorkerProcess::readEvents);
    // A pidfd becomes readable when its process exits. Without one, readEvents() calls reap() when
    // the socket ends.
    if (pidDescriptor_ >= 0) {
        exitNotifier_ = new QSocketNotifier(pidDescriptor_, QSocketNotifier::Read, this);
        connect(exitNotifier_, &QSocketNotifier::activated, this, &MediaWorkerProcess::reap);
    }
    sinceAnswer_.start();
    pingTimer_.setInterval(kPingInterval);
    connect(&pingTimer_, &QTimer::timeout, this, &MediaWorkerProcess::checkAnswers);
    pingTimer_.start();
}

MediaWorkerProcess::~MediaWorkerProcess()
{
    // A positive pid_ below means the process has not been reaped, which is also the case shortly
    // after terminate(). This path emits no ended().
    runningWorkers().remove(this);
    channel_->close();
    if (pid_ > 0) {
        if (pidDescriptor_ >= 0)
            ::syscall(SYS_pidfd_send_signal, pidDescriptor_, SIGKILL, nullptr, 0);
        else
            ::kill(pid_, SIGKILL);
        // The notifier goes with this object; the reaper takes the descriptor.
        delete exitNotifier_;
        exitNotifier_ = nullptr;
        reapLater(pid_, pidDescriptor_);
    } else if (pidDescriptor_ >= 0) {
        ::close(pidDescriptor_);
    }
}

void MediaWorkerProcess::terminateAll()
{
    for (MediaWorkerProcess* worker : runningWorkers())
        worker->terminate(QStringLiteral("the application quits"));
}

bool MediaWorkerProcess::send(const Command& command)
{
    if (!running_)
        return false;
    if (channel_->send(encode(command)))
        return true;
    terminate(QStringLiteral("did not take a command"));
    return false;
}

QImage MediaWorkerProcess::frameImage(const Frame& frame) const
{
    // A frame outside the ring gets a null image, so slot() is not asked for an address beyond the
    // mapping.
    if (!ring_->layout().holds(frame))
        return {};
    if (!running_)
        return {};
    // Owned by the image from here on and deleted by releaseLease(). Since the pixels are passed
    // as const, QImage copies them before any write, so the read-only mapping is not written to.
    auto* lease = new FrameLease { ring_, channel_, frame.slot };
    return QImage(ring_->slot(frame.slot), frame.size.width(), frame.size.height(), frame.bytesPerLine,
        QImage::Format_RGB32, &releaseLease, lease);
}

// Unlike send(), a failure here does not end the worker.
void MediaWorkerProcess::releaseFrame(std::uint32_t slot) const
{
    channel_->send(encode(ReleaseFrame { slot }));
}

std::function<void()> MediaWorkerProcess::killSwitch() const
{
    // Already reaped: the empty function must be tested before it is called.
    if (pid_ <= 0)
        return {};
    // A descriptor of its own: no other process that reuses the id is hit.
    const int copy = pidDescriptor_ >= 0 ? ::fcntl(pidDescriptor_, F_DUPFD_CLOEXEC, 0) : -1;
    // std::function copies its captures, so the copies share one descriptor and the last of them
    // closes it.
    const auto descriptor = std::shared_ptr<int>(new int(copy), [](int* held) {
        if (*held >= 0)
            ::close(*held);
        delete held;
    });
    return [descriptor, pid = pid_] {
        if (*descriptor >= 0)
            ::syscall(SYS_pidfd_send_signal, *descriptor, SIGKILL, nullptr, 0);
        else
            ::kill(pid, SIGKILL);
    };
}

// Does not wait for the process: pid_ stays set until reap() collects it, while running_ is false
// as soon as this returns. A call after the end does nothing, and the first reason given is the
// one kept.
void MediaWorkerProcess::terminate(const QString& reason)
{
    if (!running_ || pid_ <= 0)
        return;
    if (endReason_.isEmpty())
        endReason_ = reason;
    if (pidDescriptor_ >= 0)
        ::syscall(SYS_pidfd_send_signal, pidDescriptor_, SIGKILL, nullptr, 0);
    else
        ::kill(pid_, SIGKILL);
    finish(endReason_);
}

void MediaWorkerProcess::readEvents()
{
    // A listener of eventReceived() may delete this object, so the loop checks this pointer before
    // touching a member again.
    QPointer<MediaWorkerProcess> self(this);
    // MSG_TRUNC makes recv() return the real length of a message even when it does not fit, so an
    // oversized one is recognised and not decoded in part.
    QByteArray buffer(kMaximumMessageSize + 1, Qt::Uninitialized);
    for (int count = 0; count < kMessagesPerTurn && running_; ++count) {
        const ssize_t length
            = ::recv(channel_->descriptor(), buffer.data(), size_t(buffer.size()), MSG_DONTWAIT | MSG_TRUNC);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            terminate(QStringLiteral("its socket failed"));
            return;
        }
        // A closed socket stays readable, so the notifier must go off or it would fire without
        // end. running_ stays true until reap() has the exit status and calls finish().
        if (length == 0) {
            // The worker's end is closed: it exits, or it will be made to.
            socketNotifier_->setEnabled(false);
            if (pidDescriptor_ < 0)
                reap();
            else
                ::syscall(SYS_pidfd_send_signal, pidDescriptor_, SIGKILL, nullptr, 0);
            return;
        }
        const std::optional<Event> event
            = length > kMaximumMessageSize ? std::nullopt : decodeEvent(QByteArrayView(buffer.constData(), length));
        const Frame* frame = event ? std::get_if<Frame>(&*event) : nullptr;
        const MetadataResult* metadata = event ? std::get_if<MetadataResult>(&*event) : nullptr;
        // Slots are named by frames and by metadata thumbnails; both are checked here, before any
        // listener sees the event.
        if (!event || (frame && !ring_->layout().holds(*frame))
            || (metadata && metadata->thumbnail && !ring_->layout().holds(*metadata->thumbnail))) {
            terminate(QStringLiteral("sent a message that does not decode"));
            return;
        }
        // Any message that decodes counts as a sign of life, not just a Pong.
        sinceAnswer_.restart();
        if (const Pong* pong = std::get_if<Pong>(&*event)) {
            // The maximum keeps the serial from going back: a Pong 4 after a Pong 5 leaves 5.
            answeredSerial_ = std::max(answeredSerial_, pong->serial);
            continue;
        }
        Q_EMIT eventReceived(*event);
        if (!self)
            return;
    }
}

void MediaWorkerProcess::checkAnswers()
{
    if (!running_)
        return;
    // What arrived meanwhile counts, even when the event loop had no turn for it.
    readEvents();
    if (!running_)
        return;
    // Both must hold: a ping is open and nothing has arrived for the limit. With a last message
    // right at one tick, the tick after 14000 ms still passes and the one after 16000 ms ends the
    // worker.
    if (answeredSerial_ < pingSerial_ && std::chrono::milliseconds(sinceAnswer_.elapsed()) >= answerLimit) {
        terminate(QStringLiteral("stopped answering"));
        return;
    }
    send(Ping { ++pingSerial_ });
}

void MediaWorkerProcess::reap()
{
    int status = 0;
    // WNOHANG keeps the main thread from blocking; on 0 the process still runs and the notifier
    // will call again.
    const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    if (reaped == 0)
        return;
    if (exitNotifier_)
        exitNotifier_->setEnabled(false);
    // Once reaped, the number may belong to another process, so terminate(), the destructor and
    // killSwitch() must no longer signal it.
    pid_ = -1;
    finish(reaped > 0 ? exitText(status) : QStringLiteral("ended"));
}

// Runs twice for a worker ended by terminate(): from there, and again from reap(). The steps bear
// repeating, the first reason stays, and endPosted_ lets the log line and the signal through once.
void MediaWorkerProcess::finish(const QString& reason)
{
    if (endReason_.isEmpty())
        endReason_ = reason;
    running_ = false;
    pingTimer_.stop();
    if (socketNotifier_)
        socketNotifier_->setEnabled(false);
    channel_->close();
    runningWorkers().remove(this);
    if (std::exchange(endPosted_, true))
        return;
    LogManager::info(
        QStringLiteral("[Playback] Media worker for %1 ended: %2").arg(purpose_, endReason_), LogCategory::Torrent);
    // Queued, so that a caller of send() or terminate() gets control back before listeners run. If
    // the object is deleted first, the posted call is dropped with it.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT ended(); }, Qt::QueuedConnection);
}

void warmUpPlayerWorker(TorrentPlaybackEngineKind kind)
{
    MediaWorkerProcess::warmUp(kind == TorrentPlaybackEngineKind::Vlc ? PlayerKind::Vlc : PlayerKind::System);
}

} // namespace vx

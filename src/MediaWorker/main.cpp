// The media worker: the process in which demuxers and decoders read what a
// torrent holds. Whatever a file does to them ends this process, never the
// client. It talks to the client over the socket it finds on descriptor 3,
// renders pictures into the ring on descriptor 4, reads media only from the
// client's loopback URLs, and ends with the client.

#include "MediaWorker/Protocol/MediaWorkerProtocol.h"
#include "MediaWorker/WorkerFrameRing.h"
#include "MediaWorker/WorkerPlayer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace vx::mediaworker;

namespace {

// The worker's end of the socket: commands in, events out. Sends wait for
// room (the client reads on its own time); a client gone ends the worker.
class WorkerServer final : public QObject {
public:
    explicit WorkerServer(std::unique_ptr<WorkerFrameRing> ring)
        : ring_(std::move(ring))
        , notifier_(kSocketDescriptor, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, &WorkerServer::readCommands);
    }

    void send(const Event& event)
    {
        const QByteArray message = encode(event);
        for (;;) {
            const ssize_t sent = ::send(kSocketDescriptor, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
            if (sent == ssize_t(message.size()))
                return;
            if (sent < 0 && errno == EINTR)
                continue;
            end();
        }
    }

private:
    [[noreturn]] static void end()
    {
        // Nothing is torn down: the decoders' threads may be anywhere.
        std::fflush(stderr);
        ::_exit(0);
    }

    void readCommands()
    {
        QByteArray buffer(kMaximumMessageSize + 1, Qt::Uninitialized);
        for (;;) {
            const ssize_t length
                = ::recv(kSocketDescriptor, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT | MSG_TRUNC);
            if (length < 0 && errno == EINTR)
                continue;
            if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (length <= 0)
                end();
            const std::optional<Command> command = length > kMaximumMessageSize
                ? std::nullopt
                : decodeCommand(QByteArrayView(buffer.constData(), length));
            if (!command)
                end();
            handle(*command);
        }
    }

    EventSender sender()
    {
        return [this](const Event& event) { send(event); };
    }

    void handle(const Command& command)
    {
        if (const auto* open = std::get_if<OpenPlayer>(&command)) {
            if (player_ || !isServedMediaUrl(open->url)) {
                send(Failed { QStringLiteral("refused to open the media") });
                return;
            }
            player_ = open->kind == PlayerKind::Vlc ? makeVlcPlayer(open->url, *ring_, sender())
                                                    : makeSystemPlayer(open->url, *ring_, sender());
            if (!player_)
                send(Failed { QStringLiteral("no player") });
            else if (delivery_)
                player_->setDelivery(*delivery_);
            return;
        }
        if (const auto* warm = std::get_if<WarmUp>(&command)) {
            if (warm->kind == PlayerKind::Vlc)
                warmUpVlc();
            else
                warmUpSystem();
            return;
        }
        if (const auto* ping = std::get_if<Ping>(&command)) {
            send(Pong { ping->serial });
            return;
        }
        if (const auto* release = std::get_if<ReleaseFrame>(&command)) {
            ring_->releasePresented(release->slot);
            return;
        }
        if (const auto* probe = std::get_if<ProbeDuration>(&command)) {
            if (!isServedMediaUrl(probe->url))
                send(DurationResult { probe->request, std::nullopt });
            else
                probeVlcDuration(*probe, sender());
            return;
        }
        if (const auto* read = std::get_if<ReadMetadata>(&command)) {
            if (!isServedMediaUrl(read->url))
                send(MetadataResult { read->request, std::nullopt, std::nullopt });
            else
                readSystemMetadata(*read, *ring_, sender());
            return;
        }
        // Where pictures go, also when it comes before the player.
        if (const auto* delivery = std::get_if<SetDelivery>(&command)) {
            delivery_ = *delivery;
            if (player_)
                player_->setDelivery(*delivery);
            return;
        }
        if (!player_)
            return;
        if (std::holds_alternative<Play>(command))
            player_->play();
        else if (std::holds_alternative<Pause>(command))
            player_->pause();
        else if (const auto* time = std::get_if<SetTime>(&command))
            player_->setTime(time->milliseconds);
        else if (const auto* volume = std::get_if<SetVolume>(&command))
            player_->setVolume(volume->volume);
        else if (std::holds_alternative<DropItem>(command))
            player_->dropItem();
    }

    std::unique_ptr<WorkerFrameRing> ring_;
    QSocketNotifier notifier_;
    std::unique_ptr<WorkerPlayer> player_;
    std::optional<SetDelivery> delivery_;
};

std::optional<long long> argument(int argc, char** argv, const char* name)
{
    const std::size_t length = std::strlen(name);
    for (int index = 1; index < argc; ++index) {
        if (std::strncmp(argv[index], name, length) == 0 && argv[index][length] == '=') {
            char* end = nullptr;
            errno = 0;
            const long long value = std::strtoll(argv[index] + length + 1, &end, 10);
            if (errno == 0 && end && *end == '\0')
                return value;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<long long> parent = argument(argc, argv, "--parent");
    const std::optional<long long> slotCount = argument(argc, argv, "--slots");
    const std::optional<long long> slotBytes = argument(argc, argv, "--slot-bytes");
    if (!parent || !slotCount || !slotBytes || *slotCount <= 0 || *slotCount > 16 || *slotBytes <= 0) {
        std::fprintf(stderr, "vendrel-media-worker: started by the client only\n");
        return 2;
    }
    // Ends with the client; a client that ended already is not waited for.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(*parent))
        return 0;

    // No display: pictures go through the ring, nothing reaches the screen here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QGuiApplication application(argc, argv);

    auto ring = WorkerFrameRing::map(kRingDescriptor, RingLayout { std::uint32_t(*slotCount), *slotBytes });
    if (!ring) {
        std::fprintf(stderr, "vendrel-media-worker: no frame ring\n");
        return 2;
    }
    WorkerServer server(std::move(ring));
    application.exec();
    ::_exit(0);
}

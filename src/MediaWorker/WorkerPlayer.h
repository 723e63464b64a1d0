#pragma once

#include "MediaWorker/Protocol/MediaWorkerProtocol.h"

#include <functional>
#include <memory>

namespace vx::mediaworker {

class WorkerFrameRing;

// Hands an event to the client; the worker's main thread only.
using EventSender = std::function<void(const Event&)>;

// The one player of a worker, as the client's commands drive it. Main thread.
class WorkerPlayer {
public:
    virtual ~WorkerPlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setTime(std::int64_t milliseconds) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setDelivery(const SetDelivery& delivery) = 0;
    virtual void dropItem() = 0;
};

// Loads what a player of `kind` needs before it is asked for.
void warmUpVlc();
void warmUpSystem();

// libVLC's player on `url`; none when libVLC cannot make one.
std::unique_ptr<WorkerPlayer> makeVlcPlayer(const QUrl& url, WorkerFrameRing& ring, EventSender send);
// Qt's media player on `url`, with sound when the system has an output.
std::unique_ptr<WorkerPlayer> makeSystemPlayer(const QUrl& url, WorkerFrameRing& ring, EventSender send);

// libVLC's length of the media at `url` by parsing it, waiting at most
// `timeoutMilliseconds`; answered with a DurationResult on the main thread.
void probeVlcDuration(const ProbeDuration& request, EventSender send);
// The system player's duration and still of the media at `url`; answered
// with a MetadataResult, the still in slot 0 of `ring`.
void readSystemMetadata(const ReadMetadata& request, WorkerFrameRing& ring, EventSender send);

} // namespace vx::mediaworker

/*
 * Ties one loopback server and one reader to a playback session: makeSource() starts the server
 * and hands out its URL, stop() ends both. The stopped flag links the two, as a stop can arrive
 * while a start is still waiting.
 */
#include "Features/Torrents/Playback/TorrentPlaybackHTTPResourceLoader.h"

#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"
#include "Shared/Logging/LogManager.h"

#include <exception>

namespace vx {

namespace {
    void logFailedRequest()
    {
        LogManager::warning(QStringLiteral("[Playback] Playback resource request failed"), LogCategory::Torrent);
    }
} // namespace

TorrentPlaybackHTTPResourceLoader::TorrentPlaybackHTTPResourceLoader(
    std::shared_ptr<TorrentPlaybackByteRangeReader> reader, TorrentStreamFileDescriptor descriptor)
    : reader_(reader)
    , descriptor_(descriptor)
    , server_(std::make_shared<TorrentPlaybackHTTPServer>(std::move(reader), std::move(descriptor)))
{
    server_->setFailureHandler([](TorrentPlaybackFailureReason) { logFailedRequest(); });
}

QCoro::Task<QUrl> TorrentPlaybackHTTPResourceLoader::makeSource()
{
    if (stopped_)
        throw TorrentPlaybackCancelled();
    // Held here: the session may let go of the loader while the start runs.
    const auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        const QUrl url = co_await self->server_->start();
        if (!self->stopped_)
            co_return url;
    } catch (const TorrentPlaybackCancelled&) {
        // A cancellation passes through without being logged or recorded as a failure.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // No failure at this point means the URL came after stop() had set the flag, so it is
    // withheld.
    if (!failure)
        throw TorrentPlaybackCancelled();
    logFailedRequest();
    self->startFailureReason_ = playbackFailureReason(failure);
    std::rethrow_exception(failure);
}

std::optional<TorrentPlaybackFailureReason> TorrentPlaybackHTTPResourceLoader::recordedFailureReason() const
{
    // A failed start takes precedence over what the server recorded.
    return startFailureReason_ ? startFailureReason_ : server_->failureReason();
}

QCoro::Task<> TorrentPlaybackHTTPResourceLoader::stop()
{
    // Set before the first wait, so a makeSource() still suspended sees it when it resumes.
    stopped_ = true;
    const auto self = shared_from_this();
    co_await self->server_->stop();
    // The server ends the reader's requests too; this keeps the promise for a
    // server that never started.
    co_await self->reader_->endAllRequests();
}

} // namespace vx

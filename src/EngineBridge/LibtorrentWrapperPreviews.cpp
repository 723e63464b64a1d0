/*
 * Builds previews of a torrent from a torrent file alone, from a file plus its live swarm, or from
 * a magnet link. The file-only call parses and returns on the caller's thread. The two swarm calls
 * copy the configuration, start a detached thread and poll a separate session there until metadata
 * and peer counts are in or the time-out passes. Their result goes to the completion, through the
 * main queue executor if one is configured. A failure caught as a std::exception is logged and
 * becomes an empty preview.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"
#include "Shared/Concurrency/Core/ThreadName.h"

#include <libtorrent/alert_types.hpp>
#include <libtorrent/load_torrent.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vx {

namespace bridge_detail {

    namespace {

        using PreviewClock = std::chrono::steady_clock;
        // Upper bound for one wait, so the loop below reads the status about twice a second even
        // when no alert arrives.
        constexpr auto kAlertWaitStep = std::chrono::milliseconds(500);
        // A preview's thread, and the threads of its own short-lived session.
        constexpr std::string_view kPreviewThreadLabel = "com.vendrel.session.preview";

        // True as soon as either count is above zero: 0 seeds and 3 peers passes through the
        // second test. A swarm with 0 of both stays unknown, and the preview then waits until its
        // deadline.
        bool swarmIsKnown(const lt::torrent_status& status)
        {
            return status.list_seeds > 0 || status.list_peers > status.list_seeds;
        }

        // An empty completion drops the result. Without an executor the completion runs on the
        // preview's own thread.
        void deliver(const WrapperState::Configuration& config, LibtorrentWrapper::PreviewCompletion completion,
            std::optional<TorrentPreview> preview)
        {
            if (!completion)
                return;
            // The callable owns the completion and the preview, so it can outlive this function
            // and the thread. It moves the preview out, so it must run only once.
            auto call = [completion = std::move(completion), preview = std::move(preview)]() mutable {
                completion(std::move(preview));
            };
            if (config.mainQueueExecutor)
                config.mainQueueExecutor(std::move(call));
            else
                call();
        }

        // Runs one swarm preview in a session of its own and returns what it learned.
        // Throws on libtorrent failures; the caller turns them into a logged nullopt.
        std::optional<TorrentPreview> runSwarmPreview(
            const WrapperState::Configuration& config, lt::add_torrent_params params, double timeout, bool isMagnet)
        {
            lt::session session(makeSessionParams(makePreviewSessionSettings(config.profile), config.userAgent));
            addDefaultDHTRouters(session, config.profile);

            if (!isMagnet)
                limitTrackers(params); // a link's were limited when it was read
            // Added after the limit, so the default trackers are not cut by it.
            appendDefaultTrackers(params, config.profile.defaultTrackerURLs);
            params.save_path = std::filesystem::temp_directory_path().string();
            // Nothing of the payload is ever requested; the torrent only meets its swarm.
            params.flags |= lt::torrent_flags::default_dont_download;
            // Read before params is moved into the session below. For a file the metadata is known
            // from the start and the loop only waits for the swarm.
            std::shared_ptr<const lt::torrent_info> metadata = isMagnet ? nullptr : params.ti;

            const lt::torrent_handle handle = session.add_torrent(std::move(params));
            lt::torrent_status latest = handle.status(lt::status_flags_t::all());
            // 2.5 seconds gives 2500 ms. Zero or less gives 0, so the loop is skipped and the
            // preview rests on the status read after it.
            const auto timeoutMilliseconds = timeout > 0 ? static_cast<std::int64_t>(timeout * 1000.0) : 0;
            const auto deadline = PreviewClock::now() + std::chrono::milliseconds(timeoutMilliseconds);

            const auto takeMetadata = [&] {
                // An absent or invalid file list leaves metadata unset, so a later pass tries
                // again.
                if (auto fetched = handle.torrent_file(); fetched && fetched->is_valid())
                    metadata = std::move(fetched);
            };

            while (handle.is_valid() && PreviewClock::now() < deadline) {
                latest = handle.status(lt::status_flags_t::all());
                if (isMagnet && latest.has_metadata && !metadata)
                    takeMetadata();
                if (metadata && swarmIsKnown(latest))
                    break;
                const auto remaining
                    = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - PreviewClock::now());
                // The deadline may pass between the loop test and this line, hence the lower
                // bound: 3200 ms left waits 500, 120 waits 120, and -4 waits 1.
                session.wait_for_alert(std::clamp(remaining, std::chrono::milliseconds(1), kAlertWaitStep));
                std::vector<lt::alert*> alerts;
                // The queue must be emptied on each pass, because wait_for_alert returns at once
                // while alerts are still queued.
                session.pop_alerts(&alerts);
                for (lt::alert* alert : alerts) {
                    const auto* received = lt::alert_cast<lt::metadata_received_alert>(alert);
                    if (isMagnet && received && received->handle == handle)
                        takeMetadata();
                }
            }

            if (handle.is_valid()) {
                // One last read picks up what arrived during the final wait. Metadata may still be
                // null for a magnet link that ran out of time.
                latest = handle.status(lt::status_flags_t::all());
                if (isMagnet && latest.has_metadata && !metadata)
                    takeMetadata();
                session.remove_torrent(handle);
            }
            return buildTorrentPreview(metadata, &latest);
            // The session is destroyed here, before the caller delivers the result.
        }

    } // namespace
} // namespace bridge_detail

// Opens no session, so the preview is built with a null status, from the parsed file alone.
std::optional<TorrentPreview> LibtorrentWrapper::previewTorrentAtFilePath(const std::string& torrentFilePath) const
{
    try {
        const lt::add_torrent_params params = lt::load_torrent_file(torrentFilePath);
        return bridge_detail::buildTorrentPreview(params.ti, nullptr);
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error, std::string("Failed to preview torrent file error=") + error.what());
        return std::nullopt;
    }
}

void LibtorrentWrapper::previewTorrentSwarmAtFilePath(
    const std::string& torrentFilePath, double timeout, PreviewCompletion completion)
{
    // A thread of its own: the preview blocks for up to its time-out and must
    // neither hold up the session queue nor wait behind other previews.
    std::thread([config = state_->configuration(), path = torrentFilePath, timeout,
                    completion = std::move(completion)]() mutable {
        nameCurrentThread(bridge_detail::kPreviewThreadLabel);
        std::optional<TorrentPreview> preview;
        // The file is loaded inside the try, because an exception leaving the thread would end the
        // process.
        try {
            preview = bridge_detail::runSwarmPreview(config, lt::load_torrent_file(path), timeout, false);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error, std::string("Failed to preview torrent swarm error=") + error.what());
            preview.reset();
        }
        bridge_detail::deliver(config, std::move(completion), std::move(preview));
    }).detach();
}

// Takes the same path as the file variant, but the metadata has to come from peers. The
// configuration is read on the calling thread and the link is copied, so the detached thread does
// not use this wrapper. A link that fails to parse reaches the completion as an empty preview.
void LibtorrentWrapper::previewMagnetLink(const std::string& magnetLink, double timeout, PreviewCompletion completion)
{
    std::thread([config = state_->configuration(), link = magnetLink, timeout,
                    completion = std::move(completion)]() mutable {
        nameCurrentThread(bridge_detail::kPreviewThreadLabel);
        std::optional<TorrentPreview> preview;
        try {
            preview = bridge_detail::runSwarmPreview(config, bridge_detail::parseMagnetLink(link), timeout, true);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error, std::string("Failed to preview magnet link error=") + error.what());
            preview.reset();
        }
        bridge_detail::deliver(config, std::move(completion), std::move(preview));
    }).detach();
}

} // namespace vx

#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/PendingOperations.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/settings_pack.hpp>

#include <algorithm>
#include <limits>

namespace vx {

void LibtorrentWrapper::pauseTorrent(const std::string& infoHash)
{
    sessionQueue_->sync([&, state = state_] { state->pauseTorrent(infoHash); });
}

void LibtorrentWrapper::resumeTorrent(const std::string& infoHash)
{
    sessionQueue_->sync([&, state = state_] { state->resumeTorrent(infoHash); });
}

void LibtorrentWrapper::resumeTorrentUntilChecked(const std::string& infoHash)
{
    sessionQueue_->sync([&, state = state_] { state->resumeTorrentUntilChecked(infoHash); });
}

void LibtorrentWrapper::controlTorrents(const std::vector<ControlRequest>& requests)
{
    sessionQueue_->sync([&, state = state_] { state->controlTorrents(requests); });
}

void LibtorrentWrapper::setSequentialDownloadForTorrent(bool enabled, const std::string& infoHash)
{
    sessionQueue_->sync([&, state = state_] { state->setSequentialDownload(enabled, infoHash); });
}

bool LibtorrentWrapper::setTorrentDownloadRateLimit(const std::string& infoHash, std::int64_t bytesPerSecond)
{
    return sessionQueue_->sync(
        [&, state = state_] { return state->setTorrentRateLimit(infoHash, bytesPerSecond, true); });
}

bool LibtorrentWrapper::setTorrentUploadRateLimit(const std::string& infoHash, std::int64_t bytesPerSecond)
{
    return sessionQueue_->sync(
        [&, state = state_] { return state->setTorrentRateLimit(infoHash, bytesPerSecond, false); });
}

void LibtorrentWrapper::setGlobalDownloadRateLimit(std::int64_t bytesPerSecond)
{
    sessionQueue_->sync([&, state = state_] { state->setGlobalRateLimit(bytesPerSecond, true); });
}

void LibtorrentWrapper::setGlobalUploadRateLimit(std::int64_t bytesPerSecond)
{
    sessionQueue_->sync([&, state = state_] { state->setGlobalRateLimit(bytesPerSecond, false); });
}

std::int64_t LibtorrentWrapper::globalDownloadRateLimit()
{
    return sessionQueue_->sync([state = state_] { return state->globalRateLimit(true); });
}

std::int64_t LibtorrentWrapper::globalUploadRateLimit()
{
    return sessionQueue_->sync([state = state_] { return state->globalRateLimit(false); });
}

namespace bridge_detail {

    namespace {

        constexpr std::int64_t kMaxRateLimit = std::numeric_limits<int>::max();

    } // namespace

    void WrapperState::pauseTorrent(const std::string& infoHash)
    {
        if (!session)
            return;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return;
            pauseHandle(handle, infoHash);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error, "Failed to pause torrent infoHash=" + infoHash + " error=" + error.what());
        }
    }

    void WrapperState::resumeTorrent(const std::string& infoHash)
    {
        if (!session)
            return;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return;
            resumeHandle(handle, infoHash);
        } catch (const std::exception& error) {
            bridgeLog(
                BridgeLogLevel::Error, "Failed to resume torrent infoHash=" + infoHash + " error=" + error.what());
        }
    }

    void WrapperState::resumeTorrentUntilChecked(const std::string& infoHash)
    {
        if (!session)
            return;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return;
            resumeHandleUntilChecked(handle, infoHash);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to resume torrent for its check infoHash=" + infoHash + " error=" + error.what());
        }
    }

    void WrapperState::pauseHandle(const lt::torrent_handle& handle, const std::string& infoHash)
    {
        // Immediate, not graceful: the user asked for the transfer to stop now.
        handle.pause();
        handle.unset_flags(lt::torrent_flags::auto_managed);
        noteUserPausedStateOfTask(*this, taskIdentifierForHandle(handle), true);
        bridgeLog(BridgeLogLevel::Info, "Paused torrent infoHash=" + infoHash);
    }

    void WrapperState::resumeHandle(const lt::torrent_handle& handle, const std::string& infoHash)
    {
        handle.resume();
        noteUserPausedStateOfTask(*this, taskIdentifierForHandle(handle), false);
        // The task layer decides when a torrent runs, not libtorrent's queue,
        // nor a stop after the check of a reset made while it was paused.
        handle.unset_flags(lt::torrent_flags::auto_managed | lt::torrent_flags::stop_when_ready);
        // A resume is a retry: a failed read that still fails is reported
        // afresh. (A failed write holds for as long as upload mode does.)
        // Alerts already queued belong to before the retry; take them first.
        drainAlerts();
        if (const auto recorded = storageFailures.find(handle); recorded != storageFailures.end())
            recorded->second.other.reset();
        bridgeLog(BridgeLogLevel::Info, "Resumed torrent infoHash=" + infoHash);
        // A link's torrent knows its peers only from trackers and the swarm. A
        // first connection refused or crossed by the peer's own, or one the peer
        // dropped while the torrent was held for its file list, would leave it
        // waiting out libtorrent's reconnect delay with nothing downloaded.
        if (!handle.status({}).has_metadata) {
            for (const double delay : { 2.0, 6.0, 15.0, 30.0 })
                schedulePeerRediscoveryAfterLinkStart(*this, infoHash, delay);
        }
    }

    void WrapperState::resumeHandleUntilChecked(const lt::torrent_handle& handle, const std::string& infoHash)
    {
        const lt::torrent_status st = handle.status({});
        const bool checking
            = st.state == lt::torrent_status::checking_files || st.state == lt::torrent_status::checking_resume_data;
        if (!checking) {
            bridgeLog(BridgeLogLevel::Info, "Left torrent paused; its check has ended infoHash=" + infoHash);
            return;
        }
        handle.unset_flags(lt::torrent_flags::auto_managed);
        handle.resume();
        // The flag after the resume: set on a torrent whose check has just
        // ended it pauses it at once, so every order of events ends paused.
        // (Set before, a check ending in between would clear it and the
        // resume would then let the torrent run.)
        handle.set_flags(lt::torrent_flags::stop_when_ready);
        // Still the user's pause: a storage recovery must not start it either.
        noteUserPausedStateOfTask(*this, taskIdentifierForHandle(handle), true);
        bridgeLog(BridgeLogLevel::Info, "Resumed torrent until its check ends infoHash=" + infoHash);
    }

    void WrapperState::controlTorrents(const std::vector<LibtorrentWrapper::ControlRequest>& requests)
    {
        if (!session || requests.empty())
            return;
        // One look at the session's torrents instead of a lookup per request:
        // each lookup waits for libtorrent's network thread.
        std::map<std::string, lt::torrent_handle> byIdentifier;
        try {
            for (const lt::torrent_handle& handle : session->get_torrents()) {
                if (const auto registered = taskIdentifiers.find(handle); registered != taskIdentifiers.end())
                    byIdentifier.emplace(registered->second, handle);
            }
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error, std::string("Failed to list torrents error=") + error.what());
        }
        using Action = LibtorrentWrapper::ControlAction;
        for (const LibtorrentWrapper::ControlRequest& request : requests) {
            const auto found = byIdentifier.find(request.infoHash);
            if (found == byIdentifier.end()) {
                // Not named by its task identifier: the single call knows every other form.
                switch (request.action) {
                case Action::pause:
                    pauseTorrent(request.infoHash);
                    break;
                case Action::resume:
                    resumeTorrent(request.infoHash);
                    break;
                case Action::resumeUntilChecked:
                    resumeTorrentUntilChecked(request.infoHash);
                    break;
                }
                continue;
            }
            const lt::torrent_handle& handle = found->second;
            try {
                switch (request.action) {
                case Action::pause:
                    pauseHandle(handle, request.infoHash);
                    break;
                case Action::resume:
                    resumeHandle(handle, request.infoHash);
                    break;
                case Action::resumeUntilChecked:
                    resumeHandleUntilChecked(handle, request.infoHash);
                    break;
                }
            } catch (const std::exception& error) {
                bridgeLog(BridgeLogLevel::Error,
                    "Failed to control torrent infoHash=" + request.infoHash + " error=" + error.what());
            }
        }
    }

    void WrapperState::setSequentialDownload(bool enabled, const std::string& infoHash)
    {
        if (!session)
            return;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return;
            if (enabled)
                handle.set_flags(lt::torrent_flags::sequential_download);
            else
                handle.unset_flags(lt::torrent_flags::sequential_download);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to set sequential download infoHash=" + infoHash + " error=" + error.what());
        }
    }

    bool WrapperState::setTorrentRateLimit(const std::string& infoHash, std::int64_t bytesPerSecond, bool download)
    {
        if (!session)
            return false;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return false;
            const int limit = bytesPerSecond <= 0 ? -1 : static_cast<int>(std::min(bytesPerSecond, kMaxRateLimit));
            if (download)
                handle.set_download_limit(limit);
            else
                handle.set_upload_limit(limit);
            // Read back on the next poll: libtorrent applies the set before it.
            rateLimitsRead.erase(handle);
            statusesChangedByBridge.insert(handle);
            bridgeLog(BridgeLogLevel::Info,
                std::string(download ? "Updated torrent download rate limit infoHash="
                                     : "Updated torrent upload rate limit infoHash=")
                    + infoHash + " bytesPerSecond=" + std::to_string(bytesPerSecond <= 0 ? 0 : bytesPerSecond));
            return true;
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                std::string(download ? "Failed to update torrent download rate limit infoHash="
                                     : "Failed to update torrent upload rate limit infoHash=")
                    + infoHash + " error=" + error.what());
            return false;
        }
    }

    void WrapperState::setGlobalRateLimit(std::int64_t bytesPerSecond, bool download)
    {
        if (!session)
            return;
        try {
            // libtorrent keeps the limit in an int; a wider value would wrap into a
            // negative or tiny limit instead of the one asked for.
            const int limit = static_cast<int>(std::clamp<std::int64_t>(bytesPerSecond, 0, kMaxRateLimit));
            lt::settings_pack pack = session->get_settings();
            pack.set_int(
                download ? lt::settings_pack::download_rate_limit : lt::settings_pack::upload_rate_limit, limit);
            session->apply_settings(std::move(pack));
            bridgeLog(BridgeLogLevel::Info,
                std::string(download ? "Updated global download rate limit bytesPerSecond="
                                     : "Updated global upload rate limit bytesPerSecond=")
                    + std::to_string(bytesPerSecond));
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                std::string(download ? "Failed to update global download rate limit error="
                                     : "Failed to update global upload rate limit error=")
                    + error.what());
        }
    }

    std::int64_t WrapperState::globalRateLimit(bool download) const
    {
        if (!session)
            return 0;
        try {
            return session->get_settings().get_int(
                download ? lt::settings_pack::download_rate_limit : lt::settings_pack::upload_rate_limit);
        } catch (const std::exception&) {
            return 0;
        }
    }

} // namespace bridge_detail
} // namespace vx

/*
 * Brings torrents back after storage errors or lost connections: it clears errors, forces
 * rechecks, re-adds a torrent at a new save path or rebuilds it from resume data, and restarts
 * peer discovery. The functions share WrapperState, which holds the session, the torrents by info
 * hash, the remembered peers and web seeds, and the pending operations. Delayed steps run on the
 * session queue, hold the state weakly and look the torrent up again when they fire. Replacing a
 * torrent follows a fixed order of remove, forget, add and track, and a failed add is followed by
 * an attempt to put the earlier torrent back.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/Private/PendingOperations.h"

#include <libtorrent/peer_info.hpp>
#include <libtorrent/torrent_info.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace vx::bridge_detail {

namespace {

    // Applies only to callers of rememberPeerEndpoint that pass capped as true.
    constexpr std::size_t kKnownPeerEndpointLimit = 64;
    // How long a rebuild waits for its resume data before the operation is finished as failed.
    constexpr double kRebuildResumeDataTimeoutSeconds = 5.0;
    // Gap between removing a torrent's web seeds and adding them back.
    constexpr double kWebSeedRestoreDelaySeconds = 2.0;

    // The cast is needed because a floating-point duration does not convert implicitly to the
    // clock's integer ticks; 0.25 becomes 250 ms.
    std::chrono::steady_clock::duration seconds(double value)
    {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
    }

    // Stands in for libtorrent refusing a rebuild's add while a test asks for it.
    lt::torrent_handle addRecoveryTorrent(WrapperState& state, const lt::add_torrent_params& params)
    {
        // Each refused add uses up one count. With 1 the rebuild's add fails and its rollback goes
        // through; with 2 both fail.
        if (state.failingRecoveryRebuildAddsForTesting > 0) {
            --state.failingRecoveryRebuildAddsForTesting;
            throw std::runtime_error("add refused for a test");
        }
        return state.session->add_torrent(params);
    }

    bool isUsableEndpoint(const lt::tcp::endpoint& endpoint)
    {
        return endpoint.port() != 0 && !endpoint.address().is_unspecified();
    }

    // Hands each remembered endpoint straight to libtorrent, without waiting for a tracker or the
    // DHT to name it again. The pex flags are hints that the peer supports encryption, uTP and
    // hole punching. A hash with no entry does nothing.
    void connectRememberedPeers(WrapperState& state, const std::string& infoHash, const lt::torrent_handle& handle)
    {
        if (const auto known = state.knownPeerEndpoints.find(infoHash); known != state.knownPeerEndpoints.end()) {
            for (const auto& endpoint : known->second)
                handle.connect_peer(
                    endpoint, lt::peer_source_flags_t {}, lt::pex_encryption | lt::pex_utp | lt::pex_holepunch);
        }
    }

    // Second half of retryConnectionForTorrent, which has removed these URLs. The torrent is found
    // by hash when the delay ends, because its handle may have been replaced meanwhile. If it is
    // gone, nothing is added.
    void scheduleWebSeedRestore(
        WrapperState& state, const std::string& infoHash, std::vector<std::string> urls, double delay)
    {
        if (urls.empty())
            return;
        // Weak, so that a waiting timer does not keep the state alive after its owner lets go.
        std::weak_ptr<WrapperState> weakState = state.weak_from_this();
        state.sessionQueue.asyncAfter(seconds(delay), [weakState, infoHash, urls = std::move(urls)] {
            const auto self = weakState.lock();
            if (!self || !self->session)
                return;
            try {
                const lt::torrent_handle handle = self->findTorrentByHash(infoHash);
                if (!handle.is_valid())
                    return;
                for (const auto& url : urls)
                    handle.add_url_seed(url);
                bridgeLog(BridgeLogLevel::Info,
                    "Restored web seeds infoHash=" + infoHash + " count=" + std::to_string(urls.size()));
            } catch (const std::exception& error) {
                bridgeLog(BridgeLogLevel::Error,
                    "Failed to restore web seeds infoHash=" + infoHash + " error=" + error.what());
            }
        });
    }

} // namespace

// Classifies the error the state reports for this torrent, which need not be the one in
// status.errc.
StorageErrorKind storageErrorKindOf(
    WrapperState& state, const lt::torrent_handle& handle, const lt::torrent_status& status)
{
    return classifyStorageError(state.effectiveStorageError(handle, status).first);
}

// The arguments of force_reannounce mean no delay, every tracker, and no regard for the tracker's
// minimum interval. Calls on a handle throw once its torrent is gone, so the callers here wrap
// this in a try.
void restartPeerDiscovery(WrapperState& state, const lt::torrent_handle& handle)
{
    if (state.session)
        addDefaultDHTRouters(*state.session, state.configuration().profile);
    handle.force_reannounce(0, -1, lt::torrent_handle::ignore_min_interval);
    handle.force_dht_announce();
    handle.force_lsd_announce();
}

// Keeps endpoints in the order they were first seen; a repeat does not move to the back. With
// capped set, the 65th endpoint pushes out the first. Uncapped calls can grow the list past the
// limit, and a later capped call then removes one entry, not the whole excess: 80 becomes 81, then
// 80 again.
void rememberPeerEndpoint(
    WrapperState& state, const std::string& infoHash, const lt::tcp::endpoint& endpoint, bool capped)
{
    if (!isUsableEndpoint(endpoint))
        return;
    // This lookup creates a missing entry, so unusable endpoints have to be turned away before it.
    auto& known = state.knownPeerEndpoints[infoHash];
    if (std::find(known.begin(), known.end(), endpoint) != known.end())
        return;
    known.push_back(endpoint);
    if (capped && known.size() > kKnownPeerEndpointLimit)
        known.erase(known.begin());
}

namespace {
    // Selects the wording of the log lines; both causes run the same steps.
    enum class PeerRediscoveryCause { fileVerification, linkStart };

    // Arms one check after the delay and does not repeat. When it fires, a torrent that is
    // finished, paused, in error, or connected or connecting to at least one peer is left alone.
    void schedulePeerRediscovery(
        WrapperState& state, const std::string& infoHash, double delay, PeerRediscoveryCause cause)
    {
        std::weak_ptr<WrapperState> weakState = state.weak_from_this();
        state.sessionQueue.asyncAfter(seconds(delay), [weakState, infoHash, cause] {
            const auto self = weakState.lock();
            if (!self || !self->session)
                return;
            const std::string after = cause == PeerRediscoveryCause::fileVerification
                ? " after file verification"
                : " for a torrent started from a link";
            try {
                const lt::torrent_handle handle = self->findTorrentByHash(infoHash);
                if (!handle.is_valid())
                    return;
                const lt::torrent_status status = handle.status();
                // num_connections counts the connections still being set up too. One
                // of those is progress: forgetting the list would drop the attempt
                // and what libtorrent learned from the ones before it (that a peer
                // does not answer uTP, say), so the next attempt would start over.
                if (status.is_finished || (status.flags & lt::torrent_flags::paused) || status.errc
                    || status.num_peers >= 1 || status.num_connections >= 1)
                    return;
                // Nothing connected or connecting. A peer whose connection was closed
                // at once (two peers connecting to each other at the same moment,
                // each side dropping one of the two connections; a peer that still
                // holds an earlier connection from this address, such as the
                // preview's) sits out libtorrent's reconnect delay, a minute that
                // neither connect_peer nor an announce shortens, so the torrent would
                // idle that long beside a reachable peer. With nothing under way
                // there is nothing to lose in forgetting the list: the remembered
                // endpoints and the announce below refill it at once.
                lt::torrent_handle idle = handle;
                // Must come before the remembered peers are added, or it would wipe them too. The
                // copy exists because clear_peers is not a const call; it refers to the same
                // torrent.
                idle.clear_peers();
                connectRememberedPeers(*self, infoHash, handle);
                restartPeerDiscovery(*self, handle);
                bridgeLog(BridgeLogLevel::Info, "Retried peer discovery" + after + " infoHash=" + infoHash);
            } catch (const std::exception& error) {
                bridgeLog(BridgeLogLevel::Error,
                    "Failed delayed peer discovery" + after + " infoHash=" + infoHash + " error=" + error.what());
            }
        });
    }
} // namespace

void schedulePeerRediscoveryAfterVerification(WrapperState& state, const std::string& infoHash, double delay)
{
    schedulePeerRediscovery(state, infoHash, delay, PeerRediscoveryCause::fileVerification);
}

void schedulePeerRediscoveryAfterLinkStart(WrapperState& state, const std::string& infoHash, double delay)
{
    schedulePeerRediscovery(state, infoHash, delay, PeerRediscoveryCause::linkStart);
}

// --- save-path reset ----------------------------------------------------------------------

void completeSavePathResetFromResumeData(
    WrapperState& state, const PendingOperationPointer& operation, const lt::add_torrent_params& captured)
{
    // Runs once the old torrent's resume data has been captured. It swaps that torrent for one at
    // expectedSavePath and starts a recheck there, so files already in the new folder are counted.
    const std::string& infoHash = operation->infoHash;
    operation->awaitingResetResumeData = false;
    if (!state.session) {
        finishOperation(state, operation, false);
        return;
    }
    const lt::torrent_handle oldHandle = operation->handle;
    lt::add_torrent_params params = captured;
    try {
        // Captured data may lack the file list, so it is copied from the old torrent while that is
        // still in the session. A copy is needed because torrent_file hands out a const object.
        if (!params.ti || !params.ti->is_valid()) {
            if (auto metadata = oldHandle.torrent_file())
                params.ti = std::make_shared<lt::torrent_info>(*metadata);
        }
        params.save_path = operation->expectedSavePath;
        // Started so that the recheck runs now: libtorrent checks no files of a
        // paused torrent. A paused task must not run meanwhile, so its torrent
        // stops itself the moment the check ends, before it could announce or
        // connect (nothing connects while checking); the rebuild afterwards adds
        // it back paused.
        params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed | lt::torrent_flags::upload_mode
            | lt::torrent_flags::duplicate_is_error | lt::torrent_flags::stop_when_ready);
        if (operation->shouldRemainPausedAfterRecovery)
            params.flags |= lt::torrent_flags::stop_when_ready;
        // The captured piece state describes the old folder, not this one.
        params.have_pieces.clear();
        params.verified_pieces.clear();
        params.unfinished_pieces.clear();
        params.flags |= lt::torrent_flags::update_subscribe;
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to finalize save path reset infoHash=" + infoHash + " error=" + error.what());
        // Nothing has been removed at this point, so the old torrent stays in the session as it
        // was.
        finishOperation(state, operation, false);
        return;
    }

    lt::torrent_handle newHandle;
    try {
        // The old torrent has to leave first. With duplicate_is_error cleared, adding the same
        // info hash would hand back the existing torrent and ignore the new save path.
        state.session->remove_torrent(oldHandle);
        state.forgetTorrent(oldHandle);
        newHandle = state.session->add_torrent(params);
        state.trackTorrent(newHandle, infoHash);
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to finalize save path reset infoHash=" + infoHash + " error=" + error.what());
        // Put the torrent back where it was, so the task keeps a torrent.
        try {
            // Only params was edited, so captured still holds the old folder, piece state and
            // flags. Even a successful rollback finishes the operation as failed.
            lt::add_torrent_params rollback = captured;
            state.trackTorrent(state.session->add_torrent(rollback), infoHash);
        } catch (const std::exception& rollbackError) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to roll back save path reset infoHash=" + infoHash + " error=" + rollbackError.what());
        }
        finishOperation(state, operation, false);
        return;
    }

    // From here on the re-added torrent stands where libtorrent's storage-moved
    // report would: the storage is at the new path and a recheck is due.
    operation->handle = newHandle;
    operation->actualSavePath = operation->expectedSavePath;
    try {
        newHandle.unset_flags(lt::torrent_flags::upload_mode | lt::torrent_flags::auto_managed);
        // The mark and the phase are set before the recheck is requested, so they already stand
        // when its result arrives.
        state.pendingStorageRechecks.insert(infoHash);
        operation->phase = PendingOperationPhase::awaitingRecheck;
        newHandle.force_recheck();
        bridgeLog(BridgeLogLevel::Info, "Reset save path and cleared upload mode for recheck infoHash=" + infoHash);
        // Dispatched when the recheck has been requested, not when it ends. The operation itself
        // stays open under the recovery deadline.
        dispatchCompletion(operation, true, std::nullopt);
        armRecoveryDeadline(state, operation);
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to finalize save path reset infoHash=" + infoHash + " error=" + error.what());
        finishOperation(state, operation, false);
    }
}

// --- rebuild after a recovery ---------------------------------------------------------------

void scheduleStorageRecoveryRebuild(
    WrapperState& state, const PendingOperationPointer& operation, const lt::torrent_handle& handle)
{
    // Goes on only if this very record is still registered, still refers to this torrent and is
    // not already waiting for resume data. A repeated call during either wait therefore does
    // nothing.
    const auto registered = state.pendingOperations.find(operation->identifier);
    if (registered == state.pendingOperations.end() || registered->second != operation || !(operation->handle == handle)
        || operation->phase == PendingOperationPhase::awaitingEarlierResumeData
        || operation->phase == PendingOperationPhase::awaitingRebuildResumeData)
        return;
    const std::string& infoHash = operation->infoHash;
    state.pendingStorageRechecks.erase(infoHash);
    // The resume data alert names the torrent but not the request, so a second request beside an
    // open one could not be told from it. The rebuild parks instead. The guard above turns away
    // calls in this phase, so the phase has to change before the rebuild can be scheduled again.
    if (issuedOperation(state, infoHash, PendingOperationKind::resumeData, handle)) {
        operation->phase = PendingOperationPhase::awaitingEarlierResumeData;
        state.storageRecoveryRebuildsWaitingForResumeData.insert(infoHash);
        bridgeLog(BridgeLogLevel::Info,
            "Storage recovery torrent rebuild is waiting for an older resume data request infoHash=" + infoHash);
        return;
    }
    // Set before the request, since the time-out below acts only on a record in this phase.
    operation->phase = PendingOperationPhase::awaitingRebuildResumeData;
    state.pendingStorageRecoveryRebuilds.insert(infoHash);
    state.pausedCaptures.erase(handle);
    try {
        // Only asks; the data arrives later as an alert. Flushing writes cached blocks to disk
        // first, and save_info_dict includes the file list that the re-added torrent needs.
        handle.save_resume_data(lt::torrent_handle::flush_disk_cache | lt::torrent_handle::save_info_dict);
        bridgeLog(
            BridgeLogLevel::Info, "Requested resume data for storage recovery torrent rebuild infoHash=" + infoHash);
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to request resume data for storage recovery torrent rebuild infoHash=" + infoHash
                + " error=" + error.what());
        // The existing torrent stays, so its discovery is restarted as a best effort. A failure
        // here is swallowed so that the operation is still finished.
        try {
            restartPeerDiscovery(state, handle);
        } catch (const std::exception&) {
        }
        finishOperation(state, operation, false);
        return;
    }
    std::weak_ptr<WrapperState> weakState = state.weak_from_this();
    // The timer does not keep a finished operation alive either.
    std::weak_ptr<PendingLibtorrentOperation> weakOperation = operation;
    state.sessionQueue.asyncAfter(seconds(kRebuildResumeDataTimeoutSeconds), [weakState, weakOperation] {
        const auto self = weakState.lock();
        const auto record = weakOperation.lock();
        if (!self || !record)
            return;
        // The timer is not cancelled when the data comes in time, so it must recognise that it is
        // late. If the data arrives after 1 second and the operation moves on, the timer at 5
        // seconds finds the record gone or in another phase and returns.
        const auto found = self->pendingOperations.find(record->identifier);
        if (found == self->pendingOperations.end() || found->second != record
            || record->phase != PendingOperationPhase::awaitingRebuildResumeData)
            return;
        try {
            // Looked up afresh by hash instead of using a handle kept from the time of the
            // request.
            const lt::torrent_handle current = self->findTorrentByHash(record->infoHash);
            if (current.is_valid())
                restartPeerDiscovery(*self, current);
        } catch (const std::exception&) {
        }
        bridgeLog(BridgeLogLevel::Default,
            "Timed out waiting for storage recovery torrent rebuild resume data infoHash=" + record->infoHash);
        // Only the rebuild is given up; the torrent in the session is not removed.
        finishOperation(*self, record, false);
    });
}

// Replaces the torrent with one added from the given resume data, so that it starts without the
// old one's error state. True means the rebuilt torrent is in place. False can leave the old
// torrent untouched, a rolled-back one in its stead, or none if both adds failed. The operation is
// only read here; finishing it is left to the caller.
bool rebuildTorrentAfterStorageRecovery(WrapperState& state, const lt::torrent_handle& handle,
    const lt::add_torrent_params& given, const PendingOperationPointer& operation)
{
    if (!state.session || !handle.is_valid())
        return false;
    const std::string& infoHash = operation->infoHash;
    lt::add_torrent_params params;
    lt::add_torrent_params rollback;
    // What the task wants now, not what it wanted when the request was made:
    // a pause or resume during the recovery is kept.
    const bool remainPaused = operation->shouldRemainPausedAfterRecovery;
    try {
        // The live torrent's path takes precedence over the one in the resume data. It has to be
        // read before the removal; an empty answer keeps the given path.
        const std::string savePath = handle.status(lt::torrent_handle::query_save_path).save_path;
        params = given;
        if (!params.ti || !params.ti->is_valid()) {
            const auto metadata = handle.torrent_file();
            // Without a file list the rebuilt torrent would have to fetch its metadata again, so
            // the old one is kept.
            if (!metadata) {
                bridgeLog(BridgeLogLevel::Error,
                    "Storage recovery torrent rebuild refused because metadata is unavailable infoHash=" + infoHash);
                return false;
            }
            params.ti = std::make_shared<lt::torrent_info>(*metadata);
        }
        if (!savePath.empty())
            params.save_path = savePath;
        // The captured paused flag is dropped and set again from remainPaused, so the state at
        // capture time does not decide whether the torrent runs.
        params.flags &= ~(lt::torrent_flags::upload_mode | lt::torrent_flags::auto_managed
            | lt::torrent_flags::duplicate_is_error | lt::torrent_flags::paused);
        if (remainPaused)
            params.flags |= lt::torrent_flags::paused;
        params.flags |= lt::torrent_flags::update_subscribe;
        // Adds remembered web seeds the resume data lacks, without duplicates: a and b in the data
        // with b and c remembered gives a, b, c.
        if (const auto seeds = state.knownWebSeeds.find(infoHash); seeds != state.knownWebSeeds.end()) {
            for (const auto& url : seeds->second) {
                if (std::find(params.url_seeds.begin(), params.url_seeds.end(), url) == params.url_seeds.end())
                    params.url_seeds.push_back(url);
            }
        }
        // The rebuilt torrent starts with neither the captured peers nor the captured bans. Unless
        // it is paused, the discovery restart below looks for peers anew.
        params.peers.clear();
        params.banned_peers.clear();

        // Stays closer to the given data than params does: captured peers, bans and flags other
        // than paused are kept, and remembered web seeds are not merged in. It is prepared before
        // the removal, while the old torrent is still there to fall back on.
        rollback = given;
        if (!rollback.ti || !rollback.ti->is_valid())
            rollback.ti = params.ti;
        if (!savePath.empty())
            rollback.save_path = savePath;
        rollback.flags &= ~lt::torrent_flags::paused;
        if (remainPaused)
            rollback.flags |= lt::torrent_flags::paused;

        // Up to here a failure leaves the old torrent in place. After this line the task has no
        // torrent until one of the adds below succeeds.
        state.session->remove_torrent(handle);
        state.forgetTorrent(handle);
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to prepare storage recovery torrent rebuild infoHash=" + infoHash + " error=" + error.what());
        return false;
    }
    try {
        const lt::torrent_handle rebuilt = addRecoveryTorrent(state, params);
        state.trackTorrent(rebuilt, infoHash);
        rebuilt.unset_flags(lt::torrent_flags::upload_mode | lt::torrent_flags::auto_managed);
        // A paused torrent is neither resumed nor announced.
        if (!remainPaused) {
            rebuilt.resume();
            restartPeerDiscovery(state, rebuilt);
        }
        bridgeLog(BridgeLogLevel::Info, "Rebuilt torrent after storage recovery infoHash=" + infoHash);
        return true;
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to add rebuilt storage recovery torrent; attempting rollback infoHash=" + infoHash
                + " error=" + error.what());
        // The rollback add can fail as well, and then the session holds no torrent for this task.
        // The result is false either way, because the rebuild did not happen.
        try {
            state.trackTorrent(addRecoveryTorrent(state, rollback), infoHash);
        } catch (const std::exception& rollbackError) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to roll back storage recovery torrent after rebuild failure infoHash=" + infoHash
                    + " error=" + rollbackError.what());
        }
        return false;
    }
}

// --- clearing errors, recheck, retry ----------------------------------------------------------

bool clearRecoverableStorageError(WrapperState& state, const std::string& infoHash, bool afterVolumeReconnect)
{
    // True means no storage error stands in the way, including when there was none to begin with.
    // False covers a missing session or torrent, a refused kind of error and an exception.
    if (!state.session)
        return false;
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid()) {
            bridgeLog(BridgeLogLevel::Default,
                "Storage error recovery skipped because torrent was not found infoHash=" + infoHash);
            return false;
        }
        const lt::torrent_status status = handle.status(lt::status_flags_t::all());
        const bool uploadMode = static_cast<bool>(status.flags & lt::torrent_flags::upload_mode);
        // Asks the state as well as the status, so an error the state knows of counts here.
        const auto [error, fileIndex] = state.effectiveStorageError(handle, status);
        if (!error) {
            // A torrent waiting for its file list stays held; that upload mode is no error.
            if (uploadMode && state.heldForMetadata.count(handle) == 0) {
                handle.unset_flags(lt::torrent_flags::upload_mode);
                bridgeLog(BridgeLogLevel::Info,
                    "Cleared stale upload mode without a current storage error infoHash=" + infoHash);
            }
            return true;
        }
        const StorageErrorKind kind = classifyStorageError(error);
        // A missing file can be cleared at any time; an unavailable volume or an I/O failure only
        // once the volume is back. An ioFailure is thus refused with afterVolumeReconnect false
        // and cleared with it true. Other kinds are refused in both cases.
        if (kind == StorageErrorKind::missingFile
            || (afterVolumeReconnect
                && (kind == StorageErrorKind::volumeUnavailable || kind == StorageErrorKind::ioFailure))) {
            state.clearStorageError(handle);
            bridgeLog(BridgeLogLevel::Info, "Cleared recoverable storage error and upload mode infoHash=" + infoHash);
            return true;
        }
        bridgeLog(BridgeLogLevel::Default,
            "Storage error recovery refused infoHash=" + infoHash + " errorCode=" + std::to_string(error.value())
                + " uploadMode=" + (uploadMode ? "1" : "0") + " error=" + error.message());
        return false;
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to clear recoverable storage error infoHash=" + infoHash + " error=" + error.what());
        return false;
    }
}

// True means the recheck was requested, not that it has finished or found the data intact.
bool forceRecheckTorrent(WrapperState& state, const std::string& infoHash)
{
    if (!state.session)
        return false;
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid()) {
            bridgeLog(
                BridgeLogLevel::Default, "Force recheck skipped because torrent was not found infoHash=" + infoHash);
            return false;
        }
        const lt::torrent_status status = handle.status(lt::status_flags_t::all());
        // libtorrent ignores a recheck of a torrent that has no file list yet:
        // reporting it as started would let the caller call nothing verified.
        if (!status.has_metadata) {
            bridgeLog(BridgeLogLevel::Default,
                "Force recheck skipped because the torrent has no metadata yet infoHash=" + infoHash);
            return false;
        }
        const auto [error, fileIndex] = state.effectiveStorageError(handle, status);
        const StorageErrorKind kind = classifyStorageError(error);
        // A refusal leaves both the error and upload mode as they were.
        if (!isRecoverable(kind)) {
            bridgeLog(BridgeLogLevel::Default,
                "Force recheck refused for non-recoverable storage error infoHash=" + infoHash
                    + " errorCode=" + std::to_string(error.value()) + " error=" + error.message());
            return false;
        }
        // A missing file has an error to clear along with upload mode. In the other accepted cases
        // only a leftover upload mode needs to go.
        if (kind == StorageErrorKind::missingFile) {
            state.clearStorageError(handle);
            bridgeLog(BridgeLogLevel::Info,
                "Cleared missing-file error and upload mode before force recheck infoHash=" + infoHash);
        } else if (status.flags & lt::torrent_flags::upload_mode) {
            handle.unset_flags(lt::torrent_flags::upload_mode);
            bridgeLog(BridgeLogLevel::Info, "Cleared stale upload mode before force recheck infoHash=" + infoHash);
        }
        // Remembered peers are filed under the task identifier, which is looked up from the handle
        // instead of taken from the hash passed in.
        const std::string key = state.taskIdentifierForHandle(handle);
        std::vector<lt::peer_info> peers;
        // Has to happen before the peer list is cleared below, or the connected peers would be
        // lost. The endpoints are stored uncapped, so a torrent with 90 usable peers keeps them
        // all for reconnecting.
        handle.get_peer_info(peers);
        for (const auto& peer : peers)
            rememberPeerEndpoint(state, key, peer.ip, false);
        // Leaves no empty list behind, so an entry stands for at least one endpoint.
        if (const auto known = state.knownPeerEndpoints.find(key);
            known != state.knownPeerEndpoints.end() && known->second.empty())
            state.knownPeerEndpoints.erase(known);
        // A finished torrent has dropped its seeds, and libtorrent keeps them in
        // the peer list with a reconnect delay (a minute by default) that new
        // announces do not shorten. If the check finds data missing, the torrent
        // would sit idle beside a seeder it already knows. The check disconnects
        // every peer anyway; starting from an empty list lets the announce after
        // the check and the remembered endpoints connect at once.
        lt::torrent_handle checked = handle;
        checked.clear_peers();
        handle.force_recheck();
        bridgeLog(BridgeLogLevel::Info, "Started force recheck infoHash=" + infoHash);
        return true;
    } catch (const std::exception& error) {
        bridgeLog(
            BridgeLogLevel::Error, "Failed to start force recheck infoHash=" + infoHash + " error=" + error.what());
        return false;
    }
}

// Announces again everywhere, then revives the web seeds if none of them is connected. True means
// the requests were made, not that a peer answered.
bool retryConnectionForTorrent(WrapperState& state, const std::string& infoHash)
{
    if (!state.session)
        return false;
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
        if (!handle.is_valid()) {
            bridgeLog(
                BridgeLogLevel::Default, "Connection retry skipped because torrent was not found infoHash=" + infoHash);
            return false;
        }
        addDefaultDHTRouters(*state.session, state.configuration().profile);
        handle.force_dht_announce();
        handle.force_lsd_announce();
        // Here -1 picks the last working tracker, whereas in force_reannounce below it means all
        // of them.
        handle.scrape_tracker(-1);
        handle.force_reannounce(0, -1, lt::torrent_handle::ignore_min_interval);

        const std::string key = state.taskIdentifierForHandle(handle);
        std::vector<std::string> seeds;
        // Remembered URLs come first, then those the torrent has now that are not in the list: a
        // remembered with a and b present gives a, b. The remembered part matters when a second
        // retry falls into the restore gap, when the torrent itself lists none of them.
        if (const auto known = state.knownWebSeeds.find(key); known != state.knownWebSeeds.end())
            seeds = known->second;
        for (const auto& url : handle.url_seeds()) {
            if (!url.empty() && std::find(seeds.begin(), seeds.end(), url) == seeds.end())
                seeds.push_back(url);
        }
        std::size_t revived = 0;
        if (!seeds.empty()) {
            // Stored before the URLs are removed, so they stay known if the delayed restore does
            // not run.
            state.knownWebSeeds[key] = seeds;
            std::vector<lt::peer_info> peers;
            handle.get_peer_info(peers);
            // Connected web seeds appear in the peer list under connection types of their own. One
            // of them is enough to leave the whole set alone, since removing the URLs would cut a
            // working download.
            const bool webSeedConnected = std::any_of(peers.begin(), peers.end(), [](const lt::peer_info& peer) {
                return peer.connection_type == lt::peer_info::web_seed
                    || peer.connection_type == lt::peer_info::http_seed;
            });
            if (!webSeedConnected) {
                // Removal drops libtorrent's own entry for the URL, along with the retry delay it
                // may hold after a failure. Adding it back later starts it afresh.
                for (const auto& url : seeds)
                    handle.remove_url_seed(url);
                scheduleWebSeedRestore(state, key, seeds, kWebSeedRestoreDelaySeconds);
                // Stays 0 in the log when there are no web seeds or when one was still connected.
                revived = seeds.size();
            }
        }
        bridgeLog(BridgeLogLevel::Info,
            "Retried torrent connection infoHash=" + infoHash + " webSeedCount=" + std::to_string(seeds.size())
                + " revivedWebSeedCount=" + std::to_string(revived));
        return true;
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to retry torrent connection infoHash=" + infoHash + " error=" + error.what());
        return false;
    }
}

} // namespace vx::bridge_detail

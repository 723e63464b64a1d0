#pragma once

// Private to src/EngineBridge: alert-backed requests (storage moves, save-path
// resets, file-priority updates, resume-data captures), the recovery that
// follows a storage request, and the streaming piece helpers. Every function
// here runs on the session queue unless its comment says otherwise.

#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/torrent_handle.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::bridge_detail {

enum class PendingOperationKind : std::int64_t {
    savePathReset = 0,
    storageMove = 1,
    filePriorities = 2,
    resumeData = 3,
};

enum class PendingOperationPhase : std::int64_t {
    queued = 0,
    issued = 1,
    awaitingRecheck = 2,
    awaitingResume = 3,
    awaitingEarlierResumeData = 4,
    awaitingRebuildResumeData = 5,
};

enum StorageMoveResultCode : int {
    notMoved = 0,
    relocatedNeedsRecovery = 1,
    completed = 2,
};

struct PendingLibtorrentOperation {
    std::string identifier;
    std::string infoHash;
    PendingOperationKind kind = PendingOperationKind::savePathReset;
    PendingOperationPhase phase = PendingOperationPhase::queued;
    std::uint64_t generation = 0;
    bool requestIssued = false;
    bool callerAbandoned = false;
    bool appCompletionFinished = false;
    bool shouldRemainPausedAfterRecovery = false;
    std::string expectedSavePath;
    std::string actualSavePath;
    std::vector<std::int64_t> requestedFilePriorities;
    LibtorrentWrapper::BooleanCompletion booleanCompletion;
    LibtorrentWrapper::DataCompletion dataCompletion;
    // Set for a request of a batch: its data completion only collects the
    // answer and runs on the session queue; the batch's own completion goes
    // through completionQueue().
    bool collectsOnSessionQueue = false;
    LibtorrentWrapper::StorageMoveCompletion storageMoveCompletion;

    lt::torrent_handle handle;
    // libtorrent 2.0 has no save-path reset: the reset captures resume data
    // first and re-adds the torrent at the new path from it.
    bool awaitingResetResumeData = false;
    // Once the caller has been answered a recovery must still end: a recheck
    // or rebuild that never comes would otherwise block the torrent's queue.
    bool recoveryDeadlineArmed = false;
    // The time-out on the session queue; dropped when the operation ends first.
    std::optional<SerialQueue::DelayedTicket> timeout;

    bool isStorageOperation() const
    {
        return kind == PendingOperationKind::savePathReset || kind == PendingOperationKind::storageMove;
    }
};

using PendingOperationPointer = std::shared_ptr<PendingLibtorrentOperation>;

// Completions never run on the session queue, so they may call back into
// the bridge. One queue for the process keeps every completion ordered and
// outlives every wrapper.
SerialQueue& completionQueue();

// --- identifiers (any thread) --------------------------------------------------
std::string makeOperationIdentifier();
// The path with "." and ".." resolved and trailing separators removed, lexically.
std::string standardizedPath(const std::string& path);

// --- the operation table (LibtorrentWrapperPendingOperations.cpp) ----------------
void registerOperation(WrapperState& state, const PendingOperationPointer& operation, double timeout);
void startQueuedOperations(WrapperState& state, const std::string& infoHash);
void startOperation(WrapperState& state, const PendingOperationPointer& operation);
PendingOperationPointer issuedOperation(
    WrapperState& state, const std::string& infoHash, PendingOperationKind kind, const lt::torrent_handle& handle);
PendingOperationPointer pendingStorageOperation(WrapperState& state, const std::string& infoHash);
PendingOperationPointer pendingStorageOperation(
    WrapperState& state, const std::string& infoHash, const lt::torrent_handle& handle);
void dispatchCompletion(
    const PendingOperationPointer& operation, bool success, std::optional<LibtorrentWrapper::Bytes> data);
void retireOperation(WrapperState& state, const PendingOperationPointer& operation);
void finishOperation(WrapperState& state, const PendingOperationPointer& operation, bool success,
    std::optional<LibtorrentWrapper::Bytes> data = std::nullopt);
void cancelOperation(WrapperState& state, const std::string& identifier);
void failAllPendingOperationsOf(WrapperState& state);
void cancelPendingOperationsOf(WrapperState& state, const std::string& infoHash);
// Rearms the recovery deadline of a storage operation whose caller may
// already have been answered.
void armRecoveryDeadline(WrapperState& state, const PendingOperationPointer& operation);
double storageRecoveryDeadlineSeconds();
void setStorageRecoveryDeadlineSeconds(double seconds);
// User pause/resume during a recovery: the rebuild keeps what the user chose.
void noteUserPausedState(WrapperState& state, const std::string& infoHash, bool paused);
// The same for a torrent already named by its task identifier.
void noteUserPausedStateOfTask(WrapperState& state, const std::string& taskIdentifier, bool paused);

// --- alerts (LibtorrentWrapperOperationAlerts.cpp) -------------------------------
// True when the alert was one of the operation alerts (it may still need the
// part-1 handling, e.g. a file_error_alert).
void handleOperationAlert(WrapperState& state, lt::alert* alert);

// --- recovery (LibtorrentWrapperRecovery.cpp) -------------------------------------
StorageErrorKind storageErrorKindOf(
    WrapperState& state, const lt::torrent_handle& handle, const lt::torrent_status& status);
void restartPeerDiscovery(WrapperState& state, const lt::torrent_handle& handle);
void rememberPeerEndpoint(
    WrapperState& state, const std::string& infoHash, const lt::tcp::endpoint& endpoint, bool capped);
void scheduleStorageRecoveryRebuild(
    WrapperState& state, const PendingOperationPointer& operation, const lt::torrent_handle& handle);
bool rebuildTorrentAfterStorageRecovery(WrapperState& state, const lt::torrent_handle& handle,
    const lt::add_torrent_params& params, const PendingOperationPointer& operation);
// After `delay` seconds: when the running torrent has no peer connected or
// connecting, forgets its peer list and asks for peers again.
void schedulePeerRediscoveryAfterVerification(WrapperState& state, const std::string& infoHash, double delay);
// The same for a torrent started before it has its metadata, which it is to
// fetch from the swarm.
void schedulePeerRediscoveryAfterLinkStart(WrapperState& state, const std::string& infoHash, double delay);
// The save-path reset's stand-in for libtorrent's reset flag: re-adds the torrent
// at the operation's path from the captured parameters and starts a recheck.
void completeSavePathResetFromResumeData(
    WrapperState& state, const PendingOperationPointer& operation, const lt::add_torrent_params& params);
bool clearRecoverableStorageError(WrapperState& state, const std::string& infoHash, bool afterVolumeReconnect);
bool forceRecheckTorrent(WrapperState& state, const std::string& infoHash);
bool retryConnectionForTorrent(WrapperState& state, const std::string& infoHash);

// --- streaming (LibtorrentWrapperStreaming.cpp) -----------------------------------
std::optional<bridge::TorrentStreamFileDescriptor> streamFileDescriptor(
    WrapperState& state, const std::string& infoHash, const std::string& relativePath);
bool prioritizeStreamingRange(
    WrapperState& state, const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length);
std::int64_t contiguousStreamingBytesAvailable(
    WrapperState& state, const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length);
std::vector<bridge::TorrentStreamByteRange> downloadedStreamingRanges(
    WrapperState& state, const std::string& infoHash, std::int64_t fileIndex);
void clearStreamingPriorities(WrapperState& state, const std::string& infoHash);

} // namespace vx::bridge_detail

#pragma once

// Private to src/EngineBridge: the libtorrent side of LibtorrentWrapper.

#include "EngineBridge/LibtorrentSessionProfile.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/StorageErrorKind.h"
#include "EngineBridge/TorrentPreview.h"
#include "EngineBridge/TorrentStatus.h"
#include "Shared/Concurrency/Core/SerialQueue.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/error_code.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/socket.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_status.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx::bridge_detail {

// The record of one alert-backed request (storage move, save-path reset,
// file-priority update, resume-data capture), defined with those operations.
struct PendingLibtorrentOperation;

// Everything LibtorrentWrapper owns besides its queue. The engine members are
// touched only by work items of the session queue, so they need no lock; the
// configuration at the end is read by preview threads too and has its own.
//
// Methods named after handle-level operations (findTorrentByHash,
// taskIdentifierForHandle, statusFromHandle, ...) run only inside bodies on the
// session queue. Bodies call these, never a public synchronous operation of the
// wrapper (that would wait on the queue it runs on).
//
// Alert-notify hook and delayed work hold this object weakly, so it is owned by
// a shared pointer. The wrapper destroys its queue (joining the worker) before
// it lets go of this object, so no work item ever outlives it.
class WrapperState : public std::enable_shared_from_this<WrapperState> {
public:
    WrapperState(SerialQueue& sessionQueue, LibtorrentSessionProfile profile);

    // --- engine state (session queue only) ----------------------------------
    SerialQueue& sessionQueue;
    std::unique_ptr<lt::session> session;
    std::map<std::string, std::shared_ptr<PendingLibtorrentOperation>> pendingOperations; // by operation identifier
    std::set<std::string> cancelledOperationIdentifiers;
    std::set<std::string> pendingStorageRechecks;
    std::set<std::string> pendingStorageRecoveryRebuilds;
    std::set<std::string> storageRecoveryRebuildsWaitingForResumeData;
    // Torrents rechecked once this run after libtorrent found their v1 and v2
    // hashes at odds; a second finding stands.
    std::set<std::string> inconsistentHashRechecks;
    std::uint64_t nextOperationGeneration = 0; // never reset: generations stay unique across restarts
    bool isAlertDrainingSuspendedForTesting = false;
    std::map<std::string, std::vector<lt::tcp::endpoint>> knownPeerEndpoints;
    std::map<std::string, std::vector<std::string>> knownWebSeeds;
    std::map<lt::torrent_handle, std::string> taskIdentifiers;
    // The same registrations by identifier: a lookup of a registered task
    // needs no round trip to libtorrent's thread (a periodic checkpoint looks
    // up every unfinished task).
    std::unordered_map<std::string, lt::torrent_handle> handlesByTaskIdentifier;
    // The last resume data a caller got for a torrent that was paused, kept
    // while nothing can have changed it: a later request of a torrent still
    // paused, with libtorrent saying nothing needs saving and the same time and
    // byte counters, is answered from it instead of asking libtorrent again
    // (a periodic checkpoint asks for every unfinished task). Any other
    // capture of the torrent drops it. Kept as the bytes the caller got and
    // the counters that tell whether the torrent ran since.
    struct PausedCapture {
        std::int64_t activeSeconds = 0;
        std::int64_t finishedSeconds = 0;
        std::int64_t seedingSeconds = 0;
        std::int64_t totalUploaded = 0;
        std::int64_t totalDownloaded = 0;
        LibtorrentWrapper::Bytes encoded;
    };
    std::map<lt::torrent_handle, PausedCapture> pausedCaptures;
    // Keeps the capture `params` (encoded as `encoded`) when it was taken from
    // a paused torrent; drops what was kept otherwise.
    void rememberCapture(const lt::torrent_handle& handle, const lt::add_torrent_params& params,
        const LibtorrentWrapper::Bytes& encoded);
    // The kept capture of `handle` when it still stands for the torrent.
    const PausedCapture* unchangedPausedCapture(const lt::torrent_handle& handle);
    // Statuses of torrents with a kept capture, read in one call for a batch of
    // resume-data requests and dropped at the end of the turn that read them.
    std::map<lt::torrent_handle, lt::torrent_status> pausedCaptureStatuses;
    void readPausedCaptureStatuses(const std::vector<std::shared_ptr<PendingLibtorrentOperation>>& operations);
    // A torrent entering or leaving the session under a task: its identifier,
    // what the bridge recorded of it, and a full status read next time, as
    // the torrent set changed.
    void trackTorrent(const lt::torrent_handle& handle, const std::string& identifier);
    void forgetTorrent(const lt::torrent_handle& handle);
    void forgetIdentifierOf(const lt::torrent_handle& handle, const std::string& identifier);
    bool failNextSessionStartForTesting = false;
    // Adds of a storage-recovery rebuild (new torrent, then rollback) still to
    // fail; set by tests to reach the rollback paths.
    int failingRecoveryRebuildAddsForTesting = 0;

    // Storage failures libtorrent reports only by alert: a failed write puts the
    // torrent in upload mode and a failed read of a deleted file is refused to
    // the peer, both without a torrent error. Kept per torrent: the latest write
    // failure (the cause of upload mode) and the latest other failure.
    struct RecordedStorageFailure {
        lt::error_code error;
        int fileIndex = -1;
    };
    struct RecordedStorageFailures {
        std::optional<RecordedStorageFailure> write;
        std::optional<RecordedStorageFailure> other;
    };
    std::map<lt::torrent_handle, RecordedStorageFailures> storageFailures;

    // Torrents added without their file list (a magnet link, resume data taken
    // before the metadata came): libtorrent would write over same-named items
    // of the save folder once the list arrives, and would read lists given
    // with the link by engine index whatever they were built from. They are
    // held in upload mode, which downloads nothing yet keeps the swarm, and
    // released when the metadata is there: with the given lists put at their
    // files, else renamed off whatever the folder holds by then.
    struct HeldForMetadata {
        std::string savePath;
        std::optional<std::vector<std::int64_t>> filePriorities;
        std::optional<std::vector<std::string>> fileRenames;
        // The names are the bridge's to decide (and report) at release.
        bool decidesFileNames = true;
    };
    std::map<lt::torrent_handle, HeldForMetadata> heldForMetadata;

    // Each torrent's own rate limits as libtorrent holds them. Reading one is a
    // round trip to libtorrent's network thread, two per torrent and poll, so
    // a limit is read once and kept until this wrapper sets it again; nothing
    // else changes a torrent's limits. Entries of torrents gone are dropped by
    // the poll that no longer sees them.
    struct TorrentRateLimitsRead {
        int download = 0;
        int upload = 0;
    };
    mutable std::map<lt::torrent_handle, TorrentRateLimitsRead> rateLimitsRead;
    TorrentRateLimitsRead rateLimitsOf(const lt::torrent_handle& handle) const;
    static HeldForMetadata holdUntilMetadata(lt::add_torrent_params& params);
    void releaseHeldTorrent(const lt::torrent_handle& handle);
    LibtorrentWrapper::FileNamesDecidedHandler fileNamesDecided;
    bool isHeldForMetadata(const lt::torrent_handle& handle) const { return heldForMetadata.count(handle) > 0; }

    // Streaming (LibtorrentWrapperStreaming.cpp): the task identifiers of the
    // torrents with piece deadlines, and the finished pieces of those not yet
    // handed to the handler (shared with the posted delivery on the main queue).
    std::set<std::string> streamingTaskIdentifiers;
    // libtorrent picks a torrent's first few pieces at random, whatever their
    // priority, which would leave a streamed file's first piece for later.
    // While any torrent streams the session picks by priority from the first
    // piece on; this holds the threshold to give back afterwards.
    std::optional<int> pickerThresholdBeforeStreaming;
    void updatePickerForStreaming();
    LibtorrentWrapper::StreamingPiecesFinishedHandler streamingPiecesFinished;
    struct StreamingPieceReports {
        std::mutex lock;
        std::set<std::string> taskIdentifiers;
        bool deliveryPosted = false;
    };
    std::shared_ptr<StreamingPieceReports> streamingPieceReports = std::make_shared<StreamingPieceReports>();
    void reportStreamingPieceFinished(const lt::torrent_handle& handle);

    // Status changes (LibtorrentWrapperStatus.cpp). Requests wait for
    // libtorrent's state update; the torrent set changing (adds, removals,
    // rebuilds, a session start) makes the next answer a full read; torrents
    // whose bridge-computed fields changed are read on their own.
    std::vector<LibtorrentWrapper::StatusChangesCompletion> statusChangeRequests;
    bool statusesNeedFullRead = true;
    std::set<lt::torrent_handle> statusesChangedByBridge;
    void requestStatusChanges(LibtorrentWrapper::StatusChangesCompletion completion);
    // Answers every waiting request from libtorrent's update, or with a full
    // read without one.
    void answerStatusChangeRequests(const std::vector<lt::torrent_status>* updated);

    // --- session (LibtorrentWrapperSession.cpp) -------------------------------
    bool startSession();
    void stopSession();
    void installAlertNotifyHook();

    // --- alerts and alert-backed requests (LibtorrentWrapperAlerts.cpp,
    //     LibtorrentWrapperOperations.cpp) ------------------------------------
    void drainAlerts();
    void handleAlert(lt::alert* alert);
    void recordStorageFailure(const lt::file_error_alert& alert);
    // Clears the torrent's error and upload mode and forgets the failures
    // recorded for it: once cleared they explain nothing any more.
    void clearStorageError(const lt::torrent_handle& handle);
    // The error a status reports: the torrent's own error when it names a
    // storage condition, else a recorded failure that still applies.
    std::pair<lt::error_code, int> effectiveStorageError(
        const lt::torrent_handle& handle, const lt::torrent_status& status) const;
    void failAllPendingOperations();
    void cancelPendingOperationsForInfoHash(const std::string& infoHash);

    // --- adding and lookups (LibtorrentWrapperAdding.cpp) ---------------------
    enum class AddSource { file, magnet };
    std::optional<std::string> addTorrent(AddSource source, const std::string& location, const std::string& savePath,
        const std::optional<std::vector<std::int64_t>>& filePriorities,
        const std::optional<std::vector<std::string>>& fileRenames, int* addedTrackerCount,
        bool holdsForMetadata = false);
    std::optional<std::string> addTorrentWithResumeData(const LibtorrentWrapper::Bytes& resumeData,
        const std::optional<std::string>& savePath, const std::string& taskID);
    // libtorrent's parameters from resume data (any thread: touches no session);
    // none, logged, when the data cannot be read.
    static std::optional<lt::add_torrent_params> parseResumeData(const LibtorrentWrapper::Bytes& resumeData);
    // The lists are those of LibtorrentWrapper::ResumeDataAddition.
    std::optional<std::string> addParsedResumeData(lt::add_torrent_params params,
        const std::optional<std::string>& savePath, const std::string& taskID,
        const std::optional<std::vector<std::int64_t>>& filePriorities = std::nullopt,
        const std::optional<std::vector<std::string>>& fileRenames = std::nullopt);
    lt::torrent_handle findTorrentByHash(const std::string& infoHash) const;
    std::optional<std::string> registeredTaskIdentifierForHandle(const lt::torrent_handle& handle) const;
    std::string taskIdentifierForHandle(const lt::torrent_handle& handle) const;
    std::string canonicalInfoHash(const std::string& infoHash) const;
    void rememberWebSeedURLs(const std::vector<std::string>& urls, const std::string& infoHash);

    // --- removing (LibtorrentWrapperRemoving.cpp) -----------------------------
    bool removeTorrent(const std::string& infoHash, bool deleteFiles);
    std::vector<std::string> downloadFilePathsForTorrent(const std::string& infoHash) const;

    // --- status (LibtorrentWrapperStatus.cpp) ---------------------------------
    std::vector<TorrentStatus> getAllTorrentStatus() const;
    std::optional<TorrentStatus> getTorrentStatus(const std::string& infoHash) const;
    std::optional<TorrentStatus> statusFromHandle(const lt::torrent_handle& handle, bool includesFileDetails) const;
    std::optional<TorrentStatus> statusFromLibtorrentStatus(
        const lt::torrent_handle& handle, const lt::torrent_status& st, bool includesFileDetails) const;
    std::vector<TorrentPreviewFile> filesFromHandle(const lt::torrent_handle& handle) const;
    std::vector<std::int64_t> filePriorities(const std::string& infoHash) const;

    // --- control (LibtorrentWrapperControl.cpp) -------------------------------
    void pauseTorrent(const std::string& infoHash);
    void resumeTorrent(const std::string& infoHash);
    void resumeTorrentUntilChecked(const std::string& infoHash);
    // The same on a handle already found; `infoHash` names it in the log.
    void pauseHandle(const lt::torrent_handle& handle, const std::string& infoHash);
    void resumeHandle(const lt::torrent_handle& handle, const std::string& infoHash);
    void resumeHandleUntilChecked(const lt::torrent_handle& handle, const std::string& infoHash);
    void controlTorrents(const std::vector<LibtorrentWrapper::ControlRequest>& requests);
    void setSequentialDownload(bool enabled, const std::string& infoHash);
    bool setTorrentRateLimit(const std::string& infoHash, std::int64_t bytesPerSecond, bool download);
    void setGlobalRateLimit(std::int64_t bytesPerSecond, bool download);
    std::int64_t globalRateLimit(bool download) const;

    // --- configuration (any thread) -------------------------------------------
    struct Configuration {
        LibtorrentSessionProfile profile;
        std::string userAgent;
        LibtorrentWrapper::MainQueueExecutor mainQueueExecutor;
    };
    void setProfile(LibtorrentSessionProfile profile);
    void setMainQueueExecutor(LibtorrentWrapper::MainQueueExecutor executor);
    // A snapshot; computes the user agent on first use after a profile change.
    Configuration configuration() const;

private:
    mutable std::mutex configMutex_;
    LibtorrentSessionProfile profile_;
    mutable std::optional<std::string> userAgent_;
    LibtorrentWrapper::MainQueueExecutor mainQueueExecutor_;
};

// --- helpers shared by the bridge's files (SessionSettings.cpp, InfoHashText.cpp,
//     StorageErrorClassification.cpp, LibtorrentWrapperPreviews.cpp) ------------

lt::settings_pack makeSessionSettings(const LibtorrentSessionProfile& profile);
lt::settings_pack makePreviewSessionSettings(const LibtorrentSessionProfile& profile);
// Session parameters with the user agent, libtorrent's default extensions (peer
// exchange among them) and the memory-mapped disk back end.
lt::session_params makeSessionParams(lt::settings_pack pack, const std::string& userAgent);
void addDefaultDHTRouters(lt::session& session, const LibtorrentSessionProfile& profile);
// Appends the profile's default trackers the torrent may take; returns how many.
int appendDefaultTrackers(lt::add_torrent_params& params, const std::vector<std::string>& defaultTrackerURLs);

// The add parameters of a magnet link as the bridge takes them (see
// MagnetLinkPolicy.h): a link whose topics cannot name a torrent throws
// std::invalid_argument with the reason before libtorrent reads it; trackers,
// peers and DHT nodes lose their duplicates, never-peer addresses (peers and
// nodes also privileged ports) and everything beyond the limits, with one log
// line for the addresses and one for the rest. libtorrent's own parse failures
// throw as libtorrent throws them.
lt::add_torrent_params parseMagnetLink(const std::string& link);

// The same limits on the trackers of a torrent from a file or resume data:
// the file keeps its tiers, only the first kMagnetLinkTrackerLimit distinct
// trackers that may be contacted are announced to.
void limitTrackers(lt::add_torrent_params& params);

std::string toHex(const char* bytes, std::size_t size);
// The native identifier: the v1 hash, or the first 20 bytes of the v2 hash when
// the torrent has one, as 40 lower-case hexadecimal digits.
std::string nativeIdentifier(const lt::info_hash_t& hashes);
// Every 40-digit form (v1, then truncated v2).
std::vector<std::string> fortyDigitInfoHashes(const lt::info_hash_t& hashes);
// Byte-for-byte equal to the v1 form, the truncated v2 form or the 64-digit v2 form.
bool matchesInfoHash(const std::string& text, const lt::info_hash_t& hashes);

StorageErrorKind classifyStorageError(const lt::error_code& error);

// Builds a preview from metadata and, for a swarm preview, the torrent's status.
std::optional<TorrentPreview> buildTorrentPreview(
    const std::shared_ptr<const lt::torrent_info>& metadata, const lt::torrent_status* status);

} // namespace vx::bridge_detail

#pragma once

#include "EngineBridge/LibtorrentSessionProfile.h"
#include "EngineBridge/TorrentPreview.h"
#include "EngineBridge/TorrentStatus.h"
#include "EngineBridge/TorrentStreamValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class SerialQueue;

namespace bridge_detail {
    class WrapperState;
    struct PendingLibtorrentOperation;
}

// The one object of the process that talks to libtorrent. It owns the single
// session, keeps the bookkeeping the session does not keep (the task identifier
// of every torrent, remembered web seeds, ...), and runs every engine operation
// on its serial session queue "com.vendrel.session".
//
// Calling convention:
// - Operations that read or change the session run their body on the session
//   queue and wait for it; call them from any thread except that queue (doing
//   so throws SerialQueueDeadlock instead of hanging).
// - libtorrent failures never escape: they are logged to the bridge log with
//   libtorrent's message and the operation returns its empty result (nullopt,
//   false, an empty list). Without a session the same empty result comes back.
// - Torrents are named by task identifiers: lower-case hexadecimal info-hash
//   strings. Operations taking an `infoHash` accept the task identifier or any
//   other form that names the torrent (40-digit v1, 40-digit truncated v2,
//   64-digit v2).
// - File priority and rename lists are indexed by libtorrent's file index, one
//   entry per file of the metadata, pad files included (see TorrentPreviewFile).
//
// No libtorrent type appears here; everything crosses as std values.
class LibtorrentWrapper {
public:
    using Bytes = std::vector<char>;
    using PreviewCompletion = std::function<void(std::optional<TorrentPreview>)>;
    // Runs a function on the application's main thread, asynchronously.
    using MainQueueExecutor = std::function<void(std::function<void()>)>;
    // Completions of the requests libtorrent answers later. Each runs exactly
    // once, never on the session queue (so it may call back into the wrapper).
    using BooleanCompletion = std::function<void(bool success)>;
    using DataCompletion = std::function<void(std::optional<Bytes> resumeData)>;
    // code: 0 not moved, 1 moved to `actualSavePath` but not recovered, 2 completed.
    using StorageMoveCompletion = std::function<void(int code, std::optional<std::string> actualSavePath)>;

    // The process-wide instance, created on first use with the profile the
    // process environment selects (LibtorrentSessionProfile::fromProcessEnvironment).
    static LibtorrentWrapper& shared();

    // A separate instance (tests); the application uses shared().
    explicit LibtorrentWrapper(LibtorrentSessionProfile profile = LibtorrentSessionProfile::fromProcessEnvironment());
    ~LibtorrentWrapper(); // stops a running session first
    LibtorrentWrapper(const LibtorrentWrapper&) = delete;
    LibtorrentWrapper& operator=(const LibtorrentWrapper&) = delete;

    // Configuration. A new profile applies to the next session start and to
    // previews started afterwards. The executor receives the completions of the
    // swarm and magnet previews; without one they run on the preview's thread.
    void setSessionProfile(LibtorrentSessionProfile profile);
    LibtorrentSessionProfile sessionProfile() const;
    void setMainQueueExecutor(MainQueueExecutor executor);

    // --- Session ---------------------------------------------------------
    // True when a session runs afterwards. A start that fails leaves no
    // session behind, so the next call really starts one.
    bool startSession();
    // Tears the session and all bookkeeping down; pending alert-backed requests
    // are answered with failure. Torrents are not removed, no resume data saved.
    void stopSession();
    // libtorrent's version ("2.0.8.0"); any thread, no session needed.
    static std::string getVersion();
    // The user agent the session and previews send; computed once per profile.
    std::string userAgent() const;

    // --- Adding (all added paused, not auto-managed; duplicates fail) -----
    // Returns the task identifier, or nullopt. `addedTrackerCount` receives how
    // many default trackers were appended (0 without a session or when the
    // source could not be read). Every non-empty rename must be a relative
    // path inside the save folder (isSafeFileRenameTarget); one that is not
    // fails the add. A magnet link is checked before libtorrent reads it, and
    // only part of its trackers, peers and DHT nodes is kept; of a torrent
    // file's trackers the first 200 are announced to (MagnetLinkPolicy.h). The
    // same holds for the previews. A magnet link has no file list, so lists
    // given with it are held, and nothing is downloaded, until the list
    // arrives; then a list with one value per engine file is taken by index,
    // and one with a value per file that is no pad file (the lists the task
    // layer keeps) is spread over those files.
    std::optional<std::string> addTorrentFromFile(const std::string& torrentFilePath, const std::string& savePath,
        const std::optional<std::vector<std::int64_t>>& filePriorities = std::nullopt,
        const std::optional<std::vector<std::string>>& fileRenames = std::nullopt, int* addedTrackerCount = nullptr);
    std::optional<std::string> addTorrentFromMagnet(const std::string& magnetLink, const std::string& savePath,
        const std::optional<std::vector<std::int64_t>>& filePriorities = std::nullopt,
        const std::optional<std::vector<std::string>>& fileRenames = std::nullopt, int* addedTrackerCount = nullptr);
    // A magnet link confirmed before its file list was known. Nothing is
    // downloaded until the list arrives; then every file whose path is taken
    // in the save folder (the first free "name (n)", the rule of
    // FileRenamePolicy.h) is renamed, so the folder's items stay as they are,
    // and the names decided are reported (setFileNamesDecidedHandler).
    // Restores of a task whose names were decided use addTorrentFromMagnet
    // with them: their own files are there.
    std::optional<std::string> addMagnetKeepingSaveFolderItems(
        const std::string& magnetLink, const std::string& savePath, int* addedTrackerCount = nullptr);
    // Told the renames decided for a torrent held by the call above (or added
    // from resume data taken before its metadata came), once its file list
    // arrived and before it downloads anything: one text per file that is no
    // pad file, in file order, "" for a file that keeps its path. Runs on the
    // session queue, so it must hand its work elsewhere and never call the
    // wrapper. An empty handler reports nothing.
    using FileNamesDecidedHandler
        = std::function<void(const std::string& taskIdentifier, const std::vector<std::string>& renames)>;
    void setFileNamesDecidedHandler(FileNamesDecidedHandler handler);
    // `resumeData` is libtorrent's bencoded resume file (metadata included;
    // resume data taken before the metadata came is held like the call above). A
    // non-empty `savePath` replaces the stored one. The caller's `taskID` is
    // kept (lower-cased) when it names the torrent, else the native identifier.
    std::optional<std::string> addTorrentWithResumeData(
        const Bytes& resumeData, const std::optional<std::string>& savePath, const std::string& taskID);
    // Many torrents from their resume data in one pass of the session queue
    // (a start-up over thousands of stored tasks would otherwise wait for the
    // queue once per task). One outcome per entry, in order: the entries are
    // added as addTorrentWithResumeData adds them until one whose data names
    // another torrent than its `taskID` (or that has no `taskID`). That one
    // and every entry after it are `deferred`, not added, so the caller can
    // deal with it alone and offer the rest again; the adds then happen in the
    // order they would have one by one.
    //
    // An entry's file lists (as addTorrentFromMagnet takes them) are for resume
    // data taken before the metadata came: its torrent is held with them, as
    // the link was, and names given there are not decided again. Resume data
    // with metadata carries its own lists, so they are not looked at then.
    struct ResumeDataAddition {
        Bytes resumeData;
        std::optional<std::string> savePath;
        std::string taskID;
        std::optional<std::vector<std::int64_t>> filePriorities = std::nullopt;
        std::optional<std::vector<std::string>> fileRenames = std::nullopt;
    };
    struct ResumeDataAddOutcome {
        std::optional<std::string> identifier; // the task identifier when added
        bool deferred = false;
    };
    std::vector<ResumeDataAddOutcome> addTorrentsWithResumeData(const std::vector<ResumeDataAddition>& additions);

    // --- Removing and file paths ------------------------------------------
    // True when the torrent is gone from the bridge's view (also when nothing
    // matched). False when libtorrent failed, or when files were to be deleted
    // but no session runs to delete them. libtorrent deletes files after the
    // call returns.
    bool removeTorrent(const std::string& infoHash, bool deleteFiles);
    // Absolute paths of the payload files (pad files left out, renames
    // applied), whatever their priority; empty when nothing can be said.
    std::vector<std::string> downloadFilePathsForTorrent(const std::string& infoHash);

    // --- Status --------------------------------------------------------------
    // One status per torrent, in the session's order, without file details.
    std::vector<TorrentStatus> getAllTorrentStatus();
    // With file details; nullopt without a session or a matching torrent.
    std::optional<TorrentStatus> getTorrentStatus(const std::string& infoHash);
    // What changed since the previous answer: libtorrent reports only the
    // torrents it updated (post_torrent_updates), and the bridge adds those
    // whose status it computes from its own records (rate limits, storage
    // failures, metadata holds) and that changed. After a session start, or
    // once torrents were added, removed or rebuilt, an answer holds every
    // torrent (`isComplete`) in the session's order, as getAllTorrentStatus.
    // One caller reads the changes; requests made before an answer share it.
    // The completion runs once, on the session queue (or the caller's thread
    // without a session): it must hand the answer on and never call the
    // wrapper.
    struct TorrentStatusChanges {
        bool isComplete = false;
        std::vector<TorrentStatus> statuses; // without file details
    };
    using StatusChangesCompletion = std::function<void(TorrentStatusChanges)>;
    void requestTorrentStatusChanges(StatusChangesCompletion completion);
    // The current priority of every file by file index, pad files included, so
    // a caller can hand back a full list that leaves some files as they are.
    // Empty without a session, a matching torrent or its metadata.
    std::vector<std::int64_t> filePrioritiesForTorrent(const std::string& infoHash);

    // --- Previews (never touch the session or its queue) ------------------
    // Reads a `.torrent` file on the caller's thread.
    std::optional<TorrentPreview> previewTorrentAtFilePath(const std::string& torrentFilePath) const;
    // Run a temporary session of their own on a background thread for up to
    // `timeout` seconds and return at once. The completion runs exactly once,
    // through the main-queue executor, with nullopt on failure (and, for a
    // magnet link, when no metadata arrived in time).
    void previewTorrentSwarmAtFilePath(
        const std::string& torrentFilePath, double timeout, PreviewCompletion completion);
    void previewMagnetLink(const std::string& magnetLink, double timeout, PreviewCompletion completion);

    // --- Control and rate limits --------------------------------------------
    void pauseTorrent(const std::string& infoHash);
    void resumeTorrent(const std::string& infoHash);
    // Lets a paused torrent finish its file check and stops it again as soon as
    // the check ends (libtorrent's stop_when_ready), so a torrent paused by
    // decision is never left downloading. Only a torrent that is still checking
    // is touched: one whose check has ended stays as it is.
    void resumeTorrentUntilChecked(const std::string& infoHash);
    // Many of the three calls above in one pass of the session queue, each
    // with the effect of its single call.
    enum class ControlAction { pause, resume, resumeUntilChecked };
    struct ControlRequest {
        std::string infoHash;
        ControlAction action = ControlAction::pause;
    };
    void controlTorrents(const std::vector<ControlRequest>& requests);
    void setSequentialDownloadForTorrent(bool enabled, const std::string& infoHash);
    // 0 or less = unlimited; larger values are clamped to the int range.
    // False when no torrent matches.
    bool setTorrentDownloadRateLimit(const std::string& infoHash, std::int64_t bytesPerSecond);
    bool setTorrentUploadRateLimit(const std::string& infoHash, std::int64_t bytesPerSecond);
    // 0 = unlimited; clamped into 0...2147483647. Lost when no session runs.
    // libtorrent exempts peers on local networks from these by default.
    void setGlobalDownloadRateLimit(std::int64_t bytesPerSecond);
    void setGlobalUploadRateLimit(std::int64_t bytesPerSecond);
    std::int64_t globalDownloadRateLimit(); // 0 without a session
    std::int64_t globalUploadRateLimit();

    // --- Requests answered later (any thread; return the operation identifier at once)
    // Per torrent at most one reset, move or file-priority update runs at a
    // time, and one resume-data capture, which also waits for a running move
    // or reset. The time-out (seconds) answers the caller with failure; the
    // torrent's queue stays blocked until libtorrent has answered.
    //
    // Points the torrent at `savePath` without moving anything and rechecks
    // there; success is reported once the torrent stands at the new path, the
    // recheck and rebuild go on afterwards.
    std::string resetTorrentSavePathForRecheck(
        const std::string& infoHash, const std::string& savePath, double timeout, BooleanCompletion completion);
    // Moves the payload; fails (code 0) when a file already exists at the target.
    // An unfinished torrent is rechecked and rebuilt at the target before code 2.
    std::string moveTorrentToSavePath(
        const std::string& infoHash, const std::string& savePath, double timeout, StorageMoveCompletion completion);
    // One priority per file (0...7, clamped). Without metadata a non-empty list
    // is kept by libtorrent until the metadata arrives and succeeds at once.
    std::string setFilePrioritiesForTorrent(const std::string& infoHash,
        const std::vector<std::int64_t>& filePriorities, double timeout, BooleanCompletion completion);
    // libtorrent's bencoded resume file with the metadata, as
    // addTorrentWithResumeData takes it.
    std::string getResumeData(const std::string& infoHash, double timeout, DataCompletion completion);
    using DataListCompletion = std::function<void(std::vector<std::optional<Bytes>> resumeData)>;
    // getResumeData for several torrents in one turn of the bridge queue, the
    // kept captures of paused ones checked with one status read: answers once,
    // when every torrent has its answer, in the order asked. Returns one
    // operation identifier per torrent (for cancelOperation).
    std::vector<std::string> getResumeDataForTorrents(
        const std::vector<std::string>& infoHashes, double timeout, DataListCompletion completion);
    // Answers a waiting request with failure at once. An identifier not yet
    // registered is remembered for 5 s.
    void cancelOperation(const std::string& operationIdentifier);

    // --- Storage errors, recheck, retry -----------------------------------------
    bool clearRecoverableStorageErrorForTorrent(const std::string& infoHash);
    // Also clears "volume unavailable" and I/O errors.
    bool clearStorageErrorAfterVolumeReconnectForTorrent(const std::string& infoHash);
    bool forceRecheckTorrent(const std::string& infoHash);
    bool retryConnectionForTorrent(const std::string& infoHash);

    // --- Streaming ------------------------------------------------------------------
    std::optional<bridge::TorrentStreamFileDescriptor> streamFileDescriptorForTorrent(
        const std::string& infoHash, const std::string& relativePath);
    // Gives the pieces under the range priority 7 (the first) or 6 and
    // deadlines 0, 500, 1000 ... ms (capped at 60 s), in piece order.
    bool prioritizeStreamingRangeForTorrent(
        const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length);
    // Verified bytes from `offset` on, up to `length`.
    std::int64_t contiguousStreamingBytesAvailableForTorrent(
        const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length);
    // Verified ranges of the file, sorted, merged, as file offsets.
    std::vector<bridge::TorrentStreamByteRange> downloadedStreamingRangesForTorrent(
        const std::string& infoHash, std::int64_t fileIndex);
    // Removes the torrent's piece deadlines and puts every piece back to the
    // highest priority of the files it holds (libtorrent's own rule), so pieces
    // of deselected files go back to 0.
    void clearStreamingPrioritiesForTorrent(const std::string& infoHash);
    // Told which torrents with streaming deadlines (from the first
    // prioritizeStreamingRangeForTorrent until their clear) had pieces pass
    // their hash check: the task identifiers reported since the last call,
    // batched until the call runs. Runs through the main-queue executor, or on
    // the session queue without one (then it must not call the wrapper). An
    // empty handler reports nothing.
    using StreamingPiecesFinishedHandler = std::function<void(std::vector<std::string> taskIdentifiers)>;
    void setStreamingPiecesFinishedHandler(StreamingPiecesFinishedHandler handler);

    // --- Test hooks ------------------------------------------------------------
    // While set, alert notifications start no drain; stopSession clears it.
    void setAlertDrainingSuspendedForTesting(bool suspended);
    // Makes the next startSession fail after libtorrent created the session.
    void failNextSessionStartForTesting();
    // Drains now, also while draining is suspended.
    void drainAlertsForTesting();
    // How long a storage recovery may go on after its caller was answered
    // (process-wide; 600 s unless a test shortens it).
    static void setStorageRecoveryDeadlineForTesting(double seconds);

private:
    // Tests reach the libtorrent state through this (defined by the tests).
    friend struct LibtorrentWrapperTestAccess;

    std::string enqueueOperation(std::shared_ptr<bridge_detail::PendingLibtorrentOperation> operation, double timeout);

    std::shared_ptr<bridge_detail::WrapperState> state_;
    std::unique_ptr<SerialQueue> sessionQueue_;
};

} // namespace vx

/*
 * Keeps a table of requests made to libtorrent and gives each caller one answer. registerOperation
 * stores a record and arms its time-out, startQueuedOperations chooses what may run for a torrent,
 * and startOperation makes the libtorrent call. finishOperation drops the record, answers the
 * caller and queues another pass for the same torrent. retireOperation answers the caller early,
 * yet keeps a record whose request libtorrent already has, so the torrent's queue stays blocked
 * until that request ends. The tables in WrapperState have no lock here; time-outs and follow-up
 * passes run on its session queue.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/Private/PendingOperations.h"

#include <libtorrent/bencode.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <random>
#include <utility>

namespace vx::bridge_detail {

namespace {

    // Ten minutes, in seconds. The value is read when a deadline is armed, so a change leaves
    // deadlines already running as they are.
    std::atomic<double> gStorageRecoveryDeadlineSeconds { 600.0 };

    std::chrono::steady_clock::duration seconds(double value)
    {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
    }

    std::string describe(const PendingLibtorrentOperation& operation)
    {
        return "infoHash=" + operation.infoHash + " kind=" + std::to_string(static_cast<long>(operation.kind))
            + " generation=" + std::to_string(operation.generation);
    }

    // Compares the pointer as well as the identifier, so a record whose place was taken by another
    // under the same identifier counts as gone. Delayed blocks use this to tell whether their
    // operation is still open.
    bool isRegistered(const WrapperState& state, const PendingOperationPointer& operation)
    {
        const auto found = state.pendingOperations.find(operation->identifier);
        return found != state.pendingOperations.end() && found->second == operation;
    }

    // The hash must be in the canonical form registerOperation stores, as the comparison is exact.
    // The result holds its own pointers, so callers may finish operations while walking it.
    std::vector<PendingOperationPointer> operationsOf(const WrapperState& state, const std::string& infoHash)
    {
        std::vector<PendingOperationPointer> found;
        for (const auto& [identifier, operation] : state.pendingOperations) {
            if (operation->infoHash == infoHash)
                found.push_back(operation);
        }
        // The table is keyed by identifier, which says nothing about age. Sorting by generation
        // gives registration order, which makes the per-torrent queue first come, first served.
        std::sort(
            found.begin(), found.end(), [](const auto& a, const auto& b) { return a->generation < b->generation; });
        return found;
    }

    // Clamps before narrowing to eight bits: -3 becomes 0 and 300 becomes 7. Without the clamp,
    // 300 would wrap to 44.
    lt::download_priority_t clampedPriority(std::int64_t value)
    {
        return lt::download_priority_t(static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 7)));
    }

} // namespace

SerialQueue& completionQueue()
{
    // Allocated once and not deleted, so no destructor runs at process exit while completions may
    // still be using the queue.
    static SerialQueue* const queue = new SerialQueue("com.vendrel.session.completions");
    return *queue;
}

std::string makeOperationIdentifier()
{
    // The generator's state changes with each draw, so both halves are drawn under the lock;
    // identifiers may be requested from several threads.
    static std::mutex mutex;
    static std::mt19937_64 generator { std::random_device {}()
        ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) };
    std::uint64_t high;
    std::uint64_t low;
    {
        std::lock_guard lock(mutex);
        high = generator();
        low = generator();
    }
    // A version-4 UUID in its usual upper-case text form.
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // Sets the top two bits to binary 10, the UUID variant, so the fourth group starts with 8, 9,
    // A or B.
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    // 32 hex digits, four hyphens and the terminating null make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
        static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
        static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

// Works on the text alone: the disk is not consulted and symbolic links are not resolved.
// "/a/./b/../c/" becomes "/a/c", and a relative path stays relative.
std::string standardizedPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    // Normalizing keeps a trailing slash, which would make two spellings of one folder compare as
    // different. The size test leaves the root "/" intact.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

double storageRecoveryDeadlineSeconds()
{
    return gStorageRecoveryDeadlineSeconds.load();
}

void setStorageRecoveryDeadlineSeconds(double value)
{
    gStorageRecoveryDeadlineSeconds.store(value);
}

// --- registration -----------------------------------------------------------------------

void registerOperation(WrapperState& state, const PendingOperationPointer& operation, double timeout)
{
    // Later lookups compare hashes as plain strings, so the canonical form has to be in place
    // before the record enters the table.
    operation->infoHash = state.canonicalInfoHash(operation->infoHash);
    operation->generation = ++state.nextOperationGeneration;
    operation->phase = PendingOperationPhase::queued;
    // Stored before the check for an early cancel, because finishOperation ignores a record that
    // is not in the table and the caller would get no answer.
    state.pendingOperations[operation->identifier] = operation;

    // cancelOperation may have run first and left the identifier here. Erasing it uses up that
    // cancel, and the caller is answered with a failure before any request is made.
    if (state.cancelledOperationIdentifiers.erase(operation->identifier) > 0) {
        bridgeLog(BridgeLogLevel::Info, "Cancelled operation before it was registered " + describe(*operation));
        finishOperation(state, operation, false);
        return;
    }

    // A zero or negative time-out becomes one millisecond.
    timeout = std::max(timeout, 0.001);
    // Weak pointers keep the waiting block from extending the life of the state or the operation;
    // if either is gone, the block does nothing.
    std::weak_ptr<WrapperState> weakState = state.weak_from_this();
    std::weak_ptr<PendingLibtorrentOperation> weakOperation = operation;
    operation->timeout = state.sessionQueue.asyncAfter(seconds(timeout), [weakState, weakOperation] {
        const auto self = weakState.lock();
        const auto record = weakOperation.lock();
        if (!self || !record || !isRegistered(*self, record) || record->appCompletionFinished)
            return;
        // Indexed by the numeric value of the kind, so the order must follow PendingOperationKind,
        // and a new kind needs an entry here.
        static const char* const messages[] = {
            "Timed out waiting for save path reset infoHash=",
            "Timed out waiting for storage move infoHash=",
            "Timed out waiting for file priority update infoHash=",
            "Timed out while waiting for resume data infoHash=",
        };
        bridgeLog(BridgeLogLevel::Default,
            messages[static_cast<int>(record->kind)] + record->infoHash
                + " generation=" + std::to_string(record->generation));
        // Retires rather than finishes: if libtorrent already has the request, the record must
        // stay to receive its answer.
        retireOperation(*self, record);
    });
    // Must follow the arming of the time-out. An operation can finish inside this call, and
    // finishOperation can cancel only a timer already stored in the record.
    startQueuedOperations(state, operation->infoHash);
}

// --- the per-torrent queue ----------------------------------------------------------------

void startQueuedOperations(WrapperState& state, const std::string& infoHash)
{
    const auto operations = operationsOf(state, infoHash);
    const auto isResumeData = [](const auto& op) { return op->kind == PendingOperationKind::resumeData; };

    // One storage or priority request runs at a time per torrent; resume data is left out and
    // judged below. Say a move, a resume-data request and a priority update are registered in that
    // order. The move starts and both others wait. Once it finishes, the next pass starts the
    // priorities and then the resume data, side by side.
    const bool requestInFlight = std::any_of(
        operations.begin(), operations.end(), [&](const auto& op) { return op->requestIssued && !isResumeData(op); });
    if (!requestInFlight) {
        const auto next = std::find_if(operations.begin(), operations.end(),
            [&](const auto& op) { return !op->requestIssued && !isResumeData(op); });
        // Only one is started per pass. If it ends at once, finishOperation queues a further pass,
        // which reaches the one after it.
        if (next != operations.end())
            startOperation(state, *next);
    }

    // Looked at again: the request just started may be a storage request.
    const auto now = operationsOf(state, infoHash);
    const bool resumeDataInFlight
        = std::any_of(now.begin(), now.end(), [&](const auto& op) { return op->requestIssued && isResumeData(op); });
    const bool storageInFlight = std::any_of(
        now.begin(), now.end(), [](const auto& op) { return op->requestIssued && op->isStorageOperation(); });
    // Resume data waits for storage work, during which the save path may change, and for an
    // earlier resume-data request. A priority update does not hold it back.
    if (resumeDataInFlight || storageInFlight)
        return;
    const auto next
        = std::find_if(now.begin(), now.end(), [&](const auto& op) { return !op->requestIssued && isResumeData(op); });
    if (next != now.end())
        startOperation(state, *next);
}

void startOperation(WrapperState& state, const PendingOperationPointer& operation)
{
    // The lists in startQueuedOperations are snapshots, so an operation may have been finished or
    // issued since it was picked.
    if (!isRegistered(state, operation) || operation->requestIssued || operation->appCompletionFinished)
        return;
    if (!state.session) {
        finishOperation(state, operation, false);
        return;
    }
    // Calls on a torrent handle can throw, for instance when the torrent disappears after the
    // validity check. The handler turns that into a failed operation, so the caller is still
    // answered and the queue moves on.
    try {
        const lt::torrent_handle handle = state.findTorrentByHash(operation->infoHash);
        if (!handle.is_valid()) {
            bridgeLog(BridgeLogLevel::Default,
                "Queued operation skipped because torrent was not found " + describe(*operation));
            finishOperation(state, operation, false);
            return;
        }
        // Run just before the libtorrent call. The stored handle lets issuedOperation match an
        // answer to this very torrent, and requestIssued makes other requests wait.
        const auto markIssued = [&] {
            operation->handle = handle;
            operation->phase = PendingOperationPhase::issued;
            operation->requestIssued = true;
        };
        switch (operation->kind) {
        case PendingOperationKind::savePathReset: {
            if (operation->expectedSavePath.empty()) {
                bridgeLog(BridgeLogLevel::Default,
                    "Save path reset skipped because the new path is empty infoHash=" + operation->infoHash);
                finishOperation(state, operation, false);
                return;
            }
            const lt::torrent_status status = handle.status(lt::status_flags_t::all());
            const StorageErrorKind kind = storageErrorKindOf(state, handle, status);
            // Re-pointing storage is meant only for errors that storageErrorKindOf classes as
            // recoverable; for others the torrent is left untouched.
            if (!isRecoverable(kind)) {
                bridgeLog(BridgeLogLevel::Default,
                    "Save path reset refused for non-recoverable storage error infoHash=" + operation->infoHash
                        + " errorCode=" + std::to_string(status.errc.value()) + " error=" + status.errc.message());
                finishOperation(state, operation, false);
                return;
            }
            // Read before the request is issued. From then on noteUserPausedStateOfTask may
            // overwrite it, so a pause or resume during the recovery wins over this first reading.
            operation->shouldRemainPausedAfterRecovery = static_cast<bool>(status.flags & lt::torrent_flags::paused);
            markIssued();
            // libtorrent 2.0 cannot re-point storage without moving it: capture
            // what the torrent knows, then re-add it at the new path from that.
            operation->awaitingResetResumeData = true;
            // Drops the capture kept for this handle, so a later resume-data request cannot be
            // served from that entry.
            state.pausedCaptures.erase(handle);
            // Including the info dictionary makes the data enough to add the torrent again without
            // its metadata file. The flush writes cached blocks to disk before the state is
            // captured.
            handle.save_resume_data(lt::torrent_handle::save_info_dict | lt::torrent_handle::flush_disk_cache);
            break;
        }
        case PendingOperationKind::storageMove: {
            if (operation->expectedSavePath.empty()) {
                bridgeLog(BridgeLogLevel::Default,
                    "Storage move skipped because the new path is empty infoHash=" + operation->infoHash);
                finishOperation(state, operation, false);
                return;
            }
            const lt::torrent_status status = handle.status(lt::status_flags_t::all());
            operation->shouldRemainPausedAfterRecovery = static_cast<bool>(status.flags & lt::torrent_flags::paused);
            markIssued();
            // Fails instead of overwriting when files already exist at the target. The call
            // returns at once; the outcome arrives later as an alert.
            handle.move_storage(operation->expectedSavePath, lt::move_flags_t::fail_if_exist);
            break;
        }
        case PendingOperationKind::filePriorities: {
            std::vector<lt::download_priority_t> priorities;
            priorities.reserve(operation->requestedFilePriorities.size());
            for (const std::int64_t value : operation->requestedFilePriorities)
                priorities.push_back(clampedPriority(value));
            const auto metadata = handle.torrent_file();
            const bool hasMetadata = metadata && metadata->is_valid();
            // With metadata present the list needs one value per file: two values for a three-file
            // torrent are refused, and no priority changes.
            if (hasMetadata && static_cast<int>(priorities.size()) != metadata->num_files()) {
                bridgeLog(BridgeLogLevel::Default,
                    "File priority update skipped because priority count is invalid infoHash=" + operation->infoHash
                        + " count=" + std::to_string(priorities.size())
                        + " expected=" + std::to_string(metadata->num_files()));
                finishOperation(state, operation, false);
                return;
            }
            // Without metadata the file count is unknown, so an empty list is the only one that
            // can be refused here.
            if (!hasMetadata && priorities.empty()) {
                bridgeLog(BridgeLogLevel::Default,
                    "File priority update skipped because priorities are empty infoHash=" + operation->infoHash);
                finishOperation(state, operation, false);
                return;
            }
            markIssued();
            handle.prioritize_files(priorities);
            if (!hasMetadata) {
                // libtorrent keeps the list until the metadata arrives; no alert
                // will answer before that, so the request is done now.
                bridgeLog(BridgeLogLevel::Info,
                    "Queued file priorities until torrent metadata arrives infoHash=" + operation->infoHash
                        + " count=" + std::to_string(priorities.size()));
                finishOperation(state, operation, true);
                return;
            }
            break;
        }
        case PendingOperationKind::resumeData:
            // If an unchanged capture exists, the answer needs no libtorrent request. The bytes
            // are copied, so the kept capture stays usable for the next caller.
            if (const WrapperState::PausedCapture* kept = state.unchangedPausedCapture(handle)) {
                LibtorrentWrapper::Bytes buffer = kept->encoded;
                bridgeLog(
                    BridgeLogLevel::Debug, "Reused resume data of a paused torrent infoHash=" + operation->infoHash);
                finishOperation(state, operation, true, std::move(buffer));
                return;
            }
            markIssued();
            handle.save_resume_data(lt::torrent_handle::save_info_dict);
            break;
        }
        bridgeLog(BridgeLogLevel::Debug, "Started queued operation " + describe(*operation));
    } catch (const std::exception& error) {
        bridgeLog(BridgeLogLevel::Error,
            "Failed to start queued operation " + describe(*operation) + " error=" + error.what());
        // Also correct when the exception came after markIssued, since finishOperation removes the
        // record whether or not the request was issued.
        finishOperation(state, operation, false);
    }
}

// --- lookups --------------------------------------------------------------------------------

PendingOperationPointer issuedOperation(
    WrapperState& state, const std::string& infoHash, PendingOperationKind kind, const lt::torrent_handle& handle)
{
    for (const auto& operation : operationsOf(state, infoHash)) {
        // The first issued operation of this kind decides. If its handle differs, as when a late
        // alert belongs to an earlier torrent with the same hash, the result is null and the alert
        // cannot complete the wrong request.
        if (operation->requestIssued && operation->kind == kind)
            return operation->handle == handle ? operation : nullptr;
    }
    return nullptr;
}

// Also finds a retired operation: its caller has been answered, but its storage request is still
// open.
PendingOperationPointer pendingStorageOperation(WrapperState& state, const std::string& infoHash)
{
    for (const auto& operation : operationsOf(state, infoHash)) {
        if (operation->requestIssued && operation->isStorageOperation())
            return operation;
    }
    return nullptr;
}

PendingOperationPointer pendingStorageOperation(
    WrapperState& state, const std::string& infoHash, const lt::torrent_handle& handle)
{
    auto operation = pendingStorageOperation(state, infoHash);
    return operation && operation->handle == handle ? operation : nullptr;
}

// --- completion ------------------------------------------------------------------------------

void dispatchCompletion(
    const PendingOperationPointer& operation, bool success, std::optional<LibtorrentWrapper::Bytes> data)
{
    // Guards the rule of one answer per caller. A retired operation comes through here again when
    // it finally finishes, and that second result is dropped.
    if (operation->appCompletionFinished)
        return;
    operation->appCompletionFinished = true;
    switch (operation->kind) {
    case PendingOperationKind::savePathReset:
    case PendingOperationKind::filePriorities:
        // Taking the callback out of the record frees whatever it captured once it has run, even
        // if the record itself stays in the table.
        if (auto completion = std::exchange(operation->booleanCompletion, nullptr))
            completionQueue().async([completion = std::move(completion), success] { completion(success); });
        break;
    case PendingOperationKind::storageMove:
        if (auto completion = std::exchange(operation->storageMoveCompletion, nullptr)) {
            // A failed move has two forms. With no actual path known the data is reported as not
            // moved; with a path recorded, the data is reported as relocated but in need of
            // recovery, and the caller receives that path.
            const int code = success                ? StorageMoveResultCode::completed
                : operation->actualSavePath.empty() ? StorageMoveResultCode::notMoved
                                                    : StorageMoveResultCode::relocatedNeedsRecovery;
            std::optional<std::string> path;
            if (!operation->actualSavePath.empty())
                path = operation->actualSavePath;
            completionQueue().async([completion = std::move(completion), code, path] { completion(code, path); });
        }
        break;
    case PendingOperationKind::resumeData:
        if (auto completion = std::exchange(operation->dataCompletion, nullptr)) {
            std::optional<LibtorrentWrapper::Bytes> delivered;
            // Success without data yields an empty buffer, while failure yields no value, so the
            // receiver can tell them apart.
            if (success)
                delivered = data ? std::move(data) : LibtorrentWrapper::Bytes {};
            // Such a callback runs inside this call, before finishOperation or retireOperation
            // goes on. The others are handed to the completion queue.
            if (operation->collectsOnSessionQueue)
                completion(std::move(delivered));
            else
                completionQueue().async(
                    [completion = std::move(completion), delivered = std::move(delivered)]() mutable {
                        completion(std::move(delivered));
                    });
        }
        break;
    }
}

// Ends the caller's wait with a failure. An unissued operation is removed outright; an issued one
// stays, because libtorrent may still be acting on it and a new request must not overlap it. The
// failure therefore does not prove that the request had no effect.
void retireOperation(WrapperState& state, const PendingOperationPointer& operation)
{
    if (!isRegistered(state, operation) || operation->appCompletionFinished)
        return;
    if (operation->requestIssued) {
        operation->callerAbandoned = true;
        dispatchCompletion(operation, false, std::nullopt);
        bridgeLog(BridgeLogLevel::Info, "Retained retired operation until terminal alert " + describe(*operation));
        // Limits how long a storage request can hold up the torrent's queue once its caller has
        // gone.
        if (operation->isStorageOperation())
            armRecoveryDeadline(state, operation);
        return;
    }
    finishOperation(state, operation, false);
}

// The one place in this code that removes a record. A second call for the same operation finds it
// unregistered and does nothing, so competing paths such as a time-out and an alert may both call
// it.
void finishOperation(WrapperState& state, const PendingOperationPointer& operation, bool success,
    std::optional<LibtorrentWrapper::Bytes> data)
{
    if (!isRegistered(state, operation))
        return;
    // Pass a copy of the pointer, not a reference to the table's own entry, which this erase
    // destroys while the operation is still needed below.
    state.pendingOperations.erase(operation->identifier);
    // Most operations end long before their time-out; it must not wake the
    // session queue for nothing.
    if (operation->timeout)
        state.sessionQueue.cancelDelayed(*std::exchange(operation->timeout, std::nullopt));
    // These tables are keyed by torrent, not by operation, so entries left behind would outlive
    // the storage request they belong to.
    if (operation->isStorageOperation()) {
        state.pendingStorageRechecks.erase(operation->infoHash);
        state.pendingStorageRecoveryRebuilds.erase(operation->infoHash);
        state.storageRecoveryRebuildsWaitingForResumeData.erase(operation->infoHash);
    }
    dispatchCompletion(operation, success, std::move(data));
    if (operation->callerAbandoned)
        bridgeLog(BridgeLogLevel::Debug, "Drained terminal alert for retired operation " + describe(*operation));
    std::weak_ptr<WrapperState> weakState = state.weak_from_this();
    // Queued instead of called directly, because startQueuedOperations may be the caller. A run of
    // requests that fail at once then takes one pass each rather than nesting ever deeper.
    state.sessionQueue.async([weakState, infoHash = operation->infoHash] {
        if (const auto self = weakState.lock())
            startQueuedOperations(*self, infoHash);
    });
}

void armRecoveryDeadline(WrapperState& state, const PendingOperationPointer& operation)
{
    // The first call sets the deadline; later calls neither extend nor restart it.
    if (operation->recoveryDeadlineArmed)
        return;
    operation->recoveryDeadlineArmed = true;
    std::weak_ptr<WrapperState> weakState = state.weak_from_this();
    std::weak_ptr<PendingLibtorrentOperation> weakOperation = operation;
    state.sessionQueue.asyncAfter(
        seconds(std::max(storageRecoveryDeadlineSeconds(), 0.001)), [weakState, weakOperation] {
            const auto self = weakState.lock();
            const auto record = weakOperation.lock();
            // Unlike the time-out, this does not test appCompletionFinished: a retired operation
            // has that flag set and is just what the deadline must remove.
            if (!self || !record || !isRegistered(*self, record))
                return;
            bridgeLog(BridgeLogLevel::Error,
                "Storage recovery did not finish in time; retired operation infoHash=" + record->infoHash
                    + " kind=" + std::to_string(static_cast<long>(record->kind))
                    + " phase=" + std::to_string(static_cast<long>(record->phase))
                    + " generation=" + std::to_string(record->generation));
            // If the caller was answered earlier, this only removes the record and lets the
            // torrent's next request start.
            finishOperation(*self, record, false);
        });
}

void noteUserPausedState(WrapperState& state, const std::string& infoHash, bool paused)
{
    noteUserPausedStateOfTask(state, state.canonicalInfoHash(infoHash), paused);
}

// Expects the canonical hash; noteUserPausedState converts first. Only an issued storage request
// is updated, as a queued one reads the paused flag itself when it starts.
void noteUserPausedStateOfTask(WrapperState& state, const std::string& taskIdentifier, bool paused)
{
    if (auto operation = pendingStorageOperation(state, taskIdentifier))
        operation->shouldRemainPausedAfterRecovery = paused;
}

// --- cancelling ------------------------------------------------------------------------------

void cancelOperation(WrapperState& state, const std::string& identifier)
{
    const auto found = state.pendingOperations.find(identifier);
    if (found == state.pendingOperations.end()) {
        // The registration may still be on its way: remember the cancel briefly.
        state.cancelledOperationIdentifiers.insert(identifier);
        std::weak_ptr<WrapperState> weakState = state.weak_from_this();
        state.sessionQueue.asyncAfter(std::chrono::seconds(5), [weakState, identifier] {
            if (const auto self = weakState.lock())
                self->cancelledOperationIdentifiers.erase(identifier);
        });
        return;
    }
    // A copy, since retiring may erase the table entry that found refers to.
    const PendingOperationPointer operation = found->second;
    if (operation->appCompletionFinished)
        return;
    bridgeLog(BridgeLogLevel::Info, "Cancelled operation " + describe(*operation));
    retireOperation(state, operation);
}

void failAllPendingOperationsOf(WrapperState& state)
{
    // Walks a copy because finishOperation erases from the real table. Issued requests are
    // finished too, without waiting for their alerts.
    const auto table = state.pendingOperations;
    for (const auto& [identifier, operation] : table)
        finishOperation(state, operation, false);
    // Also clears entries for torrents that had no storage operation in the table, which the loop
    // does not touch.
    state.pendingStorageRechecks.clear();
    state.pendingStorageRecoveryRebuilds.clear();
    state.storageRecoveryRebuildsWaitingForResumeData.clear();
}

// Compares the hash exactly, so it must be canonical. Issued operations are finished rather than
// retired, leaving no record to wait for an alert from the removed torrent.
void cancelPendingOperationsOf(WrapperState& state, const std::string& infoHash)
{
    const auto table = state.pendingOperations;
    for (const auto& [identifier, operation] : table) {
        if (operation->infoHash != infoHash)
            continue;
        bridgeLog(BridgeLogLevel::Info, "Cancelled pending operation while removing torrent " + describe(*operation));
        finishOperation(state, operation, false);
    }
}

} // namespace vx::bridge_detail

/*
 * Carries calls on the wrapper over to the session queue, where the shared state is read and
 * changed. Calls with a timeout build an operation, return its identifier at once and answer later
 * through a completion; that identifier is what a cancel needs. Short requests, such as those for
 * streaming, run with sync and return their result directly. Queued blocks hold their own copy of
 * the state pointer, so they do not depend on the wrapper still being there.
 */
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/PendingOperations.h"
#include "EngineBridge/Private/WrapperState.h"

namespace vx {

using bridge_detail::PendingLibtorrentOperation;
using bridge_detail::PendingOperationKind;

namespace {

    // Sets what the kinds have in common. The caller adds the completion and the fields of its
    // kind before queueing, because the operation belongs to the session queue from then on.
    std::shared_ptr<PendingLibtorrentOperation> makeOperation(PendingOperationKind kind, const std::string& infoHash)
    {
        auto operation = std::make_shared<PendingLibtorrentOperation>();
        operation->identifier = bridge_detail::makeOperationIdentifier();
        operation->infoHash = infoHash;
        operation->kind = kind;
        return operation;
    }

} // namespace

std::string LibtorrentWrapper::enqueueOperation(
    std::shared_ptr<bridge_detail::PendingLibtorrentOperation> operation, double timeout)
{
    // Copied first, because the block below takes the operation over and leaves this pointer
    // empty.
    std::string identifier = operation->identifier;
    // The operation may not be registered yet when the identifier is returned. A cancel made with
    // it goes to the same queue and so lines up behind this block.
    sessionQueue_->async([state = state_, operation = std::move(operation), timeout] {
        bridge_detail::registerOperation(*state, operation, timeout);
    });
    return identifier;
}

std::string LibtorrentWrapper::resetTorrentSavePathForRecheck(
    const std::string& infoHash, const std::string& savePath, double timeout, BooleanCompletion completion)
{
    auto operation = makeOperation(PendingOperationKind::savePathReset, infoHash);
    // Brought into standard form before queueing, so the operation never carries the caller's own
    // spelling of the path.
    operation->expectedSavePath = bridge_detail::standardizedPath(savePath);
    operation->booleanCompletion = std::move(completion);
    return enqueueOperation(std::move(operation), timeout);
}

std::string LibtorrentWrapper::moveTorrentToSavePath(
    const std::string& infoHash, const std::string& savePath, double timeout, StorageMoveCompletion completion)
{
    auto operation = makeOperation(PendingOperationKind::storageMove, infoHash);
    operation->expectedSavePath = bridge_detail::standardizedPath(savePath);
    operation->storageMoveCompletion = std::move(completion);
    return enqueueOperation(std::move(operation), timeout);
}

std::string LibtorrentWrapper::setFilePrioritiesForTorrent(const std::string& infoHash,
    const std::vector<std::int64_t>& filePriorities, double timeout, BooleanCompletion completion)
{
    auto operation = makeOperation(PendingOperationKind::filePriorities, infoHash);
    // Copied into the operation, as the caller's list may be gone by the time the block runs.
    // Neither its length nor its values are checked at this point.
    operation->requestedFilePriorities = filePriorities;
    operation->booleanCompletion = std::move(completion);
    return enqueueOperation(std::move(operation), timeout);
}

std::string LibtorrentWrapper::getResumeData(const std::string& infoHash, double timeout, DataCompletion completion)
{
    auto operation = makeOperation(PendingOperationKind::resumeData, infoHash);
    operation->dataCompletion = std::move(completion);
    return enqueueOperation(std::move(operation), timeout);
}

// Asks for the resume data of many torrents and answers once, with one entry per hash in the order
// given. The identifiers follow the same order, so single entries can still be cancelled.
std::vector<std::string> LibtorrentWrapper::getResumeDataForTorrents(
    const std::vector<std::string>& infoHashes, double timeout, DataListCompletion completion)
{
    // With no operations nothing would ever count down to the answer, so it is given here, on the
    // caller's thread and before the method returns.
    if (infoHashes.empty()) {
        completion({});
        return {};
    }
    // Filled on the session queue only.
    struct Answers {
        // A slot stays without a value when its operation ends without data, which keeps the other
        // positions in place.
        std::vector<std::optional<Bytes>> data;
        std::size_t missing = 0;
        DataListCompletion completion;
    };
    auto answers = std::make_shared<Answers>();
    answers->data.resize(infoHashes.size());
    answers->missing = infoHashes.size();
    answers->completion = std::move(completion);
    std::vector<std::shared_ptr<bridge_detail::PendingLibtorrentOperation>> operations;
    std::vector<std::string> identifiers;
    operations.reserve(infoHashes.size());
    identifiers.reserve(infoHashes.size());
    for (std::size_t i = 0; i < infoHashes.size(); ++i) {
        auto operation = makeOperation(PendingOperationKind::resumeData, infoHashes[i]);
        // The completion below changes the shared answers without a lock and therefore has to run
        // on the session queue, which this flag asks for.
        operation->collectsOnSessionQueue = true;
        // The position is captured, not the hash, so a hash listed twice fills two slots.
        operation->dataCompletion = [answers, i](std::optional<Bytes> data) {
            answers->data[i] = std::move(data);
            // Relies on each operation completing exactly once. For three hashes the count goes 3,
            // 2, 1 and the last answer brings it to 0 and delivers the list.
            if (--answers->missing > 0)
                return;
            // The caller's completion leaves the session queue here, so slow work in it does not
            // hold up the session.
            bridge_detail::completionQueue().async(
                [done = std::move(answers->completion), all = std::move(answers->data)]() mutable {
                    done(std::move(all));
                });
        };
        identifiers.push_back(operation->identifier);
        operations.push_back(std::move(operation));
    }
    sessionQueue_->async([state = state_, operations = std::move(operations), timeout] {
        // The statuses are read once for the whole batch before the first registration and cleared
        // after the last, all in one block, so they do not outlive this request.
        state->readPausedCaptureStatuses(operations);
        for (const auto& operation : operations)
            bridge_detail::registerOperation(*state, operation, timeout);
        state->pausedCaptureStatuses.clear();
    });
    return identifiers;
}

void LibtorrentWrapper::cancelOperation(const std::string& operationIdentifier)
{
    // The identifier is captured by value because the block can run after this call has returned.
    sessionQueue_->async(
        [state = state_, operationIdentifier] { bridge_detail::cancelOperation(*state, operationIdentifier); });
}

bool LibtorrentWrapper::clearRecoverableStorageErrorForTorrent(const std::string& infoHash)
{
    // Capturing the arguments by reference works only because sync waits for the block; the same
    // capture with async would leave dangling references.
    return sessionQueue_->sync(
        [&, state = state_] { return bridge_detail::clearRecoverableStorageError(*state, infoHash, false); });
}

bool LibtorrentWrapper::clearStorageErrorAfterVolumeReconnectForTorrent(const std::string& infoHash)
{
    // Shares the routine with the call above; the last argument is what tells a reconnected volume
    // from an ordinary recoverable error.
    return sessionQueue_->sync(
        [&, state = state_] { return bridge_detail::clearRecoverableStorageError(*state, infoHash, true); });
}

bool LibtorrentWrapper::forceRecheckTorrent(const std::string& infoHash)
{
    return sessionQueue_->sync([&, state = state_] { return bridge_detail::forceRecheckTorrent(*state, infoHash); });
}

bool LibtorrentWrapper::retryConnectionForTorrent(const std::string& infoHash)
{
    return sessionQueue_->sync(
        [&, state = state_] { return bridge_detail::retryConnectionForTorrent(*state, infoHash); });
}

std::optional<bridge::TorrentStreamFileDescriptor> LibtorrentWrapper::streamFileDescriptorForTorrent(
    const std::string& infoHash, const std::string& relativePath)
{
    return sessionQueue_->sync(
        [&, state = state_] { return bridge_detail::streamFileDescriptor(*state, infoHash, relativePath); });
}

bool LibtorrentWrapper::prioritizeStreamingRangeForTorrent(
    const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length)
{
    // Index and range are passed on unchecked; the called function returns false for those it
    // cannot map to a wanted file.
    return sessionQueue_->sync([&, state = state_] {
        return bridge_detail::prioritizeStreamingRange(*state, infoHash, fileIndex, offset, length);
    });
}

std::int64_t LibtorrentWrapper::contiguousStreamingBytesAvailableForTorrent(
    const std::string& infoHash, std::int64_t fileIndex, std::int64_t offset, std::int64_t length)
{
    return sessionQueue_->sync([&, state = state_] {
        return bridge_detail::contiguousStreamingBytesAvailable(*state, infoHash, fileIndex, offset, length);
    });
}

std::vector<bridge::TorrentStreamByteRange> LibtorrentWrapper::downloadedStreamingRangesForTorrent(
    const std::string& infoHash, std::int64_t fileIndex)
{
    return sessionQueue_->sync(
        [&, state = state_] { return bridge_detail::downloadedStreamingRanges(*state, infoHash, fileIndex); });
}

void LibtorrentWrapper::clearStreamingPrioritiesForTorrent(const std::string& infoHash)
{
    sessionQueue_->sync([&, state = state_] { bridge_detail::clearStreamingPriorities(*state, infoHash); });
}

void LibtorrentWrapper::setStreamingPiecesFinishedHandler(StreamingPiecesFinishedHandler handler)
{
    // Exchanged on the session queue like other state. A delivery already built keeps the handler
    // it copied, so the old one may still be called once after this returns; an empty handler
    // stops new reports.
    sessionQueue_->sync([&, state = state_] { state->streamingPiecesFinished = std::move(handler); });
}

void LibtorrentWrapper::drainAlertsForTesting()
{
    sessionQueue_->sync([state = state_] { state->drainAlerts(); });
}

void LibtorrentWrapper::setStorageRecoveryDeadlineForTesting(double seconds)
{
    // Goes neither through the queue nor through this wrapper's state, so the value is not tied to
    // one wrapper.
    bridge_detail::setStorageRecoveryDeadlineSeconds(seconds);
}

} // namespace vx

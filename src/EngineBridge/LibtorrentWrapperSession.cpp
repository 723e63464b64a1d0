#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"
#include "Shared/Concurrency/Core/ThreadName.h"

#include <libtorrent/version.hpp>

#include <stdexcept>

namespace vx {

using bridge_detail::WrapperState;

// --- the wrapper object ---------------------------------------------------------

LibtorrentWrapper& LibtorrentWrapper::shared()
{
    // Never destroyed: the session lives until the process ends, and tearing it
    // down from a static destructor would race libtorrent's own threads.
    static LibtorrentWrapper* const instance = new LibtorrentWrapper();
    return *instance;
}

LibtorrentWrapper::LibtorrentWrapper(LibtorrentSessionProfile profile)
{
    sessionQueue_ = std::make_unique<SerialQueue>("com.vendrel.session");
    state_ = std::make_shared<WrapperState>(*sessionQueue_, std::move(profile));
}

LibtorrentWrapper::~LibtorrentWrapper()
{
    sessionQueue_->sync([state = state_] { state->stopSession(); });
    // Joining the queue before releasing the state means no work item, delayed
    // or not, can run against a destroyed state.
    sessionQueue_.reset();
    state_.reset();
}

void LibtorrentWrapper::setSessionProfile(LibtorrentSessionProfile profile)
{
    state_->setProfile(std::move(profile));
}

LibtorrentSessionProfile LibtorrentWrapper::sessionProfile() const
{
    return state_->configuration().profile;
}

void LibtorrentWrapper::setMainQueueExecutor(MainQueueExecutor executor)
{
    state_->setMainQueueExecutor(std::move(executor));
}

std::string LibtorrentWrapper::userAgent() const
{
    return state_->configuration().userAgent;
}

bool LibtorrentWrapper::startSession()
{
    return sessionQueue_->sync([state = state_] { return state->startSession(); });
}

void LibtorrentWrapper::stopSession()
{
    sessionQueue_->sync([state = state_] { state->stopSession(); });
}

std::string LibtorrentWrapper::getVersion()
{
    return lt::version();
}

void LibtorrentWrapper::setAlertDrainingSuspendedForTesting(bool suspended)
{
    sessionQueue_->sync([state = state_, suspended] {
        state->isAlertDrainingSuspendedForTesting = suspended;
        // Their state update would wait for the drains: a full read answers them.
        if (suspended)
            state->answerStatusChangeRequests(nullptr);
    });
}

void LibtorrentWrapper::failNextSessionStartForTesting()
{
    sessionQueue_->sync([state = state_] { state->failNextSessionStartForTesting = true; });
}

namespace bridge_detail {

    // --- configuration ----------------------------------------------------------------

    WrapperState::WrapperState(SerialQueue& queue, LibtorrentSessionProfile profile)
        : sessionQueue(queue)
        , profile_(std::move(profile))
    {
    }

    void WrapperState::setProfile(LibtorrentSessionProfile profile)
    {
        std::lock_guard lock(configMutex_);
        profile_ = std::move(profile);
        userAgent_.reset();
    }

    void WrapperState::setMainQueueExecutor(LibtorrentWrapper::MainQueueExecutor executor)
    {
        std::lock_guard lock(configMutex_);
        mainQueueExecutor_ = std::move(executor);
    }

    WrapperState::Configuration WrapperState::configuration() const
    {
        std::lock_guard lock(configMutex_);
        if (!userAgent_) {
            bool usedFallback = false;
            userAgent_ = brandedUserAgent(profile_, &usedFallback);
            if (usedFallback)
                bridgeLog(BridgeLogLevel::Default, "Brand user agent unavailable; using libtorrent default");
        }
        return Configuration { profile_, *userAgent_, mainQueueExecutor_ };
    }

    // --- starting and stopping ------------------------------------------------------------

    bool WrapperState::startSession()
    {
        if (session)
            return true;
        try {
            const Configuration config = configuration();
            {
                // libtorrent's threads (network, disk I/O, hashing) are started
                // by the session and the network thread, and take their name
                // from this one: named apart from the bridge queue, they are
                // told apart in a thread listing.
                const ScopedThreadName starting("libtorrent");
                session = std::make_unique<lt::session>(
                    makeSessionParams(makeSessionSettings(config.profile), config.userAgent));
            }
            installAlertNotifyHook();
            statusesNeedFullRead = true;
            if (std::exchange(failNextSessionStartForTesting, false))
                throw std::runtime_error("session start failure injected by a test");
            drainAlerts();
            addDefaultDHTRouters(*session, config.profile);
            bridgeLog(BridgeLogLevel::Info, "Session started successfully with DHT, PEX, and LSD enabled");
            return true;
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error, std::string("Failed to start session error=") + error.what());
            // A half-started session would make the next start report success
            // without ever finishing the set-up; drop it so the next start is real.
            if (session) {
                try {
                    session->set_alert_notify([] {});
                } catch (...) {
                }
                session.reset();
            }
            return false;
        }
    }

    void WrapperState::installAlertNotifyHook()
    {
        // libtorrent calls this on its own thread with its alert lock held: it must
        // not touch the session, only schedule a drain on the session queue.
        std::weak_ptr<WrapperState> weakSelf = weak_from_this();
        session->set_alert_notify([weakSelf] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            self->sessionQueue.async([weakSelf] {
                const auto state = weakSelf.lock();
                if (!state || state->isAlertDrainingSuspendedForTesting)
                    return;
                state->drainAlerts();
            });
        });
    }

    void WrapperState::stopSession()
    {
        if (session) {
            try {
                session->set_alert_notify([] {});
            } catch (const std::exception& error) {
                bridgeLog(
                    BridgeLogLevel::Error, std::string("Failed to detach alert notifications error=") + error.what());
            }
        }
        failAllPendingOperations();
        statusesChangedByBridge.clear();
        cancelledOperationIdentifiers.clear();
        pendingStorageRechecks.clear();
        pendingStorageRecoveryRebuilds.clear();
        storageRecoveryRebuildsWaitingForResumeData.clear();
        isAlertDrainingSuspendedForTesting = false;
        knownPeerEndpoints.clear();
        knownWebSeeds.clear();
        taskIdentifiers.clear();
        handlesByTaskIdentifier.clear();
        storageFailures.clear();
        pausedCaptures.clear();
        heldForMetadata.clear();
        streamingTaskIdentifiers.clear();
        pickerThresholdBeforeStreaming.reset();
        if (session) {
            // The destructor shuts the session down and waits for its threads.
            session.reset();
            bridgeLog(BridgeLogLevel::Info, "Session stopped");
        }
        // Waiting status requests learn that no torrent is left.
        answerStatusChangeRequests(nullptr);
        statusesNeedFullRead = true;
    }

} // namespace bridge_detail
} // namespace vx

#pragma once

#include "Shared/Updates/SoftwareUpdater.h"

#include <optional>

namespace vx::test {

// An updater whose flags the test sets; each change is signalled like the
// real updater's. Counts starts and checks.
class FakeSoftwareUpdater : public SoftwareUpdater {
public:
    std::optional<UpdateError> startError;
    int startCalls = 0;
    int userChecks = 0;
    int backgroundChecks = 0;

    UpdateResult<void> start() override
    {
        ++startCalls;
        if (startError)
            return *startError;
        return {};
    }
    bool automaticallyChecksForUpdates() const override { return automaticChecks_; }
    void setAutomaticallyChecksForUpdates(bool enabled) override
    {
        if (automaticChecks_ == enabled)
            return;
        automaticChecks_ = enabled;
        Q_EMIT automaticallyChecksForUpdatesChanged(enabled);
    }
    bool canCheckForUpdates() const override { return canCheck_; }
    bool sessionInProgress() const override { return sessionInProgress_; }
    void checkForUpdates() override { ++userChecks; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }

    void setCanCheck(bool canCheck)
    {
        if (canCheck_ == canCheck)
            return;
        canCheck_ = canCheck;
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }
    void setSessionInProgress(bool inProgress)
    {
        if (sessionInProgress_ == inProgress)
            return;
        sessionInProgress_ = inProgress;
        Q_EMIT sessionInProgressChanged(inProgress);
    }

private:
    bool automaticChecks_ = false;
    bool canCheck_ = false;
    bool sessionInProgress_ = false;
};

} // namespace vx::test

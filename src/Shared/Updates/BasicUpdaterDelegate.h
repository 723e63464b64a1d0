#pragma once

#include "Shared/Config/InfoBundle.h"
#include "Shared/Updates/SoftwareUpdater.h"

#include <memory>

namespace vx {

class UserDefaults;

// The updater's delegate while the application keeps no update archives of its
// own: it points each check at the feed of the environment selected at that
// moment and turns the end of a cycle into the update state the settings
// window, the sidebar and the menu command show (idle, or unable after a
// failure; verifying and installing on the way). Main thread.
class BasicUpdaterDelegate final : public SoftwareUpdaterDelegate {
public:
    BasicUpdaterDelegate(std::shared_ptr<UserDefaults> defaults, const InfoBundle& bundle = InfoBundle::main());

    std::optional<QString> feedURLString(SoftwareUpdater&) override;
    void didDownloadUpdate(SoftwareUpdater&, const AppcastItem&) override;
    void failedToDownloadUpdate(SoftwareUpdater&, const AppcastItem&, const UpdateError&) override;
    void willInstallUpdate(SoftwareUpdater&, const AppcastItem&) override;
    void didFinishUpdateCycle(SoftwareUpdater&, UpdateCheckKind, const std::optional<UpdateError>& error) override;
    void didAbortWithError(SoftwareUpdater&, const UpdateError& error) override;

    // Whether an error is the updater's "no update found" outcome.
    static bool isNoUpdateFoundError(const UpdateError& error);

private:
    std::shared_ptr<UserDefaults> defaults_;
    InfoBundle bundle_;
};

} // namespace vx

/*
 * Maps each updater callback to one state posted through UpdateSettingsStore, and hands out the
 * feed address when the updater asks for one. The download and install callbacks post states along
 * the way, while the end of a cycle or an abort posts idle or unable. The object stores nothing
 * about the cycle, so each callback is judged by its own arguments.
 */
#include "Shared/Updates/BasicUpdaterDelegate.h"

#include "Shared/Config/AppEnvironment.h"
#include "Shared/Updates/UpdateSettingsStore.h"

namespace vx {

BasicUpdaterDelegate::BasicUpdaterDelegate(std::shared_ptr<UserDefaults> defaults, const InfoBundle& bundle)
    : defaults_(std::move(defaults))
    , bundle_(bundle)
{
}

std::optional<QString> BasicUpdaterDelegate::feedURLString(SoftwareUpdater&)
{
    // The environment is read from these settings, so without them no address can be built.
    if (!defaults_)
        return std::nullopt;
    return AppServiceEndpoints::make(bundle_, currentAppEnvironment(*defaults_)).updateFeedURL.toString();
}

void BasicUpdaterDelegate::didDownloadUpdate(SoftwareUpdater&, const AppcastItem&)
{
    UpdateSettingsStore::postStateChange(UpdateSettingsState::verifying());
}

void BasicUpdaterDelegate::failedToDownloadUpdate(SoftwareUpdater&, const AppcastItem&, const UpdateError&)
{
    UpdateSettingsStore::postStateChange(UpdateSettingsState::unable());
}

void BasicUpdaterDelegate::willInstallUpdate(SoftwareUpdater&, const AppcastItem&)
{
    UpdateSettingsStore::postStateChange(UpdateSettingsState::installing());
}

void BasicUpdaterDelegate::didFinishUpdateCycle(
    SoftwareUpdater&, UpdateCheckKind, const std::optional<UpdateError>& error)
{
    // The test for no error must come first, because the right side dereferences the optional.
    UpdateSettingsStore::postStateChange(
        !error || isNoUpdateFoundError(*error) ? UpdateSettingsState::idle() : UpdateSettingsState::unable());
}

void BasicUpdaterDelegate::didAbortWithError(SoftwareUpdater&, const UpdateError& error)
{
    UpdateSettingsStore::postStateChange(
        isNoUpdateFoundError(error) ? UpdateSettingsState::idle() : UpdateSettingsState::unable());
}

bool BasicUpdaterDelegate::isNoUpdateFoundError(const UpdateError& error)
{
    return error.noUpdateFoundReason.has_value();
}

} // namespace vx

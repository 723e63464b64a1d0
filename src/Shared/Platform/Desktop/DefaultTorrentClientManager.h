#pragma once

#include "Shared/Platform/Desktop/XdgPaths.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace vx {

class UserDefaults;

// Whether this application is the desktop's default handler of torrent files
// ("application/x-bittorrent") and magnet links ("x-scheme-handler/magnet").
struct DefaultTorrentClientState {
    bool isDefault = false; // torrent && magnet
    bool torrent = false;
    bool magnet = false;
    friend bool operator==(const DefaultTorrentClientState&, const DefaultTorrentClientState&) = default;
};

struct DefaultTorrentClientManagerError {
    enum class Kind {
        FailedToSetTorrentFileDefault,
        FailedToSetMagnetDefault,
        MissingBundleIdentifier,
        ManualRemovalRequired
    };
    Kind kind;
    // For the two "failedToSet" kinds: the failed write's status (a
    // QFileDevice::FileError value), the file it could not read or write as
    // the user knows it ("~/.config/mimeapps.list") and the system's reason.
    int status = 0;
    QString path {};
    QString reason {};
    bool reading = false;

    // In the chosen language, with the product's display name filled in.
    QString localizedDescription() const;
    friend bool operator==(const DefaultTorrentClientManagerError&, const DefaultTorrentClientManagerError&) = default;
};

using DefaultTorrentClientResult = std::variant<DefaultTorrentClientState, DefaultTorrentClientManagerError>;

// Keeps "makeDefaultTorrentClient" in step with the desktop's MIME associations,
// which the user can change outside the application: every operation reads the
// associations again (mimeapps.list, see MimeAppsList) and stores what it found.
// Main thread only.
class DefaultTorrentClientManager {
public:
    static constexpr const char* settingKey = "makeDefaultTorrentClient";
    static constexpr const char* torrentMimeType = "application/x-bittorrent";
    static constexpr const char* magnetMimeType = "x-scheme-handler/magnet";

    // `bundleIdentifier`: the application id; its desktop file is "<id>.desktop".
    DefaultTorrentClientManager(
        std::shared_ptr<UserDefaults> defaults, std::optional<QString> bundleIdentifier, XdgPaths paths);

    // Over the runtime environment's settings, the Info bundle's identifier and this process's XDG folders.
    static DefaultTorrentClientManager& shared();

    DefaultTorrentClientState handlerState() const;
    DefaultTorrentClientState syncStoredPreference();
    // Turning on registers both types; turning off cannot hand the roles to
    // another application, so while we hold both it fails with ManualRemovalRequired.
    DefaultTorrentClientResult setEnabled(bool enabled);

private:
    std::shared_ptr<UserDefaults> defaults_;
    std::optional<QString> bundleIdentifier_;
    XdgPaths paths_;
};

} // namespace vx

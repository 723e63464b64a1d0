#pragma once

#include "Features/Torrents/Infrastructure/Ports/TorrentPreferencesRepository.h"

#include <QString>

#include <memory>

namespace vx {

class UserDefaults;

// The task preferences in the settings store of the run. Caches nothing: every
// read asks the store. Main thread only.
class UserDefaultsTorrentPreferencesRepository final : public TorrentPreferencesRepository {
public:
    static inline const QString seedAfterDownloadKey = QStringLiteral("seedAfterDownload");
    static inline const QString globalDownloadRateLimitKey = QStringLiteral("globalDownloadRateLimit");
    static inline const QString globalUploadRateLimitKey = QStringLiteral("globalUploadRateLimit");

    explicit UserDefaultsTorrentPreferencesRepository(std::shared_ptr<UserDefaults> defaults);

    bool seedAfterDownload() const override;
    TorrentRateLimits globalRateLimits() const override;
    void setGlobalRateLimits(const TorrentRateLimits& limits) override;

private:
    std::shared_ptr<UserDefaults> defaults_;
};

} // namespace vx

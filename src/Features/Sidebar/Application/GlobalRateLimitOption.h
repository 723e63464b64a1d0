#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace vx {

// The session-wide rate limits offered in the menus, in menu order; each stands
// for a fixed number of bytes per second, 0 meaning unlimited.
enum class GlobalRateLimitOption { NoLimit, KB64, KB128, KB256, KB512, MB1, MB2, MB5 };

const std::array<GlobalRateLimitOption, 8>& allGlobalRateLimitOptions();

qint64 bytesPerSecond(GlobalRateLimitOption option);

// "No Limit" in the in-app language (or `locale`); the others as written ("64KB/s", ..., "5MB/s").
QString title(GlobalRateLimitOption option, const std::optional<AppLocale>& locale = std::nullopt);

// The option standing for exactly this limit; none for any other value.
std::optional<GlobalRateLimitOption> globalRateLimitOption(qint64 bytesPerSecond);

} // namespace vx

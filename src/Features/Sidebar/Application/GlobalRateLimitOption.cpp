/*
 * Turns each rate limit option into its byte count and its menu text, and a byte count back into
 * its option. The reverse lookup walks the option list and compares against the forward switch, so
 * the numbers are kept in one place.
 */
#include "Features/Sidebar/Application/GlobalRateLimitOption.h"

#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

const std::array<GlobalRateLimitOption, 8>& allGlobalRateLimitOptions()
{
    // A new enumerator must also be added here, with the size raised; left out,
    // globalRateLimitOption() could not find it.
    static const std::array<GlobalRateLimitOption, 8> options = {
        GlobalRateLimitOption::NoLimit,
        GlobalRateLimitOption::KB64,
        GlobalRateLimitOption::KB128,
        GlobalRateLimitOption::KB256,
        GlobalRateLimitOption::KB512,
        GlobalRateLimitOption::MB1,
        GlobalRateLimitOption::MB2,
        GlobalRateLimitOption::MB5,
    };
    return options;
}

qint64 bytesPerSecond(GlobalRateLimitOption option)
{
    // Units are binary although the titles say KB and MB: KB64 gives 64 * 1024 = 65536, MB1 gives
    // 1024 * 1024 = 1048576.
    constexpr qint64 kib = 1024;
    switch (option) {
    case GlobalRateLimitOption::NoLimit:
        return 0;
    case GlobalRateLimitOption::KB64:
        return 64 * kib;
    case GlobalRateLimitOption::KB128:
        return 128 * kib;
    case GlobalRateLimitOption::KB256:
        return 256 * kib;
    case GlobalRateLimitOption::KB512:
        return 512 * kib;
    case GlobalRateLimitOption::MB1:
        return kib * kib;
    case GlobalRateLimitOption::MB2:
        return 2 * kib * kib;
    case GlobalRateLimitOption::MB5:
        return 5 * kib * kib;
    }
    // Reached only by a value outside the enumerators, which then counts as unlimited.
    return 0;
}

QString title(GlobalRateLimitOption option, const std::optional<AppLocale>& locale)
{
    switch (option) {
    case GlobalRateLimitOption::NoLimit:
        return localizedText(QStringLiteral("No Limit"), locale);
    case GlobalRateLimitOption::KB64:
        return QStringLiteral("64KB/s");
    case GlobalRateLimitOption::KB128:
        return QStringLiteral("128KB/s");
    case GlobalRateLimitOption::KB256:
        return QStringLiteral("256KB/s");
    case GlobalRateLimitOption::KB512:
        return QStringLiteral("512KB/s");
    case GlobalRateLimitOption::MB1:
        return QStringLiteral("1MB/s");
    case GlobalRateLimitOption::MB2:
        return QStringLiteral("2MB/s");
    case GlobalRateLimitOption::MB5:
        return QStringLiteral("5MB/s");
    }
    return {};
}

std::optional<GlobalRateLimitOption> globalRateLimitOption(qint64 value)
{
    for (const GlobalRateLimitOption option : allGlobalRateLimitOptions()) {
        // No rounding to the nearest option: 65536 finds KB64, 64000 finds nothing, and 0 finds
        // NoLimit. The byte counts are distinct, so at most one option matches.
        if (bytesPerSecond(option) == value)
            return option;
    }
    return std::nullopt;
}

} // namespace vx

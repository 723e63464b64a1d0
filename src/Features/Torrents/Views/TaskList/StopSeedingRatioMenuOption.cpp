/*
 * Supplies the ratio choices and the rules for comparing, storing, naming and hashing them. A
 * single tolerance decides both whether a task's override answers to a choice and which ratio gets
 * the two-digit title.
 */
#include "Features/Torrents/Views/TaskList/StopSeedingRatioMenuOption.h"

#include "Shared/Platform/Localization/LocalizedText.h"

#include <cmath>

namespace vx {

namespace {
    // The bound itself is excluded: 0.2505 counts as 0.25, 0.252 does not.
    constexpr double closeness = 0.001;
}

const QList<StopSeedingRatioMenuOption>& StopSeedingRatioMenuOption::allOptions()
{
    // Built at the first call and shared from then on, so the returned reference stays valid.
    static const QList<StopSeedingRatioMenuOption> options {
        manually(),
        ratio(0.25),
        ratio(0.5),
        ratio(1.0),
        ratio(1.5),
        ratio(2.0),
        ratio(3.0),
    };
    return options;
}

std::optional<double> StopSeedingRatioMenuOption::ratioValue() const
{
    if (kind_ == Kind::Manually)
        return std::nullopt;
    return value_;
}

bool StopSeedingRatioMenuOption::isSendable() const
{
    return kind_ == Kind::Manually || std::isfinite(value_);
}

std::optional<double> StopSeedingRatioMenuOption::overrideToStore() const
{
    return ratioValue();
}

bool StopSeedingRatioMenuOption::matchesOverride(std::optional<double> override) const
{
    if (kind_ == Kind::Manually)
        return !override.has_value();
    if (!override || !std::isfinite(*override) || !std::isfinite(value_))
        return false;
    return std::abs(*override - value_) < closeness;
}

QString StopSeedingRatioMenuOption::title(const std::optional<AppLocale>& locale) const
{
    if (kind_ == Kind::Manually)
        return localizedText(QStringLiteral("Manually"), locale);
    // One decimal would turn 0.25 into "0.2".
    if (std::abs(value_ - 0.25) < closeness)
        return QStringLiteral("0.25");
    return QString::asprintf("%.1f", value_);
}

size_t qHash(const StopSeedingRatioMenuOption& option, size_t seed) noexcept
{
    if (option.kind() == StopSeedingRatioMenuOption::Kind::Manually)
        return qHashMulti(seed, 0);
    // Adding +0.0 turns -0.0 into +0.0 and leaves every other value alone, so
    // the two zeros (equal options) hash alike.
    const double folded = *option.ratioValue() + 0.0;
    // The leading 0 or 1 keeps "Manually" apart from a ratio of 0.0.
    return qHashMulti(seed, 1, folded);
}

} // namespace vx

#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace vx {

// One choice of the "Stop Seeding at Ratio" submenu: a ratio at which a task
// stops seeding, or "Manually" (no ratio of the task's own; choosing it clears
// the override).
//
// Equality is by kind and, for ratios, exact numeric equality: 0.0 equals -0.0,
// and a ratio that is not a number equals nothing, itself included. The hash
// agrees: it hashes the ratio's value with -0.0 folded into +0.0, never the raw
// bytes, so equal options always share a bucket.
class StopSeedingRatioMenuOption {
public:
    enum class Kind { Ratio, Manually };

    static StopSeedingRatioMenuOption ratio(double value) { return StopSeedingRatioMenuOption(Kind::Ratio, value); }
    static StopSeedingRatioMenuOption manually() { return StopSeedingRatioMenuOption(Kind::Manually, 0.0); }

    // The submenu's entries, in order: "Manually", 0.25, 0.5, 1.0, 1.5, 2.0, 3.0.
    static const QList<StopSeedingRatioMenuOption>& allOptions();

    Kind kind() const { return kind_; }
    // The ratio of a `Ratio` option; none for `Manually`.
    std::optional<double> ratioValue() const;

    // Only manually or a finite ratio may be offered, selected or sent: a NaN
    // or infinite ratio would otherwise pass the 0.001 closeness test or be
    // stored as a task's override.
    bool isSendable() const;

    // What choosing the option stores as a task's override: the ratio, or none
    // (clear) for "Manually". Meaningless unless isSendable().
    std::optional<double> overrideToStore() const;

    // Whether one task's current override (none: no override) answers to this
    // option: "Manually" to no override at all (a non-finite override still is
    // one); a ratio to a finite override within 0.001 of it.
    bool matchesOverride(std::optional<double> override) const;

    // "Manually" looked up for `locale`; a ratio within 0.001 of 0.25 reads
    // "0.25", any other "%.1f" of the value, never translated.
    QString title(const std::optional<AppLocale>& locale = std::nullopt) const;

    friend bool operator==(const StopSeedingRatioMenuOption& a, const StopSeedingRatioMenuOption& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::Manually || a.value_ == b.value_);
    }

private:
    StopSeedingRatioMenuOption(Kind kind, double value)
        : kind_(kind)
        , value_(value)
    {
    }

    Kind kind_;
    double value_;
};

size_t qHash(const StopSeedingRatioMenuOption& option, size_t seed = 0) noexcept;

} // namespace vx

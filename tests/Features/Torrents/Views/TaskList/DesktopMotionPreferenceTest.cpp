// Reading the desktop's Reduce Motion choice out of the portal's value.

#include "Shared/Platform/Appearance/DesktopMotionPreference.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // The portal's value says whether animations are on, so the answer is its inverse: false gives
    // a reduceMotion of true. Only a real bool counts. QVariant would convert both 0u and the
    // string "false" to false, and a reader relying on that conversion would wrongly report
    // reduced motion instead of no answer.
    TEST(DesktopMotionPreference, ReadsTheAnimationsSwitchThroughItsVariantWrappers)
    {
        struct Case {
            const char* name;
            QVariant value;
            std::optional<bool> reduceMotion;
        };
        const Case cases[] = {
            { "animations off", QVariant(false), true },
            { "animations on", QVariant(true), false },
            { "wrapped once (ReadOne)", QVariant::fromValue(QDBusVariant(QVariant(false))), true },
            { "wrapped twice (Read)",
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(true))))), false },
            { "a number is not the switch", QVariant(0u), std::nullopt },
            { "a string is not the switch", QVariant(QStringLiteral("false")), std::nullopt },
            { "nothing", QVariant(), std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(DesktopMotionPreference::reduceMotionFromPortalValue(c.value), c.reduceMotion) << c.name;
    }

    TEST(DesktopMotionPreference, WithoutABusMotionStaysAllowed)
    {
        // A QDBusConnection made from a name that was never registered is not connected, so
        // starting on it can read no value and the preference keeps its default.
        DesktopMotionPreference preference(QDBusConnection(QStringLiteral("vx-no-such-bus")));
        preference.start();
        EXPECT_FALSE(preference.reduceMotion());
    }

} // namespace
} // namespace vx

/*
 * Turns the desktop portal's animation switch into a reduced-motion preference and checks each
 * shape the value can arrive in. A Boolean is inverted, D-Bus variant wrappers are peeled off
 * first, and other types give no preference.
 */
#include "App/MainViewMotion.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace vx {
namespace {

    TEST(DesktopReducedMotionTest, ThePortalsAnimationSwitchReadsAsReduceMotion)
    {
        struct Case {
            const char* name;
            QVariant value;
            std::optional<bool> expected;
        };
        const Case cases[] = {
            { "animations on", QVariant(true), false },
            { "animations off", QVariant(false), true },
            { "wrapped once", QVariant::fromValue(QDBusVariant(QVariant(false))), true },
            { "wrapped twice", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(true))))),
                false },
            { "not a Boolean", QVariant(QStringLiteral("false")), std::nullopt },
            { "a number", QVariant(0u), std::nullopt },
            { "nothing", QVariant(), std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(DesktopReducedMotion::reducedMotionFromPortalValue(c.value), c.expected) << c.name;
    }

    TEST(DesktopReducedMotionTest, NoBusNoPreference)
    {
        // No connection was ever opened under this name, so the object is a disconnected one and
        // the result does not depend on the machine's session bus.
        const DesktopReducedMotion motion(QDBusConnection(QStringLiteral("not-connected")));
        EXPECT_EQ(motion.prefersReducedMotion(), std::nullopt);
    }

} // namespace
} // namespace vx

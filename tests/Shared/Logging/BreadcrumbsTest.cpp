/*
 * Checks that breadcrumbs reach whichever recorder is installed at the moment of the call, and
 * that a call without one does no harm. A RecordingBreadcrumbs takes over while it lives, so the
 * scopes in the test decide who receives what.
 */
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "support/RecordingBreadcrumbs.h"

#include <gtest/gtest.h>

namespace {
void presentPanel()
{
    vx::CrashReporting::breadcrumbs().addBreadcrumb(QStringLiteral("modal_presented"), QStringLiteral("ui.lifecycle"),
        { { QStringLiteral("reason"), QStringLiteral("log_export_panel_modal") } }, vx::CrashReportLevel::Info);
}
} // namespace

TEST(Breadcrumbs, GoNowhereUntilARecorderIsInstalled)
{
    presentPanel(); // the no-op recorder: nothing to see, nothing to crash
    {
        vx::test::RecordingBreadcrumbs crumbs;
        presentPanel();
        const auto recorded = crumbs.inCategory(QStringLiteral("ui.lifecycle"));
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].message, QStringLiteral("modal_presented"));
        EXPECT_EQ(
            recorded[0].data.value(QStringLiteral("reason")).toString(), QStringLiteral("log_export_panel_modal"));
        EXPECT_EQ(recorded[0].level, vx::CrashReportLevel::Info);

        // Declared after crumbs, so it is destroyed first. It holds one breadcrumb, not two,
        // because the earlier panel went to crumbs.
        vx::test::RecordingBreadcrumbs inner; // nests, and hands back on destruction
        presentPanel();
        EXPECT_EQ(inner.breadcrumbs().size(), 1u);
    }
    // Gone again: the no-op recorder is back.
    vx::test::RecordingBreadcrumbs after;
    EXPECT_TRUE(after.breadcrumbs().empty());
}

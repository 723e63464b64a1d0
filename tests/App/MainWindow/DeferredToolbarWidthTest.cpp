/*
 * Checks that DeferredToolbarWidth holds back the widths it is given. update() only records a
 * pending width and schedules a pass, and a later turn of the event loop publishes its whole part
 * through valueChanged. Each case feeds widths, runs that turn with nextTurn() and compares the
 * value, the pending state and the signal count.
 */
#include "App/DeferredToolbarWidth.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

    void nextTurn()
    {
        QCoreApplication::processEvents();
    }

    TEST(DeferredToolbarWidthTest, WidthsThatAreNotFinitePositiveNumbersAreIgnored)
    {
        DeferredToolbarWidth width;
        QSignalSpy published(&width, &DeferredToolbarWidth::valueChanged);
        // NaN needs its own entry: it compares false with every number, so a check such as `w <=
        // 0` would let it through.
        for (double w : { 0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("") }) {
            width.update(w);
            EXPECT_FALSE(width.pendingWidth().has_value()) << w;
            EXPECT_FALSE(width.isScheduled()) << w;
        }
        nextTurn();
        EXPECT_EQ(width.value(), 0);
        EXPECT_EQ(published.count(), 0);
    }

    TEST(DeferredToolbarWidthTest, OneTurnPublishesOnceTheLastWholeWidthAndSameWholeWidthNothing)
    {
        DeferredToolbarWidth width;
        QSignalSpy published(&width, &DeferredToolbarWidth::valueChanged);
        width.update(801.2);
        width.update(802.9);
        width.update(640.5);
        EXPECT_EQ(width.value(), 0) << "published only on a later turn";
        EXPECT_TRUE(width.isScheduled());
        nextTurn();
        ASSERT_EQ(published.count(), 1);
        EXPECT_EQ(published.at(0).at(0).toDouble(), 640);
        EXPECT_EQ(width.value(), 640);
        EXPECT_FALSE(width.isScheduled());

        // 640.7 also cuts to the published 640, so the pass emits nothing, yet it must still clear
        // the pending width.
        width.update(640.7);
        nextTurn();
        EXPECT_EQ(published.count(), 1);
        EXPECT_FALSE(width.pendingWidth().has_value());
    }

    TEST(DeferredToolbarWidthTest, APassQueuedForAGoneObjectDoesNothing)
    {
        auto* width = new DeferredToolbarWidth;
        width->update(500);
        delete width;
        nextTurn(); // must not touch the deleted object
        SUCCEED();
    }

} // namespace
} // namespace vx

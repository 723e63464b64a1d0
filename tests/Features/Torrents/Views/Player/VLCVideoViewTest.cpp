// The libVLC player's view offscreen over a scripted controller: it asks for
// the native player once it is shown and while the controller has none, never
// of a stopped controller, and paints the player's frames to fit on black.

#include "Features/Torrents/Views/Player/VLCVideoView.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackControlling.h"
#include "support/ScriptedVLCController.h"

#include <QImage>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

    // Whether a request makes a player is up to the test.
    using ScriptedController = test::ScriptedVLCController;

    QImage filled(QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    TEST(VLCVideoView, AsksForThePlayerOnceShownAndWhileTheControllerHasNone)
    {
        struct Case {
            const char* name;
            bool attachMakesPlayer;
            int publishedAfterShow;
            int expectedRequests;
        };
        const Case cases[] = {
            { "the first request makes the player", true, 3, 1 },
            // Every update while the controller still has none asks again.
            { "requests that make none", false, 3, 4 },
        };
        for (const Case& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            ScriptedController controller;
            controller.attachMakesPlayer = testCase.attachMakesPlayer;
            VLCVideoView view;
            view.setController(&controller);
            controller.publish();
            EXPECT_TRUE(controller.attachedTo.isEmpty()) << "asked before it was shown";

            view.show();
            ASSERT_EQ(controller.attachedTo.size(), 1);
            EXPECT_EQ(controller.attachedTo.front(), view.output());
            for (int index = 0; index < testCase.publishedAfterShow; ++index)
                controller.publish();
            EXPECT_EQ(controller.attachedTo.size(), testCase.expectedRequests);
        }
    }

    TEST(VLCVideoView, NeverAsksAStoppedControllerAndShowsBlackOnceItStops)
    {
        ScriptedController stoppedFirst;
        stoppedFirst.stop();
        VLCVideoView view;
        view.setController(&stoppedFirst);
        view.show();
        stoppedFirst.publish();
        EXPECT_TRUE(stoppedFirst.attachedTo.isEmpty());

        // Stopped while it shows a picture: black, and the player's late
        // frames are not shown.
        ScriptedController playing;
        view.setController(&playing);
        ASSERT_EQ(playing.attachedTo.size(), 1) << "a visible view asks its new controller at once";
        view.output()->presentFrame(filled(QSize(64, 48), Qt::red));
        EXPECT_FALSE(view.frame().isNull());
        playing.stop();
        playing.publish(); // a stop publishes the reset state
        EXPECT_TRUE(view.frame().isNull());
        view.output()->presentFrame(filled(QSize(64, 48), Qt::red));
        EXPECT_TRUE(view.frame().isNull());
        EXPECT_EQ(playing.attachedTo.size(), 1);
    }

    TEST(VLCVideoView, FollowsOnlyItsCurrentController)
    {
        VLCVideoView view;
        view.show();
        auto first = std::make_unique<ScriptedController>();
        first->attachMakesPlayer = false;
        view.setController(first.get());
        ASSERT_EQ(first->attachedTo.size(), 1);
        view.output()->presentFrame(filled(QSize(64, 48), Qt::green));

        ScriptedController second;
        second.attachMakesPlayer = false;
        view.setController(&second);
        EXPECT_TRUE(view.frame().isNull()) << "the earlier controller's picture stayed";
        first->publish();
        EXPECT_EQ(first->attachedTo.size(), 1) << "the earlier controller is still followed";
        EXPECT_EQ(second.attachedTo.size(), 1);

        // A controller that goes away leaves a view that asks nobody.
        view.setController(first.get());
        first.reset();
        view.hide();
        view.show();
        EXPECT_EQ(view.controller(), nullptr);
    }

    TEST(VLCVideoView, TheLargestFrameIsItsScreenInDevicePixels)
    {
        VLCVideoView view;
        view.show();
        const QScreen* screen = view.screen();
        ASSERT_NE(screen, nullptr);
        const QSize expected = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(view.output()->maximumFrameSize(), expected);
    }

    // The picture fills the fitted rectangle, the rest is black: bands at the
    // sides of a wide view, above and below in a tall one.
    TEST(VLCVideoView, PaintsTheFrameToFitOnBlack)
    {
        struct Case {
            const char* name;
            QSize viewSize;
            QSize frameSize;
            QRect fitted;
        };
        const Case cases[] = {
            { "bands at the sides", QSize(400, 200), QSize(320, 240), QRect(67, 0, 266, 200) },
            { "bands above and below", QSize(200, 400), QSize(320, 240), QRect(0, 125, 200, 150) },
            { "no bands", QSize(320, 240), QSize(160, 120), QRect(0, 0, 320, 240) },
        };
        for (const Case& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            ScriptedController controller;
            VLCVideoView view;
            view.setController(&controller);
            view.resize(testCase.viewSize);
            view.show();
            ASSERT_EQ(VideoFrameView::fittedRect(testCase.frameSize, testCase.viewSize), testCase.fitted);

            // A frame with a white border one pixel wide around blue.
            QImage frame = filled(testCase.frameSize, Qt::blue);
            {
                QPainter painter(&frame);
                painter.setPen(Qt::white);
                painter.drawRect(frame.rect().adjusted(0, 0, -1, -1));
            }
            view.output()->presentFrame(frame);
            const QImage shot = view.grab().toImage();
            ASSERT_EQ(shot.size(), testCase.viewSize);

            const QRect inside = testCase.fitted.adjusted(3, 3, -3, -3);
            for (const QPoint point : { inside.topLeft(), inside.center(), inside.bottomRight() })
                EXPECT_EQ(shot.pixelColor(point), QColor(Qt::blue)) << point.x() << "," << point.y();
            const QRect outside = testCase.fitted.adjusted(-2, -2, 2, 2);
            for (const QPoint point :
                { QPoint(outside.left(), outside.center().y()), QPoint(outside.right(), outside.center().y()),
                    QPoint(outside.center().x(), outside.top()), QPoint(outside.center().x(), outside.bottom()) }) {
                if (shot.rect().contains(point)) {
                    EXPECT_EQ(shot.pixelColor(point), QColor(Qt::black)) << point.x() << "," << point.y();
                }
            }
        }
    }

} // namespace
} // namespace vx

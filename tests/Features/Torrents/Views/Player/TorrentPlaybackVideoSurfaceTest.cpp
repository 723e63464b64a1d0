// The player's video surface offscreen: its chrome (shown on movement, hidden
// when the pointer rests, pinned over the controls), the status card of each
// phase and the "Try Again" view, over a real window model.

#include "Features/Torrents/Views/Player/TorrentPlaybackVideoSurface.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackChrome.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackControls.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackVolumePopover.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowRootView.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/AppLanguageSwitching.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>

#include "support/ScriptedVLCController.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

    using namespace std::chrono_literals;
    using Overlay = TorrentPlaybackVideoSurface::Overlay;
    using Phase = TorrentPlaybackWindowModel::Phase;
    using State = TorrentPlaybackChromeVisibilityState;
    using test::waitUntil;

    // Each row gets a fresh chrome and is checked right after its calls, so no row waits for a
    // timer. A running countdown is seen through isHidePending() alone.
    TEST(PlayerChrome, FollowsThePointerAndHidesWhenItRests)
    {
        // Each row: the events in order, then the state and whether a hide is pending.
        struct Case {
            const char* name;
            // The order of the calls is the input: the same two calls swapped can end in another
            // state, as the rows for the controls show.
            std::function<void(TorrentPlaybackChrome&)> events;
            // Two flags in this order: is the chrome visible, and is it pinned by a pointer on the
            // controls. A pinned chrome has no hide pending in this table.
            State state;
            bool hidePending;
        };
        const Case cases[] = {
            { "starts shown, no countdown before the first showing", [](auto&) {}, { true, false }, false },
            { "movement shows and counts down", [](auto& c) { c.pointerMoved(); }, { true, false }, true },
            { "leaving the video hides at once",
                [](auto& c) {
                    // The movement comes first so that a countdown is running when the pointer
                    // leaves. Leaving must both hide the chrome and drop that countdown, or a
                    // stale hide would stay pending.
                    c.pointerMoved();
                    c.pointerLeftSurface();
                },
                { false, false }, false },
            { "the controls pin the chrome",
                [](auto& c) {
                    // Entering the controls pins only a visible chrome, so it is shown first. The
                    // pin also takes away the countdown that the movement had started.
                    c.pointerMoved();
                    c.pointerEnteredControls();
                },
                { true, true }, false },
            { "off the controls the countdown starts again",
                [](auto& c) {
                    c.pointerMoved();
                    c.pointerEnteredControls();
                    c.pointerLeftControls();
                },
                { true, false }, true },
            { "hidden controls do not pin",
                [](auto& c) {
                    // Hides the chrome before the pointer reaches the controls. Entering then
                    // changes nothing: no pin, no countdown, still hidden.
                    c.pointerLeftSurface();
                    c.pointerEnteredControls();
                },
                { false, false }, false },
            { "movement over hidden controls brings them back, unpinned",
                [](auto& c) {
                    c.pointerLeftSurface();
                    c.pointerEnteredControls();
                    // The entry was ignored while hidden, so this movement shows the chrome with
                    // the second flag still false and the countdown running. A remembered pin
                    // would give { true, true } instead.
                    c.pointerMoved();
                },
                { true, false }, true },
            { "full screen shows and counts down",
                [](auto& c) {
                    // A chrome starts out shown, so it has to be hidden first. Otherwise the row
                    // could not tell whether full screen had shown it.
                    c.pointerLeftSurface();
                    c.fullScreenChanged();
                },
                { true, false }, true },
            { "removal cancels the countdown",
                [](auto& c) {
                    c.pointerMoved();
                    // Removal ends the pending hide but leaves the state alone: still { true,
                    // false }, with nothing left to fire.
                    c.surfaceRemoved();
                },
                { true, false }, false },
        };
        for (const Case& row : cases) {
            TorrentPlaybackChrome chrome;
            row.events(chrome);
            // The row's name goes into the message, and EXPECT lets the rows after a failing one
            // still run.
            EXPECT_EQ(chrome.state(), row.state) << row.name;
            EXPECT_EQ(chrome.isHidePending(), row.hidePending) << row.name;
        }
    }

    // The timed counterpart of the table above, with one chrome taken through hiding, restarting,
    // pinning and unpinning. Every step starts from the state the step before it left.
    TEST(PlayerChrome, HidesAfterTheDelayUnlessPinned)
    {
        TorrentPlaybackChrome chrome;
        // Set before the first movement, because that movement starts the countdown. 60 ms keeps
        // the waits below short.
        chrome.setHideDelay(60ms);
        QSignalSpy visibility(&chrome, &TorrentPlaybackChrome::visibilityChanged);
        chrome.pointerMoved();
        ASSERT_TRUE(waitUntil([&] { return !chrome.state().isChromeVisible; }));
        // One signal for the whole sequence: the chrome was already shown, so the movement
        // announced nothing, and the single emission carries false for the hide.
        ASSERT_EQ(visibility.count(), 1);
        EXPECT_FALSE(visibility.first().first().toBool());

        // Movement keeps restarting the countdown.
        chrome.pointerMoved();
        // Each pause is 30 ms, half of the 60 ms delay, while the five together last 150 ms, well
        // past it. qWait() runs the event loop, so a timer that is due can fire in between.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(30);
            chrome.pointerMoved();
            EXPECT_TRUE(chrome.state().isChromeVisible);
        }
        // Resting on the controls outlives the delay.
        chrome.pointerEnteredControls();
        // More than three times the delay, with the event loop running. A countdown left over from
        // the last movement would fire here and break the comparison.
        QTest::qWait(200);
        EXPECT_EQ(chrome.state(), (State { true, true }));
        // A countdown that expires while pinned changes nothing either.
        chrome.scheduleHide();
        // scheduleHide() was called directly because entering the controls had removed the earlier
        // countdown. The wait lets the new one run out while the pin still holds.
        QTest::qWait(200);
        EXPECT_EQ(chrome.state(), (State { true, true }));
        // Leaving the controls drops the pin and starts a countdown by itself. No movement
        // follows, so { false, false } can come only from that timer.
        chrome.pointerLeftControls();
        ASSERT_TRUE(waitUntil([&] { return chrome.state() == State { false, false }; }));
    }

    // Puts a shown surface over a real window model and counts the actions it asks for. Tests
    // change the model or send input, then read the surface and its named children.
    class PlayerSurface : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The callbacks are given by position, so the counters must follow the order of the
            // fields: play toggle, retry, full screen. They capture the fixture, so the surface
            // must not outlive it.
            surface = std::make_unique<TorrentPlaybackVideoSurface>(model,
                TorrentPlaybackVideoSurface::Actions {
                    [this] { ++toggles; }, [this] { ++retries; }, [this] { ++fullScreenToggles; } });
            surface->resize(900, 540);
            surface->show();
            // The tests ask children for isVisible(), which is false while any ancestor is hidden,
            // so the surface has to be on screen before a test body starts.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
        }
        // Destroys the surface while the model it was built on and the counters its callbacks
        // write to still exist.
        void TearDown() override { surface.reset(); }

        // Buffering: a libVLC player that exists and waits.
        void startWaitingPlayer()
        {
            // The factory has to be in place before playback starts, so that the start below gets
            // the scripted controller.
            model.setVLCControllerFactory(
                [](VLCPlaybackControlling::Configuration) { return std::make_shared<test::ScriptedVLCController>(); });
            model.startVLCPlayback(QUrl(QStringLiteral("http://127.0.0.1:1/media.mkv")), {}, {});
        }

        // Finds a descendant at any depth by object name and type. A wrong name or a wrong type
        // gives null, so the object names used here are a contract with the surface.
        template <typename T> T* child(const char* name) const
        {
            return surface->findChild<T*>(QString::fromLatin1(name));
        }
        // False both for a hidden child and for one that does not exist. It does not look at
        // opacity, so a faded-out control still counts as shown.
        bool shows(const char* name) const
        {
            const auto* widget = child<QWidget>(name);
            return widget && widget->isVisible();
        }

        // Declared before the surface, so that it is built first and destroyed last.
        TorrentPlaybackWindowModel model;
        std::unique_ptr<TorrentPlaybackVideoSurface> surface;
        int toggles = 0;
        int retries = 0;
        int fullScreenToggles = 0;
    };

    // Checks the mapping from phase to overlay on its own first, then takes one surface through
    // preparing, buffering and a failure, looking at the widgets each time.
    TEST_F(PlayerSurface, ShowsOneStatusCardByPhase)
    {
        struct Case {
            Phase phase;
            Overlay overlay;
        };
        for (const Case& row : { Case { Phase::preparing(), Overlay::Preparing },
                 Case { Phase::buffering(), Overlay::Buffering }, Case { Phase::ready(), Overlay::None },
                 Case { Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat), Overlay::UnsupportedFormat },
                 Case { Phase::failed(TorrentPlaybackFailureReason::Unavailable), Overlay::Unavailable },
                 Case { Phase::failed(TorrentPlaybackFailureReason::FileMissing), Overlay::None } })
            EXPECT_EQ(TorrentPlaybackVideoSurface::overlayFor(row.phase), row.overlay);

        // Idle, the model prepares: the card with its text, taking the pointer.
        EXPECT_EQ(surface->overlay(), Overlay::Preparing);
        EXPECT_TRUE(shows("playerLoadingCard"));
        EXPECT_TRUE(shows("playerLoadingText"));
        EXPECT_EQ(child<QLabel>("playerLoadingText")->text(), QStringLiteral("Preparing video…"));
        EXPECT_FALSE(child<QWidget>("playerLoadingCard")->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_FALSE(surface->showsControlBand()) << "no player yet";

        startWaitingPlayer();
        EXPECT_EQ(surface->overlay(), Overlay::Buffering);
        EXPECT_TRUE(shows("playerLoadingCard"));
        EXPECT_FALSE(shows("playerLoadingText")) << "only the spinner while buffering";
        // With the text hidden, the accessible name is what still tells the status in words.
        EXPECT_EQ(child<QWidget>("playerLoadingCard")->accessibleName(), QStringLiteral("Buffering…"));
        // The control band is up while buffering, so the card must not catch the mouse. While
        // preparing there was no band and the card took it.
        EXPECT_TRUE(child<QWidget>("playerLoadingCard")->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(surface->showsControlBand());
        EXPECT_TRUE(shows("playerControlsArea"));
        // This reference is used again after the failure below, so the surface must keep the same
        // controls object from one phase to the next.
        TorrentPlaybackControls& controls = *surface->controls();
        EXPECT_TRUE(controls.allowsPlaybackInteraction());
        EXPECT_FALSE(controls.allowsSeeking()) << "the player cannot seek yet";
        EXPECT_FALSE(controls.isPaused());
        // The volume popover's slider reaches the model, which keeps it.
        controls.volumeButton()->click();
        // The popover is there once the button has been clicked. ASSERT, because it is
        // dereferenced below.
        ASSERT_TRUE(controls.volumePopover());
        model.setVolume(0.25);
        EXPECT_DOUBLE_EQ(controls.volume(), 0.25);
        controls.volumePopover()->hide();

        // An unsupported format keeps the controls, and the card lets the pointer through.
        model.fail(TorrentPlaybackFailureReason::UnsupportedFormat);
        EXPECT_EQ(surface->overlay(), Overlay::UnsupportedFormat);
        EXPECT_FALSE(shows("playerLoadingCard"));
        EXPECT_TRUE(shows("playerUnsupportedCard"));
        EXPECT_TRUE(child<QWidget>("playerUnsupportedCard")->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(child<QLabel>("playerUnsupportedText")->text(), QStringLiteral("Unsupported format."));
        EXPECT_TRUE(surface->showsControlBand());
        // Failed: the play glyph, nothing to play or seek; full screen still works.
        EXPECT_TRUE(controls.isPaused());
        EXPECT_FALSE(controls.allowsPlaybackInteraction());
        EXPECT_FALSE(controls.playPauseButton()->isEnabled());
        // Goes through the real button to the third callback. The toggle count beside it shows
        // that nothing in this test, this click included, reached the play callback.
        controls.fullScreenButton()->click();
        EXPECT_EQ(fullScreenToggles, 1);
        EXPECT_EQ(toggles, 0);
    }

    // Covers both ways to retry, then a failure that offers none. The counters run on through the
    // test, so the Return key must bring the count from 1 to 2.
    TEST_F(PlayerSurface, TryAgainRetriesByClickAndByReturn)
    {
        model.fail(TorrentPlaybackFailureReason::Unavailable);
        EXPECT_EQ(surface->overlay(), Overlay::Unavailable);
        EXPECT_TRUE(shows("playerUnavailableView"));
        EXPECT_FALSE(surface->showsControlBand()) << "only the title band for this failure";
        EXPECT_EQ(child<QLabel>("playerUnavailableText")->text(), QStringLiteral("Couldn’t play this video."));
        auto* tryAgain = child<QPushButton>("playerTryAgainButton");
        ASSERT_TRUE(tryAgain && tryAgain->isVisible());
        EXPECT_EQ(tryAgain->text(), QStringLiteral("Try Again"));
        QTest::mouseClick(tryAgain, Qt::LeftButton);
        EXPECT_EQ(retries, 1);

        // The key is sent to the surface and not to the button, so the surface's window has to be
        // active and must itself turn Return into a retry.
        surface->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return surface->isActiveWindow(); }));
        QTest::keyClick(surface.get(), Qt::Key_Return);
        EXPECT_EQ(retries, 2);
        EXPECT_EQ(toggles, 0);
        EXPECT_EQ(fullScreenToggles, 0);

        // A missing file: nothing over the black surface; the presenter's alert tells.
        model.reset();
        model.fail(TorrentPlaybackFailureReason::FileMissing);
        // The failure still has its own phase, but it maps to no overlay, so neither card nor
        // retry view may appear.
        EXPECT_EQ(surface->overlay(), Overlay::None);
        EXPECT_FALSE(shows("playerUnavailableView"));
        EXPECT_FALSE(shows("playerLoadingCard"));
        EXPECT_FALSE(surface->showsControlBand());
    }

    // Drives the chrome through real events on the surface and a change in the model, and checks
    // that opacity and mouse transparency follow its state.
    TEST_F(PlayerSurface, PointerMovementDrivesTheChrome)
    {
        TorrentPlaybackChrome& chrome = surface->chrome();
        chrome.setHideDelay(80ms);
        chrome.pointerMoved();
        // The state flips first and the opacity fades after it, so both are awaited. No player was
        // started, so the controls area looked up next must exist without one.
        ASSERT_TRUE(waitUntil([&] { return !chrome.state().isChromeVisible && surface->chromeOpacity() == 0.0; }));
        EXPECT_TRUE(child<QWidget>("playerControlsArea")->testAttribute(Qt::WA_TransparentForMouseEvents))
            << "hidden controls let the pointer through";

        // Movement over the video brings it back and fades it in.
        chrome.setHideDelay(60s);
        // The 60 s delay set just before keeps the countdown from ending during the fade, so the
        // pending hide can be checked without a race.
        QTest::mouseMove(surface.get(), QPoint(300, 200));
        EXPECT_TRUE(chrome.state().isChromeVisible);
        EXPECT_TRUE(chrome.isHidePending());
        ASSERT_TRUE(waitUntil([&] { return surface->chromeOpacity() == 1.0; }));
        EXPECT_FALSE(child<QWidget>("playerControlsArea")->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Leaving the video hides it at once; full screen shows it again.
        QEvent leave(QEvent::Leave);
        // sendEvent() delivers at once, so the chrome must already be hidden on the next line,
        // without a wait.
        QApplication::sendEvent(surface.get(), &leave);
        EXPECT_FALSE(chrome.state().isChromeVisible);
        EXPECT_FALSE(chrome.isHidePending());
        // Nothing here calls the chrome directly: the change has to travel from the model through
        // the surface to it, and to be done when setFullScreen() returns.
        model.setFullScreen(true);
        EXPECT_TRUE(chrome.state().isChromeVisible);
        EXPECT_TRUE(chrome.isHidePending());
    }

    // Needs the root view inside a window, because a language change must reach both the labels
    // and the window title.
    TEST(PlayerRootView, FollowsTheLanguageAndFullScreen)
    {
        auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
        // Applied before the views are built, so the English texts below do not depend on the
        // language of the machine.
        applyLanguagePreference(AppLanguagePreference::English, defaults);
        TorrentPlaybackWindowModel model;
        QWidget window;
        // The window owns the root view and is declared after the model, so it is destroyed first,
        // while the model the view refers to still exists.
        auto* root = new TorrentPlaybackWindowRootView(model, {}, nullptr, &window);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(root);
        TorrentPlaybackWindowPresenter::applyCenteredTitle(&window);
        window.show();
        EXPECT_EQ(window.windowTitle(), TorrentPlaybackWindowPresenter::playerWindowTitle());
        EXPECT_GE(root->minimumSize().width(), 600);
        EXPECT_GE(root->minimumSize().height(), 537);
        model.fail(TorrentPlaybackFailureReason::Unavailable);
        // The pointer is kept over the language change, so the label has to be relabelled in
        // place. A view that rebuilt its children would leave it dangling.
        auto* text = root->findChild<QLabel*>(QStringLiteral("playerUnavailableText"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QStringLiteral("Couldn’t play this video."));

        // Another language relabels the surface and retitles the window.
        applyLanguagePreference(AppLanguagePreference::German, defaults);
        EXPECT_EQ(text->text(), QStringLiteral("Dieses Video konnte nicht abgespielt werden."));
        EXPECT_EQ(root->findChild<QPushButton*>(QStringLiteral("playerTryAgainButton"))->text(),
            QStringLiteral("Erneut versuchen"));
        // Only the ending is compared, which leaves the brand name in front of it out of the
        // check.
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("-Player"))) << qPrintable(window.windowTitle());
        // The preference is shared by the process and would outlast this test, so it is handed
        // back to the system's choice.
        applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);

        // Without a task nothing shows under the video; full screen keeps only the video.
        EXPECT_EQ(root->lowerPart(), TorrentPlaybackWindowRootView::LowerPart::None);
        // The lower part is None before and after, so what counts here is that the switch to full
        // screen leaves the surface visible.
        model.setFullScreen(true);
        EXPECT_EQ(root->lowerPart(), TorrentPlaybackWindowRootView::LowerPart::None);
        EXPECT_TRUE(root->surface().isVisible());
    }

} // namespace
} // namespace vx

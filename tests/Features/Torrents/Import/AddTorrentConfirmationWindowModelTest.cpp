/*
 * Exercises the model that stands between an add-torrent panel and the import flow, without either
 * of them. The model holds a draft and five boolean flags, which announce their changes through Qt
 * signals, and callbacks that request methods call on the panel's behalf. The tests check that
 * unchanged values stay silent, that a request looks up its callback when it is made, and that
 * clearing callbacks frees what they captured. The last test covers lifetime: a model from
 * create() must be destroyed on the application's thread, so it needs a running event loop when
 * released elsewhere.
 */
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vx {
namespace {

    using Model = AddTorrentConfirmationWindowModel;

    TEST(AddTorrentConfirmationWindowModel, StartsWithAnEmptyDraftNoFlagsAndNoCallbacks)
    {
        // Taken before the model exists, so the default schedule is compared with a time no later
        // than its construction. A model made at 14:20 passes with 15:00 and fails with 14:00,
        // although both are whole hours.
        const QDateTime before = QDateTime::currentDateTime();
        Model model;
        const TorrentImportDraft& draft = model.draft();
        EXPECT_EQ(draft.source.kind(), TorrentImportSource::Kind::None);
        EXPECT_FALSE(draft.infoHash.has_value());
        EXPECT_EQ(draft.healthText, "Unknown");
        EXPECT_EQ(draft.startMode, TorrentImportStartMode::StartNow);
        EXPECT_TRUE(draft.downloadPath.isEmpty());
        EXPECT_TRUE(draft.finderLabels.isEmpty());
        EXPECT_GT(draft.scheduledStartDate, before);
        EXPECT_EQ(draft.scheduledStartDate.time().minute(), 0);
        EXPECT_EQ(draft.scheduledStartDate.time().second(), 0);

        EXPECT_FALSE(model.isSubmitting());
        EXPECT_FALSE(model.isResolvingFileDetails());
        EXPECT_FALSE(model.isResolvingSwarmDetails());
        EXPECT_FALSE(model.isShowingStartPicker());
        EXPECT_FALSE(model.isShowingGroupPicker());
        // A callback converts to false while it is empty, so one installed callback is enough to
        // make the whole expression true.
        EXPECT_FALSE(model.onConfirm || model.onCancel || model.onChooseDownloadFolder || model.onShowStartPicker
            || model.onHideStartPicker || model.onShowGroupPicker || model.onHideGroupPicker);

        // Gestures before the import flow installed anything do nothing.
        model.requestConfirm();
        model.requestCancel();
        model.requestChooseDownloadFolder();
        model.requestShowStartPicker(QRect(1, 2, 3, 4));
        model.requestHideStartPicker();
        model.requestShowGroupPicker(QRect(1, 2, 3, 4));
        model.requestHideGroupPicker();
    }

    // One row of member pointers for each flag. Qt signals are ordinary member functions, which
    // lets the row carry the signal to a spy in the same way as the setter and getter.
    struct FlagCase {
        const char* name;
        void (Model::*set)(bool);
        bool (Model::*get)() const;
        void (Model::*changed)(bool);
    };

    TEST(AddTorrentConfirmationWindowModel, EachFlagSignalsOnlyItsOwnRealChanges)
    {
        const FlagCase cases[] = {
            { "isSubmitting", &Model::setSubmitting, &Model::isSubmitting, &Model::isSubmittingChanged },
            { "isResolvingFileDetails", &Model::setResolvingFileDetails, &Model::isResolvingFileDetails,
                &Model::isResolvingFileDetailsChanged },
            { "isResolvingSwarmDetails", &Model::setResolvingSwarmDetails, &Model::isResolvingSwarmDetails,
                &Model::isResolvingSwarmDetailsChanged },
            { "isShowingStartPicker", &Model::setShowingStartPicker, &Model::isShowingStartPicker,
                &Model::isShowingStartPickerChanged },
            { "isShowingGroupPicker", &Model::setShowingGroupPicker, &Model::isShowingGroupPicker,
                &Model::isShowingGroupPickerChanged },
        };
        for (const FlagCase& flag : cases) {
            SCOPED_TRACE(flag.name);
            Model model;
            // QSignalSpy cannot be copied, hence the pointers. The spies are created in table
            // order, so spies[i] watches the signal of cases[i].
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (const FlagCase& other : cases)
                spies.push_back(std::make_unique<QSignalSpy>(&model, other.changed));
            QSignalSpy draftSpy(&model, &Model::draftChanged);

            (model.*flag.set)(true);
            (model.*flag.set)(true); // unchanged: silent
            (model.*flag.set)(false);
            // Setting true, true and false leaves the flag false after two real changes, which is
            // why two signals are expected below.
            EXPECT_FALSE((model.*flag.get)());
            for (size_t i = 0; i < std::size(cases); ++i) {
                // The signal pointer identifies the row's own flag; the other four spies must stay
                // at zero. The assertion stops the test on a wrong count, so reading entries 0 and
                // 1 afterwards stays in range.
                const bool own = cases[i].changed == flag.changed;
                ASSERT_EQ(spies[i]->count(), own ? 2 : 0) << cases[i].name;
            }
            // Turns the row's address into its index. This works because the loop variable is a
            // reference into the array; a copy would have an unrelated address.
            const int own = int(&flag - cases);
            // The first index picks the emission and the second its argument: true was announced
            // first, then false.
            EXPECT_TRUE(spies[own]->at(0).at(0).toBool());
            EXPECT_FALSE(spies[own]->at(1).at(0).toBool());
            EXPECT_EQ(draftSpy.count(), 0);
        }
    }

    TEST(AddTorrentConfirmationWindowModel, DraftChangesSignalOnceAndEqualDraftsStaySilent)
    {
        Model model;
        QSignalSpy spy(&model, &Model::draftChanged);

        // A copy, so editing it below leaves the model untouched until setDraft hands it back.
        TorrentImportDraft draft = model.draft();
        model.setDraft(draft);
        EXPECT_EQ(spy.count(), 0);

        draft.displayName = "ubuntu.iso";
        model.setDraft(draft);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(model.draft().displayName, "ubuntu.iso");

        model.updateDraft([](TorrentImportDraft& d) { d.toggleFinderLabel(TorrentFinderLabel::Red); });
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(model.draft().finderLabels, TorrentFinderLabels { TorrentFinderLabel::Red });

        // The edit function runs but leaves the draft equal to what it was, so the count stays at
        // 2.
        model.updateDraft([](TorrentImportDraft&) {});
        EXPECT_EQ(spy.count(), 2);
    }

    TEST(AddTorrentConfirmationWindowModel, GesturesRunTheCallbackInstalledAtThatMoment)
    {
        Model model;
        QStringList calls;
        model.onConfirm = [&] { calls << "confirm-1"; };
        model.requestConfirm();
        model.onConfirm = [&] { calls << "confirm-2"; }; // replaced after the panel was built
        model.requestConfirm();
        model.onCancel = [&] { calls << "cancel"; };
        model.onChooseDownloadFolder = [&] { calls << "folder"; };
        model.onShowStartPicker = [&](const QRect& r) {
            calls << QString("start %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        model.onHideStartPicker = [&] { calls << "hide-start"; };
        model.onShowGroupPicker = [&](const QRect& r) { calls << QString("group %1").arg(r.width()); };
        model.onHideGroupPicker = [&] { calls << "hide-group"; };
        model.requestCancel();
        model.requestChooseDownloadFolder();
        model.requestShowStartPicker(QRect(100, 200, 360, 30));
        model.requestHideStartPicker();
        model.requestShowGroupPicker(QRect(0, 0, 300, 30));
        model.requestHideGroupPicker();
        EXPECT_EQ(calls,
            QStringList({ "confirm-1", "confirm-2", "cancel", "folder", "start 100,200 360x30", "hide-start",
                "group 300", "hide-group" }));

        model.clearCallbacks();
        // The local list is emptied first, so an entry in it could come only from a callback that
        // survived the clearing.
        calls.clear();
        model.requestConfirm();
        model.requestCancel();
        model.requestChooseDownloadFolder();
        model.requestShowStartPicker(QRect(0, 0, 10, 10));
        model.requestHideGroupPicker();
        EXPECT_TRUE(calls.isEmpty());
    }

    TEST(AddTorrentConfirmationWindowModel, ClearingReleasesWhatCallbacksHoldEvenFromInsideACallback)
    {
        Model model;
        auto held = std::make_shared<QString>("session");
        // Observes the string without keeping it alive, which shows when the last callback holding
        // it is gone.
        std::weak_ptr<QString> watch = held;
        QString seenAfterClear;
        // Cancelling ends the session, which clears the callbacks while this one
        // still runs; what it captured must outlive its own call.
        model.onCancel = [&model, held, &seenAfterClear] {
            // Drops the model's own hold on the lambda that is now running. The next line still
            // reads a capture, so the call needs its own hold on the lambda until it returns.
            model.clearCallbacks();
            seenAfterClear = *held;
        };
        model.onConfirm = [held] {};
        // From here the two callbacks are the string's only owners, so the watch can expire only
        // if both are released.
        held.reset();
        model.requestCancel();
        EXPECT_EQ(seenAfterClear, "session");
        EXPECT_TRUE(watch.expired());
        EXPECT_FALSE(model.onConfirm);
    }

    TEST(AddTorrentConfirmationWindowModel, TwoModelsHaveTheirOwnIdentityAndCallbacks)
    {
        Model first;
        Model second;
        EXPECT_NE(first.id(), second.id());
        EXPECT_NE(qHash(first.id()), qHash(second.id()));
        int firstConfirms = 0;
        int secondConfirms = 0;
        first.onConfirm = [&] { ++firstConfirms; };
        second.onConfirm = [&] { ++secondConfirms; };
        second.requestConfirm();
        EXPECT_EQ(firstConfirms, 0);
        EXPECT_EQ(secondConfirms, 1);
    }

    TEST(AddTorrentConfirmationWindowModel, LastReleaseOnAnotherThreadDestroysOnTheMainThread)
    {
        std::shared_ptr<Model> model = Model::create();
        QThread* destroyedOn = nullptr;
        bool destroyed = false;
        // Connected without a context object, so the lambda runs directly in the thread that
        // destroys the model, and currentThread() names that thread.
        QObject::connect(model.get(), &QObject::destroyed, [&] {
            destroyed = true;
            destroyedOn = QThread::currentThread();
        });
        // The pointer is moved, not copied, so the worker holds the last reference and its reset
        // is the final release.
        std::thread releaser([owned = std::move(model)]() mutable { owned.reset(); });
        releaser.join();
        // This thread has processed no events since the release, so a destruction handed over to
        // it must still be pending.
        EXPECT_FALSE(destroyed);
        // Waiting runs the event loop, which lets the pending destruction happen, for at most 2000
        // ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return destroyed; }, 2000));
        EXPECT_EQ(destroyedOn, QCoreApplication::instance()->thread());

        // On the main thread the release destroys at once.
        std::shared_ptr<Model> local = Model::create();
        bool gone = false;
        QObject::connect(local.get(), &QObject::destroyed, [&] { gone = true; });
        local.reset();
        EXPECT_TRUE(gone);
    }

} // namespace
} // namespace vx

/*
 * Drives the agreement sheet through its presenter and checks what is shown, stored and logged.
 * Most tests register a main window on the fixture, call presentIfNeeded, take the sheet from
 * sheetWindow and send it a key, a click or a close. With the window already registered the sheet
 * exists as soon as the call returns; without one the call waits, and the tests use that gap to
 * store the flag or cancel. The settings start empty, so whatever is found in them afterwards was
 * put there by the test or the sheet. The final test covers the stored record without a window.
 */
#include "UserAgreementTestSupport.h"

#include "Features/Onboarding/UserAgreementView.h"
#include "Shared/Persistence/StoredSeconds.h"
#include "Shared/UI/Windows/WindowInspection.h"
#include "support/LogCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vx;
using vx::test::AgreementFixture;

namespace {

// Several tests check that this line is absent, which would also hold if its wording changed. The
// counts of exactly 1 in the first test are what tie it to the real log text.
const QString kPresenting = QStringLiteral("[App] Presenting user agreement sheet");
const LegalDocumentAddresses kDocuments = LegalDocumentAddresses::forSettings();

double secondsSince2001Now()
{
    // The subtraction is done in whole milliseconds and only then turned into seconds, which keeps
    // the fraction: 1,234,567 ms after the reference date gives 1234.567.
    return double(QDateTime::currentMSecsSinceEpoch() - StoredSeconds::referenceDateUnixMSecs) / 1000.0;
}

UserAgreementView* contentOf(QDialog* sheet)
{
    // A null sheet gives a null view, so a caller can assert on the result. The view belongs to
    // the sheet and must not be used once that is deleted.
    return sheet ? sheet->findChild<UserAgreementView*>() : nullptr;
}

// A key pressed where the keyboard is: the sheet's focus widget.
void pressKey(QDialog* sheet, Qt::Key key)
{
    // QTest delivers the key straight to the widget it is given, whatever window is active on the
    // machine. The sheet itself is the target when nothing inside it has the focus.
    QWidget* target = sheet->focusWidget() ? sheet->focusWidget() : sheet;
    QTest::keyClick(target, key);
}

// Exactly the two keys, the record as the part of the application that
// writes it promises: compact JSON, privacy policy first, a time just now.
void expectAcceptanceStored(UserDefaults& defaults, double before, double after)
{
    // Synchronised first, so that the keys listed next are what was really stored. Comparing the
    // whole sorted list also makes an unexpected extra key fail.
    defaults.sync();
    QStringList keys = defaults.allKeys();
    keys.sort();
    EXPECT_EQ(keys,
        (QStringList { QStringLiteral("userAgreementAcceptanceRecord"), QStringLiteral("userAgreementAccepted") }));
    EXPECT_TRUE(defaults.value(QStringLiteral("userAgreementAccepted")).toBool());
    const QByteArray json = defaults.value(QStringLiteral("userAgreementAcceptanceRecord")).toByteArray();
    // Qt's indented JSON contains line breaks, so their absence shows the compact form.
    EXPECT_FALSE(json.contains('\n'));
    // Malformed JSON yields an empty object here, which then fails the comparison of the members.
    const QJsonObject record = QJsonDocument::fromJson(json).object();
    QStringList members = record.keys();
    members.sort();
    EXPECT_EQ(members, (QStringList { QStringLiteral("acceptedAt"), QStringLiteral("documentURLs") }));
    EXPECT_EQ(record.value(QStringLiteral("documentURLs")).toArray(),
        (QJsonArray { kDocuments.privacyPolicy.toString(), kDocuments.termsOfUse.toString() }));
    const double acceptedAt = record.value(QStringLiteral("acceptedAt")).toDouble();
    // One second of tolerance on both sides: with before = 100.0 and after = 100.2, times from
    // 99.0 to 101.2 pass.
    EXPECT_GE(acceptedAt, before - 1.0);
    EXPECT_LE(acceptedAt, after + 1.0);
    const auto decoded = UserAgreementAcceptance::decoded(json);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->documentURLs, (QList<QUrl> { kDocuments.privacyPolicy, kDocuments.termsOfUse }));
}

} // namespace

// The start-up call waits for the main window; a second call meanwhile and
// one while the sheet is up neither show another sheet nor log again.
TEST(UserAgreementPresenter, ShowsOneSheetOnTheMainWindowOnceItRegisters)
{
    AgreementFixture f;
    vx::test::LogCapture log;
    f.presenter->presentIfNeeded(false);
    f.presenter->presentIfNeeded(false);
    vx::test::spinEventLoop(50ms);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    // The returned tasks were dropped, yet both calls still count as waiters: letting go of a task
    // does not end its wait.
    EXPECT_EQ(f.center.mainWindowWaiterCount(), 2);
    EXPECT_FALSE(log.contains(kPresenting));

    QMainWindow* main = f.registerMainWindow();
    // The waiting calls go on only after the registration, so the sheet is polled for here instead
    // of being read at once.
    ASSERT_TRUE(vx::test::waitUntil([&] { return f.presenter->sheetWindow() != nullptr; }, 5s));
    // Gives the second waiter time to show a sheet of its own; without this pause the counts below
    // could be taken too early to notice it.
    vx::test::spinEventLoop(50ms);
    QDialog* sheet = f.presenter->sheetWindow();
    const auto sheets = main->findChildren<QDialog*>();
    EXPECT_EQ(sheets.size(), 1);
    EXPECT_EQ(log.count(kPresenting), 1);
    EXPECT_EQ(sheet->parentWidget(), main);
    EXPECT_EQ(f.presenter->hostWindow(), main);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(hasAttachedSheet(main));
    EXPECT_EQ(sheet->objectName(), QStringLiteral("user-agreement"));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("User Agreement"));
    EXPECT_EQ(sheet->size().width(), 380);
    // 110 is the lower limit. The fixed parts add up to 24 + 16 + 30 + 20 = 90, so the limit
    // decides only when the sentence is less than 20 high.
    EXPECT_GE(sheet->size().height(), 110);
    EXPECT_EQ(sheet->size(), UserAgreementWindowPresenter::sheetContentSize(f.locale, kDocuments));
    UserAgreementView* view = contentOf(sheet);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), sheet->size()));
    EXPECT_TRUE(view->showsLinks());
    EXPECT_EQ(view->agreeButton()->text(), QStringLiteral("Agree & Continue"));
    EXPECT_EQ(view->agreeButton()->width(), 300);
    EXPECT_EQ(view->agreeButton()->height(), 30);
    // 380 - 8 - 22 = 350: the control is 22 wide and ends 8 before the right edge, as far as it is
    // from the top.
    EXPECT_EQ(view->closeButton()->geometry(), QRect(380 - 8 - 22, 8, 22, 22));
    EXPECT_EQ(view->disclosureLabel()->width(), 300);
    // The sheet is as tall as its content: insets, the sentence at its width, the gap, the button.
    EXPECT_EQ(sheet->height(), std::max(110, 24 + view->disclosureLabel()->heightForWidth(300) + 16 + 30 + 20));

    f.presenter->presentIfNeeded(false);
    vx::test::spinEventLoop(50ms);
    // The same pointer, so the sheet was kept and not replaced by an equal one.
    EXPECT_EQ(f.presenter->sheetWindow(), sheet);
    EXPECT_EQ(main->findChildren<QDialog*>().size(), 1);
    EXPECT_EQ(log.count(kPresenting), 1);
    EXPECT_TRUE(f.defaults->allKeys().isEmpty()) << "showing the sheet recorded something";
}

// Return runs "Agree & Continue", Escape the close control, and a close by the
// window manager counts as the close control: all three store the same record
// and take the sheet down; only the result of the sheet differs.
TEST(UserAgreementPresenter, ReturnEscapeAndAWindowCloseEachRecordTheAcceptance)
{
    enum class Way { Return, Enter, Escape, AgreeClick, CloseClick, WindowClose };
    // The results are Qt's own codes, 1 for QDialog::Accepted and 0 for QDialog::Rejected. Both
    // kinds have to store the acceptance, so the code alone does not tell whether something was
    // recorded.
    const struct {
        Way way;
        const char* name;
        int result;
    } cases[] = {
        { Way::Return, "Return", 1 },
        { Way::Enter, "Enter", 1 },
        { Way::Escape, "Escape", 0 },
        { Way::AgreeClick, "agree button", 1 },
        { Way::CloseClick, "close control", 0 },
        { Way::WindowClose, "window manager close", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for every case: the case before has stored the flag, and with it no
        // further sheet would come up.
        AgreementFixture f;
        QMainWindow* main = f.registerMainWindow();
        f.presenter->presentIfNeeded(false);
        // A guarded pointer, because the sheet is deleted within this test and the last check on
        // it asks whether that happened.
        QPointer<QDialog> sheet = f.presenter->sheetWindow();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(vx::test::waitUntil([&] { return sheet->isVisible(); }, 5s));
        // Connected before the action, since the sheet finishes while the key, click or close is
        // still being handled.
        QSignalSpy finished(sheet.data(), &QDialog::finished);
        UserAgreementView* view = contentOf(sheet);
        // This time and the one taken after the switch enclose the action; the stored time is
        // checked against both.
        const double before = secondsSince2001Now();
        switch (c.way) {
        case Way::Return:
            pressKey(sheet, Qt::Key_Return);
            break;
        case Way::Enter:
            pressKey(sheet, Qt::Key_Enter);
            break;
        case Way::Escape:
            pressKey(sheet, Qt::Key_Escape);
            break;
        case Way::AgreeClick:
            QTest::mouseClick(view->agreeButton(), Qt::LeftButton);
            break;
        case Way::CloseClick:
            // (11, 11) is the middle of the 22 by 22 control.
            QTest::mouseClick(view->closeButton(), Qt::LeftButton, {}, QPoint(11, 11));
            break;
        case Way::WindowClose:
            // QWidget::close returns false when the close event is refused. The sheet refuses it
            // and ends through finished with 0 instead, as it does for the close control.
            EXPECT_FALSE(sheet->close()) << "the window closes itself instead of ending as a sheet";
            break;
        }
        const double after = secondsSince2001Now();
        // Has to be an ASSERT: the next line reads the first entry, which would not exist if the
        // signal had not come.
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.result);
        EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
        EXPECT_EQ(f.presenter->hostWindow(), nullptr);
        // Hidden but not yet deleted, so the pointer can still be followed here. The deferred
        // deletion is carried out further down.
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_FALSE(hasAttachedSheet(main));
        expectAcceptanceStored(*f.defaults, before, after);
        // The window is let go (at the event loop's next turn; no loop runs here).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());

        // Accepted: the next start neither waits nor logs.
        vx::test::LogCapture log;
        // The same presenter is asked again; the stored flag, not a new object, is what keeps the
        // sheet away.
        f.presenter->presentIfNeeded(false);
        vx::test::spinEventLoop(20ms);
        EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
        EXPECT_FALSE(log.contains(kPresenting));
    }
}

// A click outside the circle of the close control is no click on it.
TEST(UserAgreementPresenter, TheCloseControlIsHitOnlyInsideItsCircle)
{
    AgreementFixture f;
    f.registerMainWindow();
    f.presenter->presentIfNeeded(false);
    ASSERT_TRUE(f.presenter->sheetWindow());
    // The corner of the control is inside its rectangle but outside its circle: from the middle at
    // (11, 11) it is 10 away in both directions, about 14.1, and the radius is 11.
    QTest::mouseClick(contentOf(f.presenter->sheetWindow())->closeButton(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_NE(f.presenter->sheetWindow(), nullptr);
    EXPECT_TRUE(f.defaults->allKeys().isEmpty());
}

TEST(UserAgreementPresenter, OnceAcceptedNothingWaitsForTheMainWindowAndNothingIsLogged)
{
    AgreementFixture f;
    f.defaults->setValue(QStringLiteral("userAgreementAccepted"), true);
    vx::test::LogCapture log;
    QCoro::Task<> task = f.presenter->presentIfNeeded(false);
    // Ready without the event loop having run, so the call returned before its first wait.
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(f.providerCalls, 0);
    EXPECT_EQ(f.center.mainWindowWaiterCount(), 0);
    // Registered only now, to show that no forgotten waiter picks the window up later.
    f.registerMainWindow();
    vx::test::spinEventLoop(50ms);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    // Wider than the check for one fixed line: no captured line may contain these words.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("user agreement")).isEmpty()) << log.joined().toStdString();
}

// Accepted while the presentation waited (another path stored the flag): the
// check after the wait shows nothing.
TEST(UserAgreementPresenter, AFlagStoredDuringTheWaitIsReadAgain)
{
    AgreementFixture f;
    vx::test::LogCapture log;
    QCoro::Task<> task = f.presenter->presentIfNeeded(false);
    // The order matters. Stored before the call, the flag would stop it at the first check; stored
    // after the registration, it could come too late for the second.
    f.defaults->setValue(QStringLiteral("userAgreementAccepted"), true);
    f.registerMainWindow();
    ASSERT_TRUE(vx::test::waitUntil([&] { return task.isReady(); }, 5s));
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    EXPECT_FALSE(log.contains(kPresenting));
}

// The quit takes a sheet that is up down with -1001 and stores nothing; a
// presentation cancelled while it waits shows nothing, now or later.
TEST(UserAgreementPresenter, TheQuitStoresNothing)
{
    {
        AgreementFixture f;
        QMainWindow* main = f.registerMainWindow();
        f.presenter->presentIfNeeded(false);
        QPointer<QDialog> sheet = f.presenter->sheetWindow();
        ASSERT_TRUE(sheet);
        // The guarded pointer and this spy are set up while the sheet is alive; the spy is read
        // again after the second close to show that no further signal came.
        QSignalSpy finished(sheet.data(), &QDialog::finished);
        f.presenter->closeWindow(UserAgreementWindowPresenter::abortReturnCode);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), -1001);
        EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
        EXPECT_FALSE(hasAttachedSheet(main));
        f.defaults->sync();
        EXPECT_TRUE(f.defaults->allKeys().isEmpty());
        // Nothing is up any more: a second close does nothing.
        f.presenter->closeWindow(UserAgreementWindowPresenter::abortReturnCode);
        EXPECT_EQ(finished.size(), 1);
    }
    {
        AgreementFixture f;
        vx::test::LogCapture log;
        CancellationSource quit;
        QCoro::Task<> task = f.presenter->presentIfNeeded(false, quit.token());
        // Proves that the call is really waiting, so the cancel below meets a wait and not a
        // finished task.
        EXPECT_EQ(f.center.mainWindowWaiterCount(), 1);
        quit.cancel();
        ASSERT_TRUE(vx::test::waitUntil([&] { return task.isReady(); }, 5s));
        EXPECT_EQ(f.center.mainWindowWaiterCount(), 0);
        // A window that arrives after the cancel must not bring the sheet back.
        f.registerMainWindow();
        vx::test::spinEventLoop(50ms);
        EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
        EXPECT_FALSE(log.contains(kPresenting));
        // An already cancelled presentation does not even wait.
        f.presenter->presentIfNeeded(false, quit.token());
        // The main window is registered by now, so a call that was not cancelled would have its
        // sheet up at this point.
        EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    }
}

// A preview shows the sheet although it was accepted, and records nothing.
TEST(UserAgreementPresenter, APreviewShowsAfterAcceptanceAndRecordsNothing)
{
    AgreementFixture f;
    f.defaults->setValue(QStringLiteral("userAgreementAccepted"), true);
    f.registerMainWindow();
    // The argument asks for a preview, which passes over the stored flag.
    f.presenter->presentIfNeeded(true);
    QDialog* sheet = f.presenter->sheetWindow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(f.presenter->isPreview());
    pressKey(sheet, Qt::Key_Return);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    f.defaults->sync();
    // The one key left is the flag set at the top of this test. Return added no acceptance record,
    // although it does so outside a preview.
    EXPECT_EQ(f.defaults->allKeys(), QStringList { QStringLiteral("userAgreementAccepted") });
}

// The links open in the browser and the sheet stays, whether that worked or not.
TEST(UserAgreementPresenter, LinksOpenInTheBrowserAndTheSheetStays)
{
    AgreementFixture f;
    f.registerMainWindow();
    f.presenter->presentIfNeeded(false);
    UserAgreementView* view = contentOf(f.presenter->sheetWindow());
    ASSERT_NE(view, nullptr);
    vx::test::LogCapture log;
    // The signal is sent directly, so the test does not depend on where the link text lies in the
    // label.
    Q_EMIT view->disclosureLabel()->linkActivated(kDocuments.termsOfUse.toString());
    // From here on the fixture reports that opening failed. The address is still noted in its
    // list, which is why both appear there while each log line comes once.
    f.browserOpens = false;
    Q_EMIT view->disclosureLabel()->linkActivated(kDocuments.privacyPolicy.toString());
    EXPECT_EQ(f.opened, (QList<QUrl> { kDocuments.termsOfUse, kDocuments.privacyPolicy }));
    EXPECT_EQ(log.count(QStringLiteral("[App] Opened legal document in the default browser")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[App] Unable to open legal document in the default browser")), 1);
    EXPECT_NE(f.presenter->sheetWindow(), nullptr);
    EXPECT_TRUE(f.defaults->allKeys().isEmpty());
}

// The sheet is built in the chosen language; a language chosen while it is up
// re-renders its texts but keeps its size.
TEST(UserAgreementPresenter, FollowsTheLanguageWithoutResizing)
{
    AgreementFixture f;
    // Chosen before the sheet is built, so the title and the size are those of the German texts.
    f.locale = AppLocale::fromIdentifier(QStringLiteral("de"));
    f.registerMainWindow();
    f.presenter->presentIfNeeded(false);
    QDialog* sheet = f.presenter->sheetWindow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Nutzervereinbarung"));
    UserAgreementView* view = contentOf(sheet);
    EXPECT_EQ(view->agreeButton()->text(), QStringLiteral("Zustimmen und fortfahren"));
    EXPECT_TRUE(view->disclosureLabel()->text().contains(QStringLiteral("Nutzungsbedingungen")));
    const QSize size = sheet->size();

    f.locale = AppLocale::fromIdentifier(QStringLiteral("ja"));
    // The event goes to the view alone and is handled before sendEvent returns. The view has to
    // ask for the locale again, as the fixture's value is all that has changed.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(view, &change);
    // A resize might be put off to the event loop, so it gets a chance to happen before the size
    // is compared.
    vx::test::spinEventLoop(50ms);
    EXPECT_EQ(view->agreeButton()->text(), QStringLiteral("同意して続ける"));
    EXPECT_TRUE(view->disclosureLabel()->text().contains(QStringLiteral("利用規約")));
    EXPECT_EQ(sheet->size(), size);
}

TEST(UserAgreementAcceptance, RoundTripsAndRefusesOtherShapes)
{
    // 1,234,567 ms past the reference date, so the record must hold 1234.567 seconds. The odd
    // value shows that milliseconds are kept.
    const UserAgreementAcceptance record = UserAgreementAcceptance::make(
        kDocuments, QDateTime::fromMSecsSinceEpoch(StoredSeconds::referenceDateUnixMSecs + 1'234'567, Qt::UTC));
    EXPECT_DOUBLE_EQ(record.acceptedAt, 1234.567);
    const auto json = record.encoded();
    ASSERT_TRUE(json);
    EXPECT_EQ(UserAgreementAcceptance::decoded(*json), record);
    // In turn: an array as the root, no members, the time as a string, the addresses as a string,
    // a number among the addresses, and an extra member. Decoding refuses each of them instead of
    // filling in defaults.
    for (const char* other :
        { "[]", "{}", R"({"documentURLs":[],"acceptedAt":"1"})", R"({"documentURLs":"x","acceptedAt":1})",
            R"({"documentURLs":[1],"acceptedAt":1})", R"({"documentURLs":[],"acceptedAt":1,"more":1})" }) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(UserAgreementAcceptance::decoded(other));
    }
    UserAgreementAcceptance broken = record;
    // JSON has no way to write infinity, so encoding has to give no value here.
    broken.acceptedAt = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(broken.encoded());
}

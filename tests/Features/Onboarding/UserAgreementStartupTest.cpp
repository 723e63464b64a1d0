// The user agreement through the application delegate: its start after
// launching finished and its end in the quit.

#include "UserAgreementTestSupport.h"

#include "App/AppDelegate.h"
#include "App/AppScene.h"
#include "support/LogCapture.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vx;
using vx::test::AgreementFixture;

namespace {

const QString kPresenting = QStringLiteral("[App] Presenting user agreement sheet");

QCoro::Task<> nothingToSave()
{
    co_return;
}

// A delegate of a normal run (external services off) whose user agreement is
// the fixture's presenter.
struct StartupFixture : AgreementFixture {
    QList<int> exits;
    int presentations = 0;
    std::unique_ptr<AppDelegate> delegate;

    explicit StartupFixture(bool isTesting = false)
    {
        AppDelegate::Dependencies deps;
        deps.commandCenter = &center;
        deps.reportCommand = [](const QString&) {};
        deps.reportActiveOpen = [](AppLaunchSource) {};
        deps.exitProcess = [this](int status) { exits.append(status); };
        deps.prepareStoreForTermination = [] { return nothingToSave(); };
        deps.isTesting = isTesting;
        deps.disablesExternalServices = true;
        deps.presentUserAgreement = [this](CancellationToken token) {
            ++presentations;
            return presenter->presentIfNeeded(false, std::move(token));
        };
        deps.closeUserAgreement = [this] { presenter->closeWindow(UserAgreementWindowPresenter::abortReturnCode); };
        delegate = std::make_unique<AppDelegate>(std::move(deps));
    }

    void quit()
    {
        delegate->requestTermination();
        ASSERT_TRUE(vx::test::waitUntil([&] { return !exits.isEmpty(); }, 10s));
    }
};

} // namespace

// Launching finished before the main window exists: the sheet comes once
// the window registers, and a quit while it is up stores nothing.
TEST(UserAgreementStartup, TheSheetFollowsTheMainWindowAndTheQuitTakesItDown)
{
    StartupFixture f;
    vx::test::LogCapture log;
    f.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(f.presentations, 1);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    EXPECT_EQ(f.center.mainWindowWaiterCount(), 1);

    f.registerMainWindow();
    ASSERT_TRUE(vx::test::waitUntil([&] { return f.presenter->sheetWindow() != nullptr; }, 5s));
    EXPECT_EQ(log.count(kPresenting), 1);
    QSignalSpy finished(f.presenter->sheetWindow(), &QDialog::finished);

    f.quit();
    EXPECT_EQ(f.exits, QList<int> { 0 });
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), -1001);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    f.defaults->sync();
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("userAgreementAccepted")));
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("userAgreementAcceptanceRecord")));
}

// The sheet blocks the main window and its menu bar, but not the
// application's Quit: Ctrl+Q on the sheet is the same quit, which stores
// nothing.
TEST(UserAgreementStartup, CtrlQOnTheSheetQuitsWithoutRecording)
{
    StartupFixture f;
    f.delegate->applicationDidFinishLaunching();
    QMainWindow* window = f.registerMainWindow();
    // The application's scene, whose Quit the main window's menu shows.
    AppScene::Options options;
    options.requestTermination = [&f] { f.delegate->requestTermination(); };
    AppScene scene(std::move(options));
    scene.buildMenus(window->menuBar());
    ASSERT_TRUE(vx::test::waitUntil([&] { return f.presenter->sheetWindow() != nullptr; }, 5s));
    QDialog* sheet = f.presenter->sheetWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QSignalSpy finished(sheet, &QDialog::finished);

    QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(vx::test::waitUntil([&] { return !f.exits.isEmpty(); }, 10s)) << "Ctrl+Q on the sheet did not quit";
    vx::test::spinEventLoop(50ms);
    EXPECT_EQ(f.exits, QList<int> { 0 });
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), UserAgreementWindowPresenter::abortReturnCode);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    f.defaults->sync();
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("userAgreementAccepted")));
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("userAgreementAcceptanceRecord")));
}

// A quit before the main window exists cancels the wait: nothing is shown
// or logged, even when the window comes after all.
TEST(UserAgreementStartup, AQuitBeforeTheMainWindowShowsNothing)
{
    StartupFixture f;
    vx::test::LogCapture log;
    f.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(f.center.mainWindowWaiterCount(), 1);
    f.quit();
    ASSERT_TRUE(vx::test::waitUntil([&] { return f.center.mainWindowWaiterCount() == 0; }, 5s));
    f.registerMainWindow();
    vx::test::spinEventLoop(50ms);
    EXPECT_EQ(f.presenter->sheetWindow(), nullptr);
    EXPECT_FALSE(log.contains(kPresenting));
    EXPECT_TRUE(f.defaults->allKeys().isEmpty());
}

// Test runs never see the sheet.
TEST(UserAgreementStartup, ATestRunDoesNotPresent)
{
    StartupFixture f(/*isTesting=*/true);
    f.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(f.presentations, 0);
    EXPECT_EQ(f.center.mainWindowWaiterCount(), 0);
}

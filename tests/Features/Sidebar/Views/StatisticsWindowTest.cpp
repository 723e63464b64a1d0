// The statistics window over the real task store (use-case container on a
// loopback engine session, statistics in the sandbox's settings), and the
// statistics button's face. Offscreen; pictures of both in the light, dark and
// German forms are saved under screenshots/statistics/ beside the test binary
// (or $VX_SCREENSHOT_DIR), to be looked at.
#include "App/MainWindow/StatisticsButton.h"
#include "Features/Sidebar/Views/StatisticsWindowContent.h"
#include "Features/Sidebar/Views/StatisticsWindowPresenter.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"
#include "UseCaseFixture.h"
#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

TorrentTaskViewState seededTask(qint64 downloaded, qint64 uploaded)
{
    TorrentTaskViewState task;
    task.id = QString(40, QLatin1Char('a'));
    task.name = QStringLiteral("Alpha");
    task.state = TorrentState::Seeding;
    task.isFinished = true;
    task.isSeeding = true;
    task.progress = 1.0f;
    task.totalSize = downloaded;
    task.totalDownloaded = downloaded;
    task.totalUploaded = uploaded;
    return task;
}

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable(
        "VX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/statistics"));
    QDir().mkpath(dir);
    return dir;
}

// Restores English and the light appearance whatever a test ends with.
struct LanguageAndAppearanceReset {
    ~LanguageAndAppearanceReset()
    {
        applyLanguagePreference(AppLanguagePreference::FollowSystem);
        AppearanceManager::apply(QStringLiteral("light"));
    }
};

int statisticsWindowCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->objectName() == QStringLiteral("statisticsWindow") ? 1 : 0;
    return count;
}

class StatisticsWindowTest : public UseCaseFixture {
protected:
    void SetUp() override
    {
        UseCaseFixture::SetUp();
        AppearanceManager::apply(QStringLiteral("light"));
        TorrentStore::Dependencies dependencies;
        dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
        dependencies.runsRefreshTimer = false;
        store = std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
    }

    void TearDown() override
    {
        presenter.reset();
        store.reset();
        UseCaseFixture::TearDown();
    }

    QStringList shown() const { return presenter->content()->summaryContent()->shownTexts(); }

    LanguageAndAppearanceReset reset;
    std::unique_ptr<TorrentStore> store;
    std::unique_ptr<StatisticsWindowPresenter> presenter = std::make_unique<StatisticsWindowPresenter>();
};

// Each show records the tasks as they are now: totals that grew between two
// shows are in the same window the second time.
TEST_F(StatisticsWindowTest, TwoShowsKeepOneWindowAndRefreshTheTotalsEachTime)
{
    EXPECT_EQ(presenter->window(), nullptr);
    store->publishTasks({ seededTask(2 * 1024 * 1024, 1024 * 1024) });
    presenter->show(*store);
    QWidget* window = presenter->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(window->size(), QSize(360, 300));
    EXPECT_EQ(window->minimumSize(), QSize(360, 250));
    EXPECT_NE(qobject_cast<EscapeClosableWindow*>(window), nullptr);
    const TorrentStatisticsSummary first = store->statisticsSummary();
    EXPECT_EQ(shown(),
        QStringList({ QStringLiteral("Total Downloaded:"), first.totalDownloadedText, QStringLiteral("Total Uploaded:"),
            first.totalUploadedText, QStringLiteral("Ratio:"), first.ratioText,
            QStringLiteral("Thank you for your contributions.") }));
    EXPECT_EQ(first.ratioText, QStringLiteral("0.50"));

    store->publishTasks({ seededTask(2 * 1024 * 1024, 4 * 1024 * 1024) });
    QApplication::processEvents();
    EXPECT_EQ(shown()[5], QStringLiteral("0.50")) << "only a show refreshes";
    presenter->show(*store);
    EXPECT_EQ(presenter->window(), window);
    EXPECT_EQ(statisticsWindowCount(), 1);
    EXPECT_EQ(shown()[5], QStringLiteral("2.00"));
    EXPECT_NE(shown()[3], first.totalUploadedText);

    // The card is at least 360 × 250 and the window cannot be made smaller.
    window->resize(200, 100);
    EXPECT_GE(window->width(), 360);
    EXPECT_GE(window->height(), 250);
}

// Escape only hides the window; the next show brings the same one back with
// the current totals, and a republication shows at once while it is open.
TEST_F(StatisticsWindowTest, EscapeHidesAndTheNextShowBringsTheSameWindowBack)
{
    store->publishTasks({ seededTask(1024 * 1024, 1024 * 1024) });
    presenter->show(*store);
    QWidget* window = presenter->window();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    store->publishTasks({ seededTask(1024 * 1024, 4 * 1024 * 1024) });
    presenter->show(*store);
    EXPECT_EQ(presenter->window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shown()[5], QStringLiteral("4.00"));

    store->publishTasks({ seededTask(1024 * 1024, 8 * 1024 * 1024) });
    QSignalSpy republished(store.get(), &TorrentStore::statisticsSummaryChanged);
    store->refreshStatisticsSummary();
    EXPECT_EQ(republished.count(), 1);
    EXPECT_EQ(shown()[5], QStringLiteral("8.00"));
}

// A language chosen while the window is open: the card follows at once, the
// title at the next show.
TEST_F(StatisticsWindowTest, LabelsFollowTheLanguageAtOnceAndTheTitleAtTheNextShow)
{
    store->publishTasks({ seededTask(1024 * 1024, 512 * 1024) });
    presenter->show(*store);
    QWidget* window = presenter->window();
    ASSERT_NE(window, nullptr);
    const QString dir = screenshotDir();
    window->grab().save(dir + QStringLiteral("/window-light.png"));

    applyLanguagePreference(AppLanguagePreference::German);
    QApplication::processEvents();
    EXPECT_EQ(shown()[0], QStringLiteral("Gesamt heruntergeladen:"));
    EXPECT_EQ(shown()[2], QStringLiteral("Gesamt hochgeladen:"));
    EXPECT_EQ(shown()[4], QStringLiteral("Verhältnis:"));
    EXPECT_EQ(shown()[6], QStringLiteral("Vielen Dank für Ihre Beiträge."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistics"));
    presenter->show(*store);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistik"));
    window->grab().save(dir + QStringLiteral("/window-german.png"));

    applyLanguagePreference(AppLanguagePreference::FollowSystem);
    AppearanceManager::apply(QStringLiteral("dark"));
    QApplication::processEvents();
    window->grab().save(dir + QStringLiteral("/window-dark.png"));
}

class StatisticsButtonFaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppearanceManager::apply(QStringLiteral("light"));
        area.resize(400, 200);
        area.show();
        button->placeInArea(area.rect(), 0, false);
        button->show();
    }

    LanguageAndAppearanceReset reset;
    QWidget area;
    StatisticsButton* button = new StatisticsButton(&area);
};

// Idle: the icon alone on a 40 × 40 face. A download with no upload: both
// labels, the upload one reading "0.0 KB/s", on a face that grew leftwards.
TEST_F(StatisticsButtonFaceTest, ShowsTheIconAloneWhenIdleAndBothSpeedsWhileATaskRuns)
{
    button->setReduceMotion(true);
    const int right = button->geometry().right();
    struct Case {
        const char* what;
        TorrentTransferTotals totals;
        QSize size;
        qreal progress;
        const char* text;
        const char* picture;
    };
    const Case cases[] = {
        { "idle", { 0, 0 }, QSize(40, 40), 0, "\u2193 \u2013   \u2191 \u2013", "button-idle" },
        { "downloading", { 1572864, 0 }, QSize(8 + 16 + 2 * (8 + 94) + 8, 40), 1, "\u2193 1.5 MB/s   \u2191 0.0 KB/s",
            "button-active" },
        { "idle again", { 0, 0 }, QSize(40, 40), 0, "\u2193 \u2013   \u2191 \u2013", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setTotals(c.totals);
        EXPECT_EQ(button->size(), c.size);
        EXPECT_EQ(button->labelsProgress(), c.progress);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->geometry().right(), right);
        if (c.picture)
            area.grab().save(screenshotDir() + QStringLiteral("/%1-light.png").arg(QLatin1String(c.picture)));
    }
    button->setTotals({ 1572864, 0 });
    applyLanguagePreference(AppLanguagePreference::German);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Statistik"));
    area.grab().save(screenshotDir() + QStringLiteral("/button-active-german.png"));
    AppearanceManager::apply(QStringLiteral("dark"));
    QApplication::processEvents();
    area.grab().save(screenshotDir() + QStringLiteral("/button-active-dark.png"));

    // The shadow lies on a sibling just below the button, around its face.
    QWidget* below = nullptr;
    const QObjectList siblings = area.children();
    const qsizetype index = siblings.indexOf(button);
    ASSERT_GT(index, 0);
    below = qobject_cast<QWidget*>(siblings.at(index - 1));
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(below->isVisible());
    EXPECT_TRUE(below->geometry().contains(button->geometry()));
    EXPECT_TRUE(below->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// With motion the labels slide in and out over a quarter second; the right
// edge stays in the corner all the way.
TEST_F(StatisticsButtonFaceTest, SpeedLabelsSlideInAndOut)
{
    const int right = button->geometry().right();
    button->setTotals({ 2048, 2048 });
    EXPECT_LT(button->labelsProgress(), 1);
    ASSERT_TRUE(waitUntil([&] { return button->labelsProgress() > 0 && button->labelsProgress() < 1; }));
    EXPECT_GT(button->width(), 40);
    EXPECT_EQ(button->geometry().right(), right);
    ASSERT_TRUE(waitUntil([&] { return button->labelsProgress() == 1; }));
    EXPECT_EQ(button->width(), 236);
    EXPECT_EQ(button->geometry().right(), right);

    button->setTotals({ 0, 0 });
    ASSERT_TRUE(waitUntil([&] { return button->labelsProgress() == 0; }));
    EXPECT_EQ(button->size(), QSize(40, 40));
    EXPECT_EQ(button->geometry().right(), right);

    // Reduced motion midway ends the slide where it was going.
    button->setTotals({ 2048, 0 });
    button->setReduceMotion(true);
    EXPECT_EQ(button->labelsProgress(), 1);
}

} // namespace

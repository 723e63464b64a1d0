// The licences window: opening it with the shipped texts until its first paint
// (goal: under 150 ms), and the longest the main thread is held up while 2 MiB
// of third-party notices arrive and go into the page after the group is
// expanded (goal: under 30 ms, EventLoopWatch). --screenshots grabs the window
// with the shipped notices expanded, light, dark and German.

#include "Features/Settings/Views/OpenSourceLicensesView.h"
#include "Features/Settings/Views/OpenSourceLicensesWindow.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include "BenchSupport.h"
#include "SettingsWindowsBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

namespace vx::bench {

namespace {

    // Lines are added until the size is reached, so the text may run past it by part of one line.
    // The characters are plain ASCII, so the count is also the size in UTF-8, and the running
    // number keeps any two lines from being equal.
    QString noticesOfSize(qsizetype bytes)
    {
        QString text;
        text.reserve(bytes);
        int line = 0;
        while (text.size() < bytes) {
            text
                += QStringLiteral("Permission is hereby granted, free of charge, to any person obtaining a copy (%1)\n")
                       .arg(++line);
        }
        return text;
    }

    // Runs the event loop until the condition holds or the time is up, and does not say which. A
    // caller that runs into the limit simply goes on, and its figure then shows about the length
    // of the limit.
    void spinUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void spinFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

} // namespace

void openSourceLicensesWindowFigures(const Arguments& args)
{
    const int runs = intArgument(args, "runs", 15);

    std::vector<double> opening;
    for (int run = 0; run < runs; ++run) {
        // A new presenter each time makes every run build the window afresh; constructing the
        // presenter itself is outside the timed part. The grab inside it renders the whole window
        // even on a platform that shows nothing.
        OpenSourceLicensesWindow presenter;
        opening.push_back(timedMs([&] {
            presenter.present();
            QApplication::processEvents();
            (void)presenter.window()->grab();
        }));
        presenter.window()->close();
        // Lets the work left over from closing finish here, so it does not fall into the next
        // run's figure.
        spinFor(20);
    }
    printFigure("licences window: opened and painted", opening, "< 150 ms");

    const QString notices = noticesOfSize(2 * 1024 * 1024);
    std::vector<double> stalls;
    std::vector<double> untilShown;
    for (int run = 0; run < runs; ++run) {
        OpenSourceLicensesView::Dependencies dependencies;
        // The text is already in memory and the lambda holds a shared copy, so the figures cover
        // handing it over and laying it out, not reading a file.
        dependencies.loadThirdPartyNotices = [notices] { return notices; };
        OpenSourceLicensesWindow presenter(dependencies);
        presenter.present();
        // The window's own opening and first paints must be over before the watch starts, or they
        // would count as stalls of the expansion.
        spinFor(50);
        OpenSourceLicensesView* view = presenter.view();
        EventLoopWatch watch;
        watch.start();
        const Stopwatch stopwatch;
        view->setShowingThirdPartyNotices(true);
        // The section pointer is tested first because it can be null until the group has been
        // built.
        spinUntil(
            [&] { return view->thirdPartySection() && view->thirdPartySection()->textView()->isComplete(); }, 10000);
        // Read before the extra 100 ms, which belong to the stall watch only.
        untilShown.push_back(stopwatch.elapsedMs());
        spinFor(100); // the paints that follow
        watch.stop();
        stalls.push_back(watch.longestGapMs());
        presenter.window()->close();
        spinFor(20);
    }
    printFigure("licences window: longest main-thread stall, 2 MiB notices", stalls, "< 30 ms");
    printFigure("licences window: expansion until all 2 MiB are in", untilShown, "-");
}

void openSourceLicensesWindowScreenshots(const QString& output)
{
    QDir().mkpath(output);
    struct Look {
        const char* name;
        const char* appearance;
        AppLanguagePreference::Value language;
    };
    const Look looks[] = {
        { "light", "light", AppLanguagePreference::English },
        { "dark", "dark", AppLanguagePreference::English },
        { "german", "light", AppLanguagePreference::German },
    };
    // Appearance and language are set before the window is built, so it is created in that look.
    // Each look leaves two pictures, such as licenses-dark.png with the group closed and
    // licenses-dark-notices.png with it expanded.
    for (const Look& look : looks) {
        AppearanceManager::apply(QString::fromLatin1(look.appearance));
        applyLanguagePreference(look.language);
        OpenSourceLicensesWindow presenter;
        presenter.present();
        spinFor(100);
        (void)presenter.window()->grab().save(output + QStringLiteral("/licenses-%1.png").arg(look.name));
        presenter.view()->setShowingThirdPartyNotices(true);
        spinUntil(
            [&] {
                return presenter.view()->thirdPartySection()
                    && presenter.view()->thirdPartySection()->textView()->isComplete();
            },
            10000);
        spinFor(100);
        auto* scroll = presenter.view()->findChild<QScrollArea*>();
        // Scrolls to the very end, so the second picture shows the expanded notices instead of the
        // top of the page.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        spinFor(50);
        (void)presenter.window()->grab().save(output + QStringLiteral("/licenses-%1-notices.png").arg(look.name));
        presenter.window()->close();
        spinFor(20);
    }
    // Sets fixed values, light and the system's language, and does not bring back what was in
    // force before the call.
    AppearanceManager::apply(QStringLiteral("light"));
    applyLanguagePreference(AppLanguagePreference::FollowSystem);
}

} // namespace vx::bench

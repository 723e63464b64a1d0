/*
 * Drives AppCommandCenter through its injected dependencies and checks what comes out: reported
 * commands, notifications, breadcrumbs, suppressed clipboard texts and imported links. The first
 * tests follow the main window from a queued request through registration, waiting and reopening.
 * The paste tests build a real window with focusable widgets, because whether a paste is taken
 * depends on focus, the active window and open dialogs. The last test checks those window
 * questions directly, without a command center.
 */
#include "App/AppCommandCenter.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Platform/AppNotificationNames.h"
#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"
#include "Shared/UI/Windows/WindowInspection.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using Command = vx::AppCommandCenter::Command;

namespace {

// Keeps every batch of links as its own entry, so a test can tell one import of two links from two
// imports of one.
class RecordingCoordinator final : public vx::ExternalImportHandling {
public:
    void handle(const QList<QUrl>& urls) override { handled.append(urls); }
    // Answers at once, inside the call: `confirmLimit` true plays the user accepting, false plays
    // the user cancelling, where the callback is simply not run.
    void presentImportLimitConfirmation(std::function<void()> onConfirm) override
    {
        ++limitConfirmations;
        if (confirmLimit)
            onConfirm();
    }
    QList<QList<QUrl>> handled;
    int limitConfirmations = 0;
    bool confirmLimit = true;
};

// Must outlive the center built from it, which holds references to these lists and the address of
// `coordinator`.
struct Recorder {
    QStringList commands;
    QStringList notifications;
    QStringList breadcrumbs;
    QStringList suppressed;
    RecordingCoordinator coordinator;
};

std::unique_ptr<vx::AppCommandCenter> makeCenter(Recorder& recorder)
{
    vx::AppCommandCenter::Dependencies deps;
    deps.reportCommand = [&recorder](const QString& command) { recorder.commands.append(command); };
    deps.postNotification = [&recorder](const QString& name) { recorder.notifications.append(name); };
    deps.lifecycleBreadcrumb
        = [&recorder](const QString& message, const QVariantMap&) { recorder.breadcrumbs.append(message); };
    deps.suppressClipboardText = [&recorder](const QString& text) { recorder.suppressed.append(text); };
    deps.importCoordinator = &recorder.coordinator;
    // The real extraction function is used, so the paste tests also cover how clipboard text
    // becomes links.
    deps.extractMagnetLinks = &vx::extractMagnetLinks;
    deps.activateApplication = [](QWidget*) {};
    return std::make_unique<vx::AppCommandCenter>(std::move(deps));
}

// Collects what a waiter got once it resumed.
struct WaitResult {
    // Tells a waiter that resumed with no window from one that is still waiting; `window` is null
    // in both cases.
    bool resumed = false;
    QWidget* window = nullptr;
};

// The callers drop the returned task. A QCoro task starts running at once and goes on without its
// handle, so the result is shared and the token is passed by value to stay valid in the coroutine.
QCoro::Task<> waitInto(vx::AppCommandCenter* center, vx::CancellationToken token, std::shared_ptr<WaitResult> result)
{
    QWidget* window = co_await center->waitForMainWindow(token);
    result->resumed = true;
    result->window = window;
}

QString hash(int i)
{
    // Pads the number in hexadecimal to the 40 digits of an info-hash: hash(10) is 39 zeros
    // followed by "a".
    return QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'));
}

QString magnetLinks(int count)
{
    QStringList lines;
    // Each link gets a different hash, so none of them can be merged as a duplicate of another.
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("magnet:?xt=urn:btih:") + hash(i));
    return lines.join(u'\n');
}

} // namespace

// Commands queued before any window exist keep their order until the first
// main window drains them; the request to show the window is replayed when the
// scene installs its handler and cleared when the window registers.
TEST(AppCommandCenter, QueuesCommandsAndReplaysTheWindowRequestUntilAWindowRegisters)
{
    Recorder recorder;
    auto center = makeCenter(recorder);
    center->perform(Command::AddTorrent);
    center->perform(Command::AddTorrent);
    center->perform(Command::AddMagnet);

    // The repeated AddTorrent stays in the queue: equal commands are not folded into one.
    EXPECT_EQ(
        center->pendingCommands(), (QList<Command> { Command::AddTorrent, Command::AddTorrent, Command::AddMagnet }));
    EXPECT_EQ(recorder.commands, (QStringList { "add_torrent", "add_torrent", "add_magnet" }));
    // One notification per queued command, hence three.
    EXPECT_EQ(recorder.notifications, QStringList(3, vx::AppNotificationNames::appCommandQueueDidChange()));
    EXPECT_TRUE(center->hasPendingMainWindowRequest());

    QMainWindow window;
    int opened = 0;
    center->registerOpenMainWindowHandler([&] {
        ++opened;
        window.show();
    });
    // Three commands led to a single opening: they share one pending request rather than each
    // keeping its own.
    EXPECT_EQ(opened, 1) << "the request made before the handler existed was not replayed";
    EXPECT_TRUE(center->hasPendingMainWindowRequest()) << "cleared before a window registered";

    // Showing the window was not enough to settle the request; registering it is what does.
    center->registerMainWindow(&window);
    EXPECT_FALSE(center->hasPendingMainWindowRequest());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(center->mainWindow(), &window);

    EXPECT_EQ(center->takePendingCommands().size(), 3);
    EXPECT_TRUE(center->pendingCommands().isEmpty());

    // With a window registered a command only brings it forward.
    center->perform(Command::AddMagnet);
    // The handler is not called again, so the count stays at 1 from the earlier replay.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(center->hasPendingMainWindowRequest());
}

TEST(AppCommandCenter, RegisteringTheSameWindowTwiceRecordsItOnceAndStillResumesWaiters)
{
    Recorder recorder;
    auto center = makeCenter(recorder);
    QMainWindow window;
    center->registerMainWindow(&window);
    auto result = std::make_shared<WaitResult>();
    waitInto(center.get(), {}, result); // ready at once: the window is there
    EXPECT_TRUE(result->resumed);
    EXPECT_EQ(result->window, &window);

    center->registerMainWindow(&window);
    // Two registrations of one window leave one breadcrumb. This is checked before another window
    // is registered below.
    EXPECT_EQ(recorder.breadcrumbs, QStringList { "app_window_registered" });

    // A released window empties the reference by itself.
    auto* closing = new QMainWindow;
    center->registerMainWindow(closing);
    delete closing;
    // The reference becomes null although the first window still exists: the center does not fall
    // back to an earlier registration.
    EXPECT_EQ(center->mainWindow(), nullptr);
}

// Each waiter is resumed exactly once: with the window when one registers, with
// nothing when its task is cancelled first.
TEST(AppCommandCenter, WaitersGetTheWindowOrNothingWhenCancelled)
{
    Recorder recorder;
    auto center = makeCenter(recorder);

    vx::CancellationSource alreadyCancelled;
    alreadyCancelled.cancel();
    auto early = std::make_shared<WaitResult>();
    waitInto(center.get(), alreadyCancelled.token(), early);
    // Checked without running the event loop: a token cancelled beforehand must end the wait
    // immediately.
    EXPECT_TRUE(early->resumed);
    EXPECT_EQ(early->window, nullptr);

    auto first = std::make_shared<WaitResult>();
    auto second = std::make_shared<WaitResult>();
    auto cancelled = std::make_shared<WaitResult>();
    vx::CancellationSource source;
    waitInto(center.get(), {}, first);
    waitInto(center.get(), {}, second);
    waitInto(center.get(), source.token(), cancelled);
    // Three, not four: the wait that was cancelled in advance never joined the waiters.
    EXPECT_EQ(center->mainWindowWaiterCount(), 3);

    source.cancel();
    // Resumption may come through the event loop, so the test polls for it with a limit instead of
    // expecting it on return from cancel().
    ASSERT_TRUE(vx::test::waitUntil([&] { return cancelled->resumed; }, 5s));
    EXPECT_EQ(cancelled->window, nullptr);
    EXPECT_EQ(center->mainWindowWaiterCount(), 2);
    EXPECT_FALSE(first->resumed);

    QMainWindow window;
    center->registerMainWindow(&window);
    ASSERT_TRUE(vx::test::waitUntil([&] { return first->resumed && second->resumed; }, 5s));
    EXPECT_EQ(first->window, &window);
    EXPECT_EQ(second->window, &window);
    EXPECT_EQ(center->mainWindowWaiterCount(), 0);
    // Gives a late second resumption time to arrive; it would replace the null result with the
    // window.
    vx::test::spinEventLoop(20ms);
    EXPECT_EQ(cancelled->window, nullptr) << "a cancelled waiter was resumed again";
}

TEST(AppCommandCenter, ReopenRestoresAMinimizedWindowAndOpensOnlyWhenNothingIsVisible)
{
    Recorder recorder;
    auto center = makeCenter(recorder);
    int opened = 0;
    center->registerOpenMainWindowHandler([&] { ++opened; });

    // No main window is registered yet, so the flag alone decides here: true opens nothing, while
    // false on the next call runs the handler.
    center->showMainWindowForReopen(/*hasVisibleWindows=*/true);
    EXPECT_EQ(opened, 0) << "another window is visible";
    center->showMainWindowForReopen(false);
    EXPECT_EQ(opened, 1);

    QMainWindow window;
    window.show();
    center->registerMainWindow(&window);
    // The flag says nothing is visible, yet the registered window is, and that is enough to
    // prevent another opening.
    center->showMainWindowForReopen(false);
    EXPECT_EQ(opened, 1) << "the main window is visible already";

    window.showMinimized();
    // A minimized main window is restored even when other windows are visible, and without going
    // through the open handler.
    center->showMainWindowForReopen(true);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(opened, 1);
}

namespace {

// A main window with a task list (no text input) and a search field.
struct PasteFixture {
    // Declared before `center`, whose initializer captures it. Members are destroyed in reverse
    // order, so the center goes before the recorder it refers to.
    Recorder recorder;
    std::unique_ptr<vx::AppCommandCenter> center = makeCenter(recorder);
    QMainWindow window;
    // The three widgets are created without a parent; the layout and setCentralWidget() hand them
    // to `window`, which deletes them.
    QListWidget* list = new QListWidget;
    QLineEdit* search = new QLineEdit;
    QPlainTextEdit* readOnlyText = new QPlainTextEdit;

    PasteFixture()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(search);
        layout->addWidget(list);
        layout->addWidget(readOnlyText);
        readOnlyText->setReadOnly(true);
        window.setCentralWidget(content);
        window.show();
        QApplication::setActiveWindow(&window);
        // The list takes no text, so by default a paste is eligible; cases that need another focus
        // change it afterwards.
        list->setFocus();
        center->registerMainWindow(&window);
    }

    bool paste(Qt::KeyboardModifiers modifiers = Qt::ControlModifier, QWidget* eventWindow = nullptr)
    {
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_V, modifiers, QStringLiteral("v"));
        return center->handlePasteKeyEvent(event, eventWindow ? eventWindow : &window);
    }
    // Adds up the links of all batches, whatever number of calls delivered them.
    int handedLinks() const
    {
        int count = 0;
        for (const auto& batch : recorder.coordinator.handled)
            count += int(batch.size());
        return count;
    }
};

} // namespace

TEST(AppCommandCenterPaste, TakesMagnetLinksOnlyFromTheMainWindowOutsideTextInput)
{
    // `taken` is what the key handler returns, `handed` the number of links imported, and
    // `confirmations` how often the limit question was asked. They are separate because a paste
    // can be taken and still import nothing.
    struct Case {
        const char* name;
        QString clipboard;
        std::function<void(PasteFixture&)> arrange;
        Qt::KeyboardModifiers modifiers;
        bool confirmLimit;
        bool taken;
        int handed;
        int confirmations;
    };
    const auto none = [](PasteFixture&) {};
    // Ten links pass without a question. With eleven the question is asked once: accepting imports
    // the first batch of 10, and cancelling imports 0, but the key press still counts as taken.
    // Refused cases leave both counts at 0, so the keystroke remains available to the focused
    // widget or another shortcut.
    const Case cases[] = {
        { "three links", magnetLinks(3), none, Qt::ControlModifier, true, true, 3, 0 },
        { "ten links", magnetLinks(10), none, Qt::ControlModifier, true, true, 10, 0 },
        { "eleven links, got it", magnetLinks(11), none, Qt::ControlModifier, true, true, 10, 1 },
        { "eleven links, cancel all", magnetLinks(11), none, Qt::ControlModifier, false, true, 0, 1 },
        { "bare info-hash", hash(7), none, Qt::ControlModifier, true, true, 1, 0 },
        { "keypad flag is not looked at", magnetLinks(1), none, Qt::ControlModifier | Qt::KeypadModifier, true, true, 1,
            0 },
        { "read-only text view focused", magnetLinks(2), [](PasteFixture& f) { f.readOnlyText->setFocus(); },
            Qt::ControlModifier, true, true, 2, 0 },
        { "search field focused", magnetLinks(3), [](PasteFixture& f) { f.search->setFocus(); }, Qt::ControlModifier,
            true, false, 0, 0 },
        { "sheet open", magnetLinks(3),
            [](PasteFixture& f) {
                // Created on the heap because it must stay open after this function returns; its
                // parent window deletes it with the fixture.
                auto* sheet = new QDialog(&f.window);
                sheet->setAttribute(Qt::WA_DeleteOnClose);
                sheet->show();
            },
            Qt::ControlModifier, true, false, 0, 0 },
        { "Ctrl+Shift+V", magnetLinks(3), none, Qt::ControlModifier | Qt::ShiftModifier, true, false, 0, 0 },
        { "Ctrl+Alt+V", magnetLinks(3), none, Qt::ControlModifier | Qt::AltModifier, true, false, 0, 0 },
        { "plain V", magnetLinks(3), none, Qt::NoModifier, true, false, 0, 0 },
        { "ordinary text", QStringLiteral("just some words"), none, Qt::ControlModifier, true, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so focus, open dialogs and recorded imports do not carry
        // over.
        PasteFixture f;
        f.recorder.coordinator.confirmLimit = c.confirmLimit;
        QGuiApplication::clipboard()->setText(c.clipboard);
        c.arrange(f);
        EXPECT_EQ(f.paste(c.modifiers), c.taken);
        EXPECT_EQ(f.handedLinks(), c.handed);
        EXPECT_EQ(f.recorder.coordinator.limitConfirmations, c.confirmations);
        // What the monitor is told to pass over is exactly what was imported.
        EXPECT_EQ(f.recorder.suppressed, c.handed > 0 ? QStringList { c.clipboard } : QStringList {});
        // Guards the front() calls, which need a non-empty list. For the bare info-hash case the
        // scheme check also shows that the hash was turned into a magnet link.
        if (c.handed > 0) {
            EXPECT_EQ(f.recorder.coordinator.handled.front().front().scheme(), QStringLiteral("magnet"));
        }
    }
}

TEST(AppCommandCenterPaste, AnotherKeyWindowKeepsItsPaste)
{
    PasteFixture f;
    QGuiApplication::clipboard()->setText(magnetLinks(2));
    QMainWindow other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The clipboard holds valid links, so only the other window being active and receiving the key
    // can explain the refusal.
    EXPECT_FALSE(f.paste(Qt::ControlModifier, &other));
    EXPECT_EQ(f.handedLinks(), 0);
    // Once the main window is key again the paste is taken.
    QApplication::setActiveWindow(&f.window);
    EXPECT_TRUE(f.paste());
}

// The application-wide filter sees the key press sent to the focused widget
// and swallows it when taken.
TEST(AppCommandCenterPaste, TheApplicationFilterSwallowsATakenPaste)
{
    PasteFixture f;
    // Without the filter the key press would go straight to the list, and the checks below would
    // say nothing about swallowing.
    ASSERT_TRUE(f.center->isPasteMonitorInstalled());
    QGuiApplication::clipboard()->setText(magnetLinks(2));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
    // Leaves the event unaccepted at the start. Qt offers an unaccepted key press to the parent
    // widgets in turn, passing the filter each time, so the filter has to accept it to stop that
    // climb.
    press.ignore();
    QApplication::sendEvent(f.list, &press);
    EXPECT_EQ(f.handedLinks(), 2);
    EXPECT_EQ(f.recorder.coordinator.handled.size(), 1) << "one key press was handled more than once";
}

// Text input means an editable widget with focus, and an attached sheet means a visible dialog
// whose parent is the window.
TEST(WindowInspection, TextInputAndAttachedSheets)
{
    QMainWindow window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    auto* editor = new QPlainTextEdit;
    auto* list = new QListWidget;
    layout->addWidget(field);
    layout->addWidget(editor);
    layout->addWidget(list);
    window.setCentralWidget(content);
    window.show();
    // Focus inside a window takes effect for the application only while that window is active, so
    // this comes before the setFocus() calls.
    QApplication::setActiveWindow(&window);

    field->setFocus();
    EXPECT_TRUE(vx::isTextInputFirstResponder(&window));
    editor->setFocus();
    EXPECT_TRUE(vx::isTextInputFirstResponder(&window));
    // The editor keeps the focus; switching it to read-only is enough to change the answer.
    editor->setReadOnly(true);
    EXPECT_FALSE(vx::isTextInputFirstResponder(&window));
    list->setFocus();
    EXPECT_FALSE(vx::isTextInputFirstResponder(&window));

    EXPECT_FALSE(vx::hasAttachedSheet(&window));
    QDialog sheet(&window);
    sheet.show();
    EXPECT_TRUE(vx::hasAttachedSheet(&window));
    // The dialog still exists as a child of the window, so visibility counts, not mere parentage.
    sheet.hide();
    EXPECT_FALSE(vx::hasAttachedSheet(&window));
    QDialog unrelated;
    unrelated.show();
    EXPECT_FALSE(vx::hasAttachedSheet(&window)) << "a dialog of no window is not this window's sheet";
}

// The row's context menu: fifteen entries rebuilt from the store at every
// opening, so titles, check marks and enabled states are the store's now.

#include "Features/Torrents/Views/TaskList/TorrentRowController.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/StopSeedingRatioMenuOption.h"
#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QMenu>

namespace vx {

namespace {
    // The per-task speed limits the submenus offer, in bytes per second; 0 is no limit.
    struct RateLimitChoice {
        const char* title; // shown as is, except "No Limit"
        // Zero also marks the entry whose title is translated when the submenus are built.
        qint64 bytesPerSecond;
    };
    // The titles count in steps of 1024, so "64KB/s" stores 65536. An entry is checked when its
    // value matches the tasks' limit, so a changed number also changes which entry shows as
    // current.
    constexpr RateLimitChoice rateLimitChoices[] = {
        { "No Limit", 0 },
        { "64KB/s", 64 * 1024 },
        { "128KB/s", 128 * 1024 },
        { "256KB/s", 256 * 1024 },
        { "512KB/s", 512 * 1024 },
        { "1MB/s", 1024 * 1024 },
        { "2MB/s", 2 * 1024 * 1024 },
        { "5MB/s", 5 * 1024 * 1024 },
    };

    // The colour is read from the palette at each call. As the tint is part of the artwork's cache
    // key, a changed palette leads to a new pixmap and not to a stale one.
    QIcon menuIcon(const QString& image)
    {
        // Without an application object the ratio is 1. The application's ratio is used because
        // the menu has no screen yet.
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        // The menu's own text colour, so symbols read in both appearances.
        const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
        return QIcon(TorrentRowArtwork::image(image, QSizeF(16, 16), ink, ratio));
    }

    // Menu titles carry task names and translations: an '&' must stay a
    // character, not a mnemonic.
    QString menuTitle(const QString& text)
    {
        QString escaped = text;
        // QString::replace changes the string in place, hence the copy above. "R&D" becomes
        // "R&&D", which the menu shows as "R&D".
        return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }

    // Takes the plain title and escapes it here, so callers must not escape it themselves. An
    // empty icon name leaves the entry without an icon.
    QAction* addItem(QMenu* menu, const QString& title, const QString& icon, bool enabled)
    {
        QAction* action = menu->addAction(menuTitle(title));
        if (!icon.isEmpty())
            action->setIcon(menuIcon(icon));
        action->setEnabled(enabled);
        return action;
    }
} // namespace

// Titles, check marks and enabled states are computed once, from the store as it is at this call.
// The handlers run later, when tasks may have changed, so they capture ids and look the tasks up
// again instead of keeping the states read here. With no task for the row, or a checking one,
// there is no menu and the result is null.
QMenu* TorrentRowController::makeContextMenu(QWidget* parent, const TorrentPlaybackFiles& playbackFiles)
{
    const auto task = rowTask();
    if (!task || task->state == TorrentState::Checking)
        return nullptr;
    TorrentStore& store = *environment_.store;
    // In the selection case the entries act on all targets, and those that make sense for one task
    // only (magnet link, task info, edit, Play Now) are left out.
    const bool selectionCase = isSelectionCase();
    // Handlers that capture this set act on the targets as they were at opening. Those that call a
    // method of the controller leave it to that method to work out its targets at the click, as
    // revealTargets does.
    const QSet<QString> targets = targetIDs();
    // Serves only the building of the menu and ends with this function. A handler must not capture
    // it by reference, so handlers construct their own from the captured ids.
    const TorrentContextMenuActions actions(targets, store, environment_.scanCoordinator);
    const TorrentTaskViewStates targetTasks = actions.selectedTasks();
    // The handlers test this before they touch the controller, which may be gone by the time an
    // entry is triggered.
    QPointer<TorrentRowController> self(this);
    const TorrentTaskID id(taskID_);

    auto* menu = new QMenu(parent);
    // Once shown, the menu deletes itself on closing, so a pointer to it must not be kept beyond
    // that. Its actions and submenus are its children and go with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);

    // 1. Start Task / Download.
    const bool download = task->state == TorrentState::Completed && task->downloadedFileMissing;
    // For a single row every completed task counts as startable, including one whose file is
    // missing, where the entry reads "Download".
    bool canStart = task->state == TorrentState::Paused || task->state == TorrentState::Completed;
    if (selectionCase)
        canStart = std::any_of(targetTasks.cbegin(), targetTasks.cend(), [](const TorrentTaskViewState& t) {
            // Stricter than for a single row: a completed task counts only when it is also paused.
            // One match enables the entry for the whole selection, and an empty target list leaves
            // it disabled.
            return t.state == TorrentState::Paused || (t.state == TorrentState::Completed && t.isPaused);
        });
    // The title and icon follow the clicked row's task even when several tasks are targeted.
    QAction* start = addItem(menu, localizedText(download ? QStringLiteral("Download") : QStringLiteral("Start Task")),
        download ? QStringLiteral("symbol_arrow_down") : QStringLiteral("symbol_play_fill"), canStart);
    connect(start, &QAction::triggered, this, [self] {
        if (self)
            self->performPrimaryAction();
    });

    // 2. Stop Task.
    bool canStop = task->isRunning();
    // One running target is enough to enable the entry, even if the others are stopped.
    if (selectionCase)
        canStop = std::any_of(
            targetTasks.cbegin(), targetTasks.cend(), [](const TorrentTaskViewState& t) { return t.isRunning(); });
    QAction* stop
        = addItem(menu, localizedText(QStringLiteral("Stop Task")), QStringLiteral("symbol_pause_fill"), canStop);
    connect(stop, &QAction::triggered, this, [self] {
        if (self)
            self->stopTask();
    });
    menu->addSeparator();

    // 3, 4. Copy Magnet Link, Show Task Info.
    if (!selectionCase) {
        // Disabled while the store has no link for the task. copyMagnetLink asks the store again,
        // since this answer may be outdated by the click.
        QAction* copy = addItem(menu, localizedText(QStringLiteral("Copy Magnet Link")), QStringLiteral("symbol_link"),
            store.magnetLink(id).has_value());
        connect(copy, &QAction::triggered, this, [self] {
            if (self)
                self->copyMagnetLink();
        });
        QAction* info = addItem(
            menu, localizedText(QStringLiteral("Show Task Info")), QStringLiteral("symbol_info_circle"), true);
        connect(info, &QAction::triggered, this, [self, id] {
            if (!self)
                return;
            // The request is logged and counted before the presenter is checked, so both happen
            // even where no presenter is set.
            LogManager::info(QStringLiteral("[TorrentStore] Task info requested"), LogCategory::Ui);
            self->logEvent(AnalyticsEvent::TorrentTaskInfoOpened);
            if (self->environment_.presentTaskInfo)
                self->environment_.presentTaskInfo(id);
        });
    }
    // 5. Show in Folder.
    QAction* reveal = addItem(menu, localizedText(QStringLiteral("Show in Folder")), QStringLiteral("symbol_folder"),
        actions.canShowInFinder());
    connect(reveal, &QAction::triggered, this, [self] {
        if (self)
            self->revealTargets();
    });
    menu->addSeparator();

    // 6. Edit Download.
    if (!selectionCase) {
        QAction* edit = addItem(
            menu, localizedText(QStringLiteral("Edit Download")), QStringLiteral("symbol_square_and_pencil"), true);
        connect(edit, &QAction::triggered, this, [self, id] {
            // Without a presenter the entry does nothing, so the hook is tested at the click and
            // not when the menu is built.
            if (!self || !self->environment_.presentEditDownload)
                return;
            // The toasts show in the list's window, whatever became of this row meanwhile.
            const ShowToastAction toast = self->environment_.showToast;
            // The presenter gets two ways to report: the result callback, which maps an outcome to
            // a toast, and the plain toast action for messages of its own. Neither refers to the
            // controller, so both work after the row is gone.
            self->environment_.presentEditDownload(
                id,
                [toast](TorrentEditDownloadApplyResult result) {
                    switch (result) {
                    case TorrentEditDownloadApplyResult::Updated:
                        toast(successToast(localizedText(QStringLiteral("Download task updated"))));
                        break;
                    case TorrentEditDownloadApplyResult::Failed:
                        toast(failureToast(localizedText(QStringLiteral("Couldn’t update download."))));
                        break;
                    // These two outcomes show no toast from here. They are listed by name and
                    // without a default, so that the compiler can warn when a new result is added.
                    case TorrentEditDownloadApplyResult::NoChanges:
                    case TorrentEditDownloadApplyResult::MissingDownloadedFile:
                        break;
                    }
                },
                toast);
        });
    }
    // 7. Verify Downloaded Files.
    QAction* verify = addItem(menu, localizedText(QStringLiteral("Verify Downloaded Files")),
        QStringLiteral("verify_download_icon"), actions.canVerifyDownloadedFiles());
    // Eligibility is worked out anew from the captured ids, because a task that could be verified
    // at opening may have changed state since.
    connect(verify, &QAction::triggered, this, [self, targets] {
        if (self)
            self->requestVerification(
                TorrentContextMenuActions(targets, *self->environment_.store, self->environment_.scanCoordinator));
    });
    // 8. Retry Connection.
    QAction* retry = addItem(menu, localizedText(QStringLiteral("Retry Connection")),
        QStringLiteral("symbol_arrow_triangle_2_circlepath"), !actions.retryConnectionTasks().isEmpty());
    connect(retry, &QAction::triggered, this, [self, targets] {
        if (!self)
            return;
        const TorrentContextMenuActions now(targets, *self->environment_.store, self->environment_.scanCoordinator);
        // The toast reflects the retry as a whole: one message for any number of tasks, and none
        // if no task was eligible any more at the click.
        switch (now.retryConnection()) {
        case RetryConnectionOutcome::NoEligibleTask:
            break;
        case RetryConnectionOutcome::SomeFailed:
            self->environment_.showToast(failureToast(localizedText(QStringLiteral("Couldn’t retry connection"))));
            break;
        case RetryConnectionOutcome::AllStarted:
            self->environment_.showToast(successToast(localizedText(QStringLiteral("Retrying connection"))));
            break;
        }
    });
    // 9. Security Scan.
    const bool canScan = actions.canStartSecurityScan();
    // When no scan can start, the same entry turns into a disabled "Scanning for threats…" line,
    // so the menu keeps its layout.
    QAction* scan = addItem(menu,
        localizedText(canScan ? QStringLiteral("Security Scan") : QStringLiteral("Scanning for threats…")),
        QStringLiteral("symbol_shield_checkered"), canScan);
    connect(scan, &QAction::triggered, this, [self, targets] {
        if (self)
            TorrentContextMenuActions(targets, *self->environment_.store, self->environment_.scanCoordinator)
                .startSecurityScan();
    });
    // 10. Play Now.
    if (!selectionCase && !playbackFiles.isEmpty() && environment_.playback) {
        // Holds its own copy of the guarded pointer, so each connection below can store this
        // lambda by value after the function has returned.
        auto play = [self](const TorrentPlaybackFile& file) {
            if (self)
                self->startPlayback(file);
        };
        // A single file starts straight from the entry. With two or more, the entry becomes a
        // submenu with one line per file.
        if (playbackFiles.size() == 1) {
            QAction* now = addItem(
                menu, localizedText(QStringLiteral("Play Now")), QStringLiteral("symbol_play_rectangle"), true);
            // Copied because `playbackFiles` belongs to the caller and may not live until the
            // click.
            const TorrentPlaybackFile file = playbackFiles.first();
            connect(now, &QAction::triggered, this, [play, file] { play(file); });
        } else {
            QMenu* files = menu->addMenu(menuIcon(QStringLiteral("symbol_play_rectangle")),
                menuTitle(localizedText(QStringLiteral("Play Now"))));
            for (const TorrentPlaybackFile& file : playbackFiles) {
                // Added without addItem, so the file name has to be escaped here.
                QAction* entry = files->addAction(menuTitle(file.displayName));
                connect(entry, &QAction::triggered, this, [play, file] { play(file); });
            }
        }
    }
    menu->addSeparator();

    // 11, 12. Speed limits.
    auto addLimits = [&](const QString& title, const QString& icon, TorrentRateLimitKind kind) {
        QMenu* submenu = menu->addMenu(menuIcon(icon), menuTitle(title));
        for (const RateLimitChoice& choice : rateLimitChoices) {
            const QString text = choice.bytesPerSecond == 0 ? localizedText(QString::fromLatin1(choice.title))
                                                            : QString::fromLatin1(choice.title);
            QAction* entry = submenu->addAction(menuTitle(text));
            entry->setCheckable(true);
            // A click toggles the mark on the entry itself, but that has no lasting effect: the
            // next menu is built from the store again.
            entry->setChecked(actions.isTorrentRateLimitSelected(choice.bytesPerSecond, kind));
            const qint64 value = choice.bytesPerSecond;
            connect(entry, &QAction::triggered, this, [self, targets, kind, value] {
                if (!self)
                    return;
                // One action is dispatched per task, with the tasks looked up at the click. A
                // selection of three tasks therefore sends three separate limit changes.
                TorrentStore& store = *self->environment_.store;
                // dispatch waits behind a running mutation, start-up or checkpoint.
                for (const TorrentTaskViewState& t : TorrentContextMenuActions(targets, store).selectedTasks())
                    store.dispatch(TorrentAction::setTorrentRateLimit(TorrentTaskID(t.id), kind, value));
            });
        }
    };
    addLimits(localizedText(QStringLiteral("Download Speed Limit")), QStringLiteral("symbol_arrow_down_to_line"),
        TorrentRateLimitKind::Download);
    addLimits(localizedText(QStringLiteral("Upload Speed Limit")), QStringLiteral("symbol_arrow_up_to_line"),
        TorrentRateLimitKind::Upload);
    menu->addSeparator();

    // 13. Stop Seeding at Ratio.
    QMenu* ratios = menu->addMenu(menuIcon(QStringLiteral("seeding_menu_icon")),
        menuTitle(localizedText(QStringLiteral("Stop Seeding at Ratio"))));
    // Disables the whole submenu when the ratio applies to none of the targets. Its entries are
    // still created.
    ratios->setEnabled(!actions.stopSeedingRatioTasks().isEmpty());
    for (const StopSeedingRatioMenuOption& option : StopSeedingRatioMenuOption::allOptions()) {
        QAction* entry = ratios->addAction(menuTitle(option.title()));
        entry->setCheckable(true);
        entry->setChecked(actions.isStopSeedingRatioSelected(option.ratioValue()));
        // The check mark compares `ratioValue`, while the click stores this override. It may be
        // empty, which is passed on as it is, so the two must not be swapped.
        const std::optional<double> ratio = option.overrideToStore();
        connect(entry, &QAction::triggered, this, [self, targets, ratio] {
            if (self)
                TorrentContextMenuActions(targets, *self->environment_.store).setStopSeedingRatio(ratio);
        });
    }
    menu->addSeparator();

    // 14, 15. Deletions.
    QAction* remove = addItem(menu, localizedText(QStringLiteral("Delete Task")), QStringLiteral("symbol_trash"), true);
    // Both deletions only hand over to the controller's request methods, and nothing is removed
    // from the store here.
    connect(remove, &QAction::triggered, this, [self] {
        if (self)
            self->requestDeleteTask();
    });
    QAction* removeFiles = addItem(
        menu, localizedText(QStringLiteral("Delete Task and Files")), QStringLiteral("symbol_trash_slash"), true);
    connect(removeFiles, &QAction::triggered, this, [self] {
        if (self)
            self->requestDeleteTaskAndFiles();
    });
    return menu;
}

// Runs in a fixed order: count the click, fetch the link, announce our own copy, write the
// clipboard, then report success. A click without a link is therefore counted as clicked but never
// as completed.
void TorrentRowController::copyMagnetLink()
{
    const auto task = rowTask();
    // Empty when the row's task no longer exists. The value is read once, so the clicked and
    // completed events carry the same state.
    const QString state = task ? TorrentRowPresentation::stateAnalyticsName(task->state) : QString();
    // A known total size stands for available metadata here. A missing task counts as not ready.
    logEvent(AnalyticsEvent::TaskCopyMagnetClicked,
        { { "task_state", state }, { "metadata_ready", task && task->totalSize > 0 } });
    const auto link = environment_.store->magnetLink(TorrentTaskID(taskID_));
    // Ends without a toast. This happens when the link vanished between opening the menu and the
    // click.
    if (!link)
        return;
    // Our own copy must not come back as an offer to add the link.
    if (environment_.suppressClipboardMagnetLink)
        environment_.suppressClipboardMagnetLink(*link);
    else
        ClipboardMonitor::shared().suppressNextClipboardMagnetLink(*link);
    QClipboard* clipboard = QApplication::clipboard();
    // The suppression above has to be registered before the clipboard is touched, because writing
    // to it notifies whoever watches it.
    clipboard->clear();
    clipboard->setText(*link);
    logEvent(AnalyticsEvent::TorrentMagnetCopied);
    logEvent(AnalyticsEvent::TaskCopyMagnetCompleted, { { "task_state", state } });
    environment_.showToast(successToast(localizedText(QStringLiteral("Magnet link copied"))));
}

// Works on the targets as they are at the click, which may differ from those the menu was opened
// with.
void TorrentRowController::revealTargets()
{
    TorrentStore& store = *environment_.store;
    for (const TorrentTaskViewState& t : TorrentContextMenuActions(targetIDs(), store).selectedTasks()) {
        // Each task is read again just before its turn, since revealing an earlier one may run at
        // once and the store may have moved on from the list being walked.
        const auto current = store.findTask(TorrentTaskID(t.id));
        // Tasks that are gone, checking or in an unknown state are passed over, and the remaining
        // targets are still revealed.
        if (!current || current->state == TorrentState::Checking || current->state == TorrentState::Unknown)
            continue;
        // dispatch reveals at once, or after the store's running work.
        store.dispatch(TorrentAction::revealInFinder(TorrentTaskID(t.id)));
    }
}

} // namespace vx

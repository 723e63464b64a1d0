// The main window's alert: one on screen at a time, the others waiting in the
// order they were asked for, none stacked on the add sheet.

#include "App/MainView.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/ImportLimitAlertTexts.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace vx {
namespace {

    void alertBreadcrumb(const QString& message, const QVariantMap& data = {})
    {
        CrashReporting::breadcrumbs().addBreadcrumb(message, u"ui.alert"_s, data, CrashReportLevel::Info);
    }

    bool hasCancel(const MainAlertContent& content)
    {
        return content.cancelButtonTitle.has_value() || bool(content.onCancel);
    }

} // namespace

void MainView::presentMainAlert(MainAlertContent content)
{
    LogManager::warning(u"[AddTorrent][UI] presenting user-facing alert"_s, LogCategory::Ui);
    alertBreadcrumb(u"main_alert_requested"_s,
        { { u"deferred_for_add_sheet"_s, showingAddTorrentSheet_ },
            { u"duplicate_torrent"_s, content.duplicateTorrentID.has_value() },
            { u"has_confirm_action"_s, bool(content.onConfirm) }, { u"has_cancel_action"_s, hasCancel(content) } });
    enqueueMainAlert(std::move(content));
    if (showingAddTorrentSheet_) {
        // Never on top of the sheet: it closes, and its dismissal hands the alert over.
        setShowingAddTorrentSheet(false);
        return;
    }
    if (!currentAlert_ && !isAlertHandOverScheduled_ && !alertQueue_.empty()) {
        MainAlertContent next = std::move(alertQueue_.front());
        alertQueue_.pop_front();
        showMainAlert(std::move(next));
    }
}

void MainView::enqueueMainAlert(MainAlertContent content)
{
    // The same message without actions twice in a row (a batch of broken
    // files) is shown once; an alert with actions always gets its own turn.
    if (!content.hasActions()) {
        const MainAlertContent* last = !alertQueue_.empty() ? &alertQueue_.back()
            : currentAlert_                                 ? &*currentAlert_
                                                            : nullptr;
        if (last && !last->hasActions() && last->sameAppearance(content)) {
            LogManager::debug(u"[MainView] Identical alert collapsed into the one before it"_s, LogCategory::Ui);
            return;
        }
    }
    alertQueue_.push_back(std::move(content));
}

void MainView::scheduleNextMainAlert(bool afterSheet)
{
    if (currentAlert_ || isAlertHandOverScheduled_ || alertQueue_.empty() || showingAddTorrentSheet_)
        return;
    if (afterSheet)
        alertBreadcrumb(u"pending_main_alert_scheduled"_s);
    isAlertHandOverScheduled_ = true;
    // After the update that closed the sheet or the previous alert has finished.
    QMetaObject::invokeMethod(
        this,
        [this] {
            isAlertHandOverScheduled_ = false;
            if (currentAlert_ || alertQueue_.empty() || showingAddTorrentSheet_)
                return;
            MainAlertContent next = std::move(alertQueue_.front());
            alertQueue_.pop_front();
            showMainAlert(std::move(next));
        },
        Qt::QueuedConnection);
}

void MainView::showMainAlert(MainAlertContent content)
{
    alertBreadcrumb(u"main_alert_presented"_s,
        { { u"duplicate_torrent"_s, content.duplicateTorrentID.has_value() },
            { u"has_confirm_action"_s, bool(content.onConfirm) }, { u"has_cancel_action"_s, hasCancel(content) } });

    auto* box = new QMessageBox(this);
    box->setObjectName(u"mainAlert"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(content.title);
    // The message may carry a task name, a path or a link from outside.
    setPlainMessageBoxText(*box, content.title, content.message);
    QPushButton* confirm = nullptr;
    if (content.cancelButtonTitle) {
        QPushButton* cancel = box->addButton(*content.cancelButtonTitle, QMessageBox::RejectRole);
        confirm = box->addButton(content.buttonTitle, QMessageBox::AcceptRole);
        box->setEscapeButton(cancel);
    } else {
        // One button: Return and Escape both confirm.
        confirm = box->addButton(content.buttonTitle, QMessageBox::AcceptRole);
        box->setEscapeButton(confirm);
    }
    box->setDefaultButton(confirm);
    connect(box, &QMessageBox::buttonClicked, this,
        [this, confirm](QAbstractButton* button) { finishMainAlert(button == confirm); });
    // Closed some other way (the window manager's close button takes the
    // escape button's part): the alert still completes, so the next can follow.
    connect(box, &QDialog::finished, this, [this, box, confirm] {
        if (mainAlertBox_ == box)
            finishMainAlert(box->clickedButton() == confirm);
    });
    currentAlert_ = std::move(content);
    mainAlertBox_ = box;
    box->open();
}

QMessageBox* MainView::mainAlert() const
{
    return mainAlertBox_.data();
}

void MainView::confirmMainAlert()
{
    finishMainAlert(true);
}

void MainView::cancelMainAlert()
{
    finishMainAlert(false);
}

void MainView::finishMainAlert(bool confirmed)
{
    if (!currentAlert_)
        return;
    MainAlertContent content = std::move(*currentAlert_);
    currentAlert_.reset();
    if (QMessageBox* box = mainAlertBox_.data()) {
        mainAlertBox_.clear();
        box->disconnect(this);
        box->close();
    }
    QVariantMap data { { u"confirmed"_s, confirmed },
        { u"duplicate_torrent"_s, content.duplicateTorrentID.has_value() } };
    if (confirmed)
        data.insert(u"had_confirm_action"_s, bool(content.onConfirm));
    else
        data.insert(u"had_cancel_action"_s, bool(content.onCancel));
    alertBreadcrumb(u"main_alert_completed"_s, data);

    // The next alert waits for this one's action, which may ask for more.
    if (confirmed) {
        if (content.onConfirm)
            content.onConfirm();
        else if (content.duplicateTorrentID)
            focusTorrentInAllTab(*content.duplicateTorrentID);
    } else if (content.onCancel) {
        content.onCancel();
    }
    scheduleNextMainAlert(false);
}

void MainView::presentImportLimitAlert(std::function<void()> onConfirm)
{
    const AppLocale locale = AppLanguagePreference::current().locale();
    MainAlertContent content;
    content.title = importLimitAlertTitle(locale);
    content.message = importLimitAlertMessage(locale);
    content.buttonTitle = importLimitAlertConfirmTitle(locale);
    content.cancelButtonTitle = importLimitAlertCancelTitle(locale);
    content.onConfirm = std::move(onConfirm);
    content.onCancel = [] { LogManager::info(u"[AddTorrent][UI] limited batch import cancelled"_s, LogCategory::Ui); };
    presentMainAlert(std::move(content));
}

void MainView::presentDuplicateTorrentAlert(const TorrentTaskViewState& task)
{
    LogManager::info(u"[AddTorrent][UI] Duplicate torrent import requested infoHash="_s + task.id, LogCategory::Ui);
    // The hash was just submitted again: a scan verdict popping up now would
    // be about the old task, not this request.
    if (dependencies_.securityScanCoordinator)
        dependencies_.securityScanCoordinator->suppressAutomaticOutcomes(task.id);
    MainAlertContent content;
    content.title = localizedText(u"Torrent already added"_s);
    content.message = localizedFormat(u"\"%@\" is already in your torrent list."_s, { task.name });
    content.buttonTitle = localizedText(u"OK"_s);
    content.duplicateTorrentID = task.id;
    presentMainAlert(std::move(content));
}

void MainView::focusTorrentInAllTab(const QString& id)
{
    std::optional<TorrentTaskViewState> task;
    for (const TorrentTaskViewState& candidate : store_.tasks()) {
        if (candidate.id == id) {
            task = candidate;
            break;
        }
    }
    if (!task) {
        LogManager::warning(
            u"[AddTorrent][UI] Duplicate torrent focus skipped because task is no longer available infoHash="_s + id,
            LogCategory::Ui);
        return;
    }
    torrentSearchText_.clear();
    ++searchReportGeneration_; // a report waiting for the old text is dropped
    isTorrentSearchExpanded_ = false;
    selection_ = SidebarItem::All;
    selectedFileTypeFilter_ = TorrentFileTypeFilter::AllTypes;
    TorrentMultiSelectionState selection;
    if (task->state == TorrentState::Checking) {
        selection.focusedNonBulkID = task->id;
    } else {
        selection.selectedIDs = { task->id };
        selection.anchorID = task->id;
    }
    multiSelection_ = selection;
    scrollRequest_ = TorrentListScrollRequest { TorrentTaskID(task->id) };
    refresh();
}

} // namespace vx

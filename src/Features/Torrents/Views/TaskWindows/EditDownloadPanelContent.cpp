/*
 * Builds the form that edits one download's files, folder and start, and runs its Apply and its
 * file verification. The window model holds the draft and the flags: edits go in through
 * updateDraft, and the model's signals lead back to refresh, which redraws the panel from the
 * draft. While the panel is shown, a one-second timer moves validationDate_ on, since a chosen
 * start time can pass without any edit. Apply and verification run as coroutines in free functions
 * that hold guarded pointers and the presentation token, so a late result does not act on a window
 * showing another task.
 */
#include "Features/Torrents/Views/TaskWindows/EditDownloadPanelContent.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/ScheduledStartDate.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/AddTorrent/ScheduledStartPicker.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"
#include "Features/Torrents/Views/TaskList/TorrentStateColor.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadFileSection.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowModel.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/VerifyDownloadedFilesAlert.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Windows/WindowFrameReporter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

namespace {

    using namespace AddTorrentSheetParts;

    const QString alertCategory = QStringLiteral("ui.alert");

    void alertBreadcrumb(const QString& message, const QVariantMap& data)
    {
        CrashReporting::breadcrumbs().addBreadcrumb(message, alertCategory, data, CrashReportLevel::Info);
    }

    bool isScheduled(const TorrentEditDownloadDraft& draft)
    {
        return draft.startMode == TorrentImportStartMode::ScheduleDownload;
    }

    // What an apply's outcome needs once it arrives: the presentation it was
    // pressed under and that presentation's callback and toasts. The panel
    // itself may be gone by then (a new presentation brings a new one).
    struct ApplyContext {
        QPointer<EditDownloadWindowPresenter> presenter;
        QPointer<EditDownloadWindowModel> model;
        QUuid token;
        EditDownloadWindowModel::Completion completion;
        ShowToastAction showToast;
        QString taskState;

        // A live model is not enough: the same model can be presented again for another task, and
        // its token then differs from the one taken at the press.
        bool isCurrent() const { return model && model->presentationToken() == token; }
    };

    // Separates the opener's answer from the window's. For Updated, NoChanges and Failed the
    // completion is called whenever there is one, while model changes, toasts and closing also
    // need the presentation to be current.
    void handleApplyResult(const ApplyContext& context, TorrentEditDownloadApplyResult result)
    {
        // A window presented again meanwhile shows another task: it is left
        // alone, and the opener of this apply still gets its answer.
        const bool current = context.isCurrent();
        if (current)
            context.model->setApplying(false);
        switch (result) {
        case TorrentEditDownloadApplyResult::Updated:
            // A completion takes the place of the toast, so an opener with a callback gets no
            // second notice from here.
            if (context.completion)
                context.completion(result);
            else if (current)
                context.showToast(
                    TorrentRowController::successToast(localizedText(QStringLiteral("Download task updated"))));
            if (current && context.presenter) {
                // The window may be presented anew within these 250 ms, so the token is compared
                // again when the timer fires. With the presenter as context object, the call is
                // dropped if the presenter is destroyed first.
                QTimer::singleShot(250, context.presenter, [context] {
                    if (context.presenter && context.isCurrent())
                        context.presenter->close();
                });
            }
            break;
        // No toast and no close: the window stays as it is.
        case TorrentEditDownloadApplyResult::NoChanges:
            if (context.completion)
                context.completion(result);
            break;
        case TorrentEditDownloadApplyResult::MissingDownloadedFile:
            // The completion is not called for this result. The flag set below raises the alert
            // through refreshAlerts, and from there the user can go on to verification.
            if (!current)
                break;
            alertBreadcrumb(QStringLiteral("edit_download_missing_file_alert_presented"),
                { { QStringLiteral("task_state"), context.taskState } });
            context.model->setShowingMissingDownloadedFileAlert(true);
            break;
        case TorrentEditDownloadApplyResult::Failed: {
            const QString message = localizedText(QStringLiteral("Couldn’t update download."));
            // The error line gets the message even when a completion answers the opener; only the
            // toast is left out then.
            if (current)
                context.model->setErrorMessage(message);
            if (context.completion)
                context.completion(result);
            else if (current)
                context.showToast(TorrentRowController::failureToast(message));
            break;
        }
        }
    }

    // Parameters are taken by value because a coroutine keeps them in its frame. A reference to
    // the caller's draft could dangle once the coroutine suspends.
    QCoro::Task<> runApply(QPointer<TorrentStore> store, TorrentEditDownloadDraft draft, ApplyContext context)
    {
        if (!store)
            co_return;
        // Named before the await: a temporary inside a co_await expression is
        // not safe with this compiler.
        std::function<void(TorrentEditDownloadApplyResult)> completion
            = [context](TorrentEditDownloadApplyResult result) { handleApplyResult(context, result); };
        auto applying = store->applyEditDownload(std::move(draft), std::move(completion));
        co_await applying;
    }

    // The awaited value tells whether the verification started, which closes the window, while the
    // completion delivers the result, which becomes a toast. The two are separate moments, so each
    // checks the token for itself.
    QCoro::Task<> runVerification(QPointer<TorrentStore> store, TorrentTaskID id, QString savePath,
        bool requiresResolvedTarget, ShowToastAction windowToasts, ShowToastAction openerToasts,
        QPointer<EditDownloadWindowPresenter> presenter, QPointer<EditDownloadWindowModel> model, QUuid token)
    {
        if (!store)
            co_return;
        // A verification that starts closes the window, and it ends seconds
        // later: the user is back in the opener, which tells the result. One
        // the store declines answers at once, in the window still shown.
        std::function<void(TorrentFileVerificationResult)> completion
            = [windowToasts, openerToasts, presenter, model, token](TorrentFileVerificationResult result) {
                  // A window that is visible but shows another task by now counts as not shown.
                  // The result then goes to the opener's toasts, or to the window's own when the
                  // opener gave no handler.
                  const bool windowShown = presenter && presenter->window() && presenter->window()->isVisible() && model
                      && model->presentationToken() == token;
                  const ShowToastAction& toasts = windowShown || !openerToasts.handler ? windowToasts : openerToasts;
                  toasts(TorrentRowController::verificationToast(result));
              };
        // The folder chosen in the window is where the files are looked for.
        auto verifying = store->verifyDownloadedFiles(
            std::move(id), std::move(savePath), requiresResolvedTarget, true, std::move(completion));
        const bool started = co_await verifying;
        // Compared after the await, as the window may have received another task in the meantime
        // and must then stay open.
        if (started && presenter && model && model->presentationToken() == token)
            presenter->close();
    }

} // namespace

// --- pieces --------------------------------------------------------------------------

// A rounded "Background" card outlined in "Gray-20".
class EditDownloadPanelContent::Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintShell(painter, QRectF(rect()), 12);
    }
};

// --- panel ---------------------------------------------------------------------------

EditDownloadPanelContent::EditDownloadPanelContent(
    EditDownloadWindowModel* model, EditDownloadWindowPresenter* presenter, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , presenter_(presenter)
    , locale_(AppLanguagePreference::current().locale())
    , validationDate_(presenter ? presenter->now() : QDateTime::currentDateTime())
    , validationTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("EditDownloadPanelContent"));
    // Comes first: refresh and refreshAlerts use the widgets made here without testing the
    // pointers.
    build();
    // Only set up here; showEvent starts the timer and hideEvent stops it.
    validationTimer_->setInterval(1000);
    connect(validationTimer_, &QTimer::timeout, this, &EditDownloadPanelContent::refreshValidationDate);

    if (model_) {
        // One slot serves all of these signals, because refresh rewrites the whole panel and need
        // not know which value changed.
        for (auto signal :
            { &EditDownloadWindowModel::draftChanged, &EditDownloadWindowModel::availableSpaceBytesChanged,
                &EditDownloadWindowModel::isRefreshingSpaceChanged, &EditDownloadWindowModel::isApplyingChanged,
                &EditDownloadWindowModel::errorMessageChanged, &EditDownloadWindowModel::isShowingStartPickerChanged })
            connect(model_, signal, this, &EditDownloadPanelContent::refresh);
        connect(model_, &EditDownloadWindowModel::isShowingMissingDownloadedFileAlertChanged, this,
            &EditDownloadPanelContent::refreshAlerts);
        connect(model_, &EditDownloadWindowModel::isShowingVerifyDownloadedFilesConfirmationChanged, this,
            &EditDownloadPanelContent::refreshAlerts);
    }
    refresh();
    // With a draft, refresh has already requested the size and this call finds equal flags and
    // does nothing. Without one, refresh returned early and the first request is made here.
    refreshWindowSize(false);
    // Opens an alert whose flag was set before this panel existed; no change signal would come for
    // it.
    refreshAlerts();
}

EditDownloadPanelContent::~EditDownloadPanelContent()
{
    // The box is a child and would otherwise be deleted by QWidget's destructor, after this
    // class's members are gone. It is disconnected first so that nothing it emits while being
    // deleted reaches the panel.
    if (alert_) {
        alert_->disconnect(this);
        delete alert_.data();
    }
}

QString EditDownloadPanelContent::localized(const QString& english) const
{
    return localizedText(english, locale_);
}

void EditDownloadPanelContent::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    banner_ = new InsufficientDiskSpaceBanner(this);
    column->addWidget(banner_);
    column->addWidget(buildSummary());

    // The section only reports clicks. The draft is changed in toggleAllFiles and toggleFile, and
    // the new selection returns to the section through refresh.
    fileSection_ = new EditDownloadFileSection(
        model_, [this] { toggleAllFiles(); }, [this](int row) { toggleFile(row); }, this);
    column->addWidget(fileSection_);
    column->addWidget(buildDownloadTo());
    column->addWidget(buildStart());

    errorLine_ = new QLabel(this);
    errorLine_->setObjectName(QStringLiteral("EditDownloadErrorLine"));
    // Plain text keeps characters such as < in a message from being read as markup.
    errorLine_->setTextFormat(Qt::PlainText);
    errorLine_->setWordWrap(true);
    errorLine_->setFont(AddTorrentSheetParts::font(11, QFont::Medium));
    QPalette red = errorLine_->palette();
    red.setColor(QPalette::WindowText, assetColor(ColorResource::PaletteSystemRed));
    errorLine_->setPalette(red);
    // Room for two lines and 2 pixels more: with a line spacing of 14 that makes 30.
    errorLine_->setMaximumHeight(2 * QFontMetrics(errorLine_->font()).lineSpacing() + 2);
    errorLine_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(errorLine_);

    // Takes up the spare height, which keeps the footer at the bottom when the window is taller
    // than its content.
    column->addStretch(1);
    column->addWidget(buildFooter());
}

QWidget* EditDownloadPanelContent::buildSummary()
{
    auto* card = new Card(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* taskRow = new QHBoxLayout;
    taskRow->setSpacing(12);
    taskRow->addWidget(new AddTorrentSheetSymbol(QStringLiteral("symbol_folder_fill"), QSize(36, 36), QSize(32, 32),
        asset(ColorResource::PaletteSystemBlue), card));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    nameText_ = new AddTorrentSheetText(13, QFont::DemiBold, text(), Qt::ElideRight, card);
    nameText_->setObjectName(QStringLiteral("EditDownloadTaskName"));
    nameText_->setStretches(true);
    stateText_ = new AddTorrentSheetText(11, QFont::Medium, text(), Qt::ElideRight, card);
    stateText_->setStretches(true);
    titles->addWidget(nameText_);
    titles->addWidget(stateText_);
    taskRow->addLayout(titles, 1);
    column->addLayout(taskRow);

    auto* divider = new QWidget(card);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    // refresh looks the divider up by this name to colour it, so the two strings must stay the
    // same.
    divider->setObjectName(QStringLiteral("EditDownloadDivider"));
    column->addWidget(divider);

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(6);
    downloadedText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60), Qt::ElideRight, card);
    totalText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60), Qt::ElideRight, card);
    summarySpaceText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60), Qt::ElideRight, card);
    sizes->addWidget(downloadedText_);
    sizes->addWidget(totalText_);
    sizes->addStretch(1);
    sizes->addWidget(summarySpaceText_);
    column->addLayout(sizes);
    return card;
}

QWidget* EditDownloadPanelContent::buildDownloadTo()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    downloadToTitle_ = new AddTorrentSheetText(11, QFont::Normal, text(), Qt::ElideRight, section);
    header->addWidget(downloadToTitle_);
    header->addStretch(1);
    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(6);
    spaceSpinner_ = new VXLoadingIndicator(12, section);
    spaceSpinner_->setFixedSize(12, 12);
    headerSpaceText_
        = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60), Qt::ElideRight, section);
    trailing->addWidget(spaceSpinner_);
    trailing->addWidget(headerSpaceText_);
    header->addLayout(trailing);
    column->addLayout(header);

    folderField_ = new AddTorrentSheetField(8, 440, section);
    folderField_->setObjectName(QStringLiteral("EditDownloadFolderField"));
    folderField_->row()->addWidget(new AddTorrentSheetSymbol(QStringLiteral("symbol_folder_fill"), QSize(16, 16),
        QSize(14, 14), asset(ColorResource::PaletteSystemBlue), folderField_));
    // Cut in the middle, so that the start of the path and the last folder's name both stay
    // readable.
    pathText_ = new AddTorrentSheetText(11, QFont::Normal, text(), Qt::ElideMiddle, folderField_);
    pathText_->setStretches(true);
    folderField_->row()->addWidget(pathText_, 1);
    folderField_->row()->addWidget(new AddTorrentSheetSymbol(
        QStringLiteral("symbol_chevron_down"), QSize(12, 12), QSize(12, 12), text(), folderField_));
    // The click only asks the presenter for a folder. The path shown is the draft's savePath,
    // written to the label by refresh.
    connect(folderField_, &QAbstractButton::clicked, this, [this] {
        if (presenter_)
            presenter_->chooseDownloadFolder();
    });
    column->addWidget(folderField_);
    return section;
}

QWidget* EditDownloadPanelContent::buildStart()
{
    startSection_ = new QWidget(this);
    startSection_->setObjectName(QStringLiteral("EditDownloadStartSection"));
    auto* column = new QVBoxLayout(startSection_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    startTitle_ = new AddTorrentSheetText(11, QFont::Normal, text(), Qt::ElideRight, startSection_);
    column->addWidget(startTitle_);

    startField_ = new AddTorrentSheetField(6, 440, startSection_);
    startField_->setObjectName(QStringLiteral("EditDownloadStartField"));
    startModeText_ = new AddTorrentSheetText(11, QFont::Medium, text(), Qt::ElideRight, startField_);
    startModeText_->setStretches(true);
    startField_->row()->addWidget(startModeText_, 1);
    startChevron_ = new AddTorrentSheetSymbol(
        QStringLiteral("group_chevron_icon"), QSize(10, 10), QSize(9, 5), text(), startField_);
    startField_->row()->addWidget(startChevron_);
    connect(startField_, &QAbstractButton::clicked, this, &EditDownloadPanelContent::toggleStartPicker);
    // Remembers the field's last reported rectangle. toggleStartPicker passes it on to place the
    // picker and does nothing while it is still empty.
    startFieldReporter_
        = new WindowFrameReporter(startField_, [this](const QRect& rect) { startFieldScreenRect_ = rect; });
    column->addWidget(startField_);

    scheduleBlock_ = new QWidget(startSection_);
    auto* scheduleColumn = new QVBoxLayout(scheduleBlock_);
    scheduleColumn->setContentsMargins(0, 0, 0, 0);
    scheduleColumn->setSpacing(4);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    // Both pickers start without a binding. refresh hands them one whenever the draft is
    // scheduled, which is also the only case in which it shows their block.
    datePicker_ = new ScheduledStartPicker({}, nullptr);
    timePicker_ = new ScheduledStartPicker({}, nullptr);
    pickers->addWidget(new AddTorrentSheetPickerFrame(datePicker_, scheduleBlock_), 1);
    pickers->addWidget(new AddTorrentSheetPickerFrame(timePicker_, scheduleBlock_), 1);
    scheduleColumn->addLayout(pickers);
    futureTimeText_ = new AddTorrentSheetText(
        11, QFont::Normal, asset(ColorResource::PaletteSystemRed), Qt::ElideRight, scheduleBlock_);
    scheduleColumn->addWidget(futureTimeText_);
    column->addWidget(scheduleBlock_);
    return startSection_;
}

QWidget* EditDownloadPanelContent::buildFooter()
{
    auto* footer = new AddTorrentSheetButtonRow(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    cancelButton_ = new AddTorrentSheetButton(false, footer);
    cancelButton_->setObjectName(QStringLiteral("EditDownloadCancelButton"));
    // Qt::CTRL means the Command key on macOS and Ctrl elsewhere, here and for Apply below.
    cancelButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (presenter_)
            presenter_->close();
    });
    applyButton_ = new AddTorrentSheetButton(true, footer);
    applyButton_->setObjectName(QStringLiteral("EditDownloadApplyButton"));
    applyButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(applyButton_, &QAbstractButton::clicked, this, &EditDownloadPanelContent::validateAndApply);
    row->addWidget(cancelButton_);
    row->addWidget(applyButton_);
    return footer;
}

// --- drawing from the model ----------------------------------------------------------

void EditDownloadPanelContent::refresh()
{
    // Without a draft the panel keeps showing what it showed last.
    if (!model_ || !model_->draft())
        return;
    const TorrentEditDownloadDraft& draft = *model_->draft();
    const bool scheduled = isScheduled(draft);
    const bool seeding = draft.state == TorrentState::Seeding;

    banner_->setVisible(hasInsufficientSpace());

    nameText_->setText(draft.name);
    // The state's title in the panel's language (its English name is the key).
    stateText_->setText(localized(toString(draft.state)));
    // The lambda copies the state, so it does not depend on the draft once that has changed or
    // gone.
    stateText_->setColor([state = draft.state] { return statusColor(state); });
    downloadedText_->setText(
        formatByteCount(draft.totalDownloaded) + QLatin1Char(' ') + localized(QStringLiteral("Downloaded")));
    downloadedText_->setVisible(!scheduled);
    totalText_->setText(formatByteCount(draft.totalSize));
    const QString spaceText = availableSpaceText(model_->availableSpaceBytes());
    summarySpaceText_->setText(spaceText);
    if (auto* divider = findChild<QWidget*>(QStringLiteral("EditDownloadDivider"))) {
        // The divider is nothing but its auto-filled background, so its colour is the palette's
        // Window role, looked up anew at each refresh.
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, assetColor(ColorResource::Gray20));
        divider->setPalette(palette);
    }

    fileSection_->refresh();

    downloadToTitle_->setText(localized(QStringLiteral("Download to")));
    spaceSpinner_->setVisible(model_->isRefreshingSpace());
    headerSpaceText_->setText(spaceText);
    pathText_->setText(AddTorrentSheetParts::abbreviatedPath(draft.savePath));
    folderField_->setToolTip(QString());

    // A seeding task keeps its start mode: the section is dimmed and takes no clicks.
    startSection_->setEnabled(!seeding);
    const ColorSource startColor = seeding ? asset(ColorResource::Gray40) : text();
    startTitle_->setText(localized(QStringLiteral("Start")));
    startTitle_->setColor(startColor);
    startModeText_->setText(startModeText());
    startModeText_->setColor(startColor);
    startChevron_->setColor(startColor);
    startChevron_->setRotation(model_->isShowingStartPicker() ? 0 : 180);
    startField_->setFill(seeding ? ColorResource::Gray10 : ColorResource::Background);

    scheduleBlock_->setVisible(scheduled);
    if (scheduled) {
        // Makes the binding for either picker. Both read the same date from the draft, but each
        // writes back only its part, the day or the time of day. The getter holds the guarded
        // model pointer and gives an invalid QDateTime when the draft has gone.
        const auto binding = [this](bool day) {
            return ScheduledStartPicker::Binding {
                [model = model_] { return model && model->draft() ? model->draft()->scheduledStartDate : QDateTime(); },
                [this, day](const QDateTime& value) { day ? setScheduledDay(value) : setScheduledTime(value); },
            };
        };
        datePicker_->refresh({ binding(true), ScheduledStartPicker::Components::Date, locale_,
            localized(QStringLiteral("Scheduled start date")) });
        timePicker_->refresh({ binding(false), ScheduledStartPicker::Components::Time, locale_,
            localized(QStringLiteral("Scheduled start time")) });
        futureTimeText_->setText(localized(QStringLiteral("Please choose a future time.")));
        // An equal time counts as past: the start must be strictly later than validationDate_, the
        // same rule as in canApply.
        futureTimeText_->setVisible(!(draft.scheduledStartDate > validationDate_));
    }

    const std::optional<QString>& error = model_->errorMessage();
    errorLine_->setText(error.value_or(QString()));
    errorLine_->setVisible(error.has_value());

    cancelButton_->setText(localized(QStringLiteral("Cancel")));
    applyButton_->setText(localized(QStringLiteral("Apply")));
    applyButton_->setBusy(model_->isApplying());
    // canApply is false while an apply runs, so the button cannot start a second one.
    applyButton_->setEnabled(canApply());
    // A disabled Apply greys out as the add dialogs' buttons do; while it
    // spins it keeps its colour.
    applyButton_->setFilled(canApply() || model_->isApplying());

    // Runs with every refresh, the timer's included; lastSizeFlags_ makes sure that only a change
    // reaches the presenter.
    refreshWindowSize(true);
}

void EditDownloadPanelContent::refreshWindowSize(bool animated)
{
    if (!model_ || !presenter_)
        return;
    const auto& draft = model_->draft();
    // The pair is all that updateWindowSize is told about the content, so an equal pair needs no
    // new request. lastSizeFlags_ is empty before the first call, and an empty optional equals no
    // pair, so that call passes.
    const std::pair<bool, bool> flags { hasInsufficientSpace(), draft && isScheduled(*draft) };
    if (lastSizeFlags_ == flags)
        return;
    // The first request comes with the panel and is not animated; later ones follow a change.
    const bool first = !lastSizeFlags_;
    lastSizeFlags_ = flags;
    // When the start mode becomes scheduled, {false, false} turns into {false, true} and the
    // change is sent with animation.
    presenter_->updateWindowSize(flags.first, flags.second, animated && !first);
}

void EditDownloadPanelContent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Renewed before refresh, which looks up its texts with locale_.
        locale_ = AppLanguagePreference::current().locale();
        refresh();
    }
}

// --- rules ---------------------------------------------------------------------------

bool EditDownloadPanelContent::canApply(const TorrentEditDownloadDraft& draft, const QDateTime& validationDate,
    bool isApplying, std::optional<qint64> availableSpaceBytes)
{
    // Each of these tests can only refuse, so Apply needs all of them to pass.
    if (!draft.hasChanges())
        return false;
    // A draft without a file list passes, as there is nothing to tick yet; once files are listed,
    // at least one must be selected.
    if (!draft.files.isEmpty() && !draft.hasSelectedFile())
        return false;
    // A start at 12:00:00 passes when checked at 11:59:59 and is refused at 12:00:00.
    if (isScheduled(draft) && !(draft.scheduledStartDate > validationDate))
        return false;
    if (isApplying)
        return false;
    // Uses the presenter's rule, as hasInsufficientSpace() does for the banner, so the banner and
    // the button judge space alike.
    return !EditDownloadWindowPresenter::hasInsufficientSpace(draft, availableSpaceBytes);
}

bool EditDownloadPanelContent::canApply() const
{
    return model_ && model_->draft()
        && canApply(*model_->draft(), validationDate_, model_->isApplying(), model_->availableSpaceBytes());
}

bool EditDownloadPanelContent::hasInsufficientSpace() const
{
    return model_ && EditDownloadWindowPresenter::hasInsufficientSpace(model_->draft(), model_->availableSpaceBytes());
}

QString EditDownloadPanelContent::availableSpaceText(std::optional<qint64> bytes)
{
    // Tests whether a value is present, not whether it is zero: 0 bytes is a known amount and gets
    // the formatted text.
    if (!bytes)
        return QStringLiteral("-");
    return formatByteCount(*bytes) + QLatin1Char(' ') + localizedText(QStringLiteral("Available"));
}

// A hidden window is kept for the next presentation: it stops ticking.
void EditDownloadPanelContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The date stood still while the panel was hidden. It is renewed at once instead of after the
    // timer's first second.
    refreshValidationDate();
    validationTimer_->start();
}

void EditDownloadPanelContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    validationTimer_->stop();
}

void EditDownloadPanelContent::refreshValidationDate()
{
    // The presenter's clock goes first; the system clock serves only a panel without a presenter.
    validationDate_ = presenter_ ? presenter_->now() : QDateTime::currentDateTime();
    // Redraws without any edit, so a start time that has just passed disables Apply and brings up
    // the hint.
    refresh();
}

// --- operations ----------------------------------------------------------------------

void EditDownloadPanelContent::toggleAllFiles()
{
    if (!model_ || !model_->draft() || model_->draft()->files.isEmpty())
        return;
    const TorrentImportFileEntries& files = model_->draft()->files;
    // Unticks only when every file is ticked: with 2 of 3 selected, value is true and all 3 end up
    // selected. It is worked out before the update, so the entries being changed cannot influence
    // it.
    const bool value = !std::all_of(files.cbegin(), files.cend(), [](const auto& file) { return file.isSelected; });
    // One new list written once: one notice, one refresh of every view.
    model_->updateDraft([value](TorrentEditDownloadDraft& draft) {
        for (TorrentImportFileEntry& file : draft.files)
            file.isSelected = value;
    });
    // Any message shown is dropped once files are selected; unticking them all leaves it in place.
    if (value)
        model_->setErrorMessage(std::nullopt);
}

void EditDownloadPanelContent::toggleFile(int row)
{
    // The row comes from a click in the list view, so it is tested against the draft's files
    // before it serves as an index.
    if (!model_ || !model_->draft() || row < 0 || row >= model_->draft()->files.size())
        return;
    model_->updateDraft([row](TorrentEditDownloadDraft& draft) {
        // Writing here separates the draft's list from the shared copy in the list model, whose
        // refresh then finds this one row changed.
        TorrentImportFileEntry& file = draft.files[row];
        file.isSelected = !file.isSelected;
    });
    // Asked after the update, so it sees the new selection: unticking the last file keeps the
    // message.
    if (model_->draft()->hasSelectedFile())
        model_->setErrorMessage(std::nullopt);
}

void EditDownloadPanelContent::toggleStartPicker()
{
    if (!model_ || !presenter_)
        return;
    // The field works as a switch: a click while the picker is open closes it and opens nothing.
    if (model_->isShowingStartPicker()) {
        presenter_->closeStartPicker();
        return;
    }
    if (startFieldScreenRect_.isEmpty())
        return;
    presenter_->showStartPicker(startFieldScreenRect_);
}

void EditDownloadPanelContent::setScheduledDay(const QDateTime& day)
{
    if (model_)
        model_->updateDraft([&](TorrentEditDownloadDraft& draft) {
            // The first argument gives the day and the second the time of day. Picking 5 May while
            // the draft says 2 May 18:30 results in 5 May 18:30.
            draft.scheduledStartDate = mergeScheduledStartDate(day, draft.scheduledStartDate);
        });
}

void EditDownloadPanelContent::setScheduledTime(const QDateTime& time)
{
    if (model_)
        model_->updateDraft([&](TorrentEditDownloadDraft& draft) {
            // Here the draft gives the day and the picker the time: picking 07:15 while the draft
            // says 5 May 18:30 results in 5 May 07:15.
            draft.scheduledStartDate = mergeScheduledStartDate(draft.scheduledStartDate, time);
        });
}

QString EditDownloadPanelContent::stateName() const
{
    // Goes into breadcrumbs, so it takes the untranslated name and not the title shown in
    // stateText_.
    return model_ && model_->draft() ? TorrentRowPresentation::stateAnalyticsName(model_->draft()->state) : QString();
}

void EditDownloadPanelContent::validateAndApply()
{
    if (!model_ || !model_->draft())
        return;
    // Repeats the two rules of canApply that have a message for the error line. Unchanged drafts,
    // a running apply and missing space are refused by the disabled button alone.
    const TorrentEditDownloadDraft& draft = *model_->draft();
    if (!draft.files.isEmpty() && !draft.hasSelectedFile()) {
        model_->setErrorMessage(localized(QStringLiteral("Select at least one file to download.")));
        return;
    }
    // Judged by the same validationDate_ as the button and the hint under the pickers, so all
    // three agree within one tick of the timer.
    if (isScheduled(draft) && !(draft.scheduledStartDate > validationDate_)) {
        model_->setErrorMessage(localized(QStringLiteral("Please choose a future time.")));
        return;
    }
    apply();
}

void EditDownloadPanelContent::apply()
{
    QPointer<TorrentStore> store = model_->store();
    if (!store)
        return;
    // Raised before the coroutine starts. If the store answered at once, handleApplyResult would
    // lower the flag first, and setting it afterwards would leave the button spinning.
    model_->setApplying(true);
    model_->setErrorMessage(std::nullopt);
    // Taken now, at the press: the outcome answers this presentation's opener
    // even when the window shows another task by the time it arrives.
    ApplyContext context { presenter_, model_, model_->presentationToken(), model_->onCompletion(),
        ShowToastAction::forWidget(this), stateName() };
    // A QCoro task starts running at once and carries on after its handle is dropped, so the local
    // need not be kept. The draft goes in as a copy, which later edits in the panel do not reach.
    auto running = runApply(store, *model_->draft(), std::move(context));
    Q_UNUSED(running);
}

// --- alerts --------------------------------------------------------------------------

void EditDownloadPanelContent::refreshAlerts()
{
    if (!model_)
        return;
    // Brings the single alert in line with the model's two flags. When both are set, the
    // missing-file alert goes first.
    const bool missing = model_->isShowingMissingDownloadedFileAlert();
    const bool verify = model_->isShowingVerifyDownloadedFilesConfirmation();
    // A flag cleared from outside (the window closed) takes its alert away unanswered.
    if ((alertKind_ == AlertKind::MissingFile && !missing) || (alertKind_ == AlertKind::VerifyConfirmation && !verify))
        dismissAlert();
    // An alert still open at this point matches its flag. Returning here keeps a further signal
    // from opening a second box over it.
    if (alert_)
        return;
    if (missing)
        openMissingFileAlert();
    else if (verify)
        openVerifyConfirmation();
}

void EditDownloadPanelContent::dismissAlert()
{
    if (QMessageBox* box = alert_) {
        // Disconnected before it is hidden, so that taking the alert away does not run the
        // finished handler as if the user had cancelled. deleteLater is used because this may be
        // reached while the box is still handling an event.
        box->disconnect(this);
        box->hide();
        box->deleteLater();
    }
    alert_ = nullptr;
    alertKind_ = AlertKind::None;
}

void EditDownloadPanelContent::openAlert(AlertKind kind, QMessageBox::Icon icon, const QString& title,
    const QString& message, const QString& confirmText, std::function<void(bool)> finished)
{
    // The title is given twice, as window title and as main text, because macOS does not show the
    // window title of a message box.
    auto* box = new QMessageBox(icon, title, title, QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    QPushButton* cancel = box->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(confirmText, QMessageBox::AcceptRole);
    box->setDefaultButton(confirm);
    // Escape counts as Cancel, so the handler below sees a clicked button other than confirm and
    // reports false.
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    // Recorded before the box opens, so a flag signal arriving from then on finds it in
    // refreshAlerts.
    alert_ = box;
    alertKind_ = kind;
    connect(box, &QMessageBox::finished, this, [this, box, confirm, finished = std::move(finished)] {
        const bool confirmed = box->clickedButton() == confirm;
        // Cleared before the callback runs. The callback lowers a model flag, whose signal leads
        // to refreshAlerts; with the old values still in place, that would dismiss this box a
        // second time.
        alert_ = nullptr;
        alertKind_ = AlertKind::None;
        box->deleteLater();
        finished(confirmed);
    });
    // Returns at once; the answer arrives later through the finished handler.
    box->open();
}

void EditDownloadPanelContent::openMissingFileAlert()
{
    openAlert(AlertKind::MissingFile, QMessageBox::Warning, localized(QStringLiteral("File Not Found")),
        localized(QStringLiteral(
            "The downloaded file can't be found. Verify downloaded files to update its location before editing.")),
        localized(QStringLiteral("Verify Downloaded Files")), [this](bool confirmed) {
            // Lowered for either answer, otherwise the next refreshAlerts would open the same
            // alert again.
            if (model_)
                model_->setShowingMissingDownloadedFileAlert(false);
            if (confirmed) {
                proceedToVerification();
                return;
            }
            alertBreadcrumb(QStringLiteral("edit_download_missing_file_alert_completed"),
                { { QStringLiteral("confirmed"), false } });
        });
}

void EditDownloadPanelContent::proceedToVerification()
{
    alertBreadcrumb(
        QStringLiteral("edit_download_missing_file_alert_completed"), { { QStringLiteral("confirmed"), true } });
    alertBreadcrumb(QStringLiteral("verify_downloaded_files_alert_presented"),
        { { QStringLiteral("task_state"), stateName() },
            { QStringLiteral("source"), QStringLiteral("edit_download") } });
    // On the next turn, once the first alert has gone.
    QTimer::singleShot(0, model_, [model = model_] {
        if (model)
            model->setShowingVerifyDownloadedFilesConfirmation(true);
    });
}

void EditDownloadPanelContent::openVerifyConfirmation()
{
    openAlert(AlertKind::VerifyConfirmation, QMessageBox::Information,
        localized(QStringLiteral("Verify Downloaded Files")), verifyDownloadedFilesAlertMessage(),
        localized(QStringLiteral("Verify")), [this](bool confirmed) {
            // As with the missing-file alert, the flag goes down before the answer is acted on.
            if (model_)
                model_->setShowingVerifyDownloadedFilesConfirmation(false);
            if (confirmed) {
                confirmVerifyDownloadedFiles();
                return;
            }
            alertBreadcrumb(QStringLiteral("verify_downloaded_files_alert_completed"),
                { { QStringLiteral("confirmed"), false },
                    { QStringLiteral("source"), QStringLiteral("edit_download") } });
        });
}

void EditDownloadPanelContent::confirmVerifyDownloadedFiles()
{
    // Asked again here, because the store or the draft may have gone while the alert was open.
    if (!model_ || !model_->store() || !model_->draft())
        return;
    // Logged ahead of the check below, so the trail holds the user's confirmation even when the
    // verification cannot start.
    alertBreadcrumb(QStringLiteral("verify_downloaded_files_alert_completed"),
        { { QStringLiteral("confirmed"), true }, { QStringLiteral("source"), QStringLiteral("edit_download") } });
    if (model_->store()->canVerifyDownloadedFiles(model_->draft()->id, true))
        startVerification();
    else
        ShowToastAction::forWidget(this)(
            TorrentRowController::failureToast(localized(QStringLiteral("Couldn’t verify files"))));
}

void EditDownloadPanelContent::startVerification()
{
    // Dereferenced without a test: confirmVerifyDownloadedFiles, the only caller here, has just
    // checked the model and the draft.
    const TorrentEditDownloadDraft& draft = *model_->draft();
    // A finished task's data must be found in the chosen folder.
    const bool requiresResolvedTarget = draft.state == TorrentState::Completed || draft.state == TorrentState::Seeding;
    // Both toast targets and the token are taken now, while this presentation is still current;
    // runVerification chooses between the targets when the result arrives. The id and folder are
    // copied into its parameters, so later edits do not affect the run.
    auto running = runVerification(model_->store(), draft.id, draft.savePath, requiresResolvedTarget,
        ShowToastAction::forWidget(this), model_->openerToasts(), presenter_, model_, model_->presentationToken());
    Q_UNUSED(running);
}

// --- parts ---------------------------------------------------------------------------

QAbstractButton* EditDownloadPanelContent::applyButton() const
{
    return applyButton_;
}

QAbstractButton* EditDownloadPanelContent::cancelButton() const
{
    return cancelButton_;
}

QAbstractButton* EditDownloadPanelContent::folderField() const
{
    return folderField_;
}

QAbstractButton* EditDownloadPanelContent::startField() const
{
    return startField_;
}

QString EditDownloadPanelContent::savePathText() const
{
    // Read back from the label, so it gives the abbreviated path on show and not the draft's full
    // savePath.
    return pathText_->text();
}

QString EditDownloadPanelContent::startModeText() const
{
    if (!model_ || !model_->draft())
        return {};
    return AddTorrentSheetParts::startModeTitle(model_->draft()->startMode, locale_);
}

QString EditDownloadPanelContent::summaryAvailableSpaceText() const
{
    return summarySpaceText_->text();
}

QString EditDownloadPanelContent::headerAvailableSpaceText() const
{
    return headerSpaceText_->text();
}

bool EditDownloadPanelContent::showsSpaceSpinner() const
{
    // isHidden asks about the spinner itself, whereas isVisible would also be false as long as the
    // panel around it is not on screen. The other shows… methods below use it for the same reason.
    return !spaceSpinner_->isHidden();
}

bool EditDownloadPanelContent::showsFutureTimeMessage() const
{
    // refresh updates this label only for a scheduled draft, so it keeps its last state
    // afterwards. The block around it has to be asked as well.
    return showsSchedulePickers() && !futureTimeText_->isHidden();
}

bool EditDownloadPanelContent::showsSchedulePickers() const
{
    return !scheduleBlock_->isHidden();
}

bool EditDownloadPanelContent::showsDownloadedText() const
{
    return !downloadedText_->isHidden();
}

QString EditDownloadPanelContent::errorText() const
{
    return errorLine_->isHidden() ? QString() : errorLine_->text();
}

} // namespace vx

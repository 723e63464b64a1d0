#pragma once

#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Features/Torrents/Model/TorrentFileVerificationResult.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/UI/Toasts/ToastHost.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

class QTimer;

namespace vx {

class AddTorrentSheetButton;
class AddTorrentSheetField;
class AddTorrentSheetSymbol;
class AddTorrentSheetText;
class EditDownloadFileSection;
class EditDownloadWindowModel;
class EditDownloadWindowPresenter;
class InsufficientDiskSpaceBanner;
class ScheduledStartPicker;
class TorrentStore;
class VXLoadingIndicator;
class WindowFrameReporter;

// The whole content of the edit-download window: the disk-space banner, the
// task's summary, the file selection, the download folder, the start mode
// with its schedule, the message line and Cancel / Apply. File ticks and
// schedule edits go straight into the model's draft; the folder and the start
// mode are changed by the presenter on the panel's request. Nothing reaches
// the store before Apply. Main thread only.
class EditDownloadPanelContent : public QWidget {
    Q_OBJECT
public:
    EditDownloadPanelContent(
        EditDownloadWindowModel* model, EditDownloadWindowPresenter* presenter, QWidget* parent = nullptr);
    ~EditDownloadPanelContent() override;

    // --- rules ---------------------------------------------------------------------------
    // Apply is enabled when, in this order: the draft differs from the task;
    // a file is selected or there are none; a scheduled start lies after
    // `validationDate`; no apply runs; the space suffices.
    static bool canApply(const TorrentEditDownloadDraft& draft, const QDateTime& validationDate, bool isApplying,
        std::optional<qint64> availableSpaceBytes);
    bool canApply() const;
    bool hasInsufficientSpace() const;
    // "-" while unknown, else the size and "Available".
    static QString availableSpaceText(std::optional<qint64> bytes);
    // The schedule checks' "now": the clock when the panel was made, moved on
    // every second while it shows (and at once when it shows again).
    QDateTime validationDate() const { return validationDate_; }
    // One tick of the one-second timer.
    void refreshValidationDate();

    // --- operations ----------------------------------------------------------------------
    void toggleAllFiles();
    void toggleFile(int row);
    void toggleStartPicker();
    void setScheduledDay(const QDateTime& day);
    void setScheduledTime(const QDateTime& time);
    void validateAndApply();

    // --- parts, for tests and the gallery ------------------------------------------------
    QAbstractButton* applyButton() const;
    QAbstractButton* cancelButton() const;
    QAbstractButton* folderField() const;
    QAbstractButton* startField() const;
    QWidget* startSection() const { return startSection_; }
    EditDownloadFileSection* fileSection() const { return fileSection_; }
    InsufficientDiskSpaceBanner* banner() const { return banner_; }
    QString savePathText() const;
    QString startModeText() const;
    QString summaryAvailableSpaceText() const;
    QString headerAvailableSpaceText() const;
    bool showsSpaceSpinner() const;
    bool showsFutureTimeMessage() const;
    bool showsSchedulePickers() const;
    bool showsDownloadedText() const;
    // The message line; empty while hidden.
    QString errorText() const;
    // The alert on screen (window-modal) or null; tests answer it.
    QMessageBox* currentAlert() const { return alert_; }
    QRect startFieldScreenRect() const { return startFieldScreenRect_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Card;

    void build();
    QWidget* buildSummary();
    QWidget* buildDownloadTo();
    QWidget* buildStart();
    QWidget* buildFooter();
    void refresh();
    void refreshWindowSize(bool animated);
    void refreshAlerts();
    void dismissAlert();
    enum class AlertKind { None, MissingFile, VerifyConfirmation };
    // A window-modal alert with "Cancel" and `confirmText`; `finished` hears
    // whether it was confirmed, once the alert is no longer current.
    void openAlert(AlertKind kind, QMessageBox::Icon icon, const QString& title, const QString& message,
        const QString& confirmText, std::function<void(bool)> finished);
    void openMissingFileAlert();
    void openVerifyConfirmation();
    void proceedToVerification();
    void confirmVerifyDownloadedFiles();
    void startVerification();
    void apply();
    QString stateName() const;
    QString localized(const QString& english) const;

    QPointer<EditDownloadWindowModel> model_;
    QPointer<EditDownloadWindowPresenter> presenter_;
    AppLocale locale_;
    QDateTime validationDate_;
    QTimer* validationTimer_;
    QRect startFieldScreenRect_;
    std::optional<std::pair<bool, bool>> lastSizeFlags_;

    InsufficientDiskSpaceBanner* banner_ = nullptr;
    AddTorrentSheetText* nameText_ = nullptr;
    AddTorrentSheetText* stateText_ = nullptr;
    AddTorrentSheetText* downloadedText_ = nullptr;
    AddTorrentSheetText* totalText_ = nullptr;
    AddTorrentSheetText* summarySpaceText_ = nullptr;
    EditDownloadFileSection* fileSection_ = nullptr;
    AddTorrentSheetText* downloadToTitle_ = nullptr;
    VXLoadingIndicator* spaceSpinner_ = nullptr;
    AddTorrentSheetText* headerSpaceText_ = nullptr;
    AddTorrentSheetField* folderField_ = nullptr;
    AddTorrentSheetText* pathText_ = nullptr;
    QWidget* startSection_ = nullptr;
    AddTorrentSheetText* startTitle_ = nullptr;
    AddTorrentSheetField* startField_ = nullptr;
    AddTorrentSheetText* startModeText_ = nullptr;
    AddTorrentSheetSymbol* startChevron_ = nullptr;
    WindowFrameReporter* startFieldReporter_ = nullptr;
    QWidget* scheduleBlock_ = nullptr;
    ScheduledStartPicker* datePicker_ = nullptr;
    ScheduledStartPicker* timePicker_ = nullptr;
    AddTorrentSheetText* futureTimeText_ = nullptr;
    QLabel* errorLine_ = nullptr;
    AddTorrentSheetButton* cancelButton_ = nullptr;
    AddTorrentSheetButton* applyButton_ = nullptr;
    QPointer<QMessageBox> alert_;
    AlertKind alertKind_ = AlertKind::None;
};

} // namespace vx

#pragma once

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentFileList.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QTimer;

namespace vx {

class AddTorrentSheetButton;
class AddTorrentSheetField;
class AddTorrentSheetText;
class AddTorrentSheetSymbol;
class ScheduledStartPicker;
class WindowFrameReporter;

// The content of one "Add New Task" panel: what is being added (name, file
// count and selected size, free space, peers, seeds, swarm health), the file
// selection, the save folder, the start mode with its schedule, the tags, and
// "Cancel" / "Add". It shows and edits the window model's draft and reports
// gestures through the model's callbacks, read at the moment of the gesture;
// it decides only what is shown, whether "Add" is allowed and how tall the
// panel should be. Main thread only.
//
// A scheduled start passes while the panel is open without any edit, so the
// draft is checked against a validation moment that a 1 s timer moves on
// (from `clock`, injectable for tests).
class AddTorrentConfirmationSheet : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit AddTorrentConfirmationSheet(
        AddTorrentConfirmationWindowModel* model, QWidget* parent = nullptr, Clock clock = {});
    ~AddTorrentConfirmationSheet() override;

    // The panel should take this content height: called when the sheet is
    // first shown and then once per change of preferredContentHeight().
    std::function<void(qreal)> onPreferredContentHeightChange;

    static constexpr int width = 440;
    static constexpr int heightForStart = 620;
    static constexpr int heightForFutureSchedule = 662;
    static constexpr int heightForPastSchedule = 680;

    // Display rules, pure.
    static bool showsInsufficientSpaceWarning(const TorrentImportDraft& draft);
    static bool canAdd(const TorrentImportDraft& draft, const QDateTime& validationDate, bool isSubmitting);
    static int preferredContentHeight(const TorrentImportDraft& draft, const QDateTime& validationDate);

    struct Statistics {
        QString files;
        QString size;
        QString freeSpace;
        QString peers;
        QString seeds;
        QString healthLine;
    };
    static Statistics statistics(const TorrentImportDraft& draft, bool isResolvingFileDetails,
        bool isResolvingSwarmDetails, const AppLocale& locale);

    struct Health {
        QString title;
        ColorResource dotColor;
        QString helpText;
    };
    // `healthText` is matched exactly ("good" is no "Good"); anything else is unknown.
    static Health health(const QString& healthText, bool isResolvingSwarmDetails, const AppLocale& locale);

    // The sheet's state.
    QDateTime validationDate() const { return validationDate_; }
    bool canAdd() const;
    int preferredContentHeight() const;
    bool showsInsufficientSpaceWarning() const;
    bool showingHealthHelp() const { return showingHealthHelp_; }
    void setShowingHealthHelp(bool showing);
    QRect startFieldScreenRect() const { return startFieldScreenRect_; }
    QRect groupFieldScreenRect() const { return groupFieldScreenRect_; }

    // The file section's operations on the draft.
    FileSelectionState fileSelectionState() const;
    void toggleAllFiles();
    void toggleFileSelection(qsizetype position);

    // One tick of the validation timer: the validation moment becomes the
    // clock's now. Only what depends on it is touched.
    void validationTick();
    QTimer* validationTimer() const { return validationTimer_; }

    // Parts, for tests and the gallery.
    AddTorrentFileSection* fileSection() const { return fileSection_; }
    QWidget* warningRow() const;
    QAbstractButton* addButton() const;
    QAbstractButton* cancelButton() const;
    QAbstractButton* folderField() const;
    QAbstractButton* startField() const;
    QAbstractButton* groupField() const;
    QAbstractButton* healthHelpButton() const;
    QWidget* healthPopover() const;
    QWidget* scheduleBlock() const { return scheduleBlock_; }
    QWidget* pastScheduleWarning() const;
    Statistics shownStatistics() const;
    ColorResource shownHealthDotColor() const { return healthDotColor_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class HealthDot;
    class HelpButton;
    class HealthPopover;
    class TagIcon;
    class WarningRow;

    void build();
    QWidget* buildSummaryCard();
    QWidget* buildDownloadSection();
    QWidget* buildStartSection();
    QWidget* buildTagsSection();
    QWidget* buildButtonRow();

    // Everything from the model (a change of the draft or a flag).
    void refresh();
    void retranslate();
    // What depends on the validation moment.
    void refreshValidation();
    void reportPreferredHeightIfChanged();
    void confirmIfAllowed();
    void startFieldClicked();
    void groupFieldClicked();

    QPointer<AddTorrentConfirmationWindowModel> model_;
    Clock clock_;
    QDateTime validationDate_;
    bool shownOnce_ = false;
    std::optional<int> reportedHeight_;
    bool showingHealthHelp_ = false;
    QRect startFieldScreenRect_;
    QRect groupFieldScreenRect_;
    AppLocale locale_;
    QTimer* validationTimer_;

    WarningRow* warningRow_ = nullptr;
    AddTorrentSheetText* nameText_ = nullptr;
    AddTorrentSheetText* filesText_ = nullptr;
    AddTorrentSheetText* sizeText_ = nullptr;
    AddTorrentSheetText* freeSpaceText_ = nullptr;
    AddTorrentSheetText* peersText_ = nullptr;
    AddTorrentSheetText* seedsText_ = nullptr;
    HealthDot* healthDot_ = nullptr;
    ColorResource healthDotColor_ = ColorResource::Gray40;
    AddTorrentSheetText* healthText_ = nullptr;
    HelpButton* healthHelpButton_ = nullptr;
    HealthPopover* healthPopover_ = nullptr;
    AddTorrentFileSection* fileSection_ = nullptr;
    AddTorrentSheetText* downloadLabel_ = nullptr;
    AddTorrentSheetField* folderField_ = nullptr;
    AddTorrentSheetText* pathText_ = nullptr;
    AddTorrentSheetText* startLabel_ = nullptr;
    AddTorrentSheetField* startField_ = nullptr;
    AddTorrentSheetText* startTitle_ = nullptr;
    AddTorrentSheetSymbol* startChevron_ = nullptr;
    QWidget* scheduleBlock_ = nullptr;
    ScheduledStartPicker* datePicker_ = nullptr;
    ScheduledStartPicker* timePicker_ = nullptr;
    AddTorrentSheetText* pastScheduleWarning_ = nullptr;
    AddTorrentSheetText* tagsLabel_ = nullptr;
    AddTorrentSheetField* groupField_ = nullptr;
    TagIcon* tagIcon_ = nullptr;
    AddTorrentSheetText* tagsText_ = nullptr;
    AddTorrentSheetSymbol* groupChevron_ = nullptr;
    AddTorrentSheetButton* cancelButton_ = nullptr;
    AddTorrentSheetButton* addButton_ = nullptr;
    WindowFrameReporter* startFieldReporter_ = nullptr;
    WindowFrameReporter* groupFieldReporter_ = nullptr;
};

} // namespace vx

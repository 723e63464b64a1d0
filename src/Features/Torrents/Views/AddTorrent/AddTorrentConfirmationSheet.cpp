/*
 * Shows a torrent import draft for confirmation and passes the user's choices on to the window
 * model. build() creates the widgets once; afterwards model signals lead to refresh(), which reads
 * the draft again and rewrites the widgets, while clicks go back to the model as requests or draft
 * updates. What is shown is worked out by static functions of a draft, a date and a locale, so the
 * rules stand apart from the widgets. validationDate_ is the shared "now" of these checks; a timer
 * moves it on while the sheet is shown, so a scheduled start can fall into the past without any
 * change of the draft.
 */
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationSheet.h"

#include "Features/Torrents/Model/ScheduledStartDate.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/AddTorrent/ScheduledStartPicker.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "Shared/UI/Windows/WindowFrameReporter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vx {

namespace {

    using namespace AddTorrentSheetParts;

    // Given to the folder, start and tags fields; with outerPadding on both sides that takes 400 +
    // 20 + 20 = 440 across.
    constexpr int stackWidth = 400;
    constexpr int outerPadding = 20;
    constexpr int sectionSpacing = 16;

    QString word(const QString& english, const AppLocale& locale)
    {
        return localizedText(english, locale);
    }

    // Paints nothing itself: it reserves a line of the layout and carries the object name by which
    // paintDividers() finds it. It is returned without a parent, which the caller must set.
    QWidget* divider()
    {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setAutoFillBackground(false);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setObjectName(QStringLiteral("divider"));
        return line;
    }

    // The 1 px rules of the summary card, painted by the card.
    void paintDividers(QPainter& painter, QWidget* card)
    {
        // Direct children only, because their geometry() is in the card's own coordinates, the
        // ones the painter uses.
        for (QWidget* child : card->findChildren<QWidget*>(QStringLiteral("divider"), Qt::FindDirectChildrenOnly))
            painter.fillRect(child->geometry(), assetColor(ColorResource::Gray20));
    }

    // Puts the label on top and returns the layout, so that the caller adds the section's content
    // 12 below it.
    QVBoxLayout* labelledSection(QWidget* section, AddTorrentSheetText* label)
    {
        auto* layout = new QVBoxLayout(section);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(label);
        return layout;
    }

} // namespace

// --- pieces ------------------------------------------------------------------

class AddTorrentConfirmationSheet::HealthDot : public QWidget {
public:
    explicit HealthDot(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
    }
    void setColor(ColorResource color)
    {
        // refresh() calls this on each model change, so an unchanged colour must not cost a
        // repaint.
        if (color_ == color)
            return;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(assetColor(color_));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    // The same grey that health() gives for an unknown level.
    ColorResource color_ = ColorResource::Gray40;
};

// "?" on a small "Gray-10" circle; never takes focus.
class AddTorrentConfirmationSheet::HelpButton : public QAbstractButton {
public:
    explicit HelpButton(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(14, 14);
        setText(QStringLiteral("?"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
        painter.setBrush(assetColor(ColorResource::Gray10));
        // Pulled in by half the pen's width, so the 1 px outline falls inside the 14 x 14 widget
        // and is not cut at its edges.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setFont(AddTorrentSheetParts::font(10, QFont::DemiBold));
        painter.setPen(assetColor(ColorResource::Gray60));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// What the health level means: a popup frame 260 wide hanging from the "?".
// Closing it in any way (a click outside included) clears the sheet's flag.
class AddTorrentConfirmationSheet::HealthPopover : public QFrame {
public:
    // As a Qt::Popup it is closed by a press outside it, which the sheet hears of through
    // hideEvent(). The sheet is also its parent.
    HealthPopover(AddTorrentConfirmationSheet* sheet)
        : QFrame(sheet, Qt::Popup | Qt::FramelessWindowHint)
        , sheet_(sheet)
        , title_(new AddTorrentSheetText(12, QFont::DemiBold, text(), Qt::ElideRight, this))
        , help_(new QLabel(this))
    {
        setFixedWidth(260);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(8);
        layout->addWidget(title_);
        help_->setTextFormat(Qt::PlainText);
        help_->setWordWrap(true);
        help_->setFont(AddTorrentSheetParts::font(11, QFont::Normal));
        help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(help_);
    }
    void setContent(const QString& title, const QString& help)
    {
        title_->setText(title);
        // refresh() calls this while the popover is open, so an unchanged text is not laid out
        // again.
        if (help_->text() != help)
            help_->setText(help);
        QPalette palette = help_->palette();
        palette.setColor(QPalette::WindowText, assetColor(ColorResource::Gray60));
        help_->setPalette(palette);
        // The width is fixed and the wrapped help decides the height, so the size must follow each
        // new text. setShowingHealthHelp() places the popover after this.
        adjustSize();
    }
    QString title() const { return title_->text(); }
    QString helpText() const { return help_->text(); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on "?" closes the popover; replaying it to the button would
        // open it again at once.
        QAbstractButton* button = sheet_->healthHelpButton();
        // The press lies outside this popup, so the button and the pointer are compared in screen
        // coordinates.
        if (QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        // After a click outside, the flag is still true and is cleared here. When the sheet itself
        // hides the popover, the flag is already false and the call returns at once.
        sheet_->setShowingHealthHelp(false);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintShell(painter, QRectF(rect()), 8);
    }

private:
    AddTorrentConfirmationSheet* sheet_;
    AddTorrentSheetText* title_;
    QLabel* help_;
};

// The tags field's icon: a hollow white circle for no label, the label's
// colour for one, the "group_icon" picture for several.
class AddTorrentConfirmationSheet::TagIcon : public QWidget {
public:
    explicit TagIcon(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(18, 14);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLabels(const TorrentFinderLabels& labels)
    {
        if (labels_ == labels)
            return;
        labels_ = labels;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 18 x 14 widget the centre is (9, 7): the 13.5 wide circle below then runs from
        // 2.25 to 15.75 across and from 0.25 to 13.75 down.
        const QPointF centre = QRectF(rect()).center();
        if (labels_.size() >= 2) {
            // 17.3 x 11.7 fitted by aspect ratio.
            const QPixmap picture = symbol(
                QStringLiteral("group_icon"), QSize(17, 12), assetColor(ColorResource::Gray60), devicePixelRatioF());
            // Half of 17 x 12 is taken off to centre the picture, which puts its corner at (0.5,
            // 1).
            painter.drawPixmap(centre - QPointF(8.5, 6), picture);
            return;
        }
        const QRectF circle(centre.x() - 6.75, centre.y() - 6.75, 13.5, 13.5);
        if (labels_.isEmpty()) {
            painter.setPen(QPen(assetColor(ColorResource::Gray40), 1));
            painter.setBrush(assetColor(ColorResource::White100));
            // The inset keeps the outline within the same 13.5 wide circle that a coloured label
            // fills.
            painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
            return;
        }
        painter.setPen(Qt::NoPen);
        // A single label is the one case left here, so first() has an element to return.
        painter.setBrush(QColor::fromRgba(finderLabelColor(labels_.first())));
        painter.drawEllipse(circle);
    }

private:
    TorrentFinderLabels labels_ { TorrentFinderLabel::None }; // never a real list: the first set paints
};

// The yellow banner: warning triangle and text centred, 20 high, radius 4.
class AddTorrentConfirmationSheet::WarningRow : public QWidget {
public:
    explicit WarningRow(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(20);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setText(const QString& text)
    {
        if (text_ == text)
            return;
        text_ = text;
        // The text is painted and not held by a label, so assistive tools learn of it through this
        // name.
        setAccessibleName(text);
        update();
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, assetColor(ColorResource::PaletteSystemYellow));
        const QFont textFont = AddTorrentSheetParts::font(11, QFont::Medium);
        const QFontMetrics metrics(textFont);
        // 16 for the triangle and 10 for the gap. In a row 400 wide this leaves 374 for the text;
        // a text 300 wide makes the content 326, so the triangle starts at 37 and the text at 63.
        const int available = width() - 16 - 10;
        const QString shown = metrics.elidedText(text_, Qt::ElideRight, std::max(0, available));
        const int contentWidth = 16 + 10 + metrics.horizontalAdvance(shown);
        // The lower bound keeps the triangle inside a row too narrow for its content.
        const int left = std::max(0, (width() - contentWidth) / 2);
        paintSymbol(painter, QRectF(left, 2, 16, 16), QStringLiteral("symbol_exclamationmark_triangle"), QSize(12, 12),
            Qt::black, devicePixelRatioF());
        painter.setFont(textFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(left + 26, 0, width() - left - 26, height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString text_;
};

// --- display rules -----------------------------------------------------------

bool AddTorrentConfirmationSheet::showsInsufficientSpaceWarning(const TorrentImportDraft& draft)
{
    // Warns when both sizes are known and the space is truly smaller: 700 bytes selected with 700
    // free is enough, with 699 free it is not. An empty selection or an unknown free space gives
    // no warning.
    const auto selected = draft.selectedSize();
    return selected && *selected >= 1 && draft.availableSpaceBytes && *draft.availableSpaceBytes < *selected;
}

bool AddTorrentConfirmationSheet::canAdd(
    const TorrentImportDraft& draft, const QDateTime& validationDate, bool isSubmitting)
{
    // The date is handed in and not read from the clock, so the button and the schedule warning
    // can be judged at the same moment.
    return !isSubmitting && draft.isReadyToAddAt(validationDate);
}

int AddTorrentConfirmationSheet::preferredContentHeight(
    const TorrentImportDraft& draft, const QDateTime& validationDate)
{
    // The three heights follow what the start section shows: no pickers, the pickers alone, or the
    // pickers with the red warning below them.
    if (draft.startMode != TorrentImportStartMode::ScheduleDownload)
        return heightForStart;
    // A start exactly at the validation date counts as past. refreshValidation() makes the same
    // comparison for the warning; if the two differed, the height would not match what is shown.
    return draft.scheduledStartDate > validationDate ? heightForFutureSchedule : heightForPastSchedule;
}

AddTorrentConfirmationSheet::Statistics AddTorrentConfirmationSheet::statistics(
    const TorrentImportDraft& draft, bool isResolvingFileDetails, bool isResolvingSwarmDetails, const AppLocale& locale)
{
    const QString dash = QStringLiteral("-");
    Statistics texts;
    // The draft's own count wins. Without one, the entries that are not pad files are counted:
    // five entries with two pad files give 3. A list of nothing but pad files leaves the count
    // unknown, shown as a dash and not as 0.
    std::optional<qint64> fileCount = draft.fileCount;
    if (!fileCount && draft.files) {
        const auto shown = std::count_if(draft.files->cbegin(), draft.files->cend(),
            [](const TorrentImportFileEntry& entry) { return !entry.isPadFile; });
        if (shown > 0)
            fileCount = shown;
    }
    // While file details are still being resolved the dash stands even for a known value, and the
    // same holds for the size.
    texts.files = isResolvingFileDetails || !fileCount
        ? dash
        : localizedCount(QStringLiteral("%n File(s)"), *fileCount, locale);
    const auto selected = draft.selectedSize();
    texts.size = isResolvingFileDetails || !selected ? dash : formatByteCount(*selected);
    texts.freeSpace = !draft.availableSpaceBytes ? dash
                                                 : QString(formatByteCount(*draft.availableSpaceBytes)
                                                     + QLatin1Char(' ') + word(QStringLiteral("Available"), locale));
    // Spelled out as QString: a string-builder result would outlive its parts.
    const auto count = [&](const QString& name, const std::optional<qint64>& value) -> QString {
        // The name stays and just the number gives way, as in "Peers: -". Peers and seeds wait for
        // the swarm, not for the file details.
        return word(name, locale) + QStringLiteral(": ")
            + (isResolvingSwarmDetails || !value ? dash : QString::number(*value));
    };
    texts.peers = count(QStringLiteral("Peers"), draft.peers);
    texts.seeds = count(QStringLiteral("Seeds"), draft.seeds);
    // Takes the title from health(), the source of the dot and the popover too, so the three
    // agree.
    texts.healthLine = word(QStringLiteral("Torrent Health:"), locale) + QLatin1Char(' ')
        + health(draft.healthText, isResolvingSwarmDetails, locale).title;
    return texts;
}

AddTorrentConfirmationSheet::Health AddTorrentConfirmationSheet::health(
    const QString& healthText, bool isResolvingSwarmDetails, const AppLocale& locale)
{
    // Comes before any look at healthText, so a level found earlier is not shown while the swarm
    // is being checked.
    if (isResolvingSwarmDetails)
        return { word(QStringLiteral("Checking"), locale), ColorResource::Gray30,
            word(QStringLiteral("Checking trackers and the swarm for live availability."), locale) };
    struct Level {
        const char* title;
        ColorResource dot;
        const char* help;
    };
    // The English title serves as the key compared with healthText and as the text to translate.
    // The help is read as UTF-8 because one of the entries holds a dash beyond Latin-1.
    static const Level levels[] = {
        { "Good", ColorResource::PaletteSystemGreen,
            "Multiple seeders are online with complete copies of this file. Download should be fast and reliable." },
        { "Fair", ColorResource::PaletteSystemYellow,
            "Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't "
            "complete." },
        { "Poor", ColorResource::PaletteSystemRed,
            "Very few peers and no seeders found. Download is likely to be very slow or stall before completing." },
        { "Dead", ColorResource::Gray40,
            "No peers or seeders found. This torrent appears to be dead. You can still try \u2014 peers may appear "
            "later." },
    };
    // The match is exact, letter case included: "good" would not be found and would end as
    // Unknown.
    for (const Level& level : levels)
        if (healthText == QLatin1String(level.title))
            return { word(QString::fromLatin1(level.title), locale), level.dot,
                word(QString::fromUtf8(level.help), locale) };
    // Reached by any text that names none of the levels.
    return { word(QStringLiteral("Unknown"), locale), ColorResource::Gray40,
        word(QStringLiteral("Could not reach the tracker. Torrent health is unknown. Download will begin once peers "
                            "are found via DHT or other trackers."),
            locale) };
}

// --- the sheet -----------------------------------------------------------------

AddTorrentConfirmationSheet::AddTorrentConfirmationSheet(
    AddTorrentConfirmationWindowModel* model, QWidget* parent, Clock clock)
    : QWidget(parent)
    , model_(model)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , validationDate_(clock_())
    , locale_(AppLanguagePreference::current().locale())
    , validationTimer_(new QTimer(this))
{
    // The timer is only set up here; showEvent() starts it and hideEvent() stops it.
    validationTimer_->setInterval(1000);
    validationTimer_->setTimerType(Qt::PreciseTimer);
    connect(validationTimer_, &QTimer::timeout, this, &AddTorrentConfirmationSheet::validationTick);
    // The widgets must exist before retranslate() writes their fixed texts, and retranslate()
    // comes before refresh(), so that the first texts of the draft use the locale just read.
    // Without a model, refresh() returns at once and the sheet shows the fixed texts alone.
    build();
    if (model_) {
        for (const auto signal : { &AddTorrentConfirmationWindowModel::isSubmittingChanged,
                 &AddTorrentConfirmationWindowModel::isResolvingFileDetailsChanged,
                 &AddTorrentConfirmationWindowModel::isResolvingSwarmDetailsChanged,
                 &AddTorrentConfirmationWindowModel::isShowingStartPickerChanged,
                 &AddTorrentConfirmationWindowModel::isShowingGroupPickerChanged })
            connect(model_, signal, this, &AddTorrentConfirmationSheet::refresh);
        connect(model_, &AddTorrentConfirmationWindowModel::draftChanged, this, &AddTorrentConfirmationSheet::refresh);
    }
    retranslate();
    refresh();
}

AddTorrentConfirmationSheet::~AddTorrentConfirmationSheet()
{
    // The popover's closing reports back to the sheet: let it go while the
    // sheet is still whole, and without a pointer to itself.
    delete std::exchange(healthPopover_, nullptr);
}

void AddTorrentConfirmationSheet::build()
{
    // `width` is the class's constant here; it hides QWidget::width().
    setFixedWidth(width);
    setAutoFillBackground(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    stack->setSpacing(sectionSpacing);
    // The panel may be taller than the sheet; the sheet stays centred in it.
    stack->addStretch(1);
    warningRow_ = new WarningRow(this);
    stack->addWidget(warningRow_);
    stack->addWidget(buildSummaryCard());
    fileSection_ = new AddTorrentFileSection(model_, this);
    stack->addWidget(fileSection_);
    stack->addWidget(buildDownloadSection());
    stack->addWidget(buildStartSection());
    stack->addWidget(buildTagsSection());
    stack->addWidget(buildButtonRow());
    stack->addStretch(1);

    // Qt tells the main Return key from the keypad's Enter, so confirming needs a shortcut for
    // each.
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    auto* confirmKeypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    auto* cancel = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    // The shortcuts work wherever the focus is in the sheet's window.
    for (QShortcut* shortcut : { confirm, confirmKeypad, cancel })
        shortcut->setContext(Qt::WindowShortcut);
    // Goes through the same check as the Add button, so a shortcut cannot confirm what the button
    // would refuse.
    connect(confirm, &QShortcut::activated, this, &AddTorrentConfirmationSheet::confirmIfAllowed);
    connect(confirmKeypad, &QShortcut::activated, this, &AddTorrentConfirmationSheet::confirmIfAllowed);
    connect(cancel, &QShortcut::activated, this, [this] {
        if (model_)
            model_->requestCancel();
    });
}

QWidget* AddTorrentConfirmationSheet::buildSummaryCard()
{
    // The card draws its frame and the rules in one pass, because the divider widgets draw
    // nothing.
    class Card : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            paintShell(painter, QRectF(rect()), 12);
            paintDividers(painter, this);
        }
    };
    auto* card = new Card(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    nameRow->addWidget(new AddTorrentSheetSymbol(
        QStringLiteral("symbol_folder_fill"), QSize(32, 32), QSize(32, 32), asset(ColorResource::PaletteSystemBlue)));
    nameText_ = new AddTorrentSheetText(13, QFont::DemiBold, text());
    nameText_->setStretches(true);
    nameRow->addWidget(nameText_, 1);
    column->addLayout(nameRow);
    QWidget* rule = divider();
    // Must be a direct child of the card, or paintDividers() would not find it.
    rule->setParent(card);
    column->addWidget(rule);

    auto* sizeRow = new QHBoxLayout;
    filesText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60));
    sizeText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60));
    freeSpaceText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60));
    auto* sizeGroup = new QHBoxLayout;
    sizeGroup->setSpacing(8);
    sizeGroup->addWidget(filesText_);
    sizeGroup->addWidget(sizeText_);
    sizeRow->addLayout(sizeGroup);
    // The stretch sends the free space to the right edge and keeps the file count and size
    // together at the left.
    sizeRow->addStretch(1);
    sizeRow->addWidget(freeSpaceText_);
    column->addLayout(sizeRow);
    rule = divider();
    rule->setParent(card);
    column->addWidget(rule);

    auto* swarmRow = new QHBoxLayout;
    swarmRow->setSpacing(12);
    peersText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60));
    seedsText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60));
    swarmRow->addWidget(peersText_);
    swarmRow->addWidget(seedsText_);
    swarmRow->addStretch(1);
    auto* healthGroup = new QHBoxLayout;
    healthGroup->setSpacing(6);
    healthDot_ = new HealthDot;
    healthText_ = new AddTorrentSheetText(11, QFont::Normal, text());
    healthHelpButton_ = new HelpButton;
    // Opens or closes by the flag. A press on the button while the popover is open is caught by
    // the popover, which closes itself and keeps the press from being replayed here.
    connect(healthHelpButton_, &QAbstractButton::clicked, this, [this] { setShowingHealthHelp(!showingHealthHelp_); });
    healthGroup->addWidget(healthDot_);
    healthGroup->addWidget(healthText_);
    healthGroup->addWidget(healthHelpButton_);
    swarmRow->addLayout(healthGroup);
    column->addLayout(swarmRow);
    return card;
}

QWidget* AddTorrentConfirmationSheet::buildDownloadSection()
{
    auto* section = new QWidget(this);
    downloadLabel_ = new AddTorrentSheetText(11, QFont::Normal, text());
    QVBoxLayout* layout = labelledSection(section, downloadLabel_);
    folderField_ = new AddTorrentSheetField(8, stackWidth);
    folderField_->row()->addWidget(new AddTorrentSheetSymbol(
        QStringLiteral("symbol_folder_fill"), QSize(16, 16), QSize(14, 14), asset(ColorResource::PaletteSystemBlue)));
    // Elided in the middle, so that the start of the path and the folder's own name both stay
    // readable.
    pathText_ = new AddTorrentSheetText(11, QFont::Normal, text(), Qt::ElideMiddle);
    pathText_->setStretches(true);
    folderField_->row()->addWidget(pathText_, 1);
    folderField_->row()->addWidget(
        new AddTorrentSheetSymbol(QStringLiteral("symbol_chevron_down"), QSize(12, 12), QSize(12, 12), text()));
    // The click only asks; the path shown changes when refresh() reads a new one from the draft.
    connect(folderField_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->requestChooseDownloadFolder();
    });
    layout->addWidget(folderField_);
    return section;
}

QWidget* AddTorrentConfirmationSheet::buildStartSection()
{
    auto* section = new QWidget(this);
    startLabel_ = new AddTorrentSheetText(11, QFont::Normal, text());
    QVBoxLayout* layout = labelledSection(section, startLabel_);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(12);
    layout->addLayout(fields);

    startField_ = new AddTorrentSheetField(6, stackWidth);
    startTitle_ = new AddTorrentSheetText(11, QFont::Medium, text());
    startTitle_->setStretches(true);
    startField_->row()->addWidget(startTitle_, 1);
    // 9 x 5.25 by aspect ratio: the picture is 24 x 14.
    startChevron_ = new AddTorrentSheetSymbol(QStringLiteral("group_chevron_icon"), QSize(9, 6), QSize(9, 5), text());
    startField_->row()->addWidget(startChevron_);
    connect(startField_, &QAbstractButton::clicked, this, &AddTorrentConfirmationSheet::startFieldClicked);
    // Keeps the field's latest rectangle on the screen, which startFieldClicked() passes on as the
    // place for the picker. It stays empty until the first report.
    startFieldReporter_
        = new WindowFrameReporter(startField_, [this](const QRect& rect) { startFieldScreenRect_ = rect; });
    fields->addWidget(startField_);

    scheduleBlock_ = new QWidget(section);
    auto* block = new QVBoxLayout(scheduleBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    using Components = ScheduledStartPicker::Components;
    // Both pickers work on the one scheduledStartDate of the draft, each changing its own half of
    // it.
    const auto makePicker = [this](Components components) {
        ScheduledStartPicker::Configuration configuration;
        configuration.components = components;
        // Reads the draft at the time of the call and not a copy, so refresh() can hand the same
        // configuration back and still get the current date.
        configuration.selection.get = [this] { return model_ ? model_->draft().scheduledStartDate : QDateTime(); };
        configuration.selection.set = [this, components](const QDateTime& value) {
            if (!model_)
                return;
            model_->updateDraft([&](TorrentImportDraft& draft) {
                // The first argument gives the day and the second the time of day. Picking 12 May
                // for a start on 10 May at 18:30 keeps the 18:30, and picking a time keeps the
                // day.
                draft.scheduledStartDate = components == Components::Date
                    ? mergeScheduledStartDate(value, draft.scheduledStartDate)
                    : mergeScheduledStartDate(draft.scheduledStartDate, value);
            });
        };
        return new ScheduledStartPicker(configuration);
    };
    datePicker_ = makePicker(Components::Date);
    timePicker_ = makePicker(Components::Time);
    pickers->addWidget(new AddTorrentSheetPickerFrame(datePicker_), 1);
    pickers->addWidget(new AddTorrentSheetPickerFrame(timePicker_), 1);
    block->addLayout(pickers);
    // Sits inside scheduleBlock_, so it goes out of sight with the pickers when another start mode
    // is chosen.
    pastScheduleWarning_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::PaletteSystemRed));
    block->addWidget(pastScheduleWarning_);
    fields->addWidget(scheduleBlock_);
    return section;
}

QWidget* AddTorrentConfirmationSheet::buildTagsSection()
{
    auto* section = new QWidget(this);
    tagsLabel_ = new AddTorrentSheetText(11, QFont::Normal, text());
    QVBoxLayout* layout = labelledSection(section, tagsLabel_);
    groupField_ = new AddTorrentSheetField(6, stackWidth);
    tagIcon_ = new TagIcon;
    groupField_->row()->addWidget(tagIcon_);
    tagsText_ = new AddTorrentSheetText(11, QFont::Medium, text());
    tagsText_->setStretches(true);
    groupField_->row()->addWidget(tagsText_, 1);
    groupChevron_ = new AddTorrentSheetSymbol(QStringLiteral("group_chevron_icon"), QSize(9, 6), QSize(9, 5), text());
    groupField_->row()->addWidget(groupChevron_);
    connect(groupField_, &QAbstractButton::clicked, this, &AddTorrentConfirmationSheet::groupFieldClicked);
    // The tags field's counterpart of startFieldReporter_, read by groupFieldClicked().
    groupFieldReporter_
        = new WindowFrameReporter(groupField_, [this](const QRect& rect) { groupFieldScreenRect_ = rect; });
    layout->addWidget(groupField_);
    return section;
}

QWidget* AddTorrentConfirmationSheet::buildButtonRow()
{
    auto* row = new AddTorrentSheetButtonRow(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    cancelButton_ = new AddTorrentSheetButton(false, row);
    addButton_ = new AddTorrentSheetButton(true, row);
    layout->addWidget(cancelButton_);
    layout->addWidget(addButton_);
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->requestCancel();
    });
    // The check is made again at the click, since the button's enabled state dates from the last
    // refresh or tick.
    connect(addButton_, &QAbstractButton::clicked, this, &AddTorrentConfirmationSheet::confirmIfAllowed);
    return row;
}

QSize AddTorrentConfirmationSheet::sizeHint() const
{
    // The width is fixed by the constant and the height comes from the layout. The height the
    // sheet asks its owner for is a separate value, given by preferredContentHeight().
    return { width, QWidget::sizeHint().height() };
}

bool AddTorrentConfirmationSheet::canAdd() const
{
    // Uses the stored validationDate_, which trails the clock by about a second while the sheet is
    // shown. Without a model nothing can be added.
    return model_ && canAdd(model_->draft(), validationDate_, model_->isSubmitting());
}

int AddTorrentConfirmationSheet::preferredContentHeight() const
{
    return model_ ? preferredContentHeight(model_->draft(), validationDate_) : heightForStart;
}

bool AddTorrentConfirmationSheet::showsInsufficientSpaceWarning() const
{
    return model_ && showsInsufficientSpaceWarning(model_->draft());
}

FileSelectionState AddTorrentConfirmationSheet::fileSelectionState() const
{
    // The vx:: is needed: inside the class, the member of the same name hides the free function.
    return model_ ? vx::fileSelectionState(model_->draft().files) : FileSelectionState::None;
}

void AddTorrentConfirmationSheet::toggleAllFiles()
{
    if (model_)
        vx::toggleAllFiles(*model_);
}

void AddTorrentConfirmationSheet::toggleFileSelection(qsizetype position)
{
    if (model_)
        vx::toggleFileSelection(*model_, position);
}

QWidget* AddTorrentConfirmationSheet::healthPopover() const
{
    // Null until the help has been opened for the first time.
    return healthPopover_;
}

QWidget* AddTorrentConfirmationSheet::warningRow() const
{
    return warningRow_;
}

QAbstractButton* AddTorrentConfirmationSheet::addButton() const
{
    return addButton_;
}

QAbstractButton* AddTorrentConfirmationSheet::cancelButton() const
{
    return cancelButton_;
}

QAbstractButton* AddTorrentConfirmationSheet::folderField() const
{
    return folderField_;
}

QAbstractButton* AddTorrentConfirmationSheet::startField() const
{
    return startField_;
}

QAbstractButton* AddTorrentConfirmationSheet::groupField() const
{
    return groupField_;
}

QAbstractButton* AddTorrentConfirmationSheet::healthHelpButton() const
{
    return healthHelpButton_;
}

QWidget* AddTorrentConfirmationSheet::pastScheduleWarning() const
{
    return pastScheduleWarning_;
}

AddTorrentConfirmationSheet::Statistics AddTorrentConfirmationSheet::shownStatistics() const
{
    // Filled by position, so the order must stay that of the fields in Statistics. The texts are
    // read back from the widgets and show what the last refresh() wrote.
    return { filesText_->text(), sizeText_->text(), freeSpaceText_->text(), peersText_->text(), seedsText_->text(),
        healthText_->text() };
}

void AddTorrentConfirmationSheet::setShowingHealthHelp(bool showing)
{
    // Also ends the round trip of closing: hide() below leads to the popover's hideEvent(), which
    // calls back here with false.
    if (showingHealthHelp_ == showing)
        return;
    // Set before the popover is shown or hidden, so the call back from hideEvent() finds it
    // already changed.
    showingHealthHelp_ = showing;
    if (showing) {
        // Created at the first opening and kept for the later ones; the destructor deletes it.
        if (!healthPopover_)
            healthPopover_ = new HealthPopover(this);
        const Health level = model_ ? health(model_->draft().healthText, model_->isResolvingSwarmDetails(), locale_)
                                    : health(QString(), false, locale_);
        // Filled before it is placed and shown, so it opens at the size of its new text.
        healthPopover_->setContent(level.title, level.helpText);
        // The point 4 below the middle of the button's lower edge. With that point at x 500 and
        // the popover 260 wide, its left side goes to 500 - 130 = 370.
        const QPoint below
            = healthHelpButton_->mapToGlobal(QPoint(healthHelpButton_->width() / 2, healthHelpButton_->height() + 4));
        healthPopover_->move(below.x() - healthPopover_->width() / 2, below.y());
        healthPopover_->show();
    } else if (healthPopover_ && healthPopover_->isVisible()) {
        healthPopover_->hide();
    }
}

void AddTorrentConfirmationSheet::confirmIfAllowed()
{
    if (model_ && canAdd())
        model_->requestConfirm();
}

void AddTorrentConfirmationSheet::startFieldClicked()
{
    if (!model_)
        return;
    // The model holds whether the picker is open, so the same click opens and closes it. The
    // chevron follows through the model's signal and refresh().
    if (model_->isShowingStartPicker())
        model_->requestHideStartPicker();
    else if (!startFieldScreenRect_.isEmpty())
        model_->requestShowStartPicker(startFieldScreenRect_);
}

void AddTorrentConfirmationSheet::groupFieldClicked()
{
    if (!model_)
        return;
    // Works as startFieldClicked() does: a click before the field's rectangle is known does
    // nothing, as there would be no place to open the picker at.
    if (model_->isShowingGroupPicker())
        model_->requestHideGroupPicker();
    else if (!groupFieldScreenRect_.isEmpty())
        model_->requestShowGroupPicker(groupFieldScreenRect_);
}

void AddTorrentConfirmationSheet::retranslate()
{
    // Read first, because the texts below and the later calls from refresh() use it. Texts that
    // depend on the draft are left to refresh(), so a change of language needs both.
    locale_ = AppLanguagePreference::current().locale();
    downloadLabel_->setText(word(QStringLiteral("Download to"), locale_));
    startLabel_->setText(word(QStringLiteral("Start"), locale_));
    tagsLabel_->setText(word(QStringLiteral("Tags"), locale_));
    cancelButton_->setText(word(QStringLiteral("Cancel"), locale_));
    addButton_->setText(word(QStringLiteral("Add"), locale_));
    warningRow_->setText(
        word(QStringLiteral("Insufficient disk space. Please change the path or free up space."), locale_));
    pastScheduleWarning_->setText(word(QStringLiteral("Please choose a future time."), locale_));
    for (auto [picker, label] :
        { std::pair { datePicker_, "Scheduled start date" }, std::pair { timePicker_, "Scheduled start time" } }) {
        // Starts from the picker's present configuration, so its components and its access to the
        // draft stay as makePicker() set them.
        ScheduledStartPicker::Configuration configuration = picker->configuration();
        configuration.locale = locale_;
        configuration.accessibilityLabel = word(QString::fromLatin1(label), locale_);
        picker->refresh(configuration);
    }
}

void AddTorrentConfirmationSheet::refresh()
{
    if (!model_)
        return;
    const TorrentImportDraft& draft = model_->draft();
    const bool resolvingFiles = model_->isResolvingFileDetails();
    const bool resolvingSwarm = model_->isResolvingSwarmDetails();

    // Hiding the row also takes its height and spacing out of the layout.
    warningRow_->setVisible(showsInsufficientSpaceWarning(draft));
    nameText_->setText(draft.displayName);
    const Statistics texts = statistics(draft, resolvingFiles, resolvingSwarm, locale_);
    filesText_->setText(texts.files);
    sizeText_->setText(texts.size);
    freeSpaceText_->setText(texts.freeSpace);
    peersText_->setText(texts.peers);
    seedsText_->setText(texts.seeds);
    healthText_->setText(texts.healthLine);
    // Worked out a second time, since Statistics carries the title alone and the dot and the
    // popover need the colour and the help.
    const Health level = health(draft.healthText, resolvingSwarm, locale_);
    healthDotColor_ = level.dotColor;
    healthDot_->setColor(level.dotColor);
    // An open popover follows the level as the swarm is checked. A closed one is left alone,
    // because it gets its content when it opens.
    if (healthPopover_ && healthPopover_->isVisible())
        healthPopover_->setContent(level.title, level.helpText);

    pathText_->setText(AddTorrentSheetParts::abbreviatedPath(draft.downloadPath));
    startTitle_->setText(AddTorrentSheetParts::startModeTitle(draft.startMode, locale_));
    // The chevron points down while its popup is closed.
    startChevron_->setRotation(model_->isShowingStartPicker() ? 0 : 180);
    groupChevron_->setRotation(model_->isShowingGroupPicker() ? 0 : 180);
    const bool scheduled = draft.startMode == TorrentImportStartMode::ScheduleDownload;
    // True when the block's state differs from the wanted one: hidden though scheduled, or shown
    // though not. isHidden() is asked because isVisible() is false for every child while the sheet
    // itself is not shown.
    if (scheduleBlock_->isHidden() == scheduled)
        scheduleBlock_->setVisible(scheduled);
    if (scheduled) {
        // Handing back the same configuration makes the picker look at the draft again; its getter
        // then gives the new date.
        datePicker_->refresh(datePicker_->configuration());
        timePicker_->refresh(timePicker_->configuration());
    }
    tagIcon_->setLabels(draft.finderLabels);
    tagsText_->setText(draft.finderLabelsSummary());
    addButton_->setBusy(model_->isSubmitting());
    // Comes last, after the texts and the schedule block, as it may report a new height to the
    // owner.
    refreshValidation();
}

// The part that depends on the time as well as on the draft. refresh() ends with it and
// validationTick() calls it alone, so a tick does not rewrite the texts.
void AddTorrentConfirmationSheet::refreshValidation()
{
    const bool allowed = canAdd();
    addButton_->setFilled(allowed);
    // Leaves an unchanged button alone, so a tick each second does not set its state again.
    if (addButton_->isEnabled() != allowed)
        addButton_->setEnabled(allowed);
    // Negated instead of written as "earlier", so that an equal time counts as past, just as in
    // preferredContentHeight().
    const bool pastSchedule = model_ && model_->draft().startMode == TorrentImportStartMode::ScheduleDownload
        && !(model_->draft().scheduledStartDate > validationDate_);
    // The same test as for the schedule block: it acts only when the state has to change, and also
    // works before the sheet is shown.
    if (pastScheduleWarning_->isHidden() == pastSchedule)
        pastScheduleWarning_->setVisible(pastSchedule);
    reportPreferredHeightIfChanged();
}

void AddTorrentConfirmationSheet::reportPreferredHeightIfChanged()
{
    // Before the first show the validation date may be old, so no height is reported until
    // showEvent() has renewed it.
    if (!shownOnce_)
        return;
    const int height = preferredContentHeight();
    if (reportedHeight_ == height)
        return;
    // Stored before the callback runs, so a callback that leads back here with the same height
    // ends at the check above.
    reportedHeight_ = height;
    if (onPreferredContentHeightChange)
        onPreferredContentHeightChange(height);
}

void AddTorrentConfirmationSheet::validationTick()
{
    // For a start at 18:30:00, a tick just before it leaves the schedule valid; the next one turns
    // on the red warning, judges the Add button anew and reports the taller height, with no change
    // of the draft.
    validationDate_ = clock_();
    refreshValidation();
}

void AddTorrentConfirmationSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        // Must be set before refreshValidation(), or the first height would be held back by
        // reportPreferredHeightIfChanged().
        shownOnce_ = true;
        validationDate_ = clock_();
        refreshValidation();
    }
    // Runs on every show. When the sheet is shown again, the date from before the hiding stays in
    // use until the first tick, a second later.
    validationTimer_->start();
}

void AddTorrentConfirmationSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden sheet does no checks, and validationDate_ stays at its last value.
    validationTimer_->stop();
}

void AddTorrentConfirmationSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // In this order, because refresh() builds its texts with the locale that retranslate() has
        // just read.
        retranslate();
        refresh();
    }
}

} // namespace vx

/*
 * Runs the dialog that takes torrent files or magnet links, and hands the outcome to its owner
 * through callbacks instead of importing anything itself. The mode decides which content exists:
 * the drop zone is kept and hidden, while the magnet box is built on entering magnet mode and
 * deleted on leaving it. The magnet text lives in magnetLink_, which outlasts the box, and
 * refresh() derives the button state, the red outline, the placeholder and the message from it.
 * Changes therefore follow one order: store the mode or text, update the widgets, call refresh(),
 * then emit the signal. Cancelling only notifies the owner, who is the one to dismiss the sheet.
 */
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"

#include "Features/Torrents/Import/ImportLimitAlertTexts.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/AddTorrent/MagnetLinkTextEditor.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/DropActions.h"
#include "Shared/UI/Indicators/InsufficientDiskSpaceBanner.h"
#include "Shared/UI/Painting/SoftShadow.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/FileDialogAnswer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vx {

namespace {

    using namespace AddTorrentSheetParts;

    constexpr int padding = 20;
    constexpr int spacing = 20;
    constexpr int torrentContentAreaHeight = 140;
    constexpr int magnetContentAreaHeight = 168;
    // Counts the hint row together with the 1 px rule under it.
    constexpr int magnetInputHintHeight = 28;
    constexpr int magnetInputHorizontalInset = 8;
    constexpr int magnetInputVerticalInset = 8;
    constexpr qreal cornerRadius = 6;

    const QString magnetPlaceholder = QStringLiteral("magnet:?xt=urn:btih:");

    AppLocale sheetLocale()
    {
        // Asked again at each use and not stored, so a change of language takes effect with the
        // next retranslate().
        return AppLanguagePreference::current().locale();
    }

    void setTextColor(QWidget* widget, const QColor& color)
    {
        QPalette palette = widget->palette();
        // Both roles are set so the colour holds whichever of them the widget draws its text with.
        // The rest of the palette stays as it was.
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }

    QLabel* plainLabel(int pixelSize, QFont::Weight weight, QWidget* parent)
    {
        auto* label = new QLabel(parent);
        // QLabel guesses between plain and rich text by default; fixing the format shows any
        // string as it is written.
        label->setTextFormat(Qt::PlainText);
        label->setFont(AddTorrentSheetParts::font(pixelSize, weight));
        return label;
    }

} // namespace

// --- pieces ------------------------------------------------------------------

// One segment: the selected one filled with "Primary-400".
class AddTorrentSheet::SegmentButton : public QAbstractButton {
public:
    explicit SegmentButton(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        // Reached with the Tab key only; a mouse click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(20);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(AddTorrentSheetParts::font(12, QFont::Medium));
        // The label's width plus 12 on either side.
        return { metrics.horizontalAdvance(text()) + 24, 20 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(shape, assetColor(ColorResource::Primary400));
        }
        painter.setFont(AddTorrentSheetParts::font(12, QFont::Medium));
        painter.setPen(isChecked() ? assetColor(ColorResource::White100) : addTorrentTextColor());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        // The segments paint themselves completely, so the keyboard focus has to be drawn here as
        // well.
        if (hasFocus()) {
            painter.setPen(QPen(assetColor(ColorResource::Primary400), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
    }
};

// The track behind the segments.
class AddTorrentSheet::SegmentedControl : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The segments have radius 5 and lie 2 px inside the track, so 7 keeps both curves
        // concentric.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(shape, assetColor(ColorResource::Gray10));
        painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
        painter.drawPath(shape);
    }
};

// Torrent mode's content: a rounded zone with the drop badge. A click anywhere
// on it opens the chooser; any drag is admitted and handed on as it is.
class AddTorrentSheet::DropZone : public QWidget {
public:
    explicit DropZone(AddTorrentSheet* sheet)
        : QWidget(sheet)
        , sheet_(sheet)
    {
        setAcceptDrops(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        auto* badge = new TorrentDropBadge(40, this);
        // Clicks on the badge fall through to the zone, which handles them in mouseReleaseEvent.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(badge, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.fillPath(shape, assetColor(ColorResource::Background));
        // Read from the sheet at paint time; setDropTargeted() asks for the repaint when the
        // answer changes.
        painter.setPen(
            QPen(assetColor(sheet_->isDropTargeted() ? ColorResource::Primary400 : ColorResource::Gray20), 1));
        painter.drawPath(shape);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only inside the zone, so a press can be abandoned by moving off
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            sheet_->presentTorrentFileImporter();
    }
    // Taken as a copy, never a move: the dropped file is read where it lies.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Highlighted only when the drag was accepted, so the outline does not promise a drop that
        // would be refused.
        if (acceptDropAsCopy(event))
            sheet_->setDropTargeted(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptDropAsCopy(event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { sheet_->setDropTargeted(false); }
    void dropEvent(QDropEvent* event) override
    {
        // No leave event follows a drop, so the highlight is cleared here, before any of the
        // returns below.
        sheet_->setDropTargeted(false);
        if (!acceptDropAsCopy(event))
            return;
        // If the owner does not take the data, the acceptance made above is withdrawn and the drag
        // source learns that nothing was dropped.
        if (!event->mimeData() || !sheet_->dropProviders(*event->mimeData()))
            event->ignore();
    }

private:
    // Kept apart from the parent, because build() moves the zone under the content area while its
    // events still go to the sheet.
    AddTorrentSheet* sheet_;
};

// Magnet mode's content: the hint row, a rule and the editor with its
// placeholder, in a rounded box outlined red while nothing in the text is a link.
class AddTorrentSheet::MagnetBox : public QWidget {
public:
    explicit MagnetBox(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        // Inside the 1 px outline.
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);

        hintRow_ = new HintRow(this);
        column->addWidget(hintRow_);
        auto* rule = new QWidget(this);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        rule_ = rule;
        column->addWidget(rule);

        // The editor fills this area through a layout, while the placeholder is a free sibling
        // lying over it. That is why the placeholder is sized, moved and raised by hand.
        auto* editorArea = new QWidget(this);
        auto* editorLayout = new QVBoxLayout(editorArea);
        editorLayout->setContentsMargins(0, 0, 0, 0);
        editor_ = new MagnetLinkTextEditor(editorArea);
        editor_->setInsets(magnetInputHorizontalInset, magnetInputVerticalInset);
        editorLayout->addWidget(editor_);
        placeholder_ = plainLabel(11, QFont::Medium, editorArea);
        placeholder_->setText(magnetPlaceholder);
        // A click on the placeholder has to reach the editor underneath.
        placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The same insets as the editor's, so the placeholder stands where typed text begins.
        placeholder_->move(magnetInputHorizontalInset, magnetInputVerticalInset);
        placeholder_->adjustSize();
        placeholder_->raise();
        // Takes the remaining height: of 168, the outline uses 2, the hint row 27 and the rule 1,
        // which leaves 138.
        column->addWidget(editorArea, 1);
        applyColors();
    }

    MagnetLinkTextEditor* editor() const { return editor_; }
    QLabel* placeholder() const { return placeholder_; }
    void setHintText(const QString& text) { hintRow_->setText(text); }
    QString hintText() const { return hintRow_->text(); }
    void setInvalid(bool invalid)
    {
        if (invalid_ == invalid)
            return;
        invalid_ = invalid;
        update();
    }
    bool isInvalid() const { return invalid_; }
    // Writes the palettes of the rule and the placeholder, not the box's own. The box's
    // changeEvent calls this on a palette change, and writing its own palette here would set that
    // off again.
    void applyColors()
    {
        QPalette palette = rule_->palette();
        palette.setColor(QPalette::Window, assetColor(ColorResource::Gray20));
        rule_->setPalette(palette);
        setTextColor(placeholder_, assetColor(ColorResource::Gray40));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.fillPath(shape, assetColor(ColorResource::Background));
        painter.setPen(QPen(assetColor(invalid_ ? ColorResource::PaletteSystemRed : ColorResource::Gray20), 1));
        painter.drawPath(shape);
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyColors();
    }

private:
    // "Gray-10" with the box's top corners; a light bulb and the text, centred.
    class HintRow : public QWidget {
    public:
        explicit HintRow(QWidget* parent)
            : QWidget(parent)
        {
            // One less than the constant, since the rule below supplies the last pixel: 27 + 1 =
            // 28.
            setFixedHeight(magnetInputHintHeight - 1);
        }
        void setText(const QString& text)
        {
            if (text_ == text)
                return;
            text_ = text;
            // The text is painted by hand, so assistive tools can learn it only through the
            // accessible name.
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
            const QRectF area(rect());
            // The box has radius 6 and this row lies 1 px inside it, so 5 follows the same curve.
            const qreal r = cornerRadius - 1;
            // Runs from the bottom left up and around to the bottom right. Only the two top
            // corners are curved; the bottom stays square against the rule.
            shape.moveTo(area.bottomLeft());
            shape.lineTo(area.left(), area.top() + r);
            shape.quadTo(area.topLeft(), QPointF(area.left() + r, area.top()));
            shape.lineTo(area.right() - r, area.top());
            shape.quadTo(area.topRight(), QPointF(area.right(), area.top() + r));
            shape.lineTo(area.bottomRight());
            shape.closeSubpath();
            painter.fillPath(shape, assetColor(ColorResource::Gray10));

            const QColor tint = assetColor(ColorResource::Gray60);
            const QFont textFont = AddTorrentSheetParts::font(11, QFont::Normal);
            const QFontMetrics metrics(textFont);
            // Takes off the symbol (16), the gap (4) and another 16 that the centring splits into
            // at least 8 on each side.
            const int available = std::max(0, width() - 16 - 4 - 16);
            const QString shown = metrics.elidedText(text_, Qt::ElideRight, available);
            const int contentWidth = 16 + 4 + metrics.horizontalAdvance(shown);
            // With a width of 300 and a text of 200, the content is 220 wide and starts at 40, so
            // the text starts at 60.
            const int left = std::max(0, (width() - contentWidth) / 2);
            paintSymbol(painter, QRectF(left, (height() - 16) / 2.0, 16, 16), QStringLiteral("symbol_lightbulb"),
                QSize(12, 12), tint, devicePixelRatioF());
            painter.setFont(textFont);
            painter.setPen(tint);
            painter.drawText(QRect(left + 20, 0, width() - left - 20, height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }

    private:
        QString text_;
    };

    HintRow* hintRow_;
    QWidget* rule_;
    MagnetLinkTextEditor* editor_;
    QLabel* placeholder_;
    bool invalid_ = false;
};

// "Cancel" and the primary button: the label is the look.
class AddTorrentSheet::ActionButton : public QAbstractButton {
public:
    ActionButton(bool primary, QWidget* parent)
        : QAbstractButton(parent)
        , primary_(primary)
    {
        setFocusPolicy(Qt::NoFocus);
        // A fixed policy makes sizeHint() the actual size, so the button follows its label when
        // the language changes.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(AddTorrentSheetParts::font(13, QFont::Medium));
        // Twelve on either side of the label, but at least 68: a label of 30 gives 54 and is
        // raised to 68, one of 60 gives 84.
        return { std::max(68, metrics.horizontalAdvance(text()) + 24), metrics.height() + 8 };
    }
    void paintFill(QPainter& painter) const
    {
        QPainterPath shape;
        // Uses geometry(), which is in the parent's coordinates, because the painter passed in
        // belongs to the row and not to this button.
        shape.addRoundedRect(QRectF(geometry()), 8, 8);
        QColor fill;
        if (primary_) {
            fill = assetColor(isEnabled() ? ColorResource::Primary400 : ColorResource::Gray30);
        } else {
            fill = assetColor(ColorResource::Background);
            fill.setAlphaF(fill.alphaF() * 0.96);
        }
        painter.fillPath(shape, fill);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        // The fill lives on the row behind.
        if (event->type() == QEvent::EnabledChange && parentWidget())
            parentWidget()->update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(AddTorrentSheetParts::font(13, QFont::Medium));
        // BrightText: "White-100", faded on a disabled button in the dark appearance.
        painter.setPen(primary_ ? palette().color(QPalette::BrightText) : addTorrentTextColor());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    bool primary_;
};

// The buttons' shadows and fills: "Primary-700" at 0.08, radius 10, 4 down.
class AddTorrentSheet::ButtonRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shadow = assetColor(ColorResource::Primary700);
        shadow.setAlphaF(0.08);
        // Direct children only, since their geometry() is in the coordinates this row paints in.
        const auto buttons = findChildren<ActionButton*>(Qt::FindDirectChildrenOnly);
        for (ActionButton* button : buttons)
            drawSoftShadow(painter, QRectF(button->geometry()), 8, shadow, 10, QPointF(0, 4));
        // A second pass, so that no button's shadow ends up on top of a neighbour's fill.
        for (ActionButton* button : buttons)
            button->paintFill(painter);
    }
};

// --- the sheet -----------------------------------------------------------------

QString AddTorrentSheet::toString(Mode mode)
{
    return mode == Mode::Torrent ? QStringLiteral("torrent") : QStringLiteral("magnet");
}

AddTorrentSheet::AddTorrentSheet(Callbacks callbacks, QWidget* parent)
    : QDialog(parent)
    , callbacks_(std::move(callbacks))
{
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    // The default chooser, which setTorrentFileImporter() can replace. It uses the parent it is
    // handed and captures nothing of the sheet.
    importer_ = [](QWidget* parent, std::function<void(const TorrentFileImporterResult&)> completion) {
        auto* dialog = new QFileDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (const QStringList filters = torrentFileMimeTypeFilters(); !filters.isEmpty())
            dialog->setMimeTypeFilters(filters);
        // Reported once: the choice, or nothing when the dialog ends without one.
        openFileDialog(dialog, [completion = std::move(completion)](const FileDialogAnswer& answer) {
            // This chooser reports no error of its own. A dismissed dialog arrives as an empty
            // list, which the result handler ignores.
            completion({ answer.value_or(QList<QUrl>()), std::nullopt });
        });
    };
    // Has to come first, as the three calls after it work on the widgets it creates.
    build();
    retranslate();
    showContentForMode();
    refresh();
}

AddTorrentSheet::~AddTorrentSheet()
{
    // Before the base classes go: the box's teardown would otherwise reach
    // this sheet's filter and slots half destroyed.
    deleteMagnetBox();
}

void AddTorrentSheet::deleteMagnetBox()
{
    MagnetBox* box = magnetBox_.data();
    if (!box)
        return;
    // Cleared before the teardown starts, so that a refresh() or an event arriving meanwhile finds
    // no box and leaves it alone.
    magnetBox_ = nullptr;
    box->removeEventFilter(this);
    // Cuts the editor's signals to this sheet, so that its destruction cannot report an edit and
    // overwrite magnetLink_.
    if (magnetEditor_)
        magnetEditor_->disconnect(this);
    magnetEditor_ = nullptr;
    contentArea_->layout()->removeWidget(box);
    // Deleted on the spot together with the editor inside it, so this must not be called from
    // within one of the editor's own signals.
    delete box;
}

QStringList AddTorrentSheet::torrentFileMimeTypeFilters()
{
    // Matches by extension alone, so no file of that name has to exist.
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.torrent"), QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, which would be useless as a filter. The empty
    // list makes the caller leave the dialog unfiltered.
    if (!type.isValid() || type.isDefault())
        return {};
    return { type.name() };
}

void AddTorrentSheet::build()
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    // Together with the stretch added at the end, this centres the content vertically in the fixed
    // height.
    stack->addStretch(1);

    segments_ = new SegmentedControl(this);
    segments_->setFixedHeight(24);
    auto* segmentRow = new QHBoxLayout(segments_);
    // The track is 24 high, and 2 above and below leave exactly the 20 of a segment.
    segmentRow->setContentsMargins(2, 2, 2, 2);
    segmentRow->setSpacing(2);
    torrentSegment_ = new SegmentButton(segments_);
    magnetSegment_ = new SegmentButton(segments_);
    segmentRow->addWidget(torrentSegment_);
    segmentRow->addWidget(magnetSegment_);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(torrentSegment_);
    group->addButton(magnetSegment_);
    torrentSegment_->setChecked(true);
    // Listens to clicked and not toggled: showContentForMode() checks a segment from code, and
    // that must not lead back into setMode().
    connect(torrentSegment_, &QAbstractButton::clicked, this, [this] { setMode(Mode::Torrent); });
    connect(magnetSegment_, &QAbstractButton::clicked, this, [this] { setMode(Mode::Magnet); });
    stack->addWidget(segments_);

    hint_ = plainLabel(11, QFont::Normal, this);
    hint_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hint_->setWordWrap(true);
    stack->addWidget(hint_);

    contentArea_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(contentArea_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    dropZone_ = new DropZone(this);
    // The constructor needed the sheet itself; the zone's place in the widget tree is the content
    // area.
    dropZone_->setParent(contentArea_);
    contentLayout->addWidget(dropZone_);
    stack->addWidget(contentArea_);

    auto* row = new ButtonRow(this);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addStretch(1);
    cancelButton_ = new ActionButton(false, row);
    primaryButton_ = new ActionButton(true, row);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(primaryButton_);
    connect(cancelButton_, &QAbstractButton::clicked, this, &AddTorrentSheet::cancel);
    connect(primaryButton_, &QAbstractButton::clicked, this, &AddTorrentSheet::performPrimaryAction);
    stack->addWidget(row);
    stack->addStretch(1);

    // Below the magnet box, outside the layout: it hangs into the spacing.
    magnetMessage_ = plainLabel(11, QFont::Normal, this);
    magnetMessage_->hide();

    // A shortcut fires whatever state the button is in, so the condition is checked again here.
    const auto primaryIfEnabled = [this] {
        if (isPrimaryActionEnabled())
            performPrimaryAction();
    };
    // Return and the keypad's Enter are different keys to Qt, so each gets its own shortcut.
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(keys, this);
        // Works wherever the focus is in the window, including the magnet editor.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, primaryIfEnabled);
    }
    auto* cancelShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    cancelShortcut->setContext(Qt::WindowShortcut);
    connect(cancelShortcut, &QShortcut::activated, this, &AddTorrentSheet::cancel);

    ToastHost::install(this);
}

void AddTorrentSheet::setMode(Mode mode)
{
    if (mode_ == mode) {
        // A click on the segment already selected leaves it selected.
        (mode == Mode::Torrent ? torrentSegment_ : magnetSegment_)->setChecked(true);
        return;
    }
    // Stored first, because the calls below read it. The signal comes last, so a listener finds
    // the content, buttons and focus already switched.
    mode_ = mode;
    showContentForMode();
    refresh();
    applyFocusForMode();
    Q_EMIT modeChanged(mode);
}

void AddTorrentSheet::setMagnetLink(const QString& text)
{
    if (magnetLink_ == text)
        return;
    // Stored before the editor gets the text: should the editor report the same text back, the
    // handler in showContentForMode() finds it equal and stops. In torrent mode there is no
    // editor, and the text waits for the next magnet box.
    magnetLink_ = text;
    if (magnetEditor_)
        magnetEditor_->setText(text);
    refresh();
    Q_EMIT magnetLinkChanged(text);
}

void AddTorrentSheet::setTorrentFileImporter(TorrentFileImporter importer)
{
    importer_ = std::move(importer);
}

void AddTorrentSheet::showContentForMode()
{
    (mode_ == Mode::Torrent ? torrentSegment_ : magnetSegment_)->setChecked(true);
    auto* layout = static_cast<QVBoxLayout*>(contentArea_->layout());
    if (mode_ == Mode::Torrent) {
        // Deletes the widgets but not the text, which stays in magnetLink_ and fills the next box.
        deleteMagnetBox();
        dropZone_->show();
        contentArea_->setFixedHeight(torrentContentAreaHeight);
        setFixedSize(width, torrentModeHeight);
    } else {
        dropZone_->hide();
        // The zone can be hidden while a drag is over it, so the highlight is cleared here and not
        // left to a leave event.
        setDropTargeted(false);
        // A new editor each time magnet mode shows, with the owner's text.
        if (!magnetBox_) {
            magnetBox_ = new MagnetBox(contentArea_);
            magnetBox_->installEventFilter(this);
            magnetEditor_ = magnetBox_->editor();
            // Filled before the signal is connected, so loading the stored text does not count as
            // an edit.
            magnetEditor_->setText(magnetLink_);
            connect(magnetEditor_, &MagnetLinkTextEditor::textEdited, this, [this](const QString& text) {
                if (magnetLink_ == text)
                    return;
                // Does not go through setMagnetLink(), which would write the text back into the
                // editor the user is typing in.
                magnetLink_ = text;
                refresh();
                Q_EMIT magnetLinkChanged(text);
            });
            layout->addWidget(magnetBox_);
            magnetBox_->show();
        }
        contentArea_->setFixedHeight(magnetContentAreaHeight);
        setFixedSize(width, magnetModeHeight);
    }
    // The hint and the primary button's label depend on the mode, and a new magnet box has no hint
    // text yet.
    retranslate();
}

void AddTorrentSheet::applyFocusForMode()
{
    // The editor carries a focus request out on the next turn, once it is on screen.
    if (mode_ == Mode::Magnet && magnetEditor_) {
        magnetEditor_->setFocused(true);
    } else if (magnetEditor_) {
        magnetEditor_->setFocused(false);
    }
}

void AddTorrentSheet::retranslate()
{
    const AppLocale locale = sheetLocale();
    torrentSegment_->setText(localizedText(QStringLiteral("Torrent"), locale));
    magnetSegment_->setText(localizedText(QStringLiteral("Magnet"), locale));
    hint_->setText(mode_ == Mode::Torrent
            ? localizedFormat(
                QStringLiteral("Drag a .torrent file to %@ to start downloading"), { AppBrand::displayName() }, locale)
            : localizedText(QStringLiteral("Paste/drag a magnet link or a hash to start downloading."), locale));
    if (magnetBox_)
        magnetBox_->setHintText(localizedText(QStringLiteral("Enter multiple links, one per line."), locale));
    cancelButton_->setText(localizedText(QStringLiteral("Cancel"), locale));
    primaryButton_->setText(
        localizedText(mode_ == Mode::Torrent ? QStringLiteral("Browse") : QStringLiteral("Add"), locale));
    setTextColor(hint_, assetColor(ColorResource::Gray50));
    // The message under the box is localized as well and coloured by hand, so it is rebuilt along
    // with the labels.
    refresh();
}

MagnetLinkExtraction AddTorrentSheet::extraction() const
{
    // Parsed anew at each call and not cached, so the result fits the current text without any
    // invalidation.
    return extractMagnetLinks(magnetLink_, batchLimit);
}

bool AddTorrentSheet::isMagnetInputInvalid() const
{
    // Blank text is not an error, and one recognised link is enough: the box turns red only when
    // something was typed and none of it is a link.
    return mode_ == Mode::Magnet && !magnetLink_.trimmed().isEmpty() && extraction().links.isEmpty();
}

std::optional<QString> AddTorrentSheet::magnetInputMessage() const
{
    if (mode_ != Mode::Magnet || magnetLink_.trimmed().isEmpty())
        return std::nullopt;
    const MagnetLinkExtraction found = extraction();
    // Checked before the overflow, so an unusable text gets the error. Too many links give a
    // notice while the primary button stays enabled.
    if (found.links.isEmpty())
        return localizedText(QStringLiteral("Invalid magnet link or hash"), sheetLocale());
    if (found.overflowCount > 0)
        return importLimitAlertMessage(sheetLocale());
    return std::nullopt;
}

bool AddTorrentSheet::isPrimaryActionEnabled() const
{
    // In torrent mode the button opens the file chooser, which needs no input.
    return mode_ == Mode::Torrent || !extraction().links.isEmpty();
}

void AddTorrentSheet::refresh()
{
    if (!primaryButton_)
        return;
    const bool enabled = isPrimaryActionEnabled();
    if (primaryButton_->isEnabled() != enabled)
        primaryButton_->setEnabled(enabled);
    const bool invalid = isMagnetInputInvalid();
    if (magnetBox_) {
        magnetBox_->setInvalid(invalid);
        // Blank text hides the placeholder too: only an empty editor shows it.
        magnetBox_->placeholder()->setVisible(magnetLink_.isEmpty());
    }
    const std::optional<QString> message = magnetInputMessage();
    if (message) {
        magnetMessage_->setText(*message);
        // Red for unusable text, grey for the notice about the limit.
        setTextColor(magnetMessage_, assetColor(invalid ? ColorResource::PaletteSystemRed : ColorResource::Gray60));
        magnetMessage_->setAccessibleName(*message);
        // Placed after the text is set, since the position depends on the label's height.
        placeMagnetMessage();
    }
    // The label is a child of the sheet and not of the box, so it has to be hidden explicitly when
    // the box is gone.
    magnetMessage_->setVisible(message.has_value() && magnetBox_);
}

void AddTorrentSheet::placeMagnetMessage()
{
    if (!magnetBox_)
        return;
    // Comes before the move, which uses the resulting height.
    magnetMessage_->adjustSize();
    // Its bottom 16 below the box's, 8 in from the box's leading edge.
    const QPoint boxBottomLeft = magnetBox_->mapTo(this, QPoint(0, magnetBox_->height()));
    // With the box's bottom at 300 and a label 14 high, the label runs from 302 to 316, which
    // stays within the 20 px of spacing above the buttons.
    magnetMessage_->move(boxBottomLeft.x() + 8, boxBottomLeft.y() + 16 - magnetMessage_->height());
    magnetMessage_->raise();
}

void AddTorrentSheet::performPrimaryAction()
{
    if (mode_ == Mode::Torrent) {
        presentTorrentFileImporter();
        return;
    }
    const MagnetLinkExtraction found = extraction();
    // Checked here as well, so the method does nothing without links whichever way it was called.
    if (found.links.isEmpty())
        return;
    if (found.overflowCount > 0) {
        // The owner asks first; the continuation keeps the links of this
        // press and its own copy of the callback, so it may run after the
        // text changed or the sheet went.
        if (callbacks_.onBatchLimitExceeded)
            callbacks_.onBatchLimitExceeded([add = callbacks_.onAddMagnet, links = found.links] {
                if (add)
                    add(links);
            });
        // Nothing is added on this path: above the limit, links go out only if the owner runs the
        // continuation.
        return;
    }
    // Called through a local copy, so the function object stays alive even if the owner destroys
    // the sheet during the call.
    if (const auto add = callbacks_.onAddMagnet)
        add(found.links);
}

void AddTorrentSheet::presentTorrentFileImporter()
{
    // One chooser at a time: further clicks are ignored until the first has answered. An empty
    // importer makes this do nothing.
    if (isTorrentFileImporterPresented_ || !importer_)
        return;
    // Set before the call, because an importer may answer at once and the flag would then stay
    // set. A replacement importer must call its completion even when cancelled, or the chooser
    // cannot be opened again.
    isTorrentFileImporterPresented_ = true;
    // The chooser can answer after the sheet is gone, so the pointer is guarded and not a plain
    // this.
    importer_(this, [guard = QPointer(this)](const TorrentFileImporterResult& result) {
        if (!guard)
            return;
        // Cleared before the result is handed on: the owner's callback may open the chooser again
        // or destroy the sheet, and nothing is touched after it.
        guard->isTorrentFileImporterPresented_ = false;
        guard->handleTorrentFileImporterResult(result);
    });
}

void AddTorrentSheet::handleTorrentFileImporterResult(const TorrentFileImporterResult& result)
{
    if (result.error) {
        LogManager::warning(
            QStringLiteral("[AddTorrent][UI] Torrent file importer failed error=") + *result.error, LogCategory::Ui);
        return;
    }
    // The user dismissed the chooser without picking a file; the sheet stays as it is.
    if (result.urls.isEmpty())
        return;
    if (const auto choose = callbacks_.onChooseTorrentFiles)
        choose(result.urls);
}

void AddTorrentSheet::setDropTargeted(bool targeted)
{
    if (isDropTargeted_ == targeted)
        return;
    isDropTargeted_ = targeted;
    dropZone_->update();
}

bool AddTorrentSheet::dropProviders(const QMimeData& data)
{
    const auto drop = callbacks_.onDropTorrentProviders;
    // The result tells the drop zone whether the owner took the data; without a callback the drop
    // is refused.
    return drop ? drop(data) : false;
}

void AddTorrentSheet::cancel()
{
    // Does not close the sheet. The button, Control+Escape and a close from the window system all
    // end up here.
    if (const auto onCancel = callbacks_.onCancel)
        onCancel();
}

QAbstractButton* AddTorrentSheet::modeButton(Mode mode) const
{
    return mode == Mode::Torrent ? torrentSegment_ : magnetSegment_;
}

QAbstractButton* AddTorrentSheet::primaryButton() const
{
    return primaryButton_;
}

QAbstractButton* AddTorrentSheet::cancelButton() const
{
    return cancelButton_;
}

QWidget* AddTorrentSheet::dropZone() const
{
    return dropZone_;
}

QWidget* AddTorrentSheet::magnetBox() const
{
    // Null in torrent mode, since the box exists in magnet mode only.
    return magnetBox_.data();
}

bool AddTorrentSheet::isMagnetPlaceholderShown() const
{
    // Asks isHidden() and not isVisible(), so the answer is right even before the sheet itself is
    // on screen.
    return magnetBox_ && !magnetBox_->placeholder()->isHidden();
}

QString AddTorrentSheet::shownMagnetMessage() const
{
    return magnetMessage_->isHidden() ? QString() : magnetMessage_->text();
}

QString AddTorrentSheet::hintText() const
{
    return hint_->text();
}

void AddTorrentSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyFocusForMode();
    // The layout may not have given the box its final place until now, so the message is placed
    // again.
    placeMagnetMessage();
}

void AddTorrentSheet::keyPressEvent(QKeyEvent* event)
{
    // Plain Escape is no shortcut here (QDialog would reject); Control+Escape
    // reached Cancel through its shortcut already.
    if (event->key() == Qt::Key_Escape) {
        // Accepted so that the key goes no further; the sheet stays open.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AddTorrentSheet::closeEvent(QCloseEvent* event)
{
    // The owner dismisses the sheet; a close asked for by the window system
    // counts as Cancel and leaves dismissing to the owner.
    if (event->spontaneous()) {
        // Refused before the owner is told, and the event is not touched afterwards, since the
        // owner may act on the sheet inside the callback.
        event->ignore();
        cancel();
        return;
    }
    // A close() called from code is not spontaneous and goes through as usual, which is how the
    // owner can dismiss the sheet.
    QDialog::closeEvent(event);
}

void AddTorrentSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A palette change needs this too, because the label colours were set explicitly and do not
    // follow the palette.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

bool AddTorrentSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The message is in no layout, so it has to be moved along whenever the box changes place or
    // size.
    if (watched == magnetBox_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeMagnetMessage();
    return QDialog::eventFilter(watched, event);
}

} // namespace vx

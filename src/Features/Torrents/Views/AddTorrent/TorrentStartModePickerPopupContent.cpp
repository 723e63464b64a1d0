/*
 * Draws a card with one clickable row for each start mode on offer. rebuild() creates the rows,
 * places them and fixes the widget's size; the constructor and the setters for the card width and
 * the schedule option go through it. The rows hold no selection or hover state: they read both
 * from the owner while painting, so a change of either repaints them all. A click runs from the
 * row to select() and on to the handler, and leaves selectedMode_ untouched.
 */
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"

#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/PopupCard.h"
#include "Features/Torrents/Views/AddTorrent/PopupPlacement.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

    constexpr int rowHeight = 32;
    constexpr int horizontalPadding = 8;
    constexpr int checkmarkFrame = 16;
    constexpr int checkmarkSize = 11;

} // namespace

// One row, bound to its mode for life. The owner is also its parent widget, so owner_ stays valid
// as long as the row exists.
class TorrentStartModePickerPopupContent::Row : public QAbstractButton {
public:
    Row(TorrentStartModePickerPopupContent* owner, TorrentImportStartMode mode)
        : QAbstractButton(owner)
        , owner_(owner)
        , mode_(mode)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::ArrowCursor);
        retranslate();
        connect(this, &QAbstractButton::clicked, this, [this] { owner_->select(mode_); });
    }

    TorrentImportStartMode mode() const { return mode_; }
    void retranslate()
    {
        setText(TorrentStartModePickerPopupContent::title(mode_));
        setAccessibleName(text());
        update();
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        owner_->setHoveredMode(mode_);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        // Clears the hover only while it is still this row's. If another row has already claimed
        // it, that row's highlight must survive this late leave.
        if (owner_->hoveredMode() == mode_)
            owner_->setHoveredMode(std::nullopt);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (owner_->hoveredMode() == mode_) {
            QPainterPath background;
            background.addRoundedRect(QRectF(rect()), PopupCard::rowCornerRadius, PopupCard::rowCornerRadius);
            painter.fillPath(background, assetColor(ColorResource::Gray10));
        }
        const bool selected = owner_->selectedMode() == mode_;
        QRect content = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
        if (selected) {
            // QRect::right() is the last pixel inside, hence the + 1. In a row 200 wide the
            // content spans 8 to 191, so the frame starts at 191 + 1 - 16 = 176 and ends flush
            // with the content; its y is (32 - 16) / 2 = 8.
            const QRect frame(
                content.right() + 1 - checkmarkFrame, (height() - checkmarkFrame) / 2, checkmarkFrame, checkmarkFrame);
            const QPixmap check = ImageResource::render(QStringLiteral("symbol_checkmark"),
                QSize(checkmarkSize, checkmarkSize), addTorrentTextColor(), devicePixelRatioF());
            // The centre is taken in floating point because an 11 px mark in a 16 px frame leaves
            // 2.5 px on each side.
            const QPointF at = QRectF(frame).center() - QPointF(checkmarkSize / 2.0, checkmarkSize / 2.0);
            painter.drawPixmap(at, check);
            // Keeps 8 px free between title and mark: with the frame at 176 the text's last pixel
            // is 167. Unselected rows use the full content width.
            content.setRight(frame.left() - 8 - 1);
        }
        QFont font = QApplication::font();
        font.setPixelSize(11);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(addTorrentTextColor());
        // Measured with the painter's metrics, so the font has to be set before this.
        const QString elided = painter.fontMetrics().elidedText(text(), Qt::ElideRight, content.width());
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }

private:
    TorrentStartModePickerPopupContent* owner_;
    TorrentImportStartMode mode_;
};

TorrentStartModePickerPopupContent::TorrentStartModePickerPopupContent(int cardWidth,
    TorrentImportStartMode selectedMode, bool showsScheduleOption, SelectHandler onSelect, QWidget* parent)
    : QWidget(parent)
    , cardWidth_(cardWidth)
    , selectedMode_(selectedMode)
    , showsScheduleOption_(showsScheduleOption)
    , onSelect_(std::move(onSelect))
{
    rebuild();
}

// The max() keeps the spacing from going negative without rows, when only the two paddings remain.
// Three rows make 3 * 32 + 2 * 2 + 2 * 8 = 116.
int TorrentStartModePickerPopupContent::cardHeight(int rowCount)
{
    return rowHeight * rowCount + PopupCard::rowSpacing * std::max(rowCount - 1, 0) + 2 * PopupCard::padding;
}

// The height follows the rows that exist now, so rebuild() must fill rows_ before it asks for this
// rectangle.
QRect TorrentStartModePickerPopupContent::cardRect() const
{
    return QRect(AddTorrentPopupMetrics::margin, AddTorrentPopupMetrics::margin, cardWidth_, cardHeight(rows_.size()));
}

QString TorrentStartModePickerPopupContent::title(TorrentImportStartMode mode)
{
    switch (mode) {
    case TorrentImportStartMode::StartNow:
        return localizedText(QStringLiteral("Start now"));
    case TorrentImportStartMode::AddPaused:
        return localizedText(QStringLiteral("Add paused"));
    case TorrentImportStartMode::ScheduleDownload:
        return localizedText(QStringLiteral("Schedule download"));
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new mode lacks a title.
    return {};
}

void TorrentStartModePickerPopupContent::setCardWidth(int cardWidth)
{
    if (cardWidth_ == cardWidth)
        return;
    cardWidth_ = cardWidth;
    rebuild();
}

void TorrentStartModePickerPopupContent::setSelectedMode(TorrentImportStartMode mode)
{
    if (selectedMode_ == mode)
        return;
    selectedMode_ = mode;
    for (Row* row : std::as_const(rows_))
        row->update();
}

void TorrentStartModePickerPopupContent::setShowsScheduleOption(bool shows)
{
    if (showsScheduleOption_ == shows)
        return;
    showsScheduleOption_ = shows;
    rebuild();
}

void TorrentStartModePickerPopupContent::setOnSelect(SelectHandler onSelect)
{
    onSelect_ = std::move(onSelect);
}

void TorrentStartModePickerPopupContent::setHoveredMode(std::optional<TorrentImportStartMode> mode)
{
    if (hoveredMode_ == mode)
        return;
    hoveredMode_ = mode;
    // Both the row losing the highlight and the one gaining it have to repaint.
    for (Row* row : std::as_const(rows_))
        row->update();
}

QList<QAbstractButton*> TorrentStartModePickerPopupContent::rows() const
{
    return QList<QAbstractButton*>(rows_.begin(), rows_.end());
}

// Null when the mode has no row, as for the schedule mode while it isn't offered.
QAbstractButton* TorrentStartModePickerPopupContent::rowFor(TorrentImportStartMode mode) const
{
    for (Row* row : rows_)
        if (row->mode() == mode)
            return row;
    return nullptr;
}

void TorrentStartModePickerPopupContent::rebuild()
{
    QList<TorrentImportStartMode> modes { TorrentImportStartMode::StartNow, TorrentImportStartMode::AddPaused };
    if (showsScheduleOption_)
        modes << TorrentImportStartMode::ScheduleDownload;
    // The rows are kept when modes and order are unchanged, so a new card width only moves and
    // resizes them.
    bool same = rows_.size() == modes.size();
    for (int i = 0; same && i < modes.size(); ++i)
        same = rows_.at(i)->mode() == modes.at(i);
    if (!same) {
        qDeleteAll(rows_);
        rows_.clear();
        // A hover on a row that is about to vanish would otherwise stay set with no row left to
        // clear it.
        if (hoveredMode_ && !modes.contains(*hoveredMode_))
            hoveredMode_.reset();
        for (const TorrentImportStartMode mode : modes) {
            Row* row = new Row(this, mode);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            row->show();
            rows_ << row;
        }
    }
    const QRect card = cardRect();
    const int x = card.x() + PopupCard::padding;
    int y = card.y() + PopupCard::padding;
    for (Row* row : std::as_const(rows_)) {
        // Rows step down by 32 + 2 = 34 from the card's inner top edge. The max() guards against a
        // card narrower than its own padding.
        row->setGeometry(x, y, std::max(cardWidth_ - 2 * PopupCard::padding, 0), rowHeight);
        y += rowHeight + PopupCard::rowSpacing;
    }
    // The margin is added on both sides: with a margin of 12, a card of 200 x 116 makes a widget
    // of 224 x 140.
    setFixedSize(cardWidth_ + 2 * AddTorrentPopupMetrics::margin, card.height() + 2 * AddTorrentPopupMetrics::margin);
    update();
}

// The handler runs from a local copy, so it may call setOnSelect() without destroying itself in
// mid-call. With no handler set, a click does nothing.
void TorrentStartModePickerPopupContent::select(TorrentImportStartMode mode)
{
    // Read at the click: the owner may have replaced the handler since.
    if (const SelectHandler handler = onSelect_)
        handler(mode);
}

void TorrentStartModePickerPopupContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopupCard::paint(painter, QRectF(cardRect()), palette().color(QPalette::Window));
}

void TorrentStartModePickerPopupContent::changeEvent(QEvent* event)
{
    // Each row stores its translated title as button text, so the titles must be fetched again.
    // Row sizes don't depend on the text, so no rebuild is needed.
    if (event->type() == QEvent::LanguageChange)
        for (Row* row : std::as_const(rows_))
            row->retranslate();
    QWidget::changeEvent(event);
}

} // namespace vx

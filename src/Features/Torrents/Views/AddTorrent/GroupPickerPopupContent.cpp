/*
 * Shows the colour labels as custom-painted check-box rows and writes clicks into the model's
 * draft. A row holds no selection of its own: a click goes through toggle() to updateDraft(), the
 * model's draftChanged() repaints the rows, and each paint asks isSelected() again. The label
 * workspace decides which rows exist, their names and their swatch colours, so a new workspace or
 * card width goes through rebuildRows(), while a new draft or model only needs a repaint.
 */
#include "Features/Torrents/Views/AddTorrent/GroupPickerPopupContent.h"

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/PopupCard.h"
#include "Features/Torrents/Views/AddTorrent/PopupPlacement.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

    constexpr int rowHeight = 24;
    constexpr int horizontalPadding = 8;
    constexpr int spacing = 8;
    constexpr int swatchFrame = 14;
    constexpr int checkBoxSize = 13;

    QColor colorOfArgb(quint32 argb)
    {
        return QColor::fromRgba(argb);
    }

} // namespace

class GroupPickerPopupContent::Row : public QAbstractButton {
public:
    Row(GroupPickerPopupContent* owner, TorrentFinderLabel label)
        : QAbstractButton(owner)
        , owner_(owner)
        , label_(label)
    {
        // A click leaves the keyboard focus where it was, and the button keeps no checked state
        // that could disagree with the draft.
        setFocusPolicy(Qt::NoFocus);
        setCheckable(false);
        refresh();
        connect(this, &QAbstractButton::clicked, this, [this] { owner_->toggle(label_); });
    }

    TorrentFinderLabel label() const { return label_; }
    void refresh()
    {
        setText(owner_->labelName(label_));
        setAccessibleName(text());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = owner_->isSelected(label_);
        if (selected) {
            QPainterPath background;
            background.addRoundedRect(QRectF(rect()), PopupCard::rowCornerRadius, PopupCard::rowCornerRadius);
            painter.fillPath(background, assetColor(ColorResource::Primary6));
        }
        QRect content = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);

        // The half-pixel inset lets the 1 px outline of None fill the 14 px frame exactly: in a 24
        // px row the ellipse runs from 5.5 to 18.5 and its outline from 5 to 19.
        const QRectF swatch(content.x() + 0.5, (height() - swatchFrame) / 2.0 + 0.5, swatchFrame - 1, swatchFrame - 1);
        painter.setBrush(colorOfArgb(finderLabelColor(label_, owner_->workspace_)));
        painter.setPen(label_ == TorrentFinderLabel::None ? QPen(assetColor(ColorResource::Gray30), 1) : Qt::NoPen);
        painter.drawEllipse(swatch);

        const QColor tone = selected ? assetColor(ColorResource::Primary400) : addTorrentTextColor();
        // QRect::right() is the last pixel inside, hence the + 1 that puts the box flush with the
        // padding.
        const QRect box(content.right() + 1 - checkBoxSize, (height() - checkBoxSize) / 2, checkBoxSize, checkBoxSize);
        painter.drawPixmap(box.topLeft(),
            ImageResource::render(
                selected ? QStringLiteral("symbol_checkmark_square_fill") : QStringLiteral("symbol_square"), box.size(),
                tone, devicePixelRatioF()));

        QFont font = QApplication::font();
        font.setPixelSize(11);
        font.setWeight(selected ? QFont::Medium : QFont::Normal);
        painter.setFont(font);
        painter.setPen(tone);
        // The name gets what lies between swatch and box: in a 360 px card the row is 344 wide,
        // the box starts at 323, the name at 30, and 285 px remain before the text is elided.
        const QRect name(content.x() + swatchFrame + spacing, 0,
            box.left() - spacing - (content.x() + swatchFrame + spacing), height());
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, name.width()));
    }

private:
    GroupPickerPopupContent* owner_;
    TorrentFinderLabel label_;
};

GroupPickerPopupContent::GroupPickerPopupContent(
    int cardWidth, AddTorrentConfirmationWindowModel* model, QWidget* parent)
    : QWidget(parent)
    , cardWidth_(cardWidth)
{
    setModel(model);
    rebuildRows();
}

void GroupPickerPopupContent::setCardWidth(int cardWidth)
{
    if (cardWidth_ == cardWidth)
        return;
    cardWidth_ = cardWidth;
    rebuildRows();
}

void GroupPickerPopupContent::setModel(AddTorrentConfirmationWindowModel* model)
{
    if (model_ == model)
        return;
    // Without this the former model would go on repainting the rows. On the first call the
    // connection is empty and disconnecting it does nothing.
    disconnect(draftConnection_);
    model_ = model;
    if (model_)
        draftConnection_ = connect(model_, &AddTorrentConfirmationWindowModel::draftChanged, this, [this] {
            for (Row* row : std::as_const(rows_))
                row->update();
        });
    for (Row* row : std::as_const(rows_))
        row->update();
}

void GroupPickerPopupContent::setLabelWorkspace(const TorrentFinderLabelWorkspace& workspace)
{
    workspace_ = workspace;
    rebuildRows();
}

QRect GroupPickerPopupContent::cardRect() const
{
    return QRect(AddTorrentPopupMetrics::margin, AddTorrentPopupMetrics::margin, cardWidth_, cardHeight);
}

QList<QAbstractButton*> GroupPickerPopupContent::rows() const
{
    return QList<QAbstractButton*>(rows_.begin(), rows_.end());
}

QAbstractButton* GroupPickerPopupContent::rowFor(TorrentFinderLabel label) const
{
    for (Row* row : rows_)
        if (row->label() == label)
            return row;
    return nullptr;
}

bool GroupPickerPopupContent::isSelected(TorrentFinderLabel label) const
{
    // With no model, or one already destroyed (the QPointer is then null), the draft counts as
    // empty.
    if (!model_)
        return label == TorrentFinderLabel::None;
    const TorrentFinderLabels& labels = model_->draft().finderLabels;
    // None is not looked up in the set: it stands for the empty set, so its row is checked only
    // while the draft has no labels.
    return label == TorrentFinderLabel::None ? labels.isEmpty() : labels.contains(label);
}

QString GroupPickerPopupContent::labelName(TorrentFinderLabel label) const
{
    return finderLabelSystemName(rawValue(label), workspace_).value_or(localizedName(label));
}

void GroupPickerPopupContent::rebuildRows()
{
    // The rows are deleted at once, so pointers obtained earlier from rows() or rowFor() dangle
    // after a rebuild.
    qDeleteAll(rows_);
    rows_.clear();
    const QRect card = cardRect();
    const int x = card.x() + PopupCard::padding;
    int y = card.y() + PopupCard::padding;
    for (const TorrentFinderLabel label : availableFinderLabels(workspace_)) {
        Row* row = new Row(this, label);
        // A card narrower than its padding gives width 0 rather than a negative one: 10 - 16 would
        // be -6.
        row->setGeometry(x, y, std::max(cardWidth_ - 2 * PopupCard::padding, 0), rowHeight);
        // A child added to a parent already on screen stays hidden until it is shown.
        row->show();
        rows_ << row;
        // Eight rows fill the card exactly: 8 + 8 * 24 + 7 * 2 + 8 = 222.
        y += rowHeight + PopupCard::rowSpacing;
    }
    setFixedSize(cardWidth_ + 2 * AddTorrentPopupMetrics::margin, cardHeight + 2 * AddTorrentPopupMetrics::margin);
    update();
}

void GroupPickerPopupContent::toggle(TorrentFinderLabel label)
{
    if (model_)
        model_->updateDraft([label](TorrentImportDraft& draft) { draft.toggleFinderLabel(label); });
}

void GroupPickerPopupContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopupCard::paint(painter, QRectF(cardRect()), palette().color(QPalette::Window));
}

void GroupPickerPopupContent::changeEvent(QEvent* event)
{
    // The button texts are copies made by refresh(), so a new language has to fetch them again.
    if (event->type() == QEvent::LanguageChange)
        for (Row* row : std::as_const(rows_))
            row->refresh();
    QWidget::changeEvent(event);
}

} // namespace vx

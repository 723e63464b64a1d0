/*
 * Asks whether to delete a task with its files, and answers through the dialog's result: accepted
 * for Delete, rejected for Cancel. When a summary is given, a card under the question shows the
 * name, the item count and the total size. The card paints itself and is measured once, when made,
 * so its sizeHint() and paintEvent() have to break the name and space the lines in the same way.
 */
#include "Features/Torrents/Views/TaskList/DeleteTaskAndFilesAlert.h"

#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vx {

namespace {
    constexpr qreal horizontalInset = 14;
    constexpr qreal verticalInset = 12;
    constexpr qreal iconFrame = 32;
    constexpr qreal columnSpacing = 12;
    constexpr qreal lineSpacing = 8;
    constexpr qreal detailSpacing = 10;

    // The name in at most two lines, the second cut at its end.
    QStringList twoLines(const QString& text, const QFont& font, qreal width)
    {
        QStringList lines;
        // The layout is used only to find where the first line breaks. The second createLine()
        // just tells whether text is left: if so, all of the rest goes through elidedText() as one
        // line; if not, the result has a single line.
        QTextLayout layout(text, font);
        layout.beginLayout();
        int consumed = 0;
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (i == 1) {
                lines.append(QFontMetricsF(font).elidedText(text.mid(consumed), Qt::ElideRight, width));
                consumed = int(text.size());
                break;
            }
            // The space at which the line wrapped belongs to it and is trimmed off.
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
            consumed = line.textStart() + line.textLength();
        }
        layout.endLayout();
        return lines;
    }
} // namespace

// The fonts come first because sizeHint() measures with them. The size is then fixed, so a summary
// with another name needs a new view.
DeleteTaskAndFilesAlertAccessoryView::DeleteTaskAndFilesAlertAccessoryView(
    TorrentDeleteFilesSummary summary, QWidget* parent)
    : QWidget(parent)
    , summary_(std::move(summary))
{
    nameFont_ = QApplication::font();
    nameFont_.setPixelSize(13);
    nameFont_.setWeight(QFont::DemiBold);
    detailFont_ = QApplication::font();
    detailFont_.setPixelSize(11);
    setFixedSize(sizeHint());
}

// Gives only the left edge, top and width of the text column; the height is 0 because callers step
// down line by line. The left edge is 14 + 32 + 12 = 58, and the width is cardWidth less 72.
QRectF DeleteTaskAndFilesAlertAccessoryView::nameRect() const
{
    const qreal left = horizontalInset + iconFrame + columnSpacing;
    return QRectF(left, verticalInset, cardWidth - horizontalInset - left, 0);
}

QSize DeleteTaskAndFilesAlertAccessoryView::sizeHint() const
{
    const QStringList lines = twoLines(summary_.displayName, nameFont_, nameRect().width());
    // Counts at least one line, so an empty name still keeps its row. The sum mirrors the steps of
    // y in paintEvent(): name lines, gap, detail line.
    const qreal text = qMax<qreal>(1, lines.size()) * QFontMetricsF(nameFont_).lineSpacing() + lineSpacing
        + QFontMetricsF(detailFont_).height();
    // The taller of icon and text decides, so the card is at least 12 * 2 + 32 = 56 high. Rounding
    // up keeps a fraction of a pixel from cutting the last line.
    return QSize(cardWidth, int(std::ceil(verticalInset * 2 + qMax(iconFrame, text))));
}

void DeleteTaskAndFilesAlertAccessoryView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 wide outline is centred on its path; half a pixel inwards puts it on whole pixels and
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    painter.fillPath(shape, assetColor(ColorResource::Background));
    painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
    painter.drawPath(shape);

    const QRectF frame(horizontalInset, verticalInset, iconFrame, iconFrame);
    // The 24 wide symbol is centred in the 32 wide frame, 4 in from each side.
    TorrentRowArtwork::drawImage(painter, QStringLiteral("symbol_folder_fill"),
        QRectF(frame.center() - QPointF(12, 12), QSizeF(24, 24)), assetColor(ColorResource::PaletteSystemBlue));

    const QRectF column = nameRect();
    qreal y = column.top();
    painter.setFont(nameFont_);
    // "Gray-90" is near-black in both appearances; a dark card takes white.
    QColor ink = assetColor(ColorResource::Gray90);
    if (AppearanceManager::isDark()) {
        ink = assetColor(ColorResource::White100);
        ink.setAlphaF(0.9f);
    }
    painter.setPen(ink);
    const QFontMetricsF nameMetrics(nameFont_);
    // Same name, font and width as in sizeHint(), so the lines drawn are the lines measured.
    for (const QString& line : twoLines(summary_.displayName, nameFont_, column.width())) {
        painter.drawText(
            QRectF(column.left(), y, column.width(), nameMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
        y += nameMetrics.lineSpacing();
    }
    y += lineSpacing;
    painter.setFont(detailFont_);
    painter.setPen(assetColor(ColorResource::Gray60));
    const QFontMetricsF detail(detailFont_);
    const qreal countWidth = detail.horizontalAdvance(summary_.itemCountText);
    // Drawing at a point places the baseline there, unlike the rectangle used for the name, so the
    // ascent is added to bring the text's top to y.
    painter.drawText(QPointF(column.left(), y + detail.ascent()), summary_.itemCountText);
    painter.drawText(QPointF(column.left() + countWidth + detailSpacing, y + detail.ascent()), summary_.totalSizeText);
}

// The card is built only when there is a summary; without one the dialog is just the question and
// its buttons.
DeleteTaskAndFilesAlert::DeleteTaskAndFilesAlert(
    const std::optional<TorrentDeleteFilesSummary>& summary, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(localizedText(QStringLiteral("Delete Task and Files")));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    header->addWidget(icon);
    auto* texts = new QVBoxLayout();
    auto* message = new QLabel(localizedText(QStringLiteral("Delete Task and Files")), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setTextFormat(Qt::PlainText);
    auto* informative
        = new QLabel(localizedText(QStringLiteral("Are you sure you want to delete this torrent?")), this);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);
    texts->addWidget(message);
    texts->addWidget(informative);
    header->addLayout(texts, 1);
    layout->addLayout(header);
    if (summary) {
        accessory_ = new DeleteTaskAndFilesAlertAccessoryView(*summary, this);
        // Left alignment keeps the fixed-size card at the edge when the dialog is wider.
        layout->addWidget(accessory_, 0, Qt::AlignLeft);
    }
    // "Delete" first, as the question reads; both in one role so the box keeps the order.
    auto* buttons = new QDialogButtonBox(this);
    delete_ = buttons->addButton(localizedText(QStringLiteral("Delete")), QDialogButtonBox::ActionRole);
    cancel_ = buttons->addButton(localizedText(QStringLiteral("Cancel")), QDialogButtonBox::ActionRole);
    // Push buttons in a dialog are auto-default unless told otherwise. With this off for Delete,
    // and Cancel both default and focused, pressing Enter in the newly opened dialog deletes
    // nothing.
    delete_->setAutoDefault(false);
    delete_->setDefault(false);
    cancel_->setAutoDefault(true);
    cancel_->setDefault(true);
    // The style sheet takes the colour as text, so it is looked up once, here.
    delete_->setStyleSheet(QStringLiteral("color: %1;").arg(assetColor(ColorResource::PaletteSystemRed).name()));
    cancel_->setFocus();
    // Buttons in the action role do not make the box emit accepted() or rejected(), so each is
    // connected to the dialog directly.
    connect(delete_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace vx

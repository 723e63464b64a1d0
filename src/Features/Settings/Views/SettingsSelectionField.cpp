/*
 * Shows the current one of several choices and lets the user pick another from a popup menu. A
 * click or key opens the menu, a triggered entry goes to pick(), and pick() updates the field and
 * then emits the signal. The setters share the same update path but stay silent, so code can set a
 * value without setting off its own handler. The index is kept either valid for the list or at -1,
 * and the face falls back to the separate title at -1.
 */
#include "Features/Settings/Views/SettingsSelectionField.h"

#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vx {

namespace {
    constexpr int kPadding = 8;
    // Between the title and the chevron: the spacing, a flexible space of at
    // least the same and the spacing again.
    constexpr int kSpacing = 6;
    constexpr int kChevronSize = 11;

    QFont fieldFont()
    {
        return settingsFont(11, QFont::Normal);
    }
} // namespace

SettingsSelectionField::SettingsSelectionField(int width, QWidget* parent)
    : QWidget(parent)
{
    // The size is fixed here, which is why sizeHint() can simply return the current size.
    setFixedSize(width, fieldHeight);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QString SettingsSelectionField::title() const
{
    if (currentIndex_ >= 0 && currentIndex_ < choices_.size())
        return choices_.at(currentIndex_);
    return title_;
}

void SettingsSelectionField::setTitle(const QString& title)
{
    title_ = title;
    // The parameter hides the method, hence `this->`. The description gets the text actually
    // shown, which is still the current choice's title when there is one.
    setAccessibleDescription(this->title());
    update();
}

void SettingsSelectionField::setChoices(const QStringList& choices, int currentIndex)
{
    // The list has to be replaced first, because setCurrentIndex() checks the index against it.
    choices_ = choices;
    setCurrentIndex(currentIndex);
}

void SettingsSelectionField::setCurrentIndex(int index)
{
    // An index outside the list means no current choice: with three choices, 3 becomes -1 just as
    // -5 does.
    currentIndex_ = (index >= 0 && index < choices_.size()) ? index : -1;
    setAccessibleDescription(title());
    update();
}

QSize SettingsSelectionField::sizeHint() const
{
    return size();
}

void SettingsSelectionField::showMenu()
{
    // The menu deletes itself on closing, which clears `menu_`; until then a further request does
    // nothing. An empty list opens no menu.
    if (menu_ || choices_.isEmpty())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < choices_.size(); ++i) {
        QAction* action = menu->addAction(choices_.at(i));
        action->setCheckable(true);
        action->setChecked(i == currentIndex_);
        // The index is captured by value, so each entry reports its own position in the list.
        connect(action, &QAction::triggered, this, [this, i] { pick(i); });
    }
    // Keyboard navigation starts at the current choice. The entries were added in list order, so
    // the same index fits both.
    if (currentIndex_ >= 0)
        menu->setActiveAction(menu->actions().at(currentIndex_));
    menu->setMinimumWidth(width());
    menu_ = menu;
    // popup() returns at once and the choice arrives later through the actions. The menu's top
    // left corner is placed 24 + 2 = 26 below the field's top.
    menu->popup(mapToGlobal(QPoint(0, fieldHeight + 2)));
}

void SettingsSelectionField::pick(int index)
{
    // Picking the choice that is already current closes the menu without a signal.
    if (index == currentIndex_)
        return;
    // Set before the signal, so that a slot reading currentIndex() or title() finds the new
    // choice.
    setCurrentIndex(index);
    Q_EMIT userSelected(index);
}

void SettingsSelectionField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The menu opens on the press, without waiting for the release.
        showMenu();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsSelectionField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        showMenu();
        event->accept();
        return;
    default:
        // Other keys keep their default handling, so a parent can still react to them.
        QWidget::keyPressEvent(event);
    }
}

void SettingsSelectionField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, assetColor(ColorResource::Background));
    QPen outline(assetColor(ColorResource::Gray20), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    painter.drawPath(shape);

    const QColor ink = settingsTextColor();
    const QRect chevron(
        width() - kPadding - kChevronSize, (fieldHeight - kChevronSize) / 2, kChevronSize, kChevronSize);
    painter.drawPixmap(chevron,
        ImageResource::render(QStringLiteral("symbol_chevron_down"), chevron.size(), ink, devicePixelRatioF()));
    // Three spacings stay free before the chevron. At a width of 120 the chevron starts at 101,
    // and the label is 101 - 18 - 8 = 75 wide, from 8 to 83.
    const QRect label(kPadding, 0, chevron.left() - 3 * kSpacing - kPadding, fieldHeight);
    painter.setFont(fieldFont());
    painter.setPen(ink);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(fieldFont()).elidedText(title(), Qt::ElideRight, label.width()));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace vx

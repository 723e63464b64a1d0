#include "App/ToolbarSearchField.h"

#include "Shared/UI/Appearance/ImageResource.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace vx {
namespace {

    QIcon searchIcon(const QColor& color = QColor(0x80, 0x80, 0x80))
    {
        return QIcon(ImageResource::render(QStringLiteral("symbol_magnifyingglass"), QSize(14, 14), color, 2.0));
    }

} // namespace

ToolbarSearchField::ToolbarSearchField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("torrentSearchField"));
    setPlaceholder(placeholder);
    addAction(searchIcon(palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    setClearButtonEnabled(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!isSettingText_ && !isComposing_)
            Q_EMIT searchTextEdited(text);
    });
    qApp->installEventFilter(this);
}

ToolbarSearchField::~ToolbarSearchField() = default;

void ToolbarSearchField::setSearchText(const QString& text)
{
    if (isComposing_ || this->text() == text)
        return;
    isSettingText_ = true;
    setText(text);
    isSettingText_ = false;
}

void ToolbarSearchField::setPlaceholder(const QString& placeholder)
{
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
}

QFont ToolbarSearchField::measuringFont()
{
    static const QFont font = QLineEdit().font();
    return font;
}

double ToolbarSearchField::chromeWidth()
{
    static const double width = [] {
        QLineEdit field;
        field.addAction(searchIcon(), QLineEdit::LeadingPosition);
        field.setClearButtonEnabled(true);
        field.resize(240, 24);
        QStyleOptionFrame option;
        option.initFrom(&field);
        option.rect = QRect(0, 0, 240, 24);
        option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
        const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
        // Each side widget (icon, clear button) takes the small icon size plus
        // its own margins; the text keeps a margin of 2 on either side.
        const int icon = field.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &field);
        const double sides = 2.0 * (icon + 6);
        const double text = contents.width() - sides - 4;
        return std::max(0.0, 240.0 - text);
    }();
    return width;
}

void ToolbarSearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!text().trimmed().isEmpty()) {
            clear(); // reports the empty text
        } else {
            Q_EMIT collapseRequested();
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ToolbarSearchField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup of our own or another application taking the front is not the
    // end of editing: the field has the focus again when the window comes back.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    Q_EMIT collapseRequested();
}

void ToolbarSearchField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (hasRequestedInitialFocus_)
        return;
    hasRequestedInitialFocus_ = true;
    QPointer<ToolbarSearchField> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->window() && self->isVisible())
                self->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void ToolbarSearchField::inputMethodEvent(QInputMethodEvent* event)
{
    // While a composition runs, the committed part may still change the text;
    // the search text follows only once the composition has ended.
    const QString before = text();
    isComposing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
    if (isComposing_ && text() != before)
        Q_EMIT searchTextEdited(text()); // committed while a new composition began
}

bool ToolbarSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !hasFocus())
        return QLineEdit::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
    if (!rect().contains(local))
        clearFocus(); // ends editing; focusOutEvent asks to collapse
    return QLineEdit::eventFilter(watched, event);
}

} // namespace vx

/*
 * Lays out a date or time field in a container of fixed height and keeps it in step with a getter
 * and setter pair. The container places the field through pickerFrame() at construction and on
 * every resize. The picker fills the field from the getter, and dateTimeChanged carries edits to
 * selectionChanged(), which calls the setter. The same signal fires for changes made in code, so
 * applyingValue_ is raised around those to keep them from being written back.
 */
#include "Features/Torrents/Views/AddTorrent/ScheduledStartPicker.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    constexpr int containerHeight = 30;
    constexpr int maximumPickerHeight = 22;
    constexpr int leadingInset = 8;
    // An edit echoed back through the owner's model comes back within this.
    constexpr qint64 echoToleranceMs = 500;

} // namespace

ScheduledStartPickerContainer::ScheduledStartPickerContainer(QWidget* parent)
    : QWidget(parent)
    , datePicker_(new QDateTimeEdit(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    datePicker_->setGeometry(pickerFrame(size()));
}

// A 200 x 30 container gives a field of 192 x 22 at (8, 4). A container lower than 22 gives the
// field its whole height at y = 0. A half pixel rounds away from zero, so a height of 25 gives y =
// 2, and a width under 8 gives an empty field, not a negative one.
QRect ScheduledStartPickerContainer::pickerFrame(const QSize& size)
{
    const int height = std::min(size.height(), maximumPickerHeight);
    const int width = std::max(size.width() - leadingInset, 0);
    const int y = int(std::lround((size.height() - height) / 2.0));
    return QRect(leadingInset, y, width, height);
}

QSize ScheduledStartPickerContainer::sizeHint() const
{
    return QSize(datePicker_->sizeHint().width(), containerHeight);
}

// A minimum width of 0 lets the layout squeeze the field; the height stays at 30.
QSize ScheduledStartPickerContainer::minimumSizeHint() const
{
    return QSize(0, containerHeight);
}

void ScheduledStartPickerContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    datePicker_->setGeometry(pickerFrame(size()));
}

ScheduledStartPicker::ScheduledStartPicker(Configuration configuration, QWidget* parent)
    : ScheduledStartPickerContainer(parent)
    , configuration_(std::move(configuration))
{
    QDateTimeEdit* field = datePicker();
    field->setCalendarPopup(false);
    field->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    field->setKeyboardTracking(true);
    field->setFrame(false);
    field->setAutoFillBackground(false);
    field->setTimeSpec(Qt::LocalTime);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    field->setFont(font);
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    applyVariableSettings();
    applyingValue_ = true;
    if (configuration_.selection.get)
        field->setDateTime(configuration_.selection.get().toLocalTime());
    applyingValue_ = false;
    // Connected last, so filling the field above can't reach the setter.
    connect(field, &QDateTimeEdit::dateTimeChanged, this, &ScheduledStartPicker::selectionChanged);
}

void ScheduledStartPicker::refresh(Configuration configuration)
{
    configuration_ = std::move(configuration);
    applyVariableSettings();
    if (!configuration_.selection.get)
        return;
    const QDateTime bound = configuration_.selection.get();
    const QDateTime shown = datePicker()->dateTime();
    // An invalid date from the getter leaves the field as it is. msecsTo() compares instants, so a
    // bound date in another time zone needs no conversion first: 400 ms apart is left alone, 700
    // ms apart is replaced.
    if (bound.isValid() && std::abs(shown.msecsTo(bound)) > echoToleranceMs) {
        applyingValue_ = true;
        datePicker()->setDateTime(bound.toLocalTime());
        applyingValue_ = false;
    }
}

// For the date, a short pattern such as "M/d/yy" becomes "M/d/yyyy". For the time, the seconds go
// together with the separator before them and any fraction after them, so "HH:mm:ss" becomes
// "HH:mm" and "h:mm:ss AP" becomes "h:mm AP".
QString ScheduledStartPicker::displayFormat(Components components, const AppLocale& locale)
{
    if (components == Components::Date) {
        QString pattern = locale.locale.dateFormat(QLocale::ShortFormat);
        // A two-digit year is ambiguous in a field the user steps through.
        if (!pattern.contains(QLatin1String("yyyy")))
            pattern.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
        return pattern;
    }
    QString pattern = locale.timeFormat();
    pattern.remove(QRegularExpression(QStringLiteral("[.:]?s+(\\.z+)?")));
    return pattern.trimmed();
}

void ScheduledStartPicker::applyVariableSettings()
{
    // Reformatting is no edit of the user's and must not write back.
    const QScopedValueRollback guard(applyingValue_, true);
    QDateTimeEdit* field = datePicker();
    field->setLocale(configuration_.locale.locale);
    const QString format = displayFormat(configuration_.components, configuration_.locale);
    // An unchanged format isn't set again, so a refresh that alters nothing here leaves the
    // field's sections alone.
    if (field->displayFormat() != format)
        field->setDisplayFormat(format);
    // Only the background is ours; the text keeps following the application
    // palette (Gray-90 in light mode, its light counterpart in dark mode).
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    field->setPalette(palette);
    field->setAccessibleName(configuration_.accessibilityLabel);
}

void ScheduledStartPicker::selectionChanged(const QDateTime& value)
{
    // The setter below runs through a local copy, which stays alive even if the call leads back
    // into refresh() and replaces configuration_.
    if (applyingValue_ || !configuration_.selection.set)
        return;
    // Read at the edit, so it always writes to the latest binding.
    const auto set = configuration_.selection.set;
    set(value);
}

} // namespace vx

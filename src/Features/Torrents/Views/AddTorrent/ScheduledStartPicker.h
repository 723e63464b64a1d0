#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QDateTimeEdit;

namespace vx {

// Holds the date field of a scheduled start: keeps the field 8 px clear on the
// leading side, at most 22 px high and centred vertically, whatever room the
// surrounding layout gives it.
class ScheduledStartPickerContainer : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledStartPickerContainer(QWidget* parent = nullptr);

    QDateTimeEdit* datePicker() const { return datePicker_; }

    // Where the field sits in a container of `size`.
    static QRect pickerFrame(const QSize& size);

    // As wide as the field wants, 30 high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QDateTimeEdit* datePicker_;
};

// The day or the hour-and-minute field of a scheduled start, edited in place
// with up/down buttons and the arrow keys (no calendar popup, no seconds). Every
// edit goes straight to the binding's setter; joining the day and the time into
// one date is the caller's business (mergeScheduledStartDate). Main thread only.
class ScheduledStartPicker : public ScheduledStartPickerContainer {
    Q_OBJECT
public:
    enum class Components { Date, Time };

    // The owner's date, read and written in both directions.
    struct Binding {
        std::function<QDateTime()> get;
        std::function<void(const QDateTime&)> set;
    };

    struct Configuration {
        Binding selection;
        Components components = Components::Date;
        AppLocale locale = AppLocale::system();
        QString accessibilityLabel;
    };

    explicit ScheduledStartPicker(Configuration configuration, QWidget* parent = nullptr);

    // Brings the field in line with a new configuration (the owner's redraw):
    // the binding, the parts shown, the locale and the label. The field's date
    // is replaced only when it is more than half a second from the binding's,
    // so the owner's echo of an edit never disturbs the field being edited.
    void refresh(Configuration configuration);
    const Configuration& configuration() const { return configuration_; }

    // The display pattern of the field for the parts and the locale.
    static QString displayFormat(Components components, const AppLocale& locale);

private:
    void applyVariableSettings();
    void selectionChanged(const QDateTime& value);

    Configuration configuration_;
    bool applyingValue_ = false;
};

} // namespace vx

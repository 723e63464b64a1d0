#pragma once

#include <QAbstractButton>
#include <QString>
#include <QVariantList>
#include <QWidget>

namespace vx {

class SettingsRowTitle;

// A switch: a rounded track ("Primary-400" when on, "Gray-30" when off) with a
// white knob. Checkable; Space or a click flips it. A disabled switch is drawn
// faded.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);

    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

// A labelled switch: the row title (the localized `titleKey`), a flexible
// space of at least 12 and the switch, vertically centred. The switch carries
// the same title as its accessible name, so the row reads once, as the switch
// with its title.
//
// setOn() shows a value without any signal (a stored value, a sync); only a
// flip by the user emits userToggled(). A disabled row shows the switch
// disabled; the title keeps its colour.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsToggleRow(const QString& titleKey, QWidget* parent = nullptr);

    QString titleKey() const { return titleKey_; }
    // For a title key that is a format ("Allow %@ to ..."): its arguments,
    // filled in by localizedFormat(). Empty (the default): a plain key.
    void setTitleArguments(const QVariantList& arguments);
    // The title as shown, in the language in effect.
    QString title() const;

    bool isOn() const;
    void setOn(bool on);

    SettingsSwitch* toggle() const { return switch_; }
    SettingsRowTitle* titleLabel() const { return title_; }

    static constexpr int spacing = 12;

Q_SIGNALS:
    // The user flipped the switch; `on` is its new value.
    void userToggled(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString titleKey_;
    QVariantList titleArguments_;
    SettingsRowTitle* title_;
    SettingsSwitch* switch_;
};

} // namespace vx

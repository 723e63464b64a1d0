#pragma once

#include <QString>
#include <QWidget>

namespace vx {

class SettingsFilledButton;
class SettingsRowTitle;

// The "Default" tag of the default-client row: a filled check-mark circle
// (11 px) and the localized "Default" (13 px medium), 5 apart, both
// "Primary-400", 10 in from the sides, 24 high, on a rounded "Primary-50"
// rectangle (radius 8) outlined in "Primary-400" at 0.18. Accessible name: the
// localized "Default torrent client".
class SettingsDefaultClientBadge : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDefaultClientBadge(QWidget* parent = nullptr);

    QString text() const; // the localized "Default"

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int badgeHeight = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The default-client row: the title (styled like SettingsRowTitle), a flexible
// space of at least 12 and, at the end, either the SettingsDefaultClientBadge
// (when the application is the default) or a "Make default" button
// ("Primary-400" on "White-100"), never both. At least 24 high. The row itself
// asks nothing of the system: a press of the button only emits
// makeDefaultRequested().
class SettingsDefaultTorrentClientRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDefaultTorrentClientRow(const QString& title = {}, QWidget* parent = nullptr);

    // The title as given (already localized by the caller).
    QString title() const;
    void setTitle(const QString& title);

    bool isDefault() const { return isDefault_; }
    // Switches between badge and button at once.
    void setDefault(bool isDefault);

    SettingsDefaultClientBadge* badge() const { return badge_; }
    SettingsFilledButton* makeDefaultButton() const { return button_; }

    static constexpr int minimumRowHeight = 24;
    static constexpr int spacing = 12;

Q_SIGNALS:
    // The user pressed "Make default".
    void makeDefaultRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsRowTitle* title_;
    SettingsDefaultClientBadge* badge_;
    SettingsFilledButton* button_;
    bool isDefault_ = false;
};

} // namespace vx

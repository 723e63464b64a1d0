#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vx {

// A drop-down of the settings window. Its face: the title shown verbatim
// (11 px regular, "Gray-90", one line, cut at the tail), a flexible space of at
// least 6 and a chevron (11 px, "Gray-90"), 8 in from the sides, exactly
// `width` wide and 24 high, on a rounded "Background" rectangle (radius 6)
// outlined 1 wide in "Gray-20". A click, Space, Return or Down opens the menu
// of choices under it, the current one checked.
//
// setChoices() and setCurrentIndex() show values without any signal; only a
// pick by the user of another choice than the current one emits
// userSelected(). The face shows the current choice's title, or the title
// given to setTitle() while no choice is current.
class SettingsSelectionField : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSelectionField(int width, QWidget* parent = nullptr);

    QString title() const; // as shown on the face
    void setTitle(const QString& title);

    QStringList choices() const { return choices_; }
    // The choices' titles, shown verbatim; `currentIndex` -1: none current.
    void setChoices(const QStringList& choices, int currentIndex);
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);

    // Opens the menu of choices under the field (what a click does).
    void showMenu();
    // The menu while it is open, else null.
    QMenu* menu() const { return menu_; }

    QSize sizeHint() const override;

    static constexpr int fieldHeight = 24;
    static constexpr int cornerRadius = 6;

Q_SIGNALS:
    // The user picked the choice at `index`, which was not the current one;
    // the field shows it already.
    void userSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(int index);

    QString title_;
    QStringList choices_;
    int currentIndex_ = -1;
    QPointer<QMenu> menu_;
};

} // namespace vx

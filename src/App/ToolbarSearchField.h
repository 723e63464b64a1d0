#pragma once

#include <QFont>
#include <QLineEdit>

namespace vx {

// The toolbar's search field while search is expanded: a line edit with a
// search icon and a clear button. Every committed edit is reported through
// searchTextEdited (an input-method composition in progress never is, since
// QLineEdit keeps the preedit out of its text). It takes the focus once, the
// first time it is shown in a window, and asks to collapse when editing ends
// (focus leaves it, a click lands outside it) or Escape is pressed on a blank
// text; Escape on a text with content clears it and keeps the field.
class ToolbarSearchField final : public QLineEdit {
    Q_OBJECT
public:
    explicit ToolbarSearchField(const QString& placeholder, QWidget* parent = nullptr);
    ~ToolbarSearchField() override;

    // Shows the window's text without reporting it back; left alone while a
    // composition is in progress.
    void setSearchText(const QString& text);
    void setPlaceholder(const QString& placeholder);

    // Measured once per process on a field of 240 x 24 like this one: its font,
    // and the width its frame, icon and clear button take from the text.
    static QFont measuringFont();
    static double chromeWidth();

Q_SIGNALS:
    void searchTextEdited(const QString& text);
    void collapseRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasRequestedInitialFocus_ = false;
    bool isComposing_ = false;
    bool isSettingText_ = false;
};

} // namespace vx

#pragma once

#include "Shared/Platform/Appearance/HelpLink.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vx {

class SettingsWindowPresenter;
class SidebarHelpMenu;
class SidebarHelpMenuDismissal;
class SidebarIconButton;

// The bottom row of the sidebar: a help button and a settings button at the
// leading edge (20 px side padding, 4 px on top, 20 px below, 8 px apart).
//
// The help button toggles the help menu. The menu is a child of the row's
// top-level widget, raised above everything, its leading edge on the button's
// leading edge and its bottom edge 8 px above the button's top. While it shows,
// a SidebarHelpMenuDismissal closes it on a press outside the menu and the
// button, on Escape (focus back on the help button) and when the window stops
// being the active one. Choosing an entry closes the menu, then opens the page
// and logs the outcome in `ui`.
//
// The settings button calls the open-settings action and nothing else. Main
// thread only.
class SidebarSettingsRow : public QWidget {
    Q_OBJECT
public:
    using OpenSettings = std::function<void()>;

    explicit SidebarSettingsRow(OpenSettings openSettings, QWidget* parent = nullptr);
    // The settings button presents `presenter`'s window (or raises it).
    explicit SidebarSettingsRow(SettingsWindowPresenter* presenter, QWidget* parent = nullptr);
    ~SidebarSettingsRow() override;

    bool isHelpMenuPresented() const { return helpMenuPresented_; }
    void setHelpMenuPresented(bool presented);

    SidebarIconButton* helpButton() const { return helpButton_; }
    SidebarIconButton* settingsButton() const { return settingsButton_; }
    // The shown menu; null while it is closed.
    SidebarHelpMenu* helpMenu() const;

    // Opens the link's page in the default browser and logs the outcome.
    static void openHelpLink(HelpLink link);

Q_SIGNALS:
    void helpMenuPresentedChanged(bool presented);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTexts();
    void showMenu();
    void closeMenu();
    void placeMenu();
    void cancelMenu();

    OpenSettings openSettings_;
    SidebarIconButton* helpButton_ = nullptr;
    SidebarIconButton* settingsButton_ = nullptr;
    QPointer<SidebarHelpMenu> menu_;
    QPointer<QWidget> menuShadow_;
    QPointer<SidebarHelpMenuDismissal> dismissal_;
    QPointer<QWidget> menuHost_;
    bool helpMenuPresented_ = false;
};

} // namespace vx

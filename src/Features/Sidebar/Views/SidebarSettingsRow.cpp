/*
 * Runs the help button, the settings button and the life of the help menu. Every way of opening or
 * closing the menu, apart from destruction, goes through setHelpMenuPresented, which keeps the
 * flag, the widgets, the button's highlight and the signal in step. Showing builds three
 * short-lived objects: the menu and its shadow as children of the window, and the dismissal as a
 * child of the row. They are held in QPointers because the window can delete its children first.
 * While the menu is up, the row's own events and an event filter on the window call placeMenu to
 * keep it beside the button.
 */
#include "Features/Sidebar/Views/SidebarSettingsRow.h"

#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Features/Sidebar/Views/SidebarHelpMenu.h"
#include "Features/Sidebar/Views/SidebarHelpMenuDismissal.h"
#include "Features/Sidebar/Views/SidebarIconButton.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/HelpLinkOpening.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace vx {

namespace {
    const QString kTag = QStringLiteral("[Sidebar]");
    constexpr int kMenuGap = 8; // between the menu's bottom edge and the help button's top edge

    // The menu's shadows reach beyond its frame, so they are painted on a layer
    // beneath it that lets every press through to what lies below.
    class HelpMenuShadow : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        // placeMenu makes this layer larger than the menu by shadowMargin on each side, so
        // shrinking the rect by the same amount gives back the menu's frame, around which the
        // shadows are drawn.
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            const int m = SidebarHelpMenu::shadowMargin;
            SidebarHelpMenu::paintShadows(painter, QRectF(rect().adjusted(m, m, -m, -m)), AppearanceManager::isDark());
        }
    };
}

SidebarHelpMenu* SidebarSettingsRow::helpMenu() const
{
    return menu_.data();
}

SidebarSettingsRow::SidebarSettingsRow(OpenSettings openSettings, QWidget* parent)
    : QWidget(parent)
    , openSettings_(std::move(openSettings))
{
    setObjectName(QStringLiteral("sidebarSettingsRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 20);
    layout->setSpacing(8);

    helpButton_ = new SidebarIconButton(QStringLiteral("sidebar_help_button"), this);
    helpButton_->setObjectName(QStringLiteral("sidebarHelp"));
    helpButton_->setFocusPolicy(Qt::StrongFocus);
    connect(helpButton_, &QAbstractButton::clicked, this, [this] { setHelpMenuPresented(!helpMenuPresented_); });

    settingsButton_ = new SidebarIconButton(QStringLiteral("setting_icon"), this);
    settingsButton_->setObjectName(QStringLiteral("sidebarSettings"));
    settingsButton_->setFocusPolicy(Qt::TabFocus);
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a row built without an action has to ignore
        // the click.
        if (openSettings_)
            openSettings_();
    });

    layout->addWidget(helpButton_, 0, Qt::AlignVCenter);
    layout->addWidget(settingsButton_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    applyTexts();
}

// Delegates to the constructor above. The presenter is held in a QPointer because the row doesn't
// own it: with a null presenter, or one destroyed since, the click does nothing.
SidebarSettingsRow::SidebarSettingsRow(SettingsWindowPresenter* presenter, QWidget* parent)
    : SidebarSettingsRow(
        [presenter = QPointer<SettingsWindowPresenter>(presenter)] {
            if (presenter)
                presenter->present();
        },
        parent)
{
}

SidebarSettingsRow::~SidebarSettingsRow()
{
    // The menu and its shadow belong to the window and would outlive the row, with a callback that
    // still points at it. closeMenu is called directly, so no presented-changed signal leaves a
    // half-destroyed row.
    closeMenu();
}

void SidebarSettingsRow::setHelpMenuPresented(bool presented)
{
    // Repeated calls end here. hideEvent relies on this, as it asks for closing whether or not a
    // menu is up.
    if (helpMenuPresented_ == presented)
        return;
    // Set before the widgets are touched, so a nested call with the same value, made while the
    // menu opens or closes, returns at once.
    helpMenuPresented_ = presented;
    if (presented)
        showMenu();
    else
        closeMenu();
    helpButton_->setHighlighted(presented);
    Q_EMIT helpMenuPresentedChanged(presented);
}

void SidebarSettingsRow::openHelpLink(HelpLink link)
{
    // The qualification picks the free function; the bare name would find this member, which
    // returns nothing.
    if (vx::openHelpLink(link))
        LogManager::info(kTag + QStringLiteral(" Help link opened link=") + helpLinkName(link), LogCategory::Ui);
    else
        LogManager::warning(
            kTag + QStringLiteral(" Help link open failed link=") + helpLinkName(link), LogCategory::Ui);
}

void SidebarSettingsRow::showMenu()
{
    // With no parent window this is the row itself, a case that the filter handling here and in
    // closeMenu leaves out.
    QWidget* host = window();
    menuHost_ = host;
    menuShadow_ = new HelpMenuShadow(host);
    menuShadow_->setObjectName(QStringLiteral("sidebarHelpMenuShadow"));
    menuShadow_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A fresh menu each time, so hover and keyboard selection start empty.
    menu_ = new SidebarHelpMenu(
        [this](HelpLink link) {
            // Closing first is possible from inside the menu's own callback because closeMenu
            // defers the deletion.
            setHelpMenuPresented(false);
            openHelpLink(link);
        },
        host);
    dismissal_ = new SidebarHelpMenuDismissal(menu_, this);
    dismissal_->setLayoutDirection(layoutDirection());
    dismissal_->setOnDismiss([this] { setHelpMenuPresented(false); });
    dismissal_->setOnCancel([this] { cancelMenu(); });
    if (host != this)
        host->installEventFilter(this);
    // Placed before it is shown, so the menu doesn't first appear at a default position.
    placeMenu();
    menuShadow_->show();
    menu_->show();
    // The order matters: the shadow goes above the window's other children, then the menu above
    // the shadow.
    menuShadow_->raise();
    menu_->raise();
}

void SidebarSettingsRow::closeMenu()
{
    // This may run inside the menu's or the dismissal's own event handling:
    // stop both at once, delete them once that handling is over.
    if (dismissal_) {
        qApp->removeEventFilter(dismissal_);
        dismissal_->setOnDismiss({});
        dismissal_->setOnCancel({});
        dismissal_->deleteLater();
        dismissal_.clear();
    }
    for (QWidget* widget : { static_cast<QWidget*>(menu_.data()), menuShadow_.data() }) {
        if (!widget)
            continue;
        widget->hide();
        widget->deleteLater();
    }
    // The objects live on until the event loop deletes them, but clearing the pointers now makes
    // helpMenu() null and placeMenu a no-op straight away.
    menu_.clear();
    menuShadow_.clear();
    if (menuHost_ && menuHost_ != this)
        menuHost_->removeEventFilter(this);
    menuHost_.clear();
}

void SidebarSettingsRow::placeMenu()
{
    if (!menu_ || !menuHost_)
        return;
    // The menu is a child of the window, so the button's position is needed in the window's
    // coordinates, not the row's.
    const QRect button(helpButton_->mapTo(menuHost_, QPoint(0, 0)), helpButton_->size());
    // Right to left, the right edges line up. QRect::right() is one less than the true edge: a
    // button at x 100 and 30 wide has right() 129, so the menu must end at 130.
    const int left
        = layoutDirection() == Qt::RightToLeft ? button.right() + 1 - SidebarHelpMenu::menuWidth : button.left();
    // For a button whose top is at y 600, the menu's top is 592 - menuHeight, which leaves its
    // bottom edge at 592.
    const QRect frame(left, button.top() - kMenuGap - SidebarHelpMenu::menuHeight, SidebarHelpMenu::menuWidth,
        SidebarHelpMenu::menuHeight);
    menu_->setGeometry(frame);
    const int m = SidebarHelpMenu::shadowMargin;
    menuShadow_->setGeometry(frame.adjusted(-m, -m, m, m));
    if (dismissal_)
        dismissal_->setLayoutDirection(layoutDirection());
}

bool SidebarSettingsRow::eventFilter(QObject* watched, QEvent* event)
{
    // A move event reports a shift within the direct parent only, so the window's own changes are
    // watched too. The event is passed on, not consumed.
    if (watched == menuHost_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeMenu();
    return QWidget::eventFilter(watched, event);
}

void SidebarSettingsRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The menu lives in the window, not in the row: it goes when the row does.
    setHelpMenuPresented(false);
}

void SidebarSettingsRow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeMenu();
}

void SidebarSettingsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMenu();
}

void SidebarSettingsRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeMenu();
}

void SidebarSettingsRow::applyTexts()
{
    helpButton_->setHelp(localizedText(QStringLiteral("Help")));
    settingsButton_->setHelp(localizedText(QStringLiteral("Settings")));
}

// Escape's path. Unlike a dismissal by an outside press, it hands the keyboard focus back to the
// button.
void SidebarSettingsRow::cancelMenu()
{
    setHelpMenuPresented(false);
    helpButton_->setFocus(Qt::OtherFocusReason);
}

} // namespace vx

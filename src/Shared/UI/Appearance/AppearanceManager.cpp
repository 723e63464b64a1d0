/*
 * Resolves the stored or given appearance setting to light or dark and puts it in force. The
 * static entry points lead through apply() to applyMode() on the single instance, which picks the
 * darkness from the mode or the desktop's scheme, and then to setDark(), which installs style and
 * palette, repaints and emits appearanceChanged. In system mode a connection to the scheme source
 * calls setDark() again on each change.
 */
#include "Shared/UI/Appearance/AppearanceManager.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Appearance/DesktopColorScheme.h"
#include "Shared/UI/Appearance/ApplicationStyle.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace vx {

AppearanceManager& AppearanceManager::instance()
{
    static AppearanceManager* manager = new AppearanceManager();
    return *manager;
}

void AppearanceManager::apply(const QString& rawValue)
{
    // The log shows the resolved mode, so an unknown text appears there as the system mode.
    const AppAppearanceMode mode = appAppearanceModeFromString(rawValue).value_or(AppAppearanceMode::SystemTheme);
    instance().applyMode(mode);
    LogManager::info(QStringLiteral("[App] Applied appearance mode value=") + toString(mode), LogCategory::App);
}

void AppearanceManager::applyStoredPreference()
{
    const auto& defaults = AppRuntimeEnvironment::shared().userDefaults;
    if (defaults)
        applyStoredPreference(*defaults);
    else
        apply(toString(AppAppearanceMode::SystemTheme));
}

void AppearanceManager::applyStoredPreference(const UserDefaults& defaults)
{
    const QVariant stored = defaults.value(QString::fromLatin1(settingKey));
    apply(stored.isValid() ? stored.toString() : toString(AppAppearanceMode::SystemTheme));
}

AppAppearanceMode AppearanceManager::currentMode()
{
    return instance().mode_;
}

bool AppearanceManager::isDark()
{
    return instance().dark_;
}

void AppearanceManager::setDesktopColorScheme(DesktopColorScheme* source)
{
    AppearanceManager& self = instance();
    // Only swaps the source: the new one is neither read nor watched until the next apply. Null
    // brings back the manager's own session bus source at its next use.
    if (self.desktopScheme_)
        QObject::disconnect(self.desktopScheme_, nullptr, &self, nullptr);
    self.desktopScheme_ = source;
}

DesktopColorScheme* AppearanceManager::desktopScheme()
{
    // The own source is created on first need, as a child of the manager, and kept in a separate
    // pointer so that it is reused after a handed-in source is withdrawn.
    if (!desktopScheme_) {
        if (!ownDesktopScheme_)
            ownDesktopScheme_ = new DesktopColorScheme(QDBusConnection::sessionBus(), this);
        desktopScheme_ = ownDesktopScheme_;
    }
    return desktopScheme_;
}

void AppearanceManager::applyMode(AppAppearanceMode mode)
{
    mode_ = mode;
    DesktopColorScheme* source = desktopScheme();
    // Comes before the switch for two reasons: light and dark must stop following the desktop, and
    // applying the system mode repeatedly must not pile up connections.
    QObject::disconnect(source, nullptr, this, nullptr);
    switch (mode) {
    case AppAppearanceMode::Light:
        setDark(false);
        return;
    case AppAppearanceMode::Dark:
        setDark(true);
        return;
    case AppAppearanceMode::SystemTheme:
        break;
    }
    // Settles the colours now; the connection below handles later changes.
    setDark(source->read() == DesktopColorScheme::Scheme::Dark);
    source->watch();
    connect(source, &DesktopColorScheme::schemeChanged, this, [this](DesktopColorScheme::Scheme scheme) {
        if (mode_ == AppAppearanceMode::SystemTheme)
            setDark(scheme == DesktopColorScheme::Scheme::Dark);
    });
}

void AppearanceManager::setDark(bool dark)
{
    // The unstyled case counts as a change, so the first call emits even for light, which equals
    // the initial value of dark_. Without a QApplication styled_ stays false and each call emits.
    const bool changed = dark != dark_ || !styled_;
    // Set before the repaint and the signal, because isDark() must already give the new answer to
    // whoever reacts to them.
    dark_ = dark;
    // The cast gives null without an application object or with a mere QCoreApplication; then only
    // the state and the signal are updated.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!styled_) {
            // Installed once, as light and dark differ only in palette and named colours.
            // QApplication takes ownership of the style.
            QApplication::setStyle(new ApplicationStyle());
            styled_ = true;
        }
        QApplication::setPalette(palette(dark));
        // Painted widgets read the named colours; make them draw again.
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    }
    if (changed)
        Q_EMIT appearanceChanged(dark);
}

// Depends on the argument alone and not on isDark(), so either palette can be built whatever is in
// force.
QPalette AppearanceManager::palette(bool dark)
{
    auto c = [dark](ColorResource color) { return colorValue(color, dark); };
    const QColor text = dark ? QColor(0xE8, 0xE9, 0xEB) : c(ColorResource::Gray90);
    const QColor window = dark ? QColor(0x1E, 0x1F, 0x22) : QColor(0xF5, 0xF6, 0xF8);
    const QColor base = dark ? QColor(0x17, 0x18, 0x1A) : QColor(0xFF, 0xFF, 0xFF);
    const QColor button = dark ? QColor(0x2D, 0x2E, 0x33) : QColor(0xFF, 0xFF, 0xFF);
    const QColor disabledText = c(ColorResource::Gray40);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, c(ColorResource::Gray10));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::BrightText, c(ColorResource::White100));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, dark ? QColor(0x2D, 0x2E, 0x33) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, c(ColorResource::Gray50));
    p.setColor(QPalette::Highlight, c(ColorResource::Primary500));
    p.setColor(QPalette::HighlightedText, c(ColorResource::White100));
    p.setColor(QPalette::Link, c(ColorResource::Primary500));
    p.setColor(QPalette::LinkVisited, c(ColorResource::Primary700));
    p.setColor(QPalette::Light, dark ? QColor(0x3A, 0x3C, 0x41) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Midlight, dark ? QColor(0x33, 0x35, 0x3A) : QColor(0xEE, 0xEF, 0xF2));
    p.setColor(QPalette::Mid, c(ColorResource::Gray30));
    p.setColor(QPalette::Dark, dark ? QColor(0x12, 0x12, 0x14) : QColor(0xA0, 0xA4, 0xAB));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // setColor() without a group writes all groups, so these disabled overrides must come after
    // the general colours or they would be overwritten.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    // The label of a filled button ("White-100" on "Primary-400"). Disabled, its
    // grey fill marks it in the light appearance; white on dark grey reads as
    // enabled, so in the dark one the label fades as well.
    p.setColor(QPalette::Disabled, QPalette::BrightText, c(dark ? ColorResource::White30 : ColorResource::White100));
    return p;
}

} // namespace vx

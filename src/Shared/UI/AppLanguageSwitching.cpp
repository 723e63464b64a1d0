/*
 * Stores a language choice and then announces it to the running application's windows.
 */
#include "Shared/UI/AppLanguageSwitching.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vx {

void applyLanguagePreference(AppLanguagePreference preference, UserDefaults& defaults)
{
    defaults.setValue(QString::fromLatin1(AppLanguagePreference::settingsKey), preference.rawValue());
    // Must precede the events, so that widgets formatting text while they handle them already get
    // the new locale.
    QLocale::setDefault(preference.locale().locale);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}

void applyLanguagePreference(AppLanguagePreference preference)
{
    // Without a store nothing happens at all, not even the switch.
    if (const auto& defaults = AppRuntimeEnvironment::shared().userDefaults)
        applyLanguagePreference(preference, *defaults);
}

} // namespace vx

#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

namespace vx {

class UserDefaults;

// Makes a new language choice take effect: stores it under
// "settingsLanguagePreference", makes its locale the default for formatting,
// and sends QEvent::LanguageChange to every window so widgets retranslate
// (texts built earlier, such as an open message box, keep their language).
void applyLanguagePreference(AppLanguagePreference preference, UserDefaults& defaults);
void applyLanguagePreference(AppLanguagePreference preference); // into the runtime environment's store

} // namespace vx

#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QString>

namespace vx {

// The texts of the confirmation shown when a batch of links or files holds more
// than the 10 that one import takes: title, message, the button that goes on
// with the first 10 and the one that drops the whole batch. Each is looked up
// in the "Localizable" table for `locale` (the in-app language's locale),
// falling back to the English text.
QString importLimitAlertTitle(const AppLocale& locale);
QString importLimitAlertMessage(const AppLocale& locale);
QString importLimitAlertConfirmTitle(const AppLocale& locale);
QString importLimitAlertCancelTitle(const AppLocale& locale);

} // namespace vx

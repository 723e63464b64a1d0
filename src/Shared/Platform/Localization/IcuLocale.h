#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vx {

// The ICU locale of an application locale. Our identifiers mix BCP 47 tags
// ("zh-Hans", "pt-BR") with POSIX-style system names ("de_DE"); ICU reads both
// as language tags once underscores are hyphens. QLocale's own tag is the
// fallback for anything ICU rejects, the root locale the last one.
icu::Locale icuLocale(const AppLocale& locale);

icu::UnicodeString toIcuString(const QString& text);
QString fromIcuString(const icu::UnicodeString& text);

} // namespace vx

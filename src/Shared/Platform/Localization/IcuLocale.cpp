/*
 * Bridges Qt and ICU: locales by way of a language tag, strings by copying UTF-16 units together
 * with their length, so no re-encoding takes place.
 */
#include "Shared/Platform/Localization/IcuLocale.h"

namespace vx {

icu::Locale icuLocale(const AppLocale& locale)
{
    QString tag = locale.identifier;
    tag.replace(u'_', u'-');
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(tag.toStdString(), status);
    // An empty identifier must not count as an answer, so that QLocale's tag gets its turn.
    if (U_SUCCESS(status) && !result.isBogus() && !tag.isEmpty())
        return result;
    // ICU functions do nothing when entered with a failure code, hence the reset.
    status = U_ZERO_ERROR;
    result = icu::Locale::forLanguageTag(locale.locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) && !result.isBogus() ? result : icu::Locale::getRoot();
}

icu::UnicodeString toIcuString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcuString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace vx

/*
 * Turns an update state into text: a status line and a button title for people, and a fixed,
 * untranslated form for logs. Both translated methods first settle on one locale, then choose the
 * text by kind, so a single call does not mix languages. The download line also passes its byte
 * counts through the percentage formatter. The state is only read here.
 */
#include "Shared/Updates/UpdateSettingsState.h"

#include "Shared/Platform/Localization/IcuLocale.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <unicode/numfmt.h>

#include <algorithm>
#include <memory>

namespace vx {

namespace {

    // Without a locale the preference is asked again on each call, as nothing is kept here.
    AppLocale resolved(const std::optional<AppLocale>& locale)
    {
        return locale ? *locale : AppLanguagePreference::current().locale();
    }

    // The key is "Checking" alone; the full stops belong to no language.
    QString checkingText(const AppLocale& locale)
    {
        return localizedText(QStringLiteral("Checking"), locale) + QStringLiteral("...");
    }

} // namespace

QString formattedUpdatePercentage(double fraction, const AppLocale& locale)
{
    // ICU calls do nothing when handed a failure code, so this must start out as success.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createPercentInstance(icuLocale(locale), status));
    // Without a formatter the sign directly follows the number: 0.5 gives 50 and the sign, with no
    // space even where the language writes one.
    if (U_FAILURE(status) || !format)
        return locale.locale.toString(qRound(fraction * 100)) + locale.locale.percent();
    // The percent style multiplies by 100 itself, so the fraction goes in unscaled. Rounding can
    // show 100% early: 0.996 already does.
    format->setMaximumFractionDigits(0);
    format->setMinimumFractionDigits(0);
    icu::UnicodeString text;
    format->format(fraction, text);
    return fromIcuString(text);
}

std::optional<QString> UpdateSettingsState::statusText(const std::optional<AppLocale>& locale) const
{
    const AppLocale chosen = resolved(locale);
    switch (kind_) {
    case Kind::Idle:
        return std::nullopt;
    case Kind::Checking:
        return checkingText(chosen);
    case Kind::UpdateAvailable:
        return localizedText(QStringLiteral("Update available"), chosen);
    case Kind::Downloading: {
        const QString downloading = localizedText(QStringLiteral("Downloading"), chosen);
        if (progress_.expected == 0)
            return downloading;
        // Converted before dividing, since whole-number division would give 0 until the end. 300
        // of 1000 gives 0.3; 1200 of 1000 gives 1.2 and is capped at 1.0.
        const double fraction = std::min(1.0, double(progress_.received) / double(progress_.expected));
        return downloading + u' ' + formattedUpdatePercentage(fraction, chosen);
    }
    case Kind::Verifying:
        return localizedText(QStringLiteral("Verifying update"), chosen);
    case Kind::ReadyToInstall:
        return localizedText(QStringLiteral("Update ready to install"), chosen);
    case Kind::Installing:
        return localizedText(QStringLiteral("Installing update"), chosen);
    case Kind::Unable:
        return localizedText(QStringLiteral("Unable to check for updates"), chosen);
    }
    return std::nullopt;
}

QString UpdateSettingsState::actionTitle(const std::optional<AppLocale>& locale) const
{
    const AppLocale chosen = resolved(locale);
    switch (kind_) {
    case Kind::Idle:
        return localizedText(QStringLiteral("Check for Updates"), chosen);
    case Kind::Checking:
        return checkingText(chosen);
    case Kind::UpdateAvailable:
        return localizedText(QStringLiteral("Download"), chosen);
    case Kind::Downloading:
    case Kind::Verifying:
        return localizedText(QStringLiteral("Show Progress"), chosen);
    // UpdateSettingsStore disables the action while installing, so the title stays but cannot be
    // used.
    case Kind::ReadyToInstall:
    case Kind::Installing:
        return localizedText(QStringLiteral("Install Update"), chosen);
    case Kind::Unable:
        return localizedText(QStringLiteral("Retry"), chosen);
    }
    return {};
}

QString debugText(const UpdateSettingsState& state)
{
    using Kind = UpdateSettingsState::Kind;
    switch (state.kind()) {
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::Checking:
        return QStringLiteral("checking");
    case Kind::UpdateAvailable:
        return QStringLiteral("updateAvailable");
    case Kind::Downloading:
        // Raw counts, neither capped nor hidden when the length is unknown: 300 bytes without a
        // length reads "downloading(300/0)".
        return QStringLiteral("downloading(%1/%2)").arg(state.progress().received).arg(state.progress().expected);
    case Kind::Verifying:
        return QStringLiteral("verifying");
    case Kind::ReadyToInstall:
        return QStringLiteral("readyToInstall");
    case Kind::Installing:
        return QStringLiteral("installing");
    case Kind::Unable:
        return QStringLiteral("unable");
    }
    return {};
}

} // namespace vx

#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vx {

// The text lookup for everything built outside a widget tree (alerts,
// notifications, error descriptions, menus, window titles). `englishText` is both
// the key of the "Localizable" table and the fallback; `locale` defaults to the
// locale of AppLanguagePreference::current(). Safe on any thread.
QString localizedText(const QString& englishText, const std::optional<AppLocale>& locale = std::nullopt);

// Looks the format up like localizedText() and fills its placeholders in one
// pass: "%@" (a string, inserted as is, never re-scanned), "%d"/"%i"/"%ld"/"%lld"/"%u"
// (an integer written in the locale's digits, no grouping), positional forms such
// as "%1$@", and "%%". Arguments never act as formats themselves, so outside text
// (torrent names, paths) is safe to pass.
QString localizedFormat(
    const QString& englishFormat, const QVariantList& arguments, const std::optional<AppLocale>& locale = std::nullopt);

// A counted text ("1 File", "3 Files") in the plural form its language gives
// the count. `englishFormat` is the key, with "%n" for the count and "(s)"
// where English adds its plural ending ("%n File(s)"); a table answers it
// with one form per plural category of its language (Qt's numerus forms, in
// the order lrelease gives them), and without an entry the English forms are
// shown. The count is written in the locale's digits, without grouping.
QString localizedCount(
    const QString& englishFormat, qint64 count, const std::optional<AppLocale>& locale = std::nullopt);

// The substitution step of localizedFormat() on an already looked-up format.
QString formatPlaceholders(const QString& format, const QVariantList& arguments, const QLocale& locale);

} // namespace vx

/*
 * Looks up the four texts of the batch limit question by their English wording; the 10 in the
 * message is written out and has to change together with ExternalImportCoordinator::kBatchLimit.
 */
#include "Features/Torrents/Import/ImportLimitAlertTexts.h"

#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

QString importLimitAlertTitle(const AppLocale& locale)
{
    return localizedText(QStringLiteral("Torrent Limit Exceeded"), locale);
}

QString importLimitAlertMessage(const AppLocale& locale)
{
    return localizedText(QStringLiteral("Only the first 10 links will be processed."), locale);
}

QString importLimitAlertConfirmTitle(const AppLocale& locale)
{
    return localizedText(QStringLiteral("Got it"), locale);
}

QString importLimitAlertCancelTitle(const AppLocale& locale)
{
    return localizedText(QStringLiteral("Cancel All"), locale);
}

} // namespace vx

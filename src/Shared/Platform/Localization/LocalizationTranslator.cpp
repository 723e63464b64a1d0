/*
 * Answers Qt's translation calls for one context from the application's own text lookup, and hooks
 * itself into the application object once.
 */
#include "Shared/Platform/Localization/LocalizationTranslator.h"

#include "Shared/Platform/Localization/LocalizedText.h"

#include <QCoreApplication>

#include <cstring>

namespace vx {

LocalizationTranslator::LocalizationTranslator(QObject* parent)
    : QTranslator(parent)
{
}

QString LocalizationTranslator::translate(
    const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // An empty result tells Qt that this translator has no answer, so its other translators are
    // asked.
    if (!context || !sourceText || std::strcmp(context, "Localizable") != 0)
        return {};
    return localizedText(QString::fromUtf8(sourceText));
}

bool installLocalizationTranslator()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    if (application->findChild<LocalizationTranslator*>(QString(), Qt::FindDirectChildrenOnly))
        return true;
    // The application as parent is what lets the search above find the translator on a later call.
    return QCoreApplication::installTranslator(new LocalizationTranslator(application));
}

} // namespace vx

/*
 * Finds, loads and remembers the translation table that fits a locale. A request goes to the cache
 * first; on a miss the resolver turns the locale into candidate names, tries to load each as a
 * file in the source bundle's folder and stops at the first that loads. If none does, the source
 * bundle itself is stored as the result, so the failed search is not repeated for that key.
 */
#include "Shared/Platform/Localization/VXLocalizationBundleCache.h"

#include <QFileInfo>
#include <QTranslator>

#include <limits>

namespace vx {

LocalizationBundle::LocalizationBundle(QString path)
    : path_(std::move(path))
{
}

LocalizationBundle::~LocalizationBundle() = default;

std::shared_ptr<const LocalizationBundle> LocalizationBundle::main()
{
    // The cache keys its entries by the source's address, so the same object has to be handed out
    // on each call; a fresh one would miss the cache every time.
    static const std::shared_ptr<const LocalizationBundle> bundle
        = std::make_shared<LocalizationBundle>(QStringLiteral(":/i18n"));
    return bundle;
}

std::shared_ptr<const LocalizationBundle> LocalizationBundle::load(const QString& path)
{
    // QTranslator::load() tries shortened file names when the given one is missing. Checking first
    // keeps a candidate from being answered by some other file.
    if (!QFileInfo::exists(path))
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path))
        return nullptr;
    auto bundle = std::make_shared<LocalizationBundle>(path);
    bundle->translator_ = std::move(translator);
    return bundle;
}

QString LocalizationBundle::lookup(const QString& englishText, const QString& table) const
{
    if (!translator_)
        return englishText;
    const QString translated = translator_->translate(table.toUtf8().constData(), englishText.toUtf8().constData());
    return translated.isEmpty() ? englishText : translated;
}

// Unlike lookup(), a miss gives an empty string, since the caller has to build the English
// singular or plural itself. For a count of 3,000,000,005 the table is asked with 1,000,000,005:
// the last nine digits are 5, added to 10^9, which still fits an int.
QString LocalizationBundle::lookupCount(const QString& englishFormat, qint64 count) const
{
    if (!translator_)
        return {};
    // The plural rules look at the count's last digits and whether it is 0,
    // 1 or more: a count beyond int keeps its last nine digits above 10^9.
    const int n = count <= std::numeric_limits<int>::max() ? int(count) : int(1'000'000'000 + count % 1'000'000'000);
    return translator_->translate("Localizable", englishFormat.toUtf8().constData(), nullptr, n);
}

void appendUniqueLocaleIdentifier(const std::optional<QString>& identifier, QStringList& list)
{
    if (!identifier || identifier->isEmpty() || list.contains(*identifier))
        return;
    list.append(*identifier);
}

VXLocalizationBundleCache::VXLocalizationBundleCache(Resolver resolver)
    : resolver_(std::move(resolver))
{
}

VXLocalizationBundleCache& VXLocalizationBundleCache::shared()
{
    static VXLocalizationBundleCache cache;
    return cache;
}

std::shared_ptr<const LocalizationBundle> VXLocalizationBundleCache::bundle(
    const std::shared_ptr<const LocalizationBundle>& source, const AppLocale& locale)
{
    // The hour cycle is not part of the key, so locales that differ only in their clock share one
    // entry.
    const Key key { source.get(), locale.identifier };
    {
        std::lock_guard guard(lock_);
        if (const auto it = entries_.find(key); it != entries_.end())
            return it->second.resolved;
    }
    std::shared_ptr<const LocalizationBundle> resolved = resolver_ ? resolver_(*source, locale) : nullptr;
    // A null result would leave callers nothing to look texts up in; the source stands in for it.
    if (!resolved)
        resolved = source;
    std::lock_guard guard(lock_);
    // try_emplace() leaves an existing entry alone, so a thread that resolved the same key later
    // drops its own bundle and returns the stored one.
    const auto [it, inserted] = entries_.try_emplace(key, Entry { source, resolved });
    return it->second.resolved;
}

// "zh_TW" gives "zh-TW", "zh-Hant", "zh"; "de_DE" gives "de-DE", "de", as "Latn" is not in its
// identifier. For "pt_BR" the explicit "pt-BR" repeats the first candidate and is dropped.
QStringList VXLocalizationBundleCache::lprojCandidates(const AppLocale& appLocale)
{
    const QLocale& locale = appLocale.locale;
    QStringList candidates;
    appendUniqueLocaleIdentifier(QString(appLocale.identifier).replace(u'_', u'-'), candidates);

    const bool hasLanguage = locale.language() != QLocale::AnyLanguage && locale.language() != QLocale::C;
    const QString language = hasLanguage ? QLocale::languageToCode(locale.language()) : QString();
    // Qt fills in the likely script of every locale; only a script that the
    // identifier names, or that tells two written forms of one language apart,
    // is a folder worth trying.
    const bool scriptMatters = locale.language() == QLocale::Chinese || locale.language() == QLocale::Serbian
        || appLocale.identifier.contains(QLocale::scriptToCode(locale.script()));
    // AnyScript needs its own test: its code is empty, and an empty string is contained in any
    // identifier.
    if (hasLanguage && locale.script() != QLocale::AnyScript && scriptMatters)
        appendUniqueLocaleIdentifier(language + u'-' + QLocale::scriptToCode(locale.script()), candidates);
    if (language == QLatin1String("pt") && locale.territory() == QLocale::Brazil)
        appendUniqueLocaleIdentifier(QStringLiteral("pt-BR"), candidates);
    if (hasLanguage)
        appendUniqueLocaleIdentifier(language, candidates);
    return candidates;
}

std::shared_ptr<const LocalizationBundle> VXLocalizationBundleCache::resolveLocalizedBundle(
    const LocalizationBundle& source, const AppLocale& locale)
{
    // The order matters: with "de" tried before "de-DE", a regional table would never be reached.
    // For "de" the path is ":/i18n/Localizable_de.qm" when the source is the main bundle.
    for (const QString& candidate : lprojCandidates(locale)) {
        if (auto bundle = LocalizationBundle::load(source.path() + u"/Localizable_" + candidate + u".qm"))
            return bundle;
    }
    return nullptr;
}

} // namespace vx

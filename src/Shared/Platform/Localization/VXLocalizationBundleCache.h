#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class QTranslator;

namespace vx {

// A set of translation tables. The application's own ("main") bundle is the
// resource folder ":/i18n" and answers every key with the key itself; a language
// bundle is one compiled table ":/i18n/Localizable_<language>.qm" of that folder.
// Immutable once made, so lookups may run on any thread.
class LocalizationBundle {
public:
    explicit LocalizationBundle(QString path);
    ~LocalizationBundle();
    LocalizationBundle(const LocalizationBundle&) = delete;
    LocalizationBundle& operator=(const LocalizationBundle&) = delete;

    static std::shared_ptr<const LocalizationBundle> main();
    // The language bundle at `path`, or none when no table can be loaded from there.
    static std::shared_ptr<const LocalizationBundle> load(const QString& path);

    QString path() const { return path_; }
    bool hasTable() const { return translator_ != nullptr; }
    // The table's entry for the English text, or the text itself when there is none.
    QString lookup(const QString& englishText, const QString& table = QStringLiteral("Localizable")) const;
    // The table's plural form of a counted text for `count`, "%n" still in
    // it; empty when the table has no entry for it.
    QString lookupCount(const QString& englishFormat, qint64 count) const;

private:
    QString path_;
    std::unique_ptr<QTranslator> translator_;
};

// Appends `identifier` unless it is absent, empty or already listed (exact comparison).
void appendUniqueLocaleIdentifier(const std::optional<QString>& identifier, QStringList& list);

// The cache of language bundles per (source bundle, locale identifier). Entries
// are never removed. Safe to use from any thread: the map is guarded by a lock
// and the resolver runs outside it, so two threads missing the same key may
// both resolve it and both get the entry stored first.
class VXLocalizationBundleCache {
public:
    using Resolver = std::function<std::shared_ptr<const LocalizationBundle>(
        const LocalizationBundle& source, const AppLocale& locale)>;

    explicit VXLocalizationBundleCache(Resolver resolver = &VXLocalizationBundleCache::resolveLocalizedBundle);

    static VXLocalizationBundleCache& shared();

    // The bundle to look texts up in; the source itself when no language bundle fits.
    std::shared_ptr<const LocalizationBundle> bundle(
        const std::shared_ptr<const LocalizationBundle>& source, const AppLocale& locale);

    // Table names to try for a locale, most specific first: the identifier with
    // '-' for '_', language-script, "pt-BR" for Portuguese in Brazil, the language.
    static QStringList lprojCandidates(const AppLocale& locale);
    // The first candidate whose table exists below the source bundle's folder.
    static std::shared_ptr<const LocalizationBundle> resolveLocalizedBundle(
        const LocalizationBundle& source, const AppLocale& locale);

private:
    struct Entry {
        std::shared_ptr<const LocalizationBundle> source; // keeps the key's identity from being reused
        std::shared_ptr<const LocalizationBundle> resolved;
    };
    using Key = std::pair<const LocalizationBundle*, QString>;

    std::mutex lock_;
    Resolver resolver_;
    std::map<Key, Entry> entries_;
};

} // namespace vx

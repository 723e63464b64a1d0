/*
 * Tests the way from a stored language choice to the text, numbers and clock times shown. A raw
 * value in the settings becomes an AppLanguagePreference, which gives an AppLocale, and that
 * locale selects a translation table through a list of candidate names, with the English key as
 * the last resort. Many tests pass the locale explicitly. Those for calls without a locale write
 * the choice into the shared UserDefaults of AppRuntimeEnvironment and must remove it again, or
 * later tests in the same process would run in that language.
 */
#include "PlatformTestSupport.h"

#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizationTranslator.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/Platform/Localization/VXLocalizationBundleCache.h"

#include "support/TestSandbox.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

using namespace vx;

TEST(AppLanguagePreference, RawValuesRoundTripAndOnlyExactOnesCount)
{
    // The count and both ends of the list are fixed here, so adding or moving a language means
    // updating these lines.
    ASSERT_EQ(AppLanguagePreference::allCases().size(), 18u);
    EXPECT_EQ(AppLanguagePreference::allCases().front(), AppLanguagePreference::FollowSystem);
    EXPECT_EQ(AppLanguagePreference::allCases().back(), AppLanguagePreference::Turkish);
    for (AppLanguagePreference preference : AppLanguagePreference::allCases())
        EXPECT_EQ(AppLanguagePreference::fromRawValue(preference.rawValue()), preference);

    // Near misses: a locale identifier, wrong capitals, a trailing space, an empty string and an
    // invented name. Matching neither trims nor ignores case.
    for (const char* raw : { "en", "English", "de ", "zh-hans", "", "follow-system" })
        EXPECT_FALSE(AppLanguagePreference::fromRawValue(QString::fromLatin1(raw))) << raw;
}

TEST(AppLanguagePreference, StoredValueDecidesAndUnknownFollowsTheSystem)
{
    test::TestSandbox sandbox;
    UserDefaults defaults(sandbox.path("prefs.ini"));
    // Nothing is stored yet, so this is the answer for a first start.
    EXPECT_EQ(AppLanguagePreference::current(defaults), AppLanguagePreference::FollowSystem);

    const struct {
        const char* stored;
        AppLanguagePreference expected;
    } cases[] = {
        { "de", AppLanguagePreference::German },
        { "pt-BR", AppLanguagePreference::PortugueseBrazil },
        { "english", AppLanguagePreference::English },
        { "en", AppLanguagePreference::FollowSystem }, // a locale identifier, not a raw value
        { "klingon", AppLanguagePreference::FollowSystem },
    };
    for (const auto& c : cases) {
        defaults.setValue(QString::fromLatin1(AppLanguagePreference::settingsKey), QString::fromLatin1(c.stored));
        EXPECT_EQ(AppLanguagePreference::current(defaults), c.expected) << c.stored;
    }
}

TEST(AppLanguagePreference, LocalesAndDisplayNames)
{
    const AppLocale german = AppLanguagePreference(AppLanguagePreference::German).locale();
    EXPECT_EQ(german.identifier, QStringLiteral("de"));
    EXPECT_EQ(german.locale.language(), QLocale::German);
    EXPECT_EQ(german.locale.toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));

    // A language is named in its own script whatever locale is passed, so users can find theirs in
    // a foreign interface. The entry for following the system is translated instead.
    EXPECT_EQ(AppLanguagePreference(AppLanguagePreference::SimplifiedChinese).displayName(german),
        QStringLiteral("简体中文"));
    EXPECT_EQ(AppLanguagePreference(AppLanguagePreference::Tagalog).displayName(german), QStringLiteral("Tagalog"));
    EXPECT_EQ(AppLanguagePreference(AppLanguagePreference::FollowSystem).displayName(german),
        QStringLiteral("System folgen"));
    EXPECT_EQ(AppLanguagePreference(AppLanguagePreference::FollowSystem)
                  .displayName(AppLocale::fromIdentifier(QStringLiteral("sv"))),
        QStringLiteral("Follow System")); // no Swedish table: the key itself
}

TEST(AppLanguagePreference, ClockComesFromTheSystemInItsOrder)
{
    using H = AppHourCycle;
    // An invalid QVariant stands for a switch that is not set, which differs from one set to
    // false.
    const QVariant absent;
    // The sources are asked in the order of the columns, and the first one present decides. A
    // switch set to false counts as an answer for the opposite clock: force24 "false" gives the
    // 12-hour clock without looking at force12.
    const struct {
        std::optional<H> localeCycle;
        QVariant force24;
        QVariant force12;
        std::optional<H> expected;
    } cases[] = {
        { H::OneToTwelve, true, absent, H::OneToTwelve }, // the system locale's clock comes first
        { H::ZeroToTwentyThree, absent, true, H::ZeroToTwentyThree },
        { std::nullopt, QStringLiteral("true"), absent, H::ZeroToTwentyThree }, // as the INI store gives it back
        { std::nullopt, QStringLiteral("false"), absent, H::OneToTwelve },
        { std::nullopt, absent, true, H::OneToTwelve },
        { std::nullopt, absent, false, H::ZeroToTwentyThree },
        { std::nullopt, true, true, H::ZeroToTwentyThree }, // the 24-hour switch is asked first
        { std::nullopt, absent, absent, std::nullopt },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const SystemHourCycleSettings system { c.localeCycle, c.force24, c.force12 };
        EXPECT_EQ(system.hourCycle(), c.expected) << "case " << i;
        // The chosen language must not override the system's clock: the identifier stays "de"
        // while the hour cycle follows the case.
        const AppLocale german = AppLanguagePreference(AppLanguagePreference::German).locale(system);
        EXPECT_EQ(german.hourCycle, c.expected) << "case " << i;
        EXPECT_EQ(german.identifier, QStringLiteral("de"));
    }

    // German chosen on a 12-hour system: German numbers and dates, the system's clock.
    const SystemHourCycleSettings twelveHourSystem { H::OneToTwelve, {}, {} };
    // 14:05 becomes 2:05 PM with a narrow no-break space (U+202F) before the marker, so an
    // ordinary space in the expected text would fail.
    const AppLocale german = AppLanguagePreference(AppLanguagePreference::German).locale(twelveHourSystem);
    EXPECT_EQ(german.locale.toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));
    EXPECT_EQ(german.locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat), QStringLiteral("05.03.24"));
    EXPECT_EQ(german.formattedTime(QTime(14, 5)), QStringLiteral("2:05\u202fPM"));
    // Without a stated clock the language's own applies.
    EXPECT_EQ(AppLanguagePreference(AppLanguagePreference::German)
                  .locale(SystemHourCycleSettings {})
                  .formattedTime(QTime(14, 5)),
        QStringLiteral("14:05"));
    // Following the system takes the system's locale whole.
    EXPECT_EQ(AppLanguagePreference(AppLanguagePreference::FollowSystem).locale(twelveHourSystem), AppLocale::system());
}

// One pattern for every clock time: the language's own form for the clock in
// force, never a 24-hour pattern with its hours swapped ("02:05 PM").
TEST(AppLanguagePreference, ClockTimesInEachLanguageAndClock)
{
    using H = AppHourCycle;
    // Left empty to mean that no clock is stated, which lets the language's own one apply.
    const std::optional<H> own;
    // The two times are picked for their edges. 14:05 needs its hour converted on a 12-hour clock,
    // and 00:30 must read 12:30 there. On a 24-hour clock 00:30 also shows whether the language
    // pads the hour, as "00:30" in German or "0:30" in Spanish.
    const struct {
        const char* identifier;
        std::optional<H> cycle;
        const char* afternoon; // 14:05
        const char* midnight; // 00:30
    } cases[] = {
        { "en", own, "2:05\u202fPM", "12:30\u202fAM" },
        { "en_US", H::ZeroToTwentyThree, "14:05", "00:30" },
        { "en_GB", own, "14:05", "00:30" },
        { "en_GB", H::OneToTwelve, "2:05\u202fpm", "12:30\u202fam" }, // lower-case markers stay so
        { "de", H::OneToTwelve, "2:05\u202fPM", "12:30\u202fAM" },
        { "de_DE", own, "14:05", "00:30" },
        { "es", H::OneToTwelve, "2:05\u202fp.\u00a0m.", "12:30\u202fa.\u00a0m." },
        { "es", own, "14:05", "0:30" },
        { "fr", H::OneToTwelve, "2:05\u202fPM", "12:30\u202fAM" },
        { "ja", H::OneToTwelve, "午後2:05", "午前12:30" }, // ICU writes 午前0:30: QDateTime has no 0-11 hour
        { "ja", own, "14:05", "0:30" },
        { "ko", own, "오후 2:05", "오전 12:30" }, // the marker first
        { "ko", H::ZeroToTwentyThree, "14:05", "00:30" },
        { "zh-Hans", H::OneToTwelve, "下午2:05", "上午12:30" },
        { "tr", H::OneToTwelve, "ÖS\u202f2:05", "ÖÖ\u202f12:30" },
        { "hi", own, "2:05 pm", "12:30 am" },
    };
    for (const auto& c : cases) {
        const AppLocale locale = AppLocale::fromIdentifier(QString::fromLatin1(c.identifier), c.cycle);
        SCOPED_TRACE(std::string(c.identifier) + " " + locale.timeFormat().toStdString());
        EXPECT_EQ(locale.formattedTime(QTime(14, 5)), QString::fromUtf8(c.afternoon));
        EXPECT_EQ(locale.formattedTime(QTime(0, 30)), QString::fromUtf8(c.midnight));
        // Reads the cycle back from the pattern, so a correct looking time from a pattern of the
        // wrong kind is caught. Without a stated cycle there is nothing to compare.
        if (c.cycle)
            EXPECT_EQ(hourCycleOfTimeFormat(locale.timeFormat()), c.cycle);
    }
}

TEST(AppLanguagePreference, IcuTimePatternsInQtSyntax)
{
    const QLocale english(QStringLiteral("en_US"));
    const QLocale british(QStringLiteral("en_GB"));
    // The locale matters for the case of the marker: "a" turns into AP for en_US and ap for en_GB.
    // K becomes h and k becomes H, as Qt has no letters for those hour ranges, and runs longer
    // than two are cut, so "hhh:mmm" gives "hh:mm". Fractions and zones are dropped along with
    // trailing spaces, but the dot before the fraction stays.
    const struct {
        const char* pattern;
        // A reference, so the locales must be declared before the table and outlive it.
        const QLocale& locale;
        const char* expected;
    } cases[] = {
        { "h:mm a", english, "h:mm AP" },
        { "h:mm a", british, "h:mm ap" },
        { "a h:mm", english, "AP h:mm" },
        { "HH:mm:ss", english, "HH:mm:ss" },
        { "Bh:mm", english, "APh:mm" }, // a flexible day period as am/pm
        { "aK:mm", english, "APh:mm" },
        { "kk:mm", english, "HH:mm" },
        { "hhh:mmm", english, "hh:mm" },
        { "H:mm 'Uhr'", english, "H:mm 'Uhr'" },
        { "'h''a' HH:mm", english, "'h''a' HH:mm" }, // quoted letters are text
        { "HH:mm:ss.SSS zzzz", english, "HH:mm:ss." },
        { "h:mm a v", english, "h:mm AP" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeFormatFromIcuPattern(QString::fromUtf8(c.pattern), c.locale), QString::fromUtf8(c.expected))
            << c.pattern;
    // A pattern without an hour letter has no cycle.
    EXPECT_EQ(hourCycleOfTimeFormat(QStringLiteral("mm:ss")), std::nullopt);
    // The quoted h is text, so the H after it decides.
    EXPECT_EQ(hourCycleOfTimeFormat(QStringLiteral("'h' H:mm")), AppHourCycle::ZeroToTwentyThree);
}

TEST(AppAppearanceModeTest, DisplayNamesInEachLanguage)
{
    const struct {
        const char* identifier;
        // The order must match allAppAppearanceModes(), since the names are collected in that
        // order and compared as one list.
        QStringList expected; // system theme, light, dark
    } cases[] = {
        { "en", { "Follow System", "Light", "Dark" } }, // the keys themselves
        { "de", { "System folgen", "Hell", "Dunkel" } },
        { "fr_CA", { "Suivre le système", "Clair", "Sombre" } }, // a regional locale finds the language
        { "ja", { "システムに合わせる", "ライト", "ダーク" } },
        { "ko", { "시스템 설정 따르기", "라이트", "다크" } },
        { "sv", { "Follow System", "Light", "Dark" } }, // no table: the keys
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const AppAppearanceMode mode : allAppAppearanceModes())
            names << displayName(mode, AppLocale::fromIdentifier(QString::fromLatin1(c.identifier)));
        EXPECT_EQ(names, c.expected) << c.identifier;
    }

    // The overload without a locale is tested through the shared settings, so the key is removed
    // again at the end.
    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    const QString key = QString::fromLatin1(AppLanguagePreference::settingsKey);
    defaults.setValue(key, QStringLiteral("es"));
    EXPECT_EQ(displayName(AppAppearanceMode::Dark), QStringLiteral("Oscuro"));
    defaults.remove(key);
}

TEST(LocalizationTranslator, InstalledOnceAndAnswersInTheCurrentChoice)
{
    ASSERT_TRUE(installLocalizationTranslator());
    // A second call must succeed as well, without adding another translator. The child count below
    // proves that.
    ASSERT_TRUE(installLocalizationTranslator());
    const auto installed
        = QCoreApplication::instance()->findChildren<LocalizationTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    // An assertion rather than an expectation, because front() is used further down and must not
    // be called on an empty list.
    ASSERT_EQ(installed.size(), 1);

    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    const QString key = QString::fromLatin1(AppLanguagePreference::settingsKey);
    // The choice changes twice without a new installation, so the translator has to look it up
    // again for a later translation instead of keeping the first language.
    defaults.setValue(key, QStringLiteral("zh-Hans"));
    EXPECT_EQ(QCoreApplication::translate("Localizable", "Export"), QStringLiteral("导出"));
    defaults.setValue(key, QStringLiteral("de"));
    EXPECT_EQ(QCoreApplication::translate("Localizable", "Export"), QStringLiteral("Exportieren"));
    defaults.remove(key);

    // Destroying a QTranslator also takes it out of the application's list, so no separate removal
    // is needed.
    delete installed.front(); // leaves the application's translators as they were
    EXPECT_EQ(QCoreApplication::translate("Localizable", "Export"), QStringLiteral("Export"));
}

TEST(LocalizationBundleCache, CandidatesFromMostToLeastSpecific)
{
    // Underscores become hyphens, and the list runs from region to script to bare language. For
    // Chinese the script is derived from the region: zh_CN yields zh-CN, zh-Hans, zh, while zh_TW
    // goes through zh-Hant. Order matters because a bare "zh" tried first could hide the script's
    // own table.
    const struct {
        const char* identifier;
        QStringList expected;
    } cases[] = {
        { "zh_CN", { "zh-CN", "zh-Hans", "zh" } },
        { "zh-Hans", { "zh-Hans", "zh" } },
        { "zh_TW", { "zh-TW", "zh-Hant", "zh" } },
        { "pt_BR", { "pt-BR", "pt" } },
        { "pt_PT", { "pt-PT", "pt" } },
        { "de", { "de" } },
        { "de_CH", { "de-CH", "de" } },
        { "fil", { "fil" } },
    };
    for (const auto& c : cases) {
        const AppLocale locale = AppLocale::fromIdentifier(QString::fromLatin1(c.identifier));
        EXPECT_EQ(VXLocalizationBundleCache::lprojCandidates(locale), c.expected) << c.identifier;
    }
}

TEST(LocalizationBundleCache, AppendUniqueSkipsAbsentEmptyAndRepeated)
{
    // Starts with "de" so that the repeated value has something to collide with. Of the four calls
    // just the last one adds an entry.
    QStringList list { QStringLiteral("de") };
    appendUniqueLocaleIdentifier(std::nullopt, list);
    appendUniqueLocaleIdentifier(QString(), list);
    appendUniqueLocaleIdentifier(QStringLiteral("de"), list);
    appendUniqueLocaleIdentifier(QStringLiteral("DE"), list); // case-sensitive
    EXPECT_EQ(list, (QStringList { "de", "DE" }));
}

TEST(LocalizationBundleCache, ResolvesOncePerKeyAndFallsBackToTheSource)
{
    // Atomic because the cache may call the resolver from several of the threads below at the same
    // time.
    std::atomic<int> resolverCalls = 0;
    VXLocalizationBundleCache cache([&](const LocalizationBundle& source, const AppLocale& locale) {
        ++resolverCalls;
        return VXLocalizationBundleCache::resolveLocalizedBundle(source, locale);
    });
    const auto main = LocalizationBundle::main();
    const auto german = AppLocale::fromIdentifier(QStringLiteral("de"));

    std::vector<std::thread> threads;
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // slot without a lock.
    std::vector<std::shared_ptr<const LocalizationBundle>> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = cache.bundle(main, german); });
    // Joining first makes the results written by the threads visible here and ends their use of
    // the local variables.
    for (auto& t : threads)
        t.join();
    for (const auto& bundle : results)
        EXPECT_EQ(bundle, results.front()); // all get the entry stored first
    EXPECT_TRUE(results.front()->hasTable());
    EXPECT_EQ(results.front()->path(), QStringLiteral(":/i18n/Localizable_de.qm"));

    // Taken as a baseline instead of expecting 1, since racing threads may have resolved the same
    // key more than once before an entry was stored. What must hold is that a later request adds
    // no call.
    const int callsAfterWarmUp = resolverCalls;
    EXPECT_EQ(cache.bundle(main, german), results.front());
    EXPECT_EQ(resolverCalls, callsAfterWarmUp);

    // No table for Swedish: the source bundle answers, with the English keys.
    const auto swedish = cache.bundle(main, AppLocale::fromIdentifier(QStringLiteral("sv")));
    EXPECT_EQ(swedish, main);
    EXPECT_EQ(swedish->lookup(QStringLiteral("Export")), QStringLiteral("Export"));
}

TEST(LocalizedText, TranslatedLanguagesAndEnglishFallback)
{
    const struct {
        const char* identifier;
        const char* expected;
    } cases[] = {
        { "de", "Protokolle exportiert" },
        { "fr", "Journaux exportés" },
        { "zh-Hans", "日志已导出" },
        { "zh_CN", "日志已导出" }, // a system locale finds the script's table
        { "ko", "로그를 내보냄" },
        { "sv", "Logs Exported" }, // no table at all
        { "en", "Logs Exported" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedText(
                      QStringLiteral("Logs Exported"), AppLocale::fromIdentifier(QString::fromLatin1(c.identifier))),
            QString::fromUtf8(c.expected))
            << c.identifier;
    }
    // A different fallback from the Swedish case above: here the German table exists but lacks the
    // key, and the key comes back unchanged.
    EXPECT_EQ(
        localizedText(QStringLiteral("A text nobody translated"), AppLocale::fromIdentifier(QStringLiteral("de"))),
        QStringLiteral("A text nobody translated"));
}

TEST(LocalizedText, FollowsTheStoredChoice)
{
    auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
    const QString key = QString::fromLatin1(AppLanguagePreference::settingsKey);
    defaults.setValue(key, QStringLiteral("ja"));
    EXPECT_EQ(localizedText(QStringLiteral("Export")), QStringLiteral("書き出す"));
    // English has no need of a translated text, as the keys are English already. Setting it after
    // Japanese also shows that the earlier answer does not stick.
    defaults.setValue(key, QStringLiteral("english"));
    EXPECT_EQ(localizedText(QStringLiteral("Export")), QStringLiteral("Export"));
    defaults.remove(key);
}

TEST(LocalizedText, FormatsPlaceholdersInOnePass)
{
    const QLocale german(QLocale::German);
    // Arguments are taken in order unless the placeholder gives a position counted from 1, so
    // "%2$@ before %1$@" swaps them. Inserted text is not scanned again: the "%d" inside "a%d<b>"
    // stays as it is, and the 2 goes to the real placeholder after it. A placeholder without an
    // argument becomes empty, and a lone percent sign at the end is kept.
    const struct {
        const char* format;
        QVariantList arguments;
        const char* expected;
    } cases[] = {
        { "Deleted tasks: %d", { 12345 }, "Deleted tasks: 12345" }, // no grouping separator
        { "%@ could not", { QStringLiteral("Vendrel Qiv") }, "Vendrel Qiv could not" },
        { "Tasks [%@] and %d more", { QStringLiteral("a%d<b>"), 2 }, "Tasks [a%d<b>] and 2 more" },
        { "%2$@ before %1$@", { QStringLiteral("one"), QStringLiteral("two") }, "two before one" },
        { "100%% of %lld", { qint64(3) }, "100% of 3" },
        { "missing %@", {}, "missing " },
        { "trailing %", {}, "trailing %" },
    };
    for (const auto& c : cases) {
        // The German locale would group 12345 as 12.345, which makes the first case a real check
        // that %d does not group.
        EXPECT_EQ(formatPlaceholders(QString::fromUtf8(c.format), c.arguments, german), QString::fromUtf8(c.expected))
            << c.format;
    }
    // The format string itself is the lookup key, so it is translated with its placeholders intact
    // and filled in afterwards. Changing the wording or the dot in the key would lose the
    // translation.
    EXPECT_EQ(localizedFormat(QStringLiteral("Updated tasks: %d · Skipped: %d"), { 4, 2 },
                  AppLocale::fromIdentifier(QStringLiteral("de"))),
        QStringLiteral("Aktualisierte Aufgaben: 4 · Übersprungen: 2"));
}

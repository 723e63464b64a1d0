/*
 * Checks how an experiment assignment becomes a sidebar activity card, and how that card then
 * judges its audience. Most tests are tables: a row's JSON goes through configurationOf, which
 * asks a fresh SidebarActivityService, and the result is compared with a card built by card() or
 * with kRefused. The expected cards start from the same values as the BASE and CHECK fragments, so
 * a row states only what differs. The remaining tests take the building blocks alone: locale
 * candidates, version parsing and order, eligibility, and the names of the actions. The printers
 * at the top make a failed comparison readable.
 */
#include "Features/Sidebar/Application/SidebarActivityService.h"

#include "SidebarPlacementTestSupport.h"
#include "support/QtPrinters.h"

#include <QDebug>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vx {

// GoogleTest finds this overload by argument-dependent lookup, so it has to live in the namespace
// of the type. Version 1.4 prints as [1,4]; a trailing zero component stays visible, which matters
// because {1,4} and {1,4,0} are unequal.
void PrintTo(const SidebarAppVersion& version, std::ostream* os)
{
    QStringList parts;
    for (const qint64 c : version.components)
        parts.append(QString::number(c));
    *os << '[' << parts.join(u',').toStdString() << ']';
}

// Puts the whole card on one line. An absent page prints as empty text and an absent use age as
// -1, so a card with only a maximum of 7 shows useAge=-1..7.
void PrintTo(const SidebarActivityConfiguration& card, std::ostream* os)
{
    QString text;
    QDebug d(&text);
    // QDebug puts quotes around a QString, so stray blanks in an id or a text show up in the
    // failure message; nospace keeps it from adding separators of its own.
    d.nospace() << "id=" << card.activityID << " title=" << card.title << " summary=" << card.summary
                << " primary=" << toString(card.primaryAction) << ' ' << card.primaryURL.value_or(QUrl()).toString()
                << " secondary=" << (card.secondaryAction ? toString(*card.secondaryAction) : QStringLiteral("none"))
                << ' ' << card.secondaryURL.value_or(QUrl()).toString()
                << " useAge=" << card.minimumUseAgeDays.value_or(-1) << ".." << card.maximumUseAgeDays.value_or(-1);
    *os << text.toStdString();
    *os << " versions=";
    // A missing bound prints nothing on its side of the dots: a card with only a minimum of 1.4
    // ends in "versions=[1,4]..".
    if (card.minimumAppVersion)
        PrintTo(*card.minimumAppVersion, os);
    *os << "..";
    if (card.maximumAppVersion)
        PrintTo(*card.maximumAppVersion, os);
}

} // namespace vx

using namespace vx;
using Card = SidebarActivityConfiguration;
using Action = SidebarActivityAction;

namespace {

AppLocale locale(const QString& identifier)
{
    return AppLocale::fromIdentifier(identifier);
}

// The card of the smallest complete assignment (kBase plus a check-for-updates
// button), changed by `change`.
std::optional<Card> card(const std::function<void(Card&)>& change = {})
{
    // These four values must stay equal to those in BASE and CHECK, since rows without a change
    // compare the service's result with exactly this card.
    Card c;
    c.activityID = QStringLiteral("a1");
    c.title = QStringLiteral("T");
    c.summary = QStringLiteral("S");
    c.primaryAction = Action::CheckForUpdates;
    // Calling an empty std::function throws, so the default argument has to be tested first. The
    // change runs last and can therefore overwrite any of the values set above.
    if (change)
        change(c);
    // Returned as an optional so that it compares directly with what the service returns; tests
    // that need a plain card dereference it.
    return c;
}
// Stands for an assignment that yields no card at all, as opposed to a card that lacks some
// optional part.
const std::optional<Card> kRefused = std::nullopt;

// BASE ends in a comma and CHECK does not, so BASE needs another member after it, while CHECK may
// close the object or be followed by a fragment that brings its own leading comma. Being literals,
// they join with their neighbours at compile time.
#define BASE R"("activity_id":"a1","title":"T","summary":"S",)"
#define CHECK R"("primary_action":{"type":"check_updates"})"

// A new service for each call keeps rows independent of each other. The default locale finds an
// "en" localization if the row has one and the flat texts otherwise.
std::optional<Card> configurationOf(const ABTestAssignment& assignment, const QString& identifier = "en_US")
{
    return SidebarActivityService {}.configuration(assignment, locale(identifier));
}

// Wrapped in an optional to match the card's version bounds and the result of fromString; write
// *v({ 1, 4 }) where a plain version is needed.
std::optional<SidebarAppVersion> v(std::initializer_list<qint64> components)
{
    return SidebarAppVersion { QList<qint64>(components) };
}

// The locale and the status come last and have defaults, so a row names them only when it is about
// them.
struct ConfigurationCase {
    const char* name;
    QByteArray parameters;
    std::optional<Card> expected;
    QString locale = QStringLiteral("en_US");
    qint64 status = 1;
};

} // namespace

// Two outcomes are kept apart throughout: input the card cannot do without refuses it as a whole
// (kRefused), while unreadable optional input is dropped and leaves the rest of the card intact.
// One switch that reads as off is enough to hide the card, even beside another that says true.
TEST(SidebarActivityConfiguration, ReadsAssignmentsDefensively)
{
    // Shared by the rows whose page is accepted; their lambdas capture it by reference, which
    // holds because the table is built while it is in scope.
    const QUrl page("https://example.com/page");
    // Ends in a comma like BASE, so it fits between BASE and CHECK. Both languages differ from the
    // flat "T" and "S", which shows which source a text came from.
    const QString localizations = QStringLiteral(
        R"("localizations":{"de":{"title":"Titel","summary":"Zusammenfassung"},"en":{"title":"Title","summary":"Summary"}},)");
    // A QByteArray lets the rows join it to the literals with + at run time, since a variable
    // cannot take part in literal concatenation.
    const QByteArray loc = localizations.toUtf8();
    // Values reach the table as JSON, so "enabled":0 and "show":false are a real number and a real
    // boolean, and their text form is what gets judged. Ids work alike: 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so the row fails if the id passes through one.
    const ConfigurationCase cases[] = {
        // Visibility switches: raw values as text, "hide" is no switch value here.
        { "show JSON false hides", "{" BASE R"("show":false,)" CHECK "}", kRefused },
        { "show hide keeps the card", "{" BASE R"("show":"hide",)" CHECK "}", card() },
        { "enabled as the number 0 hides", "{" BASE R"("enabled":0,)" CHECK "}", kRefused },
        { "visible DISABLED with blanks hides", "{" BASE R"("visible":" DISABLED ",)" CHECK "}", kRefused },
        { "a later off wins over true", "{" BASE R"("display":true,"show":"Off",)" CHECK "}", kRefused },
        { "a nested switch is no switch", "{" BASE R"("show":{"v":false},)" CHECK "}", card() },

        // Identity.
        { "numeric id as its digits", R"({"activity_id":42,"title":"T","summary":"S",)" CHECK "}",
            card([](Card& c) { c.activityID = "42"; }) },
        { "large integer id keeps every digit",
            R"({"activity_id":9007199254740993,"title":"T","summary":"S",)" CHECK "}",
            card([](Card& c) { c.activityID = "9007199254740993"; }) },
        { "fractional id in shortest form", R"({"activity_id":1.5,"title":"T","summary":"S",)" CHECK "}",
            card([](Card& c) { c.activityID = "1.5"; }) },
        { "blank id passed over for activityId",
            R"({"activity_id":"  ","activityId":" b2 ","id":"c3","title":"T","summary":"S",)" CHECK "}",
            card([](Card& c) { c.activityID = "b2"; }) },
        { "object id passed over for id", R"({"activity_id":{"v":1},"id":true,"title":"T","summary":"S",)" CHECK "}",
            card([](Card& c) { c.activityID = "true"; }) },
        { "no id refuses", R"({"activity_id":null,"title":"T","summary":"S",)" CHECK "}", kRefused },

        // Texts: the locale's localization, then "en", then the flat texts.
        { "German for de_AT", "{" BASE + loc + CHECK "}", card([](Card& c) {
             // There is no "de-AT" entry, so the lookup moves on to "de"; the flat "T" from BASE
             // is present but comes later in the order.
             c.title = "Titel";
             c.summary = "Zusammenfassung";
         }),
            "de_AT" },
        { "English for fr_FR", "{" BASE + loc + CHECK "}", card([](Card& c) {
             // Neither "fr-FR" nor "fr" exists here, and "en" is tried before the flat texts.
             c.title = "Title";
             c.summary = "Summary";
         }),
            "fr_FR" },
        { "each field looked up alone",
            "{" BASE R"("localizations":{"de":{"title":"Titel","summary":""},"en":{"summary":"Summary"}},)" CHECK "}",
            card([](Card& c) {
                // The two fields may end up in different languages: the title is found under "de",
                // while the blank German summary counts as missing and the search goes on to "en".
                c.title = "Titel";
                c.summary = "Summary";
            }),
            "de_DE" },
        { "localizations that are no object", "{" BASE R"("localizations":["de"],)" CHECK "}", card(), "de_DE" },
        { "flat headline when there is no title",
            R"({"activity_id":"a1","headline":"H","description":"D","summary":" ",)" CHECK "}", card([](Card& c) {
                // Without a "title" the headline serves, and the blank "summary" is passed over
                // for the description, so a text of blanks does not count as given.
                c.title = "H";
                c.summary = "D";
            }) },
        { "flat body as the last summary", R"({"activity_id":"a1","title":"T","body":"B",)" CHECK "}",
            card([](Card& c) { c.summary = "B"; }) },
        { "headline is never looked up in a localization",
            R"({"activity_id":"a1","summary":"S","localizations":{"en":{"headline":"H"}},)" CHECK "}", kRefused },
        { "title only in a localization",
            R"({"activity_id":"a1","summary":"S","localizations":{"en":{"title":"Only"}},)" CHECK "}",
            card([](Card& c) { c.title = "Only"; }) },
        { "no summary refuses", R"({"activity_id":"a1","title":"T",)" CHECK "}", kRefused },
        { "pt_BR prefers pt-PT to pt",
            "{" BASE R"("localizations":{"pt":{"title":"pt"},"pt-PT":{"title":"pt-PT"}},)" CHECK "}",
            card([](Card& c) { c.title = "pt-PT"; }), "pt_BR" },
        { "bare pt finds pt first",
            "{" BASE R"("localizations":{"pt":{"title":"pt"},"pt-PT":{"title":"pt-PT"}},)" CHECK "}",
            card([](Card& c) { c.title = "pt"; }), "pt" },
        { "Filipino reads Tagalog", "{" BASE R"("localizations":{"tl":{"title":"tl"},"en":{"title":"en"}},)" CHECK "}",
            card([](Card& c) { c.title = "tl"; }), "fil_PH" },

        // Buttons.
        { "OPEN-EXTERNAL with an http page refuses",
            "{" BASE R"("primary_action":{"type":"OPEN-EXTERNAL","url":"http://example.com/page"}})", kRefused },
        { "OPEN-EXTERNAL with an https page",
            "{" BASE R"("primary_action":{"type":" OPEN-EXTERNAL\n","url":"https://example.com/page"}})",
            card([&](Card& c) {
                // The type is trimmed, including the newline written as a JSON escape, and matched
                // without regard to case. The https page is needed here: the row above refuses the
                // same action over http.
                c.primaryAction = Action::OpenExternalWeb;
                c.primaryURL = page;
            }) },
        { "flat OPEN-EXTERNAL with an http primary_url",
            "{" BASE R"("primary_action":"OPEN-EXTERNAL","primary_url":"http://example.com/page"})", card([](Card& c) {
                // The rule for pages depends on the form. With the action as plain text and its
                // page in primary_url, an external page over http is accepted, although the action
                // object refuses it.
                c.primaryAction = Action::OpenExternalWeb;
                c.primaryURL = QUrl("http://example.com/page");
            }) },
        { "learn more with a user name in its page refuses",
            "{" BASE R"("primary_action":{"type":"learn more","url":"https://user@example.com/page"}})", kRefused },
        { "learn more with a clean page",
            "{" BASE R"("primary_action":{"type":"Learn More","url":"https://example.com/page"}})", card([&](Card& c) {
                // "Learn More" leads to the in-app window rather than the browser. Its page has to
                // be https without a user name, as the refused row above shows.
                c.primaryAction = Action::OpenClientDetails;
                c.primaryURL = page;
            }) },
        { "flat in-app page over http fails the window's rule",
            "{" BASE R"("primary_action":"in_app_detail","primary_url":"http://example.com/page"})", kRefused },
        { "action object page without a host",
            "{" BASE R"("primary_action":{"type":"external_web","url":"https:///page"}})", kRefused },
        { "action object with a numeric page", "{" BASE R"("primary_action":{"type":"external_web","url":7}})",
            kRefused },
        { "unknown object type falls through to the next name",
            "{" BASE R"("primary_action":{"type":"bogus","url":"https://example.com/x"},)"
            R"("primaryAction":{"type":"in_app_detail","url":"https://example.com/page"}})",
            card([&](Card& c) {
                // An unknown type discards its whole object: the page of the "bogus" action is not
                // carried over, and both the type and the page come from primaryAction.
                c.primaryAction = Action::OpenClientDetails;
                c.primaryURL = page;
            }) },
        { "flat page under url", "{" BASE R"("primaryAction":"view_details","url":"https://example.com/page"})",
            card([&](Card& c) {
                // "view_details" opens the browser, despite sounding like the in-app details; the
                // plain "url" may serve as the page of a primary action.
                c.primaryAction = Action::OpenExternalWeb;
                c.primaryURL = page;
            }) },
        { "the first flat page is used even when it fails",
            "{" BASE
            R"("primary_action":"external_web","primary_url":"ftp://example.com","url":"https://example.com"})",
            kRefused },
        { "no primary action refuses", "{" BASE R"("primary_action":"dance"})", kRefused },
        { "secondary page missing refuses the card", "{" BASE CHECK R"(,"secondary_action":{"type":"external_web"}})",
            kRefused },
        { "unknown secondary type gives one button", "{" BASE CHECK R"(,"secondary_action":{"type":"dance"}})",
            card() },
        { "secondary check for updates needs no page", "{" BASE CHECK R"(,"secondaryAction":"check-for-updates"})",
            card([](Card& c) { c.secondaryAction = Action::CheckForUpdates; }) },
        { "flat secondary page under its own names",
            "{" BASE CHECK R"(,"secondary_action":"external web","url":"https://example.com/wrong",)"
            R"("secondary_link_url":"https://example.com/page"})",
            card([&](Card& c) {
                // The secondary button reads its page under names of its own. The plain "url"
                // belongs to the primary button and is left alone here, though it holds a valid
                // page.
                c.secondaryAction = Action::OpenExternalWeb;
                c.secondaryURL = page;
            }) },

        // Audience.
        { "usage days and versions from the audience",
            "{" BASE CHECK
            R"(,"audience":{"usage_days":{"min":3,"max":"7"},"version":{"min_inclusive":1.4,"max_exclusive":"2"}}})",
            card([](Card& c) {
                // Numbers and texts are both read: "7" gives 7, and the JSON number 1.4 goes
                // through its text to the components 1 and 4.
                c.minimumUseAgeDays = 3;
                c.maximumUseAgeDays = 7;
                c.minimumAppVersion = v({ 1, 4 });
                c.maximumAppVersion = v({ 2 });
            }) },
        { "a negative minimum reads as 0", "{" BASE CHECK R"(,"audience":{"usage_days":{"min":-5}}})",
            card([](Card& c) { c.minimumUseAgeDays = 0; }) },
        { "an unreadable audience value falls back to the flat one",
            "{" BASE CHECK
            R"(,"audience":{"usage_days":{"min":1.5,"max":"x"}},"minimum_use_age_days":"2","max_use_age_days":9})",
            card([](Card& c) {
                // The two bounds fall back separately, each to a flat parameter: 1.5 is not whole
                // and "x" is no number, so 2 and 9 are taken.
                c.minimumUseAgeDays = 2;
                c.maximumUseAgeDays = 9;
            }) },
        { "usage days that are no object", "{" BASE CHECK R"(,"audience":{"usage_days":[1,2]},"min_use_age_days":4})",
            card([](Card& c) { c.minimumUseAgeDays = 4; }) },
        { "an audience that is no object", "{" BASE CHECK R"(,"audience":"everyone"})", card() },
        { "the first flat version is used even when it fails",
            "{" BASE CHECK R"(,"max_app_version":"...","maximum_app_version":"3","min_app_version":"beta"})",
            card([](Card& c) { c.minimumAppVersion = v({ 0 }); }) },
        { "a flat use age that is no whole number", "{" BASE CHECK R"(,"min_use_age_days":"1 0"})", card() },

        // Status.
        { "no match refuses", "{" BASE CHECK "}", kRefused, "en_US", -1 },
        { "default configuration is used", "{" BASE CHECK "}", card(), "en_US", 0 },
        { "an unknown status is used", "{" BASE CHECK "}", card(), "en_US", 7 },
    };
    // The trace puts the row's name into a failure message, and EXPECT_EQ lets the remaining rows
    // run after one has failed.
    for (const ConfigurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(configurationOf(test::assignmentFromParameters(c.parameters, c.status), c.locale), c.expected);
    }
}

// An assignment holds its parameters twice, as raw JSON and as a flat map of texts. The lookup
// goes name by name, so a raw object with a single usable member overrides just that one and the
// flat map supplies the others.
TEST(SidebarActivityConfiguration, FlatParametersServeWhenTheRawObjectIsUnusable)
{
    ABTestAssignment assignment;
    assignment.status = ABTestAssignmentStatus::experiment();
    // Uses the alternative names "id" and "primaryUrl" and a title with blanks around it, so the
    // flat map goes through the same name lists and trimming as the raw object.
    assignment.parameters = {
        { "id", "flat" },
        { "title", " Flat title " },
        { "summary", "Flat summary" },
        { "primary_action", "in-app-detail" },
        { "primaryUrl", "https://example.com/page" },
        { "show", "yes" },
    };
    const auto expected = card([](Card& c) {
        c.activityID = "flat";
        c.title = "Flat title";
        c.summary = "Flat summary";
        c.primaryAction = Action::OpenClientDetails;
        c.primaryURL = QUrl("https://example.com/page");
    });
    // Each raw value fails in a different way, for instance by being absent, by being an array
    // instead of an object, or by breaking off in the middle. The flat map alone must then give
    // the full card.
    for (const std::optional<QByteArray>& raw : { std::optional<QByteArray>(), std::optional<QByteArray>("[1,2]"),
             std::optional<QByteArray>("{\"id\":"), std::optional<QByteArray>("") }) {
        SCOPED_TRACE(raw.value_or("none").toStdString());
        assignment.rawParameters = raw;
        EXPECT_EQ(configurationOf(assignment), expected);
    }

    // A raw switch that reads as text wins over the flat one of the same name...
    assignment.rawParameters = R"({"show":"no"})";
    EXPECT_EQ(configurationOf(assignment), kRefused);
    // The reverse of the case before: now the flat switch says no and the raw one yes, which shows
    // that the raw value wins in both directions and not merely the one that hides.
    assignment.parameters["show"] = "no";
    assignment.rawParameters = R"({"show":"yes"})";
    EXPECT_EQ(configurationOf(assignment), expected);
    // ...and one that gives no text leaves the flat one to decide.
    assignment.rawParameters = R"({"show":[]})";
    EXPECT_EQ(configurationOf(assignment), kRefused);

    // An action object without a known type gives way to the flat value of the same name.
    assignment.parameters["show"] = "yes";
    // The flat "in-app-detail" is then paired with the flat primaryUrl, so the card equals the one
    // made from the flat map alone.
    assignment.rawParameters = R"({"primary_action":{"type":"bogus"}})";
    EXPECT_EQ(configurationOf(assignment), expected);
}

// A value that cannot be read leaves the minimum unset and does not refuse the card, so the tests
// expect a card in every row and look only at its bound.
TEST(SidebarActivityConfiguration, UseAgesAreCompleteDecimalIntegers)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // A JSON number is judged by its shortest text and a string by the text it holds: 3.0 becomes
    // "3" and passes, while "1.0" in quotes keeps its point and fails. Negative values are raised
    // to 0, even the lowest 64-bit one, but one step above the highest does not fit and gives
    // nothing.
    const struct {
        // Raw JSON, put into the object as it stands, so the escaped quotes decide whether the row
        // holds a string or a number.
        QByteArray value;
        std::optional<qint64> expected;
    } cases[] = {
        { "3", 3 },
        { "\"+4\"", 4 },
        { "\" 12 \"", 12 },
        { "\"-0\"", 0 },
        { "\"-9223372036854775808\"", 0 },
        { "9223372036854775807", max },
        { "\"9223372036854775807\"", max },
        { "\"9223372036854775808\"", std::nullopt },
        { "9223372036854775808", std::nullopt }, // read as a double: no longer whole text
        { "3.0", 3 }, // a number's shortest text is "3"
        { "1e3", 1000 },
        { "1.5", std::nullopt },
        { "\"1.0\"", std::nullopt },
        { "\"1 0\"", std::nullopt },
        { "\"+-1\"", std::nullopt },
        { "\"+\"", std::nullopt },
        { "\"0x10\"", std::nullopt },
        { "\"\xd9\xa3\"", std::nullopt }, // an Arabic-Indic three
        { "true", std::nullopt },
        { "\"\"", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const auto read = configurationOf(
            test::assignmentFromParameters("{" BASE CHECK R"(,"audience":{"usage_days":{"min":)" + c.value + "}}}"));
        // Guards the access below, because reading through an empty optional is undefined.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->minimumUseAgeDays, c.expected);
    }
}

// The lists are compared in order, since the first candidate that has a text wins. The "en"
// fallback is not among them; the service adds that step itself when it looks up a text.
TEST(SidebarActivityConfiguration, LocalizationCandidatesUseTheIdentifiersOwnSubtags)
{
    // Subtags are dropped from the most specific form down: zh_Hant_TW gives language, script and
    // region, then language with script, then language with region, then the language alone. An
    // encoding or modifier stays in the first candidate and is cut from the next. "fil" behaves
    // like "pt": written bare it leads, with a region its substitute "tl" comes before it.
    const struct {
        const char* identifier;
        QStringList expected;
    } cases[] = {
        // The identifier names no region: it is tried before the European table.
        { "pt", { "pt", "pt-PT" } },
        { "pt_BR", { "pt-BR", "pt-PT", "pt" } },
        { "pt-BR", { "pt-BR", "pt-PT", "pt" } },
        { "pt_PT", { "pt-PT", "pt" } },
        { "pt_AO", { "pt-AO", "pt-PT", "pt" } },
        { "zh_Hant_TW", { "zh-Hant-TW", "zh-Hant", "zh-TW", "zh" } },
        { "zh-Hans", { "zh-Hans", "zh" } },
        { "fil_PH", { "fil-PH", "tl", "fil" } },
        { "fil", { "fil", "tl" } },
        { "de_AT", { "de-AT", "de" } },
        { "es_419", { "es-419", "es" } },
        { "de_DE.UTF-8", { "de-DE.UTF-8", "de-DE", "de" } },
        { "sr_RS@latin", { "sr-RS@latin", "sr-RS", "sr" } },
        { "en", { "en" } },
        { "C", { "C" } },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(SidebarActivityService::localizationCandidates(locale(c.identifier)), c.expected);
    }
}

// The text is split at the dots and empty pieces vanish, so "1..2." has two components and "..."
// has none and gives no version. A piece that does not begin with a number counts as 0 and keeps
// its place: "v2.3" is 0 then 3.
TEST(SidebarAppVersion, ReadsLeadingNumbersOfEachPiece)
{
    // A number too large for 64 bits also becomes 0 without spoiling the rest, as
    // 9223372036854775808.1 shows. In "10.20b5" reading stops at the letter, so the 5 is lost.
    const struct {
        QString text;
        std::optional<SidebarAppVersion> expected;
    } cases[] = {
        { "", std::nullopt },
        { " \n", std::nullopt },
        { "...", std::nullopt },
        { "beta", v({ 0 }) },
        { "1.4.0", v({ 1, 4, 0 }) },
        { " 1.4.0-beta\n", v({ 1, 4, 0 }) },
        { "1..2.", v({ 1, 2 }) },
        { "v2.3", v({ 0, 3 }) },
        { "2.a7", v({ 2, 0 }) },
        { "10.20b5", v({ 10, 20 }) },
        { "9223372036854775807", v({ std::numeric_limits<qint64>::max() }) },
        { "9223372036854775808.1", v({ 0, 1 }) },
        { QString::fromUtf8("1.\xd9\xa3"), v({ 1, 0 }) }, // a numeral, but no decimal digit
        { QString::fromUtf8("1.2\xc2\xbd"), v({ 1, 0 }) }, // "2½": its numeric run is no decimal number
        { "-1.2", v({ 0, 2 }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SidebarAppVersion::fromString(c.text), c.expected);
    }
}

// Order and equality disagree on purpose: 1.4 and 1.4.0 rank the same but are different values.
// Hence <=> gives a weak ordering, and a range check must use the order, not ==.
TEST(SidebarAppVersion, MissingComponentsCountAsZeroForOrderOnly)
{
    EXPECT_EQ(*v({ 1, 4 }) <=> *v({ 1, 4, 0 }), std::weak_ordering::equivalent);
    EXPECT_NE(*v({ 1, 4 }), *v({ 1, 4, 0 }));
    // The first component that differs decides, whatever follows: 3 is below 4, so the 9 behind it
    // has no say.
    EXPECT_LT(*v({ 1, 3, 9 }), *v({ 1, 4 }));
    EXPECT_LT(*v({ 1, 9, 9 }), *v({ 2 }));
    EXPECT_GT(*v({ 2, 0, 0, 1 }), *v({ 2 }));
    EXPECT_LT(*v({ 1, 10 }), *v({ 1, 11 }));
    // Components compare as numbers. As text, "10" would sort before "9".
    EXPECT_GT(*v({ 1, 10 }), *v({ 1, 9 }));
}

// Use ages include both ends, while versions include the minimum and exclude the maximum. One age
// bound is enough to demand a known use age; without age bounds an unknown one does no harm.
TEST(SidebarActivityConfiguration, EligibilityByUseAgeAndVersion)
{
    // The cards are named locals because the table keeps references to them.
    const auto days = *card([](Card& c) {
        c.minimumUseAgeDays = 3;
        c.maximumUseAgeDays = 7;
    });
    const auto onlyMaximum = *card([](Card& c) { c.maximumUseAgeDays = 7; });
    const auto versions = *card([](Card& c) {
        c.minimumAppVersion = v({ 1, 4 });
        c.maximumAppVersion = v({ 2 });
    });
    const auto everyone = *card();
    const SidebarAppVersion app = *v({ 1, 5 });
    // The version edges rest on zero filling: 1.4.0 ranks level with the minimum 1.4 and is let
    // in, 2.0 ranks level with the maximum 2 and is kept out, and 1.9.9 is still below it.
    const struct {
        const char* name;
        const Card& card;
        std::optional<qint64> useAge;
        SidebarAppVersion version;
        bool expected;
    } cases[] = {
        { "first day", days, 3, app, true },
        { "last day", days, 7, app, true },
        { "day before", days, 2, app, false },
        { "day after", days, 8, app, false },
        { "unknown use age", days, std::nullopt, app, false },
        { "only a maximum, day 0", onlyMaximum, 0, app, true },
        { "only a maximum, unknown use age", onlyMaximum, std::nullopt, app, false },
        { "lowest version", versions, std::nullopt, *v({ 1, 4, 0 }), true },
        { "last before the maximum", versions, 9, *v({ 1, 9, 9 }), true },
        { "below the minimum", versions, 9, *v({ 1, 3, 9 }), false },
        { "the maximum itself", versions, 9, *v({ 2, 0 }), false },
        { "above the maximum", versions, 9, *v({ 3 }), false },
        { "no audience", everyone, std::nullopt, *v({ 0 }), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.card.isEligible(c.useAge, c.version), c.expected);
    }
}

// The raw values have to survive the round trip through toString and back, as they are also what
// the analytics events carry as action_type.
TEST(SidebarActivityAction, RawValuesAndDefaultTitles)
{
    const struct {
        Action action;
        const char* raw;
        const char* title;
    } cases[] = {
        { Action::CheckForUpdates, "check_updates", "Check for Updates" },
        { Action::OpenClientDetails, "in_app_detail", "Learn More" },
        { Action::OpenExternalWeb, "external_web", "View Details" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(toString(c.action), c.raw);
        // This parser is strict about case, blanks and separators, unlike the reading of
        // primary_action, which accepts "Learn More" or " OPEN-EXTERNAL" as well.
        EXPECT_EQ(sidebarActivityActionFromString(c.raw), c.action);
        EXPECT_EQ(defaultTitle(c.action, locale("en_US")), c.title);
    }
    // Only the raw values themselves; the assignments' other spellings are read elsewhere.
    for (const char* other : { "Check_updates", "learn_more", "external-web", " external_web", "" })
        EXPECT_EQ(sidebarActivityActionFromString(other), std::nullopt) << other;
}

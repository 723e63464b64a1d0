// The activity card's reading of an assignment, its versions and its audience
// rule: everything of SidebarActivityService.h that does no input or output.
// Only Qt Core beyond a few small sources, so the fuzz target builds it alone.

#include "Features/Sidebar/Application/SidebarActivityService.h"

#include "Features/Sidebar/Views/SidebarActivityURLRule.h"
#include "Shared/ABTest/ABTestResponseParsing.h"
#include "Shared/Platform/Localization/VXLocalizationBundleCache.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace vx {

namespace {

    using Names = std::initializer_list<QLatin1String>;
    using FlatParameters = QMap<QString, QString>;

    // What an assignment says about one button before its address is checked.
    struct ActionDescriptor {
        SidebarActivityAction action;
        std::optional<QUrl> url;
    };

    QJsonObject rawObject(const ABTestAssignment& assignment)
    {
        if (!assignment.rawParameters)
            return {};
        // Not valid JSON or not an object: an empty object alike.
        return QJsonDocument::fromJson(*assignment.rawParameters).object();
    }

    // A raw value as text: a trimmed non-empty string, "true"/"false", or a
    // number's shortest decimal text (integers the parser kept exactly keep every
    // digit). The flat parameters are made by the same reading.
    std::optional<QString> rawText(const QJsonObject& object, QLatin1String name)
    {
        return ABTestParsing::textValue(object.value(name));
    }

    // The first flat value under `names` that is not empty after trimming. It is
    // used even when it then fails to parse.
    std::optional<QString> flatText(const FlatParameters& parameters, Names names)
    {
        for (const QLatin1String name : names) {
            const auto it = parameters.constFind(name);
            if (it == parameters.cend())
                continue;
            QString value = it->trimmed();
            if (!value.isEmpty())
                return value;
        }
        return std::nullopt;
    }

    std::optional<SidebarActivityAction> actionType(const QString& text)
    {
        QString normalized = text.trimmed().toLower();
        normalized.replace(u'-', u'_').replace(u' ', u'_');
        static const std::pair<QLatin1String, SidebarActivityAction> table[] = {
            { QLatin1String("check_updates"), SidebarActivityAction::CheckForUpdates },
            { QLatin1String("check_for_updates"), SidebarActivityAction::CheckForUpdates },
            { QLatin1String("in_app_detail"), SidebarActivityAction::OpenClientDetails },
            { QLatin1String("open_client_details"), SidebarActivityAction::OpenClientDetails },
            { QLatin1String("open_in_app"), SidebarActivityAction::OpenClientDetails },
            { QLatin1String("learn_more"), SidebarActivityAction::OpenClientDetails },
            { QLatin1String("external_web"), SidebarActivityAction::OpenExternalWeb },
            { QLatin1String("open_external_web"), SidebarActivityAction::OpenExternalWeb },
            { QLatin1String("open_external"), SidebarActivityAction::OpenExternalWeb },
            { QLatin1String("view_details"), SidebarActivityAction::OpenExternalWeb },
        };
        for (const auto& [name, action] : table) {
            if (normalized == name)
                return action;
        }
        return std::nullopt;
    }

    // An action object's address: https with a host.
    std::optional<QUrl> secureAddress(const QString& text)
    {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.scheme().toLower() == u"https" && !url.host().isEmpty())
            return url;
        return std::nullopt;
    }

    // A flat parameter's address: http or https.
    std::optional<QUrl> webAddress(const QString& text)
    {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == u"http" || scheme == u"https"))
            return url;
        return std::nullopt;
    }

    std::optional<ActionDescriptor> descriptorUnder(
        const QJsonObject& raw, const FlatParameters& flat, QLatin1String name)
    {
        // An action object with a known type; one without falls through to the flat value.
        const QJsonValue value = raw.value(name);
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (const auto type = rawText(object, QLatin1String("type"))) {
                if (const auto action = actionType(*type)) {
                    const auto url = rawText(object, QLatin1String("url"));
                    return ActionDescriptor { *action, url ? secureAddress(*url) : std::nullopt };
                }
            }
        }

        const auto it = flat.constFind(name);
        if (it == flat.cend() || it->trimmed().isEmpty())
            return std::nullopt;
        const auto action = actionType(*it);
        if (!action)
            return std::nullopt;
        const auto url = name.startsWith(QLatin1String("secondary"))
            ? flatText(flat,
                { QLatin1String("secondary_url"), QLatin1String("secondaryUrl"), QLatin1String("secondary_link_url"),
                    QLatin1String("secondaryLinkUrl") })
            : flatText(flat,
                { QLatin1String("primary_url"), QLatin1String("primaryUrl"), QLatin1String("url"),
                    QLatin1String("link_url"), QLatin1String("linkUrl") });
        return ActionDescriptor { *action, url ? webAddress(*url) : std::nullopt };
    }

    std::optional<ActionDescriptor> readActionDescriptor(
        const QJsonObject& raw, const FlatParameters& flat, Names names)
    {
        for (const QLatin1String name : names) {
            auto descriptor = descriptorUnder(raw, flat, name);
            if (!descriptor)
                continue;
            // A page in the in-app window must pass the window's own rule.
            if (descriptor->action == SidebarActivityAction::OpenClientDetails && descriptor->url
                && !isAllowedSidebarActivityURL(*descriptor->url))
                descriptor->url.reset();
            return descriptor;
        }
        return std::nullopt;
    }

    bool needsAddress(SidebarActivityAction action)
    {
        return action != SidebarActivityAction::CheckForUpdates;
    }

    // The text of `field` in the first localization the locale's candidates (then
    // "en") name that has one.
    std::optional<QString> localizedField(const QJsonObject& raw, const QStringList& candidates, QLatin1String field)
    {
        const QJsonValue localizations = raw.value(QLatin1String("localizations"));
        if (!localizations.isObject())
            return std::nullopt;
        const QJsonObject table = localizations.toObject();
        QStringList keys = candidates;
        keys.append(QStringLiteral("en"));
        for (const QString& key : std::as_const(keys)) {
            const QJsonValue entry = table.value(key);
            if (!entry.isObject())
                continue;
            if (auto text = rawText(entry.toObject(), field))
                return text;
        }
        return std::nullopt;
    }

    bool isAsciiDigits(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    }

    // A complete decimal integer with an optional sign that fits 64 bits;
    // negative numbers count as 0.
    std::optional<qint64> wholeNumber(const std::optional<QString>& text)
    {
        if (!text)
            return std::nullopt;
        const QStringView number = *text;
        const bool hasSign = number.startsWith(u'+') || number.startsWith(u'-');
        const QStringView digits = hasSign ? number.sliced(1) : number;
        if (digits.isEmpty() || !isAsciiDigits(digits))
            return std::nullopt;
        bool ok = false;
        const qint64 value = (number.startsWith(u'-') ? number : digits).toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return std::max<qint64>(value, 0);
    }

    std::optional<SidebarAppVersion> version(const std::optional<QString>& text)
    {
        return text ? SidebarAppVersion::fromString(*text) : std::nullopt;
    }

    // The numeric value of a version piece's leading run of numeric characters;
    // 0 when there is none or it is not a decimal number that fits 64 bits (a
    // run of other numerals such as "½" or "٣" included).
    qint64 leadingNumber(QStringView piece)
    {
        QString run;
        for (const char32_t c : piece.toUcs4()) {
            if (!QChar::isNumber(c))
                break;
            if (c < U'0' || c > U'9')
                return 0;
            run.append(QChar(char16_t(c)));
        }
        bool ok = false;
        const qint64 value = run.toLongLong(&ok, 10);
        return ok ? value : 0;
    }

    struct LocaleSubtags {
        QString language;
        QString script;
        QString region;
    };

    bool isAsciiLetters(QStringView text)
    {
        return std::all_of(
            text.begin(), text.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
    }

    // The language, script and region that the identifier itself names, in the
    // order of a language tag ("zh_Hant_TW", "pt-BR", "de_DE.UTF-8"). QLocale would
    // add the likely script and region of a bare language, which is not wanted:
    // "pt" is Portuguese as such, not Brazilian Portuguese.
    LocaleSubtags localeSubtags(const QString& identifier)
    {
        // A POSIX identifier's encoding and modifier are no subtags.
        qsizetype end = 0;
        while (end < identifier.size() && identifier[end] != u'.' && identifier[end] != u'@')
            ++end;
        const QStringView tag = QStringView(identifier).first(end);

        QList<QStringView> parts;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= tag.size(); ++i) {
            if (i == tag.size() || tag[i] == u'_' || tag[i] == u'-') {
                parts.append(tag.sliced(start, i - start));
                start = i + 1;
            }
        }

        LocaleSubtags subtags;
        const QStringView language = parts.value(0);
        const bool languageShaped = (language.size() >= 2 && language.size() <= 8 && language.size() != 4);
        if (!languageShaped || !isAsciiLetters(language))
            return subtags;
        subtags.language = language.toString().toLower();
        qsizetype next = 1;
        if (next < parts.size() && parts[next].size() == 4 && isAsciiLetters(parts[next])) {
            subtags.script = parts[next].first(1).toString().toUpper() + parts[next].sliced(1).toString().toLower();
            ++next;
        }
        if (next < parts.size()) {
            const QStringView region = parts[next];
            if ((region.size() == 2 && isAsciiLetters(region)) || (region.size() == 3 && isAsciiDigits(region)))
                subtags.region = region.toString().toUpper();
        }
        return subtags;
    }

} // namespace

QString toString(SidebarActivityAction action)
{
    switch (action) {
    case SidebarActivityAction::CheckForUpdates:
        return QStringLiteral("check_updates");
    case SidebarActivityAction::OpenClientDetails:
        return QStringLiteral("in_app_detail");
    case SidebarActivityAction::OpenExternalWeb:
        return QStringLiteral("external_web");
    }
    return {};
}

std::optional<SidebarActivityAction> sidebarActivityActionFromString(const QString& rawValue)
{
    for (const auto action : { SidebarActivityAction::CheckForUpdates, SidebarActivityAction::OpenClientDetails,
             SidebarActivityAction::OpenExternalWeb }) {
        if (toString(action) == rawValue)
            return action;
    }
    return std::nullopt;
}

std::optional<SidebarAppVersion> SidebarAppVersion::fromString(const QString& text)
{
    const QString trimmed = text.trimmed();
    SidebarAppVersion version;
    for (const QStringView piece : QStringView(trimmed).split(u'.', Qt::SkipEmptyParts))
        version.components.append(leadingNumber(piece));
    if (version.components.isEmpty())
        return std::nullopt;
    return version;
}

std::weak_ordering operator<=>(const SidebarAppVersion& a, const SidebarAppVersion& b)
{
    const qsizetype count = std::max(a.components.size(), b.components.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = a.components.value(i, 0);
        const qint64 y = b.components.value(i, 0);
        if (x != y)
            return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return std::weak_ordering::equivalent;
}

bool SidebarActivityConfiguration::isEligible(
    std::optional<qint64> useAgeDays, const SidebarAppVersion& appVersion) const
{
    if (minimumUseAgeDays || maximumUseAgeDays) {
        if (!useAgeDays)
            return false;
        if (minimumUseAgeDays && *useAgeDays < *minimumUseAgeDays)
            return false;
        if (maximumUseAgeDays && *useAgeDays > *maximumUseAgeDays)
            return false;
    }
    if (minimumAppVersion && appVersion < *minimumAppVersion)
        return false;
    if (maximumAppVersion && !(appVersion < *maximumAppVersion))
        return false;
    return true;
}

QStringList SidebarActivityService::localizationCandidates(const AppLocale& locale)
{
    QStringList candidates;
    appendUniqueLocaleIdentifier(QString(locale.identifier).replace(u'_', u'-'), candidates);
    const LocaleSubtags subtags = localeSubtags(locale.identifier);
    const QString& language = subtags.language;
    if (language.isEmpty())
        return candidates;
    if (!subtags.script.isEmpty())
        appendUniqueLocaleIdentifier(language + u'-' + subtags.script, candidates);
    if (!subtags.region.isEmpty())
        appendUniqueLocaleIdentifier(language + u'-' + subtags.region, candidates);
    // Every Portuguese locale prefers the European table to none; Filipino reads Tagalog.
    if (language == u"pt")
        appendUniqueLocaleIdentifier(QStringLiteral("pt-PT"), candidates);
    if (language == u"fil")
        appendUniqueLocaleIdentifier(QStringLiteral("tl"), candidates);
    appendUniqueLocaleIdentifier(language, candidates);
    return candidates;
}

std::optional<SidebarActivityConfiguration> SidebarActivityService::configuration(
    const ABTestAssignment& assignment, const AppLocale& locale) const
{
    // 1. Refused outright.
    if (assignment.status.kind() == ABTestAssignmentStatus::Kind::NoMatch)
        return std::nullopt;

    const QJsonObject raw = rawObject(assignment);
    const FlatParameters& flat = assignment.parameters;

    // 2. Any switch that reads as off hides the card; "hide" is not one of them.
    for (const QLatin1String name :
        { QLatin1String("enabled"), QLatin1String("display"), QLatin1String("show"), QLatin1String("visible") }) {
        auto value = rawText(raw, name);
        if (!value)
            value = flatText(flat, { name });
        if (!value)
            continue;
        const QString lowered = value->toLower();
        if (lowered == u"0" || lowered == u"false" || lowered == u"no" || lowered == u"off" || lowered == u"disabled")
            return std::nullopt;
    }

    SidebarActivityConfiguration card;

    // 3. Identity: any raw value before the flat ones.
    const Names idNames = { QLatin1String("activity_id"), QLatin1String("activityId"), QLatin1String("id") };
    std::optional<QString> activityID;
    for (const QLatin1String name : idNames) {
        if ((activityID = rawText(raw, name)))
            break;
    }
    if (!activityID)
        activityID = flatText(flat, idNames);
    if (!activityID)
        return std::nullopt;
    card.activityID = *activityID;

    // 4, 5. Texts: the locale's translation, else the flat text.
    const QStringList candidates = localizationCandidates(locale);
    auto title = localizedField(raw, candidates, QLatin1String("title"));
    if (!title)
        title = flatText(flat, { QLatin1String("title"), QLatin1String("headline") });
    if (!title)
        return std::nullopt;
    card.title = *title;
    auto summary = localizedField(raw, candidates, QLatin1String("summary"));
    if (!summary)
        summary = flatText(flat, { QLatin1String("summary"), QLatin1String("description"), QLatin1String("body") });
    if (!summary)
        return std::nullopt;
    card.summary = *summary;

    // 6 to 8. Buttons: a second button lacking its page refuses the whole card.
    const auto primary
        = readActionDescriptor(raw, flat, { QLatin1String("primary_action"), QLatin1String("primaryAction") });
    if (!primary)
        return std::nullopt;
    const auto secondary
        = readActionDescriptor(raw, flat, { QLatin1String("secondary_action"), QLatin1String("secondaryAction") });
    if (needsAddress(primary->action) && !primary->url)
        return std::nullopt;
    if (secondary && needsAddress(secondary->action) && !secondary->url)
        return std::nullopt;
    card.primaryAction = primary->action;
    card.primaryURL = primary->url;
    if (secondary) {
        card.secondaryAction = secondary->action;
        card.secondaryURL = secondary->url;
    }

    // 9 to 13. Audience: a value of the raw object that fails to read falls back
    // to the flat one; a flat value that fails leaves the bound absent.
    const QJsonObject audience = raw.value(QLatin1String("audience")).toObject();
    const QJsonObject usageDays = audience.value(QLatin1String("usage_days")).toObject();
    const QJsonObject versions = audience.value(QLatin1String("version")).toObject();

    card.minimumUseAgeDays = wholeNumber(rawText(usageDays, QLatin1String("min")));
    if (!card.minimumUseAgeDays)
        card.minimumUseAgeDays
            = wholeNumber(flatText(flat, { QLatin1String("min_use_age_days"), QLatin1String("minimum_use_age_days") }));
    card.maximumUseAgeDays = wholeNumber(rawText(usageDays, QLatin1String("max")));
    if (!card.maximumUseAgeDays)
        card.maximumUseAgeDays
            = wholeNumber(flatText(flat, { QLatin1String("max_use_age_days"), QLatin1String("maximum_use_age_days") }));
    card.minimumAppVersion = version(rawText(versions, QLatin1String("min_inclusive")));
    if (!card.minimumAppVersion)
        card.minimumAppVersion
            = version(flatText(flat, { QLatin1String("min_app_version"), QLatin1String("minimum_app_version") }));
    card.maximumAppVersion = version(rawText(versions, QLatin1String("max_exclusive")));
    if (!card.maximumAppVersion)
        card.maximumAppVersion
            = version(flatText(flat, { QLatin1String("max_app_version"), QLatin1String("maximum_app_version") }));

    return card;
}

} // namespace vx

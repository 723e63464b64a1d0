// Any bytes as the activity card's assignment. The input is split at NUL bytes:
// the raw parameter object, then a locale identifier, then flat parameters as
// "name=value" lines. Without NUL bytes (the seed corpus: plain JSON objects)
// the flat parameters are the raw object's top-level scalars as the experiment
// service makes them, and the locale is picked from a few by the input's size.
// Checks of a card read from it:
// - identity, title and summary are trimmed and not empty;
// - every button that opens a page has one, http or https; an
//   in-app page passes the details window's rule;
// - use ages are never negative and versions never empty;
// - an unmatched assignment gives no card, and reading twice gives the same card;
// - the localization keys hold no empty or repeated entry.

#include "Features/Sidebar/Application/SidebarActivityService.h"
#include "Features/Sidebar/Views/SidebarActivityURLRule.h"
#include "Shared/ABTest/ABTestResponseParsing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vx;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "sidebar_activity fuzzer: %s\n", what);
        std::abort();
    }
}

bool isCleanText(const QString& text)
{
    return !text.isEmpty() && text == text.trimmed();
}

void checkButton(SidebarActivityAction action, const std::optional<QUrl>& url)
{
    if (action == SidebarActivityAction::CheckForUpdates)
        return;
    require(url.has_value(), "a button that opens a page has none");
    const QString scheme = url->scheme();
    require(scheme == u"http" || scheme == u"https", "a page that is neither http nor https");
    if (action == SidebarActivityAction::OpenClientDetails)
        require(isAllowedSidebarActivityURL(*url), "an in-app page the details window refuses");
}

void checkVersion(const std::optional<SidebarAppVersion>& version)
{
    if (!version)
        return;
    require(!version->components.isEmpty(), "a version without components");
    require((*version <=> *version) == std::weak_ordering::equivalent, "a version not equivalent to itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');

    ABTestAssignment assignment;
    assignment.key = SidebarActivityService::contextKey;
    assignment.status = ABTestAssignmentStatus::experiment();
    assignment.rawParameters = parts.value(0);

    QString identifier;
    if (parts.size() == 1) {
        static const char* const identifiers[] = { "en_US", "de_AT", "pt", "pt_BR", "zh_Hant_TW", "fil_PH", "" };
        identifier = QString::fromLatin1(identifiers[size % std::size(identifiers)]);
        const QJsonObject raw = QJsonDocument::fromJson(parts.value(0)).object();
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            if (const auto text = ABTestParsing::textValue(it.value()))
                assignment.parameters.insert(it.key(), *text);
        }
    } else {
        identifier = QString::fromUtf8(parts.value(1));
        for (qsizetype i = 2; i < parts.size(); ++i) {
            for (const QByteArray& line : parts[i].split('\n')) {
                const qsizetype equals = line.indexOf('=');
                if (equals > 0)
                    assignment.parameters.insert(
                        QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
            }
        }
    }
    // Built directly: AppLocale::fromIdentifier would pull in the whole
    // localization layer, and the reading looks only at the identifier.
    const AppLocale locale { identifier, QLocale(identifier), std::nullopt };

    const QStringList candidates = SidebarActivityService::localizationCandidates(locale);
    require(QSet<QString>(candidates.begin(), candidates.end()).size() == candidates.size(), "a repeated key");
    for (const QString& candidate : candidates)
        require(!candidate.isEmpty(), "an empty localization key");

    const SidebarActivityService service {};
    const auto card = service.configuration(assignment, locale);
    require(service.configuration(assignment, locale) == card, "a second reading differs");

    ABTestAssignment unmatched = assignment;
    unmatched.status = ABTestAssignmentStatus::noMatch();
    require(!service.configuration(unmatched, locale), "an unmatched assignment gives a card");

    checkVersion(SidebarAppVersion::fromString(QString::fromUtf8(parts.value(0))));
    if (!card)
        return 0;

    require(isCleanText(card->activityID), "an identity that is empty or untrimmed");
    require(isCleanText(card->title), "a title that is empty or untrimmed");
    require(isCleanText(card->summary), "a summary that is empty or untrimmed");
    checkButton(card->primaryAction, card->primaryURL);
    if (card->secondaryAction)
        checkButton(*card->secondaryAction, card->secondaryURL);
    require(!card->minimumUseAgeDays || *card->minimumUseAgeDays >= 0, "a negative minimum use age");
    require(!card->maximumUseAgeDays || *card->maximumUseAgeDays >= 0, "a negative maximum use age");
    checkVersion(card->minimumAppVersion);
    checkVersion(card->maximumAppVersion);
    const SidebarAppVersion app { { 1, 4, 0 } };
    if (card->isEligible(card->minimumUseAgeDays, app) && (card->minimumAppVersion || card->maximumAppVersion))
        require(!card->maximumAppVersion || app < *card->maximumAppVersion, "eligible at or above the maximum");
    return 0;
}

/*
 * Renders a torrent request as text and compares two requests. The text starts with the case name
 * and adds, in parentheses, just the fields that case uses, as picked by carriesTask and the kind
 * checks in description. Equality looks at every field instead, which works because the factories
 * leave unused fields at their defaults.
 */
#include "Features/Torrents/Application/UseCases/TorrentAction.h"

#include <QStringList>

#include <cmath>

namespace vx {

namespace {

    // The switch has no default, so a compiler with switch warnings on can point out a new kind
    // without a name. A value outside the enum gives a null string.
    QString kindName(TorrentAction::Kind kind)
    {
        using Kind = TorrentAction::Kind;
        switch (kind) {
        case Kind::Pause:
            return QStringLiteral("pause");
        case Kind::Resume:
            return QStringLiteral("resume");
        case Kind::StopSeeding:
            return QStringLiteral("stopSeeding");
        case Kind::SetRateLimit:
            return QStringLiteral("setRateLimit");
        case Kind::SetTorrentRateLimit:
            return QStringLiteral("setTorrentRateLimit");
        case Kind::SetStopSeedingRatio:
            return QStringLiteral("setStopSeedingRatio");
        case Kind::RevealInFinder:
            return QStringLiteral("revealInFinder");
        case Kind::InitializeSession:
            return QStringLiteral("initializeSession");
        case Kind::PrepareForTermination:
            return QStringLiteral("prepareForTermination");
        case Kind::SaveResumeData:
            return QStringLiteral("saveResumeData");
        case Kind::RefreshStatuses:
            return QStringLiteral("refreshStatuses");
        case Kind::StartAll:
            return QStringLiteral("startAll");
        case Kind::StopAll:
            return QStringLiteral("stopAll");
        case Kind::ToggleDebugInsufficientDiskSpaceBanner:
            return QStringLiteral("toggleDebugInsufficientDiskSpaceBanner");
        }
        return {};
    }

    // Must list the same kinds as the factories that go through withTask; a kind left out here
    // would lose its id in the description.
    bool carriesTask(TorrentAction::Kind kind)
    {
        using Kind = TorrentAction::Kind;
        return kind == Kind::Pause || kind == Kind::Resume || kind == Kind::StopSeeding
            || kind == Kind::SetTorrentRateLimit || kind == Kind::SetStopSeedingRatio || kind == Kind::RevealInFinder;
    }

    // The optional's own equality would make NaN differ from itself. Here NaN matches NaN, while
    // none against NaN, or none against 0, stays unequal.
    bool sameRatio(const std::optional<double>& a, const std::optional<double>& b)
    {
        if (a.has_value() != b.has_value())
            return false;
        // Past the check above both are set or both are empty, so testing one side is enough
        // before dereferencing the two.
        if (!a)
            return true;
        return *a == *b || (std::isnan(*a) && std::isnan(*b));
    }

} // namespace

QString TorrentAction::description() const
{
    QStringList payload;
    if (carriesTask(kind_))
        payload << QStringLiteral("id: ") + task_.rawValue;
    if (kind_ == Kind::SetRateLimit || kind_ == Kind::SetTorrentRateLimit) {
        payload << QStringLiteral("kind: ")
                + (rateLimitKind_ == TorrentRateLimitKind::Download ? QStringLiteral("download")
                                                                    : QStringLiteral("upload"));
        payload << QStringLiteral("bytesPerSecond: ") + QString::number(bytesPerSecond_);
    }
    // QString::number keeps six significant digits by default, so 1.23456789 reads "ratio:
    // 1.23457" and two unequal actions can print the same.
    if (kind_ == Kind::SetStopSeedingRatio)
        payload << QStringLiteral("ratio: ") + (ratio_ ? QString::number(*ratio_) : QStringLiteral("none"));
    // A case without payload prints its bare name, "startAll" rather than "startAll()".
    if (payload.isEmpty())
        return kindName(kind_);
    return kindName(kind_) + u'(' + payload.join(QStringLiteral(", ")) + u')';
}

bool operator==(const TorrentAction& a, const TorrentAction& b)
{
    return a.kind_ == b.kind_ && a.task_ == b.task_ && a.rateLimitKind_ == b.rateLimitKind_
        && a.bytesPerSecond_ == b.bytesPerSecond_ && sameRatio(a.ratio_, b.ratio_);
}

} // namespace vx

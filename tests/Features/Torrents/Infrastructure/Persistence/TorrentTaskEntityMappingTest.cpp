/*
 * Checks the conversion between a stored torrent task row and the record and control state built
 * from it. The entity is a plain value with optional attributes, so the tests fill it in memory,
 * run one mapping call and compare the result without opening a database. Reading turns absent or
 * unusable attributes into defaults. Writing changes an existing entity in place, so several tests
 * put old values there first to see which are cleared, replaced or kept. Dates and label lists
 * have their own encodings, tested separately at the top.
 */
#include "Features/Torrents/Infrastructure/Persistence/TorrentTaskEntity.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vx;
using Mapping = TorrentTaskEntityMapping;
using Label = TorrentFinderLabel;

namespace {

// Fixes the time zone to UTC, so the expected dates do not depend on the machine running the
// tests.
QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// A baseline with a guid, a magnet source and resume data. Tests change single fields of a copy,
// so a difference after writing can be traced to that field.
TorrentTaskRecord record()
{
    TorrentTaskRecord r;
    r.id = TorrentTaskID(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    r.guid = QStringLiteral("5D1C1A1E-0000-4000-8000-000000000001");
    r.name = QStringLiteral("Some.Show");
    r.source = TorrentTaskSource::magnet(QStringLiteral("magnet:?xt=urn:btih:0123"));
    r.savePath = QStringLiteral("/home/u/Downloads");
    r.addedDate = at(1'700'000'000'123);
    r.resumeData = QByteArray("d4:infoe");
    return r;
}

} // namespace

TEST(StoredDate, RoundTripsMillisecondsExactly)
{
    // The values cover the Unix epoch, the point stored as zero, a date with a fractional second,
    // a moment before 1970 and a far future date. QDateTime compares to the millisecond, so a
    // conversion that loses one millisecond fails here.
    for (qint64 msecs :
        { qint64(0), qint64(978'307'200'000), qint64(1'700'000'000'123), qint64(-1), qint64(4'102'444'800'999) }) {
        const QDateTime date = at(msecs);
        EXPECT_EQ(StoredDate::toDateTime(StoredDate::fromDateTime(date)), date) << msecs;
    }
    // The stored scale has its zero at 978307200000 ms after the Unix epoch, which is the start of
    // 2001 in UTC. The distant past has to encode to exactly its named constant, because it stands
    // in for an absent date when a row is read.
    EXPECT_EQ(StoredDate::fromDateTime(at(978'307'200'000)), 0.0);
    EXPECT_EQ(StoredDate::fromDateTime(StoredDate::distantPast()), StoredDate::distantPastValue);
}

TEST(FinderLabelEncoding, DecodesPiecesLeniently)
{
    struct Case {
        std::optional<QString> raw;
        TorrentFinderLabels expected;
    };
    // Unusable pieces are skipped one by one and do not spoil the list. In the first case the
    // empty piece, "x", "9" and "-1" add nothing, and the repeated 2 gives one Green. The result
    // is ordered by label and not by text: 2 (Green) comes before 6 (Red) in the input, yet Red is
    // listed first. A leading space makes a piece unusable, and a number too large for an integer
    // is dropped while the 6 after it still counts.
    const Case cases[] = {
        { QStringLiteral("2,6,,x,9,-1,+2,2"), { Label::Red, Label::Green } },
        { QStringLiteral("0"), {} },
        { QStringLiteral(""), {} },
        { std::nullopt, {} },
        { QStringLiteral(" 2"), {} },
        { QStringLiteral("7,1,4,5,3"), { Label::Orange, Label::Yellow, Label::Blue, Label::Purple, Label::Gray } },
        { QStringLiteral("99999999999999999999,6"), { Label::Red } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mapping::decodeFinderLabels(c.raw), c.expected)
            << qPrintable(c.raw.value_or(QStringLiteral("<absent>")));
}

TEST(FinderLabelEncoding, EncodesTheNormalizedList)
{
    // Red is written before Green whatever the input order, so equal selections give the same
    // text.
    EXPECT_EQ(Mapping::encodeFinderLabels({ Label::Green, Label::Red }), QStringLiteral("6,2"));
    // The second Red and the None entry leave no trace: four labels in, two numbers out.
    EXPECT_EQ(
        Mapping::encodeFinderLabels({ Label::Red, Label::Green, Label::Red, Label::None }), QStringLiteral("6,2"));
    // QString tells a null string from an empty one. A null result here could be bound as SQL NULL
    // and read back as absent.
    const QString none = Mapping::encodeFinderLabels({});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull()); // stored as present, not absent

    // The same rule seen through the control state write: a state without labels still sets the
    // attribute, and the value bound for the column is valid.
    TorrentTaskEntity entity;
    Mapping::writeControl(TorrentTaskControlState {}, entity);
    ASSERT_TRUE(entity.finderLabelsRawValue.has_value());
    EXPECT_TRUE(entity.boundValue(TorrentTaskEntity::Attribute::FinderLabelsRawValue).isValid());
}

TEST(TaskEntityMapping, ReadsAbsentValuesWithTheirDefaults)
{
    // The entity holds values that contradict each other or say nothing: a false completion flag,
    // a pause wish without a verification start, a reason text that is not recognised, and a ratio
    // whose flag is off. None of them may reach the record or the control state.
    TorrentTaskEntity entity;
    entity.infoHash = QStringLiteral("ab");
    entity.didReportDownloadCompletion = false;
    entity.verificationShouldPauseAfterCompletion = true; // without a start date
    entity.pauseReasonRawValue = QStringLiteral("Manual");
    entity.hasStopSeedingRatioOverride = false;
    entity.stopSeedingRatioOverride = 1.5;

    const TorrentTaskRecord r = Mapping::makeRecord(entity, /*ensureGUID=*/false);
    EXPECT_EQ(r.name, QStringLiteral("Loading..."));
    // A null and an empty QString compare equal, so this check and the guid check below accept
    // either form.
    EXPECT_EQ(r.savePath, QString());
    EXPECT_EQ(r.addedDate, StoredDate::distantPast());
    EXPECT_EQ(r.guid, QString());
    EXPECT_FALSE(entity.guid.has_value()); // nothing generated without ensureGUID
    // The stored false reads as absent, so a reader of the record sees either true or no value.
    EXPECT_FALSE(r.didReportDownloadCompletion.has_value());
    EXPECT_FALSE(r.verificationShouldPauseAfterCompletion);
    // With neither a kind nor a path stored, the source falls back to a torrent file with an empty
    // path.
    EXPECT_EQ(r.source, TorrentTaskSource::torrentFile(QString()));

    const TorrentTaskControlState control = Mapping::makeControlState(entity);
    // The flag decides, not the number: the stored 1.5 is ignored because
    // hasStopSeedingRatioOverride is false.
    EXPECT_FALSE(control.pauseReason.has_value());
    EXPECT_FALSE(control.stopSeedingRatioOverride.has_value());

    // A name stored as empty is kept. The "Loading..." placeholder is for an absent name.
    entity.name = QString::fromLatin1("");
    EXPECT_EQ(Mapping::makeRecord(entity, false).name, QString::fromLatin1(""));
}

// All three source attributes are filled, so the kind alone picks the value. The match is
// case-sensitive: "Magnet" is not "magnet" and falls back to the torrent file, as an absent kind
// does.
TEST(TaskEntityMapping, ReadsTheSourceByExactKind)
{
    struct Case {
        std::optional<QString> kind;
        TorrentTaskSource expected;
    };
    TorrentTaskEntity entity;
    entity.torrentFilePath = QStringLiteral("/t/a.torrent");
    entity.magnetLink = QStringLiteral("magnet:?x");
    entity.remoteURLString = QStringLiteral("https://host.example/a.torrent");
    const Case cases[] = {
        { QStringLiteral("magnet"), TorrentTaskSource::magnet(QStringLiteral("magnet:?x")) },
        { QStringLiteral("remoteURL"), TorrentTaskSource::remoteURL(QStringLiteral("https://host.example/a.torrent")) },
        { QStringLiteral("torrentFile"), TorrentTaskSource::torrentFile(QStringLiteral("/t/a.torrent")) },
        { QStringLiteral("Magnet"), TorrentTaskSource::torrentFile(QStringLiteral("/t/a.torrent")) },
        { std::nullopt, TorrentTaskSource::torrentFile(QStringLiteral("/t/a.torrent")) },
    };
    for (const Case& c : cases) {
        entity.sourceKind = c.kind;
        EXPECT_EQ(Mapping::makeSource(entity), c.expected) << qPrintable(c.kind.value_or(QStringLiteral("<absent>")));
    }
}

TEST(TaskEntityMapping, WritingKeepsOnlyTheMatchingSourceAttribute)
{
    TorrentTaskEntity entity;
    // Values from an earlier source of other kinds. The write has to clear them, or the row would
    // hold three sources at once.
    entity.torrentFilePath = QStringLiteral("/old.torrent");
    entity.remoteURLString = QStringLiteral("https://old.example");
    TorrentTaskRecord r = record();
    Mapping::write(r, TorrentTaskControlState { r.id }, entity);
    EXPECT_EQ(entity.sourceKind, QStringLiteral("magnet"));
    EXPECT_EQ(entity.magnetLink, r.source.value());
    EXPECT_FALSE(entity.torrentFilePath.has_value());
    EXPECT_FALSE(entity.remoteURLString.has_value());
}

TEST(TaskEntityMapping, WritingFlagsAndControlValues)
{
    TorrentTaskRecord r = record();
    // The wish to pause has meaning only together with a verification start date, so the write
    // stores false here.
    r.verificationShouldPauseAfterCompletion = true; // but no start date
    r.guid.clear();
    TorrentTaskControlState control { r.id };
    control.stopSeedingRatioOverride = std::nullopt;

    TorrentTaskEntity entity;
    // Old override values. Without an override in the control state, the write switches the flag
    // off and also resets the ratio from 2.0 to 0.0.
    entity.hasStopSeedingRatioOverride = true;
    entity.stopSeedingRatioOverride = 2.0;
    entity.didReportDownloadCompletion = true;
    Mapping::write(r, control, entity);
    EXPECT_FALSE(entity.verificationShouldPauseAfterCompletion);
    EXPECT_FALSE(entity.hasStopSeedingRatioOverride);
    EXPECT_EQ(entity.stopSeedingRatioOverride, 0.0);
    EXPECT_TRUE(entity.didReportDownloadCompletion); // never touched by the general write
    // The record's guid was cleared, so the write generates one. The pattern demands upper-case
    // hex digits in groups of 8-4-4-4-12 without braces; a lower-case guid would fail.
    ASSERT_TRUE(entity.guid.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(*entity.guid)
                    .hasMatch())
        << qPrintable(*entity.guid);

    // A ratio that is not a number cannot be stored and limits nothing.
    control.stopSeedingRatioOverride = std::nan("");
    Mapping::writeControl(control, entity);
    EXPECT_FALSE(entity.hasStopSeedingRatioOverride);
}

TEST(TaskEntityMapping, WritingDropsResumeTotalsOnlyWhenTheIncarnationOrDataChange)
{
    const TorrentTaskRecord r = record();
    // The totals are set after the write. Writing into an empty entity counts as a change of date
    // and data, so totals set earlier would be dropped.
    auto stored = [&] {
        TorrentTaskEntity entity;
        Mapping::write(r, TorrentTaskControlState { r.id }, entity);
        entity.resumeDataTotalDownloaded = 10;
        entity.resumeDataTotalSize = 20;
        return entity;
    };
    struct Case {
        const char* name;
        std::function<void(TorrentTaskRecord&)> change;
        bool keepsTotals;
    };
    // The added date tells one incarnation of a task from the next, and a shift of a single
    // millisecond is enough to make it another. The totals describe particular resume data, so
    // they also go when the data is replaced or removed.
    const Case cases[] = {
        { "same date and data", [](TorrentTaskRecord&) {}, true },
        { "other added date", [](TorrentTaskRecord& x) { x.addedDate = x.addedDate.addMSecs(1); }, false },
        { "other resume data", [](TorrentTaskRecord& x) { x.resumeData = QByteArray("d4:infoi1ee"); }, false },
        { "no resume data", [](TorrentTaskRecord& x) { x.resumeData.reset(); }, false },
    };
    for (const Case& c : cases) {
        TorrentTaskEntity entity = stored();
        TorrentTaskRecord changed = r;
        c.change(changed);
        Mapping::write(changed, TorrentTaskControlState { r.id }, entity);
        EXPECT_EQ(entity.resumeDataTotalDownloaded.has_value(), c.keepsTotals) << c.name;
        EXPECT_EQ(entity.resumeDataTotalSize.has_value(), c.keepsTotals) << c.name;
    }

    // The resume data is the same, but a row without an added date cannot be matched to the
    // record's incarnation, so the totals are dropped here too.
    TorrentTaskEntity noDate = stored();
    noDate.addedDate.reset();
    Mapping::write(r, TorrentTaskControlState { r.id }, noDate);
    EXPECT_FALSE(noDate.resumeDataTotalDownloaded.has_value());
}

TEST(TaskEntityMapping, SetResumeDataTouchesOnlyWhatDiffers)
{
    TorrentTaskEntity entity;
    entity.resumeData = QByteArray("old");
    entity.resumeDataTotalDownloaded = 1;
    entity.resumeDataTotalSize = 2;
    // This copy is the reference for changedAttributes, which reports the attributes that differ
    // from it.
    const TorrentTaskEntity before = entity;

    // Empty or absent data means there is nothing to store. The call then leaves the old data
    // alone and also ignores the totals 5 and 6 passed with it.
    Mapping::setResumeData(QByteArray(), TorrentTaskResumeDataMetadata { 5, 6 }, entity);
    Mapping::setResumeData(std::nullopt, std::nullopt, entity);
    EXPECT_TRUE(entity.changedAttributes(before).isEmpty());

    Mapping::setResumeData(QByteArray("old"), TorrentTaskResumeDataMetadata { 1, 2 }, entity);
    EXPECT_TRUE(entity.changedAttributes(before).isEmpty());

    // The data is unchanged but comes without totals, so both totals are cleared and resumeData
    // itself is not reported as changed.
    Mapping::setResumeData(QByteArray("old"), std::nullopt, entity);
    EXPECT_EQ(entity.changedAttributes(before),
        (TorrentTaskEntity::Attributes { TorrentTaskEntity::Attribute::ResumeDataTotalDownloaded,
            TorrentTaskEntity::Attribute::ResumeDataTotalSize }));
}

TEST(TaskEntityMapping, EnsureGUIDKeepsAStoredOne)
{
    TorrentTaskEntity entity;
    // An empty guid counts as none. The first call generates one and stores it in the entity, so
    // the second call and makeRecord return that same guid.
    entity.guid = QString::fromLatin1("");
    const QString created = Mapping::ensureGUID(entity);
    EXPECT_FALSE(created.isEmpty());
    EXPECT_EQ(Mapping::ensureGUID(entity), created);
    EXPECT_EQ(Mapping::makeRecord(entity, /*ensureGUID=*/true).guid, created);
}

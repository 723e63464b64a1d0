#include "Shared/Updates/PreparedUpdate.h"

#include "Shared/Updates/Appcast.h"
#include "UpdateDownloadTestSupport.h"
#include "support/UpdateArchiveFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Server = test::LoopbackHttpServer;

namespace {

const QString kArchiveURL = u"https://downloads.vendrel.example/releases/Vendrel-2.0.zip"_s;

QByteArray signatureOf(const char* seed)
{
    return QCryptographicHash::hash(seed, QCryptographicHash::Sha512);
}

QString base64Of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A feed around the given items, with `prolog` between the XML declaration and the root.
QByteArray feedOf(const QStringList& items, const QString& prolog = {})
{
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"_s + prolog
        + u"<rss version=\"2.0\" xmlns:vx=\"https://xmlns.vendrel.example/update-feed/1\">\n<channel>\n"
          u"<title>Updates</title>\n"_s
        + items.join(u'\n') + u"\n</channel>\n</rss>\n"_s)
        .toUtf8();
}

QString enclosureOf(const QString& url, const QByteArray& signature, const QString& extra = {})
{
    return u"<enclosure url=\"%1\" length=\"1234\" type=\"application/zip\" vx:edSignature=\"%2\" %3/>"_s.arg(
        url, base64Of(signature), extra);
}

// An item offering build 200, marketing version 2.0, with these further children.
QString itemOf(const QString& children)
{
    return u"<item><title>Version 2.0</title><vx:version>200</vx:version>"
           u"<vx:shortVersionString>2.0</vx:shortVersionString>"_s
        + children + u"</item>"_s;
}

AppcastItem onlyItem(const QByteArray& feed)
{
    const auto appcast = Appcast::parse(feed);
    EXPECT_TRUE(appcast && appcast->items.size() == 1);
    return appcast && !appcast->items.isEmpty() ? appcast->items[0] : AppcastItem {};
}

bool isUndecodable(const UpdateError& error)
{
    return error.domain == UpdateError::Domain::URLLoading && error.code == UpdateError::CannotDecodeContentData;
}

TEST(PreparedUpdateDigestTest, LowerCaseHexadecimalWithoutSeparators)
{
    EXPECT_EQ(digestText(QByteArray()), u""_s);
    EXPECT_EQ(digestText(QByteArray::fromHex("00ff0aA0")), u"00ff0aa0"_s);
    const QByteArray sha = QCryptographicHash::hash("abc", QCryptographicHash::Sha256);
    EXPECT_EQ(digestText(sha), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    // The archive's name is the digest of its signature.
    EXPECT_EQ(DownloadedUpdateArchive::fileName(signatureOf("x")),
        digestText(QCryptographicHash::hash(signatureOf("x"), QCryptographicHash::Sha256)) + u".zip"_s);
}

// --- Reading the feed ---

TEST(PreparedUpdateAppcastTest, TheOneItemOfferingTheArchiveGivesTheVersion)
{
    const QByteArray signature = signatureOf("one");
    const QByteArray other = signatureOf("two");
    const QString enclosure = enclosureOf(kArchiveURL, signature);
    const QString otherURL = u"https://downloads.vendrel.example/releases/Vendrel-1.9.zip"_s;

    struct Case {
        const char* name;
        QByteArray feed;
        std::optional<QString> marketingVersion; // none: CannotDecodeContentData
    };
    const std::vector<Case> cases = {
        { "one matching item among others",
            feedOf({ itemOf(enclosureOf(otherURL, other)), itemOf(enclosure),
                u"<item><vx:version>190</vx:version>%1</item>"_s.arg(enclosureOf(otherURL, other)) }),
            u"2.0"_s },
        { "two matching items", feedOf({ itemOf(enclosure), itemOf(enclosure) }), std::nullopt },
        { "no matching item", feedOf({ itemOf(enclosureOf(otherURL, signature)) }), std::nullopt },
        { "another signature", feedOf({ itemOf(enclosureOf(kArchiveURL, other)) }), std::nullopt },
        { "another build",
            feedOf({ u"<item><vx:version>201</vx:version><vx:shortVersionString>2.0</vx:shortVersionString>%1</item>"_s
                         .arg(enclosure) }),
            std::nullopt },
        { "the build on the enclosure wins",
            feedOf({ u"<item><vx:version>199</vx:version><vx:shortVersionString>2.0</vx:shortVersionString>%1</item>"_s
                         .arg(enclosureOf(kArchiveURL, signature, u"vx:version=\"200\""_s)) }),
            u"2.0"_s },
        { "the last enclosure is judged: matching one first",
            feedOf({ itemOf(enclosure + enclosureOf(otherURL, other)) }), std::nullopt },
        { "the last enclosure is judged: matching one last",
            feedOf({ itemOf(enclosureOf(otherURL, other) + enclosure) }), u"2.0"_s },
        { "a delta list", feedOf({ itemOf(enclosure + u"<vx:deltas></vx:deltas>"_s) }), std::nullopt },
        { "a delta source", feedOf({ itemOf(enclosureOf(kArchiveURL, signature, u"vx:deltaFrom=\"190\""_s)) }),
            std::nullopt },
        { "a signature with a line break",
            feedOf({ itemOf(u"<enclosure url=\"%1\" vx:edSignature=\"%2&#10;%3\"/>"_s.arg(
                kArchiveURL, base64Of(signature).left(40), base64Of(signature).mid(40))) }),
            std::nullopt },
        { "a document type declaration", feedOf({ itemOf(enclosure) }, u"<!DOCTYPE rss>\n"_s), std::nullopt },
        { "another root",
            QByteArray("<feed xmlns:vx=\"https://xmlns.vendrel.example/update-feed/1\"><channel>")
                + itemOf(enclosure).toUtf8() + "</channel></feed>",
            std::nullopt },
        { "the marketing version as an attribute is kept as written",
            feedOf({ u"<item><vx:version>200</vx:version>%1</item>"_s.arg(
                enclosureOf(kArchiveURL, signature, u"vx:shortVersionString=\" 2.0 \""_s)) }),
            u" 2.0 "_s },
        { "the attribute comes before the element",
            feedOf({ itemOf(enclosureOf(kArchiveURL, signature, u"vx:shortVersionString=\"2.0.1\""_s)) }), u"2.0.1"_s },
        { "the marketing version as an element is trimmed",
            feedOf({ u"<item><vx:version>200</vx:version><vx:shortVersionString>\n  2.0\n </vx:shortVersionString>%1"
                     u"</item>"_s.arg(enclosure) }),
            u"2.0"_s },
        { "of several elements the last",
            feedOf({ u"<item><vx:shortVersionString>1</vx:shortVersionString><vx:version>200</vx:version>"
                     u"<vx:shortVersionString>2</vx:shortVersionString>%1</item>"_s.arg(enclosure) }),
            u"2"_s },
        { "a blank marketing version",
            feedOf({ u"<item><vx:version>200</vx:version>%1</item>"_s.arg(
                enclosureOf(kArchiveURL, signature, u"vx:shortVersionString=\"  \""_s)) }),
            std::nullopt },
        { "no marketing version", feedOf({ u"<item><vx:version>200</vx:version>%1</item>"_s.arg(enclosure) }),
            std::nullopt },
        { "empty bytes", QByteArray(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto version = PreparedUpdate::appcastVersion(c.feed, QUrl(kArchiveURL), signature, u"200"_s);
        if (!c.marketingVersion) {
            ASSERT_FALSE(version.ok());
            EXPECT_TRUE(isUndecodable(version.error())) << version.error().logText().toStdString();
            continue;
        }
        ASSERT_TRUE(version.ok()) << version.error().logText().toStdString();
        EXPECT_EQ(version.value(), (DatabaseAppVersion { *c.marketingVersion, u"200"_s }));
    }

    // XML that does not parse is the reader's error.
    const auto broken = PreparedUpdate::appcastVersion("<rss><channel>", QUrl(kArchiveURL), signature, u"200"_s);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().domain, UpdateError::Domain::Updater);
    EXPECT_EQ(broken.error().code, UpdateError::AppcastError);
}

TEST(PreparedUpdateAppcastTest, FourMebibytesAreReadOneByteMoreIsNot)
{
    const QByteArray signature = signatureOf("one");
    const QByteArray feed = feedOf({ itemOf(enclosureOf(kArchiveURL, signature)) });
    // A comment after the root pads the feed to the limit.
    const qsizetype padding = PreparedUpdate::kMaximumAppcastSize - feed.size() - qsizetype(strlen("<!---->"));
    const QByteArray exact = feed + "<!--" + QByteArray(padding, 'x') + "-->";
    ASSERT_EQ(exact.size(), 4 * 1024 * 1024);

    const auto read = PreparedUpdate::appcastVersion(exact, QUrl(kArchiveURL), signature, u"200"_s);
    ASSERT_TRUE(read.ok()) << read.error().logText().toStdString();
    EXPECT_EQ(read->marketingVersion, u"2.0"_s);

    const QByteArray over = feed + "<!--" + QByteArray(padding + 1, 'x') + "-->";
    const auto refused = PreparedUpdate::appcastVersion(over, QUrl(kArchiveURL), signature, u"200"_s);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isUndecodable(refused.error()));
}

TEST(PreparedUpdateAppcastTest, FrameworkValuesComeFromTheEnclosureThenTheItem)
{
    const AppcastItem item
        = onlyItem(feedOf({ u"<item><vx:version> 190 </vx:version><vx:version> 200 </vx:version>"
                            u"<enclosure url=\"%1\" vx:version=\" 201 \"/></item>"_s.arg(kArchiveURL) }));
    const AppcastElement* enclosure = item.enclosure();
    ASSERT_TRUE(enclosure);
    EXPECT_EQ(PreparedUpdate::frameworkValue(u"version"_s, item, enclosure), u" 201 "_s);
    EXPECT_EQ(PreparedUpdate::frameworkValue(u"version"_s, item, nullptr), u"200"_s);
    EXPECT_EQ(PreparedUpdate::frameworkValue(u"shortVersionString"_s, item, enclosure), std::nullopt);
    // The plain "url" is no field of the updater.
    EXPECT_EQ(PreparedUpdate::frameworkValue(u"url"_s, item, enclosure), std::nullopt);
}

// --- Items as the updater read them ---

class PreparedUpdateItemTest : public ::testing::Test {
protected:
    PreparedUpdate prepared() const
    {
        PreparedUpdate update;
        update.archive = *DownloadedUpdateArchive::make(
            QUrl(kArchiveURL), signature, 1234, sandbox.path("UpdateArchives/production"), QByteArray(32, 'k'));
        update.feedURL = QUrl(u"https://updates.vendrel.example/appcast.xml"_s);
        update.archiveURL = QUrl(kArchiveURL);
        update.hostVersion = { u"1.9"_s, u"190"_s };
        update.appVersion = { u"2.0"_s, u"200"_s };
        return update;
    }

    test::TestSandbox sandbox;
    const QByteArray signature = signatureOf("one");
};

TEST_F(PreparedUpdateItemTest, OnlyTheSameFullUpdateMatches)
{
    const QString enclosure = enclosureOf(kArchiveURL, signature);
    const AppcastItem same = onlyItem(feedOf({ itemOf(enclosure) }));
    EXPECT_TRUE(prepared().matches(same));
    EXPECT_TRUE(PreparedUpdate::itemMatches(same, u"200"_s, QUrl(kArchiveURL), signature));

    struct Case {
        const char* name;
        QString item;
    };
    const std::vector<Case> cases = {
        { "another marketing version",
            u"<item><vx:version>200</vx:version><vx:shortVersionString>2.0.1</vx:shortVersionString>%1</item>"_s.arg(
                enclosure) },
        { "another build",
            u"<item><vx:version>201</vx:version><vx:shortVersionString>2.0</vx:shortVersionString>%1</item>"_s.arg(
                enclosure) },
        { "another archive URL", itemOf(enclosureOf(kArchiveURL + u"?v=2"_s, signature)) },
        { "another signature", itemOf(enclosureOf(kArchiveURL, signatureOf("two"))) },
        { "no signature", itemOf(u"<enclosure url=\"%1\"/>"_s.arg(kArchiveURL)) },
        { "a delta update", itemOf(enclosureOf(kArchiveURL, signature, u"vx:deltaFrom=\"190\""_s)) },
        { "with delta updates",
            itemOf(enclosure
                + u"<vx:deltas>%1</vx:deltas>"_s.arg(enclosureOf(
                    u"https://downloads.vendrel.example/d.delta"_s, signature, u"vx:deltaFrom=\"190\""_s))) },
        { "information only", itemOf(enclosure + u"<vx:informationalUpdate/>"_s) },
        { "a major upgrade", itemOf(enclosure + u"<vx:majorUpgrade/>"_s) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(prepared().matches(onlyItem(feedOf({ c.item }))));
    }

    // From a feed whose own signature failed.
    AppcastItem failed = same;
    failed.signingValidationStatus = Appcast::signingValidationFailed;
    EXPECT_FALSE(prepared().matches(failed));
    failed.signingValidationStatus = 1;
    EXPECT_TRUE(prepared().matches(failed));
}

TEST_F(PreparedUpdateItemTest, TheArchiveARecordNames)
{
    const QString folder = sandbox.path("UpdateArchives/staging");
    PreparedUpdateRecord record;
    record.archiveURL = QUrl(u"https://downloads.vendrel.example/Vendrel-2.0.ZIP"_s);
    record.signature = signature;
    const auto archive = PreparedUpdate::archiveFromRecord(record, folder, QByteArray(32, 'k'));
    ASSERT_TRUE(archive.ok());
    EXPECT_EQ(archive->file, QDir(folder).filePath(DownloadedUpdateArchive::fileName(signature)));
    EXPECT_EQ(archive->signature, signature);
    EXPECT_EQ(archive->publicKey, QByteArray(32, 'k'));

    struct Case {
        const char* name;
        const char* url;
        QByteArray signature;
    };
    const std::vector<Case> cases = {
        { "another extension", "https://downloads.vendrel.example/Vendrel-2.0.tar.gz", signature },
        { "plain http", "http://downloads.vendrel.example/Vendrel-2.0.zip", signature },
        { "63 bytes", "https://downloads.vendrel.example/Vendrel-2.0.zip", signature.left(63) },
        { "65 bytes", "https://downloads.vendrel.example/Vendrel-2.0.zip", signature + 'x' },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.archiveURL = QUrl(QString::fromLatin1(c.url));
        record.signature = c.signature;
        const auto refused = PreparedUpdate::archiveFromRecord(record, folder, QByteArray(32, 'k'));
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(isUndecodable(refused.error()));
    }
}

// --- The record ---

TEST(PreparedUpdateRecordTest, WrittenInItsOrderAndReadBack)
{
    PreparedUpdateRecord record;
    record.feedURL = QUrl(u"https://updates.vendrel.example/appcast.xml?channel=beta"_s);
    record.archiveURL = QUrl(kArchiveURL);
    record.signature = QByteArray::fromHex("00ff10");
    record.version = u"200"_s;
    record.hostVersion = u"19\"0"_s;
    record.appcast = "<rss/>";
    EXPECT_EQ(record.encoded(),
        R"({"feedURL":"https://updates.vendrel.example/appcast.xml?channel=beta",)"
        R"("archiveURL":"https://downloads.vendrel.example/releases/Vendrel-2.0.zip","signature":"AP8Q",)"
        R"("version":"200","hostVersion":"19\"0","appcast":"PHJzcy8+"})");
    const auto decoded = PreparedUpdateRecord::decode(record.encoded());
    ASSERT_TRUE(decoded.ok()) << decoded.error().logText().toStdString();
    EXPECT_EQ(decoded.value(), record);
}

TEST(PreparedUpdateRecordTest, EveryMemberIsRequiredWithItsType)
{
    const QByteArray good = R"({"feedURL":"https://a.example/f.xml","archiveURL":"https://a.example/a.zip",)"
                            R"("signature":"AP8Q","version":"2","hostVersion":"1","appcast":"PHJzcy8+"})";
    ASSERT_TRUE(PreparedUpdateRecord::decode(good).ok());
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        { "not JSON", "{" },
        { "an array", "[]" },
        { "no appcast",
            R"({"feedURL":"https://a.example/f.xml","archiveURL":"https://a.example/a.zip",)"
            R"("signature":"AP8Q","version":"2","hostVersion":"1"})" },
        { "a number for the version",
            R"({"feedURL":"https://a.example/f.xml","archiveURL":"https://a.example/a.zip",)"
            R"("signature":"AP8Q","version":2,"hostVersion":"1","appcast":"PHJzcy8+"})" },
        { "a relative feed",
            R"({"feedURL":"f.xml","archiveURL":"https://a.example/a.zip",)"
            R"("signature":"AP8Q","version":"2","hostVersion":"1","appcast":"PHJzcy8+"})" },
        { "Base64 with a blank",
            R"({"feedURL":"https://a.example/f.xml","archiveURL":"https://a.example/a.zip",)"
            R"("signature":"AP8Q ","version":"2","hostVersion":"1","appcast":"PHJzcy8+"})" },
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        const auto decoded = PreparedUpdateRecord::decode(json);
        ASSERT_FALSE(decoded.ok());
        EXPECT_TRUE(isUndecodable(decoded.error()));
    }
}

TEST(PreparedUpdateRecordTest, AFileOverSixMebibytesIsUnreadable)
{
    test::TestSandbox sandbox;
    PreparedUpdateRecord record;
    record.feedURL = QUrl(u"https://a.example/f.xml"_s);
    record.archiveURL = QUrl(u"https://a.example/a.zip"_s);
    record.signature = signatureOf("one");
    record.version = u"2"_s;
    record.hostVersion = u"1"_s;
    record.appcast = QByteArray(4 * 1024 * 1024, 'a');
    const QByteArray json = record.encoded();
    ASSERT_LT(json.size(), PreparedUpdateRecord::kMaximumFileSize);

    // Blanks after the object are still JSON: exactly the limit reads.
    const QByteArray exact = json + QByteArray(PreparedUpdateRecord::kMaximumFileSize - json.size(), ' ');
    const auto read = PreparedUpdateRecord::read(sandbox.writeFile("exact.json", exact));
    ASSERT_TRUE(read.ok()) << read.error().logText().toStdString();
    EXPECT_EQ(read.value(), record);

    const auto refused = PreparedUpdateRecord::read(sandbox.writeFile("over.json", exact + ' '));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().domain, UpdateError::Domain::File);

    const auto missing = PreparedUpdateRecord::read(sandbox.path("missing.json"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().domain, UpdateError::Domain::File);
}

// --- The files of a prepared update ---

class PreparedUpdateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(folder);
        update.archive
            = *DownloadedUpdateArchive::make(QUrl(kArchiveURL), signature, 1234, folder, QByteArray(32, 'k'));
        update.feedURL = feedURL;
        update.archiveURL = QUrl(kArchiveURL);
        update.hostVersion = hostVersion;
        update.appVersion = { u"2.0"_s, u"200"_s };
        sandbox.writeFile(relative(QFileInfo(update.archive.file).fileName()), "the archive");
    }

    QString relative(const QString& name) const { return u"UpdateArchives/production/"_s + name; }
    QStringList entries() const { return test::folderEntries(folder); }

    test::TestSandbox sandbox;
    const QString folder = sandbox.path("UpdateArchives/production");
    const QByteArray signature = signatureOf("one");
    const QUrl feedURL = QUrl(u"https://updates.vendrel.example/appcast.xml"_s);
    const DatabaseAppVersion hostVersion { u"1.9"_s, u"190"_s };
    const QByteArray feed = feedOf({ itemOf(enclosureOf(kArchiveURL, signature)) });
    PreparedUpdate update;
};

TEST_F(PreparedUpdateFilesTest, PersistWritesTheFeedAndTheRecordAndPrunesOlderArchives)
{
    const QString archiveName = QFileInfo(update.archive.file).fileName();
    const QString copyName = QFileInfo(update.appcastCopyPath()).fileName();
    EXPECT_EQ(copyName, archiveName.chopped(3) + u"xml"_s);
    for (const char* name : { "0123.zip", "0123.xml", "OLD.ZIP", "notes.XML", "notes.txt", "zip", ".zip", ".hidden.zip",
             "prepared-update.json.invalidated", "older.zip/inside.txt" })
        sandbox.writeFile(relative(QString::fromLatin1(name)), "older");
    sandbox.writeFile(relative(u"nested/deep.zip"_s), "nested");
    // A link to a feed elsewhere goes; the feed stays.
    const QString elsewhere = sandbox.writeFile(u"elsewhere.xml"_s, "elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath(u"linked.xml"_s)));
    EXPECT_FALSE(update.hasCachedFiles());

    const auto persisted = update.persist(feed);
    ASSERT_TRUE(persisted.ok()) << persisted.error().logText().toStdString();
    EXPECT_EQ(contentsOf(update.appcastCopyPath()), feed);
    const auto record = PreparedUpdateRecord::read(PreparedUpdate::recordPath(folder));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->feedURL, feedURL);
    EXPECT_EQ(record->archiveURL, QUrl(kArchiveURL));
    EXPECT_EQ(record->signature, signature);
    EXPECT_EQ(record->version, u"200"_s);
    EXPECT_EQ(record->hostVersion, u"190"_s);
    EXPECT_EQ(record->appcast, feed);
    // Only direct "xml" and "zip" entries of other names went, and the marker.
    EXPECT_EQ(entries(),
        (QStringList { u".zip"_s, copyName, archiveName, u"OLD.ZIP"_s, u"nested"_s, u"notes.XML"_s, u"notes.txt"_s,
            u"prepared-update.json"_s, u"zip"_s }));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"nested/deep.zip"_s)));
    EXPECT_EQ(contentsOf(elsewhere), "elsewhere");
    EXPECT_TRUE(update.hasCachedFiles());

    // A marker, even with all three files there, hides them.
    sandbox.writeFile(relative(PreparedUpdate::invalidationMarkerFileName), {});
    EXPECT_FALSE(update.hasCachedFiles());
    QFile::remove(PreparedUpdate::invalidationMarkerPath(folder));

    update.removeCachedFiles();
    EXPECT_FALSE(update.hasCachedFiles());
    EXPECT_FALSE(QFile::exists(update.archive.file));
    EXPECT_FALSE(QFile::exists(update.appcastCopyPath()));
    EXPECT_FALSE(QFile::exists(PreparedUpdate::recordPath(folder)));
}

TEST_F(PreparedUpdateFilesTest, PersistWritesNothingForAnotherFeedOrWhenCancelled)
{
    sandbox.writeFile(relative(u"older.zip"_s), "older");
    PreparedUpdate other = update;
    other.appVersion.marketingVersion = u"2.0.1"_s;
    const auto refused = other.persist(feed);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isUndecodable(refused.error()));

    CancellationSource cancelled;
    cancelled.cancel();
    const auto stopped = update.persist(feed, cancelled.token());
    ASSERT_FALSE(stopped.ok());
    EXPECT_TRUE(stopped.error().isCancellation());
    EXPECT_EQ(entries(), (QStringList { QFileInfo(update.archive.file).fileName(), u"older.zip"_s }));
}

TEST_F(PreparedUpdateFilesTest, ARecordIsValidOnlyForItsFeedItsBuildAndWithoutTheMarker)
{
    ASSERT_TRUE(update.persist(feed).ok());
    const AppcastItem item = onlyItem(feed);
    EXPECT_TRUE(PreparedUpdate::hasValidCachedRecord(item, folder, feedURL, hostVersion));

    struct Case {
        const char* name;
        QUrl feed;
        DatabaseAppVersion host;
    };
    const std::vector<Case> cases = {
        { "another feed", QUrl(u"https://updates.vendrel.example/staging/appcast.xml"_s), hostVersion },
        { "another build of the application", feedURL, { u"1.9"_s, u"191"_s } },
        { "an update not newer than the application", feedURL, { u"2.0"_s, u"200"_s } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PreparedUpdate::hasValidCachedRecord(item, folder, c.feed, c.host));
    }
    // An item offering another archive.
    EXPECT_FALSE(PreparedUpdate::hasValidCachedRecord(
        onlyItem(feedOf({ itemOf(enclosureOf(kArchiveURL, signatureOf("two"))) })), folder, feedURL, hostVersion));

    sandbox.writeFile(relative(PreparedUpdate::invalidationMarkerFileName), {});
    EXPECT_FALSE(PreparedUpdate::hasValidCachedRecord(item, folder, feedURL, hostVersion));
    // Checking changed nothing.
    EXPECT_TRUE(QFile::exists(PreparedUpdate::recordPath(folder)));
    EXPECT_TRUE(QFile::exists(PreparedUpdate::invalidationMarkerPath(folder)));

    // The next write makes it valid again.
    ASSERT_TRUE(update.persist(feed).ok());
    EXPECT_FALSE(QFile::exists(PreparedUpdate::invalidationMarkerPath(folder)));
    EXPECT_TRUE(PreparedUpdate::hasValidCachedRecord(item, folder, feedURL, hostVersion));

    // A damaged record.
    sandbox.writeFile(relative(PreparedUpdate::recordFileName), "{");
    EXPECT_FALSE(PreparedUpdate::hasValidCachedRecord(item, folder, feedURL, hostVersion));
}

TEST_F(PreparedUpdateFilesTest, InvalidatingRemovesTheRecordOrMarksIt)
{
    ASSERT_TRUE(update.persist(feed).ok());
    EXPECT_TRUE(PreparedUpdate::invalidateCachedRecord(folder, std::nullopt));
    EXPECT_FALSE(QFile::exists(PreparedUpdate::recordPath(folder)));
    EXPECT_FALSE(QFile::exists(PreparedUpdate::invalidationMarkerPath(folder)));
    // Nothing to remove is fine too.
    EXPECT_TRUE(PreparedUpdate::invalidateCachedRecord(folder, std::nullopt));
    EXPECT_TRUE(PreparedUpdate::invalidateCachedRecord(sandbox.path("nowhere"), std::nullopt));

    // A record that cannot be deleted (here: a folder of that name) gets the empty marker.
    sandbox.writeFile(relative(u"prepared-update.json/inside"_s), "x");
    EXPECT_TRUE(PreparedUpdate::invalidateCachedRecord(folder, std::nullopt));
    EXPECT_TRUE(QFile::exists(PreparedUpdate::invalidationMarkerPath(folder)));
    EXPECT_EQ(QFileInfo(PreparedUpdate::invalidationMarkerPath(folder)).size(), 0);
    EXPECT_TRUE(PreparedUpdate::invalidateCachedRecord(folder, std::nullopt));
    // The archive and its feed stay: only the record is invalid.
    EXPECT_TRUE(QFile::exists(update.archive.file));
    EXPECT_TRUE(QFile::exists(update.appcastCopyPath()));
}

// --- The live feed ---

class PreparedUpdateFetchTest : public test::HttpsDownloadTest {
protected:
    void SetUp() override
    {
        test::HttpsDownloadTest::SetUp();
        const QString built = sandbox.path("built.zip");
        test::TestArchiveWriter(built).file("bin/vendrel", QByteArray(64 * 1024, 'v'), 0755);
        bytes = contentsOf(built);
        const QByteArray signature = key.sign(bytes);
        const QUrl archiveURL = server.url("/Vendrel-2.0.zip");
        feed = feedOf({ itemOf(enclosureOf(archiveURL.toString(), signature)) });
        served = feed;
        server.setHandler([this](const Server::Request& request) {
            if (request.path == "/appcast.xml")
                return Server::reply(200, served);
            if (request.path == "/Vendrel-2.0.zip")
                return Server::reply(200, bytes);
            return Server::reply(404);
        });
        update.archive = *DownloadedUpdateArchive::make(archiveURL, signature, bytes.size(), folder, key.publicKey());
        update.feedURL = server.url("/appcast.xml");
        update.archiveURL = archiveURL;
        update.hostVersion = { u"1.9"_s, u"190"_s };
        update.appVersion = { u"2.0"_s, u"200"_s };
    }

    std::optional<UpdateResult<QByteArray>> fetch()
    {
        DownloadedUpdateArchive::ReportHandler report
            = [this](const UpdateSettingsState& state) { reports.push_back(state); };
        return test::runToEnd(update.fetchAppcast(report, {}, trustingPolicy()));
    }

    test::Ed25519KeyPair key;
    QByteArray bytes;
    QByteArray feed;
    QByteArray served;
    const QString folder = sandbox.path("UpdateArchives/production");
    PreparedUpdate update;
    std::vector<UpdateSettingsState> reports;
};

TEST_F(PreparedUpdateFetchTest, FetchesTheFeedAndMakesSureOfTheArchive)
{
    const auto fetched = fetch();
    ASSERT_TRUE(fetched);
    ASSERT_TRUE(fetched->ok()) << fetched->error().logText().toStdString();
    EXPECT_EQ(fetched->value(), feed);
    EXPECT_EQ(contentsOf(update.archive.file), bytes);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), UpdateSettingsState::verifying());
    EXPECT_EQ(server.requestsTo("/appcast.xml").size(), 1);
    EXPECT_EQ(server.requestsTo("/Vendrel-2.0.zip").size(), 1);
    // Nothing of the feed's download stays behind.
    EXPECT_EQ(test::folderEntries(folder), QStringList { QFileInfo(update.archive.file).fileName() });

    // The archive in place: only the feed is asked for again.
    reports.clear();
    const auto again = fetch();
    ASSERT_TRUE(again && again->ok());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(server.requestsTo("/appcast.xml").size(), 2);
    EXPECT_EQ(server.requestsTo("/Vendrel-2.0.zip").size(), 1);
}

TEST_F(PreparedUpdateFetchTest, FailuresOfTheFeed)
{
    test::LoopbackHttpServer plain([this](const auto&) { return Server::reply(200, feed); });
    struct Case {
        const char* name;
        std::function<void()> arrange;
        UpdateError::Domain domain;
        int code;
    };
    const std::vector<Case> cases = {
        { "a feed on plain http", [&] { update.feedURL = plain.url("/appcast.xml"); }, UpdateError::Domain::URLLoading,
            UpdateError::UnsupportedURL },
        { "status 404", [&] { update.feedURL = server.url("/elsewhere.xml"); }, UpdateError::Domain::URLLoading,
            UpdateError::BadServerResponse },
        { "status 203", [&] { server.setHandler([this](const auto&) { return Server::reply(203, feed); }); },
            UpdateError::Domain::URLLoading, UpdateError::BadServerResponse },
        { "a redirect to plain http",
            [&] {
                const QByteArray target = plain.url("/appcast.xml").toEncoded();
                server.setHandler([target](const auto&) { return Server::redirect(302, target); });
            },
            UpdateError::Domain::URLLoading, UpdateError::BadServerResponse },
        { "a feed that no longer offers the update",
            [&] { served = feedOf({ itemOf(enclosureOf(update.archiveURL.toString(), QByteArray(64, 'z'))) }); },
            UpdateError::Domain::URLLoading, UpdateError::CannotDecodeContentData },
        { "a feed over 4 MiB", [&] { served = feed + "<!--" + QByteArray(4 * 1024 * 1024, 'x') + "-->"; },
            UpdateError::Domain::URLLoading, UpdateError::CannotDecodeContentData },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        server.clearRequests();
        plain.clearRequests();
        c.arrange();
        const auto fetched = fetch();
        ASSERT_TRUE(fetched);
        ASSERT_FALSE(fetched->ok());
        EXPECT_EQ(fetched->error().domain, c.domain) << fetched->error().logText().toStdString();
        EXPECT_EQ(fetched->error().code, c.code) << fetched->error().logText().toStdString();
        // The archive is not fetched after a failed feed.
        EXPECT_TRUE(server.requestsTo("/Vendrel-2.0.zip").isEmpty());
        EXPECT_FALSE(QFile::exists(update.archive.file));
        // Plain http is never asked, not even after a redirect.
        EXPECT_TRUE(plain.requests().isEmpty());
    }
}

} // namespace

#include "Shared/Updates/DownloadedUpdateArchive.h"

#include "Shared/Updates/Appcast.h"
#include "UpdateDownloadTestSupport.h"
#include "support/UpdateArchiveFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Server = test::LoopbackHttpServer;

namespace {

const UpdateArchiveStorage kStorage { u"vendrel-updates.storage.example"_s, u"storage.eu-central-1.storage.example"_s,
    u"vendrel-updates"_s };

// The item of a one-item feed read by the real reader; `enclosureExtra` holds
// the enclosure's further attributes as written.
std::optional<AppcastItem> itemOf(const QString& enclosureAttributes)
{
    const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:vx="https://xmlns.vendrel.example/update-feed/1">
  <channel>
    <item>
      <title>Version 2.0</title>
      <vx:version>200</vx:version>
      <enclosure )"
        + enclosureAttributes.toUtf8() + R"( type="application/zip"/>
    </item>
  </channel>
</rss>)";
    const std::optional<Appcast> appcast = Appcast::parse(feed);
    if (!appcast || appcast->items.size() != 1)
        return std::nullopt;
    return appcast->items[0];
}

QString enclosure(const QString& url, const QString& signature, qint64 length = 1234)
{
    return u"url=\"%1\" length=\"%2\" vx:edSignature=\"%3\""_s.arg(url).arg(length).arg(signature);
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

TEST(DownloadedUpdateArchiveURLTest, TheArchiveURLRule)
{
    struct Case {
        const char* url;
        const char* expected; // nullptr: none
    };
    const Case cases[] = {
        // On the bucket's own host: https on the regional endpoint, bucket first.
        { "http://vendrel-updates.storage.example/releases/Vendrel-2.0.zip",
            "https://storage.eu-central-1.storage.example/vendrel-updates/releases/Vendrel-2.0.zip" },
        { "https://vendrel-updates.storage.example/Vendrel-2.0.zip?versionId=7#top",
            "https://storage.eu-central-1.storage.example/vendrel-updates/Vendrel-2.0.zip?versionId=7#top" },
        { "HTTP://Vendrel-Updates.Storage.Example/a.zip",
            "https://storage.eu-central-1.storage.example/vendrel-updates/a.zip" },
        { "http://vendrel-updates.storage.example/Vendrel%202.0/a%2Fb.zip",
            "https://storage.eu-central-1.storage.example/vendrel-updates/Vendrel%202.0/a%2Fb.zip" },
        // With an explicit port it is any other host: https kept, http refused.
        { "https://vendrel-updates.storage.example:8443/a.zip", "https://vendrel-updates.storage.example:8443/a.zip" },
        { "https://vendrel-updates.storage.example:443/a.zip", "https://vendrel-updates.storage.example:443/a.zip" },
        { "http://vendrel-updates.storage.example:80/a.zip", nullptr },
        // Elsewhere only https, without credentials.
        { "https://downloads.vendrel.example/a.zip", "https://downloads.vendrel.example/a.zip" },
        { "http://downloads.vendrel.example/a.zip", nullptr },
        { "ftp://vendrel-updates.storage.example/a.zip", nullptr },
        { "https://someone@downloads.vendrel.example/a.zip", nullptr },
        { "https://someone:secret@vendrel-updates.storage.example/a.zip", nullptr },
        { "http://someone@vendrel-updates.storage.example/a.zip", nullptr },
        { "https:///a.zip", nullptr },
        { "//vendrel-updates.storage.example/a.zip", nullptr },
        { "/releases/a.zip", nullptr },
        // A host that only ends like the bucket's is another host.
        { "http://evil-vendrel-updates.storage.example/a.zip", nullptr },
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> rewritten
            = DownloadedUpdateArchive::normalizedArchiveURL(QUrl(QString::fromLatin1(c.url)), kStorage);
        if (!c.expected) {
            EXPECT_EQ(rewritten, std::nullopt) << c.url << " gave " << rewritten->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(rewritten) << c.url;
        EXPECT_EQ(rewritten->toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected)) << c.url;
    }

    // Without the storage's names nothing is rewritten; https still passes.
    const UpdateArchiveStorage none;
    EXPECT_EQ(
        DownloadedUpdateArchive::normalizedArchiveURL(QUrl(u"http://vendrel-updates.storage.example/a.zip"_s), none),
        std::nullopt);
    EXPECT_EQ(DownloadedUpdateArchive::normalizedArchiveURL(QUrl(u"https://downloads.vendrel.example/a.zip"_s), none),
        QUrl(u"https://downloads.vendrel.example/a.zip"_s));
}

TEST(DownloadedUpdateArchiveURLTest, TheBrandNamesItsBucket)
{
    const UpdateArchiveStorage storage = UpdateArchiveStorage::fromInfo(InfoBundle::main());
    ASSERT_TRUE(storage.isComplete());
    // The bucket's host is the bucket's name on the service's global host.
    EXPECT_TRUE(storage.bucketHost.startsWith(storage.bucketName + u'.')) << storage.bucketHost.toStdString();
    EXPECT_TRUE(storage.bucketHost.endsWith(u".example"_s));
    EXPECT_TRUE(storage.regionalHost.endsWith(u".example"_s));

    EXPECT_EQ(UpdateArchiveStorage::fromInfo(InfoBundle(QVariantMap { { u"VXUpdateArchiveBucketHost"_s, 7 },
                  { u"VXUpdateArchiveRegionalHost"_s, u" regional.example "_s } })),
        (UpdateArchiveStorage { {}, u"regional.example"_s, {} }));
}

class DownloadedUpdateArchiveItemTest : public ::testing::Test {
protected:
    test::TestSandbox sandbox;
    const QString cache = sandbox.path("UpdateArchives/production");
    const QByteArray publicKey = QByteArray(32, '\x42');
    const QByteArray signature = QCryptographicHash::hash("one", QCryptographicHash::Sha512);
};

TEST_F(DownloadedUpdateArchiveItemTest, ARecordFromAnItem)
{
    const auto item
        = itemOf(enclosure(u"http://vendrel-updates.storage.example/releases/Vendrel-2.0.zip"_s, base64Of(signature)));
    ASSERT_TRUE(item);
    const auto archive = DownloadedUpdateArchive::fromItem(*item, cache, publicKey, kStorage);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->source,
        QUrl(u"https://storage.eu-central-1.storage.example/vendrel-updates/releases/Vendrel-2.0.zip"_s));
    EXPECT_EQ(archive->signature, signature);
    EXPECT_EQ(archive->publicKey, publicKey);
    EXPECT_EQ(archive->length, 1234);
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(signature, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(archive->file, cache + u'/' + digest + u".zip"_s);
    EXPECT_EQ(QFileInfo(archive->file).fileName().size(), 68);
    EXPECT_EQ(QFileInfo(archive->file).fileName(), QFileInfo(archive->file).fileName().toLower());

    // Another item with the same signature: the same file, whatever its URL.
    const auto other = DownloadedUpdateArchive::fromItem(
        *itemOf(enclosure(u"https://mirror.vendrel.example/x/Other.ZIP"_s, base64Of(signature), 99)), cache, publicKey,
        kStorage);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->file, archive->file);
    const QByteArray otherSignature = QCryptographicHash::hash("two", QCryptographicHash::Sha512);
    const auto third = DownloadedUpdateArchive::fromItem(
        *itemOf(enclosure(u"https://mirror.vendrel.example/x/Other.zip"_s, base64Of(otherSignature))), cache, publicKey,
        kStorage);
    ASSERT_TRUE(third);
    EXPECT_NE(third->file, archive->file);

    // A record is made without a length; only a download needs one.
    const auto unsized = DownloadedUpdateArchive::fromItem(
        *itemOf(u"url=\"https://downloads.vendrel.example/a.zip\" vx:edSignature=\"%1\""_s.arg(base64Of(signature))),
        cache, publicKey, kStorage);
    ASSERT_TRUE(unsized);
    EXPECT_EQ(unsized->length, std::nullopt);
}

TEST_F(DownloadedUpdateArchiveItemTest, ItemsThatGiveNoRecord)
{
    const QString good = base64Of(signature);
    const QString https = u"https://downloads.vendrel.example/Vendrel-2.0.zip"_s;
    QString wrapped = good;
    wrapped.insert(40, u"&#10;"_s); // a line break inside the attribute's text
    struct Case {
        const char* name;
        QString attributes;
    };
    const Case cases[] = {
        { "plain http elsewhere", enclosure(u"http://downloads.vendrel.example/Vendrel-2.0.zip"_s, good) },
        { "a user name", enclosure(u"https://someone@downloads.vendrel.example/Vendrel-2.0.zip"_s, good) },
        { "not a zip", enclosure(u"https://downloads.vendrel.example/Vendrel-2.0.tar.gz"_s, good) },
        { "no extension", enclosure(u"https://downloads.vendrel.example/zip"_s, good) },
        { "no url", u"length=\"1234\" vx:edSignature=\"%1\""_s.arg(good) },
        { "no signature", u"url=\"%1\" length=\"1234\""_s.arg(https) },
        { "a signature outside the updater's namespace", u"url=\"%1\" edSignature=\"%2\""_s.arg(https, good) },
        { "63 bytes", enclosure(https, base64Of(signature.left(63))) },
        { "65 bytes", enclosure(https, base64Of(signature + 'x')) },
        { "a line break", enclosure(https, wrapped) },
        { "a blank", enclosure(https, u" "_s + good) },
        { "no padding", enclosure(https, QString(good).remove(u'=')) },
        { "URL-safe alphabet",
            enclosure(https, QString::fromLatin1(signature.toBase64(QByteArray::Base64UrlEncoding))) },
    };
    for (const Case& c : cases) {
        const auto item = itemOf(c.attributes);
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(DownloadedUpdateArchive::fromItem(*item, cache, publicKey, kStorage), std::nullopt) << c.name;
    }
    // The table's good signature on its own does make one.
    EXPECT_TRUE(DownloadedUpdateArchive::fromItem(*itemOf(enclosure(https, good)), cache, publicKey, kStorage));
}

class DownloadedUpdateArchivePrepareTest : public test::HttpsDownloadTest {
protected:
    void SetUp() override
    {
        test::HttpsDownloadTest::SetUp();
        const QString built = sandbox.path("built.zip");
        test::TestArchiveWriter(built)
            .folder("bin")
            .file("bin/vendrel", QByteArray(200 * 1024, 'v'), 0755)
            .file("share/install.json", R"({"build":"200"})");
        bytes = contentsOf(built);
        ASSERT_FALSE(bytes.isEmpty());
        signature = key.sign(bytes);
        serveArchive();
    }

    // The archive at "/Vendrel-2.0.zip" (as `served` holds it), 404 with a body elsewhere.
    void serveArchive()
    {
        served = bytes;
        server.setHandler([this](const test::LoopbackHttpServer::Request& request) {
            if (request.path == "/Vendrel-2.0.zip")
                return Server::reply(200, served);
            return Server::reply(404, "<html>not found</html>");
        });
    }

    DownloadedUpdateArchive archiveAt(const QString& path, std::optional<qint64> length = std::nullopt)
    {
        const auto made = DownloadedUpdateArchive::make(
            server.url(path), signature, length ? length : bytes.size(), cache, key.publicKey(), kStorage);
        EXPECT_TRUE(made);
        return made.value_or(DownloadedUpdateArchive {});
    }

    std::optional<UpdateResult<void>> prepare(const DownloadedUpdateArchive& archive, CancellationToken token = {})
    {
        DownloadedUpdateArchive::ReportHandler report = [this](const UpdateSettingsState& state) {
            reports.push_back(state);
            if (onReport)
                onReport(state);
        };
        return test::runToEnd(archive.prepare(report, token, trustingPolicy()));
    }

    bool reported(UpdateSettingsState::Kind kind) const
    {
        return std::any_of(reports.begin(), reports.end(), [kind](const auto& state) { return state.is(kind); });
    }

    test::Ed25519KeyPair key;
    QByteArray bytes;
    QByteArray signature;
    QByteArray served;
    const QString cache = sandbox.path("UpdateArchives/production");
    std::vector<UpdateSettingsState> reports;
    std::function<void(const UpdateSettingsState&)> onReport;
};

TEST_F(DownloadedUpdateArchivePrepareTest, DownloadsVerifiesAndPlacesTheArchive)
{
    const DownloadedUpdateArchive archive = archiveAt("/Vendrel-2.0.zip");
    ASSERT_FALSE(QFileInfo::exists(cache));

    const auto result = prepare(archive);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
    EXPECT_EQ(contentsOf(archive.file), bytes);
    EXPECT_TRUE(archive.isValidFile(archive.file));
    EXPECT_EQ(test::folderEntries(cache), QStringList { QFileInfo(archive.file).fileName() });

    // Downloading with growing progress up to the whole length, then verifying last.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), UpdateSettingsState::verifying());
    ASSERT_TRUE(reports.front().is(UpdateSettingsState::Kind::Downloading));
    const UpdateDownloadProgress last = reports[reports.size() - 2].progress();
    EXPECT_EQ(last, (UpdateDownloadProgress { quint64(bytes.size()), quint64(bytes.size()) }));
    EXPECT_EQ(std::count(reports.begin(), reports.end(), UpdateSettingsState::verifying()), 1);

    // Once there and valid, the next preparation neither reports nor asks.
    reports.clear();
    server.clearRequests();
    const int connections = server.connectionCount();
    const auto again = prepare(archive);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ok());
    EXPECT_TRUE(reports.empty());
    test::spinEventLoop(100ms);
    EXPECT_EQ(server.connectionCount(), connections);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DownloadedUpdateArchivePrepareTest, AStaleFileIsReplacedNotDuplicated)
{
    const DownloadedUpdateArchive archive = archiveAt("/Vendrel-2.0.zip");
    sandbox.writeFile("UpdateArchives/production/" + QFileInfo(archive.file).fileName(), "an older, broken download");
    ASSERT_FALSE(archive.isValidFile(archive.file));

    const auto result = prepare(archive);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
    EXPECT_EQ(contentsOf(archive.file), bytes);
    EXPECT_EQ(test::folderEntries(cache), QStringList { QFileInfo(archive.file).fileName() });
}

TEST_F(DownloadedUpdateArchivePrepareTest, ARedirectWithinHttpsIsFollowed)
{
    server.setHandler([this](const test::LoopbackHttpServer::Request& request) {
        if (request.path == "/latest.zip")
            return Server::redirect(302, server.urlOnHost("localhost", "/Vendrel-2.0.zip").toEncoded());
        return Server::reply(200, served);
    });
    const DownloadedUpdateArchive archive = archiveAt("/latest.zip");
    const auto result = prepare(archive);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
    EXPECT_EQ(contentsOf(archive.file), bytes);
}

// Whatever goes wrong, nothing is left behind and a cached file stays as it was.
TEST_F(DownloadedUpdateArchivePrepareTest, FailuresLeaveTheCacheAsItWas)
{
    test::LoopbackHttpServer plain([this](const auto&) { return Server::reply(200, bytes); });
    test::Ed25519KeyPair otherKey;
    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);

    struct Case {
        const char* name;
        std::function<DownloadedUpdateArchive()> archive;
        UpdateError::Domain domain;
        int code;
        bool verifies; // verifying is reported
        bool asks; // the server is asked at all
    };
    const std::vector<Case> cases = {
        { "404 with a body", [&] { return archiveAt("/elsewhere.zip"); }, UpdateError::Domain::URLLoading,
            UpdateError::CannotDecodeContentData, true, true },
        { "a flipped byte",
            [&] {
                served = flipped;
                return archiveAt("/Vendrel-2.0.zip");
            },
            UpdateError::Domain::URLLoading, UpdateError::CannotDecodeContentData, true, true },
        { "another key",
            [&] {
                DownloadedUpdateArchive archive = archiveAt("/Vendrel-2.0.zip");
                archive.publicKey = otherKey.publicKey();
                return archive;
            },
            UpdateError::Domain::URLLoading, UpdateError::CannotDecodeContentData, true, true },
        { "a body longer than announced",
            [&] {
                served = bytes + QByteArray(100, 'x');
                return archiveAt("/Vendrel-2.0.zip");
            },
            UpdateError::Domain::URLLoading, UpdateError::DataLengthExceedsMaximum, false, true },
        { "a redirect ending on http",
            [&] {
                const QByteArray target = plain.url("/Vendrel-2.0.zip").toEncoded();
                server.setHandler([target](const auto&) { return Server::redirect(302, target); });
                return archiveAt("/Vendrel-2.0.zip");
            },
            UpdateError::Domain::URLLoading, UpdateError::UnsupportedURL, false, true },
        { "no announced length",
            [&] {
                DownloadedUpdateArchive archive = archiveAt("/Vendrel-2.0.zip");
                archive.length.reset();
                return archive;
            },
            UpdateError::Domain::URLLoading, UpdateError::CannotDecodeContentData, false, false },
        { "an announced length over 256 MiB",
            [&] { return archiveAt("/Vendrel-2.0.zip", DownloadedUpdateArchive::kMaximumLength + 1); },
            UpdateError::Domain::URLLoading, UpdateError::DataLengthExceedsMaximum, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveArchive();
        const DownloadedUpdateArchive archive = c.archive();
        const QByteArray cached = "the cached file before";
        sandbox.writeFile("UpdateArchives/production/" + QFileInfo(archive.file).fileName(), cached);
        reports.clear();
        server.clearRequests();
        plain.clearRequests();

        const auto result = prepare(archive);
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->ok());
        EXPECT_EQ(result->error().domain, c.domain) << result->error().logText().toStdString();
        EXPECT_EQ(result->error().code, c.code) << result->error().logText().toStdString();
        EXPECT_EQ(reported(UpdateSettingsState::Kind::Verifying), c.verifies);
        if (c.verifies) {
            EXPECT_EQ(reports.back(), UpdateSettingsState::verifying());
        }
        EXPECT_EQ(!server.requests().isEmpty(), c.asks);
        EXPECT_TRUE(plain.requests().isEmpty());
        EXPECT_EQ(contentsOf(archive.file), cached);
        EXPECT_EQ(test::folderEntries(cache), QStringList { QFileInfo(archive.file).fileName() });
    }
}

TEST_F(DownloadedUpdateArchivePrepareTest, CancellationAtEachStepGivesTheCancellationError)
{
    const DownloadedUpdateArchive archive = archiveAt("/Vendrel-2.0.zip");

    // Before the request exists: no traffic at all.
    CancellationSource early;
    early.cancel();
    const auto before = prepare(archive, early.token());
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->ok());
    EXPECT_TRUE(before->error().isCancellation());
    test::spinEventLoop(100ms);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(reports.empty());

    // While the server holds its answer back.
    server.setHandler([](const auto&) { return Server::stalled(); });
    CancellationSource during;
    auto task = archive.prepare({}, during.token(), trustingPolicy());
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests().isEmpty(); }, 30s));
    during.cancel();
    const auto waiting = test::runToEnd(std::move(task));
    ASSERT_TRUE(waiting);
    ASSERT_FALSE(waiting->ok());
    EXPECT_TRUE(waiting->error().isCancellation());

    // After the download, before the file is placed.
    server.setHandler([this](const auto&) { return Server::reply(200, served); });
    CancellationSource late;
    onReport = [&](const UpdateSettingsState& state) {
        if (state.is(UpdateSettingsState::Kind::Verifying))
            late.cancel();
    };
    const auto verified = prepare(archive, late.token());
    ASSERT_TRUE(verified);
    ASSERT_FALSE(verified->ok());
    EXPECT_TRUE(verified->error().isCancellation());

    EXPECT_FALSE(QFileInfo::exists(archive.file));
    EXPECT_TRUE(test::folderEntries(cache).isEmpty());
}

} // namespace

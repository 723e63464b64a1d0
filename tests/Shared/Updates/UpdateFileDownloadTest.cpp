#include "Shared/Updates/UpdateFileDownload.h"

#include "UpdateDownloadTestSupport.h"

#include <QFile>
#include <QNetworkRequest>
#include <QProcess>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace vx;
using namespace std::chrono_literals;
using Server = test::LoopbackHttpServer;

namespace {

QByteArray bodyOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    return bytes;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateFileDownloadTest : public test::HttpsDownloadTest {
protected:
    using Progress = std::pair<quint64, quint64>;

    std::optional<UpdateResult<UpdateDownloadedFile>> download(
        const QUrl& url, UpdateDownloadPolicy policy, CancellationToken token = {})
    {
        UpdateDownloadProgressHandler onProgress
            = [this](quint64 received, quint64 expected) { progress.emplace_back(received, expected); };
        return test::runToEnd(downloadUpdateFile(QNetworkRequest(url), folder, std::move(policy), onProgress, token));
    }

    const QString folder = sandbox.makeDir("downloads");
    std::vector<Progress> progress;
};

TEST(UpdateURLRuleTest, HttpsWithAHostOrLoopbackHttpWhenAllowed)
{
    struct Case {
        const char* url;
        bool allowed;
        bool allowedWithLoopbackHTTP;
    };
    const Case cases[] = {
        { "https://updates.vendrel.example/a.zip", true, true },
        { "HTTPS://updates.vendrel.example:8443/a.zip?x=1", true, true },
        { "https://127.0.0.1:9/a.zip", true, true },
        { "http://updates.vendrel.example/a.zip", false, false },
        { "http://127.0.0.1:8123/TOKEN/a.zip", false, true },
        { "http://127.0.0.1/a.zip", false, false }, // the relay always names its port
        { "http://localhost:8123/a.zip", false, false },
        { "http://[::1]:8123/a.zip", false, false },
        { "https://user@updates.vendrel.example/a.zip", false, false },
        { "https://user:secret@updates.vendrel.example/a.zip", false, false },
        { "https://:secret@updates.vendrel.example/a.zip", false, false },
        { "ftp://updates.vendrel.example/a.zip", false, false },
        { "file:///tmp/a.zip", false, false },
        { "https:///a.zip", false, false },
        { "/a.zip", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(isAllowedUpdateURL(url, false), c.allowed) << c.url;
        EXPECT_EQ(isAllowedUpdateURL(url, true), c.allowedWithLoopbackHTTP) << c.url;
    }
}

TEST_F(UpdateFileDownloadTest, StreamsTheBodyIntoATemporaryFileInTheFolder)
{
    const QByteArray body = bodyOf(3 * 1024 * 1024 + 17);
    server.setHandler([&](const auto&) { return Server::reply(200, body); });

    const auto result = download(server.url("/archive.zip"), trustingPolicy());
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
    const UpdateDownloadedFile& file = result->value();
    EXPECT_EQ(file.httpStatus, 200);
    EXPECT_EQ(file.finalURL, server.url("/archive.zip"));
    EXPECT_EQ(file.contentLength, body.size());
    EXPECT_EQ(QFileInfo(file.path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(contentsOf(file.path), body);
    // The caller owns the file now: it is the only thing in the folder.
    EXPECT_EQ(test::folderEntries(folder), QStringList { QFileInfo(file.path).fileName() });

    // The body came as it was sent, not re-encoded on the way.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("accept-encoding"), "identity");

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), Progress(quint64(body.size()), quint64(body.size())));
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].first, progress[i].first);
}

TEST_F(UpdateFileDownloadTest, AnyStatusIsDownloadedForTheCallerToJudge)
{
    server.setHandler([](const auto&) { return Server::reply(404, "no such archive here"); });
    const auto result = download(server.url("/missing.zip"), trustingPolicy());
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
    EXPECT_EQ(result->value().httpStatus, 404);
    EXPECT_EQ(contentsOf(result->value().path), "no such archive here");
}

TEST_F(UpdateFileDownloadTest, AnUnknownTotalIsReportedAsZero)
{
    const QByteArray body = bodyOf(600 * 1024);
    server.setHandler([&](const auto&) { return Server::withoutLength(200, body); });

    const auto result = download(server.url("/archive.zip"), trustingPolicy());
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
    EXPECT_EQ(result->value().contentLength, std::nullopt);
    EXPECT_EQ(contentsOf(result->value().path), body);
    ASSERT_FALSE(progress.empty());
    for (const Progress& step : progress)
        EXPECT_EQ(step.second, 0u);
    EXPECT_EQ(progress.back().first, quint64(body.size()));
}

TEST_F(UpdateFileDownloadTest, AnUntrustedCertificateIsNeverIgnored)
{
    server.setHandler([](const auto&) { return Server::reply(200, "archive"); });
    const auto result = download(server.url("/archive.zip"), UpdateDownloadPolicy {});
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().domain, UpdateError::Domain::URLLoading);
    EXPECT_EQ(result->error().code, UpdateError::ServerCertificateUntrusted);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(test::folderEntries(folder).isEmpty());
}

TEST_F(UpdateFileDownloadTest, EveryRedirectHopIsChecked)
{
    test::LoopbackHttpServer plain([](const auto&) { return Server::reply(200, "plain bytes"); });
    const QByteArray plainTarget = plain.url("/archive.zip").toEncoded();
    const QByteArray localhostPlain = plain.urlOnHost("localhost", "/archive.zip").toEncoded();
    const QByteArray httpsElsewhere = server.urlOnHost("localhost", "/final.zip").toEncoded();
    server.setHandler([&](const test::LoopbackHttpServer::Request& request) {
        if (request.path == "/to-https")
            return Server::redirect(302, httpsElsewhere);
        if (request.path == "/to-http")
            return Server::redirect(301, plainTarget);
        if (request.path == "/to-localhost-http")
            return Server::redirect(307, localhostPlain);
        if (request.path == "/to-credentials")
            return Server::redirect(
                302, "https://someone@127.0.0.1:" + QByteArray::number(server.port()) + "/final.zip");
        if (request.path.startsWith("/hop/")) // an endless chain of new addresses
            return Server::redirect(302, "/hop/" + QByteArray::number(request.path.mid(5).toInt() + 1));
        return Server::reply(200, "https bytes");
    });

    struct Case {
        const char* path;
        bool allowsLoopbackHTTP;
        std::optional<int> error; // none: downloaded
        QByteArray body;
    };
    const Case cases[] = {
        { "/to-https", false, std::nullopt, "https bytes" },
        { "/to-http", false, UpdateError::UnsupportedURL, {} },
        // The relay's address is the one plain-http hop there is.
        { "/to-http", true, std::nullopt, "plain bytes" },
        { "/to-localhost-http", true, UpdateError::UnsupportedURL, {} },
        { "/to-credentials", false, UpdateError::UnsupportedURL, {} },
        { "/hop/0", false, UpdateError::HTTPTooManyRedirects, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        plain.clearRequests();
        UpdateDownloadPolicy policy = trustingPolicy();
        policy.allowsLoopbackHTTP = c.allowsLoopbackHTTP;
        const auto result = download(server.url(QString::fromLatin1(c.path)), policy);
        ASSERT_TRUE(result);
        if (c.error) {
            ASSERT_FALSE(result->ok());
            EXPECT_EQ(result->error().domain, UpdateError::Domain::URLLoading);
            EXPECT_EQ(result->error().code, *c.error) << result->error().logText().toStdString();
            // A refused hop is never asked.
            EXPECT_TRUE(plain.requests().isEmpty());
            EXPECT_TRUE(test::folderEntries(folder).isEmpty());
        } else {
            ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
            EXPECT_EQ(contentsOf(result->value().path), c.body);
            EXPECT_NE(result->value().finalURL, server.url(QString::fromLatin1(c.path)));
            QFile::remove(result->value().path);
        }
    }

    // A first address that breaks the rule is not even asked.
    const int before = plain.connectionCount();
    const auto refused = download(plain.url("/archive.zip"), trustingPolicy());
    ASSERT_TRUE(refused);
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error().code, UpdateError::UnsupportedURL);
    test::spinEventLoop(100ms);
    EXPECT_EQ(plain.connectionCount(), before);
}

TEST_F(UpdateFileDownloadTest, ABodyOverItsLimitsAborts)
{
    const QByteArray body = bodyOf(200 * 1024);
    struct Case {
        const char* name;
        bool lengthKnown;
        std::optional<qint64> announced;
        qint64 maximum;
        bool fits;
    };
    const Case cases[] = {
        { "exactly the announced length", true, body.size(), 1 << 30, true },
        { "Content-Length over the announced length", true, body.size() - 1, 1 << 30, false },
        { "a body without length running past the announced length", false, body.size() - 1, 1 << 30, false },
        { "a body without length within the announced length", false, body.size(), 1 << 30, true },
        { "Content-Length over the maximum", true, std::nullopt, body.size() - 1, false },
        { "a body without length running past the maximum", false, std::nullopt, 4096, false },
        { "an announced length above the maximum", true, body.size(), body.size() - 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler(
            [&](const auto&) { return c.lengthKnown ? Server::reply(200, body) : Server::withoutLength(200, body); });
        UpdateDownloadPolicy policy = trustingPolicy();
        policy.announcedLength = c.announced;
        policy.maximumBytes = c.maximum;
        const auto result = download(server.url("/archive.zip"), policy);
        ASSERT_TRUE(result);
        if (c.fits) {
            ASSERT_TRUE(result->ok()) << result->error().logText().toStdString();
            EXPECT_EQ(contentsOf(result->value().path), body);
            QFile::remove(result->value().path);
        } else {
            ASSERT_FALSE(result->ok());
            EXPECT_EQ(result->error().domain, UpdateError::Domain::URLLoading);
            EXPECT_EQ(result->error().code, UpdateError::DataLengthExceedsMaximum);
        }
        EXPECT_TRUE(test::folderEntries(folder).isEmpty());
    }
}

TEST_F(UpdateFileDownloadTest, ASilentServerTimesOut)
{
    server.setHandler([](const auto&) { return Server::stalled(); });
    UpdateDownloadPolicy policy = trustingPolicy();
    policy.idleTimeout = 400ms;
    const auto result = download(server.url("/archive.zip"), policy);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().domain, UpdateError::Domain::URLLoading);
    EXPECT_EQ(result->error().code, UpdateError::TimedOut);
    EXPECT_TRUE(test::folderEntries(folder).isEmpty());
}

TEST_F(UpdateFileDownloadTest, CancellingBeforeOrDuringTheRequestGivesTheCancellationError)
{
    server.setHandler([](const auto&) { return Server::stalled(); });

    // Before the request exists: nothing is sent.
    CancellationSource early;
    early.cancel();
    const auto before = download(server.url("/archive.zip"), trustingPolicy(), early.token());
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->ok());
    EXPECT_TRUE(before->error().isCancellation());
    test::spinEventLoop(100ms);
    EXPECT_EQ(server.connectionCount(), 0);

    // While the server holds the answer back.
    CancellationSource late;
    auto task
        = downloadUpdateFile(QNetworkRequest(server.url("/archive.zip")), folder, trustingPolicy(), {}, late.token());
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests().isEmpty(); }, 30s));
    late.cancel();
    const auto during = test::runToEnd(std::move(task));
    ASSERT_TRUE(during);
    ASSERT_FALSE(during->ok());
    EXPECT_TRUE(during->error().isCancellation());
    EXPECT_TRUE(test::folderEntries(folder).isEmpty());
}

TEST_F(UpdateFileDownloadTest, AnUnreachableServerGivesTheOfflineCode)
{
    const QUrl url = server.url("/archive.zip");
    server.close();
    const auto result = download(url, trustingPolicy());
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().domain, UpdateError::Domain::URLLoading);
    EXPECT_EQ(result->error().code, UpdateError::CannotConnectToHost);
    EXPECT_TRUE(test::folderEntries(folder).isEmpty());
}

} // namespace

// A process that ends through _exit (the application always does) or is
// killed leaves its unfinished download behind. The next download in the
// folder removes such files before it starts and when it ends, but never one
// another process is still writing, nor the result its caller still holds.
TEST_F(UpdateFileDownloadTest, DownloadsLeftByEndedProcessesAreRemovedAndLiveOnesKept)
{
    const QByteArray body = bodyOf(64 * 1024);
    server.setHandler([&](const auto&) { return Server::reply(200, body); });
    const QByteArray leftover = bodyOf(1024 * 1024);
    const QString stale = sandbox.writeFile("downloads/.download-Stale1.part", leftover);
    const QString other = sandbox.writeFile("downloads/.download-Other1.part", "another process's download");
    const QString killed = sandbox.writeFile("downloads/.download-Kill01.part", "cut off by a kill");
    const QString unrelated = sandbox.writeFile("downloads/.download-Keep01.partial", "not ours");
    const QString archive = sandbox.writeFile("downloads/update.zip", "an archive");

    // Two other processes write their downloads, each holding its file's lock.
    const auto holdLock = [](QProcess& process, const QString& path) {
        process.start("flock", { "--exclusive", "--no-fork", path, "sleep", "600" });
        return process.waitForStarted(30'000)
            && test::waitUntil(
                [&] {
                    return QProcess::execute("flock", { "--exclusive", "--nonblock", path, "true" }) != 0;
                },
                30s);
    };
    QProcess writer;
    QProcess victim;
    ASSERT_TRUE(holdLock(writer, other));
    ASSERT_TRUE(holdLock(victim, killed));
    victim.kill();
    ASSERT_TRUE(victim.waitForFinished(30'000));

    auto first = download(server.url("/archive.zip"), trustingPolicy());
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->ok()) << first->error().logText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_TRUE(QFileInfo::exists(archive));

    // A second download ends while the first one's result is still held.
    const auto second = download(server.url("/archive.zip"), trustingPolicy());
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->ok());
    EXPECT_EQ(contentsOf(first->value().path), body);
    EXPECT_EQ(contentsOf(second->value().path), body);
    EXPECT_EQ(removeStaleUpdateDownloads(folder), 0);

    // Once let go of without being removed, a result is stale too; so is the
    // other process's file once that process is gone.
    const QString firstPath = first->value().path;
    first.reset();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30'000));
    EXPECT_EQ(removeStaleUpdateDownloads(folder), 2);
    EXPECT_FALSE(QFileInfo::exists(firstPath));
    EXPECT_FALSE(QFileInfo::exists(other));
    QStringList expected { ".download-Keep01.partial", QFileInfo(second->value().path).fileName(), "update.zip" };
    expected.sort();
    QStringList remaining = test::folderEntries(folder);
    remaining.sort();
    EXPECT_EQ(remaining, expected);
}

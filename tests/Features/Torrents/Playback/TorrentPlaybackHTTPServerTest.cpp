// The loopback range server over the real byte-range reader, engine client and
// a loopback seeder, talked to by curl and by raw sockets; Matroska files it
// must refuse before a demuxer reads them, and ones it serves.

#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"

#include "support/OrdinaryMatroska.h"
#include "support/ReaderSwarmFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

using Server = TorrentPlaybackHTTPServer;
using Activity = Server::RangeActivitySnapshot::Activity;

// The tests compare whole responses byte for byte, so the order of these header lines matters as
// much as their values. An empty contentRange selects 200; any other text selects 206 and adds the
// Content-Range line. The length is that of the body a GET would get, also when the head answers a
// HEAD.
QByteArray okHead(qint64 length, const QByteArray& contentRange = {})
{
    QByteArray text = contentRange.isEmpty() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n";
    text += "Accept-Ranges: bytes\r\nContent-Length: " + QByteArray::number(length)
        + "\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\nConnection: close\r\n";
    if (!contentRange.isEmpty())
        text += "Content-Range: bytes " + contentRange + "\r\n";
    return text + "\r\n";
}

// Error answers carry neither Accept-Ranges nor Content-Type. The 416 answer has an extra
// Content-Range line and is therefore spelled out in its test.
QByteArray emptyResponse(const char* status)
{
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A client on a raw socket: what it wrote, what came back, whether the server closed.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        // The handlers are attached before connectToHost so that no signal can be missed.
        QObject::connect(&socket, &QTcpSocket::connected, [this] { everConnected = true; });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // A connection the server closes at once may never be seen connected here.
        EXPECT_TRUE(waitUntil([&] { return everConnected || closed(); }, 5s));
    }
    void write(const QByteArray& bytes)
    {
        socket.write(bytes);
        // Hands the bytes to the system now instead of waiting for the next turn of the event
        // loop.
        socket.flush();
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    // Returns false on a timeout instead of failing, so callers must check the result. The last
    // readAll collects bytes still buffered in the socket when the connection ended.
    bool awaitClose(std::chrono::milliseconds timeout = 30s)
    {
        const bool done = waitUntil([&] { return closed(); }, timeout);
        received += socket.readAll();
        return done;
    }
    QByteArray body() const { return received.mid(received.indexOf("\r\n\r\n") + 4); }

    QTcpSocket socket;
    // Holds the head and the body together, as they came off the socket.
    QByteArray received;
    // Stays true after the connection ends, which tells a connection that was accepted and then
    // closed from one that was refused.
    bool everConnected = false;
};

// curl's whole output with -i (head, then body), run without blocking the loop.
QByteArray curl(QStringList arguments)
{
    QProcess process;
    process.start(QStringLiteral("curl"), QStringList { "-s", "-i", "--max-time", "60" } + arguments);
    EXPECT_TRUE(process.waitForStarted());
    // The 90 s here exceed curl's own limit of 60 s, so a stuck transfer ends with curl giving up
    // and its partial output can still be compared.
    EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 90s)) << "curl never ended";
    return process.readAllStandardOutput();
}

// Adds the server to the reader fixture. A test first opens a torrent, which provides the reader
// and descriptor, and then calls startServer; url, port and request() mean nothing before that.
class HTTPServerSwarm : public ReaderSwarmFixture {
protected:
    // The server points at a reader it does not own, so it must be stopped and released before the
    // base fixture is torn down.
    void TearDown() override
    {
        if (server)
            runTask(server->stop());
        server.reset();
        ReaderSwarmFixture::TearDown();
    }

    // The server over the fixture's reader (which the fixture owns).
    void startServer(TorrentPlaybackHTTPServerLimits limits = {})
    {
        // The empty deleter keeps the shared pointer from deleting a reader that the fixture still
        // owns.
        server = std::make_shared<Server>(
            std::shared_ptr<TorrentPlaybackByteRangeReader>(reader.get(), [](auto*) {}), descriptor, limits);
        const auto started = runTask(server->start());
        // A failed ASSERT returns from this helper only, not from the test that called it. Callers
        // that must not go on wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(started);
        url = *started;
        port = quint16(url.port());
    }
    // A downloaded movie, every piece verified.
    void openComplete(const std::string& name, qint64 size)
    {
        // The seeder has the torrent before the client connects to it, and the wait ends when the
        // pieces covering the whole size are there. Tests that start from here do not depend on
        // download speed.
        const MadeTorrent torrent = makeMovie(name, size);
        seeder.seed(torrent);
        addAndOpen(torrent);
        connectTo(seeder);
        ASSERT_TRUE(waitUntil([&] { return havePieces(0, size); }, 60s)) << "the movie never arrived";
    }
    // Each line in extraLines must bring its own CRLF, because the blank line that ends the head
    // is added directly after it.
    QByteArray request(const QByteArray& method, const QByteArray& extraLines = {}) const
    {
        return method + ' ' + url.path().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n"
            + extraLines + "\r\n";
    }
    // Sends one request on a fresh connection and reads until the server closes it. This relies on
    // the server answering with Connection: close; a connection kept open would run into the
    // timeout.
    QByteArray exchange(const QByteArray& bytes)
    {
        RawClient client(port);
        client.write(bytes);
        EXPECT_TRUE(client.awaitClose()) << "the server never closed";
        return client.received;
    }
    // The default argument matches the server's first generation. After beginNewRangeGeneration()
    // the returned value must be passed instead, or the snapshot is stale.
    Server::RangeActivitySnapshot snapshot(Server::RangeGeneration generation = {})
    {
        return server->rangeActivitySnapshot(generation);
    }

    std::shared_ptr<Server> server;
    QUrl url;
    quint16 port = 0;
};

} // namespace

TEST(HTTPServerMediaPath, EndsInTheCleanedExtensionAfter128RandomBits)
{
    struct Case {
        const char* relativePath;
        const char* ending;
    };
    // The extension is lower-cased and stripped of other characters, so "m-p4" becomes mp4.
    // Nothing after the dot, no dot, or a dot that belongs to a folder gives .bin.
    const Case cases[] = {
        { "Show/Movie.MKV", ".mkv" },
        { "Show/noextension", ".bin" },
        { "Show/clip.m-p4", ".mp4" },
        { "Show/dots.in.name.Ts", ".ts" },
        { "Show/trailing.", ".bin" },
        { "Show.d/file", ".bin" },
    };
    for (const Case& c : cases) {
        TorrentStreamFileDescriptor descriptor;
        descriptor.relativePath = QString::fromUtf8(c.relativePath);
        descriptor.size = 1000;
        // No reader is needed, because the path is already there after construction, without a
        // start.
        const Server first(nullptr, descriptor);
        const Server second(nullptr, descriptor);
        // The pattern's trailing backslash escapes the dot that opens the ending. Thirty-two hex
        // digits of 4 bits each make the 128 bits.
        const QRegularExpression shape(QStringLiteral("^/media-[0-9a-f]{32}\\") + QString::fromUtf8(c.ending) + '$');
        EXPECT_TRUE(shape.match(first.mediaPath()).hasMatch())
            << c.relativePath << " " << first.mediaPath().toStdString();
        EXPECT_NE(first.mediaPath(), second.mediaPath()) << "each server draws its own path";
    }
}

TEST(HTTPServerActivity, FirstRuleThatApplies)
{
    using Snapshot = Server::RangeActivitySnapshot;
    const auto now = std::chrono::steady_clock::now();
    struct Case {
        const char* what;
        Snapshot snapshot;
        Activity activity;
    };
    // The rows follow the order of precedence: stale, active, completed, cancelled, idle. The
    // first two also carry a completion time, so they fail if a later rule is tried too early. A
    // request count alone does not lift a snapshot out of Idle.
    const Case cases[] = {
        { "old generation", { .activeSequences = { 1 }, .latestCompletedAt = now, .isCurrent = false },
            Activity::Stale },
        { "body streaming", { .activeSequences = { 2 }, .latestCompletedAt = now, .isCurrent = true },
            Activity::Active },
        { "completed outranks a later cancel",
            { .latestCompletedAt = now, .latestCancelledAt = now + 1s, .isCurrent = true }, Activity::Completed },
        { "cancelled", { .latestCancelledAt = now, .isCurrent = true }, Activity::Cancelled },
        { "nothing yet", { .requestCount = 3, .isCurrent = true }, Activity::Idle },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.snapshot.activity(), c.activity) << c.what;
}

TEST_F(HTTPServerSwarm, AnswersTheRequestTableOfACompleteFile)
{
    openComplete("table", 1000);
    startServer();
    // Rows that build their own request line use this valid Host line, so that the path, method or
    // version is the one thing wrong with them.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const QByteArray path = url.path().toUtf8();
    const QByteArray unsatisfiable
        = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */1000\r\nContent-Length: 0\r\nConnection: "
          "close\r\n\r\n";
    struct Case {
        const char* what;
        QByteArray request;
        QByteArray response;
    };
    const Case cases[] = {
        { "whole file", request("GET"), okHead(1000) + original },
        { "closed range", request("GET", "Range: bytes=100-199\r\n"),
            okHead(100, "100-199/1000") + original.mid(100, 100) },
        { "open range is still partial", request("GET", "Range: bytes=0-\r\n"), okHead(1000, "0-999/1000") + original },
        { "suffix", request("GET", "Range: bytes=-100\r\n"), okHead(100, "900-999/1000") + original.mid(900) },
        { "end clamped", request("GET", "Range: bytes=990-5000\r\n"), okHead(10, "990-999/1000") + original.mid(990) },
        { "head", request("HEAD", "Range: bytes=100-199\r\n"), okHead(100, "100-199/1000") },
        { "start at the end", request("GET", "Range: bytes=1000-\r\n"), unsatisfiable },
        { "two ranges", request("GET", "Range: bytes=0-1,5-6\r\n"), unsatisfiable },
        { "wrong path", "GET /media-00000000000000000000000000000000.bin HTTP/1.1\r\n" + host + "\r\n",
            emptyResponse("404 Not Found") },
        { "path with one digit changed",
            "GET " + path.left(10) + (path[10] == '0' ? '1' : '0') + path.mid(11) + " HTTP/1.1\r\n" + host + "\r\n",
            emptyResponse("404 Not Found") },
        { "post", "POST " + path + " HTTP/1.1\r\n" + host + "\r\n", emptyResponse("400 Bad Request") },
        { "http/2", "GET " + path + " HTTP/2.0\r\n" + host + "\r\n", emptyResponse("400 Bad Request") },
        { "9 KiB head, never ended", "GET " + path + " HTTP/1.1\r\nX-Pad: " + QByteArray(9 * 1024, 'a'),
            emptyResponse("431 Request Header Fields Too Large") },
        { "9 KiB head, ended", request("GET", "X-Pad: " + QByteArray(9 * 1024, 'a') + "\r\n"),
            emptyResponse("431 Request Header Fields Too Large") },
        { "no host", "GET " + path + " HTTP/1.1\r\n\r\n", emptyResponse("421 Misdirected Request") },
        { "rebound name",
            "GET " + path + " HTTP/1.1\r\nHost: attacker.example:" + QByteArray::number(port) + "\r\n\r\n",
            emptyResponse("421 Misdirected Request") },
        { "host without port", "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
            emptyResponse("421 Misdirected Request") },
        { "other port", "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port + 1) + "\r\n\r\n",
            emptyResponse("421 Misdirected Request") },
        { "absolute form naming another host",
            "GET http://attacker.example:" + QByteArray::number(port) + path + " HTTP/1.1\r\n" + host + "\r\n",
            emptyResponse("421 Misdirected Request") },
        { "localhost", "GET " + path + " HTTP/1.1\r\nHost: LocalHost:" + QByteArray::number(port) + "\r\n\r\n",
            okHead(1000) + original },
        { "absolute form naming this server",
            "GET http://127.0.0.1:" + QByteArray::number(port) + path + "?x=1 HTTP/1.1\r\n" + host + "\r\n",
            okHead(1000) + original },
    };
    for (const Case& c : cases)
        EXPECT_EQ(exchange(c.request), c.response) << c.what;
    // Only the GET bodies count; all of them sent everything.
    const auto counted = snapshot();
    // The seven are the first five GET rows plus the localhost and absolute-form rows. The HEAD
    // and the refused requests leave no trace in the count.
    EXPECT_EQ(counted.requestCount, 7u);
    EXPECT_EQ(counted.activity(), Activity::Completed);
    EXPECT_FALSE(counted.latestCancelledAt);
    EXPECT_FALSE(server->failureReason());
}

// A Matroska file laid out so that a demuxer would read on where the nesting
// check cannot follow is refused as a file that cannot be played: its request
// ends after the head without a byte of the body. The request comes before
// any piece is there, so the check decides only once the bytes it needs
// arrive. Files as ffmpeg writes them go out whole.
TEST_F(HTTPServerSwarm, RefusesMatroskaLayoutsTheNestingCheckCannotFollowBeforeAnyBodyByte)
{
    TestSandbox sandbox;
    const std::vector<ebml::NamedFile> ordinary = makeOrdinaryMatroskaFiles(sandbox.root());
    // Guards the loop below: with fewer files the accepting half of the test would shrink
    // unnoticed.
    ASSERT_EQ(ordinary.size(), 4u);
    struct Case {
        std::string name;
        ebml::Bytes bytes;
        bool refused;
    };
    std::vector<Case> cases;
    // Clusters of 100 KiB: each file spans several pieces.
    for (const ebml::NamedFile& layout : ebml::unfollowableLayouts(100 * 1024))
        cases.push_back({ layout.name, layout.bytes, true });
    for (const ebml::NamedFile& file : ordinary)
        cases.push_back({ file.name, file.bytes, false });
    // The index goes into the torrent's name, so each round has a name of its own.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.name);
        const QByteArray bytes(reinterpret_cast<const char*>(c.bytes.data()), qsizetype(c.bytes.size()));
        const MadeTorrent torrent = makeMovieOf("layout" + std::to_string(index), bytes);
        seeder.seed(torrent);
        ASSERT_NO_FATAL_FAILURE(addAndOpen(torrent));
        ASSERT_NO_FATAL_FAILURE(startServer());
        RawClient client(port);
        client.write(request("GET"));
        // The seeder is connected only after the request is active, which is what guarantees that
        // the request comes before the data.
        ASSERT_TRUE(waitUntil([&] { return snapshot().activity() == Activity::Active; }, 10s));
        connectTo(seeder);
        ASSERT_TRUE(client.awaitClose(120s)) << "the server never closed";
        // The failure is kept before the connection closes.
        if (c.refused) {
            // The 200 head with the full length has already been sent when the check decides, so
            // the client sees the refusal as a connection that ends with no body.
            EXPECT_EQ(client.received, okHead(bytes.size()));
            EXPECT_EQ(server->failureReason(), TorrentPlaybackFailureReason::UnsupportedFormat);
        } else {
            EXPECT_EQ(client.received, okHead(bytes.size()) + bytes);
            EXPECT_FALSE(server->failureReason());
        }
        // The next round opens another torrent, so the server is dropped first and does not
        // outlive the reader it points at.
        runTask(server->stop());
        server.reset();
    }
}

TEST_F(HTTPServerSwarm, CurlReadsTheWholeFileARangeAndAHead)
{
    // The extra 123 bytes leave a short last piece, so the whole-file read also covers an end that
    // is not on a piece boundary.
    const qint64 size = 3 * kPiece + 123;
    openComplete("curl", size);
    startServer();
    const QString target = url.toString();
    EXPECT_EQ(curl({ target }), okHead(size) + original);
    // Both ends of a range are inclusive: 131071 - 65536 + 1 = 65536 bytes.
    EXPECT_EQ(curl({ "-r", "65536-131071", target }),
        okHead(65536, "65536-131071/" + QByteArray::number(size)) + original.mid(65536, 65536));
    // With -I curl sends a HEAD, so the length is that of the file while no body follows.
    EXPECT_EQ(curl({ "-I", target }), okHead(size));
    // curl names the host as given: "localhost" is one of ours.
    QUrl local = url;
    local.setHost(QStringLiteral("localhost"));
    EXPECT_EQ(curl({ "--resolve", QStringLiteral("localhost:%1:127.0.0.1").arg(port), "-r", "-10", local.toString() }),
        okHead(10, QByteArray::number(size - 10) + '-' + QByteArray::number(size - 1) + '/' + QByteArray::number(size))
            + original.right(10));
    // Three GETs are counted; the HEAD is not.
    EXPECT_EQ(snapshot().requestCount, 3u);
}

TEST_F(HTTPServerSwarm, ADownloadingFileGoesOutOnlyAsItsPiecesVerify)
{
    const qint64 size = 4 << 20;
    const MadeTorrent torrent = makeMovie("downloading", size);
    LoopbackSeeder slow;
    // The limit stretches the download, so the bodies have to wait for pieces again and again
    // while they are being sent.
    slow.setUploadRateLimit(1'500'000);
    slow.seed(torrent);
    addAndOpen(torrent);
    startServer();
    ASSERT_FALSE(havePieces(0, 1));
    const auto generation = server->beginNewRangeGeneration();
    EXPECT_EQ(snapshot(generation).activity(), Activity::Idle);

    // A raw client from the start, checking at each arrival that the piece
    // under every byte it holds is verified; curl for the tail at once.
    RawClient client(port);
    qint64 checkedUpTo = 0;
    bool aheadOfVerification = false;
    // Qt calls slots in the order they were connected, so RawClient's own handler has already
    // added the new bytes to received when this one runs.
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] {
        const qint64 headEnd = client.received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const qint64 bodyBytes = client.received.size() - headEnd - 4;
        if (bodyBytes > checkedUpTo) {
            // Once set, the flag stays set, so a single early byte is still visible at the end of
            // the transfer.
            aheadOfVerification = aheadOfVerification || !havePieces(0, bodyBytes);
            checkedUpTo = bodyBytes;
        }
    });
    client.write(request("GET", "Range: bytes=0-\r\n"));
    // The raw client's request must be registered before curl starts, while the seeder is still
    // unconnected.
    ASSERT_TRUE(waitUntil([&] { return !snapshot(generation).activeSequences.empty(); }, 10s));

    // Both bodies wait before any piece arrives: however long curl takes to
    // start, the first body cannot have ended before the second began.
    QProcess tail;
    // Without -i the output is the body alone, so it can be compared directly with the last
    // 1000000 bytes.
    tail.start(QStringLiteral("curl"), { "-s", "--max-time", "120", "-r", "-1000000", url.toString() });
    ASSERT_TRUE(waitUntil([&] { return snapshot(generation).activeSequences == std::set<quint64> { 1, 2 }; }, 10s));
    EXPECT_EQ(snapshot(generation).activity(), Activity::Active);
    connectTo(slow);

    ASSERT_TRUE(client.awaitClose(90s));
    ASSERT_TRUE(waitUntil([&] { return tail.state() == QProcess::NotRunning; }, 60s));
    EXPECT_FALSE(aheadOfVerification) << "bytes left before their piece verified";
    EXPECT_EQ(client.received, okHead(size, "0-4194303/4194304") + original);
    EXPECT_EQ(tail.readAllStandardOutput(), original.right(1000000));

    // The client may see its connection end before the server has recorded the end of the
    // response, so the test waits before reading the final counts.
    ASSERT_TRUE(waitUntil([&] { return snapshot(generation).activeSequences.empty(); }, 10s));
    const auto ended = snapshot(generation);
    EXPECT_EQ(ended.requestCount, 2u);
    EXPECT_EQ(ended.activity(), Activity::Completed);
    EXPECT_FALSE(ended.latestCancelledAt);
    EXPECT_FALSE(server->failureReason());
    EXPECT_TRUE(waitUntil([&] { return reader->activeRequestCount() == 0; }, 5s));
}

TEST_F(HTTPServerSwarm, AClientGoneMidBodyEndsItsRequestAsCancelledWithoutAFailure)
{
    const qint64 size = 4 << 20;
    const MadeTorrent torrent = makeMovie("aborted", size);
    LoopbackSeeder slow;
    slow.setUploadRateLimit(1'000'000);
    slow.seed(torrent);
    addAndOpen(torrent);
    startServer();
    connectTo(slow);
    int handlerCalls = 0;
    server->setFailureHandler([&](TorrentPlaybackFailureReason) { ++handlerCalls; });

    RawClient client(port);
    client.write(request("GET"));
    // 200000 bytes prove that the body is under way and are far short of the 4194304 in the file,
    // so the abort falls in the middle.
    ASSERT_TRUE(waitUntil([&] { return client.received.size() > 200000; }, 30s));
    const auto before = std::chrono::steady_clock::now();
    // abort() drops the connection at once instead of closing it in an orderly way.
    client.socket.abort();

    ASSERT_TRUE(waitUntil([&] { return snapshot().activity() == Activity::Cancelled; }, 10s));
    const auto ended = snapshot();
    ASSERT_TRUE(ended.latestCancelledAt);
    EXPECT_GE(*ended.latestCancelledAt, before);
    EXPECT_FALSE(ended.latestCompletedAt);
    EXPECT_TRUE(waitUntil([&] { return reader->activeRequestCount() == 0; }, 5s)) << "the reader request stays open";
    // Gives a failure that is reported late the time to show up before the test concludes that
    // there was none.
    spinEventLoop(300ms);
    EXPECT_FALSE(server->failureReason());
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(HTTPServerSwarm, AReaderTimeOutIsOneFailureToldOnce)
{
    // The stall limit is cut to 300 ms so that the reader gives up soon; no seeder is ever
    // connected.
    addAndOpen(makeMovie("stalled", 1 << 20), { .stallTimeout = 300ms });
    startServer();
    std::vector<TorrentPlaybackFailureReason> told;
    server->setFailureHandler([&](TorrentPlaybackFailureReason reason) { told.push_back(reason); });

    // Nobody seeds: the head goes out, then the body stalls and the
    // connection closes.
    EXPECT_EQ(exchange(request("GET", "Range: bytes=0-99\r\n")), okHead(100, "0-99/1048576"));
    ASSERT_TRUE(waitUntil([&] { return !told.empty(); }, 5s));
    // Comparing the whole list checks both the reason and that it was told once.
    EXPECT_EQ(told, std::vector { TorrentPlaybackFailureReason::Unavailable });
    EXPECT_EQ(server->failureReason(), TorrentPlaybackFailureReason::Unavailable);
    // A body that ends in a failure is counted as cancelled; the failure itself is visible through
    // failureReason().
    EXPECT_EQ(snapshot().activity(), Activity::Cancelled);

    // A second failure, even of a new generation, tells nobody.
    const auto next = server->beginNewRangeGeneration();
    // Without a Range line the head is a plain 200 for 1048576 bytes, and again no body follows.
    EXPECT_EQ(exchange(request("GET")), okHead(1 << 20));
    spinEventLoop(200ms);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(snapshot(next).activity(), Activity::Cancelled);

    // A handler installed afterwards hears the kept reason at once; the kept
    // reason outlives stop().
    runTask(server->stop());
    std::vector<TorrentPlaybackFailureReason> late;
    server->setFailureHandler([&](TorrentPlaybackFailureReason reason) { late.push_back(reason); });
    // There is no wait between installing the handler and this check, so the call has to happen
    // inside setFailureHandler().
    EXPECT_EQ(late, std::vector { TorrentPlaybackFailureReason::Unavailable });
    EXPECT_EQ(server->failureReason(), TorrentPlaybackFailureReason::Unavailable);
}

TEST_F(HTTPServerSwarm, ANewGenerationDropsWaitingBodiesAndCountsAfresh)
{
    const MadeTorrent torrent = makeMovie("seek", 1 << 20);
    seeder.seed(torrent);
    addAndOpen(torrent);
    startServer();
    // Kept so that the old generation can still be asked about after the switch.
    const auto first = snapshot();
    EXPECT_EQ(first.activity(), Activity::Idle);

    // A body that waits for data nobody sends.
    RawClient waiting(port);
    waiting.write(request("GET", "Range: bytes=500000-\r\n"));
    ASSERT_TRUE(waitUntil([&] { return snapshot().activity() == Activity::Active; }, 10s));
    EXPECT_EQ(snapshot().activeSequences, std::set<quint64> { 1 });

    const auto second = server->beginNewRangeGeneration();
    // The raw value counts up, so the first new generation is 1.
    EXPECT_EQ(second.rawValue, 1u);
    EXPECT_TRUE(waiting.awaitClose(5s)) << "the old body's connection stays open";
    // The head had gone out before the drop: 1048576 - 500000 = 548576 bytes were promised and
    // none delivered.
    EXPECT_EQ(waiting.received, okHead(548576, "500000-1048575/1048576"));
    // An old generation reads as an empty snapshot that carries just its number; the request it
    // had counted is gone as well.
    const Server::RangeActivitySnapshot stale { .generation = first.generation };
    EXPECT_EQ(snapshot(first.generation), stale);
    EXPECT_EQ(snapshot(first.generation).activity(), Activity::Stale);
    EXPECT_EQ(snapshot(second).activity(), Activity::Idle);
    EXPECT_EQ(snapshot(second).requestCount, 0u);
    EXPECT_TRUE(waitUntil([&] { return reader->activeRequestCount() == 0; }, 5s));
    // A late record from the dropped body would appear in this time. A client that leaves is
    // recorded as cancelled, whereas a body dropped by the server must not be.
    spinEventLoop(200ms);
    EXPECT_FALSE(server->failureReason()) << "a dropped body is no failure";
    EXPECT_FALSE(snapshot(second).latestCancelledAt) << "nothing is recorded for a dropped body";

    // The new generation numbers its requests from 1 again.
    connectTo(seeder);
    EXPECT_EQ(exchange(request("GET", "Range: bytes=0-99\r\n")), okHead(100, "0-99/1048576") + original.left(100));
    // The completion may be recorded after the client has seen the close, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return snapshot(second).activity() == Activity::Completed; }, 5s));
    EXPECT_EQ(snapshot(second).requestCount, 1u);
}

TEST_F(HTTPServerSwarm, ConnectionsBeyondSixteenAreClosedWithoutAResponse)
{
    openComplete("crowd", 1000);
    // No head times out while the test runs, however slowly: the 17th
    // connection can only be closed for being the 17th.
    startServer({ .headTimeout = std::chrono::minutes(30) });
    // Held by pointer because the signal handlers capture the client's address, and a QTcpSocket
    // cannot be moved.
    std::vector<std::unique_ptr<RawClient>> open;
    for (int index = 0; index < 16; ++index)
        open.push_back(std::make_unique<RawClient>(port));
    // One client sends half a request line, so a started head takes up a place just as a silent
    // connection does.
    open.front()->write("GET " + url.path().toUtf8() + " HTT");
    RawClient extra(port);
    // Shows that the connection was accepted and then closed, not refused by the system.
    EXPECT_TRUE(extra.everConnected);
    EXPECT_TRUE(extra.awaitClose()) << "the 17th connection stays open";
    EXPECT_TRUE(extra.received.isEmpty());
    for (const auto& client : open)
        EXPECT_FALSE(client->closed()) << "one of the first 16 was closed";
}

TEST_F(HTTPServerSwarm, SilentClientsAreClosedWithoutAResponseAndFreeTheirPlaces)
{
    openComplete("silent", 1000);
    startServer({ .headTimeout = 1500ms });
    std::vector<std::unique_ptr<RawClient>> open;
    for (int index = 0; index < 16; ++index)
        open.push_back(std::make_unique<RawClient>(port));
    // An unfinished head earns no extra time: this client is closed like the silent ones.
    open.front()->write("GET " + url.path().toUtf8() + " HTT");

    // None of the 16 completes a head in time: each is closed, silently.
    for (const auto& client : open) {
        EXPECT_TRUE(client->awaitClose()) << "a silent client stays connected";
        // A head that times out gets no error response, unlike one that is too large.
        EXPECT_TRUE(client->received.isEmpty());
    }
    // Their places are free again.
    EXPECT_EQ(exchange(request("GET")), okHead(1000) + original);
}

TEST_F(HTTPServerSwarm, StartAndStop)
{
    addAndOpen(makeMovie("lifecycle", 1 << 20));
    // Built by hand because startServer() would also start it, and the first stop() has to come
    // before any start.
    server = std::make_shared<Server>(
        std::shared_ptr<TorrentPlaybackByteRangeReader>(reader.get(), [](auto*) {}), descriptor);
    runTask(server->stop()); // before any start: nothing to close

    const auto first = runTask(server->start());
    ASSERT_TRUE(first);
    // While the server runs, another start must not open a second port, because clients already
    // hold the first URL.
    EXPECT_EQ(runTask(server->start()), first) << "a second start gives the same URL";
    EXPECT_EQ(runTask(server->start()), first) << "and so does a third";
    EXPECT_EQ(first->scheme(), "http");
    EXPECT_EQ(first->host(), "127.0.0.1");
    EXPECT_EQ(first->path(), server->mediaPath());
    // startServer() was bypassed, so the fields that request() reads have to be filled in here.
    url = *first;
    port = quint16(url.port());

    // A stop while a body waits for data: the client is cut off, the reader's
    // requests end, and stop() returns only after the response ended.
    RawClient waiting(port);
    waiting.write(request("GET"));
    ASSERT_TRUE(waitUntil([&] { return snapshot().activity() == Activity::Active; }, 10s));
    runTask(server->stop());
    // Checked without a wait, straight after stop(): a stop that returned early would still leave
    // the reader's request open here.
    EXPECT_EQ(reader->activeRequestCount(), 0);
    EXPECT_TRUE(waiting.awaitClose(5s));
    EXPECT_FALSE(server->failureReason());
    // The client's constructor also returns when the connection fails, so a refusal shows as
    // everConnected still being false.
    RawClient refused(port);
    EXPECT_FALSE(refused.everConnected) << "the old port still answers";
    runTask(server->stop());

    // A new start: a new port, the same path.
    const auto again = runTask(server->start());
    ASSERT_TRUE(again);
    // The path is drawn when the server is built and not when it starts, so it survives a stop;
    // the port belongs to a single run.
    EXPECT_EQ(again->path(), first->path());
    EXPECT_NE(again->port(), first->port());
}

TEST_F(HTTPServerSwarm, AnEmptyFileCannotBeServed)
{
    addAndOpen(makeMovie("empty", 1 << 20));
    // Only the copy says size 0. The reader still serves a real file, so the refusal has to come
    // from the descriptor.
    TorrentStreamFileDescriptor empty = descriptor;
    empty.size = 0;
    Server emptyServer(std::shared_ptr<TorrentPlaybackByteRangeReader>(reader.get(), [](auto*) {}), empty);
    // The server is passed as a parameter and not captured, because a coroutine keeps its
    // parameters in its own frame, while captures live in the lambda object, which may be gone
    // when the coroutine resumes.
    const auto refused = finish([](Server& server) -> QCoro::Task<bool> {
        try {
            // The exception surfaces at the co_await, so this has to be inside the try. Reaching
            // the last co_return means that the start went through, and the test fails.
            co_await server.start();
        } catch (const TorrentPlaybackHTTPServerUnavailable&) {
            co_return true;
        }
        co_return false;
    }(emptyServer));
    EXPECT_EQ(refused.value, true);
}

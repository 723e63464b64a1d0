/*
 * Starts an UpdateArchiveRelay on a temporary folder and talks to it over raw loopback sockets,
 * comparing the exact bytes that come back. A test writes its files, creates a relay and waits
 * until it is ready, since port and URLs are usable only from then on; it then sends a request
 * head and reads until the connection ends. A good request gets a fixed head followed by the whole
 * file, a refused one gets no byte at all. Further tests cover the limits on head size, time and
 * open connections, and the release of a relay during a transfer. After every test the fixture
 * waits for the relays' threads to end.
 */
#include "Shared/Updates/UpdateArchiveRelay.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using vx::UpdateArchiveRelay;
using vx::UpdateArchiveRelayLimits;

namespace {

// --- a plain blocking client, so the test sees exactly the bytes on the wire ---

struct Exchange {
    // Closed is an orderly end and Reset a receive error. Refusal tests accept either, because TCP
    // may answer with a reset when a socket is closed while received data is still unread.
    enum class End { Closed, Reset, TimedOut };
    QByteArray bytes;
    End end = End::TimedOut;
};

// Owns its socket, which is why it cannot be copied: a second destructor would close the same
// descriptor. A descriptor of -1 means not connected, and then sending does nothing and reading
// returns at once.
class Client {
public:
    // Connects to 127.0.0.1:port; `receiveBuffer` > 0 shrinks the socket's
    // receive buffer first, so a client that stops reading stalls the sender soon.
    explicit Client(quint16 port, int receiveBuffer = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Has to come before connect(), because the window scale for the receive buffer is settled
        // during the TCP handshake.
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            // Saved before close(), which may overwrite errno.
            connectError_ = errno;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Client()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return fd_ >= 0; }
    int connectError() const { return connectError_; }

    // Repeats after partial writes and gives up silently on an error. The relay may close while a
    // head is still being sent, and the tests judge that by what read() returns.
    void send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (fd_ >= 0 && sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return. Otherwise
            // SIGPIPE would end the whole test process.
            const ssize_t written = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (written <= 0)
                return;
            sent += written;
        }
    }

    void finishSending()
    {
        // Closes only the sending direction, so the relay sees the end of input while the client
        // can still receive an answer.
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_WR);
    }

    // Reads until the peer closes, the connection resets, `limit` bytes have
    // arrived (then End::TimedOut stands for "still open") or the time is up.
    Exchange read(std::chrono::milliseconds timeout = 20s, qsizetype limit = -1)
    {
        Exchange exchange;
        // One deadline covers the whole read, so a peer that sends a little at a time cannot
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        char buffer[65536];
        // The limit is checked between receives, so more can arrive than asked for: a limit of 1
        // may return up to 65536 bytes. Callers that read on later have to keep this first part.
        while (fd_ >= 0 && (limit < 0 || exchange.bytes.size() < limit)) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return exchange;
            pollfd entry { fd_, POLLIN, 0 };
            // A timeout or an interrupted poll goes back to the top, where the time left is worked
            // out again and ends the read once it is used up.
            if (::poll(&entry, 1, int(left.count())) <= 0)
                continue;
            const ssize_t received = ::recv(fd_, buffer, sizeof(buffer), 0);
            if (received > 0) {
                exchange.bytes.append(buffer, received);
                continue;
            }
            exchange.end = received == 0 ? Exchange::End::Closed : Exchange::End::Reset;
            return exchange;
        }
        // Reached with the limit met or without a connection, and end is still TimedOut. A test
        // that expects anything but TimedOut thereby also shows that the client had connected.
        return exchange;
    }

private:
    int fd_ = -1;
    int connectError_ = 0;
};

// Without a host the Host line is left out altogether, which differs from sending an empty one.
// Extra fields have to bring their own line ends, as only the closing blank line is added after
// them.
QByteArray requestHead(const QByteArray& method, const QByteArray& target, const std::optional<QByteArray>& host,
    const QByteArray& extraFields = {})
{
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\n";
    if (host)
        head += "Host: " + *host + "\r\n";
    return head + "User-Agent: update-test\r\n" + extraFields + "\r\n";
}

// The fixed seed gives the same bytes on every run. Varied content makes a chunk that is repeated,
// lost or out of place show up, which a constant fill would hide.
QByteArray randomBytes(qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    QRandomGenerator generator(41);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// The complete answer head, compared byte for byte, so the order and spelling of the fields are
// part of what is tested.
QByteArray expectedHead(qsizetype length, const char* type)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\nContent-Type: " + type
        + "\r\nConnection: close\r\n\r\n";
}

// Looks through the names of this process's threads in /proc, so it works on Linux only. It sees
// the threads of every relay in the process, not just one. A thread that ends between the listing
// and the open simply fails to open and is passed over.
bool relayThreadRuns()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().contains("update-archive"))
            return true;
    }
    return false;
}

class UpdateArchiveRelayTest : public ::testing::Test {
protected:
    // Repeats one digit to the 64 characters a served file name needs before its extension.
    // Different digits give the files of a test different names.
    static QString digest(char digit) { return QString(64, QLatin1Char(digit)); }

    // The name may contain a subfolder, which is created first. The file is closed on return, so
    // its content is written out before a relay reads it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Returns a relay that already listens, or null when creation fails, so callers check the
    // pointer before they use it.
    std::unique_ptr<UpdateArchiveRelay> makeRelay(UpdateArchiveRelayLimits limits = {})
    {
        auto created = UpdateArchiveRelay::create(folder.path(), limits);
        EXPECT_TRUE(created.ok());
        if (!created.ok())
            return nullptr;
        std::unique_ptr<UpdateArchiveRelay> relay = std::move(created).value();
        auto ready = relay->waitUntilReady();
        // Spins the event loop with a time limit first. If the relay never got ready, this would
        // record a failure, before waitFor takes the finished result.
        EXPECT_TRUE(vx::test::waitUntil([&] { return ready.isReady(); }));
        EXPECT_TRUE(QCoro::waitFor(ready).ok());
        return relay;
    }

    // The Host value a request needs, port included. It depends on the relay's port, so it is
    // built for each relay.
    static QByteArray host(const UpdateArchiveRelay& relay) { return "127.0.0.1:" + QByteArray::number(relay.port()); }
    static QByteArray target(const UpdateArchiveRelay& relay, const QString& name)
    {
        return '/' + relay.token().toLatin1() + '/' + name.toLatin1();
    }

    // One connection per request: the relay closes after its answer, and that close is what ends
    // the read.
    static Exchange fetch(const UpdateArchiveRelay& relay, const QByteArray& head)
    {
        Client client(relay.port());
        client.send(head);
        return client.read();
    }

    // Runs after the test body, when relays held in its local variables have already been
    // destroyed.
    void TearDown() override
    {
        // Relays' threads end once their connections have; nothing may outlive a test.
        EXPECT_TRUE(vx::test::waitUntil([] { return !relayThreadRuns(); }));
    }

    QTemporaryDir folder;
};

TEST_F(UpdateArchiveRelayTest, GivesURLsOnlyOnceReadyAndOnlyForFilesItServes)
{
    const QString archive = writeFile(digest('a') + QStringLiteral(".zip"), "zip");
    const QString appcast = writeFile(digest('a') + QStringLiteral(".xml"), "xml");
    auto created = UpdateArchiveRelay::create(folder.path());
    ASSERT_TRUE(created.ok());
    std::unique_ptr<UpdateArchiveRelay> relay = std::move(created).value();
    // The file exists and has a proper name, so being not yet ready is the only reason for the
    // missing URL.
    EXPECT_FALSE(relay->url(archive).has_value());

    auto ready = relay->waitUntilReady();
    ASSERT_TRUE(vx::test::waitUntil([&] { return ready.isReady(); }));
    ASSERT_TRUE(QCoro::waitFor(ready).ok());
    ASSERT_NE(relay->port(), 0);

    // 128 random bits in a UUID's layout; another relay has another token.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(relay->token())
                    .hasMatch())
        << relay->token().toStdString();
    const QString prefix = QStringLiteral("http://127.0.0.1:%1/%2/").arg(relay->port()).arg(relay->token());
    EXPECT_EQ(relay->url(archive), QUrl(prefix + digest('a') + QStringLiteral(".zip")));
    EXPECT_EQ(relay->url(appcast), QUrl(prefix + digest('a') + QStringLiteral(".xml")));

    QTemporaryDir elsewhere;
    // A copy with a valid name and the same content, so only its folder can be the reason for
    // refusing it.
    const QString outside = elsewhere.filePath(digest('a') + QStringLiteral(".zip"));
    QFile(archive).copy(outside);
    // Apart from the missing one these files exist, so a refusal comes from the name or the place
    // and not from a failed lookup.
    const QString refused[] = {
        writeFile(QStringLiteral("sub/") + digest('b') + QStringLiteral(".zip"), "zip"),
        writeFile(digest('c') + QStringLiteral(".ZIP"), "zip"),
        writeFile(digest('c') + QStringLiteral(".Xml"), "xml"),
        writeFile(digest('c') + QStringLiteral(".txt"), "txt"),
        writeFile(digest('c') + QStringLiteral(".zip.part"), "zip"),
        folder.filePath(digest('d') + QStringLiteral(".zip")), // missing
        outside,
    };
    for (const QString& file : refused)
        EXPECT_FALSE(relay->url(file).has_value()) << file.toStdString();
    // A path that only passes through a subfolder is standardised first.
    EXPECT_EQ(relay->url(folder.filePath(QStringLiteral("sub/../")) + digest('a') + QStringLiteral(".zip")),
        QUrl(prefix + digest('a') + QStringLiteral(".zip")));

    // A second relay on the same folder while the first still runs, so both have to manage with
    // ports of their own.
    auto other = makeRelay();
    ASSERT_TRUE(other);
    EXPECT_NE(other->token(), relay->token());
}

TEST_F(UpdateArchiveRelayTest, WaitingWithACancelledTokenGivesTheCancellationError)
{
    auto created = UpdateArchiveRelay::create(folder.path());
    ASSERT_TRUE(created.ok());
    vx::CancellationSource cancellation;
    // Cancelled before the wait begins, so the result does not depend on how fast the relay gets
    // ready.
    cancellation.cancel();
    auto ready = created.value()->waitUntilReady(cancellation.token());
    ASSERT_TRUE(vx::test::waitUntil([&] { return ready.isReady(); }));
    const vx::UpdateResult<void> result = QCoro::waitFor(ready);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().isCancellation());
}

TEST_F(UpdateArchiveRelayTest, ServesTheWholeFileWithItsTypeAndCloses)
{
    struct Case {
        QString name;
        QByteArray bytes;
        const char* type;
        bool localhostName;
    };
    const Case cases[] = {
        { digest('0') + QStringLiteral(".zip"), randomBytes(1000), "application/zip", false },
        { digest('0') + QStringLiteral(".xml"), "<rss version=\"2.0\"><channel/></rss>\n", "application/xml", false },
        { QStringLiteral("0123456789abcdef").repeated(4) + QStringLiteral(".zip"), "x", "application/zip", true },
        // Several chunks, the last one short.
        { digest('f') + QStringLiteral(".zip"), randomBytes(3 * 1024 * 1024 + 7), "application/zip", false },
    };
    auto relay = makeRelay();
    ASSERT_TRUE(relay);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name.toStdString());
        // Written while the relay is already running, which shows that files are looked up per
        // request and not listed once at creation.
        writeFile(item.name, item.bytes);
        // The name localhost is accepted in place of the address, but it too has to carry the
        // port.
        const QByteArray hostName
            = item.localhostName ? "localhost:" + QByteArray::number(relay->port()) : host(*relay);
        const Exchange exchange = fetch(*relay, requestHead("GET", target(*relay, item.name), hostName));
        EXPECT_EQ(exchange.end, Exchange::End::Closed);
        const QByteArray head = expectedHead(item.bytes.size(), item.type);
        ASSERT_TRUE(exchange.bytes.startsWith(head)) << exchange.bytes.left(200).toStdString();
        // Compared inside EXPECT_TRUE so that a mismatch reports the received length and not
        // megabytes of content.
        EXPECT_TRUE(exchange.bytes.mid(head.size()) == item.bytes) << exchange.bytes.size() - head.size();
    }
}

TEST_F(UpdateArchiveRelayTest, AHeadSentInSmallPiecesIsServed)
{
    const QString name = digest('7') + QStringLiteral(".xml");
    writeFile(name, "appcast");
    auto relay = makeRelay();
    ASSERT_TRUE(relay);
    const QByteArray head = requestHead("GET", target(*relay, name), host(*relay));
    Client client(relay->port());
    // Pieces of 7 bytes cut through field names and values, so the relay has to collect input
    // until the blank line and cannot expect a head in one receive. The pauses make it likely that
    // the pieces arrive separately.
    for (qsizetype at = 0; at < head.size(); at += 7) {
        client.send(head.mid(at, 7));
        std::this_thread::sleep_for(3ms);
    }
    const Exchange exchange = client.read();
    EXPECT_EQ(exchange.end, Exchange::End::Closed);
    EXPECT_EQ(exchange.bytes, expectedHead(7, "application/xml") + "appcast");
}

TEST_F(UpdateArchiveRelayTest, RefusesEverythingElseWithoutAByte)
{
    const QString archive = digest('e') + QStringLiteral(".zip");
    writeFile(archive, "archive");
    // This and the following files really exist under their unsuitable names. Requests for them
    // are thus refused because of the name, the size or the kind of entry, and could not pass
    // merely because nothing was found.
    writeFile(digest('1') + QStringLiteral(".zip"), QByteArray()); // empty
    writeFile(digest('E') + QStringLiteral(".zip"), "upper-case digest");
    writeFile(digest('e').left(63) + QStringLiteral(".zip"), "63 digits");
    writeFile(digest('e') + QStringLiteral("e.zip"), "65 digits");
    writeFile(digest('e') + QStringLiteral(".ZIP"), "upper-case extension");
    writeFile(QStringLiteral("sub/") + archive, "in a subfolder");
    QDir(folder.path()).mkdir(digest('2') + QStringLiteral(".zip")); // a folder

    auto relay = makeRelay();
    ASSERT_TRUE(relay);
    const QByteArray port = QByteArray::number(relay->port());
    const QByteArray token = relay->token().toLatin1();
    const QByteArray good = target(*relay, archive);
    const QByteArray name = archive.toLatin1();
    struct Case {
        const char* what;
        QByteArray head;
    };
    // Most entries change a single thing in the good request, so a case that gets an answer points
    // to the check that did not hold. The token, the digest, the extension and the host name are
    // all matched with regard to case.
    const Case cases[] = {
        { "HEAD", requestHead("HEAD", good, host(*relay)) },
        { "POST", requestHead("POST", good, host(*relay)) },
        { "malformed head", "GARBAGE\r\n\r\n" },
        { "HTTP/2.0", "GET " + good + " HTTP/2.0\r\nHost: " + host(*relay) + "\r\n\r\n" },
        { "another token",
            requestHead("GET",
                "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() + "/" + name,
                host(*relay)) },
        { "lower-case token", requestHead("GET", "/" + token.toLower() + "/" + name, host(*relay)) },
        { "token without its last digit", requestHead("GET", "/" + token.chopped(1) + "/" + name, host(*relay)) },
        { "no token", requestHead("GET", "/" + name, host(*relay)) },
        { "upper-case digest", requestHead("GET", target(*relay, digest('E') + QStringLiteral(".zip")), host(*relay)) },
        { "63-digit digest",
            requestHead("GET", target(*relay, digest('e').left(63) + QStringLiteral(".zip")), host(*relay)) },
        { "65-digit digest", requestHead("GET", target(*relay, digest('e') + QStringLiteral("e.zip")), host(*relay)) },
        { "upper-case extension",
            requestHead("GET", target(*relay, digest('e') + QStringLiteral(".ZIP")), host(*relay)) },
        { "subfolder", requestHead("GET", target(*relay, QStringLiteral("sub/") + archive), host(*relay)) },
        { "dot-dot", requestHead("GET", target(*relay, QStringLiteral("../") + archive), host(*relay)) },
        { "missing file", requestHead("GET", target(*relay, digest('3') + QStringLiteral(".zip")), host(*relay)) },
        { "empty file", requestHead("GET", target(*relay, digest('1') + QStringLiteral(".zip")), host(*relay)) },
        { "a folder", requestHead("GET", target(*relay, digest('2') + QStringLiteral(".zip")), host(*relay)) },
        { "foreign Host", requestHead("GET", good, QByteArray("updates.example:") + port) },
        { "Host without the port", requestHead("GET", good, QByteArray("127.0.0.1")) },
        { "Host with another port", requestHead("GET", good, "127.0.0.1:" + QByteArray::number(relay->port() + 1)) },
        { "Host in upper case", requestHead("GET", good, "LOCALHOST:" + port) },
        { "no Host", requestHead("GET", good, std::nullopt) },
        { "absolute target naming another host",
            requestHead("GET", "http://updates.example:" + port + good, host(*relay)) },
        { "peer finished before the head's end", "GET " + good + " HTTP/1.1\r\nHost: " + host(*relay) + "\r\n" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        Client client(relay->port());
        client.send(item.head);
        // Chosen by the start of the label, so the two have to be changed together. Without the
        // half-close the relay would go on waiting for the rest of the head, and the case would
        // test the timeout.
        if (QByteArray(item.what).startsWith("peer finished"))
            client.finishSending();
        const Exchange exchange = client.read();
        // The relay has to end the connection itself; an open connection without an answer does
        // not count as a refusal.
        EXPECT_NE(exchange.end, Exchange::End::TimedOut);
        EXPECT_TRUE(exchange.bytes.isEmpty()) << exchange.bytes.left(200).toStdString();
    }

    // The same relay still serves a good request.
    const Exchange served = fetch(*relay, requestHead("GET", good, host(*relay)));
    // Also shows that the target all the cases were derived from is valid, so none of them was
    // refused for a mistake in the common part.
    EXPECT_EQ(served.bytes, expectedHead(7, "application/zip") + "archive");
}

TEST_F(UpdateArchiveRelayTest, AHeadMayTakeEightKiBAndNoMore)
{
    const QString name = digest('8') + QStringLiteral(".zip");
    writeFile(name, "archive");
    auto relay = makeRelay();
    ASSERT_TRUE(relay);
    // Builds a head of exactly the given length. It measures one with an empty X-Pad field and
    // fills up the difference: if that were 200 bytes, a length of 8192 would need 7992 padding
    // characters. The length must not be below the unpadded size.
    const auto headOfLength = [&](qsizetype length) {
        const QByteArray bare = requestHead("GET", target(*relay, name), host(*relay), "X-Pad: \r\n");
        const QByteArray head = requestHead(
            "GET", target(*relay, name), host(*relay), "X-Pad: " + QByteArray(length - bare.size(), 'p') + "\r\n");
        EXPECT_EQ(head.size(), length);
        return head;
    };
    // The count covers the whole head with its closing blank line, so 8192 is the last size served
    // and 8193 the first refused.
    const Exchange atLimit = fetch(*relay, headOfLength(8192));
    EXPECT_EQ(atLimit.end, Exchange::End::Closed);
    EXPECT_EQ(atLimit.bytes, expectedHead(7, "application/zip") + "archive");

    const Exchange over = fetch(*relay, headOfLength(8193));
    EXPECT_NE(over.end, Exchange::End::TimedOut);
    EXPECT_TRUE(over.bytes.isEmpty());

    // A long head sent in pieces is counted as a whole.
    Client client(relay->port());
    const QByteArray longHead = headOfLength(8192 + 1024);
    // 9216 bytes go out as nine pieces of 1000 and one of 216. Each is far below the limit and the
    // ninth brings the sum to 9000, so a check per piece would miss it. The relay may close before
    // the last send, which then does nothing.
    for (qsizetype at = 0; at < longHead.size(); at += 1000) {
        client.send(longHead.mid(at, 1000));
        std::this_thread::sleep_for(2ms);
    }
    const Exchange pieces = client.read();
    EXPECT_NE(pieces.end, Exchange::End::TimedOut);
    EXPECT_TRUE(pieces.bytes.isEmpty());
}

TEST_F(UpdateArchiveRelayTest, AHeadNotCompleteInTimeIsClosedWithoutAByte)
{
    const QString name = digest('9') + QStringLiteral(".zip");
    writeFile(name, "archive");
    UpdateArchiveRelayLimits limits;
    limits.headTimeout = 500ms;
    auto relay = makeRelay(limits);
    ASSERT_TRUE(relay);

    const auto started = std::chrono::steady_clock::now();
    Client slow(relay->port());
    // Drops the final line end, so all fields are there but the blank line that completes the head
    // never comes.
    slow.send(requestHead("GET", target(*relay, name), host(*relay)).chopped(2));
    const Exchange exchange = slow.read();
    EXPECT_NE(exchange.end, Exchange::End::TimedOut);
    EXPECT_TRUE(exchange.bytes.isEmpty());
    // The lower bound shows that the relay waited for the rest and did not refuse at once. It lies
    // a little under the 500 ms limit to allow for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 450ms);

    // Sends nothing at all, so the time has to run from the connection and not from the first byte
    // received.
    Client silent(relay->port());
    const Exchange nothing = silent.read();
    EXPECT_NE(nothing.end, Exchange::End::TimedOut);
    EXPECT_TRUE(nothing.bytes.isEmpty());
}

TEST_F(UpdateArchiveRelayTest, ANinthOpenConnectionIsClosedAtOnce)
{
    const QString name = digest('4') + QStringLiteral(".xml");
    writeFile(name, "appcast");
    auto relay = makeRelay();
    ASSERT_TRUE(relay);
    const QByteArray head = requestHead("GET", target(*relay, name), host(*relay));

    // These clients connect and stay silent. Holding them in the vector keeps their sockets open
    // and their places taken.
    std::vector<std::unique_ptr<Client>> open;
    for (int index = 0; index < 8; ++index) {
        open.push_back(std::make_unique<Client>(relay->port()));
        ASSERT_TRUE(open.back()->connected());
    }
    // The connect itself may succeed, since the kernel completes it before the relay decides. The
    // refusal therefore shows only in the read, and a valid head is sent so that nothing but the
    // connection count can explain it.
    Client ninth(relay->port());
    ninth.send(head);
    const Exchange refused = ninth.read();
    EXPECT_NE(refused.end, Exchange::End::TimedOut);
    EXPECT_TRUE(refused.bytes.isEmpty());

    // The eight keep their places and are served.
    open.front()->send(head);
    const Exchange served = open.front()->read();
    EXPECT_EQ(served.bytes, expectedHead(7, "application/xml") + "appcast");

    // Once they have gone a new connection is served again.
    open.clear();
    Exchange again;
    EXPECT_TRUE(vx::test::waitUntil([&] {
        again = fetch(*relay, head);
        return !again.bytes.isEmpty();
    }));
    EXPECT_EQ(again.bytes, expectedHead(7, "application/xml") + "appcast");
}

TEST_F(UpdateArchiveRelayTest, AClientThatStopsReadingIsCutOff)
{
    const QString name = digest('5') + QStringLiteral(".zip");
    // 32 MiB is meant to be far more than the socket buffers on both sides hold, so the relay
    // cannot hand everything to the kernel and has to wait for the client.
    const qsizetype length = 32 * 1024 * 1024;
    writeFile(name, QByteArray(length, 'z'));
    UpdateArchiveRelayLimits limits;
    limits.connectionCutOff = 1s;
    auto relay = makeRelay(limits);
    ASSERT_TRUE(relay);

    Client client(relay->port(), 65536);
    client.send(requestHead("GET", target(*relay, name), host(*relay)));
    // Waits until the transfer has begun, so the pause that follows falls into the body and not
    // into the handling of the request.
    const Exchange first = client.read(10s, 1);
    ASSERT_FALSE(first.bytes.isEmpty());
    // Reads nothing well past the cut-off: the relay has given up by then.
    std::this_thread::sleep_for(3s);
    // Collects what was already in the buffers when the relay gave up, then meets the end of the
    // connection.
    const Exchange rest = client.read();
    EXPECT_NE(rest.end, Exchange::End::TimedOut);
    // Fewer bytes than head and body together prove the cut. The end alone would not, since a
    // complete transfer also ends with a close.
    EXPECT_LT(first.bytes.size() + rest.bytes.size(), expectedHead(length, "application/zip").size() + length);
}

TEST_F(UpdateArchiveRelayTest, ReleasingTheRelayLetsATransferFinishAndRefusesNewConnections)
{
    const QString name = digest('6') + QStringLiteral(".zip");
    // Large enough, with the small receive buffer, for the transfer to be still under way when the
    // relay is released below.
    const QByteArray bytes = randomBytes(24 * 1024 * 1024);
    writeFile(name, bytes);
    auto relay = makeRelay();
    ASSERT_TRUE(relay);
    // Kept separately because the relay can no longer be asked after the reset.
    const quint16 port = relay->port();

    Client client(port, 65536);
    client.send(requestHead("GET", target(*relay, name), host(*relay)));
    Exchange received = client.read(10s, 1);
    ASSERT_FALSE(received.bytes.isEmpty());

    // Returns with the listening socket already closed, so the very next connect is refused, while
    // the open connection goes on sending from the relay's thread.
    relay.reset();
    Client late(port);
    EXPECT_FALSE(late.connected());
    EXPECT_EQ(late.connectError(), ECONNREFUSED);

    const Exchange rest = client.read(60s);
    EXPECT_EQ(rest.end, Exchange::End::Closed);
    // The first read took the head and perhaps part of the body, so both parts are joined before
    // the whole is compared.
    received.bytes += rest.bytes;
    const QByteArray head = expectedHead(bytes.size(), "application/zip");
    ASSERT_TRUE(received.bytes.startsWith(head));
    EXPECT_TRUE(received.bytes.mid(head.size()) == bytes) << received.bytes.size() - head.size();
    // TearDown: the relay's thread ends after its last connection.
}

} // namespace

/*
 * Exercises the hand-over of a launch to an already running instance at three levels: the names
 * and permissions of the socket folder, the message format, and a live socket. The live tests
 * share a fixture that prepares the folder and builds the instance, but the instance takes its
 * role only when a test calls claim(), which must come before any exchange. Client and server
 * share one thread, so the client waits by turning the event loop rather than by blocking.
 * Accepted launches collect in one vector, which shows whether a refused message got through.
 */
#include "App/SingleInstance.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using vx::ForwardedLaunch;
using vx::SingleInstance;

namespace {

// Refusals are logged through the shared logging service: give it a private
// data root before anything asks for the runtime environment.
struct PrivateDataRoot {
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/vx-instance-XXXXXX") };
    // The directory member is initialised before this body runs, so its path already exists when
    // it is exported.
    PrivateDataRoot() { qputenv("VENDREL_TEST_DATA_ROOT", dir.path().toUtf8()); }
};
// Constructed before main() and kept until exit, so the folder outlasts every test in the program.
const PrivateDataRoot privateDataRoot;

// Uses lstat, so a symbolic link reports its own mode, not its target's. The mask drops the file
// type and keeps the permission and special bits.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Builds a frame by hand, apart from encodeFrame(): a big-endian length that does not count
// itself, then the JSON. Ten bytes of JSON give 00 00 00 0A and 14 bytes in total.
QByteArray framed(const QByteArray& json)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(json.size()), bytes.data());
    return bytes + json;
}

// A running instance in this process and a raw client that speaks to it
// without blocking, so both ends share the one event loop.
class RunningInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = sandbox.path(QStringLiteral("run/app"));
        // prepareFolder() makes just the last part of the path and refuses a missing parent, so
        // "run" has to exist first.
        QDir().mkpath(sandbox.path(QStringLiteral("run")));
        ASSERT_EQ(SingleInstance::prepareFolder(folder), std::nullopt);
        instance = std::make_unique<SingleInstance>(folder, sandbox.path(QStringLiteral("root")));
        // Set before claim(), so the handler is in place when the first connection arrives.
        instance->setLaunchHandler([this](const ForwardedLaunch& launch) { received.push_back(launch); });
    }

    // A failed assertion leaves this helper but not the calling test. The launch passed in stays
    // with this instance and is not counted in `received`.
    void claim()
    {
        ASSERT_EQ(instance->claimOrForward({ { QStringLiteral("first") }, QStringLiteral("/") }),
            SingleInstance::Role::Running)
            << instance->errorString().toStdString();
    }

    // Sends `bytes` and returns what came back before the instance closed the connection.
    QByteArray exchange(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(instance->socketPath());
        EXPECT_TRUE(vx::test::waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5s));
        socket.write(bytes);
        QByteArray answer;
        // Reads on each poll and stops when the peer disconnects, so a refusal shows up as an
        // empty answer and not as a timeout.
        const bool closed = vx::test::waitUntil(
            [&] {
                answer += socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            10s);
        EXPECT_TRUE(closed) << "the instance kept the connection open";
        // Adds whatever is still buffered after the wait, also when it timed out.
        return answer + socket.readAll();
    }

    // Declared first and so destroyed last: the folder is still there while the instance shuts
    // down.
    vx::test::TestSandbox sandbox;
    QString folder;
    std::unique_ptr<SingleInstance> instance;
    std::vector<ForwardedLaunch> received;
};

} // namespace

TEST(SingleInstanceNames, FolderFollowsTheRuntimeDirectoryAndSocketNamesTheDataRoot)
{
    QProcessEnvironment runtime;
    // The trailing slash checks that joining does not leave a double slash in the result.
    runtime.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000/"));
    EXPECT_EQ(SingleInstance::folderPath(QStringLiteral("com.example.app"), runtime),
        QStringLiteral("/run/user/1000/com.example.app"));
    // No runtime directory (or a relative one): the temporary folder, per user.
    const QString fallback
        = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/com.example.app-")) + QString::number(::getuid());
    // With a temporary folder of /tmp and user id 1000 this is /tmp/com.example.app-1000; the id
    // keeps users of a shared folder apart.
    EXPECT_EQ(SingleInstance::folderPath(QStringLiteral("com.example.app"), QProcessEnvironment()), fallback);
    runtime.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("relative/run"));
    EXPECT_EQ(SingleInstance::folderPath(QStringLiteral("com.example.app"), runtime), fallback);

    // "instance-" and the first 16 hex digits of SHA-256("/data/root").
    EXPECT_EQ(SingleInstance::socketFileName(QStringLiteral("/data/root")),
        QStringLiteral("instance-")
            + QString::fromLatin1(QCryptographicHash::hash("/data/root", QCryptographicHash::Sha256).toHex().left(16))
            + QStringLiteral(".sock"));
    EXPECT_NE(SingleInstance::socketFileName(QStringLiteral("/data/root")),
        SingleInstance::socketFileName(QStringLiteral("/data/other")));
}

TEST(SingleInstanceFolder, IsMadePrivateOrRefusedWhenNotPlainlyOurs)
{
    vx::test::TestSandbox sandbox;
    const QString made = sandbox.path(QStringLiteral("made"));
    // No value means success; otherwise the result holds the text of the fault.
    EXPECT_EQ(SingleInstance::prepareFolder(made), std::nullopt);
    EXPECT_EQ(modeOf(made), mode_t(0700));

    const QString open = sandbox.makeDir(QStringLiteral("open"));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // An existing folder of ours with wide permissions is narrowed to 0700, not refused.
    EXPECT_EQ(SingleInstance::prepareFolder(open), std::nullopt);
    EXPECT_EQ(modeOf(open), mode_t(0700));

    // A link to a folder of ours is refused all the same: whoever made the link
    // chose where the socket goes.
    const QString link = sandbox.path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(made, link));
    const auto linkFault = SingleInstance::prepareFolder(link);
    ASSERT_TRUE(linkFault.has_value());
    EXPECT_TRUE(linkFault->contains(QStringLiteral("symbolic link"))) << linkFault->toStdString();

    const QString file = sandbox.writeFile(QStringLiteral("file"), "x");
    EXPECT_TRUE(SingleInstance::prepareFolder(file).has_value());

    EXPECT_TRUE(SingleInstance::prepareFolder(sandbox.path(QStringLiteral("missing/parent/app"))).has_value());

    // The mode is already right, which leaves the owner as the one thing to object to.
    const QString foreign = sandbox.makeDir(QStringLiteral("foreign"));
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    // Skipping leaves the test at once, so the part that needs root stands last.
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    const auto foreignFault = SingleInstance::prepareFolder(foreign);
    ASSERT_TRUE(foreignFault.has_value());
    EXPECT_TRUE(foreignFault->contains(QStringLiteral("another user"))) << foreignFault->toStdString();
}

TEST(SingleInstanceMessage, FramesRoundTripAndBadPayloadsAreNamed)
{
    // Covers quotes that JSON must escape, a non-ASCII letter, and a null string, which Qt
    // compares equal to the empty string it is decoded as.
    const ForwardedLaunch launch { { QStringLiteral("magnet:?xt=urn:btih:abc&dn=a \"b\""), QStringLiteral("é.torrent"),
                                       QString() },
        QStringLiteral("/home/u") };
    const std::optional<QByteArray> frame = SingleInstance::encodeFrame(launch);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(qFromBigEndian<quint32>(frame->constData()), quint32(frame->size() - 4));
    // decodePayload() takes the JSON without its four length bytes.
    const auto decoded = SingleInstance::decodePayload(frame->mid(4));
    ASSERT_TRUE(std::holds_alternative<ForwardedLaunch>(decoded));
    EXPECT_EQ(std::get<ForwardedLaunch>(decoded), launch);

    // Arguments that do not fit one message are not sent at all.
    EXPECT_EQ(SingleInstance::encodeFrame({ { QString(SingleInstance::kMaxMessageBytes, QLatin1Char('a')) }, {} }),
        std::nullopt);

    // A missing or non-numeric version is malformed, while a number other than 1 is an unsupported
    // version. The 1.5 row makes sure the number is not truncated to 1 and accepted.
    const std::pair<QByteArray, QString> refused[] = {
        { "", "malformed" },
        { "not json", "malformed" },
        { "[1]", "malformed" },
        { R"({"arguments":[],"workingDirectory":"/"})", "malformed" },
        { R"({"version":"1","arguments":[],"workingDirectory":"/"})", "malformed" },
        { R"({"version":2,"arguments":[],"workingDirectory":"/"})", "unsupportedVersion" },
        { R"({"version":1.5,"arguments":[],"workingDirectory":"/"})", "unsupportedVersion" },
        { R"({"version":1,"arguments":"a","workingDirectory":"/"})", "malformed" },
        { R"({"version":1,"arguments":["a",3],"workingDirectory":"/"})", "malformed" },
        { R"({"version":1,"arguments":[]})", "malformed" },
    };
    for (const auto& [json, reason] : refused) {
        const auto result = SingleInstance::decodePayload(json);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << json.constData();
        EXPECT_EQ(std::get<QString>(result), reason) << json.constData();
    }
}

TEST_F(RunningInstance, TakesAWellFormedLaunchAndAcknowledgesIt)
{
    claim();
    const ForwardedLaunch launch { { QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567") },
        QStringLiteral("/tmp") };
    const QByteArray answer = exchange(*SingleInstance::encodeFrame(launch));
    // Compared byte for byte, so key order and the absence of spaces are part of the check.
    EXPECT_EQ(answer, framed(R"({"accepted":true,"version":1})"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front(), launch);
    EXPECT_EQ(modeOf(instance->socketPath()) & 077, mode_t(0)) << "the socket is open to other users";
}

// Whatever a sender gets wrong, nothing reaches the handler, nothing is
// acknowledged, the refusal is logged and the instance goes on serving.
TEST_F(RunningInstance, RefusesGarbageOversizedWrongVersionAndIncompleteMessages)
{
    claim();
    const QByteArray valid = *SingleInstance::encodeFrame({ { QStringLiteral("a") }, QStringLiteral("/") });
    // The header announces one byte over the limit but just 1024 bytes follow, so the refusal has
    // to come from the header without waiting for the rest.
    QByteArray oversized(4, Qt::Uninitialized);
    qToBigEndian(quint32(SingleInstance::kMaxMessageBytes + 1), oversized.data());
    // The last row is a valid frame with extra bytes after it; those spoil the whole message,
    // including the valid part.
    const std::pair<QByteArray, QString> cases[] = {
        { framed("garbage"), "reason=malformed" },
        { framed(R"({"version":2,"arguments":["a"],"workingDirectory":"/"})"), "reason=unsupportedVersion" },
        { oversized + QByteArray(1024, 'x'), "reason=oversized" },
        { valid + "trailing", "reason=malformed" },
    };
    for (const auto& [bytes, reason] : cases) {
        // A fresh capture for each case keeps an earlier refusal from satisfying a later check.
        vx::test::LogCapture log;
        EXPECT_EQ(exchange(bytes), QByteArray()) << reason.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("[App] Forwarded launch refused ") + reason))
            << log.joined().toStdString();
    }

    {
        // Half a message, then the sender goes away.
        vx::test::LogCapture log;
        QLocalSocket socket;
        socket.connectToServer(instance->socketPath());
        ASSERT_TRUE(vx::test::waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5s));
        socket.write(valid.left(valid.size() / 2));
        socket.flush();
        // Gives the instance time to read the half message before the connection closes.
        vx::test::spinEventLoop(100ms);
        socket.disconnectFromServer();
        EXPECT_TRUE(vx::test::waitUntil([&] { return log.contains(QStringLiteral("reason=incomplete")); }, 5s));
    }
    EXPECT_TRUE(received.empty());

    EXPECT_FALSE(exchange(valid).isEmpty());
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(RunningInstance, RefusesConnectionsOfAnotherUser)
{
    // Moving the accepted id one above ours makes our own connection foreign, so no root rights
    // are needed.
    instance->setAcceptedUserId(::getuid() + 1);
    claim();
    vx::test::LogCapture log;
    EXPECT_EQ(exchange(*SingleInstance::encodeFrame({ { QStringLiteral("a") }, QStringLiteral("/") })), QByteArray());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("reason=foreignUser uid=") + QString::number(::getuid())))
        << log.joined().toStdString();
}

// A socket file that nobody listens on (its instance was killed) does not
// block the next launch: it is replaced.
TEST_F(RunningInstance, ReplacesASocketThatNobodyListensOn)
{
    const QByteArray path = QFile::encodeName(instance->socketPath());
    // Binding creates the socket file and closing the descriptor does not remove it, which is the
    // state a killed process leaves.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed structure supplies the
    // terminator.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(instance->socketPath()));

    claim();
    // An empty argument list is a valid launch too.
    EXPECT_FALSE(exchange(*SingleInstance::encodeFrame({ {}, QStringLiteral("/") })).isEmpty());
    EXPECT_EQ(received.size(), 1u);
}

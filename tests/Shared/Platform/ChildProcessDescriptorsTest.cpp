// Programs the application starts get the standard descriptors and nothing
// else, however the descriptors here were opened: a listening socket and a
// file opened without close-on-exec (as the engine opens its own) stay open
// here and never reach the child.

#include "Shared/Platform/Process/ChildProcessDescriptors.h"
#include "Shared/UI/ExternalUrlOpening.h"
#include "support/OpenerStandIn.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What the engine holds: a listening socket and an open file, neither
// close-on-exec.
struct HeldDescriptors {
    int socket = -1;
    int file = -1;

    explicit HeldDescriptors(const QString& path)
    {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(socket, 4), 0);
        file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
        EXPECT_GE(file, 0);
        EXPECT_EQ(::fcntl(socket, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(::fcntl(file, F_GETFD) & FD_CLOEXEC, 0);
    }
    ~HeldDescriptors()
    {
        ::close(socket);
        ::close(file);
    }
    bool stillOpen() const { return ::fcntl(socket, F_GETFD) >= 0 && ::fcntl(file, F_GETFD) >= 0; }
};

// The two ways a program is started: detached by us (the file manager
// fallback) and by the desktop services (links, folders).
TEST(ChildProcessDescriptors, StartedProgramsGetOnlyTheStandardThree)
{
    struct Case {
        const char* name;
        std::function<bool(const QUrl&)> start;
    };
    const Case cases[] = {
        { "detached",
            [](const QUrl& url) {
                return vx::startDetachedProcess(QStringLiteral("xdg-open"), { url.toString(QUrl::FullyEncoded) });
            } },
        { "desktop services", [](const QUrl& url) { return vx::openExternalUrl(url); } },
    };
    // Qt hands a folder to xdg-open when no desktop of its own is running.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    qunsetenv("KDE_FULL_SESSION");
    for (const Case& c : cases) {
        vx::test::TestSandbox sandbox;
        vx::test::OpenerStandIn opener(sandbox.path(QStringLiteral("bin")));
        opener.install();
        HeldDescriptors held(sandbox.path(QStringLiteral("payload.bin")));
        const QUrl folder = QUrl::fromLocalFile(sandbox.makeDir(QStringLiteral("Downloads")));
        ASSERT_TRUE(c.start(folder)) << c.name;
        ASSERT_TRUE(opener.waitForRun(30s)) << c.name << ": the stand-in never ran";
        EXPECT_EQ(opener.argument(), folder.toString(QUrl::FullyEncoded)) << c.name;
        EXPECT_EQ(opener.descriptors(), (QList<int> { 0, 1, 2 })) << c.name << '\n' << opener.listing().toStdString();
        EXPECT_TRUE(held.stillOpen()) << c.name;
    }
}

} // namespace

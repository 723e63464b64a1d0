/*
 * Checks that the brand's Info entries reach the engine's session profile and the running session,
 * and that bridge log lines go to the right place. The start-up call works on process-wide objects
 * and ends the process on a broken entry, so the tests run it in a child process and read back its
 * JSON output, its exit state and its stderr. Expected values come from the same Info entries,
 * read here in the test process. Router order is also checked in this process, because a child
 * knows only the brand it was built for.
 */
#include "Features/Torrents/Infrastructure/Engine/EngineStartup.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "Shared/Config/InfoBundle.h"

#include "support/AppSandbox.h"
#include "support/ProbeProcess.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vx;

namespace {

using vx::test::ProbeResult;

// A child with the test's PATH and TMPDIR only, its data under `sandbox`.
QProcessEnvironment probeEnvironment(const vx::test::TestSandbox& sandbox, bool uiTesting)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), sandbox.path(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    env.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
    // Outside UI testing the variable is left out altogether, not set to 0. With it the child
    // takes the loopback profile without routers; without it the child keeps the brand's routers.
    if (uiTesting)
        env.insert(QStringLiteral("VENDREL_UI_TESTING"), QStringLiteral("1"));
    return env;
}

ProbeResult runProbe(const QStringList& arguments, const QProcessEnvironment& environment)
{
    return vx::test::runProbeProcess(QStringLiteral(VX_ENGINE_STARTUP_PROBE), arguments, environment);
}

using vx::test::logText;

QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list.append(item.toString());
    return list;
}

InfoBundle brandTemplate(const QString& brand)
{
    const auto bundle
        = InfoBundle::fromJsonFile(QStringLiteral(VX_TEST_SOURCE_DIR "/resources/brands/%1/Info.json.in").arg(brand));
    // ASSERT_TRUE cannot be used in a function that returns a value, so an unreadable template is
    // recorded as a failure and a default bundle goes back to the caller.
    EXPECT_TRUE(bundle) << qPrintable(brand);
    return bundle.value_or(InfoBundle {});
}

} // namespace

TEST(EngineStartup, TheSharedSessionSendsTheBrandsUserAgentAndBridgeLinesReachOnlyTheSystemLog)
{
    vx::test::TestSandbox sandbox;
    const ProbeResult result = runProbe({ QStringLiteral("start") }, probeEnvironment(sandbox, true));
    // The crash is checked before the exit code, which means nothing for a process that crashed.
    // The child's stderr is printed because its own error message is there.
    ASSERT_FALSE(result.crashed) << result.standardError.constData();
    ASSERT_EQ(result.exitCode, 0) << result.standardError.constData();
    const QJsonObject& out = result.output;

    const InfoBundle& bundle = InfoBundle::main();
    // The child got no --info and so also works from its main bundle. With the name Foo and the
    // version 1.2 the result is "Foo/1.2 libtorrent/" followed by the library's version.
    const QString expectedAgent = bundle.string(QStringLiteral("VXHTTPUserAgentName")).value().trimmed() + "/"
        + bundle.string(QStringLiteral("CFBundleShortVersionString")).value().trimmed() + " libtorrent/"
        + QString::fromStdString(LibtorrentWrapper::getVersion());
    EXPECT_TRUE(out.value("started").toBool());
    EXPECT_EQ(out.value("sessionUserAgent").toString(), expectedAgent);
    // A UI-testing run stays on loopback, without DHT and routers.
    EXPECT_EQ(out.value("sessionListenInterfaces").toString(), "127.0.0.1:0");
    EXPECT_FALSE(out.value("sessionDht").toBool());
    EXPECT_TRUE(strings(out.value("routers")).isEmpty());

    // The bridge writes to the system log (here the process's stderr) under
    // its category "bridge", at the log's levels, and never into the files.
    const QString logFolder = sandbox.path(QStringLiteral("root/Logs"));
    EXPECT_EQ(out.value("logDirectory").toString(), logFolder);
    // The files are read only after the child has flushed its log and exited, so no line can still
    // be on its way.
    const QByteArray files = logText(logFolder);
    // This line proves that the log files were written at all. Without it the two checks for
    // absent bridge lines would also pass on an empty folder.
    EXPECT_TRUE(files.contains("] [INFO] [app] [EngineStartupProbe.cpp:")) << "the files take the application's lines";
    EXPECT_FALSE(files.contains("[Bridge]")) << files.constData();
    EXPECT_FALSE(files.contains("] [bridge] ")) << files.constData();
    const QByteArray system = result.standardError;
    const QByteArray head = bundle.bundleIdentifier().value().toUtf8()
        + ".bridge: [LibtorrentWrapper.h:0] LibtorrentWrapper - [Bridge][LibtorrentWrapper] ";
    // The newline belongs to the match, so the text has to end the line: "Session stopped" does
    // not match a longer message that begins the same way.
    const auto hasBridgeLine
        = [&](const char* text) { return system.contains(QByteArray(head).append(text).append('\n')); };
    EXPECT_TRUE(hasBridgeLine("Session started successfully with DHT, PEX, and LSD enabled")) << system.constData();
    EXPECT_TRUE(hasBridgeLine("Session stopped"));
    EXPECT_TRUE(hasBridgeLine("probe default line"));
    EXPECT_TRUE(hasBridgeLine("probe error line"));
    // Searched without the prefix, so the line is found in whatever form it might have been
    // written.
    EXPECT_FALSE(system.contains("debug logging is off")) << "debug lines only while debug logging is on";
    EXPECT_TRUE(hasBridgeLine("probe debug line while debug logging is on"));
    EXPECT_FALSE(system.contains("Brand user agent unavailable"));
    EXPECT_FALSE(system.contains("bridge.info: ")) << "no line may bypass the log service";
}

TEST(EngineStartup, DhtRoutersAreEachBrandsOwnThenItsSiblingsThenTheCommunitys)
{
    struct Case {
        const char* brand;
        std::vector<std::string> routers;
    };
    const Case cases[] = {
        { "vendrel",
            { "dht.vendrel.example:6881", "dht.pallix.example:6881", "dht.transmissionbt.com:6881",
                "dht.libtorrent.org:25401" } },
        { "pallix",
            { "dht.pallix.example:6881", "dht.vendrel.example:6881", "dht.transmissionbt.com:6881",
                "dht.libtorrent.org:25401" } },
    };
    for (const Case& c : cases) {
        const InfoBundle bundle = brandTemplate(QString::fromLatin1(c.brand));
        // The brand's routers are laid over the standard profile here, so both brands are covered
        // whichever one the build is for.
        const LibtorrentSessionProfile profile = brandedSessionProfile(LibtorrentSessionProfile::standard(), bundle);
        std::vector<std::string> routers;
        for (const auto& router : profile.dhtBootstrapRouters)
            routers.push_back(router.host + ":" + std::to_string(router.port));
        // Comparing whole vectors checks order and count too, so a router that is listed twice or
        // in the wrong place fails.
        EXPECT_EQ(routers, c.routers) << c.brand;
        EXPECT_EQ(profile.userAgentName, bundle.string(QStringLiteral("VXHTTPUserAgentName"))->toStdString());

        // The loopback profile keeps its place on 127.0.0.1 without routers.
        const auto loopback = brandedSessionProfile(LibtorrentSessionProfile::loopbackTesting(), bundle);
        EXPECT_TRUE(loopback.dhtBootstrapRouters.empty()) << c.brand;
        EXPECT_EQ(loopback.listenInterfaces, LibtorrentSessionProfile::loopbackTesting().listenInterfaces);
    }

    // The application's own start-up, outside UI testing: the routers of the build's brand.
    vx::test::TestSandbox sandbox;
    // The profile command returns before a session is started, so this child can run outside UI
    // testing without opening the standard profile's ports.
    const ProbeResult result = runProbe({ QStringLiteral("profile") }, probeEnvironment(sandbox, false));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_EQ(strings(result.output.value("routers")),
        QVariant(InfoBundle::main().value(QStringLiteral("VXDHTBootstrapRouters"))).toStringList());
    // Two empty lists would pass the comparison above, as when the entry is missing on both sides.
    // The fixed count rules that out.
    EXPECT_EQ(strings(result.output.value("routers")).size(), 4);
}

TEST(EngineStartup, ABrokenRouterEntryStopsTheProcess)
{
    vx::test::TestSandbox sandbox;
    struct Case {
        const char* what;
        QVariant routers; // invalid: the entry is left out
    };
    // Each case breaks the entry in one way. In the port case, 70000 is above 65535, the highest
    // port number.
    const Case cases[] = {
        { "missing", QVariant() },
        { "not a list", QStringLiteral("dht.example:6881") },
        { "no port", QVariantList { QStringLiteral("dht.example") } },
        { "port out of range", QVariantList { QStringLiteral("dht.example:70000") } },
        { "unexpanded build setting", QVariantList { QStringLiteral("$(DHT_ROUTER):6881") } },
        { "not a string", QVariantList { 6881 } },
    };
    for (const Case& c : cases) {
        QVariantMap info = InfoBundle::main().info();
        // Removed first, so that the "missing" case really runs without the entry; the other cases
        // put their own value in its place.
        info.remove(QStringLiteral("VXDHTBootstrapRouters"));
        if (c.routers.isValid())
            info.insert(QStringLiteral("VXDHTBootstrapRouters"), c.routers);
        // The loop variable refers to the array element itself, so the pointer difference is its
        // index and the files are named info-0.json to info-5.json.
        const QString file = sandbox.writeFile(
            QStringLiteral("info-%1.json").arg(&c - cases), QJsonDocument::fromVariant(info).toJson());
        // Run as UI testing, where the profile has no routers: a broken entry must stop the
        // process even when its routers would not be used.
        const ProbeResult result
            = runProbe({ QStringLiteral("--info"), file, QStringLiteral("profile") }, probeEnvironment(sandbox, true));
        // Only a crash counts. An unreadable file makes the probe return 2, which is a normal exit
        // and would fail here.
        EXPECT_TRUE(result.crashed) << c.what;
        EXPECT_TRUE(
            result.standardError.contains("build configuration fault: the Info entry \"VXDHTBootstrapRouters\""))
            << c.what << ": " << result.standardError.constData();
    }

    // The counterpart to the broken cases: a bracketed IPv6 address and the lowest usable port, 1,
    // are both accepted, so the checks above are not simply refusing everything.
    QVariantMap info = InfoBundle::main().info();
    info.insert(QStringLiteral("VXDHTBootstrapRouters"),
        QVariantList { QStringLiteral("[2001:db8::1]:7000"), QStringLiteral("router.example:1") });
    const QString file
        = sandbox.writeFile(QStringLiteral("info-sound.json"), QJsonDocument::fromVariant(info).toJson());
    const ProbeResult sound
        = runProbe({ QStringLiteral("--info"), file, QStringLiteral("profile") }, probeEnvironment(sandbox, false));
    ASSERT_EQ(sound.exitCode, 0) << sound.standardError.constData();
    // The brackets only separate the address from the port and are not kept in the host. The probe
    // joins host and port with a colon again, which gives "2001:db8::1:7000".
    EXPECT_EQ(strings(sound.output.value("routers")), QStringList({ "2001:db8::1:7000", "router.example:1" }));
}

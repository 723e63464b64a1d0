/*
 * Checks the bridge around libtorrent from the outside in, first its plain values and rules, then
 * live sessions bound to loopback. The early tests call pure functions (user agent, profiles,
 * settings packs, rename targets, error kinds, default trackers) and compare them with tables of
 * cases. The session tests share a fixture holding a log capture and a wrapper, and a session
 * exists only between startSession and stopSession, so what they check depends on the order of
 * calls. Status changes arrive through a callback, which a helper turns into a bounded wait. The
 * last test feeds hand-made failures to the wrapper's internal state without starting a session.
 */
#include "EngineBridge/FileRenamePolicy.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"
#include "EngineBridge/StorageErrorKind.h"
#include "EngineBridge/TorrentStreamValues.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "support/TestSandbox.h"

#include <libtorrent/error.hpp>
#include <libtorrent/load_torrent.hpp>
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/version.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>

using namespace vx;
using vx::bridge_detail::appendDefaultTrackers;
using vx::bridge_detail::classifyStorageError;
using vx::test::CapturedBridgeLog;

namespace {

// The tracker tests rely on this order and these ports: the entry on port 2 is the public
// torrent's own tracker and the one on port 3 is named by a magnet link. The expected counts of 4
// and 3 added trackers follow from the length of this list.
const std::vector<std::string> kDefaults = {
    "http://127.0.0.1:1/announce",
    "udp://127.0.0.1:2/announce",
    "udp://127.0.0.1:3/announce",
    "udp://127.0.0.1:4/announce",
};

// Every thread of this process by id, with its name.
std::map<std::string, std::string> threadNames()
{
    // Keyed by id rather than name, so that two snapshots can be compared to find the threads
    // started in between. A thread that ends between the listing and the read of its comm file
    // stays in the map with an empty name.
    std::map<std::string, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names[entry.path().filename().string()] = name;
    }
    return names;
}

int countNamed(const std::map<std::string, std::string>& threads, const std::string& name)
{
    // The whole name must match. Linux keeps at most 15 characters of a thread name, which
    // "vendrel.session" fills exactly, so a longer name would show up cut and never be counted.
    return int(
        std::count_if(threads.begin(), threads.end(), [&](const auto& thread) { return thread.second == name; }));
}

} // namespace

TEST(BridgeValues, FreshValuesHaveTheirDocumentedDefaults)
{
    const TorrentStatus status;
    EXPECT_TRUE(status.name.empty());
    EXPECT_TRUE(status.infoHash.empty());
    EXPECT_EQ(status.storageErrorKind, 0);
    EXPECT_EQ(status.storageErrorCode, 0);
    // The index is -1 rather than 0 because 0 is the index of a torrent's first file.
    EXPECT_EQ(status.storageErrorFileIndex, -1);
    EXPECT_TRUE(status.files.empty());
    EXPECT_TRUE(TorrentPreviewFile {}.isSelected);
    EXPECT_EQ(TorrentPreviewFile {}.fileIndex, -1);
    EXPECT_EQ(bridge::TorrentStreamFileDescriptor {}.fileIndex, -1);
    EXPECT_EQ(bridge::TorrentStreamByteRange {}.end, 0);
}

TEST(BridgeUserAgent, BrandEntriesAreTrimmedAndUnusableOnesFallBack)
{
    // Taken from the linked library, so the expected texts follow a library update by themselves.
    const std::string lib = "libtorrent/" + std::string(lt::version());
    struct Case {
        std::optional<std::string> name, version;
        std::string expected;
        bool fallback;
    };
    // Surrounding spaces, tabs and line ends are dropped before use. A value that is blank, absent
    // or still holds a $(...) reference is unusable, even if only part of it does, as in
    // "1.$(BUILD)". One unusable entry discards both, so no agent is built from a name without a
    // version.
    const Case cases[] = {
        { "Client", "7.2", "Client/7.2 " + lib, false },
        { "  Client\n", "\t7.2 \r\n", "Client/7.2 " + lib, false },
        { "$(PRODUCT_NAME)", "7.2", lib, true },
        { "Client", "1.$(BUILD)", lib, true },
        { "   ", "7.2", lib, true },
        { std::nullopt, "7.2", lib, true },
        { "Client", std::nullopt, lib, true },
    };
    for (const Case& c : cases) {
        LibtorrentSessionProfile profile;
        profile.userAgentName = c.name;
        profile.userAgentVersion = c.version;
        // Reset for each case, so a true found afterwards was written by the call and not left
        // over from the case before.
        bool fallback = false;
        EXPECT_EQ(brandedUserAgent(profile, &fallback), c.expected) << c.name.value_or("<none>");
        EXPECT_EQ(fallback, c.fallback) << c.name.value_or("<none>");
    }
}

TEST(BridgeUserAgent, WrapperComputesItOnceAndLogsTheFallbackOnce)
{
    // Installed before the wrapper exists, so the fallback message is caught whether it is logged
    // during construction or on the first request.
    CapturedBridgeLog log;
    auto profile = LibtorrentSessionProfile::loopbackTesting();
    profile.userAgentName = "$(VX_NAME)";
    profile.userAgentVersion = "1.0";
    LibtorrentWrapper wrapper(profile);
    EXPECT_EQ(wrapper.userAgent(), "libtorrent/" + LibtorrentWrapper::getVersion());
    EXPECT_EQ(wrapper.userAgent(), "libtorrent/" + LibtorrentWrapper::getVersion());
    EXPECT_EQ(log.count(BridgeLogLevel::Default, "Brand user agent unavailable; using libtorrent default"), 1);

    // The version "1.0" is kept from above, so only the name turns the fallback into a usable
    // agent. The wrapper must drop its computed value when the profile is replaced, or the plain
    // library agent would still be returned here.
    profile.userAgentName = "Vendrel-Linux";
    wrapper.setSessionProfile(profile);
    EXPECT_EQ(wrapper.userAgent(), "Vendrel-Linux/1.0 libtorrent/" + LibtorrentWrapper::getVersion());
}

TEST(BridgeVersion, IsTheLinkedLibrarysVersion)
{
    EXPECT_EQ(LibtorrentWrapper::getVersion(), lt::version());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that ties the bridge to the 2.0 series.
    EXPECT_EQ(LibtorrentWrapper::getVersion().rfind("2.0.", 0), 0u);
}

TEST(BridgeSessionProfile, UiTestingSelectsTheLoopbackProfileOnlyForExactlyOne)
{
    // The value is compared whole and untrimmed: " 1" selects the standard profile. Null stands
    // for a variable that is not set, which is what getenv returns then.
    EXPECT_EQ(LibtorrentSessionProfile::fromEnvironmentValue("1"), LibtorrentSessionProfile::loopbackTesting());
    EXPECT_EQ(LibtorrentSessionProfile::fromEnvironmentValue(" 1"), LibtorrentSessionProfile::standard());
    EXPECT_EQ(LibtorrentSessionProfile::fromEnvironmentValue(nullptr), LibtorrentSessionProfile::standard());

    const auto loopback = LibtorrentSessionProfile::loopbackTesting();
    // Port 0 lets the system pick a free port, so test runs side by side do not compete for one.
    EXPECT_EQ(loopback.listenInterfaces, "127.0.0.1:0");
    EXPECT_EQ(loopback.previewListenInterfaces, "127.0.0.1:0");
    EXPECT_FALSE(loopback.enableDht || loopback.enableLsd || loopback.enableUpnp || loopback.enableNatpmp);
    EXPECT_TRUE(loopback.dhtBootstrapRouters.empty());
    EXPECT_TRUE(loopback.defaultTrackerURLs.empty());

    const auto standard = LibtorrentSessionProfile::standard();
    EXPECT_EQ(standard.listenInterfaces, "0.0.0.0:6881,[::]:6881");
    // The build's Info entries name the routers; the application's start-up sets them.
    EXPECT_TRUE(standard.dhtBootstrapRouters.empty());
    // An assertion that ends the test, because the lines below index the list up to 3 and would
    // read past the end of a shorter one.
    ASSERT_EQ(standard.defaultTrackerURLs.size(), 4u);
    EXPECT_NE(standard.defaultTrackerURLs[0].find("http://"), std::string::npos);
    EXPECT_NE(standard.defaultTrackerURLs[0].find(":7777/announce"), std::string::npos);
    EXPECT_NE(standard.defaultTrackerURLs[1].find(":80/announce"), std::string::npos);
    EXPECT_NE(standard.defaultTrackerURLs[2].find(":1337/announce"), std::string::npos);
    EXPECT_NE(standard.defaultTrackerURLs[3].find(":451/announce"), std::string::npos);
}

TEST(BridgeSessionProfile, DhtRoutersAreReadFromHostAndPort)
{
    using Router = LibtorrentSessionProfile::DhtRouter;
    struct Case {
        const char* text;
        std::optional<Router> router;
    };
    // A port is digits only, from 1 to 65535: 0, 65536, a plus sign and a trailing space are
    // refused, though common number parsers take the last two. An IPv6 host needs brackets, since
    // in "2001:db8::1:6881" nothing tells the port from the address. The brackets are not part of
    // the resulting host.
    const Case cases[] = {
        { "dht.example:6881", Router { "dht.example", 6881 } },
        { "router.example:25401", Router { "router.example", 25401 } },
        { "192.0.2.7:1", Router { "192.0.2.7", 1 } },
        { "[2001:db8::1]:65535", Router { "2001:db8::1", 65535 } },
        { "dht.example", std::nullopt },
        { "dht.example:", std::nullopt },
        { ":6881", std::nullopt },
        { "dht.example:0", std::nullopt },
        { "dht.example:65536", std::nullopt },
        { "dht.example:+6881", std::nullopt },
        { "dht.example:6881 ", std::nullopt },
        { "dht example:6881", std::nullopt },
        { "2001:db8::1:6881", std::nullopt },
        { "[]:6881", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Router::fromText(c.text), c.router) << c.text;
}

TEST(BridgeSessionSettings, SessionAndPreviewPacksFollowTheProfile)
{
    const auto loopback = LibtorrentSessionProfile::loopbackTesting();
    // Building the pack opens no session, so these checks read what would be requested of
    // libtorrent and not what a running session made of it.
    const lt::settings_pack session = bridge_detail::makeSessionSettings(loopback);
    // The fixed categories and piece progress (finished pieces wake streaming reads).
    EXPECT_EQ(session.get_int(lt::settings_pack::alert_mask),
        0x47F | static_cast<int>(static_cast<std::uint32_t>(lt::alert_category::piece_progress)));
    EXPECT_EQ(session.get_str(lt::settings_pack::listen_interfaces), "127.0.0.1:0");
    EXPECT_FALSE(session.get_bool(lt::settings_pack::enable_dht));
    EXPECT_FALSE(session.get_bool(lt::settings_pack::enable_lsd));
    EXPECT_FALSE(session.get_bool(lt::settings_pack::enable_upnp));
    EXPECT_FALSE(session.get_bool(lt::settings_pack::enable_natpmp));
    EXPECT_EQ(session.get_int(lt::settings_pack::connections_limit), 200);
    EXPECT_EQ(session.get_int(lt::settings_pack::max_peerlist_size), 3000);
    // Zero suppresses the "stopped" announces, so shutting a session down does not wait for slow
    // trackers.
    EXPECT_EQ(session.get_int(lt::settings_pack::stop_tracker_timeout), 0);

    // The preview pack listens on port 0 although the standard profile names 6881, so a preview
    // session can run next to a main session that holds that port. Its alert mask is narrower too:
    // 0x471 lacks the bits 0x0E of the main session's 0x47F, and piece progress.
    const lt::settings_pack preview = bridge_detail::makePreviewSessionSettings(LibtorrentSessionProfile::standard());
    EXPECT_EQ(preview.get_int(lt::settings_pack::alert_mask), 0x471);
    EXPECT_EQ(preview.get_str(lt::settings_pack::listen_interfaces), "0.0.0.0:0,[::]:0");
    EXPECT_TRUE(preview.get_bool(lt::settings_pack::enable_dht));
    // Set whatever libtorrent's default: tracker requests to this machine must
    // be announces, web seeds on the local network carry no query.
    EXPECT_TRUE(session.has_val(lt::settings_pack::ssrf_mitigation));
    EXPECT_TRUE(session.get_bool(lt::settings_pack::ssrf_mitigation));
    EXPECT_TRUE(preview.get_bool(lt::settings_pack::ssrf_mitigation));
    // Left to libtorrent's defaults: https tracker validation, IDNA.
    for (const int name : { lt::settings_pack::validate_https_trackers, lt::settings_pack::allow_idna }) {
        // has_val asks whether the pack carries the setting at all, so writing even the library's
        // own default value into the pack would fail here.
        EXPECT_FALSE(session.has_val(name)) << name;
        EXPECT_FALSE(preview.has_val(name)) << name;
    }
}

TEST(FileRenamePolicy, OnlyRelativePathsInsideTheSaveFolderAreAccepted)
{
    struct Case {
        const char* target;
        bool safe;
    };
    // Two dots count only as a whole path component, so "a..b/..c" is an ordinary name.
    // "Folder/../../escape.bin" enters one folder and leaves two, ending above the save folder,
    // while "Folder/.." ends at the save folder itself and names no file.
    const Case cases[] = {
        { "movie.mkv", true },
        { "Folder/sub/movie.mkv", true },
        { "./movie.mkv", true },
        { "a..b/..c", true },
        { "", false },
        { "/etc/passwd", false },
        { "../escape.bin", false },
        { "Folder/../../escape.bin", false },
        { "Folder/..", false },
        { "..", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeFileRenameTarget(c.target), c.safe) << c.target;
}

TEST(StorageErrorClassification, MapsEachConditionToItsKindWhateverTheCategory)
{
    namespace errc = boost::system::errc;
    struct Case {
        lt::error_code error;
        StorageErrorKind kind;
    };
    // ENOENT appears under both the generic and the system category, as the same condition can
    // reach the bridge from either. The last case comes from libtorrent's own category, whose
    // numbers are not errno values and must not be read as such. EPERM stays unknown although
    // EACCES counts as a denied permission.
    const Case cases[] = {
        { lt::error_code(), StorageErrorKind::none },
        { lt::error_code(ENOENT, boost::system::generic_category()), StorageErrorKind::missingFile },
        { lt::error_code(ENOENT, boost::system::system_category()), StorageErrorKind::missingFile },
        { lt::error_code(EACCES, boost::system::system_category()), StorageErrorKind::permissionDenied },
        { lt::error_code(ENOSPC, boost::system::system_category()), StorageErrorKind::diskFull },
        { lt::error_code(EROFS, boost::system::generic_category()), StorageErrorKind::readOnlyVolume },
        { lt::error_code(ENODEV, boost::system::system_category()), StorageErrorKind::volumeUnavailable },
        { lt::error_code(EIO, boost::system::system_category()), StorageErrorKind::ioFailure },
        { lt::error_code(EPERM, boost::system::system_category()), StorageErrorKind::unknown },
        { lt::errors::make_error_code(lt::errors::file_too_short), StorageErrorKind::unknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyStorageError(c.error), c.kind) << c.error.message();
    EXPECT_TRUE(isRecoverable(StorageErrorKind::missingFile));
    EXPECT_FALSE(isRecoverable(StorageErrorKind::diskFull));
}

class DefaultTrackers : public ::testing::Test {
protected:
    static lt::add_torrent_params magnet(const std::string& trackers)
    {
        // The tracker text is appended as it stands, so it must start with "&tr=" and be
        // percent-encoded. This overload throws on a malformed link, which fails the test at once.
        return lt::parse_magnet_uri("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567" + trackers);
    }
    vx::test::TestSandbox sandbox;
};

TEST_F(DefaultTrackers, MagnetLinksTakeThemOnlyWithoutOwnTrackersOrWhenTheyNameOne)
{
    // The return value is the number of trackers appended, so an empty list grows by the full 4
    // and ends up equal to the defaults, in their order.
    auto bare = magnet("");
    EXPECT_EQ(appendDefaultTrackers(bare, kDefaults), 4);
    EXPECT_EQ(bare.trackers, kDefaults);

    auto namingOne = magnet("&tr=udp%3A%2F%2F127.0.0.1%3A3%2Fannounce");
    EXPECT_EQ(appendDefaultTrackers(namingOne, kDefaults), 3);
    EXPECT_EQ(namingOne.trackers.size(), 4u);

    // Port 9 is not among the defaults, so the link keeps its own single tracker and gains none.
    auto foreign = magnet("&tr=http%3A%2F%2F127.0.0.1%3A9%2Fannounce");
    EXPECT_EQ(appendDefaultTrackers(foreign, kDefaults), 0);
    EXPECT_EQ(foreign.trackers.size(), 1u);
}

TEST_F(DefaultTrackers, PublicTorrentsGetTheMissingOnesInTierZeroAndPrivateOnesNone)
{
    // Both torrents are made in the same folder, so their names must differ.
    const std::filesystem::path work = sandbox.root().toStdString();
    const auto publicTorrent = vx::test::makeTorrent(work,
        { .name = "public.bin",
            .files = { { "public.bin", 20000 } },
            .singleFile = true,
            .trackers = { kDefaults[1] } });
    auto params = lt::load_torrent_file(publicTorrent.torrentFile.string());
    EXPECT_EQ(appendDefaultTrackers(params, kDefaults), 3);
    EXPECT_EQ(params.trackers.size(), 4u);
    // There must be one tier for each tracker, with the three added ones beside the torrent's own
    // in tier 0. An appended tracker without a tier entry would leave the two lists out of step.
    EXPECT_EQ(params.tracker_tiers, (std::vector<int> { 0, 0, 0, 0 }));

    const auto privateTorrent = vx::test::makeTorrent(work,
        { .name = "private.bin",
            .files = { { "private.bin", 20000 } },
            .singleFile = true,
            .isPrivate = true,
            .trackers = { "http://127.0.0.1:9/announce" } });
    // A private torrent may find peers only through the trackers it names, so adding others would
    // break its terms. Its tracker is also not one of the defaults, and the list must come back
    // unchanged.
    auto privateParams = lt::load_torrent_file(privateTorrent.torrentFile.string());
    EXPECT_EQ(appendDefaultTrackers(privateParams, kDefaults), 0);
    EXPECT_EQ(privateParams.trackers, (std::vector<std::string> { "http://127.0.0.1:9/announce" }));
}

// --- session lifecycle -------------------------------------------------------------

class BridgeSession : public ::testing::Test {
protected:
    // Declared before the wrapper, so it is listening while the wrapper is built and, as members
    // are destroyed in reverse order, still there while the wrapper is torn down.
    CapturedBridgeLog log;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

TEST_F(BridgeSession, StartingTwiceKeepsTheFirstSession)
{
    ASSERT_TRUE(wrapper.startSession());
    // A second start reports success because a session is running, yet builds nothing: the success
    // message must appear once, not twice.
    EXPECT_TRUE(wrapper.startSession());
    EXPECT_EQ(log.count(BridgeLogLevel::Info, "Session started successfully"), 1);
    wrapper.stopSession();
    EXPECT_EQ(log.count(BridgeLogLevel::Info, "[Bridge][LibtorrentWrapper] Session stopped"), 1);
}

TEST_F(BridgeSession, LibtorrentsThreadsAreNamedApartFromTheBridgeQueueAndEndWithTheSession)
{
    const auto before = threadNames();
    // The fixture has already built the wrapper, so its queue thread exists before the session
    // does and must not be counted among the threads the session starts.
    ASSERT_EQ(countNamed(before, "vendrel.session"), 1);
    ASSERT_TRUE(wrapper.startSession());
    const auto running = threadNames();
    int started = 0;
    for (const auto& [id, name] : running) {
        // An id missing from the first snapshot belongs to a thread begun since then. Comparing
        // names could not tell a new thread from an old one with the same name.
        if (before.count(id) == 0) {
            ++started;
            EXPECT_EQ(name, "libtorrent") << "thread " << id;
        }
    }
    // Without this the loop above would also pass if no new thread had been found, having checked
    // no name at all.
    EXPECT_GE(started, 1);
    EXPECT_EQ(countNamed(running, "vendrel.session"), 1);

    wrapper.stopSession();
    // The session joins its threads; the system may list one for a moment longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (countNamed(threadNames(), "libtorrent") > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(countNamed(threadNames(), "libtorrent"), 0);
}

// A large library restored at once: libtorrent must not drop the alerts its
// adds post before the bridge drains them, as a dropped alert fails every
// operation the bridge is waiting for.
TEST_F(BridgeSession, ThousandsOfTorrentsAddedAtOnceLoseNoAlert)
{
    vx::test::TestSandbox sandbox;
    const std::string save = sandbox.makeDir(QStringLiteral("library")).toStdString();
    ASSERT_TRUE(wrapper.startSession());
    // One pass of the session queue, as a start-up restores them: nothing is
    // drained while the adds run.
    constexpr int kTorrents = 3000;
    std::vector<LibtorrentWrapper::ResumeDataAddition> additions;
    for (int i = 0; i < kTorrents; ++i) {
        // A v1 info hash is 40 hex digits, plus one place for the terminating null.
        char hash[41];
        // The first 8 digits carry the counter and the other 32 are zero, so i = 1 gives
        // "5eed0001" followed by zeros. The hashes must differ, since equal ones would be the same
        // torrent and the load would shrink.
        std::snprintf(hash, sizeof hash, "%08x%032x", 0x5eed0000u + static_cast<unsigned>(i), 0u);
        lt::error_code error;
        lt::add_torrent_params params = lt::parse_magnet_uri(std::string("magnet:?xt=urn:btih:") + hash, error);
        ASSERT_FALSE(error);
        params.save_path = save;
        // Resume data is what the call under test takes, so each magnet is encoded into it here,
        // save path included.
        const std::vector<char> data = lt::write_resume_data_buf(params);
        additions.push_back({ data, std::nullopt, hash });
    }
    const auto outcomes = wrapper.addTorrentsWithResumeData(additions);
    // The additions are answered one for one, so a missing outcome is caught here before the
    // identifiers are looked at.
    ASSERT_EQ(outcomes.size(), additions.size());
    EXPECT_TRUE(std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.identifier.has_value(); }));
    // What the adds posted is drained with the next turns of the queue.
    wrapper.getAllTorrentStatus();
    // The pause gives libtorrent's own threads time to post later alerts, so that a report of
    // dropped ones can reach the log before the count below is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    wrapper.getAllTorrentStatus();
    EXPECT_EQ(log.count("Libtorrent dropped alerts"), 0);
    wrapper.stopSession();
}

TEST_F(BridgeSession, StoppingWithoutASessionLogsNothingAndAStoppedSessionStartsAgain)
{
    wrapper.stopSession();
    EXPECT_EQ(log.count("Session stopped"), 0);
    ASSERT_TRUE(wrapper.startSession());
    wrapper.stopSession();
    ASSERT_TRUE(wrapper.startSession());
    EXPECT_EQ(log.count("Session started successfully"), 2);
}

TEST_F(BridgeSession, AFailedStartLeavesNoSessionSoTheNextStartIsReal)
{
    // Arms a failure for one start only: the later start in this test needs no reset and must
    // succeed.
    wrapper.failNextSessionStartForTesting();
    EXPECT_FALSE(wrapper.startSession());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to start session error="));
    // Nothing half-started lingers: operations see no session...
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty());
    EXPECT_FALSE(wrapper.addTorrentFromMagnet("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567", "/tmp"));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Default, "Session not started"));
    // ...and the next start builds a complete one.
    EXPECT_TRUE(wrapper.startSession());
    // The count is 1 after two starts, so the failed one must not have logged success before it
    // gave up.
    EXPECT_EQ(log.count(BridgeLogLevel::Info, "Session started successfully"), 1);
    EXPECT_TRUE(wrapper.addTorrentFromMagnet("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567", "/tmp"));
}

TEST_F(BridgeSession, OperationsWithoutASessionAnswerTheirEmptyResults)
{
    // Starts at -1 so that the 0 expected below proves the count is written even when the add is
    // refused.
    int trackers = -1;
    EXPECT_FALSE(wrapper.addTorrentFromFile("/nonexistent.torrent", "/tmp", std::nullopt, std::nullopt, &trackers));
    EXPECT_EQ(trackers, 0);
    // The bytes "de" are an empty bencoded dictionary. The call is refused for want of a session,
    // which the second log line counted below confirms.
    EXPECT_FALSE(wrapper.addTorrentWithResumeData({ 'd', 'e' }, std::nullopt, "abc"));
    EXPECT_EQ(log.count(BridgeLogLevel::Default, "[Bridge][LibtorrentWrapper] Session not started"), 2);

    // Without a session there is no torrent left to remove, so a removal that keeps the files
    // counts as done.
    EXPECT_TRUE(wrapper.removeTorrent("0123456789abcdef0123456789abcdef01234567", false));
    // Nothing can delete the files, so that must not be reported as done.
    EXPECT_FALSE(wrapper.removeTorrent("0123456789abcdef0123456789abcdef01234567", true));
    EXPECT_TRUE(wrapper.downloadFilePathsForTorrent("0123456789abcdef0123456789abcdef01234567").empty());
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty());
    EXPECT_FALSE(wrapper.getTorrentStatus("0123456789abcdef0123456789abcdef01234567"));
    EXPECT_FALSE(wrapper.setTorrentDownloadRateLimit("0123456789abcdef0123456789abcdef01234567", 1000));
    wrapper.setGlobalDownloadRateLimit(1000); // lost: the session starts with its own settings
    EXPECT_EQ(wrapper.globalDownloadRateLimit(), 0);
    ASSERT_TRUE(wrapper.startSession());
    // In libtorrent a limit of 0 means unlimited. The 1000 set earlier was neither stored nor
    // applied at the start, so a caller has to set its limits again once a session runs.
    EXPECT_EQ(wrapper.globalDownloadRateLimit(), 0);
}

TEST_F(BridgeSession, GlobalRateLimitsAreClampedToWhatLibtorrentHolds)
{
    ASSERT_TRUE(wrapper.startSession());
    struct Case {
        std::int64_t requested, applied;
    };
    // libtorrent holds these limits as int, so 5'000'000'000 must become INT_MAX (2'147'483'647)
    // and not wrap around. Negative requests become 0, which means no limit.
    const Case cases[]
        = { { 5'000'000, 5'000'000 }, { 5'000'000'000, INT_MAX }, { 0, 0 }, { -3, 0 }, { INT_MAX, INT_MAX } };
    for (const Case& c : cases) {
        wrapper.setGlobalDownloadRateLimit(c.requested);
        wrapper.setGlobalUploadRateLimit(c.requested);
        EXPECT_EQ(wrapper.globalDownloadRateLimit(), c.applied) << c.requested;
        EXPECT_EQ(wrapper.globalUploadRateLimit(), c.applied) << c.requested;
    }
    // The log carries the rate as requested, not the clamped one that was applied.
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Updated global download rate limit bytesPerSecond=5000000000"));
}

// --- status changes -------------------------------------------------------------------

namespace {

// The next answer to a status-change request, waited for here; none when it
// never came.
std::optional<LibtorrentWrapper::TorrentStatusChanges> nextStatusChanges(LibtorrentWrapper& wrapper)
{
    // Shared with the callback, which may still run after this function has timed out and
    // returned; a promise on the stack would be gone by then. The callback may answer only once,
    // as setting a promise's value twice throws.
    auto answer = std::make_shared<std::promise<LibtorrentWrapper::TorrentStatusChanges>>();
    auto future = answer->get_future();
    wrapper.requestTorrentStatusChanges(
        [answer](LibtorrentWrapper::TorrentStatusChanges changes) { answer->set_value(std::move(changes)); });
    // This function keeps its own hold on the promise, so a callback dropped without being called
    // ends in this timeout and not in a broken promise exception.
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

const TorrentStatus* statusOf(const LibtorrentWrapper::TorrentStatusChanges& changes, const std::string& id)
{
    // The result points into the given changes and is valid only as long as they live. Null means
    // the torrent was not named, which in a partial answer says no more than that it did not
    // change.
    for (const TorrentStatus& status : changes.statuses) {
        if (status.infoHash == id)
            return &status;
    }
    return nullptr;
}

} // namespace

TEST_F(BridgeSession, StatusChangesNameTheTorrentsThatChangedAndEveryTorrentOnceTheSetChanged)
{
    ASSERT_TRUE(wrapper.startSession());
    vx::test::TestSandbox sandbox;
    const std::filesystem::path work = sandbox.root().toStdString();
    const std::string save = sandbox.makeDir(QStringLiteral("save")).toStdString();
    const auto first
        = vx::test::makeTorrent(work, { .name = "first.bin", .files = { { "first.bin", 40000 } }, .singleFile = true });
    const auto second = vx::test::makeTorrent(
        work, { .name = "second.bin", .files = { { "second.bin", 40000 } }, .singleFile = true });
    const auto a = wrapper.addTorrentFromFile(first.torrentFile.string(), save);
    const auto b = wrapper.addTorrentFromFile(second.torrentFile.string(), save);
    ASSERT_TRUE(a && b);

    const auto added = nextStatusChanges(wrapper);
    ASSERT_TRUE(added);
    // Both adds changed the set of torrents, so the first answer is a full list and not just a set
    // of differences.
    EXPECT_TRUE(added->isComplete);
    EXPECT_EQ(added->statuses.size(), 2u);

    // Paused torrents without peers soon stop being reported: quiet once
    // several answers in a row name none (a torrent's first check may still
    // move it after one empty answer).
    int emptyInARow = 0;
    // At most 60 requests, about 50 ms apart, so a torrent that never falls quiet fails the test
    // and does not hang it. Any answer that names a torrent sets the run back to 0.
    for (int n = 0; n < 60 && emptyInARow < 3; ++n) {
        const auto changes = nextStatusChanges(wrapper);
        ASSERT_TRUE(changes);
        EXPECT_FALSE(changes->isComplete);
        emptyInARow = changes->statuses.empty() ? emptyInARow + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(emptyInARow, 3) << "unchanged torrents kept being reported";

    // libtorrent posts a resumed torrent...
    wrapper.resumeTorrent(*a);
    const auto resumed = nextStatusChanges(wrapper);
    ASSERT_TRUE(resumed);
    EXPECT_FALSE(resumed->isComplete);
    ASSERT_TRUE(statusOf(*resumed, *a));
    EXPECT_FALSE(statusOf(*resumed, *a)->isPaused);
    // The second torrent was left alone, so a partial answer must not mention it.
    EXPECT_FALSE(statusOf(*resumed, *b));
    // ...and the bridge the limit it keeps itself.
    ASSERT_TRUE(wrapper.setTorrentUploadRateLimit(*b, 5000));
    const auto limited = nextStatusChanges(wrapper);
    ASSERT_TRUE(limited);
    // Only the second torrent is looked up, since the first is running by now and may be reported
    // for reasons of its own.
    ASSERT_TRUE(statusOf(*limited, *b));
    EXPECT_EQ(statusOf(*limited, *b)->uploadRateLimit, 5000);

    // A removal, then an add of the same torrent: each time every torrent.
    ASSERT_TRUE(wrapper.removeTorrent(*a, false));
    const auto removed = nextStatusChanges(wrapper);
    ASSERT_TRUE(removed);
    // A partial answer has no way to name a torrent that is gone, so a removal is told by a full
    // list that lacks it. The receiver must replace what it holds with such a list and not merge
    // it.
    EXPECT_TRUE(removed->isComplete);
    EXPECT_EQ(removed->statuses.size(), 1u);
    EXPECT_FALSE(statusOf(*removed, *a));
    // The identifier is the torrent's info hash, so adding the same file again yields the same
    // one. A status cached under it from before the removal would therefore pass for the new
    // torrent's, and it would show the torrent as running.
    ASSERT_EQ(wrapper.addTorrentFromFile(first.torrentFile.string(), save), a);
    const auto readded = nextStatusChanges(wrapper);
    ASSERT_TRUE(readded);
    EXPECT_TRUE(readded->isComplete);
    EXPECT_EQ(readded->statuses.size(), 2u);
    ASSERT_TRUE(statusOf(*readded, *a));
    EXPECT_TRUE(statusOf(*readded, *a)->isPaused) << "the removed torrent's status was kept";

    // Without a session: at once, an empty full list.
    wrapper.stopSession();
    const auto stopped = nextStatusChanges(wrapper);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->isComplete);
    EXPECT_TRUE(stopped->statuses.empty());
}

TEST(BridgeLifetime, AWrapperDestroyedWhileLibtorrentIsBusyLeavesNothingBehind)
{
    // The alert hook and the queued drains hold the wrapper's state weakly;
    // tearing a busy wrapper down must neither hang nor touch freed state.
    vx::test::TestSandbox sandbox;
    // Rounds 0, 2 and 4 destroy the wrapper with its session still running, while rounds 1 and 3
    // stop the session first, so both ways of tearing down are covered.
    for (int round = 0; round < 5; ++round) {
        LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
        ASSERT_TRUE(wrapper.startSession());
        // The text holds 39 hex digits and the round number supplies the fortieth, which works
        // only while it has a single digit.
        const auto id = wrapper.addTorrentFromMagnet(
            "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef0123456" + std::to_string(round),
            sandbox.root().toStdString());
        ASSERT_TRUE(id);
        // Resuming and pausing without waiting gives the session fresh work just before it is torn
        // down.
        wrapper.resumeTorrent(*id);
        wrapper.pauseTorrent(*id);
        if (round % 2)
            wrapper.stopSession();
    }
}

TEST(StorageFailureReporting, WriteFailuresHoldWhileUploadModeLastsAndExplainUnclassifiedErrors)
{
    using Failure = bridge_detail::WrapperState::RecordedStorageFailure;
    const auto code = [](int value) { return lt::error_code(value, boost::system::system_category()); };
    struct Case {
        const char* label;
        lt::error_code torrentError;
        bool uploadMode;
        std::optional<Failure> write, other;
        int expectedCode, expectedFile;
    };
    // The torrent's own classified error comes first, as with EIO over a recorded ENOSPC. While
    // upload mode lasts, a held write failure replaces a missing-file or unclassified error:
    // EFAULT with ENOSPC on file 0 yields ENOSPC and 0. Once the mode is cleared the held write
    // failure no longer counts. A failure of the other sort, such as a read of a deleted file, is
    // reported when the torrent shows no error and no write failure holds.
    const Case cases[] = {
        { "nothing wrong", {}, false, std::nullopt, std::nullopt, 0, -1 },
        { "the torrent's own storage error wins", code(EIO), true, Failure { code(ENOSPC), 0 }, std::nullopt, EIO, 3 },
        { "a file a held write failure never wrote is not missing", code(ENOENT), true, Failure { code(EROFS), 0 },
            std::nullopt, EROFS, 0 },
        { "a missing file once upload mode is cleared", code(ENOENT), false, Failure { code(EROFS), 0 }, std::nullopt,
            ENOENT, 3 },
        { "a full disk behind an unclassified fault", code(EFAULT), true, Failure { code(ENOSPC), 0 }, std::nullopt,
            ENOSPC, 0 },
        { "a write failure while in upload mode", {}, true, Failure { code(EROFS), 1 }, Failure { code(ENOENT), 1 },
            EROFS, 1 },
        { "a write failure once upload mode is cleared", {}, false, Failure { code(ENOSPC), 0 }, std::nullopt, 0, -1 },
        { "a failed read of a deleted file", {}, false, std::nullopt, Failure { code(ENOENT), 2 }, ENOENT, 2 },
        { "an unclassified error alone", code(EFAULT), false, std::nullopt, std::nullopt, EFAULT, 3 },
    };
    // The state is built on this queue, so the queue is declared first and destroyed last.
    vx::SerialQueue queue("com.vendrel.test.storage-failures");
    bridge_detail::WrapperState state(queue, LibtorrentSessionProfile::loopbackTesting());
    // A default handle refers to no torrent. It serves purely as the key under which failures are
    // recorded and looked up again.
    const lt::torrent_handle handle;
    for (const Case& c : cases) {
        // The state and the handle are shared by the cases, so a failure left from one would leak
        // into the next.
        state.storageFailures.clear();
        // An entry is made only if the case has a failure, so the others also cover a torrent with
        // no record at all.
        if (c.write || c.other)
            state.storageFailures[handle] = { c.write, c.other };
        lt::torrent_status status;
        status.errc = c.torrentError;
        // File 3 is used by none of the recorded failures, so the index that comes back shows
        // which source was chosen: 3 for the torrent's own error, 0 to 2 for a recorded one, -1
        // for neither.
        status.error_file = lt::file_index_t(c.torrentError ? 3 : -1);
        // libtorrent puts a torrent into upload mode when a write to disk fails, so the flag tells
        // whether such a failure still stands.
        if (c.uploadMode)
            status.flags |= lt::torrent_flags::upload_mode;
        const auto [error, file] = state.effectiveStorageError(handle, status);
        EXPECT_EQ(error.value(), c.expectedCode) << c.label;
        EXPECT_EQ(file, c.expectedFile) << c.label;
    }
}

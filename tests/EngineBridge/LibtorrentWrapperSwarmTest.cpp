/*
 * Runs real transfers through the wrapper: a test has the fixture make and seed a payload, adds
 * the torrent from a file, a magnet link or resume data, resumes it, then checks the status
 * snapshots, the files on disk or both. An add is expected to come up paused, so nothing transfers
 * before a resume call, and resumeUntilFinished pairs that call with polling. The wrapper, seeder,
 * tracker, work directory and log come from the fixture and are shared by all steps of a test, so
 * order matters: a rate limit is set before the resume, and the seeder's torrents are removed
 * before a step that must not draw on them. File indexes are libtorrent's own and count pad files,
 * while the wrapper's file lists are expected to hold real files only.
 */
#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeSwarmFixture.h"

#include <gtest/gtest.h>

#include <libtorrent/alert_types.hpp>
#include <libtorrent/magnet_uri.hpp>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::TorrentLayout;
using vx::test::TorrentSpec;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The bridge downloads from a libtorrent seeder on 127.0.0.1; both find each
// other through a tracker on 127.0.0.1. Every torrent's payload depends on its
// name, so each test has a swarm of its own.
class BridgeSwarm : public vx::test::BridgeSwarmFixture {
protected:
    // Resumes the torrent and waits until every wanted piece is downloaded.
    std::optional<TorrentStatus> resumeUntilFinished(const std::string& id, std::chrono::seconds timeout = 60s)
    {
        wrapper.resumeTorrent(id);
        // Declared outside the lambda and captured by reference, so the last snapshot polled
        // outlives the loop and can be reported and returned.
        std::optional<TorrentStatus> status;
        const bool finished = vx::test::pollUntil(
            [&] {
                status = wrapper.getTorrentStatus(id);
                // isFinished alone is not accepted while a check is running; both conditions must
                // hold in the same snapshot.
                return status && status->isFinished && !status->isChecking;
            },
            timeout);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. After a timeout the test is marked failed but the caller carries on with the last,
        // unfinished snapshot; the caller's own ASSERT_TRUE only catches a torrent that has no
        // status at all. A printed progress of -1 means just that.
        EXPECT_TRUE(finished) << "progress=" << (status ? status->progress : -1.0f);
        return status;
    }

    std::string savePath() const { return (work / "downloads").string(); }
};

// One parameter of the layout suite. The label becomes the last part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct LayoutCase {
    const char* label;
    TorrentSpec spec;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.label;
}

class BridgeSwarmLayouts : public BridgeSwarm, public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(BridgeSwarmLayouts, DownloadsAPausedAddByteForByte)
{
    const MadeTorrent torrent = makeSeeded(GetParam().spec);
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath());
    ASSERT_TRUE(id);

    // Added paused: nothing moves until the task layer resumes it.
    std::this_thread::sleep_for(300ms);
    const auto paused = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(paused);
    EXPECT_TRUE(paused->isPaused);
    // The session counter shows that no payload came over the wire, which a look at the progress
    // or the files alone would not tell.
    EXPECT_EQ(paused->sessionPayloadDownloadBytes, 0);

    const auto status = resumeUntilFinished(*id);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isSeeding);
    EXPECT_FALSE(status->isPaused);
    EXPECT_FLOAT_EQ(status->progress, 1.0f);
    EXPECT_EQ(status->totalDownloaded, status->totalSize);
    // The wrapper's total leaves out pad files, while libtorrent's total_size counts them. For the
    // hybrid case the result should be 1,100,000 + 400,007 + 65,537 = 1,565,544 bytes, however
    // much padding the piece size calls for.
    EXPECT_EQ(
        status->totalSize, torrent.info->total_size() - [&] {
            std::int64_t pads = 0;
            for (const lt::file_index_t i : torrent.info->files().file_range())
                pads += torrent.info->files().pad_file_at(i) ? torrent.info->files().file_size(i) : 0;
            return pads;
        }());
    // libtorrent folds the session counter into the lifetime one on its next tick.
    EXPECT_TRUE(vx::test::pollUntil(
        [&] { return wrapper.getTorrentStatus(*id)->lifetimePayloadDownloadBytes >= status->totalSize; }, 10s));
    EXPECT_EQ(status->storageErrorKind, 0);
    EXPECT_EQ(status->storageErrorFileIndex, -1);

    const auto realFiles = torrent.realFiles();
    // This has to be fatal: the loop below runs over the wrapper's list, so a file missing from
    // that list would go unnoticed there.
    ASSERT_EQ(status->files.size(), realFiles.size());
    for (const auto& file : status->files) {
        EXPECT_EQ(file.downloadedBytes, file.size) << file.path;
        // file.path is relative to the save path and, for a torrent that was not renamed, names
        // the same file under the seeder's payload root.
        EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / file.path, fs::path(savePath()) / file.path))
            << file.path;
    }
    EXPECT_EQ(wrapper.downloadFilePathsForTorrent(*id).size(), realFiles.size());
}

// No size here is a multiple of 16 KiB, BitTorrent's block size, so every file ends partway
// through a block; 65,537 is one byte past four blocks. A case that names no layout, such as
// "private", takes the default of TorrentSpec. The closing lambda turns the labels into test
// names, for example Layouts/BridgeSwarmLayouts.DownloadsAPausedAddByteForByte/single.
INSTANTIATE_TEST_SUITE_P(Layouts, BridgeSwarmLayouts,
    ::testing::Values(LayoutCase { "single",
                          { .name = "single.bin",
                              .files = { { "single.bin", 3'000'000 } },
                              .singleFile = true,
                              .layout = TorrentLayout::v1 } },
        LayoutCase { "multi",
            { .name = "multi",
                .files = { { "one.bin", 1'500'000 }, { "two/two.bin", 700'001 }, { "three.txt", 999 } },
                .layout = TorrentLayout::v1 } },
        LayoutCase { "v2",
            { .name = "v2only",
                .files = { { "one.bin", 1'200'000 }, { "two.bin", 333'333 } },
                .layout = TorrentLayout::v2 } },
        LayoutCase { "hybrid",
            { .name = "hybrid",
                .files = { { "one.bin", 1'100'000 }, { "pad/two.bin", 400'007 }, { "three.bin", 65'537 } },
                .layout = TorrentLayout::hybrid } },
        LayoutCase { "private",
            { .name = "private.bin",
                .files = { { "private.bin", 2'000'000 } },
                .singleFile = true,
                .isPrivate = true } }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.label); });

namespace {

// In a hybrid torrent each file starts on a piece boundary. The odd sizes never end on one, so
// padding is needed after a.bin and b.bin, and the real files should sit at indexes 0, 2 and 4.
// The name also sets the payload, so each caller passes its own.
TorrentSpec hybridWithPads(const std::string& name)
{
    return { .name = name,
        .files = { { "a.bin", 600'001 }, { "b.bin", 500'003 }, { "c.bin", 400'009 } },
        .layout = TorrentLayout::hybrid };
}

// libtorrent's index of the n-th real (non-pad) file.
int realFileIndex(const MadeTorrent& torrent, int n)
{
    const lt::file_storage& files = torrent.info->files();
    for (const lt::file_index_t index : files.file_range()) {
        // The order of the two operands matters: n is only decremented for real files, because a
        // pad file ends the condition early. For n = 1 over a, pad, b: index 0 lowers n to 0,
        // index 1 leaves it alone, and index 2 matches and is returned. If the torrent has no more
        // than n real files, the loop runs out and the result is -1.
        if (!files.pad_file_at(index) && n-- == 0)
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace

TEST_F(BridgeSwarm, ADeselectedFileBehindAPadFileIsSkipped)
{
    const MadeTorrent torrent = makeSeeded(hybridWithPads("skip"));
    const int skipped = realFileIndex(torrent, 1); // after the first pad file
    // With a pad file after a.bin, b.bin has index 2. An index of 1 would mean there is no
    // padding, and the test would pass without covering the shift between real and libtorrent
    // indexes.
    ASSERT_GT(skipped, 1) << "the layout should put a pad file before it";
    // One entry per libtorrent file, pad files included. 4 is libtorrent's default priority and 0
    // means do not download.
    std::vector<std::int64_t> priorities(static_cast<std::size_t>(torrent.info->num_files()), 4);
    priorities[static_cast<std::size_t>(skipped)] = 0;

    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath(), priorities);
    ASSERT_TRUE(id);
    const auto status = resumeUntilFinished(*id);
    ASSERT_TRUE(status);

    const lt::file_storage& files = torrent.info->files();
    for (const auto& file : status->files) {
        const fs::path downloaded = fs::path(savePath()) / file.path;
        // fileIndex is compared with libtorrent's index, not with the position in status->files,
        // which has no entries for pad files. Here b.bin is second in that list but has index 2.
        if (file.fileIndex == skipped) {
            EXPECT_FALSE(file.isSelected);
            EXPECT_EQ(file.downloadedBytes, 0);
            EXPECT_FALSE(vx::test::filesEqual(torrent.payloadRoot / file.path, downloaded));
        } else {
            EXPECT_TRUE(file.isSelected);
            EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / file.path, downloaded)) << file.path;
        }
    }
    // The total covers selected files only: a.bin and c.bin, 600,001 + 400,009 = 1,000,010 bytes.
    EXPECT_EQ(status->totalSize,
        files.file_size(lt::file_index_t(realFileIndex(torrent, 0)))
            + files.file_size(lt::file_index_t(realFileIndex(torrent, 2))));
}

TEST_F(BridgeSwarm, RenamedFilesLandWhereAsked)
{
    const MadeTorrent torrent = makeSeeded(hybridWithPads("rename"));
    const int renamed = realFileIndex(torrent, 2);
    // Like the priorities, this is indexed by libtorrent's file index, so it needs a slot for each
    // pad file too. Only the slot of c.bin is filled.
    std::vector<std::string> renames(static_cast<std::size_t>(torrent.info->num_files()));
    renames[static_cast<std::size_t>(renamed)] = "elsewhere/chosen-name.bin";

    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath(), std::nullopt, renames);
    ASSERT_TRUE(id);
    ASSERT_TRUE(resumeUntilFinished(*id));

    // torrent.info belongs to the test and still holds the old path, which is where the seeder's
    // copy lies.
    const std::string original = torrent.info->files().file_path(lt::file_index_t(renamed));
    EXPECT_TRUE(
        vx::test::filesEqual(torrent.payloadRoot / original, fs::path(savePath()) / "elsewhere/chosen-name.bin"));
    // Rules out a download to the old place followed by a copy, which the comparison above would
    // accept.
    EXPECT_FALSE(fs::exists(fs::path(savePath()) / original));
    const auto paths = wrapper.downloadFilePathsForTorrent(*id);
    EXPECT_NE(std::find(paths.begin(), paths.end(), savePath() + "/elsewhere/chosen-name.bin"), paths.end());
}

TEST_F(BridgeSwarm, AMagnetLinkFetchesItsMetadataAndDownloads)
{
    const MadeTorrent torrent = makeSeeded(hybridWithPads("magnet"));
    const std::string magnet = torrent.magnetLink() + "&tr=" + tracker.announceURL();
    const auto id = wrapper.addTorrentFromMagnet(magnet, savePath());
    ASSERT_TRUE(id);
    // The id is known as soon as the link is added, before any metadata has arrived, and matches
    // the one worked out from the torrent itself.
    EXPECT_EQ(*id, torrent.nativeId);
    const auto status = resumeUntilFinished(*id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->name, "magnet");
    // Three real files; the pads that come with the fetched metadata must not show up. The count
    // is fatal because the loop below would pass on an empty list.
    ASSERT_EQ(status->files.size(), 3u);
    for (const auto& file : status->files)
        EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / file.path, fs::path(savePath()) / file.path));
}

// A seeder keeping libtorrent's defaults takes one connection per address.
// While another client on this machine holds one (a preview that has just
// ended, say), it turns the torrent's first connection away, and libtorrent
// would not call on that seeder again for a minute; the bridge asks for peers
// afresh while the torrent has none connected.
TEST_F(BridgeSwarm, ALinkTurnedAwayByItsSeederAtFirstStillDownloadsWellInsideAMinute)
{
    const MadeTorrent torrent = makeSeeded({ .name = "turned-away", .files = { { "x.bin", 300'000 } } });
    lt::settings_pack watch;
    // incoming_connection_alert belongs to the peer category, so without this mask the later poll
    // would never see one.
    watch.set_int(lt::settings_pack::alert_mask, lt::alert_category::peer | lt::alert_category::error);
    seeder.session().apply_settings(watch);
    // Held in an optional so that the test can end this session midway; destroying it closes its
    // connection to the seeder.
    std::optional<lt::session> neighbour(std::in_place, vx::test::loopbackSettings());
    {
        lt::add_torrent_params params = lt::parse_magnet_uri(torrent.magnetLink());
        params.save_path = (work / "neighbour").string();
        // At 1,000 bytes per second the 300,000 bytes take about 300 seconds, so the neighbour
        // does not finish and leave early.
        params.download_limit = 1'000; // stays connected for the whole test
        neighbour->add_torrent(std::move(params));
    }
    const lt::torrent_handle seeded = seeder.session().get_torrents().front();
    ASSERT_TRUE(vx::test::pollUntil([&] { return seeded.status().num_peers >= 1; })) << "the neighbour never connected";
    std::vector<lt::alert*> before;
    // Throws away the alerts raised so far. The neighbour's own connection is among them and would
    // otherwise satisfy the poll below before the wrapper's torrent had tried anything.
    seeder.session().pop_alerts(&before);

    const auto id = wrapper.addTorrentFromMagnet(torrent.magnetLink(), savePath());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] {
        std::vector<lt::alert*> alerts;
        seeder.session().pop_alerts(&alerts);
        // The alert pointers stay valid only until the next pop_alerts call on that session, so
        // they are examined within the same round of polling.
        return std::any_of(alerts.begin(), alerts.end(),
            [](lt::alert* alert) { return lt::alert_cast<lt::incoming_connection_alert>(alert) != nullptr; });
    })) << "the seeder never heard from the torrent";
    // The neighbour may go only now, after the seeder has seen the new connection; leaving sooner
    // would free the place and the first attempt would not be refused.
    neighbour.reset();

    // 40 seconds is deliberately less than libtorrent's one-minute wait, so a download that merely
    // waited for that retry would time out here. The torrent is already running, so this resumes
    // it a second time.
    const auto status = resumeUntilFinished(*id, 40s);
    ASSERT_TRUE(status);
    const std::string file = torrent.realFiles().front();
    EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / file, fs::path(savePath()) / file));
}

TEST_F(BridgeSwarm, ResumeDataRestoresAFinishedTorrentAfterARestartWithoutDownloadingAgain)
{
    const MadeTorrent torrent
        = makeSeeded({ .name = "resumed.bin", .files = { { "resumed.bin", 2'500'000 } }, .singleFile = true });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath());
    ASSERT_TRUE(id);
    ASSERT_TRUE(resumeUntilFinished(*id));

    wrapper.stopSession();
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty());
    // The resume data is built from the made torrent and the save path rather than taken from the
    // wrapper, so this covers reading such data, not saving it.
    const auto resume = vx::test::resumeDataForCompletePayload(torrent, savePath());
    ASSERT_FALSE(resume.empty());
    // With the seeder gone nothing could be downloaded again.
    for (const auto& handle : seeder.session().get_torrents())
        seeder.session().remove_torrent(handle);

    ASSERT_TRUE(wrapper.startSession());
    const auto restored = wrapper.addTorrentWithResumeData(resume, savePath(), *id);
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, *id);
    const auto status = resumeUntilFinished(*restored, 30s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isSeeding);
    // The two counters tell reuse from a new download: nothing came over the wire in this session,
    // yet all 2,500,000 bytes count as present.
    EXPECT_EQ(status->sessionPayloadDownloadBytes, 0);
    EXPECT_EQ(status->totalDownloaded, 2'500'000);
    EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / "resumed.bin", fs::path(savePath()) / "resumed.bin"));
}

TEST_F(BridgeSwarm, APerTorrentDownloadLimitHoldsTheTransferBackOnTheWire)
{
    constexpr std::int64_t kPayload = 4'000'000;
    constexpr std::int64_t kLimit = 100'000; // bytes per second
    const MadeTorrent torrent
        = makeSeeded({ .name = "limited.bin", .files = { { "limited.bin", kPayload } }, .singleFile = true });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath());
    ASSERT_TRUE(id);
    // Set while the torrent is still paused, so that no byte can arrive before the limit applies.
    ASSERT_TRUE(wrapper.setTorrentDownloadRateLimit(*id, kLimit));

    wrapper.resumeTorrent(*id);
    const auto start = std::chrono::steady_clock::now();
    // Waits for the first payload byte, since a torrent that never connected would stay under any
    // limit and pass for the wrong reason.
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->sessionPayloadDownloadBytes > 0; }))
        << "never connected to the seeder";
    std::this_thread::sleep_for(2s);
    const auto status = wrapper.getTorrentStatus(*id);
    // Read after the snapshot, so the time counted reaches at least to the moment the bytes were
    // counted and the bound does not come out too tight.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(status);
    // An upper bound only, so a slow machine cannot fail it: the limit plus
    // generous room for libtorrent's burst quota. Unlimited, the 4 MB would
    // arrive in a fraction of a second on loopback.
    const double allowed = kLimit * elapsed * 1.5 + 512 * 1024;
    EXPECT_LT(static_cast<double>(status->sessionPayloadDownloadBytes), allowed);
    EXPECT_FALSE(status->isFinished);
    EXPECT_EQ(status->downloadRateLimit, kLimit);

    // Lifting the limit lets it finish.
    ASSERT_TRUE(wrapper.setTorrentDownloadRateLimit(*id, 0));
    const auto finished = resumeUntilFinished(*id);
    ASSERT_TRUE(finished);
    // Zero stands for no limit, both when setting it and when reading it back.
    EXPECT_EQ(finished->downloadRateLimit, 0);
    EXPECT_TRUE(vx::test::filesEqual(torrent.payloadRoot / "limited.bin", fs::path(savePath()) / "limited.bin"));
}

TEST_F(BridgeSwarm, UploadTotalsSurviveAPause)
{
    // The bridge seeds to a plain leecher; the uploaded total must not restart
    // when the torrent is paused and resumed.
    const MadeTorrent torrent
        = makeSeeded({ .name = "uploaded.bin", .files = { { "uploaded.bin", 1'000'000 } }, .singleFile = true });
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath());
    ASSERT_TRUE(id);
    ASSERT_TRUE(resumeUntilFinished(*id));
    // The original seeder leaves; a leecher can only get the bytes from the bridge.
    for (const auto& handle : seeder.session().get_torrents())
        seeder.session().remove_torrent(handle);

    lt::settings_pack settings = vx::test::loopbackSettings();
    // The tracker may still list the departed seeder on the same address.
    settings.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
    lt::session leecher(settings);
    lt::add_torrent_params params;
    // The leecher gets a copy of the metadata, so it needs no magnet exchange and shares no
    // torrent_info object with the test.
    params.ti = std::make_shared<lt::torrent_info>(*torrent.info);
    params.save_path = (work / "leecher").string();
    // libtorrent's default flags include both of these. Clearing them starts the leecher at once
    // and keeps the session's queueing from pausing it.
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    const lt::torrent_handle leeching = leecher.add_torrent(params);
    ASSERT_TRUE(vx::test::pollUntil([&] { return leeching.status().is_seeding; }, 60s));

    // The leecher can be complete a moment before the wrapper's total has caught up, so the total
    // is polled before the pause. That also fixes the value which must survive.
    ASSERT_TRUE(vx::test::pollUntil([&] { return wrapper.getTorrentStatus(*id)->totalUploaded >= 1'000'000; }));
    wrapper.pauseTorrent(*id);
    wrapper.resumeTorrent(*id);
    // Read straight after the resume, with no wait: a total that restarted from zero would show
    // here.
    EXPECT_GE(wrapper.getTorrentStatus(*id)->totalUploaded, 1'000'000);
}

// A torrent added paused over files already on disk waits in its check. A
// plain resume lets it check and then download; resuming it only until checked
// lets the check end and leaves it paused, the seeder notwithstanding.
TEST_F(BridgeSwarm, AResumeUntilCheckedEndsTheCheckAndKeepsTheTorrentPaused)
{
    // The plain resume is the control: it shows that the same setup does download from the seeder,
    // so the other case stays incomplete because it is paused and not for want of a peer.
    struct Case {
        const char* name;
        bool untilChecked;
    };
    for (const Case c : { Case { "until-checked", true }, Case { "plain-resume", false } }) {
        SCOPED_TRACE(c.name);
        const MadeTorrent torrent
            = makeSeeded({ .name = c.name, .files = { { "first.bin", 1'500'000 }, { "second.bin", 700'000 } } });
        const fs::path save = work / (std::string(c.name) + "-save");
        // A torrent with several files stores them in a folder named after the torrent, so the
        // copy must lie at save/name/first.bin to be found by the check.
        fs::create_directories(save / c.name);
        // Only first.bin is put in place. The check then finds some data, but the 700,000 bytes of
        // second.bin can come only from the seeder, so any download after the check would show in
        // the totals.
        fs::copy_file(torrent.payloadRoot / c.name / "first.bin", save / c.name / "first.bin");
        const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), save.string());
        ASSERT_TRUE(id);
        ASSERT_TRUE(vx::test::pollUntil([&] {
            const auto status = wrapper.getTorrentStatus(*id);
            return status && status->isChecking && status->isPaused;
        }));
        // The check must still be pending after a pause; one snapshot right after the add could
        // catch a check that was about to run.
        std::this_thread::sleep_for(300ms);
        const auto waiting = wrapper.getTorrentStatus(*id);
        ASSERT_TRUE(waiting);
        EXPECT_TRUE(waiting->isChecking) << "a paused torrent should not check on its own";

        if (!c.untilChecked) {
            EXPECT_TRUE(resumeUntilFinished(*id));
            continue;
        }
        wrapper.resumeTorrentUntilChecked(*id);
        std::optional<TorrentStatus> checked;
        ASSERT_TRUE(vx::test::pollUntil([&] {
            checked = wrapper.getTorrentStatus(*id);
            // Asking for more than zero bytes makes sure the check has found first.bin, so the
            // total kept here is a fair baseline for the comparison below.
            return checked && !checked->isChecking && checked->totalDownloaded > 0;
        }));
        std::this_thread::sleep_for(1s); // time enough for the seeder to deliver
        const auto later = wrapper.getTorrentStatus(*id);
        ASSERT_TRUE(later);
        EXPECT_TRUE(later->isPaused);
        EXPECT_FALSE(later->isFinished);
        // An unchanged total is the real proof that nothing was downloaded; isPaused alone would
        // not show a transfer that ran briefly before the pause took hold.
        EXPECT_EQ(later->totalDownloaded, checked->totalDownloaded);
        // The id is part of the message, so the count covers this torrent alone although the log
        // serves both cases.
        EXPECT_EQ(log.count("Resumed torrent until its check ends infoHash=" + *id), 1);

        // Once checked there is nothing to let finish: it stays paused.
        wrapper.resumeTorrentUntilChecked(*id);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(wrapper.getTorrentStatus(*id)->isPaused);
        // The second call has to take the other branch and log its own message, exactly once.
        EXPECT_EQ(log.count("Left torrent paused; its check has ended infoHash=" + *id), 1);
    }
}

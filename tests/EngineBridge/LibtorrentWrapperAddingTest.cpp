/*
 * Drives LibtorrentWrapper through adding torrents from files, magnet links and resume data, then
 * looking them up, controlling and removing them. The fixture starts a session before each test;
 * make() builds a small torrent and its payload below the sandbox; the add returns the identifier
 * that later status, priority and control calls take. A failed add returns nothing, so the
 * captured log is what shows the reason. Several tests depend on the order of their steps, because
 * a torrent already in the session makes a second add of it fail.
 */
#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

using namespace vx;
using vx::test::CapturedBridgeLog;
using vx::test::MadeTorrent;
using vx::test::TorrentLayout;
namespace fs = std::filesystem;

namespace {

const char* kUnknownHash = "0123456789abcdef0123456789abcdef01234567";

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char may hold.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

// Torrents here stay paused and have no reachable tracker: nothing leaves the
// process. The swarm suite covers transfers.
class BridgeAdding : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take a started
    // session for granted.
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }

    // Pads fill a file up to the next piece boundary: a.bin has 70'000 bytes, five pieces of
    // 16'384 hold 81'920, so a pad of 11'920 bytes follows. A hybrid torrent therefore lists
    // a.bin, pad, b/b.bin, pad, c.txt, pad, which puts the real files at indexes 0, 2 and 4. Names
    // must differ within a test, since the payload is otherwise the same.
    MadeTorrent make(const std::string& name, TorrentLayout layout = TorrentLayout::hybrid)
    {
        // Small odd sizes so that v2 and hybrid layouts need pad files.
        return vx::test::makeTorrent(work,
            { .name = name,
                .files = { { "a.bin", 70'000 }, { "b/b.bin", 50'000 }, { "c.txt", 1'000 } },
                .layout = layout,
                .pieceSize = 16 * 1024 });
    }

    std::string savePath() const { return (work / "downloads").string(); }

    // The order matters: work is initialised from sandbox, and members are destroyed in reverse,
    // so the wrapper goes first while the log and the folder still exist.
    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    CapturedBridgeLog log;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

TEST_F(BridgeAdding, AddsPausedUnderTheNativeIdentifierOfEachLayout)
{
    struct Case {
        TorrentLayout layout;
        const char* name;
    };
    for (const Case c : { Case { TorrentLayout::v1, "layout-v1" }, Case { TorrentLayout::v2, "layout-v2" },
             Case { TorrentLayout::hybrid, "layout-hybrid" } }) {
        const MadeTorrent torrent = make(c.name, c.layout);
        const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath());
        ASSERT_TRUE(id) << c.name;
        EXPECT_EQ(*id, torrent.nativeId) << c.name;
        // 40 hex digits are 20 bytes, the length of a v1 hash. A full v2 hash has 32 bytes, or 64
        // digits, so a v2 torrent goes by its truncated form here.
        EXPECT_EQ(id->size(), 40u);
        EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Added torrent from file infoHash=" + *id));
        const auto status = wrapper.getTorrentStatus(*id);
        ASSERT_TRUE(status) << c.name;
        EXPECT_EQ(status->infoHash, *id);
        EXPECT_EQ(status->name, c.name);
        EXPECT_TRUE(status->isPaused);
        EXPECT_FALSE(status->isSeeding);
        EXPECT_EQ(status->downloadRate, 0);
    }
    // The session is shared by the three rounds, so this also shows that no layout replaced
    // another.
    EXPECT_EQ(wrapper.getAllTorrentStatus().size(), 3u);
}

TEST_F(BridgeAdding, EveryFormThatNamesATorrentFindsItAndNoOtherDoes)
{
    // Each layout beside the others, so a lookup has to pick the right one.
    struct Case {
        TorrentLayout layout;
        const char* name;
    };
    const Case cases[] = {
        { TorrentLayout::v1, "lookups-v1" },
        { TorrentLayout::v2, "lookups-v2" },
        { TorrentLayout::hybrid, "lookups" },
    };
    std::vector<MadeTorrent> torrents;
    for (const Case& c : cases) {
        torrents.push_back(make(c.name, c.layout));
        ASSERT_TRUE(wrapper.addTorrentFromFile(torrents.back().torrentFile.string(), savePath())) << c.name;
    }
    for (const MadeTorrent& torrent : torrents) {
        SCOPED_TRACE(torrent.name);
        for (const std::string& form : { torrent.v1Hex, torrent.v2TruncatedHex, torrent.v2FullHex }) {
            if (form.empty())
                continue; // the layout has no such hash
            const auto status = wrapper.getTorrentStatus(form);
            ASSERT_TRUE(status) << form;
            // Whichever form found the torrent, the status reports the identifier it was
            // registered under, not the one asked for.
            EXPECT_EQ(status->infoHash, torrent.nativeId);
            EXPECT_FALSE(wrapper.downloadFilePathsForTorrent(form).empty()) << form;
        }
        // Lookup is case-sensitive: the same hash in upper case finds nothing. A v2 torrent has no
        // v1 hash, so its truncated form stands in.
        const std::string& shortest = torrent.v1Hex.empty() ? torrent.v2TruncatedHex : torrent.v1Hex;
        EXPECT_FALSE(wrapper.getTorrentStatus(upper(shortest)));
    }
    EXPECT_FALSE(wrapper.getTorrentStatus(kUnknownHash));
    EXPECT_FALSE(wrapper.getTorrentStatus(""));
}

TEST_F(BridgeAdding, ASecondAddOfTheSameTorrentFailsAndLeavesTheFirst)
{
    const MadeTorrent torrent = make("duplicate");
    ASSERT_TRUE(wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath()));
    EXPECT_FALSE(wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath()));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to add torrent from file error="));

    // This magnet carries a bare v1 hash and no metadata, so the duplicate has to be recognised by
    // the hash alone.
    const std::string magnet = std::string("magnet:?xt=urn:btih:") + kUnknownHash;
    ASSERT_TRUE(wrapper.addTorrentFromMagnet(magnet, savePath()));
    EXPECT_FALSE(wrapper.addTorrentFromMagnet(magnet, savePath()));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to add torrent from magnet error="));

    const auto all = wrapper.getAllTorrentStatus();
    // Four adds, two of them refused, leave two torrents: one from the file and one from the
    // magnet.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(wrapper.getTorrentStatus(torrent.nativeId));
    EXPECT_TRUE(wrapper.getTorrentStatus(kUnknownHash));
}

TEST_F(BridgeAdding, UnreadableSourcesFailWithTheLibrarysMessage)
{
    // Starting at -1 makes the 0 below meaningful: the count is written even when the add fails.
    int count = -1;
    EXPECT_FALSE(wrapper.addTorrentFromFile(
        (work / "missing.torrent").string(), savePath(), std::nullopt, std::nullopt, &count));
    EXPECT_EQ(count, 0);
    const auto notATorrent = sandbox.writeFile("garbage.torrent", "this is not bencoding").toStdString();
    EXPECT_FALSE(wrapper.addTorrentFromFile(notATorrent, savePath()));
    // One message for the missing file and one for the garbage. The magnet failure is logged with
    // a text of its own.
    EXPECT_EQ(log.count(BridgeLogLevel::Error, "Failed to add torrent from file error="), 2);
    EXPECT_FALSE(wrapper.addTorrentFromMagnet("magnet:?dn=no-hash", savePath(), std::nullopt, std::nullopt, &count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to add torrent from magnet error="));
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty());
}

TEST_F(BridgeAdding, DefaultTrackersGoToPublicTorrentsOnly)
{
    auto profile = LibtorrentSessionProfile::loopbackTesting();
    // Never announced to: the torrents stay paused.
    profile.defaultTrackerURLs = { "http://127.0.0.1:1/announce", "udp://127.0.0.1:2/announce",
        "udp://127.0.0.1:3/announce", "udp://127.0.0.1:4/announce" };
    // The fixture's wrapper was built from a profile without these trackers, so the test needs a
    // second one with a session of its own.
    LibtorrentWrapper withDefaults(profile);
    ASSERT_TRUE(withDefaults.startSession());

    const MadeTorrent publicTorrent = make("public");
    const MadeTorrent privateTorrent = vx::test::makeTorrent(
        work, { .name = "private.bin", .files = { { "private.bin", 30'000 } }, .singleFile = true, .isPrivate = true });
    // Receives the number of default trackers added by each call, which overwrites the result of
    // the call before.
    int count = -1;
    ASSERT_TRUE(withDefaults.addTorrentFromFile(
        publicTorrent.torrentFile.string(), savePath(), std::nullopt, std::nullopt, &count));
    EXPECT_EQ(count, 4);
    ASSERT_TRUE(withDefaults.addTorrentFromFile(
        privateTorrent.torrentFile.string(), savePath(), std::nullopt, std::nullopt, &count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(withDefaults.addTorrentFromMagnet("magnet:?xt=urn:btih:1111111111111111111111111111111111111111"
                                                  "&tr=udp%3A%2F%2F127.0.0.1%3A2%2Fannounce",
        savePath(), std::nullopt, std::nullopt, &count));
    EXPECT_EQ(count, 3);
    // Port 9 is not among the defaults. A magnet that brings a tracker of its own from outside the
    // list gets none of them, so the count is 0 and not 4.
    ASSERT_TRUE(withDefaults.addTorrentFromMagnet("magnet:?xt=urn:btih:2222222222222222222222222222222222222222"
                                                  "&tr=udp%3A%2F%2F127.0.0.1%3A9%2Fannounce",
        savePath(), std::nullopt, std::nullopt, &count));
    EXPECT_EQ(count, 0);
}

TEST_F(BridgeAdding, PrioritiesAreClampedAndIndexedByLibtorrentsFileIndex)
{
    const MadeTorrent torrent = make("priorities");
    const lt::file_storage& files = torrent.info->files();
    // Three real files make more than three entries only if pads are present. Without pads, file
    // index and list position would agree and the checks below would prove little.
    ASSERT_GT(files.num_files(), 3) << "the layout should hold pad files";

    // One entry per file of the metadata, pads included: deselect the last real
    // file, ask for out-of-range priorities on the others.
    std::vector<std::int64_t> priorities(static_cast<std::size_t>(files.num_files()), 9);
    // Each real file overwrites the value, so the last one wins: index 4 for c.txt, with a pad
    // behind it at 5.
    int lastReal = -1;
    for (const lt::file_index_t index : files.file_range()) {
        if (!files.pad_file_at(index))
            lastReal = static_cast<int>(index);
    }
    // libtorrent's priorities run from 0, do not download, to 7. The -2 has to end up as 0 and
    // deselect the file, while the 9 given to the others has to leave them selected.
    priorities[static_cast<std::size_t>(lastReal)] = -2;
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath(), priorities);
    ASSERT_TRUE(id);

    const auto status = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(status);
    ASSERT_EQ(status->files.size(), 3u) << "pad files are not reported";
    // The reported list skips pads, so a file's position is not its index: c.txt is third in the
    // list but has fileIndex 4. Path and size are therefore looked up in the metadata through
    // fileIndex.
    for (const TorrentPreviewFile& file : status->files) {
        EXPECT_FALSE(files.pad_file_at(lt::file_index_t(static_cast<int>(file.fileIndex))));
        EXPECT_EQ(file.path, files.file_path(lt::file_index_t(static_cast<int>(file.fileIndex))));
        EXPECT_EQ(file.size, files.file_size(lt::file_index_t(static_cast<int>(file.fileIndex))));
        EXPECT_EQ(file.isSelected, file.fileIndex != lastReal) << file.path;
        EXPECT_EQ(file.downloadedBytes, 0);
    }
}

TEST_F(BridgeAdding, FilePrioritiesAreReadBackForEveryFileIndexPadsIncluded)
{
    const MadeTorrent torrent = make("read-back");
    const lt::file_storage& files = torrent.info->files();
    // Three different values, 0 at the front, 7 at the back and 4 between, make a shifted or
    // shortened list show up in the comparison.
    std::vector<std::int64_t> priorities(static_cast<std::size_t>(files.num_files()), 4);
    priorities.front() = 0;
    priorities.back() = 7; // a pad file: hybrid torrents pad their last file too
    ASSERT_TRUE(files.pad_file_at(lt::file_index_t(files.num_files() - 1)));
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath(), priorities);
    ASSERT_TRUE(id);
    // Compared as a whole, so the result needs one entry for each file index, in the same order as
    // the list handed in.
    EXPECT_EQ(wrapper.filePrioritiesForTorrent(*id), priorities);

    EXPECT_TRUE(wrapper.filePrioritiesForTorrent(kUnknownHash).empty());
    // Without metadata nothing can be said about the files.
    const auto magnet = wrapper.addTorrentFromMagnet(
        "magnet:?xt=urn:btih:3333333333333333333333333333333333333333", savePath(), std::vector<std::int64_t> { 0 });
    ASSERT_TRUE(magnet);
    EXPECT_TRUE(wrapper.filePrioritiesForTorrent(*magnet).empty());
    // The session ends last because the identifier was valid until then: a query without a session
    // gives an empty list too.
    wrapper.stopSession();
    EXPECT_TRUE(wrapper.filePrioritiesForTorrent(*id).empty());
}

TEST_F(BridgeAdding, RenamesApplyByFileIndexAndEmptyEntriesKeepTheName)
{
    const MadeTorrent torrent = make("renames");
    const lt::file_storage& files = torrent.info->files();
    // One entry for each file index, pads included. They start out empty, which means no rename.
    std::vector<std::string> renames(static_cast<std::size_t>(files.num_files()));
    int secondReal = -1;
    int seen = 0;
    for (const lt::file_index_t index : files.file_range()) {
        // The counter moves on real files alone, since && skips the increment for a pad. It
        // reaches 2 at b/b.bin, whose index is 2 although it is the second real file.
        if (!files.pad_file_at(index) && ++seen == 2)
            secondReal = static_cast<int>(index);
    }
    // Paths are relative to the save folder and start with the torrent's own folder, so that
    // folder has to be part of the new name.
    renames[static_cast<std::size_t>(secondReal)] = "renames/moved/elsewhere.bin";
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath(), std::nullopt, renames);
    ASSERT_TRUE(id);

    const auto status = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(status);
    std::vector<std::string> paths;
    for (const auto& file : status->files)
        paths.push_back(file.path);
    EXPECT_EQ(paths, (std::vector<std::string> { "renames/a.bin", "renames/moved/elsewhere.bin", "renames/c.txt" }));

    // These are the save path joined with the renamed paths. Nothing has been downloaded, so the
    // files do not need to exist to be listed.
    const auto absolute = wrapper.downloadFilePathsForTorrent(*id);
    EXPECT_EQ(absolute,
        (std::vector<std::string> { savePath() + "/renames/a.bin", savePath() + "/renames/moved/elsewhere.bin",
            savePath() + "/renames/c.txt" }));
}

TEST_F(BridgeAdding, RenamesLeavingTheSaveFolderFailTheAdd)
{
    const MadeTorrent torrent = make("escape");
    // An absolute path, a leading parent step, a path that enters a folder and then climbs two
    // levels, ending one above the save folder, and a bare parent. The third shows that looking at
    // the first component is not enough.
    for (const char* target : { "/etc/cron.d/evil", "../outside.bin", "escape/../../outside.bin", ".." }) {
        // Without this, the message of an earlier round would satisfy the check for a later
        // target.
        log.clear();
        // The list is shorter than the torrent's file list and its bad entry is the third, hence
        // index=2 in the message.
        const std::vector<std::string> renames = { "", "", target };
        EXPECT_FALSE(wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath(), std::nullopt, renames))
            << target;
        EXPECT_TRUE(log.contains(BridgeLogLevel::Error,
            "Failed to add torrent from file error=file rename must be a relative path inside the save folder index=2"))
            << target;
    }
    // A magnet has no file list yet to match the rename against, but the bad path still fails the
    // add at once.
    EXPECT_FALSE(wrapper.addTorrentFromMagnet(std::string("magnet:?xt=urn:btih:") + kUnknownHash, savePath(),
        std::nullopt, std::vector<std::string> { "../x" }));
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty());
}

TEST_F(BridgeAdding, ResumeDataKeepsTheCallersIdentifierOnlyWhenItNamesTheTorrent)
{
    const MadeTorrent torrent = make("resume-ids");
    const auto resume = vx::test::resumeDataForCompletePayload(torrent, torrent.payloadRoot);
    ASSERT_FALSE(resume.empty());

    // Case does not matter for this argument, unlike in a lookup: the upper-case form names the
    // torrent and comes back in lower case. It also replaces the native identifier, so the status
    // found through the v1 hash below reports the full v2 hash.
    const auto id = wrapper.addTorrentWithResumeData(resume, std::nullopt, upper(torrent.v2FullHex));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, torrent.v2FullHex);
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Added torrent with resume data infoHash=" + torrent.v2FullHex));
    const auto status = wrapper.getTorrentStatus(torrent.v1Hex);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->infoHash, torrent.v2FullHex);
    EXPECT_TRUE(status->isPaused);

    // The same torrent cannot be in the session twice, so it has to go before the second add.
    ASSERT_TRUE(wrapper.removeTorrent(*id, false));
    // The identifier belongs to no torrent in the data, so it is dropped and the native one used.
    // The add itself still succeeds.
    const auto other = wrapper.addTorrentWithResumeData(resume, savePath(), kUnknownHash);
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, torrent.nativeId);
}

TEST_F(BridgeAdding, ABatchOfResumeDataAddsInOrderAndStopsBeforeDataOfAnotherTorrent)
{
    std::vector<MadeTorrent> torrents;
    std::vector<std::vector<char>> resume;
    for (const char* name : { "batch-a", "batch-c", "batch-d", "batch-e" }) {
        torrents.push_back(make(name));
        resume.push_back(vx::test::resumeDataForCompletePayload(torrents.back(), torrents.back().payloadRoot));
        ASSERT_FALSE(resume.back().empty());
    }
    // References into the vector stay valid because nothing is appended to it from here on.
    const MadeTorrent& a = torrents[0];
    const MadeTorrent& c = torrents[1];
    const MadeTorrent& e = torrents[3];
    EXPECT_TRUE(wrapper.addTorrentsWithResumeData({}).empty());

    // An identifier means the entry was added. No identifier with deferred false means it was
    // tried and refused; deferred true means the batch left it out.
    struct Expected {
        std::optional<std::string> identifier;
        bool deferred;
    };
    // The two refusals do not stop the batch, so entry 2 is still added after the damaged entry 1.
    // Entry 4 carries the data of batch-d under the identifier of batch-e and stops it. Entry 5
    // would match its identifier but comes after the stop, so it is deferred as well.
    const std::vector<LibtorrentWrapper::ResumeDataAddition> batch = {
        { resume[0], savePath(), upper(a.nativeId) },
        { { 'x', 'y', 'z' }, savePath(), e.nativeId }, // damaged: refused, the batch goes on
        { resume[1], std::nullopt, c.v2FullHex },
        { resume[0], savePath(), a.nativeId }, // already in the session
        { resume[2], savePath(), e.nativeId }, // the data of another torrent: the batch stops here
        { resume[3], savePath(), e.nativeId },
    };
    const std::vector<Expected> expected = {
        { a.nativeId, false },
        { std::nullopt, false },
        { c.v2FullHex, false },
        { std::nullopt, false },
        { std::nullopt, true },
        { std::nullopt, true },
    };
    const auto outcomes = wrapper.addTorrentsWithResumeData(batch);
    // There is one outcome for each entry, also behind the stop, so a caller can match the two
    // lists by index.
    ASSERT_EQ(outcomes.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(outcomes[index].identifier, expected[index].identifier);
        EXPECT_EQ(outcomes[index].deferred, expected[index].deferred);
    }
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to parse resume data error="));
    const auto statuses = wrapper.getAllTorrentStatus();
    // Only entries 0 and 2 reached the session; the duplicate in entry 3 added nothing.
    ASSERT_EQ(statuses.size(), 2u) << "a deferred entry was added";
    for (const TorrentStatus& status : statuses) {
        EXPECT_TRUE(status.infoHash == a.nativeId || status.infoHash == c.v2FullHex) << status.infoHash;
        EXPECT_TRUE(status.isPaused);
    }

    // Without a task identifier nothing says the data is the task's own.
    const auto unnamed = wrapper.addTorrentsWithResumeData({ { resume[3], savePath(), "" } });
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_TRUE(unnamed[0].deferred);
    EXPECT_FALSE(wrapper.getTorrentStatus(e.nativeId));
}

TEST_F(BridgeAdding, AControlBatchActsAsItsSingleCallsWould)
{
    std::vector<std::string> ids;
    std::vector<MadeTorrent> torrents;
    for (const char* name : { "run", "hold", "checked", "by-v1" }) {
        torrents.push_back(make(name));
        const auto id = wrapper.addTorrentWithResumeData(
            vx::test::resumeDataForCompletePayload(torrents.back(), torrents.back().payloadRoot), std::nullopt,
            torrents.back().nativeId);
        ASSERT_TRUE(id);
        ids.push_back(*id);
    }
    // Torrents are added paused, so this one has to run first; otherwise the pause in the batch
    // would have nothing to change.
    wrapper.resumeTorrent(ids[1]);
    // resumeUntilChecked depends on whether the check is still going on. Waiting for its end makes
    // the expected result the same on each run.
    ASSERT_TRUE(vx::test::pollUntil([&] {
        const auto status = wrapper.getTorrentStatus(ids[2]);
        return status && !status->isChecking;
    }));
    using Action = LibtorrentWrapper::ControlAction;
    wrapper.controlTorrents({
        { ids[0], Action::resume },
        { ids[1], Action::pause },
        { ids[2], Action::resumeUntilChecked }, // finished checking: stays paused
        { torrents[3].v1Hex, Action::resume }, // another form of the identifier
        { kUnknownHash, Action::pause },
    });
    struct Case {
        // Index into ids, in the order of the names above.
        std::size_t torrent;
        bool paused;
    };
    for (const Case& expected : std::vector<Case> { { 0, false }, { 1, true }, { 2, true }, { 3, false } }) {
        SCOPED_TRACE(ids[expected.torrent]);
        const auto status = wrapper.getTorrentStatus(ids[expected.torrent]);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->isPaused, expected.paused);
    }
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Paused torrent infoHash=" + ids[1]));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Left torrent paused; its check has ended infoHash=" + ids[2]));
    // The log shows the identifier as the caller passed it, here the v1 hash, and not the one the
    // torrent is registered under.
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Resumed torrent infoHash=" + torrents[3].v1Hex));
    // The unknown hash in the batch neither adds a torrent nor disturbs the others.
    EXPECT_EQ(wrapper.getAllTorrentStatus().size(), 4u);
}

TEST_F(BridgeAdding, BrokenResumeDataIsRefusedWithItsReason)
{
    EXPECT_FALSE(wrapper.addTorrentWithResumeData({ 'x', 'y', 'z' }, std::nullopt, ""));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to parse resume data error="));
    // Valid bencoding, a dictionary with the key foo and the integer 1, but not resume data. It
    // passes the parser and fails one step later, so its message says read where the one for the
    // three loose bytes says parse.
    const std::string notResume = "d3:fooi1ee";
    EXPECT_FALSE(wrapper.addTorrentWithResumeData({ notResume.begin(), notResume.end() }, std::nullopt, ""));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Error, "Failed to read resume data error="));
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty());
}

TEST_F(BridgeAdding, RemovalKeepsOrDeletesFilesAndDropsTheRegistration)
{
    const MadeTorrent torrent = make("removal");
    const fs::path saved = work / "saved";
    // The torrent is added over a copy of its payload, so deleting files later leaves the
    // generated original alone.
    fs::copy(torrent.payloadRoot, saved, fs::copy_options::recursive);
    const fs::path someFile = saved / "removal" / "a.bin";

    auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), saved.string());
    ASSERT_TRUE(id);
    EXPECT_TRUE(wrapper.removeTorrent(*id, false));
    EXPECT_TRUE(log.contains(BridgeLogLevel::Info, "Removed torrent infoHash=" + *id));
    EXPECT_FALSE(wrapper.getTorrentStatus(*id));
    EXPECT_TRUE(fs::exists(someFile));

    log.clear();
    // An identifier that is no longer registered counts as removed: the call returns true but logs
    // nothing, as the count of 0 shows.
    EXPECT_TRUE(wrapper.removeTorrent(*id, false)) << "a second removal is not a failure";
    EXPECT_EQ(log.count("Removed torrent"), 0);

    // This add succeeds only because the first removal dropped the torrent from the session;
    // otherwise it would be refused as a duplicate.
    id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), saved.string());
    ASSERT_TRUE(id);
    EXPECT_TRUE(wrapper.removeTorrent(torrent.v1Hex, true));
    // libtorrent deletes files in the background after the removal call has returned, so the test
    // has to wait for the file to go.
    EXPECT_TRUE(vx::test::pollUntil([&] { return !fs::exists(someFile); }));
}

TEST_F(BridgeAdding, AMagnetWithoutMetadataHasNoFilesYet)
{
    const std::string magnet = std::string("magnet:?xt=urn:btih:") + kUnknownHash + "&dn=named";
    const auto id = wrapper.addTorrentFromMagnet(magnet, savePath());
    ASSERT_TRUE(id);
    // The identifier comes from the link itself, so it is known before any metadata arrives. File
    // names and paths are not.
    EXPECT_EQ(*id, kUnknownHash);
    const auto status = wrapper.getTorrentStatus(*id);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->files.empty());
    EXPECT_TRUE(wrapper.downloadFilePathsForTorrent(*id).empty());
    EXPECT_TRUE(log.contains(BridgeLogLevel::Default,
        std::string("Download file paths unavailable because metadata is missing infoHash=") + kUnknownHash));
}

TEST_F(BridgeAdding, ControlsActOnFoundTorrentsAndClampPerTorrentLimits)
{
    const MadeTorrent torrent = make("control");
    const auto id = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath());
    ASSERT_TRUE(id);

    wrapper.resumeTorrent(*id);
    EXPECT_FALSE(wrapper.getTorrentStatus(*id)->isPaused);
    wrapper.pauseTorrent(*id);
    // Pausing a paused torrent is no error and is logged again, hence the count of 2 below.
    wrapper.pauseTorrent(*id);
    EXPECT_TRUE(wrapper.getTorrentStatus(*id)->isPaused);
    EXPECT_EQ(log.count(BridgeLogLevel::Info, "Paused torrent infoHash=" + *id), 2);

    // A negative limit becomes 0, which means unlimited, and the log shows the value after that
    // correction.
    EXPECT_TRUE(wrapper.setTorrentDownloadRateLimit(*id, -5));
    EXPECT_TRUE(log.contains(
        BridgeLogLevel::Info, "Updated torrent download rate limit infoHash=" + *id + " bytesPerSecond=0"));
    EXPECT_EQ(wrapper.getTorrentStatus(*id)->downloadRateLimit, 0);

    // 5'000'000'000 does not fit an int, whose maximum is 2'147'483'647. The log keeps the
    // requested number while the session gets the clamped one.
    EXPECT_TRUE(wrapper.setTorrentUploadRateLimit(*id, 5'000'000'000));
    EXPECT_TRUE(log.contains(
        BridgeLogLevel::Info, "Updated torrent upload rate limit infoHash=" + *id + " bytesPerSecond=5000000000"));
    // Applied as INT_MAX, which libtorrent itself treats (and reads back) as unlimited.
    EXPECT_EQ(wrapper.getTorrentStatus(*id)->uploadRateLimit, 0);
    // One below INT_MAX is the largest value that still counts as a limit, so it reads back
    // unchanged.
    EXPECT_TRUE(wrapper.setTorrentUploadRateLimit(*id, INT_MAX - 1));
    EXPECT_EQ(wrapper.getTorrentStatus(*id)->uploadRateLimit, INT_MAX - 1);

    // The poll of every torrent keeps the limits it read; a set replaces them.
    EXPECT_EQ(wrapper.getAllTorrentStatus().at(0).downloadRateLimit, 0);
    EXPECT_TRUE(wrapper.setTorrentDownloadRateLimit(*id, 250'000));
    EXPECT_EQ(wrapper.getAllTorrentStatus().at(0).downloadRateLimit, 250'000);
    EXPECT_TRUE(wrapper.setTorrentUploadRateLimit(*id, 0));
    // Clearing the upload limit must not touch the download limit set just before, so both are
    // read from the same poll.
    const TorrentStatus polled = wrapper.getAllTorrentStatus().at(0);
    EXPECT_EQ(polled.uploadRateLimit, 0);
    EXPECT_EQ(polled.downloadRateLimit, 250'000);

    log.clear();
    // With an unknown hash the setter reports failure through its result, the pause has no result
    // to give, and neither writes to the log.
    EXPECT_FALSE(wrapper.setTorrentDownloadRateLimit(kUnknownHash, 1000));
    wrapper.pauseTorrent(kUnknownHash);
    EXPECT_TRUE(log.lines().empty());
}

// Streaming piece priorities, connection retry with web seeds, and the peer
// endpoints the bridge remembers, checked against what libtorrent itself holds
// (read through the wrapper's test accessor on the session queue).

#include "EngineBridge/LibtorrentWrapper.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "WrapperTestAccess.h"
#include "support/TestSandbox.h"

#include <libtorrent/peer_info.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

using namespace vx;
using vx::test::MadeTorrent;
using vx::test::TorrentLayout;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Access = LibtorrentWrapperTestAccess;

// 16 KiB is also libtorrent's block size, so each piece is a single block and arrives or fails as
// a whole.
constexpr int kPiece = 16 * 1024;

// Piece of byte `offset` of file `file`, from the metadata's layout alone.
int pieceOf(const lt::torrent_info& info, int file, std::int64_t offset)
{
    // Files lie back to back in the torrent's byte space, so the file's start is added before
    // dividing. For a file that starts at 33,768 (two pieces and 1000 bytes), offset 0 gives piece
    // 2 and offset 16,384 gives 50,152 / 16,384, piece 3. The offset is not checked against the
    // file's size.
    return static_cast<int>((info.files().file_offset(lt::file_index_t { file }) + offset) / info.piece_length());
}

int fileIndexNamed(const lt::torrent_info& info, const std::string& leaf)
{
    const lt::file_storage& files = info.files();
    for (const lt::file_index_t index : files.file_range()) {
        // Only the last path component is compared, so the caller need not know the torrent's root
        // folder. Pad files are passed over, as they hold no payload.
        if (!files.pad_file_at(index) && fs::path(files.file_path(index)).filename() == leaf)
            return static_cast<int>(index);
    }
    // ADD_FAILURE marks the test as failed but does not stop it; the caller goes on with -1.
    ADD_FAILURE() << "no file " << leaf;
    return -1;
}

std::int64_t fileSize(const lt::torrent_info& info, int file)
{
    return info.files().file_size(lt::file_index_t { file });
}

// Adds "url-list" to a .torrent file; outside the info dictionary, so the
// info-hash stays the same.
void addWebSeedsToTorrentFile(const fs::path& torrentFile, const std::vector<std::string>& urls)
{
    // Works on the bencoded bytes directly. The outer dictionary's closing "e" is taken off, the
    // key "url-list" and a list of length-prefixed strings are appended, and two "e" close the
    // list and the dictionary again. A URL of 27 characters is written as "27:" followed by the
    // URL. Bencoded dictionaries keep their keys sorted, so appending at the end suits a file with
    // no top-level key that sorts after "url-list".
    std::string bytes;
    {
        // The inner block closes the input stream before the same path is truncated for writing.
        std::ifstream in(torrentFile, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A failed ASSERT returns from this helper only, not from the test that called it; the file is
    // then left as it was.
    ASSERT_EQ(bytes.back(), 'e');
    bytes.pop_back();
    bytes += "8:url-listl";
    for (const auto& url : urls)
        bytes += std::to_string(url.size()) + ":" + url;
    bytes += "ee";
    std::ofstream(torrentFile, std::ios::binary | std::ios::trunc) << bytes;
}

// A TCP socket on 127.0.0.1 that listens and never answers: enough for
// libtorrent to hold a connected web seed.
class SilentListener {
public:
    // The address is zeroed, so the port asked for is 0 and the kernel picks a free one;
    // getsockname then writes the chosen port back into the same struct. The conditions run left
    // to right and stop at the first failure. Nothing ever calls accept: the kernel completes
    // connections into the listen backlog by itself, which is enough for a client to see itself
    // connected.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "listener";
        // The port is stored in network byte order and has to be converted before it goes into a
        // URL.
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The object owns the descriptor and closes it on destruction, so a copy would close it a
    // second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

// Base of the streaming fixtures: a started session on the loopback profile, with torrents made in
// and downloaded to a sandbox folder. The helpers go straight through the wrapper's public calls;
// the tests compare its answers with libtorrent's state, read through Access.
class BridgeStreaming : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }

    MadeTorrent make(vx::test::TorrentSpec spec) { return vx::test::makeTorrent(work, spec); }

    // Priorities and renames are indexed by file, pad files included. An empty string in renames
    // leaves that file's name alone. If adding fails, the test is marked as failed but carries on
    // with an empty id.
    std::string add(const MadeTorrent& torrent, const fs::path& savePath,
        const std::optional<std::vector<std::int64_t>>& priorities = std::nullopt,
        const std::optional<std::vector<std::string>>& renames = std::nullopt)
    {
        const auto id
            = wrapper.addTorrentFromFile(torrent.torrentFile.string(), savePath.string(), priorities, renames);
        EXPECT_TRUE(id);
        return id.value_or("");
    }

    // Declaration order matters: work is computed from sandbox, so it must come after it, and
    // wrapper comes last so that it is destroyed first, while the log capture and the sandbox
    // still exist.
    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    vx::test::CapturedBridgeLog log;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

// --- streaming priorities and deadlines -------------------------------------------

// Four files that share pieces at every boundary (v1, no pad files): their
// sizes leave remainders of 1000, 2000, 4000 and 8000 bytes, and no sum of
// those is a whole piece, in whatever order the files were laid out. Files
// are named by their place in the layout; the last one is not selected.
class BridgeStreamingPriorities : public BridgeStreaming {
protected:
    // The remainders add up to 15,000 bytes, less than one piece, so the torrent has 18 pieces and
    // each file boundary falls inside a piece. The two layout assertions check this for b, on
    // which the expectations in the tests below rest.
    void SetUp() override
    {
        BridgeStreaming::SetUp();
        torrent = make({ .name = "boundaries",
            .files = { { "w.bin", 2 * kPiece + 1000 }, { "x.bin", 10 * kPiece + 2000 }, { "y.bin", 3 * kPiece + 4000 },
                { "z.bin", 2 * kPiece + 8000 } },
            .layout = TorrentLayout::v1,
            .pieceSize = kPiece });
        const lt::torrent_info& info = *torrent.info;
        ASSERT_EQ(info.num_files(), 4) << "no pad files in a v1 torrent";
        ASSERT_NE(info.files().file_offset(lt::file_index_t { b }) % kPiece, 0) << "b starts inside a piece of a";
        ASSERT_EQ(pieceOf(info, b, fileSize(info, b) - 1), pieceOf(info, c, 0)) << "b ends inside a piece of c";

        // The last file is left out with 0, the others are at 4. The piece that c shares with d
        // stays at 4, because a piece takes the highest priority among its files. In the listed
        // order d starts in piece 15, so pieces 0 to 15 are at 4 and pieces 16 and 17 at 0.
        id = add(torrent, work / "dl", std::vector<std::int64_t> { 4, 4, 4, 0 });
        baseline = Access::piecePriorities(wrapper, id);
        ASSERT_EQ(static_cast<int>(baseline.size()), info.num_pieces());
        // Only the pieces wholly inside d are left out.
        for (int piece = 0; piece < info.num_pieces(); ++piece)
            ASSERT_EQ(baseline[static_cast<std::size_t>(piece)], piece > pieceOf(info, d, 0) ? 0 : 4) << piece;
    }

    // What the rule gives on top of `from`: 7 for the first piece, 6 after it.
    std::vector<int> expectedAfter(std::vector<int> from, int first, int last) const
    {
        // Overwrites whatever the pieces had, without taking a maximum. For first 3 and last 5 the
        // result is 7, 6, 6 on pieces 3, 4 and 5. The vector is a copy, so calls can be nested to
        // stack several ranges on one baseline.
        for (int piece = first; piece <= last; ++piece)
            from[static_cast<std::size_t>(piece)] = piece == first ? 7 : 6;
        return from;
    }

    // Pieces that held a deadline, seen as the ones libtorrent lowers to 1 when
    // the deadlines are dropped. Leaves the torrent's deadlines cleared.
    std::vector<int> piecesWithDeadlines()
    {
        // The priorities must be read before the drop, as the drop changes them. A piece already
        // at 1 could not be told apart and is not reported; in this fixture's torrent the files
        // are at 4 and 0 and streamed pieces at 7 or 6, so none is lost that way.
        const auto before = Access::piecePriorities(wrapper, id);
        Access::dropPieceDeadlines(wrapper, id);
        const auto after = Access::piecePriorities(wrapper, id);
        std::vector<int> pieces;
        for (std::size_t piece = 0; piece < after.size(); ++piece) {
            if (after[piece] == 1 && before[piece] != 1)
                pieces.push_back(static_cast<int>(piece));
        }
        return pieces;
    }

    // Both ends are included, as in expectedAfter, so one pair of piece numbers serves for
    // priorities and deadlines alike.
    static std::vector<int> span(int first, int last)
    {
        std::vector<int> pieces;
        for (int piece = first; piece <= last; ++piece)
            pieces.push_back(piece);
        return pieces;
    }

    MadeTorrent torrent;
    // Positions in the torrent's layout, usable as libtorrent file indices. They say nothing about
    // which name landed where.
    const int a = 0, b = 1, c = 2, d = 3;
    std::string id;
    std::vector<int> baseline;
};

// Each case is one range with the first and last piece it should touch. The loop starts each case
// from the baseline, which the clear at its end restores and checks.
TEST_F(BridgeStreamingPriorities, RangesGetTheTopPieceThenHighPiecesWithDeadlines)
{
    const lt::torrent_info& info = *torrent.info;
    const std::int64_t sizeA = fileSize(info, a);
    const std::int64_t sizeB = fileSize(info, b);
    struct Case {
        const char* what;
        int file;
        std::int64_t offset;
        std::int64_t length;
        int first;
        int last;
    };
    // The ranges are file offsets while pieces are cut in torrent offsets, so alignment in the
    // file means nothing. In the listed order b starts at two pieces and 1000 bytes. The whole of
    // b then covers pieces 2 to 12, and the range of two pieces' length from offset 4 * kPiece + 7
    // covers three: 6, 7 and 8. The last byte of a lies in piece 2, where b begins.
    const Case cases[] = {
        { "whole file, from the piece shared with a to the one shared with c", b, 0, sizeB, pieceOf(info, b, 0),
            pieceOf(info, b, sizeB - 1) },
        { "length past the end is cut at the file's end", b, 3 * kPiece, std::int64_t { 1 } << 40,
            pieceOf(info, b, 3 * kPiece), pieceOf(info, b, sizeB - 1) },
        { "inside one piece", b, 2 * kPiece + 10, 100, pieceOf(info, b, 2 * kPiece + 10),
            pieceOf(info, b, 2 * kPiece + 10) },
        { "across three pieces", b, 4 * kPiece + 7, 2 * kPiece, pieceOf(info, b, 4 * kPiece + 7),
            pieceOf(info, b, 6 * kPiece + 6) },
        { "last byte of a lies in b's first piece", a, sizeA - 1, 1, pieceOf(info, b, 0), pieceOf(info, b, 0) },
        { "last byte of b", b, sizeB - 1, 1, pieceOf(info, c, 0), pieceOf(info, c, 0) },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, test.file, test.offset, test.length));
        // The order is fixed: piecesWithDeadlines lowers the pieces to 1, so the priorities have
        // to be compared before it runs.
        EXPECT_EQ(Access::piecePriorities(wrapper, id), expectedAfter(baseline, test.first, test.last));
        EXPECT_EQ(piecesWithDeadlines(), span(test.first, test.last));

        // At this point the streamed pieces stand at 1 with no deadlines, so the clear has to work
        // the baseline out from the files, not just undo a 7 or a 6.
        wrapper.clearStreamingPrioritiesForTorrent(id);
        EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
    }
}

TEST_F(BridgeStreamingPriorities, ClearingGivesEachPieceTheHighestPriorityOfItsFiles)
{
    // The same layout with its files at 1, 7, 4 and 0: a reset to a flat 4
    // would raise a's pieces and lower the streamed ones of b.
    const MadeTorrent mixed = make({ .name = "mixed",
        .files = { { "w.bin", 2 * kPiece + 1000 }, { "x.bin", 10 * kPiece + 2000 }, { "y.bin", 3 * kPiece + 4000 },
            { "z.bin", 2 * kPiece + 8000 } },
        .layout = TorrentLayout::v1,
        .pieceSize = kPiece });
    const lt::torrent_info& info = *mixed.info;
    const std::string mixedId = add(mixed, work / "mixed", std::vector<std::int64_t> { 1, 7, 4, 0 });
    const auto fromFiles = Access::piecePriorities(wrapper, mixedId);
    // Piece 0 lies wholly in a and shows a's own priority. The two boundary pieces checked next
    // show the maximum from either side: 7 over 1 where a meets b, 7 over 4 where b meets c.
    ASSERT_EQ(fromFiles[0], 1);
    ASSERT_EQ(fromFiles[static_cast<std::size_t>(pieceOf(info, b, 0))], 7) << "a piece takes its higher file's";
    ASSERT_EQ(fromFiles[static_cast<std::size_t>(pieceOf(info, c, 0))], 7);

    // Streams everything but d, which is at 0 and would be refused. This touches each piece that
    // holds wanted data, including the shared ones.
    for (const int file : { a, b, c }) {
        ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(mixedId, file, 0, fileSize(info, file)));
    }
    // Without this the comparison after the clear could pass although streaming had changed
    // nothing.
    ASSERT_NE(Access::piecePriorities(wrapper, mixedId), fromFiles);
    wrapper.clearStreamingPrioritiesForTorrent(mixedId);
    EXPECT_EQ(Access::piecePriorities(wrapper, mixedId), fromFiles);
}

TEST_F(BridgeStreamingPriorities, MovingPositionsAccumulateUntilCleared)
{
    const lt::torrent_info& info = *torrent.info;
    // Two separate windows in b. In the listed order the first covers pieces 2 to 4 and the second
    // pieces 8 to 10; neither call lowers what the other raised.
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, b, 0, 2 * kPiece));
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, b, 6 * kPiece, 2 * kPiece));
    const int first1 = pieceOf(info, b, 0), last1 = pieceOf(info, b, 2 * kPiece - 1);
    const int first2 = pieceOf(info, b, 6 * kPiece), last2 = pieceOf(info, b, 8 * kPiece - 1);
    // The windows must not overlap, or the expected priorities would depend on which was applied
    // last.
    ASSERT_LT(last1, first2);
    EXPECT_EQ(
        Access::piecePriorities(wrapper, id), expectedAfter(expectedAfter(baseline, first1, last1), first2, last2));

    // Seeking back into the earlier window makes its piece the top one again.
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, b, kPiece + 1, 1));
    auto expected = expectedAfter(expectedAfter(baseline, first1, last1), first2, last2);
    // Only this piece changes. In the listed order offset kPiece + 1 lies in piece 3, which goes
    // from 6 to 7 while piece 2 keeps its 7, so the first window reads 7, 7, 6.
    expected[static_cast<std::size_t>(pieceOf(info, b, kPiece + 1))] = 7;
    EXPECT_EQ(Access::piecePriorities(wrapper, id), expected);

    // Clearing takes the deadlines away as well: none is left to drop.
    wrapper.clearStreamingPrioritiesForTorrent(id);
    EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
    // The helper drops any deadlines itself, so the priorities are compared once more afterwards:
    // had one been left, a piece would now be at 1.
    EXPECT_TRUE(piecesWithDeadlines().empty());
    EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
}

// libtorrent would pick a torrent's first few pieces at random, priorities
// or not; while any file streams it picks by priority from the first piece.
TEST_F(BridgeStreamingPriorities, WhileAnyFileStreamsPiecesArePickedByPriorityFromTheFirstOn)
{
    // The threshold is a session setting, shared by all torrents, so it may return to its usual
    // value only when the last streaming torrent has stopped.
    const int usual = Access::initialPickerThreshold(wrapper);
    // The usual value has to differ from 0, or the checks for 0 below would prove nothing.
    ASSERT_GT(usual, 0);
    const MadeTorrent second = make({ .name = "second.bin",
        .files = { { "second.bin", 4 * kPiece } },
        .singleFile = true,
        .layout = TorrentLayout::v1,
        .pieceSize = kPiece });
    const std::string secondId = add(second, work / "second");

    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, b, 0, kPiece));
    EXPECT_EQ(Access::initialPickerThreshold(wrapper), 0);
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(secondId, 0, 0, kPiece));
    // Ends the first torrent's streaming while the second still has a range. The second is then
    // removed without being cleared, so removal alone has to end its streaming.
    wrapper.clearStreamingPrioritiesForTorrent(id);
    EXPECT_EQ(Access::initialPickerThreshold(wrapper), 0) << "the second torrent still streams";
    ASSERT_TRUE(wrapper.removeTorrent(secondId, false));
    EXPECT_EQ(Access::initialPickerThreshold(wrapper), usual) << "a removed torrent streams no more";

    // Runs one more round with a single torrent, to show that the removal left nothing behind that
    // would keep the threshold at 0.
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, b, 0, kPiece));
    wrapper.clearStreamingPrioritiesForTorrent(id);
    EXPECT_EQ(Access::initialPickerThreshold(wrapper), usual);
    EXPECT_FALSE(wrapper.prioritizeStreamingRangeForTorrent(id, d, 0, kPiece)) << "d is not wanted";
    EXPECT_EQ(Access::initialPickerThreshold(wrapper), usual) << "a refused range streams nothing";
}

TEST_F(BridgeStreamingPriorities, LongRangesGiveEveryPieceADeadline)
{
    // 200 pieces: deadlines reach their 60 s cap at the 121st; libtorrent shows
    // which pieces have one, not its value.
    const MadeTorrent big = make({ .name = "long.bin",
        .files = { { "long.bin", 200 * kPiece } },
        .singleFile = true,
        .layout = TorrentLayout::v1,
        .pieceSize = kPiece });
    const std::string bigId = add(big, work / "long");
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(bigId, 0, 0, 200 * kPiece));
    const auto priorities = Access::piecePriorities(wrapper, bigId);
    ASSERT_EQ(priorities.size(), 200u);
    EXPECT_EQ(priorities.front(), 7);
    // One piece at 7 and 199 at 6 make up all 200, so no piece is at 1 before the drop. Each 1
    // counted after it therefore comes from a deadline that was dropped.
    EXPECT_EQ(std::count(priorities.begin(), priorities.end(), 6), 199);
    Access::dropPieceDeadlines(wrapper, bigId);
    const auto dropped = Access::piecePriorities(wrapper, bigId);
    EXPECT_EQ(std::count(dropped.begin(), dropped.end(), 1), 200);
}

// The streaming call and the byte query must agree on what a valid range is: a wanted file's
// index, an offset from 0 to the size minus 1, and a positive length. A length that runs past the
// end is not refused but cut, as the ranges test shows.
TEST_F(BridgeStreamingPriorities, UnselectedFilesAndBadArgumentsAreRefused)
{
    const lt::torrent_info& info = *torrent.info;
    const std::int64_t sizeB = fileSize(info, b);
    struct Case {
        const char* what;
        std::string torrent;
        std::int64_t file;
        std::int64_t offset;
        std::int64_t length;
    };
    // The index (1 << 32) + b becomes b when cut to 32 bits, so it is refused only if the range
    // check is made on the full 64-bit value.
    const Case cases[] = {
        { "unselected file", id, d, 0, 10 },
        { "negative file index", id, -1, 0, 10 },
        { "file index past the last file", id, 4, 0, 10 },
        { "file index beyond int", id, (std::int64_t { 1 } << 32) + b, 0, 10 },
        { "negative offset", id, b, -1, 10 },
        { "offset at the end", id, b, sizeB, 10 },
        { "offset past the end", id, b, sizeB + 1, 10 },
        { "zero length", id, b, 0, 0 },
        { "negative length", id, b, 0, -5 },
        { "unknown torrent", "0000000000000000000000000000000000000000", b, 0, 10 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_FALSE(wrapper.prioritizeStreamingRangeForTorrent(test.torrent, test.file, test.offset, test.length));
        EXPECT_EQ(
            wrapper.contiguousStreamingBytesAvailableForTorrent(test.torrent, test.file, test.offset, test.length), 0);
    }
    // Checked once after all the cases: a refused call must leave neither a raised priority nor a
    // deadline behind.
    EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline) << "nothing changed";
    EXPECT_TRUE(piecesWithDeadlines().empty());
    EXPECT_FALSE(wrapper.streamFileDescriptorForTorrent(id, info.files().file_path(lt::file_index_t { d })))
        << "unselected";
    // The counterpart to the refusal above: c is selected, so the same call has to give a
    // descriptor.
    EXPECT_TRUE(wrapper.streamFileDescriptorForTorrent(id, info.files().file_path(lt::file_index_t { c })));

    // The piece c shares with the unselected d is raised; clearing puts it back
    // to the default and leaves d's own pieces out.
    ASSERT_TRUE(wrapper.prioritizeStreamingRangeForTorrent(id, c, 0, fileSize(info, c)));
    // In the listed order c covers pieces 12 to 15, and piece 15 also holds the start of d. It
    // goes up to 6 with the rest, while pieces 16 and 17, wholly in d, stay at 0.
    EXPECT_EQ(Access::piecePriorities(wrapper, id),
        expectedAfter(baseline, pieceOf(info, c, 0), pieceOf(info, c, fileSize(info, c) - 1)));
    wrapper.clearStreamingPrioritiesForTorrent(id);
    EXPECT_EQ(Access::piecePriorities(wrapper, id), baseline);
}

// The seeder the streaming suites and benchmarks cap: libtorrent hands out a
// capped session's quota only on its tick, so at the default tick each write
// of a new peer's handshake waited up to half a second.
TEST(LoopbackSeederCap, ACappedSeederTicksOftenUntilTheCapIsLifted)
{
    test::LoopbackSeeder seeder;
    const int usualTick = seeder.session().get_settings().get_int(lt::settings_pack::tick_interval);
    // The capped tick has to be shorter than the usual one, or the change checked below could not
    // be seen.
    ASSERT_GT(usualTick, test::LoopbackSeeder::kCappedTickMilliseconds);
    // Reads the live session on each call: the global upload limit, the limit of the local peer
    // class and the tick interval, in that order.
    const auto limits = [&] {
        const lt::settings_pack settings = seeder.session().get_settings();
        return std::vector<int> { settings.get_int(lt::settings_pack::upload_rate_limit),
            seeder.session().get_peer_class(lt::session::local_peer_class_id).upload_limit,
            settings.get_int(lt::settings_pack::tick_interval) };
    };

    seeder.setUploadRateLimit(800'000);
    EXPECT_EQ(limits(), (std::vector<int> { 800'000, 800'000, test::LoopbackSeeder::kCappedTickMilliseconds }))
        << "the cap holds for the global and the local class, and quota comes every tick";
    // In libtorrent a limit of 0 means unlimited. Lifting the cap must also bring back the tick
    // the session had before, compared here with the value read at the start.
    seeder.setUploadRateLimit(0);
    EXPECT_EQ(limits(), (std::vector<int> { 0, 0, usualTick }));
}

TEST_F(BridgeStreaming, DescriptorsFollowRenamesAndSkipPadFiles)
{
    // A hybrid torrent pads every file to a piece boundary.
    const MadeTorrent torrent = make({ .name = "movie",
        .files = { { "one.bin", kPiece + kPiece / 2 }, { "two.bin", kPiece + 10 } },
        .layout = TorrentLayout::hybrid,
        .pieceSize = kPiece });
    const lt::file_storage& files = torrent.info->files();
    // The pad file's index is found by its flag, as its place and name are libtorrent's choice.
    // With one.bin at one and a half pieces, 8,192 bytes of padding are needed before two.bin can
    // start on a boundary.
    int pad = -1;
    for (const lt::file_index_t index : files.file_range()) {
        if (files.pad_file_at(index))
            pad = static_cast<int>(index);
    }
    ASSERT_GE(pad, 0);
    const int one = fileIndexNamed(*torrent.info, "one.bin");
    const int two = fileIndexNamed(*torrent.info, "two.bin");
    // One entry for each file in the layout, pads included, so the indices match libtorrent's.
    // Only two.bin's entry is filled in; one.bin is looked up under its old name further down.
    std::vector<std::string> renames(static_cast<std::size_t>(files.num_files()));
    renames[static_cast<std::size_t>(two)] = "movie/renamed/second.bin";
    const std::string id = add(torrent, work / "dl", std::nullopt, renames);

    const auto renamed = wrapper.streamFileDescriptorForTorrent(id, "movie/renamed/second.bin");
    ASSERT_TRUE(renamed);
    // The whole descriptor is compared: the file index, the path inside the torrent after the
    // rename, the path on disk under the save folder, and the size of 16,394 bytes.
    EXPECT_EQ(*renamed,
        (bridge::TorrentStreamFileDescriptor { two, "movie/renamed/second.bin",
            (work / "dl" / "movie" / "renamed" / "second.bin").string(), kPiece + 10 }));
    EXPECT_FALSE(wrapper.streamFileDescriptorForTorrent(id, "movie/two.bin")) << "the old name is gone";
    const auto first = wrapper.streamFileDescriptorForTorrent(id, "movie/one.bin");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileIndex, one);
    EXPECT_FALSE(wrapper.streamFileDescriptorForTorrent(id, files.file_path(lt::file_index_t { pad })));
    EXPECT_FALSE(wrapper.streamFileDescriptorForTorrent(id, ""));
    EXPECT_FALSE(wrapper.streamFileDescriptorForTorrent(id, "movie/ONE.bin")) << "byte for byte";

    // A pad file has a valid index and a length, so an index check alone would let it through.
    // Each streaming call has to turn it away, and the refused one must not touch the priorities.
    const auto before = Access::piecePriorities(wrapper, id);
    EXPECT_FALSE(wrapper.prioritizeStreamingRangeForTorrent(id, pad, 0, 1));
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, pad, 0, 1), 0);
    EXPECT_TRUE(wrapper.downloadedStreamingRangesForTorrent(id, pad).empty());
    EXPECT_EQ(Access::piecePriorities(wrapper, id), before);
}

TEST_F(BridgeStreaming, VerifiedBytesStopAtMissingPiecesAcrossFileBoundaries)
{
    const MadeTorrent torrent = make({ .name = "partial",
        .files = { { "p.bin", 10 * kPiece + 1000 }, { "q.bin", 10 * kPiece + 2000 }, { "r.bin", 10 * kPiece + 4000 } },
        .layout = TorrentLayout::v1,
        .pieceSize = kPiece });
    // The expected byte counts below come from this layout, not from the file names, so they hold
    // in whatever order the files were placed.
    const lt::torrent_info& info = *torrent.info;
    const lt::file_storage& files = info.files();
    const int a = 0, b = 1, c = 2; // in layout order (not name order), each boundary inside a piece
    const std::int64_t sizeB = fileSize(info, b);
    const std::int64_t offsetB = files.file_offset(lt::file_index_t { b });

    // A local copy without c (so the piece b shares with c fails) and with one
    // damaged byte in the middle of b.
    const fs::path save = work / "dl";
    fs::create_directories(save);
    fs::copy(torrent.payloadRoot, save, fs::copy_options::recursive);
    // file_path with a save path gives the location on disk, root folder included.
    fs::remove(files.file_path(lt::file_index_t { c }, save.string()));
    const std::int64_t damaged = 5 * kPiece;
    {
        std::fstream file(
            files.file_path(lt::file_index_t { b }, save.string()), std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(damaged);
        const char byte = static_cast<char>(file.get());
        // A stream needs a seek between reading and writing, and the read has moved the position
        // on by one, so the write goes back to the same byte.
        file.seekp(damaged);
        // XOR with a nonzero constant changes the byte whatever it was, so the piece is sure to
        // fail its hash.
        file.put(static_cast<char>(byte ^ 0x5a));
    }
    const std::string id = add(torrent, save);
    wrapper.resumeTorrent(id);
    // Not checking is also true before the check has begun, so the wait asks in addition for a
    // verified byte of a, which only a finished piece can give.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            const auto status = wrapper.getTorrentStatus(id);
            return status && !status->isChecking
                && wrapper.contiguousStreamingBytesAvailableForTorrent(id, a, 0, 1) > 0;
        },
        30s));
    wrapper.pauseTorrent(id);

    // File offsets where the damaged piece and the piece shared with c begin and end.
    const int hole = pieceOf(info, b, damaged);
    // Converts from torrent offsets to offsets in b. In the listed order b starts at ten pieces
    // and 1000 bytes and the damaged byte is in piece 15, so the hole runs from 80,920 to 97,304.
    // The piece shared with c starts at 162,840, which leaves the last 3,000 of b's 165,840 bytes
    // unverified. One bad byte thus costs a whole piece.
    const std::int64_t holeStart = hole * std::int64_t { kPiece } - offsetB;
    const std::int64_t holeEnd = holeStart + kPiece;
    const std::int64_t sharedStart = pieceOf(info, c, 0) * std::int64_t { kPiece } - offsetB;

    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, a, 0, fileSize(info, a)), fileSize(info, a))
        << "a's last piece, shared with b, is whole";
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, b, 0, sizeB), holeStart);
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, b, 10, 100), 100);
    // Starts one byte before the hole, so of the ten bytes asked for only one can be given.
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, b, holeStart - 1, 10), 1);
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, b, damaged, 10), 0);
    // The length runs past the end of b, but the answer ends earlier, at the shared piece: 162,840
    // - 97,304 is 65,536 bytes, four pieces.
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, b, holeEnd, sizeB), sharedStart - holeEnd);
    EXPECT_EQ(wrapper.contiguousStreamingBytesAvailableForTorrent(id, c, 0, fileSize(info, c)), 0)
        << "its first piece is missing";

    // Ranges are half-open: the end is the first byte that is not there. The first end therefore
    // equals the contiguous count from offset 0 above, and the second range stops short of the end
    // of b.
    const std::vector<bridge::TorrentStreamByteRange> expected = { { 0, holeStart }, { holeEnd, sharedStart } };
    EXPECT_EQ(wrapper.downloadedStreamingRangesForTorrent(id, b), expected);
    EXPECT_EQ(wrapper.downloadedStreamingRangesForTorrent(id, a),
        (std::vector<bridge::TorrentStreamByteRange> { { 0, fileSize(info, a) } }));
    EXPECT_TRUE(wrapper.downloadedStreamingRangesForTorrent(id, c).empty());
}

TEST_F(BridgeStreaming, AFinishedTorrentReportsNoBytesOfAFileItLeftOut)
{
    // Finished is not complete: the left-out file was never fetched, so none of
    // its bytes may be served as downloaded.
    const MadeTorrent torrent = make({ .name = "selected",
        .files = { { "kept.bin", 4 * kPiece }, { "skipped.bin", 4 * kPiece } },
        .layout = TorrentLayout::v1,
        .pieceSize = kPiece });
    const int kept = fileIndexNamed(*torrent.info, "kept.bin");
    const int skipped = fileIndexNamed(*torrent.info, "skipped.bin");
    const fs::path save = work / "dl";
    fs::create_directories(save / "selected");
    // Only the kept file is copied, so the check finds the selected data whole and the torrent
    // finishes without a peer.
    fs::copy(torrent.payloadRoot / "selected" / "kept.bin", save / "selected" / "kept.bin");
    // Parentheses, not braces: two entries of value 4, of which the skipped file's is then set to
    // 0.
    std::vector<std::int64_t> priorities(2, 4);
    priorities[static_cast<std::size_t>(skipped)] = 0;
    const std::string id = add(torrent, save, priorities);
    wrapper.resumeTorrent(id);
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            const auto status = wrapper.getTorrentStatus(id);
            return status && status->isFinished && !status->isChecking;
        },
        30s));

    EXPECT_EQ(wrapper.downloadedStreamingRangesForTorrent(id, kept),
        (std::vector<bridge::TorrentStreamByteRange> { { 0, 4 * kPiece } }));
    EXPECT_TRUE(wrapper.downloadedStreamingRangesForTorrent(id, skipped).empty());
    wrapper.pauseTorrent(id);
}

// --- connection retry and web seeds -----------------------------------------------

class BridgeWebSeeds : public BridgeStreaming {
protected:
    // The web seeds are written into the .torrent before it is added, so the wrapper reads them
    // from the file like any other metadata. The name serves as file name and as part of the save
    // folder, so it has to be unique within a test.
    std::string addWithWebSeeds(const std::string& name, const std::vector<std::string>& urls)
    {
        const MadeTorrent torrent
            = make({ .name = name, .files = { { name, 3 * kPiece } }, .singleFile = true, .pieceSize = kPiece });
        addWebSeedsToTorrentFile(torrent.torrentFile, urls);
        return add(torrent, work / ("dl-" + name));
    }
};

TEST_F(BridgeWebSeeds, RetryRemovesWebSeedsAndRestoresThemLater)
{
    const std::vector<std::string> urls = { "http://127.0.0.1:9/one/seed.bin", "http://127.0.0.1:9/two/seed.bin" };
    const std::string id = addWithWebSeeds("seed.bin", urls);
    const std::set<std::string> all(urls.begin(), urls.end());
    // libtorrent's seeds come back as an unordered collection and are compared as a set; the
    // bridge's own list is compared as a vector, so its order counts too.
    ASSERT_EQ(Access::urlSeeds(wrapper, id), all);
    ASSERT_EQ(Access::knownWebSeeds(wrapper, id), urls);

    // A retry takes the seeds away at once and puts them back later as delayed work, so the state
    // between the two steps is checked first.
    const auto snapshot = Access::retryAndReadWebSeeds(wrapper, id, false);
    EXPECT_TRUE(snapshot.retried);
    EXPECT_TRUE(snapshot.urlSeedsAfterRetry.empty()) << "taken away until the restore";
    EXPECT_EQ(log.count(BridgeLogLevel::Info,
                  "Retried torrent connection infoHash=" + id + " webSeedCount=2 revivedWebSeedCount=2"),
        1);

    // The restore has no return value to wait on; its log line is the sign that it has run, and
    // only then are the seeds compared.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return log.count(BridgeLogLevel::Info, "Restored web seeds infoHash=" + id + " count=2") == 1; }, 30s));
    EXPECT_EQ(Access::urlSeeds(wrapper, id), all);
    EXPECT_EQ(Access::knownWebSeeds(wrapper, id), urls);

    // The public call gives the same answer and the same counts.
    log.clear();
    EXPECT_TRUE(wrapper.retryConnectionForTorrent(id));
    EXPECT_EQ(log.count("Retried torrent connection infoHash=" + id + " webSeedCount=2 revivedWebSeedCount=2"), 1);
    ASSERT_TRUE(vx::test::waitUntil([&] { return log.count("Restored web seeds infoHash=" + id) == 1; }, 30s));
    EXPECT_EQ(Access::urlSeeds(wrapper, id), all);
}

TEST_F(BridgeWebSeeds, RetryCountsRememberedSeedsTheTorrentLost)
{
    const std::vector<std::string> urls = { "http://127.0.0.1:9/a/lost.bin", "http://127.0.0.1:9/b/lost.bin" };
    const std::string id = addWithWebSeeds("lost.bin", urls);
    // libtorrent dropped one (as it does with a seed that fails for good); the
    // bridge still knows it and brings it back.
    Access::onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
        state.findTorrentByHash(id).remove_url_seed(urls[1]);
        return 0;
    });
    ASSERT_EQ(Access::urlSeeds(wrapper, id).size(), 1u);
    EXPECT_TRUE(wrapper.retryConnectionForTorrent(id));
    // The count is 2 although libtorrent held only one seed at the time: the retry works from the
    // remembered list, not from what libtorrent still has.
    EXPECT_EQ(log.count("Retried torrent connection infoHash=" + id + " webSeedCount=2 revivedWebSeedCount=2"), 1);
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return log.count("Restored web seeds infoHash=" + id + " count=2") == 1; }, 30s));
    EXPECT_EQ(Access::urlSeeds(wrapper, id), std::set<std::string>(urls.begin(), urls.end()));
}

TEST_F(BridgeWebSeeds, ATorrentRemovedBeforeTheRestoreIsLeftAlone)
{
    const std::string id = addWithWebSeeds("gone.bin", { "http://127.0.0.1:9/gone.bin" });
    // With true the torrent is removed after the retry; nothing else in this test takes it out,
    // and its status is gone at the end. The restore is already pending at that point.
    const auto snapshot = Access::retryAndReadWebSeeds(wrapper, id, true);
    EXPECT_TRUE(snapshot.retried);
    EXPECT_EQ(log.count("Retried torrent connection infoHash=" + id + " webSeedCount=1 revivedWebSeedCount=1"), 1);
    // Waits until the delayed restore has had its turn; otherwise the zero counts below would only
    // show that it had not run yet.
    Access::waitForDelayedWork(wrapper, 2500ms);
    EXPECT_EQ(log.count("Restored web seeds"), 0);
    // The missing torrent must not be logged as a failure either: the restore just ends without a
    // word.
    EXPECT_EQ(log.count("Failed to restore web seeds"), 0);
    EXPECT_FALSE(wrapper.getTorrentStatus(id));
}

TEST_F(BridgeWebSeeds, RetryWithoutWebSeedsOrTorrent)
{
    const MadeTorrent plain = make({ .name = "plain.bin", .files = { { "plain.bin", kPiece } }, .singleFile = true });
    const std::string id = add(plain, work / "plain");
    // Having no web seeds is not an error: the retry succeeds with both counts at 0. Only an
    // unknown torrent gives false, with a log line at the Default level.
    EXPECT_TRUE(wrapper.retryConnectionForTorrent(id));
    EXPECT_EQ(log.count(BridgeLogLevel::Info,
                  "Retried torrent connection infoHash=" + id + " webSeedCount=0 revivedWebSeedCount=0"),
        1);
    EXPECT_TRUE(Access::knownWebSeeds(wrapper, id).empty());

    const std::string unknown = "ffffffffffffffffffffffffffffffffffffffff";
    EXPECT_FALSE(wrapper.retryConnectionForTorrent(unknown));
    EXPECT_EQ(log.count(BridgeLogLevel::Default,
                  "Connection retry skipped because torrent was not found infoHash=" + unknown),
        1);
    // Gives delayed work time to run before the check that neither call has led to a restore.
    Access::waitForDelayedWork(wrapper, 2500ms);
    EXPECT_EQ(log.count("Restored web seeds"), 0);
}

TEST_F(BridgeWebSeeds, AConnectedWebSeedIsNotRevived)
{
    // Stays in scope for the whole test, so the connection is held open until the torrent has been
    // paused.
    SilentListener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/alive.bin";
    const std::string id = addWithWebSeeds("alive.bin", { url });
    wrapper.resumeTorrent(id);
    // The retry must not come before libtorrent lists the web seed as a peer, or the seed would
    // count as unconnected and be revived.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            const auto peers = Access::peers(wrapper, id);
            return std::any_of(peers.begin(), peers.end(),
                [](const lt::peer_info& peer) { return peer.connection_type == lt::peer_info::web_seed; });
        },
        30s));
    const auto snapshot = Access::retryAndReadWebSeeds(wrapper, id, false);
    EXPECT_TRUE(snapshot.retried);
    // The URL was never taken away, unlike in the retry test above. It still counts as known (1),
    // but not as revived (0).
    EXPECT_EQ(snapshot.urlSeedsAfterRetry, std::set<std::string> { url });
    EXPECT_EQ(log.count("Retried torrent connection infoHash=" + id + " webSeedCount=1 revivedWebSeedCount=0"), 1);
    wrapper.pauseTorrent(id);
}

// --- remembered peer endpoints -------------------------------------------------------

TEST_F(BridgeStreaming, PeerEndpointsAreCappedOldestFirstWithoutDuplicates)
{
    // Any hash string will do: endpoints are kept by hash, and no torrent with this one is ever
    // added.
    const std::string key = "1111111111111111111111111111111111111111";
    const auto endpoint
        = [](int port) { return lt::tcp::endpoint(lt::make_address("127.0.0.1"), static_cast<unsigned short>(port)); };
    // Gives the ports in list order, oldest first, and an empty list when there is no entry.
    // Addresses are left out, so an endpoint that differs only by address has to be checked on its
    // own.
    const auto ports = [&] {
        std::vector<int> result;
        for (const auto& known : Access::knownPeerEndpoints(wrapper, key).value_or(std::vector<lt::tcp::endpoint> {}))
            result.push_back(known.port());
        return result;
    };
    const auto range = [](int first, int last) {
        std::vector<int> result;
        for (int port = first; port <= last; ++port)
            result.push_back(port);
        return result;
    };

    // Endpoints nobody can connect to are not kept.
    Access::rememberPeerEndpoint(wrapper, key, endpoint(0), true);
    Access::rememberPeerEndpoint(wrapper, key, lt::tcp::endpoint(lt::make_address("0.0.0.0"), 6881), true);
    Access::rememberPeerEndpoint(wrapper, key, lt::tcp::endpoint(lt::make_address("::"), 6881), false);
    EXPECT_TRUE(ports().empty());

    // Fills the list to exactly 64 entries (1001 to 1064), the most it keeps when the last
    // argument is true.
    for (int port = 1001; port <= 1064; ++port)
        Access::rememberPeerEndpoint(wrapper, key, endpoint(port), true);
    EXPECT_EQ(ports(), range(1001, 1064));
    Access::rememberPeerEndpoint(wrapper, key, endpoint(1001), true);
    EXPECT_EQ(ports(), range(1001, 1064)) << "seen again: stays where it was";
    Access::rememberPeerEndpoint(wrapper, key, endpoint(1065), true);
    EXPECT_EQ(ports(), range(1002, 1065)) << "the 65th evicts the oldest";
    // Same port on another address is another endpoint.
    Access::rememberPeerEndpoint(wrapper, key, lt::tcp::endpoint(lt::make_address("::1"), 1065), true);
    // The new address counts as a 65th entry, so 1002 is evicted and 1003 becomes the oldest.
    EXPECT_EQ(Access::knownPeerEndpoints(wrapper, key)->back(), lt::tcp::endpoint(lt::make_address("::1"), 1065));
    EXPECT_EQ(ports().front(), 1003);

    // The recheck adds without dropping; a later connection drops one at most.
    for (int port = 2001; port <= 2010; ++port)
        Access::rememberPeerEndpoint(wrapper, key, endpoint(port), false);
    // Ten entries added with false take the 64 to 74 and evict nothing. The next one added with
    // true drops only 1003, so the size stays at 74 and is not cut back to 64.
    EXPECT_EQ(ports().size(), 74u);
    EXPECT_EQ(ports().front(), 1003);
    Access::rememberPeerEndpoint(wrapper, key, endpoint(3001), true);
    EXPECT_EQ(ports().size(), 74u);
    EXPECT_EQ(ports().front(), 1004);
    EXPECT_EQ(ports().back(), 3001);
}

TEST_F(BridgeStreaming, ForcedRecheckRemembersConnectedPeersAndReconnectsThem)
{
    // A seeder that lacks c.bin: the bridge's copy never finishes, so the two
    // stay connected. No tracker and no discovery: the bridge knows the seeder
    // only from the connection made here.
    const MadeTorrent torrent = make({ .name = "recheck",
        .files = { { "a.bin", 4 * kPiece }, { "b.bin", 4 * kPiece }, { "c.bin", 4 * kPiece } },
        .layout = TorrentLayout::v1,
        .pieceSize = kPiece });
    vx::test::LoopbackSeeder seeder;
    const fs::path seederSave = work / "seeder";
    fs::create_directories(seederSave);
    fs::copy(torrent.payloadRoot, seederSave, fs::copy_options::recursive);
    // Each file is exactly four pieces long, so removing c.bin costs the seeder pieces of that
    // file only and leaves it 8 of 12.
    fs::remove(seederSave / "recheck" / "c.bin");
    lt::add_torrent_params seeded;
    seeded.ti = std::make_shared<lt::torrent_info>(*torrent.info);
    seeded.save_path = seederSave.string();
    // Both flags are set by default. Without clearing them the torrent would start paused, or be
    // left for libtorrent's queue to start.
    seeded.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    const lt::torrent_handle seederHandle = seeder.session().add_torrent(seeded);
    // The seeder has to finish checking first; 8 pieces in the downloading state show that it has
    // a.bin and b.bin to offer and is still missing c.bin.
    ASSERT_TRUE(vx::test::pollUntil([&] {
        const lt::torrent_status status = seederHandle.status();
        return status.state == lt::torrent_status::downloading && status.num_pieces == 8;
    }));
    const lt::tcp::endpoint seederEndpoint(
        lt::make_address("127.0.0.1"), static_cast<unsigned short>(seeder.listenPort()));
    // Declared before the lambda, which captures it by reference and is first called after the
    // torrent has been added.
    std::string id;
    const auto connectedToSeeder = [&] {
        const auto peers = Access::peers(wrapper, id);
        return std::any_of(peers.begin(), peers.end(), [&](const lt::peer_info& peer) {
            // local_connection means that this side opened the connection, so the remote port is
            // the seeder's listening port and the endpoints can be compared. The other two flags
            // rule out connections that are still being set up.
            return peer.ip == seederEndpoint && (peer.flags & lt::peer_info::local_connection)
                && !(peer.flags & lt::peer_info::connecting) && !(peer.flags & lt::peer_info::handshake);
        });
    };

    id = add(torrent, work / "dl");
    // Nobody connected yet: a recheck remembers nothing and leaves no entry behind.
    EXPECT_TRUE(wrapper.forceRecheckTorrent(id));
    // The optional itself has to be empty: an entry with no endpoints would fail here.
    EXPECT_FALSE(Access::knownPeerEndpoints(wrapper, id));
    // This first check has to end before the peer is connected, since checking drops connections.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            const auto status = wrapper.getTorrentStatus(id);
            return status && !status->isChecking;
        },
        30s));

    wrapper.resumeTorrent(id);
    Access::connectPeer(wrapper, id, seederEndpoint);
    // Waiting for the whole of b.bin, not just for the connection, shows that data has really come
    // from the seeder.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            return connectedToSeeder()
                && wrapper.contiguousStreamingBytesAvailableForTorrent(
                       id, fileIndexNamed(*torrent.info, "b.bin"), 0, 4 * kPiece)
                == 4 * kPiece;
        },
        30s));

    // Only the recheck can put the seeder back on the list now.
    Access::forgetPeerEndpoints(wrapper, id);
    // The first recheck may have logged the same message, so the log is emptied before counting it
    // again.
    log.clear();
    ASSERT_TRUE(wrapper.forceRecheckTorrent(id));
    // Read straight after the call returns: the recheck has to note its peers before it drops
    // them, as afterwards there would be none to note.
    const auto remembered = Access::knownPeerEndpoints(wrapper, id);
    ASSERT_TRUE(remembered);
    EXPECT_NE(std::find(remembered->begin(), remembered->end(), seederEndpoint), remembered->end());

    // The check drops every connection; afterwards the bridge dials the seeder
    // again from the list.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] {
            return log.count(BridgeLogLevel::Info, "Restarted peer discovery after file verification infoHash=" + id)
                == 1;
        },
        30s));
    EXPECT_TRUE(vx::test::waitUntil(connectedToSeeder, 30s));
    wrapper.pauseTorrent(id);
}

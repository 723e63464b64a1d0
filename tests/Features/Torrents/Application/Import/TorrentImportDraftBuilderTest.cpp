/*
 * Turns magnet texts and .torrent files into import drafts, then turns a draft's file list into
 * engine priorities and renames, and checks each result. BuilderParts joins the builder to a real
 * engine client and file manager, so parsing and the file system are exercised, and in the hybrid
 * test a finished download too. Priorities and renames come back as lists parallel to the draft's
 * entries, or as nullopt when there is nothing to change. The last test covers the remote
 * downloader, which answers a web link with an error instead of a file.
 */
#include "Features/Torrents/Application/Import/TorrentImportCoordinator.h"

#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Files/TorrentAvailableSpaceCache.h"

#include "BridgeSwarmFixture.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <filesystem>

using namespace vx;
namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Members not named here keep their defaults. The rules test relies on that: an untouched list
// counts as fully selected and yields no priorities.
TorrentImportFileEntries entries(const QStringList& paths)
{
    TorrentImportFileEntries list;
    for (const QString& path : paths)
        list << TorrentImportFileEntry { path, TorrentImportFileEntry::nameForPath(path), 10 };
    return list;
}

// A builder over the real engine client and a real file manager with a
// private free-space cache, so one test's measurements never reach another.
struct BuilderParts {
    // An empty clock leaves the choice of time to the coordinator; the scheduling test passes its
    // own to fix the hour.
    explicit BuilderParts(LibtorrentWrapper& wrapper, TorrentImportDraftBuilder::Clock clock = {})
        : client(wrapper)
        , files(dependencies(spaceCache))
        , coordinator(client, files, std::move(clock))
    {
    }
    // Static because it runs inside the initializer list, before the object is complete. It
    // touches nothing but the cache it is given.
    static LocalTorrentFileManager::Dependencies dependencies(TorrentAvailableSpaceCache& cache)
    {
        LocalTorrentFileManager::Dependencies given;
        given.availableSpaceCache = &cache;
        return given;
    }
    // Declared first because members are constructed in declaration order: files is given this
    // cache's address, and coordinator is built from client and files. Destruction runs in
    // reverse, so the cache outlives the file manager that points to it.
    TorrentAvailableSpaceCache spaceCache;
    LibtorrentEngineClient client;
    LocalTorrentFileManager files;
    TorrentImportCoordinator coordinator;
    // Refers to an object owned by coordinator, so it has to be declared after it and is valid
    // only as long as these parts live.
    TorrentImportDraftBuilder& builder = coordinator.draftBuilder();
};

// The wrapper, sandbox, work folder and seeding helpers used in the TEST_F bodies come from the
// base fixture. The magnet and rename tests need no seeded torrent and create a loopback wrapper
// themselves.
class ImportDraftBuilder : public vx::test::BridgeSwarmFixture { };

// The downloader's result has no empty state, so it is awaited wrapped.
std::optional<RemoteTorrentDownload> awaitDownload(const RemoteTorrentDownloader& downloader, QUrl url)
{
    // The lambda captures nothing on purpose: coroutine parameters are copied into the coroutine
    // frame, while captures stay in the lambda object and would have to outlive the task.
    auto wrapped = [](const RemoteTorrentDownloader* downloader, QUrl url)
        -> QCoro::Task<std::optional<RemoteTorrentDownload>> {
        auto downloading = downloader->download(std::move(url));
        co_return co_await downloading;
    };
    auto task = wrapped(&downloader, std::move(url));
    // Runs the event loop until the task ends, so the caller gets a plain value.
    return QCoro::waitFor(task);
}

} // namespace

TEST(ImportDraftBuilderMagnet, DraftsFromLinksAndBareHashes)
{
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
    BuilderParts parts(wrapper);
    // 40 upper-case hex digits, the length of a v1 hash. Upper case makes it visible where the
    // builder lowers the hash and where it keeps the text as written.
    const QString H = QStringLiteral("AABBCCDDEEFF00112233445566778899AABBCCDD");
    const QString h = H.toLower();
    // 64 hex digits, the length of a full v2 hash, which has to be cut to 40 before it can serve
    // as an alias.
    const QString K = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF");
    const QString save = QStringLiteral("/downloads");

    // The surrounding blanks and the newline are dropped, and the bare hash is wrapped into a
    // magnet link in lower case.
    const auto bare = parts.builder.makeDraftFromMagnetLink(QStringLiteral("  ") + H + QStringLiteral("\n"), save,
        TorrentFinderLabel::None);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->source, TorrentImportSource::magnet(QStringLiteral("magnet:?xt=urn:btih:") + h));
    EXPECT_EQ(bare->infoHash, h);
    EXPECT_EQ(bare->infoHashAliases, QStringList { h });
    // Without a dn parameter the name falls back to the first 12 digits of the hash, here "Magnet
    // aabbccddeeff".
    EXPECT_EQ(bare->displayName, QStringLiteral("Magnet ") + h.left(12));
    EXPECT_EQ(bare->downloadPath, save);
    EXPECT_EQ(bare->healthText, QStringLiteral("Unknown"));
    EXPECT_EQ(bare->startMode, TorrentImportStartMode::StartNow);
    // A magnet says nothing about the content before its metadata arrives, so none of these may be
    // set.
    EXPECT_FALSE(bare->fileCount || bare->totalSize || bare->files || bare->peers || bare->seeds);
    EXPECT_FALSE(bare->availableSpaceBytes) << "nothing was measured for the path";
    // The label None maps to an empty list, not to a list that holds None.
    EXPECT_TRUE(bare->finderLabels.isEmpty());

    // The v2 topic is a multihash: 12 stands for SHA-256 and 20 for a length of 32 bytes, which
    // matches the 64 digits of K. Both topics describe one torrent, so one draft must carry both
    // identities.
    const auto hybrid = parts.builder.makeDraftFromMagnetLink(
        QStringLiteral("magnet:?xt=urn:btih:") + H + QStringLiteral("&xt=urn:btmh:1220") + K
            + QStringLiteral("&dn=My%20Movie"),
        save, TorrentFinderLabel::Red);
    ASSERT_TRUE(hybrid);
    EXPECT_EQ(hybrid->infoHash, h);
    // The v1 hash comes first and is also the main infoHash; the v2 hash follows, cut to its first
    // 40 digits and lowered.
    EXPECT_EQ(hybrid->infoHashAliases, (QStringList { h, K.left(40).toLower() }));
    EXPECT_EQ(hybrid->displayName, QStringLiteral("My Movie"));
    EXPECT_EQ(hybrid->finderLabels, TorrentFinderLabels { TorrentFinderLabel::Red });

    // A text is read as every route reads it: the one link, else the one bare
    // hash, written in it.
    const struct {
        QString text;
        QString link;
    } read[] = {
        { QStringLiteral("magnet:?xt=urn:btih:") + H + QStringLiteral(" x"), QStringLiteral("magnet:?xt=urn:btih:") + H },
        { QStringLiteral("https://example.org/?xt=urn:btih:") + H, QStringLiteral("magnet:?xt=urn:btih:") + h },
    };
    // In the first text the link ends at the blank and keeps its upper-case hash, because an
    // existing link is taken as written. The second text is no magnet link, so the hash inside it
    // is picked out and a new lower-case link is built around it.
    for (const auto& c : read) {
        const auto draft = parts.builder.makeDraftFromMagnetLink(c.text, save, TorrentFinderLabel::None);
        ASSERT_TRUE(draft) << qPrintable(c.text);
        EXPECT_EQ(draft->source.link(), c.link);
    }

    // No draft for what holds no link; a topic that is neither hex nor base32
    // makes the whole link no link, and its characters are no bare hash.
    const QStringList notLinks { QString(), QStringLiteral("   "),
        QStringLiteral("magnet:?xt=urn:btih:0189ABCDEFGHIJKLMNOPQRSTUVWXYZ01"),
        QStringLiteral("magnet:?xt=urn:btih:") + H + QStringLiteral("#part"), H + QStringLiteral(" ") + K };
    // The 32-character topic has the length of a base32 hash, but 0, 1, 8 and 9 are not in that
    // alphabet. A fragment right after the hash spoils the link as well. The last text holds two
    // bare hashes, so neither is chosen.
    for (const QString& text : notLinks)
        EXPECT_FALSE(parts.builder.makeDraftFromMagnetLink(text, save, TorrentFinderLabel::None)) << qPrintable(text);
}

TEST(ImportDraftBuilderMagnet, ScheduledStartAndFreshFreeSpace)
{
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
    test::TestSandbox sandbox;
    const QString save = sandbox.makeDir(QStringLiteral("save"));
    QDateTime now(QDate(2026, 3, 10), QTime(14, 20));
    // The clock captures now by reference, so assigning to now later moves the builder's time
    // without building new parts.
    BuilderParts parts(wrapper, [&] { return now; });
    const QString link = QStringLiteral("aabbccddeeff00112233445566778899aabbccdd");

    // The folder has to be measured before the draft is made: drafting from a magnet is
    // synchronous and can only use a figure the cache already holds.
    auto measuring = parts.spaceCache.availableSpace(save, true);
    const std::optional<qint64> measured = QCoro::waitFor(measuring);
    ASSERT_TRUE(measured);

    const auto afternoon = parts.builder.makeDraftFromMagnetLink(link, save, TorrentFinderLabel::None);
    ASSERT_TRUE(afternoon);
    // The suggested start is the next full hour: 14:20 becomes 15:00.
    EXPECT_EQ(afternoon->scheduledStartDate, QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    EXPECT_EQ(afternoon->availableSpaceBytes, measured);

    // At 23:30 the next full hour falls on the following day, so the date has to roll over
    // together with the time.
    now = QDateTime(QDate(2026, 3, 10), QTime(23, 30));
    const auto night = parts.builder.makeDraftFromMagnetLink(link, save, TorrentFinderLabel::None);
    ASSERT_TRUE(night);
    EXPECT_EQ(night->scheduledStartDate, QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
}

TEST_F(ImportDraftBuilder, DraftFromATorrentFileMadeByLibtorrent)
{
    BuilderParts parts(wrapper);
    // Only a v1 layout is made, so the draft should have a single alias and no pad files to hide.
    const test::MadeTorrent made = test::makeTorrent(work,
        { .name = "Show", .files = { { "e1.mkv", 70'000 }, { "sub/e2.mkv", 30'000 } },
            .layout = test::TorrentLayout::v1 });
    const QUrl url = QUrl::fromLocalFile(qpath(made.torrentFile));

    // The task is kept in a variable and then waited for; the draft is optional because reading or
    // parsing can fail.
    auto making = parts.builder.makeDraftFromTorrentFile(url, qpath(work), TorrentFinderLabel::Blue);
    const std::optional<TorrentImportDraft> draft = QCoro::waitFor(making);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->source, TorrentImportSource::torrentFile(url));
    EXPECT_EQ(draft->infoHash, QString::fromStdString(made.v1Hex));
    EXPECT_EQ(draft->infoHashAliases, QStringList { QString::fromStdString(made.v1Hex) });
    EXPECT_EQ(draft->displayName, QStringLiteral("Show"));
    EXPECT_EQ(draft->fileCount, 2);
    // 70,000 plus 30,000 bytes, the sum over the listed files.
    EXPECT_EQ(draft->totalSize, 100'000);
    EXPECT_EQ(draft->healthText, QStringLiteral("Unknown"));
    EXPECT_FALSE(draft->peers || draft->seeds);
    EXPECT_EQ(draft->finderLabels, TorrentFinderLabels { TorrentFinderLabel::Blue });
    ASSERT_TRUE(draft->files);
    ASSERT_EQ(draft->files->size(), 2);
    // Paths start with the torrent's own name as top folder, while name holds just the last
    // segment.
    EXPECT_EQ(draft->files->at(0).path, QStringLiteral("Show/e1.mkv"));
    EXPECT_EQ(draft->files->at(0).name, QStringLiteral("e1.mkv"));
    EXPECT_EQ(draft->files->at(1).path, QStringLiteral("Show/sub/e2.mkv"));
    EXPECT_EQ(draft->files->at(1).size, 30'000);
    // A new draft selects each file and counts nothing as downloaded yet.
    for (const TorrentImportFileEntry& file : *draft->files)
        EXPECT_TRUE(file.isSelected && file.downloadedBytes == 0 && !file.isPadFile);

    // Unreadable, damaged, or given up on: no draft.
    const QString garbage = sandbox.writeFile(QStringLiteral("garbage.torrent"), "d4:infod4:name");
    // The first file does not exist. The second is cut off: it opens two dictionaries and stops
    // after a key that has no value.
    for (const QUrl& bad : { QUrl::fromLocalFile(qpath(work / "missing.torrent")), QUrl::fromLocalFile(garbage) }) {
        auto failing = parts.builder.makeDraftFromTorrentFile(bad, qpath(work), TorrentFinderLabel::None);
        EXPECT_FALSE(QCoro::waitFor(failing)) << qPrintable(bad.toLocalFile());
    }
    // The token is cancelled before the call. The same file gave a draft above, so an empty result
    // here can only come from the cancellation.
    CancellationSource cancel;
    cancel.cancel();
    auto cancelled = parts.builder.makeDraftFromTorrentFile(url, qpath(work), TorrentFinderLabel::None, cancel.token());
    EXPECT_FALSE(QCoro::waitFor(cancelled));
}

// A hybrid torrent pads its files; the draft lists only real ones, and the
// priorities of its selection land on the engine indexes of those files.
TEST_F(ImportDraftBuilder, HybridDraftHidesPadsAndItsSelectionDownloadsTheRestByteEqual)
{
    BuilderParts parts(wrapper);
    // With pieces of 32,768 bytes none of the three sizes ends on a piece boundary. For example,
    // a.bin needs ten pieces, 327,680 bytes, and so a pad of 27,679 bytes.
    const test::MadeTorrent made = makeSeeded({ .name = "hybrid",
        .files = { { "a.bin", 300'001 }, { "b.bin", 200'003 }, { "c.bin", 100'005 } },
        .pieceSize = 32 * 1024 });
    ASSERT_EQ(made.info->num_files(), 6) << "each file should be followed by a pad file";

    auto making = parts.builder.makeDraftFromTorrentFile(
        QUrl::fromLocalFile(qpath(made.torrentFile)), qpath(work / "saved"), TorrentFinderLabel::None);
    std::optional<TorrentImportDraft> draft = QCoro::waitFor(making);
    ASSERT_TRUE(draft && draft->files);
    ASSERT_EQ(draft->files->size(), 3);
    EXPECT_EQ(draft->fileCount, 3);
    // 300,001 + 200,003 + 100,005; the bytes of the pads are not counted.
    EXPECT_EQ(draft->totalSize, 600'009);
    EXPECT_EQ(draft->infoHashAliases,
        (QStringList { QString::fromStdString(made.v1Hex), QString::fromStdString(made.v2TruncatedHex) }));
    // The index of each entry is its place in the engine's list, where the pads take 1, 3 and 5.
    // It therefore differs from the entry's position in the draft.
    EXPECT_EQ((QList<qint64> { draft->files->at(0).fileIndex, draft->files->at(1).fileIndex,
                  draft->files->at(2).fileIndex }),
        (QList<qint64> { 0, 2, 4 }));

    (*draft->files)[1].isSelected = false;
    // 4 marks a selected file and 0 a deselected one. The list follows the draft's three entries,
    // not the engine's six files.
    const auto priorities = TorrentImportDraftBuilder::filePriorities(draft->files);
    EXPECT_EQ(priorities, (QList<qint64> { 4, 0, 4 }));
    // The folder "saved" does not exist yet, so no name can be taken and the result is nullopt.
    auto renaming = parts.builder.resolveFileRenamesOffMainThread(draft->files, draft->downloadPath);
    const std::optional<QStringList> renames = QCoro::waitFor(renaming);
    EXPECT_FALSE(renames) << "nothing is in the save folder yet";

    TorrentEngineClient& engine = parts.client;
    // Three priorities go in although the engine knows six files. The 0 for b.bin has to land on
    // engine index 2; applied by position it would hit the pad at index 1 instead.
    auto adding = engine.addTorrentFromFile(qpath(made.torrentFile), draft->downloadPath, priorities, renames);
    const auto added = QCoro::waitFor(adding);
    ASSERT_TRUE(added);
    const std::string id = added->id.rawValue.toStdString();
    const std::vector<std::int64_t> engineView = wrapper.filePrioritiesForTorrent(id);
    ASSERT_EQ(engineView.size(), 6u);
    EXPECT_EQ(engineView[0], 4);
    EXPECT_EQ(engineView[2], 0);
    EXPECT_EQ(engineView[4], 4);

    // The torrent must reach the finished state although b.bin is deselected and stays missing.
    wrapper.resumeTorrent(id);
    ASSERT_TRUE(waitFinished(id));
    const fs::path saved = work / "saved";
    EXPECT_TRUE(test::filesEqual(saved / "hybrid" / "a.bin", made.payloadRoot / "hybrid" / "a.bin"));
    EXPECT_TRUE(test::filesEqual(saved / "hybrid" / "c.bin", made.payloadRoot / "hybrid" / "c.bin"));
    // Pads make each file start on a piece boundary, so no piece of a.bin or c.bin contains bytes
    // of b.bin, and nothing has to be written for it.
    EXPECT_FALSE(fs::exists(saved / "hybrid" / "b.bin"));
}

// What the save folder holds decides the renames; existence is lstat's, so a
// symbolic link is taken whatever it points at, and the lookup on the worker
// gives exactly what the rule gives.
TEST(ImportDraftBuilderRenames, RealFoldersWithSymbolicLinks)
{
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
    BuilderParts parts(wrapper);
    test::TestSandbox sandbox;
    const QString save = sandbox.makeDir(QStringLiteral("save"));
    const QString outside = sandbox.makeDir(QStringLiteral("elsewhere"));
    // The two link kinds differ in whether their target exists; both must count as a taken name.
    enum class Kind { Folder, File, DanglingLink, LinkOutside };
    using Renames = std::optional<QStringList>;
    // Under a single top folder the folder itself is renamed for all its files: Show becomes Show
    // (2), or Show (3) if that is taken too. A lone file gets the number before its extension.
    // With several top items only the clashing files change, so an existing folder B is no clash
    // by itself, but B/y is.
    const struct {
        const char* name;
        // Created in the order listed, so a folder has to come before anything placed inside it.
        QList<std::pair<QString, Kind>> existing;
        QStringList paths;
        // One entry per path, where an empty string keeps the original name; nullopt means that no
        // file is renamed at all.
        Renames expected;
    } cases[] = {
        { "dangling link takes the folder name", { { "Show", Kind::DanglingLink } }, { "Show/e1.mkv", "Show/sub/e2.mkv" },
            QStringList { "Show (2)/e1.mkv", "Show (2)/sub/e2.mkv" } },
        { "dangling link takes a candidate", { { "Show", Kind::Folder }, { "Show (2)", Kind::DanglingLink } },
            { "Show/e1.mkv" }, QStringList { "Show (3)/e1.mkv" } },
        { "link to a folder outside", { { "Show", Kind::LinkOutside } }, { "Show/a", "Show/b" },
            QStringList { "Show (2)/a", "Show (2)/b" } },
        { "dangling link as a single file", { { "movie.mkv", Kind::DanglingLink } }, { "movie.mkv" },
            QStringList { "movie (2).mkv" } },
        { "plain file", { { "movie.mkv", Kind::File } }, { "movie.mkv" }, QStringList { "movie (2).mkv" } },
        { "per file, dangling link inside a folder", { { "B", Kind::Folder }, { "B/y", Kind::DanglingLink } },
            { "A/x", "B/y" }, QStringList { QString(), "B/y (2)" } },
        { "nothing there", {}, { "Show/e1.mkv" }, std::nullopt },
        // Paths with empty or dot segments are never renamed, not even along
        // with their torrent's folder.
        { "odd segments beside a renamed folder", { { "Show", Kind::Folder } },
            { "Show/a", "Show//b", "Show/./c", "Show/../d", "Show/" },
            QStringList { "Show (2)/a", QString(), QString(), QString(), QString() } },
        { "only odd segments under a taken folder", { { "Show", Kind::Folder } }, { "Show//a", "Show/./b" },
            std::nullopt },
        { "odd segments per file", { { "B", Kind::Folder }, { "B/y", Kind::File } }, { "A/x", "/B/y", "B//y" },
            std::nullopt },
        { "a dot folder is no top item", { { ".", Kind::Folder } }, { "./a" }, std::nullopt },
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, otherwise names left by the previous case would
        // count as taken.
        QDir(save).removeRecursively();
        QDir().mkpath(save);
        for (const auto& [path, kind] : c.existing) {
            const QString at = save + u'/' + path;
            switch (kind) {
            case Kind::Folder:
                QDir().mkpath(at);
                break;
            case Kind::File:
                sandbox.writeFile(QStringLiteral("save/") + path, "user");
                break;
            case Kind::DanglingLink:
                // The target is never created, so the link dangles. A check that follows links
                // would report the name as free.
                ASSERT_TRUE(QFile::link(sandbox.path(QStringLiteral("nowhere")), at));
                break;
            case Kind::LinkOutside:
                ASSERT_TRUE(QFile::link(outside, at));
                break;
            }
        }
        const auto list = entries(c.paths);
        // The static rule runs first on this thread; the worker must then return the same answer
        // for the same folder.
        EXPECT_EQ(TorrentImportDraftBuilder::resolveFileRenames(list, save), c.expected) << c.name;
        auto resolving = parts.builder.resolveFileRenamesOffMainThread(list, save);
        EXPECT_EQ(QCoro::waitFor(resolving), c.expected) << c.name << " (on the worker)";
    }
    // Without a save folder, without entries or without a list there is nothing to compare, and
    // each gives nullopt.
    EXPECT_EQ(TorrentImportDraftBuilder::resolveFileRenames(entries({ "a" }), QString()), std::nullopt);
    EXPECT_EQ(TorrentImportDraftBuilder::resolveFileRenames(TorrentImportFileEntries {}, save), std::nullopt);
    EXPECT_EQ(TorrentImportDraftBuilder::resolveFileRenames(std::nullopt, save), std::nullopt);
}

TEST(ImportDraftBuilderRules, ForwardToTheSharedRules)
{
    const QString H = QStringLiteral("AABBCCDDEEFF00112233445566778899AABBCCDD");
    // The name is decoded twice: %2520 becomes %20 and then a blank. A plus sign stays a plus
    // sign.
    EXPECT_EQ(TorrentImportDraftBuilder::displayNameForMagnetLink(QStringLiteral("magnet:?xt=urn:btih:") + H
                  + QStringLiteral("&dn=a%2520b+c")),
        QStringLiteral("a b+c"));
    // Here the digits keep the case of the link. The draft test above saw lower case because its
    // link was built from a bare hash.
    EXPECT_EQ(TorrentImportDraftBuilder::displayNameForMagnetLink(QStringLiteral("magnet:?xt=urn:btih:") + H),
        QStringLiteral("Magnet AABBCCDDEEFF"));
    EXPECT_EQ(TorrentImportDraftBuilder::displayNameForMagnetLink(QStringLiteral("no link")),
        QStringLiteral("Magnet Link"));

    TorrentImportFileEntries files = entries({ "a", "b", "c" });
    // With all files selected no priorities are needed, which nullopt expresses instead of a list
    // of fours.
    EXPECT_EQ(TorrentImportDraftBuilder::filePriorities(files), std::nullopt);
    files[1].isSelected = false;
    EXPECT_EQ(TorrentImportDraftBuilder::filePriorities(files), (QList<qint64> { 4, 0, 4 }));
    EXPECT_EQ(TorrentImportDraftBuilder::filePriorities(TorrentImportFileEntries {}), std::nullopt);
}

// Every web link is refused without a request, and only its host is logged:
// its path and query may carry a passkey.
TEST(RemoteTorrentDownloaderTest, RefusesEveryLinkAndLogsOnlyTheHost)
{
    // Has to exist before the first download so that it sees each line logged by either call.
    test::LogCapture log;
    const RemoteTorrentDownloader downloader;
    // The URL carries a user name, a password, a path and a passkey; of all this only the host may
    // reach the log.
    const auto result
        = awaitDownload(downloader, QUrl(QStringLiteral("https://user:pw@tracker.example/get.torrent?passkey=S3CRET")));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->hasFile());
    EXPECT_EQ(result->error(), RemoteTorrentImportError::UnsupportedLink);
    EXPECT_EQ(localizedDescription(RemoteTorrentImportError::UnsupportedLink),
        QStringLiteral("Only .torrent files can be added. Choose a valid torrent file and try again."));
    EXPECT_EQ(log.count(QStringLiteral("[AddTorrent][Store] Remote torrent import rejected host=tracker.example")), 1);

    // A relative URL has no host, so the log line says "unknown" instead of leaving the field
    // blank.
    const auto hostless = awaitDownload(downloader, QUrl(QStringLiteral("file.torrent")));
    ASSERT_TRUE(hostless);
    EXPECT_FALSE(hostless->hasFile());
    EXPECT_EQ(log.count(QStringLiteral("Remote torrent import rejected host=unknown")), 1);
    // Checked at the end so that the lines of both refusals are covered.
    EXPECT_FALSE(log.joined().contains(QStringLiteral("S3CRET")));
    EXPECT_FALSE(log.joined().contains(QStringLiteral("pw")));
}

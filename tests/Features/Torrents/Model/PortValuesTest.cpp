/*
 * Checks small value types and path helpers of the torrent model. The volume tests cover finding a
 * volume's root purely from a path and a list of mount parents, and separately asking the system
 * whether a folder really is a mount point. The last test pins down equality and hashing for
 * checkpoints, resume data keys, trash results and engine add results.
 */
#include "Features/Torrents/Model/TorrentEngineAddResult.h"
#include "Features/Torrents/Model/TorrentFileTrashResult.h"
#include "Features/Torrents/Model/TorrentTaskCheckpoint.h"
#include "Features/Torrents/Model/VolumeRootPath.h"

#include "support/TestSandbox.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vx;

// The root is the parent plus one path component, taken after the path is normalized.
// "/../mnt/disk" becomes "/mnt/disk", and "/media/ann/disk/../other" yields the folder "other"
// rather than "disk". A parent by itself has no root, relative paths are refused, case matters,
// and a parent must match whole components, so "/mntx/disk" is not under "/mnt".
TEST(VolumeRootPathTest, MountPointOfRemovableVolumes)
{
    const QStringList parents { "/media/ann", "/run/media/ann", "/mnt" };
    struct Case {
        const char* path;
        std::optional<QString> root;
    };
    const Case cases[] = {
        { "/media/ann/USB Stick/Movies/x.mkv", "/media/ann/USB Stick" },
        { "/run/media/ann/disk/a", "/run/media/ann/disk" },
        { "/mnt/backup", "/mnt/backup" },
        { "/mnt", std::nullopt },
        { "/media/ann", std::nullopt },
        { "/media/bob/disk", std::nullopt },
        { "/home/ann/Downloads", std::nullopt },
        { "media/ann/disk", std::nullopt },
        { "", std::nullopt },
        { "/home/ann/../../media/ann/disk/x", "/media/ann/disk" },
        { "/../mnt/disk", "/mnt/disk" },
        { "//media//ann/./disk//x", "/media/ann/disk" },
        { "/Media/ann/disk", std::nullopt },
        { "/mntx/disk", std::nullopt },
        { "/media/ann/disk/../other", "/media/ann/other" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(volumeRootPath(QString::fromUtf8(c.path), parents), c.root) << c.path;
}

TEST(VolumeRootPathTest, DefaultParentsAreTheCurrentUsersMountFolders)
{
    const QStringList parents = defaultVolumeMountParents();
    EXPECT_TRUE(parents.contains("/mnt"));
    // A fatal check, because the lines below index the list; the per-user folders are expected at
    // positions 0 and 1.
    ASSERT_EQ(parents.size(), 3);
    EXPECT_TRUE(parents[0].startsWith("/media/"));
    EXPECT_TRUE(parents[1].startsWith("/run/media/"));
    EXPECT_EQ(volumeRootPath(parents[0] + "/Disk/f"), parents[0] + "/Disk");
}

TEST(VolumeRootPathTest, OnlyRealMountPointsCountAsMounted)
{
    // These two need a Linux system with /proc mounted.
    EXPECT_TRUE(isMountPoint("/"));
    EXPECT_TRUE(isMountPoint("/proc"));
    const vx::test::TestSandbox sandbox;
    // A leftover folder of an unmounted volume is an ordinary folder.
    EXPECT_FALSE(isMountPoint(sandbox.makeDir("media/ann/Disk")));
    // A missing path and a regular file both answer false rather than raising an error.
    EXPECT_FALSE(isMountPoint(sandbox.path("missing")));
    EXPECT_FALSE(isMountPoint(sandbox.writeFile("file", "x")));
}

TEST(PortValuesTest, CheckpointsKeysAndTrashResults)
{
    const QDateTime added = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    TorrentTaskCheckpoint a { .id = TorrentTaskID("aa"), .name = "n", .totalSize = 5, .addedDate = added };
    TorrentTaskCheckpoint b = a;
    b.capturedWhileSeeding = true;
    EXPECT_NE(a, b);
    // Put back first, so that the next inequality can only come from the resume data.
    b.capturedWhileSeeding = false;
    b.resumeData = QByteArray("x");
    EXPECT_NE(a, b);

    const TorrentTaskResumeDataKey key = a.resumeDataKey();
    EXPECT_EQ(key, (TorrentTaskResumeDataKey { TorrentTaskID("aa"), added }));
    EXPECT_NE(key, (TorrentTaskResumeDataKey { TorrentTaskID("aa"), added.addSecs(1) }));
    QHash<TorrentTaskResumeDataKey, int> map;
    map.insert(key, 1);
    map.insert({ TorrentTaskID("aa"), added.addSecs(1) }, 2);
    // 7200 seconds east of UTC is another way to write the same moment, so this insert overwrites
    // the value 1 under the first key. Two entries remain, and the hash must therefore depend on
    // the instant and not on the time zone.
    map.insert({ TorrentTaskID("aa"), added.toTimeZone(QTimeZone(7200)) }, 3); // the same instant
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(key), 3);

    EXPECT_EQ(TorrentFileTrashResult::completed({}), TorrentFileTrashResult::completed({}));
    EXPECT_NE(TorrentFileTrashResult::completed({}), TorrentFileTrashResult::failed({}));
    const TorrentTrashedItem item { QUrl::fromLocalFile("/dl/a"), QUrl::fromLocalFile("/trash/a") };
    EXPECT_NE(TorrentFileTrashResult::completed({ item }), TorrentFileTrashResult::completed({}));
    const TorrentFileTrashFailure failure { { item }, QUrl::fromLocalFile("/dl/b"), true };
    EXPECT_EQ(TorrentFileTrashResult::failed(failure), TorrentFileTrashResult::failed(failure));
    // Differs from the first failure in the flag alone, which shows that equality looks at it.
    TorrentFileTrashFailure other = failure;
    other.hasUntrackedMovedItem = false;
    EXPECT_NE(TorrentFileTrashResult::failed(failure), TorrentFileTrashResult::failed(other));

    // The extra parentheses are needed: the preprocessor would otherwise split the macro arguments
    // at the commas inside the braces.
    EXPECT_EQ((TorrentEngineAddResult { TorrentTaskID("aa"), 4 }), (TorrentEngineAddResult { TorrentTaskID("aa"), 4 }));
    EXPECT_NE((TorrentEngineAddResult { TorrentTaskID("aa"), 4 }), (TorrentEngineAddResult { TorrentTaskID("aa"), 0 }));
}

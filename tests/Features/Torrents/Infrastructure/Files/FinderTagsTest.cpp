/*
 * Checks how labels are written to disk as the `user.xdg.tags` extended attribute, reading the
 * result back with the external getfattr tool rather than with the code under test. The fixture
 * builds a sandbox with a save folder and a manager whose log lines are recorded in memory.
 * apply() runs the asynchronous call to its end, after which getfattr() shows the state on disk
 * and messages() shows what was logged. The last test needs no fixture and checks the
 * comma-separated text alone.
 */
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "Features/Torrents/Infrastructure/Files/XdgTags.h"
#include "RecordingLogSink.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace vx {
namespace {

    const TorrentTaskID kTask(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));

    // What `getfattr` reads back: the attribute's bytes, or none without it.
    std::optional<QByteArray> getfattr(const QString& path)
    {
        QProcess process;
        // `--only-values` leaves out the attribute name, the quotes and the newline, so the output
        // compares byte for byte; `-h` reads a link itself and not the file it points to.
        process.start(QStringLiteral("getfattr"),
            { QStringLiteral("--only-values"), QStringLiteral("-h"), QStringLiteral("-n"),
                QStringLiteral("user.xdg.tags"), path });
        // A missing attribute makes getfattr exit with a non-zero code, so it gives nullopt, as
        // does a tool that cannot start or runs for over ten seconds.
        if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    class FinderTags : public ::testing::Test {
    protected:
        void SetUp() override
        {
            probe = sandbox.writeFile(QStringLiteral("probe"), "p");
            // Tried on a throwaway file before anything else is built. The skip returns from SetUp
            // at once and gtest then leaves out the test body, so no test meets a null manager.
            if (::setxattr(QFile::encodeName(probe).constData(), "user.xdg.probe", "1", 1, 0) != 0)
                GTEST_SKIP() << "the temporary folder's file system refuses user extended attributes";
            save = sandbox.makeDir(QStringLiteral("save"));
            LocalTorrentFileManager::Dependencies deps;
            deps.logSink = log.sink();
            deps.directoryOpener = [](QString) -> QCoro::Task<bool> { co_return false; };
            deps.fileRevealer = [](const QString&) {};
            manager = std::make_unique<LocalTorrentFileManager>(std::move(deps));
        }

        bool apply(TorrentFinderLabels labels, QList<QUrl> targets)
        {
            // waitFor runs an event loop until the coroutine has finished, so the disk and the log
            // can be checked as soon as this returns.
            return QCoro::waitFor(manager->applyFinderLabels(std::move(labels), std::move(targets), kTask));
        }
        QStringList messages(const char* containing) const
        {
            QStringList found;
            for (const auto& line : log.lines()) {
                if (line.message.contains(QLatin1String(containing)))
                    found.append(line.message);
            }
            return found;
        }

        // Members are destroyed in reverse order: the manager goes first, while the log and the
        // sandbox still exist.
        test::TestSandbox sandbox;
        test::RecordingLogSink log;
        QString probe;
        QString save;
        std::unique_ptr<LocalTorrentFileManager> manager;
    };

    TEST_F(FinderTags, LabelsAreAddedAfterTheUsersOwnTagsInFinderOrder)
    {
        const QString file = sandbox.writeFile(QStringLiteral("save/movie.mkv"), "m");
        // Gives the file a tag of the user's own, so that the test can tell merging from
        // overwriting.
        ASSERT_TRUE(xdgtags::write(file, { QStringLiteral("Mine") }, nullptr));

        // Four labels come down to two tags: None adds no tag and the second Red is a duplicate.
        // Red is stored before Blue although Blue was passed first, and both follow "Mine".
        EXPECT_TRUE(apply(
            { TorrentFinderLabel::Blue, TorrentFinderLabel::Red, TorrentFinderLabel::None, TorrentFinderLabel::Red },
            { QUrl::fromLocalFile(file) }));

        EXPECT_EQ(getfattr(file), QByteArray("Mine,Red,Blue"));
        const QStringList applied = messages(" Applied file tags ");
        ASSERT_EQ(applied.size(), 1);
        // tagCount counts the two label tags; actualTagCount below counts what the file holds, 2 +
        // 1 for "Mine" = 3.
        EXPECT_EQ(applied[0],
            QStringLiteral("[TorrentStore] Applied file tags infoHash=") + kTask.rawValue + QStringLiteral(" path=")
                + file + QStringLiteral(" tagCount=2"));
        EXPECT_EQ(messages(" Verified file tags ").value(0),
            QStringLiteral("[TorrentStore] Verified file tags infoHash=") + kTask.rawValue + QStringLiteral(" path=")
                + file + QStringLiteral(" expectedTagCount=2 actualTagCount=3 containsExpected=true"));
        // The lines carry the name of the manager's general read call, not that of
        // applyFinderLabels.
        for (const auto& line : log.lines())
            EXPECT_EQ(line.function, QStringLiteral("read(_:)"));
    }

    TEST_F(FinderTags, TagsAlreadyThereAreNotWrittenAgain)
    {
        const QString file = sandbox.writeFile(QStringLiteral("save/movie.mkv"), "m");
        ASSERT_TRUE(xdgtags::write(file, { QStringLiteral("Red"), QStringLiteral("Mine") }, nullptr));

        // False means that nothing was written: Red is already there, and the stored order stays
        // "Red,Mine".
        EXPECT_FALSE(apply({ TorrentFinderLabel::Red }, { QUrl::fromLocalFile(file) }));
        EXPECT_EQ(getfattr(file), QByteArray("Red,Mine"));
        EXPECT_TRUE(messages(" Applied file tags ").isEmpty());
    }

    TEST_F(FinderTags, NoTagNamesTouchNothing)
    {
        const QString file = sandbox.writeFile(QStringLiteral("save/movie.mkv"), "m");
        EXPECT_FALSE(apply({ TorrentFinderLabel::None }, { QUrl::fromLocalFile(file) }));
        // No labels and no targets: the labels are looked at first, so not even the "no download
        // targets" line is logged.
        EXPECT_FALSE(apply({}, {}));
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(getfattr(file), std::nullopt);
    }

    TEST_F(FinderTags, MissingTargetsAreSkippedAndThePresentOnesTagged)
    {
        EXPECT_FALSE(apply({ TorrentFinderLabel::Green }, {}));
        EXPECT_EQ(messages("no download targets").value(0),
            QStringLiteral("[TorrentStore] File tags skipped because no download targets were found infoHash=")
                + kTask.rawValue);
        EXPECT_EQ(log.lines().size(), 1);

        const QString folder = sandbox.makeDir(QStringLiteral("save/Show"));
        // A missing target ahead of the folder does not stop the work, and one tagged target is
        // enough for true. The trailing slash of the folder URL does no harm.
        EXPECT_TRUE(apply({ TorrentFinderLabel::Green },
            { QUrl::fromLocalFile(save + QStringLiteral("/gone.mkv")), QUrl::fromLocalFile(folder + "/") }));
        EXPECT_EQ(getfattr(folder), QByteArray("Green"));
        const QStringList skipped = messages("skipped for missing download target");
        ASSERT_EQ(skipped.size(), 1);
        EXPECT_TRUE(skipped[0].contains(QStringLiteral(" exists=false ")));
    }

    TEST_F(FinderTags, ASymbolicLinkIsNotFollowed)
    {
        const QString outside = sandbox.writeFile(QStringLiteral("outside.mkv"), "o");
        const QString link = save + QStringLiteral("/link.mkv");
        ASSERT_TRUE(QFile::link(outside, link));

        // Linux refuses user attributes on a symbolic link itself, so this counts as a failure;
        // following the link would have tagged a file outside the save folder.
        EXPECT_FALSE(apply({ TorrentFinderLabel::Orange }, { QUrl::fromLocalFile(link) }));
        EXPECT_EQ(getfattr(outside), std::nullopt);
        EXPECT_EQ(messages("Failed to apply file tags").size(), 1);
    }

    TEST_F(FinderTags, AFileSystemWithoutUserAttributesIsLoggedAsAFailure)
    {
        // This file exists, so it gets past the missing-target check, but procfs takes no user
        // attributes.
        EXPECT_FALSE(apply({ TorrentFinderLabel::Purple }, { QUrl::fromLocalFile(QStringLiteral("/proc/self/comm")) }));
        const QStringList failures = messages("Failed to apply file tags");
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].startsWith(QStringLiteral("[TorrentStore] Failed to apply file tags infoHash=")
            + kTask.rawValue + QStringLiteral(" path=/proc/self/comm ")));
        // On Linux 95 is EOPNOTSUPP, "operation not supported".
        EXPECT_TRUE(failures[0].contains(QStringLiteral(" error=domain=POSIX code=95 ")));
        EXPECT_EQ(log.lines().last().level, LogLevel::Error);
    }

    TEST(XdgTagsText, ParsingDropsEmptyPieces)
    {
        // Splitting at the commas gives "Red", "", "Mine" and ""; the two empty pieces are
        // dropped.
        EXPECT_EQ(xdgtags::parse("Red,,Mine,"), (QStringList { QStringLiteral("Red"), QStringLiteral("Mine") }));
        // Empty text means no tags, not one tag with an empty name.
        EXPECT_EQ(xdgtags::parse(""), QStringList());
        EXPECT_EQ(xdgtags::format({ QStringLiteral("Red"), QStringLiteral("Blue") }), QByteArray("Red,Blue"));
    }

} // namespace
} // namespace vx

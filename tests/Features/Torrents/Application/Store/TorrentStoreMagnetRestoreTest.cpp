// Magnet tasks brought back by a new run of the store after the last one
// ended without saving (the engine torn down with no resume data taken, as
// when the process is killed) or with resume data the engine refuses: the
// restore adds them again from their links. Real loopback swarm, real SQLite.

#include "TorrentStoreFixture.h"

#include "support/QtPrinters.h"

#include <QFile>

namespace vx::test {
namespace {

    QByteArray contents(const fs::path& path)
    {
        QFile file(qs(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void write(const fs::path& path, const QByteArray& bytes)
    {
        fs::create_directories(path.parent_path());
        QFile file(qs(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    class StoreMagnetRestoreTest : public TorrentStoreTest {
    protected:
        // The end of a run that saved nothing more: the store goes away and the
        // engine stops without taking resume data. What the last run stored
        // of the task's resume data is replaced by `resumeData` (none: no
        // checkpoint ever ran).
        void endRunWithoutSaving(
            std::unique_ptr<TorrentStore>& store, const TorrentTaskID& id, const std::optional<QByteArray>& resumeData)
        {
            endStore(store);
            runToEnd(engine.stopSession());
            auto record = storedRecord(id);
            ASSERT_TRUE(record);
            record->resumeData = resumeData;
            ASSERT_TRUE(repository.updateRecord(*record).ok());
        }

        // A store goes once its refresh ended: one still running when the
        // store is destroyed would outlive the use cases it runs on.
        void endStore(std::unique_ptr<TorrentStore>& store)
        {
            settle(*store);
            store.reset();
        }

        bool waitForFinished(const TorrentTaskID& id)
        {
            return waitForEngine(
                id, [](const TorrentEngineStatus& status) { return status.isFinished && !status.isChecking; });
        }
    };

    TEST_F(StoreMagnetRestoreTest, ALinkConfirmedBeforeItsFilesNeverWritesOverTheUsersFileAfterARestart)
    {
        struct Case {
            const char* name;
            // Killed once the engine decided the names, else before the metadata ever came.
            bool metadataArrived;
            std::optional<QByteArray> storedResumeData;
        };
        const Case cases[] = {
            { "clip.bin", true, std::nullopt },
            { "clap.bin", true, QByteArray("d4:junk") },
            { "clop.bin", false, std::nullopt },
        };
        const QByteArray mine = QByteArray("the user's own clip, forty-two bytes long!");
        ASSERT_EQ(mine.size(), 42);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string name = c.name;
            const QString renamed
                = QString::fromStdString(name).replace(QStringLiteral(".bin"), QStringLiteral(" (2).bin"));
            const MadeTorrent torrent
                = makeSeeded({ .name = name, .files = { { name, 150'000 } }, .singleFile = true });
            const fs::path save = savePath(QString::fromStdString(name).section(u'.', 0, 0)).toStdString();
            write(save / name, mine);

            auto store = makeStore();
            startAndSettle(*store);
            const TorrentAddResult added
                = runToEnd(store->addMagnet(QString::fromStdString(torrent.magnetLink()), qs(save), {}, std::nullopt,
                    QString(), c.metadataArrived ? TorrentImportStartMode::StartNow : TorrentImportStartMode::AddPaused,
                    std::nullopt));
            ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(added));
            const TorrentTaskID id = std::get<TorrentTaskID>(added);
            settle(*store);
            if (c.metadataArrived) {
                EXPECT_TRUE(waitUntil([&] {
                    const auto record = storedRecord(id);
                    return record && record->fileRenames;
                })) << "the decided names were never stored";
                EXPECT_EQ(storedRecord(id)->fileRenames, QStringList { renamed });
            } else {
                EXPECT_FALSE(storedRecord(id)->fileRenames);
            }
            endRunWithoutSaving(store, id, c.storedResumeData);

            auto restarted = makeStore();
            startAndSettle(*restarted);
            ASSERT_TRUE(find(restarted->tasks(), id)) << "the task was not restored";
            if (!c.metadataArrived) {
                runToEnd(restarted->perform(TorrentAction::resume(id)));
                settle(*restarted);
            }
            ASSERT_TRUE(waitForFinished(id));

            EXPECT_EQ(contents(save / name), mine) << "the user's file was written over";
            EXPECT_TRUE(filesEqual(save / renamed.toStdString(), torrent.payloadRoot / name));
            EXPECT_FALSE(fs::exists(save / QString(renamed).replace(u'2', u'3').toStdString()))
                << "the names were decided again over the task's own file";
            EXPECT_EQ(runToEnd(engine.downloadFilePaths(id)), QStringList { qs(save / renamed.toStdString()) });
            EXPECT_EQ(storedRecord(id)->fileRenames, QStringList { renamed });
            endStore(restarted);
            runToEnd(engine.stopSession());
            ASSERT_TRUE(repository.deleteTask(id.rawValue).ok());
        }
    }

    // A hybrid torrent pads its files, so the engine's file indexes are not the
    // places of the task's list; a new run has seen no preview of the link.
    // Resume data taken before the link's files came has no lists of its own.
    TEST_F(StoreMagnetRestoreTest, AStoredSelectionAndRenameLandOnTheirFiles)
    {
        const struct {
            const char* name;
            TorrentLayout layout;
            bool resumeDataBeforeMetadata; // else none was ever saved
        } cases[] = { { "padded", TorrentLayout::hybrid, false }, { "early", TorrentLayout::v1, true } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string name = c.name;
            const MadeTorrent torrent = makeSeeded({ .name = name,
                .files = { { "a.bin", 300'001 }, { "b.bin", 200'003 }, { "c.bin", 100'005 } },
                .layout = c.layout,
                .pieceSize = 32 * 1024 });
            const bool padded = c.layout == TorrentLayout::hybrid;
            ASSERT_EQ(torrent.info->num_files(), padded ? 6 : 3) << "a hybrid's files are each followed by a pad";
            const QString link = QString::fromStdString(torrent.magnetLink());
            const QString save = savePath(QString::fromStdString(name));
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::magnet(link);
            record.filePriorities = QList<qint64> { 0, 0, 4 };
            record.fileRenames = QStringList { QString(), QString(), QString::fromStdString(name + "/renamed-c.bin") };
            if (c.resumeDataBeforeMetadata) {
                // Taken while the task was still waiting for the link's files (it never ran).
                ASSERT_TRUE(runToEnd(engine.startSession()));
                const auto added = runToEnd(engine.addTorrentFromMagnet(link, save));
                ASSERT_TRUE(added);
                record.resumeData = runToEnd(engine.resumeData(added->id, {}));
                ASSERT_TRUE(record.resumeData);
                runToEnd(engine.stopSession());
            }
            TorrentTaskControlState control;
            control.id = id;
            ASSERT_TRUE(repository.upsert(record, control).ok());

            auto store = makeStore();
            startAndSettle(*store);
            ASSERT_TRUE(waitForFinished(id));

            const fs::path folder = fs::path(save.toStdString()) / name;
            EXPECT_TRUE(filesEqual(folder / "renamed-c.bin", torrent.payloadRoot / name / "c.bin"));
            for (const char* absent : { "a.bin", "b.bin", "c.bin" })
                EXPECT_FALSE(fs::exists(folder / absent)) << absent;
            const auto status = engineStatus(id);
            ASSERT_TRUE(status);
            ASSERT_EQ(status->files.size(), 3);
            EXPECT_FALSE(status->files[0].isSelected);
            EXPECT_FALSE(status->files[1].isSelected) << "b.bin is wanted";
            EXPECT_TRUE(status->files[2].isSelected);
            EXPECT_EQ(status->files[2].path, QString::fromStdString(name + "/renamed-c.bin"));
            if (padded) // a v1 piece may reach into the unwanted file before c.bin
                EXPECT_EQ(status->totalSize, 100'005);
            const std::vector<std::int64_t> priorities = wrapper.filePrioritiesForTorrent(torrent.nativeId);
            ASSERT_EQ(priorities.size(), padded ? 6u : 3u);
            EXPECT_EQ(priorities[0], 0);
            EXPECT_EQ(priorities[padded ? 2 : 1], 0);
            EXPECT_EQ(priorities[padded ? 4 : 2], 4);
            endStore(store);
            runToEnd(engine.stopSession());
            ASSERT_TRUE(repository.deleteTask(id.rawValue).ok());
        }
    }

} // namespace
} // namespace vx::test

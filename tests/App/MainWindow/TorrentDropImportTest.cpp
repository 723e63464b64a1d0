// Drops delivered as real QDropEvents to a small widget that forwards them,
// the way the main window does, with real files in a sandbox.

#include "App/MainWindow/TorrentDropImport.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vx::test {
namespace {

    // Forty hex digits, the length of a SHA-1 info-hash written as text.
    const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

    // Writes the index in hex, padded with zeros to the 40 digits of an info-hash, so different
    // indexes give different valid links. hashLink(11) ends in "0b".
    QString hashLink(int index)
    {
        return QStringLiteral("magnet:?xt=urn:btih:%1").arg(index, 40, 16, QLatin1Char('0'));
    }

    // The mask leaves just the permission bits, so the result can be compared with octal values
    // such as 0600.
    unsigned modeOf(const QString& path)
    {
        return unsigned(std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::mask);
    }

    // Keeps only a reference, so the import object has to outlive this widget.
    class DropTarget final : public QWidget {
    public:
        explicit DropTarget(TorrentDropImport& import)
            : import_(import)
        {
            // Qt passes drag and drop events only to widgets that have this set.
            setAcceptDrops(true);
        }

    protected:
        void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
        void dropEvent(QDropEvent* event) override
        {
            // The mime data belongs to the drag, so it is handled while the event is still being
            // delivered. The result is not looked at: the event is accepted even when the drop
            // held nothing usable.
            import_.handleDrop(*event->mimeData());
            event->acceptProposedAction();
        }

    private:
        TorrentDropImport& import_;
    };

    // What the window would have done with each outcome.
    struct Recorded {
        // The bool beside each path or link is the deferred flag that was passed along with it.
        QList<std::pair<QString, bool>> preparedFiles;
        QList<std::pair<QString, bool>> importedLinks;
        int unsupported = 0;
        int unreadable = 0;
        int torrentDrops = 0;
        // Holds one entry per batch with its number of links; a single link adds none.
        QList<qint64> magnetBatches;
        // Kept until a test calls it, which plays the part of "Got it". Leaving it uncalled is the
        // same as cancelling.
        std::function<void()> pendingLimitConfirmation;
        int limitAlerts = 0;
    };

    class TorrentDropImportTest : public ::testing::Test {
    protected:
        TorrentDropImportTest()
            : import(sandbox.makeDir(QStringLiteral("data")), actions())
            , target(import)
        {
        }

        // The callbacks capture the fixture and read its members when they run, so a test may set
        // sheetShowing or reset the record after the import object has been built.
        TorrentDropImport::Actions actions()
        {
            TorrentDropImport::Actions actions;
            actions.isAddSheetShowing = [this] { return sheetShowing; };
            actions.presentImportLimitAlert = [this](std::function<void()> onConfirm) {
                ++recorded.limitAlerts;
                recorded.pendingLimitConfirmation = std::move(onConfirm);
            };
            actions.showUnsupportedFile = [this] { ++recorded.unsupported; };
            actions.showUnreadableTorrent = [this] { ++recorded.unreadable; };
            actions.enqueueFilePreparation = [this](const QString& path, bool deferred) {
                recorded.preparedFiles.append({ path, deferred });
            };
            actions.importLink = [this](const QString& link, bool deferred) {
                recorded.importedLinks.append({ link, deferred });
            };
            actions.recordTorrentDrop = [this] { ++recorded.torrentDrops; };
            actions.recordMagnetBatchStarted = [this](qint64 count) { recorded.magnetBatches.append(count); };
            return actions;
        }

        // Sends both events synchronously, so the record is complete when this returns. The caller
        // keeps ownership of the mime data.
        void drop(QMimeData* mimeData)
        {
            // Qt delivers a drop only to the widget that accepted the drag's entry.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mimeData, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &enter);
            // An ASSERT in a helper leaves only the helper: the test that called it goes on, and
            // its own checks then report the missing result.
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent event(QPointF(5, 5), Qt::CopyAction, mimeData, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &event);
            EXPECT_TRUE(event.isAccepted());
        }

        // The content is a minimal bencoded dictionary whose info part names "x". Files made here
        // differ only in their names, which is what the in-place tests compare.
        QString torrentFile(const QString& name)
        {
            return sandbox.writeFile(QStringLiteral("downloads/") + name, QByteArrayLiteral("d4:infod4:name1:xee"));
        }

        // A folder that does not exist gives an empty list, so this also works before the first
        // copy has created it.
        QStringList copies() const { return QDir(import.importedTorrentsFolder()).entryList(QDir::Files); }

        // The order of these members matters. The import object is built from the sandbox and its
        // callbacks use the flag and the record, while the target refers to the import object, so
        // each comes after what it needs.
        TestSandbox sandbox;
        bool sheetShowing = false;
        Recorded recorded;
        TorrentDropImport import;
        DropTarget target;
    };

    TEST_F(TorrentDropImportTest, TorrentFileURLIsPreparedInPlaceWithoutCopy)
    {
        // The mixed-case extension shows that the match ignores case.
        const QString path = torrentFile(QStringLiteral("Ubuntu.Torrent"));
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(path) });
        drop(&mime);

        ASSERT_EQ(recorded.preparedFiles.size(), 1);
        // The dropped path itself is handed on, and false means that a lone item with no sheet
        // open is not deferred.
        EXPECT_EQ(recorded.preparedFiles[0], std::make_pair(path, false));
        EXPECT_EQ(recorded.torrentDrops, 1);
        // Not even the folder may exist, as it is needed only once something is copied.
        EXPECT_FALSE(QFileInfo::exists(import.importedTorrentsFolder()));
        EXPECT_EQ(recorded.unsupported + recorded.unreadable, 0);
    }

    TEST_F(TorrentDropImportTest, TorrentBytesAreCopiedUnderTheDataRootWithTheSuggestedName)
    {
        struct Case {
            const char* label;
            QString format;
            // No value means that the drop carries no suggested-name format at all, which differs
            // from a name that is present but unusable.
            std::optional<QString> suggestedName;
            QString expectedSuffix;
        };
        // The overlong case is counted in UTF-8 bytes. The letter takes two, so 105 of them make
        // 210; with 36 for the UUID, 1 for the hyphen and 8 for ".Torrent" the name comes to 255
        // bytes, the usual limit for one file name. In the last case only the suggested name marks
        // the plain data as a torrent.
        const QList<Case> cases = {
            { "upper-case suggested name kept", QStringLiteral("application/x-bittorrent"), QStringLiteral("X.TORRENT"),
                QStringLiteral("-X.TORRENT") },
            { "slash becomes hyphen", QStringLiteral("application/x-bittorrent"), QStringLiteral("a/b.torrent"),
                QStringLiteral("-a-b.torrent") },
            { "unnamed", QStringLiteral("application/x-bittorrent"), std::nullopt,
                QStringLiteral("-Dropped Torrent.torrent") },
            { "name without torrent extension ignored", QStringLiteral("application/x-bittorrent"),
                QStringLiteral("notes.txt"), QStringLiteral("-Dropped Torrent.torrent") },
            { "custom format naming torrent", QStringLiteral("application/vnd.example.TORRENT-data"),
                QStringLiteral("Show.torrent"), QStringLiteral("-Show.torrent") },
            { "overlong name shortened, extension kept", QStringLiteral("application/x-bittorrent"),
                QString(300, QChar(u'\u00e9')) + QStringLiteral(".Torrent"),
                QStringLiteral("-") + QString(105, QChar(u'\u00e9')) + QStringLiteral(".Torrent") },
            { "plain data named .torrent", QStringLiteral("application/octet-stream"), QStringLiteral("Data.Torrent"),
                QStringLiteral("-Data.Torrent") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // The record is reset for each case, but the import object stays, so copies of earlier
            // cases remain in the folder.
            recorded = {};
            // Adding the label makes the bytes of each case unique, so a copy holding another
            // case's data would fail the comparison below.
            const QByteArray bytes = QByteArrayLiteral("d8:announce0:4:infod4:name1:yee") + c.label;
            QMimeData mime;
            mime.setData(c.format, bytes);
            if (c.suggestedName)
                mime.setData(QStringLiteral("application/x-kde-suggestedfilename"), c.suggestedName->toUtf8());
            drop(&mime);

            ASSERT_EQ(recorded.preparedFiles.size(), 1);
            const QFileInfo copy(recorded.preparedFiles[0].first);
            // The parent of the copy must be the import folder itself. A slash kept from
            // "a/b.torrent" would have put the file one level deeper.
            EXPECT_EQ(copy.absolutePath(), QFileInfo(import.importedTorrentsFolder()).absoluteFilePath());
            EXPECT_TRUE(copy.fileName().endsWith(c.expectedSuffix)) << copy.fileName().toStdString();
            // A 36-character upper-case UUID comes first.
            EXPECT_EQ(copy.fileName().left(36), copy.fileName().left(36).toUpper());
            EXPECT_EQ(copy.fileName().mid(36, 1), QStringLiteral("-"));
            // Only the owner may read and write a copy; the folder is checked for 0700 after the
            // loop.
            EXPECT_EQ(modeOf(copy.absoluteFilePath()), 0600);
            QFile file(copy.absoluteFilePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes);
            EXPECT_EQ(recorded.torrentDrops, 1);
        }
        EXPECT_EQ(modeOf(import.importedTorrentsFolder()), 0700);
    }

    TEST_F(TorrentDropImportTest, UnusableItemsShowUnsupportedFileAndAddNothing)
    {
        struct Case {
            const char* label;
            std::function<void(QMimeData&)> fill;
            QString logged;
        };
        const QString textFile = sandbox.writeFile(QStringLiteral("downloads/readme.TXT"), "hello");
        // A well-formed hash with a tracker and a fragment added, so the whole link is refused
        // although its hash can still be read and logged.
        const QString refused
            = QStringLiteral("magnet:?xt=urn:btih:") + kHash + QStringLiteral("&tr=http://t.example/secret#x");
        // The length in the log counts characters: "nothing to see here" has 19. It contains no
        // hash, hence hash=none.
        const QList<Case> cases = {
            { "text file keeps its extension in the log",
                [&](QMimeData& m) { m.setUrls({ QUrl::fromLocalFile(textFile) }); },
                QStringLiteral("dropped file rejected extension=TXT") },
            { "web address without a link logs only its scheme",
                [](QMimeData& m) { m.setUrls({ QUrl(QStringLiteral("https://example.org/files?key=secret")) }); },
                QStringLiteral("dropped URL rejected scheme=https") },
            { "text without a link", [](QMimeData& m) { m.setText(QStringLiteral("nothing to see here")); },
                QStringLiteral("dropped text did not contain a supported torrent link kind=invalid length=19 hash=none") },
            // A refused link is said with its length and hash, never its text.
            { "text with a refused link", [&](QMimeData& m) { m.setText(refused); },
                QStringLiteral("dropped text did not contain a supported torrent link kind=invalid length=")
                    + QString::number(refused.size()) + QStringLiteral(" hash=") + kHash },
            { "only an image",
                [](QMimeData& m) { m.setData(QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG")); },
                QStringLiteral("identifiers=image/png") },
            { "empty drop", [](QMimeData&) {}, QStringLiteral("No drag-and-drop provider was available") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            recorded = {};
            // A new capture per case, made before the drop, so a message from an earlier case
            // cannot satisfy the check.
            LogCapture log;
            QMimeData mime;
            c.fill(mime);
            drop(&mime);

            EXPECT_EQ(recorded.unsupported, 1);
            EXPECT_TRUE(recorded.preparedFiles.isEmpty());
            EXPECT_TRUE(recorded.importedLinks.isEmpty());
            EXPECT_EQ(recorded.torrentDrops, 0);
            EXPECT_TRUE(log.contains(c.logged)) << log.joined().toStdString();
            // The word stands in the web address's query and in the refused link's tracker, so
            // this fails if either text is written to the log in full.
            EXPECT_FALSE(log.contains(QStringLiteral("secret")));
        }
        EXPECT_TRUE(copies().isEmpty());
    }

    TEST_F(TorrentDropImportTest, LinksInURLsAndTextBecomeMagnetImports)
    {
        struct Case {
            const char* label;
            std::function<void(QMimeData&)> fill;
            QStringList links;
            bool deferred;
        };
        const QString magnet = QStringLiteral("magnet:?xt=urn:btih:") + kHash;
        // The deferred flag follows the number of links found: one is presented at once, two are
        // both deferred. A page address counts as a link when it holds an info-hash, and is then
        // rewritten as a plain magnet link.
        const QList<Case> cases = {
            { "URL holding a bare info-hash",
                [](QMimeData& m) { m.setUrls({ QUrl(QStringLiteral("https://example.org/t/") + kHash) }); }, { magnet },
                false },
            { "magnet URL", [&](QMimeData& m) { m.setUrls({ QUrl(magnet) }); }, { magnet }, false },
            { "one link in text presents without deferral",
                [&](QMimeData& m) { m.setText(QStringLiteral("see ") + magnet + QStringLiteral(" now")); }, { magnet },
                false },
            { "two links in text defer both",
                [](QMimeData& m) { m.setText(hashLink(1) + QStringLiteral("\n") + hashLink(2)); },
                { hashLink(1), hashLink(2) }, true },
            { "HTML with escaped ampersands",
                [](QMimeData& m) {
                    // Inside HTML the separator is written as an entity. It has to be decoded
                    // before the link is read, or the name parameter would be called "amp;dn"
                    // instead of "dn".
                    m.setData(QStringLiteral("text/html"),
                        (QStringLiteral("<a href=\"") + hashLink(3) + QStringLiteral("&amp;dn=x\">x</a>")).toUtf8());
                },
                { hashLink(3) + QStringLiteral("&dn=x") }, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            recorded = {};
            QMimeData mime;
            c.fill(mime);
            drop(&mime);

            QStringList links;
            for (const auto& [link, deferred] : recorded.importedLinks) {
                links.append(link);
                EXPECT_EQ(deferred, c.deferred);
            }
            EXPECT_EQ(links, c.links);
            // Counted once per drop, not per link, so the case with two links also gives 1.
            EXPECT_EQ(recorded.torrentDrops, 1);
            // A batch is reported from two links on, with the number of links as its value.
            EXPECT_EQ(
                recorded.magnetBatches, c.links.size() >= 2 ? QList<qint64> { c.links.size() } : QList<qint64> {});
            EXPECT_EQ(recorded.unsupported, 0);
        }
    }

    TEST_F(TorrentDropImportTest, TextFileURLIsImportedInPlace)
    {
        const QString path = torrentFile(QStringLiteral("Named.torrent"));
        QMimeData mime;
        // The spaces and the newline around the address have to be trimmed before it is parsed.
        // What remains is a local file, so it is treated like a dropped file and not copied.
        mime.setText(QStringLiteral("  ") + QUrl::fromLocalFile(path).toString() + QStringLiteral("\n"));
        drop(&mime);
        ASSERT_EQ(recorded.preparedFiles.size(), 1);
        EXPECT_EQ(recorded.preparedFiles[0].first, path);
        EXPECT_TRUE(copies().isEmpty());
    }

    TEST_F(TorrentDropImportTest, BatchesOverTenAskFirst)
    {
        // Eleven distinct links in text: "Got it" submits the first ten, deferred.
        {
            QStringList links;
            // Eleven is the smallest number that goes over the limit of ten.
            for (int i = 1; i <= 11; ++i)
                links.append(hashLink(i));
            QMimeData mime;
            mime.setText(links.join(QLatin1Char('\n')));
            drop(&mime);
            ASSERT_EQ(recorded.limitAlerts, 1);
            // Nothing may be submitted while the question is open; the links wait in the stored
            // continuation.
            EXPECT_TRUE(recorded.importedLinks.isEmpty());
            recorded.pendingLimitConfirmation();
            ASSERT_EQ(recorded.importedLinks.size(), 10);
            EXPECT_EQ(recorded.importedLinks.first(), std::make_pair(hashLink(1), true));
            // The tenth link comes last and the eleventh is left out, so the order of the text
            // decides which ones are kept.
            EXPECT_EQ(recorded.importedLinks.last(), std::make_pair(hashLink(10), true));
            // The batch counts the ten links submitted, not the eleven found.
            EXPECT_EQ(recorded.magnetBatches, QList<qint64> { 10 });
        }
        // Twelve file URLs: "Cancel All" (the continuation never runs) adds none,
        // "Got it" prepares the first ten in drop order.
        {
            // Clearing the record also drops the old continuation, so the call further down can
            // only run the one from this drop.
            recorded = {};
            QList<QUrl> urls;
            for (int i = 1; i <= 12; ++i)
                urls.append(QUrl::fromLocalFile(torrentFile(QStringLiteral("f%1.torrent").arg(i))));
            QMimeData mime;
            mime.setUrls(urls);
            drop(&mime);
            ASSERT_EQ(recorded.limitAlerts, 1);
            EXPECT_TRUE(recorded.preparedFiles.isEmpty());
            recorded.pendingLimitConfirmation();
            ASSERT_EQ(recorded.preparedFiles.size(), 10);
            for (int i = 0; i < 10; ++i) {
                // True marks each file as deferred, since it is one of several.
                EXPECT_EQ(recorded.preparedFiles[i], std::make_pair(urls[i].toLocalFile(), true));
            }
        }
    }

    TEST_F(TorrentDropImportTest, UnusableProvidersDoNotCountTowardsTheLimit)
    {
        QList<TorrentDropProvider> providers;
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            TorrentDropProvider provider;
            // Picks the indexes 1, 5 and 9, so three of the twelve providers are usable and nine
            // hold only an image.
            if (i % 4 == 1) {
                paths.append(torrentFile(QStringLiteral("u%1.torrent").arg(i)));
                provider.typeIdentifiers = { QStringLiteral("text/uri-list") };
                provider.url = QUrl::fromLocalFile(paths.last());
            } else {
                provider.typeIdentifiers = { QStringLiteral("image/png") };
                provider.data.append({ QStringLiteral("image/png"), QByteArrayLiteral("png") });
            }
            providers.append(provider);
        }
        // Passes the providers in directly, without mime data or a widget. Three usable ones are
        // enough for true.
        EXPECT_TRUE(import.handleDrop(providers));
        EXPECT_EQ(recorded.limitAlerts, 0);
        // The nine images are passed over silently, because other items of the same drop could be
        // used.
        EXPECT_EQ(recorded.unsupported, 0);
        ASSERT_EQ(recorded.preparedFiles.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(recorded.preparedFiles[i], std::make_pair(paths[i], true));

        // Past the limit the unusable ones stay and the usable ones stop at ten.
        QList<TorrentDropProvider> many = providers;
        // Nine more copies of one usable provider make 3 + 9 = 12 usable. Ten of these are kept
        // along with the nine images, 19 in all, and repeats of the same file count one by one.
        for (int i = 0; i < 9; ++i)
            many.append(providers[1]);
        const QList<TorrentDropProvider> limited = TorrentDropImport::limitedDropProviders(many);
        EXPECT_EQ(std::count_if(limited.begin(), limited.end(), &TorrentDropImport::isUsable), 10);
        EXPECT_EQ(limited.size(), 10 + 9);
    }

    TEST_F(TorrentDropImportTest, OpenAddSheetDefersEvenASingleItem)
    {
        // The import object asks for this through its callback during the drop, so setting it
        // after construction is early enough.
        sheetShowing = true;
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(torrentFile(QStringLiteral("one.torrent"))) });
        drop(&mime);
        ASSERT_EQ(recorded.preparedFiles.size(), 1);
        EXPECT_TRUE(recorded.preparedFiles[0].second);
    }

    TEST_F(TorrentDropImportTest, OversizedTorrentDataIsRefusedBeforeWriting)
    {
        QMimeData mime;
        // One byte over the limit, the smallest size that must be refused.
        mime.setData(
            QStringLiteral("application/x-bittorrent"), QByteArray(TorrentDropImport::maximumTorrentDataSize + 1, 'd'));
        mime.setData(QStringLiteral("application/x-kde-suggestedfilename"), "big.torrent");
        drop(&mime);
        // Oversized data is reported as an unreadable torrent, not as an unsupported file, since
        // its type was recognised.
        EXPECT_EQ(recorded.unreadable, 1);
        EXPECT_TRUE(recorded.preparedFiles.isEmpty());
        EXPECT_TRUE(copies().isEmpty());

        // The limit itself is still accepted.
        recorded = {};
        QMimeData atLimit;
        // These bytes are no valid torrent either, yet they are copied and prepared: at this point
        // only the size counts.
        atLimit.setData(
            QStringLiteral("application/x-bittorrent"), QByteArray(TorrentDropImport::maximumTorrentDataSize, 'd'));
        drop(&atLimit);
        EXPECT_EQ(recorded.unreadable, 0);
        EXPECT_EQ(recorded.preparedFiles.size(), 1);
    }

    TEST_F(TorrentDropImportTest, ReleaseDeletesOnlyCopiesMadeHere)
    {
        // Damaged bytes are copied and prepared; the failed preparation releases the copy.
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-bittorrent"), QByteArrayLiteral("not bencode"));
        drop(&mime);
        ASSERT_EQ(recorded.preparedFiles.size(), 1);
        // The path has to be taken from the record, because the copy's name starts with a
        // generated UUID that the test cannot predict.
        const QString copy = recorded.preparedFiles[0].first;

        const QString inPlace = torrentFile(QStringLiteral("kept.torrent"));
        const QString outside = sandbox.writeFile(QStringLiteral("data/outside.torrent"), "x");
        // The path begins with the folder's own path, so comparing prefixes would take it for a
        // copy. The ".." has to be resolved first.
        const QString traversal = import.importedTorrentsFolder() + QStringLiteral("/../outside.torrent");
        struct Case {
            const char* label;
            QString path;
            bool released;
        };
        // Only deleting a real copy gives true. A missing file inside the folder gives false, so
        // the result tells whether something was removed.
        const QList<Case> cases = {
            { "file dropped in place", inPlace, false },
            { "path climbing out of the folder", traversal, false },
            { "missing file", import.importedTorrentsFolder() + QStringLiteral("/gone.torrent"), false },
            { "the copy", copy, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(import.releaseCopy(c.path), c.released);
        }
        EXPECT_FALSE(QFileInfo::exists(copy));
        // Both files must survive: refusing a path has to mean that the file was left alone, not
        // just that false came back.
        EXPECT_TRUE(QFileInfo::exists(inPlace));
        EXPECT_TRUE(QFileInfo::exists(outside));
    }

    TEST_F(TorrentDropImportTest, SweepRemovesDayOldCopiesNoTaskNames)
    {
        // Returns a value, and gtest's ASSERT macros work only in functions returning void. A
        // failed copy is therefore noted with EXPECT and an empty path is handed back.
        const auto write = [&](const QString& name) {
            const auto path = import.copyDroppedTorrentData(QByteArrayLiteral("d4:infod4:name1:zee"), name);
            EXPECT_TRUE(path.has_value());
            return path.value_or(QString());
        };
        const QString staleUnused = write(QStringLiteral("a.torrent"));
        const QString staleReferenced = write(QStringLiteral("b.torrent"));
        const QString fresh = write(QStringLiteral("c.torrent"));
        // Taken once and passed on to the sweep, so the ages below are exact however slowly the
        // test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QString& path : { staleUnused, staleReferenced }) {
            // Qt can set a file's time only while the file is open, so it is opened although
            // nothing is written.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // One minute past a day: 86400 + 60 = 86460 seconds old.
            ASSERT_TRUE(file.setFileTime(now.addSecs(-(24 * 3600 + 60)), QFileDevice::FileModificationTime));
        }
        QFile freshFile(fresh);
        ASSERT_TRUE(freshFile.open(QIODevice::ReadWrite));
        // One minute short of a day, 86340 seconds, so the two ages enclose the limit from both
        // sides.
        ASSERT_TRUE(freshFile.setFileTime(now.addSecs(-(24 * 3600 - 60)), QFileDevice::FileModificationTime));
        freshFile.close();

        // Two copies are old enough, but one is in the set of paths still in use, so just one is
        // removed and counted.
        EXPECT_EQ(import.sweepStaleCopies(QSet<QString> { staleReferenced }, now), 1);
        EXPECT_FALSE(QFileInfo::exists(staleUnused));
        EXPECT_TRUE(QFileInfo::exists(staleReferenced));
        EXPECT_TRUE(QFileInfo::exists(fresh));
    }

    TEST(TorrentDropTextTest, DecodesUtf8ThenUtf16ThenAscii)
    {
        EXPECT_EQ(TorrentDropImport::droppedText(QStringLiteral("h\u00e9").toUtf8()), QStringLiteral("h\u00e9"));
        const QString wide = QStringLiteral("magnet");
        // The raw UTF-16 bytes of the word, two for each of its six letters and without a byte
        // order mark.
        const QByteArray utf16(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
        // The extra 0xff makes 13 bytes. That byte never occurs in UTF-8, an odd length cannot be
        // whole UTF-16 units, and it lies outside ASCII, so each decoding fails and there is no
        // text.
        EXPECT_EQ(TorrentDropImport::droppedText(utf16 + QByteArray(1, '\xff')), std::nullopt);
        // FF FE is the little-endian byte order mark. It rules out UTF-8, so the second decoding
        // is used, and the mark itself does not appear in the result.
        EXPECT_EQ(TorrentDropImport::droppedText(QByteArray("\xff\xfe", 2) + utf16), wide);
    }

} // namespace
} // namespace vx::test

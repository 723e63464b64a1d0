/*
 * Checks the confirmation sheet and its file section, from plain rules up to clicks and keys on
 * shown widgets. The static functions statistics(), health(), showsInsufficientSpaceWarning() and
 * canAdd() turn a draft into texts and decisions and are tested with tables of drafts, without a
 * window. FileSectionTest and SheetTest then build real widgets on an
 * AddTorrentConfirmationWindowModel: gestures write the draft or call the model's callbacks, and
 * each draft change flows back into what is shown. Time comes from an injected clock, so schedules
 * pass without waiting. In both fixtures the model must outlive the widget built on it.
 */
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationSheet.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentFileList.h"
#include "Shared/Platform/PlatformTestSupport.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "support/TestSandbox.h"

#include <QAbstractButton>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // A 64-bit constant, so that products such as 3 * 1024 * MiB, which is 3221225472, do not
    // overflow a 32-bit int.
    constexpr qint64 MiB = 1024 * 1024;

    // Builds one entry. Whether it is a pad is set by the flag and not derived from the path, so a
    // test can combine pad and selected freely.
    TorrentImportFileEntry file(const QString& path, qint64 size, bool selected = true, bool pad = false)
    {
        TorrentImportFileEntry entry;
        entry.path = path;
        entry.name = TorrentImportFileEntry::nameForPath(path);
        entry.size = size;
        entry.isSelected = selected;
        entry.isPadFile = pad;
        return entry;
    }

    // Ten thousand files, every 50th entry (from the 7th) an unselected pad.
    TorrentImportFileEntries manyFilesWithPads(int count = 10000)
    {
        TorrentImportFileEntries files;
        files.reserve(count);
        for (int i = 0; i < count; ++i) {
            // True for 7, 57, 107 and so on up to 9957, which makes 200 pads among 10000 files.
            const bool pad = i % 50 == 7;
            // Real files get MiB + i bytes and their number in the name, so no two are alike and a
            // mix-up of positions shows. Entry 4321 is "Album/Disc 43/Track 4321.flac".
            files.append(pad ? file(QStringLiteral(".pad/%1").arg(i), 1000, false, true)
                             : file(QStringLiteral("Album/Disc %1/Track %2.flac").arg(i / 100).arg(i), MiB + i));
        }
        return files;
    }

    // Can be added as it stands, with files, sizes, free space and swarm values all unknown. The
    // tables below apply one edit each to a fresh copy.
    TorrentImportDraft readyDraft()
    {
        TorrentImportDraft draft = TorrentImportDraft::makeEmpty(QStringLiteral("/data/Downloads"));
        draft.source = TorrentImportSource::magnet(
            QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"));
        draft.displayName = QStringLiteral("Album");
        return draft;
    }

    std::unique_ptr<AddTorrentConfirmationWindowModel> modelWith(const TorrentImportDraft& draft)
    {
        auto model = std::make_unique<AddTorrentConfirmationWindowModel>();
        model->setDraft(draft);
        return model;
    }

    // Positions in the draft's list, not rows of the view, which leaves pads out.
    QList<qsizetype> padPositions(const TorrentImportFileEntries& files)
    {
        QList<qsizetype> positions;
        for (qsizetype i = 0; i < files.size(); ++i)
            if (files.at(i).isPadFile)
                positions.append(i);
        return positions;
    }

    // --- file list -----------------------------------------------------------

    TEST(AddTorrentFileSelection, HeaderStateIgnoresPads)
    {
        // The selection of the pad varies, to show that it counts neither for nor against the
        // state.
        const auto pad = [](bool selected) { return file(QStringLiteral(".pad/0"), 10, selected, true); };
        // No value means the files are not known yet, an empty list that there are none; both give
        // None. With two selected files and an unselected pad the state is All, where counting the
        // pad would give Partial.
        struct Case {
            const char* name;
            std::optional<TorrentImportFileEntries> files;
            FileSelectionState expected;
        } cases[] = {
            { "unknown files", std::nullopt, FileSelectionState::None },
            { "empty list", TorrentImportFileEntries {}, FileSelectionState::None },
            { "only a selected pad", TorrentImportFileEntries { pad(true) }, FileSelectionState::None },
            { "all shown selected, pad not", TorrentImportFileEntries { file("a", 1), pad(false), file("b", 1) },
                FileSelectionState::All },
            { "one of two", TorrentImportFileEntries { file("a", 1), file("b", 1, false) },
                FileSelectionState::Partial },
            { "none shown selected, pad is", TorrentImportFileEntries { file("a", 1, false), pad(true) },
                FileSelectionState::None },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(fileSelectionState(c.files), c.expected);
        }
    }

    // A file section on a draft of ten thousand entries, shown in a window of its own so that rows
    // can be located and clicked.
    class FileSectionTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            TorrentImportDraft draft = readyDraft();
            // Kept as the original list. The model's draft changes with each toggle, and the tests
            // compare it with this copy.
            files = manyFilesWithPads();
            draft.files = files;
            model = modelWith(draft);
            section = std::make_unique<AddTorrentFileSection>(model.get());
            section->resize(400, section->sizeHint().height());
            section->show();
            // Row positions and mouse clicks are only meaningful once the window is really on
            // screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
        }

        QRect rowRect(int row) const
        {
            QListView* view = section->listView();
            // Scrolls first, because a row outside the visible part has no place that a click
            // could hit. The rectangle is in viewport coordinates, so clicks must go to viewport()
            // and not to the view.
            view->scrollTo(section->listModel()->index(row), QAbstractItemView::PositionAtTop);
            return view->visualRect(section->listModel()->index(row));
        }

        TorrentImportFileEntries files;
        std::unique_ptr<AddTorrentConfirmationWindowModel> model;
        // Declared after the model, so it is destroyed first; it was built on a plain pointer to
        // the model.
        std::unique_ptr<AddTorrentFileSection> section;
    };

    // The view counts rows without pads while the draft keeps them, so each row needs translating.
    // In every 50 entries 49 have a row: row 5000 is 102 * 49 + 2 and maps to position 102 * 50 +
    // 2 = 5102.
    TEST_F(FileSectionTest, RowsLeavePadsOutAndMapToDraftPositions)
    {
        const QList<qsizetype> pads = padPositions(files);
        ASSERT_EQ(pads.size(), 200);
        AddTorrentFileListModel* rows = section->listModel();
        ASSERT_EQ(rows->rowCount(), 10000 - 200);
        // Picked around the first pad, in the middle and at the end. Rows 0 and 6 equal their
        // position, row 7 is the first one shifted, and the last row 9799 maps to 9999.
        for (int row : { 0, 6, 7, 8, 5000, 9799 }) {
            SCOPED_TRACE(row);
            const qsizetype position = rows->draftPosition(row);
            // Pads can only push a position beyond its row. The check also stops at -1, before
            // files.at() would be called out of range.
            ASSERT_GE(position, row);
            EXPECT_FALSE(files.at(position).isPadFile);
            EXPECT_EQ(rows->data(rows->index(row), Qt::DisplayRole).toString(), files.at(position).name);
        }
        EXPECT_EQ(rows->draftPosition(7), 8); // the pad at 7 has no row
        // Rows run from 0 to 9799, so 9800 is the first one past the end.
        EXPECT_EQ(rows->draftPosition(9800), -1);
        EXPECT_EQ(section->content(), AddTorrentFileSection::Content::List);
        // The height is fixed however many rows there are; the list scrolls within it.
        EXPECT_EQ(section->listView()->height(), AddTorrentFileSection::listHeight);
    }

    TEST_F(FileSectionTest, ToggleAllWritesTheDraftOnceAndLeavesPadsAlone)
    {
        // One signal for a change to 9800 entries matters, because everything that follows the
        // draft refreshes on each signal.
        QSignalSpy draftWrites(model.get(), &AddTorrentConfirmationWindowModel::draftChanged);
        QAbstractButton* header = section->headerCheckBox();
        // The check box carries the name of its symbol as accessible name, which lets the test
        // read the drawn state: filled check for all, empty square for none, minus for partial.
        EXPECT_EQ(header->accessibleName(), "symbol_checkmark_square_fill");

        // All → none → all, each by one click and one write.
        QTest::mouseClick(header, Qt::LeftButton);
        EXPECT_EQ(draftWrites.count(), 1);
        EXPECT_EQ(fileSelectionState(model->draft().files), FileSelectionState::None);
        EXPECT_EQ(header->accessibleName(), "symbol_square");
        QTest::mouseClick(header, Qt::LeftButton);
        EXPECT_EQ(draftWrites.count(), 2);
        EXPECT_EQ(fileSelectionState(model->draft().files), FileSelectionState::All);

        // Partial selects everything.
        toggleFileSelection(*model, 3);
        // Position 3 is an ordinary file, so 9799 of 9800 remain selected.
        EXPECT_EQ(header->accessibleName(), "symbol_minus_square_fill");
        // Drops the write made by the single toggle, so the count below belongs to the header
        // click alone.
        draftWrites.clear();
        QTest::mouseClick(header, Qt::LeftButton);
        EXPECT_EQ(draftWrites.count(), 1);
        EXPECT_EQ(header->accessibleName(), "symbol_checkmark_square_fill");

        // After several rounds of selecting everything the pads still have to be unselected, as
        // they were in the beginning.
        for (qsizetype position : padPositions(files))
            EXPECT_FALSE(model->draft().files->at(position).isSelected) << position;
    }

    TEST_F(FileSectionTest, ClickingARowTogglesOnlyItsEntry)
    {
        // Far enough down for row and position to differ clearly: 4321 is 88 * 49 + 9, which gives
        // position 4410. Using the row number as position would toggle the wrong file.
        const int row = 4321;
        const qsizetype position = section->listModel()->draftPosition(row);
        const QRect rect = rowRect(row);
        ASSERT_TRUE(rect.isValid());
        QSignalSpy draftWrites(model.get(), &AddTorrentConfirmationWindowModel::draftChanged);
        QTest::mouseClick(section->listView()->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(draftWrites.count(), 1);

        // Compares the complete list, so a change to any other entry fails the test as well.
        TorrentImportFileEntries expected = files;
        expected[position].isSelected = false;
        EXPECT_EQ(*model->draft().files, expected);
        EXPECT_FALSE(section->listModel()
                         ->data(section->listModel()->index(row), AddTorrentFileListModel::SelectedRole)
                         .toBool());
        EXPECT_EQ(section->headerCheckBox()->accessibleName(), "symbol_minus_square_fill");
        EXPECT_EQ(section->listView()->height(), AddTorrentFileSection::listHeight);
    }

    TEST_F(FileSectionTest, TogglesOutsideTheListOrOnPadsAreIgnored)
    {
        QSignalSpy draftWrites(model.get(), &AddTorrentConfirmationWindowModel::draftChanged);
        // Just before the list, just past its end, and the first pad. Each call returns without
        // writing, so not even an unchanged draft is announced.
        for (qsizetype position : { qsizetype(-1), qsizetype(10000), qsizetype(7) })
            toggleFileSelection(*model, position);
        EXPECT_EQ(draftWrites.count(), 0);
    }

    TEST_F(FileSectionTest, ShowsLoadingListOrNothing)
    {
        using Content = AddTorrentFileSection::Content;
        // Loading takes precedence over a list that is already known. The draft keeps its files,
        // so the list returns as soon as the flag goes off.
        model->setResolvingFileDetails(true);
        EXPECT_EQ(section->content(), Content::Loading);
        model->setResolvingFileDetails(false);
        EXPECT_EQ(section->content(), Content::List);

        // A known empty list and, below, unknown files look the same: when nothing is being
        // fetched, the section disappears.
        model->updateDraft([](TorrentImportDraft& draft) { draft.files = TorrentImportFileEntries {}; });
        EXPECT_EQ(section->content(), Content::Nothing);
        EXPECT_TRUE(section->isHidden());
        model->updateDraft([](TorrentImportDraft& draft) { draft.files.reset(); });
        EXPECT_EQ(section->content(), Content::Nothing);

        // Resolved files arrive: a new list of rows, still 104 high.
        model->updateDraft([](TorrentImportDraft& draft) {
            // The section was hidden before this, so it also has to come back on its own when the
            // draft changes.
            draft.files = TorrentImportFileEntries { file("a", 1), file("b", 2) };
        });
        EXPECT_EQ(section->content(), Content::List);
        EXPECT_EQ(section->listModel()->rowCount(), 2);
        EXPECT_EQ(section->listView()->height(), AddTorrentFileSection::listHeight);
    }

    // --- sheet -----------------------------------------------------------------

    const AppLocale english = AppLocale::fromIdentifier(QStringLiteral("en"));

    // Unknown values read "-" while a known 0 is shown as 0. The file count falls back to the
    // entries without pads, the size to the total size while there are no entries.
    TEST(AddTorrentConfirmationSheetRules, StatisticsTexts)
    {
        // edit turns a ready draft into the case; the two flags say whether file details and swarm
        // details are still being fetched.
        struct Case {
            const char* name;
            std::function<void(TorrentImportDraft&)> edit;
            bool resolvingFiles;
            bool resolvingSwarm;
            AddTorrentConfirmationSheet::Statistics expected;
        } cases[] = {
            { "nothing known", [](TorrentImportDraft&) {}, false, false,
                { "-", "-", "-", "Peers: -", "Seeds: -", "Torrent Health: Unknown" } },
            { "all known",
                [](TorrentImportDraft& d) {
                    d.fileCount = 3;
                    // The size covers selected files only: 1 MiB + 512 KiB = 1.5 MB, with the
                    // unselected second file left out. The file count still says 3.
                    d.files = TorrentImportFileEntries { file("a", MiB), file("b", MiB, false), file("c", 512 * 1024) };
                    // 3 * 1024 MiB, shown as 3.0 GB because units step by 1024.
                    d.availableSpaceBytes = 3LL * 1024 * MiB;
                    d.peers = 12;
                    d.seeds = 0;
                    d.healthText = "Good";
                },
                false, false,
                { "3 Files", "1.5 MB", "3.0 GB Available", "Peers: 12", "Seeds: 0", "Torrent Health: Good" } },
            { "count from the entries, pads left out",
                [](TorrentImportDraft& d) {
                    // The pad is selected and still not counted; otherwise the text would be "2
                    // Files".
                    d.files = TorrentImportFileEntries { file("a", 1024), file(".pad/1", 10, true, true) };
                },
                false, false, { "1 File", "1.0 KB", "-", "Peers: -", "Seeds: -", "Torrent Health: Unknown" } },
            { "count 0 is shown", [](TorrentImportDraft& d) { d.fileCount = 0; }, false, false,
                { "0 Files", "-", "-", "Peers: -", "Seeds: -", "Torrent Health: Unknown" } },
            { "total size while files unknown", [](TorrentImportDraft& d) { d.totalSize = 2048; }, false, false,
                { "-", "2.0 KB", "-", "Peers: -", "Seeds: -", "Torrent Health: Unknown" } },
            { "resolving hides known values",
                [](TorrentImportDraft& d) {
                    // The draft holds real values here, yet the flags win: the first hides count
                    // and size, the second hides peers and seeds and turns the health into
                    // "Checking".
                    d.fileCount = 2;
                    d.files = TorrentImportFileEntries { file("a", 1024), file("b", 1024) };
                    d.peers = 4;
                    d.seeds = 2;
                    d.healthText = "Good";
                },
                true, true, { "-", "-", "-", "Peers: -", "Seeds: -", "Torrent Health: Checking" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TorrentImportDraft draft = readyDraft();
            c.edit(draft);
            // The locale is passed in, so the expected texts do not depend on the language chosen
            // for the application.
            const auto texts
                = AddTorrentConfirmationSheet::statistics(draft, c.resolvingFiles, c.resolvingSwarm, english);
            EXPECT_EQ(texts.files, c.expected.files);
            EXPECT_EQ(texts.size, c.expected.size);
            EXPECT_EQ(texts.freeSpace, c.expected.freeSpace);
            EXPECT_EQ(texts.peers, c.expected.peers);
            EXPECT_EQ(texts.seeds, c.expected.seeds);
            EXPECT_EQ(texts.healthLine, c.expected.healthLine);
        }
    }

    // The file count takes the plural form its language gives the number:
    // English and German tell one from the rest, French counts 0 and 1 as
    // singular, Polish and Russian have three forms picked by the last digits,
    // Japanese has one.
    TEST(AddTorrentConfirmationSheetRules, TheFileCountTakesThePluralFormOfItsLanguage)
    {
        // Polish 12 and 22 both end in 2 but take different forms, as do Russian 11 and 21. The
        // count 5000000001 checks that the form is picked from all 64 bits: cut to 32 bits it
        // would be 705032705, which ends in 5 and takes another form.
        const struct {
            const char* language;
            qint64 count;
            const char* text;
        } cases[] = {
            { "en", 1, "1 File" },
            { "en", 0, "0 Files" },
            { "en", 2, "2 Files" },
            { "en", 12345, "12345 Files" },
            { "de", 1, "1 Datei" },
            { "de", 21, "21 Dateien" },
            { "fr", 0, "0 Fichier" },
            { "fr", 1, "1 Fichier" },
            { "fr", 2, "2 Fichiers" },
            { "pl", 1, "1 Plik" },
            { "pl", 3, "3 Pliki" },
            { "pl", 5, "5 Plików" },
            { "pl", 12, "12 Plików" },
            { "pl", 22, "22 Pliki" },
            { "ru", 1, "1 Файл" },
            { "ru", 21, "21 Файл" },
            { "ru", 3, "3 Файла" },
            { "ru", 11, "11 Файлов" },
            { "ru", 5000000001, "5000000001 Файл" },
            { "ja", 1, "1 ファイル" },
            { "ja", 7, "7 ファイル" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
            TorrentImportDraft draft = readyDraft();
            // Only the count is set and there are no entries, so the text depends on this number
            // alone.
            draft.fileCount = c.count;
            const auto texts = AddTorrentConfirmationSheet::statistics(
                draft, false, false, AppLocale::fromIdentifier(QString::fromLatin1(c.language)));
            EXPECT_EQ(texts.files, QString::fromUtf8(c.text));
        }
    }

    // The health text is compared as a whole and with its case: "good", "GOOD" and "Good " with a
    // trailing space all fall back to Unknown. A fetch in progress wins over the text, so "Good"
    // then reads "Checking".
    TEST(AddTorrentConfirmationSheetRules, HealthIsMatchedExactly)
    {
        struct Case {
            QString text;
            bool resolving;
            QString title;
            ColorResource dot;
            QString helpStart;
        } cases[] = {
            { "Good", false, "Good", ColorResource::PaletteSystemGreen, "Multiple seeders" },
            { "Fair", false, "Fair", ColorResource::PaletteSystemYellow, "Limited seeders" },
            { "Poor", false, "Poor", ColorResource::PaletteSystemRed, "Very few peers" },
            { "Dead", false, "Dead", ColorResource::Gray40, "No peers or seeders" },
            { "Unknown", false, "Unknown", ColorResource::Gray40, "Could not reach the tracker" },
            { "good", false, "Unknown", ColorResource::Gray40, "Could not reach the tracker" },
            { "GOOD", false, "Unknown", ColorResource::Gray40, "Could not reach the tracker" },
            { "Good ", false, "Unknown", ColorResource::Gray40, "Could not reach the tracker" },
            { "", false, "Unknown", ColorResource::Gray40, "Could not reach the tracker" },
            { "Good", true, "Checking", ColorResource::Gray30, "Checking trackers and the swarm" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString() + (c.resolving ? " resolving" : ""));
            const auto health = AddTorrentConfirmationSheet::health(c.text, c.resolving, english);
            EXPECT_EQ(health.title, c.title);
            // Dead and Unknown share one gray, so title and help text are what tells them apart.
            EXPECT_EQ(health.dotColor, c.dot);
            EXPECT_TRUE(health.helpText.startsWith(c.helpStart)) << health.helpText.toStdString();
        }
    }

    // Warning and permission are separate results. The warning compares needed with free space
    // when both are known; adding also needs a source, a folder, a selection if files are known, a
    // start that is not past, and no submission under way.
    TEST(AddTorrentConfirmationSheetRules, WarningAndCanAdd)
    {
        const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
        struct Case {
            const char* name;
            std::function<void(TorrentImportDraft&)> edit;
            bool submitting;
            bool warning;
            bool canAdd;
        } cases[] = {
            { "ready", [](TorrentImportDraft&) {}, false, false, true },
            { "submitting", [](TorrentImportDraft&) {}, true, false, false },
            { "equal sizes: no warning",
                [](TorrentImportDraft& d) {
                    // The warning needs strictly more than is free: 1000 into 1000 fits, while the
                    // next case with 999 free is one byte short.
                    d.files = TorrentImportFileEntries { file("a", 1000) };
                    d.availableSpaceBytes = 1000;
                },
                false, false, true },
            { "one byte short",
                [](TorrentImportDraft& d) {
                    d.files = TorrentImportFileEntries { file("a", 1000) };
                    d.availableSpaceBytes = 999;
                },
                false, true, false },
            { "nothing selected, little space",
                [](TorrentImportDraft& d) {
                    // With nothing selected 0 bytes are needed, so there is no warning even with 1
                    // byte free. Adding is refused for the empty selection instead.
                    d.files = TorrentImportFileEntries { file("a", 1000, false) };
                    d.availableSpaceBytes = 1;
                },
                false, false, false },
            { "zero-size selection",
                [](TorrentImportDraft& d) {
                    // A selected file of size 0 is still a selection, and 0 needed bytes fit into
                    // 0 free ones.
                    d.files = TorrentImportFileEntries { file("a", 0) };
                    d.availableSpaceBytes = 0;
                },
                false, false, true },
            { "size unknown", [](TorrentImportDraft& d) { d.availableSpaceBytes = 1; }, false, false, true },
            { "free space unknown", [](TorrentImportDraft& d) { d.totalSize = 1LL << 40; }, false, false, true },
            { "total size over free space",
                [](TorrentImportDraft& d) {
                    // With no entries in the draft the total size stands in for the selection:
                    // 5000 needed against 4000 free.
                    d.totalSize = 5000;
                    d.availableSpaceBytes = 4000;
                },
                false, true, false },
            { "no source", [](TorrentImportDraft& d) { d.source = TorrentImportSource::none(); }, false, false, false },
            { "no folder", [](TorrentImportDraft& d) { d.downloadPath.clear(); }, false, false, false },
            { "schedule at the validation moment",
                [&](TorrentImportDraft& d) {
                    // The start must be strictly later than now. Exactly now is refused, one
                    // second later is accepted, and in other modes the date is not looked at.
                    d.startMode = TorrentImportStartMode::ScheduleDownload;
                    d.scheduledStartDate = now;
                },
                false, false, false },
            { "schedule a second later",
                [&](TorrentImportDraft& d) {
                    d.startMode = TorrentImportStartMode::ScheduleDownload;
                    d.scheduledStartDate = now.addSecs(1);
                },
                false, false, true },
            { "past date ignored when starting now",
                [&](TorrentImportDraft& d) { d.scheduledStartDate = now.addDays(-1); }, false, false, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TorrentImportDraft draft = readyDraft();
            c.edit(draft);
            EXPECT_EQ(AddTorrentConfirmationSheet::showsInsufficientSpaceWarning(draft), c.warning);
            // The moment is an argument, so the edges can be hit to the second.
            EXPECT_EQ(AddTorrentConfirmationSheet::canAdd(draft, now, c.submitting), c.canAdd);
        }
    }

    // A shown sheet whose callbacks write into counters and lists. make() has to come first in
    // each test, because the draft differs and there is no sheet before it.
    class SheetTest : public ::testing::Test {
    protected:
        void make(const TorrentImportDraft& draft)
        {
            model = modelWith(draft);
            // The clock reads the member at each call, so a test moves time on by assigning to
            // now.
            sheet = std::make_unique<AddTorrentConfirmationSheet>(model.get(), nullptr, [this] { return now; });
            // Set before show(), so heights begins with the first report after the sheet appears.
            sheet->onPreferredContentHeightChange = [this](qreal height) { heights.append(height); };
            model->onConfirm = [this] { ++confirms; };
            model->onCancel = [this] { ++cancels; };
            model->onChooseDownloadFolder = [this] { ++folderRequests; };
            // These two only record. Unlike the presenter they leave the model's flag alone, so a
            // test that needs an open picker sets the flag itself.
            model->onShowStartPicker = [this](const QRect& rect) { startPickerRects.append(rect); };
            model->onHideStartPicker = [this] { ++startPickerHides; };
            sheet->show();
            sheet->activateWindow();
            // Key clicks with Control depend on the sheet's window being active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        }

        QDateTime now { QDate(2025, 3, 10), QTime(14, 37, 52) };
        std::unique_ptr<AddTorrentConfirmationWindowModel> model;
        std::unique_ptr<AddTorrentConfirmationSheet> sheet;
        // Reported heights in order. An unchanged height is not reported again, so whole lists can
        // be compared.
        QList<qreal> heights;
        int confirms = 0;
        int cancels = 0;
        int folderRequests = 0;
        int startPickerHides = 0;
        QList<QRect> startPickerRects;
    };

    // Time passes without any change to the draft here, so only the periodic check can notice that
    // the start has become invalid.
    TEST_F(SheetTest, ScheduledStartPassingWhileOpenDisablesAddWithinATick)
    {
        TorrentImportDraft draft = readyDraft();
        draft.startMode = TorrentImportStartMode::ScheduleDownload;
        // One second ahead of the clock: still valid now, no longer valid after a single step.
        draft.scheduledStartDate = now.addSecs(1);
        make(draft);
        EXPECT_TRUE(sheet->addButton()->isEnabled());
        // 620 is the plain sheet and the schedule block adds 42. The warning about a past start
        // adds another 18, which gives the 680 further down.
        EXPECT_EQ(heights, QList<qreal> { 662 });
        EXPECT_TRUE(sheet->pastScheduleWarning()->isHidden());

        // A tick before the moment changes nothing.
        sheet->validationTick();
        EXPECT_EQ(heights, QList<qreal> { 662 });

        // The clock now equals the start, and equality already counts as past. The tick is called
        // by hand, so the test does not wait for the timer.
        now = now.addSecs(1);
        sheet->validationTick();
        EXPECT_FALSE(sheet->addButton()->isEnabled());
        EXPECT_EQ(heights, (QList<qreal> { 662, 680 }));
        EXPECT_FALSE(sheet->pastScheduleWarning()->isHidden());

        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // The shortcut does not pass through the disabled button, so it needs the same check of
        // its own.
        QTest::keyClick(sheet.get(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(confirms, 0);

        // A later time through the time picker brings "Add" back at 662.
        model->updateDraft([&](TorrentImportDraft& d) { d.scheduledStartDate = now.addSecs(3600); });
        // A draft change is judged at once, without waiting for the next tick.
        EXPECT_TRUE(sheet->addButton()->isEnabled());
        EXPECT_EQ(heights, (QList<qreal> { 662, 680, 662 }));
        model->updateDraft([](TorrentImportDraft& d) { d.startMode = TorrentImportStartMode::AddPaused; });
        // Leaving the schedule removes block and warning together: 662 - 42 = 620.
        EXPECT_EQ(heights.last(), 620);
        EXPECT_TRUE(sheet->scheduleBlock()->isHidden());
        // The timer keeps running in the other modes as well, once a second.
        EXPECT_TRUE(sheet->validationTimer()->isActive());
        EXPECT_EQ(sheet->validationTimer()->interval(), 1000);
    }

    TEST_F(SheetTest, ButtonsAndKeysReachTheModelCallbacks)
    {
        make(readyDraft());
        EXPECT_EQ(heights, QList<qreal> { 620 });
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTest::keyClick(sheet.get(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(sheet.get(), Qt::Key_Return); // Return alone never adds
        // The button and Control+Return give one each; the plain Return adds nothing.
        EXPECT_EQ(confirms, 2);
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTest::keyClick(sheet.get(), Qt::Key_Escape, Qt::ControlModifier);
        EXPECT_EQ(cancels, 2);
        QTest::mouseClick(sheet->folderField(), Qt::LeftButton);
        EXPECT_EQ(folderRequests, 1);

        // While a submission runs, both ways to add are blocked, so one import cannot be confirmed
        // twice.
        model->setSubmitting(true);
        EXPECT_FALSE(sheet->addButton()->isEnabled());
        QTest::keyClick(sheet.get(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(confirms, 2);

        // Gestures after the session cleared its callbacks do nothing.
        model->setSubmitting(false);
        // Submitting was switched off first, so the button is enabled again and only the missing
        // callbacks keep the click from counting.
        model->clearCallbacks();
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(confirms, 2);
        EXPECT_EQ(cancels, 2);
    }

    TEST_F(SheetTest, StartFieldOpensOnlyOnceLaidOutAndClosesWhileOpen)
    {
        make(readyDraft());
        // The rectangle is empty until the first layout has been reported, so the test waits for
        // it instead of assuming one event round is enough.
        ASSERT_TRUE(test::waitUntil([&] { return !sheet->startFieldScreenRect().isEmpty(); }));
        // Worked out from the widget itself, independently of the sheet's own value, in screen
        // coordinates as the callback passes it on.
        const QRect global(sheet->startField()->mapToGlobal(QPoint(0, 0)), sheet->startField()->size());
        EXPECT_EQ(sheet->startFieldScreenRect(), global);
        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        EXPECT_EQ(startPickerRects, QList<QRect> { global });

        // The flag decides what a click means: with it set the field asks to hide the picker, so
        // the list of rectangles stays at one entry.
        model->setShowingStartPicker(true);
        QTest::mouseClick(sheet->startField(), Qt::LeftButton);
        EXPECT_EQ(startPickerHides, 1);
        EXPECT_EQ(startPickerRects.size(), 1);

        // A sheet never shown has no field rectangle: the click does nothing.
        AddTorrentConfirmationSheet hidden(model.get());
        // With the flag off a click would ask to open the picker, so the empty rectangle of the
        // hidden sheet is the only thing that stops it.
        model->setShowingStartPicker(false);
        QTest::mouseClick(hidden.startField(), Qt::LeftButton);
        EXPECT_EQ(startPickerRects.size(), 1);
    }

    // The section appears while files are being fetched, though none are known yet, and goes again
    // if the fetch ends without any.
    TEST_F(SheetTest, NoFileSectionWhileFilesAreUnknownAndNotFetched)
    {
        make(readyDraft());
        EXPECT_EQ(sheet->fileSection()->content(), AddTorrentFileSection::Content::Nothing);
        EXPECT_FALSE(sheet->fileSection()->isVisible());

        model->setResolvingFileDetails(true);
        EXPECT_TRUE(sheet->fileSection()->isVisible());
        model->setResolvingFileDetails(false);
        EXPECT_FALSE(sheet->fileSection()->isVisible());
    }

    TEST_F(SheetTest, ComposedTextsFollowTheLanguageChoice)
    {
        auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
        // A fixed starting language, so the first text does not follow the system's setting.
        applyLanguagePreference(AppLanguagePreference::English, defaults);
        make(readyDraft());
        EXPECT_EQ(sheet->shownStatistics().healthLine, "Torrent Health: Unknown");
        // The health line is put together from a label and a state, so the open sheet has to
        // compose it anew when the language changes.
        applyLanguagePreference(AppLanguagePreference::German, defaults);
        EXPECT_EQ(sheet->shownStatistics().healthLine, "Torrent-Zustand: Unbekannt");
        // Restores the process-wide preference for later tests.
        applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
    }

    TEST_F(SheetTest, ShowsTheDraftAndFollowsIt)
    {
        TorrentImportDraft draft = readyDraft();
        // 2000 selected bytes against 1000 free: the warning shows and "Add" is off.
        draft.files = TorrentImportFileEntries { file("a", 2000) };
        draft.availableSpaceBytes = 1000;
        draft.healthText = "Fair";
        make(draft);
        EXPECT_FALSE(sheet->warningRow()->isHidden());
        EXPECT_FALSE(sheet->addButton()->isEnabled());
        EXPECT_EQ(sheet->shownHealthDotColor(), ColorResource::PaletteSystemYellow);
        EXPECT_EQ(sheet->shownStatistics().healthLine, "Torrent Health: Fair");

        // Now 2000 against 2000, which just fits, so both the warning and the block on adding go.
        model->updateDraft([](TorrentImportDraft& d) { d.availableSpaceBytes = 2000; });
        EXPECT_TRUE(sheet->warningRow()->isHidden());
        EXPECT_TRUE(sheet->addButton()->isEnabled());

        // The draft still says "Fair", but the fetch in progress covers it with the gray dot and
        // "Checking".
        model->setResolvingSwarmDetails(true);
        EXPECT_EQ(sheet->shownHealthDotColor(), ColorResource::Gray30);
        EXPECT_EQ(sheet->shownStatistics().healthLine, "Torrent Health: Checking");

        QTest::mouseClick(sheet->healthHelpButton(), Qt::LeftButton);
        EXPECT_TRUE(sheet->showingHealthHelp());
        ASSERT_NE(sheet->healthPopover(), nullptr);
        EXPECT_TRUE(sheet->healthPopover()->isVisible());
        EXPECT_EQ(sheet->healthPopover()->width(), 260);
        // A second click on "?" closes it rather than closing and reopening.
        QTest::mouseClick(sheet->healthHelpButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->showingHealthHelp());
        EXPECT_FALSE(sheet->healthPopover()->isVisible());

        QTest::mouseClick(sheet->healthHelpButton(), Qt::LeftButton);
        ASSERT_TRUE(sheet->showingHealthHelp());
        sheet->healthPopover()->close(); // what a click elsewhere does
        // The popover can close without the button being involved. The sheet has to notice, or the
        // next click on the button would try to close instead of open.
        EXPECT_FALSE(sheet->showingHealthHelp());
        // A sheet closed with its popover open goes quietly.
        QTest::mouseClick(sheet->healthHelpButton(), Qt::LeftButton);
        // No check follows: the test passes if destroying the sheet with its popover open brings
        // no late call into the half destroyed sheet. The model is still alive at this point.
        sheet.reset();
    }

} // namespace
} // namespace vx

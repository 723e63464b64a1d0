/*
 * Drives an AddTorrentSheet with clicks, keys, pastes and drops, and checks both what it shows and
 * what it hands to its owner. Owner supplies the sheet's callbacks and records each call, so the
 * tests compare its lists. The fixture swaps the file chooser for a stub that stores the
 * completion, and the test calls that completion when the user would have chosen. The two
 * AddTorrentSheetChooser tests leave the stub out and work with the real file dialog. The
 * callbacks point back to Owner, so it must outlive the sheet.
 */
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"
#include "Features/Torrents/Views/AddTorrent/MagnetLinkTextEditor.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QMimeData>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vx {
namespace {

    using Mode = AddTorrentSheet::Mode;

    // Forty lower-case hexadecimal digits padded with zeros: 0xabc becomes 37 zeros followed by
    // "abc".
    QString hash(int n)
    {
        return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
    }
    QString link(int n)
    {
        return QStringLiteral("magnet:?xt=urn:btih:") + hash(n);
    }
    // Numbering starts at 1 here and in links, so links(10) is exactly the first ten lines of
    // lines(11).
    QString lines(int count)
    {
        QStringList all;
        for (int i = 1; i <= count; ++i)
            all << link(i);
        return all.join(u'\n');
    }
    QStringList links(int count)
    {
        QStringList all;
        for (int i = 1; i <= count; ++i)
            all << link(i);
        return all;
    }

    // The main window's side: records what the sheet hands over.
    struct Owner {
        // In these lists an outer entry is one call and the inner list is what that call carried.
        // The outer size therefore shows whether something was reported twice.
        QList<QList<QUrl>> chosenFiles;
        QList<QStringList> addedLinks;
        QList<QStringList> droppedUrls;
        // Stored and not run, so a test can choose when the owner says yes, even after the sheet
        // is gone.
        QList<std::function<void()>> continuations;
        int cancels = 0;
        bool acceptDrops = true;

        // The lambdas are matched to the members of Callbacks by position, so their order matters.
        // They capture this, so the Owner must stay where it is while a callback can still run.
        AddTorrentSheet::Callbacks callbacks()
        {
            return {
                [this](const QList<QUrl>& urls) { chosenFiles.append(urls); },
                [this](const QStringList& list) { addedLinks.append(list); },
                [this](const QMimeData& data) {
                    // The data belongs to the drag, so the addresses are copied out as text during
                    // the call and the object isn't kept.
                    QStringList urls;
                    for (const QUrl& url : data.urls())
                        urls << url.toString();
                    droppedUrls.append(urls);
                    return acceptDrops;
                },
                [this](std::function<void()> next) { continuations.append(std::move(next)); },
                [this] { ++cancels; },
            };
        }
    };

    // The colour of the magnet box's outline, halfway down its left edge.
    QColor outlineColor(QWidget* box)
    {
        // Halfway down, the leftmost column is clear of the rounded corners, so the pixel belongs
        // to the straight part of the line.
        return box->grab().toImage().pixelColor(0, box->height() / 2);
    }

    // Allows each channel to differ by up to 23, since an antialiased line may not have the exact
    // colour. 100 and 123 match, 100 and 124 don't.
    bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
            && std::abs(a.blue() - b.blue()) < 24;
    }

    class AddTorrentSheetTest : public ::testing::Test {
    protected:
        // Mode, text and chooser stub are set before the sheet is shown, so a test starts with the
        // sheet as it would open for a user.
        void make(Mode mode = Mode::Torrent, const QString& text = {})
        {
            sheet = std::make_unique<AddTorrentSheet>(owner.callbacks());
            sheet->setMode(mode);
            sheet->setMagnetLink(text);
            // Keeps the completion without calling it. Until a test does so, the sheet takes the
            // chooser to be open.
            sheet->setTorrentFileImporter([this](QWidget*, auto completion) {
                ++chooserShown;
                pendingChooser = std::move(completion);
            });
            sheet->show();
            // A widget has the keyboard focus only in the active window, so the focus checks would
            // fail without this wait.
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            QApplication::processEvents();
            QApplication::processEvents();
        }

        Owner owner;
        // Declared after owner and so destroyed before it, which keeps the callbacks valid for the
        // sheet's whole life.
        std::unique_ptr<AddTorrentSheet> sheet;
        int chooserShown = 0;
        std::function<void(const AddTorrentSheet::TorrentFileImporterResult&)> pendingChooser;
    };

    TEST_F(AddTorrentSheetTest, MagnetTextDecidesOutlineMessageButtonAndWhatIsSent)
    {
        const QString invalid = QStringLiteral("Invalid magnet link or hash");
        const QString tooMany = QStringLiteral("Only the first 10 links will be processed.");
        // The last field is what a click on the primary button must hand over. Text of blanks only
        // is neither invalid nor enough for Add, yet it hides the placeholder. A link and its bare
        // hash in capitals name the same torrent, so one link is expected.
        struct Case {
            const char* name;
            QString text;
            bool invalid;
            QString message;
            bool enabled;
            bool placeholder;
            QList<QStringList> added;
        } cases[] = {
            { "empty", QString(), false, QString(), false, true, {} },
            { "blank lines", QStringLiteral("   \n\n \t "), false, QString(), false, false, {} },
            { "rubbish", QStringLiteral("not a link\nnor this"), true, invalid, false, false, {} },
            { "a link among rubbish", QStringLiteral("junk\n") + link(1) + QStringLiteral("\n???"), false, QString(),
                true, false, { { link(1) } } },
            { "a link and its bare hash", link(2) + QStringLiteral("\n") + hash(2).toUpper(), false, QString(), true,
                false, { { link(2) } } },
            { "a bare hash in capitals", hash(0xabc).toUpper(), false, QString(), true, false, { { link(0xabc) } } },
            { "exactly ten", lines(10), false, QString(), true, false, { links(10) } },
        };
        // The cases share one sheet, so each also checks that the state left by the case before it
        // is cleared away.
        make(Mode::Magnet);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            owner.addedLinks.clear();
            sheet->setMagnetLink(c.text);
            EXPECT_EQ(sheet->isMagnetInputInvalid(), c.invalid);
            EXPECT_EQ(sheet->shownMagnetMessage(), c.message);
            EXPECT_EQ(sheet->primaryButton()->isEnabled(), c.enabled);
            EXPECT_EQ(sheet->isMagnetPlaceholderShown(), c.placeholder);
            EXPECT_TRUE(near(outlineColor(sheet->magnetBox()),
                assetColor(c.invalid ? ColorResource::PaletteSystemRed : ColorResource::Gray20)));
            // Clicked even when the button is disabled. The click then does nothing, which is why
            // those cases expect an empty list.
            QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
            EXPECT_EQ(owner.addedLinks, c.added);
            EXPECT_TRUE(owner.continuations.isEmpty());
        }

        // Eleven: a grey note, Add still on, and only the owner's question.
        owner.addedLinks.clear();
        sheet->setMagnetLink(lines(11));
        EXPECT_FALSE(sheet->isMagnetInputInvalid());
        EXPECT_EQ(sheet->shownMagnetMessage(), tooMany);
        EXPECT_TRUE(near(outlineColor(sheet->magnetBox()), assetColor(ColorResource::Gray20)));
        EXPECT_TRUE(sheet->primaryButton()->isEnabled());
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        EXPECT_TRUE(owner.addedLinks.isEmpty());
        // An ASSERT, because taking the first entry of an empty list below would be undefined.
        ASSERT_EQ(owner.continuations.size(), 1);
        // The links of the press, even after the text changed and the sheet went.
        sheet->setMagnetLink(link(99));
        // The continuation may run long after the press, so it has to carry its own links and
        // callback and not reach back into the sheet. Only links 1 to 10 may arrive, neither 11
        // nor 99.
        sheet.reset();
        owner.continuations.takeFirst()();
        EXPECT_EQ(owner.addedLinks, QList<QStringList> { links(10) });
    }

    TEST_F(AddTorrentSheetTest, KeysOfTheSheet)
    {
        make(Mode::Torrent);
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_EQ(owner.cancels, 0) << "plain Escape is inert";
        EXPECT_TRUE(sheet->isVisible());

        QTest::keyClick(sheet.get(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(chooserShown, 1) << "Control+Return is Browse";
        // Completes the chooser with an empty result, as when the user cancels, so that it no
        // longer counts as open.
        pendingChooser({});
        QTest::keyClick(sheet.get(), Qt::Key_Escape, Qt::ControlModifier);
        EXPECT_EQ(owner.cancels, 1);

        sheet->setMode(Mode::Magnet);
        QApplication::processEvents();
        // Fetched after the switch because there is no editor in torrent mode.
        MagnetLinkTextEditor* editor = sheet->magnetEditor();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral("nonsense"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(owner.addedLinks.isEmpty()) << "inert while Add is off";

        // With everything selected, the typed hash replaces "nonsense" instead of being added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, hash(7));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(sheet->magnetLink(), hash(7) + QStringLiteral("\n")) << "Return is a new line";
        EXPECT_TRUE(owner.addedLinks.isEmpty());
        // The empty last line left by Return doesn't get in the way: the bare hash is still sent
        // as one full link.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(owner.addedLinks, QList<QStringList> { { link(7) } });
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(editor, Qt::Key_Escape, Qt::ControlModifier);
        // One cancel from torrent mode and one from here. The plain Escape in the editor added
        // none.
        EXPECT_EQ(owner.cancels, 2);
        EXPECT_EQ(chooserShown, 1);
    }

    TEST_F(AddTorrentSheetTest, AWindowSystemCloseIsCancelAndTheOwnerDismisses)
    {
        make(Mode::Magnet, link(1));
        QCloseEvent fromWindowSystem;
        QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
        // Sent with notify because sendEvent would clear the spontaneous flag set above, and the
        // close would no longer look like one from the window system.
        QApplication::instance()->notify(sheet.get(), &fromWindowSystem);
        EXPECT_EQ(owner.cancels, 1);
        EXPECT_TRUE(sheet->isVisible());

        // A close from the program does hide the sheet and reports no second cancel, so the owner
        // can dismiss it in answer to the first.
        sheet->close();
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(owner.cancels, 1);
    }

    TEST_F(AddTorrentSheetTest, SwitchingModesKeepsTheTextAndFocusesTheEditor)
    {
        make(Mode::Magnet, link(3));
        ASSERT_TRUE(sheet->magnetEditor());
        EXPECT_TRUE(sheet->magnetEditor()->hasFocus()) << "opening in magnet mode puts the cursor in the editor";
        EXPECT_EQ(sheet->size(), QSize(390, 354));
        EXPECT_EQ(sheet->primaryButton()->text(), "Add");

        QList<Mode> changes;
        // Connected after the sheet is set up, so only the switches made by the clicks below are
        // recorded.
        QObject::connect(sheet.get(), &AddTorrentSheet::modeChanged, [&changes](Mode mode) { changes << mode; });
        QTest::mouseClick(sheet->modeButton(Mode::Torrent), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(sheet->mode(), Mode::Torrent);
        EXPECT_EQ(sheet->magnetEditor(), nullptr);
        EXPECT_TRUE(sheet->dropZone()->isVisible());
        EXPECT_EQ(sheet->size(), QSize(390, 310));
        EXPECT_EQ(sheet->primaryButton()->text(), "Browse");
        EXPECT_TRUE(sheet->primaryButton()->isEnabled());

        QTest::mouseClick(sheet->modeButton(Mode::Magnet), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(sheet->magnetEditor());
        // The editor was gone in between, so the text must have been kept by the sheet and put
        // into the new editor.
        EXPECT_EQ(sheet->magnetEditor()->text(), link(3));
        EXPECT_TRUE(sheet->magnetEditor()->hasFocus());
        EXPECT_FALSE(sheet->dropZone()->isVisible());
        EXPECT_EQ(changes, (QList<Mode> { Mode::Torrent, Mode::Magnet }));
        // The selected segment clicked again changes nothing.
        QTest::mouseClick(sheet->modeButton(Mode::Magnet), Qt::LeftButton);
        // A click on a checkable button could also uncheck it, which would leave no segment
        // selected.
        EXPECT_TRUE(sheet->modeButton(Mode::Magnet)->isChecked());
        EXPECT_EQ(changes.size(), 2);
    }

    TEST_F(AddTorrentSheetTest, PastedHtmlArrivesAsPlainText)
    {
        make(Mode::Magnet);
        // The clipboard takes ownership of the data, so it is allocated with new and not deleted
        // here. It holds HTML alone, with no plain text to fall back on.
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p><a href=\"x\"><b>") + link(5) + QStringLiteral("</b></a></p>"));
        QApplication::clipboard()->setMimeData(data);
        QList<QString> edits;
        QObject::connect(sheet.get(), &AddTorrentSheet::magnetLinkChanged, [&edits](const QString& t) { edits << t; });
        sheet->magnetEditor()->paste();
        EXPECT_EQ(sheet->magnetLink(), link(5));
        // The whole paste must be announced as one change, without the markup.
        EXPECT_EQ(edits, QList<QString> { link(5) });
        EXPECT_TRUE(sheet->primaryButton()->isEnabled());
    }

    TEST_F(AddTorrentSheetTest, DropsGoToTheOwnerAsTheyCame)
    {
        make(Mode::Torrent);
        QWidget* zone = sheet->dropZone();
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile("/tmp/a.torrent"), QUrl::fromLocalFile("/tmp/notes.txt") });
        const QPoint at = zone->rect().center();

        // The enter event has to come first: it is what marks the zone as targeted, and the drop
        // must clear that again.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(sheet->isDropTargeted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
        EXPECT_FALSE(sheet->isDropTargeted());
        EXPECT_TRUE(drop.isAccepted());
        const QList<QStringList> expected { { "file:///tmp/a.torrent", "file:///tmp/notes.txt" } };
        EXPECT_EQ(owner.droppedUrls, expected);

        // The sheet leaves the decision to the owner, so a false return must show up as a drop
        // event that isn't accepted. The owner is still asked, which makes two recorded drops.
        owner.acceptDrops = false;
        QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &again);
        QDropEvent refused(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &refused);
        EXPECT_FALSE(refused.isAccepted());
        EXPECT_EQ(owner.droppedUrls.size(), 2);
        EXPECT_TRUE(owner.chosenFiles.isEmpty());
    }

    TEST_F(AddTorrentSheetTest, TheChooserOpensFromAnywhereOnTheZoneAndReportsOnce)
    {
        make(Mode::Torrent);
        // Close to the corner and not in the middle, to show that the whole zone reacts.
        QTest::mouseClick(sheet->dropZone(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(chooserShown, 1);
        EXPECT_TRUE(sheet->isTorrentFileImporterPresented());
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        EXPECT_EQ(chooserShown, 1) << "one chooser at a time";

        const QList<QUrl> picked { QUrl::fromLocalFile("/tmp/b.torrent"), QUrl::fromLocalFile("/tmp/c.bin") };
        pendingChooser({ picked, std::nullopt });
        EXPECT_FALSE(sheet->isTorrentFileImporterPresented());
        EXPECT_EQ(owner.chosenFiles, QList<QList<QUrl>> { picked }) << "every file, unfiltered";

        // Neither result may reach the owner, so the count stays at the one earlier choice. The
        // second case has files as well as an error, and the error wins.
        struct Case {
            const char* name;
            AddTorrentSheet::TorrentFileImporterResult result;
        } quiet[] = {
            { "nothing chosen", {} },
            { "a failure is only logged", { picked, QStringLiteral("portal gone") } },
        };
        for (const Case& c : quiet) {
            SCOPED_TRACE(c.name);
            QTest::mouseClick(sheet->dropZone(), Qt::LeftButton);
            pendingChooser(c.result);
            EXPECT_EQ(owner.chosenFiles.size(), 1);
            EXPECT_TRUE(sheet->isVisible());
        }
    }

    TEST(AddTorrentSheetChooser, IsAWindowModalFileDialogForTorrentFiles)
    {
        Owner owner;
        // Built without the stub, so the primary action creates a real QFileDialog as a child of
        // the sheet, where findChild can find it.
        AddTorrentSheet sheet(owner.callbacks());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        sheet.performPrimaryAction();
        auto* dialog = sheet.findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->mimeTypeFilters(), AddTorrentSheet::torrentFileMimeTypeFilters());
        EXPECT_TRUE(sheet.isTorrentFileImporterPresented());
        dialog->reject();
        EXPECT_FALSE(sheet.isTorrentFileImporterPresented());
        EXPECT_TRUE(owner.chosenFiles.isEmpty());
    }

    // Qt's own dialog (offscreen has no platform one) announces a choice with
    // filesSelected only, never urlsSelected: the file typed and confirmed, as
    // a user does, still reaches the owner, once.
    TEST(AddTorrentSheetChooser, AFileConfirmedInQtsOwnDialogReachesTheOwner)
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("holiday.torrent"));
        // The dialog accepts only existing files, so an empty one is created. The temporary QFile
        // closes it at the end of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        Owner owner;
        AddTorrentSheet sheet(owner.callbacks());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        sheet.performPrimaryAction();
        // A QPointer turns null once the dialog is deleted, which lets the wait below see that it
        // was cleaned up.
        QPointer<QFileDialog> dialog = sheet.findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        // This is the object name of the name field in Qt's own dialog; a native one has no such
        // child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(owner.chosenFiles, QList<QList<QUrl>> { { QUrl::fromLocalFile(file) } });
        EXPECT_FALSE(sheet.isTorrentFileImporterPresented());
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
        // Checked again after the dialog is gone, so a late second report would be caught.
        EXPECT_EQ(owner.chosenFiles.size(), 1);
    }

    TEST_F(AddTorrentSheetTest, TextsFollowTheLanguageWhileOpen)
    {
        auto& defaults = *AppRuntimeEnvironment::shared().userDefaults;
        // Set first so that the English texts below don't depend on the language of the machine.
        applyLanguagePreference(AppLanguagePreference::English, defaults);
        make(Mode::Torrent);
        EXPECT_EQ(sheet->cancelButton()->text(), "Cancel");
        EXPECT_TRUE(sheet->hintText().startsWith("Drag a .torrent file to "));
        applyLanguagePreference(AppLanguagePreference::German, defaults);
        EXPECT_EQ(sheet->cancelButton()->text(), "Abbrechen");
        EXPECT_EQ(sheet->primaryButton()->text(), "Durchsuchen");
        EXPECT_TRUE(sheet->hintText().startsWith("Ziehe eine .torrent-Datei auf "));
        // The preference is in a shared store, so German would otherwise stay on for the tests
        // that run after this one.
        applyLanguagePreference(AppLanguagePreference::FollowSystem, defaults);
    }

} // namespace
} // namespace vx

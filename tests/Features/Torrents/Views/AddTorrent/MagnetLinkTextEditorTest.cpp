/*
 * Drives a magnet link editor in a visible, active window with key presses, clipboard content and
 * focus requests, then compares its text and signals. Text the owner sets through setText is
 * silent, while pastes, typing and undo are reported through textEdited, so an owner bound both
 * ways does not loop. Focus is requested with setFocused and moves on a later event loop turn,
 * which is why those checks wait. Each test builds its own window; the clipboard outlives them, so
 * every paste fills it first.
 */
#include "Features/Torrents/Views/AddTorrent/MagnetLinkTextEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vx {
namespace {

    const QString link = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";

    // A shown, active window with the editor and another focusable field.
    struct EditorWindow {
        // Owns both fields: addWidget makes them children of this window, so the raw pointers
        // below are deleted with it and need no cleanup.
        QWidget window;
        MagnetLinkTextEditor* editor = new MagnetLinkTextEditor;
        QLineEdit* other = new QLineEdit;
        EditorWindow()
        {
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(editor);
            layout->addWidget(other);
            window.resize(360, 200);
            window.show();
            window.activateWindow();
            // hasFocus() is true only in the active window, so the focus tests depend on this
            // wait. ASSERT macros cannot be used in a constructor; a failure here is recorded and
            // the test runs on.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
    };

    TEST(MagnetLinkTextEditor, PastedRichTextArrivesAsPlainText)
    {
        EditorWindow ui;
        QSignalSpy edited(ui.editor, &MagnetLinkTextEditor::textEdited);
        ui.editor->setFocus();

        struct Case {
            const char* name;
            // A factory, because the clipboard takes ownership of the QMimeData it is given: each
            // case makes a fresh one just before its paste.
            std::function<QMimeData*()> make;
            QString expected;
        } cases[] = {
            { "HTML only (as a browser may copy a link)",
                [] {
                    auto* data = new QMimeData;
                    data->setHtml("<p><b>magnet:?xt=urn:btih:" + QString(40, u'a') + "</b></p>");
                    return data;
                },
                "magnet:?xt=urn:btih:" + QString(40, u'a') },
            { "HTML with its own plain text",
                [] {
                    auto* data = new QMimeData;
                    data->setHtml("<a href=\"x\">ignored markup</a>");
                    data->setText(link);
                    return data;
                },
                link },
            { "a link as URL",
                [] {
                    auto* data = new QMimeData;
                    data->setUrls({ QUrl(link) });
                    return data;
                },
                link },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ui.editor->setText(QString());
            edited.clear();
            QApplication::clipboard()->setMimeData(c.make());
            QTest::keyClick(ui.editor, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(ui.editor->toPlainText(), c.expected);
            // A paste is one edit with one signal, not one per character. The ASSERT also keeps
            // at(0) below from reading an empty spy.
            ASSERT_EQ(edited.count(), 1);
            EXPECT_EQ(edited.at(0).at(0).toString(), c.expected);
            // Nothing but text is in the document: no formats were carried in.
            EXPECT_EQ(ui.editor->document()->toHtml().contains("font-weight:700"), false);
        }

        // An image alone inserts nothing.
        ui.editor->setText("kept");
        edited.clear();
        auto* image = new QMimeData;
        image->setImageData(QImage(8, 8, QImage::Format_ARGB32));
        QApplication::clipboard()->setMimeData(image);
        QTest::keyClick(ui.editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ui.editor->toPlainText(), "kept");
        EXPECT_EQ(edited.count(), 0);
    }

    TEST(MagnetLinkTextEditor, TypedTextStaysExactlyAsEnteredAndReturnBreaksTheLine)
    {
        EditorWindow ui;
        ui.editor->setFocus();
        // Straight quotes, a double hyphen and a misspelling are what automatic text substitution
        // would alter.
        QTest::keyClicks(ui.editor, "\"quoted\" -- it's teh");
        QTest::keyClick(ui.editor, Qt::Key_Return);
        QTest::keyClicks(ui.editor, "x");
        EXPECT_EQ(ui.editor->toPlainText(), "\"quoted\" -- it's teh\nx");
    }

    TEST(MagnetLinkTextEditor, TextFlowsBothWaysWithoutEcho)
    {
        EditorWindow ui;
        QSignalSpy edited(ui.editor, &MagnetLinkTextEditor::textEdited);
        ui.editor->setText(link);
        EXPECT_EQ(edited.count(), 0); // the owner's own text comes not back
        EXPECT_EQ(ui.editor->toPlainText(), link);

        ui.editor->setFocus();
        QTextCursor cursor = ui.editor->textCursor();
        // Position 7 is just behind "magnet:", so typing X gives "magnet:X?xt=..." and leaves the
        // cursor at 8.
        cursor.setPosition(7);
        ui.editor->setTextCursor(cursor);
        QTest::keyClicks(ui.editor, "X");
        ASSERT_EQ(edited.count(), 1);
        const QString typed = edited.at(0).at(0).toString();
        EXPECT_EQ(typed, link.left(7) + "X" + link.mid(7));

        // The owner writes the same text back: nothing is reassigned, so the
        // cursor and the undo history stay.
        ui.editor->setText(typed);
        EXPECT_EQ(ui.editor->textCursor().position(), 8);
        EXPECT_TRUE(ui.editor->document()->isUndoAvailable());
        EXPECT_EQ(edited.count(), 1);

        // Undo counts as an edit by the user: the link is back and the signal count goes from 1 to
        // 2, so the owner hears of it.
        ui.editor->undo();
        EXPECT_EQ(ui.editor->toPlainText(), link);
        EXPECT_EQ(edited.count(), 2);
    }

    TEST(MagnetLinkTextEditor, FocusRequestsAreCarriedOutOnTheNextTurn)
    {
        EditorWindow ui;
        QSignalSpy focused(ui.editor, &MagnetLinkTextEditor::focusedChanged);
        ui.other->setFocus();
        ASSERT_TRUE(ui.other->hasFocus());

        ui.editor->setFocused(true);
        EXPECT_FALSE(ui.editor->hasFocus()); // deferred
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.editor->hasFocus(); }, 1000));
        ASSERT_GE(focused.count(), 1);
        EXPECT_TRUE(focused.last().at(0).toBool());

        // Asking again while focused changes nothing.
        focused.clear();
        ui.editor->setFocused(true);
        QTest::qWait(20);
        EXPECT_TRUE(ui.editor->hasFocus());
        EXPECT_EQ(focused.count(), 0);

        // Releasing leaves the window without a focused widget.
        ui.editor->setFocused(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.editor->hasFocus(); }, 1000));
        EXPECT_EQ(ui.window.focusWidget(), nullptr);
        EXPECT_FALSE(ui.other->hasFocus());
        EXPECT_FALSE(focused.last().at(0).toBool());

        // A request while the editor is not shown has no effect.
        ui.editor->hide();
        ui.other->setFocus();
        // The first wait gives the deferred request its turn while the editor is still hidden; the
        // second would reveal a request that was kept and carried out after show().
        ui.editor->setFocused(true);
        QTest::qWait(20);
        ui.editor->show();
        QTest::qWait(20);
        EXPECT_TRUE(ui.other->hasFocus());
    }

    TEST(MagnetLinkTextEditor, LongTextWrapsAndScrollsOnlyVertically)
    {
        EditorWindow ui;
        // Horizontal inset first, then vertical: 10 and 6 become left 10, top 6, right 10, bottom
        // 6.
        ui.editor->setInsets(10, 6);
        EXPECT_EQ(ui.editor->insets(), QMargins(10, 6, 10, 6));
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << link;
        // Forty links need at least 40 lines, more than the 200 pixel high window can show, so the
        // vertical range must be above zero.
        ui.editor->setText(lines.join(u'\n'));
        QTest::qWait(20);
        EXPECT_EQ(ui.editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_GT(ui.editor->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(ui.editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

} // namespace
} // namespace vx

/*
 * Puts release notes into an UpdateReleaseNotesView in a real, exposed window and checks how long
 * that takes and what comes out. One test builds huge or deeply nested descriptions with nested()
 * and filled(), sends each through ShownView::showAll under a clock and then looks for a short
 * expected text; the other shows ordinary notes and reads character formats, list and link back
 * from the view's QTextDocument. showAll matters to both: Qt lays out long documents lazily, so
 * setting the notes alone would leave much of the cost unpaid and unmeasured.
 */
#include "Shared/UI/Updates/UpdateReleaseNotesView.h"
#include "Shared/UI/Updates/ReleaseNotesMarkup.h"
#include "support/InstrumentedSlowdown.h"
#include "support/TestSandbox.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

#include <chrono>

using namespace vx;
using namespace std::chrono_literals;

namespace {

// `open` and `close` are repeated as whole strings, so a `close` of several tags must name them in
// reverse: "<ul><li>" goes with "</li></ul>". A count of 2 with "<b>" gives <b><b>x</b></b>.
QString nested(const QString& open, const QString& close, int count, const QString& inner = QStringLiteral("x"))
{
    return QString(open).repeated(count) + inner + QString(close).repeated(count);
}

// About 4 MiB of a feed's description (2 Mi UTF-16 characters).
constexpr qsizetype kLarge = 2 * 1024 * 1024;

// The division rounds down, so the result is at most kLarge characters and ends on a whole part:
// "word " has 5, giving 419,430 copies or 2,097,150 characters. An empty part would divide by
// zero.
QString filled(const QString& part)
{
    return QString(part).repeated(kLarge / part.size());
}

// The view in a shown window of the prompt's notes size.
struct ShownView {
    UpdateReleaseNotesView view;
    ShownView()
    {
        view.resize(460, 220);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Shows `description` as a person would get to see all of it: laid out
    // to its last block, scrolled there and painted.
    void showAll(const QString& description)
    {
        view.setNotes(description);
        QTextDocument* document = view.document();
        // Asking for the last block's rectangle makes the layout run up to the end of the
        // document; the rectangle itself is not needed.
        document->documentLayout()->blockBoundingRect(document->lastBlock());
        view.moveCursor(QTextCursor::End);
        view.ensureCursorVisible();
        // Handles the events that the new text and the scrolling have queued before the picture is
        // taken.
        test::spinEventLoop(0ms);
        // Paints the viewport synchronously into a pixmap that is thrown away, so the painting
        // falls inside the caller's timing instead of in some later event.
        view.viewport()->grab();
    }
};

} // namespace

// Descriptions shaped to hold up Qt's rich-text layout (nested tables grow it
// exponentially, 3,000 of them crash it) or to be large: each is shown, laid
// out to its end and painted, within a second of the view getting it.
TEST(UpdateReleaseNotesView, HostileDescriptionsAreShownWithinASecond)
{
    const struct {
        const char* what;
        QString description;
        QString shows; // in the shown text
    } cases[] = {
        { "20 nested tables (301 bytes)", nested(QStringLiteral("<table>"), QStringLiteral("</table>"), 20),
            QStringLiteral("x") },
        { "25 nested tables with rows and cells",
            nested(QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>"), 25), QStringLiteral("x") },
        { "3,000 nested tables", nested(QStringLiteral("<table>"), QStringLiteral("</table>"), 3'000),
            QStringLiteral("x") },
        { "tables of tables, 4 MiB",
            filled(QStringLiteral("<table><tr><td><table><tr><td>a</td><td>b</td></tr></table></td></tr></table>")),
            QStringLiteral("a b") },
        { "100,000 nested lists", nested(QStringLiteral("<ul><li>"), QStringLiteral("</li></ul>"), 100'000),
            QStringLiteral("\u2022 x") },
        { "200,000 nested bold", nested(QStringLiteral("<b>"), QStringLiteral("</b>"), 200'000), QStringLiteral("x") },
        { "10,000 nested quotes", nested(QStringLiteral("<blockquote>"), QStringLiteral("</blockquote>"), 10'000),
            QStringLiteral("x") },
        { "4 MiB of list items", QStringLiteral("<ul>") + filled(QStringLiteral("<li>item</li>")),
            QStringLiteral("\u2022 item") },
        { "4 MiB of line breaks", QStringLiteral("<p>a") + filled(QStringLiteral("<br>")), QStringLiteral("a") },
        { "4 MiB of paragraphs", filled(QStringLiteral("<p>para</p>")), QStringLiteral("para") },
        { "a paragraph of 4 MiB", QStringLiteral("<p>") + filled(QStringLiteral("word ")), QStringLiteral("word") },
        { "4 MiB of plain text", filled(QStringLiteral("word ")), QStringLiteral("word") },
        { "one plain word of 4 MiB", filled(QStringLiteral("w")), QStringLiteral("www") },
        { "4 MiB of huge images", QStringLiteral("<p>i") + filled(QStringLiteral("<img width=99999 height=99999>")),
            QStringLiteral("i") },
        { "4 MiB of preformatted lines", QStringLiteral("<pre>") + filled(QStringLiteral("l\n")), QStringLiteral("l") },
    };
    // One window serves every case, which keeps its creation and exposure out of the measured
    // time. Replacing the notes of the case before counts towards the next one's time.
    ShownView shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        shown.showAll(c.description);
        const auto elapsed = std::chrono::milliseconds(clock.elapsed());
        // The limit is stretched by the factor for instrumented builds, so it is one second only
        // where that factor is 1.
        EXPECT_LT(elapsed, 1s * test::kInstrumentedSlowdown) << elapsed.count() << " ms";
        // A fast but empty view must not pass, so part of the content has to survive. The failure
        // message is cut to 200 characters because the text can run to millions.
        EXPECT_TRUE(shown.view.toPlainText().contains(c.shows)) << shown.view.toPlainText().left(200).toStdString();
        // Showing the notes must not have made the view ask for resources, the case full of images
        // included.
        EXPECT_TRUE(shown.view.requestedResources().isEmpty());
        ::testing::Test::RecordProperty(c.what, int(elapsed.count()));
    }
}

// Ordinary notes keep their look: a heading larger and bold, lists with
// their items, emphasis, code in a fixed-pitch font, preformatted lines, and
// links that still lead where they pointed.
TEST(UpdateReleaseNotesView, OrdinaryNotesKeepTheirLook)
{
    ShownView shown;
    shown.showAll(
        QStringLiteral("<h2>What's new</h2><p>Faster <b>starts</b> and <em>smaller</em> downloads.</p>"
                       "<ul><li>Fixed a crash with <code>.torrent</code> files.</li><li>Read the "
                       "<a href=\"https://www.vendrel.example/notes?v=1.5&amp;l=en\">full notes</a>.</li></ul>"
                       "<pre>two\n  lines</pre>"));
    QTextDocument* document = shown.view.document();
    // QTextCursor::charFormat() describes the character before the cursor, so the cursor goes one
    // past the start of the match to read the word's own first character. At the start of "starts"
    // it would report the plain space before the bold word. A word that is not found is recorded
    // as a failure.
    const auto formatAt = [document](const QString& word) {
        const QTextCursor found = document->find(word);
        EXPECT_FALSE(found.isNull()) << word.toStdString();
        QTextCursor inside(document);
        inside.setPosition(found.selectionStart() + 1);
        return inside.charFormat();
    };
    const QTextCharFormat heading = formatAt(QStringLiteral("What"));
    const QTextCharFormat body = formatAt(QStringLiteral("Faster"));
    // QFontInfo gives the size of the font actually used, which makes the two comparable however
    // the formats state their sizes.
    EXPECT_GT(QFontInfo(heading.font()).pixelSize(), QFontInfo(body.font()).pixelSize());
    EXPECT_GE(heading.fontWeight(), QFont::Bold);
    EXPECT_GE(formatAt(QStringLiteral("starts")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(QStringLiteral("smaller")).fontItalic());
    // Tells a fixed-pitch font by measurement: a narrow "i" and a wide "W" take the same advance.
    // The body text is checked for the opposite, so a view showing everything in one fixed-pitch
    // font fails too.
    const auto sameAdvance = [](const QFont& font) {
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
    };
    EXPECT_TRUE(sameAdvance(formatAt(QStringLiteral("torrent")).font())) << "code in a fixed-pitch font";
    EXPECT_FALSE(sameAdvance(body.font()));

    const QTextCursor item = document->find(QStringLiteral("Fixed a crash"));
    // Must stop the test here, since the next line goes through this pointer.
    ASSERT_NE(item.block().textList(), nullptr);
    // A count of 2 shows that both items belong to one list and not to a list each.
    EXPECT_EQ(item.block().textList()->count(), 2);
    // The link was written with &amp; in its attribute and has to come back with a plain "&".
    EXPECT_EQ(formatAt(QStringLiteral("full notes")).anchorHref(),
        QStringLiteral("https://www.vendrel.example/notes?v=1.5&l=en"));
    // Both the line break and the two leading spaces have to survive, which ordinary HTML text
    // would collapse.
    EXPECT_TRUE(shown.view.toPlainText().contains(QStringLiteral("two\n  lines")));
}

/*
 * Checks how the HTML description of an update becomes bounded notes: either a small rich-text
 * subset or plain text. One table test feeds in descriptions and compares the format, the exact
 * text and the shortened flag, covering ordinary notes, limits, broken markup, entities, removed
 * content and links. A second test reads rebuilt notes again and expects no change. Expected texts
 * are exact strings, so any change to the rebuilt form, even in spacing or escaping, shows up
 * here.
 */
#include "Shared/UI/Updates/ReleaseNotesMarkup.h"

#include <gtest/gtest.h>

using namespace vx;
using Format = ReleaseNotesMarkup::Format;

namespace {

// `count` elements named `name` nested in each other around `inner`.
QString nested(const QString& name, int count, const QString& inner = QStringLiteral("x"))
{
    // nested("b", 2) gives "<b><b>x</b></b>". The nesting is always balanced, so only its depth is
    // under test.
    return QString(u'<' + name + u'>').repeated(count) + inner
        + QString(QStringLiteral("</") + name + u'>').repeated(count);
}

// Already written the way the rebuild writes it: every element closed, ampersands escaped, only
// the href kept on the link. That is why it can serve as both input and expected output. An edit
// that breaks this form makes the first case fail.
const QString kOrdinary = QStringLiteral(
    "<h2>What's new in 1.5</h2><p>Faster starts &amp; <em>smaller</em> downloads.</p>"
    "<ul><li><b>Fixed</b> a crash when a <code>.torrent</code> file was empty.</li>"
    "<li>See the <a href=\"https://www.vendrel.example/notes/1.5?from=1.4&amp;lang=en\">full notes</a>.</li></ul>"
    "<ol><li>One<ul><li>Nested</li></ul></li></ol><pre>  indented\n    code</pre><p>Line<br>break</p>");

// One row of the table below. The label goes into the failure trace, since the rows are otherwise
// hard to tell apart.
struct Case {
    const char* what;
    QString description;
    Format format;
    QString text;
    // True only for the rows whose text is cut at kMaximumTextLength. Falling back to plain text
    // because of depth or element count loses tags but no text, so it stays false there.
    bool shortened = false;
};

// Uses EXPECT for each field, so one run reports every difference in a row. The caller's trace
// adds the label.
void expectNotes(const Case& c, const ReleaseNotesMarkup& notes)
{
    EXPECT_EQ(notes.format, c.format);
    EXPECT_EQ(notes.text, c.text);
    EXPECT_EQ(notes.shortened, c.shortened);
}

} // namespace

// What a description becomes: the subset as it was written, everything
// else without its tags (its text kept, or dropped for scripts and the like),
// and plain text past the limits of depth and elements.
TEST(ReleaseNotesMarkup, DescriptionsBecomeTheBoundedSubsetOrPlainText)
{
    // Exactly this many nested elements stay rich text; one more turns the whole description into
    // plain text. A list and its item are two elements, so repeating the pair this many times goes
    // well past the limit. Tables do not count, because their tags are dropped: 3,000 nested ones
    // still give rich text holding just x.
    const int depth = ReleaseNotesMarkup::kMaximumDepth;
    // Read from the class, like the depth, so the rows at and just past each limit follow when a
    // constant changes. One <b> too many turns the result into a plain run of x characters,
    // because inline elements add no line breaks, whereas paragraphs are put on lines of their
    // own.
    const int elements = ReleaseNotesMarkup::kMaximumElements;
    // The large rows count QChars of two bytes, so 2 * 1024 * 1024 of them make 4 MiB. Cut text
    // ends in an ellipsis that comes on top of kMaximumTextLength. For the 200,000 paragraphs,
    // "x\n" repeated for half the limit fills it exactly, and chopped(1) takes off the last line
    // break before the ellipsis. In the single long paragraph the ellipsis goes inside the
    // element, so </p> still closes it.
    const Case cases[] = {
        // Ordinary notes come through as written.
        { "ordinary notes", kOrdinary, Format::RichText, kOrdinary },
        { "h1 to h6, strong, i, u", QStringLiteral("<h1>a</h1><h6>b</h6><p><strong>c</strong><i>d</i><u>e</u></p>"),
            Format::RichText, QStringLiteral("<h1>a</h1><h6>b</h6><p><strong>c</strong><i>d</i><u>e</u></p>") },
        { "tt, kbd and samp are code", QStringLiteral("<p><tt>a</tt> <kbd>b</kbd> <samp>c</samp></p>"),
            Format::RichText, QStringLiteral("<p><code>a</code> <code>b</code> <code>c</code></p>") },
        { "a whole page",
            QStringLiteral("<!DOCTYPE html><html><head><title>Notes</title></head><body><p>x</p></body></html>"),
            Format::RichText, QStringLiteral("<p>x</p>") },
        { "text without markup", QStringLiteral("1.5.0: fixes a & b < c\n  and more"), Format::PlainText,
            QStringLiteral("1.5.0: fixes a & b < c\n  and more") },

        // Tables lose their tags: rows on lines of their own, cells apart.
        { "a table",
            QStringLiteral("<table><tr><th>Key</th><th>Action</th></tr><tr><td>Space</td><td>Pause</td></tr></table>"),
            Format::RichText, QStringLiteral("Key Action<br>Space Pause") },
        { "20 nested tables", nested(QStringLiteral("table"), 20), Format::RichText, QStringLiteral("x") },
        { "3,000 nested tables of rows and cells",
            QStringLiteral("<table><tr><td>").repeated(3'000) + u'x'
                + QStringLiteral("</td></tr></table>").repeated(3'000),
            Format::RichText, QStringLiteral("x") },
        { "blocks without tags of their own", QStringLiteral("<p>a<div>b</div>c</p><div>d</div><div>e</div>"),
            Format::RichText, QStringLiteral("<p>a<br>b<br>c</p>d<br>e") },

        // Depth and element limits.
        { "nesting at the limit", nested(QStringLiteral("b"), depth), Format::RichText,
            nested(QStringLiteral("b"), depth) },
        { "one level deeper", nested(QStringLiteral("b"), depth + 1), Format::PlainText, QStringLiteral("x") },
        { "lists nested past the limit",
            QStringLiteral("<ul><li>").repeated(depth) + QStringLiteral("deep")
                + QStringLiteral("</li></ul>").repeated(depth)
                + QStringLiteral("<ul><li>two</li><li>three<ol><li>four</li></ol></li></ul>"),
            Format::PlainText, QStringLiteral("\u2022 deep\n\u2022 two\n\u2022 three\n\u2022 four") },
        { "elements at the limit", QStringLiteral("<b>x</b>").repeated(elements), Format::RichText,
            QStringLiteral("<b>x</b>").repeated(elements) },
        { "one element more", QStringLiteral("<b>x</b>").repeated(elements + 1), Format::PlainText,
            QString(elements + 1, u'x') },
        { "200,000 paragraphs", QStringLiteral("<p>x</p>").repeated(200'000), Format::PlainText,
            QStringLiteral("x\n").repeated(ReleaseNotesMarkup::kMaximumTextLength / 2).chopped(1) + u'\u2026', true },
        { "a 4 MiB paragraph", QStringLiteral("<p>") + QString(2 * 1024 * 1024, u'y') + QStringLiteral("</p>"),
            Format::RichText,
            QStringLiteral("<p>") + QString(ReleaseNotesMarkup::kMaximumTextLength, u'y')
                + QStringLiteral("\u2026</p>"),
            true },
        { "4 MiB of plain text", QString(2 * 1024 * 1024, u'z'), Format::PlainText,
            QString(ReleaseNotesMarkup::kMaximumTextLength, u'z') + u'\u2026', true },

        // Malformed markup ends well formed.
        { "unclosed items and lists", QStringLiteral("<ul><li>a<li>b<ol><li>c"), Format::RichText,
            QStringLiteral("<ul><li>a</li><li>b<ol><li>c</li></ol></li></ul>") },
        { "items outside a list", QStringLiteral("<li>a<li>b"), Format::RichText,
            QStringLiteral("<ul><li>a</li><li>b</li></ul>") },
        { "crossed and stray end tags", QStringLiteral("<p><b><i>x</b>y</i></div></p></p>z"), Format::RichText,
            QStringLiteral("<p><b><i>x</i></b>y</p>z") },
        { "a paragraph in a paragraph, a list in a paragraph", QStringLiteral("<p>1<p>2<ul><li>3</ul>"),
            Format::RichText, QStringLiteral("<p>1</p><p>2</p><ul><li>3</li></ul>") },
        { "a link in a link", QStringLiteral("<a href=\"https://a.example/\">a<a href=\"https://b.example/\">b</a>"),
            Format::RichText,
            QStringLiteral("<a href=\"https://a.example/\">a</a><a href=\"https://b.example/\">b</a>") },
        { "an attribute left open", QStringLiteral("<p>a<b title=\"x>y</b>c</p>"), Format::RichText,
            QStringLiteral("<p>a<b></b></p>") },
        { "lone angle brackets", QStringLiteral("<p>a < b > c <3 </ 4></p>"), Format::RichText,
            QStringLiteral("<p>a &lt; b &gt; c &lt;3 </p>") },
        { "comments, CDATA and instructions", QStringLiteral("<p>a<!-- <b>hidden</b> -->b<![CDATA[c]]><?php x ?>d</p>"),
            Format::RichText, QStringLiteral("<p>abd</p>") },

        // Entities: decoded and escaped again; names the reader knows stay.
        { "entities",
            QStringLiteral(
                "<p>&amp;lt;b&amp;gt; &eacute;t&eacute; &#x1F600; &#233; &#0; &#xD800; &bogus &amp &#65</p>"),
            Format::RichText,
            QStringLiteral("<p>&amp;lt;b&amp;gt; &eacute;t&eacute; \U0001F600 \u00e9 \ufffd \ufffd &amp;bogus &amp;amp "
                           "&amp;#65</p>") },
        { "entities in plain text", nested(QStringLiteral("b"), depth + 1, QStringLiteral("&lt;&eacute;&#233;")),
            Format::PlainText, QStringLiteral("<&eacute;\u00e9") },

        // Scripts, styles, frames and their content go; so do attributes.
        { "scripts and styles",
            QStringLiteral("<p>a<script>alert('<b>')</script>b<STYLE>p { color: red }</style>c"
                           "<iframe src=\"https://e.example/\">d</iframe>e</p>"),
            Format::RichText, QStringLiteral("<p>abce</p>") },
        { "an unclosed script takes the rest", QStringLiteral("<p>a<script>b</p><p>c"), Format::RichText,
            QStringLiteral("<p>a</p>") },
        { "attributes", QStringLiteral("<p style=\"font-size:900px\" onclick=\"x()\" class=c>a</p>"), Format::RichText,
            QStringLiteral("<p>a</p>") },
        { "images and fonts",
            QStringLiteral(
                "<p><img src=\"https://e.example/x.png\" width=\"9999\" alt=\"shot\"><font size=\"7\">a</font>"
                "<span style=\"color:red\">b</span></p>"),
            Format::RichText, QStringLiteral("<p>ab</p>") },

        // Links keep working, to web pages only.
        { "links",
            QStringLiteral(
                "<p><a href=\" https://a.example/x?y=1&amp;z=2 \">web</a> <a href=HTTP://b.example/>caps</a> "
                "<a href=\"javascript:alert(1)\">js</a> <a href=\"file:///etc/passwd\">file</a> "
                "<a href=\"//c.example/\">relative</a> <a href=\"mailto:x@d.example\">mail</a> "
                "<a name=\"top\">anchor</a></p>"),
            Format::RichText,
            QStringLiteral(
                "<p><a href=\"https://a.example/x?y=1&amp;z=2\">web</a> <a href=\"http://b.example/\">caps</a> "
                "js file relative mail anchor</p>") },
    };
    // Each row is converted on its own, so rows can be added or moved freely. Keep expected values
    // in the rebuilt form: the b end tag in "<p><b><i>x</b>y</i>" closes the i inside it first,
    // the later </i> then matches nothing and is dropped, and y ends up outside both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectNotes(c, ReleaseNotesMarkup::fromDescription(c.description));
    }
}

// What the notes make of their own rich text is that rich text again: they
// hold nothing that a second reading would change or drop.
TEST(ReleaseNotesMarkup, RebuiltNotesReadTheSameAgain)
{
    // Each input makes the first reading do different work: none for the ordinary notes, closing
    // open lists, decoding entities and flattening a table, and handling one very long paragraph.
    const QString descriptions[] = {
        kOrdinary,
        QStringLiteral("<ul><li>a<li>b<ol><li>c"),
        QStringLiteral("<p>&eacute; &#x1F600; a &lt; b<table><tr><td>1<td>2</table>"),
        QStringLiteral("<p>") + QString(40'000, u'y'),
    };
    for (const QString& description : descriptions) {
        // Trimmed to 60 characters because the last input is more than 40,000 long.
        SCOPED_TRACE(description.left(60).toStdString());
        const ReleaseNotesMarkup once = ReleaseNotesMarkup::fromMarkup(description);
        // Asserted because the second reading makes sense only for markup. Plain text may hold a
        // bare < that would be read as the start of a tag.
        ASSERT_EQ(once.format, Format::RichText);
        // For the open list, the first reading gives
        // "<ul><li>a</li><li>b<ol><li>c</li></ol></li></ul>" and the second must return just that.
        // Likewise &lt; has to come out escaped from the first reading, or the second could take
        // it for markup.
        const ReleaseNotesMarkup twice = ReleaseNotesMarkup::fromMarkup(once.text);
        EXPECT_EQ(twice.text, once.text);
        EXPECT_EQ(twice.format, Format::RichText);
    }
}

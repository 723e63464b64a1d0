#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"

#include "MagnetLinkSamples.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;
using namespace Qt::StringLiterals;

namespace {

QString v1Link(int n)
{
    return kBtih + u"%1"_s.arg(n, 40, 10, QChar(u'0'));
}

} // namespace

TEST(MagnetLinkExtraction, CutsLinksOutOfProse)
{
    const QString link = kBtih + h + u"&dn=Name"_s;
    const QString other = u"magnet:?xt=urn:btmh:1220"_s + k;
    const struct {
        const char* what;
        QString text;
        QStringList links;
    } cases[] = {
        { "full stop after the link", u"get "_s + link + u"."_s, { link } },
        { "comma and semicolon, any number", u"get "_s + link + u",;.,"_s, { link } },
        { "two links, the first ending in a comma", u"see "_s + link + u", "_s + other, { link, other } },
        { "double quotes", u"href=\""_s + link + u"\">x"_s, { link } },
        { "angle brackets", u"<"_s + link + u">"_s, { link } },
        { "square brackets", u"["_s + link + u"]"_s, { link } },
        { "curly brackets and an apostrophe", u"{'"_s + link + u"'}"_s, { link } },
        { "glued to the word before", u"link:"_s + link, { link } },
        { "scheme in capitals", u"see MAGNET:?XT=urn:btih:"_s + h, { kBtih + h } },
        { "ideographic space ends it", u"\u3000"_s + link + u"\u3000end"_s, { link } },
        { "no-break space ends it", link + u"\u00A0end"_s, { link } },
        // The bracket stays in the topic: the link is refused, and a refused
        // link is never read again as the hashes written in it.
        { "closing bracket after the topic", u"(see "_s + kBtih + h + u")"_s, {} },
        { "closing bracket after another item", u"(see "_s + link + u")"_s, { link + u")"_s } },
        // A quote carrying a combining mark is no stop character: the link runs on
        // and fails, and so does the line.
        { "quote with a combining mark", u"\""_s + link + u"\"\u0301 x"_s, {} },
        // The first candidate swallows the second, and fails.
        { "two links written together", kBtih + h + u"magnet:?xt=urn:btih:"_s + QString(40, u'1'), {} },
        // Refused links keep their hashes to themselves.
        { "fragment", link + u"#part"_s, {} },
        { "btmh without the multihash prefix", u"magnet:?xt=urn:btmh:"_s + K, {} },
        { "two different v1 hashes", kBtih + h + u"&xt=urn:btih:"_s + QString(40, u'3'), {} },
        { "refused link and a bare hash on one line", kBtih + h + u"#part "_s + QString(40, u'4'), {} },
        { "bare hash followed by words", h + u" junk"_s, { kBtih + h } },
        { "two bare hashes and a comma", h + u","_s + QString(40, u'2'), { kBtih + h, kBtih + QString(40, u'2') } },
        { "bare v2 hash among words", u"hash: "_s + K + u" (v2)"_s, { u"magnet:?xt=urn:btmh:1220"_s + k } },
        { "hash glued to letters", h + u"x"_s, {} },
        { "hash glued to letters of another script", h + u"\u00E9"_s, {} },
        { "ampersands escaped for a web page", kBtih + h + u"&amp;dn=Name&amp;tr=udp://t.example:1"_s,
            { link + u"&tr=udp://t.example:1"_s } },
    };
    for (const auto& c : cases) {
        const MagnetLinkExtraction extraction = extractMagnetLinks(c.text, 10);
        EXPECT_EQ(extraction.links, c.links) << c.what;
        EXPECT_EQ(extraction.invalidLineCount, c.links.isEmpty() ? 1 : 0) << c.what;
    }
}

TEST(MagnetLinkExtraction, CountsDuplicatesByFirstInfoHash)
{
    const MagnetLinkExtraction cased = extractMagnetLinks(h + u" "_s + K + u" "_s + H, 10);
    EXPECT_EQ(cased.links, QStringList({ kBtih + h, u"magnet:?xt=urn:btmh:1220"_s + k }));
    EXPECT_EQ(cased.duplicateCount, 1);

    const MagnetLinkExtraction named = extractMagnetLinks(h + u"\n"_s + kBtih + H + u"&dn=Named"_s, 10);
    EXPECT_EQ(named.links, QStringList({ kBtih + h }));
    EXPECT_EQ(named.duplicateCount, 1);

    // One hybrid torrent, named v1-first and v2-first: two keys, both kept.
    const QString v1First = kBtih + h + u"&xt=urn:btmh:1220"_s + k;
    const QString v2First = u"magnet:?xt=urn:btmh:1220"_s + k + u"&xt=urn:btih:"_s + h;
    const MagnetLinkExtraction hybrid = extractMagnetLinks(v1First + u"\n"_s + v2First, 10);
    EXPECT_EQ(hybrid.links, QStringList({ v1First, v2First }));
    EXPECT_EQ(hybrid.duplicateCount, 0);
}

TEST(MagnetLinkExtraction, CountsLinesThatGiveNothing)
{
    // CR LF leaves an empty line between its two breaks; empty and blank lines
    // are not counted, every other line without a link is.
    const QString text = u"hello\r\n\r\n   \t\n"_s + kBtih + h + u"\u2028magnet:?dn=x\u2029\u0085"_s + kBtih
        + h.left(39) + u"\x0B\x0C"_s;
    const MagnetLinkExtraction extraction = extractMagnetLinks(text, 10);
    EXPECT_EQ(extraction.links, QStringList({ kBtih + h }));
    EXPECT_EQ(extraction.invalidLineCount, 3);
    EXPECT_EQ(extraction.duplicateCount, 0);
    EXPECT_EQ(extraction.overflowCount, 0);

    EXPECT_EQ(extractMagnetLinks(QString(), 10), MagnetLinkExtraction {});
}

TEST(MagnetLinkExtraction, KeepsTheFirstLinksUpToTheLimit)
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines.append(v1Link(i));
    const MagnetLinkExtraction twelve = extractMagnetLinks(lines.join(u'\n'), 10);
    EXPECT_EQ(twelve.links, lines.mid(0, 10));
    EXPECT_EQ(twelve.overflowCount, 2);
    EXPECT_EQ(twelve.duplicateCount, 0);

    // A link dropped for the limit is still known: its repeat is a duplicate.
    lines.append(v1Link(11));
    const MagnetLinkExtraction repeated = extractMagnetLinks(lines.join(u'\n'), 10);
    EXPECT_EQ(repeated.links, lines.mid(0, 10));
    EXPECT_EQ(repeated.overflowCount, 2);
    EXPECT_EQ(repeated.duplicateCount, 1);

    const MagnetLinkExtraction none = extractMagnetLinks(v1Link(1) + u"\n"_s + v1Link(2) + u" "_s + v1Link(1), 0);
    EXPECT_TRUE(none.links.isEmpty());
    EXPECT_EQ(none.overflowCount, 2);
    EXPECT_EQ(none.duplicateCount, 1);

    EXPECT_EQ(extractMagnetLinks(v1Link(1), -3).overflowCount, 1);
}

TEST(MagnetLinkExtraction, FindsLinksInsideTextAndBareHashesAmongWords)
{
    const QString link = kBtih + h;
    EXPECT_EQ(embeddedMagnetLinks(u"a "_s + link + u"; b magnet:?dn=x c "_s + link + u"&dn=2"_s),
        QStringList({ link, link + u"&dn=2"_s }));
    EXPECT_EQ(embeddedMagnetLinks(u"magnet:?"_s), QStringList());
    EXPECT_EQ(embeddedMagnetLinks(u"no link"_s), QStringList());
    // Repeats stay; words are runs of letters, marks and numbers of any script.
    EXPECT_EQ(bareInfoHashMagnetLinks(h + u"\u4E2D"_s + h + u"\u3001"_s + h + u"-"_s + K),
        QStringList({ link, u"magnet:?xt=urn:btmh:1220"_s + k }));
    EXPECT_EQ(bareInfoHashMagnetLinks(u"\U0001F600"_s + h + u"\U0001F600"_s + h), QStringList({ link, link }));
}

// The reading of one link or hash that every route shares: the one link found
// in the text, nothing for none or several.
TEST(MagnetLinkReading, IsTheOneLinkExtractionFinds)
{
    const QString link = kBtih + h + u"&dn=Name"_s;
    const std::optional<QString> none;
    const struct {
        const char* what;
        QString text;
        std::optional<QString> read;
    } cases[] = {
        { "link", link, link },
        { "link with blanks around it", u"  "_s + link + u"\n"_s, link },
        { "bare hash", H, kBtih + h },
        { "bare hash followed by words", H + u" junk"_s, kBtih + h },
        { "link with a trailing full stop", kBtih + h + u"."_s, kBtih + h },
        { "the same hash twice", h + u" "_s + H, kBtih + h },
        { "two different links", link + u"\n"_s + v1Link(2), none },
        { "fragment", link + u"#part"_s, none },
        { "btmh without the multihash prefix", u"magnet:?xt=urn:btmh:"_s + K, none },
        { "41 digits", h + u"0"_s, none },
        { "blank", u"  "_s, none },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readMagnetLink(c.text), c.read) << c.what;
}

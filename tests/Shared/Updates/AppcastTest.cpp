/*
 * Tests how an update feed is read: which fields an item gets, which items count, and which feeds
 * are refused. feed() wraps item markup in a complete RSS document, and the small builders after
 * it make inputs with thousands of repeated or numbered pieces. Oversized feeds are read in three
 * ways, directly, in the background and through PreparedUpdate, and each has to refuse within the
 * time limit. The last test comes from the other side, with feeds exactly at the limits and in
 * several encodings that must still be read.
 */
#include "Shared/Updates/Appcast.h"
#include "FeedDeclarations.h"
#include "Shared/Updates/PreparedUpdate.h"
#include "support/InstrumentedSlowdown.h"

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

using namespace vx;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Declares the vx and dc prefixes for the items, and a UTF-8 encoding that the encoding cases
// later replace by name. The items are inserted unchecked, so a caller can pass broken markup on
// purpose. Anything inserted sits at the third level, below rss and channel.
QByteArray feed(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:vx="https://xmlns.vendrel.example/update-feed/1" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel>
    <title>Updates</title>
)" + items
        + R"(
  </channel>
</rss>
)";
}

} // namespace

TEST(AppcastTest, AnItemCarriesItsEnclosureVersionsAndUpdaterFields)
{
    // Fields are given twice or padded on purpose: two enclosures, a version on both the item and
    // its enclosure, and spaces around the title and the notes link.
    const auto appcast = Appcast::parse(feed(R"(
    <item>
      <title> Version 1.5 </title>
      <vx:version>140</vx:version>
      <vx:shortVersionString>1.5.0</vx:shortVersionString>
      <vx:releaseNotesLink> https://www.vendrel.example/notes/1.5 </vx:releaseNotesLink>
      <description><![CDATA[<h2>New</h2><p>Faster & lighter.</p>]]></description>
      <dc:creator>someone</dc:creator>
      <enclosure url="https://downloads.vendrel.example/first.zip" length="1" type="application/zip"/>
      <enclosure url="https://downloads.vendrel.example/Vendrel%201.5.zip" length="123456"
                 vx:version="150" vx:edSignature="c2lnbmF0dXJl" type="application/zip"/>
    </item>)"));
    // Fatal, because the lines below dereference the result and index its items.
    ASSERT_TRUE(appcast);
    ASSERT_EQ(appcast->items.size(), 1);
    const AppcastItem& item = appcast->items[0];
    // The spaces around the title in the feed are gone.
    EXPECT_EQ(item.title, "Version 1.5");
    // The last enclosure is the download; its own version comes before the item's.
    EXPECT_EQ(item.fileURL, QUrl(u"https://downloads.vendrel.example/Vendrel%201.5.zip"_s));
    EXPECT_EQ(item.contentLength, 123456);
    EXPECT_EQ(item.versionString, "150");
    EXPECT_EQ(item.displayVersionString, "1.5.0");
    EXPECT_EQ(item.releaseNotesURL, QUrl(u"https://www.vendrel.example/notes/1.5"_s));
    // CDATA arrives as written: its tags stay text and its bare "&" is kept.
    EXPECT_EQ(item.itemDescription, "<h2>New</h2><p>Faster & lighter.</p>");
    EXPECT_FALSE(item.isDeltaUpdate);
    EXPECT_FALSE(item.isInformationOnlyUpdate);
    EXPECT_FALSE(item.isMajorUpgrade);
    EXPECT_TRUE(item.deltaUpdates.isEmpty());

    const QVariantMap enclosure = item.propertyDictionary.value(u"enclosure"_s).toMap();
    EXPECT_EQ(enclosure.value(u"vx:edSignature"_s).toString(), "c2lnbmF0dXJl");
    EXPECT_EQ(enclosure.value(u"url"_s).toString(), "https://downloads.vendrel.example/Vendrel%201.5.zip");
    // The dictionary keeps the item's own 140, even though versionString took the enclosure's 150.
    EXPECT_EQ(item.propertyDictionary.value(u"vx:version"_s).toString(), "140");
    // Elements of a foreign namespace are keyed by "{namespace}name", so the prefix a feed happens
    // to choose does not matter; the updater's own are keyed with "vx:".
    EXPECT_EQ(item.propertyDictionary.value(u"{http://purl.org/dc/elements/1.1/}creator"_s).toString(), "someone");
    // The lookup covers both places: edSignature stands on the enclosure, shortVersionString is a
    // child of the item. A name found in neither gives an empty optional.
    EXPECT_EQ(item.updaterValue(u"edSignature"_s), "c2lnbmF0dXJl");
    EXPECT_EQ(item.updaterValue(u"shortVersionString"_s), "1.5.0");
    EXPECT_FALSE(item.updaterValue(u"deltaFrom"_s));
}

TEST(AppcastTest, DeltasInformationOnlyAndMajorUpgradesAreMarked)
{
    const auto appcast = Appcast::parse(feed(R"(
    <item>
      <vx:version>150</vx:version>
      <enclosure url="https://d.vendrel.example/full.zip" length="10" vx:edSignature="AAAA"/>
      <vx:deltas>
        <enclosure url="https://d.vendrel.example/140-150.delta" vx:deltaFrom="140" length="3"/>
        <ignored/>
        <enclosure url="https://d.vendrel.example/130-150.delta" vx:deltaFrom="130"/>
      </vx:deltas>
    </item>
    <item><vx:version>151</vx:version><vx:informationalUpdate/></item>
    <item><vx:version>200</vx:version><vx:majorUpgrade/>
      <enclosure url="https://d.vendrel.example/2.zip" vx:deltaFrom="150"/></item>)"));
    ASSERT_TRUE(appcast);
    ASSERT_EQ(appcast->items.size(), 3);
    const AppcastItem& full = appcast->items[0];
    EXPECT_FALSE(full.isDeltaUpdate);
    // The enclosures inside vx:deltas come later in the item but do not replace its own download.
    EXPECT_EQ(full.fileURL, QUrl(u"https://d.vendrel.example/full.zip"_s));
    // Two, not three: the unknown element between the delta enclosures is passed over.
    ASSERT_EQ(full.deltaUpdates.size(), 2);
    EXPECT_TRUE(full.deltaUpdates[0].isDeltaUpdate);
    EXPECT_EQ(full.deltaUpdates[0].fileURL, QUrl(u"https://d.vendrel.example/140-150.delta"_s));
    EXPECT_EQ(full.deltaUpdates[0].updaterValue(u"deltaFrom"_s), "140");
    EXPECT_EQ(full.deltaUpdates[1].updaterValue(u"deltaFrom"_s), "130");
    // A delta takes the version from the item around it, as its enclosure names none, while the
    // URL and deltaFrom are its own.
    EXPECT_EQ(full.deltaUpdates[1].versionString, "150");

    EXPECT_TRUE(appcast->items[1].isInformationOnlyUpdate);
    EXPECT_FALSE(appcast->items[1].fileURL);
    // -1 stands for a length that is not known; this item has no enclosure at all.
    EXPECT_EQ(appcast->items[1].contentLength, -1);
    EXPECT_TRUE(appcast->items[2].isMajorUpgrade);
    EXPECT_TRUE(appcast->items[2].isDeltaUpdate); // its enclosure names a version it patches
    // Parsing alone leaves the signature unjudged, and the status says so.
    EXPECT_EQ(appcast->signingValidationStatus, Appcast::signingValidationNotChecked);
}

TEST(AppcastTest, OnlyItemsOfTheFeedsChannelsCount)
{
    // Five items in five positions: directly under rss, in a channel, inside another element of
    // that channel, in a second channel, and in a channel of a foreign namespace. Only 2 and 4 are
    // direct children of a real channel, and they keep their order across the two.
    const auto appcast = Appcast::parse(R"(<rss xmlns:vx="https://xmlns.vendrel.example/update-feed/1">
      <item><vx:version>1</vx:version></item>
      <channel><item><vx:version>2</vx:version></item><other><item><vx:version>3</vx:version></item></other></channel>
      <channel><item><vx:version>4</vx:version><enclosure url="not a url" length="-5"/></item></channel>
      <x:channel xmlns:x="urn:x"><item><vx:version>5</vx:version></item></x:channel>
    </rss>)");
    ASSERT_TRUE(appcast);
    ASSERT_EQ(appcast->items.size(), 2);
    EXPECT_EQ(appcast->items[0].versionString, "2");
    EXPECT_EQ(appcast->items[1].versionString, "4");
    // A bad URL or a negative length does not cost the item its place in the feed; the fields read
    // as if they were absent.
    EXPECT_FALSE(appcast->items[1].fileURL);
    EXPECT_EQ(appcast->items[1].contentLength, -1);
}

// Each input must give no feed and also a message. The truncated one is cut after 120 bytes, still
// inside the root's start tag. The document type cases include one that declares nothing, so its
// mere presence is enough for a refusal.
TEST(AppcastTest, WhatAFeedNeverHoldsIsRefused)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "empty", "" },
        { "not XML", "appcast" },
        { "truncated", feed("<item><vx:version>1</vx:version>").left(120) },
        { "another root", "<feed><channel/></feed>" },
        { "rss in a namespace", "<r:rss xmlns:r=\"urn:r\"><channel/></r:rss>" },
        { "an internal entity",
            R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;">]>
               <rss><channel><item><title>&b;</title></item></channel></rss>)" },
        { "an external entity",
            R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]>
               <rss><channel><item><title>&x;</title></item></channel></rss>)" },
        { "a bare document type", R"(<!DOCTYPE rss><rss><channel/></rss>)" },
        { "an undeclared entity", "<rss><channel><item><title>&nope;</title></item></channel></rss>" },
        { "two roots", "<rss><channel/></rss><rss/>" },
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(Appcast::parse(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // A channel without items is a valid feed, not an error: the result is present and its list is
    // empty.
    const auto empty = Appcast::parse("<rss><channel/></rss>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.isEmpty());
}

namespace {

// Reserving the full size first avoids reallocations while up to tens of thousands of parts are
// added.
QByteArray repeated(const QByteArray& part, int count)
{
    QByteArray bytes;
    bytes.reserve(part.size() * count);
    for (int i = 0; i < count; ++i)
        bytes += part;
    return bytes;
}

// Replaces each "%" in the pattern by the running number, from 0 to count - 1: for 3, `<p%:a
// xmlns:p%="urn:p">` becomes `<p3:a xmlns:p3="urn:p">`. A pattern therefore cannot hold a literal
// percent sign.
QByteArray numbered(const char* pattern, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QByteArray(pattern).replace("%", QByteArray::number(i));
    return bytes;
}

// The end tags of `count` nested elements "p<i>:a", innermost first.
QByteArray closingPrefixed(int count)
{
    QByteArray bytes;
    // Counts down because the element opened last has to be closed first. The count must equal the
    // one given to numbered() for the start tags.
    for (int i = count - 1; i >= 0; --i)
        bytes += "</p" + QByteArray::number(i) + ":a>";
    return bytes;
}

// `markup` put in before the feed's root, or `inChannel` after its title.
QByteArray beforeRoot(const QByteArray& markup)
{
    // Inserts the markup after the XML declaration, which has to stay at the very start of a
    // document. The trailing space in the pattern limits the match to the root's start tag.
    return feed({}).replace("<rss ", QByteArray(markup + "\n<rss "));
}

QByteArray inChannel(const QByteArray& markup)
{
    return feed(markup);
}

} // namespace

// Shapes far past any real feed, each built to cost the reader out of
// proportion to its bytes (stack, quadratic checks, copies): every reading of
// a feed refuses them within a second, the background one on a thread of the
// pool, and says why.
TEST(AppcastTest, FeedsShapedToExhaustTheReaderAreRefused)
{
    // Left open at the end, so that each case can add attributes before its own "/>".
    const QByteArray enclosure = R"(<enclosure url="https://d.vendrel.example/u.zip" length="1" vx:edSignature="AAAA")";
    const QByteArray documentType = test::documentTypeDeclaringAttributes(250'000);
    // Several cases put a quote where it opens no string: in a comment, a processing instruction
    // or CDATA. A scan that took it for an opening quote would run past the document type behind
    // it. In the delta case, 30 deltas each copying 9,000 notes would come to about 270,000
    // elements from one modest item.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason; // in the refusal
        bool documentType = false; // a prepared update reads it as undecodable, for that reason
    } cases[] = {
        { "60,000 nested elements in a description",
            feed("<item><vx:version>2</vx:version><description>" + repeated("<a>", 60'000) + "x"
                + repeated("</a>", 60'000) + "</description>" + enclosure + "/></item>"),
            "deeper" },
        { "80,000 attributes on one enclosure",
            feed("<item><vx:version>2</vx:version>" + enclosure + numbered(R"( a%="1")", 80'000) + "/></item>"),
            "attributes" },
        { "60,000 nested elements outside any item",
            feed("<other>" + repeated("<a>", 60'000) + repeated("</a>", 60'000) + "</other>"), "deeper" },
        { "100 namespace declarations in scope",
            feed("<item>" + numbered(R"(<p%:a xmlns:p%="urn:p">)", 100) + "<p0:b/>" + closingPrefixed(100) + "</item>"),
            "namespace" },
        { "20,000 elements in one item", feed("<item>" + repeated("<vx:note/>", 20'000) + "</item>"), "elements" },
        { "delta updates that copy a large item",
            feed("<item><vx:version>2</vx:version>" + repeated("<vx:note/>", 9'000) + enclosure + "/><vx:deltas>"
                + repeated(enclosure + R"( vx:deltaFrom="1"/>)", 30) + "</vx:deltas></item>"),
            "elements" },
        { "a document type of 250,000 attribute declarations", beforeRoot(documentType), "document type", true },
        { "the same, its subset opening with a comment that holds a quote",
            beforeRoot(test::documentTypeDeclaringAttributes(250'000, "<!-- it's -->")), "document type", true },
        { "a document type after a comment that holds a quote", beforeRoot("<!-- don't -->" + documentType),
            "document type", true },
        { "a document type after a processing instruction that holds a quote",
            beforeRoot("<?note it's ?>" + documentType), "document type", true },
        { "a document type inside the channel", inChannel(documentType), "document type", true },
        { "a document type after a quoted value that holds a quote and a \">\"",
            inChannel("<item title=\"it's > 1\">" + documentType + "</item>"), "document type", true },
        { "a document type after CDATA that holds a quote",
            inChannel("<item><description><![CDATA[it's]]></description>" + documentType + "</item>"), "document type",
            true },
        { "an XML declaration whose quote stays open past its end",
            QByteArray(R"(<?xml version="1.0" encoding="?><!--" ?>)") + documentType + "<rss><channel/></rss> -->",
            "quote" },
        { "an entity declared in the channel", inChannel("<!ENTITY x \"y\">"), "entity" },
    };
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    // Refused within a second (the instrumented builds get their room).
    const std::chrono::milliseconds limit = 1s * test::kInstrumentedSlowdown;
    // Runs one reading, checks it against the limit by itself, and returns the time so that the
    // three readings can be summed for the test report.
    const auto within = [limit](const std::function<void()>& read) {
        QElapsedTimer clock;
        clock.start();
        read();
        const auto elapsed = std::chrono::milliseconds(clock.elapsed());
        EXPECT_LT(elapsed, limit) << elapsed.count() << " ms";
        return elapsed;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Bounds the input, so that what a case costs comes from its shape and not from sheer
        // size.
        ASSERT_LE(c.bytes.size(), 4 * 1024 * 1024);
        std::chrono::milliseconds total {};

        QString error;
        total += within([&] { EXPECT_FALSE(Appcast::parse(c.bytes, &error)); });
        // The reason is checked as well, so a feed refused for something unrelated does not pass.
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();

        total += within([&] {
            QFuture<AppcastParse> background = Appcast::parseInBackground(c.bytes);
            background.waitForFinished();
            const AppcastParse parsed = background.result();
            EXPECT_FALSE(parsed.appcast);
            // Both ways of reading have to give the same message, word for word.
            EXPECT_EQ(parsed.error, error);
            EXPECT_NE(parsed.thread, nullptr);
            // Shows that the parsing took place off the thread that is waiting here.
            EXPECT_NE(parsed.thread, mainThread);
        });

        // The prepared update's reading of the same feed refuses it too.
        total += within([&] {
            const auto read = PreparedUpdate::appcastVersion(
                c.bytes, QUrl(u"https://d.vendrel.example/u.zip"_s), QByteArray(3, '\0'), u"2"_s);
            // A fatal failure leaves just this lambda; the case goes on to record its time.
            ASSERT_FALSE(read.ok());
            // For a document type, the prepared update has to report content that cannot be
            // decoded, with the reader's reason in the description. For the other cases a failure
            // of any kind will do.
            if (c.documentType) {
                EXPECT_EQ(read.error().domain, UpdateError::Domain::URLLoading);
                EXPECT_EQ(read.error().code, UpdateError::CannotDecodeContentData);
                EXPECT_TRUE(read.error().description.contains(QLatin1String(c.reason)))
                    << read.error().logText().toStdString();
            }
        });
        ::testing::Test::RecordProperty(c.what, int(total.count()));
    }
}

// The limits leave room: a feed at each of them reads as before, in any
// encoding the reader knows.
TEST(AppcastTest, FeedsAtTheLimitsAndInOtherEncodingsRead)
{
    // 128 levels, the root counting one: rss, channel, item, description and 124 below it.
    const QByteArray deep = feed("<item><vx:version>7</vx:version><description>"
        + repeated("<b>", Appcast::kMaximumDepth - 4) + "deep" + repeated("</b>", Appcast::kMaximumDepth - 4)
        + "</description><enclosure url=\"https://d.vendrel.example/7.zip\""
        + numbered(R"( x%="1")", Appcast::kMaximumAttributesPerElement - 1) + "/></item>");
    const auto appcast = Appcast::parse(deep);
    ASSERT_TRUE(appcast);
    ASSERT_EQ(appcast->items.size(), 1);
    EXPECT_EQ(appcast->items[0].itemDescription, "deep");
    // The url attribute counts too, which is why the feed adds one fewer numbered attribute than
    // the maximum.
    EXPECT_EQ(appcast->items[0].enclosure()->attributes.size(), Appcast::kMaximumAttributesPerElement);
    EXPECT_EQ(appcast->items[0].fileURL, QUrl(u"https://d.vendrel.example/7.zip"_s));

    // One level deeper, or one attribute more, is refused.
    QString error;
    // Wrapping the innermost text in one more <b> makes level 129. replace() changes the array it
    // is called on, so both variants start from a copy.
    EXPECT_FALSE(Appcast::parse(QByteArray(deep).replace("deep", "<b>deep</b>"), &error));
    EXPECT_TRUE(error.contains(u"deeper"_s)) << error.toStdString();
    EXPECT_FALSE(Appcast::parse(QByteArray(deep).replace("/></item>", " y=\"2\"/></item>"), &error));
    EXPECT_TRUE(error.contains(u"attributes"_s)) << error.toStdString();

    // Quoted ">" and "=" and markup in comments and CDATA are no tags or attributes.
    const auto quoted = Appcast::parse(feed("<!-- " + numbered("<a x%=1>", 500) + " --><item title=\"a>b=c\">"
        + "<description><![CDATA[" + numbered("<p a%='1'>", 500) + "]]></description></item>"));
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->items.size(), 1);

    // The middle piece is an ordinary literal because escapes are not interpreted in raw ones. Its
    // two bytes are the UTF-8 form of the accented letter in the title.
    const QByteArray plain = feed(R"(<item><title>Caf)"
                                  "\xc3\xa9"
                                  R"(</title><vx:version>3</vx:version></item>)");
    QString text = QString::fromUtf8(plain);
    // The same feed in three encodings. The UTF-16 one still declares utf-8 inside, so the byte
    // order mark has to win over the declaration; its length is doubled because each unit takes
    // two bytes. In Latin-1 the accented letter is a single byte, and the declared name is changed
    // to match.
    const struct {
        const char* what;
        QByteArray bytes;
    } encodings[] = {
        { "UTF-8 with a byte order mark", "\xef\xbb\xbf" + plain },
        { "UTF-16 little-endian with a byte order mark",
            "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) },
        { "Latin-1 as declared", QString(text).replace(u"utf-8"_s, u"ISO-8859-1"_s).toLatin1() },
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.what);
        QString failure;
        const auto read = Appcast::parse(e.bytes, &failure);
        ASSERT_TRUE(read) << failure.toStdString();
        ASSERT_EQ(read->items.size(), 1);
        // The title has to come out the same from each encoding, accent included.
        EXPECT_EQ(read->items[0].title, u"Caf\u00e9"_s);
    }
    // An encoding name the reader does not know leads to a refusal, not to a guess.
    EXPECT_FALSE(Appcast::parse(QByteArray(plain).replace("utf-8", "x-unknown-7"), &error));
    // Declarations count while in scope: one on each of many items is fine.
    const auto declaring = Appcast::parse(feed(numbered(R"(<item xmlns:q%="urn:q"><title>%</title></item>)", 1'000)));
    ASSERT_TRUE(declaring);
    EXPECT_EQ(declaring->items.size(), 1'000);
    // Without its second byte the accented letter is broken UTF-8, as "<" follows the first. The
    // feed is refused; no substitute character is put in.
    EXPECT_FALSE(Appcast::parse(QByteArray(plain).replace("Caf\xc3\xa9", "Caf\xc3"), &error));
}

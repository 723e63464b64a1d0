#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Import/ImportLimitAlertTexts.h"

#include "MagnetLinkSamples.h"
#include "support/QtPrinters.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/hex.hpp>
#include <libtorrent/magnet_uri.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using namespace vx;
using namespace vx::test;
using namespace Qt::StringLiterals;

namespace {

const std::optional<QString> none = std::nullopt;

// The info-hashes libtorrent reads from a link, as our keys (40 lower-case
// digits each); none when it refuses the link.
std::optional<std::set<QString>> libtorrentKeys(const QString& link)
{
    lt::error_code error;
    const lt::add_torrent_params params = lt::parse_magnet_uri(link.toStdString(), error);
    if (error)
        return std::nullopt;
    std::set<QString> keys;
    if (params.info_hashes.has_v1())
        keys.insert(QString::fromStdString(lt::aux::to_hex(params.info_hashes.v1)));
    if (params.info_hashes.has_v2())
        keys.insert(QString::fromStdString(lt::aux::to_hex(params.info_hashes.v2)).left(40));
    return keys;
}

std::set<QString> asSet(const QStringList& list)
{
    return { list.begin(), list.end() };
}

} // namespace

TEST(MagnetLinkNormalisation, WritesEveryAcceptedFormOnce)
{
    struct Case {
        const char* what;
        QString input;
        std::optional<QString> link;
    };
    const QString dn = QStringLiteral("&dn=My%20File");
    const Case cases[] = {
        { "bare v1 hash with blanks and a line break", u" \t"_s + H + u"\n "_s, kBtih + h },
        { "bare v2 hash", K, u"magnet:?xt=urn:btmh:1220"_s + k },
        { "41 digits", H + u"0"_s, none },
        { "39 digits", H.left(39), none },
        { "upper-case name space; digits keep their case", u"magnet:?xt=URN:BTIH:"_s + H + dn, kBtih + H + dn },
        { "upper-case topic name is written as libtorrent reads it", u"magnet:?XT=urn:btmh:1220"_s + K,
            u"magnet:?xt=urn:btmh:1220"_s + k },
        { "foreign topic stays, the second is valid", u"magnet:?xt=urn:sha1:"_s + h + u"&xt=urn:btih:"_s + h,
            u"magnet:?xt=urn:sha1:"_s + h + u"&xt=urn:btih:"_s + h },
        { "no exact topic", u"magnet:?dn=Name"_s, none },
        { "a blank inside", kBtih + h + u"&dn=My File"_s, none },
        { "raw letters outside ASCII", kBtih + h + u"&dn=Gr\u00FC\u00DFe"_s, none },
        { "raw square brackets", kBtih + h + u"&dn=[x]"_s, none },
        { "broken escape", kBtih + h + u"&dn=%G1"_s, none },
        { "escape cut short", kBtih + h + u"&dn=%4"_s, none },
        { "another scheme", u"http://example.com/?xt=urn:btih:"_s + h, none },
        { "scheme in capitals is written in lower case", u"MAGNET:?xt=urn:btih:"_s + h, kBtih + h },
        { "authority before the query", u"magnet://host?xt=urn:btih:"_s + h, none },
        { "fragment", kBtih + h + u"#top"_s, none },
        { "empty query", u"magnet:?"_s, none },
        { "numbered topic", u"magnet:?xt.1=urn:btih:"_s + H, u"magnet:?xt.1=urn:btih:"_s + H },
        { "escaped topic", u"magnet:?xt=urn%3Abtih%3A"_s + h, kBtih + h },
        { "blanks around the topic value", u"magnet:?xt=%20urn:btih:"_s + h + u"%0A"_s, kBtih + h },
        { "base32 topic keeps its case", kBtih + u"mfrggzdfmztwq2lknnwg23tpobyxe43u"_s,
            kBtih + u"mfrggzdfmztwq2lknnwg23tpobyxe43u"_s },
        { "hybrid", kBtih + h + u"&xt=urn:btmh:1220"_s + k, kBtih + h + u"&xt=urn:btmh:1220"_s + k },
        { "plus stays a plus, the apostrophe is escaped, items keep their order",
            kBtih + h + u"&dn=a+b'c&tr=udp://t.example:80/a?x=1&x.pe=1.2.3.4:5&flag"_s,
            kBtih + h + u"&dn=a%2Bb%27c&tr=udp://t.example:80/a?x=1&x.pe=1.2.3.4:5&flag="_s },
        { "an item without a value gets an empty one", u"magnet:?flag&xt=urn:btih:"_s + h,
            u"magnet:?flag=&xt=urn:btih:"_s + h },
        { "escaped ampersand and equals sign stay escaped", kBtih + h + u"&d%3Dn=1%262"_s,
            kBtih + h + u"&d%3Dn=1%262"_s },
        { "needless escapes are dropped, needed ones upper-cased", kBtih + h + u"&dn=%41%2f%e2%82%ac"_s,
            kBtih + h + u"&dn=A/%E2%82%AC"_s },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizedMagnetLink(c.input), c.link) << c.what;
        if (c.link) {
            EXPECT_EQ(normalizedMagnetLink(*c.link), c.link) << c.what << ": normalising again changes it";
        }
    }
}

TEST(MagnetLinkNormalisation, ReadsAHandedOverURLInItsEncodedForm)
{
    const QUrl url(kBtih + h + u"&dn=My%20File&tr=udp://t.example:1/a%2Bb"_s);
    ASSERT_NE(url.toString(), url.toString(QUrl::FullyEncoded)) << "QUrl no longer decodes the blank";
    EXPECT_EQ(normalizedMagnetLink(url), kBtih + h + u"&dn=My%20File&tr=udp://t.example:1/a%2Bb"_s);
    // QUrl takes letters outside ASCII; its encoded form holds them escaped.
    EXPECT_EQ(normalizedMagnetLink(QUrl(kBtih + h + u"&dn=\u00E9"_s)), kBtih + h + u"&dn=%C3%A9"_s);
    EXPECT_EQ(normalizedMagnetLink(QUrl(u"https://example.com/?xt=urn:btih:"_s + h)), none);
}

// Each of these links is taken by libtorrent, which reads a zero, partial or
// replaced hash from it, or keeps only one of two torrents it names. None of
// them may reach the engine.
TEST(MagnetLinkNormalisation, RefusesTopicsLibtorrentWouldGuessAt)
{
    const QString base32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    const QString other = QString(40, u'9');
    const struct {
        const char* what;
        QString link;
    } cases[] = {
        { "letter beyond f", kBtih + h.left(39) + u"g"_s },
        { "escaped blank after 20 digits", kBtih + h.left(20) + u"%20"_s + h.mid(21) },
        { "plus sign inside the digits", kBtih + h.left(39) + u"+"_s },
        { "two escaped bytes of a letter outside ASCII", kBtih + h.left(38) + u"%C3%A9"_s },
        { "32 characters outside the base32 alphabet", kBtih + base32.left(31) + u"1"_s },
        { "btmh with a damaged digit", u"magnet:?xt=urn:btmh:1220"_s + k.left(63) + u"z"_s },
        { "sound topic, then a damaged one", kBtih + h + u"&xt=urn:btih:"_s + h.left(20) + QString(20, u'-') },
        { "numbered damaged topic", u"magnet:?xt.1=urn:btih:"_s + h.left(39) + u"x"_s },
        { "two different v1 hashes", kBtih + h + u"&xt=urn:btih:"_s + other },
        { "two different v2 hashes", u"magnet:?xt=urn:btmh:1220"_s + k + u"&xt=urn:btmh:1220"_s + QString(64, u'a') },
        { "same v1 hash twice, one numbered, then another", kBtih + h + u"&xt.2=urn:btih:"_s + other },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(libtorrentKeys(c.link)) << c.what << ": libtorrent now refuses it itself";
        EXPECT_EQ(normalizedMagnetLink(c.link), none) << c.what;
        EXPECT_TRUE(canonicalInfoHashes(c.link).isEmpty()) << c.what;
    }
}

// A btmh topic is a multihash: 64 digits without the "1220" of a SHA-256
// digest name no torrent, alone or beside a sound topic. Only a bare hash may
// leave the prefix out.
TEST(MagnetLinkNormalisation, RefusesABtmhTopicWithoutItsMultihashPrefix)
{
    for (const QString& link : QStringList { u"magnet:?xt=urn:btmh:"_s + K, kBtih + h + u"&xt=urn:btmh:"_s + k,
             u"magnet:?xt=urn:btmh:"_s + k + u"&xt=urn:btmh:1220"_s + k }) {
        EXPECT_EQ(normalizedMagnetLink(link), none) << link.toStdString();
        EXPECT_TRUE(canonicalInfoHashes(link).isEmpty()) << link.toStdString();
    }
    EXPECT_EQ(normalizedMagnetLink(K), u"magnet:?xt=urn:btmh:1220"_s + k);
}

// What we accept, libtorrent reads with the same hashes, however the input
// was written.
TEST(MagnetLinkNormalisation, LibtorrentReadsTheHashesWeName)
{
    const QString inputs[] = {
        h,
        K,
        u"MAGNET:?XT=URN:BTIH:"_s + H,
        u"magnet:?Xt.7=urn:btmh:1220"_s + K,
        u"magnet:?xt.=urn:btih:"_s + h,
        u"magnet:?xt=urn%3abtih%3a"_s + H + u"&dn=a+b%25"_s,
        kBtih + u"mfrggzdfmztwq2lknnwg23tpobyxe43u"_s,
        kBtih + h + u"&xt=urn:btmh:1220"_s + K + u"&xt=urn:btih:"_s + H,
        u"magnet:?dn=x&xt=urn:sha1:abc&xt=&xt&xt=urn:btih:"_s + h + u"&tr=http://t.example/a%3Fk%3D1"_s,
    };
    for (const QString& input : inputs) {
        const auto link = normalizedMagnetLink(input);
        ASSERT_TRUE(link) << input.toStdString();
        const auto keys = libtorrentKeys(*link);
        ASSERT_TRUE(keys) << link->toStdString();
        EXPECT_EQ(*keys, asSet(canonicalInfoHashes(input))) << link->toStdString();
    }
}

TEST(MagnetLinkInfoHashes, AreTheKeysOfTheLinksTopicsInOrder)
{
    const struct {
        QString link;
        QStringList hashes;
    } cases[] = {
        { kBtih + H, { h } },
        { u"magnet:?xt=urn:btmh:1220"_s + K, { k40 } },
        { kBtih + H + u"&xt=urn:btmh:1220"_s + K, { h, k40 } },
        { u"magnet:?xt=urn:btmh:1220"_s + K + u"&xt=urn:btih:"_s + H, { k40, h } },
        { kBtih + H + u"&xt=urn:btih:"_s + h, { h } },
        { H, { h } },
        { kBtih + u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s, { QString(40, u'0') } },
        // 32 alphanumerics with a 0 are no base32: the link is refused, not kept without a key.
        { kBtih + u"0AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s, {} },
        { u"hello"_s, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalInfoHashes(c.link), c.hashes) << c.link.toStdString();
}

TEST(MagnetLinkInfoHashes, ExactTopicsAndTheirKeys)
{
    const struct {
        QString value;
        std::optional<QString> canonical;
        std::optional<QString> key;
    } cases[] = {
        { u" URN:BTIH:"_s + H + u"\u2029"_s, u"urn:btih:"_s + H, h },
        { u"urn:btmh:"_s + K, none, none },
        { u"urn:btmh:1220"_s + K, u"urn:btmh:1220"_s + k, k40 },
        { u"urn:btmh:1114"_s + K, none, none },
        { u"urn:btmh:1220"_s + k.left(63), none, none },
        { u"urn:btih:77777777777777777777777777777777"_s, u"urn:btih:77777777777777777777777777777777"_s,
            QString(40, u'f') },
        { u"urn:btih:1AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s, none, none },
        { u"urn:sha1:"_s + h, none, none },
        { u"urn:bt\u0130h:"_s + h, none, none }, // a dotted capital I is no "i"
        { QString(), none, none },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicalExactTopic(c.value), c.canonical) << c.value.toStdString();
        EXPECT_EQ(canonicalInfoHash(c.value), c.key) << c.value.toStdString();
    }
}

TEST(MagnetLinkInfoHashes, Base32DecodesTo40HexDigits)
{
    const struct {
        QString base32;
        std::optional<QString> hex;
    } cases[] = {
        { QString(32, u'A'), QString(40, u'0') },
        { QString(32, u'7'), QString(40, u'f') },
        { u"B"_s + QString(31, u'A'), u"08"_s + QString(38, u'0') },
        { u"b"_s + QString(31, u'a'), u"08"_s + QString(38, u'0') },
        { u"MFRGGZDFMZTWQ2LKNNWG23TPOBYXE43U"_s, u"6162636465666768696a6b6c6d6e6f7071727374"_s },
        { QString(31, u'A'), none },
        { QString(33, u'A'), none },
        { QString(31, u'A') + u"0"_s, none },
        { QString(31, u'A') + u"1"_s, none },
        { QString(31, u'A') + u"8"_s, none },
        { QString(31, u'A') + u"9"_s, none },
        { QString(31, u'A') + u"="_s, none },
        { QString(31, u'A') + u"\u00C4"_s, none },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexInfoHash(c.base32), c.hex) << c.base32.toStdString();
}

TEST(MagnetLinkInfoHashes, BareHashesAreExactly40Or64Digits)
{
    EXPECT_EQ(magnetLinkFromBareInfoHash(H), kBtih + h);
    EXPECT_EQ(magnetLinkFromBareInfoHash(K), u"magnet:?xt=urn:btmh:1220"_s + k);
    EXPECT_EQ(magnetLinkFromBareInfoHash(u" "_s + H), none) << "not trimmed";
    for (const int length : { 0, 32, 39, 41, 63, 65, 68 })
        EXPECT_EQ(magnetLinkFromBareInfoHash(QString(length, u'a')), none) << length;
    EXPECT_EQ(magnetLinkFromBareInfoHash(H.left(39) + u"g"_s), none);
}

TEST(MagnetLinkLogSummary, NamesKindHashAndTrackerHostsButNoPassKey)
{
    const QString link = kBtih + H + u"&xt=urn:btmh:1220"_s + K
        + u"&tr=https://user:secret@Tracker.Example:443/announce?passkey=0badc0ffee"_s
        + u"&tr=udp%3A%2F%2F%5B2001%3Adb8%3A%3A1%5D%3A6969%2Fpasskey0badc0ffee"_s
        + u"&tr.2=http://tracker.example/other/0badc0ffee&dn=0badc0ffee"_s;
    const QString summary = magnetLinkLogSummary(link);
    EXPECT_EQ(summary, u"kind=hybrid hash="_s + h + u" trackers=tracker.example,[2001:db8::1]"_s);
    EXPECT_FALSE(summary.contains(u"0badc0ffee"_s));
    EXPECT_FALSE(summary.contains(u"secret"_s));

    EXPECT_EQ(
        magnetLinkLogSummary(u"magnet:?xt=urn:btmh:1220"_s + k), u"kind=btmh hash="_s + k40 + u" trackers=none"_s);
    // A refused link: its length and the hash written in it, nothing else.
    const QString refused = kBtih + h.left(39) + u"&tr=http://t.example/0badc0ffee"_s;
    EXPECT_EQ(magnetLinkLogSummary(refused), u"kind=invalid length=%1 hash=none"_s.arg(refused.size()));
    const QString withFragment = kBtih + H + u"&tr=http://t.example/0badc0ffee#0badc0ffee"_s;
    EXPECT_EQ(magnetLinkLogSummary(withFragment), u"kind=invalid length=%1 hash="_s.arg(withFragment.size()) + h);

    QString crowded = kBtih + h;
    for (int i = 0; i < 8; ++i)
        crowded += u"&tr=http://t%1.example/a"_s.arg(i);
    EXPECT_EQ(magnetLinkLogSummary(crowded),
        u"kind=btih hash="_s + h + u" trackers=t0.example,t1.example,t2.example,t3.example,t4.example,+3"_s);
}

TEST(ImportLimitAlertTexts, AreTheEnglishTextsWithoutATranslation)
{
    const AppLocale english = AppLocale::fromIdentifier(u"en"_s);
    EXPECT_EQ(importLimitAlertTitle(english), u"Torrent Limit Exceeded"_s);
    EXPECT_EQ(importLimitAlertMessage(english), u"Only the first 10 links will be processed."_s);
    EXPECT_EQ(importLimitAlertConfirmTitle(english), u"Got it"_s);
    EXPECT_EQ(importLimitAlertCancelTitle(english), u"Cancel All"_s);
}

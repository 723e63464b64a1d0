#include "Shared/Updates/Appcast.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace Qt::StringLiterals;

namespace {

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
    ASSERT_TRUE(appcast);
    ASSERT_EQ(appcast->items.size(), 1);
    const AppcastItem& item = appcast->items[0];
    EXPECT_EQ(item.title, "Version 1.5");
    // The last enclosure is the download; its own version comes before the item's.
    EXPECT_EQ(item.fileURL, QUrl(u"https://downloads.vendrel.example/Vendrel%201.5.zip"_s));
    EXPECT_EQ(item.contentLength, 123456);
    EXPECT_EQ(item.versionString, "150");
    EXPECT_EQ(item.displayVersionString, "1.5.0");
    EXPECT_EQ(item.releaseNotesURL, QUrl(u"https://www.vendrel.example/notes/1.5"_s));
    EXPECT_EQ(item.itemDescription, "<h2>New</h2><p>Faster & lighter.</p>");
    EXPECT_FALSE(item.isDeltaUpdate);
    EXPECT_FALSE(item.isInformationOnlyUpdate);
    EXPECT_FALSE(item.isMajorUpgrade);
    EXPECT_TRUE(item.deltaUpdates.isEmpty());

    const QVariantMap enclosure = item.propertyDictionary.value(u"enclosure"_s).toMap();
    EXPECT_EQ(enclosure.value(u"vx:edSignature"_s).toString(), "c2lnbmF0dXJl");
    EXPECT_EQ(enclosure.value(u"url"_s).toString(), "https://downloads.vendrel.example/Vendrel%201.5.zip");
    EXPECT_EQ(item.propertyDictionary.value(u"vx:version"_s).toString(), "140");
    EXPECT_EQ(item.propertyDictionary.value(u"{http://purl.org/dc/elements/1.1/}creator"_s).toString(), "someone");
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
    EXPECT_EQ(full.fileURL, QUrl(u"https://d.vendrel.example/full.zip"_s));
    ASSERT_EQ(full.deltaUpdates.size(), 2);
    EXPECT_TRUE(full.deltaUpdates[0].isDeltaUpdate);
    EXPECT_EQ(full.deltaUpdates[0].fileURL, QUrl(u"https://d.vendrel.example/140-150.delta"_s));
    EXPECT_EQ(full.deltaUpdates[0].updaterValue(u"deltaFrom"_s), "140");
    EXPECT_EQ(full.deltaUpdates[1].updaterValue(u"deltaFrom"_s), "130");
    EXPECT_EQ(full.deltaUpdates[1].versionString, "150");

    EXPECT_TRUE(appcast->items[1].isInformationOnlyUpdate);
    EXPECT_FALSE(appcast->items[1].fileURL);
    EXPECT_EQ(appcast->items[1].contentLength, -1);
    EXPECT_TRUE(appcast->items[2].isMajorUpgrade);
    EXPECT_TRUE(appcast->items[2].isDeltaUpdate); // its enclosure names a version it patches
    EXPECT_EQ(appcast->signingValidationStatus, Appcast::signingValidationNotChecked);
}

TEST(AppcastTest, OnlyItemsOfTheFeedsChannelsCount)
{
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
    EXPECT_FALSE(appcast->items[1].fileURL);
    EXPECT_EQ(appcast->items[1].contentLength, -1);
}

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
    const auto empty = Appcast::parse("<rss><channel/></rss>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.isEmpty());
}

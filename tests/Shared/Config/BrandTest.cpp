/*
 * Checks how Info entries select a product family and the names shown for it. Table cases wrap a
 * small map in an InfoBundle and call AppBrand in this process, while one test reads the Info
 * resource linked into the test binary. Broken required entries go through a child probe instead,
 * because they are expected to end the process that reads them. Each table case carries a text
 * that is printed when it fails.
 */
#include "ProbeProcess.h"
#include "Shared/Config/AppBrand.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

using vx::InfoBundle;
using vx::BrandCatalog::ProductFamily;
namespace AppBrand = vx::AppBrand;

namespace {
InfoBundle bundle(const QVariantMap& info)
{
    return InfoBundle(info);
}
} // namespace

TEST(BrandCatalog, HoldsBothIdentitiesInOrder)
{
    // The size is asserted before indexing, since reading past the end of a shorter list would be
    // undefined. Identities are then compared as whole values, so a change to any one of their
    // strings fails here.
    ASSERT_EQ(vx::BrandCatalog::allProductFamilies().size(), 2u);
    EXPECT_EQ(vx::BrandCatalog::allProductFamilies()[0], ProductFamily::Vendrel);
    const auto& v = vx::BrandCatalog::identity(ProductFamily::Vendrel);
    const auto& p = vx::BrandCatalog::identity(ProductFamily::Pallix);
    EXPECT_EQ(v,
        (vx::BrandCatalog::Identity {
            "Vendrel Qiv", "com.vendrel.client-macOS", "vx_mac_qiv", "Vendrel-macOS", "vendrel", "vxc" }));
    EXPECT_EQ(p,
        (vx::BrandCatalog::Identity {
            "Pallix Qiv", "com.pallix.client-macOS", "kz_mac_qiv", "Pallix-macOS", "pallix", "kzc" }));
    // Parsing is exact: another letter case gives no value at all, not a default family.
    EXPECT_EQ(vx::productFamilyFromString(QStringLiteral("pallix")), ProductFamily::Pallix);
    EXPECT_EQ(vx::productFamilyFromString(QStringLiteral("Pallix")), std::nullopt);
}

// VXBrandID is asked first, then VXABTestProduct, then CFBundleIdentifier. An entry that is not a
// string or not recognised hands the decision to the next one, and when none decides the family is
// Vendrel.
TEST(AppBrand, ProductFamilyRulesInOrder)
{
    const QString vendrelId = QStringLiteral("com.vendrel.client-macOS");
    struct Case {
        const char* name;
        QVariantMap info;
        ProductFamily expected;
    };
    // Each entry has its own matching rule: the brand id is exact, the product is trimmed and
    // lower-cased, and the bundle id ignores case. So " pallix" fails as a brand id and the
    // product decides, while "  kz_mac_qiv \n" matches once trimmed and beats a Vendrel bundle id.
    const Case cases[] = {
        { "brand id wins over the bundle id", { { "VXBrandID", "pallix" }, { "CFBundleIdentifier", vendrelId } },
            ProductFamily::Pallix },
        { "brand id is case-sensitive, product decides",
            { { "VXBrandID", "Pallix" }, { "VXABTestProduct", "vx_mac_qiv" },
                { "CFBundleIdentifier", "com.pallix.client-macOS" } },
            ProductFamily::Vendrel },
        { "brand id is not trimmed, product decides",
            { { "VXBrandID", " pallix" }, { "VXABTestProduct", "kz_mac_qiv" } }, ProductFamily::Pallix },
        { "product trimmed", { { "VXABTestProduct", "  kz_mac_qiv \n" }, { "CFBundleIdentifier", vendrelId } },
            ProductFamily::Pallix },
        { "product lower-cased", { { "VXABTestProduct", "KZ_MAC_QIV" } }, ProductFamily::Pallix },
        { "non-string brand id passes on", { { "VXBrandID", 7 }, { "CFBundleIdentifier", "com.pallix.client-macOS" } },
            ProductFamily::Pallix },
        { "unknown product passes on",
            { { "VXABTestProduct", "other" }, { "CFBundleIdentifier", "COM.PALLIX.CLIENT-MACOS" } },
            ProductFamily::Pallix },
        { "bundle id ignoring case", { { "CFBundleIdentifier", "Com.Pallix.Client-MacOS" } }, ProductFamily::Pallix },
        { "nothing at all", {}, ProductFamily::Vendrel },
        { "unknown everything", { { "VXBrandID", "x" }, { "VXABTestProduct", "y" }, { "CFBundleIdentifier", "z" } },
            ProductFamily::Vendrel },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppBrand::productFamily(bundle(c.info)), c.expected) << c.name;
}

TEST(AppBrand, TheBuiltInfoResourceSelectsTheConfiguredBrand)
{
    const InfoBundle& main = InfoBundle::main();
    // Asserted rather than expected, because with no entries the checks below would only see
    // fallbacks.
    ASSERT_FALSE(main.info().isEmpty()) << "the Info resource is not linked in";
    // VENDREL_BRAND_ID is a string macro, so this ties the compiled-in setting to what the linked
    // resource selects.
    EXPECT_EQ(vx::toString(AppBrand::productFamily()), QStringLiteral(VENDREL_BRAND_ID));
    EXPECT_EQ(AppBrand::displayName(), vx::BrandCatalog::identity(AppBrand::productFamily()).displayName);
    // Every entry the build must fill in is filled in.
    for (const char* key : { "CFBundleShortVersionString", "CFBundleVersion", "VXHTTPUserAgentName", "VXABTestProduct",
             "VXStagingFeedURL", "VXUpdateFeedURL", "VXThirdPartySourceURL", "VXUpdateArchiveBucketHost",
             "VXUpdateArchiveRegionalHost", "VXUpdateArchiveBucketName" })
        EXPECT_FALSE(AppBrand::requiredInfoString(QLatin1String(key)).isEmpty()) << key;
}

// The name comes from CFBundleDisplayName, then CFBundleName, then the identity of the family the
// same bundle selects.
TEST(AppBrand, DisplayNameSkipsBlankAndUnexpandedEntries)
{
    struct Case {
        const char* name;
        QVariantMap info;
        QString expected;
    };
    // A value is skipped when it is blank, not a string, or starts with "$(" after trimming. "
    // $(X)" is therefore passed over, but "Qiv $(X)" is used as it stands.
    const Case cases[] = {
        { "display name trimmed", { { "CFBundleDisplayName", " Vendrel Qiv Beta\n" }, { "CFBundleName", "X" } },
            "Vendrel Qiv Beta" },
        { "unexpanded display name", { { "CFBundleDisplayName", "$(PRODUCT_NAME)" }, { "CFBundleName", "Named" } },
            "Named" },
        { "blank display name", { { "CFBundleDisplayName", "   " }, { "CFBundleName", "Named" } }, "Named" },
        { "non-string display name", { { "CFBundleDisplayName", 3 }, { "CFBundleName", "Named" } }, "Named" },
        { "both unusable, pallix",
            { { "CFBundleDisplayName", "  $(X)" }, { "CFBundleName", "" }, { "VXBrandID", "pallix" } }, "Pallix Qiv" },
        { "nothing", {}, "Vendrel Qiv" },
        { "placeholder later in the name is kept", { { "CFBundleDisplayName", "Qiv $(X)" } }, "Qiv $(X)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppBrand::displayName(bundle(c.info)), c.expected) << c.name;
}

TEST(AppBrand, AlphanumericDisplayNameKeepsLettersMarksAndDigits)
{
    // The third case spells its first accent as "e" plus a combining mark. That mark must survive,
    // or the name would change to "Cafe"; spaces, dashes and punctuation are dropped, so " -- ?! "
    // leaves nothing.
    const std::pair<QString, QString> cases[] = {
        { "Vendrel Qiv", "VendrelQiv" },
        { "Qiv 2 — Pro!", "Qiv2Pro" },
        { "Caf\u0065\u0301 Ünïcödé", "Caf\u0065\u0301Ünïcödé" },
        { "ヴェンドレル 7", "ヴェンドレル7" },
        { " -- ?! ", "" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(AppBrand::alphanumericDisplayName(bundle({ { "CFBundleDisplayName", name } })), expected)
            << name.toStdString();
    // Only punctuation: the display name itself falls back to nothing, since it is not blank.
    EXPECT_EQ(AppBrand::alphanumericDisplayName(bundle({ { "CFBundleDisplayName", "!!" } })), QString());
}

TEST(AppBrand, RequiredInfoStringIsTrimmed)
{
    EXPECT_EQ(AppBrand::requiredInfoString(QStringLiteral("K"), bundle({ { "K", "Vendrel-macOS " } })),
        QStringLiteral("Vendrel-macOS"));
}

TEST(AppBrand, BrokenRequiredInfoStringsStopTheProcess)
{
    vx::test::TestSandbox sandbox;
    const auto env = vx::test::isolatedEnvironment(sandbox.path(QStringLiteral("home")));
    // The second member is text the probe must print on stderr. A placeholder anywhere is refused
    // here, so "1.0-$(BUILD)" stops the process although a display name may contain one after its
    // start.
    const std::pair<QVariantMap, const char*> cases[] = {
        { { { "K", "$(MARKETING_VERSION)" } }, "unexpanded" },
        { { { "K", "1.0-$(BUILD)" } }, "unexpanded" },
        { { { "K", "  " } }, "empty" },
        { { { "K", 12 } }, "not a string" },
        { {}, "missing" },
    };
    for (const auto& [info, why] : cases) {
        // The same file is rewritten for each case; this works because runProbe waits for the
        // child to finish before the next round.
        const QString file = vx::test::writeInfoFile(sandbox.path(QStringLiteral("info.json")), info);
        const auto r = vx::test::runProbe(
            { QStringLiteral("--info"), file, QStringLiteral("required"), QStringLiteral("K") }, env);
        EXPECT_TRUE(r.crashed) << why;
        // Empty output shows that the stop came before the probe printed its result.
        EXPECT_TRUE(r.output.isEmpty()) << why;
        EXPECT_TRUE(r.standardError.contains("\"K\"") && r.standardError.contains(why)) << r.standardError.constData();
    }
    // A good value through the same command line shows that the crashes above come from the values
    // and not from how the probe is started.
    const QString good = vx::test::writeInfoFile(sandbox.path(QStringLiteral("good.json")), { { "K", " 1.4.0 " } });
    const auto ok
        = vx::test::runProbe({ QStringLiteral("--info"), good, QStringLiteral("required"), QStringLiteral("K") }, env);
    EXPECT_FALSE(ok.crashed);
    EXPECT_EQ(ok.output.value(QLatin1String("value")).toString(), QStringLiteral("1.4.0"));
}

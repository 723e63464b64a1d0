#pragma once

#include "Shared/Config/InfoBundle.h"

#include <QString>

#include <array>
#include <optional>

namespace vx {

// The two brand identities one code base is built as. The table is fixed and
// compiled in; which row is running is decided by AppBrand from the Info entries.
namespace BrandCatalog {

    // In the order the brand rules try them.
    enum class ProductFamily { Vendrel, Pallix };

    struct Identity {
        QString displayName;
        QString bundleIdentifier;
        QString abTestProduct;
        QString userAgentName;
        QString crashReportFingerprintPrefix;
        QString shareSource;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    const std::array<ProductFamily, 2>& allProductFamilies();
    const Identity& identity(ProductFamily family);

} // namespace BrandCatalog

QString toString(BrandCatalog::ProductFamily family); // "vendrel", "pallix"
std::optional<BrandCatalog::ProductFamily> productFamilyFromString(const QString& raw);

// The running edition's brand. Nothing is cached: every answer is worked out
// from the bundle's Info entries at each call, so any thread may ask.
namespace AppBrand {

    // What the experiment service sends as its identity; it reads both from the
    // Info entries "VXABTestProduct" and "VXHTTPUserAgentName" with requiredInfoString().
    struct ABTestIdentity {
        QString product;
        QString userAgentName;
    };

    // First rule that answers wins: "VXBrandID" equal to a family's raw value;
    // "VXABTestProduct" trimmed and lower-cased equal to a family's abTestProduct;
    // the bundle identifier equal to a family's, ignoring case; else vendrel.
    BrandCatalog::ProductFamily productFamily(const InfoBundle& bundle = InfoBundle::main());

    // "CFBundleDisplayName", then "CFBundleName", trimmed, skipping empty values
    // and unexpanded "$(" placeholders; else the table's name for the family.
    QString displayName(const InfoBundle& bundle = InfoBundle::main());

    // The display name reduced to letters, marks and digits ("Vendrel Qiv" -> "VendrelQiv").
    QString alphanumericDisplayName(const InfoBundle& bundle = InfoBundle::main());

    // An Info string the build must provide: returned trimmed. Absent, not a
    // string, empty or holding "$(" anywhere stops the process.
    QString requiredInfoString(const QString& key, const InfoBundle& bundle = InfoBundle::main());

} // namespace AppBrand

} // namespace vx

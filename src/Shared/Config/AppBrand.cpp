/*
 * Works out which compiled-in brand the process runs as, and answers name questions from that.
 * productFamily() tries the Info entries rule by rule and ends in a default, so it yields a family
 * for any bundle. displayName() prefers the bundle's own names and turns to the family's table row
 * last, and alphanumericDisplayName() filters that result. requiredInfoString() has no fallback:
 * an unusable entry ends the process.
 */
#include "Shared/Config/AppBrand.h"

#include "Shared/Config/ConfigurationFault.h"

namespace vx {

namespace BrandCatalog {

    const std::array<ProductFamily, 2>& allProductFamilies()
    {
        // productFamilyFromString() and productFamily() search only this list, so a new enumerator
        // stays unfindable until it is added here and the array size is raised.
        static constexpr std::array<ProductFamily, 2> all = { ProductFamily::Vendrel, ProductFamily::Pallix };
        return all;
    }

    const Identity& identity(ProductFamily family)
    {
        // Built on the first call and kept for the life of the process, so callers may hold the
        // returned reference.
        static const Identity vendrel { QStringLiteral("Vendrel Qiv"), QStringLiteral("com.vendrel.client-macOS"),
            QStringLiteral("vx_mac_qiv"), QStringLiteral("Vendrel-macOS"), QStringLiteral("vendrel"),
            QStringLiteral("vxc") };
        static const Identity pallix { QStringLiteral("Pallix Qiv"), QStringLiteral("com.pallix.client-macOS"),
            QStringLiteral("kz_mac_qiv"), QStringLiteral("Pallix-macOS"), QStringLiteral("pallix"),
            QStringLiteral("kzc") };
        // Any family other than Pallix gets the Vendrel row, so a further family needs its own
        // branch here and in toString().
        return family == ProductFamily::Pallix ? pallix : vendrel;
    }

} // namespace BrandCatalog

QString toString(BrandCatalog::ProductFamily family)
{
    return family == BrandCatalog::ProductFamily::Pallix ? QStringLiteral("pallix") : QStringLiteral("vendrel");
}

std::optional<BrandCatalog::ProductFamily> productFamilyFromString(const QString& raw)
{
    for (auto family : BrandCatalog::allProductFamilies()) {
        // The match is exact: "pallix" is found, "Pallix" and " pallix" are not.
        if (raw == toString(family))
            return family;
    }
    return std::nullopt;
}

namespace AppBrand {

    namespace {
        bool isUnexpanded(const QString& value)
        {
            return value.contains(QLatin1String("$("));
        }

        bool isAlphanumeric(char32_t scalar)
        {
            if (QChar::isLetterOrNumber(scalar))
                return true;
            // Combining marks are kept so that a letter written as base plus accent does not lose
            // its accent.
            switch (QChar::category(scalar)) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
                return true;
            default:
                return false;
            }
        }
    } // namespace

    BrandCatalog::ProductFamily productFamily(const InfoBundle& bundle)
    {
        if (const auto brandId = bundle.string(QStringLiteral("VXBrandID"))) {
            // An unknown brand ID is not an error; the next rule is tried. With "Pallix" here and
            // " KZ_Mac_Qiv " as the test product, this rule fails and the next one selects Pallix.
            if (const auto family = productFamilyFromString(*brandId))
                return *family;
        }
        if (const auto product = bundle.string(QStringLiteral("VXABTestProduct"))) {
            const QString wanted = product->trimmed().toLower();
            for (auto family : BrandCatalog::allProductFamilies()) {
                // Only the entry is lower-cased, so the table's abTestProduct values must stay
                // lower case to match.
                if (wanted == BrandCatalog::identity(family).abTestProduct)
                    return family;
            }
        }
        // A missing identifier becomes an empty string, which equals neither row, and the default
        // applies.
        const QString identifier = bundle.bundleIdentifier().value_or(QString()).toLower();
        for (auto family : BrandCatalog::allProductFamilies()) {
            if (identifier == BrandCatalog::identity(family).bundleIdentifier.toLower())
                return family;
        }
        return BrandCatalog::ProductFamily::Vendrel;
    }

    QString displayName(const InfoBundle& bundle)
    {
        for (const QString& key : { QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName") }) {
            const auto value = bundle.string(key);
            if (!value)
                continue;
            const QString trimmed = value->trimmed();
            // Only a leading "$(" disqualifies a name here, whereas requiredInfoString() refuses
            // one at any position.
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("$(")))
                return trimmed;
        }
        return BrandCatalog::identity(productFamily(bundle)).displayName;
    }

    QString alphanumericDisplayName(const InfoBundle& bundle)
    {
        QString out;
        // Walks whole code points: a letter outside the basic plane is two QChars, and neither
        // half would pass as a letter.
        for (const char32_t scalar : displayName(bundle).toUcs4()) {
            if (isAlphanumeric(scalar))
                out.append(QString::fromUcs4(&scalar, 1));
        }
        return out;
    }

    QString requiredInfoString(const QString& key, const InfoBundle& bundle)
    {
        // Absent and non-string entries have already stopped the process inside
        // infoStringOrStop(); an entry of blanks only is caught by the next check.
        const QString trimmed = infoStringOrStop(bundle, key, QStringLiteral("the Info entry")).trimmed();
        if (trimmed.isEmpty())
            stopOnConfigurationFault(QStringLiteral("the Info entry \"%1\" is empty").arg(key));
        if (isUnexpanded(trimmed))
            stopOnConfigurationFault(
                QStringLiteral("the Info entry \"%1\" holds an unexpanded build setting: %2").arg(key, trimmed));
        return trimmed;
    }

} // namespace AppBrand
} // namespace vx

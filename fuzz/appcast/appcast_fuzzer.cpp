// Any bytes as an update feed. Checks of an accepted feed:
// - every item's property map holds an "enclosure" map exactly when the item
//   has an enclosure, and its file address comes from that enclosure;
// - delta updates are marked as such;
// - no element of an accepted feed has more attributes than the reader allows
//   (seeds: deep nesting, many attributes and namespace declarations);
// - the same bytes parse the same way again;
// - no document type gets past the pre-scan: Qt's reader never meets one in
//   text the pre-scan let through (seeds: declarations behind quotes in
//   comments, processing instructions, values and the XML declaration);
// - the prepared update's reading of the first item's archive gives that
//   item's build and a marketing version that is not blank, only for at most
//   4 MiB;
// - the same bytes as a prepared-update record: a record that decodes encodes
//   to one that decodes to the same values.

#include "Shared/Updates/Appcast.h"
#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/PreparedUpdate.h"

#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "appcast fuzzer: %s\n", what);
        std::abort();
    }
}

void checkAppcastVersion(const QByteArray& bytes, const vx::AppcastItem& item)
{
    const vx::AppcastElement* enclosure = item.enclosure();
    if (!enclosure)
        return;
    const QUrl archiveURL(enclosure->attribute({}, QStringLiteral("url")).value_or(QString()), QUrl::StrictMode);
    const auto signature = vx::ArchiveSignature::decodeStrictBase64(
        enclosure->attribute(vx::Appcast::updaterNamespace, QStringLiteral("edSignature")).value_or(QString()));
    const QString version
        = vx::PreparedUpdate::frameworkValue(QStringLiteral("version"), item, enclosure).value_or(QString());
    const auto read = vx::PreparedUpdate::appcastVersion(bytes, archiveURL, signature.value_or(QByteArray()), version);
    if (!read)
        return;
    require(!bytes.isEmpty() && bytes.size() <= vx::PreparedUpdate::kMaximumAppcastSize, "a feed read past its limits");
    require(read->build == version, "another build than the one asked for");
    require(!read->marketingVersion.trimmed().isEmpty(), "a blank marketing version");
}

void checkPreScan(const QByteArray& bytes)
{
    const std::optional<QString> text = vx::Appcast::boundedText(bytes);
    if (!text)
        return;
    QXmlStreamReader reader(*text);
    while (!reader.atEnd())
        require(reader.readNext() != QXmlStreamReader::DTD, "a document type got past the pre-scan");
}

void checkRecord(const QByteArray& bytes)
{
    const auto record = vx::PreparedUpdateRecord::decode(bytes);
    if (!record)
        return;
    const auto again = vx::PreparedUpdateRecord::decode(record->encoded());
    require(again.ok(), "an encoded record does not decode");
    require(again.value() == record.value(), "a record changed on its way through its encoding");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto appcast = vx::Appcast::parse(bytes, &error);
    checkRecord(bytes);
    checkPreScan(bytes);
    if (!appcast) {
        require(!error.isEmpty(), "a refusal without a reason");
        return 0;
    }
    if (!appcast->items.isEmpty())
        checkAppcastVersion(bytes, appcast->items.first());
    for (const vx::AppcastItem& item : appcast->items) {
        const vx::AppcastElement* enclosure = item.enclosure();
        require(item.propertyDictionary.contains(QStringLiteral("enclosure")) == (enclosure != nullptr),
            "the property map disagrees with the enclosure");
        require(!item.fileURL || enclosure, "a file address without an enclosure");
        require(item.contentLength >= -1, "a negative length");
        for (const vx::AppcastElement& element : item.elements)
            require(element.attributes.size() <= vx::Appcast::kMaximumAttributesPerElement, "too many attributes");
        for (const vx::AppcastItem& delta : item.deltaUpdates)
            require(delta.isDeltaUpdate && delta.deltaUpdates.isEmpty(), "an unmarked or nested delta");
    }
    const auto again = vx::Appcast::parse(bytes);
    require(again && again->items == appcast->items, "the same bytes parsed differently");
    return 0;
}

// Any bytes, read as UTF-8 text, through the magnet-link rules. Checks:
// - a normalised link normalises to itself with the same info-hashes;
// - libtorrent reads every link we accept, with exactly the hashes we name
//   (an all-zero hash, which it takes for none, apart);
// - extraction keeps to its limit and returns only normalised links, and the
//   single-link reading is one extracted link;
// - the log summary of a link never repeats the link.

#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/hex.hpp>
#include <libtorrent/magnet_uri.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

using vx::normalizedMagnetLink;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "magnet_links fuzzer: %s\n", what);
        std::abort();
    }
}

bool isKey(const QString& key)
{
    if (key.size() != 40)
        return false;
    for (const QChar c : key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

void checkLink(const QString& input, const QString& link)
{
    require(normalizedMagnetLink(link) == link, "normalising twice changes the link");
    const QStringList keys = vx::canonicalInfoHashes(input);
    require(!keys.isEmpty(), "an accepted link names no info-hash");
    require(vx::canonicalInfoHashes(link) == keys, "the normalised link names other info-hashes");
    for (const QString& key : keys)
        require(isKey(key), "an info-hash is not 40 lower-case hexadecimal digits");

    lt::error_code error;
    const lt::add_torrent_params params = lt::parse_magnet_uri(link.toStdString(), error);
    require(!error, "libtorrent refuses a link we accept");
    std::set<QString> theirs;
    if (params.info_hashes.has_v1())
        theirs.insert(QString::fromStdString(lt::aux::to_hex(params.info_hashes.v1)));
    if (params.info_hashes.has_v2())
        theirs.insert(QString::fromStdString(lt::aux::to_hex(params.info_hashes.v2)).left(40));
    // libtorrent takes an all-zero hash for none: the only key it may lack.
    const QString zero(40, u'0');
    for (const QString& key : theirs)
        require(keys.contains(key), "libtorrent reads an info-hash we do not name");
    for (const QString& key : keys)
        require(theirs.count(key) == 1 || key == zero, "libtorrent misses an info-hash we name");

    const QString summary = vx::magnetLinkLogSummary(input);
    require(summary.startsWith(QStringLiteral("kind=")) && !summary.contains(link), "the log summary repeats the link");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto link = normalizedMagnetLink(text))
        checkLink(text, *link);
    else
        require(vx::canonicalInfoHashes(text).isEmpty(), "a text that does not normalise names info-hashes");

    for (const int limit : { 0, 2, 10 }) {
        const vx::MagnetLinkExtraction extraction = vx::extractMagnetLinks(text, limit);
        require(extraction.links.size() <= limit, "more links than the limit");
        require(extraction.duplicateCount >= 0 && extraction.invalidLineCount >= 0 && extraction.overflowCount >= 0,
            "a negative count");
        for (const QString& link : extraction.links)
            require(normalizedMagnetLink(link) == link, "an extracted link is not normalised");
    }
    // The one reading every route shares: a single extracted link, normalised,
    // never a hash taken out of a refused link.
    if (const auto read = vx::readMagnetLink(text)) {
        require(normalizedMagnetLink(*read) == *read, "a read link is not normalised");
        require(vx::extractMagnetLinks(text, 10).links == QStringList { *read }, "the reading is no single extraction");
    }
    for (const QString& link : vx::embeddedMagnetLinks(text))
        require(normalizedMagnetLink(link) == link, "an embedded link is not normalised");
    for (const QString& link : vx::bareInfoHashMagnetLinks(text))
        require(normalizedMagnetLink(link) == link, "a link from a bare hash is not normalised");
    return 0;
}

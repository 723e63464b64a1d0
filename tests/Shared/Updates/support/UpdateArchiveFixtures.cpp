/*
 * Supplies update tests with Ed25519 signatures and with archives, both ordinary ones and ones an
 * ordinary tool would not write. Archive entries pass through one header step that declares type
 * and size, followed by data where there is any. The two zip functions at the end work on the
 * file's bytes instead: one patches a finished zip, the other builds a whole one by hand. A step
 * that fails is recorded as a gtest failure. A written archive has to be closed before it is
 * signed, patched or read.
 */
#include "UpdateArchiveFixtures.h"

#include <QFile>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <sys/sysmacros.h>

namespace vx::test {

namespace {

    constexpr qint64 kMiB = 1024 * 1024;

} // namespace

// --- Ed25519KeyPair

Ed25519KeyPair::Ed25519KeyPair()
{
    // Each step runs only if the one before succeeded, so `key` is still null when there is no key
    // to own. EVP_PKEY_CTX_free() accepts null, which lets both outcomes share the cleanup.
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key) != 1)
        ADD_FAILURE() << "cannot make an Ed25519 key";
    EVP_PKEY_CTX_free(context);
    // The deleter is named here because the header only forward-declares the key type. Copies of
    // the pair share this one key.
    key_.reset(key, EVP_PKEY_free);
}

QByteArray Ed25519KeyPair::publicKey() const
{
    QByteArray raw(32, '\0');
    // `size` goes in as the room in the buffer and comes back as the bytes written, hence the
    // second check.
    size_t size = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &size) != 1 || size != 32)
        ADD_FAILURE() << "cannot read the public key";
    return raw;
}

QByteArray Ed25519KeyPair::sign(QByteArrayView message) const
{
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // An empty view may carry a null pointer, so an empty message is signed as zero bytes at a
    // real address.
    static const unsigned char empty = 0;
    const auto* bytes = message.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(message.data());
    // Ed25519 does its own hashing: the digest argument stays null, and the message has to go in
    // with a single EVP_DigestSign() call, not in updates.
    if (EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_.get()) != 1
        || EVP_DigestSign(
               context, reinterpret_cast<unsigned char*>(signature.data()), &size, bytes, size_t(message.size()))
            != 1
        || size != 64)
        ADD_FAILURE() << "cannot sign";
    EVP_MD_CTX_free(context);
    return signature;
}

QByteArray Ed25519KeyPair::signFile(const QString& path) const
{
    // Only the file's contents are signed, not its name or path, so the file must have its final
    // bytes by now.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return sign(file.readAll());
}

// --- TestArchiveWriter

TestArchiveWriter::TestArchiveWriter(const QString& path, Format format)
    : archive_(archive_write_new())
{
    // libarchive needs the format before the file is opened.
    if (format == Format::Zip)
        archive_write_set_format_zip(archive_);
    else
        archive_write_set_format_pax_restricted(archive_);
    if (archive_write_open_filename(archive_, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << archive_error_string(archive_);
}

TestArchiveWriter::~TestArchiveWriter()
{
    close();
}

void TestArchiveWriter::close()
{
    // A null `archive_` marks a closed writer, so the destructor does nothing after an explicit
    // close().
    if (!archive_)
        return;
    // Closing writes what ends the archive, such as a zip's central directory. The error text
    // belongs to the archive object, so it is read before the free.
    if (archive_write_close(archive_) != ARCHIVE_OK)
        ADD_FAILURE() << "cannot finish the archive: " << archive_error_string(archive_);
    archive_write_free(archive_);
    archive_ = nullptr;
}

// Starts an entry, and every entry method comes through here. `size` has to be the exact number of
// data bytes that follow, because it is recorded before them.
void TestArchiveWriter::header(
    const QString& name, unsigned type, int permissions, qint64 size, const QString& symlink, const QString& hardLink)
{
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.toUtf8().constData());
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, permissions);
    archive_entry_set_size(entry, size);
    // A fixed time keeps the clock out of the archive's bytes.
    archive_entry_set_mtime(entry, 1'750'000'000, 0);
    if (!symlink.isEmpty())
        archive_entry_set_symlink(entry, symlink.toUtf8().constData());
    // A hard link keeps the regular file type; this field alone turns the entry into a link.
    if (!hardLink.isEmpty())
        archive_entry_set_hardlink(entry, hardLink.toUtf8().constData());
    // Only character and block devices carry a device number; a FIFO goes without.
    if (type == AE_IFCHR || type == AE_IFBLK)
        archive_entry_set_rdev(entry, makedev(1, 3));
    if (archive_write_header(archive_, entry) != ARCHIVE_OK)
        ADD_FAILURE() << "cannot add " << name.toStdString() << ": " << archive_error_string(archive_);
    archive_entry_free(entry);
}

TestArchiveWriter& TestArchiveWriter::file(const QString& name, const QByteArray& contents, int permissions)
{
    header(name, AE_IFREG, permissions, contents.size());
    // For empty contents the header is already the whole entry.
    if (!contents.isEmpty() && archive_write_data(archive_, contents.constData(), size_t(contents.size())) < 0)
        ADD_FAILURE() << "cannot write " << name.toStdString();
    return *this;
}

TestArchiveWriter& TestArchiveWriter::zeros(const QString& name, qint64 size)
{
    header(name, AE_IFREG, 0644, size);
    const QByteArray piece(kMiB, '\0');
    // One buffer serves all pieces, so memory stays at 1 MiB. A size of 2.5 MiB is written as 1
    // MiB, 1 MiB and 512 KiB; `left` then drops below zero and ends the loop.
    for (qint64 left = size; left > 0; left -= piece.size()) {
        if (archive_write_data(archive_, piece.constData(), size_t(qMin<qint64>(left, piece.size()))) < 0) {
            ADD_FAILURE() << "cannot write " << name.toStdString();
            break;
        }
    }
    return *this;
}

TestArchiveWriter& TestArchiveWriter::folder(const QString& name, int permissions)
{
    header(name, AE_IFDIR, permissions, 0);
    return *this;
}

TestArchiveWriter& TestArchiveWriter::symlink(const QString& name, const QString& target)
{
    header(name, AE_IFLNK, 0777, 0, target);
    return *this;
}

TestArchiveWriter& TestArchiveWriter::hardLink(const QString& name, const QString& target)
{
    // The size is 0 because the contents are stored with the entry that `target` names.
    header(name, AE_IFREG, 0644, 0, {}, target);
    return *this;
}

TestArchiveWriter& TestArchiveWriter::special(const QString& name, unsigned type)
{
    header(name, type, 0644, 0);
    return *this;
}

// --- zip surgery

void setZipEntryMode(const QString& path, const QString& name, unsigned mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return;
    }
    QByteArray bytes = file.readAll();
    const QByteArray entryName = name.toUtf8();
    // Central directory header: signature, ..., name length at 28, external
    // attributes at 38 (the Unix mode in the upper 16 bits), name at 46.
    const QByteArray signature("PK\x01\x02", 4);
    // A signature counts only when the name behind it matches; otherwise the search resumes after
    // its four bytes.
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
        const auto nameLength = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
        if (bytes.mid(at + 46, nameLength) != entryName)
            continue;
        // The lower 16 bits are kept as they were. Mode 020644 (0x21A4) gives 0x21A4 in the upper
        // half.
        const quint32 attributes
            = (quint32(mode) << 16) | (qFromLittleEndian<quint32>(bytes.constData() + at + 38) & 0xFFFF);
        qToLittleEndian<quint32>(attributes, bytes.data() + at + 38);
        // readAll() left the position at the end, where a write would append a second copy.
        file.seek(0);
        file.write(bytes);
        return;
    }
    ADD_FAILURE() << "no entry " << name.toStdString() << " in " << path.toStdString();
}

void writeZeroBombZip(const QString& path, const QString& name, qint64 size)
{
    // The piece count is a whole division, and the headers store sizes in 32 bits, so the largest
    // size allowed is 4 GiB less 1 MiB.
    ASSERT_EQ(size % kMiB, 0);
    ASSERT_LT(size, qint64(1) << 32);
    // One MiB of zeros deflated from an empty window and ended by a full
    // flush: the piece refers to nothing before it and ends on a byte
    // boundary, so copies of it can follow each other.
    const QByteArray zeros(kMiB, '\0');
    QByteArray piece(compressBound(uLong(kMiB)) + 64, '\0');
    z_stream stream {};
    // Negative window bits give raw deflate data without zlib's header and checksum, which is what
    // a zip entry holds.
    ASSERT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = uInt(piece.size());
    ASSERT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
    // All input must have gone into this one call, or the piece would stand for less than 1 MiB.
    ASSERT_EQ(stream.avail_in, 0u);
    piece.truncate(piece.size() - stream.avail_out);
    deflateEnd(&stream);
    // No block in the pieces is marked as last, so without this one an inflater would wait for
    // more data.
    const QByteArray finalBlock("\x03\x00", 2); // an empty last block (fixed Huffman)

    const qint64 pieces = size / kMiB;
    const quint32 pieceCrc = quint32(crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size())));
    // Combining checksums avoids running over all `size` bytes. For 3 MiB the value covers 1, 2
    // and then 3 MiB; the start value 0 is the CRC of no data.
    quint32 crc = 0;
    for (qint64 i = 0; i < pieces; ++i)
        crc = quint32(crc32_combine(crc, pieceCrc, kMiB));
    const qint64 compressedSize = piece.size() * pieces + finalBlock.size();

    const QByteArray entryName = name.toUtf8();
    auto u16 = [](QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto u32 = [](QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    // The 26 bytes that the local and the central header have in common. They take in the checksum
    // and compressed size, which must be final before the first call.
    auto common = [&](QByteArray& out) {
        u16(out, 20); // version needed: deflate
        u16(out, 0); // flags
        u16(out, 8); // deflate
        u16(out, 0); // time
        u16(out, 0x21); // date: 1980-01-01
        u32(out, crc);
        u32(out, quint32(compressedSize));
        u32(out, quint32(size));
        u16(out, quint16(entryName.size()));
        u16(out, 0); // extra length
    };
    QByteArray local("PK\x03\x04", 4);
    common(local);
    local += entryName;
    QByteArray central("PK\x01\x02", 4);
    // The Unix mark tells readers to take the upper half of the external attributes as a file
    // mode.
    u16(central, (3 << 8) | 20); // made by Unix
    common(central);
    u16(central, 0); // comment length
    u16(central, 0); // disk
    u16(central, 0); // internal attributes
    u32(central, quint32(0100644) << 16);
    u32(central, 0); // offset of the local header
    central += entryName;
    // The end record gives the entry count, the central directory's size and its offset. With the
    // name "a" the local header takes 30 + 1 bytes, so the directory starts at 31 +
    // `compressedSize`.
    QByteArray end("PK\x05\x06", 4);
    u16(end, 0);
    u16(end, 0);
    u16(end, 1);
    u16(end, 1);
    u32(end, quint32(central.size()));
    u32(end, quint32(local.size() + compressedSize));
    u16(end, 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The order on disk must match the offsets recorded above: local header at 0, data, directory,
    // end record.
    file.write(local);
    for (qint64 i = 0; i < pieces; ++i)
        file.write(piece);
    file.write(finalBlock);
    file.write(central);
    file.write(end);
}

} // namespace vx::test

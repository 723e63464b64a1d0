#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct archive;
struct evp_pkey_st;

namespace vx::test {

// An Ed25519 key pair made for one test (EVP_PKEY_keygen), signing the way
// the update feed's publisher does: EVP_DigestSign over the whole message.
class Ed25519KeyPair {
public:
    Ed25519KeyPair();

    QByteArray publicKey() const; // the 32 raw bytes
    QByteArray sign(QByteArrayView message) const; // 64 bytes
    QByteArray signFile(const QString& path) const;

private:
    std::shared_ptr<evp_pkey_st> key_;
};

// Writes an archive with libarchive, entry by entry; failures are test
// failures. The archive is complete once close() ran (or the writer is gone).
class TestArchiveWriter {
public:
    enum class Format {
        Zip,
        Tar, // pax: for what a zip cannot hold (hard links, devices, FIFOs)
    };

    explicit TestArchiveWriter(const QString& path, Format format = Format::Zip);
    ~TestArchiveWriter();
    TestArchiveWriter(const TestArchiveWriter&) = delete;
    TestArchiveWriter& operator=(const TestArchiveWriter&) = delete;

    TestArchiveWriter& file(const QString& name, const QByteArray& contents, int permissions = 0644);
    // `size` zero bytes, written in pieces of 1 MiB.
    TestArchiveWriter& zeros(const QString& name, qint64 size);
    TestArchiveWriter& folder(const QString& name, int permissions = 0755);
    TestArchiveWriter& symlink(const QString& name, const QString& target);
    TestArchiveWriter& hardLink(const QString& name, const QString& target);
    // A device, FIFO or socket: `type` is one of libarchive's AE_IF* values.
    TestArchiveWriter& special(const QString& name, unsigned type);
    void close();

private:
    void header(const QString& name, unsigned type, int permissions, qint64 size, const QString& symlink = {},
        const QString& hardLink = {});

    archive* archive_ = nullptr;
};

// Rewrites the Unix mode (file type and permission bits) that a zip's
// central directory records for the entry `name`: how a zip comes to hold a
// device, which libarchive's zip writer refuses to write.
void setZipEntryMode(const QString& path, const QString& name, unsigned mode);

// Writes a zip whose one entry `name` inflates to `size` zero bytes, in
// milliseconds and a few MiB: one deflated MiB of zeros (a self-contained
// piece ending in a sync flush) repeated, with the right CRC-32. `size` must
// be a multiple of 1 MiB below 4 GiB.
void writeZeroBombZip(const QString& path, const QString& name, qint64 size);

} // namespace vx::test

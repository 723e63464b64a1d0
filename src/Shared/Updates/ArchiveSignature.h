#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace vx {

// The signature check of update archives: Ed25519 (RFC 8032, the pure
// variant, no prehash) over the archive's complete bytes, with the raw public
// key of the update-signing key pair. Pure functions; any thread; nothing
// throws.
namespace ArchiveSignature {

    inline constexpr qsizetype kPublicKeySize = 32;
    inline constexpr qsizetype kSignatureSize = 64;

    // Whether `signature` signs `data` under `publicKey`. A key that is not
    // exactly 32 bytes or a signature that is not exactly 64 bytes gives false.
    bool verify(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey);

    // The same check over the whole contents of the file at `path`, read mapped
    // into memory where the file system allows it and read in full otherwise. A
    // file that cannot be opened or read gives false; so does an unusable key.
    // The file must not shrink while it is checked (a mapped read past its new
    // end faults).
    bool verifyFile(const QString& path, QByteArrayView signature, QByteArrayView publicKey);

    // Decodes standard Base64 (RFC 4648 section 4: "A-Z", "a-z", "0-9", "+", "/")
    // with its padding, ignoring nothing: a length that is not a multiple of
    // four, any other character (line breaks and blanks too), padding anywhere
    // but at the end or more than two padding characters, and unused bits that
    // are not zero all give none. The empty text decodes to no bytes.
    std::optional<QByteArray> decodeStrictBase64(QStringView text);

} // namespace ArchiveSignature

} // namespace vx

#include "Shared/Updates/ArchiveSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace vx::ArchiveSignature {

namespace {

    struct PKeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct MDContextFree {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };

    // The value of one Base64 digit, or -1.
    int base64Digit(char16_t c)
    {
        if (c >= u'A' && c <= u'Z')
            return c - u'A';
        if (c >= u'a' && c <= u'z')
            return c - u'a' + 26;
        if (c >= u'0' && c <= u'9')
            return c - u'0' + 52;
        if (c == u'+')
            return 62;
        if (c == u'/')
            return 63;
        return -1;
    }

} // namespace

bool verify(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey)
{
    if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, PKeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()), size_t(publicKey.size())));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MDContextFree> context(EVP_MD_CTX_new());
    if (!context)
        return false;
    // Ed25519 takes no digest: the one-shot call hashes the message itself.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // An empty message is legal; give OpenSSL a valid pointer all the same.
    static const unsigned char empty = 0;
    const auto* bytes = data.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(data.data());
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
               size_t(signature.size()), bytes, size_t(data.size()))
        == 1;
}

bool verifyFile(const QString& path, QByteArrayView signature, QByteArrayView publicKey)
{
    if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Mapping fails for empty files and on file systems without mmap; read
    // those instead.
    if (size > 0) {
        if (uchar* mapped = file.map(0, size)) {
            const bool valid
                = verify(QByteArrayView(reinterpret_cast<const char*>(mapped), qsizetype(size)), signature, publicKey);
            file.unmap(mapped);
            return valid;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return verify(bytes, signature, publicKey);
}

std::optional<QByteArray> decodeStrictBase64(QStringView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (!text.isEmpty() && text.back() == u'=')
        padding = text.size() >= 2 && text[text.size() - 2] == u'=' ? 2 : 1;
    const qsizetype digits = text.size() - padding;

    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    quint32 accumulator = 0;
    int bits = 0;
    for (qsizetype i = 0; i < digits; ++i) {
        const int value = base64Digit(text[i].unicode());
        if (value < 0)
            return std::nullopt; // also "=" before the end
        accumulator = (accumulator << 6) | quint32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((accumulator >> bits) & 0xFF));
        }
    }
    // What is left over must be the zero bits of a canonical encoding: 4 bits
    // before "==", 2 bits before "=", none without padding.
    if (bits != padding * 2 || (accumulator & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return bytes;
}

} // namespace vx::ArchiveSignature

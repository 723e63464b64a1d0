/*
 * Checks that a file verifies only when its bytes, the signature and the public key all belong
 * together, and that signature text is decoded from one exact Base64 form. The file tests share a
 * fixture with a sandbox for files and a signing key pair. They sign some content, show that it
 * verifies where that matters, then change one input at a time, so a refusal can be traced to that
 * change. The Base64 test needs neither files nor keys, so it stands outside the fixture and runs
 * a table of texts against expected results.
 */
#include "Shared/Updates/ArchiveSignature.h"

#include "support/TestSandbox.h"
#include "support/UpdateArchiveFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// GoogleTest builds a new fixture object for each test, so files written and keys used by one test
// do not carry over through these members.
class ArchiveSignatureTest : public ::testing::Test {
protected:
    test::TestSandbox sandbox;
    test::Ed25519KeyPair key;
};

TEST_F(ArchiveSignatureTest, VerifiesTheWholeFileUnderItsKeyOnly)
{
    QByteArray bytes;
    // The i / 256 term shifts the pattern by one in each 256-byte block: i = 0 gives 0, while i =
    // 256 gives 1793, which is 1 as a byte. Without it all blocks would be equal, and a check that
    // read one block twice or swapped two could go unnoticed.
    for (int i = 0; i < 300'000; ++i)
        bytes.append(char(i * 7 + i / 256));
    const QString path = sandbox.writeFile("update.zip", bytes);
    const QByteArray signature = key.signFile(path);
    // An Ed25519 signature is 64 bytes. Stopping here on another size keeps the refusals below
    // from passing merely because the signature was malformed.
    ASSERT_EQ(signature.size(), 64);

    EXPECT_TRUE(ArchiveSignature::verifyFile(path, signature, key.publicKey()));

    // The signature and file stay valid here; only the key is foreign, so this refusal depends on
    // the two pairs being different.
    test::Ed25519KeyPair otherKey;
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, signature, otherKey.publicKey()));

    // One flipped bit anywhere: first byte, the middle, the last byte.
    for (qsizetype at : { qsizetype(0), bytes.size() / 2, bytes.size() - 1 }) {
        // Starts from the intact bytes on each pass, so exactly one bit differs from what was
        // signed. The offsets are 0, 150000 and 299999.
        QByteArray flipped = bytes;
        flipped[at] = char(flipped[at] ^ 0x01);
        const QString flippedPath = sandbox.writeFile("flipped.zip", flipped);
        EXPECT_FALSE(ArchiveSignature::verifyFile(flippedPath, signature, key.publicKey())) << "byte " << at;
    }

    // A byte more or less than what was signed.
    EXPECT_FALSE(ArchiveSignature::verifyFile(
        sandbox.writeFile("longer.zip", QByteArray(bytes + 'x')), signature, key.publicKey()));
    EXPECT_FALSE(
        ArchiveSignature::verifyFile(sandbox.writeFile("shorter.zip", bytes.chopped(1)), signature, key.publicKey()));

    QByteArray badSignature = signature;
    // Byte 10 lies in the first 32-byte half of the signature. The length stays 64, so a length
    // check alone cannot explain the refusal.
    badSignature[10] = char(badSignature[10] ^ 0x80);
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, badSignature, key.publicKey()));
}

TEST_F(ArchiveSignatureTest, KeysAndSignaturesOfAnyOtherLengthFail)
{
    const QString path = sandbox.writeFile("update.zip", "archive bytes");
    const QByteArray signature = key.signFile(path);
    const QByteArray publicKey = key.publicKey();

    EXPECT_FALSE(ArchiveSignature::verifyFile(path, signature, publicKey.left(31)));
    // The first 32 bytes are still the right key, so code that ignored the extra byte would
    // wrongly accept this. The 65-byte signature below tests the same for signatures.
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, signature, QByteArray(publicKey + '\0')));
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, signature, QByteArray()));
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, signature.left(63), publicKey));
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, QByteArray(signature + '\0'), publicKey));
    // 32 bytes that are no point on the curve.
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, signature, QByteArray(32, '\xFF')));
}

TEST_F(ArchiveSignatureTest, AnEmptyFileSignedCorrectlyVerifies)
{
    // An empty file cannot be mapped; the check reads it instead.
    const QString path = sandbox.writeFile("empty.zip", QByteArray());
    const QByteArray signature = key.sign(QByteArrayView());

    EXPECT_TRUE(ArchiveSignature::verifyFile(path, signature, key.publicKey()));
    // This signature is genuine and from the right key, but covers one byte instead of none, so an
    // empty file must not pass with just any valid signature.
    EXPECT_FALSE(ArchiveSignature::verifyFile(path, key.sign("x"), key.publicKey()));
}

TEST_F(ArchiveSignatureTest, AFileThatCannotBeReadFails)
{
    // Well formed and made with the matching key, which leaves the path as the reason for each
    // refusal: no such file, a directory, and no path at all.
    const QByteArray signature = key.sign("x");

    EXPECT_FALSE(ArchiveSignature::verifyFile(sandbox.path("missing.zip"), signature, key.publicKey()));
    EXPECT_FALSE(ArchiveSignature::verifyFile(sandbox.makeDir("folder.zip"), signature, key.publicKey()));
    EXPECT_FALSE(ArchiveSignature::verifyFile(QString(), signature, key.publicKey()));
}

TEST_F(ArchiveSignatureTest, AFileThatCannotBeMappedIsRead)
{
    // /proc files report size 0 and cannot be mapped: the signature of what
    // reading gives must still verify (and any other must not).
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QByteArray contents = comm.readAll();
    // With nothing read, this test would only repeat the empty-file case and say nothing about
    // content behind a reported size of 0.
    ASSERT_FALSE(contents.isEmpty());

    EXPECT_TRUE(ArchiveSignature::verifyFile(comm.fileName(), key.sign(contents), key.publicKey()));
    EXPECT_FALSE(ArchiveSignature::verifyFile(comm.fileName(), key.sign(QByteArray(contents + 'x')), key.publicKey()));
}

TEST(ArchiveSignatureBase64Test, DecodesOnlyStrictStandardBase64)
{
    // Nine chosen bytes plus 55 filler bytes make 64. The chosen ones bring both special digits
    // into the text: fb ef 7f encodes as "++9/".
    const QByteArray bytes64 = QByteArray::fromHex("00ff10fbef7f3e3f80") + QByteArray(55, '\x5a');
    ASSERT_EQ(bytes64.size(), 64);
    const QString text64 = QString::fromLatin1(bytes64.toBase64());
    // The three lengths cover each way a text can end: 63 bytes fill 21 groups of three and need
    // no padding, 64 leave one byte over and end in "==", 65 leave two and end in "=".
    const QString text63 = QString::fromLatin1(bytes64.left(63).toBase64());
    const QString text65 = QString::fromLatin1(QByteArray(bytes64 + '\xfe').toBase64());

    struct Case {
        const char* what;
        QString text;
        // No value means the text was refused. That differs from an empty array, which is the
        // valid result for empty text.
        std::optional<QByteArray> decoded;
    };
    // Many refused texts keep a length that is a multiple of four, so counting characters is not
    // enough. In "AB==" the two digits carry 12 bits, of which 8 form the byte; B is 000001, so
    // the four spare bits are 0001 instead of zero. Accepting it would give the byte 00 a second
    // spelling beside "AA==".
    const Case cases[] = {
        { "64 bytes, two padding characters", text64, bytes64 },
        { "63 bytes, no padding", text63, bytes64.left(63) },
        { "65 bytes, one padding character", text65, QByteArray(bytes64 + '\xfe') },
        { "empty", QString(), QByteArray() },
        { "every digit", QStringLiteral("+/09AZaz"), QByteArray::fromBase64("+/09AZaz") },
        { "line break inside", text64.left(40) + u'\n' + text64.mid(40), std::nullopt },
        { "CR LF at the end", text64 + QStringLiteral("\r\n"), std::nullopt },
        { "blank inside", text64.left(40) + u' ' + text64.mid(40), std::nullopt },
        { "leading blank", u' ' + text64, std::nullopt },
        { "padding missing", text64.chopped(2), std::nullopt },
        { "one padding character of two", text64.chopped(1), std::nullopt },
        { "padding in the middle", QStringLiteral("AA==AAAA"), std::nullopt },
        { "three padding characters", QStringLiteral("A==="), std::nullopt },
        { "only padding", QStringLiteral("===="), std::nullopt },
        { "padding with no need", QStringLiteral("AAAA===="), std::nullopt },
        { "unused bits set before ==", QStringLiteral("AB=="), std::nullopt },
        { "unused bits set before =", QStringLiteral("AAB="), std::nullopt },
        { "URL-safe minus", QStringLiteral("-_AA"), std::nullopt },
        { "URL-safe text of these bytes",
            QString::fromLatin1(QByteArray::fromHex("fbff").toBase64(QByteArray::Base64UrlEncoding)), std::nullopt },
        { "non-ASCII digit", QStringLiteral("AAA\u00e9"), std::nullopt },
        { "NUL", QString(QStringLiteral("AAA")) + QChar(0), std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArchiveSignature::decodeStrictBase64(c.text), c.decoded) << c.what;
    }
}

} // namespace

/*
 * Runs the Twofish cipher class through chained encryptions with known results for 128, 192 and
 * 256 bit keys, then checks which key sizes InitKey takes and how a short key relates to its
 * zero-padded form. A cipher object gets its key from InitKey first and is then handed to
 * CipherBlock, whose last argument selects encryption (true) or decryption (false).
 */
#include "crypto/kwCryptoSymTwofish.h"
#include "utils/kwError.h"

#include "../CryptoTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using talvex::test::Hex;

namespace {

struct IteratedCase
{
    int keyBytes;
    // The expected texts are upper-case hex of one 16-byte block, so they match only while Hex
    // writes upper case.
    const char* first;  // key 0, plain text 0
    const char* second; // key 0, plain text = first
    const char* last;   // after 49 chained steps
};

void PrintTo(const IteratedCase& c, std::ostream* os) { *os << c.keyBytes * 8 << " bit"; }

class TwofishKnownAnswers : public ::testing::TestWithParam<IteratedCase>
{
};

// The published iterated test: each step's plain text is the previous cipher text and its key the
// previous plain text followed by the previous key, cut to the key length.
TEST_P(TwofishKnownAnswers, IteratedEncryptionMatchesAndDecryptionInverts)
{
    const IteratedCase& c = GetParam();
    QByteArray key(c.keyBytes, '\0');
    QByteArray plain(16, '\0');
    QStringList cts;
    for (int i = 1; i <= 49; ++i) {
        TCryptoSymTwofishKW cipher;
        cipher.InitKey(key);
        const QByteArray ct = CipherBlock(cipher, plain, true);
        // ASSERT ends the test here, because the later steps are fed from this one and would fail
        // as well.
        ASSERT_EQ(CipherBlock(cipher, ct, false), plain) << "step " << i;
        cts << Hex(ct);
        // The key must be renewed before plain is overwritten, since it needs the old plain text.
        // With 24 key bytes it becomes the 16 plain bytes and the first 8 of the old key. After
        // step 1 both parts are zero, so step 2 still runs with key 0.
        key = (plain + key).left(c.keyBytes);
        plain = ct;
    }
    EXPECT_EQ(cts[0], QLatin1String(c.first));
    EXPECT_EQ(cts[1], QLatin1String(c.second));
    EXPECT_EQ(cts[48], QLatin1String(c.last));
}

INSTANTIATE_TEST_SUITE_P(
    kwCryptoSymTwofish, TwofishKnownAnswers,
    ::testing::Values(IteratedCase{16, "9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419",
                                   "5D9D4EEFFA9151575524F115815A12E0"},
                      IteratedCase{24, "EFA71F788965BD4453F860178FC19101", "88B2B2706B105E36B446BB6D731A1E88",
                                   "E75449212BEEF9F4A390BD860A640941"},
                      IteratedCase{32, "57FF739D4DC92C1BD7FC01700CC8216F", "D43BB7556EA32E46F2A282B7D45B4E0D",
                                   "37FE26FF1CF66175F5DDF4C33B97A205"}));

TEST(kwCryptoSymTwofish, KeySizesOutsideTheAlgorithmAreRefused)
{
    const struct
    {
        int size;
        bool ok;
    } cases[] = {{0, false}, {4, false}, {8, true}, {12, false}, {16, true}, {20, false}, {24, true}, {32, true}, {40, false}};
    for (const auto& c : cases) {
        TCryptoSymTwofishKW cipher;
        try {
            cipher.InitKey(QByteArray(c.size, '\x01'));
            // Reached only if InitKey did not throw.
            EXPECT_TRUE(c.ok) << c.size;
        } catch (const ESchemabankError& e) {
            EXPECT_FALSE(c.ok) << c.size;
            EXPECT_EQ(e.Message(), QStringLiteral("TCryptoSymTwofishKW.InitKeyInternal: Invalid key size - %1").arg(c.size));
        }
    }
}

TEST(kwCryptoSymTwofish, ShortKeysArePaddedWithZerosToTheNextKeyLength)
{
    const struct
    {
        int size, padded;
    } cases[] = {{8, 16}, {16, 24}, {24, 32}};
    const QByteArray plain = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    for (const auto& c : cases) {
        const QByteArray key = QByteArray::fromHex("0123456789ABCDEFFEDCBA98765432100011223344556677").left(c.size);
        TCryptoSymTwofishKW shortKey, paddedKey;
        shortKey.InitKey(key);
        paddedKey.InitKey(key + QByteArray(c.padded - c.size, '\0'));
        const QByteArray ct = CipherBlock(shortKey, plain, true);
        // Only the 8-byte key equals its padded form: 8 bytes and 8 zeros give the same cipher
        // text as a 16-byte key.
        if (c.size == 8)
            EXPECT_EQ(ct, CipherBlock(paddedKey, plain, true)) << c.size;
        else // a 128-bit key padded to 192 bits is a different key
            EXPECT_NE(ct, CipherBlock(paddedKey, plain, true)) << c.size;
    }
}

} // namespace

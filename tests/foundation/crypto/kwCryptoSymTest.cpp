/*
 * Pins down the exact bytes the Twofish cipher produces and the inputs it refuses. A fixture gives
 * each test a cipher with the same fixed key; expected values are built by hand from single blocks
 * or taken from the byte-string form, against which the text, hexadecimal, stream and file forms
 * are then compared. String calls restart the chain, whereas buffer calls leave that choice to the
 * caller through their last argument. Since chaining state and mode live in the cipher object, the
 * order of buffer calls matters.
 */
#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "utils/kwError.h"

#include "../CryptoTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using talvex::test::Hex;

namespace {

const QByteArray Key256 = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");

class CryptoSym : public ::testing::Test
{
protected:
    void SetUp() override { cipher.InitKey(Key256); }

    TCryptoSymTwofishKW cipher;
};

// The chain starts from the enciphered all-ones block; a last partial block is the plain text XORed
// with the enciphered chaining block, so nothing is padded.
TEST_F(CryptoSym, CbcFramingOfFullBlocksAndTail)
{
    // 36 bytes make two full blocks and a tail of 4, so one text exercises the start of the chain,
    // a link between blocks and the partial block.
    const QByteArray plain = Counting(36);
    const QByteArray iv = CipherBlock(cipher, QByteArray(16, '\xFF'), true);
    const QByteArray c1 = CipherBlock(cipher, XorBytes(plain.left(16), iv), true);
    const QByteArray c2 = CipherBlock(cipher, XorBytes(plain.mid(16, 16), c1), true);
    const QByteArray tail = XorBytes(plain.mid(32), CipherBlock(cipher, c2, true));
    const QByteArray expected = c1 + c2 + tail;

    EXPECT_EQ(Hex(cipher.EncryptFromAnsiString(plain)), Hex(expected));
    // The tail is undone by enciphering c2 again, not by deciphering: XOR with the same 4 bytes
    // restores the plain text.
    EXPECT_EQ(cipher.DecryptToAnsiString(expected), plain);
}

TEST_F(CryptoSym, StringFormsKeepTheLengthAndRestartTheChain)
{
    // The sizes sit around the 16-byte block: below it, exactly on it and just past it, up to
    // 4097, which is 256 blocks and one byte.
    for (int size : {1, 15, 16, 17, 20, 33, 100, 4097}) {
        const QByteArray plain = Counting(size);
        const QByteArray ct = cipher.EncryptFromAnsiString(plain);
        EXPECT_EQ(ct.size(), size);
        EXPECT_NE(ct, plain) << size;
        EXPECT_EQ(cipher.EncryptFromAnsiString(plain), ct) << size;
        EXPECT_EQ(cipher.DecryptToAnsiString(ct), plain) << size;
    }
}

TEST_F(CryptoSym, BufferCallsWithoutResetContinueTheChain)
{
    const QByteArray plain = Counting(52);
    QByteArray whole(52, '\0'), parts(52, '\0'), restarted(52, '\0');
    cipher.EncryptBuffer(plain.constData(), whole.data(), 52, true);
    cipher.EncryptBuffer(plain.constData(), parts.data(), 32, true);
    // The first part ends at 32, on a block boundary, so false can carry on from the second cipher
    // block. A cut inside a block would make the first call treat its last bytes as a tail and
    // give other output. The 20 bytes here are one more block and the final tail of 4.
    cipher.EncryptBuffer(plain.constData() + 32, parts.data() + 32, 20, false);
    cipher.EncryptBuffer(plain.constData(), restarted.data(), 32, true);
    cipher.EncryptBuffer(plain.constData() + 32, restarted.data() + 32, 20, true);
    EXPECT_EQ(parts, whole);
    EXPECT_NE(restarted.mid(32), whole.mid(32));

    QByteArray inPlace = plain; // source and target may be one buffer
    cipher.EncryptBuffer(inPlace.constData(), inPlace.data(), 52, true);
    EXPECT_EQ(inPlace, whole);
    // Deciphering in place must keep a cipher block before overwriting it, because the next block
    // is XORed with it. The second call depends on that value too, across the two calls.
    cipher.DecryptBuffer(inPlace.constData(), inPlace.data(), 32, true);
    cipher.DecryptBuffer(inPlace.constData() + 32, inPlace.data() + 32, 20, false);
    EXPECT_EQ(inPlace, plain);
}

TEST_F(CryptoSym, EcbTransformsBlocksAloneAndNeedsWholeBlocks)
{
    cipher.CryptMode = TCryptoSymModeKW::cryptoSymMode_ECB;
    const QByteArray block = Counting(16);
    const QByteArray ct = cipher.EncryptFromAnsiString(block + block);
    EXPECT_EQ(ct, CipherBlock(cipher, block, true).repeated(2));
    EXPECT_EQ(cipher.DecryptToAnsiString(ct), block + block);
    try {
        // One byte past a block: without a chaining block to XOR with, this mode has no way to
        // handle a tail and refuses the length.
        cipher.EncryptFromAnsiString(Counting(17));
        ADD_FAILURE() << "17 bytes accepted";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCryptoSymKW.EncryptBufferECB or DecryptBufferEBC: Bufferlength must "
                                              "be a multiple of the Crpyte-Block-Size 16"));
    }
}

TEST_F(CryptoSym, TextEncodingsAndHexForms)
{
    const QString text = QStringLiteral("Grüße €");
    QByteArray utf16;
    // Builds the expected UTF-16 bytes low byte first, whatever the byte order of the machine; the
    // euro sign U+20AC gives AC 20. The seven characters make 14 bytes.
    for (QChar ch : text) {
        utf16 += static_cast<char>(ch.unicode() & 0xFF);
        utf16 += static_cast<char>(ch.unicode() >> 8);
    }

    const QByteArray u = cipher.EncryptFromUnicodeString(text);
    EXPECT_EQ(u, cipher.EncryptFromAnsiString(utf16));
    EXPECT_EQ(cipher.DecryptToUnicodeString(u), text);
    EXPECT_EQ(cipher.EncryptFromUnicodeStringToHex(text), Hex(u));
    EXPECT_EQ(cipher.DecryptToUnicodeStringFromHex(Hex(u).toLower()), text);
    // An odd last byte cannot form a code unit and is dropped.
    EXPECT_EQ(cipher.DecryptToUnicodeString(cipher.EncryptFromAnsiString(utf16 + 'x')), text);

    const QByteArray u8 = cipher.EncryptFromUTF8String(text);
    EXPECT_EQ(u8, cipher.EncryptFromAnsiString(text.toUtf8()));
    EXPECT_EQ(cipher.DecryptToUTF8String(u8), text);
    EXPECT_EQ(cipher.DecryptToUTF8StringFromHex(cipher.EncryptFromUTF8StringToHex(text)), text);

    const QByteArray raw("\x00\r\n=\xFF", 5);
    const QString hex = cipher.EncryptFromAnsiStringToHex(raw);
    EXPECT_EQ(hex, Hex(cipher.EncryptFromAnsiString(raw)));
    EXPECT_EQ(cipher.DecryptToAnsiStringFromHex(hex), raw);
}

TEST_F(CryptoSym, EmptyInputIsRefusedByEveryStringForm)
{
    const std::function<void(TCryptoSymKW&)> ops[] = {
        [](TCryptoSymKW& c) { c.EncryptFromAnsiString({}); },
        [](TCryptoSymKW& c) { c.DecryptToAnsiString({}); },
        [](TCryptoSymKW& c) { c.EncryptFromAnsiStringToHex({}); },
        [](TCryptoSymKW& c) { c.DecryptToAnsiStringFromHex({}); },
        [](TCryptoSymKW& c) { c.EncryptFromUnicodeString({}); },
        [](TCryptoSymKW& c) { c.DecryptToUnicodeString({}); },
        [](TCryptoSymKW& c) { c.EncryptFromUnicodeStringToHex({}); },
        [](TCryptoSymKW& c) { c.DecryptToUnicodeStringFromHex({}); },
        [](TCryptoSymKW& c) { c.EncryptFromUTF8String({}); },
        [](TCryptoSymKW& c) { c.DecryptToUTF8String({}); },
        [](TCryptoSymKW& c) { c.EncryptFromUTF8StringToHex({}); },
        [](TCryptoSymKW& c) { c.DecryptToUTF8StringFromHex({}); },
    };
    int index = 0;
    for (const auto& op : ops) {
        try {
            op(cipher);
            ADD_FAILURE() << "operation " << index << " accepted empty input";
        } catch (const ESchemabankError& e) {
            // The message carries the concrete class name although the calls go through
            // TCryptoSymKW, and it says AnsiString for the Unicode, UTF-8 and hexadecimal forms as
            // well.
            EXPECT_EQ(e.Message(), QStringLiteral("TCryptoSymTwofishKW: An empty AnsiString cannot be crypted or hashed"))
                << index;
        }
        ++index;
    }
}

TEST_F(CryptoSym, MalformedHexCipherTextIsRefused)
{
    // ABC has an odd length, ZZ and 0G12 hold letters that are no hex digits, and AB CD contains a
    // blank. "+1" has an even length, but its sign would get past a lenient number parser.
    for (const char* hex : {"ABC", "ZZ", "0G12", "AB CD", "+1"}) {
        try {
            cipher.DecryptToAnsiStringFromHex(QString::fromLatin1(hex));
            ADD_FAILURE() << hex << " accepted";
        } catch (const ESchemabankError&) {
            // This handler has to stand before the one for Exception, which would otherwise take
            // the framework's error too and hide the difference.
            ADD_FAILURE() << hex << " raised the framework's error instead of the plain one";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("wrong hex buffer to convert")) << hex;
        }
    }
}

TEST_F(CryptoSym, KeyFromPassPhraseIsBothDigestsCutToTheLongestKey)
{
    // The key is the 20-byte SHA-1 of the phrase followed by the first 12 bytes of the SHA-1 of
    // the phrase without its first character, here "ass phrase". Together they fill the 32 bytes
    // of a 256-bit key.
    const QByteArray phrase("pass phrase");
    const QByteArray key = QCryptographicHash::hash(phrase, QCryptographicHash::Sha1)
                           + QCryptographicHash::hash(phrase.mid(1), QCryptographicHash::Sha1).left(12);
    TCryptoSymTwofishKW derived, explicitKey;
    derived.InitKeyWithHash(phrase, &TCryptoHashSHA1KW::Create);
    explicitKey.InitKey(key);
    const QByteArray plain = Counting(40);
    EXPECT_EQ(derived.EncryptFromAnsiString(plain), explicitKey.EncryptFromAnsiString(plain));
    // A wrong key gives other bytes, not an error.
    EXPECT_NE(cipher.DecryptToAnsiString(derived.EncryptFromAnsiString(plain)), plain);

    try {
        // Dropping the first character of "p" leaves nothing for the second digest, so the error
        // comes from the hash class and bears its name, not the cipher's.
        derived.InitKeyWithHash("p", &TCryptoHashSHA1KW::Create);
        ADD_FAILURE() << "one-character pass phrase accepted";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCryptoHashSHA1KW: An empty AnsiString cannot be crypted or hashed"));
    }
}

TEST_F(CryptoSym, StreamsGiveTheBytesOfOneBuffer)
{
    const QByteArray plain = Counting(10000);
    const QByteArray expected = cipher.EncryptFromAnsiString(plain);

    QByteArray source = plain, target(12000, 'x');
    QBuffer from(&source), to(&target);
    from.open(QIODevice::ReadWrite);
    to.open(QIODevice::ReadWrite);
    from.seek(5000);
    cipher.EncryptStream(from, to);
    EXPECT_EQ(target.left(10000), expected);
    EXPECT_EQ(target.mid(10000), QByteArray(2000, 'x')); // a longer target keeps its tail
    EXPECT_EQ(to.pos(), 0);

    // The stream still holds the 2000 x bytes behind the cipher text. They do not disturb the
    // result because 10000 is exactly 625 blocks, and a block depends just on itself and the one
    // before. With 10001 bytes the last one, enciphered as a tail, would now be deciphered as part
    // of a full block and come out wrong.
    cipher.DecryptStream(to, to); // one stream: rewritten in place
    EXPECT_EQ(target.left(10000), plain);
    EXPECT_EQ(to.pos(), 0);
}

TEST_F(CryptoSym, FilesRoundTripAndAFileIsNeverItsOwnTarget)
{
    QTemporaryDir dir;
    const QString plainName = dir.filePath("plain.bin"), cipherName = dir.filePath("cipher.bin"),
                  backName = dir.filePath("back.bin");
    const QByteArray plain = Counting(5000);
    {
        // The inner scope closes the file, so its buffered bytes are written before EncryptFile
        // reads it.
        QFile f(plainName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plain);
    }
    auto read = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    cipher.EncryptFile(plainName, cipherName);
    EXPECT_EQ(read(cipherName), cipher.EncryptFromAnsiString(plain));
    cipher.DecryptFile(cipherName, backName);
    EXPECT_EQ(read(backName), plain);

    // The refusal must come before the target is opened for writing, since truncating it would
    // destroy the source; the next line checks that the content survived.
    EXPECT_THROW(cipher.EncryptFile(plainName, plainName), Exception);
    EXPECT_EQ(read(plainName), plain);
    EXPECT_THROW(cipher.EncryptFile(dir.filePath("missing.bin"), backName), Exception);
}

} // namespace

/*
 * Checks the SHA-1 hash class against literal digests and Qt's own SHA-1, first for texts, streams
 * and files, then for the digest it stores inside INI files. The INI tests share a fixture that
 * owns a temporary file, a keyed Twofish cipher and the hash object. Their usual path is to write
 * a file, let Set store the digest, perhaps edit the file, and ask Ok whether it still matches.
 * Set and Ok must get the same mode and cipher; with a null cipher the digest is stored as plain
 * hexadecimal.
 */
#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"
#include "utils/kwError.h"

#include "../CryptoTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using talvex::test::Hex;

namespace {

QString Sha1Hex(const QByteArray& bytes) { return Hex(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)); }

TEST(kwCryptoHashSHA1, DigestsOfTextsInTheirEncodings)
{
    TCryptoHashSHA1KW sha;
    EXPECT_EQ(sha.HashSizeInBytes(), 20);
    EXPECT_EQ(sha.HashAnsiStringAsHex("abc"), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_EQ(sha.HashAnsiStringAsHex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              QStringLiteral("84983E441C3BD26EBAAE4AA1F95129E5E54670F1"));
    // The explicit length keeps the zero byte and the b behind it; built from a plain C string,
    // the text would end after a.
    EXPECT_EQ(sha.HashAnsiString(QByteArray("a\0b", 3)), QCryptographicHash::hash(QByteArray("a\0b", 3), QCryptographicHash::Sha1));
    // The Unicode form hashes UTF-16 with the low byte first and neither BOM nor terminator: the
    // euro sign U+20AC becomes AC 20, so three characters give six bytes.
    EXPECT_EQ(sha.HashUnicodeStringAsHex(QStringLiteral("ab€")), Sha1Hex(QByteArray("a\0b\0\xAC\x20", 6)));
    EXPECT_EQ(sha.HashUTF8StringAsHex(QStringLiteral("ab€")), Sha1Hex("ab\xE2\x82\xAC"));
}

TEST(kwCryptoHashSHA1, StreamsAndFilesAreHashedWhole)
{
    const QByteArray content = Counting(10000);
    QByteArray bytes = content;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // With the position left in the middle, the digest matches only if hashing goes back to byte 0
    // by itself.
    stream.seek(4321);
    TCryptoHashSHA1KW sha;
    EXPECT_EQ(sha.HashStreamAsHex(stream), Sha1Hex(content));
    EXPECT_EQ(stream.pos(), content.size());

    QTemporaryDir dir;
    QFile file(dir.filePath("data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    EXPECT_EQ(sha.HashFileAsHex(file.fileName()), Sha1Hex(content));
    EXPECT_THROW(sha.HashFile(dir.filePath("missing.bin")), Exception);
}

TEST(kwCryptoHashSHA1, EmptyTextsAreRefused)
{
    TCryptoHashSHA1KW sha;
    const std::function<void()> ops[] = {[&] { sha.HashAnsiString({}); }, [&] { sha.HashUnicodeStringAsHex({}); },
                                         [&] { sha.HashUTF8String({}); }};
    for (const auto& op : ops) {
        try {
            op();
            ADD_FAILURE() << "empty text hashed";
        } catch (const ESchemabankError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TCryptoHashSHA1KW: An empty AnsiString cannot be crypted or hashed"));
        }
    }
}

// ---- INI protection -------------------------------------------------------------------------------

const char* const SettingsText = "; written by hand\n"
                                 "stray=before any section\n"
                                 "[Main]\n"
                                 "  User = admin  \n"
                                 "Level=3\n"
                                 "\n"
                                 "[Secure]\n"
                                 "Password=ABC\n"
                                 "[Other]\n"
                                 "X=1\n"
                                 "[HashSection]\n"
                                 "Note=kept\n";

// Canonical text of the two listed sections, and exactly what gets hashed: comment and stray line
// gone, blanks around names and values trimmed, CRLF line ends, one empty line after each section.
const QString Covered = QStringLiteral("[Main]\r\nUser=admin\r\nLevel=3\r\n\r\n[Secure]\r\nPassword=ABC\r\n\r\n");
const QString Rest = QStringLiteral("[Other]\r\nX=1\r\n\r\n[HashSection]\r\nNote=kept\r\n");

class IniProtection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        name = dir.filePath("security.ini");
        Write(SettingsText);
        cry.InitKeyWithHash("protection phrase", &TCryptoHashSHA1KW::Create);
    }

    // ASSERT_TRUE returns from this helper alone, so a failed open is reported while the calling
    // test runs on. The file is closed when f goes out of scope, so the bytes are written out
    // before the next call reads them.
    void Write(const QByteArray& bytes) const
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QByteArray Read() const
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void Set(bool whole, TCryptoSymKW* c)
    {
        whole ? sha.IniFileHashProtectionSet(name, "HashSection", "HashIdent", c)
              : sha.IniFileSectionsHashProtectionSet(name, "HashSection", "HashIdent", list, c);
    }

    bool Ok(bool whole, TCryptoSymKW* c)
    {
        return whole ? sha.IniFileHashProtectionOk(name, "HashSection", "HashIdent", c)
                     : sha.IniFileSectionsHashProtectionOk(name, "HashSection", "HashIdent", list, c);
    }

    QTemporaryDir dir;
    QString name;
    TCryptoHashSHA1KW sha;
    TCryptoSymTwofishKW cry;
    // Spelled in another case than [Main] and [Secure] in the file, so the tests pass only if
    // section names are matched without regard to case.
    const QStringList list{QStringLiteral("main"), QStringLiteral("SECURE")};
};

TEST_F(IniProtection, StoresTheDigestOfTheCanonicalSectionsAndRewritesTheFile)
{
    Set(false, &cry);
    const QString digest = cry.EncryptFromAnsiStringToHex(QCryptographicHash::hash(Covered.toUtf8(), QCryptographicHash::Sha1));
    // SHA-1 gives 20 bytes and the cipher keeps the length (one block of 16 and a tail of 4), so
    // the hexadecimal form has 40 characters.
    EXPECT_EQ(digest.size(), 40);
    EXPECT_EQ(QString::fromUtf8(Read()), Covered + Rest + "HashIdent=" + digest + "\r\n\r\n");

    Write(SettingsText);
    Set(false, nullptr);
    EXPECT_EQ(QString::fromUtf8(Read()), Covered + Rest + "HashIdent=" + Sha1Hex(Covered.toUtf8()) + "\r\n\r\n");

    // Without a section list the hash section is covered too, all but the digest itself.
    Write(SettingsText);
    Set(true, nullptr);
    // The extra line end is the empty line closing [HashSection]: the section is hashed as if the
    // HashIdent line were not there, since a digest cannot cover itself.
    EXPECT_EQ(QString::fromUtf8(Read()), Covered + Rest + "HashIdent=" + Sha1Hex((Covered + Rest + "\r\n").toUtf8()) + "\r\n\r\n");
}

struct EditCase
{
    const char* name;
    bool whole;
    std::function<QString(QString)> edit;
    bool ok;
};

// googletest finds this overload through the namespace of EditCase and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class IniProtectionEdits : public IniProtection, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(IniProtectionEdits, CheckSeesEditsOfCoveredContentOnly)
{
    const EditCase& c = GetParam();
    for (TCryptoSymKW* withCipher : {static_cast<TCryptoSymKW*>(&cry), static_cast<TCryptoSymKW*>(nullptr)}) {
        Write(SettingsText);
        Set(c.whole, withCipher);
        // Without this, the cases that expect false would pass even if the check accepted nothing
        // at all.
        ASSERT_TRUE(Ok(c.whole, withCipher));
        Write(c.edit(QString::fromUtf8(Read())).toUtf8());
        EXPECT_EQ(Ok(c.whole, withCipher), c.ok) << (withCipher ? "enciphered" : "plain");
    }
}

QString Replace(QString text, const char* from, const char* to) { return text.replace(QLatin1String(from), QLatin1String(to)); }

// An edit matters when it changes the canonical text of a covered section. "  Level  =  3 " is
// trimmed back to Level=3, so the check still holds, while ABD for ABC breaks it. X=2 and
// Note=changed lie outside the listed sections and pass there, but fail in the whole-file cases. A
// digest that is missing or not hexadecimal has to give false; an exception would fail the test.
INSTANTIATE_TEST_SUITE_P(
    kwCryptoHash, IniProtectionEdits,
    ::testing::Values(
        EditCase{"comment and blanks", false, [](QString t) { return "; note\r\n" + Replace(t, "Level=3", "  Level  =  3 \r\n\r\n"); }, true},
        EditCase{"covered value", false, [](QString t) { return Replace(t, "Password=ABC", "Password=ABD"); }, false},
        EditCase{"covered entry added", false, [](QString t) { return Replace(t, "Level=3", "Level=3\r\nAdmin=1"); }, false},
        EditCase{"covered section renamed", false, [](QString t) { return Replace(t, "[Secure]", "[Secure2]"); }, false},
        EditCase{"other section", false, [](QString t) { return Replace(t, "X=1", "X=2"); }, true},
        EditCase{"hash section entry", false, [](QString t) { return Replace(t, "Note=kept", "Note=changed"); }, true},
        EditCase{"hash section entry, whole file", true, [](QString t) { return Replace(t, "Note=kept", "Note=changed"); }, false},
        EditCase{"other section, whole file", true, [](QString t) { return Replace(t, "X=1", "X=2"); }, false},
        EditCase{"digest not hexadecimal", false,
                 [](QString t) { return t.left(t.indexOf("HashIdent=")) + "HashIdent=NOT-HEX\r\n"; }, false},
        EditCase{"digest removed", false, [](QString t) { return t.left(t.indexOf("HashIdent=")); }, false}));

// Raw digest bytes can hold line breaks, blanks or "=", which an INI value cannot carry; stored as
// hexadecimal every digest survives the round trip.
TEST_F(IniProtection, PlainDigestSurvivesForAnyContent)
{
    for (int i = 0; i < 64; ++i) {
        Write(QByteArray("[Main]\nValue=") + QByteArray::number(i) + "\n");
        Set(false, nullptr);
        EXPECT_TRUE(Ok(false, nullptr)) << i;
    }
}

// Without a section list the hash section is covered; the first protection creates it.
TEST_F(IniProtection, WholeFileCheckHoldsWhenTheHashSectionIsNew)
{
    // Set starts from a file without [HashSection], while Ok meets one that holds just the digest;
    // both must arrive at the same text to hash.
    Write("[Main]\nUser=admin\n");
    Set(true, &cry);
    EXPECT_TRUE(Ok(true, &cry));
}

TEST_F(IniProtection, NothingToHashIsAnError)
{
    Write("; only a comment\n[Other]\nX=1\n");
    try {
        // With none of the listed sections present the check throws instead of returning false,
        // even though [Other] has an entry. The message names the sections that were asked for.
        sha.IniFileSectionsHashProtectionOk(name, "HashSection", "HashIdent", {QStringLiteral("Secure")}, &cry);
        ADD_FAILURE() << "empty section set hashed";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCryptoHashSHA1KW: IniFile empty for sections that has to be hashed\r\n"
                                              "Sections: Secure\r\n"));
    }
    // The refused call leaves the file as it was, line ends and comment included.
    EXPECT_EQ(Read(), QByteArray("; only a comment\n[Other]\nX=1\n"));
}

struct EncodingCase
{
    const char* name;
    QByteArray bom;
    const char* codec;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class IniProtectionEncodings : public IniProtection, public ::testing::WithParamInterface<EncodingCase>
{
};

TEST_P(IniProtectionEncodings, FileKeepsItsEncoding)
{
    const EncodingCase& c = GetParam();
    QStringEncoder encode(c.codec);
    // QStringEncoder writes no BOM by default, so the case supplies it. The same ü is C3 BC in
    // UTF-8, FC 00 in UTF-16LE and FC in windows-1252.
    Write(c.bom + QByteArray(encode(QStringLiteral("[Main]\r\nName=Grüße\r\n"))));
    Set(false, &cry);
    const QByteArray bytes = Read();
    ASSERT_TRUE(bytes.startsWith(c.bom));
    QStringDecoder decode(c.codec);
    const QString text = decode(bytes.mid(c.bom.size()));
    // Catches text rewritten in another encoding: a lone FC from windows-1252, for example, is
    // invalid UTF-8.
    EXPECT_FALSE(decode.hasError());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Main]\r\nName=Grüße\r\n\r\n[HashSection]\r\nHashIdent="))) << qPrintable(text);
    EXPECT_TRUE(Ok(false, &cry));
}

INSTANTIATE_TEST_SUITE_P(kwCryptoHash, IniProtectionEncodings,
                         ::testing::Values(EncodingCase{"utf8", {}, "UTF-8"},
                                           EncodingCase{"utf8 bom", "\xEF\xBB\xBF", "UTF-8"},
                                           EncodingCase{"utf16le bom", "\xFF\xFE", "UTF-16LE"},
                                           EncodingCase{"windows-1252", {}, "windows-1252"}));

} // namespace

// The entity-data export file: value encodings, the whole file layout, reading back, the writer's rules
// for blocks and remarks, and damaged or foreign files.
#include "../GenTestModel.h"
#include "TestSupport.h"
#include "utils/kwError.h"
#include "impexp/kwImpExp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using namespace talvex::test;
using DT = TImpExpDataTypeKW;

namespace {

// Reads the whole file as it lies on disk. EXPECT is used because gtest's ASSERT macros return
// without a value and so do not compile in a function that returns one; if the open fails, the
// test is marked failed and goes on with what readAll gives.
QByteArray Load(const QString& p)
{
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Replaces the file's content, so a test can put down exact bytes without going through the
// writer. The ASSERT leaves only this helper when the open fails; the calling test carries on.
void Save(const QString& p, const QByteArray& bytes)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Error texts carry further lines after a CRLF, such as the one naming the file. Cutting at the
// first CRLF lets a test compare the fixed part exactly and look for the path separately.
QString FirstLine(const QString& msg) { return msg.section(QStringLiteral("\r\n"), 0, 0); }

// The payload form of a 32-bit integer without its tag, least significant byte first whatever the
// machine: 78 gives 4E 00 00 00.
QByteArray Le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

class ImpExpTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each gets its own directory, and QTemporaryDir
    // deletes it with its files when the fixture goes. Tests can therefore share the default file
    // name without seeing each other's output.
    QTemporaryDir dir;
    QString Path(const QString& n = QStringLiteral("x.kwx")) const { return dir.filePath(n); }
};

// ---------------------------------------------------------------------------------------- value encodings

struct ValueCase
{
    // Also becomes the last part of the gtest test name, so it must be unique within the table and
    // consist of letters, digits or underscores.
    const char* name;
    std::function<void(TExportFileStreamKW&)> write;
    // Two hex digits per byte, the tag first. Integer -2 is 02 followed by FE FF FF FF, and the
    // double 1.5 ends in F8 3F because payloads are little-endian.
    QString hex; // the value's bytes; a case with a long payload gives only its first bytes
    // Must consume exactly this one value and check it, since the test reads the value behind it
    // next.
    std::function<void(TImportFileStreamKW&)> readBack;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ValueCase.
// With it a failure shows the case name instead of a dump of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// One-byte characters, so the character count is also the encoded length. That lets the cases hit
// the border between the two text forms exactly.
QString Text(int bytes) { return QString(bytes, u'x'); }

// Text length is counted in encoded bytes, not characters. Up to 255 bytes the tag is 06 with a
// one-byte length, above that 07 with a four-byte length. 85 euro signs of 3 bytes make 255 and
// stay short; 129 make 387, hex 183, hence 07 83 01 00. A replaced surrogate counts 3 bytes: 129 +
// 3 = 132 gives length 84, and 3 + 129 + 3 + 1 = 136 gives 88. The ANSI form writes one
// Windows-1252 byte per character here, so the same three characters take 3 bytes instead of 6.
const ValueCase kValueCases[] = {
    {"BooleanTrue", [](auto& w) { w.WriteBoolean(true); }, "0101", [](auto& r) { EXPECT_TRUE(r.ReadBoolean()); }},
    {"BooleanFalse", [](auto& w) { w.WriteBoolean(false); }, "0100", [](auto& r) { EXPECT_FALSE(r.ReadBoolean()); }},
    {"Integer", [](auto& w) { w.WriteInteger(-2); }, "02FEFFFFFF", [](auto& r) { EXPECT_EQ(r.ReadInteger(), -2); }},
    {"Word", [](auto& w) { w.WriteWord(0xFFFE); }, "03FEFF", [](auto& r) { EXPECT_EQ(r.ReadWord(), 0xFFFE); }},
    {"DateTime", [](auto& w) { w.WriteDateTime(1.5); }, "04000000000000F83F",
     [](auto& r) { EXPECT_EQ(r.ReadDateTime(), 1.5); }},
    {"Float", [](auto& w) { w.WriteFloat(-0.25); }, "05000000000000D0BF",
     [](auto& r) { EXPECT_EQ(r.ReadFloat(), -0.25); }},
    {"Int64", [](auto& w) { w.WriteInt64(0x0102030405060708LL); }, "0B0807060504030201",
     [](auto& r) { EXPECT_EQ(r.ReadInt64(), 0x0102030405060708LL); }},
    {"EmptyText", [](auto& w) { w.WriteUnicodeString(QString()); }, "0600",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), QString()); }},
    {"Utf8Text", [](auto& w) { w.WriteUnicodeString(QStringLiteral("\u00E4b\u20AC")); }, "0606C3A462E282AC",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), QStringLiteral("\u00E4b\u20AC")); }},
    {"AnsiText", [](auto& w) { w.WriteAnsiString(QStringLiteral("\u00E4b\u20AC")); }, "0603E46280",
     [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), QStringLiteral("\u00E4b\u20AC")); }},
    {"Text255Bytes", [](auto& w) { w.WriteUnicodeString(Text(255)); }, "06FF7878",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), Text(255)); }},
    {"Text256Bytes", [](auto& w) { w.WriteUnicodeString(Text(256)); }, "07000100007878",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), Text(256)); }},
    {"ThreeByteCharsAt255", [](auto& w) { w.WriteUnicodeString(QString(85, QChar(0x20AC))); }, "06FFE282AC",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), QString(85, QChar(0x20AC))); }},
    // More characters than the writer encodes on the stack.
    {"ManyChars", [](auto& w) { w.WriteUnicodeString(QString(129, QChar(0x20AC))); }, "07830100",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), QString(129, QChar(0x20AC))); }},
    // An unpaired surrogate becomes U+FFFD on the short and on the long path alike, also at the end.
    {"UnpairedSurrogateAtEndShort", [](auto& w) { w.WriteUnicodeString(QStringLiteral("ab") + QChar(0xD800)); },
     "06056162EFBFBD", [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), QStringLiteral("ab\uFFFD")); }},
    {"UnpairedSurrogateAtEndLong", [](auto& w) { w.WriteUnicodeString(Text(129) + QChar(0xDBFF)); }, "06847878",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), Text(129) + QChar(0xFFFD)); }},
    {"UnpairedSurrogatesInsideLong",
     [](auto& w) { w.WriteUnicodeString(QChar(0xDC00) + Text(129) + QChar(0xD800) + u'y'); }, "0688EFBFBD78",
     [](auto& r) { EXPECT_EQ(r.ReadUnicodeString(), QChar(0xFFFD) + Text(129) + QChar(0xFFFD) + u'y'); }},
    {"Stream",
     [](auto& w) {
         // Writing three bytes leaves the position at 3, so a writer that started from there would
         // store an empty value.
         TMemoryStream m;
         m.WriteBuffer("\x01\x02\x03", 3);
         w.WriteStream(m); // from position 0 whatever the stream's position
     },
     "0803000000010203",
     [](auto& r) {
         const auto m = r.ReadStream();
         EXPECT_EQ(m->Position(), 0);
         EXPECT_EQ(Hex(m->Bytes()), QStringLiteral("010203"));
     }},
    {"Anything", [](auto& w) { w.WriteAnything("\xFF\xFF\x00\x00\x00\x00", 6); }, "0A06000000FFFF00000000",
     [](auto& r) {
         // The caller states the count it expects; a stored count that differs is an error, as the
         // AnythingOtherCount case shows.
         QByteArray b;
         r.ReadAnything(b, 6);
         EXPECT_EQ(Hex(b), QStringLiteral("FFFF00000000"));
     }},
};

// Takes WithParamInterface rather than TestWithParam, because ImpExpTest already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class ExportValueEncodingTest : public ImpExpTest, public ::testing::WithParamInterface<ValueCase>
{
};

// Checks one value three ways: its bytes in the file, reading it back, and skipping it. The inner
// scope destroys the writer first, so that buffered bytes are in the file before Load opens it.
TEST_P(ExportValueEncodingTest, WritesTagAndPayloadAndReadsThemBack)
{
    const ValueCase& c = GetParam();
    {
        TExportFileStreamKW w(Path(), FileMode::fmCreate);
        c.write(w);
        w.WriteInteger(0x5A5A5A5A); // what follows must be found where the value ends
    }
    const QByteArray bytes = Load(Path());
    // Only a prefix is compared, because the marker integer follows the value and the long cases
    // list just their first bytes.
    EXPECT_TRUE(Hex(bytes).startsWith(c.hex)) << Hex(bytes).left(40).toStdString();

    TImportFileStreamKW r(Path(), FileMode::fmOpenRead);
    c.readBack(r);
    EXPECT_EQ(r.ReadInteger(), 0x5A5A5A5A);

    // Skipping the value lands on the same place, and checked skipping accepts the value's own tag.
    r.SetPosition(0);
    r.Skip();
    EXPECT_EQ(r.ReadInteger(), 0x5A5A5A5A);
    r.SetPosition(0);
    // The tag is taken from the file's first byte, which lets one line serve every case, including
    // texts that may carry either 06 or 07.
    r.SkipWithCheck(static_cast<DT>(bytes.at(0)));
    EXPECT_EQ(r.ReadInteger(), 0x5A5A5A5A);
}

INSTANTIATE_TEST_SUITE_P(All, ExportValueEncodingTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected types are crossed on purpose. The 300-byte text is stored in the long form but
// skipped as impexpString, and the one-letter text is stored short but skipped as impexpLString.
// Which form is used depends on length alone, so a caller that asks for text must not have to know
// it. The integer 7 proves that both skips ended in the right place.
TEST_F(ImpExpTest, EitherTextTagIsReadAndSkippedAsText)
{
    {
        TExportFileStreamKW w(Path(), FileMode::fmCreate);
        w.WriteUnicodeString(Text(300));
        w.WriteUnicodeString(QStringLiteral("a"));
        w.WriteInteger(7);
    }
    TImportFileStreamKW r(Path(), FileMode::fmOpenRead);
    r.SkipWithCheck(DT::impexpString);
    r.SkipWithCheck(DT::impexpLString);
    EXPECT_EQ(r.ReadInteger(), 7);
}

// RemoveWord succeeds only when the value written last is a word holding the given number. The
// refused calls cover nothing written yet, a word with another number, and an integer 2 written
// after the word.
TEST_F(ImpExpTest, RemoveWordTakesBackOnlyTheWordJustWritten)
{
    TExportFileStreamKW w(Path(), FileMode::fmCreate);
    EXPECT_EQ(MessageOf([&] { w.RemoveWord(2); }), QStringLiteral("Import-Export: RemoveWord did not work properly"));
    w.WriteWord(2);
    // The refusal must leave the word in place, as the successful removal on the next line depends
    // on it.
    EXPECT_EQ(MessageOf([&] { w.RemoveWord(1); }), QStringLiteral("Import-Export: RemoveWord did not work properly"));
    w.RemoveWord(2);
    w.WriteWord(1);
    w.WriteInteger(2);
    EXPECT_EQ(MessageOf([&] { w.RemoveWord(2); }), QStringLiteral("Import-Export: RemoveWord did not work properly"));
    // The writer is still alive here, so its buffer has to be pushed out before the file is
    // loaded. The result holds word 1 and integer 2; the removed word 2 has left no bytes behind.
    w.Flush();
    EXPECT_EQ(Hex(Load(Path())), QStringLiteral("0301000202000000"));
}

// ------------------------------------------------------------------------------------ damaged value bytes

struct DamagedValue
{
    const char* name;
    // The complete content of the file, so what is absent after the last digit is absent from the
    // file as well.
    const char* hex;
    std::function<void(TImportFileStreamKW&)> read;
    QString firstLine;
};

void PrintTo(const DamagedValue& c, std::ostream* os) { *os << c.name; }

// These two texts separate the kinds of damage: this one is for data that ends too early or holds
// an impossible length, position or marker, the next for a tag or count other than the one asked
// for. Both must stay above the tables that copy them, because objects in one source file are
// initialised in order of definition.
const QString kWrongFile = QStringLiteral("Import-Export Error: Wrong export file");
const QString kWrongType = QStringLiteral("Import-Export Error: Wrong type");

// Lengths are tried too large (FF FF FF 7F is 2147483647) and negative (FE FF FF FF is -2), each
// with at most one byte behind them. AnythingOtherCount has both its bytes present and fails only
// because the caller wants 6. DateTimeHuge is 1e300, and the last row is day 2958466, one past 31
// December 9999 when day 0 is 30 December 1899.
const DamagedValue kDamagedValues[] = {
    {"NothingLeft", "", [](auto& r) { r.ReadBoolean(); }, kWrongFile},
    {"IntegerCutShort", "0201", [](auto& r) { r.ReadInteger(); }, kWrongFile},
    {"OtherTag", "0301000000", [](auto& r) { r.ReadInteger(); }, kWrongType},
    {"TextTagExpected", "0201000000", [](auto& r) { r.ReadUnicodeString(); }, kWrongType},
    {"ShortTextCutShort", "0605414243", [](auto& r) { r.ReadUnicodeString(); }, kWrongFile},
    {"LongTextTooLong", "07FFFFFF7F41", [](auto& r) { r.ReadUnicodeString(); }, kWrongFile},
    {"LongTextNegative", "07FEFFFFFF41", [](auto& r) { r.ReadAnsiString(); }, kWrongFile},
    {"StreamTooLong", "08FFFFFF7F", [](auto& r) { r.ReadStream(); }, kWrongFile},
    {"AnythingNegative", "0AFFFFFFFF", [](auto& r) {
         QByteArray b;
         r.ReadAnything(b, 0);
     }, kWrongFile},
    {"AnythingOtherCount", "0A02000000AABB", [](auto& r) {
         QByteArray b;
         r.ReadAnything(b, 6);
     }, kWrongType},
    {"SkipUnknownTag", "0C00", [](auto& r) { r.Skip(); }, kWrongType},
    {"SkipMemoTag", "0900", [](auto& r) { r.Skip(); }, kWrongType},
    {"SkipNothingTag", "00", [](auto& r) { r.Skip(); }, kWrongType},
    {"SkipTooLong", "0A10000000AA", [](auto& r) { r.Skip(); }, kWrongFile},
    {"SkipFixedCutShort", "0B0102", [](auto& r) { r.Skip(); }, kWrongFile},
    {"SkipWithOtherTag", "060141", [](auto& r) { r.SkipWithCheck(DT::impexpInteger); }, kWrongType},
    // Stored date-times that no calendar holds are refused where they are read, never converted.
    {"DateTimeNaN", "04000000000000F87F", [](auto& r) { r.ReadDateTime(); }, kWrongFile},
    {"DateTimeHuge", "049C7500883CE4377E", [](auto& r) { r.ReadDateTime(); }, kWrongFile},
    {"DateTimeHugeNegative", "049C7500883CE437FE", [](auto& r) { r.ReadDateTime(); }, kWrongFile},
    {"DateTimeAfterYear9999", "040000000041924641", [](auto& r) { r.ReadDateTime(); }, kWrongFile},
};

class DamagedExportValueTest : public ImpExpTest, public ::testing::WithParamInterface<DamagedValue>
{
};

// The damage must surface as an ESchemabankError with the expected first line and the path of the
// file, so a user with several files can tell which one is bad.
TEST_P(DamagedExportValueTest, RaisesNamingTheFile)
{
    const DamagedValue& c = GetParam();
    Save(Path(), QByteArray::fromHex(c.hex));
    TImportFileStreamKW r(Path(), FileMode::fmOpenRead);
    const QString msg = MessageOf<ESchemabankError>([&] { c.read(r); });
    EXPECT_EQ(FirstLine(msg), c.firstLine) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("File: ") + Path())) << msg.toStdString();
}

INSTANTIATE_TEST_SUITE_P(All, DamagedExportValueTest, ::testing::ValuesIn(kDamagedValues),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------- the whole file

// Remark "R", one remark line "L", entity T (owner "own") with Integer A and String B, one record
// (A = 5, B null).
void WriteSample(TExportKW& x)
{
    // Remark and remark lines have to be set before ReWrite, which writes the header containing
    // them.
    x.SetRemark(QStringLiteral("R"));
    x.RemarkList() = QStringList{QStringLiteral("L")};
    x.ReWrite();
    x.BeginEntityBlock(QStringLiteral("T"), QStringLiteral("own"),
                       {{DT::impexpInteger, QStringLiteral("A")}, {DT::impexpString, QStringLiteral("B")}});
    x.BeginRecord();
    // Each attribute starts with a null flag. False means that a value follows; true, as for B
    // below, means null, and no value is written after it.
    x.WriteBoolean(false);
    x.WriteInteger(5);
    x.WriteBoolean(true);
    x.EndEntityBlock();
    x.Close();
}

// The sample is 99 bytes long, and its positions are absolute file offsets. The header points to
// the directory (4E is 78), and the directory entry points to the block's start (1A is 26) and its
// first record (3F is 63). Changing the length of any part moves everything behind it, so these
// three numbers and the offsets used by the damaged-file cases must be changed along with it.
const QString kSampleHex = QStringLiteral(
    // header: magic, version 9, directory position 78, remark, 1 line, "L"
    "025058574B"
    "0209000000"
    "024E000000"
    "060152"
    "0201000000"
    "06014C"
    // block at 26: marker, name, owner, descriptors, end of descriptors
    "034845"
    "060154"
    "06036F776E"
    "030200060141"
    "030600060142"
    "03FFFF"
    "0A06000000FFFF00000000"
    // data at 63: one record, end of block
    "030100"
    "0100"
    "0205000000"
    "0101"
    "030200"
    // directory at 78
    "035244"
    "0201000000"
    "060154"
    "021A000000"
    "023F000000");

// WriteSample closes the writer itself, which is why the file can be loaded while x still exists.
TEST_F(ImpExpTest, WriterProducesTheDocumentedLayout)
{
    TExportKW x(Path());
    WriteSample(x);
    EXPECT_EQ(Hex(Load(Path())), kSampleHex);
}

// Reads the fixed bytes instead of a freshly written file, so a mistake made alike in writer and
// reader cannot cancel itself out.
TEST_F(ImpExpTest, ReaderFindsRemarkDirectoryDescriptorsAndRecords)
{
    Save(Path(), QByteArray::fromHex(kSampleHex.toLatin1()));
    TImportKW i(Path());
    i.Reset();
    EXPECT_EQ(i.Remark(), QStringLiteral("R"));
    EXPECT_EQ(i.RemarkList(), QStringList{QStringLiteral("L")});
    // The sample has version 9, whose texts are UTF-8.
    EXPECT_FALSE(i.ReadStringAsAnsi());
    ASSERT_EQ(i.Directory().DirectoryElementsCount(), 1);
    EXPECT_EQ(i.Directory().DirectoryElements(0)->HeaderPos, 26);
    EXPECT_EQ(i.Directory().DirectoryElements(0)->DataPos, 63);
    EXPECT_TRUE(i.IsEntityInImport(QStringLiteral("t")));
    EXPECT_FALSE(i.IsEntityInImport(QStringLiteral("U")));

    for (int pass = 0; pass < 2; ++pass) { // a block can be read more than once
        // The block is stored as T and asked for as t: entity names are matched without regard to
        // ASCII case.
        i.ReadEntityBlockHeader(QStringLiteral("t"));
        ASSERT_EQ(i.EntityAttrItems().Count(), 2);
        EXPECT_EQ(i.EntityAttrItems()[0]->AttributeName, QStringLiteral("A"));
        EXPECT_EQ(i.EntityAttrItems()[0]->AttributeType, quint8(DT::impexpInteger));
        EXPECT_EQ(i.EntityAttrItems()[1]->AttributeName, QStringLiteral("B"));
        EXPECT_EQ(i.EntityAttrItems()[1]->AttributeType, quint8(DT::impexpString));
        ASSERT_TRUE(i.ReadRecordMarker());
        EXPECT_FALSE(i.ReadBoolean());
        EXPECT_EQ(i.ReadInteger(), 5);
        // B is null, so nothing may be read for it; the next thing in the file is already the
        // end-of-block word that makes ReadRecordMarker return false.
        EXPECT_TRUE(i.ReadBoolean());
        EXPECT_FALSE(i.ReadRecordMarker());
    }
    EXPECT_EQ(MessageOf([&] { i.ReadEntityBlockHeader(QStringLiteral("U")); }),
              QStringLiteral("Import-Export Error: Entity U not found"));
    // Once an import entity name is set, a request for another name is answered from that block.
    // U, refused just above, is now reported as present and yields the two descriptors of T.
    i.SetImportEntityName(QStringLiteral("T"));
    EXPECT_TRUE(i.IsEntityInImport(QStringLiteral("U")));
    i.ReadEntityBlockHeader(QStringLiteral("U"));
    EXPECT_EQ(i.EntityAttrItems().Count(), 2);
}

// Version 8 files store text in Windows-1252. A lone byte E4 is not valid UTF-8, so the remark
// comes out as a-umlaut only if the version switches the decoding.
TEST_F(ImpExpTest, OldVersionTextsAreAnsi)
{
    QByteArray bytes = QByteArray::fromHex(kSampleHex.toLatin1());
    bytes[6] = 8;            // version
    bytes[17] = char(0xE4);  // remark "R" becomes the Windows-1252 byte of a-umlaut
    Save(Path(), bytes);
    TImportKW i(Path());
    i.Reset();
    EXPECT_TRUE(i.ReadStringAsAnsi());
    EXPECT_EQ(i.Remark(), QStringLiteral("\u00E4"));
}

// Blocks, the directory and every kind of value over many records.
TEST_F(ImpExpTest, BlocksRoundTripInAnyOrder)
{
    // The order here fixes the order of the writes and reads in the loops below, one null flag and
    // value per entry. The memo column is written with WriteString, like ordinary text.
    const QList<TImpExpAttrDescriptorKW> desc = {
        {DT::impexpString, QStringLiteral("S")},  {DT::impexpBoolean, QStringLiteral("B")},
        {DT::impexpFloat, QStringLiteral("F")},   {DT::impexpInt64, QStringLiteral("I64")},
        {DT::impexpInteger, QStringLiteral("I")}, {DT::impexpDateTime, QStringLiteral("D")},
        {DT::impexpStream, QStringLiteral("BL")}, {DT::impexpMemo, QStringLiteral("M")}};
    constexpr int rows = 3000; // several buffer windows
    {
        TExportKW x(Path());
        x.ReWrite();
        for (const char* ent : {"FIRST", "SECOND"}) {
            x.BeginEntityBlock(QString::fromLatin1(ent), QString(), desc);
            for (int n = 0; n < rows; ++n) {
                x.BeginRecord();
                x.WriteBoolean(false);
                // The umlaut takes two bytes in UTF-8, so byte and character counts differ in
                // every row.
                x.WriteString(QStringLiteral("row %1 \u00E4").arg(n));
                x.WriteBoolean(false);
                x.WriteBoolean(n % 2);
                x.WriteBoolean(false);
                // Quarters and halves are exact in binary, which allows the reading side to
                // compare doubles with plain equality.
                x.WriteFloat(n / 4.0);
                x.WriteBoolean(false);
                // From row 1 on the number needs more than 32 bits: 1 << 33 is 8589934592. A value
                // cut to an integer would be noticed.
                x.WriteInt64(qint64(n) << 33);
                x.WriteBoolean(n % 3 == 0); // null every third row
                if (n % 3)
                    x.WriteInteger(-n);
                x.WriteBoolean(false);
                x.WriteDateTime(45000.5 + n);
                x.WriteBoolean(false);
                TMemoryStream blob;
                blob.WriteBuffer(&n, sizeof n);
                x.WriteStream(blob);
                x.WriteBoolean(false);
                // 300 to 306 bytes, so the long text form is used, and the changing length makes a
                // wrong skip show up in the following row.
                x.WriteString(QString(300 + n % 7, u'm'));
            }
            x.EndEntityBlock();
        }
        x.Close();
    }
    TImportKW i(Path());
    i.Reset();
    // Reads the blocks in the reverse of their file order, which works only if each one is found
    // through the directory and not by reading on.
    for (const char* ent : {"SECOND", "FIRST"}) {
        i.ReadEntityBlockHeader(QString::fromLatin1(ent));
        ASSERT_EQ(i.EntityAttrItems().Count(), desc.size());
        int n = 0;
        for (; i.ReadRecordMarker(); ++n) {
            ASSERT_FALSE(i.ReadBoolean());
            ASSERT_EQ(i.ReadString(), QStringLiteral("row %1 \u00E4").arg(n));
            ASSERT_FALSE(i.ReadBoolean());
            ASSERT_EQ(i.ReadBoolean(), bool(n % 2));
            ASSERT_FALSE(i.ReadBoolean());
            ASSERT_EQ(i.ReadFloat(), n / 4.0);
            ASSERT_FALSE(i.ReadBoolean());
            ASSERT_EQ(i.ReadInt64(), qint64(n) << 33);
            ASSERT_EQ(i.ReadBoolean(), n % 3 == 0);
            if (n % 3) {
                ASSERT_EQ(i.ReadInteger(), -n);
            }
            ASSERT_FALSE(i.ReadBoolean());
            ASSERT_EQ(i.ReadDateTime(), 45000.5 + n);
            ASSERT_FALSE(i.ReadBoolean());
            const auto blob = i.ReadStream();
            ASSERT_EQ(blob->Size(), qint64(sizeof n));
            // The size check above must come first: it guarantees that the four bytes looked at
            // through this pointer are there.
            ASSERT_EQ(*reinterpret_cast<const int*>(blob->Bytes().constData()), n);
            ASSERT_FALSE(i.ReadBoolean());
            // The memo is skipped, not compared. That the skip ended correctly shows when the next
            // record marker is found.
            i.SkipValue();
        }
        EXPECT_EQ(n, rows);
    }
}

// ------------------------------------------------------------------------------------ the writer's rules

int CountRecords(TImportKW& i, const QString& entity)
{
    // Positions the reader at the entity's first record and loads its descriptors. These stay
    // available through EntityAttrItems after the function returns. The reader must already have
    // been opened with Reset.
    i.ReadEntityBlockHeader(entity);
    int n = 0;
    while (i.ReadRecordMarker()) {
        // Walks a record without knowing its types: one null flag per descriptor, and a value to
        // skip only where the flag is false. Skipping after a true flag would swallow the next
        // attribute's flag and put the rest of the block out of step.
        for (int k = 0; k < i.EntityAttrItems().Count(); ++k)
            if (!i.ReadBoolean())
                i.SkipValue();
        ++n;
    }
    return n;
}

// Writes a complete block of non-null integers. EndRecord is not called; the block's regular end
// is enough to make its records count.
void WriteBlock(TExportKW& x, const QString& entity, int records)
{
    x.BeginEntityBlock(entity, QString(), {{DT::impexpInteger, QStringLiteral("N")}});
    for (int n = 0; n < records; ++n) {
        x.BeginRecord();
        x.WriteBoolean(false);
        x.WriteInteger(n);
    }
    x.EndEntityBlock();
}

// A second block for the entity written last is appended to the first, with a and A taken as the
// same name. The 2 and 3 records read back as 5 under one directory entry, and the second entry is
// EMPTY.
TEST_F(ImpExpTest, TheSameEntityAgainContinuesItsBlock)
{
    {
        TExportKW x(Path());
        x.ReWrite();
        WriteBlock(x, QStringLiteral("A"), 2);
        WriteBlock(x, QStringLiteral("a"), 3);
        WriteBlock(x, QStringLiteral("EMPTY"), 0);
        x.Close();
    }
    TImportKW i(Path());
    i.Reset();
    EXPECT_EQ(i.Directory().DirectoryElementsCount(), 2);
    EXPECT_EQ(CountRecords(i, QStringLiteral("A")), 5);
    EXPECT_EQ(CountRecords(i, QStringLiteral("EMPTY")), 0);
    // These are the descriptors of EMPTY, the block read last: a block without records still
    // describes its attributes.
    EXPECT_EQ(i.EntityAttrItems().Count(), 1);
}

// A batch that fails before its end marker (the caller stops writing and closes, or begins another
// block) leaves every complete record readable, the earlier batch of a continued block included.
struct FailedBatch
{
    const char* Name;
    bool Continue;     // the failing batch continues block A (else it is A's first batch)
    int Complete;      // records of the failing batch marked complete
    bool Partial;      // a record begun and cut off when the failure came
    bool ThenBlockB;   // after the failure another block is written before the file is closed
    int ExpectedA;
};
using talvex::test::PrintTo;

// Each case starts a batch for A that never reaches EndEntityBlock, then either destroys the
// writer or begins block B.
class ImpExpFailedBatchTest : public ImpExpTest, public ::testing::WithParamInterface<FailedBatch>
{
};

TEST_P(ImpExpFailedBatchTest, LeavesWhatWasCompleteReadable)
{
    const FailedBatch& c = GetParam();
    {
        TExportKW x(Path());
        x.ReWrite();
        if (c.Continue)
            WriteBlock(x, QStringLiteral("A"), 2);
        // For a continuing case this reopens the block that WriteBlock has just ended with two
        // records, so those two must survive the failure as well.
        x.BeginEntityBlock(QStringLiteral("A"), QString(), {{DT::impexpInteger, QStringLiteral("N")}});
        for (int n = 0; n < c.Complete; ++n) {
            x.BeginRecord();
            x.WriteBoolean(false);
            x.WriteInteger(100 + n);
            // Marks the record as complete. In ContinuationBetweenRecords nothing else follows the
            // third record, yet it has to be counted.
            x.EndRecord();
        }
        if (c.Partial) {
            // Leaves a record marker and a false null flag with no value behind it. If these bytes
            // stayed in the block, a reader would take whatever comes next for the value, so the
            // partial record has to be dropped.
            x.BeginRecord();
            x.WriteBoolean(false); // the value never came
        }
        if (c.ThenBlockB)
            WriteBlock(x, QStringLiteral("B"), 1);
        // The writer goes out of scope unclosed, as it does when the failure unwinds past it.
    }
    TImportKW i(Path());
    i.Reset();
    EXPECT_EQ(CountRecords(i, QStringLiteral("A")), c.ExpectedA);
    if (c.ThenBlockB) {
        EXPECT_EQ(CountRecords(i, QStringLiteral("B")), 1);
    }
}

// The expected count is the two earlier records, if A is being continued, plus the completed ones.
// ContinuationAfterRecords gives 2 + 3 = 5 and ContinuationThenOtherBlock 2 + 1 = 3; the partial
// record is not counted.
INSTANTIATE_TEST_SUITE_P(All, ImpExpFailedBatchTest,
                         ::testing::Values(FailedBatch{"ContinuationBeforeAnyRecord", true, 0, false, false, 2},
                                           FailedBatch{"ContinuationInItsFirstRecord", true, 0, true, false, 2},
                                           FailedBatch{"ContinuationAfterRecords", true, 3, true, false, 5},
                                           FailedBatch{"ContinuationBetweenRecords", true, 3, false, false, 5},
                                           FailedBatch{"ContinuationThenOtherBlock", true, 1, true, true, 3},
                                           FailedBatch{"FirstBatchInARecord", false, 2, true, false, 2},
                                           FailedBatch{"FirstBatchThenOtherBlock", false, 1, true, true, 1}),
                         talvex::test::ByName);

// Only the entity written last can be continued. Once B has followed A, a further batch for A is
// refused, and the error quotes the name as the caller spelled it. The refusal must not harm the
// file: it still closes normally and both blocks are readable.
TEST_F(ImpExpTest, AnEntityClosedByAnotherCannotBeAddedAgain)
{
    TExportKW x(Path());
    x.ReWrite();
    WriteBlock(x, QStringLiteral("A"), 1);
    WriteBlock(x, QStringLiteral("B"), 1);
    EXPECT_EQ(MessageOf([&] { WriteBlock(x, QStringLiteral("a"), 1); }),
              QStringLiteral("Export: Entity a cannot be added twice"));
    x.Close();
    TImportKW i(Path());
    i.Reset();
    EXPECT_EQ(CountRecords(i, QStringLiteral("A")), 1);
    EXPECT_EQ(CountRecords(i, QStringLiteral("B")), 1);
}

TEST_F(ImpExpTest, RemarkOfAtMost100Characters)
{
    TExportKW x(Path());
    EXPECT_EQ(x.Remark(), QStringLiteral("kw_db_export"));
    x.SetRemark(QString(100, u'r'));
    EXPECT_EQ(MessageOf([&] { x.SetRemark(QString(101, u'r')); }),
              QStringLiteral("Import-Export Error: Remark is too big"));
    // The refused remark of 101 characters leaves the previous one in place.
    EXPECT_EQ(x.Remark(), QString(100, u'r'));
}

// The header is written once: remark changes while the file is open cannot overwrite the first block.
TEST_F(ImpExpTest, RemarkChangedWhileWritingLeavesTheFileIntact)
{
    {
        TExportKW x(Path());
        x.ReWrite();
        // The default remark has 12 characters. Writing this one of 100 into the finished header
        // would run 88 bytes further and over the block behind it, so the file keeps the remark it
        // was opened with.
        x.SetRemark(QString(100, u'r'));
        x.RemarkList() << QStringLiteral("added later");
        WriteBlock(x, QStringLiteral("A"), 4);
        x.Close();
    }
    TImportKW i(Path());
    i.Reset();
    EXPECT_EQ(i.Remark(), QStringLiteral("kw_db_export"));
    EXPECT_TRUE(i.RemarkList().isEmpty());
    EXPECT_EQ(CountRecords(i, QStringLiteral("A")), 4);
}

// Going by the first file alone, A would be continued or refused. ReWrite has to forget that
// directory: the second file must list A once, with its own 2 records and not 3.
TEST_F(ImpExpTest, AWriterUsedAgainStartsAnEmptyDirectory)
{
    TExportKW x(Path(QStringLiteral("1.kwx")));
    x.ReWrite();
    WriteBlock(x, QStringLiteral("A"), 1);
    x.Close();
    x.SetFileName(Path(QStringLiteral("2.kwx")));
    x.ReWrite();
    WriteBlock(x, QStringLiteral("A"), 2);
    x.Close();
    TImportKW i(Path(QStringLiteral("2.kwx")));
    i.Reset();
    EXPECT_EQ(i.Directory().DirectoryElementsCount(), 1);
    EXPECT_EQ(CountRecords(i, QStringLiteral("A")), 2);
}

// Writing, reading and directory questions need an open file, and opening twice is refused. Close
// may be repeated freely.
TEST_F(ImpExpTest, OpenAndClosedStatesAreChecked)
{
    const QString notOpen = QStringLiteral("Import-Export Error: Import/Export-File not open");
    const QString open = QStringLiteral("Import-Export Error: Import/Export-File already open");
    TExportKW x(Path());
    EXPECT_EQ(MessageOf([&] { x.WriteInteger(1); }), notOpen);
    EXPECT_EQ(MessageOf([&] { WriteBlock(x, QStringLiteral("A"), 0); }), notOpen);
    x.Close(); // never opened: nothing to do
    x.ReWrite();
    // The refused second ReWrite leaves the file open, so the Close below still completes it.
    EXPECT_EQ(MessageOf([&] { x.ReWrite(); }), open);
    x.Close();
    x.Close();

    TImportKW i(Path());
    EXPECT_EQ(MessageOf([&] { i.ReadInteger(); }), notOpen);
    EXPECT_EQ(MessageOf([&] { i.IsEntityInImport(QStringLiteral("A")); }), notOpen);
    // The file was closed without any block; an empty directory is valid and opens normally.
    i.Reset();
    EXPECT_EQ(MessageOf([&] { i.Reset(); }), open);
    i.Close();
    EXPECT_EQ(MessageOf([&] { i.ReadInteger(); }), notOpen);
}

// A full disk used to pass unnoticed: the last buffer was written when the stream was freed.
TEST_F(ImpExpTest, AFailedWriteRaisesAtClose)
{
    // On Linux this device accepts being opened but fails each write with a "no space left" error.
    // Systems without it skip the test.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    TExportKW x(QStringLiteral("/dev/full"));
    x.ReWrite();
    // These few bytes fit in the writer's buffer, so the error is expected only when Close writes
    // them out.
    WriteBlock(x, QStringLiteral("A"), 3);
    // MessageOf returns this marker when nothing was thrown. Only the presence of an error is
    // checked, since its text comes from the system.
    EXPECT_NE(MessageOf([&] { x.Close(); }), QStringLiteral("<no exception>"));
    // Even after the failed write the writer must not count as open.
    EXPECT_FALSE(x.IsFileOpen());
}

struct LogLine
{
    QString text;
    bool toHistory;
    bool sub;
    // Compares member by member, which is what lets the recorded list be compared with the
    // expected one in a single step.
    bool operator==(const LogLine&) const = default;
};

class RecordingLog : public IImpExpProcessLogKW
{
public:
    QList<LogLine> lines;
    void SetMainAreaText(const QString& AText, bool AToHistory) override { lines.append({AText, AToHistory, false}); }
    // This call has no history flag, so a fixed true is stored and the sub flag tells the line
    // apart from those of the main area.
    void SetSubAreaText(const QString& AText) override { lines.append({AText, true, true}); }
};

TEST_F(ImpExpTest, ProgressTextsKeepEntityAnnouncementsOutOfTheHistory)
{
    // Declared before the writer and the reader, so it outlives both while they hold its address.
    RecordingLog log;
    {
        TExportKW x(Path());
        x.SetProcessLog(&log);
        x.ReWrite();
        WriteBlock(x, QStringLiteral("A"), 1);
        // Continues block A, so it must not announce the entity again: the expected list has
        // "export A" once, with the history flag false.
        WriteBlock(x, QStringLiteral("A"), 1);
        x.Close();
    }
    TImportKW i(Path());
    i.SetProcessLog(&log);
    i.Reset();
    i.Close();
    const QList<LogLine> expected = {{QStringLiteral("open export file"), true, false},
                                     {QStringLiteral("export A"), false, false},
                                     {QStringLiteral("close export file"), true, false},
                                     {QStringLiteral("export done"), true, false},
                                     {QStringLiteral("open import file"), true, false},
                                     {QStringLiteral("close import file"), true, false},
                                     {QStringLiteral("import done"), true, false}};
    EXPECT_EQ(log.lines, expected);
}

// The events work on an exporter that has no file. Without handlers, an entity is written and an
// exception asks for an abort; with a handler, its answer decides.
TEST_F(ImpExpTest, EventsAnswerWithoutAndWithHandlers)
{
    TExportKW x;
    bool write = true;
    x.DoBeforeEntityWrite(nullptr, write);
    EXPECT_TRUE(write);
    EXPECT_TRUE(x.DoEntityException(nullptr, Exception(QStringLiteral("e"))));

    QStringList seen;
    x.SetBeforeStreamWrite([&](TEntityObjKW*, bool& w) { w = false; });
    x.SetAfterStreamWrite([&](TEntityObjKW*) { seen << QStringLiteral("after"); });
    x.SetOnException([&](TEntityObjKW*, const std::exception& e, bool& abort) {
        seen << QString::fromUtf8(e.what());
        // The abort flag starts as false for a handler, so a handler that leaves it alone lets the
        // work continue, whereas having no handler means abort.
        EXPECT_FALSE(abort);
    });
    x.DoBeforeEntityWrite(nullptr, write);
    EXPECT_FALSE(write);
    x.DoAfterEntityWrite(nullptr);
    EXPECT_FALSE(x.DoEntityException(nullptr, Exception(QStringLiteral("e"))));
    x.SetOnException([](TEntityObjKW*, const std::exception&, bool& abort) { abort = true; });
    EXPECT_TRUE(x.DoEntityException(nullptr, Exception(QStringLiteral("e"))));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("after"), QStringLiteral("e")}));
}

// -------------------------------------------------------------------------------------------- directory

TEST(ImpExpDirectoryTest, NamesCompareWithAsciiCaseFolded)
{
    TImpExpDirectoryKW d;
    for (const char* n : {"dd_table", "DD_\u00C4"}) {
        auto el = std::make_unique<TImpExpDirectoryElementKW>();
        el->EntityName = QString::fromUtf8(n);
        d.AddDirectoryElement(std::move(el));
    }
    EXPECT_NE(d.GetDirectoryElementByName(QStringLiteral("DD_TABLE")), nullptr);
    // The stored name ends in a capital A-umlaut. DD_ matches dd_, but the umlauts are not folded,
    // so the small one makes this a new name; the next line, with the capital umlaut, finds it.
    EXPECT_TRUE(d.IsNewDirectoryElement(QStringLiteral("dd_\u00E4"))); // only a-z fold
    EXPECT_TRUE(d.IsLastDirectoryElement(QStringLiteral("dd_\u00C4")));
    EXPECT_FALSE(d.IsLastDirectoryElement(QStringLiteral("DD_TABLE")));

    auto dup = std::make_unique<TImpExpDirectoryElementKW>();
    dup->EntityName = QStringLiteral("DD_Table");
    // Differs from the first entry only in ASCII case and is therefore a duplicate.
    EXPECT_EQ(MessageOf([&] { d.AddDirectoryElement(std::move(dup)); }),
              QStringLiteral("Import-Export Error: EntityObj is already exported"));

    // Hands the element back to the caller as owner, so it stays valid after the directory has let
    // go of it and is even cleared.
    auto taken = d.RemoveDirectoryElement(d.DirectoryElements(0));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->EntityName, QStringLiteral("dd_table"));
    EXPECT_EQ(d.DirectoryElementsCount(), 1);
    d.ClearAllDirectoryElements();
    EXPECT_EQ(d.DirectoryElementsCount(), 0);
    // An empty directory has no last element, and the question must answer false instead of
    // reaching into the list.
    EXPECT_FALSE(d.IsLastDirectoryElement(QStringLiteral("dd_table")));
}

// ----------------------------------------------------------------------------------- type codes by domain

TEST(ImpExpDataTypeTest, TypeCodeFollowsTheDomain)
{
    using T = TDomainKW_Type;
    using S = TDomainKW_SubType;
    // The codes are the numbers stored in a block's attribute descriptors, so changing one would
    // change the meaning of existing files. Date, time and date-time share code 4, and integers
    // split by size: the 64-bit one has 11, the 16-bit one 2. Binary, ADT and unknown domains have
    // no code and raise an error.
    const struct
    {
        T type;
        S sub;
        int code; // -1: no code
    } cases[] = {
        {T::DomainKW_Type_String, S::DomainKW_SubType_Varchar, 6},
        {T::DomainKW_Type_Bit, S::DomainKW_SubType_Bit, 1},
        {T::DomainKW_Type_Float, S::DomainKW_SubType_Decimal, 5},
        {T::DomainKW_Type_Integer, S::DomainKW_SubType_Integer64, 11},
        {T::DomainKW_Type_Integer, S::DomainKW_SubType_Integer16, 2},
        {T::DomainKW_Type_Date, S::DomainKW_SubType_Date, 4},
        {T::DomainKW_Type_Time, S::DomainKW_SubType_Time, 4},
        {T::DomainKW_Type_DateTime, S::DomainKW_SubType_TimeStamp, 4},
        {T::DomainKW_Type_Blob, S::DomainKW_SubType_LongBinary, 8},
        {T::DomainKW_Type_Memo, S::DomainKW_SubType_LongVarchar, 9},
        {T::DomainKW_Type_Binary, S::DomainKW_SubType_Binary, -1},
        {T::DomainKW_Type_ADT, S::DomainKW_SubType_ADT, -1},
        {T::DomainKW_Type_Unknown, S::DomainKW_SubType_Unknown, -1},
    };
    for (const auto& c : cases) {
        // Adds the domain type's number to any failure message, since all rows run in a single
        // test.
        SCOPED_TRACE(int(c.type));
        if (c.code < 0)
            EXPECT_EQ(MessageOf([&] { ImpExpDataTypeOfDomain(c.type, c.sub); }), kWrongType);
        else
            EXPECT_EQ(int(ImpExpDataTypeOfDomain(c.type, c.sub)), c.code);
    }
}

// This overload takes names and type codes from the model instead of a descriptor list. The links
// decide which attributes are described and in what order: two texts with code 6 and an integer
// with code 2.
TEST_F(ImpExpTest, BlockOfAMetaEntityDescribesItsAttributeLinks)
{
    const auto model = BuildGenModel();
    const TEntityKW* field = model->GetEntityByName(QStringLiteral("DD_FIELD"));
    ASSERT_NE(field, nullptr);
    QList<const TAttributeLinkKW*> links;
    for (const TAttributeLinkKW* l : field->AttributeLinksEnum())
        links.append(l);
    {
        TExportKW x(Path());
        x.ReWrite();
        x.BeginEntityBlock(*field, links);
        x.EndEntityBlock();
        x.Close();
    }
    TImportKW i(Path());
    i.Reset();
    i.ReadEntityBlockHeader(QStringLiteral("DD_FIELD"));
    QStringList got;
    for (const TImpExpEntityAttrItemKW* item : i.EntityAttrItems())
        got << QStringLiteral("%1:%2").arg(item->AttributeName).arg(item->AttributeType);
    EXPECT_EQ(got, (QStringList{QStringLiteral("TABLENAME:6"), QStringLiteral("FIELDNAME:6"), QStringLiteral("POS:2")}));
    // The block was ended without a record, so the first marker is already the end.
    EXPECT_FALSE(i.ReadRecordMarker());
}

// ------------------------------------------------------------------------------------- damaged files

struct DamagedFile
{
    const char* name;
    // Receives the whole sample file and changes it in place. Apart from Empty, ForeignFile and
    // DirectoryCutShort, the cases keep its length, so the other offsets stay valid.
    std::function<void(QByteArray&)> damage;
    QString firstLine;
    // Tells damage that Reset itself must refuse from damage that shows only when the block is
    // read.
    bool atReset; // else while reading block T
};

void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

// Offsets in the sample: version payload 6, directory position payload 11, remark line count payload 19,
// block 26 (data 63, Integer A 68), directory 78 (count payload 82, position payloads 90 and 95).
void Patch32(QByteArray& b, int at, qint32 v) { b.replace(at, 4, Le32(v)); }

// Versions 8 and 9 are accepted, so 7 and 10 are the nearest refused ones. With a huge count of
// remark lines, "L" is read and the next line meets the block's word tag 03 where text is
// expected, hence the wrong type error. A block position of 100 lies past the directory at 78, and
// a data position of 40 lies inside the descriptors, which run up to 62.
const DamagedFile kDamagedFiles[] = {
    {"Empty", [](auto& b) { b.clear(); }, kWrongFile, true},
    {"ForeignFile", [](auto& b) { b = QByteArray("PK\x03\x04 not an export file"); }, kWrongFile, true},
    {"WrongMagic", [](auto& b) { b[1] = 'Q'; }, kWrongFile, true},
    {"NeverClosed", [](auto& b) { Patch32(b, 11, 0); }, kWrongFile, true},
    {"TooOld", [](auto& b) { Patch32(b, 6, 7); },
     QStringLiteral("Import-Export Error: stream file version too old - minimum version required 8 found 7"), true},
    {"TooNew", [](auto& b) { Patch32(b, 6, 10); },
     QStringLiteral("Import-Export Error: stream file version newer than expected - max version allowed 9 found 10"),
     true},
    {"DirectoryBeyondEnd", [](auto& b) { Patch32(b, 11, 5000); }, kWrongFile, true},
    {"DirectoryNegative", [](auto& b) { Patch32(b, 11, -78); }, kWrongFile, true},
    {"DirectoryInHeader", [](auto& b) { Patch32(b, 11, 10); }, kWrongFile, true},
    {"DirectoryCutShort", [](auto& b) { b.chop(3); }, kWrongFile, true},
    {"DirectoryCountNegative", [](auto& b) { Patch32(b, 82, -1); }, kWrongFile, true},
    {"DirectoryCountHuge", [](auto& b) { Patch32(b, 82, 0x7FFFFFFF); }, kWrongFile, true},
    {"RemarkLinesHuge", [](auto& b) { Patch32(b, 19, 0x7FFFFFFF); }, kWrongType, true},
    {"RemarkLinesNegative", [](auto& b) { Patch32(b, 19, -2); }, kWrongFile, true},
    {"BlockBeyondDirectory", [](auto& b) { Patch32(b, 90, 100); }, kWrongFile, true},
    {"BlockMarker", [](auto& b) { b[27] = 0x49; }, kWrongFile, false},
    {"BlockOfOtherName", [](auto& b) { b[31] = 'U'; }, kWrongFile, false},
    {"DescriptorsEndBytes", [](auto& b) { b[62] = 1; }, kWrongFile, false},
    {"DescriptorsEndCount", [](auto& b) { b[53] = 5; }, kWrongType, false},
    {"DescriptorsRunIntoData", [](auto& b) { Patch32(b, 95, 40); }, kWrongFile, false},
    {"RecordMarker", [](auto& b) { b[64] = 3; }, kWrongFile, false},
    {"ValueLengthHuge", [](auto& b) {
         // Turns Integer A into a stream value whose length, 2147483647, lies far beyond the end
         // of the file. CountRecords goes by the tag in the file when it skips, so the length
         // check has to catch it.
         b[68] = char(DT::impexpStream);
         Patch32(b, 69, 0x7FFFFFFF);
     }, kWrongFile, false},
};

class DamagedExportFileTest : public ImpExpTest, public ::testing::WithParamInterface<DamagedFile>
{
};

TEST_P(DamagedExportFileTest, RaisesAClearErrorNamingTheFile)
{
    const DamagedFile& c = GetParam();
    QByteArray bytes = QByteArray::fromHex(kSampleHex.toLatin1());
    c.damage(bytes);
    Save(Path(), bytes);
    TImportKW i(Path());
    const QString msg = MessageOf<ESchemabankError>([&] {
        i.Reset();
        // The ASSERT leaves only the lambda. MessageOf then reports that nothing was thrown, and
        // the comparison below fails as well.
        ASSERT_FALSE(c.atReset) << "Reset accepted the file";
        CountRecords(i, QStringLiteral("T"));
    });
    EXPECT_EQ(FirstLine(msg), c.firstLine) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("File: ") + Path())) << msg.toStdString();
    i.Close(); // the reader stays usable after the error
}

INSTANTIATE_TEST_SUITE_P(All, DamagedExportFileTest, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImpExpTest, AMissingFileRaisesNamingIt)
{
    TImportKW i(Path(QStringLiteral("missing.kwx")));
    // Only the file name is looked for, as the rest of the message may depend on the system.
    EXPECT_TRUE(MessageOf([&] { i.Reset(); }).contains(QStringLiteral("missing.kwx")));
}

} // namespace

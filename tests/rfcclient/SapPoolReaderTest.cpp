// The pool decoder: description strings both ways, the sample source's pool rows decoded into typed
// values, every field kind and record layout, and damaged rows refused with a clear message.
#include "SapPoolReader.h"
#include "SapPoolRows.h"

#include "Exception.h"
#include "TestSupport.h"
#include "dac/DacConnection.h"
#include "dac/DacSQLiteCursor.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <map>

// Texts print as text in failure reports (QString lives in the global namespace, so ADL finds this).
inline void PrintTo(const QString& AText, std::ostream* os)
{
    *os << '"' << AText.toStdString() << '"';
}

using E = TSapPoolReaderError;
using talvex::sappool::Chars;
using talvex::sappool::Units;
using S = TSAPServerTypeForPoolReader;

namespace {

// This marker keeps a null field apart from an empty or blank text, which would look the same if
// the texts were compared without the null flag.
const QString kNull = QStringLiteral("<null>");

// Every field of the reader as its US text, "<null>" for a null field.
QStringList Values(TSapPoolReader& AReader)
{
    // Reading goes through the getter for US text, so the expected tables hold a decimal point
    // whatever the default locale is. It also works after a failed InitRecord, which lets the
    // record cases check what a damaged row leaves in the fields.
    QStringList values;
    for (int i = 0; i < AReader.PoolFieldsCount(); ++i) {
        QString v;
        bool isNull = false;
        // EXPECT rather than ASSERT: an unexpected error code is reported and the loop still
        // collects the remaining fields, so the list keeps one entry per field.
        EXPECT_EQ(AReader.GetPoolFieldAs_US_String(i, v, isNull), E::sappreaderror_none);
        values << (isNull ? kNull : v);
    }
    return values;
}

TEST(SapPoolReaderTest, WritesDescriptionsOfDictionaryTypes)
{
    // The header is "01", then T or F for PC byte order, then one digit for the database server: 0
    // Oracle, 1 MSSQL, 2 Informix, 3 unknown, as the cases of this file show.
    EXPECT_EQ(PoolFieldDescsHeader(true, S::SAPServerForPoolReaderMSSQL), "01T1");
    EXPECT_EQ(PoolFieldDescsHeader(false, S::SAPServerForPoolReaderUnknown), "01F3");
    // One dictionary type with its length and decimals, and the field description it must give: a
    // type letter, the length, and "#" with the decimals where the case has some.
    struct Case
    {
        const char* type;
        int len, dec;
        const char* desc;
    };
    // DEC 7 with 2 decimals gives "G7#2", while CHAR 10 without decimals gives plain "B10". Type
    // names are case-sensitive, so "char" is as unknown as "STRG", and both come back as an empty
    // text instead of an exception.
    const Case cases[] = {{"ACCP", 6, 0, "A6"},   {"CHAR", 10, 0, "B10"},   {"DEC", 7, 2, "G7#2"},
                          {"INT4", 10, 0, "K10"}, {"QUAN", 13, 3, "Q13#3"}, {"VARC", 5, 0, "U5"},
                          {"char", 3, 0, ""},     {"STRG", 0, 0, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(PoolFieldDescOfDDICType(c.type, c.len, c.dec), c.desc) << c.type;
    }
    // The full description is the header followed by the field descriptions in list order without
    // separators: "01F0" + "B3" + "G7#2". A type letter ends the number before it.
    EXPECT_EQ(PoolTable_VarDataFieldDescs(false, S::SAPServerForPoolReaderOracle, {{"CHAR", 3, 0}, {"DEC", 7, 2}}),
              "01F0B3G7#2");
    // For a whole table an unknown type raises, unlike the single-type function above that returns
    // an empty text. Dropping the field silently would shift the fields behind it when a record is
    // decoded.
    EXPECT_EQ(talvex::test::MessageOf([] {
                  PoolTable_VarDataFieldDescs(true, S::SAPServerForPoolReaderOracle, {{"CHAR", 3, 0}, {"SSTR", 9, 0}});
              }),
              "Internal Error in PoolTable_DataTypeCharacterOfField: SAPDataType unknown SSTR");
}

TEST(SapPoolReaderTest, ParsesDescriptions)
{
    // A description and the state it must leave behind: the error code, the number of fields
    // created up to that point, the byte order, the server type and the collected message.
    struct Case
    {
        const char* desc;
        E err;
        int fields;
        bool pcOrder;
        S server;
        const char* msg;
    };
    // A server digit outside the known ones, such as 9, counts as unknown, and a byte order letter
    // other than T, such as x, counts as not PC-like. In "01F0B3N5" the field B3 is created before
    // N is refused, so one field remains. A missing length ("B#2"), missing decimals ("G7#"), a
    // missing server digit ("01F") and a length too large for an int (99999999999) are wrong
    // descriptions that leave no field.
    const Case cases[] = {
        {"01T1", E::sappreaderror_none, 0, true, S::SAPServerForPoolReaderMSSQL, ""},
        {"01F3B10", E::sappreaderror_none, 1, false, S::SAPServerForPoolReaderUnknown, ""},
        {"01F9B10", E::sappreaderror_none, 1, false, S::SAPServerForPoolReaderUnknown, ""},
        {"01F0B3F8G7#2", E::sappreaderror_none, 3, false, S::SAPServerForPoolReaderOracle, ""},
        {"01x2C3D5E9#2H16I3J5K10L1O6Q13#3R4S6T3", E::sappreaderror_none, 13, false, S::SAPServerForPoolReaderInformix,
         ""},
        {"01F0B3N5", E::sappreaderror_FieldTypeNotSupported, 1, false, S::SAPServerForPoolReaderOracle,
         "AddPoolField: PoolFieldClass for SapPoolFieldDataType N not supported"},
        {"01F0X5", E::sappreaderror_FieldTypeNotSupported, 0, false, S::SAPServerForPoolReaderOracle,
         "AddPoolField: PoolFieldClass for SapPoolFieldDataType Z not supported"},
        {"01F0P5", E::sappreaderror_FieldTypeNotSupported, 0, false, S::SAPServerForPoolReaderOracle,
         "AddPoolField: PoolFieldClass for SapPoolFieldDataType P not supported"},
        {"01F0B#2", E::sappreaderror_WrongFieldDescs, 0, false, S::SAPServerForPoolReaderOracle,
         "InitPoolFields: Wrong Fielddesc: 01F0B#2"},
        {"01F0G7#", E::sappreaderror_WrongFieldDescs, 0, false, S::SAPServerForPoolReaderOracle,
         "InitPoolFields: Wrong Fielddesc: 01F0G7#"},
        {"01F", E::sappreaderror_WrongFieldDescs, 0, false, S::SAPServerForPoolReaderOracle,
         "InitPoolFields: Wrong Fielddesc: 01F"},
        {"01F0B99999999999", E::sappreaderror_WrongFieldDescs, 0, false, S::SAPServerForPoolReaderOracle,
         "InitPoolFields: Wrong Fielddesc: 01F0B99999999999"},
    };
    for (const Case& c : cases) {
        TSapPoolReader reader;
        // The reader starts with two fields from another description. If InitPoolFields kept old
        // fields, the counts below would be two too high, also in the cases that fail.
        ASSERT_EQ(reader.InitPoolFields(QStringLiteral("01T1B5B5")), E::sappreaderror_none);
        EXPECT_EQ(reader.InitPoolFields(c.desc), c.err) << c.desc;
        EXPECT_EQ(reader.PoolFieldsCount(), c.fields) << c.desc;
        EXPECT_EQ(reader.LastErrorDesc(), c.msg) << c.desc;
        // "01F" ends before the server digit, so the values for byte order and server are compared
        // only where the four header characters are present.
        if (QByteArray(c.desc).size() >= 4) {
            EXPECT_EQ(reader.HasPCByteOrder(), c.pcOrder) << c.desc;
            EXPECT_EQ(reader.SAPServerTypeForPoolReader(), c.server) << c.desc;
        }
    }
    // Field numbers start at 0: in this description 2 is the DEC field of length 7 with 2
    // decimals, and 3 is K10.
    TSapPoolReader reader;
    reader.InitPoolFields(QStringLiteral("01F0B3F8G7#2K10"));
    EXPECT_EQ(reader.PoolField(2)->Len(), 7);
    EXPECT_EQ(reader.PoolField(2)->Dec(), 2);
    // The type letter selects the field class, so G must have created a decimal field object and
    // not just stored its length and decimals.
    EXPECT_NE(dynamic_cast<TSapPoolReaderPoolDecField*>(reader.PoolField(2)), nullptr);
    EXPECT_EQ(reader.IndexOfPoolField(reader.PoolField(3)), 3);
    // The lookup goes by identity, not by content. The field B3 of the other reader is described
    // exactly like field 0 of the first one and still gives -1.
    TSapPoolReader other;
    other.InitPoolFields(QStringLiteral("01F0B3"));
    EXPECT_EQ(reader.IndexOfPoolField(other.PoolField(0)), -1);
}

// The pool KAPOL of the sample source: every row of A004 and A005 decodes into its DATAB and KNUMH.
TEST(SapPoolReaderTest, DecodesThePoolRowsOfTheSampleSource)
{
    DacConnection source;
    source.Open(DacConnectionDef::FromConnectionString(
        QStringLiteral("PoolSource"), QStringLiteral("Provider=SQLite;Data Source=" TALVEX_SAP_SAMPLE_DB)));
    // The column order matters because the loop reads by index: 1 is the key, 2 the data length
    // and 3 the record bytes.
    DacSQLiteCursor rowsOf(source,
                           QStringLiteral("SELECT TABNAME, VARKEY, DATALN, VARDATA FROM KAPOL WHERE TABNAME=?"));
    // The expected rows are keyed by table name and VARKEY together, as A004 has two rows and the
    // order in which the query returns them is not fixed.
    const std::map<std::pair<QString, QString>, QStringList> expected = {
        {{"A004", "100V PR0010001000000000000000010099991231"}, {"20240101", "0000012345"}},
        {{"A004", "100V PR0010001000000000000000020020241231"}, {"20240301", "0000012346"}},
        {{"A005", "100V K005100010000000100000000000000000010099991231"}, {"20240115", "0000012400"}},
    };
    int rows = 0;
    for (const char* table : {"A004", "A005"}) {
        // The description as the model export builds it from the two non-key fields.
        TSapPoolReader reader;
        // Both tables have the same two non-key fields, a date of 8 and a text of 10 characters,
        // so one description serves for A004 and A005.
        ASSERT_EQ(reader.InitPoolFields(PoolTable_VarDataFieldDescs(true, S::SAPServerForPoolReaderUnknown,
                                                                    {{"DATS", 8, 0}, {"CHAR", 10, 0}})),
                  E::sappreaderror_none);
        // SQLite accepts new bound values only on a statement that has been reset, and the
        // previous table has stepped it to its end. Binding first would leave the old table name
        // in place.
        rowsOf.Reset();
        // Parameters are numbered from 1, whereas the result columns below are numbered from 0.
        rowsOf.BindText(1, QLatin1String(table));
        while (rowsOf.Next()) {
            const auto key = std::make_pair(rowsOf.Str(0), rowsOf.Str(1));
            // The view does not own the bytes, so the row is decoded and compared before the next
            // call of Next.
            const QByteArrayView blob = rowsOf.Blob(3);
            ASSERT_EQ(reader.InitRecord(blob.data(), blob.size(), static_cast<int>(rowsOf.Int64(2)), false),
                      E::sappreaderror_none)
                << reader.LastErrorDesc().toStdString();
            // ASSERT is needed here, since at() in the next line would throw for a row that is not
            // in the table.
            ASSERT_TRUE(expected.count(key)) << key.second.toStdString();
            EXPECT_EQ(Values(reader), expected.at(key)) << key.second.toStdString();
            ++rows;
        }
    }
    // Without this count the test would pass even if the query found nothing, because the checks
    // above run only inside the loop.
    EXPECT_EQ(rows, 3);
}

// One record with its description, and the outcome to expect from decoding it: return code,
// message and the state of the fields, including after an error.
struct RecordCase
{
    const char* name;
    const char* desc;
    // A default-constructed array stands for a missing buffer; the test turns it into a null
    // pointer.
    QByteArray data;
    // The record length in 16-bit units, not bytes: "abc" takes 6 bytes and has the length 3. A
    // negative number marks a compressed record, and a length header is not counted.
    int dataLn;
    // Tells InitRecord that the data comes from a long binary column. With server digit 0 the
    // record then begins with a two-unit length header; with digit 1 the same bytes are decoded as
    // field data.
    bool longBinary;
    E err;
    QStringList values; // every field afterwards, as US text ("<null>" for null)
    const char* msg;    // the message, or "" for none
};

// A compressed record: DATALN is the unit count less 32768; its first unit is not a field.
int Compressed(const QByteArray& AData)
{
    // The division turns bytes into units: a compressed record of 12 bytes has 6 units and gets 6
    // - 32768 = -32762. Even a length of -40000 does not count as compressed but is refused, as
    // the case "datalen below range" shows.
    return int(AData.size() / 2) - 32768;
}

// Plain records are read by position. A text field cut short by the end of the record is padded
// with blanks ("abc" in B5 gives "abc  "), and a field that would begin exactly at the end is null
// without an error. A date, float or integer that begins inside the record but runs past its end
// is a buffer length error instead, and a decimal reports that its end was not found.
TEST(SapPoolReaderTest, DecodesRecords)
{
    // The default locale belongs to the whole process, so it is set here instead of relying on
    // what a test before this one left.
    QLocale::setDefault(QLocale::c());
    // After the leading unit, the pair 0, 1 skips one field. Then 2 gives the length of the next
    // field and "hi" fills it. With three text fields the result is null, "hi", null, the last one
    // because the record has ended.
    const QByteArray skip1 = Units({0x7F, 0, 1}) + Units({2}) + Chars("hi");
    // A skip count of 0 would not move on to another field, so it is refused.
    const QByteArray skip0 = Units({0x7F, 0, 0}) + Chars("hi");
    // The count 3 points beyond the two fields of its case. It must fail and leave both fields
    // null instead of running off the field list.
    const QByteArray skipPast = Units({0x7F, 0, 3}) + Chars("hi");
    // The header holds the record length as two units, low one first in PC order: 2, 0 means two
    // units of data. The length passed to InitRecord must agree, so a header of 5 with a length of
    // 2 is a mismatch.
    const QByteArray hdrPC = Units({2, 0}) + Chars("hi");
    // The same length with the high unit first, as expected for a description with F. The
    // characters behind it keep their byte order.
    const QByteArray hdrOther = Units({0, 2}) + Chars("hi");
    // One field is skipped, then a length of 2 covers the units 1 and 0x1170, high one first: 1 *
    // 65536 + 4464 = 70000. The second integer has the length 1 and the value 7, so a compressed
    // INT4 takes one or two units, and a length unit of 7 is refused.
    const QByteArray compInt = Units({0x7F, 0, 1, 2, 1, 0x1170, 1, 7});
    // Decimals are packed, one byte per unit: 0x01 0x23 0x4C has the digits 01234 and the sign C,
    // which with 2 decimals is 12.34; D makes it negative. A plain INT4 takes four units with its
    // value in the last two, and a float eight units with its value in the last four, where 0x3FF8
    // followed by zeros is 1.5. M takes its length from the integer field before it, while U
    // behind a text field fails. A letter in a date is reported, yet the text stays readable.
    const RecordCase cases[] = {
        {"no data", "01T3B3", Chars("abc"), 0, false, E::sappreaderror_none, {kNull}, ""},
        {"no buffer", "01T3B3", QByteArray(), 3, false, E::sappreaderror_none, {kNull}, ""},
        {"short char", "01T3B5", Chars("abc"), 3, false, E::sappreaderror_none, {"abc  "}, ""},
        {"record ends", "01T3B3B2", Chars("abc"), 3, false, E::sappreaderror_none, {"abc", kNull}, ""},
        {"zero chars", "01T3B3", Units({0, 0, 0}), 3, false, E::sappreaderror_none, {kNull}, ""},
        {"control char", "01T3B4", Units({'a', 7, 'c', 13}), 4, false, E::sappreaderror_none, {"a#c\r"}, ""},
        {"unicode",
         "01T3L1B2",
         Units({'E', 0x00FC, 0x20AC}),
         3,
         false,
         E::sappreaderror_none,
         {"E", QString::fromUtf8("ü€")},
         ""},
        {"numc", "01T3O6", Chars("000120"), 6, false, E::sappreaderror_none, {"   120"}, ""},
        {"numc letter",
         "01T3O3",
         Chars("1A2"),
         3,
         false,
         E::sappreaderror_CheckFieldValue,
         {"1A2"},
         "CheckValue: string contains chr(65)"},
        {"dats", "01T3F8S6", Chars("20241231235959"), 14, false, E::sappreaderror_none, {"20241231", "235959"}, ""},
        {"dats blank", "01T3F8", Chars("        "), 8, false, E::sappreaderror_none, {kNull}, ""},
        {"dats letter",
         "01T3F8",
         Chars("2024X231"),
         8,
         false,
         E::sappreaderror_CheckFieldValue,
         {"2024X231"},
         "CheckValue: DateField contains 2024X231"},
        {"tims letter",
         "01T3S6",
         Chars("12:00 "),
         6,
         false,
         E::sappreaderror_CheckFieldValue,
         {"12:00 "},
         "CheckValue: TimeField contains 12:00 "},
        {"dec", "01T3G3#2", Units({0x01, 0x23, 0x4C}), 3, false, E::sappreaderror_none, {"12.34"}, ""},
        {"dec negative", "01T3G3#2", Units({0x01, 0x23, 0x4D}), 3, false, E::sappreaderror_none, {"-12.34"}, ""},
        {"dec fraction", "01T3E2#2", Units({0x05, 0x0C}), 2, false, E::sappreaderror_none, {".50"}, ""},
        {"dec zero", "01T3Q2", Units({0x00, 0x0C}), 2, false, E::sappreaderror_none, {"0"}, ""},
        {"dec blanks", "01T3G3#2", Chars("   "), 3, false, E::sappreaderror_none, {kNull}, ""},
        {"dec bad sign",
         "01T3G3#2",
         Units({0x01, 0x23, 0x45}),
         3,
         false,
         E::sappreaderror_BCDFieldNoEndFound,
         {kNull},
         "SapPoolReaderPoolBCDField.ReadValue: End of Field not found"},
        {"dec bad digit",
         "01T3G3#2",
         Units({0x01, 0x2A, 0x4C}),
         3,
         false,
         E::sappreaderror_BCDFieldConversionError,
         {kNull},
         "SapPoolReaderPoolBCDField.ReadValue: Field Conversion error"},
        {"dec high byte",
         "01T3G2",
         Units({0x0101, 0x1C}),
         2,
         false,
         E::sappreaderror_BCDFieldConversionError,
         {kNull},
         "SapPoolReaderPoolBCDField.ReadValue: Field Conversion error"},
        {"dec too large",
         "01T3G9",
         Units({0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9C}),
         9,
         false,
         E::sappreaderror_CheckFieldValue,
         {"100000000000000000"},
         "CheckValue: DoubleField contains 1e+17"},
        {"dec past end",
         "01T3G3#2",
         Units({0x01, 0x23}),
         2,
         false,
         E::sappreaderror_BCDFieldNoEndFound,
         {kNull},
         "SapPoolReaderPoolBCDField.ReadValue: End of Field not found"},
        {"integers",
         "01T3I1J2K4",
         Units({0x1FF, 9, -2, 7, 7, 1, 0x1170}),
         7,
         false,
         E::sappreaderror_none,
         {"255", "-2", "70000"},
         ""},
        {"int4 range",
         "01T3K4",
         Units({0, 0, 0x7FFF, 0xFFFF}),
         4,
         false,
         E::sappreaderror_CheckFieldValue,
         {"2147483647"},
         "CheckValue: Integer4Field contains 2147483647"},
        {"fltp",
         "01T3H8",
         Units({9, 9, 9, 9, 0x3FF8, 0, 0, 0}),
         8,
         false,
         E::sappreaderror_none,
         {"1.50000000E+00"},
         ""},
        {"fltp nan",
         "01T3H8",
         Units({0, 0, 0, 0, 0x7FF8, 0, 0, 0}),
         8,
         false,
         E::sappreaderror_CheckFieldValue,
         {"NAN"},
         "CheckValue: Float8 contains nan"},
        {"raw", "01T3R2B1", Units({0xBEEF, 0, 'x'}), 3, false, E::sappreaderror_none, {"EFBE", "x"}, ""},
        {"lchr", "01T3J2M3", Units({0, 3}) + Chars("abc"), 5, false, E::sappreaderror_none, {"3", "abc"}, ""},
        {"varc first",
         "01T3U3",
         Chars("abc"),
         3,
         false,
         E::sappreaderror_WrongVarCharField,
         {kNull},
         "ReadValue: VarChar without Length"},
        {"varc after char",
         "01T3B1U3",
         Chars("3abc"),
         4,
         false,
         E::sappreaderror_WrongVarCharField,
         {"3", kNull},
         "ReadValue: VarChar without Length"},
        {"compressed skip",
         "01T3B10B10B10",
         skip1,
         Compressed(skip1),
         false,
         E::sappreaderror_none,
         {kNull, "hi", kNull},
         ""},
        {"compressed int4",
         "01T3F8K4K4",
         compInt,
         Compressed(compInt),
         false,
         E::sappreaderror_none,
         {kNull, "70000", "7"},
         ""},
        {"skip zero",
         "01T3B10B10",
         skip0,
         Compressed(skip0),
         false,
         E::sappreaderror_WrongSkipValue,
         {kNull, kNull},
         "CheckSkipFields: wrong Skip Value"},
        {"skip past last",
         "01T3B10B10",
         skipPast,
         Compressed(skipPast),
         false,
         E::sappreaderror_WrongSkipValue,
         {kNull, kNull},
         "CheckSkipFields: wrong Skip Value"},
        {"length header", "01T0B2", hdrPC, 2, true, E::sappreaderror_none, {"hi"}, ""},
        {"header only on oracle", "01T1B2", hdrPC, 4, true, E::sappreaderror_none, {"##"}, ""},
        {"header other order", "01F0B2", hdrOther, 2, true, E::sappreaderror_none, {"hi"}, ""},
        {"header wrong order",
         "01F0B2",
         hdrPC,
         2,
         true,
         E::sappreaderror_WrongPCByteOrder,
         {kNull},
         "ReadHeader: Byte Order for the SAP Database environment has to be switched!\r\n"
         "Plase change the value in Options/SAP-DB/PC-like Byte Order"},
        {"header mismatch",
         "01T0B2",
         Units({5, 0}) + Chars("hi"),
         2,
         true,
         E::sappreaderror_BufferLenError,
         {kNull},
         "ReadHeader: Header Buffer Length does not fit with Blobfield length"},
        // Damaged rows: every read stays inside VARDATA and the row fails with a clear message.
        {"truncated vardata",
         "01T3F8B10",
         Chars("20240101000"),
         18,
         false,
         E::sappreaderror_BufferLenError,
         {kNull, kNull},
         "InitRecord: Data length of 18 units runs past the end of VARDATA (22 bytes)"},
        {"odd byte count", "01T3B2", Chars("hi") + "x", 2, false, E::sappreaderror_none, {"hi"}, ""},
        {"odd byte needed",
         "01T3B3",
         Chars("hi") + "x",
         3,
         false,
         E::sappreaderror_BufferLenError,
         {kNull},
         "InitRecord: Data length of 3 units runs past the end of VARDATA (5 bytes)"},
        {"header cut off",
         "01T0B2",
         QByteArray("\x02", 1),
         2,
         true,
         E::sappreaderror_BufferLenError,
         {kNull},
         "ReadHeader: Header Buffer Length does not fit with Blobfield length"},
        {"header past vardata",
         "01T0B2",
         Units({4, 0}) + Chars("hi"),
         4,
         true,
         E::sappreaderror_BufferLenError,
         {kNull},
         "InitRecord: Data length of 4 units runs past the end of VARDATA (8 bytes)"},
        {"dats past end",
         "01T3B2F8",
         Chars("hi2024"),
         6,
         false,
         E::sappreaderror_BufferLenError,
         {"hi", kNull},
         "ReadValue: Field No 1 needs 8 units from position 2 but the record ends at 6"},
        {"fltp past end",
         "01T3H8",
         Units({0, 0, 0}),
         3,
         false,
         E::sappreaderror_BufferLenError,
         {kNull},
         "ReadValue: Field No 0 needs 8 units from position 0 but the record ends at 3"},
        {"int2 past end",
         "01T3J2",
         Units({0}),
         1,
         false,
         E::sappreaderror_BufferLenError,
         {kNull},
         "ReadValue: Field No 0 needs 2 units from position 0 but the record ends at 1"},
        {"raw past end",
         "01T3R6",
         Units({1, 2}),
         2,
         false,
         E::sappreaderror_BufferLenError,
         {kNull},
         "ReadValue: Field No 0 needs 3 units from position 0 but the record ends at 2"},
        {"lchr past end",
         "01T3J2M9",
         Units({0, 9}) + Chars("abc"),
         5,
         false,
         E::sappreaderror_BufferLenError,
         {"9", kNull},
         "ReadValue: Field No 1 needs 9 units from position 2 but the record ends at 5"},
        {"lchr negative",
         "01T3J2M9",
         Units({0, -1}) + Chars("abc"),
         5,
         false,
         E::sappreaderror_WrongVarCharField,
         {"-1", kNull},
         "ReadValue: VarChar without Length"},
        {"dec length past end",
         "01T3G10#2",
         Units({0x7F, 5, 0x12, 0x3C}),
         Compressed(Units({0, 0, 0, 0})),
         false,
         E::sappreaderror_BCDFieldNoEndFound,
         {kNull},
         "SapPoolReaderPoolBCDField.ReadValue: End of Field not found"},
        {"int4 length unit",
         "01T3K4",
         Units({0x7F, 7, 1, 2}),
         Compressed(Units({0, 0, 0, 0})),
         false,
         E::sappreaderror_CheckFieldValue,
         {kNull},
         "ReadValue: Integer4Field length unit contains 7"},
        {"skip marker cut off",
         "01T3B10B10",
         Units({0x7F, 0}),
         Compressed(Units({0, 0})),
         false,
         E::sappreaderror_WrongSkipValue,
         {kNull, kNull},
         "CheckSkipFields: wrong Skip Value"},
        {"datalen below range",
         "01T3B2",
         Chars("hi"),
         -40000,
         false,
         E::sappreaderror_BufferLenError,
         {kNull},
         "InitRecord: wrong Data length -40000"},
    };
    // A new reader per case keeps byte order, fields and messages of one case out of the next.
    for (const RecordCase& c : cases) {
        TSapPoolReader reader;
        ASSERT_EQ(reader.InitPoolFields(c.desc), E::sappreaderror_none) << c.name;
        // constData() of a null QByteArray still returns a valid pointer to a terminating zero, so
        // the null pointer for "no buffer" has to be passed explicitly.
        const char* data = c.data.isNull() ? nullptr : c.data.constData();
        EXPECT_EQ(reader.InitRecord(data, c.data.size(), c.dataLn, c.longBinary), c.err) << c.name;
        EXPECT_EQ(reader.LastErrorDesc(), c.msg) << c.name;
        // The fields are compared after failures too: those decoded before the damage keep their
        // values and those behind it are null. In "dats past end" the text "hi" survives while the
        // date is null.
        EXPECT_EQ(Values(reader), c.values) << c.name;
    }
}

// A header in the other byte order makes the row fail, but the reader changes its own order at the
// same time. The caller can therefore pass the same row again without a new description.
TEST(SapPoolReaderTest, KeepsTheSwitchedByteOrderAfterAHeaderError)
{
    TSapPoolReader reader;
    reader.InitPoolFields(QStringLiteral("01F0B2"));
    // Length 2 in PC order, while the description "01F0B2" announces the other order.
    const QByteArray row = Units({2, 0}) + Chars("hi");
    EXPECT_EQ(reader.InitRecord(row.constData(), row.size(), 2, true), E::sappreaderror_WrongPCByteOrder);
    EXPECT_TRUE(reader.HasPCByteOrder());
    // Identical arguments as in the failing call; only the order kept in the reader differs now,
    // and the header reads as 2.
    EXPECT_EQ(reader.InitRecord(row.constData(), row.size(), 2, true), E::sappreaderror_none);
    EXPECT_EQ(Values(reader), QStringList{"hi"});
}

TEST(SapPoolReaderTest, StartsEveryRowWithNullFieldsAndFreshMessages)
{
    TSapPoolReader reader;
    reader.InitPoolFields(QStringLiteral("01T3B2F8"));
    // Two characters of text and an eight-character date with a letter in it, 10 units together.
    // The date is reported as wrong but keeps its text, so there is a value that could leak into
    // the next row.
    const QByteArray bad = Chars("hi2024X101");
    EXPECT_EQ(reader.InitRecord(bad.constData(), bad.size(), 10, false), E::sappreaderror_CheckFieldValue);
    EXPECT_EQ(Values(reader), (QStringList{"hi", "2024X101"}));
    // The list is filled beforehand to show that InitRecord empties it, also when the row has no
    // error.
    QStringList msgs{"earlier"};
    // This row ends after the text field. The date must become null and not keep "2024X101" from
    // the row before.
    const QByteArray good = Chars("ok");
    EXPECT_EQ(reader.InitRecord(good.constData(), good.size(), 2, false, &msgs), E::sappreaderror_none);
    EXPECT_TRUE(msgs.isEmpty());
    EXPECT_TRUE(reader.LastErrorDesc().isEmpty());
    EXPECT_EQ(Values(reader), (QStringList{"ok", kNull}));
    // With a list every message goes there, without one they pile up in LastErrorDesc.
    int i = 0;
    bool isNull = false;
    // Unlike InitRecord, the getters append to the list without emptying it, so both messages are
    // there after two calls. Field 0 is a text, which is not converted to an integer.
    EXPECT_EQ(reader.GetPoolFieldAsInteger(0, i, isNull, &msgs), E::sappreaderror_WrongFieldConversion);
    EXPECT_EQ(reader.GetPoolFieldAsUnknown(1, &msgs), E::sappreaderror_WrongFieldConversion);
    EXPECT_EQ(msgs, (QStringList{"GetPoolFieldAsInteger: Field No 0 not of correct FieldType",
                                 "GetPoolFieldAsUnknown: Field No 1 not of correct FieldType"}));
    EXPECT_TRUE(reader.LastErrorDesc().isEmpty());
    reader.GetPoolFieldAsInteger(0, i, isNull);
    reader.GetPoolFieldAsUnknown(1);
    // Messages collected in the reader are joined by a line break in the order of the calls.
    EXPECT_EQ(reader.LastErrorDesc(), "GetPoolFieldAsInteger: Field No 0 not of correct FieldType\r\n"
                                      "GetPoolFieldAsUnknown: Field No 1 not of correct FieldType");
}

TEST(SapPoolReaderTest, GivesFieldsAsTypedValues)
{
    // German uses a decimal comma, which makes the localized text of a field differ from its US
    // text: 12.34 becomes "12,34" in one and stays "12.34" in the other.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TSapPoolReader reader;
    // CHAR 2, DEC 3 with 2 decimals, INT2, FLTP, DEC 2 without decimals
    ASSERT_EQ(reader.InitPoolFields(QStringLiteral("01T3B2G3#2J2H8G2")), E::sappreaderror_none);
    // The units in field order: 0x01 0x23 0x4C is 12.34, then 0, 42 is the INT2 value 42. In the
    // eight float units 0x4004 leads the last four and gives 2.5, and 0x01 0x2C is the decimal 12.
    // That makes 17 units, which is also the length passed below.
    const QByteArray row = Chars("ab") + Units({0x01, 0x23, 0x4C, 0, 42, 0, 0, 0, 0, 0x4004, 0, 0, 0, 0x01, 0x2C});
    ASSERT_EQ(reader.InitRecord(row.constData(), row.size(), int(row.size() / 2), false), E::sappreaderror_none)
        << reader.LastErrorDesc().toStdString();
    // A field number with its localized and US text, and for both number getters the return code
    // and the value to expect. A refused conversion sets the value to 0.
    struct Case
    {
        int field;
        const char* text;
        const char* usText;
        E asInteger;
        int integer;
        E asDouble;
        double number;
    };
    const E ok = E::sappreaderror_none;
    const E wrong = E::sappreaderror_WrongFieldConversion;
    const E scope = E::sappreaderror_FieldNoOutOfFieldScope;
    // A decimal field converts to an integer only without decimals: field 4 does, field 1 does
    // not. INT2 gives no double, whereas FLTP gives both. The numbers -1 and 5 lie just outside
    // the five fields.
    const Case cases[] = {
        {0, "ab", "ab", wrong, 0, wrong, 0}, {1, "12,34", "12.34", wrong, 0, ok, 12.34},
        {2, "42", "42", ok, 42, wrong, 0},   {3, "2,50000000E+00", "2.50000000E+00", ok, 2, ok, 2.5}, // ties to even
        {4, "12", "12", ok, 12, ok, 12},     {-1, "", "", scope, 0, scope, 0},
        {5, "", "", scope, 0, scope, 0},
    };
    for (const Case& c : cases) {
        // The output variables start with values that no case expects ("x" here, -7 for the
        // numbers), so a getter that left them untouched on an error would be noticed.
        QString text = "x";
        bool isNull = false;
        const E textErr = c.field >= 0 && c.field < 5 ? ok : scope;
        EXPECT_EQ(reader.GetPoolFieldAsString(c.field, text, isNull), textErr) << c.field;
        EXPECT_EQ(text, c.text) << c.field;
        // A field number out of range also sets the null flag, so a caller that looks only at the
        // flag does not take the empty text for a value.
        EXPECT_EQ(isNull, textErr != ok) << c.field;
        EXPECT_EQ(reader.GetPoolFieldAs_US_String(c.field, text, isNull), textErr) << c.field;
        EXPECT_EQ(text, c.usText) << c.field;
        int integer = -7;
        EXPECT_EQ(reader.GetPoolFieldAsInteger(c.field, integer, isNull), c.asInteger) << c.field;
        EXPECT_EQ(integer, c.integer) << c.field;
        double number = -7;
        EXPECT_EQ(reader.GetPoolFieldAsDouble(c.field, number, isNull), c.asDouble) << c.field;
        EXPECT_DOUBLE_EQ(number, c.number) << c.field;
    }
    // The origin of the message differs: a wrong field number is reported by the shared field
    // lookup, a wrong type by the getter that was called.
    QStringList msgs;
    int integer = 0;
    bool isNull = false;
    reader.GetPoolFieldAsInteger(5, integer, isNull, &msgs);
    double number = 0;
    reader.GetPoolFieldAsDouble(0, number, isNull, &msgs);
    EXPECT_EQ(msgs, (QStringList{"PoolFieldInternal: FieldNoOutOfFieldScope 5",
                                 "GetPoolFieldAsDouble: Field No 0 not of correct FieldType"}));
    // The German default would otherwise stay in force for later tests in this process.
    QLocale::setDefault(QLocale::c());
}

} // namespace

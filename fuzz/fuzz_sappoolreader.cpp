// SAP pool rows: a pool field description and a VARDATA row, both read from the source database, must
// never make the decoder read outside the row, raise, or ask for unbounded memory.
//
// Input: byte 0 flags (bit 0: VARDATA came as a long raw), bytes 1-2 DATALN (signed, least significant
// first), byte 3 the length n of the description, then n description characters, then the row's bytes.
#include "../tests/rfcclient/SapPoolRows.h"
#include "FuzzSupport.h"
#include "SapPoolReader.h"

#include <cstring>
#include <vector>

namespace {

QByteArray Input(bool ALongBinary, qint16 ADataLn, const QString& ADesc, const QByteArray& ARow)
{
    QByteArray b;
    b.append(char(ALongBinary ? 1 : 0));
    b.append(char(ADataLn & 0xFF));
    b.append(char((ADataLn >> 8) & 0xFF));
    b.append(char(ADesc.size()));
    b.append(ADesc.toLatin1());
    b.append(ARow);
    return b;
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    using talvex::sappool::Chars;
    using talvex::sappool::Units;
    using S = TSAPServerTypeForPoolReader;
    // The descriptions as the model export writes them.
    const QString sample =
        PoolTable_VarDataFieldDescs(true, S::SAPServerForPoolReaderUnknown, {{"DATS", 8, 0}, {"CHAR", 10, 0}});
    const QString wide = PoolTable_VarDataFieldDescs(
        true, S::SAPServerForPoolReaderOracle,
        {{"CHAR", 10, 0}, {"DEC", 3, 2}, {"INT2", 5, 0}, {"LCHR", 3, 0}, {"FLTP", 16, 16}, {"INT4", 10, 0}});
    const QString compressed = PoolTable_VarDataFieldDescs(
        false, S::SAPServerForPoolReaderMSSQL, {{"CHAR", 10, 0}, {"CHAR", 10, 0}, {"QUAN", 13, 3}, {"NUMC", 6, 0}});
    const QByteArray sampleRow = Chars("202401010000012345");
    // An Oracle long raw starts with the record's length in units.
    const QByteArray wideData =
        Chars("MATERIAL01") + Units({0x01, 0x23, 0x4C, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 0x3FF8, 0, 0, 0, 0, 0, 0, 7});
    const int wideLen = int(wideData.size() / 2);
    const QByteArray wideRow = Units({wideLen, 0}) + wideData;
    const QByteArray compressedRow =
        Units({0x7F, 0, 1, 2}) + Chars("hi") + Units({3, 0x12, 0x34, 0x5C}) + Units({6}) + Chars("000120");
    SaveFile(ADir + QStringLiteral("/sample"), Input(false, qint16(sampleRow.size() / 2), sample, sampleRow));
    SaveFile(ADir + QStringLiteral("/long_raw_header"), Input(true, qint16(wideLen), wide, wideRow));
    SaveFile(ADir + QStringLiteral("/compressed"),
             Input(false, qint16(compressedRow.size() / 2 - 32768), compressed, compressedRow));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const bool longBinary = (data[0] & 1) != 0;
    qint16 dataLn = 0;
    std::memcpy(&dataLn, data + 1, sizeof dataLn);
    const size_t descLen = qMin<size_t>(data[3], size - 4);
    const QString desc = QString::fromLatin1(reinterpret_cast<const char*>(data + 4), qsizetype(descLen));
    // The row in a buffer of exactly its size, so that the sanitizer catches any read past it.
    const std::vector<char> row(data + 4 + descLen, data + size);

    TSapPoolReader reader;
    reader.InitPoolFields(desc);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass reads a shorter row through the same reader: nothing of the first may remain.
        const qsizetype len = qsizetype(pass == 0 ? row.size() : row.size() / 2);
        reader.InitRecord(len > 0 ? row.data() : nullptr, len, pass == 0 ? dataLn : dataLn / 2, longBinary);
        for (int i = -1; i <= reader.PoolFieldsCount(); ++i) {
            QString text;
            int integer = 0;
            double number = 0;
            bool isNull = false;
            reader.GetPoolFieldAsString(i, text, isNull);
            reader.GetPoolFieldAs_US_String(i, text, isNull);
            reader.GetPoolFieldAsInteger(i, integer, isNull);
            reader.GetPoolFieldAsDouble(i, number, isNull);
        }
    }
    return 0;
}

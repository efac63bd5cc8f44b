// The entity-data export file read as it stands: header, remark, directory, then every block with its
// descriptors and records, each value read by its descriptor's type. Damage raises the reader's error.
#include "FuzzSupport.h"
#include "impexp/kwImpExp.h"

#include <exception>

using DT = TImpExpDataTypeKW;

namespace {

// Reads one value that is not null. The type byte comes from the file's descriptor and may match
// no enumerator; such values go to the default branch, which skips them.
void ReadValue(TImportKW& i, quint8 AType)
{
    switch (DT(AType)) {
    case DT::impexpBoolean:
        i.ReadBoolean();
        break;
    case DT::impexpInteger:
        i.ReadInteger();
        break;
    case DT::impexpDateTime:
        i.ReadDateTime();
        break;
    case DT::impexpFloat:
        i.ReadFloat();
        break;
    case DT::impexpInt64:
        i.ReadInt64();
        break;
    case DT::impexpString:
    case DT::impexpMemo:
        i.ReadString();
        break;
    case DT::impexpStream:
        i.ReadStream();
        break;
    default:
        i.SkipValue();
        break;
    }
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QString path = ADir + QStringLiteral("/blocks.kwx");
    TExportKW x(path);
    x.SetRemark(QStringLiteral("V05.00.00"));
    x.ReWrite();
    // The order of these descriptors is the order in which each record below must write its
    // values.
    x.BeginEntityBlock(QStringLiteral("ALL_TYPES"), QStringLiteral("owner"),
                       {{DT::impexpBoolean, QStringLiteral("B")},
                        {DT::impexpInteger, QStringLiteral("I")},
                        {DT::impexpDateTime, QStringLiteral("D")},
                        {DT::impexpFloat, QStringLiteral("F")},
                        {DT::impexpInt64, QStringLiteral("L")},
                        {DT::impexpString, QStringLiteral("S")},
                        {DT::impexpStream, QStringLiteral("X")}});
    for (int n = 0; n < 3; ++n) {
        x.BeginRecord();
        // Each value follows a null flag: false means that a value comes next, true that none
        // does. The reading loop relies on the same pairs.
        x.WriteBoolean(false), x.WriteBoolean(n % 2 == 0);
        x.WriteBoolean(false), x.WriteInteger(-n);
        x.WriteBoolean(false), x.WriteDateTime(40543.5 + n);
        x.WriteBoolean(false), x.WriteFloat(n / 3.0);
        // Record 1 sets the flag and writes no number. Records 0 and 2 write 2 to the power of 30
        // and of 32, the second beyond 32 bits.
        x.WriteBoolean(n == 1);
        if (n != 1)
            x.WriteInt64(Q_INT64_C(1) << (30 + n));
        x.WriteBoolean(false), x.WriteString(n == 2 ? QString(300, QChar(0x20AC)) : QStringLiteral("Grüße"));
        TMemoryStream blob;
        // The length is given as 7 because the bytes contain zeros, at which a C string would end
        // after one byte.
        blob.WriteBuffer("\x03\0\0\0abc", 7);
        x.WriteBoolean(false), x.WriteStream(blob);
        x.EndRecord();
    }
    x.EndEntityBlock();
    // A block with descriptors but no records, so that the reader also meets a block that ends at
    // once.
    x.BeginEntityBlock(QStringLiteral("EMPTY"), QString(), {{DT::impexpInteger, QStringLiteral("N")}});
    x.EndEntityBlock();
    x.Close();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = talvex::fuzz::InputFile("kwx", data, size);
    TImportKW i(path);
    try {
        // Reset comes before the directory is used; if it raises, the outer handler ends the run
        // without reading a block.
        i.Reset();
        for (int e = 0; e < i.Directory().DirectoryElementsCount(); ++e) {
            // Each directory entry has its own handler, so damage in one block does not keep the
            // following ones from being tried.
            try {
                i.ReadEntityBlockHeader(i.Directory().DirectoryElements(e)->EntityName);
                // Goes on until no further record is marked. Within a record every flag is read,
                // and a value only where the flag is false; reading a value after a true flag
                // would take the next attribute's bytes for it.
                while (i.ReadRecordMarker())
                    for (int k = 0; k < i.EntityAttrItems().Count(); ++k)
                        if (!i.ReadBoolean())
                            ReadValue(i, i.EntityAttrItems().Items(k)->AttributeType);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}

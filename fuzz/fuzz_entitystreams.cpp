// Entity-object streams and the in-memory dataset's string lists, both read from outside bytes.
//
// Input: a mode byte, then the payload. Mode 0 and 1: the stream of a list of PARENT resp. CHILD objects
// of the test model; mode 2: the lines (split at LF) of an in-memory dataset's string list.
#include "FuzzEntityModel.h"
#include "FuzzSupport.h"
#include "inmemory/kwDBBaseInMem.h"

#include <exception>

using namespace talvex::test;
using talvex::fuzz::A;

namespace {

// Lays out the six fields that both WriteSeeds and mode 2 use, so the string-list seed matches the
// dataset that reads it back. AppendRecord passes its values by position, so a change of order or
// count here must be made in those calls too. Open comes last, once the fields are there.
void Define(TInMemDataSetBaseKW& ADs)
{
    ADs.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0);
    ADs.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ADs.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftFloat, 0);
    ADs.FieldDefs().Add(QStringLiteral("DAY"), TFieldType::ftDate, 0);
    ADs.FieldDefs().Add(QStringLiteral("STAMP"), TFieldType::ftDateTime, 0);
    ADs.FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean, 0);
    ADs.Open();
}

template <class TList> void LoadList(const QByteArray& ABytes)
{
    TMemoryStream s;
    if (!ABytes.isEmpty())
        s.WriteBuffer(ABytes.constData(), ABytes.size());
    // Writing has moved the position to the end; without this step the load would start behind the
    // payload.
    s.SetPosition(0);
    TList list;
    try {
        // The list is declared outside the try block, so after a failed load its destructor still
        // runs on whatever was read until then.
        list.LoadFromStream(s);
    } catch (const std::exception&) {
    }
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    TParentList parents;
    for (int n = 1; n <= 2; ++n) {
        TEntityObjKW* p = parents.AppendEntityObj();
        A(*p, "P_ID")->SetAsInteger(n);
        A(*p, "P_NAME")->SetAsString(QStringLiteral("Grüße %1").arg(n));
        A(*p, "P_FLAG")->SetAsBoolean(true);
        A(*p, "P_AMOUNT")->SetAsFloat(2.5);
        // 2 to the power of 40 does not fit in 32 bits, so the seed holds a value that needs the
        // wide type.
        A(*p, "P_BIG")->SetAsInt64(Q_INT64_C(1) << 40);
        A(*p, "P_STAMP")->SetAsDateTime(40543.5);
        A(*p, "P_NOTE")->SetAsString(QStringLiteral("note"));
        A(*p, "P_DATA")->AsBlobObj()->SetBytes(QByteArrayLiteral("blob-bytes"));
    }
    // One of the two objects is marked deleted before saving, so the list is saved with objects in
    // both states.
    parents.GetEntityObj(1)->SetDeleted(true);
    TMemoryStream s;
    parents.SaveToStream(s);
    SaveFile(ADir + QStringLiteral("/parents"), QByteArray(1, '\0') + s.Bytes());

    TChildList children;
    TEntityObjKW* c = children.AppendEntityObj();
    A(*c, "C_PID")->SetAsInteger(1);
    A(*c, "C_NO")->SetAsInteger(2);
    A(*c, "C_TEXT")->SetAsString(QStringLiteral("x"));
    TMemoryStream cs;
    children.SaveToStream(cs);
    SaveFile(ADir + QStringLiteral("/children"), QByteArray(1, '\1') + cs.Bytes());

    TInMemDataSetBaseKW ds;
    Define(ds);
    ds.AppendRecord(
        {1, QStringLiteral("Ærø"), 1.5, QDate(2024, 2, 29), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), true});
    // NAME, DAY and STAMP are null here, while the first record fills all six fields.
    ds.AppendRecord({2, QVariant(), -0.25, QVariant(), QVariant(), false});
    QStringList lines;
    ds.WriteRecordsToStringList(lines);
    SaveFile(ADir + QStringLiteral("/stringlist"), QByteArray(1, '\2') + lines.join(u'\n').toUtf8());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = talvex::fuzz::Bytes(data + 1, size - 1);
    // The remainder gives every byte value a mode: 5 becomes 2 and reads a string list, just as
    // the seed's own 2 does.
    switch (data[0] % 3) {
    case 0:
        LoadList<TParentList>(rest);
        break;
    case 1:
        LoadList<TChildList>(rest);
        break;
    default: {
        TInMemDataSetBaseKW ds;
        Define(ds);
        try {
            // An empty payload still gives one empty line, because split keeps empty parts.
            ds.ReadRecordsFromStringList(QString::fromUtf8(rest).split(u'\n'));
        } catch (const std::exception&) {
        }
        break;
    }
    }
    return 0;
}

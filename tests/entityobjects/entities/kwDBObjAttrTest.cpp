/*
 * Checks how attribute values of the PARENT entity behave: their null and modified flags,
 * conversions, ordering and display text, and their transfer to and from data sets, parameters,
 * variants and streams. Tests build their own objects and mostly reach values by link name through
 * A(), so no state passes from one test to the next. Refused calls run in a lambda under
 * MessageOf, which hands back the error text, so the wording of errors is pinned along with the
 * behaviour. Transfer tests write a value out, then compare the target or read it back into a
 * value.
 */
#include "../EntityTestModel.h"
#include "TestSupport.h"

#include "dac/DacStatement.h"

#include "db/MemDataSet.h"

#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

// Looks the value up afresh on each call. The pointer is only borrowed: tests never delete it and
// use it while AObj is alive.
TAttributeLinkObjKW* A(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName));
}

TEST(AttributeValue, TextNullAndModifiedRules)
{
    TParentObj p;
    TAttributeLinkObjKW* name = A(p, "P_NAME");
    EXPECT_TRUE(name->IsNull());
    name->SetAsString(QStringLiteral("abc"));
    EXPECT_FALSE(name->IsNull());
    EXPECT_TRUE(name->Modified());
    EXPECT_TRUE(p.Modified());

    // Setting the same text again marks nothing.
    name->SetModifiedFlag(false);
    // The first assignment marked both the value and its object, so both marks are cleared;
    // otherwise the two checks below would see the old ones.
    p.SetModified(false);
    name->SetAsString(QStringLiteral("abc"));
    EXPECT_FALSE(name->Modified());
    EXPECT_FALSE(p.Modified());

    name->SetAsString(QString());
    EXPECT_TRUE(name->IsNull()) << "the empty text is null";

    TAttributeLinkObjKW* id = A(p, "P_ID");
    id->SetAsInteger(0);
    EXPECT_FALSE(id->IsNull()) << "0 is a value";

    TAttributeLinkObjKW* code = A(p, "P_CODE");
    // Blanks are neither null nor content: IsNull is false while IsEmpty is true, so one test
    // cannot replace the other.
    code->SetAsString(QStringLiteral("   "));
    EXPECT_FALSE(code->IsNull());
    EXPECT_TRUE(code->IsEmpty());
}

TEST(AttributeValue, TooLongTextIsRefusedAndKeepsTheValue)
{
    TParentObj p;
    TAttributeLinkObjKW* name = A(p, "P_NAME"); // length 10
    name->SetAsString(QStringLiteral("0123456789"));
    // Ten characters just fit the length of 10 and the eleventh is refused. The expected text
    // breaks its first two lines with CR LF and the later ones with LF alone.
    EXPECT_EQ(MessageOf([&] { name->SetAsString(QStringLiteral("01234567890")); }),
              QStringLiteral("the string is too long to be stored in the AttributeLinkObject\r\nString: \"01234567890\"\r\n"
                             "Length: 11\nObject: TAttributeLinkObj\nEntity: PARENT\nAttributeLink: P_NAME"));
    EXPECT_EQ(name->AsString(), QStringLiteral("0123456789"));
}

TEST(AttributeValue, InactiveValuesRefuseAccessAndNull)
{
    TParentObj p;
    TAttributeLinkObjKW* name = A(p, "P_NAME");
    name->SetAsString(QStringLiteral("x"));
    name->SetActive(false);
    const QString msg = QStringLiteral("state has to be set to 'active' to perform this action!");
    EXPECT_TRUE(MessageOf([&] { name->AsString(); }).startsWith(msg));
    EXPECT_TRUE(MessageOf([&] { name->SetIsNull(true); }).startsWith(msg));
    // IsNull still answers while the value is inactive, unlike AsString and SetIsNull above.
    EXPECT_FALSE(name->IsNull()) << "a failed reset leaves the flags";
}

// A value class that stores a 64-bit integer only: the 32-bit accessors come through the base.
class Int64Only : public TAttributeLinkObjKW
{
public:
    using TAttributeLinkObjKW::TAttributeLinkObjKW;
    qint64 GetAsInt64() override { return GetInt64Value(FValue); }
    void SetAsInt64(qint64 AValue) override { SetInt64Value(FValue, AValue); }
    // Public so that the test can look at the stored number without going through an accessor.
    qint64 FValue = 0;
};

TEST(AttributeValue, IntegerConversionsAndTheirGuard)
{
    const auto& m = EntityTestModel::Get();
    Int64Only big(m.Link("PARENT", "P_BIG"));
    big.SetAsInt64(5);
    EXPECT_EQ(big.AsInteger(), 5);
    // This is 2 to the power of 32, one past the unsigned 32-bit range. Its low 32 bits are all
    // zero, so a plain cast would quietly give 0 instead of the error.
    big.SetAsInt64(4294967296LL);
    EXPECT_EQ(MessageOf([&] { big.AsInteger(); }), QStringLiteral("Range check error"));
    big.SetAsInteger(7);
    EXPECT_EQ(big.FValue, 7);

    // The base class used directly has no storage for a number, so both reading and writing are
    // refused.
    TAttributeLinkObjKW bare(m.Link("PARENT", "P_ID"));
    EXPECT_TRUE(MessageOf([&] { bare.AsInteger(); }).startsWith(QStringLiteral("Wrong Data Conversion")));
    EXPECT_TRUE(MessageOf([&] { bare.SetAsInt64(1); }).startsWith(QStringLiteral("Wrong Data Conversion")));

    TParentObj p;
    // P_NAME is still null here, so the refusal comes from the type of the value and not from a
    // text that fails to parse.
    EXPECT_TRUE(MessageOf([&] { A(p, "P_NAME")->AsInteger(); }).startsWith(QStringLiteral("Wrong Data Conversion")));
}

// The sign is the reverse of the usual compare convention: the result is positive when the
// argument orders after the value the method is called on. For example, 2.5 compared to 3 gives 1,
// and 2.5 compared to 1 gives -1. Code that sorts by this result has to allow for that.
TEST(AttributeValue, CompareValueSignAndNullOrder)
{
    TParentObj x, y;
    TAttributeLinkObjKW* a = A(x, "P_NAME");
    TAttributeLinkObjKW* b = A(y, "P_NAME");
    EXPECT_EQ(a->CompareValue(*b), 0) << "both null";
    b->SetAsString(QStringLiteral("a"));
    EXPECT_EQ(a->CompareValue(*b), 1) << "null orders first";
    EXPECT_EQ(b->CompareValue(*a), -1);
    a->SetAsString(QStringLiteral("b"));
    EXPECT_LT(a->CompareValue(*b), 0) << "b orders after a";
    EXPECT_GT(b->CompareValue(*a), 0);

    A(x, "P_AMOUNT")->SetAsFloat(2.5);
    A(y, "P_AMOUNT")->SetAsFloat(3);
    EXPECT_EQ(A(x, "P_AMOUNT")->CompareValue(*A(y, "P_AMOUNT")), 1);
    EXPECT_EQ(A(x, "P_AMOUNT")->CompareToVariant(QVariant(1)), -1);
    // An invalid variant counts as null, which orders before 2.5, hence -1.
    EXPECT_EQ(A(x, "P_AMOUNT")->CompareToVariant(QVariant()), -1);
}

TEST(AttributeValue, DisplayTexts)
{
    TParentObj p;
    // P_NAME was never set; a null value shows this placeholder instead of an empty text.
    EXPECT_EQ(A(p, "P_NAME")->AsText(), QStringLiteral("<?>"));
    A(p, "P_FLAG")->SetAsBoolean(true);
    A(p, "P_AMOUNT")->SetAsFloat(1.5);
    A(p, "P_BIG")->SetAsInt64(9000000000LL);
    // Dates are day counts with the time as the fraction: 45000 is shown as 2023-03-15, and the .5
    // below adds half a day, shown as 12:00:00.
    A(p, "P_DATE")->SetAsDateTime(45000);
    A(p, "P_STAMP")->SetAsDateTime(45000.5);
    A(p, "P_DATA")->AsBlobObj()->SetBytes("xy");
    const std::pair<const char*, QString> cases[] = {
        {"P_FLAG", QStringLiteral("Y")},          {"P_AMOUNT", QStringLiteral("1.5")},
        {"P_BIG", QStringLiteral("9000000000")},  {"P_DATE", QStringLiteral("2023-03-15")},
        {"P_STAMP", QStringLiteral("2023-03-15 12:00:00")}, {"P_DATA", QStringLiteral("<Blob>")},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(A(p, name)->AsText(), text) << name;
}

TEST(AttributeValue, LimitedTextCutsByCharactersOrUtf8Bytes)
{
    TParentObj p;
    TAttributeLinkObjKW* name = A(p, "P_NAME");
    // Each of these letters takes two bytes in UTF-8. A limit of 3 bytes holds one letter and half
    // of the next, and the cut must not split a letter, so one remains.
    name->SetAsStringLimitedToDomLen(QStringLiteral("äöü"), true, 3);
    EXPECT_EQ(name->AsString(), QStringLiteral("ä"));
    // Thirteen characters are cut to the length of 10 here, where SetAsString would refuse them.
    name->SetAsStringLimitedToDomLenProp(QStringLiteral("0123456789ABC"));
    EXPECT_EQ(name->AsString(), QStringLiteral("0123456789"));
}

TEST(AttributeValue, FieldTransfersTrimCharDomainsOnly)
{
    TParentObj p;
    auto ds = DataSetFor(p);
    ds->Append();
    ds->FieldByName("P_CODE").SetAsString(QStringLiteral("ab  "));
    ds->FieldByName("P_NAME").SetAsString(QStringLiteral("ab  "));
    ds->Post();
    A(p, "P_CODE")->ReadFromDataSet(*ds);
    A(p, "P_NAME")->ReadFromDataSet(*ds);
    EXPECT_EQ(A(p, "P_CODE")->AsString(), QStringLiteral("ab"));
    EXPECT_EQ(A(p, "P_NAME")->AsString(), QStringLiteral("ab  "));
    // The value was just read from this field, so nothing differs. Once it is set to "ab", the two
    // trailing blanks in the field count as a difference.
    EXPECT_FALSE(A(p, "P_NAME")->ModifiedToField(ds->FieldByName("P_NAME")));
    A(p, "P_NAME")->SetAsString(QStringLiteral("ab"));
    EXPECT_TRUE(A(p, "P_NAME")->ModifiedToField(ds->FieldByName("P_NAME")));
}

TEST(AttributeValue, ParameterTakesTypeSizeAndValue)
{
    TParentObj p;
    DacParam prm;
    // The value is null, yet type and size are still filled in, so the parameter is typed even
    // without a value.
    A(p, "P_NAME")->ValueToParam(prm);
    EXPECT_EQ(prm.DataType, DacDataType::dtWideString);
    EXPECT_EQ(prm.Size, 10);
    EXPECT_TRUE(prm.Value.isNull());
    A(p, "P_BIG")->SetAsInt64(-3);
    // The same parameter is used again: the type left by P_NAME has to be replaced along with the
    // value.
    A(p, "P_BIG")->ValueToParam(prm);
    EXPECT_EQ(prm.DataType, DacDataType::dtInt64);
    EXPECT_EQ(prm.Value, QVariant(qint64(-3)));
    // The parameter still holds the 64-bit -3 from P_BIG, which P_ID takes over as its integer.
    A(p, "P_ID")->ParamToValue(prm);
    EXPECT_EQ(A(p, "P_ID")->AsInteger(), -3);
}

// Bulk writers refill one variant per cell: a copy taken before keeps its value, a typed null variant
// becomes a value, another type is replaced and a null value empties the variant.
TEST(AttributeValue, VariantRefillLeavesCopiesAlone)
{
    TParentObj p;
    A(p, "P_NAME")->SetAsString(QStringLiteral("new"));
    QVariant cell(QStringLiteral("old"));
    // Qt copies can share their text until one of them is written, so a refill in place must not
    // reach into shared text.
    const QVariant copy = cell;
    A(p, "P_NAME")->ValueToVariant(cell);
    EXPECT_EQ(cell, QVariant(QStringLiteral("new")));
    EXPECT_EQ(copy, QVariant(QStringLiteral("old")));

    // This variant already has the string type but is flagged null. Storing the text without
    // lifting that flag would leave isNull true.
    QVariant typedNull(QMetaType::fromType<QString>());
    A(p, "P_NAME")->ValueToVariant(typedNull);
    EXPECT_FALSE(typedNull.isNull());
    EXPECT_EQ(typedNull, QVariant(QStringLiteral("new")));

    A(p, "P_BIG")->SetAsInt64(7);
    // The cell still holds a string at this point, so its type has to change and not just its
    // content.
    A(p, "P_BIG")->ValueToVariant(cell);
    EXPECT_EQ(cell.typeId(), QMetaType::LongLong);
    EXPECT_EQ(cell, QVariant(qint64(7)));

    A(p, "P_BIG")->SetIsNull(true);
    A(p, "P_BIG")->ValueToVariant(cell);
    EXPECT_FALSE(cell.isValid());
}

TEST(AttributeValue, QueryByExampleCriteria)
{
    TParentObj p;
    A(p, "P_NAME")->SetAsString(QStringLiteral("Berlin"));
    A(p, "P_ID")->SetAsInteger(6);
    using O = TSQLCompOperator;
    // The like test takes its pattern from the third argument; the "x" in the second plays no part
    // in the result.
    EXPECT_TRUE(A(p, "P_NAME")->CompareToQBE(O::SQLCompOp_Like, "x", QStringLiteral("%lin")));
    EXPECT_FALSE(A(p, "P_NAME")->CompareToQBE(O::SQLCompOp_Like, "x", QStringLiteral("%lon")));
    // Equality of texts ignores case: "Berlin" matches "BERLIN".
    EXPECT_TRUE(A(p, "P_NAME")->CompareToQBE(O::SQLCompOp_Eq, QStringLiteral("BERLIN"), QString()));
    EXPECT_TRUE(A(p, "P_ID")->CompareToQBE(O::SQLCompOp_Gt, 5, QString()));
    EXPECT_FALSE(A(p, "P_ID")->CompareToQBE(O::SQLCompOp_Gt, 6, QString()));
    // Like on an integer is simply no match, whereas the boolean P_FLAG below raises an error.
    EXPECT_FALSE(A(p, "P_ID")->CompareToQBE(O::SQLCompOp_Like, 6, QString()));
    // A field without a query-by-example operator: the value test is undefined, the like test uses its text.
    db::MemDataSet qbe;
    // The data set takes ownership of the field, so the reference is valid only as long as qbe
    // lives.
    db::Field& criterion = qbe.AddField(std::make_unique<db::Field>(QStringLiteral("P_NAME"), TFieldType::ftString, 20));
    qbe.Open();
    qbe.Append();
    criterion.SetAsString(QStringLiteral("%lin"));
    EXPECT_FALSE(A(p, "P_NAME")->CompareToQBEField(criterion));
    EXPECT_TRUE(A(p, "P_NAME")->CompareToQBEFieldLike(criterion));
    criterion.SetAsString(QStringLiteral("%lon"));
    EXPECT_FALSE(A(p, "P_NAME")->CompareToQBEFieldLike(criterion));
    // P_AMOUNT was never set, so the null operator matches, and it needs no criterion to do so.
    EXPECT_TRUE(A(p, "P_AMOUNT")->CompareToQBE(O::SQLCompOp_Null, QVariant(), QString()));
    EXPECT_FALSE(A(p, "P_ID")->CompareToQBE(O::SQLCompOp_Eq, QVariant(), QString())) << "no criterion";
    EXPECT_TRUE(MessageOf([&] { A(p, "P_FLAG")->CompareToQBE(O::SQLCompOp_Eq, true, QString()); })
                    .startsWith(QStringLiteral("Data Type not supported for QBE Compare!")));
}

TEST(Blob, SizedStreamOfEmptyBlobAndContent)
{
    TParentObj p;
    TBlobObjKW* blob = A(p, "P_DATA")->AsBlobObj();
    TMemoryStream s;
    blob->SaveToStreamWithSize(s, false);
    // The size goes first as four bytes with the lowest byte first, so an empty blob is four zero
    // bytes.
    EXPECT_EQ(Hex(s.Bytes()), QStringLiteral("00000000"));
    blob->LoadFromStreamWithSize(s, false);
    EXPECT_TRUE(blob->IsEmpty());
    EXPECT_TRUE(A(p, "P_DATA")->IsNull());

    blob->SetBytes(QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(A(p, "P_DATA")->IsNull());
    EXPECT_TRUE(A(p, "P_DATA")->Modified());
    // With false as the second argument the save replaces the earlier content: the stream holds
    // 03000000 and the three bytes, not the four zeros from before. The load below needs no rewind
    // either.
    blob->SaveToStreamWithSize(s, false);
    EXPECT_EQ(Hex(s.Bytes()), QStringLiteral("03000000010203"));

    TParentObj q;
    q.GetAttributeLinkObjByAttrLinkName("P_DATA")->AsBlobObj()->LoadFromStreamWithSize(s, false);
    EXPECT_EQ(A(q, "P_DATA")->AsBlobObj()->Bytes(), QByteArray("\x01\x02\x03", 3));
    blob->Clear();
    EXPECT_TRUE(A(p, "P_DATA")->IsNull());
}

TEST(Blob, FieldTransferAndComparison)
{
    TParentObj p;
    auto ds = DataSetFor(p);
    ds->Append();
    A(p, "P_DATA")->AsBlobObj()->SetBytes("abc");
    EXPECT_TRUE(A(p, "P_DATA")->ModifiedToField(ds->FieldByName("P_DATA")));
    A(p, "P_DATA")->WriteToField(ds->FieldByName("P_DATA"));
    // Nothing has been posted yet; the comparison already sees the bytes written to the record
    // being appended.
    EXPECT_FALSE(A(p, "P_DATA")->ModifiedToField(ds->FieldByName("P_DATA")));
    EXPECT_EQ(ds->FieldByName("P_DATA").AsBytes(), QByteArray("abc"));
    EXPECT_TRUE(MessageOf([&] { A(p, "P_DATA")->AsBlobObj()->SaveToField(ds->FieldByName("P_NAME")); })
                    .startsWith(QStringLiteral("Blob-FieldType not supported by TBlobObjKW")));
}

// Every base type survives the stream; texts outside Latin-1 included, inactive values too.
TEST(AttributeValue, StreamRoundTripOfEveryType)
{
    TParentObj p;
    A(p, "P_ID")->SetAsInteger(-42);
    A(p, "P_NAME")->SetAsString(QStringLiteral("Ωμέγα 東京"));
    A(p, "P_FLAG")->SetAsBoolean(true);
    A(p, "P_AMOUNT")->SetAsFloat(-0.125);
    A(p, "P_BIG")->SetAsInt64(1LL << 40);
    A(p, "P_STAMP")->SetAsDateTime(45000.25);
    A(p, "P_NOTE")->SetAsString(QStringLiteral("line1\r\nline2"));
    // The explicit length is needed because the first byte is zero, which would otherwise end the
    // array at once.
    A(p, "P_DATA")->AsBlobObj()->SetBytes(QByteArray("\x00\xFF", 2));
    A(p, "P_CODE")->SetAsString(QStringLiteral("x"));
    A(p, "P_CODE")->SetActive(false);
    TMemoryStream s;
    for (TAttributeLinkObjKW* a : p)
        a->SaveToStream(s);
    // Each SaveToStream continues where the last one stopped, so the stream stands at its end and
    // must be rewound before loading.
    s.SetPosition(0);
    TParentObj q;
    // Values are loaded in the order they were saved. Ending exactly at the stream's size shows
    // that each load consumed what its save had written.
    for (TAttributeLinkObjKW* a : q)
        a->LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    for (int i = 0; i < p.AttributeLinkObjsCount(); ++i) {
        TAttributeLinkObjKW* a = p.GetAttributeLinkObj(i);
        TAttributeLinkObjKW* b = q.GetAttributeLinkObj(i);
        EXPECT_EQ(a->Status().Bits(), b->Status().Bits()) << a->AttributeLink()->Name().toStdString();
        // Inactive values refuse access and blobs are compared by their bytes, so both are left
        // out here and checked after the loop.
        if (a->Active() && a->DomType() != TDomainKW_Type::DomainKW_Type_Blob) {
            EXPECT_EQ(a->CompareValue(*b), 0) << a->AttributeLink()->Name().toStdString();
        }
    }
    EXPECT_EQ(A(q, "P_DATA")->AsBlobObj()->Bytes(), QByteArray("\x00\xFF", 2));
    // The text can be read only once the value is active again; it shows that the content was
    // streamed despite the inactive state.
    A(q, "P_CODE")->SetActive(true);
    EXPECT_EQ(A(q, "P_CODE")->AsString(), QStringLiteral("x"));
}

} // namespace

// The pool decoder's view of the export model: descriptors of a logical pool table's columns and the
// transfer of decoded fields into a dataset's calculated fields.
#include "ERPPoolModel.h"

#include "db/MemDataSet.h"
#include "schemabank/kwSchBankFields.h"
#include "utils/kwError.h"

#include <gtest/gtest.h>

namespace {

// Decoded fields of one row: 0 text, 1 integer, 2 number, 3 null text; any other number is out of scope.
class RowReader : public TSapPoolReader
{
public:
    using E = TSapPoolReaderError;
    // Field numbers asked for through the fallback getter, one entry per call; the list is not
    // cleared between runs of the calculation handler.
    QList<int> UnknownAsked;
    // An out-of-scope number returns before AValue and AIsNull are touched, so a caller may read
    // them only after sappreaderror_none. A null text is a success with AIsNull set, not an error.
    E GetPoolFieldAsString(int AFieldNo, QString& AValue, bool& AIsNull, QStringList* = nullptr) override
    {
        if (AFieldNo != 0 && AFieldNo != 3)
            return E::sappreaderror_FieldNoOutOfFieldScope;
        AIsNull = AFieldNo == 3;
        AValue = AIsNull ? QString() : QStringLiteral("ABC");
        return E::sappreaderror_none;
    }
    // The value is written before the field number is checked, so a refused call still leaves 42
    // in AValue. This gives the BAD field below its point: a transfer that ignored the error would
    // store 42 there.
    E GetPoolFieldAsInteger(int AFieldNo, int& AValue, bool& AIsNull, QStringList* = nullptr) override
    {
        AIsNull = false;
        AValue = 42;
        return AFieldNo == 1 ? E::sappreaderror_none : E::sappreaderror_WrongFieldConversion;
    }
    E GetPoolFieldAsDouble(int AFieldNo, double& AValue, bool& AIsNull, QStringList* = nullptr) override
    {
        AIsNull = false;
        AValue = 1.5;
        return AFieldNo == 2 ? E::sappreaderror_none : E::sappreaderror_WrongFieldConversion;
    }
    E GetPoolFieldAsUnknown(int AFieldNo, QStringList* = nullptr) override
    {
        UnknownAsked << AFieldNo;
        return E::sappreaderror_FieldTypeNotSupported;
    }
};

TEST(PoolModel, DecodedFieldsGoIntoTheirDatasetFieldsByType)
{
    RowReader reader;
    db::MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(S_CreateSkemaField(ds.FieldDefs()[0]));
    // Field name, type, the decoded field it reads.
    const struct
    {
        const char* Name;
        TFieldType Type;
        int FieldNo;
    } fields[] = {{"S", TFieldType::ftString, 0},  {"I", TFieldType::ftSmallint, 1}, {"F", TFieldType::ftFloat, 2},
                  {"N", TFieldType::ftString, 3},  {"BAD", TFieldType::ftInteger, 2}, {"D", TFieldType::ftDate, 5}};
    for (const auto& f : fields)
        ds.AddField(S_CreateSkemaField(QString::fromLatin1(f.Name), f.Type, f.Type == TFieldType::ftString ? 10 : 0,
                                       db::FieldKind::Calculated));
    QList<TSapPoolReaderError> results;
    ds.OnCalcFields = [&](db::DataSet& d) {
        // Clearing first keeps the six results of one run, however often the handler is called, so
        // the list can be compared by position with the fields table.
        results.clear();
        for (const auto& f : fields)
            results << SetFieldValueFromPoolReader(reader, f.FieldNo, d.FieldByName(QString::fromLatin1(f.Name)));
    };
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    ds.Post();

    EXPECT_EQ(ds.FieldByName(QStringLiteral("S")).AsString(), QStringLiteral("ABC"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("I")).AsInteger(), 42);
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("F")).AsFloat(), 1.5);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("N")).IsNull());
    // A failed transfer leaves the field as it was; a type without a getter only asks the reader.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("BAD")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("D")).IsNull());
    // Looks for 5 and does not compare the whole list, which grows with each run of the handler.
    EXPECT_TRUE(reader.UnknownAsked.contains(5));
    // Calculated values are computed on first read: the results are those of that run.
    using E = TSapPoolReaderError;
    // A null text counts as a successful transfer, hence four times none before the two failures.
    EXPECT_EQ(results, (QList<E>{E::sappreaderror_none, E::sappreaderror_none, E::sappreaderror_none,
                                 E::sappreaderror_none, E::sappreaderror_WrongFieldConversion,
                                 E::sappreaderror_FieldTypeNotSupported}));
}

// The key and the first data column share the type CHAR 3, so a key that slipped in would show up
// as a third descriptor. The expected text is built from the bare types CHAR 3 and DEC 7,2 in
// column order.
TEST(PoolModel, ALogicalTablesVarDataDescriptionListsItsNonKeyColumns)
{
    TModelsmithERP m;
    TMetaProjectDefKW def(QStringLiteral("POOL"));
    m.ModelCreationPrepare(def);
    // DD_DataType_ERP is the type name the descriptors go by, as the SSTR error at the end shows;
    // length and decimals complete it, as in DEC 7,2.
    auto domain = [&](const char* AName, const char* AErpType, int ALen, int ADec) {
        auto* d = static_cast<TDomainGenERP*>(m.AddDomainGen(QString::fromLatin1(AName)));
        d->DD_DataType_ERP = QString::fromLatin1(AErpType);
        d->SetLen(quint16(ALen));
        d->SetDec(quint8(ADec));
        return d;
    };
    TDomainGenERP* chr = domain("C3", "CHAR", 3, 0);
    TDomainGenERP* dec = domain("P7", "DEC", 7, 2);
    TDomainGenERP* odd = domain("SS", "SSTR", 9, 0);
    auto* ent = static_cast<TEntityGenERP*>(m.AddEntityGen(QStringLiteral("KAPOL_T")));
    auto* key = m.AddColumn(ent, QStringLiteral("K"), chr);
    m.AddColumn(ent, QStringLiteral("A"), chr);
    auto* amount = static_cast<TAttributeLinkGenERP*>(m.AddColumn(ent, QStringLiteral("B"), dec));
    m.AddIndexGen(ent, QStringLiteral("PK"), TIndexKW_Type::IndexKW_Type_PK, {key});

    // The same text the decoder's own routine gives for those fields.
    EXPECT_EQ(PoolTable_VarDataFieldDescs(*ent, false, TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle),
              PoolTable_VarDataFieldDescs(false, TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle,
                                          {{"CHAR", 3, 0}, {"DEC", 7, 2}}));
    EXPECT_EQ(PoolTable_DataTypeStringOfField(*ent, amount), PoolFieldDescOfDDICType(QStringLiteral("DEC"), 7, 2));
    // Without this line two empty texts would pass the comparison above.
    EXPECT_FALSE(PoolTable_DataTypeStringOfField(*ent, amount).isEmpty());

    // Added last, because from here on describing the whole table raises instead of returning a
    // text.
    m.AddColumn(ent, QStringLiteral("C"), odd);
    try {
        PoolTable_VarDataFieldDescs(*ent, true, TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle);
        FAIL() << "a type without descriptor must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Internal Error in PoolTable_DataTypeCharacterOfField: SAPDataType unknown SSTR"));
    }
}

} // namespace

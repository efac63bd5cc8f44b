// The meta-aware dataset bases: hooking fields at open, validation on write, defaults, insert-only columns,
// parent checks, the schema bank's dataset events and the binding's options. The object dataset base
// shares its meta work with the in-memory base (one template); it is tested through the in-memory base,
// and only what it answers itself through a store that is never opened.
#include "../../foundation/ApplFixture.h"
#include "../../metamodel/MetaTestModel.h"
#include "DataSetTestSupport.h"
#include "../MetaDataSetTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "datasets/kwDBTablBase.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "schemabank/kwSchBankFields.h"

#include "db/DataSource.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

using Opt = TOptDataSetKW;
using FT = TFieldType;

// MASTER  M_ID (key), M_NAME
// MASTER resolves its key to M_NAME; ITEM's queries sort their fields by column order
// ITEM    I_ID (key), I_MID -> MASTER, I_NAME (required), I_UPPER (@U), I_CODE (insert only), I_AMOUNT (not
//         browsed, assist; range -100..1000), I_DATE (not editable), I_NOTE (memo)
// PART    P_MID -> MASTER, P_NO (key of both)
// USE     U_ID (key), U_MID -> MASTER, (U_MID, U_NO) -> PART: two foreign keys share U_MID
// TYPES   one column per domain sub type; V_TYPES a view over T_CHAR and T_INT
std::unique_ptr<TestMeta> BuildTablModel()
{
    using S = TDomainKW_SubType;
    auto m = std::make_unique<TestMeta>();
    m->FProjectDefName = QStringLiteral("TABL");
    m->FConnectionName = QStringLiteral("TABLCON");
    // The identifier columns of the entities share this domain, so a change to it reaches every
    // key and foreign key of the model.
    auto* dId = m->Dom(QStringLiteral("D_ID"), S::DomainKW_SubType_Integer32);
    auto* dName = m->Dom(QStringLiteral("D_NAME"), S::DomainKW_SubType_Varchar, 20);
    dName->FLblShort = QStringLiteral("Name");
    auto* dUpper = m->Dom(QStringLiteral("D_UPPER"), S::DomainKW_SubType_Varchar, 10);
    dUpper->FPicture = QStringLiteral("@U");
    auto* dCode = m->Dom(QStringLiteral("D_CODE"), S::DomainKW_SubType_Char, 4);
    auto* dAmount = m->Dom(QStringLiteral("D_AMOUNT"), S::DomainKW_SubType_Double);
    // These limits reach the field as its minimum and maximum at open. RejectedValuesAreNotStored
    // relies on 2000 lying above the upper one.
    dAmount->FMinValue = -100;
    dAmount->FMaxValue = 1000;
    dAmount->FDisplayWidth = 12;
    dAmount->MetaRuntimeOverwrite_DisplayFormat(QStringLiteral("#,##0.00"));
    dAmount->MetaRuntimeOverwrite_EditFormat(QStringLiteral("0.00"));
    auto* dDate = m->Dom(QStringLiteral("D_DATE"), S::DomainKW_SubType_Date);
    dDate->FPicture = QStringLiteral("99.99.9999");
    dDate->MetaRuntimeOverwrite_DisplayFormat(QStringLiteral("dd.mm.yyyy"));
    auto* dMemo = m->Dom(QStringLiteral("D_MEMO"), S::DomainKW_SubType_LongVarchar);

    auto* master = m->Ent(QStringLiteral("MASTER"));
    master->FLbl = QStringLiteral("Master");
    auto* mId = m->Col(master, QStringLiteral("M_ID"), dId, true);
    // M_NAME is created inside this call, after M_ID, which makes it the second column. Tests that
    // append {5, "five"} to MASTER depend on that order.
    mId->SetResolveAttributeLink(m->Col(master, QStringLiteral("M_NAME"), dName));
    m->Idx(master, QStringLiteral("PK_MASTER"), TIndexKW_Type::IndexKW_Type_PK, {mId});

    auto* item = m->Ent(QStringLiteral("ITEM"));
    item->FLbl = QStringLiteral("Item");
    // With this option a query on ITEM puts its fields in column order, whatever order the result
    // has. OpensOnTheSchemabanksConnectionWithItsSQLPrepared opens with I_NAME first and expects
    // I_ID first.
    item->FOptionsKW.Include(TEntityKWOpt::entoptSyncFieldOrder);
    auto* iId = m->Col(item, QStringLiteral("I_ID"), dId, true);
    auto* iMid = m->Col(item, QStringLiteral("I_MID"), dId);
    auto* iName = m->Col(item, QStringLiteral("I_NAME"), dName);
    m->Col(item, QStringLiteral("I_UPPER"), dUpper);
    auto* iCode = m->Col(item, QStringLiteral("I_CODE"), dCode);
    auto* iAmount = m->Col(item, QStringLiteral("I_AMOUNT"), dAmount);
    auto* iDate = m->Col(item, QStringLiteral("I_DATE"), dDate);
    m->Col(item, QStringLiteral("I_NOTE"), dMemo);
    // The options belong to the physical attribute behind the link. The cast holds because the
    // attributes here are made by TestMeta; a link from another model must not be passed in.
    const auto option = [](TAttributeLinkKW* ALink, TAttributeKWOpt AOpt, bool AValue) {
        static_cast<TestAttribute*>(ALink->AttributePhys())->SetOption(AOpt, AValue);
    };
    option(iName, TAttributeKWOpt::attoptRequired, true);
    // This label belongs to the column and wins over the short label "Name" of its domain, so the
    // field shows "Item name".
    iName->MetaRuntimeOverwrite_LblShort(QStringLiteral("Item name"));
    // Insert-only takes two options together: editing is switched off in general, then allowed for
    // new records. With the first alone the column would be read-only in new records too, as
    // I_DATE is.
    option(iCode, TAttributeKWOpt::attoptEdit, false);
    option(iCode, TAttributeKWOpt::attoptEditInsOnly, true);
    option(iAmount, TAttributeKWOpt::attoptShowBrow, false);
    option(iAmount, TAttributeKWOpt::attoptShowAssi, true);
    option(iDate, TAttributeKWOpt::attoptEdit, false);
    // This is the long label, which the message about an invalid foreign key uses. The short label
    // stays empty, so the field's display label falls back to I_MID.
    static_cast<TestAttribute*>(iMid->AttributePhys())->FLbl = QStringLiteral("Master of the item");
    m->Idx(item, QStringLiteral("PK_ITEM"), TIndexKW_Type::IndexKW_Type_PK, {iId});
    m->Rel(master, item, TRelatKW_Type::RelatKW_Type_NI, {{mId, iMid}});

    auto* part = m->Ent(QStringLiteral("PART"));
    auto* pMid = m->Col(part, QStringLiteral("P_MID"), dId, true);
    auto* pNo = m->Col(part, QStringLiteral("P_NO"), dId, true);
    m->Idx(part, QStringLiteral("PK_PART"), TIndexKW_Type::IndexKW_Type_PK, {pMid, pNo});
    m->Rel(master, part, TRelatKW_Type::RelatKW_Type_ID, {{mId, pMid}});
    auto* use = m->Ent(QStringLiteral("USE"));
    auto* uId = m->Col(use, QStringLiteral("U_ID"), dId, true);
    auto* uMid = m->Col(use, QStringLiteral("U_MID"), dId);
    auto* uNo = m->Col(use, QStringLiteral("U_NO"), dId);
    m->Idx(use, QStringLiteral("PK_USE"), TIndexKW_Type::IndexKW_Type_PK, {uId});
    m->Rel(master, use, TRelatKW_Type::RelatKW_Type_NI, {{mId, uMid}});
    // U_MID is already the foreign key to MASTER and here also forms half of the key to PART.
    // ColumnsOfTwoForeignKeysAreMarkedShared needs exactly this overlap.
    m->Rel(part, use, TRelatKW_Type::RelatKW_Type_NI, {{pMid, uMid}, {pNo, uNo}});

    auto* types = m->Ent(QStringLiteral("TYPES"));
    // The order matters: the view below picks its columns by position, so a new row before T_INT
    // would change what V_TYPES contains.
    const std::pair<const char*, TDomainKW*> columns[] = {
        {"T_CHAR", dCode},
        {"T_VARCHAR", dName},
        {"T_LONGVC", m->Dom(QStringLiteral("D_LONGVC"), S::DomainKW_SubType_Varchar, 300)},
        {"T_SMALL", m->Dom(QStringLiteral("D_SMALL"), S::DomainKW_SubType_Integer16)},
        {"T_INT", dId},
        {"T_FLOAT", m->Dom(QStringLiteral("D_FLOAT"), S::DomainKW_SubType_Float)},
        {"T_NUMERIC", m->Dom(QStringLiteral("D_NUMERIC"), S::DomainKW_SubType_Numeric, 10, 2)},
        {"T_DATE", dDate},
        {"T_TIME", m->Dom(QStringLiteral("D_TIME"), S::DomainKW_SubType_Time)},
        {"T_STAMP", m->Dom(QStringLiteral("D_STAMP"), S::DomainKW_SubType_DateTime)},
        {"T_MEMO", dMemo},
        {"T_CLOB", m->Dom(QStringLiteral("D_CLOB"), S::DomainKW_SubType_OraCLOB)},
        {"T_OBLOB", m->Dom(QStringLiteral("D_OBLOB"), S::DomainKW_SubType_OraBLOB)},
    };
    std::vector<TAttributeLinkKW*> typeLinks;
    for (const auto& [name, dom] : columns)
        typeLinks.push_back(m->Col(types, QString::fromLatin1(name), dom));
    // Position 0 is T_CHAR and position 4 is T_INT. The view gets no index, which
    // KeyChecksNameEntityAndDataset uses to provoke the message about the primary key.
    auto* view = m->Ent(QStringLiteral("V_TYPES"), TEntityKW_ObjType::EntityKW_View);
    m->ViewCol(view, typeLinks[0]);
    m->ViewCol(view, typeLinks[4]);
    m->Finish();
    return m;
}

// An in-memory dataset of the kind the concrete classes make; without FRelatLinkClass it builds no links.
class TTestInMem : public TMetaInMemDataSetBaseKW
{
public:
    // The three members below stand in for what a concrete class would answer. Set them before
    // Open, since columns and relationship links are worked out while the dataset opens.
    TInMemDataSetType FType = TInMemDataSetType::InMemDataSetType_InMem;
    TExtendedFieldTypeKW FExtendedType = TExtendedFieldTypeKW::extFType_Normal;
    TRelatLinkClassKW FRelatLinkClass;

    TInMemDataSetType InMemDataSetType() const override { return FType; }
    TExtendedFieldTypeKW FieldsExtendedType() const override { return FExtendedType; }
    TRelatLinkClassKW RelatLinkClass() const override { return FRelatLinkClass; }
};

// A query opened on rows given in code, so that no database is needed.
class TTestQuery : public TQueryBaseKW
{
public:
    // Counts how often the base asks for parameters. An open asks once and each ReRead once more,
    // so the database test arrives at 3.
    int FillParamsCalls = 0;
    void FillParams() override { ++FillParamsCalls; }
    TRelatLinkClassKW RelatLinkClass() const override { return {}; }

    // Columns are added before the rows are put in, so the values of each row must follow the
    // order of AColumns. Without ARows the dataset opens empty, which is enough for tests that
    // append their own record.
    void OpenOn(const QList<std::pair<QString, DacDataType>>& AColumns, const QList<QVariantList>& ARows = {})
    {
        DacRowSet rows;
        for (const auto& [name, type] : AColumns)
            rows.AddColumn(name, type);
        rows.Rows = ARows;
        OpenRowSet(std::move(rows));
    }
};

// The object dataset base with a store that is never opened: what the base answers itself.
class TTestObjDataSet : public TMetaObjDataSetBaseKW
{
protected:
    // The answers describe a store without rows: no object, a count of zero and no valid active
    // row. They suit calls about options, type and links, not calls that need a record.
    TRowObjKW* GetRowObj(int) const override { return nullptr; }
    quint64 GetRowObjID(const TRowObjKW&) const override { return 1; }
    bool IsRowDeleted(int) const override { return false; }
    bool IsRowInFilter(int) const override { return true; }
    int RowCount() const override { return 0; }
    std::unique_ptr<TRowObjKW> CreateRowObj() override { return nullptr; }
    void DeleteRowObj(TRowObjKW&) override {}
    void AddRowObj(std::unique_ptr<TRowObjKW>&&) override {}
    void CopyRowObj(const TRowObjKW&, TRowObjKW&) override {}
    bool IsActiveRowValid() const override { return false; }
    QVariant ReadValue(const db::DataRow&, const db::Field&) const override { return {}; }
    void WriteValue(db::DataRow&, const db::Field&, const QVariant&) override {}
};

class TablBaseTest : public ::testing::Test
{
protected:
    // The bank takes over the model first, then the source is pointed at the bank and opened. The
    // dataset gets just a name here, because each test chooses entity and options itself and some
    // need it unbound.
    TablBaseTest()
    {
        Appl();
        bank.MetaAssign(BuildTablModel());
        source.SetSchemabank(&bank);
        source.Open();
        ds.SetName(QStringLiteral("DS"));
    }

    // Binds a dataset to an entity of the model.
    template <class D> void Bind(D& ADataSet, const char* AEntity, std::optional<TOptDataSetKWSet> AOptions = {})
    {
        // Without AOptions the dataset keeps the defaults of its class. The dataset must be
        // closed, as each of these setters raises on an open one when the value changes.
        ADataSet.SetMetaSource(&source);
        ADataSet.SetMetaEntityName(QString::fromLatin1(AEntity));
        if (AOptions)
            ADataSet.SetOptionsKW(*AOptions);
    }
    // Looks in ds alone. Tests that make their own dataset must ask that one for its fields.
    db::Field& F(const char* AName) { return ds.FieldByName(QString::fromLatin1(AName)); }
    // Adds a persistent meta-aware field.
    static db::Field& AddField(db::DataSet& ADataSet, const char* AName, FT AType, int ASize = 0)
    {
        // The field must come from this factory, because a plain db::Field cannot be hooked to the
        // model and makes the open fail, as PlainFieldsAreRefused shows.
        return ADataSet.AddField(S_CreateSkemaField(QString::fromLatin1(AName), AType, ASize));
    }

    // The order of these members matters. They are destroyed from the bottom up, so the dataset
    // goes before the source it is bound to, and the source before the bank it points at.
    TSchemabankKW bank;
    TMetaSourceKW source;
    TTestInMem ds;
};

// --- Hooking at open

TEST_F(TablBaseTest, OpenTakesLabelsFormatsAndRangesFromTheModel)
{
    Bind(ds, "ITEM");
    ds.Open();
    EXPECT_EQ(F("I_NAME").DisplayLabel(), QStringLiteral("Item name"));
    EXPECT_EQ(F("I_MID").DisplayLabel(), F("I_MID").FieldName()) << "no label: the field name";
    EXPECT_EQ(ds.FindField(QStringLiteral("I_NOTE")), nullptr) << "memo columns stay out of an in-memory dataset";
    db::Field& amount = F("I_AMOUNT");
    EXPECT_EQ(amount.DisplayFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(amount.EditFormat(), QStringLiteral("0.00"));
    EXPECT_EQ(amount.MinValue(), QVariant(-100.0));
    EXPECT_EQ(amount.MaxValue(), QVariant(1000.0));
    EXPECT_EQ(amount.DisplayWidth(), 12);
    EXPECT_EQ(F("I_DATE").EditMask(), QStringLiteral("99.99.9999"));
    EXPECT_EQ(F("I_DATE").DisplayFormat(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_TRUE(F("I_UPPER").EditMask().isEmpty()) << "an all-upper picture is no edit mask";
    // I_MID leads to MASTER, whose key resolves to M_NAME, so the field is set to show the name
    // instead of the number. I_NAME belongs to no relationship and shows its own value.
    EXPECT_TRUE(TFieldSkemaHelperKW::ShowResolve(F("I_MID"))) << "the foreign key shows the master's name";
    EXPECT_FALSE(TFieldSkemaHelperKW::ShowResolve(F("I_NAME")));
    EXPECT_EQ(TFieldSkemaHelperKW::AttributeLink(F("I_NAME")), ds.MetaEntity()->GetAttributeLinkByName("I_NAME"));
    // Options can be changed only on a closed dataset, and the fields take them up at the next
    // open.
    ds.Close();
    ds.SetOptionsKW(ds.OptionsKW() - TOptDataSetKWSet{Opt::ogEditFormat, Opt::ogDisplayFormat, Opt::ogResolveActive});
    ds.Open();
    EXPECT_FALSE(TFieldSkemaHelperKW::ShowResolve(F("I_MID")));
    EXPECT_TRUE(F("I_AMOUNT").DisplayFormat().isEmpty());
    // No option speaks of ranges, yet the minimum disappears along with the formats. Switching
    // formats off therefore also gives up the range that a field would check on input.
    EXPECT_FALSE(F("I_AMOUNT").MinValue().isValid());
    EXPECT_TRUE(F("I_DATE").EditMask().isEmpty());
}

TEST_F(TablBaseTest, OptionsDecideReadOnlyAndRequired)
{
    // Each case names the options to take away from the defaults. A fresh dataset per case keeps
    // the settings of one case out of the next.
    for (const auto& c : kReadOnlyRequiredCases) {
        TTestInMem d;
        Bind(d, "ITEM", d.DefaultOptionsKW() - c.Without);
        d.Open();
        EXPECT_EQ(d.FieldByName(QStringLiteral("I_DATE")).ReadOnly(), c.ReadOnly);
        EXPECT_EQ(d.FieldByName(QStringLiteral("I_NAME")).Required(), c.Required);
        // I_UPPER is an ordinary editable column and must stay writable in each case, so taking
        // options away does not lock columns the model leaves open.
        EXPECT_FALSE(d.FieldByName(QStringLiteral("I_UPPER")).ReadOnly());
    }
}

TEST_F(TablBaseTest, VisibilityFollowsTheEntityView)
{
    using V = TMetaEntityViewKW;
    // I_AMOUNT is the telling column: it is off for browsing and on for assist. The normal view
    // hides it and the assist view shows it while hiding the other two. MetaEntityViewBrowse shows
    // it all the same, so that view does not follow the browse option.
    const struct
    {
        V View;
        bool Id, Name, Amount;
    } cases[] = {
        {V::MetaEntityViewAll, true, true, true},     {V::MetaEntityViewNorm, true, true, false},
        {V::MetaEntityViewAssi, false, false, true},  {V::MetaEntityViewResolve, false, false, false},
        {V::MetaEntityViewBrowse, true, true, true},
    };
    for (const auto& c : cases) {
        TTestInMem d;
        Bind(d, "ITEM");
        d.SetMetaEntityView(c.View);
        d.Open();
        EXPECT_EQ(d.FieldByName(QStringLiteral("I_ID")).Visible(), c.Id) << int(c.View);
        EXPECT_EQ(d.FieldByName(QStringLiteral("I_NAME")).Visible(), c.Name) << int(c.View);
        EXPECT_EQ(d.FieldByName(QStringLiteral("I_AMOUNT")).Visible(), c.Amount) << int(c.View);
    }
}

struct TypeCase
{
    const char* Name;
    FT Type;
    const char* Entity;
    const char* Column;
    bool InQuery; // else in an in-memory dataset
    // Tells whether the open succeeds while types are checked. With the check switched off each
    // case is expected to open, so this value then plays no part.
    bool Accepted;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.Name; }

class FieldTypeAcceptance : public TablBaseTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(FieldTypeAcceptance, DifferentTypesOpenOnlyWhereTheTableAllows)
{
    const TypeCase& c = GetParam();
    // Adds the field before the open, because the check compares the persistent field with the
    // model. A query gets a text column in each case, even for AutoIncForInteger, so the result's
    // own type does not decide. Call it once per dataset, since each call adds the field again.
    const auto open = [&](db::DataSet& ADataSet) {
        AddField(ADataSet, c.Column, c.Type, 30);
        if (auto* q = dynamic_cast<TTestQuery*>(&ADataSet))
            q->OpenOn({{QString::fromLatin1(c.Column), DacDataType::dtAnsiString}});
        else
            ADataSet.Open();
    };
    // Both passes use new datasets, because the first leaves a field behind and, if accepted, an
    // open dataset.
    for (const bool check : {true, false}) {
        TTestQuery query;
        TTestInMem inMem;
        // The cast gives both branches the common base type. Without it the two classes are
        // unrelated for the conditional and the line would not compile.
        db::DataSet& d = c.InQuery ? static_cast<db::DataSet&>(query) : inMem;
        d.SetName(QStringLiteral("DS"));
        // The binding goes through the helper interface because d is known here only as a
        // db::DataSet, whichever of the two it refers to.
        auto& intf = TDataSetSkemaHelperKW::GetSkemaHelperIntf(d);
        intf.SetMetaSource(&source);
        intf.SetMetaEntityName(QString::fromLatin1(c.Entity));
        if (!check)
            intf.SetOptionsKW(intf.OptionsKW() | TOptDataSetKWSet{Opt::ogNotCheckFieldTypeModelMapping});
        if (c.Accepted || !check) {
            EXPECT_NO_THROW(open(d)) << "type check " << check;
            EXPECT_TRUE(d.Active());
            continue;
        }
        EXPECT_EQ(MessageOf([&] { open(d); }), QStringLiteral("The dataset DS contains a field %1 with a field-datatype "
                                                              "different to the metamodel.")
                                                   .arg(QString::fromLatin1(c.Column)));
        // A refused open must leave the dataset closed, not half open with fields already hooked.
        EXPECT_FALSE(d.Active());
    }
}

// Some cases come in pairs that differ in one point. A string field for T_CHAR fails on the table
// but passes on the view. A memo field passes for the 300 characters of T_LONGVC and fails for the
// 20 of T_VARCHAR. A string field for T_MEMO passes in memory and fails in a query. A date-time
// field may hold a plain date, but a date field may not stand for T_STAMP, which would lose its
// time.
INSTANTIATE_TEST_SUITE_P(
    TablBase, FieldTypeAcceptance,
    ::testing::Values(TypeCase{"FloatForSmallint", FT::ftFloat, "TYPES", "T_SMALL", false, true},
                      TypeCase{"IntegerForFloat", FT::ftInteger, "TYPES", "T_FLOAT", false, false},
                      TypeCase{"IntegerForSmallint", FT::ftInteger, "TYPES", "T_SMALL", false, true},
                      TypeCase{"StringForChar", FT::ftString, "TYPES", "T_CHAR", false, false},
                      TypeCase{"StringForCharOfView", FT::ftString, "V_TYPES", "T_CHAR", false, true},
                      TypeCase{"FixedWideForChar", FT::ftFixedWideChar, "TYPES", "T_CHAR", false, true},
                      TypeCase{"WideForVarchar", FT::ftWideString, "TYPES", "T_VARCHAR", false, true},
                      TypeCase{"StringForMemoInMemory", FT::ftString, "TYPES", "T_MEMO", false, true},
                      TypeCase{"StringForClobInMemory", FT::ftString, "TYPES", "T_CLOB", false, true},
                      TypeCase{"StringForMemoInQuery", FT::ftString, "TYPES", "T_MEMO", true, false},
                      TypeCase{"DateTimeForDate", FT::ftDateTime, "TYPES", "T_DATE", false, true},
                      TypeCase{"DateTimeForTime", FT::ftDateTime, "TYPES", "T_TIME", false, true},
                      TypeCase{"DateForDateTime", FT::ftDate, "TYPES", "T_STAMP", false, false},
                      TypeCase{"AutoIncForInteger", FT::ftAutoInc, "TYPES", "T_INT", true, true},
                      TypeCase{"BlobForOraBlob", FT::ftBlob, "TYPES", "T_OBLOB", false, true},
                      TypeCase{"MemoForLongVarchar", FT::ftMemo, "TYPES", "T_LONGVC", false, true},
                      TypeCase{"MemoForShortVarchar", FT::ftMemo, "TYPES", "T_VARCHAR", false, false},
                      TypeCase{"LargeintForInteger", FT::ftLargeint, "TYPES", "T_INT", false, false},
                      TypeCase{"LargeintForIntegerOfView", FT::ftLargeint, "V_TYPES", "T_INT", true, true},
                      TypeCase{"BCDForNumeric", FT::ftBCD, "TYPES", "T_NUMERIC", false, false},
                      TypeCase{"BooleanForInteger", FT::ftBoolean, "TYPES", "T_INT", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TablBaseTest, ColumnsMissingFromTheModelAreReportedAndTheOpenGoesOn)
{
    Bind(ds, "ITEM");
    AddField(ds, "I_ID", FT::ftInteger);
    // Three kinds of field meet here: I_ID is in the model, EXTRA is a data field the model does
    // not know, and CALC is calculated. One box for EXTRA is therefore the right number.
    AddField(ds, "EXTRA", FT::ftString, 10);
    ds.AddField(S_CreateSkemaField(QStringLiteral("CALC"), FT::ftString, 10, db::FieldKind::Calculated));
    {
        // The block ends the life of this script before the next one is made below, so the boxes
        // of the two opens are counted apart. Enter is the answer given to the one box expected.
        ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
        ds.Open();
        ASSERT_EQ(boxes.Shown().size(), 1u) << "calculated fields are not reported";
        EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("MetaConnectAttributeLinksForQueryAndTable\r\nField: EXTRA not in "
                                                        "Meta-Modell!\r\nCheck Fieldspecifications."));
        EXPECT_TRUE(ds.Active());
    }
    ds.Close();
    ds.SetOptionsKW(ds.OptionsKW() - TOptDataSetKWSet{Opt::ogMetaNotConnectWarn});
    ScriptedMessageBoxes none;
    ds.Open();
    EXPECT_TRUE(none.Shown().empty());
}

TEST_F(TablBaseTest, PlainFieldsAreRefused)
{
    Bind(ds, "ITEM");
    // Name and type fit the model's I_ID, so the refusal can come only from the class of the
    // field.
    ds.AddField(std::make_unique<db::Field>(QStringLiteral("I_ID"), FT::ftInteger));
    EXPECT_TRUE(MessageOf([&] { ds.Open(); })
                    .startsWith(QStringLiteral("Not all Fields of the Dataset DS are have a Schemabank implementation\r\n"
                                               "Try to create the KW-FieldClass e.g. TStringFieldKW instead of "
                                               "TStringField\r\n")));
    EXPECT_FALSE(ds.Active());
}

TEST_F(TablBaseTest, FieldsAreHookedFromOpenToClose)
{
    EXPECT_TRUE(MessageOf([&] { ds.Open(); })
                    .startsWith(QStringLiteral("the Meta Link of DataSet DS should be active for this action!")));
    Bind(ds, "ITEM");
    // The reference stays usable after Close, because a field added by hand belongs to the dataset
    // and is not dropped with the open. The checks on its attribute link after closing need this.
    db::Field& name = AddField(ds, "I_NAME", FT::ftString, 20);
    ds.Open();
    EXPECT_NE(TFieldSkemaHelperKW::AttributeLink(name), nullptr);
    ds.Close();
    EXPECT_EQ(TFieldSkemaHelperKW::AttributeLink(name), nullptr);
    // The binding to ITEM is still in place; the option alone keeps the field unhooked at the next
    // open.
    ds.SetOptionsKW(ds.OptionsKW() | TOptDataSetKWSet{Opt::ogNotMetaAware});
    ds.Open();
    EXPECT_EQ(TFieldSkemaHelperKW::AttributeLink(name), nullptr) << "no meta work without meta awareness";
}

// --- Field definitions of the in-memory dataset

TEST_F(TablBaseTest, InMemoryTypesChooseTheirColumns)
{
    using T = TInMemDataSetType;
    // An in-memory dataset takes all columns but the memo, and the row type takes the memo as
    // well. Assist means the key plus the columns marked for assist, here I_AMOUNT, and PK means
    // the key alone. The order is that of the model.
    const struct
    {
        T Type;
        QString Fields;
    } cases[] = {
        {T::InMemDataSetType_InMem, "I_ID,I_MID,I_NAME,I_UPPER,I_CODE,I_AMOUNT,I_DATE"},
        {T::InMemDataSetType_Assist, "I_ID,I_AMOUNT"},
        {T::InMemDataSetType_PK, "I_ID"},
        {T::InMemDataSetType_Row, "I_ID,I_MID,I_NAME,I_UPPER,I_CODE,I_AMOUNT,I_DATE,I_NOTE"},
    };
    for (const auto& c : cases) {
        TTestInMem d;
        d.FType = c.Type;
        Bind(d, "ITEM");
        d.Open();
        QStringList names;
        for (int i = 0; i < d.Fields().Count(); ++i)
            names << d.Fields()[i].FieldName();
        EXPECT_EQ(names.join(u','), c.Fields) << int(c.Type);
    }
    TTestInMem row;
    row.FType = T::InMemDataSetType_Row;
    Bind(row, "ITEM");
    row.Open();
    // The memo column becomes a plain string of 30 characters in a row dataset, although its
    // domain gives no length.
    EXPECT_EQ(row.FieldByName(QStringLiteral("I_NOTE")).DataType(), FT::ftString);
    EXPECT_EQ(row.FieldByName(QStringLiteral("I_NOTE")).Size(), 30);
}

// --- Writing fields

TEST_F(TablBaseTest, WritesPassTheSchemabanksFormatAndValidation)
{
    QStringList seen;
    const struct
    {
        const char* Name;
        TOptDataSetKWSet Without;
        const char* Field;
        QVariant Input;
        // Installs the handlers of the case on the bank. It runs before the dataset is made, so
        // they are already active for the first write.
        std::function<void()> Handlers;
        QVariant Stored;
        QStringList Seen = {};
    } cases[] = {
        {"picture upper-cases", {}, "I_UPPER", "abc", {}, "ABC"},
        {"no formatting", {Opt::ogFormat}, "I_UPPER", "abc", {}, "abc"},
        {"empty text is null", {}, "I_NAME", "", {}, QVariant()},
        {"format handler sees the pending value", {}, "I_NAME", "x",
         [&] { bank.OnFldFormat = [&](TDomainKW*, db::Field* AField) { seen << AField->AsString(); }; }, "x",
         {"x"}},
        {"validation handler sets the field again", {}, "I_NAME", "x",
         [&] {
             // The handler writes the field it is validating. That inner write must not run the
             // handler again, or the text would go on growing; "x" has to end as "xy", not "xyy".
             bank.OnFldValid = [&](TDomainKW*, db::Field* AField, bool&) {
                 AField->SetAsString(AField->AsString() + QStringLiteral("y"));
             };
         },
         "xy"},
        {"handler empties the text", {}, "I_NAME", "x",
         [&] { bank.OnFldValid = [&](TDomainKW*, db::Field* AField, bool&) { AField->SetAsString(QString()); }; },
         QVariant()},
        {"no validation", {Opt::ogValidate}, "I_NAME", "x",
         [&] { bank.OnFldValid = [&](TDomainKW*, db::Field*, bool& AError) { AError = true; }; }, "x"},
    };
    for (const auto& c : cases) {
        // The bank is shared by all cases, so handlers of the previous case are removed first.
        // Without this a case without handlers would still be formatted or validated by the one
        // before.
        bank.OnFldFormat = nullptr;
        bank.OnFldValid = nullptr;
        seen.clear();
        if (c.Handlers)
            c.Handlers();
        TTestInMem d;
        Bind(d, "ITEM", d.DefaultOptionsKW() - c.Without);
        d.Open();
        d.Append();
        // Gives the field a value to lose. Otherwise the cases that expect null would pass even if
        // the write did nothing.
        d.FieldByName(QStringLiteral("I_NAME")).SetAsString(QStringLiteral("old"));
        // The write of "old" has already run the format handler. Without clearing, the list would
        // hold "old" and "x" instead of "x" alone.
        seen.clear();
        d.FieldByName(QString::fromLatin1(c.Field)).SetValue(c.Input);
        EXPECT_EQ(d.FieldByName(QString::fromLatin1(c.Field)).Value(), c.Stored) << c.Name;
        EXPECT_EQ(seen, c.Seen) << c.Name;
    }
    // The handlers refer to locals of this test, while the bank lives on in the fixture until
    // after the body ends. Removing them keeps the bank from holding dead references.
    bank.OnFldFormat = nullptr;
    bank.OnFldValid = nullptr;
}

TEST_F(TablBaseTest, RejectedValuesAreNotStored)
{
    bank.OnFldValid = [](TDomainKW*, db::Field* AField, bool& AError) { AError = AField->AsString() == "bad"; };
    Bind(ds, "ITEM");
    ds.Open();
    ds.Append();
    F("I_NAME").SetAsString(QStringLiteral("good"));
    // The two refusals differ in kind. A validation handler that reports an error ends the write
    // with the silent EAbort, while a value outside the domain's range raises a database error.
    // After the first one the old value "good" must still be there.
    EXPECT_THROW(F("I_NAME").SetAsString(QStringLiteral("bad")), EAbort);
    EXPECT_EQ(F("I_NAME").AsString(), QStringLiteral("good"));
    EXPECT_THROW(F("I_AMOUNT").SetAsFloat(2000), db::EDatabaseError) << "the domain's range";
}

TEST_F(TablBaseTest, AChangeHandlerThatSetsItsFieldAgainIsStored)
{
    Bind(ds, "ITEM");
    ds.Open();
    // The comparison with "a" ends the recursion, since the inner write of "b" calls this handler
    // again and then finds nothing to do. The outer write of "a" must not be stored over "b"
    // afterwards.
    F("I_NAME").OnChange = [](db::Field& AField) {
        if (AField.AsString() == QStringLiteral("a"))
            AField.SetAsString(QStringLiteral("b"));
    };
    ds.Append();
    F("I_NAME").SetAsString(QStringLiteral("a"));
    EXPECT_EQ(F("I_NAME").AsString(), QStringLiteral("b"));
}

TEST_F(TablBaseTest, QueryByExampleOperatorsLiveBesideTheValues)
{
    ds.FExtendedType = TExtendedFieldTypeKW::extFType_QBE;
    // I_NAME is required and stays empty here, so the post below would fail unless the required
    // check is switched off. A search row has to be allowed to leave columns blank.
    Bind(ds, "ITEM", ds.DefaultOptionsKW() - TOptDataSetKWSet{Opt::ogRequiredFields});
    ds.Open();
    ds.Append();
    F("I_ID").SetAsInteger(7);
    ds.Post();
    // The record was posted and the dataset is browsing. Setting an operator alone puts it into
    // edit mode, just as writing a value would, and leaves the value 7 untouched.
    TFieldSkemaHelperKW::SetSQLCompOperator(F("I_ID"), TSQLCompOperator::SQLCompOp_GtEq);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    ds.First(); // posts: the operator counts as a change
    EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(F("I_ID")), TSQLCompOperator::SQLCompOp_GtEq);
    EXPECT_EQ(F("I_ID").AsInteger(), 7);
}

// --- New records and their events

TEST_F(TablBaseTest, NewRecordsGetDefaultsAfterTheApplicationsHandler)
{
    QStringList log;
    QWidget form;
    // The handler is offered to each field, so it picks out I_NAME by name. The other fields of
    // the new record remain empty.
    bank.OnFldDefault = [&](TDomainKW*, db::Field* AField) {
        if (AField->FieldName() == QStringLiteral("I_NAME"))
            AField->SetAsString(QStringLiteral("default"));
    };
    bank.DSOnNewRecord = [&](TEntityKW* AEntity, db::DataSet* ADataSet, QWidget* AOwner) {
        log << QStringLiteral("bank %1 %2 %3").arg(AEntity->Name(), ADataSet->Name()).arg(AOwner == &form);
    };
    // Logs the name as the application finds it. The entry is "app " with nothing after it, which
    // proves that the default is written after this handler has run.
    ds.OnNewRecord = [&](db::DataSet& ADataSet) { log << "app " + ADataSet.FieldByName("I_NAME").AsString(); };
    Bind(ds, "ITEM", ds.DefaultOptionsKW() | TOptDataSetKWSet{Opt::ogDefaultFieldValues, Opt::ogSchemabankDSEvents});
    ds.SetOwner(&form);
    ds.Open();
    ds.Append();
    EXPECT_EQ(F("I_NAME").AsString(), QStringLiteral("default"));
    // The final 1 says that the bank's event received the form set as owner. The order is the
    // application first, then the defaults, then the bank.
    EXPECT_EQ(log, (QStringList{"app ", "bank ITEM DS 1"}));
    ds.Cancel();
    ds.Close();
    ds.SetOptionsKW(ds.DefaultOptionsKW());
    ds.Open();
    ds.Append();
    EXPECT_TRUE(F("I_NAME").IsNull()) << "no defaults and no schema bank events by default";
    // Two entries come from the first append and one from the application's handler in the second.
    // A bank event would have made it four.
    EXPECT_EQ(log.size(), 3);
}

TEST_F(TablBaseTest, SchemabankEventsRunInTheKitsOrder)
{
    QStringList log;
    // The events are named by pointers to members, so one loop can fill them all. DSOnNewRecord is
    // left out, which is why OnNewRecord appears once in the log, from the application.
    const std::pair<TSchemabankDataSetEventKW TSchemabankKW::*, const char*> bankEvents[] = {
        {&TSchemabankKW::DSBeforeInsert, "BeforeInsert"}, {&TSchemabankKW::DSAfterInsert, "AfterInsert"},
        {&TSchemabankKW::DSBeforePost, "BeforePost"},     {&TSchemabankKW::DSAfterPost, "AfterPost"},
        {&TSchemabankKW::DSBeforeEdit, "BeforeEdit"},     {&TSchemabankKW::DSAfterEdit, "AfterEdit"},
        {&TSchemabankKW::DSBeforeCancel, "BeforeCancel"}, {&TSchemabankKW::DSAfterCancel, "AfterCancel"},
        {&TSchemabankKW::DSBeforeDelete, "BeforeDelete"}, {&TSchemabankKW::DSAfterDelete, "AfterDelete"},
    };
    for (const auto& [event, eventName] : bankEvents) {
        const auto name = eventName; // a lambda may not capture a structured binding (clang 14)
        bank.*event = [&log, name](TEntityKW*, db::DataSet*, QWidget*) { log << QStringLiteral("bank ") + name; };
    }
    RecordEditEvents(ds, log);
    Bind(ds, "ITEM", ds.DefaultOptionsKW() | TOptDataSetKWSet{Opt::ogSchemabankDSEvents});
    ds.Open();
    // The values follow the field order I_ID, I_MID, I_NAME. The name has to be given because the
    // column is required and the record is posted at once.
    ds.AppendRecord({1, 1, "n"});
    ds.Edit();
    ds.Cancel();
    ds.Delete();
    // In each pair the bank's event comes before the application's. Scrolling has no bank event,
    // so those entries stand alone. An insert is complete before the post begins, and the
    // new-record event falls between the two halves of the insert.
    EXPECT_EQ(log, (QStringList{"bank BeforeInsert", "BeforeInsert", "BeforeScroll", "OnNewRecord",
                                "bank AfterInsert", "AfterInsert", "AfterScroll", "bank BeforePost", "BeforePost",
                                "bank AfterPost", "AfterPost", "bank BeforeEdit", "BeforeEdit", "bank AfterEdit",
                                "AfterEdit", "bank BeforeCancel", "BeforeCancel", "bank AfterCancel", "AfterCancel",
                                "bank BeforeDelete", "BeforeDelete", "BeforeScroll", "bank AfterDelete",
                                "AfterDelete", "AfterScroll"}));
    log.clear();
    ds.Close();
    ds.SetOptionsKW(ds.OptionsKW() | TOptDataSetKWSet{Opt::ogNotMetaAware});
    ds.Open();
    // I_NAME is left empty and the post still goes through, since the model's required rule does
    // not apply to a dataset that is not meta aware.
    ds.AppendRecord({2});
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforePost", "AfterPost"}))
        << "not meta aware: the application's events only";
}

TEST_F(TablBaseTest, InsertOnlyColumnsAreWritableOnlyInNewRecords)
{
    Bind(ds, "ITEM");
    ds.Open();
    db::Field& code = F("I_CODE");
    // While browsing, the column is locked. The lock is lifted when a record is inserted and set
    // again by both ways out of the insert, Post and Cancel; the test takes each of them.
    EXPECT_TRUE(code.ReadOnly());
    ds.Append();
    EXPECT_FALSE(code.ReadOnly());
    code.SetAsString(QStringLiteral("AB"));
    F("I_ID").SetAsInteger(1);
    F("I_NAME").SetAsString(QStringLiteral("n"));
    ds.Post();
    EXPECT_TRUE(code.ReadOnly());
    ds.Edit();
    // An existing record in edit mode does not count as new, so the write is refused and "AB"
    // survives.
    EXPECT_THROW(code.SetAsString(QStringLiteral("CD")), db::EDatabaseError);
    ds.Cancel();
    ds.Append();
    ds.Cancel();
    EXPECT_TRUE(code.ReadOnly());
    EXPECT_EQ(code.AsString(), QStringLiteral("AB"));
}

// --- Relationship links

TEST_F(TablBaseTest, PostsCheckTheForeignKeys)
{
    // Must be set before Open, because the links are built then and dropped at Close. In this test
    // 5 is an accepted master key and 7 is not.
    ds.FRelatLinkClass = LinksTo({5});
    Bind(ds, "ITEM", ds.DefaultOptionsKW() | TOptDataSetKWSet{Opt::ogCheckRelatFields});
    ds.Open();
    ASSERT_EQ(ds.RelatLinkCount(), 1);
    EXPECT_EQ(ds.RelatLinks(0)->Relat()->Entity_Parent()->Name(), QStringLiteral("MASTER"));
    ds.Append();
    F("I_ID").SetAsInteger(1);
    F("I_NAME").SetAsString(QStringLiteral("n"));
    F("I_MID").SetAsInteger(7);
    EXPECT_EQ(MessageOf([&] { ds.Post(); }),
              QStringLiteral("Cannot Post the Record.\r\nInvalid Value for Relationship with Field(s): Master of the item."));
    // A refused post keeps the record in insert mode, so the input is not lost and the key can be
    // corrected.
    EXPECT_EQ(ds.State(), db::DataSetState::Insert);
    // Called directly, the check hands back the field at fault instead of raising, and null when
    // there is nothing to object to.
    EXPECT_EQ(ds.SkemaHelperImpl().CheckRelatFields(false), &F("I_MID"));
    F("I_MID").Clear();
    EXPECT_EQ(ds.SkemaHelperImpl().CheckRelatFields(false), nullptr) << "an empty key is not checked";
    F("I_MID").SetAsInteger(5);
    ds.Post();
    ds.Close();
    EXPECT_EQ(ds.RelatLinkCount(), 0);
    // The links are built again at this open, as FRelatLinkClass is still set, but the option is
    // off, so key 7 goes through. The count is 1 because the record posted earlier went with the
    // Close.
    ds.SetOptionsKW(ds.DefaultOptionsKW());
    ds.Open();
    ds.AppendRecord({2, 7, "m"});
    EXPECT_EQ(ds.RecordCount(), 1) << "without ogCheckRelatFields any key is posted";
}

TEST_F(TablBaseTest, ColumnsOfTwoForeignKeysAreMarkedShared)
{
    ds.FRelatLinkClass = LinksTo({});
    Bind(ds, "USE");
    ds.Open();
    ASSERT_EQ(ds.RelatLinkCount(), 2);
    QStringList members;
    for (int l = 0; l < ds.RelatLinkCount(); ++l)
        for (int m = 0; m < ds.RelatLinks(l)->RelatLinkMembersCount(); ++m) {
            const TRelatLinkMemberKW* member = ds.RelatLinks(l)->GetRelatLinkMembers(m);
            members << member->CurrentAttrLink()->Name() + (member->UsedInOtherRelatLinks() ? "*" : "");
        }
    // Sorting makes the result independent of the order in which the links are built.
    members.sort();
    // U_MID appears once in the link to MASTER and once in the link to PART, and both entries
    // carry the mark. U_NO belongs to the second link alone and has none.
    EXPECT_EQ(members, (QStringList{"U_MID*", "U_MID*", "U_NO"}));
}

// --- The binding

TEST_F(TablBaseTest, BindingChangesNeedAClosedDataset)
{
    Bind(ds, "ITEM");
    ds.Open();
    const QString closedOnly =
        QStringLiteral("TDataSetSkemaHelperKW: DataSet 'DS' has no be inactive to perform this action");
    // Each call alters one part of the binding: options, entity, view and source. Each raises
    // before anything changes, so the checks after the loop still find ITEM and the old options.
    const std::function<void()> changes[] = {
        [&] { ds.SetOptionsKW(ds.OptionsKW() | TOptDataSetKWSet{Opt::ogSmartChildInsert}); },
        [&] { ds.SetMetaEntityName(QStringLiteral("MASTER")); },
        [&] { ds.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewNorm); },
        [&] { ds.SetMetaSource(nullptr); },
    };
    for (const auto& change : changes)
        EXPECT_EQ(MessageOf(change), closedOnly);
    EXPECT_NO_THROW(ds.SetOptionsKW(ds.OptionsKW())) << "an unchanged value is no change";
    EXPECT_NO_THROW(ds.SetMetaEntityName(QStringLiteral("ITEM")));
    ds.Close();
    ds.SetMetaEntityName(QStringLiteral("MASTER"));
    EXPECT_EQ(ds.MetaEntity()->Name(), QStringLiteral("MASTER"));
}

TEST_F(TablBaseTest, FamiliesAnswerTheirDefaultsAndRefuseTheUnoverridden)
{
    TTestQuery query;
    TTestObjDataSet obj;
    const TOptDataSetKWSet queryDefaults{Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogMasterFieldSuppress,
                                         Opt::ogEditFormat,         Opt::ogDisplayFormat, Opt::ogRequiredFields,
                                         Opt::ogReadonlyFields,     Opt::ogValidate,      Opt::ogFormat,
                                         Opt::ogDefaultFieldValues, Opt::ogSchemabankDSEvents,
                                         Opt::ogUseApplMarkRequiredFields};
    // Datasets that hold their records themselves start without default values and without the
    // bank's events. NewRecordsGetDefaultsAfterTheApplicationsHandler has to switch both on for
    // this reason.
    const TOptDataSetKWSet recordDefaults =
        queryDefaults - TOptDataSetKWSet{Opt::ogDefaultFieldValues, Opt::ogSchemabankDSEvents};
    EXPECT_EQ(query.OptionsKW(), queryDefaults);
    EXPECT_EQ(obj.OptionsKW(), recordDefaults);
    EXPECT_EQ(ds.OptionsKW(), recordDefaults);
    EXPECT_EQ(query.DataSetType(), TDataSetTypeKW::DataSetTypeKW_Query);
    EXPECT_EQ(obj.DataSetType(), TDataSetTypeKW::DataSetTypeKW_ObjDataSet);
    EXPECT_EQ(ds.DataSetType(), TDataSetTypeKW::DataSetTypeKW_InMemDataSet);
    ds.FExtendedType = TExtendedFieldTypeKW::extFType_DomainInput;
    EXPECT_EQ(ds.ExtendedFieldType(), TExtendedFieldTypeKW::extFType_DomainInput);
    EXPECT_EQ(ds.RelatLinkCount(), 0);
    // An index with no link behind it gives null, so a caller can test the result instead of the
    // count.
    EXPECT_EQ(ds.RelatLinks(0), nullptr);

    const QString never = QStringLiteral("Internal Error: %1: this code segment should never be used.");
    // The class name in front of the method skips the override in the test class and reaches the
    // base's own version. TTestObjDataSet does not override RelatLinkClass, so there the plain
    // call is enough.
    const std::pair<std::function<void()>, const char*> refusals[] = {
        {[&] { query.TQueryBaseKW::RelatLinkClass(); }, "TQueryBaseKW.RelatLinkClass"},
        {[&] { obj.RelatLinkClass(); }, "TMetaObjDataSetBaseKW.RelatLinkClass"},
        {[&] { ds.TMetaInMemDataSetBaseKW::RelatLinkClass(); }, "TMetaInMemDataSetBaseKW.RelatLinkClass"},
        {[&] { ds.TMetaInMemDataSetBaseKW::InMemDataSetType(); }, "TMetaInMemDataSetBaseKW.InMemDataSetType"},
    };
    for (const auto& [call, method] : refusals)
        EXPECT_EQ(MessageOf(call), never.arg(QString::fromLatin1(method)));
}

TEST_F(TablBaseTest, KeyChecksNameEntityAndDataset)
{
    EXPECT_TRUE(MessageOf([&] { ds.CheckPKIndex(); }).startsWith(QStringLiteral("the Meta Link of DataSet DS")));
    Bind(ds, "V_TYPES");
    EXPECT_EQ(MessageOf([&] { ds.CheckPKIndex(); }),
              QStringLiteral("the Entity V_TYPES of DataSet DS should have a valid Primary Key Index!"));
    // The entity can be exchanged here because the dataset was never opened. The check of the key
    // index needs the binding alone, not an open dataset.
    ds.SetMetaEntityName(QStringLiteral("ITEM"));
    EXPECT_NO_THROW(ds.CheckPKIndex());
}

TEST_F(TablBaseTest, ReReadReturnsToTheRecord)
{
    Bind(ds, "ITEM");
    ds.Open();
    for (int i = 1; i <= 3; ++i)
        ds.AppendRecord({i, 1, "n"});
    // The middle record is chosen because neither a return to the first nor a stop at the last
    // would give the expected 2.
    ds.SetRecNo(2);
    ds.ReRead();
    EXPECT_EQ(F("I_ID").AsInteger(), 2);
}

// --- The query

class TablQueryTest : public TablBaseTest
{
protected:
    TablQueryTest()
    {
        Bind(master, "MASTER");
        master.SetName(QStringLiteral("MASTERDS"));
        q.SetName(QStringLiteral("Q"));
        Bind(q, "ITEM");
        // The two lists belong together by position: M_ID of the master supplies I_MID of the
        // detail. The second name is in lower case and still finds its field. The master source is
        // left to the test that needs it.
        q.SetMasterFields(QStringLiteral("M_ID"));
        q.SetMasterSyncFields(QStringLiteral("i_mid"));
    }
    void OpenItems()
    {
        // The columns deliberately stand in another order than in the model, so that the sorting
        // of the fields can be seen.
        q.OpenOn({{"I_NAME", DacDataType::dtAnsiString}, {"I_MID", DacDataType::dtInt32}, {"I_ID", DacDataType::dtInt32}});
    }

    // The source holds a pointer to the master and must come after it, so that it is destroyed
    // first. The query comes last because it may hold the source.
    TTestInMem master;
    db::DataSource masterSource{&master};
    TTestQuery q;
};

TEST_F(TablQueryTest, OpensOnTheSchemabanksConnectionWithItsSQLPrepared)
{
    OpenItems();
    // The name was never set on the query; it comes from the model's FConnectionName through the
    // binding.
    EXPECT_EQ(q.ConnectionName(), QStringLiteral("TABLCON"));
    EXPECT_EQ(q.Fields()[0].FieldName() + q.Fields()[1].FieldName() + q.Fields()[2].FieldName(),
              QStringLiteral("I_IDI_MIDI_NAME"))
        << "fields in column order";
    EXPECT_TRUE(q.SQLPrepared());
    EXPECT_EQ(q.FillParamsCalls, 1);
    EXPECT_FALSE(q.FieldByName(QStringLiteral("I_MID")).Visible()) << "master-sync fields are hidden";
    EXPECT_EQ(MessageOf([&] { q.SetMasterFields(QStringLiteral("M_NAME")); }),
              QStringLiteral("Q: Cannot perform this operation on an open dataset"));
    q.Close();
    // Changing the master fields drops the prepared state, as the SQL depends on them. It has to
    // be prepared again by hand before the next check can show that a change of the view drops it
    // too.
    q.SetMasterFields(QStringLiteral("M_ID;M_NAME"));
    EXPECT_FALSE(q.SQLPrepared());
    q.SetSQLPrepared(true);
    EXPECT_TRUE(q.SQLPrepared());
    q.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewNorm);
    EXPECT_FALSE(q.SQLPrepared()) << "a binding change drops the prepared SQL";
}

TEST_F(TablQueryTest, NewDetailRecordsTakeTheMastersKeyBeforeTheApplicationsHandler)
{
    // The master needs a current record before the detail appends, since its key 5 is copied into
    // I_MID at that moment.
    master.Open();
    master.AppendRecord({5, "five"});
    q.SetMasterSource(&masterSource);
    QVariant seen;
    q.OnNewRecord = [&](db::DataSet& ADataSet) { seen = ADataSet.FieldByName(QStringLiteral("I_MID")).Value(); };
    OpenItems();
    const auto before = q.MetaEntity()->LastDBDataChange();
    q.Append();
    // The handler already finds the key in place, so an application can rely on it or replace it
    // there.
    EXPECT_EQ(seen, QVariant(5));
    q.FieldByName(QStringLiteral("I_ID")).SetAsInteger(1);
    q.FieldByName(QStringLiteral("I_NAME")).SetAsString(QStringLiteral("one"));
    q.Post();
    EXPECT_NE(q.MetaEntity()->LastDBDataChange(), before) << "a post stamps the entity's last data change";
}

TEST_F(TablQueryTest, InsertsChecksTheMasterFirst)
{
    enum class Master { None, Closed, Inserting, Empty, WithRecord };
    // The states run from no master at all to one with a record. Automatic posting helps only
    // where there is something to post: an inserting master is saved and the detail goes on, while
    // an empty one is refused even with the option on.
    const struct
    {
        Master State;
        bool AutoPost;
        QString Message;
    } cases[] = {
        {Master::None, false, "No valid parent relationship found for Item [ITEM]."},
        {Master::Closed, false, "No valid parent relationship found for Item [ITEM]."},
        {Master::Inserting, false, "Before you can insert you must first save the current record in Master [MASTER]."},
        {Master::Inserting, true, "<no exception>"},
        {Master::Empty, true, "Before you can insert you must first add a new record in Master [MASTER]."},
        {Master::WithRecord, false, "<no exception>"},
    };
    for (const auto& c : cases) {
        TTestInMem m;
        Bind(m, "MASTER");
        db::DataSource src(&m);
        TTestQuery d;
        // This option switches the check of the master on. The options are added to the query's
        // defaults, and the second one below only when the case asks for it.
        Bind(d, "ITEM", d.OptionsKW() | TOptDataSetKWSet{Opt::ogSmartChildInsert});
        if (c.AutoPost)
            d.SetOptionsKW(d.OptionsKW() | TOptDataSetKWSet{Opt::ogAutoPostParent});
        if (c.State != Master::None)
            d.SetMasterSource(&src);
        if (c.State != Master::Closed && c.State != Master::None)
            m.Open();
        if (c.State == Master::WithRecord)
            m.AppendRecord({1});
        if (c.State == Master::Inserting) {
            m.Append();
            // The key is filled in so that the master's record is one worth saving when automatic
            // posting takes place.
            m.FieldByName(QStringLiteral("M_ID")).SetAsInteger(2);
        }
        d.OpenOn({{"I_ID", DacDataType::dtInt32}});
        EXPECT_EQ(MessageOf([&] { d.Append(); }), c.Message) << int(c.State);
        // MessageOf gives this text when nothing was raised, so the expected message also says
        // whether the insert took place. A refused append must leave the detail browsing.
        const bool inserted = c.Message == QStringLiteral("<no exception>");
        EXPECT_EQ(d.State(), inserted ? db::DataSetState::Insert : db::DataSetState::Browse);
        if (c.State == Master::Inserting && c.AutoPost) {
            EXPECT_EQ(m.State(), db::DataSetState::Browse) << "the master was posted";
        }
    }
}

TEST(TablQueryDbTest, ReReadKeepsTheRecordAndSetsTheEditMode)
{
    Appl();
    // Declared first so that it is destroyed last, after the connection that keeps the database
    // file open in this directory.
    QTemporaryDir dir;
    TSchemabankKW bank;
    bank.MetaAssign(BuildTablModel());
    TMetaSourceKW source;
    source.SetSchemabank(&bank);
    source.Open();
    TADxConnectionKW con(QStringLiteral("dbTabl"));
    con.SetDirectADOConnectionString(ConnectionStringFor(Driver::SQLite, dir.filePath("t.db")));
    // The name must equal the model's FConnectionName, because the query is given no connection of
    // its own and finds this one by name.
    con.SetConnectionName(QStringLiteral("TABLCON"));
    con.Open();
    TADxQueryKW exec;
    exec.SetConnection(&con);
    // The table has just two of ITEM's columns. The query needs no more, since the fields follow
    // its result and not the full entity.
    for (const char* sql : {"CREATE TABLE ITEM (I_ID INTEGER NOT NULL PRIMARY KEY, I_NAME VARCHAR(20))",
                            "INSERT INTO ITEM VALUES (1, 'a'), (2, 'b'), (3, 'c')"}) {
        exec.SetSQLText(QString::fromLatin1(sql));
        exec.ExecSQL();
    }
    TTestQuery q;
    q.SetMetaSource(&source);
    q.SetMetaEntityName(QStringLiteral("ITEM"));
    q.SetSQLText(QStringLiteral("SELECT I_ID, I_NAME FROM ITEM ORDER BY I_ID"));
    // Starts out live so that the first ReRead has something to switch off and the second
    // something to switch on again.
    q.SetRequestLive(true);
    q.Open();
    q.SetRecNo(2);
    q.ReRead(TDataSetReReadEditModeKW::dsReReadEditMode_False);
    EXPECT_FALSE(q.RequestLive());
    EXPECT_EQ(q.FieldByName(QStringLiteral("I_ID")).AsInteger(), 2);
    // The last record is a case of its own, because a search that stops one short would still have
    // passed for record 2.
    q.Last();
    q.ReRead(TDataSetReReadEditModeKW::dsReReadEditMode_True);
    EXPECT_TRUE(q.RequestLive());
    EXPECT_EQ(q.FieldByName(QStringLiteral("I_ID")).AsInteger(), 3) << "the last record is kept too";
    // One call for the open and one for each of the two ReReads, so the parameters are filled anew
    // whenever the rows are fetched.
    EXPECT_EQ(q.FillParamsCalls, 3);
}

} // namespace

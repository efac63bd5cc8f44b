#pragma once
// A schema bank over a small in-memory model for the tests of the meta-aware fields, a QBE dataset
// stand-in that keeps one compare operator per record and field, and a relationship-link member stub.
//
//   PARENT  P_ID NUM (key), P_NAME CODE
//   ITEM    I_ID NUM (key), I_NAME CODE (searched upper-case), I_CODE CHR4, I_UP UPPER (@U), I_SMALL SMALL,
//           I_AMT AMT, I_DAY DAY, I_STAMP STAMP (date-time style), I_TS TS, I_NOTE NOTE (memo),
//           I_KIND KIND (lookup A/B), I_FLAG FLAG (Y/N), I_RICH RICH (rich text), I_LONG LONGSTR (memo style),
//           I_PID NUM -> PARENT.P_ID
//   PAIR    PA_A NUM, PA_B CODE (two-column key)
//   PAIR_REF R_ID NUM (key), R_A NUM, R_B CODE -> PAIR (PA_A, PA_B), R_NOTE CODE; R_A and R_B shown in
//           browse lists, R_NOTE in assist lists
#include "../foundation/ApplFixture.h"
#include "TestSupport.h"
#include "db/MemDataSet.h"
#include "generator/kwMetObjGen.h"
#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFields.h"

#include <QHash>
#include <functional>
#include <gtest/gtest.h>

namespace talvex::test {

inline std::unique_ptr<TModelsmithKW> BuildFieldModel()
{
    using S = TDomainKW_SubType;
    auto m = std::make_unique<TModelsmithKW>();
    TMetaProjectDefKW def(QStringLiteral("FIELDS"));
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    m->ModelCreationPrepare(def);
    auto dom = [&](const char* AName, S AType, quint16 ALen = 0) {
        TDomainGenKW* d = m->AddDomainGen(QString::fromLatin1(AName));
        d->SetDomSubType(AType);
        d->SetLen(ALen);
        return d;
    };
    TDomainGenKW* code = dom("CODE", S::DomainKW_SubType_Varchar, 10);
    code->SetLblShort(QStringLiteral("Code"));
    TDomainGenKW* chr = dom("CHR4", S::DomainKW_SubType_Char, 4);
    chr->SetLblShort(QStringLiteral("Chr"));
    dom("UPPER", S::DomainKW_SubType_Varchar, 10)->SetPicture(QStringLiteral("@U"));
    TDomainGenKW* num = dom("NUM", S::DomainKW_SubType_Integer32);
    num->SetLblShort(QStringLiteral("Number"));
    dom("SMALL", S::DomainKW_SubType_Integer16)->SetLblShort(QStringLiteral("Small"));
    TDomainGenKW* amt = dom("AMT", S::DomainKW_SubType_Double);
    dom("DAY", S::DomainKW_SubType_Date)->SetLblShort(QStringLiteral("Day"));
    dom("STAMP", S::DomainKW_SubType_DateTime)->SetStyle(TDomainKW_Style::DomainKW_Style_DateTime);
    dom("TS", S::DomainKW_SubType_DateTime);
    dom("NOTE", S::DomainKW_SubType_LongVarchar)->SetStyle(TDomainKW_Style::DomainKW_Style_Memo);
    TDomainGenKW* kind = dom("KIND", S::DomainKW_SubType_Char, 1);
    kind->SetStyle(TDomainKW_Style::DomainKW_Style_Lookup);
    kind->ValueListCreateAndInit(QStringLiteral("TKind"), QStringLiteral("kind_"));
    kind->ValueListAddItem(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("Alpha"), {}, {}, {});
    kind->ValueListAddItem(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("Beta"), {}, {},
                           {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default});
    TDomainGenKW* flag = dom("FLAG", S::DomainKW_SubType_Char, 1);
    flag->SetStyle(TDomainKW_Style::DomainKW_Style_Checkbox);
    flag->ValueListCreateAndInit(QStringLiteral("TFlag"), QStringLiteral("flag_"));
    flag->ValueListAddItem(QStringLiteral("Y"), QStringLiteral("Yes"), QStringLiteral("Yes"), {}, {},
                           {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_BoolTrue});
    flag->ValueListAddItem(QStringLiteral("N"), QStringLiteral("No"), QStringLiteral("No"), {}, {},
                           {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_BoolFalse,
                            TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default});
    TDomainGenKW* rich = dom("RICH", S::DomainKW_SubType_Varchar, 100);
    rich->SetStyle(TDomainKW_Style::DomainKW_Style_RTF);
    rich->SetLblShort(QStringLiteral("Rich"));
    dom("LONGSTR", S::DomainKW_SubType_Varchar, 200)->SetStyle(TDomainKW_Style::DomainKW_Style_Memo);
    amt->SetAlignment(TDomainKW_Alignment::DomainKW_Align_Std);
    chr->SetAlignment(TDomainKW_Alignment::DomainKW_Align_Center);

    TEntityGenKW* parent = m->AddEntityGen(QStringLiteral("PARENT"));
    TAttributeLinkGenKW* pId = m->AddColumn(parent, QStringLiteral("P_ID"), num);
    m->AddColumn(parent, QStringLiteral("P_NAME"), code);
    static_cast<TAttributeGenKW*>(pId->AttributePhys())->SetPKey(true);
    m->AddIndexGen(parent, QStringLiteral("PK_PARENT"), TIndexKW_Type::IndexKW_Type_PK, {pId});

    TEntityGenKW* item = m->AddEntityGen(QStringLiteral("ITEM"));
    TAttributeLinkGenKW* iId = m->AddColumn(item, QStringLiteral("I_ID"), num);
    static_cast<TAttributeGenKW*>(iId->AttributePhys())->SetPKey(true);
    for (const char* col :
         {"I_NAME:CODE", "I_CODE:CHR4", "I_UP:UPPER", "I_SMALL:SMALL", "I_AMT:AMT", "I_DAY:DAY", "I_STAMP:STAMP",
          "I_TS:TS", "I_NOTE:NOTE", "I_KIND:KIND", "I_FLAG:FLAG", "I_RICH:RICH", "I_LONG:LONGSTR", "I_PID:NUM"}) {
        const QStringList parts = QString::fromLatin1(col).split(u':');
        m->AddColumn(item, parts[0], m->GetDomainByName(parts[1]));
    }
    static_cast<TAttributeLinkGenKW*>(item->GetAttributeLinkByName(QStringLiteral("I_NAME")))->SetSearchUpperCase(true);
    m->AddIndexGen(item, QStringLiteral("PK_ITEM"), TIndexKW_Type::IndexKW_Type_PK, {iId});
    m->AddRelatGen(parent, item, QStringLiteral("R_PARENT_ITEM"),
                   {{pId, item->GetAttributeLinkByName(QStringLiteral("I_PID"))}});

    TEntityGenKW* pair = m->AddEntityGen(QStringLiteral("PAIR"));
    TAttributeLinkGenKW* paA = m->AddColumn(pair, QStringLiteral("PA_A"), num);
    TAttributeLinkGenKW* paB = m->AddColumn(pair, QStringLiteral("PA_B"), code);
    for (TAttributeLinkGenKW* key : {paA, paB})
        static_cast<TAttributeGenKW*>(key->AttributePhys())->SetPKey(true);
    m->AddIndexGen(pair, QStringLiteral("PK_PAIR"), TIndexKW_Type::IndexKW_Type_PK, {paA, paB});
    TEntityGenKW* ref = m->AddEntityGen(QStringLiteral("PAIR_REF"));
    TAttributeLinkGenKW* rId = m->AddColumn(ref, QStringLiteral("R_ID"), num);
    static_cast<TAttributeGenKW*>(rId->AttributePhys())->SetPKey(true);
    TAttributeLinkGenKW* rA = m->AddColumn(ref, QStringLiteral("R_A"), num);
    TAttributeLinkGenKW* rB = m->AddColumn(ref, QStringLiteral("R_B"), code);
    m->AddColumn(ref, QStringLiteral("R_NOTE"), code)->SetShowAssi(true);
    rA->SetShowBrow(true);
    rB->SetShowBrow(true);
    m->AddIndexGen(ref, QStringLiteral("PK_PAIR_REF"), TIndexKW_Type::IndexKW_Type_PK, {rId});
    m->AddRelatGen(pair, ref, QStringLiteral("R_PAIR_REF"), {{paA, rA}, {paB, rB}});
    m->CompleteModel();
    return m;
}

// An error message as std::string, so that a failing comparison prints readable text.
inline std::string Message(const std::function<void()>& ACall)
{
    return MessageOf(ACall).toStdString();
}

// A QBE dataset stand-in: while a field's helper is in extended mode, the field's value path carries the
// operator byte of the current record instead of the value.
class OperatorDataSet : public db::MemDataSet
{
public:
    ~OperatorDataSet() override { Close(); }

    QVariant GetFieldValue(const db::Field& AField) override
    {
        if (!InExtendedMode(AField))
            return MemDataSet::GetFieldValue(AField);
        const db::DataRow* row = ActiveRow();
        return row ? FOps.value(row).value(AField.FieldName()) : QVariant();
    }
    void SetFieldValue(db::Field& AField, const QVariant& AValue) override
    {
        if (!InExtendedMode(AField))
            return MemDataSet::SetFieldValue(AField, AValue);
        ++OperatorWrites;
        FOps[ActiveRow()][AField.FieldName()] = AValue;
    }

    int OperatorWrites = 0;

protected:
    void CopyRow(const db::DataRow& ASource, db::DataRow& ADest) override
    {
        MemDataSet::CopyRow(ASource, ADest);
        FOps[&ADest] = FOps.value(&ASource);
    }

private:
    static bool InExtendedMode(const db::Field& AField)
    {
        const TFieldSkemaHelperImplKW* h = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&AField);
        return h && h->InExtendedModeReadWrite();
    }

    QHash<const db::DataRow*, QHash<QString, QVariant>> FOps;
};

// A relationship-link member as the helper sees it: it resolves a key to "resolved " + key.
class MemberStub : public IRelatLinkMemberKW
{
public:
    explicit MemberStub(TRelatKW* ARelat) : Relat(ARelat) {}
    TRelatLinkKW* RelatLink() const override { return reinterpret_cast<TRelatLinkKW*>(const_cast<MemberStub*>(this)); }
    TRelatKW* RelatLinkRelat() const override { return Relat; }
    void GetDisplayText(QString& AText) override { AText = QStringLiteral("resolved ") + AText; }
    void FieldFreed() override { ++Freed; }

    TRelatKW* Relat;
    int Freed = 0;
};

class FieldFixture : public ::testing::Test
{
protected:
    FieldFixture() : FieldFixture(BuildFieldModel) {}
    // Over another model, built once the application component exists.
    explicit FieldFixture(const std::function<std::unique_ptr<TMetaKW>()>& ABuildModel)
    {
        Appl();
        bank.MetaAssign(ABuildModel());
        source.SetSchemabank(&bank);
        source.Open();
        ds.SetName(QStringLiteral("DS"));
    }

    TEntityKW* Entity(const char* AName) const { return bank.Meta()->GetEntityByName(QString::fromLatin1(AName)); }
    TAttributeLinkKW* Column(const char* AEntity, const char* ACol) const
    {
        return Entity(AEntity)->GetAttributeLinkByName(QString::fromLatin1(ACol));
    }
    TAttributeLinkKW* Link(const char* ACol, const char* AEntity = "ITEM") const { return Column(AEntity, ACol); }

    // A meta-aware field of the column's type, added to the (closed) dataset and hooked to the column.
    TSkemaFieldKW& Add(const char* ACol, TExtendedFieldTypeKW ARole = TExtendedFieldTypeKW::extFType_Normal,
                       const char* AEntity = "ITEM")
    {
        return AddHooked(ds, Link(ACol, AEntity), ARole);
    }
    // The same for any column and dataset; the field is named after the column.
    TSkemaFieldKW& AddHooked(db::DataSet& ADataSet, TAttributeLinkKW* ALink,
                             TExtendedFieldTypeKW ARole = TExtendedFieldTypeKW::extFType_Normal)
    {
        const TDomainKW* dom = ALink->Domain();
        auto& f = static_cast<TSkemaFieldKW&>(
            ADataSet.AddField(S_CreateSkemaField(ALink->Name(), dom->FieldType(), dom->FieldTypeSize())));
        Helper(f).HookToSkema(ALink, &source);
        Helper(f).SetExtendedFieldType(ARole);
        return f;
    }
    static TFieldSkemaHelperImplKW& Helper(const db::Field& AField)
    {
        return *TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&AField);
    }
    // Opens the dataset and appends one record, left in insert state.
    void OpenAndAppend()
    {
        ds.Open();
        ds.Append();
    }
    void UseServer(TSQLServerTypeKW AType, TSQLServerCaseSensitivityKW ASeek)
    {
        TSQLServerDefReadWriteKW def;
        def.SetSQLServerType(AType);
        def.SetSeekCaseSens(ASeek);
        bank.SQLServerDefForRuntimeAssignFrom(def);
    }

    TSchemabankKW bank;
    TMetaSourceKW source;
    OperatorDataSet ds;
};

} // namespace talvex::test

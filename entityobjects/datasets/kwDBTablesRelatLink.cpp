/*
 * Finds the parent rows a foreign key may refer to, and the one it does refer to. A link's members
 * pair child fields with parent columns; assist datasets offer candidates for the member being
 * entered, resolve datasets fetch the row for the link's members. Either comes as a query, whose
 * SQL is written here and reused with new parameter values where possible, or as an in-memory list
 * searched and narrowed by index fields. Callers go through the Sync methods, and
 * FillDBLookupValues builds on the assist side to return distinct, sorted values with their
 * display texts.
 */
#include "datasets/kwDBTablesRelatLink.h"

#include "application/kwAppl.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

#include <QHash>

#include <algorithm>

namespace {

using DST = TDataSetTypeKW;
using View = TMetaEntityViewKW;
using Opt = TOptDataSetKW;
using Mode = TAssistQueryModeKW;

constexpr int kLookupMaxRecords = 5000;

QString AssistName(const TRelatLinkMemberKW& AMember)
{
    return AMember.AssistAttrLink()->Name();
}

// The assist column as the statement names it: quoted where it is no plain identifier (SAP BW's "/BIC/ZCUST").
QString AssistColumn(const TRelatLinkMemberKW& AMember)
{
    return TFieldSkemaHelperKW::SQLQuotedIdentifier(AssistName(AMember));
}

// A parameter name takes letters, digits and "_" only: the assist column's other characters become "_".
QString AssistParam(const QString& APrefix, const TRelatLinkMemberKW& AMember)
{
    QString name = AssistName(AMember);
    // With the prefix Axx, "/BIC/ZCUST" becomes "Axx_BIC_ZCUST". The statement and the code that
    // sets the values both build the name here, so the two agree.
    for (QChar& c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            c = u'_';
    return APrefix + name;
}

bool IsEmptyMember(const TRelatLinkMemberKW& AMember)
{
    return AMember.AsString().isEmpty();
}

// LIKE for text keys, ">=" for all others: with "%" or the domain's lowest value it matches every row.
TSQLCompOperator StartOperator(TFieldType AType)
{
    return S_SQLStartCompOperator(AType, true);
}

bool IsTextKey(const TRelatLinkMemberKW& AMember)
{
    return StartOperator(AMember.DataType()) == TSQLCompOperator::SQLCompOp_Like;
}

const TDomainKW& AssistDomain(const TRelatLinkMemberKW& AMember)
{
    return *AMember.AssistAttrLink()->Domain();
}

// The schema bank's extra condition for the link's parent rows; empty for none.
QString AskAssistWhere(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember, View AView)
{
    QString where;
    TSchemabankKW* bank = ALink.Schemabank();
    if (bank && bank->OnAddAssistWhere)
        bank->OnAddAssistWhere(ALink.ParentEntity(), ALink.ChildEntity(), AMember.GetCurrentField(), AView, where);
    // Text of nothing but blanks comes back as an empty string, so callers need only isEmpty;
    // other text is passed on untrimmed.
    return S_Trim(where).isEmpty() ? QString() : where;
}

void SetKeyParam(TQueryKW& AQuery, const QString& AName, const QVariant& AValue, const TDomainKW& ADomain)
{
    DacParam& param = AQuery.ParamByName(AName);
    param.Value = AValue;
    param.DataType = ADxDataTypeOf(ADomain.FieldType());
}

[[noreturn]] void KeyFieldNotFound(const char* ARoutine, const QString& AColumn, const TEntityKW* AEntity)
{
    SchemabankErrorFmt(QStringLiteral("Error in %S\r\nKeyField %S in DataSet %S not found!\r\n"
                                      "Check RelationLink for Attribut %S."),
                       {QLatin1String(ARoutine), AColumn, AEntity ? AEntity->Name() : QString(), AColumn});
}

// The list's fields of the first ACount members' assist columns, in member order.
QList<db::Field*> KeyFields(const TDBRelatLinkKW& ALink, const db::DataSet& AList, int ACount, const char* ARoutine)
{
    QList<db::Field*> fields;
    for (int i = 0; i < ACount; ++i) {
        const QString column = AssistName(*ALink.GetRelatLinkMembers(i));
        db::Field* field = AList.FindField(column);
        // A missing column raises an error instead of leaving a gap, so callers can index the
        // result up to ACount without testing for null.
        if (!field)
            KeyFieldNotFound(ARoutine, column, ALink.ParentEntity());
        fields << field;
    }
    return fields;
}

void Retarget(TQueryKW& AQuery, TEntityKW* AEntity, View AView)
{
    if (AQuery.MetaEntity() != AEntity)
        AQuery.SetMetaEntity(AEntity);
    if (AQuery.MetaEntityView() != AView)
        AQuery.SetMetaEntityView(AView);
}

template <class D>
std::unique_ptr<D> NewLookupDataSet(TSchemabankKW& ABank, TEntityKW* AEntity, const QString& AName, View AView,
                                    bool AResolveActive)
{
    auto ds = std::make_unique<D>();
    ds->SetName(AName + AEntity->Name());
    ds->SetMetaSource(ABank.DefaultMetaSource());
    ds->SetMetaEntity(AEntity);
    ds->SetMetaEntityView(AView);
    const TOptDataSetKWSet resolve{Opt::ogResolveActive};
    ds->SetOptionsKW(AResolveActive ? ds->OptionsKW() | resolve : ds->OptionsKW() - resolve);
    return ds;
}

std::unique_ptr<TQueryKW> NewLookupQuery(TSchemabankKW& ABank, TEntityKW* AEntity, const QString& AName, View AView,
                                         bool AResolveActive)
{
    TADxConnectionKW& con = ADxConnectionPool().GetOrCreateConnectionByConnectionName(ABank.ConnectionName());
    auto q = NewLookupDataSet<TQueryKW>(ABank, AEntity, AName, AView, AResolveActive);
    q->SetConnection(&con);
    return q;
}

} // namespace

// --- TQueryKW as the assist or resolve query of a link

void TQueryKW::PrepareForAssistLink(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember,
                                    TAssistQueryModeKW AMode)
{
    const QString where = AskAssistWhere(ALink, AMember, View::MetaEntityViewAssi);
    // A query with a QBE dataset takes its key conditions from there through %QBE. The lookup list
    // writes its own conditions even then.
    const bool qbeMode = AMode != Mode::aqmLookupList && QBEDataSetsCount() > 0;
    const int cur = AMember.Index();
    const int used = ALink.AssistMembersUsed(AMember, ALink.AssistMembersWanted(AMember));
    // A selection that stops at an empty member has fewer conditions than the same member's full one.
    const bool partial = used < ALink.AssistMembersWanted(AMember);
    // The statement can be kept only if its text would come out the same. A new member or mode, a
    // hook condition, an empty member now or last time, or the null-range flag can change the
    // conditions, so each forces a rewrite; otherwise only the parameter values below are renewed.
    if (!SQLPrepared() || FMasterRelatLinkMember != &AMember || FMasterRelatLinkMode != AMode || !where.isEmpty() ||
        FPrepareForAssistLinkOnlyPartial || partial || ALink.NotUseRelFieldsForRangeIfNull) {
        Retarget(*this, ALink.ParentEntity(), View::MetaEntityViewAssi);
        const QString assist = AssistColumn(AMember);
        const QString resolve = TFieldSkemaHelperKW::SQLQuotedIdentifier(AMember.ResolveAttrLink()->Name());
        QStringList lines;
        // DISTINCT works on the key and its text alone, so parent rows that differ only in other
        // columns fold into one entry. If both are the same column it is named once.
        if (AMode == Mode::aqmLookupList)
            lines << QStringLiteral("SELECT DISTINCT ") + assist + (resolve != assist ? u',' + resolve : QString()) +
                         QStringLiteral(" FROM %EntityName");
        else
            lines << QStringLiteral("SELECT %FListEntityView FROM %EntityName");
        QStringList conditions;
        if (!qbeMode)
            for (int i = 0; i < used; ++i) {
                const TRelatLinkMemberKW& m = *ALink.GetRelatLinkMembers(i);
                // Members before the current one are fixed, the current one is a search. For a
                // text key (COUNTRY, CITY) with CITY being entered, COUNTRY is compared by "=" and
                // CITY by LIKE.
                const TSQLCompOperator op = i < cur ? TSQLCompOperator::SQLCompOp_Eq : StartOperator(m.DataType());
                conditions << AssistColumn(m) + S_SQLCompOperatorText(op, true) + u':' + AssistParam(QStringLiteral("Axx"), m);
            }
        if (!where.isEmpty())
            conditions << where;
        lines << (conditions.isEmpty() ? QString()
                                       : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")));
        if (AMode == Mode::aqmLookupList) {
            const TDomainKW* dom = AMember.CurrentAttrLink()->Domain();
            const QString desc =
                dom && dom->LookupSortOrder() == TDomainLookupSortOrderKW::domLookupSortOrder_Descending
                    ? QStringLiteral(" DESC")
                    : QString();
            // A descending order applies to the text column where there is a separate one; the key
            // then follows in ascending order to sort equal texts.
            lines << QStringLiteral("ORDER BY ") + (resolve != assist ? resolve + desc + u',' + assist : assist + desc);
        } else {
            // In this mode the conditions hold at most the hook's text, so %QBE follows with AND
            // if that text is there and opens the WHERE if not.
            if (qbeMode)
                lines << (conditions.isEmpty() ? QStringLiteral("%if(QBE) {WHERE %QBE}")
                                               : QStringLiteral("%if(QBE) {AND %QBE}"));
            lines << QStringLiteral("%if(OrderFList) {ORDER BY %OrderFList}");
        }
        SetSQLPlus(lines);
        PrepareSQL();
        // These are stored after PrepareSQL has returned, so the reuse test above compares with a
        // statement that was really prepared.
        FMasterRelatLinkMember = &AMember;
        FMasterRelatLinkMode = AMode;
        FPrepareForAssistLinkOnlyPartial = partial;
    }
    if (qbeMode) {
        FillAssistQBEDataSet(ALink, AMember);
        return;
    }
    for (int i = 0; i < used; ++i) {
        const TRelatLinkMemberKW& m = *ALink.GetRelatLinkMembers(i);
        const TDomainKW& dom = AssistDomain(m);
        QVariant value = m.Value();
        // AssistMembersUsed has stopped before any earlier empty member, so only the current one
        // can be empty here. It gets the widest start value: "%" for LIKE, the domain's lowest
        // value for ">=". A filled current text becomes a search pattern, while earlier members
        // keep their exact value because they are compared by "=".
        if (IsEmptyMember(m))
            value = IsTextKey(m) ? QVariant(QStringLiteral("%")) : dom.LowestValuePossible(false);
        else if (i == cur && IsTextKey(m))
            value = ApplicationSkema().SQL_ConvertAssistSearchString(m.AsString(), dom.Len());
        SetKeyParam(*this, AssistParam(QStringLiteral("Axx"), m), value, dom);
    }
}

void TQueryKW::FillAssistQBEDataSet(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember)
{
    TQBEDataSetKW& qbe = *QBEDataSets(0);
    if (!qbe.Active())
        qbe.Open();
    // The row is left in edit mode on purpose of the next step: IsQBEClause posts it when the
    // query's SQL asks for the conditions.
    qbe.Edit();
    const int cur = AMember.Index();
    // Members after the current one are written too, so their values from an earlier call do not
    // stay behind. An empty earlier member gets the start operator, as "=" with nothing would hide
    // all rows.
    for (int i = 0; i < ALink.RelatLinkMembersCount(); ++i) {
        const TRelatLinkMemberKW& m = *ALink.GetRelatLinkMembers(i);
        db::Field* field = qbe.FindField(AssistName(m));
        if (!field)
            continue;
        field->SetValue(m.Value());
        TFieldSkemaHelperKW::SetSQLCompOperator(
            *field, i < cur && !IsEmptyMember(m) ? TSQLCompOperator::SQLCompOp_Eq : StartOperator(field->DataType()));
    }
}

void TQueryKW::PrepareForResolveLink(const TDBRelatLinkKW& ALink, const TRelatLinkMemberKW& AMember)
{
    const QString where = AskAssistWhere(ALink, AMember, View::MetaEntityViewResolve);
    // Without a hook condition the text is the same for each call on this link, so a prepared
    // statement is used again with new values. A hook condition can differ from call to call and
    // forces a rewrite.
    if (!SQLPrepared() || !where.isEmpty()) {
        Retarget(*this, ALink.ParentEntity(), View::MetaEntityViewResolve);
        QStringList keys;
        for (int i = 0; i < ALink.RelatLinkMembersCount(); ++i) {
            const TRelatLinkMemberKW& m = *ALink.GetRelatLinkMembers(i);
            keys << AssistColumn(m) + QStringLiteral("=:") + AssistParam(QStringLiteral("Rxx"), m);
        }
        QStringList lines{QStringLiteral("SELECT %FListEntityView FROM %EntityName"),
                          QStringLiteral("WHERE ") + keys.join(QStringLiteral(" AND "))};
        if (!where.isEmpty())
            lines << QStringLiteral("AND ") + where;
        SetSQLPlus(lines);
        PrepareSQL();
    }
    for (int i = 0; i < ALink.RelatLinkMembersCount(); ++i) {
        const TRelatLinkMemberKW& m = *ALink.GetRelatLinkMembers(i);
        // Unlike the assist query, this one replaces no empty members: a null compared by "="
        // matches nothing, so an incomplete key finds no row.
        SetKeyParam(*this, AssistParam(QStringLiteral("Rxx"), m), m.Value(), AssistDomain(m));
    }
}

// --- TDBRelatLinkKW

int TDBRelatLinkKW::AssistMembersWanted(const TRelatLinkMemberKW& AMember) const
{
    // For the member with index 2 this is 3, or 2 when the member's own content must not restrict
    // the selection.
    return AMember.Index() + (NotUseLastRelFieldForSelect ? 0 : 1);
}

int TDBRelatLinkKW::AssistMembersUsed(const TRelatLinkMemberKW& AMember, int AWanted) const
{
    // An empty member before the one being entered would ask for "= nothing" and hide every row.
    const int cur = AMember.Index();
    // With A filled, B empty and C being entered, three wanted members shrink to one. An empty
    // current member ends the count only under NotUseRelFieldsForRangeIfNull; otherwise it stays
    // in and is given its widest start value.
    for (int i = 0; i < AWanted; ++i)
        if (IsEmptyMember(*GetRelatLinkMembers(i)) && (NotUseRelFieldsForRangeIfNull || i < cur))
            return i;
    return AWanted;
}

std::unique_ptr<db::DataSet> TDBRelatLinkKW::CreateLookupDataSet(bool AAssist)
{
    TSchemabankKW* bank = Schemabank();
    TEntityKW* parent = ParentEntity();
    // Null tells the caller that no dataset can be made: there is no schema bank or no parent
    // entity, or the link's dataset type is neither of the two handled below.
    if (!bank || !parent)
        return nullptr;
    const QString name = AAssist ? QStringLiteral("Ass_") : QStringLiteral("Res_");
    const View view = AAssist ? View::MetaEntityViewAssi : View::MetaEntityViewResolve;
    const QString index = AAssist ? GetAssistOrderByAsDelimString(u';') : parent->GetPKAttributeListAsDelimString(u';');
    switch (AAssist ? AssistDSType() : ResolveDSType()) {
    case DST::DataSetTypeKW_Query: {
        auto q = NewLookupQuery(*bank, parent, name, view, AAssist);
        q->SetOrderFieldNames(AAssist ? GetAssistOrderByAsDelimString(u',') : index);
        // A resolve looks for a single parent row by the link's members, so one record is enough.
        if (!AAssist)
            q->SetMaxRecords(1);
        return q;
    }
    case DST::DataSetTypeKW_InMemDataSet: {
        std::unique_ptr<TAssistInMemKW> list =
            AAssist ? NewLookupDataSet<TAssistInMemKW>(*bank, parent, name, view, true)
                    : NewLookupDataSet<TResolveInMemKW>(*bank, parent, name, view, false);
        list->SetIndexFieldNames(index);
        return list;
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<db::DataSet> TDBRelatLinkKW::CreateAssistDataSet()
{
    return CreateLookupDataSet(true);
}

std::unique_ptr<db::DataSet> TDBRelatLinkKW::CreateResolveDataSet()
{
    return CreateLookupDataSet(false);
}

void TDBRelatLinkKW::SelectAssistQuery(TRelatLinkMemberKW& AMember, TQueryKW* AQuery, int AMaxRecords,
                                       TAssistQueryModeKW AMode)
{
    CheckAssistDSNotNil(AQuery);
    db::DisableControlsGuard controls(*AQuery);
    AQuery->Close();
    const int limit = std::max(AMaxRecords, 0);
    if (limit != AQuery->MaxRecords()) {
        AQuery->SetMaxRecords(limit);
        // A new limit has to go into the statement, so even the same member and mode must not
        // reuse the prepared one. Negative limits were turned into 0 before the comparison.
        AQuery->SetSQLPrepared(false);
    }
    AQuery->PrepareForAssistLink(*this, AMember, AMode);
    AQuery->Open();
    // The lookup list selects no more than the key and its text, so only the full assist rows have
    // columns to hide.
    if (AMode == Mode::aqmAssistRows)
        HideAssistFieldsFilledByMember(AMember);
}

void TDBRelatLinkKW::PositionAssistInMem(TRelatLinkMemberKW& AMember, TAssistInMemKW* AList)
{
    CheckAssistDSNotNil(AList);
    db::DisableControlsGuard controls(*AList);
    if (!AList->Active())
        AList->Open();
    CheckAssistDSActive(AList);
    HideAssistFieldsFilledByMember(AMember);
    // A list without the key columns is refused before it is sorted by them.
    const int cur = AMember.Index();
    const int filled = AssistMembersUsed(AMember, cur + 1);
    const QList<db::Field*> keys = KeyFields(*this, *AList, filled, "TDBRelatLinkKW.PrepareForAssistLink");
    const QString order = GetAssistOrderByAsDelimString(u';');
    // The search and the ranges below work on the index fields, so the rows must be in this order
    // first. Sorting again is spared when the order is already set.
    if (AList->IndexFieldNames() != order) {
        AList->SetIndexFieldNames(order);
        AList->SortByIndexFields();
    }
    // With nothing to narrow by, a range left by an earlier call is lifted, so the whole list
    // shows again.
    if (filled == 0) {
        AList->CancelRangeOnIndexFields();
        AList->First();
        return;
    }
    // After SetKey the assignments fill the search key and not the current row. The key field
    // count then limits the comparison to the members filled here.
    AList->SetKey();
    for (int i = 0; i < filled; ++i)
        keys[i]->SetAsString(GetRelatLinkMembers(i)->AsString());
    AList->SetKeyFieldCount(filled);
    // If an empty member cut the key short, the filled members serve for both range and position.
    // For the first member a move to the nearest key is enough. Later members range over those
    // before them and position with their own value: index 2 gives a range on 2 fields and a
    // position on 3, or on 2 with NotUseLastRelFieldForSelect.
    if (filled < cur + 1)
        AList->SetRangeAndPositionOnIndexFields(filled, filled);
    else if (cur == 0)
        AList->GotoNearest();
    else
        AList->SetRangeAndPositionOnIndexFields(cur, NotUseLastRelFieldForSelect ? cur : cur + 1);
}

void TDBRelatLinkKW::SyncAssistDataSet(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet, int AMaxRecords)
{
    CheckAssistDSNotNil(AAssDataSet);
    // The class of the dataset decides here and not AssistDSType as in the method below; a dataset
    // of another class is left as it is.
    if (auto* q = dynamic_cast<TQueryKW*>(AAssDataSet))
        SelectAssistQuery(AMember, q, AMaxRecords, Mode::aqmAssistRows);
    else if (auto* list = dynamic_cast<TAssistInMemKW*>(AAssDataSet))
        PositionAssistInMem(AMember, list);
}

bool TDBRelatLinkKW::SyncAssistDataSetAndLocateRecord(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet,
                                                      int AMaxRecords)
{
    switch (AssistDSType()) {
    case DST::DataSetTypeKW_Query:
        SelectAssistQuery(AMember, dynamic_cast<TQueryKW*>(AAssDataSet), AMaxRecords, Mode::aqmAssistRows);
        break;
    case DST::DataSetTypeKW_InMemDataSet:
        PositionAssistInMem(AMember, dynamic_cast<TAssistInMemKW*>(AAssDataSet));
        break;
    default:
        return false;
    }
    // True means that a row was reached for a filled member, not that its key is equal: a search
    // by LIKE or ">=" may stop at another key.
    return !AAssDataSet->Eof() && !IsEmptyMember(AMember);
}

void TDBRelatLinkKW::ReleaseAssistDataSet(TRelatLinkMemberKW&, db::DataSet* AAssDataSet)
{
    CheckAssistDSNotNil(AAssDataSet);
    // Only a query gives something up; an in-memory list stays open with its rows. Unpreparing
    // makes the next use write its statement afresh, whatever mode it was last used in.
    if (auto* q = dynamic_cast<TQueryKW*>(AAssDataSet)) {
        q->Close();
        q->SetSQLPrepared(false);
        q->SetMaxRecords(0);
    }
}

bool TDBRelatLinkKW::FindInMemResolveRecord(TAssistInMemKW* AList)
{
    if (AList && !AList->Active())
        AList->Open();
    CheckResolveDSActive(AList);
    const QList<db::Field*> keys =
        KeyFields(*this, *AList, RelatLinkMembersCount(), "TDBRelatLinkKW.FindInMemResolveRecord");
    AList->SetKey();
    int filled = 0;
    for (; filled < keys.size(); ++filled) {
        const TRelatLinkMemberKW& m = *GetRelatLinkMembers(filled);
        keys[filled]->SetAsString(m.AsString());
        if (IsEmptyMember(m))
            break;
    }
    // The loop stops at the first empty member, so only the filled ones before it are compared:
    // (7, empty) searches by one field. If the first member is empty the count is still 1, and the
    // search looks for that empty value.
    AList->SetKeyFieldCount(std::max(filled, 1));
    return AList->GotoKey();
}

bool TDBRelatLinkKW::SyncResolveDataSet(TRelatLinkMemberKW& AMember)
{
    // If the current assist row already fits the member, the resolve dataset is neither queried
    // nor moved.
    if (IsAssistRecordMatchingMember(AMember))
        return true;
    switch (ResolveDSType()) {
    case DST::DataSetTypeKW_Query: {
        auto* q = dynamic_cast<TQueryKW*>(ResolveDataSet());
        CheckResolveDSNotNil(q);
        // The query is closed before its text and parameters change and opened afterwards, so the
        // result belongs to the member's present values.
        q->Close();
        q->PrepareForResolveLink(*this, AMember);
        q->Open();
        CheckResolveDSActive(q);
        return !q->IsEmpty();
    }
    case DST::DataSetTypeKW_InMemDataSet:
        return FindInMemResolveRecord(dynamic_cast<TAssistInMemKW*>(ResolveDataSet()));
    default:
        return false;
    }
}

bool TDBRelatLinkKW::SyncResolveDataSetAllAssistFields(TRelatLinkMemberKW& AMember)
{
    // The resolve view then holds every assist column; the new stamp has the cached dataset rebuilt.
    if (TEntityKW* parent = ParentEntity(); parent && !parent->HasResolveIncFunc()) {
        parent->SetHasResolveIncFunc(true);
        parent->SetLastDBDataChangeToNow();
    }
    return SyncResolveDataSet(AMember);
}

void TDBRelatLinkKW::FillDBLookupValues(TRelatLinkMemberKW& AMember, QStringList& AValues, QStringList& ADisplayTexts)
{
    // The destructor lowers both flags on each way out, exceptions included. They change what
    // AssistMembersWanted and AssistMembersUsed count, so one left set would alter later
    // selections on this link. They go to false, not back to an earlier value.
    struct Flags
    {
        TDBRelatLinkKW& Link;
        ~Flags() { Link.NotUseLastRelFieldForSelect = Link.NotUseRelFieldsForRangeIfNull = false; }
    } const flags{*this};
    const db::Field* own = AMember.GetCurrentField();
    // The list has to offer the alternatives to the present value, so that value must not restrict
    // it: for the member with index 1 only member 0 narrows the rows.
    NotUseLastRelFieldForSelect = true;
    NotUseRelFieldsForRangeIfNull =
        own && TFieldSkemaHelperKW::ExtendedFieldType(*own) == TExtendedFieldTypeKW::extFType_QBE &&
        !AMember.AreFirstRelatLinkMembersFilled();
    db::DataSet* ads = AssistDataSet();
    const TAttributeLinkKW* assistLink = AMember.AssistAttrLink();
    // A column with ResolveIncFunc can get its text from OnAttributeResolve, which is handed the
    // dataset and may need more than the two columns of the lookup statement. It therefore takes
    // the full assist rows.
    if (auto* q = dynamic_cast<TQueryKW*>(ads); q && !assistLink->ResolveIncFunc())
        SelectAssistQuery(AMember, q, kLookupMaxRecords, Mode::aqmLookupList);
    else
        SyncAssistDataSet(AMember, ads, kLookupMaxRecords);

    const bool showResolve = own && TFieldSkemaHelperKW::ShowResolve(*own);
    TSchemabankKW* bank = Schemabank();
    const bool attributeResolve = assistLink->ResolveIncFunc() && bank && bank->OnAttributeResolve;
    db::Field& keyField = ads->FieldByName(assistLink->Name());
    const db::Field* textField = ads->FindField(AMember.ResolveAttrLink()->Name());
    QStringList lines;
    QHash<QString, std::pair<QString, QString>> pairs;
    for (ads->First(); !ads->Eof(); ads->Next()) {
        const QString key = keyField.AsString();
        QString text = key;
        if (showResolve) {
            text = textField ? textField->AsString() : QString();
            if (attributeResolve)
                bank->OnAttributeResolve(&keyField, ads, text);
        }
        // The joined line is both the test for duplicates and, after sorting, the key back to its
        // pair, so it is not split again and a "|" inside a key does no harm to the values
        // returned.
        const QString line = key + u'|' + text;
        if (!pairs.contains(line)) {
            pairs.insert(line, {key, text});
            lines << line;
        }
    }
    ReleaseAssistDataSet(AMember, ads);
    // Case is ignored at first, and lines that differ only in case are then compared exactly:
    // "ABC" comes before "abc". Without the second step their order would be left to the sort.
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    if (const TDomainKW* dom = AMember.CurrentAttrLink()->Domain())
        dom->SortLookupList(lines);
    AValues.clear();
    ADisplayTexts.clear();
    for (const QString& line : lines) {
        // The domain's sorting may reorder the lines but has to leave their text unchanged, since
        // an altered line would find no entry and give an empty key and text.
        const auto& [key, text] = pairs[line];
        AValues << key;
        // A value without a text is shown by its key. Both lists are filled in step, so the same
        // index in each belongs to the same row.
        ADisplayTexts << (text.isEmpty() ? key : text);
    }
}

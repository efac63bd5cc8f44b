// The operations the extractors, the clean-up and the browser share on tables, fields, domains, data
// elements, view fields and relationships.
#include "TalvexObj.h"

#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjSortSeek.h"
#include "utils/kwError.h"

using TEnt = TEntityObjSQLHelperKW;
using TEntList = TEntityObjListSQLHelperKW;

namespace {

// The function-local static is built on first use, so a mapper can be installed even while other
// static objects are still being set up. Returning a reference lets the setter and EvalDD_DataType
// work on the same object.
TTalvexDataTypeMapperFunc& DataTypeMapper()
{
    static TTalvexDataTypeMapperFunc mapper;
    return mapper;
}

// True for an empty text and for one made up of spaces; a tab or any other character counts as
// content.
bool Blank(const QString& AText)
{
    for (QChar c : AText)
        if (c != u' ')
            return false;
    return true;
}

// Without a parent node nothing is logged, so callers can pass null to work silently.
void LogInfo(TLogTreeMessageKW* AParent, const QString& ATitle)
{
    if (AParent)
        AParent->AddChildSingleLog(TLogTreeMessageResultKW::ltrInfo, ATitle, QString(), true);
}

// Runs one statement on a query of AObj's connection.
void ExecOn(const TEntityObjKW& AObj, const QString& ASQL)
{
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(AObj);
    qry->SetSQLText(ASQL);
    qry->ExecSQL();
}

// The fields of one table (only its key fields when AKeyOnly), by POSIT, through the read by example.
void ReadFields(TDD_FieldList& AList, const QString& ATable, bool AKeyOnly, TADxQueryVarKW* AQuery)
{
    // The columns set on the template form the search condition. KEY_FLAG is therefore left
    // untouched when all fields are wanted, instead of being set to "No", which would ask for the
    // non-key fields.
    TDD_Field tmpl;
    tmpl.SetDD_TABLENAME(ATable);
    if (AKeyOnly)
        tmpl.SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
    if (AQuery)
        TEntList::DBReadWhereFldsPrepared(AList, tmpl, QStringLiteral("POSIT"), nullptr, *AQuery);
    else
        TEntList::DBReadWhereFlds(AList, tmpl, QStringLiteral("POSIT"));
}

void SortByAttr(TEntityObjListKW& AList, const char* AAttr)
{
    AList.SortListByAttrLink(AList.Entity()->GetAttributeLinkByName(QLatin1String(AAttr)), false);
}

} // namespace

void SetTalvexDataTypeMapper(TTalvexDataTypeMapperFunc AMapper)
{
    // Replaces the mapper installed before. Passing an empty function uninstalls it, and
    // EvalDD_DataType then does nothing.
    DataTypeMapper() = std::move(AMapper);
}

const QStringList& TalvexRepositoryTableNames()
{
    // Position matters: DD_FIELD rows name a table and a data element, and data elements name a
    // domain, so domains, tables and data elements come before fields. A new table has to go
    // behind all the tables it refers to.
    static const QStringList names{
        "DD_LANGUAGE",          "DD_SETTING",            "DD_DOMAIN",         "DD_DOMAIN_DESC",
        "DD_DOMAINVALUE",       "DD_DOMAINVALUE_DESC",   "DD_TABLE",          "DD_TABLE_DESC",
        "DD_DATAELEMENT",       "DD_DATAELEMENT_DESC",   "DD_FIELD",          "DD_FIELD_DESC",
        "DD_INDEX",             "DD_INDEX_DESC",         "DD_INDEXITEM",      "DD_RELATIONSHIP",
        "DD_RELATIONSHIP_DESC", "DD_RELATIONSHIPITEM",   "DD_VIEW",           "DD_VIEW_DESC",
        "DD_VIEWFIELD",         "DD_VIEWFIELD_DESC",     "DD_TREE",           "DD_TREE_DESC",
        "DD_TREENODECLASS",     "DD_TREENODECLASS_DESC", "DD_TREENODE",       "DD_TREENODE_DESC",
        "DD_TREESTRUCT",        "DD_TREENODE_TABLE",     "DD_TREENODE_VIEW",  "DD_SUBJECTAREA",
        "DD_SUBJECTAREA_TABLE", "DD_SUBJECTAREA_VIEW"};
    return names;
}

QString TalvexQuoted(const QString& AText)
{
    QString out = AText;
    // Doubling comes before the outer quotes are added, otherwise those would be doubled too: it's
    // becomes 'it''s', and an empty text becomes two quotes.
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

// ---- domains and data elements

void TDD_Domain::EvalDD_DataType()
{
    // With no mapper installed, length and decimals keep their values as well as the data type.
    if (!DataTypeMapper())
        return;
    // The mapper takes both numbers by reference and may change them, so it works on copies that
    // are written back to the row afterwards.
    int len = DATA_LENGTH();
    int dec = DATA_DECIMALS();
    const QString code = DataTypeMapper()(DD_DATATYPE_ERP(), len, dec);
    SetDD_DATATYPE(TDD_DataType_Enum::StringToType(code));
    SetDATA_LENGTH(len);
    SetDATA_DECIMALS(dec);
}

void TDD_Domain::DBCreateGenericDomainIfNotExist(TLogTreeMessageKW* AParentLogTreeMsg)
{
    // The type must be settled before the name, which is built from it. A row with neither gets
    // ERP_UNDEF with length 10 and so the name <GENERIC_DOMAIN_ERP_UNDEF_10>.
    if (Blank(DD_DATATYPE_ERP())) {
        SetDD_DATATYPE_ERP(QStringLiteral("ERP_UNDEF"));
        SetDATA_LENGTH(10);
        SetDATA_DECIMALS(0);
    }
    // The name uses the ERP type and length as they are before mapping, so equal ERP definitions
    // lead to the same name and share one domain. CHAR with length 5 gives
    // <GENERIC_DOMAIN_CHAR_5>; with 2 decimals it gives <GENERIC_DOMAIN_CHAR_5_2>. A name already
    // present is kept.
    if (Blank(DD_DOMAINNAME())) {
        QString name = QStringLiteral("<GENERIC_DOMAIN_") + DD_DATATYPE_ERP() + u'_' + QString::number(DATA_LENGTH());
        if (DATA_DECIMALS() > 0)
            name += u'_' + QString::number(DATA_DECIMALS());
        SetDD_DOMAINNAME(name + u'>');
    }
    SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_GenericDom);
    // When the domain exists, this object leaves with name and origin filled but without the
    // mapped data type, because the mapping below runs just for a row about to be inserted.
    if (TEnt::DBExist(*this))
        return;
    EvalDD_DataType();
    TEnt::DBWrite(*this, TEntityObjDBWriteMode::objdbInsert);
    LogInfo(AParentLogTreeMsg, QStringLiteral("generic domain added: ") + TalvexQuoted(DD_DOMAINNAME()));
}

bool TDD_DataElement::DBExist_Domain() const
{
    // Looks the domain up through a temporary object that carries nothing but the name, so this
    // data element stays unchanged.
    TDD_Domain dom;
    dom.SetDD_DOMAINNAME(DD_DOMAINNAME());
    return TEnt::DBExist(dom);
}

void TDD_DataElement::DBCreateGenericDataElementIfNotExist(const QString& ADD_DataType_ERP, int ALen, int ADec,
                                                           TLogTreeMessageKW* AParentLogTreeMsg)
{
    // An empty ERP type is left out of the name together with its underscore: CHAR, 10, 0 gives
    // <GENERIC_DATAELEMENT_CHAR_10>, while an empty type with 0, 0 gives <GENERIC_DATAELEMENT_0>.
    // A name set by the caller is kept.
    if (Blank(DD_DATAELEMENTNAME())) {
        QString name = QStringLiteral("<GENERIC_DATAELEMENT_");
        if (!ADD_DataType_ERP.isEmpty())
            name += ADD_DataType_ERP + u'_';
        name += QString::number(ALen);
        if (ADec > 0)
            name += u'_' + QString::number(ADec);
        SetDD_DATAELEMENTNAME(name + u'>');
    }
    SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_GenericDataElement);
    if (TEnt::DBExist(*this))
        return;
    // The domain comes first because the data element refers to it. The call fills in the domain's
    // name whether it inserts the row or finds it, and that name is then copied here, replacing
    // any domain name set earlier.
    TDD_Domain dom;
    dom.SetDD_DATATYPE_ERP(ADD_DataType_ERP);
    dom.SetDATA_LENGTH(ALen);
    dom.SetDATA_DECIMALS(ADec);
    dom.DBCreateGenericDomainIfNotExist(AParentLogTreeMsg);
    SetDD_DOMAINNAME(dom.DD_DOMAINNAME());
    TEnt::DBWrite(*this, TEntityObjDBWriteMode::objdbInsert);
    LogInfo(AParentLogTreeMsg, QStringLiteral("generic data element added: ") + TalvexQuoted(DD_DATAELEMENTNAME()));
}

// ---- fields

bool TDD_Field::IsPKey() const
{
    // A null KEY_FLAG means the field is not a key field; the null test comes first so that the
    // value is read just when there is one.
    return !KEY_FLAG_Obj()->IsNull() && KEY_FLAG() == TDD_Yes_No::dd_boolean_Yes;
}

bool TDD_Field::DBExist_DataElement() const
{
    TDD_DataElement de;
    de.SetDD_DATAELEMENTNAME(DD_DATAELEMENTNAME());
    return TEnt::DBExist(de);
}

void TDD_Field::CheckConstrainsForDataElementAndInsertIfNotExist(TLogTreeMessageKW* AParentLogTreeMsg)
{
    if (DBExist_DataElement())
        return;
    LogInfo(AParentLogTreeMsg, QStringLiteral("table: ") + TalvexQuoted(DD_TABLENAME()) + QStringLiteral(" field: ") +
                                   TalvexQuoted(DD_FIELDNAME()) + QStringLiteral(" missing DataElement: ") +
                                   TalvexQuoted(DD_DATAELEMENTNAME()));
    TDD_DataElement de;
    de.SetDD_DATAELEMENTNAME(DD_DATAELEMENTNAME());
    // The field knows nothing about type or length, so an empty type and zeros are passed. The
    // domain step turns them into its ERP_UNDEF placeholder with length 10, and the new data
    // element points to <GENERIC_DOMAIN_ERP_UNDEF_10>.
    de.DBCreateGenericDataElementIfNotExist(QString(), 0, 0, AParentLogTreeMsg);
}

void TDD_FieldList::ReadPKFields(const QString& AEntityName)
{
    ReadFields(*this, AEntityName, true, nullptr);
}

void TDD_FieldList::ReadPKFields(const QString& AEntityName, TADxQueryVarKW& AQuery)
{
    ReadFields(*this, AEntityName, true, &AQuery);
}

void TDD_FieldList::ReadAllFields(const QString& AEntityName)
{
    ReadFields(*this, AEntityName, false, nullptr);
}

void TDD_FieldList::ReadAllFields(const QString& AEntityName, TADxQueryVarKW& AQuery)
{
    ReadFields(*this, AEntityName, false, &AQuery);
}

void TDD_FieldList::ReadAllPKFieldsUsedInForParentTablesSorted()
{
    TADxQueryVarKW qry = TEntList::SQLCreateQuery(*this);
    // The subselect picks tables that are the parent in at least one relationship. The flag is
    // written through the enumeration's own text conversion, so the literal follows the code used
    // for that value.
    qry->SetSQLText(QStringLiteral("SELECT * FROM DD_FIELD WHERE DD_TABLENAME in (SELECT DISTINCT DD_PARENT_TABLENAME "
                                   "FROM DD_RELATIONSHIP) AND KEY_FLAG=") +
                    TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes)) +
                    QStringLiteral(" ORDER BY DD_TABLENAME,POSIT"));
    qry->Open();
    ReadFromDataSet(*qry, nullptr);
    // The database orders names by its own collation. Sorting again in memory makes the final
    // order depend on the list's comparison instead, whichever database is connected.
    TEntityKW* ent = Entity();
    TSortAndSeekByAttrLinksKW keys;
    keys.Add(ent->GetAttributeLinkByName(QStringLiteral("DD_TABLENAME")), false);
    keys.Add(ent->GetAttributeLinkByName(QStringLiteral("POSIT")), false);
    SortListByAttrLinks(keys);
}

// Linear search for an exact, case-sensitive match. Returns the list's own item, not a copy, or
// null when no field has that name.
TDD_Field* TDD_FieldList::GetFieldByName(const QString& AFieldName) const
{
    for (TDD_Field* f : *this)
        if (f->DD_FIELDNAME() == AFieldName)
            return f;
    return nullptr;
}

void TDD_FieldList::ReNumberPosits(int AStartPositNr)
{
    if (Count() == 0)
        return;
    // Sorting first keeps the present order and closes gaps: positions 3, 7 and 20 with a start of
    // 1 become 1, 2 and 3.
    SortByAttr(*this, "POSIT");
    int nr = AStartPositNr;
    for (TDD_Field* f : *this)
        f->SetPOSIT(nr++);
}

// ---- tables

std::unique_ptr<TDD_FieldList> TDD_Table::CreatePKFieldList(TADxQueryVarKW& AQuery)
{
    auto list = std::make_unique<TDD_FieldList>();
    list->ReadPKFields(DD_TABLENAME(), AQuery);
    return list;
}

std::unique_ptr<TDD_FieldList> TDD_Table::CreateAllFieldList(TADxQueryVarKW& AQuery)
{
    auto list = std::make_unique<TDD_FieldList>();
    list->ReadAllFields(DD_TABLENAME(), AQuery);
    return list;
}

void TDD_Table::RecalcNoOfTables()
{
    // Both updates find their row by table name, so an incomplete key is reported before any SQL
    // is run.
    if (!PKComplete())
        SchemabankError(QStringLiteral("RecalcNoOfTables: PK has to be complete for this action!"));
    const QString where = QStringLiteral(" WHERE DD_TABLE.DD_TABLENAME = ") + TalvexQuoted(DD_TABLENAME());
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
    // The counts are of relationship rows, not distinct tables: two relationships to the same
    // parent count as 2. The values change in the database; this object's own properties are not
    // refreshed.
    qry->SetSQLText(
        QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES = (SELECT COUNT(DD_RELATIONSHIP_ID) AS "
                       "COUNT_NR FROM DD_RELATIONSHIP R WHERE R.DD_CHILD_TABLENAME=DD_TABLE.DD_TABLENAME)") +
        where);
    qry->ExecSQL();
    qry->SetSQLText(
        QStringLiteral("UPDATE DD_TABLE SET NUMBER_OF_CHILD_TABLES = (SELECT COUNT(DD_RELATIONSHIP_ID) AS "
                       "COUNT_NR FROM DD_RELATIONSHIP R WHERE R.DD_PARENT_TABLENAME=DD_TABLE.DD_TABLENAME)") +
        where);
    qry->ExecSQL();
}

void TDD_Table::DeleteNotExistingDD_ParentRefs()
{
    if (!PKComplete())
        SchemabankError(QStringLiteral("DeleteNotExistingDD_ParentRefs: PK has to be complete for this action!"));
    // A reference survives if one relationship item matches all four names: child table, child
    // field, parent table and parent field. Both parent columns are cleared together. A parent
    // table without a parent field is cleared too, since a comparison with NULL never matches.
    ExecOn(*this, QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME = NULL, DD_PARENT_FIELDNAME = NULL "
                                 "WHERE DD_FIELD.DD_TABLENAME = ") +
                      TalvexQuoted(DD_TABLENAME()) +
                      QStringLiteral(" AND NOT DD_FIELD.DD_PARENT_TABLENAME IS NULL AND NOT EXISTS "
                                     "(SELECT DD_CHILD_FIELDNAME FROM DD_RELATIONSHIPITEM "
                                     "WHERE DD_RELATIONSHIPITEM.DD_CHILD_TABLENAME=DD_FIELD.DD_TABLENAME "
                                     "AND DD_RELATIONSHIPITEM.DD_CHILD_FIELDNAME=DD_FIELD.DD_FIELDNAME "
                                     "AND DD_RELATIONSHIPITEM.DD_PARENT_TABLENAME=DD_FIELD.DD_PARENT_TABLENAME "
                                     "AND DD_RELATIONSHIPITEM.DD_PARENT_FIELDNAME=DD_FIELD.DD_PARENT_FIELDNAME)"));
}

std::unique_ptr<TDD_TableList> TDD_Table::CreateFactAddTableList(TDD_SAPBWTable_FactAddMode AMode)
{
    using M = TDD_SAPBWTable_FactAddMode;
    const QString parentsOf = QStringLiteral(
        "SELECT DISTINCT DD_PARENT_TABLENAME AS DD_TABLENAME FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME");
    const QString childrenOf = QStringLiteral(
        "SELECT DISTINCT DD_CHILD_TABLENAME AS DD_TABLENAME FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME in (");
    // This part starts with the bracket that closes the IN list opened by childrenOf, so the two
    // must be used together. In LIKE the underscore stands for exactly one character, so /BIC/T
    // and /BI0/T prefixes both match.
    const QString infoCubeTables = QStringLiteral(
        ")AND (DD_CHILD_TABLENAME like '/BI_/T%' or DD_CHILD_TABLENAME like '/BI_/P%' or DD_CHILD_TABLENAME like "
        "'/BI_/Q%')");
    // Each text nests the one before it: p1 selects the parents of this table, p2 the parents of
    // those, and so on up to four levels.
    const QString p1 = parentsOf + QStringLiteral(" = ") + TalvexQuoted(DD_TABLENAME());
    const QString p2 = parentsOf + QStringLiteral(" in (") + p1 + u')';
    const QString p3 = parentsOf + QStringLiteral(" in (") + p2 + u')';
    const QString p4 = parentsOf + QStringLiteral(" in (") + p3 + u')';
    // Goes back down from the third level: the children of the p3 tables whose names fit the
    // patterns above.
    const QString c3 = childrenOf + p3 + infoCubeTables;
    // A compound select in IN without parentheses around its parts: SQLite refuses those parentheses.
    const QString q4 = parentsOf + QStringLiteral(" in (") + p3 + QStringLiteral(" UNION ALL ") + c3 + u')';
    // One step further on both paths: q4 takes the parents of the p3 and c3 tables together, and
    // c4 the pattern-matching children of those.
    const QString c4 = childrenOf + q4 + infoCubeTables;
    QStringList sqls;
    // The LogiFact modes just climb through parents; the PhysFact modes from level 2 on also add
    // the matching children. At level 1 both give the same result.
    switch (AMode) {
    case M::dd_sapbwtable_LogiFact_add_l1:
    case M::dd_sapbwtable_PhysFact_add_l1:
        sqls = {p1};
        break;
    case M::dd_sapbwtable_LogiFact_add_l2:
        sqls = {p1, p2};
        break;
    case M::dd_sapbwtable_LogiFact_add_l3:
        sqls = {p1, p2, p3, p4};
        break;
    case M::dd_sapbwtable_PhysFact_add_l2:
        sqls = {p1, p2, p3, c3};
        break;
    case M::dd_sapbwtable_PhysFact_add_l3:
        sqls = {p1, p2, p3, c3, q4, c4};
        break;
    }
    auto list = std::make_unique<TDD_TableList>();
    // The table itself is the first entry, even when no relationship is found.
    auto self = std::make_unique<TDD_Table>();
    self->SetDD_TABLENAME(DD_TABLENAME());
    list->AddEntityObj(std::move(self));
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
    // DISTINCT works within one statement. This loop does not compare results between statements,
    // so a table reached on two levels is handed to the list twice.
    for (const QString& sql : sqls) {
        qry->Close();
        qry->SetSQLText(sql);
        qry->Open();
        for (; !qry->Eof(); qry->Next()) {
            auto t = std::make_unique<TDD_Table>();
            // Just the name is filled in; a caller that needs other columns has to read the row.
            t->SetDD_TABLENAME(qry->Fields()[0].AsString());
            list->AddEntityObj(std::move(t));
        }
    }
    return list;
}

// ---- indexes

TDD_Index::TDD_Index() : FIndexItemList(std::make_unique<TDD_IndexItemList>()) {}

// The item list is owned by the index and ends with it, so a pointer from IndexItemList() must not
// outlive the index.
TDD_Index::~TDD_Index() = default;

// ---- view fields

void TDD_ViewField::CheckConstrainsForTableFieldAndRemoveIfnotExist(TLogTreeMessageKW* AParentLogTreeMsg)
{
    // A view field with neither name refers to no table field and is left alone. With just one of
    // the two set, the check goes on.
    if (DD_TABLENAME().isEmpty() && DD_FIELDNAME().isEmpty())
        return;
    TDD_Field fld;
    fld.SetDD_TABLENAME(DD_TABLENAME());
    fld.SetDD_FIELDNAME(DD_FIELDNAME());
    if (TEnt::DBExist(fld))
        return;
    // Logged before clearing, because the message quotes the names about to be removed.
    LogInfo(AParentLogTreeMsg, QStringLiteral("view: ") + TalvexQuoted(DD_VIEWNAME()) + QStringLiteral(" viewfield: ") +
                                   TalvexQuoted(DD_VIEWFIELDNAME()) +
                                   QStringLiteral(" / parent table link does not exist: ") +
                                   TalvexQuoted(DD_TABLENAME()) + u'/' + TalvexQuoted(DD_FIELDNAME()));
    DD_TABLENAME_Obj()->Clear();
    DD_FIELDNAME_Obj()->Clear();
}

void TDD_ViewFieldList::ReNumberPosits()
{
    if (Count() == 0)
        return;
    // Sorts by the old positions first, so the order stays and the numbers run from 1 without
    // gaps.
    SortByAttr(*this, "POSIT");
    int nr = 1;
    for (TDD_ViewField* f : *this)
        f->SetPOSIT(nr++);
}

void TDD_ViewFieldList::UnifyViewFieldNames()
{
    if (Count() < 2)
        return;
    // The counter runs on across all names and passes and is not restarted for each group of equal
    // names.
    int n = 0;
    bool renamed = true;
    while (renamed) {
        renamed = false;
        // Sorting puts equal names side by side, so comparing neighbours is enough. Each pass that
        // renames something calls for another: A, A, A first becomes A, A_1, A, then after sorting
        // A, A_2, A_1, and the third pass finds no pair. A new name may meet an existing one: A,
        // A, A_1 ends as A, A_1, A_1_2. The list is left sorted by name, not by POSIT.
        SortByAttr(*this, "DD_VIEWFIELDNAME");
        for (int j = 0; j + 1 < Count(); ++j) {
            TDD_ViewField* a = (*this)[j];
            TDD_ViewField* b = (*this)[j + 1];
            if (a->DD_VIEWFIELDNAME() == b->DD_VIEWFIELDNAME()) {
                ++n;
                b->SetDD_VIEWFIELDNAME(b->DD_VIEWFIELDNAME() + u'_' + QString::number(n));
                renamed = true;
            }
        }
    }
}

void TDD_ViewFieldList::CheckConstrainsForTableFieldsAndRemoveIfnotExist(TLogTreeMessageKW* AParentLogTreeMsg)
{
    // Each view field with a reference costs its own existence query, so the running time grows
    // with the length of the list.
    for (TDD_ViewField* f : *this)
        f->CheckConstrainsForTableFieldAndRemoveIfnotExist(AParentLogTreeMsg);
}

// ---- relationships

QString TDD_Relationship::ERP_TempGenerateRelatsRuleBased_RuleAsText() const
{
    // Table names are quoted, while the child field names go in as they stand. The field names and
    // the line number come from the working data, so they must be set before this is called.
    return QStringLiteral("Parent table: ") + TalvexQuoted(DD_PARENT_TABLENAME()) + QStringLiteral(" / Child table: ") +
           TalvexQuoted(DD_CHILD_TABLENAME()) + QStringLiteral(" / Child Field Names: ") +
           ERP_TempGenerateRelatsRuleBased_ChildFieldNames + QStringLiteral(" / Ref Line: ") +
           QString::number(ERP_TempGenerateRelatsRuleBased_RuleLine);
}

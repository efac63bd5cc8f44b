// Tables and views of the repository adding themselves to an export model: fields with their domains
// and value lists, indexes with their items, parent and child tables level by level, and the
// relationships between the tables of the model. Every name reaches the database as a bound parameter.
#include "ERPModelExportBase.h"
#include "TalvexObj.h"
#include "TalvexViewObj.h"

#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"

#include <QStringList>

using TEnt = TEntityObjSQLHelperKW;

namespace {

// Picks the message text for the catch blocks below. An `Exception` supplies its own Message(),
// while any other standard exception has its what() bytes read as UTF-8.
QString ErrText(const std::exception& AError)
{
    if (auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// A query on the repository connection with its parameters bound by name (":P0", ":P1", ...).
TADxQueryVarKW OpenQuery(const TEntityObjKW& AObj, const QStringList& ASQL, const QVariantList& AParams = {})
{
    // The query object is owned by the caller and comes back already open, so callers test Eof()
    // or read fields at once, without a Next() first.
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(AObj);
    qry->SetSQL(ASQL);
    // Parameters go by list position: the first value is bound to :P0, the second to :P1. The list
    // order must therefore follow the numbers used in the SQL text, as with {name, language} for
    // the domain values.
    for (int i = 0; i < AParams.size(); ++i)
        qry->ParamByName(QStringLiteral("P") + QString::number(i)).Value = AParams[i];
    qry->Open();
    return qry;
}

// Reads one column of the current row as text. The query must be open and standing on a row, so
// callers check Eof() before using it.
QString Str(const TADxQueryKW& AQry, const char* AName)
{
    return AQry.FieldByName(QString::fromLatin1(AName)).AsString();
}

} // namespace

bool TV_DD_Table::ReadByName(const QString& ATableName, const QString& ALanguage_ID)
{
    QStringList sql{QStringLiteral("SELECT * FROM V_DD_TABLE WHERE DD_TABLENAME = :P0")};
    QVariantList params{ATableName};
    // The language condition and its value are added together, so the number of bound values
    // matches the placeholders. Without a language the query has no ORDER BY, and the row taken is
    // whichever the database returns first.
    if (!ALanguage_ID.isEmpty()) {
        sql << QStringLiteral("AND DD_LANGUAGE_ID = :P1");
        params << ALanguage_ID;
    }
    TADxQueryVarKW qry = OpenQuery(*this, sql, params);
    // Leaves before ReadFromDataSet, so a miss does not load anything into this object.
    if (qry->Eof())
        return false;
    ReadFromDataSet(*qry);
    return true;
}

bool TV_DD_Table::FindInMetaAndHook(TERPModelExportBase& AModelExport)
{
    // The hook is overwritten on a miss too: FEntityMeta becomes null when the model has no entity
    // of this name, which drops a pointer left from an earlier export.
    FEntityMeta = AModelExport.Meta()->EntityByName(DD_TABLENAME());
    return FEntityMeta != nullptr;
}

void TV_DD_Table::RunModelsmith(TERPModelExportBase& AModelExport)
{
    try {
        if (!FindInMetaAndHook(AModelExport))
            ToMetaAndHook(AModelExport, false);
    } catch (const std::exception& e) {
        // Each level catches, puts its own name and key in front and raises again, so the final
        // text reads from the outermost step inwards. A failing field F of table T gives
        // "TV_DD_Table.RunModelsmith / T / Error: Export Error raised in Table T/ Error:
        // TField_Header.ToMetaAndHook / T,F / Error: ...".
        SchemabankError(QStringLiteral("TV_DD_Table.RunModelsmith / ") + DD_TABLENAME() + QStringLiteral(" / Error: ") +
                        ErrText(e));
    }
}


// Reads the table's details and builds its entity in a fixed order: entity, then per field its
// domain and attribute, then indexes. It does not check whether the model already holds the table;
// callers do that first. The flag is stored on the entity: RunModelsmith passes false, while
// tables pulled in through a relationship or a view get true.
void TV_DD_Table::ToMetaAndHook(TERPModelExportBase& AModelExport, bool AExportAddedForNonIdentifyingRelat)
{
    // Checked before the process log node is opened, so this early return has nothing to finalize.
    // The table is skipped without an error, and callers that depend on it must test the limit or
    // the model themselves.
    if (AModelExport.LimitEntitiesReached()) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrInfo,
                                                QStringLiteral("Limit of Entities to export reached"), true, {});
        return;
    }
    TModelsmithERP& meta = *AModelExport.Meta();
    // Remembers what the call returns so that FinalizeCurrentChildProcessLog can be given it at
    // the end. Each way out of this method from here on has to pass it back, or later messages
    // would be logged under this table.
    TLogTreeMessageKW* before =
        AModelExport.AddChildProcessLogToCurrent(QStringLiteral("Table: ") + DD_TABLENAME() + QStringLiteral(" / ") +
                                                 LOGICAL_UNIQUENAME());
    try {
        // False leaves the parent relationships unread. They are added separately by
        // RunMetaAddRelationships, once both tables of a relationship can be in the model.
        DBReadAllRelatedObjects(false, &AModelExport);
        auto* ent = static_cast<TEntityGenERP*>(meta.AddEntity(DD_TABLENAME()));
        ent->Logical_UniqueName = LOGICAL_UNIQUENAME();
        ent->SetLbl(LOGICAL_UNIQUENAME());
        ent->Physical_TableName = PHYSICAL_TABLENAME();
        ent->DD_TableType = DD_TABLETYPE();
        ent->DD_ViewType = TDD_ViewType::dd_viewtype_Undefined;
        ent->Long_Desc = LONG_DESC();
        ent->ExportAddedForLevel = AModelExport.CurrentExportLevel;
        ent->ExportAddedForNonIdentifyingRelat = AExportAddedForNonIdentifyingRelat;
        for (TV_DD_Field* field : V_FieldList) {
            // Fields have their own domain object but share the model's domain by name. If two
            // fields use domain D, the first adds D and the second finds it. Either way
            // FDomainGenERP is set before the field's ToMetaAndHook, which reads it.
            if (!field->V_DD_Domain.FindInMetaAndHook(meta))
                field->V_DD_Domain.ToMetaAndHook(AModelExport);
            field->ToMetaAndHook(meta, *ent);
        }
        // Must come before the index step, which dereferences FEntityMeta. The fields come earlier
        // still, because index members are resolved through the entity's attribute links.
        FEntityMeta = ent;
        IndexesToMetaAndHook(AModelExport);
    } catch (const std::exception& e) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                QStringLiteral("Error raised in TV_DD_Table.ToMetaAndHook"), true, ErrText(e));
        // The log node is closed here because raising the error below skips the normal
        // FinalizeCurrentChildProcessLog at the end of the method.
        AModelExport.FinalizeCurrentChildProcessLog(before);
        SchemabankError(QStringLiteral("Export Error raised in Table ") + DD_TABLENAME() + QStringLiteral("/ Error: ") +
                        ErrText(e));
    }
    AModelExport.FinalizeCurrentChildProcessLog(before);
}

void TV_DD_Table::IndexesToMetaAndHook(TERPModelExportBase& AModelExport)
{
    try {
        // One failing index ends the loop, and the error passes on through ToMetaAndHook, so the
        // table's remaining indexes are not added.
        for (TV_DD_Index* index : V_IndexList)
            index->ToMetaAndHook(*AModelExport.Meta(), *FEntityMeta, &AModelExport);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Table.IndexesToMetaAndHook / ") + DD_TABLENAME() +
                        QStringLiteral(" / Error: ") + ErrText(e));
    }
}

bool TV_DD_Domain::FindInMetaAndHook(TModelsmithERP& AMeta)
{
    // Sets the hook as well as answering: null after a miss, in which case the caller goes on to
    // ToMetaAndHook to add the domain.
    FDomainGenERP = AMeta.DomainByName(DD_DOMAINNAME());
    return FDomainGenERP != nullptr;
}

void TV_DD_Domain::ToMetaAndHook(TERPModelExportBase& AModelExport)
{
    TModelsmithERP& meta = *AModelExport.Meta();
    const QString name = DD_DOMAINNAME();
    try {
        auto* dom = static_cast<TDomainGenERP*>(meta.AddDomain(name));
        dom->DD_DataType = DD_DATATYPE();
        dom->DD_DataType_ERP = DD_DATATYPE_ERP();
        dom->SetLen(quint16(DATA_LENGTH()));
        dom->SetDec(quint8(DATA_DECIMALS()));
        dom->EvalDD_DataType_SourceDB();
        dom->Logical_UniqueName = LOGICAL_UNIQUENAME();
        dom->SetLbl(LOGICAL_UNIQUENAME());
        dom->SetLblShort(LOGICAL_UNIQUENAME());
        FDomainGenERP = dom;
        // The current repository language wins, and the language of the domain's own row is used
        // when none is set. The value texts may thus be in another language than the domain row
        // itself.
        const QString language = TalvexListLanguage().isEmpty() ? DD_LANGUAGE_ID() : TalvexListLanguage();
        TADxQueryVarKW values = OpenQuery(*this,
                                          {QStringLiteral("SELECT * FROM V_DD_DOMAINVALUE WHERE DD_DOMAINNAME = :P0 "
                                                          "AND DD_LANGUAGE_ID = :P1 ORDER BY POSIT")},
                                          {name, language});
        bool first = true;
        for (; !values->Eof(); values->Next()) {
            // The value list is created on the first row, so a domain without values gets no list
            // at all. The first row by POSIT is also marked as the default: with keys A and B at
            // positions 1 and 2, A becomes the default and B an ordinary value.
            if (first)
                dom->ValueListCreateAndInit(name, {});
            TDomainValueListItemSpecialTypeSetKW special;
            if (first)
                special.Include(TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default);
            const QString key = Str(*values, "DD_DOMAINVALUE_KEY");
            // The key is passed for both of the first two arguments, and SHORT_DESC is the
            // descriptive text beside it.
            dom->ValueListAddItem(key, key, Str(*values, "SHORT_DESC"), {}, {}, special);
            first = false;
        }
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Domain.ToMetaAndHook / ") + name + QStringLiteral(" / Error: ") + ErrText(e));
    }
}

// Creates two linked objects: the attribute, with key, domain, name and required flag, and the
// attribute link, with labels, description and display flags. Index members and view columns later
// look up the link by field name.
void TV_DD_Field::ToMetaAndHook(TModelsmithERP& AMeta, TEntityGenERP& AEntity)
{
    try {
        // Relies on the caller having hooked the domain already; this method does not look it up
        // itself.
        TDomainGenERP* dom = V_DD_Domain.FDomainGenERP;
        auto* attr = static_cast<TAttributeGenERP*>(AMeta.AddAttribute(&AEntity));
        attr->SetPKey(IsPKey());
        attr->SetDomain(dom);
        attr->SetName(DD_FIELDNAME());
        attr->SetRequired(MANDATORY() == TDD_Yes_No::dd_boolean_Yes);
        auto* link = static_cast<TAttributeLinkGenERP*>(AMeta.AddAttributeLink(&AEntity));
        link->SetAttributePhys(attr);
        link->Logical_UniqueName = LOGICAL_UNIQUENAME();
        link->SetLbl(LOGICAL_UNIQUENAME());
        link->SetLblShort(LOGICAL_UNIQUENAME());
        // The field's own description takes precedence, and the data element's fills in when it is
        // empty.
        link->Long_Desc = LONG_DESC().isEmpty() ? V_DD_DataElement.LONG_DESC() : LONG_DESC();
        // False just for a hooked domain of memo or blob type, which keeps such columns out of
        // both Show flags. A null domain counts as plain, since the test on dom short-circuits.
        const bool plain = !(dom && dom->IsMemoBlobType());
        link->SetShowBrow(plain);
        link->SetShowAssi(plain);
        link->SetEdit(true);
        link->DataElement_Name = V_DD_DataElement.DD_DATAELEMENTNAME();
        link->DataElement_Logical_UniqueName = V_DD_DataElement.LOGICAL_UNIQUENAME();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TField_Header.ToMetaAndHook / ") + DD_TABLENAME() + u',' + DD_FIELDNAME() +
                        QStringLiteral(" / Error: ") + ErrText(e));
    }
}

void TV_DD_Index::ToMetaAndHook(TModelsmithERP& oMeta, TEntityGenERP& AEntityMeta, TERPModelExportBase* /*AModelExport*/)
{
    const QString indexKey = DD_TABLENAME() + u',' + DD_INDEXNAME();
    try {
        auto* index = static_cast<TIndexGenERP*>(oMeta.AddIndex(&AEntityMeta));
        // PK and AK indexes are unique. Every other index type falls to the default branch and
        // becomes a non-unique IE index.
        switch (DD_INDEXTYPE()) {
        case TDD_IndexType::dd_indextype_PK:
            index->SetTyp(TIndexKW_Type::IndexKW_Type_PK);
            index->SetUnique(true);
            break;
        case TDD_IndexType::dd_indextype_AK:
            index->SetTyp(TIndexKW_Type::IndexKW_Type_AK);
            index->SetUnique(true);
            break;
        default:
            index->SetTyp(TIndexKW_Type::IndexKW_Type_IE);
            index->SetUnique(false);
            break;
        }
        index->SetName(DD_INDEXNAME());
        for (TV_DD_IndexItem* item : V_DD_IndexItemList) {
            // The field must already be an attribute link of the entity. A missing one is raised
            // as an error, since the member below needs a real link. That error is caught again at
            // the end of this method and gets the index key in front a second time.
            TAttributeLinkGenERP* link = AEntityMeta.AttrLinkByName(item->DD_FIELDNAME());
            if (!link)
                SchemabankError(QStringLiteral("TV_DD_Index.ToMetaAndHook / ") + indexKey + u',' + item->DD_FIELDNAME() +
                                QStringLiteral(" / Error: cannot locate parent field"));
            auto* member = static_cast<TIndexMemberGenERP*>(oMeta.AddIndexMember(index));
            member->SetAttributeLink(link);
            // Any value other than Yes, an undefined one included, gives ascending order.
            member->SetDirection(item->DESCENDING() == TDD_Yes_No::dd_boolean_Yes
                                     ? TIndexMemberDirection::TIndexMemberDescend
                                     : TIndexMemberDirection::TIndexMemberAscend);
        }
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Index.ToMetaAndHook / ") + indexKey + QStringLiteral(" / Error: ") +
                        ErrText(e));
    }
}

// Pulls in the tables directly related to this one, in one direction and one level deep; it does
// not call itself for the tables it adds. The relationships themselves are not added here.
void TV_DD_Table::RelatTablesToMeta(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat, bool AParents)
{
    try {
        TV_DD_RelationshipList relats;
        if (AParents)
            relats.ReadParentRelationships(*this, AIncludeNotIdentifyingRelat);
        else
            relats.ReadChildRelationships(*this, AIncludeNotIdentifyingRelat);
        // One prepared read of the related table's row serves every relationship of the call.
        TADxQueryVarKW prepared;
        // Worked out once, so each related table is read with the same key fields set, which suits
        // the shared prepared query. An empty result leaves the language out of the search.
        const QString language = TalvexListLanguage().isEmpty() ? DD_LANGUAGE_ID() : TalvexListLanguage();
        for (TV_DD_Relationship* rel : relats) {
            // Stops the whole loop at the limit. Going on would make ToMetaAndHook log the same
            // limit message for each remaining relationship.
            if (AModelExport.LimitEntitiesReached())
                break;
            const QString name = AParents ? rel->DD_PARENT_TABLENAME() : rel->DD_CHILD_TABLENAME();
            try {
                // Covers tables exported earlier, a table related to itself, and two relationships
                // leading to the same table: the first adds it and the second skips it here.
                if (AModelExport.Meta()->EntityByName(name))
                    continue;
                TV_DD_Table other;
                other.SetDD_TABLENAME(name);
                if (!language.isEmpty())
                    other.SetDD_LANGUAGE_ID(language);
                TEnt::DBReadWhereFldsPrepared(other, nullptr, prepared);
                // A related table without a row in this language is passed over silently, and the
                // loop goes on to the next relationship.
                if (other.Found())
                    other.ToMetaAndHook(AModelExport, true);
            } catch (const std::exception& e) {
                SchemabankError(QStringLiteral("TV_DD_Relationship.MissingRelatedTableToMetaAndHook / ") + name +
                                QStringLiteral(" / Error: ") + ErrText(e));
            }
        }
    } catch (const std::exception& e) {
        SchemabankError((AParents ? QStringLiteral("TV_DD_Table.ParentRelatTablesToMetaAndHook / ")
                                  : QStringLiteral("TV_DD_Table.ChildRelatTablesToMetaAndHook / ")) +
                        DD_TABLENAME() + QStringLiteral(" / Error: ") + ErrText(e));
    }
}

void TV_DD_Table::ParentRelatTablesToMetaAndHook(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat)
{
    RelatTablesToMeta(AModelExport, AIncludeNotIdentifyingRelat, true);
}

void TV_DD_Table::ChildRelatTablesToMetaAndHook(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat)
{
    RelatTablesToMeta(AModelExport, AIncludeNotIdentifyingRelat, false);
}
// Works from the child side, so running it for each table of the model meets a relationship once:
// one from parent A to child B is read in B's run and not in A's. Run it after the tables have
// been added, because a relationship with a missing end is skipped. Nothing here looks for a
// relationship added earlier.
void TV_DD_Table::RunMetaAddRelationships(TERPModelExportBase& AModelExport)
{
    try {
        // Every relationship in which this table is the child, non-identifying ones included, with what
        // the model's relationship carries besides its key.
        TV_DD_RelationshipList relats;
        TADxQueryVarKW rows = OpenQuery(*this,
                                        {QStringLiteral("SELECT DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
                                                        "DD_RELATTYPE, DD_CARDINALITY, DD_ORIGIN FROM DD_RELATIONSHIP "
                                                        "WHERE DD_CHILD_TABLENAME = :P0 ORDER BY DD_RELATIONSHIP_ID")},
                                        {DD_TABLENAME()});
        relats.ReadFromDataSet(*rows, nullptr);
        // Starts empty. The first relationship that passes the checks in ToMetaAndHook creates and
        // prepares the query, and the rest of the loop reuses it.
        TADxQueryVarKW items;
        for (TV_DD_Relationship* rel : relats)
            rel->ToMetaAndHook(AModelExport, items);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Table.RunMetaAddInternalRelationships / ") + DD_TABLENAME() +
                        QStringLiteral(" / Error: ") + ErrText(e));
    }
}

void TV_DD_Relationship::ToMetaAndHook(TERPModelExportBase& AModelExport, TADxQueryVarKW& AItemsQuery)
{
    TModelsmithERP& meta = *AModelExport.Meta();
    TEntityGenERP* parent = meta.EntityByName(DD_PARENT_TABLENAME());
    TEntityGenERP* child = meta.EntityByName(DD_CHILD_TABLENAME());
    // Leaving before the query is touched means skipped relationships cost no database read.
    // Without attributes there would be no links for the members to point at.
    if (!parent || !child || !AModelExport.IncludeAttributes)
        return;
    if (!AItemsQuery) {
        AItemsQuery = TEnt::SQLCreateQuery(*this);
        AItemsQuery->SetSQL({QStringLiteral("SELECT * FROM DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID = :ID "
                                            "ORDER BY POSIT")});
        AItemsQuery->Prepare();
    }
    TADxQueryKW& items = *AItemsQuery;
    // The shared query is closed before the new id is bound, so that Open runs it again for this
    // relationship and does not keep the previous one's rows.
    items.Close();
    items.ParamByName(QStringLiteral("ID")).Value = DD_RELATIONSHIP_ID();
    items.Open();
    // Added after the items query has opened, so a failing read leaves no relationship without
    // members in the model.
    auto* rel = static_cast<TRelatGenERP*>(meta.AddRelat(parent, child));
    // The model name is built from the id: relationship 42 becomes "R42".
    rel->SetName(QStringLiteral("R") + QString::number(DD_RELATIONSHIP_ID()));
    rel->SetDD_RelatType(DD_RELATTYPE());
    rel->SetDD_Cardinality(DD_CARDINALITY());
    rel->DD_Origin = DD_ORIGIN();
    for (; !items.Eof(); items.Next()) {
        auto* member = static_cast<TRelatMemberGenERP*>(meta.AddRelatMember(rel));
        const QString childField = Str(items, "DD_CHILD_FIELDNAME");
        // An item with a child field is joined through the child's attribute link. Without one,
        // the fixed value is stored instead, even when it is empty, which is the generic case.
        if (!childField.isEmpty())
            member->SetAttrLink_Child(child->AttrLinkByName(childField));
        else
            member->SetDD_Child_FieldValue_Fixed(Str(items, "DD_CHILD_FIELDVALUE_FIXED"));
        member->SetAttrLink_Parent(parent->AttrLinkByName(Str(items, "DD_PARENT_FIELDNAME")));
    }
    items.Close();
}

void TV_DD_View::RunModelsmith(TERPModelExportBase& AModelExport)
{
    try {
        // A view and a table share one name space in the model: an entity of this name, whichever
        // kind it is, keeps the view from being added.
        if (!FindInMetaAndHook(AModelExport))
            ToMetaAndHook(AModelExport);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_View.RunModelsmith / ") + DD_VIEWNAME() + QStringLiteral(" / Error: ") +
                        ErrText(e));
    }
}


bool TV_DD_View::FindInMetaAndHook(TERPModelExportBase& AModelExport)
{
    FEntityMeta = AModelExport.Meta()->EntityByName(DD_VIEWNAME());
    return FEntityMeta != nullptr;
}

// Brings the base tables into the model first, then adds the view entity, then its columns. The
// order matters because a column that points to a table is resolved through that table's entity
// and attribute link.
void TV_DD_View::ToMetaAndHook(TERPModelExportBase& AModelExport)
{
    if (AModelExport.LimitEntitiesReached()) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrInfo,
                                                QStringLiteral("Limit of Entities to export reached"), true, {});
        return;
    }
    TModelsmithERP& meta = *AModelExport.Meta();
    TLogTreeMessageKW* before = AModelExport.AddChildProcessLogToCurrent(QStringLiteral("View: ") + DD_VIEWNAME() +
                                                                         QStringLiteral(" / ") + LOGICAL_UNIQUENAME());
    try {
        DBReadAllRelatedObjects(&AModelExport);
        // The base tables first: the view's columns link their columns.
        for (TV_DD_Table* table : V_DD_TableList) {
            // A table the repository has no row of cannot be exported.
            if (!table->Found() || table->FindInMetaAndHook(AModelExport))
                continue;
            // Base tables are added with the flag set to true, as for related tables. A failure in
            // one of them aborts the view, and the view's name is put in front of the message.
            try {
                table->ToMetaAndHook(AModelExport, true);
            } catch (const std::exception& e) {
                SchemabankError(QStringLiteral("TV_DD_View.AllViewTablesToMeta / ") + DD_VIEWNAME() +
                                QStringLiteral(" / Error: ") + ErrText(e));
            }
        }
        // Base tables past the limit return from ToMetaAndHook without an error, so this check is
        // what notices them. The view is dropped even if its last base table was the one that
        // reached the limit; tables already added stay in the model.
        if (AModelExport.LimitEntitiesReached()) {
            AModelExport.AddChildSingleLogToCurrent(
                TLogTreeMessageResultKW::ltrInfo,
                QStringLiteral("Limit of Entities reached while scanning the view parent Entities -> View skipped"), true, {});
            // This return leaves after the log node was opened, so it has to close the node
            // itself.
            AModelExport.FinalizeCurrentChildProcessLog(before);
            return;
        }
        auto* ent = static_cast<TEntityGenERP*>(meta.AddEntity(DD_VIEWNAME()));
        ent->SetObjType(TEntityKW_ObjType::EntityKW_View);
        ent->Logical_UniqueName = LOGICAL_UNIQUENAME();
        ent->SetLbl(LOGICAL_UNIQUENAME());
        // A view gets a fixed table type and carries its real kind in DD_ViewType. For tables it
        // is the reverse: the view type is set to undefined.
        ent->DD_TableType = TDD_TableType::dd_tabletype_Transp;
        ent->DD_ViewType = DD_VIEWTYPE();
        ent->Long_Desc = LONG_DESC();
        ent->ExportAddedForLevel = AModelExport.CurrentExportLevel;
        for (TV_DD_ViewField* field : V_DD_ViewFieldList) {
            // A view field may have no domain. Its hook then stays null, which the
            // calculated-column branch accepts, and no nameless domain is added to the model.
            if (!field->V_DD_Domain.DD_DOMAINNAME().isEmpty() && !field->V_DD_Domain.FindInMetaAndHook(meta))
                field->V_DD_Domain.ToMetaAndHook(AModelExport);
            field->ToMetaAndHook(meta, *ent);
        }
        // Hooked after the last field, so an error on the way leaves FEntityMeta as it was.
        FEntityMeta = ent;
    } catch (const std::exception& e) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                QStringLiteral("Error raised in TV_DD_View.ToMetaAndHook"), true, ErrText(e));
        // Closes the log node before the error is raised, because the call at the end of the
        // method is then not reached.
        AModelExport.FinalizeCurrentChildProcessLog(before);
        SchemabankError(QStringLiteral("Export Error raised in View ") + DD_VIEWNAME() + QStringLiteral("/ Error: ") +
                        ErrText(e));
    }
    AModelExport.FinalizeCurrentChildProcessLog(before);
}

// A field over a table becomes a view column linked to that table's column, and a calculated field
// gets an attribute of its own. Both depend on work done by TV_DD_View::ToMetaAndHook: the base
// tables for the first, the hooked domain for the second.
void TV_DD_ViewField::ToMetaAndHook(TModelsmithERP& AMeta, TEntityGenERP& AEntity)
{
    const QString fieldName = DD_VIEWFIELDNAME();
    const QString logical = LOGICAL_UNIQUENAME();
    try {
        switch (DD_VIEWFIELDTYPE()) {
        case TDD_ViewFieldType::dd_vft_toTable: {
            const QString tn = DD_TABLENAME();
            const QString fn = DD_FIELDNAME();
            // A field without a table or field name is left out of the view without an error or
            // log entry.
            if (tn.isEmpty() || fn.isEmpty())
                return;
            TEntityGenERP* table = AMeta.EntityByName(tn);
            // Raised when the base table was not added, for instance because the repository has no
            // row for it.
            if (!table)
                SchemabankError(QStringLiteral("cannot locate parent table"));
            TAttributeLinkGenERP* over = table->AttrLinkByName(fn);
            if (!over)
                SchemabankError(QStringLiteral("cannot locate parent field"));
            auto* link = static_cast<TAttributeLinkGenERP*>(AMeta.AddViewColumn(&AEntity, over, fieldName));
            link->Logical_UniqueName = logical;
            link->SetLbl(logical);
            link->SetLblShort(logical);
            link->Long_Desc = LONG_DESC();
            // Judged by the base column's domain, not by the view field's own, because the column
            // takes its data from there. As with table fields, a missing domain counts as plain.
            const bool plain = !(over->Domain() && over->Domain()->IsMemoBlobType());
            link->SetShowBrow(plain);
            link->SetShowAssi(plain);
            // Columns taken from a table are not editable through the view, unlike the calculated
            // branch below, which sets this to true.
            link->SetEdit(false);
            break;
        }
        case TDD_ViewFieldType::dd_vft_Calc: {
            TDomainGenERP* dom = V_DD_Domain.FDomainGenERP;
            auto* attr = static_cast<TAttributeGenERP*>(AMeta.AddAttribute(&AEntity));
            attr->SetDomain(dom);
            attr->SetName(fieldName);
            // The expression is kept as a line of the technical description. The prefix
            // "CALC_EXPR=" is 10 characters long, so mid(10) returns what follows: " CALC_EXPR=A+B
            // " is trimmed and yields "A+B". The loop has no break, so the last matching line
            // wins, and without a match the expression is left untouched.
            for (const QString& line : TECH_DESC().split(u'\n'))
                if (line.trimmed().startsWith(QLatin1String("CALC_EXPR=")))
                    attr->CalcFieldExpression = line.trimmed().mid(10);
            auto* link = static_cast<TAttributeLinkGenERP*>(AMeta.AddAttributeLink(&AEntity));
            link->SetAttributePhys(attr);
            link->Logical_UniqueName = logical;
            link->SetLbl(logical);
            link->SetLblShort(logical);
            link->Long_Desc = LONG_DESC().isEmpty() ? V_DD_DataElement.LONG_DESC() : LONG_DESC();
            const bool plain = !(dom && dom->IsMemoBlobType());
            link->SetShowBrow(plain);
            link->SetShowAssi(plain);
            link->SetEdit(true);
            link->DataElement_Name = V_DD_DataElement.DD_DATAELEMENTNAME();
            link->DataElement_Logical_UniqueName = V_DD_DataElement.LOGICAL_UNIQUENAME();
            break;
        }
        default:
            // Any other field type, such as a view built on another view, raises an error. It
            // passes up through TV_DD_View::ToMetaAndHook, so one such field stops the export of
            // the whole view.
            SchemabankError(QStringLiteral("not supported DD_FieldType (view to view!)"));
        }
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TDD_ViewField.ToMetaAndHook / ") + DD_VIEWNAME() + u',' + fieldName +
                        QStringLiteral(" / Error: ") + ErrText(e));
    }
}

// Tables and views of the repository adding themselves to an export model: fields with their domains
// and value lists, indexes with their items, parent and child tables level by level, and the
// relationships between the tables of the model. Every name reaches the database as a bound parameter.
#include "ERPModelExportBase.h"
#include "TalvexObj.h"
#include "TalvexViewObj.h"

#include "kwADx.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwError.h"

using TEnt = TEntityObjSQLHelperKW;

namespace {

QString ErrText(const std::exception& AError)
{
    if (auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// A query on the repository connection with its parameters bound by name (":P0", ":P1", ...).
TADxQueryVarKW OpenQuery(const TEntityObjKW& AObj, const QStringList& ASQL, const QVariantList& AParams = {})
{
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(AObj);
    qry->SetSQL(ASQL);
    for (int i = 0; i < AParams.size(); ++i)
        qry->ParamByName(QStringLiteral("P") + QString::number(i)).Value = AParams[i];
    qry->Open();
    return qry;
}

QString Str(const TADxQueryKW& AQry, const char* AName)
{
    return AQry.FieldByName(QString::fromLatin1(AName)).AsString();
}

int Int(const TADxQueryKW& AQry, const char* AName)
{
    return AQry.FieldByName(QString::fromLatin1(AName)).AsInteger();
}

bool Yes(const TADxQueryKW& AQry, const char* AName)
{
    return TDD_Yes_No_Enum::StringToType(Str(AQry, AName)) == TDD_Yes_No::dd_boolean_Yes;
}

TDomainGenERP* DomainToMeta(const TEntityObjKW& AObj, TModelsmithERP& AMeta, const TADxQueryKW& AQry,
                            const QString& ALanguage)
{
    const QString name = Str(AQry, "FI_DD_DOMAINNAME").isEmpty() ? Str(AQry, "DE_DD_DOMAINNAME")
                                                                   : Str(AQry, "FI_DD_DOMAINNAME");
    if (TDomainGenERP* found = AMeta.DomainByName(name))
        return found;
    try {
        auto* dom = static_cast<TDomainGenERP*>(AMeta.AddDomain(name));
        dom->DD_DataType = TDD_DataType_Enum::StringToType(Str(AQry, "DO_DD_DATATYPE"));
        dom->DD_DataType_ERP = Str(AQry, "DO_DD_DATATYPE_ERP");
        dom->SetLen(quint16(Int(AQry, "DO_DATA_LENGTH")));
        dom->SetDec(quint8(Int(AQry, "DO_DATA_DECIMALS")));
        dom->EvalDD_DataType_SourceDB();
        const QString logical = Str(AQry, "DO_LOGICAL_UNIQUENAME");
        dom->Logical_UniqueName = logical;
        dom->SetLbl(logical);
        dom->SetLblShort(logical);
        TADxQueryVarKW values = OpenQuery(AObj,
                                          {QStringLiteral("SELECT * FROM V_DD_DOMAINVALUE WHERE DD_DOMAINNAME = :P0 "
                                                          "AND DD_LANGUAGE_ID = :P1 ORDER BY POSIT")},
                                          {name, ALanguage});
        bool first = true;
        for (; !values->Eof(); values->Next()) {
            if (first)
                dom->ValueListCreateAndInit(name, {});
            TDomainValueListItemSpecialTypeSetKW special;
            if (first)
                special.Include(TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default);
            const QString key = Str(*values, "DD_DOMAINVALUE_KEY");
            dom->ValueListAddItem(key, key, Str(*values, "SHORT_DESC"), {}, {}, special);
            first = false;
        }
        return dom;
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Domain.ToMetaAndHook / ") + name + QStringLiteral(" / Error: ") + ErrText(e));
    }
}

} // namespace

bool TV_DD_Table::ReadByName(const QString& ATableName, const QString& ALanguage_ID)
{
    QStringList sql{QStringLiteral("SELECT * FROM V_DD_TABLE WHERE DD_TABLENAME = :P0")};
    QVariantList params{ATableName};
    if (!ALanguage_ID.isEmpty()) {
        sql << QStringLiteral("AND DD_LANGUAGE_ID = :P1");
        params << ALanguage_ID;
    }
    TADxQueryVarKW qry = OpenQuery(*this, sql, params);
    if (qry->Eof())
        return false;
    ReadFromDataSet(*qry);
    return true;
}

bool TV_DD_Table::FindInMetaAndHook(TERPModelExportBase& AModelExport)
{
    FEntityMeta = AModelExport.Meta()->EntityByName(DD_TABLENAME());
    return FEntityMeta != nullptr;
}

void TV_DD_Table::RunModelsmith(TERPModelExportBase& AModelExport)
{
    try {
        if (!FindInMetaAndHook(AModelExport))
            ToMetaAndHook(AModelExport, false);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Table.RunModelsmith / ") + DD_TABLENAME() + QStringLiteral(" / Error: ") +
                        ErrText(e));
    }
}

void TV_DD_Table::ToMetaAndHook(TERPModelExportBase& AModelExport, bool AExportAddedForNonIdentifyingRelat)
{
    if (AModelExport.LimitEntitiesReached()) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrInfo,
                                                QStringLiteral("Limit of Entities to export reached"), true, {});
        return;
    }
    TModelsmithERP& meta = *AModelExport.Meta();
    TLogTreeMessageKW* before =
        AModelExport.AddChildProcessLogToCurrent(QStringLiteral("Table: ") + DD_TABLENAME() + QStringLiteral(" / ") +
                                                 LOGICAL_UNIQUENAME());
    try {
        auto* ent = static_cast<TEntityGenERP*>(meta.AddEntity(DD_TABLENAME()));
        ent->Logical_UniqueName = LOGICAL_UNIQUENAME();
        ent->SetLbl(LOGICAL_UNIQUENAME());
        ent->Physical_TableName = PHYSICAL_TABLENAME();
        ent->DD_TableType = DD_TABLETYPE();
        ent->DD_ViewType = TDD_ViewType::dd_viewtype_Undefined;
        ent->Long_Desc = LONG_DESC();
        ent->ExportAddedForLevel = AModelExport.CurrentExportLevel;
        ent->ExportAddedForNonIdentifyingRelat = AExportAddedForNonIdentifyingRelat;
        if (AModelExport.IncludeAttributes) {
            TADxQueryVarKW f = OpenQuery(*this,
                                         {QStringLiteral("SELECT * FROM V_DD_FIELD_EXT WHERE FI_DD_TABLENAME = :P0 "
                                                         "AND FI_DD_LANGUAGE_ID = :P1 ORDER BY FI_POSIT")},
                                         {DD_TABLENAME(), DD_LANGUAGE_ID()});
            for (; !f->Eof(); f->Next()) {
                TDomainGenERP* dom = DomainToMeta(*this, meta, *f, DD_LANGUAGE_ID());
                const QString fieldName = Str(*f, "FI_DD_FIELDNAME");
                try {
                    auto* attr = static_cast<TAttributeGenERP*>(meta.AddAttribute(ent));
                    attr->SetPKey(Yes(*f, "FI_KEY_FLAG"));
                    attr->SetDomain(dom);
                    attr->SetName(fieldName);
                    attr->SetRequired(Yes(*f, "FI_MANDATORY"));
                    auto* link = static_cast<TAttributeLinkGenERP*>(meta.AddAttributeLink(ent));
                    link->SetAttributePhys(attr);
                    const QString logical = Str(*f, "FI_LOGICAL_UNIQUENAME");
                    link->Logical_UniqueName = logical;
                    link->SetLbl(logical);
                    link->SetLblShort(logical);
                    link->Long_Desc = Str(*f, "FI_LONG_DESC").isEmpty() ? Str(*f, "DE_LONG_DESC") : Str(*f, "FI_LONG_DESC");
                    const bool plain = !dom->IsMemoBlobType();
                    link->SetShowBrow(plain);
                    link->SetShowAssi(plain);
                    link->SetEdit(true);
                    link->DataElement_Name = Str(*f, "FI_DD_DATAELEMENTNAME");
                    link->DataElement_Logical_UniqueName = Str(*f, "DE_LOGICAL_UNIQUENAME");
                } catch (const std::exception& e) {
                    SchemabankError(QStringLiteral("TField_Header.ToMetaAndHook / ") + DD_TABLENAME() + u',' + fieldName +
                                    QStringLiteral(" / Error: ") + ErrText(e));
                }
            }
        }
        FEntityMeta = ent;
        if (AModelExport.IncludeIndices) {
            TADxQueryVarKW ix = OpenQuery(
                *this,
                {QStringLiteral("SELECT I.DD_INDEXNAME, I.DD_INDEXTYPE, T.DD_FIELDNAME, T.DESCENDING FROM DD_INDEX I "
                                "JOIN DD_INDEXITEM T ON T.DD_TABLENAME = I.DD_TABLENAME AND T.DD_INDEXNAME = I.DD_INDEXNAME "
                                "WHERE I.DD_TABLENAME = :P0 ORDER BY I.DD_INDEXNAME, T.POSIT")},
                {DD_TABLENAME()});
            TIndexGenERP* index = nullptr;
            for (; !ix->Eof(); ix->Next()) {
                const QString indexName = Str(*ix, "DD_INDEXNAME");
                try {
                    if (!index || index->Name() != indexName) {
                        index = static_cast<TIndexGenERP*>(meta.AddIndex(ent));
                        index->SetName(indexName);
                        switch (TDD_IndexType_Enum::StringToType(Str(*ix, "DD_INDEXTYPE"))) {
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
                    }
                    const QString field = Str(*ix, "DD_FIELDNAME");
                    TAttributeLinkGenERP* link = ent->AttrLinkByName(field);
                    if (!link)
                        SchemabankError(QStringLiteral("TV_DD_Index.ToMetaAndHook / ") + DD_TABLENAME() + u',' + indexName +
                                        u',' + field + QStringLiteral(" / Error: cannot locate parent field"));
                    auto* member = static_cast<TIndexMemberGenERP*>(meta.AddIndexMember(index));
                    member->SetAttributeLink(link);
                    member->SetDirection(Yes(*ix, "DESCENDING") ? TIndexMemberDirection::TIndexMemberDescend
                                                                : TIndexMemberDirection::TIndexMemberAscend);
                } catch (const std::exception& e) {
                    SchemabankError(QStringLiteral("TV_DD_Table.IndexesToMetaAndHook / ") + DD_TABLENAME() +
                                    QStringLiteral(" / Error: TV_DD_Index.ToMetaAndHook / ") + DD_TABLENAME() + u',' +
                                    indexName + QStringLiteral(" / Error: ") + ErrText(e));
                }
            }
        }
    } catch (const std::exception& e) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                QStringLiteral("Error raised in TV_DD_Table.ToMetaAndHook"), true, ErrText(e));
        AModelExport.FinalizeCurrentChildProcessLog(before);
        SchemabankError(QStringLiteral("Export Error raised in Table ") + DD_TABLENAME() + QStringLiteral("/ Error: ") +
                        ErrText(e));
    }
    AModelExport.FinalizeCurrentChildProcessLog(before);
}

void TV_DD_Table::RelatTablesToMeta(TERPModelExportBase& AModelExport, bool AIncludeNotIdentifyingRelat, bool AParents)
{
    try {
        QStringList sql{AParents ? QStringLiteral("SELECT DD_PARENT_TABLENAME AS T FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :P0")
                                 : QStringLiteral("SELECT DD_CHILD_TABLENAME AS T FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME = :P0")};
        if (!AIncludeNotIdentifyingRelat)
            sql << QStringLiteral("AND DD_RELATTYPE = 'I'");
        sql << QStringLiteral("ORDER BY DD_RELATIONSHIP_ID");
        TADxQueryVarKW qry = OpenQuery(*this, sql, {DD_TABLENAME()});
        QStringList names;
        for (; !qry->Eof(); qry->Next())
            names << Str(*qry, "T");
        for (const QString& name : names) {
            if (AModelExport.LimitEntitiesReached())
                break;
            if (AModelExport.Meta()->EntityByName(name))
                continue;
            TV_DD_Table other;
            if (other.ReadByName(name, DD_LANGUAGE_ID()))
                other.ToMetaAndHook(AModelExport, true);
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

void TV_DD_Table::RunMetaAddRelationships(TERPModelExportBase& AModelExport)
{
    if (!AModelExport.IncludeAttributes)
        return;
    TModelsmithERP& meta = *AModelExport.Meta();
    try {
        TADxQueryVarKW rels = OpenQuery(*this,
                                        {QStringLiteral("SELECT * FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :P0 "
                                                        "ORDER BY DD_RELATIONSHIP_ID")},
                                        {DD_TABLENAME()});
        for (; !rels->Eof(); rels->Next()) {
            TEntityGenERP* parent = meta.EntityByName(Str(*rels, "DD_PARENT_TABLENAME"));
            TEntityGenERP* child = meta.EntityByName(Str(*rels, "DD_CHILD_TABLENAME"));
            if (!parent || !child)
                continue;
            const int id = Int(*rels, "DD_RELATIONSHIP_ID");
            auto* rel = static_cast<TRelatGenERP*>(meta.AddRelat(parent, child));
            rel->SetName(QStringLiteral("R") + QString::number(id));
            rel->SetDD_RelatType(TDD_RelatType_Enum::StringToType(Str(*rels, "DD_RELATTYPE")));
            rel->SetDD_Cardinality(TDD_RelatCardinalityType_Enum::StringToType(Str(*rels, "DD_CARDINALITY")));
            rel->DD_Origin = TDD_ObjectOriginType_Enum::StringToType(Str(*rels, "DD_ORIGIN"));
            TADxQueryVarKW items = OpenQuery(*this,
                                             {QStringLiteral("SELECT * FROM DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID = :P0 "
                                                             "ORDER BY POSIT")},
                                             {id});
            for (; !items->Eof(); items->Next()) {
                auto* member = static_cast<TRelatMemberGenERP*>(meta.AddRelatMember(rel));
                const QString childField = Str(*items, "DD_CHILD_FIELDNAME");
                if (!childField.isEmpty())
                    member->SetAttrLink_Child(child->AttrLinkByName(childField));
                else
                    member->SetDD_Child_FieldValue_Fixed(Str(*items, "DD_CHILD_FIELDVALUE_FIXED"));
                member->SetAttrLink_Parent(parent->AttrLinkByName(Str(*items, "DD_PARENT_FIELDNAME")));
            }
        }
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_Table.RunMetaAddInternalRelationships / ") + DD_TABLENAME() +
                        QStringLiteral(" / Error: ") + ErrText(e));
    }
}

void TV_DD_View::RunModelsmith(TERPModelExportBase& AModelExport)
{
    try {
        FEntityMeta = AModelExport.Meta()->EntityByName(DD_VIEWNAME());
        if (!FEntityMeta)
            ToMetaAndHook(AModelExport);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TV_DD_View.RunModelsmith / ") + DD_VIEWNAME() + QStringLiteral(" / Error: ") +
                        ErrText(e));
    }
}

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
        const QString type = TDD_ViewType_Enum::TypeToString(DD_VIEWTYPE());
        TADxQueryVarKW tabs = OpenQuery(*this,
                                        {QStringLiteral("SELECT DISTINCT DD_TABLENAME FROM DD_VIEWFIELD WHERE "
                                                        "DD_VIEWTYPE = :P0 AND DD_VIEWNAME = :P1 AND DD_TABLENAME IS NOT NULL")},
                                        {type, DD_VIEWNAME()});
        QStringList names;
        for (; !tabs->Eof(); tabs->Next())
            names << Str(*tabs, "DD_TABLENAME");
        for (const QString& name : names) {
            TV_DD_Table table;
            if (!meta.EntityByName(name) && table.ReadByName(name, DD_LANGUAGE_ID())) {
                try {
                    table.ToMetaAndHook(AModelExport, true);
                } catch (const std::exception& e) {
                    SchemabankError(QStringLiteral("TV_DD_View.AllViewTablesToMeta / ") + DD_VIEWNAME() +
                                    QStringLiteral(" / Error: ") + ErrText(e));
                }
            }
        }
        if (AModelExport.LimitEntitiesReached()) {
            AModelExport.AddChildSingleLogToCurrent(
                TLogTreeMessageResultKW::ltrInfo,
                QStringLiteral("Limit of Entities reached while scanning the view parent Entities -> View skipped"), true, {});
            AModelExport.FinalizeCurrentChildProcessLog(before);
            return;
        }
        auto* ent = static_cast<TEntityGenERP*>(meta.AddEntity(DD_VIEWNAME()));
        ent->SetObjType(TEntityKW_ObjType::EntityKW_View);
        ent->Logical_UniqueName = LOGICAL_UNIQUENAME();
        ent->SetLbl(LOGICAL_UNIQUENAME());
        ent->DD_TableType = TDD_TableType::dd_tabletype_Transp;
        ent->DD_ViewType = DD_VIEWTYPE();
        ent->Long_Desc = LONG_DESC();
        ent->ExportAddedForLevel = AModelExport.CurrentExportLevel;
        if (AModelExport.IncludeAttributes) {
            TADxQueryVarKW f = OpenQuery(*this,
                                         {QStringLiteral("SELECT * FROM V_DD_VIEWFIELD_EXT WHERE FI_DD_VIEWTYPE = :P0 "
                                                         "AND FI_DD_VIEWNAME = :P1 AND FI_DD_LANGUAGE_ID = :P2 ORDER BY FI_POSIT")},
                                         {type, DD_VIEWNAME(), DD_LANGUAGE_ID()});
            for (; !f->Eof(); f->Next()) {
                const QString fieldName = Str(*f, "FI_DD_VIEWFIELDNAME");
                const TDD_ViewFieldType ft = TDD_ViewFieldType_Enum::StringToType(Str(*f, "FI_DD_VIEWFIELDTYPE"));
                const QString logical = Str(*f, "FI_LOGICAL_UNIQUENAME");
                try {
                    if (ft == TDD_ViewFieldType::dd_vft_toTable) {
                        const QString tn = Str(*f, "FI_DD_TABLENAME");
                        const QString fn = Str(*f, "FI_DD_FIELDNAME");
                        if (tn.isEmpty() || fn.isEmpty())
                            continue;
                        TEntityGenERP* table = meta.EntityByName(tn);
                        if (!table)
                            SchemabankError(QStringLiteral("cannot locate parent table"));
                        TAttributeLinkGenERP* over = table->AttrLinkByName(fn);
                        if (!over)
                            SchemabankError(QStringLiteral("cannot locate parent field"));
                        auto* link = static_cast<TAttributeLinkGenERP*>(meta.AddViewColumn(ent, over, fieldName));
                        link->Logical_UniqueName = logical;
                        link->SetLbl(logical);
                        link->SetLblShort(logical);
                        link->Long_Desc = Str(*f, "FI_LONG_DESC");
                        link->SetShowBrow(!over->Domain()->IsMemoBlobType());
                        link->SetShowAssi(!over->Domain()->IsMemoBlobType());
                        link->SetEdit(false);
                    } else if (ft == TDD_ViewFieldType::dd_vft_Calc) {
                        TDomainGenERP* dom = DomainToMeta(*this, meta, *f, DD_LANGUAGE_ID());
                        auto* attr = static_cast<TAttributeGenERP*>(meta.AddAttribute(ent));
                        attr->SetDomain(dom);
                        attr->SetName(fieldName);
                        for (const QString& line : Str(*f, "FI_TECH_DESC").split(u'\n'))
                            if (line.trimmed().startsWith(QLatin1String("CALC_EXPR=")))
                                attr->CalcFieldExpression = line.trimmed().mid(10);
                        auto* link = static_cast<TAttributeLinkGenERP*>(meta.AddAttributeLink(ent));
                        link->SetAttributePhys(attr);
                        link->Logical_UniqueName = logical;
                        link->SetLbl(logical);
                        link->SetLblShort(logical);
                        link->Long_Desc = Str(*f, "FI_LONG_DESC").isEmpty() ? Str(*f, "DE_LONG_DESC") : Str(*f, "FI_LONG_DESC");
                        link->SetShowBrow(!dom->IsMemoBlobType());
                        link->SetShowAssi(!dom->IsMemoBlobType());
                        link->SetEdit(true);
                        link->DataElement_Name = Str(*f, "FI_DD_DATAELEMENTNAME");
                        link->DataElement_Logical_UniqueName = Str(*f, "DE_LOGICAL_UNIQUENAME");
                    } else {
                        SchemabankError(QStringLiteral("not supported DD_FieldType (view to view!)"));
                    }
                } catch (const std::exception& e) {
                    SchemabankError(QStringLiteral("TDD_ViewField.ToMetaAndHook / ") + DD_VIEWNAME() + u',' + fieldName +
                                    QStringLiteral(" / Error: ") + ErrText(e));
                }
            }
        }
        FEntityMeta = ent;
    } catch (const std::exception& e) {
        AModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                QStringLiteral("Error raised in TV_DD_View.ToMetaAndHook"), true, ErrText(e));
        AModelExport.FinalizeCurrentChildProcessLog(before);
        SchemabankError(QStringLiteral("Export Error raised in View ") + DD_VIEWNAME() + QStringLiteral("/ Error: ") +
                        ErrText(e));
    }
    AModelExport.FinalizeCurrentChildProcessLog(before);
}

// The fields of every registered table with the chosen primary key, the indexes, and the relationships of
// the foreign keys that reference a chosen primary key.
#include "ExtractORAEBS.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"

namespace {

template <class T> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<T>();
}

constexpr auto Insert = TEntityObjDBWriteMode::objdbInsert;

QString PrimaryKeyIndexName(const QString& ATable)
{
    return QStringLiteral("$PK_") + ATable;
}

} // namespace

// ---- Fields and primary keys ------------------------------------------------------------------------

TORAEBSExtractorStep_Field::TORAEBSExtractorStep_Field() = default;
TORAEBSExtractorStep_Field::~TORAEBSExtractorStep_Field() = default;

const TEntityObjClassKW* TORAEBSExtractorStep_Field::RepoEntityObjClass() const
{
    return ClassOf<TDD_Field>();
}

void TORAEBSExtractorStep_Field::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = TalvexRepoSetting->RepoServerADParamArraySizeFixValue();
}

void TORAEBSExtractorStep_Field::InitSourceSQL()
{
    SetSourceSQL(EBSStatements::Field(P(), SourceIsOracle()));
}

void TORAEBSExtractorStep_Field::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    FDesc = std::make_unique<TDD_Field_Desc>();
    FPosit = 1;
    FTable.clear();
    FIndexTable.clear();
    LogInfo(QStringLiteral("Drop Indexes"));
    // A drop that fails (a lock, a full disk) is told and fails the step with its reason: the indexes it left
    // standing would make the step's end fail for them. Those it dropped come back with the step's clean-up.
    FIndexesDropped = true;
    for (const TEntityObjKW* obj : {static_cast<const TEntityObjKW*>(AEntObj), static_cast<const TEntityObjKW*>(FDesc.get())})
        try {
            TEntityObjSQLHelperKW::SQLDropAllButPKIndexes(*obj, &RepoConnection());
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Failed to drop the indexes"), QString::fromUtf8(e.what()));
            throw;
        }
    LogInfo(QStringLiteral("Transfer Fields, Field_Descs and Indices"));
}

void TORAEBSExtractorStep_Field::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    if (!FDescStmts) {
        const int fix = TalvexRepoSetting->RepoServerADParamArraySizeFixValue();
        FDescStmts = NewStmts(fix + 10, fix + 10, AArrayStmts);
        FIndexStmts = NewStmts(fix + 10, fix + 10, AArrayStmts);
        FItemStmts = NewStmts(2 * fix, 2 * fix, AArrayStmts);
        FIndex = std::make_unique<TDD_Index>();
        FItem = std::make_unique<TDD_IndexItem>();
        FPosit = 1;
    }
    const QString table = Column("TABLE_NAME").trimmed();
    const QString tableID = IdText(Column("TABLE_ID"));
    const QString field = Column("COLUMN_NAME").trimmed();
    if (table.isEmpty() || field.isEmpty() || EBSExtractor()->IsEBSCleanedTable(table, tableID)) {
        ASkip = true;
        return;
    }
    if (table != FTable) {
        FTable = table;
        FPosit = 1;
    } else
        ++FPosit;
    auto& f = static_cast<TDD_Field&>(*AEntObj);
    f.ClearAllAttrValues();
    f.SetDD_TABLENAME(table);
    f.SetDD_FIELDNAME(field);
    f.SetPOSIT(FPosit);
    const bool key = !Column("PRIMARY_KEY_SEQUENCE").trimmed().isEmpty();
    f.SetKEY_FLAG(key ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    f.SetMANDATORY(key || Column("NULL_ALLOWED_FLAG").trimmed() == u"N" ? TDD_Yes_No::dd_boolean_Yes
                                                                        : TDD_Yes_No::dd_boolean_No);
    f.SetDD_DATAELEMENTNAME(EBSTypeName(Column("COLUMN_TYPE").trimmed(), ColumnInt("WIDTH"), ColumnInt("SCALE")));
    f.SetTECH_DESC(ApplTableTechDesc(IdText(Column("APPLICATION_ID")), tableID));

    FDesc->ClearAllAttrValues();
    FDesc->SetDD_TABLENAME(table);
    FDesc->SetDD_FIELDNAME(field);
    FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    SetLimited(*FDesc, "SHORT_DESC", EBSDisplayName(field));
    SetLimited(*FDesc, "LONG_DESC", Column("DESCRIPTION"));
    FDescStmts->DBWriteDirect(*FDesc, Insert);

    if (!key)
        return;
    if (FIndexTable != table) {
        FIndexTable = table;
        FIndex->ClearAllAttrValues();
        FIndex->SetDD_TABLENAME(table);
        FIndex->SetDD_INDEXNAME(PrimaryKeyIndexName(table));
        FIndex->SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_PK);
        FIndexStmts->DBWriteDirect(*FIndex, Insert);
    }
    FItem->ClearAllAttrValues();
    FItem->SetDD_TABLENAME(table);
    FItem->SetDD_INDEXNAME(PrimaryKeyIndexName(table));
    FItem->SetPOSIT(FPosit);
    FItem->SetDD_FIELDNAME(field);
    FItem->SetDESCENDING(TDD_Yes_No::dd_boolean_No);
    FItemStmts->DBWriteDirect(*FItem, Insert);
}

void TORAEBSExtractorStep_Field::RecreateIndexes(bool ARaise)
{
    if (!FIndexesDropped)
        return;
    FIndexesDropped = false;
    LogInfo(QStringLiteral("Recreate Indexes"));
    const TDD_Field field;
    const TDD_Field_Desc desc;
    for (const TEntityObjKW* obj : {static_cast<const TEntityObjKW*>(&field), static_cast<const TEntityObjKW*>(&desc)})
        try {
            // After a failure only those missing: the failure may have come before all were dropped.
            if (ARaise)
                TEntityObjSQLHelperKW::SQLCreateAllButPKIndexes(*obj, &RepoConnection());
            else
                TEntityObjSQLHelperKW::SQLCreateAllIndexesIfNotExists(*obj, &RepoConnection());
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Failed to create the indexes"), QString::fromUtf8(e.what()));
            if (ARaise)
                throw;
        }
}

void TORAEBSExtractorStep_Field::AfterMoveLoop(TEntityObjKW*)
{
    for (TDBArrayStmtsForEntObjKW* s : {FDescStmts.get(), FIndexStmts.get(), FItemStmts.get()})
        if (s)
            s->ParamArrayApplyPendingExecutes();
    RecreateIndexes(true);
    LogRepoRecordCount(TDD_Field_Desc());
    LogRepoRecordCount(TDD_Index());
    LogRepoRecordCount(TDD_IndexItem());
}

void TORAEBSExtractorStep_Field::AfterMoveCleanup()
{
    FItemStmts.reset();
    FIndexStmts.reset();
    FDescStmts.reset();
    FItem.reset();
    FIndex.reset();
    FDesc.reset();
    // A step that failed part way still leaves the repository with its indexes.
    try {
        RecreateIndexes(false);
    } catch (...) {
    }
    TORAEBSExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// ---- Indexes ----------------------------------------------------------------------------------------

TORAEBSExtractorStep_Index::TORAEBSExtractorStep_Index() = default;
TORAEBSExtractorStep_Index::~TORAEBSExtractorStep_Index() = default;

const TEntityObjClassKW* TORAEBSExtractorStep_Index::RepoEntityObjClass() const
{
    return ClassOf<TDD_Index>();
}

void TORAEBSExtractorStep_Index::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = 500;
}

void TORAEBSExtractorStep_Index::InitSourceSQL()
{
    SetSourceSQL(EBSStatements::Index(P()));
}

void TORAEBSExtractorStep_Index::RederivePrimaryKeyIndexes()
{
    LogInfo(QStringLiteral("Restore the primary key indexes of the fields step"));
    auto q = OpenRepoQuery(QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, POSIT FROM DD_FIELD WHERE KEY_FLAG=") +
                               TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes)) +
                               QStringLiteral(" ORDER BY DD_TABLENAME, POSIT"),
                           1000);
    auto indexes = NewStmts(500, 500, nullptr);
    auto items = NewStmts(5000, 5000, indexes.get());
    TDD_Index index;
    TDD_IndexItem item;
    QString current;
    for (; !q->Eof(); q->Next()) {
        const QString table = q->Fields()[0].AsString();
        if (table != current) {
            current = table;
            index.ClearAllAttrValues();
            index.SetDD_TABLENAME(table);
            index.SetDD_INDEXNAME(PrimaryKeyIndexName(table));
            index.SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_PK);
            indexes->DBWriteDirect(index, Insert);
        }
        item.ClearAllAttrValues();
        item.SetDD_TABLENAME(table);
        item.SetDD_INDEXNAME(PrimaryKeyIndexName(table));
        item.SetPOSIT(q->Fields()[2].AsInteger());
        item.SetDD_FIELDNAME(q->Fields()[1].AsString());
        item.SetDESCENDING(TDD_Yes_No::dd_boolean_No);
        items->DBWriteDirect(item, Insert);
    }
    indexes->ParamArrayApplyPendingExecutes();
    items->ParamArrayApplyPendingExecutes();
}

void TORAEBSExtractorStep_Index::BeforeMoveLoop(TEntityObjKW*)
{
    const TExtractorDDArea from = Extractor()->ExtractorDDPopulationRestartFrom();
    if (from > TExtractorDDArea::ext_dd_field && from <= TExtractorDDArea::ext_dd_index)
        RederivePrimaryKeyIndexes();
    FPosit = 0;
    FLastTable.clear();
    FLastIndex.clear();
    FLastType.clear();
}

void TORAEBSExtractorStep_Index::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    if (!FItemStmts) {
        FItemStmts = NewStmts(5000, 5000, AArrayStmts);
        FItem = std::make_unique<TDD_IndexItem>();
    }
    const QString table = Column("TABLE_NAME").trimmed();
    const QString field = Column("COLUMN_NAME").trimmed();
    if (table.isEmpty() || field.isEmpty() ||
        EBSExtractor()->IsEBSCleanedTable(table, IdText(Column("TABLE_ID")))) {
        ASkip = true;
        return;
    }
    const QString name = Column("INDEX_NAME").trimmed();
    const TDD_IndexType type = Column("UNIQUENESS").trimmed() == u"Y" ? TDD_IndexType::dd_indextype_AK
                                                                        : TDD_IndexType::dd_indextype_IE;
    const QString typeCode = TDD_IndexType_Enum::TypeToString(type);
    if (table == FLastTable && name == FLastIndex && typeCode == FLastType)
        ASkip = true;
    else {
        FLastTable = table;
        FLastIndex = name;
        FLastType = typeCode;
        FPosit = 0;
        auto& index = static_cast<TDD_Index&>(*AEntObj);
        index.ClearAllAttrValues();
        index.SetDD_TABLENAME(table);
        index.SetDD_INDEXNAME(name);
        index.SetDD_INDEXTYPE(type);
    }
    FItem->ClearAllAttrValues();
    FItem->SetDD_TABLENAME(table);
    FItem->SetDD_INDEXNAME(name);
    FItem->SetPOSIT(++FPosit);
    FItem->SetDD_FIELDNAME(field);
    FItem->SetDESCENDING(TDD_Yes_No::dd_boolean_No);
    FItemStmts->DBWriteDirect(*FItem, Insert);
}

void TORAEBSExtractorStep_Index::AfterMoveLoop(TEntityObjKW*)
{
    if (FItemStmts)
        FItemStmts->ParamArrayApplyPendingExecutes();
    LogRepoRecordCount(TDD_IndexItem());
}

void TORAEBSExtractorStep_Index::AfterMoveCleanup()
{
    FItemStmts.reset();
    FItem.reset();
    TORAEBSExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// ---- Relationships ----------------------------------------------------------------------------------

TORAEBSExtractorStep_Relationship::TORAEBSExtractorStep_Relationship() = default;
TORAEBSExtractorStep_Relationship::~TORAEBSExtractorStep_Relationship() = default;

const TEntityObjClassKW* TORAEBSExtractorStep_Relationship::RepoEntityObjClass() const
{
    return ClassOf<TDD_Relationship>();
}

void TORAEBSExtractorStep_Relationship::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = 50;
}

void TORAEBSExtractorStep_Relationship::InitSourceSQL()
{
    SetSourceSQL(EBSStatements::Relationship(P()));
}

void TORAEBSExtractorStep_Relationship::BeforeMoveLoop(TEntityObjKW*)
{
    FRelatID = 0;
    FPosit = 0;
    FCurrentKey.clear();
}

void TORAEBSExtractorStep_Relationship::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                     TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    if (!FItemStmts) {
        FItemStmts = NewStmts(500, 500, AArrayStmts);
        FItem = std::make_unique<TDD_RelationshipItem>();
    }
    ASkip = true;
    const QString parent = Column("PARENT_TABLE_NAME").trimmed();
    const QString parentField = Column("PARENT_COLUMN_NAME").trimmed();
    const QString child = Column("CHILD_TABLE_NAME").trimmed();
    const QString childField = Column("CHILD_COLUMN_NAME").trimmed();
    const QString childID = IdText(Column("CHILD_TABLE_ID"));
    TExtractorORAEBS* e = EBSExtractor();
    if (parent.isEmpty() || parentField.isEmpty() || child.isEmpty() || childField.isEmpty() ||
        e->IsEBSCleanedTable(parent, IdText(Column("PARENT_TABLE_ID"))) || e->IsEBSCleanedTable(child, childID))
        return;
    // Foreign-key ids are counted per table: the key of a relationship is the child table with the id.
    const QString fkID = IdText(Column("FOREIGN_KEY_ID"));
    const QString key = childID + u'|' + fkID;
    auto& r = static_cast<TDD_Relationship&>(*AEntObj);
    if (key != FCurrentKey || FRelatID == 0) {
        FCurrentKey = key;
        FPosit = 0;
        r.ClearAllAttrValues();
        r.SetDD_RELATIONSHIP_ID(++FRelatID);
        r.SetDD_PARENT_TABLENAME(parent);
        r.SetDD_CHILD_TABLENAME(child);
        r.SetDD_RELATTYPE(TDD_RelatType::dd_relattype_NonIdent);
        r.SetDD_CARDINALITY(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM);
        r.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
        r.SetTEMP_EXTRACT_INFO1(fkID);
        ASkip = false;
    }
    FItem->ClearAllAttrValues();
    FItem->SetDD_RELATIONSHIP_ID(FRelatID);
    FItem->SetDD_PARENT_TABLENAME(r.DD_PARENT_TABLENAME());
    FItem->SetDD_PARENT_FIELDNAME(parentField);
    FItem->SetDD_CHILD_TABLENAME(r.DD_CHILD_TABLENAME());
    FItem->SetDD_CHILD_FIELDNAME(childField);
    FItem->SetPOSIT(++FPosit);
    FItemStmts->DBWriteDirect(*FItem, Insert);
}

void TORAEBSExtractorStep_Relationship::AfterMoveLoop(TEntityObjKW*)
{
    if (FItemStmts)
        FItemStmts->ParamArrayApplyPendingExecutes();
    LogRepoRecordCount(TDD_RelationshipItem());
}

void TORAEBSExtractorStep_Relationship::AfterMoveCleanup()
{
    FItemStmts.reset();
    FItem.reset();
    TORAEBSExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// The SAP BW relationship steps: dimension to fact, SID view to dimension, SID table to its view, attribute
// and text tables, compounding and navigation attributes between SID tables; the removal of the fact key
// fields and dimension tables that no relationship reached; the compounding hints of the dimension fields.
#include "ExtractSAPBW.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"
#include "statements/kwDBCachedStmt.h"

#include <QScopeGuard>
#include <algorithm>

using TEnt = TEntityObjSQLHelperKW;
using TT = TDD_TableType;

namespace {

// Builds the comma-separated list that the callers paste between the brackets of an SQL IN clause.
// At least one type has to be passed: an empty list would leave an empty pair of brackets in the
// statement.
QString QuotedCodes(std::initializer_list<TT> ATypes)
{
    QStringList codes;
    for (TT t : ATypes)
        codes << SAPBW_QuotedTableTypeCode(t);
    return codes.join(u',');
}

// Puts the attribute values of an object on one line for the log. The CR LF pairs are replaced
// before the single line feeds; the other way round, a carriage return would stay behind in front
// of each separator.
QString ReadableValues(const TEntityObjKW& AObj)
{
    return AObj.AttributeValuesAsReadableText(true)
        .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
        .replace(u'\n', QStringLiteral(" / "));
}

// Makes the insert writer that WriteRelat fills. The column list leaves out DD_RELATIONSHIP_ID,
// which WriteRelat sets on the row as well. AMin and AMax are the bounds of the parameter array,
// chosen by each step.
std::unique_ptr<TSAPBWRepoWriter> RelatWriter(TExtractorStepBase& AStep, int AMin, int AMax)
{
    return std::make_unique<TSAPBWRepoWriter>(
        AStep, EntityObjClassOf<TDD_Relationship>(), TEntityObjDBWriteMode::objdbInsert, AMin, AMax,
        QStringList{"DD_PARENT_TABLENAME", "DD_CHILD_TABLENAME", "DD_RELATTYPE", "DD_CARDINALITY", "DD_ORIGIN"});
}

// Makes the insert writer that WriteItem fills. It is given the address of the relationship
// writer, since the items refer to relationships by id. The callers therefore create ARelat first,
// flush it first and destroy it last.
std::unique_ptr<TSAPBWRepoWriter> ItemWriter(TExtractorStepBase& AStep, int AMin, int AMax, TSAPBWRepoWriter& ARelat)
{
    return std::make_unique<TSAPBWRepoWriter>(
        AStep, EntityObjClassOf<TDD_RelationshipItem>(), TEntityObjDBWriteMode::objdbInsert, AMin, AMax,
        QStringList{"DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME", "DD_CHILD_TABLENAME", "DD_CHILD_FIELDNAME"}, &ARelat);
}

// Fills the writer's row and hands it on. Every relationship of these steps gets the same
// cardinality and origin, so just the type is a parameter. The id is counted by the caller, which
// must pass the same one to WriteItem.
void WriteRelat(TSAPBWRepoWriter& AWriter, int AID, const QString& AParent, const QString& AChild,
                TDD_RelatType AType)
{
    // The cast is unchecked, so AWriter has to be one made by RelatWriter.
    auto& r = static_cast<TDD_Relationship&>(AWriter.Row());
    r.SetDD_RELATIONSHIP_ID(AID);
    r.SetDD_PARENT_TABLENAME(AParent);
    r.SetDD_CHILD_TABLENAME(AChild);
    r.SetDD_RELATTYPE(AType);
    r.SetDD_CARDINALITY(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM);
    r.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    AWriter.Write();
}

// Writes one field pair of the relationship AID. APosit counts from 1 within the relationship.
// Both table names are repeated in the item, which lets a query such as the one for unreached fact
// key fields look at DD_RELATIONSHIPITEM alone, without a join to DD_RELATIONSHIP.
void WriteItem(TSAPBWRepoWriter& AWriter, int AID, int APosit, const QString& AParent, const QString& AParentField,
               const QString& AChild, const QString& AChildField)
{
    auto& i = static_cast<TDD_RelationshipItem&>(AWriter.Row());
    i.SetDD_RELATIONSHIP_ID(AID);
    i.SetPOSIT(APosit);
    i.SetDD_PARENT_TABLENAME(AParent);
    i.SetDD_PARENT_FIELDNAME(AParentField);
    i.SetDD_CHILD_TABLENAME(AChild);
    i.SetDD_CHILD_FIELDNAME(AChildField);
    AWriter.Write();
}

// The highest relationship id of the repository, 0 when there is none.
int MaxRelationshipID(const TExtractorStepBase& AStep)
{
    auto q = AStep.OpenRepoQuery(QStringLiteral("SELECT MAX(DD_RELATIONSHIP_ID) FROM DD_RELATIONSHIP"), 1);
    // MAX without GROUP BY returns one row even over an empty table, with NULL in it, so it is the
    // null test that yields the 0. Callers number on from the result plus one.
    return q->Eof() || q->Fields()[0].IsNull() ? 0 : q->Fields()[0].AsInteger();
}

// The (table, field) rows of a repository query.
QList<QPair<QString, QString>> TableFieldRows(const TExtractorStepBase& AStep, const QString& ASQL)
{
    // The rows are copied into a list and the query goes out of scope on return, so the callers
    // can delete or update DD_FIELD rows while they walk through the result.
    QList<QPair<QString, QString>> rows;
    auto q = AStep.OpenRepoQueryFetchAll(ASQL, 1000);
    for (; !q->Eof(); q->Next())
        rows.append({q->Fields()[0].AsString(), q->Fields()[1].AsString()});
    return rows;
}

// Selects the non-key fields of both kinds of dimension tables. These are the candidates for a
// reference to an SID; which of them really have one is decided by the caller through the
// InfoObject behind the field name.
QString DimNonKeyFieldsSQL()
{
    return QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD A WHERE DD_TABLENAME IN (SELECT "
                          "DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
           QuotedCodes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP}) +
           QStringLiteral("))AND KEY_FLAG='N' ORDER BY DD_TABLENAME, DD_FIELDNAME");
}

// The kinds an SID table is a parent of, in the order of the passes.
constexpr TT SIDChildKinds[] = {TT::dd_tabletype_SAPBW_CharSIDView, TT::dd_tabletype_SAPBW_CharAttrP,
                                TT::dd_tabletype_SAPBW_CharAttrT, TT::dd_tabletype_SAPBW_CharAttrQ};

// Shows progress in the current log message and does nothing when there is none, so callers need
// no test of their own.
void Status(const TExtractorStepBase& AStep, const QString& AText)
{
    if (AStep.CurrentLogTreeMessage())
        AStep.CurrentLogTreeMessage()->UpdateListStatusText(AText);
}

} // namespace

// ---- Dimension to fact ------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDDIME::DoExtract()
{
    // Held until DoExtract ends, so that it spans the whole extraction started below and not just
    // the setup.
    const TSAPBWStepTransaction transaction(*this);
    // The source columns in the order of the query's sort and of their use. MapSourceRow reads
    // INFOCUBE and DIMENSION; POSIT serves the ordering.
    FMapping = QStringList{"?=INFOCUBE;TEXT Width 30", "?=POSIT;TEXT Width 4", "?=DIMENSION;TEXT Width 30"};
    // The subselect keeps the dimensions to the InfoCubes that the RSDCUBE clause selects. OBJVERS
    // 'A' is the active version of an SAP BW object, so other versions do not produce duplicate
    // relationships.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("RSDDIME WHERE OBJVERS = 'A'%TESTA%AND INFOCUBE IN "
                                                                    "(SELECT INFOCUBE ") +
                 TSAPBWSource::RSDCUBE(Owner()) + QStringLiteral(")ORDER BY INFOCUBE,POSIT"));
}

// Turns one dimension of an InfoCube into one relationship with one item: the dimension table is
// the parent, the fact table the child. The rows leave through FRelat and FItem, which is why the
// regular row is skipped.
void TExtractorStepSAPBW_RSDDIME::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    // The writers are made with the first source row. Without source rows they stay null, which
    // AfterMoveLoop tests before it flushes.
    if (!FRelat) {
        // Numbering starts afresh here, with 1 for the first row, while the other steps go on from
        // MaxRelationshipID. This step therefore needs the ids from 1 upwards to be free in
        // DD_RELATIONSHIP.
        F_DD_RelatID = 0;
        // The item array is ten rows longer than the relationship array. With a value of 100, the
        // first 100 relationships fill their array while the items, one for each relationship,
        // still have room up to 110.
        const int fix = TalvexRepoSetting->RepoServerADParamArraySizeFixValue();
        FRelat = RelatWriter(*this, fix, fix);
        FItem = ItemWriter(*this, fix + 10, fix + 10, *FRelat);
    }
    const QString dim = Col(QStringLiteral("DIMENSION"));
    const QString dimTable = SAPBW_DimTableName(dim);
    const QString fact = SAPBW_FactTableName(Col(QStringLiteral("INFOCUBE")));
    ++F_DD_RelatID;
    // The item joins DIMID of the dimension table to the fact table's key field for this
    // dimension. That field name must be built as the fact table's own fields are, because the
    // later removal of unreached fact key fields compares the names.
    WriteRelat(*FRelat, F_DD_RelatID, dimTable, fact, TDD_RelatType::dd_relattype_NonIdent);
    WriteItem(*FItem, F_DD_RelatID, 1, dimTable, QStringLiteral("DIMID"), fact, SAPBW_DimKeyFieldName(dim));
}

void TExtractorStepSAPBW_RSDDIME::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // Relationships are flushed before items, so that the ids the remaining items refer to are
    // already in the repository. The record count is logged after both, when nothing is left in
    // the arrays.
    if (FRelat) {
        FRelat->Flush();
        FItem->Flush();
    }
    LogRepoRecordCountOfRelationships();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDDIME::AfterMoveCleanup()
{
    // The item writer was built with the address of the relationship writer and has to go first.
    // The null FRelat also makes MapSourceRow start over with new writers and a new count in a
    // next run.
    FItem.reset();
    FRelat.reset();
}

void TExtractorStepSAPBW::LogRepoRecordCountOfRelationships() const
{
    // The empty object just tells LogRepoRecordCount which class of records is meant.
    TDD_Relationship r;
    LogRepoRecordCount(r);
}

// ---- Fact key fields without relationships ----------------------------------------------------------

void TExtractorStepSAPBW_DeleteFactDimFieldsWithoutRelationships::DoExtract()
{
    // The step works on the repository alone and reads no source, so a test run or an export of
    // source files has nothing to do here.
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    // Finds the key fields of fact tables that no relationship item names as child field. The
    // dimension to fact relationships must be written before this runs; with DD_RELATIONSHIPITEM
    // still empty, every key field of every fact table would match and be deleted.
    const auto fields = TableFieldRows(
        *this, QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD A WHERE DD_TABLENAME IN (SELECT "
                              "DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                   QuotedCodes({TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP}) +
                   QStringLiteral("))AND KEY_FLAG='Y' AND NOT EXISTS (SELECT DD_TABLENAME FROM DD_RELATIONSHIPITEM RI "
                                  "WHERE RI.DD_CHILD_TABLENAME=A.DD_TABLENAME AND "
                                  "RI.DD_CHILD_FIELDNAME=A.DD_FIELDNAME) ORDER BY DD_TABLENAME, DD_FIELDNAME"));
    LogInfo(QStringLiteral("DD_FIELD: ") + QString::number(fields.size()) +
            QStringLiteral(" Fact Table Dimension Fields without Relationships found"));
    for (const auto& [table, field] : fields) {
        const QString key = table + u'/' + field;
        // Each field has its own try block, so one that cannot be deleted costs a warning and the
        // loop goes on with the next.
        try {
            auto q = CreateRepoQuery();
            // The index items naming the field go first, as they refer to the field deleted below.
            // Table and field names are bound as parameters and need no quoting.
            q->SetSQLText(QStringLiteral("DELETE FROM DD_INDEXITEM WHERE DD_TABLENAME = :T AND DD_FIELDNAME = :F"));
            q->ParamByName(QStringLiteral("T")).Value = table;
            q->ParamByName(QStringLiteral("F")).Value = field;
            q->ExecSQL();
            // Table name and field name identify the record, so the other attributes can stay
            // unset for the delete.
            TDD_Field f;
            f.SetDD_TABLENAME(table);
            f.SetDD_FIELDNAME(field);
            TEnt::DBDelete(f, &RepoConnection());
            LogInfo(QStringLiteral("DD_FIELD: ") + key + QStringLiteral(" deleted"));
        } catch (const std::exception& e) {
            // An error for which DacRefusesNoRow holds is not about this one field; it ends the
            // step instead of becoming a warning.
            if (DacRefusesNoRow(e))
                throw;
            LogWarning(QStringLiteral("DD_FIELD: cannot delete field ") + key,
                       QStringLiteral("Error ") + QString::fromUtf8(e.what()));
        }
    }
}

// ---- Dimension to SID view --------------------------------------------------------------------------

void TExtractorStepSAPBW_FillRelatDToR_Base::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    // The map is filled again by MapSourceRow. Entries left from an earlier run would otherwise
    // win over the new ones, because the first entry for a name is kept.
    FIObjNmList.clear();
    // The name column differs between the derived steps, which supply it together with the FROM
    // clause and the dimension kind. CHABASNM, the basic characteristic, is common to them.
    FMapping = QStringList{QStringLiteral("?=") + SourceNameColumn() + QStringLiteral(";TEXT Width 30"),
                           QStringLiteral("?=CHABASNM;TEXT Width 30")};
    DoSAPExtract(SourceClause() + QStringLiteral(" ORDER BY ") + SourceNameColumn());
}

// Writes nothing yet and just collects the basic characteristic of each InfoObject. The
// relationships follow in AfterMoveLoop, when the map is complete.
void TExtractorStepSAPBW_FillRelatDToR_Base::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    const QString name = Col(SourceNameColumn());
    // The first row of a name counts; later rows with the same name are ignored.
    if (!FIObjNmList.contains(name))
        FIObjNmList.insert(name, Col(QStringLiteral("CHABASNM")));
}

// Matches the fields of the dimension tables with the collected InfoObjects. A field name gives
// the InfoObject, the map gives its basic characteristic, and that gives the SID view that becomes
// the parent. The field's record also receives the basic characteristic in TEMP_EXTRACT_INFO2.
void TExtractorStepSAPBW_FillRelatDToR_Base::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    LogInfo(QStringLiteral("DD_FIELD: loading all non PK fields of the Dimension Tables"));
    Status(*this, QStringLiteral("open select and fetch rows"));
    const auto fields = TableFieldRows(*this, DimNonKeyFieldsSQL());
    // Kept apart from the running id, so that the difference of the two is the number of
    // relationships written by this step.
    const int start = MaxRelationshipID(*this);
    int id = start;
    {
        // The three writers live in this block and are gone before the repository records are
        // counted below. The item writer is declared after the relationship writer it refers to
        // and is therefore destroyed before it.
        auto relat = RelatWriter(*this, 500, 500);
        auto item = ItemWriter(*this, 501, 501, *relat);
        // Updates the existing field records. Table and field name identify the record and are set
        // for each row, while TEMP_EXTRACT_INFO2 is the one column named as changed.
        TSAPBWRepoWriter fieldUpdate(*this, EntityObjClassOf<TDD_Field>(), TEntityObjDBWriteMode::objdbUpdate, 501, 501,
                                     {"TEMP_EXTRACT_INFO2"});
        for (const auto& [table, field] : fields) {
            // The query returns the dimension tables of all kinds; each derived step handles the
            // kind whose InfoObjects it has loaded and leaves the others alone.
            if (SAPBW_DimensionKind(table) != SourceKind())
                continue;
            // value() gives an empty string for an unknown InfoObject, so this one test covers
            // both a missing entry and an entry without a basic characteristic. Such a field gets
            // no relationship and uses up no id.
            const QString basic = FIObjNmList.value(SAPBW_SIDFieldToInfoObject(field));
            if (basic.isEmpty())
                continue;
            ++id;
            // Fields whose InfoObjects share a basic characteristic get the same SID view as
            // parent, since the view is named after the basic characteristic and not after the
            // InfoObject in the field name.
            const QString parent = SAPBW_CharTableName(basic, TT::dd_tabletype_SAPBW_CharSIDView);
            WriteRelat(*relat, id, parent, table, TDD_RelatType::dd_relattype_NonIdent);
            WriteItem(*item, id, 1, parent, QStringLiteral("SID"), table, field);
            fieldUpdate.Set("DD_TABLENAME", table);
            fieldUpdate.Set("DD_FIELDNAME", field);
            fieldUpdate.Set("TEMP_EXTRACT_INFO2", basic);
            fieldUpdate.Write();
            // Reports after every 1000 relationships. The second number counts all the fields
            // read, including skipped ones, so the first one need not reach it.
            if ((id - start) % 1000 == 0)
                Status(*this, QStringLiteral("Creating Relationship write record: ") + QString::number(id - start) +
                                  u'/' + QString::number(fields.size()));
        }
        // Relationships first, then the items that refer to their ids; the field updates depend on
        // neither.
        relat->Flush();
        item->Flush();
        fieldUpdate.Flush();
    }
    LogInfo(QStringLiteral("Resulting No of Dimension to SID Relationships: ") + QString::number(id - start));
    LogRepoRecordCountOfRelationships();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

// ---- Dimension tables without relationships ---------------------------------------------------------

void TExtractorStepSAPBW_DeleteDimTablesWithoutRelationships::DoExtract()
{
    // Like the removal of fact key fields, this concerns the repository alone and has no part in a
    // test or export run.
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    // The names are collected first and the query is closed at the end of the block, before the
    // loop deletes from the table it read.
    QStringList tables;
    {
        // The test looks at the parent side alone, that is, at the link to a fact table. A
        // dimension that is just the child of SID views still counts as unreached, and its
        // relationships are removed together with it below.
        auto q = OpenRepoQueryFetchAll(
            QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE T WHERE DD_TABLETYPE IN (") +
                QuotedCodes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP}) +
                QStringLiteral(") AND NOT EXISTS (SELECT DD_PARENT_TABLENAME FROM DD_RELATIONSHIP R WHERE "
                               "R.DD_PARENT_TABLENAME=T.DD_TABLENAME)"),
            1000);
        for (; !q->Eof(); q->Next())
            tables << q->Fields()[0].AsString();
    }
    LogInfo(QStringLiteral("DD_TABLE: ") + QString::number(tables.size()) +
            QStringLiteral(" Dimensions without Relationships found"));
    for (const QString& name : tables) {
        try {
            // The relationships go with their items, whatever the repository kind cascades itself.
            auto q = CreateRepoQuery();
            // Has to run before the relationships are deleted: the subselect finds the items
            // through DD_RELATIONSHIP and would return no ids afterwards.
            q->SetSQLText(QStringLiteral("DELETE FROM DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID IN (SELECT "
                                         "DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :T)"));
            q->ParamByName(QStringLiteral("T")).Value = name;
            q->ExecSQL();
            TDD_Relationship r;
            // The active attributes form the condition of DBDeleteWhereFlds. All are switched off
            // and the child table name alone is switched on again, so every relationship of this
            // child is deleted, whatever its id or parent.
            r.SetAllAttrInActive();
            r.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_CHILD_TABLENAME"))->SetActive(true);
            r.SetDD_CHILD_TABLENAME(name);
            TEnt::DBDeleteWhereFlds(r, &RepoConnection());
            // The table record goes last, after everything deleted above that names it as child.
            TDD_Table t;
            t.SetDD_TABLENAME(name);
            TEnt::DBDelete(t, &RepoConnection());
            LogInfo(QStringLiteral("DD_TABLE: table ") + name + QStringLiteral(" deleted"));
        } catch (const std::exception& e) {
            // As with the fact key fields, an error of this sort stops the step, while any other
            // leaves a warning for this table and the loop continues.
            if (DacRefusesNoRow(e))
                throw;
            LogWarning(QStringLiteral("DD_TABLE: cannot delete table ") + name,
                       QStringLiteral("Error ") + QString::fromUtf8(e.what()));
        }
    }
}

// ---- Compounding hints ------------------------------------------------------------------------------

QString TExtractorStepSAPBW_RSDIOBJCMP_CHA::ComponentSQL() const
{
    // Reads the components of each compounded InfoObject. RSDCHA leads from the component to its
    // basic characteristic, and RSDIOBJ gives that characteristic's field name. FIELDNM_P is thus
    // the field of the basic characteristic, even where the component is a reference to it.
    const QString o = Owner();
    return QStringLiteral("SELECT CP.IOBJNM AS IOBJNM_C, CP.POSIT, CP.IOBJCMP AS IOBJCMPNM_C, O.FIELDNM AS FIELDNM_P "
                          "FROM ") +
           o + QStringLiteral("RSDIOBJCMP CP,") + o + QStringLiteral("RSDCHA P,") + o +
           QStringLiteral("RSDIOBJ O WHERE (CP.OBJVERS = 'A')%TESTA%AND (P.OBJVERS = 'A' AND CP.IOBJCMP = "
                          "P.CHANM)AND (O.OBJVERS = 'A' AND O.OBJSTAT = 'ACT' AND P.CHABASNM = O.IOBJNM)ORDER BY "
                          "CP.IOBJNM,CP.POSIT");
}

QString TExtractorStepSAPBW_RSDIOBJCMP_TIM_UNI::ComponentSQL() const
{
    // The variant for the InfoObject types TIM and UNI, which are picked by IOBJTP in RSDIOBJ
    // without a join to RSDCHA. The column aliases are the same as in the characteristics query,
    // so the base class can map both results alike.
    const QString o = Owner();
    return QStringLiteral("SELECT CP.IOBJNM AS IOBJNM_C, CP.POSIT, CP.IOBJCMP AS IOBJCMPNM_C, O.FIELDNM AS FIELDNM_P "
                          "FROM ") +
           o + QStringLiteral("RSDIOBJCMP CP,") + o +
           QStringLiteral("RSDIOBJ O WHERE (CP.OBJVERS = 'A')%TESTA%AND (O.OBJVERS = 'A' AND O.OBJSTAT = 'ACT' AND "
                          "CP.IOBJNM = O.IOBJNM AND IOBJTP in ('TIM','UNI'))ORDER BY CP.IOBJNM,CP.POSIT");
}

// Shared by the component queries: the source rows are gathered into one hint text per InfoObject,
// and AfterMoveLoop then writes these texts to the dimension fields.
void TExtractorStepSAPBW_FillRelatDNoPKeyRelatTechHintsBase::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FHints.clear();
    FMapping = QStringList{"?=IOBJNM_C;TEXT Width 30", "?=POSIT;TEXT Width 4", "?=IOBJCMPNM_C;TEXT Width 30",
                           "?=FIELDNM_P;TEXT Width 30"};
    // Over RFC the rows come from a flat file prepared beforehand; otherwise the derived class's
    // SQL is run on the source. Both ways feed the same mapping.
    if (SourceSAPViaRFC())
        PrepareRFCFlatFile();
    else
        SetSourceSQL(ComponentSQL());
    ExtractFromSource();
}

// Appends one line per component to the text of the current InfoObject. An object with the
// components A and B, whose fields are X and Y, ends up with the two lines "A=X" and "B=Y".
void TExtractorStepSAPBW_FillRelatDNoPKeyRelatTechHintsBase::MapSourceRow(TEntityObjKW*, bool& ASkip,
                                                                         TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    const QString iobj = Col(QStringLiteral("IOBJNM_C"));
    // A new entry starts whenever the InfoObject changes. This relies on the source order by
    // IOBJNM and POSIT, which keeps the components of an object together and in their sequence.
    if (FHints.isEmpty() || FHints.last().first != iobj)
        FHints.append({iobj, QString()});
    FHints.last().second += Col(QStringLiteral("IOBJCMPNM_C")) + u'=' + Col(QStringLiteral("FIELDNM_P")) +
                            QStringLiteral("\r\n");
}

// Writes the hint of an InfoObject to TECH_DESC of every non-key dimension field that refers to
// it. Fields without a compounded InfoObject are not touched.
void TExtractorStepSAPBW_FillRelatDNoPKeyRelatTechHintsBase::AfterMoveLoop(TEntityObjKW*)
{
    // The list becomes a hash for the lookup by field. Should an InfoObject have more than one
    // entry, its first one is used.
    QHash<QString, QString> hints;
    for (const auto& [iobj, lines] : FHints)
        if (!hints.contains(iobj))
            hints.insert(iobj, lines);
    const auto fields = TableFieldRows(
        *this, QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME IN(SELECT "
                              "DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                   QuotedCodes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP}) +
                   QStringLiteral("))AND KEY_FLAG='N' ORDER BY DD_TABLENAME,POSIT"));
    // The array sizes are not fixed here, unlike in the relationship steps; ParamArraySizes
    // supplies them.
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_Field>(), TEntityObjDBWriteMode::objdbUpdate, min, max,
                       {"TECH_DESC"});
    for (const auto& [table, field] : fields) {
        // The field name is reduced to its InfoObject, so the same hint can go to many fields in
        // different dimension tables.
        auto it = hints.constFind(SAPBW_SIDFieldToInfoObject(field));
        if (it == hints.constEnd())
            continue;
        w.Set("DD_TABLENAME", table);
        w.Set("DD_FIELDNAME", field);
        w.Set("TECH_DESC", *it);
        w.Write();
    }
    // Writes the rows still waiting in the array; without it the last incomplete batch would be
    // missing.
    w.Flush();
}

// ---- SID table to its view, attribute and text tables -----------------------------------------------

// SQL of SAPBW_CharTableToCharTable on the column AColumn: the table of kind AKind of the same characteristic.
static QString CharTableToCharTableSQL(const QString& AColumn, TT AKind)
{
    // The prefix of the wanted table kind takes the place of the sixth character, the letter S of
    // the SID table.
    const QString k = SAPBW_CharTableType_To_Prefix(AKind);
    // With the prefix P, /BI0/SMATERIAL has '0' at position 4 and gives /BI0/PMATERIAL.
    // /BIC/S0MATERIAL has '0' at position 7, which is dropped, and also gives /BI0/PMATERIAL.
    // /BIC/SZREGION matches neither test and gives /BIC/PZREGION. It has to agree with
    // SAPBW_CharTableToCharTable, or the two ways of the step would write different child names.
    return QStringLiteral("(CASE WHEN SUBSTR(%1,4,1) = '0' THEN '/BI0/%2' || SUBSTR(%1,7) WHEN SUBSTR(%1,7,1) = '0' "
                          "THEN '/BI0/%2' || SUBSTR(%1,8) ELSE '/BIC/%2' || SUBSTR(%1,7) END)")
        .arg(AColumn, k);
}

namespace {

// The key fields of the SID tables (DD_TABLENAME, POSIT, DD_FIELDNAME) in table and position order.
QString SIDKeyFieldsSQL()
{
    // The order of the three columns matters: KeptSIDKeys inserts them by position, and
    // MapSourceRow reads the table from the first and the field from the third.
    return QStringLiteral("SELECT DD_TABLENAME,POSIT,DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME IN(SELECT "
                          "DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
           SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSID) +
           QStringLiteral("))AND KEY_FLAG='Y' ORDER BY DD_TABLENAME,POSIT");
}

// The key fields of the SID tables as SIDKeyFieldsSQL reads them, numbered in its order (N; columns T, POSIT,
// F), kept for the relationship steps of the run whose parent is an SID table (they write relationships only,
// so the fields stay as the first of them read them): the table's name, or empty when they cannot be kept and
// each step reads them itself.
QString KeptSIDKeys(TExtractorStepBase& AStep);

} // namespace

// Does the work of the four passes with two INSERT statements each. False means that nothing was
// done and DoExtract must take the row way; an error in a statement is not caught here and ends
// the step.
bool TExtractorStepSAPBW_FillRelatTableSToRPTQ::FillSetBased()
{
    if (!SetBasedWays())
        return false;
    // The key fields of the SID tables, read once for the four passes (each reads them twice): the step
    // writes relationships only, so they stay as read. Where they can be kept for the run, the copy is the one
    // the later steps whose parent is an SID table read (the same rows in the same order).
    QString keys = KeptSIDKeys(*this);
    // Tells whether this method made the key table itself. A copy kept for the run belongs to the
    // run and must survive this step.
    const bool own = keys.isEmpty();
    if (own)
        keys = QStringLiteral("temp.talvex_sid_keys");
    // Drops the step's own table on every way out, also when a statement below throws. The inner
    // try keeps an error of the DROP from leaving the guard's destructor, which would end the
    // program.
    auto dropKeys = qScopeGuard([&] {
        if (!own)
            return;
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + keys);
        } catch (const std::exception&) {
            // Gone with the connection at the latest.
        }
    });
    if (own) {
        // A table of this name may be left over on the same connection, and CREATE TABLE would
        // fail on it.
        ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + keys);
        // The temp prefix puts the table into SQLite's temporary schema, so the repository file
        // gets no additional table. The column names T, F and POSIT match those of the kept copy,
        // and the statements below work with either.
        ExecRepoSQL(QStringLiteral("CREATE TABLE ") + keys +
                    QStringLiteral(" AS SELECT F.DD_TABLENAME AS T,F.DD_FIELDNAME AS F,F.POSIT AS POSIT FROM DD_FIELD "
                                   "F WHERE F.DD_TABLENAME IN (SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE "
                                   "IN (") +
                    SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSID) +
                    QStringLiteral(")) AND F.KEY_FLAG='Y' ORDER BY F.DD_TABLENAME,F.POSIT"));
    }
    auto quoted = [](const QString& ACode) { return u'\'' + ACode + u'\''; };
    // The codes are enum texts without quotes in them, so they can be placed in the statement as
    // literals.
    const QString relatType = quoted(TDD_RelatType_Enum::TypeToString(TDD_RelatType::dd_relattype_NonIdent));
    const QString cardinality =
        quoted(TDD_RelatCardinalityType_Enum::TypeToString(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM));
    const QString origin =
        quoted(TDD_ObjectOriginType_Enum::TypeToString(TDD_ObjectOriginType::dd_ObjectOrginType_ERP));
    int id = MaxRelationshipID(*this);
    int pass = 0;
    for (TT kind : SIDChildKinds) {
        ++pass;
        const QString prefix = SAPBW_CharTableType_To_DescPrefix(kind);
        LogInfo(QStringLiteral("DD_FIELD: all PK fields of the Characteristic SID Tables in one statement / Pass ") +
                QString::number(pass));
        // Every SID table with a key field, in name order, numbered on from the highest id; past the view
        // pass only those whose table of this kind exists.
        const QString kept = pass == 1 ? QString()
                                       : QStringLiteral(" WHERE C IN (SELECT DD_TABLENAME FROM DD_TABLE WHERE "
                                                        "DD_TABLETYPE IN (") +
                                             SAPBW_QuotedTableTypeCode(kind) + QStringLiteral("))");
        // DISTINCT reduces a table with several key fields to one row. The filter on C applies
        // before ROW_NUMBER counts, so dropped tables leave no gaps: with id at 40 and three
        // tables kept, the new ids are 41, 42 and 43. The item statement relies on this when it
        // selects the pass by a range of ids.
        ExecRepoSQL(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,"
                                   "DD_CHILD_TABLENAME,DD_RELATTYPE,DD_CARDINALITY,DD_ORIGIN) SELECT %1 + ROW_NUMBER() "
                                   "OVER (ORDER BY P),P,C,%2,%3,%4 FROM (SELECT DISTINCT K.T AS P,%5 AS C FROM ")
                        .arg(id)
                        .arg(relatType, cardinality, origin, CharTableToCharTableSQL(QStringLiteral("K.T"), kind)) +
                    keys + QStringLiteral(" K)") + kept + QStringLiteral(" ORDER BY P"));
        int written = 0;
        {
            // SQLite's changes() refers to the most recent INSERT, UPDATE or DELETE of the
            // connection, so it has to be read before the items are inserted.
            auto q = OpenRepoQuery(QStringLiteral("SELECT changes()"), 1);
            written = q->Fields()[0].AsInteger();
        }
        // The key fields of each, in their order.
        ExecRepoSQL(QStringLiteral("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,"
                                   "DD_PARENT_FIELDNAME,DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) SELECT "
                                   "R.DD_RELATIONSHIP_ID,ROW_NUMBER() OVER (PARTITION BY K.T ORDER BY K.POSIT),K.T,K.F,"
                                   "R.DD_CHILD_TABLENAME,K.F FROM ") +
                    keys +
                    QStringLiteral(" K JOIN DD_RELATIONSHIP R ON R.DD_PARENT_TABLENAME = K.T AND "
                                   "R.DD_RELATIONSHIP_ID > %1 AND R.DD_RELATIONSHIP_ID <= %2 ORDER BY K.T,K.POSIT")
                        .arg(id)
                        .arg(id + written));
        // Moved on after the items are written, because their join needs the old value: the same
        // parent tables return in each pass, and the range of ids separates this pass from earlier
        // ones. With id at 40 and 3 written, the items join 41 to 43 and the next pass begins with
        // 44.
        id += written;
        LogInfo(QStringLiteral("Resulting No of Relationships (Pass ") + prefix + QStringLiteral("Tables): ") +
                QString::number(written));
        TDD_Relationship counted;
        LogRepoRecordCount(counted);
    }
    return true;
}

void TExtractorStepSAPBW_FillRelatTableSToRPTQ::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    // The set-based way handles all passes or none. Past this point the same relationships are
    // written row by row.
    if (FillSetBased())
        return;
    FDD_RelatListDelete.clear();
    const QString keySQL = QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD A WHERE DD_TABLENAME IN "
                                          "(SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                           SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSID) +
                           QStringLiteral("))AND KEY_FLAG='Y' ORDER BY DD_TABLENAME, POSIT");
    // Ids run on through all four passes; each pass remembers its start for its own count.
    int id = MaxRelationshipID(*this);
    int pass = 0;
    for (TT kind : SIDChildKinds) {
        ++pass;
        const QString prefix = SAPBW_CharTableType_To_DescPrefix(kind);
        QSet<QString> children;
        // For the view pass the set stays empty and is not consulted. Later passes need it,
        // because a characteristic need not have attribute or text tables.
        if (pass > 1) {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                                               SAPBW_QuotedTableTypeCode(kind) +
                                               QStringLiteral(") ORDER BY DD_TABLENAME"),
                                           1000);
            for (; !q->Eof(); q->Next())
                children.insert(q->Fields()[0].AsString());
        }
        LogInfo(QStringLiteral("DD_FIELD: loading all PK fields of the Characteristic SID Tables / Pass ") +
                QString::number(pass));
        Status(*this, QStringLiteral("open select and fetch rows"));
        const auto keys = TableFieldRows(*this, keySQL);
        const int passStart = id;
        {
            auto relat = RelatWriter(*this, 500, 500);
            auto item = ItemWriter(*this, 2500, 2500, *relat);
            // Starts empty, so the first row already counts as a change of table and opens a
            // relationship.
            QString previous;
            bool kept = false;
            int posit = 0;
            int rows = 0;
            for (const auto& [table, field] : keys) {
                ++rows;
                // The rows are sorted by table and position, so a change of name marks the first
                // key field of the next SID table. One relationship is written there, and the rows
                // that follow add its items.
                if (table != previous) {
                    previous = table;
                    const QString child = SAPBW_CharTableToCharTable(table, kind);
                    // Holds for all rows of this table: when the child does not exist, its key
                    // fields are passed over too and no id is used up.
                    kept = pass == 1 || children.contains(child);
                    if (kept) {
                        ++id;
                        WriteRelat(*relat, id, table, child, TDD_RelatType::dd_relattype_NonIdent);
                        posit = 0;
                    }
                }
                if (kept)
                    WriteItem(*item, id, ++posit, table, field, SAPBW_CharTableToCharTable(table, kind), field);
                // Counts the key fields read, not the relationships, so the display also moves on
                // while tables are being skipped.
                if (rows % 1000 == 0)
                    Status(*this, QStringLiteral("Creating Relationship Pass ") + prefix +
                                      QStringLiteral("Tables / Record: ") + QString::number(rows) + u'/' +
                                      QString::number(keys.size()));
            }
            relat->Flush();
            item->Flush();
        }
        LogInfo(QStringLiteral("Resulting No of Relationships (Pass ") + prefix + QStringLiteral("Tables): ") +
                QString::number(id - passStart));
        TDD_Relationship counted;
        LogRepoRecordCount(counted);
    }
    // Relationships with an item that the database refused are removed after all passes, since a
    // relationship lacking one of its key fields would describe a wrong join. RepairParamArrayRow
    // collected their ids while the arrays were written.
    for (int relatID : FDD_RelatListDelete) {
        TDD_Relationship r;
        r.SetDD_RELATIONSHIP_ID(relatID);
        // The list may hold an id more than once, as new ids are compared with the last entry
        // alone. A relationship that is already gone is passed over.
        if (!TEnt::DBExist(r, &RepoConnection()))
            continue;
        // Just the id is set so far; the read fills the other attributes so that the log line
        // shows what is being deleted.
        TEnt::DBRead(r, &RepoConnection());
        LogInfo(QStringLiteral("Relationship delete in Repository: ") + ReadableValues(r));
        TEnt::DBDelete(r, &RepoConnection());
    }
    FDD_RelatListDelete.clear();
}

// Called for a row that the database did not accept. The row is skipped so that the rest can go
// on, and for an item the whole relationship is marked for deletion at the end of DoExtract.
void TExtractorStepSAPBW_FillRelatTableSToRPTQ::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg,
                                                                    int, TADErrorAction& AAction,
                                                                    bool& ASuppressSkipLog)
{
    AAction = TADErrorAction::eaSkip;
    auto* item = dynamic_cast<TDD_RelationshipItem*>(&AEntObj);
    // Rows of another class are skipped as well, but with the regular skip message, because
    // ASuppressSkipLog is left alone.
    if (!item)
        return;
    LogInfo(QStringLiteral("Error in RelationshipItem: ") + ReadableValues(AEntObj),
            QStringLiteral("ErrorMsg: ") + AErrorMsg);
    const int id = item->DD_RELATIONSHIP_ID();
    // Items of a relationship are written one after another, so comparing with the last entry is
    // enough to avoid most repeats. DoExtract copes with the remaining ones.
    if (FDD_RelatListDelete.empty() || FDD_RelatListDelete.back() != id) {
        FDD_RelatListDelete.push_back(id);
        LogInfo(QStringLiteral("Relationship will be deleted after import (item with DB-errors) RelatID: ") +
                QString::number(id));
    }
    // The row and its error have been logged above; the regular skip message would report them a
    // second time.
    ASuppressSkipLog = true;
}

// ---- Relationships whose parent is an SID table -----------------------------------------------------

QStringList TExtractorStepSAPBW_FillRelatTableXToSBase::Mapping() const
{
    return {"?=IOBJNM_C;TEXT Width 30", "?=POSIT;TEXT Width 4", "?=FIELDNM_C;TEXT Width 30",
            "?=CHABASNM_C;TEXT Width 30", "?=CHABASNM_P;TEXT Width 30"};
}

QStringList TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR::Mapping() const
{
    // Navigation attributes come without a compounding position, so the list has just the three
    // columns that the SelectSQL of this class returns, in the same order.
    return {"?=FIELDNM_C;TEXT Width 30", "?=CHABASNM_C;TEXT Width 30", "?=CHABASNM_P;TEXT Width 30"};
}

void TExtractorStepSAPBW_FillRelatTableXToSBase::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    // Makes MapSourceRow do its setup with the first row of this run.
    FFirstRow = true;
    FMapping = Mapping();
    if (SourceSAPViaRFC())
        PrepareRFCFlatFile();
    else
        SetSourceSQL(SelectSQL());
    ExtractFromSource();
}

// Supplies the key fields that decide which parent tables are known and how many items a
// relationship gets. The result needs the table, the position and the field, in that column order
// and sorted by table and position.
QString TExtractorStepSAPBW_FillRelatTableXToSBase::PKFieldsSQL() const
{
    return SIDKeyFieldsSQL();
}

namespace {

// The bare name without a schema, because the lookup in sqlite_master and the ON part of CREATE
// INDEX need it that way. Other statements put "temp." in front.
const QString SIDKeyPlacesTable = QStringLiteral("talvex_bw_sid_key_places");

// The key fields of a table of key fields (N, T, F) numbered within their table in N's order (POS), with their
// number (CNT).
QString SIDKeyPlacesSQL(const QString& AKeys)
{
    // A table with two key fields gives POS 1 and 2, both with CNT 2. The row where POS equals CNT
    // is the last key field, which the item statement treats differently.
    return QStringLiteral("SELECT T,F,ROW_NUMBER() OVER (PARTITION BY T ORDER BY N) AS POS,COUNT(*) OVER (PARTITION "
                          "BY T) AS CNT FROM ") +
           AKeys;
}

} // namespace

namespace {

QString KeptSIDKeys(TExtractorStepBase& AStep)
{
    // The mark that the copy exists is held by the extractor, which outlasts the single steps.
    // With any other kind of extractor there is nowhere to keep it, and the caller reads the
    // fields itself.
    auto* run = dynamic_cast<TExtractorSAPBW*>(AStep.Extractor());
    if (!run)
        return {};
    const QString kept = QStringLiteral("temp.talvex_bw_sid_keys");
    try {
        // The mark alone is not enough: a temporary table vanishes with its connection. The copy
        // is reused when it is still found in the temporary schema, and otherwise built again.
        if (run->SIDKeysKept()) {
            auto q = AStep.OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sqlite_master WHERE "
                                                                "type='table' AND name='talvex_bw_sid_keys')"),
                                                 0);
            if (q->Fields()[0].AsInteger() != 0)
                return kept;
        }
        // The numbered places were derived from the former copy and go with it. If they stayed,
        // KeptPKFieldPlaces would find them and join outdated positions to the new keys.
        run->SetSIDKeysKept(false);
        AStep.ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + SIDKeyPlacesTable);
        AStep.ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + kept);
        run->SetSIDKeysKept(true);
        // N is the row id, which SQLite counts up as the rows arrive. The sorted INSERT below thus
        // records the order by table and position in N, and readers can restore it with ORDER BY
        // N.
        AStep.ExecRepoSQL(
            QStringLiteral("CREATE TEMP TABLE talvex_bw_sid_keys (N INTEGER PRIMARY KEY, T TEXT, POSIT, F TEXT)"));
        AStep.ExecRepoSQL(QStringLiteral("INSERT INTO ") + kept + QStringLiteral(" (T, POSIT, F) ") +
                          SIDKeyFieldsSQL());
    } catch (const std::exception& e) {
        // Removes a copy that may be incomplete. An error here is ignored, as the mark is
        // withdrawn next and a later call builds the table anew.
        try {
            AStep.ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + kept);
        } catch (const std::exception&) {
            // Gone with the connection at the latest.
        }
        run->SetSIDKeysKept(false);
        // Logged as information and not passed on: without the copy the steps give the same
        // result, just with more reading.
        AStep.LogInfo(
            QStringLiteral("The key fields of the SID tables cannot be kept for the run; each step reads them"),
            QString::fromUtf8(e.what()));
        return {};
    }
    return kept;
}

} // namespace

// Has to yield the same rows in the same order as PKFieldsSQL, because MapSourceRow and
// WriteSetBased use one or the other. A derived class that changes PKFieldsSQL has to change this
// as well.
QString TExtractorStepSAPBW_FillRelatTableXToSBase::KeptPKFields()
{
    return KeptSIDKeys(*this);
}

QString TExtractorStepSAPBW_FillRelatTableXToSBase::KeptPKFieldPlaces()
{
    // The places are numbered from the kept copy, so without it there are none, and the item
    // statement numbers the keys in a subquery.
    if (FKeptKeys.isEmpty())
        return {};
    // Numbered once a run: each step's items then look their fields up by table instead of numbering every key
    // field of every SID table again (two sorts and an automatic index a statement).
    const QString places = QStringLiteral("temp.") + SIDKeyPlacesTable;
    try {
        // A table found here was numbered from the present copy, since KeptSIDKeys drops it
        // whenever it builds the copy again.
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sqlite_master WHERE "
                                                      "type='table' AND name='") +
                                           SIDKeyPlacesTable + QStringLiteral("')"),
                                       0);
        if (q->Fields()[0].AsInteger() != 0)
            return places;
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE ") + SIDKeyPlacesTable + QStringLiteral(" AS ") +
                    SIDKeyPlacesSQL(FKeptKeys));
        // Serves the join of the items, which looks up the key fields by table. SQLite takes the
        // schema in front of the index name and wants the table name without one.
        ExecRepoSQL(QStringLiteral("CREATE INDEX temp.") + SIDKeyPlacesTable + QStringLiteral("_t ON ") +
                    SIDKeyPlacesTable + QStringLiteral(" (T)"));
    } catch (const std::exception& e) {
        // Also covers a failure of the index alone: the table is dropped then, so that the next
        // step does not find it without its index.
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + places);
        } catch (const std::exception&) {
            // Gone with the connection at the latest.
        }
        LogInfo(QStringLiteral("The places of the SID tables' key fields cannot be kept for the run; each step "
                               "numbers them"),
                QString::fromUtf8(e.what()));
        return {};
    }
    return places;
}

// Turns a source row into one relationship whose parent is the SID table of CHABASNM_P and whose
// child is named by the derived class. Depending on the way chosen at the first row, it is
// collected for WriteSetBased or written at once.
void TExtractorStepSAPBW_FillRelatTableXToSBase::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    // The setup waits for the first row, so a source without rows costs no repository reads and
    // leaves FRelat null for AfterMoveLoop.
    if (FFirstRow) {
        FFirstRow = false;
        FDD_Relat_IDCounter = MaxRelationshipID(*this);
        // The first id this run hands out. WriteSetBased needs it as the lower end of the range
        // when it has to take its relationships back.
        FFirstID = FDD_Relat_IDCounter + 1;
        FRelat = RelatWriter(*this, 500, 500);
        FItem = ItemWriter(*this, 2500, 2500, *FRelat);
        // Decided once for the run, so collected and directly written rows never mix. The writers
        // above are made in either case, because the collected rows may still have to go the row
        // way.
        FCollect = SetBasedWays();
        FRows.clear();
        FDD_PKFieldList.clear();
        // Where the statements write, the key fields come from the copy kept for the run, in the same order.
        FKeptKeys = FCollect ? KeptPKFields() : QString();
        // Reads FKeptKeys and therefore has to follow its assignment.
        FKeptPlaces = KeptPKFieldPlaces();
        // Both queries return table, position and field in the same sequence, so the loop below
        // need not know which was used. The fields are appended in key order, and WriteRowWay
        // takes the last one as the characteristic's own key.
        auto q = OpenRepoQueryFetchAll(FKeptKeys.isEmpty() ? PKFieldsSQL()
                                                           : QStringLiteral("SELECT T, POSIT, F FROM ") + FKeptKeys +
                                                                 QStringLiteral(" ORDER BY N"),
                                       1000);
        for (; !q->Eof(); q->Next())
            FDD_PKFieldList[q->Fields()[0].AsString()].append(q->Fields()[2].AsString());
    }
    const QString parent = SAPBW_CharTableName(Col(QStringLiteral("CHABASNM_P")), TT::dd_tabletype_SAPBW_CharSID);
    // A parent without known key fields would give a relationship without items. It is left out
    // before the counter moves, which keeps the ids free of gaps.
    if (!FDD_PKFieldList.contains(parent))
        return;
    const TRelatRow row{++FDD_Relat_IDCounter, parent, ChildTableName(), Col(QStringLiteral("FIELDNM_C"))};
    if (FCollect)
        FRows.push_back(row);
    else
        WriteRowWay(row);
}

// Writes one relationship with an item for each key field of the parent. MapSourceRow has made
// sure that the parent has at least one.
void TExtractorStepSAPBW_FillRelatTableXToSBase::WriteRowWay(const TRelatRow& ARow)
{
    const QStringList keys = FDD_PKFieldList.value(ARow.Parent);
    WriteRelat(*FRelat, ARow.ID, ARow.Parent, ARow.Child, TDD_RelatType::dd_relattype_Ident);
    // Leading key fields have the same name in parent and child; the last one points to the
    // child's own field. For a parent with the keys CO_AREA and COSTCENTER and the child field
    // RESP_CC, the pairs are CO_AREA to CO_AREA and COSTCENTER to RESP_CC.
    for (int i = 0; i < keys.size(); ++i)
        WriteItem(*FItem, ARow.ID, i + 1, ARow.Parent, keys.at(i), ARow.Child,
                  i == keys.size() - 1 ? ARow.ChildField : keys.at(i));
}

// Writes all collected rows with one INSERT for the relationships and one for the items. True
// means everything is written; false means the caller must write every row itself, and
// relationships already inserted have been taken back. FRows must not be empty.
bool TExtractorStepSAPBW_FillRelatTableXToSBase::WriteSetBased()
{
    // An empty child field is left to the row way, which decides how the repository stores it.
    for (const TRelatRow& r : FRows)
        if (r.ChildField.isEmpty())
            return false;
    const QStringList work{QStringLiteral("talvex_xtos"), QStringLiteral("talvex_xtos_keys")};
    // Used before the work, after an error and at the end. It swallows its own errors, so a failed
    // DROP cannot hide the error being handled.
    auto drop = [&] {
        for (const QString& t : work) {
            try {
                ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + t);
            } catch (const std::exception&) {
                // Gone with the connection at the latest.
            }
        }
    };
    // The rows were collected in ascending order of id, so the last one holds the upper end of the
    // range.
    const int lastID = FRows.back().ID;
    // Tells the error handling whether the first INSERT went through and has to be undone.
    bool relatsWritten = false;
    try {
        drop();
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_xtos (ID INTEGER PRIMARY KEY, P TEXT, C TEXT, F TEXT)"));
        // The rows go in as bound values, so names need no quoting. The column numbers of the
        // callback follow the table: ID, P, C, F.
        SAPBW_InsertBoundRows(*this, QStringLiteral("temp.talvex_xtos"), 4, qsizetype(FRows.size()),
                              [&](qsizetype ARow, int AColumn) -> QVariant {
                                  const TRelatRow& r = FRows[size_t(ARow)];
                                  return AColumn == 0   ? QVariant(r.ID)
                                         : AColumn == 1 ? QVariant(r.Parent)
                                         : AColumn == 2 ? QVariant(r.Child)
                                                        : QVariant(r.ChildField);
                              });
        // The key fields of the SID tables in the row way's order.
        QString keys = FKeptKeys;
        // Without the kept copy the step builds its own, in the same shape, with N recording the
        // sort order of PKFieldsSQL.
        if (keys.isEmpty()) {
            keys = QStringLiteral("temp.talvex_xtos_keys");
            ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_xtos_keys (N INTEGER PRIMARY KEY, T TEXT, POSIT, F "
                                       "TEXT)"));
            ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_xtos_keys (T, POSIT, F) ") + PKFieldsSQL());
        }
        auto quoted = [](const QString& ACode) { return u'\'' + ACode + u'\''; };
        // Takes the ids from the collected rows instead of numbering again, so both ways give a
        // relationship the same id.
        ExecRepoSQL(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,"
                                   "DD_CHILD_TABLENAME,DD_RELATTYPE,DD_CARDINALITY,DD_ORIGIN) SELECT ID,P,C,%1,%2,%3 "
                                   "FROM temp.talvex_xtos ORDER BY ID")
                        .arg(quoted(TDD_RelatType_Enum::TypeToString(TDD_RelatType::dd_relattype_Ident)),
                             quoted(TDD_RelatCardinalityType_Enum::TypeToString(
                                 TDD_RelatCardinalityType::dd_relat_cardin_type_ZM)),
                             quoted(TDD_ObjectOriginType_Enum::TypeToString(
                                 TDD_ObjectOriginType::dd_ObjectOrginType_ERP))));
        relatsWritten = true;
        // Every key field of the SID table in turn; the last one (the characteristic's own) refers to the
        // child's field.
        ExecRepoSQL(
            QStringLiteral(
                "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) SELECT X.ID,K.POS,X.P,K.F,X.C,CASE WHEN K.POS = K.CNT THEN X.F "
                "ELSE K.F END FROM temp.talvex_xtos X JOIN ") +
            (FKeptPlaces.isEmpty() ? u'(' + SIDKeyPlacesSQL(keys) + u')' : FKeptPlaces) +
            QStringLiteral(" K ON K.T = X.P ORDER BY X.ID,K.POS"));
    } catch (const std::exception& e) {
        // An error that ended the transaction leaves no row way: it would write outside the transaction.
        if (RepoTransactionLost()) {
            // The temporary tables are dropped first, then the original error goes on to the
            // caller.
            drop();
            throw;
        }
        LogInfo(QStringLiteral("The relationships cannot be written in one statement; they are written one by one"),
                QString::fromUtf8(e.what()));
        if (relatsWritten) {
            // The failed statement wrote nothing; its relationships go again with the row way.
            try {
                // The range holds this step's relationships and no others, because the ids follow
                // on from the former maximum. With a maximum of 200 and three rows, 201 to 203 are
                // deleted. The row way can then insert the same ids again.
                ExecRepoSQL(QStringLiteral("DELETE FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID BETWEEN %1 AND %2")
                                .arg(FFirstID)
                                .arg(lastID));
            } catch (const std::exception&) {
                // If the relationships cannot be taken back, the row way would insert ids that
                // already exist. The error of the DELETE ends the step instead.
                drop();
                throw;
            }
        }
        drop();
        return false;
    }
    drop();
    LogInfo(QStringLiteral("Relationships of SID tables written in one statement: ") + QString::number(FRows.size()));
    return true;
}

// Finishes both ways: collected rows go out in one go or, when that is refused, row by row. The
// flushes then empty the arrays of the row way.
void TExtractorStepSAPBW_FillRelatTableXToSBase::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // Null when the source had no rows; then the count alone is logged.
    if (FRelat) {
        // FRows is empty when MapSourceRow has already written the rows itself, and WriteSetBased
        // must not be called then.
        if (!FRows.empty() && !WriteSetBased())
            for (const TRelatRow& r : FRows)
                WriteRowWay(r);
        FRows.clear();
        FRelat->Flush();
        FItem->Flush();
    }
    LogRepoRecordCountOfRelationships();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_FillRelatTableXToSBase::AfterMoveCleanup()
{
    // Same order as at creation, reversed: the item writer refers to the relationship writer and
    // goes first.
    FItem.reset();
    FRelat.reset();
    FRows.clear();
    FDD_PKFieldList.clear();
    // Just the names are forgotten here. The temporary tables stay for the later steps, which ask
    // for them anew.
    FKeptKeys.clear();
    FKeptPlaces.clear();
}

// Compounding links two SID tables: the child is the SID table of the compounded characteristic,
// the parent that of its component.
QString TExtractorStepSAPBW_RSDIOBJ_STOS::ChildTableName()
{
    return SAPBW_CharTableName(Col(QStringLiteral("CHABASNM_C")), TT::dd_tabletype_SAPBW_CharSID);
}

// Shared by derived steps that supply the metadata table and its name column. C is the compounded
// object and P its component. C has to be its own basic characteristic, so references do not
// repeat the relationship. P may be a reference, and its CHABASNM then leads to the SID table that
// exists, while FIELDNM_C keeps the component's own field name.
QString TExtractorStepSAPBW_RSDIOBJ_STOS::SelectSQL() const
{
    const QString o = Owner();
    const QString t = MetaTable();
    const QString n = NameColumn();
    return QStringLiteral("SELECT CP.IOBJNM, CP.POSIT, O.FIELDNM AS FIELDNM_C, C.CHABASNM AS CHABASNM_C, P.CHABASNM AS "
                          "CHABASNM_P FROM ") +
           o + QStringLiteral("RSDIOBJCMP CP,") + o + t + QStringLiteral(" C,") + o + t + QStringLiteral(" P,") + o +
           QStringLiteral("RSDIOBJ O WHERE CP.OBJVERS = 'A'%TESTA%AND (C.OBJVERS = 'A' AND CP.IOBJNM = C.") + n +
           QStringLiteral(" AND C.") + n + QStringLiteral(" = C.CHABASNM)AND (P.OBJVERS = 'A' AND CP.IOBJCMP = P.") + n +
           QStringLiteral(")AND (O.OBJVERS = 'A' AND O.OBJSTAT = 'ACT' AND CP.IOBJCMP = O.IOBJNM)ORDER BY "
                          "CP.IOBJNM,CP.POSIT");
}

// The child is the characteristic's attribute table of the P kind, which takes up the attributes
// that do not depend on time.
QString TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR::ChildTableName()
{
    return SAPBW_CharTableName(Col(QStringLiteral("CHABASNM_C")), TT::dd_tabletype_SAPBW_CharAttrP);
}

QString TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR::SelectSQL() const
{
    // Selects the navigation attributes with ATRTIMFL 0. The attribute itself is returned as
    // CHABASNM_P, because its SID table becomes the parent, and its field name is the child field.
    // The join to OC adds no column; it requires the characteristic to be active as well.
    const QString o = Owner();
    return QStringLiteral("SELECT OP.FIELDNM AS FIELDNM_C, C.CHABASNM AS CHABASNM_C, C.ATTRINM AS CHABASNM_P FROM ") + o +
           QStringLiteral("RSDBCHATR C,") + o + QStringLiteral("RSDIOBJ OP,") + o +
           QStringLiteral("RSDIOBJ OC WHERE C.OBJVERS = 'A' AND C.ATRTIMFL = 0 AND C.ATTRITP = 'NAV'%TESTA%AND "
                          "(OP.OBJVERS = 'A' AND OP.OBJSTAT = 'ACT' AND C.ATTRINM = OP.IOBJNM)AND (OC.OBJVERS = 'A' "
                          "AND OC.OBJSTAT = 'ACT' AND C.CHABASNM = OC.IOBJNM)ORDER BY C.CHABASNM");
}

// The counterpart for time-dependent attributes, which belong to the Q table of the
// characteristic.
QString TExtractorStepSAPBW_RSDIOBJ_QTOS_NAVATTR::ChildTableName()
{
    return SAPBW_CharTableName(Col(QStringLiteral("CHABASNM_C")), TT::dd_tabletype_SAPBW_CharAttrQ);
}

QString TExtractorStepSAPBW_RSDIOBJ_QTOS_NAVATTR::SelectSQL() const
{
    // Differs from the P query in ATRTIMFL 1. The two conditions exclude each other, so an
    // attribute row leads to a relationship with the P table or with the Q table, not with both.
    const QString o = Owner();
    return QStringLiteral("SELECT OP.FIELDNM AS FIELDNM_C, C.CHABASNM AS CHABASNM_C, C.ATTRINM AS CHABASNM_P FROM ") + o +
           QStringLiteral("RSDBCHATR C,") + o + QStringLiteral("RSDIOBJ OC,") + o +
           QStringLiteral("RSDIOBJ OP WHERE C.OBJVERS = 'A' AND C.ATRTIMFL = 1 AND C.ATTRITP = 'NAV'%TESTA%AND "
                          "(OP.OBJVERS = 'A' AND OP.OBJSTAT = 'ACT' AND C.ATTRINM = OP.IOBJNM)AND (OC.OBJVERS = 'A' "
                          "AND OC.OBJSTAT = 'ACT' AND C.CHABASNM = OC.IOBJNM)ORDER BY C.CHABASNM");
}

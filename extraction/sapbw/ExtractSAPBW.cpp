// The SAP BW extractor, the source clauses, the dictionary steps, the InfoCube and ODS steps and the text
// steps.
#include "ExtractSAPBW.h"

#include "ExtractBaseGenericSteps.h"
#include "ExtractStepRegistry.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "statements/kwDBCachedStmt.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"
#include "logging/kwLogTreeMsg.h"
#include "settings/TalvexLogicalNames.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <string>

using TEnt = TEntityObjSQLHelperKW;
using TT = TDD_TableType;

namespace {

// Gives the codes joined by commas without surrounding parentheses, so that each query can put the
// result straight into its own IN (...) list; the codes arrive already quoted.
QString QuotedCodes(std::initializer_list<TT> ATypes)
{
    QStringList codes;
    for (TT t : ATypes)
        codes << SAPBW_QuotedTableTypeCode(t);
    return codes.join(u',');
}

// The names of the repository's tables of one kind.
QSet<QString> TablesOfKind(const TExtractorStepBase& AStep, TT AKind)
{
    QSet<QString> tables;
    auto q = AStep.OpenRepoQueryFetchAll(
        QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE = ") + SAPBW_QuotedTableTypeCode(AKind),
        1000);
    for (; !q->Eof(); q->Next())
        tables.insert(q->Fields()[0].AsString());
    return tables;
}

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- Registration and the extractor -----------------------------------------------------------------

void RegisterExtractSAPBWClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorSAPBW"), [] { return std::make_unique<TExtractorSAPBW>(); });
}

// The order of this list is the order of the data flow. The dictionary steps fill tables and
// fields, the cube and ODS steps then mark and delete tables, and the text steps update
// descriptions of what is left. The end of the list matters too: AfterStep() commits the run
// transaction when the step it is handed is the last one here.
void TExtractorSAPBW::BuildExtractorSteps()
{
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TExtractorStep_RepoLanguages_InitFromDB_DD_Languages>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD01L>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD01T>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD07L>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD07T>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD04L>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD04T>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD02L>(true);
    AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
    AddExtractorStep<TExtractorStep_Fill_DD_Table_Desc_ForAllLanguages>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD03L>(true);
    AddExtractorStep<TExtractorStep_Copy_DD_DataElementDescs_To_DD_Fields>(true);
    AddExtractorStep<TExtractorStep_Fill_DD_Field_Desc_ForAllLanguages>(true);
    // Comes before the text and dimension steps, because its AfterMoveLoop() deletes the fact
    // tables that no selected cube has marked; the later steps read the kinds of tables from
    // DD_TABLE as it stands after that.
    AddExtractorStep<TExtractorStepSAPBW_RSDCUBE>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDCUBET>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDODSO>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDODSOT>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDDIME>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDDIMET>(true);
    AddExtractorStep<TExtractorStepSAPBW_DeleteFactDimFieldsWithoutRelationships>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDCHA>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDTIM>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDUNI>(true);
    AddExtractorStep<TExtractorStepSAPBW_DeleteDimTablesWithoutRelationships>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJCMP_CHA>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJCMP_TIM_UNI>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJT>(true);
    AddExtractorStep<TExtractorStepSAPBW_FillRelatTableSToRPTQ>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_STOS>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_STOS_TIM>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_QTOS_NAVATTR>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDAREA>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDAREAT>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDAREATables>(true);
    // Has to follow the text steps. They leave a name or the mark 'X' in LOGICAL_UNIQUENAME of
    // each table description they write, and this step picks its rows by that column. Run earlier,
    // it would prefix descriptions that the text steps were still going to replace.
    AddExtractorStep<TExtractorStepSAPBW_PrefixMissingTableDescs>(true);
    AddExtractorStep<TExtractorStepSAPBW_LogicalTableCreate>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
}

// Bare table names without the owner that the source clauses put in front. A step that starts to
// read another SAP table needs that table added here as well. The caller owns the returned list.
std::unique_ptr<QStringList> TExtractorSAPBW::SourceGrantTableNameList() const
{
    return std::make_unique<QStringList>(
        QStringList{"DD01L",   "DD01T",    "DD02L",      "DD02T",  "DD03L",     "DD03T",  "DD04L",   "DD04T",
                    "DD05S",   "DD07L",    "DD07T",      "DD08L",  "DD12L",     "DD17S",  "RSDIOBJ", "RSDIOBJT",
                    "RSDIOBJCMP", "RSDCHA", "RSDBCHATR", "RSDTIM", "RSDUNI",    "RSDCUBE", "RSDCUBET", "RSDDIME",
                    "RSDDIMET", "RSDODSO", "RSDODSOT",   "RSDAREA", "RSDAREAT"});
}

// ---- Source clauses ---------------------------------------------------------------------------------

const QString SAPBW_UsedDomainsTable = QStringLiteral("talvex_bw_domains");
// The table name is spelled out here a second time and has to stay the same as
// SAPBW_UsedDomainsTable, the name under which AfterRun() drops the table.
const QString SAPBW_UsedDomainsSelect = QStringLiteral("SELECT DOMNAME FROM temp.talvex_bw_domains");

namespace {

// The domains of the data elements the BW fields use, kept for the dictionary steps of a run.
const QString KeptFieldsTable = QStringLiteral("talvex_bw_fields");
// The private in-memory database of the repository connection that holds the kept copy of the BW fields.
const QString KeptFieldsDatabase = QStringLiteral("talvex_bw_kept");

// Takes the bare table name and adds the temp schema itself, so it cannot touch a permanent
// repository table of the same name. It is called from noexcept clean-up code, therefore a failing
// DROP is swallowed here and not passed on.
void DropRepoTempTable(TADxConnectionKW& AConnection, const QString& ATable) noexcept
{
    try {
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        q.SetSQLText(QStringLiteral("DROP TABLE IF EXISTS temp.") + ATable);
        q.ExecSQL();
    } catch (const std::exception&) {
        // Temporary tables go with the connection.
    }
}

} // namespace

namespace {

// The schema of the kept copy: the in-memory database when it is attached, else temp.
QString KeptFieldsSchema(const TExtractorStepBase& AStep)
{
    // SELECT EXISTS yields exactly one row holding 0 or 1, which is why the field is read without
    // testing for the end of the result first.
    auto q = AStep.OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_database_list WHERE "
                                                        "name='") +
                                             KeptFieldsDatabase + QStringLiteral("')"),
                                         0);
    return q->Fields()[0].AsInteger() != 0 ? KeptFieldsDatabase : QStringLiteral("temp");
}

// Drops the kept copy wherever it is. The in-memory database goes as a whole: dropping the table would walk
// every page of it (in temp, read back from the temporary file once the load's cache is gone), which cost
// more than the walk that reads it.
void DropKeptFieldsOf(TADxConnectionKW& AConnection) noexcept
{
    // DETACH is tried first because it removes table and database in one go. SQLite refuses it
    // inside a transaction; then the table is dropped under both schemas, since the caller does
    // not say where the copy was built. The emptied database stays attached in that case until
    // DetachLeftDatabases() runs after the commit.
    try {
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        q.SetSQLText(QStringLiteral("DETACH DATABASE ") + KeptFieldsDatabase);
        q.ExecSQL();
    } catch (const std::exception&) {
        // Not attached (or not now: inside a transaction); the table then goes on its own.
        DropRepoTempTable(AConnection, KeptFieldsTable);
        // Has a handler of its own, so that a failure on the in-memory schema, which may not be
        // attached at all, does not leave this noexcept function.
        try {
            TADxQueryKW q;
            q.SetConnection(&AConnection);
            q.SetSQLText(QStringLiteral("DROP TABLE IF EXISTS ") + KeptFieldsDatabase + u'.' + KeptFieldsTable);
            q.ExecSQL();
        } catch (const std::exception&) {
            // The database goes with the connection.
        }
    }
}

} // namespace

// Returns a FROM clause over the kept copy, to which the caller adds its column list in front. An
// empty string means that there is no copy and the caller has to read the source: the extractor is
// not a TExtractorSAPBW, or building the copy failed. The first successful call of a run builds
// the copy and later calls find it again through the kept flag.
QString SAPBW_KeepFields(TExtractorStepSAPBase& AStep, const QString& AOwner)
{
    auto* run = dynamic_cast<TExtractorSAPBW*>(AStep.Extractor());
    if (!run)
        return {};
    try {
        // The flag alone is not enough to use the copy. The table is looked up in the schema's own
        // sqlite_master, and when it is gone in spite of the flag, control falls through to the
        // code below, which builds it again.
        if (run->FieldsKept()) {
            const QString schema = KeptFieldsSchema(AStep);
            auto q = AStep.OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + schema +
                                                     QStringLiteral(".sqlite_master WHERE type='table' AND name='") +
                                                     KeptFieldsTable + QStringLiteral("')"),
                                                 0);
            if (q->Fields()[0].AsInteger() != 0)
                return QStringLiteral("FROM ") + schema + u'.' + KeptFieldsTable;
        }
        run->SetFieldsKept(false);
        // Leftovers are dropped before building because the CREATE TABLE below has no IF NOT
        // EXISTS and would fail on a table of the same name.
        DropKeptFieldsOf(AStep.RepoConnection());
        // The copy lives in a database of its own in memory where it can (a database is attached outside a
        // transaction only): no page of it goes to a temporary file and back, and it goes at once when the
        // database is detached. Else in temp.
        QString schema = QStringLiteral("temp");
        // While the run transaction that BeforeStep() opens is active, InTransaction() is true,
        // the ATTACH is not tried and the copy is built in temp.
        if (!AStep.RepoConnection().InTransaction())
            try {
                AStep.ExecRepoSQL(QStringLiteral("ATTACH DATABASE ':memory:' AS ") + KeptFieldsDatabase);
                schema = KeptFieldsDatabase;
                // Its pages never leave memory; with the default cache size every page past it would first
                // be offered for spilling, which a memory database cannot do.
                AStep.ExecRepoSQL(QStringLiteral("PRAGMA ") + KeptFieldsDatabase +
                                  QStringLiteral(".cache_size = -262144"));
            } catch (const std::exception&) {
                // Kept in temp.
            }
        const QString table = schema + u'.' + KeptFieldsTable;
        // The source's key (the active version only), so that the copy keeps the source's key order for
        // the walks that rely on it; the columns without a type keep every value as the source holds it. A
        // source whose rows the key does not tell apart fails the insert, and the walks read the source.
        run->SetFieldsKept(true);
        // The kept flag is already true at this point, before the table exists.
        // SAPBW_DropKeptFields() in the handler below does nothing while the flag is false, so
        // setting it after the load would leave a half-filled table behind when the INSERT fails.
        AStep.ExecRepoSQL(QStringLiteral("CREATE TABLE ") + table +
                          QStringLiteral(" (TABNAME, FIELDNAME, AS4VERS, POSITION, ROLLNAME, KEYFLAG, MANDATORY, "
                                         "DATATYPE, INTLEN, DECIMALS, PRIMARY KEY (TABNAME, FIELDNAME, AS4VERS, "
                                         "POSITION)) WITHOUT ROWID"));
        // The values go in by position, so this column list has to keep the order of the CREATE
        // TABLE above. The statement runs on the repository connection and reads the source
        // through AOwner; where the source cannot be reached that way it throws, and the handler
        // turns this into the empty result. The clause still carries its test markers, hence
        // SubstituteTestMarkers() before execution.
        AStep.ExecRepoSQL(QStringLiteral("INSERT INTO ") + table +
                          QStringLiteral(" SELECT TABNAME, FIELDNAME, AS4VERS, POSITION, ROLLNAME, KEYFLAG, "
                                         "MANDATORY, DATATYPE, INTLEN, DECIMALS ") +
                          AStep.SubstituteTestMarkers(TSAPBWSource::DD03L(AOwner)));
        AStep.LogInfo(QStringLiteral("DD_FIELD: the fields of the BW tables kept for the walks over them"));
        return QStringLiteral("FROM ") + table;
    } catch (const std::exception& e) {
        // Clears the flag together with the table, so that the next call starts from nothing and
        // tries to build the copy again.
        SAPBW_DropKeptFields(AStep);
        AStep.LogInfo(QStringLiteral("The fields of the BW tables cannot be kept in the repository; the source is "
                                     "read for each walk over them: ") +
                      ErrorText(e));
        return {};
    }
}

// Does nothing unless the extractor is a TExtractorSAPBW with a copy marked as kept, so a second
// call in a row has no effect. The flag is cleared before the drop: even if the drop achieves
// nothing, no later step will take the copy as usable.
void SAPBW_DropKeptFields(TExtractorStepSAPBase& AStep) noexcept
{
    if (auto* run = dynamic_cast<TExtractorSAPBW*>(AStep.Extractor()); run && run->FieldsKept()) {
        run->SetFieldsKept(false);
        DropKeptFieldsOf(AStep.RepoConnection());
    }
}

// The flags describe temporary tables of one run. They are reset here so that a second run on the
// same extractor object does not rely on tables that an earlier run built.
void TExtractorSAPBW::BeforeRun()
{
    TExtractorSAPBase::BeforeRun();
    FUsedDomainsKept = false;
    FFieldsKept = false;
    FSIDKeysKept = false;
}

// Called before each step, but opens the run transaction just when none is open yet. It is left
// out for test and export runs, for repositories other than SQLite, and when somebody else already
// has a transaction open on the repository connection.
void TExtractorSAPBW::BeforeStep(TExtractorStepBase* AStep, bool& AContinue)
{
    TExtractorSAPBase::BeforeStep(AStep, AContinue);
    // Begun after the run's start mark, which is to last whatever becomes of the run.
    if (!AContinue || FRunTransaction || IsTestOrExportSourceFileRun() ||
        !TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite ||
        RepoConnection().InTransaction())
        return;
    FRunTransaction = std::make_unique<DacTransaction>(RepoConnection().Dac(), true, DacTransaction::AtEnd::Commit,
                                                       DacTransaction::Kind::Shared);
    // An object that does not own the transaction is thrown away, so that a non-null
    // FRunTransaction means that this extractor has to commit it. The next BeforeStep() then tries
    // again.
    if (!FRunTransaction->Owns())
        FRunTransaction.reset();
}

// Ends the run transaction after the last step of the list or as soon as the run is not to
// continue. The test n > 0 keeps the index n - 1 from becoming -1 for an empty list.
void TExtractorSAPBW::AfterStep(TExtractorStepBase* AStep, bool& AContinue)
{
    TExtractorSAPBase::AfterStep(AStep, AContinue);
    const int n = ExtractorSteps().ExtractorStepsCount();
    if (!AContinue || (n > 0 && ExtractorSteps().ExtractorSteps(n - 1) == AStep))
        CommitRunTransaction();
}

void TExtractorSAPBW::CommitRunTransaction()
{
    // The transaction is moved out of the member before anything else happens. A second call, such
    // as the one AfterRun() makes through EndRunTransaction() after the last step has already
    // committed, finds the member empty and returns at once, also when the first commit threw.
    const std::unique_ptr<DacTransaction> run = std::move(FRunTransaction);
    if (!run)
        return;
    // Left attached by the steps, which could not detach them inside the transaction: the source, and the
    // database of the fields' copy once the field step dropped the copy (a copy still kept goes with the run).
    // Detached also after a commit that failed, which ended the transaction all the same.
    const auto detach = qScopeGuard([this] { DetachLeftDatabases(); });
    // The guard above is declared after run and therefore fires first when the scope ends: the
    // databases are detached after this commit, while the transaction object still exists but no
    // longer holds a transaction open. SQLite would refuse the DETACH any earlier.
    run->Commit();
}

void TExtractorSAPBW::DetachLeftDatabases()
{
    // The database of the fields' copy joins the list just when the copy is no longer marked as
    // kept; detaching it while the flag is set would take the table away from steps that still
    // read it.
    QStringList left{QStringLiteral("talvex_source")};
    if (!FFieldsKept)
        left << KeptFieldsDatabase;
    // Each name has its own handler, so a database that cannot be detached does not keep the other
    // one attached.
    for (const QString& name : left)
        try {
            TADxQueryKW q;
            q.SetConnection(&RepoConnection());
            // Looks first whether the database is attached, since not being attached is the normal
            // case and DETACH would raise an error for it. The query is closed before its object
            // is used again for the DETACH.
            q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM pragma_database_list WHERE name = :NAME"));
            q.ParamByName(QStringLiteral("NAME")).Value = name;
            q.Open();
            const bool attached = q.Fields()[0].AsInteger() != 0;
            q.Close();
            if (attached) {
                q.SetSQLText(QStringLiteral("DETACH DATABASE ") + name);
                q.ExecSQL();
            }
        } catch (const std::exception&) {
            // Detached with the connection at the latest.
        }
}

bool TExtractorSAPBW::EndRunTransaction()
{
    // A run stopped by the user or by a failing step keeps what was written up to there.
    return EndRunTransactionLogged([this] { CommitRunTransaction(); });
}

void TExtractorSAPBW::AfterRun()
{
    // The transaction has to end before the clean-up below, because DropKeptFieldsOf() can detach
    // the in-memory database outside a transaction only. The base class comes last, the reverse of
    // BeforeRun().
    EndRunTransaction();
    if (FUsedDomainsKept) {
        FUsedDomainsKept = false;
        DropRepoTempTable(RepoConnection(), SAPBW_UsedDomainsTable);
    }
    if (FFieldsKept) {
        FFieldsKept = false;
        DropKeptFieldsOf(RepoConnection());
    }
    if (FSIDKeysKept) {
        FSIDKeysKept = false;
        DropRepoTempTable(RepoConnection(), QStringLiteral("talvex_bw_sid_key_places"));
        DropRepoTempTable(RepoConnection(), QStringLiteral("talvex_bw_sid_keys"));
    }
    TExtractorSAPBase::AfterRun();
}

// Asks for the condition without an alias, so the column in it is unqualified. The clauses built
// from it are meant to stand over a single table or inside a subselect; in a join the column name
// could be ambiguous.
QString TSAPBWSource::Active()
{
    return TExtractorStepSAPBase::AS4LocalActiveCondition({});
}

// The prefix is put directly in front of the column name, so it has to bring its own dot, or be
// empty for a clause over one table.
QString TSAPBWSource::TableClassCondition(const QString& AAliasPrefix)
{
    return AAliasPrefix + QStringLiteral("TABCLASS IN ('TRANSP','VIEW','INTTAB')");
}

// Gives a clause that starts at FROM, so the caller puts the SELECT list in front. AOwner is
// joined to the table name with nothing between and has to end in its separator. In the patterns
// "_" stands for one character: '/BI_/F%' matches /BI0/F... as well as /BIC/F.... The letter after
// the second slash is the one SAP_TabNameToDD_TableType() switches on, and the eight letters here
// are the eight it knows, so both places have to be changed together.
QString TSAPBWSource::DD02L(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD02L WHERE ") + TableClassCondition({}) +
           QStringLiteral(" AND ") + Active() +
           QStringLiteral(" AND TABNAME LIKE '/BI%' AND ( TABNAME LIKE '/BI_/F%' OR TABNAME LIKE '/BI_/D%' OR TABNAME "
                          "LIKE '/BI_/R%' OR TABNAME LIKE '/BI_/S%' OR TABNAME LIKE '/BI_/P%' OR TABNAME LIKE "
                          "'/BI_/Q%' OR TABNAME LIKE '/BI_/T%' OR TABNAME LIKE '/BI_/A%')%TESTA%");
}

// Nests the whole DD02L clause, so the fields follow the choice of tables without a list of their
// own. Names that start with a dot are left out; in SAP's dictionary these are entries such as
// .INCLUDE, which are no columns.
QString TSAPBWSource::DD03L(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD03L WHERE TABNAME IN (SELECT DISTINCT TABNAME ") +
           DD02L(AOwner) + QStringLiteral(")%TESTA%AND ") + Active() + QStringLiteral(" AND FIELDNAME NOT LIKE '.%'");
}

// AUsedDataElements is the text of a complete SELECT with one column, without parentheses. When it
// is empty, the data elements are worked out from the source by nesting DD03L, which itself nests
// DD02L.
QString TSAPBWSource::DD04L(const QString& AOwner, const QString& AUsedDataElements)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD04L WHERE ROLLNAME IN (") +
           (AUsedDataElements.isEmpty() ? QStringLiteral("SELECT DISTINCT ROLLNAME ") + DD03L(AOwner)
                                        : AUsedDataElements) +
           QStringLiteral(")%TESTA%AND ") + Active();
}

// Works like DD04L one level up. Without AUsedDomains the statement nests four dictionary tables,
// DD01L over DD04L over DD03L over DD02L; a select over a kept table, of the form of
// SAPBW_UsedDomainsSelect, replaces the three inner levels.
QString TSAPBWSource::DD01L(const QString& AOwner, const QString& AUsedDomains)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD01L WHERE DOMNAME IN (") +
           (AUsedDomains.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + DD04L(AOwner) : AUsedDomains) +
           QStringLiteral(")%TESTA%AND ") + Active();
}

// The dimension texts use this same clause as their subselect, so a change to the cube types here
// also changes which dimension texts are read.
QString TSAPBWSource::RSDCUBE(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner +
           QStringLiteral("RSDCUBE WHERE OBJVERS = 'A' AND CUBETYPE IN ('B','M')%TESTA%");
}

QString TSAPBWSource::RSDODSO(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("RSDODSO WHERE OBJVERS = 'A'%TESTA%");
}

QString TSAPBWSource::ActiveRows(const QString& AOwner, const QString& ATable)
{
    return QStringLiteral("FROM ") + AOwner + ATable + QStringLiteral(" WHERE OBJVERS = 'A'%TESTA%");
}

QString TSAPBWSource::RSDAREAT(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("RSDAREAT WHERE INFOAREA IN (SELECT DISTINCT INFOAREA ") +
           ActiveRows(AOwner, QStringLiteral("RSDAREA")) + QStringLiteral(") AND OBJVERS = 'A'%TESTA%");
}

// ---- The repository writer --------------------------------------------------------------------------

TSAPBWRepoWriter::TSAPBWRepoWriter(TExtractorStepBase& AStep, const TEntityObjClassKW* AClass,
                                   TEntityObjDBWriteMode AMode, int AMin, int AMax, const QStringList& AColumns,
                                   TSAPBWRepoWriter* AParent)
    : FRow(AClass->Create()), FMode(AMode)
{
    // Every attribute is switched off first and then just the wanted ones on, so an update does
    // not touch columns the step never sets. An empty AColumns stands for all columns. With a
    // list, the key columns are added without being named, because they identify the row to write.
    FRow->SetAllAttrInActive();
    if (AColumns.isEmpty())
        FRow->SetAllAttrActive();
    else {
        FRow->SetAllPKAttrActive();
        for (const QString& c : AColumns)
            FRow->GetAttributeLinkObjByAttrLinkName(c)->SetActive(true);
    }
    FStmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&AStep.RepoConnection(), AMin, AMax);
    AStep.BindParamArrayErrors(*FStmts);
    if (AParent)
        FStmts->SetParentCachedStmts(&AParent->Stmts());
}

// Rows still waiting in the parameter arrays are discarded here, not written. Whoever owns a
// writer therefore has to call Flush() after the last Write(); when a step is broken off by an
// error, the discarding keeps a destructor from running statements.
TSAPBWRepoWriter::~TSAPBWRepoWriter()
{
    if (FStmts)
        FStmts->ParamArrayDiscardPendingExecutes(QStringLiteral("the step ended"));
}

// An empty string is stored as null, the same as an invalid or null variant, so the repository
// does not get empty texts through this method. Text made of blanks alone is not treated as empty
// here; values read with Col() have been trimmed before.
void TSAPBWRepoWriter::Set(const char* AColumn, const QVariant& AValue)
{
    TAttributeLinkObjKW* a = FRow->GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
    if (!AValue.isValid() || AValue.isNull() ||
        (AValue.typeId() == QMetaType::QString && AValue.toString().isEmpty()))
        a->Clear();
    else
        a->SetAsVariant(AValue);
}

// The counterpart of Set(): a null column comes back as a null QString, which
// SAPBW_FieldDescName() tells apart from a text.
QString TSAPBWRepoWriter::Text(const char* AColumn) const
{
    TAttributeLinkObjKW* a = FRow->GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
    return a->IsNull() ? QString() : a->AsString();
}

// The texts are cut before the name is made, so the name is derived from the short text as it will
// be stored. Without a short text, Text() gives a null string, SAPBW_FieldDescName() an invalid
// variant, and Set() clears the name. All values are cleared after the write: the caller has to
// set every column again for the next row, the keys included.
void TSAPBWRepoWriter::Write()
{
    TExtractorStepSAPBase::LimitDescTextsToColumnLength(*FRow);
    if (FNameByShortDesc)
        Set("LOGICAL_UNIQUENAME", SAPBW_FieldDescName(Text("SHORT_DESC")));
    FStmts->DBWriteDirect(*FRow, FMode);
    FRow->ClearAllAttrValues();
}

void TSAPBWRepoWriter::Flush()
{
    FStmts->ParamArrayApplyPendingExecutes();
}

// The writer of the texts a step puts over field descriptions (their short and long texts), naming each text as
// it writes it.
std::unique_ptr<TSAPBWRepoWriter> SAPBW_FieldDescTextWriter(TExtractorStepBase& AStep, int AMin, int AMax)
{
    auto w = std::make_unique<TSAPBWRepoWriter>(AStep, EntityObjClassOf<TDD_Field_Desc>(),
                                                TEntityObjDBWriteMode::objdbUpdate, AMin, AMax,
                                                QStringList{"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
    // With this switch Write() fills LOGICAL_UNIQUENAME itself. The writers of table descriptions
    // do not use it, because their names follow the 'X' rule of SAPBW_TableDescName().
    w->NameByShortDesc();
    return w;
}

// ---- TExtractorStepSAPBW ----------------------------------------------------------------------------

QString TExtractorStepSAPBW::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(AliasPrefix(AAlias));
}

// The kind is the sixth character of the name: in /BIC/FSALES that is the F at index 5, which
// gives a fact table, or the MultiProvider kind if the table class is INTTAB. The class matters
// for F and D only. A name shorter than six characters leaves a null character and ends in the
// default branch, which reports an error and relies on SchemabankError() not returning.
TDD_TableType TExtractorStepSAPBW::SAP_TabNameToDD_TableType(const QString& ATableName, const QString& ATabClass)
{
    const QChar kind = ATableName.size() >= 6 ? ATableName.at(5) : QChar();
    const bool intTab = ATabClass.trimmed() == QLatin1String("INTTAB");
    switch (kind.unicode()) {
    case 'F':
        return intTab ? TT::dd_tabletype_SAPBW_FactMP : TT::dd_tabletype_SAPBW_Fact;
    case 'D':
        return intTab ? TT::dd_tabletype_SAPBW_DimMP : TT::dd_tabletype_SAPBW_Dim;
    case 'R':
        return TT::dd_tabletype_SAPBW_CharSIDView;
    case 'S':
        return TT::dd_tabletype_SAPBW_CharSID;
    case 'P':
        return TT::dd_tabletype_SAPBW_CharAttrP;
    case 'Q':
        return TT::dd_tabletype_SAPBW_CharAttrQ;
    case 'T':
        return TT::dd_tabletype_SAPBW_CharAttrT;
    case 'A':
        return TT::dd_tabletype_SAPBW_ODS;
    default:
        SchemabankError(
            QStringLiteral("TExtractorStepSAPBW.SAP_TabNameToDD_TableType: wrong TableName for SAPBW exported: ") +
            ATableName);
    }
}

bool TExtractorStepSAPBW::IsFactTableName(const QString& ATableName)
{
    return ATableName.size() >= 6 && ATableName.at(5) == u'F';
}

QString TExtractorStepSAPBW::RepoLanguage(const QString& ASourceLanguage) const
{
    return ExtractLanguages().TransformSourceToRepoLanguageID(ASourceLanguage);
}

// Reads a column of the current source row by name, trimmed. The index of each name is looked up
// once and kept in FColumns; since an index holds for one set of rows, the cache is emptied when
// SourceDataSet() is another object than the one it was filled from.
QString TExtractorStepSAPBW::Col(const QString& AColumn)
{
    TSAPSourceRows& src = SourceDataSet();
    if (FColumnsOf != &src) {
        FColumns.clear();
        FColumnsOf = &src;
    }
    auto it = FColumns.find(AColumn);
    if (it == FColumns.end())
        it = FColumns.insert(AColumn, src.ColumnIndex(AColumn));
    return src.Text(*it).trimmed();
}

// ---- InfoCubes and ODS objects ----------------------------------------------------------------------

QString TExtractorStepSAPBW_RSDCUBE::QuotedTypeCodes() const
{
    // These kinds limit what AfterMoveLoop() may delete. Both fact kinds have to be named, since
    // the mark is set without regard to the kind and a kind left out here would keep its unused
    // tables.
    return QuotedCodes({TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP});
}

QString TExtractorStepSAPBW_RSDODSO::QuotedTypeCodes() const
{
    return QuotedCodes({TT::dd_tabletype_SAPBW_ODS});
}

void TExtractorStepSAPBW_RSDCUBE::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    // Lists the source columns to read. MapSourceRow() fetches them by name through Col(), so a
    // column used there has to have an entry here.
    FMapping = QStringList{QStringLiteral("?=") + ObjectColumn() + QStringLiteral(";TEXT Width 30"), QStringLiteral("?=INFOAREA;TEXT Width 30")};
    DoSAPExtract(SourceClause() + QStringLiteral(" ORDER BY ") + ObjectColumn());
}

void TExtractorStepSAPBW_RSDCUBE::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    // Tells the general loop not to write a row of its own; the step writes through FWriter. The
    // writer is made with the first source row, so it stays null when the source returns none, and
    // the code after the loop has to test for that.
    ASkip = true;
    if (!FWriter) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FWriter = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_Table>(),
                                                     TEntityObjDBWriteMode::objdbUpdate, min, max,
                                                     QStringList{"TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2"});
    }
    // Puts the mark on the table that belongs to the object: the InfoArea goes into
    // TEMP_EXTRACT_INFO1 and the 'X' into TEMP_EXTRACT_INFO2. AfterMoveLoop() treats a table of
    // this step's kinds without the 'X' as unused.
    FWriter->Set("DD_TABLENAME", TableNameOf(Col(ObjectColumn())));
    FWriter->Set("TEMP_EXTRACT_INFO1", Col(QStringLiteral("INFOAREA")));
    FWriter->Set("TEMP_EXTRACT_INFO2", QStringLiteral("X"));
    FWriter->Write();
}

void TExtractorStepSAPBW_RSDCUBE::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // The flush has to come before the query below. Marks still waiting in the parameter arrays
    // would not be seen by it, and tables that are in use would be deleted.
    if (FWriter)
        FWriter->Flush();
    QStringList unused;
    {
        // The IS NULL part is needed because comparing a null with 'X' gives null, and NOT null is
        // not true either: tables that were never marked would not be found. If the source
        // returned no row, no mark is set by this step and the unmarked tables of these kinds are
        // all selected.
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE T WHERE DD_TABLETYPE IN (") +
                                           QuotedTypeCodes() +
                                           QStringLiteral(") AND (NOT TEMP_EXTRACT_INFO2 = 'X' OR TEMP_EXTRACT_INFO2 IS "
                                                          "NULL)"),
                                       1000);
        for (; !q->Eof(); q->Next())
            unused << q->Fields()[0].AsString();
    }
    LogInfo(QStringLiteral("DD_TABLE: selected unused ") + QString::number(unused.size()) + UnusedText());
    // The names were collected first and the query is gone by now, so rows are not deleted under
    // an open result. A table that cannot be deleted costs a warning and the loop goes on, whereas
    // an error for which DacRefusesNoRow() holds ends the step.
    for (const QString& name : unused) {
        try {
            TDD_Table t;
            t.SetDD_TABLENAME(name);
            TEnt::DBDelete(t, &RepoConnection());
            LogInfo(QStringLiteral("DD_TABLE: table ") + name + QStringLiteral(" deleted"));
        } catch (const std::exception& e) {
            if (DacRefusesNoRow(e))
                throw;
            LogWarning(QStringLiteral("DD_TABLE: cannot delete table ") + name, QStringLiteral("Error ") + ErrorText(e));
        }
    }
    TDD_Table counted;
    LogRepoRecordCount(counted);
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDCUBE::AfterMoveCleanup()
{
    // Brings the step back to its starting state, so another run makes a fresh writer. Anything
    // not flushed before this is discarded by the writer's destructor.
    FWriter.reset();
}

// ---- InfoCube and ODS texts -------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDCUBET::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FMapping = QStringList{QStringLiteral("?=") + ObjectColumn() + QStringLiteral(";TEXT Width 30"), QStringLiteral("?=LANGU;TEXT Width 1"),
                           QStringLiteral("?=TXTSH;TEXT Width 20"), QStringLiteral("?=TXTLG;TEXT Width 60")};
    // The subselect limits the texts to the objects that ObjectSource() selects, so that no text
    // is read for a cube or ODS object outside the extraction.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + TextTable() + QStringLiteral("WHERE OBJVERS = 'A'%TESTA%AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) + QStringLiteral("AND ") + ObjectColumn() +
                 QStringLiteral(" IN (SELECT ") + ObjectColumn() + u' ' + ObjectSource() + QStringLiteral(")ORDER BY ") +
                 ObjectColumn() + QStringLiteral(", LANGU"));
}

void TExtractorStepSAPBW_RSDCUBET::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    // A row without a long text is passed over. The table keeps the description it has, with
    // LOGICAL_UNIQUENAME untouched, and can still be picked up by the step that prefixes the
    // remaining descriptions.
    const QString text = Col(QStringLiteral("TXTLG"));
    if (text.isEmpty())
        return;
    if (!FWriter) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FWriter = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_Table_Desc>(),
                                                     TEntityObjDBWriteMode::objdbUpdate, min, max,
                                                     QStringList{"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
        // Read once together with the making of the writer. A query per text row would give the
        // same answer, because this step changes descriptions and not the kinds of tables.
        FMultiProviderFacts = TablesOfKind(*this, TT::dd_tabletype_SAPBW_FactMP);
        FNames = SAPBW_TableDescNamesInRun(*this);
    }
    TEntityObjKW& row = FWriter->Row();
    const QString table = TableNameOf(Col(ObjectColumn()));
    FWriter->Set("DD_TABLENAME", table);
    FWriter->Set("DD_LANGUAGE_ID", RepoLanguage(Col(QStringLiteral("LANGU"))));
    TAttributeLinkObjKW* shortDesc = row.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    // A MultiProvider's fact structure carries its own kind's prefix, so that its logical table is known
    // as a MultiProvider's too.
    const TDD_TableType kind = FMultiProviderFacts.contains(table) ? TT::dd_tabletype_SAPBW_FactMP : TableKind();
    // The prefix is part of the text that is cut to the column length, so a long text loses its
    // end and keeps its prefix. The long description and the name are then taken from the cut
    // text, which keeps all three in step.
    shortDesc->SetAsStringLimitedToDomLenProp(DD_TableType_To_DescPrefix(kind) + text);
    FWriter->Set("LONG_DESC", shortDesc->AsString());
    FWriter->Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), FNames));
    FWriter->Write();
}

void TExtractorStepSAPBW_RSDCUBET::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    if (FWriter)
        FWriter->Flush();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDCUBET::AfterMoveCleanup()
{
    FWriter.reset();
    FMultiProviderFacts.clear();
}

// ---- Dimension texts --------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDDIMET::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FMapping = QStringList{"?=INFOCUBE;TEXT Width 30", "?=DIMENSION;TEXT Width 30", "?=LANGU;TEXT Width 1",
                           "?=TXTSH;TEXT Width 20", "?=TXTLG;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("RSDDIMET WHERE OBJVERS = 'A'%TESTA%AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) +
                 QStringLiteral("AND INFOCUBE IN (SELECT INFOCUBE ") + TSAPBWSource::RSDCUBE(Owner()) +
                 QStringLiteral(")ORDER BY INFOCUBE,DIMENSION,LANGU"));
}

// Each source row gives three updates: the key field of the dimension in the fact table, the DIMID
// field of the dimension table, and the description of the dimension table itself. The two fields
// get the same text, since they are the two ends of one relationship.
void TExtractorStepSAPBW_RSDDIMET::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    if (!FFieldDesc) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FFieldDesc = SAPBW_FieldDescTextWriter(*this, min, max);
        FTableDesc = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_Table_Desc>(),
                                                        TEntityObjDBWriteMode::objdbUpdate, min, max,
                                                        QStringList{"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
        FMultiProviderDims = TablesOfKind(*this, TT::dd_tabletype_SAPBW_DimMP);
        FNames = SAPBW_TableDescNamesInRun(*this);
    }
    const QString cube = Col(QStringLiteral("INFOCUBE"));
    const QString dim = Col(QStringLiteral("DIMENSION"));
    const QString lang = RepoLanguage(Col(QStringLiteral("LANGU")));
    // Because of the fixed start, this text is not empty even when TXTLG is, so there is no test
    // for an empty text here as there is for the cube texts.
    const QString text = QStringLiteral("DimID-") + Col(QStringLiteral("TXTLG"));
    auto fieldText = [&](const QString& ATable, const QString& AField) {
        FFieldDesc->Set("DD_TABLENAME", ATable);
        FFieldDesc->Set("DD_FIELDNAME", AField);
        FFieldDesc->Set("DD_LANGUAGE_ID", lang);
        FFieldDesc->Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))->SetAsStringLimitedToDomLenProp(text);
        FFieldDesc->Set("LONG_DESC", text);
        FFieldDesc->Write();
    };
    fieldText(SAPBW_FactTableName(cube), SAPBW_DimKeyFieldName(dim));
    fieldText(SAPBW_DimTableName(dim), QStringLiteral("DIMID"));
    const QString dimTable = SAPBW_DimTableName(dim);
    FTableDesc->Set("DD_TABLENAME", dimTable);
    FTableDesc->Set("DD_LANGUAGE_ID", lang);
    TAttributeLinkObjKW* shortDesc = FTableDesc->Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    // A MultiProvider's dimension structure carries its own kind's prefix, as its fact structure does.
    const TT kind = FMultiProviderDims.contains(dimTable) ? TT::dd_tabletype_SAPBW_DimMP : TT::dd_tabletype_SAPBW_Dim;
    // Puts the dimension's technical name behind its short text, for example the kind's prefix
    // followed by "Customer/SALES1" for TXTSH "Customer" and dimension SALES1. When the column is
    // too short, the technical name is what gets cut, as it stands at the end.
    shortDesc->SetAsStringLimitedToDomLenProp(DD_TableType_To_DescPrefix(kind) + Col(QStringLiteral("TXTSH")) + u'/' +
                                              dim);
    FTableDesc->Set("LONG_DESC", shortDesc->AsString());
    FTableDesc->Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), FNames));
    FTableDesc->Write();
}

void TExtractorStepSAPBW_RSDDIMET::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // Both writers are made together with the first source row, so testing one of them is enough.
    if (FFieldDesc) {
        FFieldDesc->Flush();
        FTableDesc->Flush();
    }
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDDIMET::AfterMoveCleanup()
{
    FFieldDesc.reset();
    FTableDesc.reset();
    FMultiProviderDims.clear();
}

// ---- InfoObject texts -------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDIOBJT::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    // MapSourceRow() appends to this map, so texts of an earlier run would otherwise stand in
    // front of the new ones and be found first.
    FTexts.clear();
    FMapping = QStringList{"?=IOBJNM;TEXT Width 30", "?=LANGU;TEXT Width 1", "?=TXTSH;TEXT Width 20",
                           "?=TXTLG;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("RSDIOBJT WHERE OBJVERS = 'A'%TESTA%AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) + QStringLiteral("ORDER BY IOBJNM,LANGU"));
}

void TExtractorStepSAPBW_RSDIOBJT::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    // Nothing is written during the loop. The texts are collected by InfoObject and used after the
    // last row, because a field may need the text of another InfoObject that comes later in the
    // order.
    ASkip = true;
    const QString text = Col(QStringLiteral("TXTLG"));
    if (text.isEmpty())
        return;
    // The short text is cut to the description column as the table description would hold it.
    TDD_Table_Desc d;
    TAttributeLinkObjKW* shortDesc = d.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    shortDesc->SetAsStringLimitedToDomLenProp(text);
    FTexts[Col(QStringLiteral("IOBJNM"))].append({RepoLanguage(Col(QStringLiteral("LANGU"))), {shortDesc->AsString(), text}});
}

const TExtractorStepSAPBW_RSDIOBJT::TText* TExtractorStepSAPBW_RSDIOBJT::Find(const QString& AInfoObject,
                                                                             const QString& ALanguage) const
{
    auto it = FTexts.constFind(AInfoObject);
    if (it == FTexts.constEnd())
        return nullptr;
    // Languages are compared as repository languages, since MapSourceRow() has converted them. If
    // an InfoObject has two texts of one language, the first is returned. The pointer leads into
    // FTexts and holds just as long as that map is not changed.
    for (const auto& [lang, text] : *it)
        if (lang == ALanguage)
            return &text;
    return nullptr;
}

void TExtractorStepSAPBW_RSDIOBJT::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    UpdateDimensionFieldTexts();
    UpdateFactFieldTexts();
    UpdateCharacteristicTableTexts();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateDimensionFieldTexts()
{
    // A dimension field is named by the SID of its characteristic; without a text of its own it takes the
    // text of its basic characteristic.
    UpdateFieldTexts(QStringLiteral("DD_FIELD: loading all non PK fields of the Dimension Tables"),
                     QStringLiteral("TEMP_EXTRACT_INFO2"),
                     QuotedCodes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP}),
                     [this](const QString& AField, const QString& ABasic, const QString& ALanguage) {
                         // Reads as (t or no basic characteristic) ? t : second lookup. If the
                         // field's own InfoObject has a text, that one is taken; if it has none
                         // and TEMP_EXTRACT_INFO2 names a basic characteristic, the text of that
                         // is looked up in the same language; otherwise the result is null and the
                         // caller logs the field.
                         const TText* t = Find(SAPBW_SIDFieldToInfoObject(AField), ALanguage);
                         return t || ABasic.isEmpty() ? t : Find(ABasic, ALanguage);
                     },
                     QStringLiteral("SID-"), QStringLiteral(" / updated descriptions: "));
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateFactFieldTexts()
{
    // The key figures of the fact tables, named by their data elements.
    UpdateFieldTexts(QStringLiteral("DD_FIELD: loading all PK fields of the Fact Tables"),
                     QStringLiteral("DD_DATAELEMENTNAME"),
                     QuotedCodes({TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP}),
                     [this](const QString&, const QString& ADataElement, const QString& ALanguage) {
                         // The field name is not used, and there is no second lookup: without a
                         // text for the InfoObject behind the data element, the field keeps its
                         // description.
                         return Find(SAPBW_DataElementToInfoObject(ADataElement), ALanguage);
                     },
                     QString(), QStringLiteral(" / updated descriptionss: "));
}

// Shared by the dimension and fact fields. AThirdColumn is a column of DD_FIELD whose value is
// handed to AFind as its second argument, an empty string standing for null. APrefix goes in front
// of both texts, and whether it is empty also decides how the long text is stored.
void TExtractorStepSAPBW_RSDIOBJT::UpdateFieldTexts(
    const QString& ATitle, const QString& AThirdColumn, const QString& AQuotedTypes,
    const std::function<const TText*(const QString&, const QString&, const QString&)>& AFind, const QString& APrefix,
    const QString& AEndText)
{
    LogInfo(ATitle);
    if (CurrentLogTreeMessage())
        CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("open select and fetch rows"));
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    const std::unique_ptr<TSAPBWRepoWriter> writer = SAPBW_FieldDescTextWriter(*this, min, max);
    TSAPBWRepoWriter& w = *writer;
    // Both callers get the fields with KEY_FLAG 'N', that is those outside the primary key,
    // whatever their log titles say about keys.
    auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, ") + AThirdColumn +
                                       QStringLiteral(" FROM DD_FIELD A WHERE DD_TABLENAME IN (SELECT DD_TABLENAME "
                                                      "FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                                       AQuotedTypes +
                                       QStringLiteral("))AND KEY_FLAG='N' ORDER BY DD_TABLENAME, DD_FIELDNAME"),
                                   1000);
    const int total = q->RecordCount();
    int scanned = 0, updates = 0;
    for (; !q->Eof(); q->Next()) {
        ++scanned;
        const QString table = q->Fields()[0].AsString();
        const QString field = q->Fields()[1].AsString();
        const QString third = q->Fields()[2].IsNull() ? QString() : q->Fields()[2].AsString();
        // One field is tried in every language of the run, so 3 fields in 2 languages give up to 6
        // updates. The two numbers in the closing log line therefore count different things:
        // fields scanned and descriptions written.
        for (const auto& l : ExtractLanguages()) {
            const TText* t = AFind(field, third, l->LanguageIDRepo);
            if (!t) {
                LogInfo(QStringLiteral("no valid description text for the characteristic found: ") + table + u'/' +
                        field + u'/' + l->LanguageIDRepo);
                continue;
            }
            w.Set("DD_TABLENAME", table);
            w.Set("DD_FIELDNAME", field);
            w.Set("DD_LANGUAGE_ID", l->LanguageIDRepo);
            w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))
                ->SetAsStringLimitedToDomLenProp(APrefix + t->ShortDesc);
            // The key figures' long texts are not cut (the column holds the longest text of an InfoObject).
            if (APrefix.isEmpty())
                w.Set("LONG_DESC", t->LongDesc);
            else
                w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("LONG_DESC"))
                    ->SetAsStringLimitedToDomLenProp(APrefix + t->LongDesc);
            w.Write();
            ++updates;
            if (scanned % 1000 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("Updating Field Descriptions, scanning: ") +
                                                              QString::number(scanned) + u'/' + QString::number(total));
        }
    }
    q->Close();
    // Has to happen before the writer goes out of scope, as its destructor would discard the last
    // incomplete batch.
    w.Flush();
    LogInfo(QStringLiteral("scanned fields: ") + QString::number(total) + AEndText + QString::number(updates));
}

// AValue is asked for each value by absolute row number and column, both from 0. The INSERT names
// no columns, so AColumns and the column order have to match the table exactly. With no rows the
// loop is not entered and an empty transaction is committed.
void SAPBW_InsertBoundRows(const TExtractorStepBase& AStep, const QString& ATable, int AColumns, qsizetype ARows,
                           const std::function<QVariant(qsizetype, int)>& AValue)
{
    // One prepared row statement over parameter arrays of a batch of rows each.
    constexpr qsizetype batch = 10000;
    QStringList params;
    for (int c = 0; c < AColumns; ++c)
        params << QStringLiteral(":V%1").arg(c);
    auto q = AStep.CreateRepoQuery();
    q->SetSQLText(QStringLiteral("INSERT INTO ") + ATable + QStringLiteral(" VALUES (") + params.join(u',') + u')');
    // In one transaction: a commit per row costs SQLite a walk over its whole page cache.
    DacTransaction transaction(AStep.RepoConnection().Dac());
    for (qsizetype start = 0; start < ARows; start += batch) {
        // The last batch is the rest: 25000 rows go in as 10000, 10000 and 5000. The array size
        // has to be set before the values are assigned by index, and again for the shorter last
        // batch.
        const int n = int(std::min(batch, ARows - start));
        q->Parameters().SetArraySize(n);
        for (int c = 0; c < AColumns; ++c) {
            QVariantList& values = q->ParamByName(QStringLiteral("V%1").arg(c)).ArrayValues;
            for (int i = 0; i < n; ++i)
                values[i] = AValue(start + i, c);
        }
        q->Execute(n);
    }
    transaction.Commit();
}

// Starts a transaction for the step when the repository is SQLite and asks for a commit at its
// end. A step declares it first, so that it outlives the writers declared after it.
TSAPBWStepTransaction::TSAPBWStepTransaction(TExtractorStepBase& AStep)
    : DacTransaction(AStep.RepoConnection().Dac(),
                     TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite,
                     AtEnd::Commit)
{
}

// Returns true when all kinds have been written. False tells the caller to write every kind row by
// row, which is also correct after some of the passes here have run, as the same texts are written
// over them.
bool TExtractorStepSAPBW_RSDIOBJT::UpdateCharacteristicTableTextsSetBased(const TT* AKinds, int ACount)
{
    if (!SetBasedWays())
        return false;
    // Only texts that fit their columns once prefixed, one per InfoObject and language: the row way cuts the
    // others and writes the last of two texts of a language.
    TDD_Table_Desc desc;
    // Gives 0 for a column without a known length. Any text is then too long in the test below,
    // and the method leaves the work to the row way.
    auto columnLength = [&](const char* AColumn) {
        const TAttributeLinkObjKW* a = desc.GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
        return a && a->Domain() ? a->Domain()->Len() : 0;
    };
    const qsizetype shortLen = columnLength("SHORT_DESC"), longLen = columnLength("LONG_DESC");
    // The longest prefix of all the kinds is used, so that one test per text covers each pass.
    // Lengths are measured in UTF-8 bytes, which are never fewer than the characters: a text with
    // accented letters may be sent to the row way although it would just fit.
    qsizetype prefixLen = 0;
    for (int k = 0; k < ACount; ++k)
        prefixLen = std::max(prefixLen, SAPBW_CharTableType_To_DescPrefix(AKinds[k]).toUtf8().size());
    struct TRow
    {
        QString InfoObject, Language;
        const TText* Text;
    };
    std::vector<TRow> rows;
    for (auto it = FTexts.constBegin(); it != FTexts.constEnd(); ++it) {
        QSet<QString> languages;
        for (const auto& [lang, text] : *it) {
            // The 1 stands for the slash between text and InfoObject. With a column length of 60,
            // a prefix of 5 and an InfoObject of 10, a short text of 44 fits (5 + 44 + 1 + 10 =
            // 60) and one of 45 does not. A single text that fails sends the whole task to the row
            // way.
            if (languages.contains(lang) ||
                prefixLen + text.ShortDesc.toUtf8().size() + 1 + it.key().toUtf8().size() > shortLen ||
                prefixLen + text.LongDesc.toUtf8().size() > longLen)
                return false;
            languages.insert(lang);
            // Stores the address of the text inside FTexts, so that map must not change until the
            // rows have been inserted.
            rows.push_back({it.key(), lang, &text});
        }
    }
    const QString work = QStringLiteral("temp.talvex_iobjt");
    auto drop = [&] {
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + work);
        } catch (const std::exception&) {
            // Gone with the connection at the latest.
        }
    };
    // The SQL form of SAPBW_CharTableToInfoObject(), which the row way uses; the two have to give
    // the same result. SUBSTR counts from 1: /BI0/SMATERIAL has '0' as its fourth character, so
    // '0' is put before the rest from position 7 and gives 0MATERIAL, while /BIC/SREGION gives
    // REGION.
    const QString infoObject = QStringLiteral("(CASE WHEN SUBSTR(%1,4,1) = '0' THEN '0' || SUBSTR(%1,7) ELSE "
                                              "SUBSTR(%1,7) END)");
    const bool names = SAPBW_TableDescNamesInRun(*this);
    // Held in a local variable up to the end of the method, because the UPDATE statements below
    // call the function by name. If names are needed and the function cannot be made, the row way
    // has to make them.
    const std::unique_ptr<DacSQLiteFunction> nameFunction = names ? SAPBW_TableDescNameFunctionOf(*this) : nullptr;
    if (names && !nameFunction)
        return false;
    try {
        // Removes a work table that an earlier attempt may have left on this connection, since the
        // CREATE below would fail on it.
        drop();
        // The key on InfoObject and language cannot be violated, as a second text of a language
        // made the method return above. It also gives the UPDATE its lookup by these two columns.
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_iobjt (IOBJ TEXT, LANG TEXT, SH TEXT, LG TEXT, "
                                   "PRIMARY KEY (IOBJ, LANG))"));
        SAPBW_InsertBoundRows(*this, work, 4, qsizetype(rows.size()), [&](qsizetype ARow, int AColumn) -> QVariant {
            const TRow& r = rows[size_t(ARow)];
            const QString& v = AColumn == 0   ? r.InfoObject
                               : AColumn == 1 ? r.Language
                               : AColumn == 2 ? r.Text->ShortDesc
                                              : r.Text->LongDesc;
            // An empty text is a text here, as it is to the lookup of the row way.
            return v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v);
        });
        for (int k = 0; k < ACount; ++k) {
            const QString code = SAPBW_QuotedTableTypeCode(AKinds[k]);
            const QString prefix = SAPBW_CharTableType_To_DescPrefix(AKinds[k]);
            const QString ofKind =
                QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") + code + u')';
            qint64 tables = 0, updates = 0;
            {
                // Fetches the two numbers for the log line. The second counts pairs of table and
                // text, so a table whose InfoObject has texts in 2 languages counts twice, as it
                // does in the counter of the row way; it is not the number of rows the UPDATE
                // changed.
                auto q = OpenRepoQuery(QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM DD_TABLE D JOIN ") +
                                           work + QStringLiteral(" T ON T.IOBJ = ") +
                                           infoObject.arg(QStringLiteral("D.DD_TABLENAME")) +
                                           QStringLiteral(" WHERE D.DD_TABLETYPE IN (") + code +
                                           QStringLiteral(")) FROM DD_TABLE WHERE DD_TABLETYPE IN (") + code + u')',
                                       1);
                tables = q->Fields()[0].AsInteger();
                updates = q->Fields()[1].AsInteger();
            }
            // The name is made from the full expression again and not from SHORT_DESC, because a
            // column on the right side of SET still has its old value. Both arguments are filled
            // in by one arg() call, so that a percent sign in the second is not taken as a
            // placeholder. Descriptions without a text in their language do not match the join and
            // stay as they are.
            ExecRepoSQL(QStringLiteral("UPDATE DD_TABLE_DESC SET SHORT_DESC = '%1' || T.SH || '/' || T.IOBJ, "
                                       "LONG_DESC = '%1' || T.LG, LOGICAL_UNIQUENAME = %2 FROM ")
                            .arg(prefix, names ? QLatin1String(SAPBW_TableDescNameFunction) +
                                                     QStringLiteral("('%1' || T.SH || '/' || T.IOBJ)").arg(prefix)
                                               : QStringLiteral("'X'")) +
                        work + QStringLiteral(" T WHERE T.IOBJ = ") +
                        infoObject.arg(QStringLiteral("DD_TABLE_DESC.DD_TABLENAME")) +
                        QStringLiteral(" AND T.LANG = DD_TABLE_DESC.DD_LANGUAGE_ID AND DD_TABLE_DESC.DD_TABLENAME IN (") +
                        ofKind + u')');
            LogInfo(QStringLiteral("Pass: ") + QString::number(k + 1) + u' ' + prefix +
                    QStringLiteral("scanned fields: ") + QString::number(tables) +
                    QStringLiteral(" / updated descriptionss: ") + QString::number(updates));
        }
    } catch (const std::exception& e) {
        drop();
        // An error that ended the transaction leaves no row way: it would write outside the transaction.
        if (RepoTransactionLost())
            throw;
        // A pass that failed has written nothing; the passes before it are written again, to the same texts.
        LogInfo(QStringLiteral("The characteristic table texts cannot be written in one statement; they are written "
                               "one by one"),
                QString::fromUtf8(e.what()));
        return false;
    }
    drop();
    LogInfo(QStringLiteral("Characteristic table texts written in one statement per kind"));
    return true;
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateCharacteristicTableTexts()
{
    const TT kinds[] = {TT::dd_tabletype_SAPBW_CharSID, TT::dd_tabletype_SAPBW_CharAttrP,
                        TT::dd_tabletype_SAPBW_CharSIDView, TT::dd_tabletype_SAPBW_CharAttrT,
                        TT::dd_tabletype_SAPBW_CharAttrQ};
    // One statement per kind is tried first. All that follows is the row way, which also copes
    // with texts that have to be cut and with several texts of one language.
    if (UpdateCharacteristicTableTextsSetBased(kinds, int(std::size(kinds))))
        return;
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    const bool names = SAPBW_TableDescNamesInRun(*this);
    int pass = 0;
    for (TT kind : kinds) {
        ++pass;
        const QString prefix = SAPBW_CharTableType_To_DescPrefix(kind);
        QStringList tables;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                                               SAPBW_QuotedTableTypeCode(kind) +
                                               QStringLiteral(") ORDER BY DD_TABLENAME"),
                                           1000);
            for (; !q->Eof(); q->Next())
                tables << q->Fields()[0].AsString();
        }
        // A writer per kind, flushed at the end of its pass; without that flush its destructor
        // would discard the rows still waiting.
        TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_Table_Desc>(), TEntityObjDBWriteMode::objdbUpdate, min, max,
                           {"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
        int updates = 0;
        for (int i = 0; i < tables.size(); ++i) {
            const QString iobj = SAPBW_CharTableToInfoObject(tables.at(i));
            auto it = FTexts.constFind(iobj);
            if (it == FTexts.constEnd())
                continue;
            // Writes each stored text in order, so of two texts in one language the later one
            // stays. Tables whose InfoObject has no text were skipped above and keep their
            // description.
            for (const auto& [lang, text] : *it) {
                w.Set("DD_TABLENAME", tables.at(i));
                w.Set("DD_LANGUAGE_ID", lang);
                TAttributeLinkObjKW* shortDesc = w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
                shortDesc->SetAsStringLimitedToDomLenProp(prefix + text.ShortDesc + u'/' + iobj);
                w.Set("LONG_DESC", prefix + text.LongDesc);
                w.Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), names));
                w.Write();
                ++updates;
            }
            if (i % 1000 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(
                    QStringLiteral("Pass: ") + QString::number(pass) + prefix +
                    QStringLiteral("updating table descriptions / scanning record: ") + QString::number(i) + u'/' +
                    QString::number(tables.size()));
        }
        w.Flush();
        LogInfo(QStringLiteral("Pass: ") + QString::number(pass) + u' ' + prefix + QStringLiteral("scanned fields: ") +
                QString::number(tables.size()) + QStringLiteral(" / updated descriptionss: ") +
                QString::number(updates));
    }
}

// ---- Missing table descriptions ---------------------------------------------------------------------

namespace {

// The maker of the descriptions' names, made again when the repository's rules are not those it was made from:
// the steps name hundreds of thousands of descriptions, row by row and in statements.
TLogicalNameMaker& TableDescNameMaker()
{
    // One maker for the whole program, used by the row-by-row code and by the SQL functions alike,
    // so both follow the same rules. The reference stays valid until a later call finds the rules
    // changed and replaces the maker, therefore callers fetch it anew for each name.
    static std::unique_ptr<TLogicalNameMaker> maker;
    if (!maker || !maker->HasCurrentRules())
        maker = std::make_unique<TLogicalNameMaker>();
    return *maker;
}

// The name a table description is stored with: its logical name, or the mark 'X' where that name is empty (a
// description without a name is one the prefix step takes as left to it).
QByteArray TableDescName(std::string_view AText)
{
    QString name;
    QByteArray utf8;
    TableDescNameMaker().MakeBytes(AText, name, utf8);
    return utf8.isEmpty() ? QByteArrayLiteral("X") : utf8;
}

// Turns a view without data into an empty one, so no string_view is built from a null pointer and
// a size.
std::string_view TextView(QByteArrayView AText)
{
    return AText.data() ? std::string_view(AText.data(), size_t(AText.size())) : std::string_view();
}

void TableDescNameOf(const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    AResult.SetUtf8(TableDescName(TextView(AArgs.Utf8(0))));
}

} // namespace

// True when this run empties DD_TABLE_DESC, which depends on the point it restarts from. The
// descriptions then get their real names as they are written. If the table is kept, the steps
// write the mark 'X' in place of a name, and PrefixMissingTableDescs uses a matching condition to
// tell the descriptions already handled from the rest.
bool SAPBW_TableDescNamesInRun(const TExtractorStepBase& AStep)
{
    return TExtractorStep_ClearAffectedRepoDDTables::TablesToEmpty(AStep.Extractor()->ExtractorDDPopulationRestartFrom())
               .contains(QLatin1String("DD_TABLE_DESC"));
}

QString SAPBW_TableDescName(const QString& AShortDesc, bool ANames)
{
    if (!ANames)
        return QStringLiteral("X");
    const QByteArray utf8 = AShortDesc.toUtf8();
    return QString::fromUtf8(TableDescName(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

const char* const SAPBW_TableDescNameFunction = "talvex_bw_table_desc_name";

namespace {

// A name function of one argument on the step's repository connection; null when it cannot be made.
std::unique_ptr<DacSQLiteFunction> NameFunction(TExtractorStepBase& AStep, const char* AName,
                                                DacSQLiteFunction::TFunction AFunction)
{
    // Registering the function can fail, and that is not an error for the step: callers get null
    // and have to go without the function, as UpdateCharacteristicTableTextsSetBased() does by
    // returning false.
    try {
        return std::make_unique<DacSQLiteFunction>(AStep.RepoConnection().Dac(), QLatin1String(AName), 1,
                                                   std::move(AFunction));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The SQL counterpart of SAPBW_FieldDescName(): null gives null, and a text from which no name
// results gives null too, not the 'X' used for tables. The two have to be changed together, or the
// same description would be named differently depending on how it is written.
void FieldDescNameOf(const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    if (AArgs.IsNull(0)) {
        AResult.SetNull();
        return;
    }
    QString name;
    QByteArray utf8;
    TableDescNameMaker().MakeBytes(TextView(AArgs.Utf8(0)), name, utf8);
    if (utf8.isEmpty())
        AResult.SetNull();
    else
        AResult.SetUtf8(utf8);
}

} // namespace

std::unique_ptr<DacSQLiteFunction> SAPBW_TableDescNameFunctionOf(TExtractorStepBase& AStep)
{
    return NameFunction(AStep, SAPBW_TableDescNameFunction, TableDescNameOf);
}

// An invalid variant stands for "no name". TSAPBWRepoWriter::Set() turns it into a null column,
// which is how Write() clears the name of a field without a short text.
QVariant SAPBW_FieldDescName(const QString& AShortDesc)
{
    if (AShortDesc.isNull())
        return {};
    const QByteArray text = AShortDesc.toUtf8();
    QString name;
    QByteArray utf8;
    TableDescNameMaker().MakeBytes(std::string_view(text.constData(), size_t(text.size())), name, utf8);
    return utf8.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(utf8));
}

const char* const SAPBW_FieldDescNameFunction = "talvex_bw_field_desc_name";

std::unique_ptr<DacSQLiteFunction> SAPBW_FieldDescNameFunctionOf(TExtractorStepBase& AStep)
{
    return NameFunction(AStep, SAPBW_FieldDescNameFunction, FieldDescNameOf);
}

void TExtractorStepSAPBW_PrefixMissingTableDescs::DoExtract()
{
    // Such runs leave the repository's descriptions alone; this step reads nothing from the
    // source, so there is nothing for it to test or export.
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    const bool names = SAPBW_TableDescNamesInRun(*this);
    struct TDesc
    {
        QString Table, Language, ShortDesc, Type;
    };
    std::vector<TDesc> descs;
    {
        // Picks the descriptions that no text step has handled. In a run that makes names these
        // have a null name; otherwise they are the ones without the mark 'X', where the null test
        // is needed because a comparison with null is not true. The fields are read by position:
        // the fourth is the table type, although its alias is LONG_DESC. All rows are held in
        // memory before the first update changes the column the query selects by.
        auto q = OpenRepoQueryFetchAll(
            QStringLiteral("SELECT D.DD_TABLENAME,D.DD_LANGUAGE_ID, D.SHORT_DESC, T.DD_TABLETYPE AS LONG_DESC, "
                           "LOGICAL_UNIQUENAME from DD_TABLE_DESC D, DD_TABLE T WHERE D.DD_TABLENAME =  T.DD_TABLENAME "
                           "AND ") +
                (names ? QStringLiteral("D.LOGICAL_UNIQUENAME IS NULL")
                                               : QStringLiteral("(NOT (D.LOGICAL_UNIQUENAME = 'X') OR "
                                                                "D.LOGICAL_UNIQUENAME IS NULL)")) +
                QStringLiteral(" ORDER BY D.DD_TABLENAME,D.DD_LANGUAGE_ID"),
            1000);
        for (; !q->Eof(); q->Next())
            descs.push_back({q->Fields()[0].AsString(), q->Fields()[1].AsString(),
                             q->Fields()[2].IsNull() ? QString() : q->Fields()[2].AsString(),
                             q->Fields()[3].IsNull() ? QString() : q->Fields()[3].AsString()});
    }
    LogInfo(QStringLiteral("found ") + QString::number(descs.size()) + QStringLiteral(" to update the description text"));
    const int min = TalvexRepoSetting->RepoServerADParamArraySizeMin();
    const int max = TalvexRepoSetting->RepoServerADParamArraySizeMax();
    TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_Table_Desc>(), TEntityObjDBWriteMode::objdbUpdate, min, max,
                       {"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
    for (const TDesc& d : descs) {
        const QString prefix = DD_TableType_To_DescPrefix(TDD_TableType_Enum::StringToType(d.Type));
        // A description that carries its prefix already keeps both its texts: a run restarted here (after
        // the reorganisation has given the descriptions their unique names) changes nothing.
        if (d.ShortDesc.startsWith(prefix))
            continue;
        // The prefixed text is cut to the column, and the long description and the name are taken
        // from the cut text, as in the cube texts. A null short text leaves the prefix alone as
        // the description.
        TAttributeLinkObjKW* shortDesc = w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
        shortDesc->SetAsStringLimitedToDomLenProp(prefix + d.ShortDesc);
        w.Set("DD_TABLENAME", d.Table);
        w.Set("DD_LANGUAGE_ID", d.Language);
        w.Set("LONG_DESC", shortDesc->AsString());
        w.Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), names));
        w.Write();
    }
    // Sends the last incomplete batch while the step's transaction is still open: the transaction
    // is declared before the writer and so ends after it.
    w.Flush();
}

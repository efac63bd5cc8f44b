// What steps share: repository queries and statements, log entries, emptying tables, the handler of
// rows a bulk write rejected, the source query, and the template step's move.
#include "ExtractBase.h"

#include "ExtractSourceRows.h"
#include "dac/DacDataType.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacTransaction.h"

#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "entities/kwDBObjTypes.h"
#include "utils/kwError.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjRelat.h"
#include "schemabank/kwSchBank.h"
#include "db/FieldText.h"

#include <QFileInfo>

#include <cstdlib>
#include <limits>
#include <cxxabi.h>

namespace {

// RepoRecordCount passes this to its query. The source query has its own 1000 in SetSourceSQL, so
// a change here does not reach it.
constexpr int ReadRowsetSize = 1000;
// Rows between two progress texts in DoExtract: rows 1000, 2000 and so on update the status text,
// while a source of 999 rows shows none.
constexpr int ProgressEvery = 1000;

QString ErrorMessage(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The row class's own name (TDD_Domain), as the log names rejected rows.
QString ClassNameOf(const char* AMangled)
{
    const char* mangled = AMangled;
    int status = 0;
    // With null buffer arguments __cxa_demangle allocates the result with malloc, hence free and
    // not delete. A non-zero status leaves the mangled name as the text, and since free accepts
    // null, both outcomes share the same release.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

QString ClassNameOf(const TEntityObjKW& AObj)
{
    return ClassNameOf(typeid(AObj).name());
}

// A null class gives an empty name, so a log entry about a skipped row can still be written with
// just the row's key.
QString ClassNameOf(const TEntityObjClassKW* AClass)
{
    return AClass ? ClassNameOf(AClass->Type().name()) : QString();
}

} // namespace

// ---- Forwarders -------------------------------------------------------------------------------------

bool TExtractorStepBase::IsTestRun() const
{
    return FExtractor->IsTestRun();
}

bool TExtractorStepBase::IsExportSourceToFilesRun() const
{
    return FExtractor->IsExportSourceToFilesRun();
}

bool TExtractorStepBase::IsTestOrExportSourceFileRun() const
{
    return FExtractor->IsTestOrExportSourceFileRun();
}

// Can be asked before the step has an extractor: the answer then comes from the repository
// setting. The forwarders around it use FExtractor without a check and need it set.
bool TExtractorStepBase::SetBasedWays() const
{
    return FExtractor ? FExtractor->SetBasedWays() : RepoWriteWay(TalvexRepoSetting, false) == TRepoWriteWay::SetBased;
}

void TExtractorStepBase::Terminate()
{
    FExtractor->Terminate();
}

bool TExtractorStepBase::IsTerminated() const
{
    return FExtractor->IsTerminated();
}

TERPType TExtractorStepBase::ExtractorERPType() const
{
    return FExtractor->ERPType();
}

TExtractLanguageList& TExtractorStepBase::ExtractLanguages() const
{
    return FExtractor->ExtractLanguages();
}

// The base answer gives the row up. A repair that changes the row and answers eaRetry gets the
// changed values bound again by ParamArrayExecuteError. The suppress flag counts only together
// with eaSkip; a failed row is logged regardless.
void TExtractorStepBase::RepairParamArrayRow(TEntityObjKW& /*AEntObj*/, const QString& /*AErrorMsg*/,
                                             int /*ARetryLevel*/, TADErrorAction& AAction, bool& /*ASuppressSkipLog*/)
{
    AAction = TADErrorAction::eaSkip;
}

// ---- Repository -------------------------------------------------------------------------------------

TADxConnectionKW& TExtractorStepBase::RepoConnection() const
{
    return FExtractor->RepoConnection();
}

bool TExtractorStepBase::RepoTransactionLost() const
{
    return RepoConnection().Dac().TransactionLost();
}

std::unique_ptr<TADxQueryKW> TExtractorStepBase::CreateRepoQuery() const
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(&RepoConnection());
    return q;
}

std::unique_ptr<TADxQueryKW> TExtractorStepBase::CreateRepoReadQuery(int ARowsetSize) const
{
    auto q = CreateRepoQuery();
    q->SetUpdateOptionsReadOnly(true);
    q->SetRowsetSize(ARowsetSize);
    return q;
}

// A test run has the server check and run the statement without returning source rows. %TESTA%
// belongs after an existing WHERE, %TESTW% where there is none: "SELECT A FROM T%TESTW%" becomes
// "SELECT A FROM T WHERE 0=1 " in a test run and "SELECT A FROM T " otherwise. The blanks around
// each replacement keep it from running into the neighbouring words.
QString TExtractorStepBase::SubstituteTestMarkers(const QString& ASQL) const
{
    const bool test = IsTestRun();
    QString sql = ASQL;
    sql.replace(QStringLiteral("%TESTA%"), test ? QStringLiteral(" AND 0=1 ") : QStringLiteral(" "));
    sql.replace(QStringLiteral("%TESTW%"), test ? QStringLiteral(" WHERE 0=1 ") : QStringLiteral(" "));
    return sql;
}

std::unique_ptr<TADxQueryKW> TExtractorStepBase::OpenRepoQuery(const QString& ASQL, int ARowsetSize) const
{
    auto q = CreateRepoReadQuery(ARowsetSize);
    // Substituted before the try so that the error message quotes the statement as it was really
    // sent, without the markers.
    const QString sql = SubstituteTestMarkers(ASQL);
    try {
        q->SetSQLText(sql);
        q->Open();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Open Dataset on Repository failed! / SQL Stmt: ") + sql +
                        QStringLiteral(" / Error Mgs: ") + ErrorMessage(e));
    }
    return q;
}

std::unique_ptr<TADxQueryKW> TExtractorStepBase::OpenRepoQueryFetchAll(const QString& ASQL, int /*ARowsetSize*/) const
{
    // Rowset 0 fetches every row at open, which also ends the cursor.
    return OpenRepoQuery(ASQL, 0);
}

// Calls ARow once per row with a function that reads a column of the current row by position; that
// function must not be kept, because the next row replaces what it reads. The buffered way has
// fetched everything before the first call. The direct way steps a SQLite statement that is still
// open while ARow runs, which matters if ARow writes to the tables being read. It is used only if
// asked for and if the connection has a SQLite handle.
void TExtractorStepBase::ReadRepoRows(const QString& ASQL,
                                      const std::function<void(const std::function<QString(int)>&)>& ARow,
                                      bool ADirect) const
{
    DacConnection& dac = RepoConnection().Dac();
    if (!ADirect || !DacSQLiteCursor::Handle(dac)) {
        auto q = OpenRepoQueryFetchAll(ASQL, 0);
        for (; !q->Eof(); q->Next())
            ARow([&q](int AIndex) { return q->Fields()[AIndex].AsString(); });
        return;
    }
    const QString sql = SubstituteTestMarkers(ASQL);
    // Gives the direct way the same message as OpenRepoQuery, for opening and for stepping alike.
    // The code after each call relies on SchemabankError not returning: after a failed open there
    // would be no cursor to step.
    const auto failed = [&sql](const std::exception& e) {
        SchemabankError(QStringLiteral("Open Dataset on Repository failed! / SQL Stmt: ") + sql +
                        QStringLiteral(" / Error Mgs: ") + ErrorMessage(e));
    };
    std::unique_ptr<DacSQLiteCursor> c;
    try {
        c = std::make_unique<DacSQLiteCursor>(dac, sql);
    } catch (const std::exception& e) {
        failed(e);
    }
    const auto column = [&c](int AIndex) { return c->Str(AIndex); };
    for (;;) {
        bool row = false;
        // Only the step to the next row is guarded. An exception from ARow itself passes to the
        // caller unchanged instead of being reported as a failed repository query.
        try {
            row = c->Next();
        } catch (const std::exception& e) {
            failed(e);
        }
        if (!row)
            return;
        ARow(column);
    }
}

// Runs the text as given: unlike OpenRepoQuery it does not replace the test markers, so a
// statement passed here must not contain them.
void TExtractorStepBase::ExecRepoSQL(const QString& ASQL, int /*ACmdTimeout*/) const
{
    auto q = CreateRepoQuery();
    q->SetSQLText(ASQL);
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("SQL Execute on Repository failed! / SQL Stmt: ") + q->SQLText() +
                        QStringLiteral(" / Error Mgs: ") + ErrorMessage(e));
    }
}

// ---- Log --------------------------------------------------------------------------------------------

void TExtractorStepBase::AddLog(TLogTreeMessageResultKW AResult, const QString& ATitle, const QString& AMessage) const
{
    // An entry goes below the process log that is open at the moment; with none open it becomes a
    // root entry of the extractor's list.
    if (FCurrentLogTreeMessage)
        FCurrentLogTreeMessage->AddChildSingleLog(AResult, ATitle, AMessage, true);
    else
        FExtractor->LogTreeMessageList().AddRootSingleLog(AResult, ATitle, AMessage, true);
}

void TExtractorStepBase::LogInfo(const QString& ATitle, const QString& AMessage) const
{
    AddLog(TLogTreeMessageResultKW::ltrInfo, ATitle, AMessage);
}

void TExtractorStepBase::LogWarning(const QString& ATitle, const QString& AMessage) const
{
    AddLog(TLogTreeMessageResultKW::ltrWarning, ATitle, AMessage);
}

void TExtractorStepBase::LogError(const QString& ATitle, const QString& AMessage) const
{
    AddLog(TLogTreeMessageResultKW::ltrError, ATitle, AMessage);
}

// Opens a nested process log and makes it the current one. The caller keeps the returned previous
// log and hands it to FinalizeCurrentChildProcessLog, so the nesting lives in the callers'
// variables: opening A and then B returns null and then A, and closing them with A and then null
// restores each level.
TLogTreeMessageKW* TExtractorStepBase::AddChildProcessLogToCurrent(const QString& ATitle)
{
    TLogTreeMessageKW* previous = FCurrentLogTreeMessage;
    FCurrentLogTreeMessage = previous ? previous->AddChildProcessLog(ATitle, {}, true)
                                      : FExtractor->LogTreeMessageList().AddRootProcessLog(ATitle, {}, true);
    return previous;
}

// Needs a process log to be open, since the current one is used without a check. It is finalized
// before its result is read, and APrevious must be the value the matching
// AddChildProcessLogToCurrent returned, or later entries land under the wrong parent.
TLogTreeMessageResultKW TExtractorStepBase::FinalizeCurrentChildProcessLog(TLogTreeMessageKW* APrevious)
{
    TLogTreeMessageKW* finished = FCurrentLogTreeMessage;
    finished->FinalizeMessage();
    FCurrentLogTreeMessage = APrevious;
    return finished->LogResult();
}

// An aggregate without GROUP BY returns exactly one row, even for an empty table, so the field is
// read without asking for the end. The table name goes into the statement unquoted and must be
// usable there as it stands.
qint64 TExtractorStepBase::RepoRecordCount(const QString& ATableName) const
{
    auto q = OpenRepoQuery(QStringLiteral("SELECT COUNT(*) AS RECCOUNT FROM ") + ATableName, ReadRowsetSize);
    return q->FieldByName(QStringLiteral("RECCOUNT")).AsVariant().toLongLong();
}

void TExtractorStepBase::LogRepoRecordCount(const TEntityObjKW& AEntObj) const
{
    LogRepoRecordCountOf(AEntObj.Entity()->Name());
}

void TExtractorStepBase::LogRepoRecordCountByEntityIdx(int AEntIdx) const
{
    LogRepoRecordCountOf(RepoEntityNameByIdx(AEntIdx));
}

void TExtractorStepBase::LogRepoRecordCountOf(const QString& ATableName) const
{
    LogInfo(ATableName + QStringLiteral(": ") + QString::number(RepoRecordCount(ATableName)) +
            QStringLiteral(" records currently stored in the repository"));
}

// Resolves the index through the metadata of the global dmFrmTalvex, which must therefore be set
// up before any of the ByEntityIdx methods is called.
QString TExtractorStepBase::RepoEntityNameByIdx(int AEntIdx)
{
    return dmFrmTalvex->SkemaTalvex().Meta()->Entities(AEntIdx)->Name();
}

void TExtractorStepBase::EmptyRepoTable(const QString& ATableName) const
{
    LogInfo(QStringLiteral("Empty Table ") + ATableName);
    // Counting first spares a DELETE on a table that holds nothing.
    if (RepoRecordCount(ATableName) > 0)
        ExecRepoSQL(QStringLiteral("DELETE FROM ") + ATableName, 600000);
}

void TExtractorStepBase::EmptyRepoTableByEntityIdx(int AEntIdx) const
{
    EmptyRepoTable(RepoEntityNameByIdx(AEntIdx));
}

// The index name is XX, the given character and the primary key's name without its first two
// characters: PK_T with the character A gives XXA_T. Without a primary key the entity name is used
// whole. Two indexes on one table need different characters, or their names collide. AFieldList is
// the column list as it stands between the parentheses. The object is created only to reach its
// entity.
void TExtractorStepBase::CreateTempRepoIndex(const TEntityObjClassKW* AEntObjClass, QChar AIndexChar,
                                             const QString& AFieldList)
{
    auto obj = AEntObjClass->Create();
    const TIndexKW* pk = obj->Entity()->IndexPK();
    const QString name = QStringLiteral("XX") + AIndexChar + (pk ? pk->Name().mid(2) : obj->Entity()->Name());
    ExecRepoSQL(QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON ") + obj->Entity()->Name() +
                QStringLiteral(" (") + AFieldList + u')');
}

// A failure here becomes a warning and the step goes on, possibly with some of the indexes still
// in place.
void TExtractorStepBase::DropRepoIndexesNotInMeta(const TEntityObjClassKW* AEntObjClass)
{
    try {
        auto obj = AEntObjClass->Create();
        TEntityObjSQLHelperKW::SQLDropAllIndexesIfNotInMeta(*obj, &RepoConnection());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Failed to drop the indexes"), ErrorMessage(e));
    }
}

bool TExtractorStepBase::IsRepoTableEmpty(const QString& ATableName) const
{
    LogInfo(QStringLiteral("Empty Table ") + ATableName);
    return RepoRecordCount(ATableName) < 1;
}

bool TExtractorStepBase::IsRepoTableEmptyByEntityIdx(int AEntIdx) const
{
    return IsRepoTableEmpty(RepoEntityNameByIdx(AEntIdx));
}

// Called for one row of a batch that the database rejected. The row is rebuilt from the bound
// parameters at AParamOffset, RepairParamArrayRow decides about it, and AAction carries the
// decision back to the batch. On eaRetry the repaired values are bound again at the same offset
// and nothing is logged; a skipped row gives a warning, a failed one an error.
void TExtractorStepBase::ParamArrayExecuteError(TDBArrayStmtForEntObjKW& AStmt, int AParamOffset,
                                                const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction)
{
    try {
        std::unique_ptr<TEntityObjKW> row = AStmt.CreateEntityObjFromParams(AParamOffset);
        bool suppress = false;
        RepairParamArrayRow(*row, AErrorMsg, ARetryLevel, AAction, suppress);
        // Taken after the repair, so the log shows the values as RepairParamArrayRow left them.
        // The pair \r\n has to be replaced before the single \n; the other way round, each pair
        // would leave a stray \r in the entry.
        const QString values = row->AttributeValuesAsReadableText(true)
                                   .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
                                   .replace(u'\n', QStringLiteral(" / "));
        const QString message = QStringLiteral("Error: ") + AErrorMsg;
        if (AAction == TADErrorAction::eaRetry)
            AStmt.EntityObjToParams(*row, AParamOffset);
        else if (AAction == TADErrorAction::eaSkip) {
            if (!suppress)
                LogWarning(QStringLiteral("Skip ") + ClassNameOf(*row) + QStringLiteral(": ") + values, message);
        } else {
            // Any answer other than retry or skip is turned into a failure, so the batch gets one
            // of three known actions.
            AAction = TADErrorAction::eaFail;
            LogError(QStringLiteral("Failed ") + ClassNameOf(*row) + QStringLiteral(": ") + values, message);
        }
    } catch (const std::exception& e) {
        // An exception from the repair or from rebuilding the row does not escape into the batch
        // write. It is logged together with the database's original error, which would otherwise
        // be lost, and the row counts as failed.
        LogError(QStringLiteral("Failed based on an unhandled error condition in OnParamArrayExecuteError: "
                                "Original Error = '") +
                 AErrorMsg + QStringLiteral("' / Internal Error: '") + ErrorMessage(e) + u'\'');
        AAction = TADErrorAction::eaFail;
    }
}

// Writes one warning for all rows left out because the row they refer to was not written, instead
// of one entry per row.
void TExtractorStepBase::ParamArraySkipDependentRows(const TDBArrayStmtRowsSkippedKW& ARows)
{
    try {
        const bool one = ARows.Count == 1;
        QStringList rows;
        for (const TDBArrayStmtRowNameKW& r : ARows.First)
            rows << ClassNameOf(r.Class) + QStringLiteral(": ") + r.Key;
        // First may name fewer rows than Count: with a Count of 12 and 5 names, the list ends with
        // "and 7 more". The count is signed, so a difference of zero or below adds nothing.
        if (const qsizetype more = ARows.Count - rows.size(); more > 0)
            rows << QStringLiteral("and %1 more").arg(more);
        LogWarning(QStringLiteral("Skip %1 ").arg(ARows.Count) +
                       (one ? QStringLiteral("row that refers to ") : QStringLiteral("rows that refer to ")) +
                       ClassNameOf(ARows.Row.Class) + QStringLiteral(": ") + ARows.Row.Key,
                   QStringLiteral("Error: the row of ") + ARows.Table +
                       (one ? QStringLiteral(" it refers to") : QStringLiteral(" they refer to")) +
                       QStringLiteral(" was not written: ") + ARows.Reason + QStringLiteral(" / Left out: ") +
                       rows.join(QStringLiteral(" / ")));
    } catch (const std::exception& e) {
        // Even if the detailed text cannot be built, the reason for the skip still reaches the
        // log.
        LogWarning(QStringLiteral("Skip: ") + ARows.Reason, ErrorMessage(e));
    }
}

// Both handlers capture this step, so the step must outlive the statements. They have to be bound
// before the first write, as DoExtract does, because a batch may be sent during any later one.
void TExtractorStepBase::BindParamArrayErrors(TDBArrayStmtsForEntObjKW& AStmts)
{
    AStmts.OnParamArrayExecuteError = [this](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg,
                                             int ARetry, TADErrorAction& AAction) {
        ParamArrayExecuteError(AStmt, AOffset, AMsg, ARetry, AAction);
    };
    AStmts.OnParamArraySkipDependentRows = [this](const TDBArrayStmtRowsSkippedKW& ARows) {
        ParamArraySkipDependentRows(ARows);
    };
}

// ---- Source -----------------------------------------------------------------------------------------

class TExtractorStepConnectToSourceBase::TSourceRows
{
public:
    virtual ~TSourceRows() = default;
    // An implementation must stand on its first row once it is built: the move loop asks Eof and
    // reads before it calls Next for the first time.
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual const QList<DacColumn>& Columns() const = 0;
    // The current row's value as a source query's field gives it as text (null as empty).
    virtual QString Text(int AIndex) const = 0;
};

namespace {

// Rows of driver values, read in chunks.
class TDriverSourceRows final : public TExtractorStepConnectToSourceBase::TSourceRows
{
public:
    TDriverSourceRows(DacConnection& AConnection, const QString& ASQL, bool AParamCheck)
        : FRows(AConnection, ASQL, AParamCheck)
    {
    }
    bool Eof() const override { return FRows.Eof(); }
    void Next() override { FRows.Next(); }
    const QList<DacColumn>& Columns() const override { return FRows.Columns(); }
    QString Text(int AIndex) const override { return db::ValueAsString(FRows.Row().at(AIndex)); }

private:
    TChunkedSourceRows FRows;
};

// Rows of a SQLite source stepped one by one. A text of a text column becomes the string as it is; any other
// value is made the value the driver would give (64-bit integer, double, bytes, string) and converted as a
// driver row converts it, so each text comes out as before.
class TSQLiteSourceRows final : public TExtractorStepConnectToSourceBase::TSourceRows
{
public:
    TSQLiteSourceRows(DacConnection& AConnection, const QString& ASQL) : FCursor(AConnection, ASQL)
    {
        const DacConnectionDef& def = AConnection.Definition();
        for (int i = 0; i < FCursor.ColumnCount(); ++i) {
            DacColumn c;
            // The driver names a column without quotes and without its table.
            QString name = FCursor.ColumnName(i).remove(u'"');
            // Without a dot lastIndexOf gives -1, so mid(0) keeps the whole name; "T"."NAME" first
            // loses its quotes and then becomes NAME.
            c.Name = name.mid(name.lastIndexOf(u'.') + 1);
            c.TypeName = FCursor.DeclaredType(i);
            // The declared type is run through the connection's own mapping rules, as Text needs
            // the column type to choose the conversion.
            c.Describe(DacParseDeclaredType(c.TypeName), def.MapRules);
            FColumns.append(c);
        }
        FEof = !FCursor.Next();
    }
    bool Eof() const override { return FEof; }
    void Next() override
    {
        // The end is final: once the cursor has reported no row it is not stepped again.
        if (!FEof)
            FEof = !FCursor.Next();
    }
    const QList<DacColumn>& Columns() const override { return FColumns; }
    QString Text(int AIndex) const override
    {
        // SQLite stores a type with each value, not with the column, so the storage class has to
        // be asked for on every row. The column's type then decides how that value is converted:
        // an integer in a text column and a text in a number column are both possible.
        const DacDataType type = FColumns.at(AIndex).Type;
        QVariant v;
        switch (static_cast<DacSQLiteType>(FCursor.StorageClass(AIndex))) {
        case DacSQLiteType::Null:
            return QString();
        case DacSQLiteType::Text:
            if (type == DacDataType::dtAnsiString || type == DacDataType::dtWideString ||
                type == DacDataType::dtMemo || type == DacDataType::dtWideMemo)
                return FCursor.Str(AIndex);
            v = FCursor.Str(AIndex);
            break;
        case DacSQLiteType::Integer:
            // The shortcut avoids a QVariant and a conversion for the common whole numbers. A null
            // string, as opposed to a text, means that the full conversion has to decide.
            if (const QString digits = WholeNumberText(FCursor.Int64(AIndex), type); !digits.isNull())
                return digits;
            v = FCursor.Int64(AIndex);
            break;
        case DacSQLiteType::Float:
            v = FCursor.Double(AIndex);
            break;
        default:
            v = FCursor.Blob(AIndex).toByteArray();
            break;
        }
        return db::ValueAsString(DacConvertValue(v, type));
    }

private:
    // The text the driver's value of a whole number converted to AType gives, null where only that way can say.
    static QString WholeNumberText(qint64 AValue, DacDataType AType)
    {
        // Answers only where the result is certain to be the plain digits. For dtInt16, 1200 gives
        // "1200", while 70000 lies above 32767 and gives null, so Text lets DacConvertValue
        // produce the result. Types not listed take that way too.
        switch (AType) {
        case DacDataType::dtInt64:
        case DacDataType::dtUnknown:
        case DacDataType::dtAnsiString:
        case DacDataType::dtWideString:
        case DacDataType::dtMemo:
        case DacDataType::dtWideMemo:
            return QString::number(AValue);
        case DacDataType::dtInt32:
            // The driver's value is cut to the column's width.
            if (AValue >= std::numeric_limits<qint32>::min() && AValue <= std::numeric_limits<qint32>::max())
                return QString::number(AValue);
            return {};
        case DacDataType::dtInt16:
            if (AValue >= std::numeric_limits<qint16>::min() && AValue <= std::numeric_limits<qint16>::max())
                return QString::number(AValue);
            return {};
        case DacDataType::dtDouble:
        case DacDataType::dtBCD:
        case DacDataType::dtFmtBCD:
            // Fifteen significant digits write a whole number below 10^15 as its digits; beyond that the
            // double may round and is written with an exponent.
            if (AValue > -1'000'000'000'000'000 && AValue < 1'000'000'000'000'000)
                return QString::number(AValue);
            return {};
        default:
            return {};
        }
    }

    DacSQLiteCursor FCursor;
    QList<DacColumn> FColumns;
    bool FEof = true;
};

} // namespace

// Constructor and destructor are defined here because TSourceRows is a complete type only in this
// place, and destroying the held rows needs the complete type.
TExtractorStepConnectToSourceBase::TExtractorStepConnectToSourceBase() = default;
TExtractorStepConnectToSourceBase::~TExtractorStepConnectToSourceBase() = default;

TADxConnectionKW* TExtractorStepConnectToSourceBase::SourceConnection() const
{
    return Extractor()->SourceConnection();
}

QString TExtractorStepConnectToSourceBase::SourceTableOwnerPrefix() const
{
    return TalvexRepoSetting ? TalvexRepoSetting->SourceTableOwnerSQLPrefix() : QString();
}

// Tells whether the repository connection can read the source by attaching it. Both sides must be
// SQLite, and the source must be an existing regular file; names that begin with a colon, such as
// :memory:, denote no file.
bool TExtractorStepConnectToSourceBase::SourceFileAttachable() const
{
    if (!TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite ||
        TalvexRepoSetting->SourceServerType != TSQLServerTypeKW::SQLServerSQLite)
        return false;
    const TADxConnectionKW* source = SourceConnection();
    if (!source)
        return false;
    // Only a file can be attached to the repository as the same database.
    const QString file = source->CurrentDataBaseName();
    return !file.isEmpty() && !file.startsWith(u':') && QFileInfo(file).isFile();
}

// Returns true when the source can be read under AAlias. A failure is not an error of the step: it
// is logged as information under the fallback title, and false tells the caller to take another
// way. The source connection must exist, which SourceFileAttachable checks.
bool TExtractorStepConnectToSourceBase::AttachSourceFileToRepo(const QString& AAlias, const QString& AFallbackTitle)
{
    try {
        // Inside a transaction the run's steps share, a step before could not detach the source (SQLite keeps
        // it until the commit): it is still there under the same name.
        if (RepoConnection().Dac().InSharedTransaction()) {
            TADxQueryKW attached;
            attached.SetConnection(&RepoConnection());
            attached.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM pragma_database_list WHERE name = :NAME"));
            attached.ParamByName(QStringLiteral("NAME")).Value = AAlias;
            attached.Open();
            const bool there = attached.Fields()[0].AsInteger() != 0;
            attached.Close();
            if (there)
                return true;
        }
        // A source is only ever read.
        DacSQLiteAttachReadOnly(RepoConnection().Dac(), SourceConnection()->CurrentDataBaseName(), AAlias);
    } catch (const std::exception& e) {
        LogInfo(AFallbackTitle, ErrorMessage(e));
        return false;
    }
    return true;
}

void TExtractorStepConnectToSourceBase::SetSourceSQL(const QString& ASQL)
{
    if (!FqrySource)
        FqrySource = std::make_unique<TADxQueryKW>();
    // Binding and options are renewed only when the source connection has changed since the last
    // call, or when the query was pointed elsewhere. The query is closed first, because its open
    // rows belong to the old connection.
    if (FBoundTo != SourceConnection() || FqrySource->Connection() != SourceConnection()) {
        FqrySource->Close();
        FqrySource->SetConnection(SourceConnection());
        FqrySource->SetUpdateOptionsReadOnly(true);
        FqrySource->SetRowsetSize(1000);
        FBoundTo = SourceConnection();
    }
    FqrySource->SetSQLText(SubstituteTestMarkers(ASQL));
}

void TExtractorStepConnectToSourceBase::OpenSourceQuery()
{
    OpenSource(false);
}

void TExtractorStepConnectToSourceBase::OpenSourceRows()
{
    OpenSource(true);
}

// Opens the statement set by SetSourceSQL in one of two forms. Without AForward the query itself
// is opened. With it the query stays closed and only lends its connection and text to a row
// reader, and SourceColumnText then reads from that reader.
void TExtractorStepConnectToSourceBase::OpenSource(bool AForward)
{
    CloseSourceRows();
    // Column positions found for an earlier statement could point to other columns in this one.
    ForgetSourceColumns();
    try {
        if (!FqrySource || !FqrySource->Connection())
            SchemabankError(QStringLiteral("no source connection"));
        if (!AForward)
            FqrySource->Open();
        else {
            FqrySource->Close();
            DacConnection& dac = FqrySource->Connection()->Dac();
            // Any colon counts as a possible parameter, even inside a literal: a statement
            // containing '12:30' is read through the driver, which gives the same texts.
            const QString sql = FqrySource->SQLText();
            // A statement without parameters only: these rows bind nothing.
            if (ReadsSourceTextDirectly() && !sql.contains(u':') && DacSQLiteCursor::Handle(dac))
                FSourceRows = std::make_unique<TSQLiteSourceRows>(dac, sql);
            else
                FSourceRows = std::make_unique<TDriverSourceRows>(dac, sql, FqrySource->ParamCheck());
        }
    } catch (const std::exception& e) {
        // Leaves no half-opened reader behind, so the step does not appear to have rows after a
        // failed open.
        FSourceRows.reset();
        SchemabankError(QStringLiteral("Cannot open source query!\r\nSQL: ") +
                        (FqrySource ? FqrySource->SQLText().trimmed() : QString()) + QStringLiteral("\r\nError: ") +
                        ErrorMessage(e));
    }
}

void TExtractorStepConnectToSourceBase::CloseSourceRows() noexcept
{
    FSourceRows.reset();
}

// Having no open rows counts as the end, so a loop over them simply does not run.
bool TExtractorStepConnectToSourceBase::SourceRowsEof() const
{
    return !FSourceRows || FSourceRows->Eof();
}

void TExtractorStepConnectToSourceBase::NextSourceRow()
{
    if (FSourceRows)
        FSourceRows->Next();
}

int TExtractorStepConnectToSourceBase::SourceRowsColumnIndex(const QString& AName) const
{
    if (!FSourceRows)
        return -1;
    const QList<DacColumn>& columns = FSourceRows->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Needs open rows that are not at their end, and an index from SourceRowsColumnIndex other than
// -1; neither is checked here.
QString TExtractorStepConnectToSourceBase::SourceRowText(int AIndex) const
{
    return FSourceRows->Text(AIndex);
}

// Returns a column of the current row as text, null as empty, from whichever form of the source is
// open. The name is looked up on first use and its position remembered, so later rows skip the
// case-insensitive search. The remembered names are compared by content, not by address.
QString TExtractorStepConnectToSourceBase::SourceColumnText(const char* AName)
{
    int index = -1;
    for (const auto& [name, i] : FColumnPositions)
        if (qstrcmp(name, AName) == 0)
            index = i;
    if (index < 0) {
        const QString column = QLatin1String(AName);
        if (SourceRowsOpen())
            index = SourceRowsColumnIndex(column);
        else
            for (int i = 0; i < SourceQuery().FieldCount(); ++i)
                if (SourceQuery().Fields()[i].FieldName().compare(column, Qt::CaseInsensitive) == 0)
                    index = i;
        // A missing column raises an error that names it; an empty text would look like a null
        // value.
        if (index < 0)
            SchemabankError(QStringLiteral("Field '") + column + QStringLiteral("' not found"));
        FColumnPositions.emplace_back(AName, index);
    }
    if (SourceRowsOpen())
        return SourceRowText(index);
    const db::Field& f = SourceQuery().Fields()[index];
    return f.IsNull() ? QString() : f.AsString();
}

// ---- Template move ----------------------------------------------------------------------------------

void TExtractorStep_SQLMoveBase::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = TalvexRepoSetting->RepoServerADParamArraySizeMin();
    AMax = TalvexRepoSetting->RepoServerADParamArraySizeMax();
}

// Runs the whole step: prepare the source statement, open it, map and write row after row, flush,
// log the counts, clean up and commit. Rows come from one of three places: the forward reader, the
// source query, or rows the step already holds, in which case the source is not opened.
void TExtractorStep_SQLMoveBase::DoExtract()
{
    if (SkipStep())
        return;
    InitSourceSQL();
    // A negative count means that nothing is kept and the source must be read. Zero is a real
    // count: the source stays closed and the loop ends at once. Test and file export runs force -1
    // because they exist to run the statement.
    const qint64 kept = IsTestOrExportSourceFileRun() ? -1 : KeptRowCount();
    const bool forward = kept < 0 && ReadsSourceForward() && !IsTestOrExportSourceFileRun();
    if (forward)
        OpenSourceRows();
    else if (kept < 0)
        OpenSourceQuery();
    if (IsTestOrExportSourceFileRun()) {
        // The statement ran with the test conditions in place; its rows are not read.
        SourceQuery().Close();
        return;
    }
    std::unique_ptr<TEntityObjKW> obj;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> stmts;
    auto cleanup = [&] {
        // The statements go first: they flush what is pending through the object's class.
        stmts.reset();
        obj.reset();
        AfterMoveCleanup();
        CloseSourceRows();
        if (HasSourceQuery())
            SourceQuery().Close();
    };
    // The batches join the step's transaction: one commit (and one sync to disk) for the whole step.
    DacTransaction transaction(RepoConnection().Dac(), WritesInOneTransaction());
    try {
        QString entityName;
        if (const TEntityObjClassKW* cls = RepoEntityObjClass()) {
            // Without an entity class both obj and stmts stay null: MapSourceRow is still called
            // for each row, but nothing is written from here and only the number of rows is
            // logged.
            obj = cls->Create();
            entityName = obj->Entity()->Name();
            int min = 0, max = 0;
            ParamArraySizes(min, max);
            stmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), min, max);
            BindParamArrayErrors(*stmts);
        }
        BeforeMoveLoop(obj.get());
        qint64 count = 0;
        TADxQueryKW& src = SourceQuery();
        // Asked before count is raised, so with 3 kept rows MapSourceRow runs for counts 1, 2 and
        // 3, and the loop ends when 3 >= 3.
        const auto atEnd = [&] { return kept >= 0 ? count >= kept : forward ? SourceRowsEof() : src.Eof(); };
        const auto next = [&] {
            if (forward)
                NextSourceRow();
            else if (kept < 0)
                src.Next();
        };
        for (; !atEnd(); next()) {
            ++count;
            if (count % ProgressEvery == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(entityName + QStringLiteral(" RecNo: ") +
                                                              QString::number(count));
            bool skip = false;
            // One object serves all rows, so the mapping must also set or clear attributes that
            // have no value in this row, or the previous row's may remain. A skipped row is not
            // written but still counts as extracted in the log.
            MapSourceRow(obj.get(), skip, stmts.get());
            if (!skip) {
                if (obj)
                    stmts->DBWriteDirect(*obj, DBWriteMode());
                AfterRowWritten(obj.get());
            }
        }
        // Sends the last, partly filled batch. It has to come before AfterMoveLoop and the record
        // count, which would otherwise miss those rows.
        if (obj)
            stmts->ParamArrayApplyPendingExecutes();
        AfterMoveLoop(obj.get());
        if (obj) {
            LogInfo(entityName + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" records extracted"));
            LogRepoRecordCount(*obj);
        } else
            LogInfo(QString::number(count) + QStringLiteral(" records extracted"));
    } catch (...) {
        // Must come before the cleanup: destroying the statements flushes what is pending, which
        // would write more rows for a step that has already failed.
        if (stmts)
            stmts->ParamArrayDiscardPendingExecutes(QStringLiteral("the step failed"));
        cleanup();
        try {
            transaction.Rollback();
        } catch (const std::exception& e) {
            // A failed rollback is only logged, so that the rethrow below still carries the error
            // that stopped the step.
            LogWarning(QStringLiteral("The step's rows could not be rolled back"), ErrorMessage(e));
        }
        throw;
    }
    // A cleanup that fails takes the step's rows back with the transaction.
    cleanup();
    transaction.Commit();
}

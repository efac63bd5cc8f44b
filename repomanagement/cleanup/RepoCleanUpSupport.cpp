// The forward-only reader and the positional row of the repository clean-up.
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "kwADx.h"
#include "kwDBObjAttr.h"
#include "kwDBObjEntity.h"
#include "kwDBObjTypes.h"
#include "kwMetObjEntity.h"

QString RepoCleanUpErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

static QString SQLFailedText(const QString& ASQL, const QString& AMsg)
{
    return QStringLiteral("SQL Execute failed!\r\nSQL Stmt: ") + ASQL + QStringLiteral("\r\nError Mgs: ") + AMsg;
}

int RepoCleanUpExecSQL(TADxConnectionKW& AConnection, const QString& ASQL)
{
    try {
        DacStatement st(&AConnection.Dac());
        st.SetParamCheck(false);
        st.SetSQL(ASQL);
        return st.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(SQLFailedText(ASQL, RepoCleanUpErrorText(e)));
    }
}

TRepoCleanUpTempTable::TRepoCleanUpTempTable(TADxConnectionKW& AConnection, const QString& AName,
                                             const QStringList& AColumns, const QString& AOptions)
    : FConnection(AConnection), FName(AName), FInsert(&AConnection.Dac())
{
    RepoCleanUpExecSQL(FConnection, QStringLiteral("DROP TABLE IF EXISTS ") + Name());
    RepoCleanUpExecSQL(FConnection, QStringLiteral("CREATE TEMP TABLE ") + FName + u'(' + AColumns.join(u',') + u')' + AOptions);
    QStringList params;
    for (int i = 0; i < AColumns.size(); ++i)
        params << QStringLiteral(":P%1").arg(i);
    FInsert.SetSQL(QStringLiteral("INSERT INTO ") + Name() + QStringLiteral(" VALUES (") + params.join(u',') + u')');
}

TRepoCleanUpTempTable::~TRepoCleanUpTempTable()
{
    try {
        FInsert.Unprepare();
        RepoCleanUpExecSQL(FConnection, QStringLiteral("DROP TABLE IF EXISTS ") + Name());
    } catch (...) {
        // A temporary table goes with the connection at the latest.
    }
}

void TRepoCleanUpTempTable::Add(const QVariantList& ARow)
{
    FRows.push_back(ARow);
    if (FRows.size() >= 10000)
        Flush();
}

void TRepoCleanUpTempTable::Flush()
{
    if (FRows.empty())
        return;
    const int n = static_cast<int>(FRows.size());
    try {
        FInsert.Params().SetArraySize(n);
        for (int c = 0; c < FInsert.Params().Count(); ++c) {
            QVariantList& values = FInsert.Params().Item(c).ArrayValues;
            for (int r = 0; r < n; ++r)
                values[r] = FRows[static_cast<size_t>(r)].value(c);
        }
        FInsert.ExecuteArray(n);
    } catch (const std::exception& e) {
        throw Exception(SQLFailedText(FInsert.SQL(), RepoCleanUpErrorText(e)));
    }
    FRows.clear();
}

TRepoCleanUpReader::TRepoCleanUpReader(TADxConnectionKW& AConnection, const QString& ASQL, int ARowsetSize,
                                       bool AStream)
    : FStmt(&AConnection.Dac()), FRowset(ARowsetSize > 0 ? ARowsetSize : 1000), FStream(AStream)
{
    try {
        FStmt.SetParamCheck(false);
        FStmt.SetSQL(ASQL);
        FColumns = FStmt.OpenCursor();
        // Every row is fetched at open, in row sets, and the cursor closes: the sub-steps write while
        // they walk the rows, and a batch that fails and is rolled back would abort a cursor still open
        // on the same connection.
        while (FMore && !FStream) {
            const int before = static_cast<int>(FRows.size());
            FMore = FStmt.FetchRows(FRowset, FRows);
            FFetched = static_cast<int>(FRows.size());
            if (FFetched == before)
                break;
        }
    } catch (const std::exception& e) {
        throw Exception(SQLFailedText(ASQL, RepoCleanUpErrorText(e)));
    }
}

TRepoCleanUpReader::~TRepoCleanUpReader()
{
    Close();
}

void TRepoCleanUpReader::Close()
{
    FRows.clear();
    FPos = -1;
    FMore = false;
    try {
        if (FStmt.CursorOpen())
            FStmt.CloseCursor();
    } catch (...) {
        // Closing a read cursor cannot lose anything.
    }
}

bool TRepoCleanUpReader::Next()
{
    if (FPos >= 0)
        FRows[FPos].clear(); // a row read is not needed again
    if (FPos + 1 < FRows.size()) {
        ++FPos;
        return true;
    }
    if (!FStream)
        return false;
    FRows.clear();
    FPos = -1;
    while (FRows.isEmpty() && FMore) {
        FMore = FStmt.FetchRows(FRowset, FRows);
        FFetched += static_cast<int>(FRows.size());
    }
    if (FRows.isEmpty())
        return false;
    FPos = 0;
    return true;
}

TRepoCleanUpTransaction::TRepoCleanUpTransaction(TADxConnectionKW& AConnection)
    : FConnection(AConnection), FOwn(!AConnection.InTransaction())
{
    if (FOwn)
        FConnection.BeginTrans();
}

TRepoCleanUpTransaction::~TRepoCleanUpTransaction()
{
    if (FOwn && FConnection.InTransaction()) {
        try {
            FConnection.RollbackTrans();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }
}

void TRepoCleanUpTransaction::Commit()
{
    if (FOwn && FConnection.InTransaction())
        FConnection.CommitTrans();
    FOwn = false;
}

QString TRepoCleanUpReader::ColumnName(int AIndex) const
{
    return FColumns.at(AIndex).Name;
}

TRepoCleanUpRow::TRepoCleanUpRow(const TEntityObjClassKW* AClass, const QStringList& AColumns)
    : FObj(AClass->Create()), FColumns(AColumns)
{
    FObj->SetAllAttrInActive();
    for (const QString& c : AColumns) {
        TAttributeLinkObjKW* a = FObj->GetAttributeLinkObjByAttrLinkName(c);
        if (!a)
            throw Exception(QStringLiteral("Internal Error: column ") + c + QStringLiteral(" not found in ") +
                            FObj->Entity()->Name());
        a->SetActive(true);
        FAttrs.push_back(a);
    }
}

TRepoCleanUpRow::~TRepoCleanUpRow() = default;

void TRepoCleanUpRow::Set(int AIndex, const QVariant& AValue)
{
    FAttrs.at(static_cast<size_t>(AIndex))->SetAsVariant(AValue);
}

QVariant TRepoCleanUpRow::Get(int AIndex) const
{
    return FAttrs.at(static_cast<size_t>(AIndex))->AsVariant();
}

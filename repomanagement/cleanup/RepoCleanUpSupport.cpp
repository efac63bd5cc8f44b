// The forward-only reader and the positional row of the repository clean-up.
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjTypes.h"
#include "metaobjects/kwMetObjEntity.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include <QScopeGuard>

#include <string>
#include <string_view>
#include <vector>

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

namespace {
// The connection of the clean-up run's shared transaction, and whether a pass's savepoint is open in it.
const TADxConnectionKW* GSharedRepo = nullptr;
bool GPassSavepoint = false;

} // namespace

TRepoCleanUpTransaction::TRepoCleanUpTransaction(TADxConnectionKW& AConnection)
    : FTransaction(AConnection.Dac(), !AConnection.InTransaction())
{
    if (!FTransaction.Owns() && GSharedRepo == &AConnection && !GPassSavepoint) {
        FSavepoint.emplace(AConnection.Dac(), QStringLiteral("TALVEX_CLEANUP_PASS"));
        GPassSavepoint = true;
    }
}

TRepoCleanUpTransaction::~TRepoCleanUpTransaction()
{
    // The savepoint is taken back, or the transaction, as the members end.
    if (FSavepoint)
        GPassSavepoint = false;
}

void TRepoCleanUpTransaction::Commit()
{
    if (FSavepoint) {
        GPassSavepoint = false;
        const auto done = qScopeGuard([this] { FSavepoint.reset(); });
        FSavepoint->Release();
        return;
    }
    FTransaction.Commit();
}

TRepoCleanUpSharedTransaction::TRepoCleanUpSharedTransaction(TADxConnectionKW& AConnection, bool AWanted)
    : FTransaction(AConnection.Dac(), AWanted && !GSharedRepo && !AConnection.InTransaction() &&
                                          DacSQLiteCursor::Handle(AConnection.Dac()))
{
    if (!FTransaction.Owns())
        return;
    GSharedRepo = &AConnection;
    FMarked = true;
}

TRepoCleanUpSharedTransaction::~TRepoCleanUpSharedTransaction()
{
    // What was not committed is taken back as the transaction ends.
    if (FMarked) {
        GSharedRepo = nullptr;
        GPassSavepoint = false;
    }
}

void TRepoCleanUpSharedTransaction::Commit()
{
    if (!FMarked)
        return;
    FMarked = false;
    GSharedRepo = nullptr;
    GPassSavepoint = false;
    // As a pass's own transaction that could not be committed: nothing of it stays half done.
    FTransaction.Commit();
}

bool TRepoCleanUpSharedTransaction::Open(const TADxConnectionKW& AConnection)
{
    return GSharedRepo == &AConnection && AConnection.InTransaction();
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

// A key or value as SQLite holds it for the binary collation: its storage class (text or blob) and bytes.
struct TRepoCleanUpLookupFunction::TState
{
    struct TValue
    {
        bool Null = true, Blob = false;
        std::string Bytes;
    };
    // An open-addressing table over one buffer of key bytes: a lookup per row of a table of millions touches
    // one slot and the key's bytes, where a node-based map would chase a node and a string for each.
    struct TSlot
    {
        size_t Hash = 0;
        quint32 KeyAt = 0, KeyLength = 0;
        qint32 Value = -1; // none: the slot is free
        bool Blob = false;
    };
    std::string Keys;
    std::vector<TSlot> Slots;
    std::vector<TValue> Values;
    // The last argument and its answer: a statement asks twice for one row (in its WHERE and in its SET).
    std::string LastKey;
    bool LastBlob = false;
    const TValue* Last = nullptr;

    // Texts and blobs apart, as they never compare equal.
    static size_t HashOf(std::string_view AKey, bool ABlob)
    {
        return std::hash<std::string_view>()(AKey) ^ (ABlob ? 0x9e3779b97f4a7c15ull : 0);
    }
    TSlot& SlotOf(std::string_view AKey, bool ABlob, size_t AHash)
    {
        const size_t mask = Slots.size() - 1;
        for (size_t i = AHash & mask;; i = (i + 1) & mask) {
            TSlot& slot = Slots[i];
            if (slot.Value < 0 || (slot.Hash == AHash && slot.Blob == ABlob && slot.KeyLength == AKey.size() &&
                                   std::string_view(Keys).substr(slot.KeyAt, slot.KeyLength) == AKey))
                return slot;
        }
    }
    const TValue* Find(std::string_view AKey, bool ABlob)
    {
        const TSlot& slot = SlotOf(AKey, ABlob, HashOf(AKey, ABlob));
        return slot.Value < 0 ? nullptr : &Values[static_cast<size_t>(slot.Value)];
    }
    // Built once from the rows read, at most half of the slots used.
    void Build(std::vector<std::pair<std::pair<std::string, bool>, TValue>>& ARows)
    {
        size_t size = 16;
        while (size < ARows.size() * 2)
            size *= 2;
        Slots.assign(size, TSlot());
        for (auto& [key, value] : ARows) {
            const size_t hash = HashOf(key.first, key.second);
            TSlot& slot = SlotOf(key.first, key.second, hash);
            if (slot.Value < 0) {
                slot = {hash, static_cast<quint32>(Keys.size()), static_cast<quint32>(key.first.size()),
                        static_cast<qint32>(Values.size()), key.second};
                Keys += key.first;
                Values.push_back(std::move(value));
            } else {
                Values[static_cast<size_t>(slot.Value)] = std::move(value);
            }
        }
    }
};

TRepoCleanUpLookupFunction::TRepoCleanUpLookupFunction(TADxConnectionKW& AConnection, const QString& AName,
                                                       const QString& ASelect)
{
    if (!DacSQLiteCursor::Handle(AConnection.Dac()))
        throw DacError(QStringLiteral("No open SQLite connection for the function ") + AName);
    FState = std::make_unique<TState>();
    std::vector<std::pair<std::pair<std::string, bool>, TState::TValue>> rows;
    try {
        DacSQLiteCursor r(AConnection.Dac(), ASelect);
        while (r.Next()) {
            if (r.IsNull(0))
                continue;
            const QByteArrayView k = r.Blob(0);
            TState::TValue v;
            v.Null = r.IsNull(1);
            v.Blob = r.IsBlob(1);
            const QByteArrayView b = r.Blob(1);
            v.Bytes.assign(b.data() ? b.data() : "", static_cast<size_t>(b.size()));
            rows.push_back({{std::string(k.data() ? k.data() : "", static_cast<size_t>(k.size())), r.IsBlob(0)},
                            std::move(v)});
        }
    } catch (const std::exception& e) {
        throw Exception(SQLFailedText(ASelect, RepoCleanUpErrorText(e)));
    }
    FState->Build(rows);
    TState* s = FState.get();
    FFunction = std::make_unique<DacSQLiteFunction>(
        AConnection.Dac(), AName, 1, [s](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            const DacSQLiteType type = AArgs.Type(0);
            if (type == DacSQLiteType::Null) {
                AResult.SetNull();
                return;
            }
            // A number in a text column is stored as its text; the lookup compares that text.
            const bool blob = type == DacSQLiteType::Blob;
            const QByteArrayView bytes = blob ? AArgs.Blob(0) : AArgs.Utf8(0);
            const std::string_view key(bytes.data() ? bytes.data() : "", static_cast<size_t>(bytes.size()));
            if (!s->Last || s->LastBlob != blob || s->LastKey != key) {
                static const TState::TValue none;
                const auto* found = s->Find(key, blob);
                s->Last = found ? found : &none;
                s->LastKey.assign(key);
                s->LastBlob = blob;
            }
            const auto& v = *s->Last;
            const QByteArrayView value(v.Bytes.data(), static_cast<qsizetype>(v.Bytes.size()));
            if (v.Null)
                AResult.SetNull();
            else if (v.Blob)
                AResult.SetBlob(value);
            else
                AResult.SetUtf8InPlace(value);
        });
}

// An owner ended while another statement of the connection runs leaves the function registered; it then
// answers with an error instead of reaching a table that is no longer meant to be used.
TRepoCleanUpLookupFunction::~TRepoCleanUpLookupFunction() = default;

bool ColumnsCompareAsBytes(TADxConnectionKW& AConnection, const QString& ATable,
                           std::initializer_list<const char*> AColumns, bool ATextAffinity)
{
    sqlite3* db = DacSQLiteCursor::Handle(AConnection.Dac());
    if (!db)
        return false;
    for (const char* c : AColumns) {
        QString type, collation;
        if (!DacSQLiteColumnDeclaration(db, ATable, QLatin1String(c), type, collation) ||
            collation.toUpper() != QLatin1String("BINARY"))
            return false;
        const QString t = type.toUpper();
        if (ATextAffinity && (t.contains(QLatin1String("INT")) ||
                              !(t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
                                t.contains(QLatin1String("TEXT")))))
            return false;
    }
    return true;
}

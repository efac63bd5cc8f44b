// Rows written straight into a SQLite repository, and the indexes set aside meanwhile.
#include "ExtractDirectInsert.h"

#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "metaobjects/kwMetObj.h"

#include <algorithm>

// ---- Direct inserts ---------------------------------------------------------------------------------

TDirectInsert::TDirectInsert(TADxConnectionKW& ARepo, TEntityObjKW& AObj, const QStringList& AColumns)
    : FRepo(ARepo), FTable(AObj.Entity()->Name()), FColumns(AColumns)
{
    // FLengths runs parallel to FColumns. A length of 0, also used for an attribute without a
    // domain, means that Text checks no limit.
    for (const QString& c : AColumns) {
        const TAttributeLinkObjKW* a = AObj.GetAttributeLinkObjByAttrLinkName(c);
        FLengths.push_back(a->Domain() ? a->Domain()->Len() : 0);
    }
    FRow.resize(static_cast<size_t>(AColumns.size()));
    // Room for a full batch, so adding rows does not reallocate the waiting values.
    FWaiting.reserve(FRow.size() * BatchRows);
}

// Defined here because the header only declares DacSQLiteCursor, and destroying FBatch needs the
// whole type.
TDirectInsert::~TDirectInsert() = default;

std::unique_ptr<TDirectInsert> TDirectInsert::ForObject(TADxConnectionKW& ARepo, TEntityObjKW& AObj)
{
    QStringList columns;
    std::vector<std::pair<int, bool>> attrs;
    // Counts the inactive attributes as well, since Object fetches each attribute by its position
    // among all of them. With attributes 0 and 2 active and 1 inactive, FAttrs holds 0 and 2 while
    // the insert has two columns.
    int index = 0;
    for (const TAttributeLinkObjKW* a : AObj) {
        if (a->Active()) {
            bool number = false;
            switch (a->DomType()) {
            case TDomainKW_Type::DomainKW_Type_String:
            case TDomainKW_Type::DomainKW_Type_Memo: break;
            case TDomainKW_Type::DomainKW_Type_Integer: number = true; break;
            default:
                throw TDirectRefused((AObj.Entity()->Name() + QStringLiteral(": a column of a kind not written directly"))
                                         .toStdString());
            }
            columns << a->AttributeLink()->Name();
            attrs.emplace_back(index, number);
        }
        ++index;
    }
    auto insert = std::make_unique<TDirectInsert>(ARepo, AObj, columns);
    // The bulk statements take a text as it is: no length is checked here either.
    std::fill(insert->FLengths.begin(), insert->FLengths.end(), 0);
    insert->FAttrs = std::move(attrs);
    return insert;
}

std::unique_ptr<TDirectInsert> TDirectInsert::ForColumns(TADxConnectionKW& ARepo, TEntityObjKW& AObj,
                                                         const QStringList& AColumns)
{
    auto insert = std::make_unique<TDirectInsert>(ARepo, AObj, AColumns);
    std::fill(insert->FLengths.begin(), insert->FLengths.end(), 0);
    return insert;
}

void TDirectInsert::Object(TEntityObjKW& AObj)
{
    // Sets the kind and value of each column of the row, so no NullRow is needed before it.
    for (size_t i = 0; i < FAttrs.size(); ++i) {
        TAttributeLinkObjKW* a = AObj.GetAttributeLinkObj(FAttrs[i].first);
        TValue& v = FRow[i];
        v.IsNumber = false;
        v.Exact = true;
        // A null QString together with Exact is what Insert binds as null; an empty but non-null
        // one is bound as an empty text.
        if (a->IsNull())
            v.Text = QString();
        else if (FAttrs[i].second) {
            v.IsNumber = true;
            v.Number = a->AsInt64();
        } else {
            v.Text = a->AsString();
            // An empty text that is not null stays a text.
            if (v.Text.isNull())
                v.Text = QStringLiteral("");
        }
    }
    Write();
}

std::unique_ptr<DacSQLiteCursor> TDirectInsert::Prepare(int ARows) const
{
    QString marks = QStringLiteral("(?");
    for (int i = 1; i < FColumns.size(); ++i)
        marks += QStringLiteral(",?");
    marks += u')';
    // FRollBackAll wins when both options are set. The choice goes into the statement's text, so
    // an option must be set before the first full batch: FBatch is prepared once and kept.
    QString sql = (FRollBackAll     ? QStringLiteral("INSERT OR ROLLBACK INTO ")
                   : FStopAtRefusal ? QStringLiteral("INSERT OR FAIL INTO ")
                                    : QStringLiteral("INSERT INTO ")) +
                  FTable + QStringLiteral(" (") + FColumns.join(u',') + QStringLiteral(") VALUES ") + marks;
    // Repeats the group of marks for each further row. Columns A and B with two rows give VALUES
    // (?,?),(?,?).
    for (int r = 1; r < ARows; ++r)
        sql += u',' + marks;
    return std::make_unique<DacSQLiteCursor>(FRepo.Dac(), sql);
}

void TDirectInsert::Text(int AColumn, const QString& AValue)
{
    TValue& v = FRow[static_cast<size_t>(AColumn)];
    v.IsNumber = false;
    v.Exact = false;
    v.Text = AValue;
    // The repository object refuses such a text; the ordinary way reports it.
    const int length = FLengths[static_cast<size_t>(AColumn)];
    // Counts UTF-16 units, not bytes: with a length of 30, a text of 30 units passes and one of 31
    // is refused.
    if (length > 0 && AValue.size() > length)
        throw TDirectRefused((FTable + QStringLiteral(": a text longer than its column holds")).toStdString());
}

void TDirectInsert::NullRow()
{
    for (TValue& v : FRow) {
        v.Text = QString();
        v.IsNumber = false;
        v.Exact = false;
    }
}

void TDirectInsert::Int(int AColumn, qint64 AValue)
{
    TValue& v = FRow[static_cast<size_t>(AColumn)];
    v.IsNumber = true;
    v.Number = AValue;
}

void TDirectInsert::Write()
{
    // The row is copied and FRow keeps its values, so a column not given again would repeat the
    // previous row's value. NullRow clears that.
    FWaiting.insert(FWaiting.end(), FRow.begin(), FRow.end());
    if (++FWaitingRows < BatchRows)
        return;
    if (!FBatch)
        FBatch = Prepare(BatchRows);
    Insert(*FBatch, BatchRows);
}

void TDirectInsert::Flush()
{
    // Prepares a statement for exactly the rows left and uses it once. After 150 rows, two full
    // batches of 64 have gone in and this one takes the remaining 22; with nothing waiting it does
    // nothing.
    if (FWaitingRows > 0)
        Insert(*Prepare(FWaitingRows), FWaitingRows);
}

void TDirectInsert::Insert(DacSQLiteCursor& AInsert, int ARows)
{
    const size_t values = static_cast<size_t>(ARows) * FRow.size();
    // An empty text counts as null when it came through Text or NullRow. When it came through
    // Object it is null only if the QString itself is null.
    const auto isNull = [](const TValue& v) { return v.Text.isEmpty() && !(v.Exact && !v.Text.isNull()); };
    if (FInPlace) {
        // Room for every text of the batch first: the buffer must not move while the statement holds its texts.
        qsizetype need = 0;
        // The space required is the encoder's upper bound for a text, so the sum covers the whole
        // batch. The texts counted here must be the same ones the loop below encodes.
        for (size_t i = 0; i < values; ++i)
            if (!FWaiting[i].IsNumber && !isNull(FWaiting[i]))
                need += FEncoder.requiredSpace(FWaiting[i].Text.size());
        if (FUtf8.size() < need)
            FUtf8.resize(need);
    }
    char* at = FUtf8.data();
    // SQLite numbers parameters from 1, and they run on through all rows: with 3 columns, the
    // first value of the second row is parameter 4.
    int param = 1;
    for (size_t i = 0; i < values; ++i, ++param) {
        const TValue& v = FWaiting[i];
        if (v.IsNumber)
            AInsert.BindInt64(param, v.Number);
        else if (isNull(v))
            AInsert.BindNull(param);
        else if (FInPlace) {
            char* end = FEncoder.appendToBuffer(at, v.Text);
            AInsert.BindUtf8InPlace(param, QByteArrayView(at, end - at));
            at = end;
        } else {
            // Made UTF-8 in one buffer kept from row to row (SQLite takes its own copy).
            const qsizetype need = FEncoder.requiredSpace(v.Text.size());
            if (FUtf8.size() < need)
                FUtf8.resize(need);
            char* end = FEncoder.appendToBuffer(FUtf8.data(), v.Text);
            AInsert.BindUtf8(param, QByteArrayView(FUtf8.constData(), end - FUtf8.constData()));
        }
    }
    // Emptied before the statement runs, so rows of a refused batch are not sent again by a later
    // Flush.
    FWaiting.clear();
    FWaitingRows = 0;
    try {
        AInsert.Next();
    } catch (const std::exception& e) {
        // Reset on the failing path as on the good one, because SQLite accepts no new bindings on
        // a statement that has been stepped and not reset.
        AInsert.Reset();
        // An error that ended the transaction refuses no row, and nothing may be written after it; only a row the
        // table refuses ends it where the insert asks for that.
        if (FRepo.Dac().TransactionLost() && !(FRollBackAll && AInsert.Refused()))
            throw;
        throw TDirectRefused((FTable + QStringLiteral(": ")).toStdString() + e.what());
    }
    AInsert.Reset();
}

TIndexesAside::TIndexesAside(TADxConnectionKW& ARepo, const QStringList& ATables) : FRepo(ARepo)
{
    QStringList names;
    for (const QString& table : ATables) {
        // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE constraints have no SQL text
        // and cannot be dropped, so they are left in place.
        DacSQLiteCursor c(FRepo.Dac(), QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND "
                                                      "tbl_name=? AND sql IS NOT NULL ORDER BY name"));
        c.BindText(1, table);
        while (c.Next()) {
            names << c.Str(0);
            FCreates << c.Str(1);
        }
    }
    bool statistics = false;
    {
        // The table sqlite_stat1 exists only once ANALYZE has run; selecting from it without this
        // check would fail.
        DacSQLiteCursor c(FRepo.Dac(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='sqlite_stat1'"));
        statistics = c.Next();
    }
    if (statistics)
        for (const QString& name : names) {
            // Must be read before the drops below, which delete these rows along with the index.
            DacSQLiteCursor c(FRepo.Dac(), QStringLiteral("SELECT tbl, idx, stat FROM sqlite_stat1 WHERE idx=?"));
            c.BindText(1, name);
            while (c.Next())
                FStatistics.push_back({c.Str(0), c.Str(1), c.Str(2)});
        }
    for (const QString& name : names) {
        // Doubles a quote inside the name so that it stays one quoted identifier: a"b becomes
        // "a""b".
        const QString quoted = QString(name).replace(u'"', QStringLiteral("\"\""));
        // The names were collected beforehand, so no cursor is still reading the schema table
        // while the schema changes.
        DacSQLiteCursor drop(FRepo.Dac(), QStringLiteral("DROP INDEX \"") + quoted + u'"');
        drop.Next();
    }
}

void TIndexesAside::Restore()
{
    try {
        while (!FCreates.isEmpty()) {
            DacSQLiteCursor create(FRepo.Dac(), FCreates.first());
            create.Next();
            // Removed only after its index is built, so FCreates holds what is still to do and a
            // second call builds nothing twice.
            FCreates.removeFirst();
        }
    } catch (const std::exception& e) {
        // With the transaction gone there is nothing left to take back and repeat, so the original
        // error goes on instead of a refusal.
        if (FRepo.Dac().TransactionLost())
            throw;
        throw TDirectRefused(std::string("an index cannot be built again: ") + e.what());
    }
    if (FStatistics.empty())
        return;
    for (const auto& [table, index, stat] : FStatistics) {
        DacSQLiteCursor c(FRepo.Dac(), QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)"));
        c.BindText(1, table);
        c.BindText(2, index);
        c.BindText(3, stat);
        c.Next();
    }
    FStatistics.clear();
    // Any ANALYZE loads the statistics tables again; this one gathers nothing (no statistics of schema tables).
    DacSQLiteCursor reload(FRepo.Dac(), QStringLiteral("ANALYZE sqlite_master"));
    reload.Next();
}

// The repository clean-up's unique logical names of the descriptions.
#include "RepoCleanUp.h"
#include "RepoCleanUpShared.h"
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "settings/TalvexLogicalNames.h"
#include "settings/TalvexRepoSettings.h"
#include "statements/kwDBCachedStmt.h"
#include "utils/kwStrUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

namespace {

// Texts looked up by their stored bytes without a copy of the bytes per lookup.
struct TBytesHash
{
    using is_transparent = void;
    size_t operator()(std::string_view A) const { return std::hash<std::string_view>()(A); }
};

// The columns of a cursor's row as the unique-name pass tests them: null, a blob, and the bytes (a text's UTF-8,
// a blob's bytes). Each column is asked of SQLite once a row (its type, then its bytes) when Load is called
// after the step, instead of once for every test: the pass reads millions of rows and tests the texts several
// times each.
class TRowCells
{
public:
    TRowCells(const DacSQLiteCursor& ACursor, int AFrom, int ATo)
        : FCursor(ACursor), FFrom(AFrom), FCells(static_cast<size_t>(ATo - AFrom))
    {
    }
    void Load()
    {
        for (size_t i = 0; i < FCells.size(); ++i) {
            const int c = FFrom + static_cast<int>(i);
            TCell& cell = FCells[i];
            const int type = FCursor.StorageClass(c);
            cell.Null = type == static_cast<int>(DacSQLiteType::Null);
            cell.Blob = type == static_cast<int>(DacSQLiteType::Blob);
            cell.Bytes = cell.Null ? std::string_view() : BytesOf(FCursor.Utf8(c));
        }
    }
    bool IsNull(int AColumn) const { return Cell(AColumn).Null; }
    bool IsBlob(int AColumn) const { return Cell(AColumn).Blob; }
    // The bytes as the cursor's Utf8 gives them (empty for null).
    std::string_view Utf8(int AColumn) const { return Cell(AColumn).Bytes; }

private:
    struct TCell
    {
        bool Null = true;
        bool Blob = false;
        std::string_view Bytes;
    };
    const TCell& Cell(int AColumn) const { return FCells[static_cast<size_t>(AColumn - FFrom)]; }

    const DacSQLiteCursor& FCursor;
    int FFrom;
    std::vector<TCell> FCells;
};

// The names of the unique-name pass's distinct descriptions, by number: each name's UTF-8 as stored (null for an
// empty name) and, for a name not of ASCII, its text (a name of ASCII is its bytes as Latin-1). The bytes lie in
// blocks that are never moved and the texts are kept for the names that have one only: most descriptions differ,
// and a buffer of their own and an empty text for each cost more fresh memory than the read of the table.
class TNameStore
{
public:
    void Reserve(size_t ANames) { FBytes.reserve(ANames); }
    void Add(QString&& AText, QByteArray&& AUtf8)
    {
        if (!AText.isNull())
            FOwnTexts.emplace_back(static_cast<qint32>(FBytes.size()), std::move(AText));
        FBytes.emplace_back(AUtf8.isNull() ? nullptr : Keep(AUtf8), static_cast<qint32>(AUtf8.size()));
    }
    // The name's UTF-8 as stored; a null view for an empty name.
    QByteArrayView Utf8(qint32 ANumber) const
    {
        const size_t n = static_cast<size_t>(ANumber);
        return FBytes[n].first ? QByteArrayView(FBytes[n].first, FBytes[n].second) : QByteArrayView();
    }
    QString Text(qint32 ANumber) const
    {
        const QByteArrayView bytes = Utf8(ANumber);
        const auto own = std::lower_bound(FOwnTexts.begin(), FOwnTexts.end(), ANumber,
                                          [](const std::pair<qint32, QString>& A, qint32 B) { return A.first < B; });
        if (own != FOwnTexts.end() && own->first == ANumber)
            return own->second;
        return bytes.isNull() ? QString() : QString::fromLatin1(bytes);
    }

private:
    const char* Keep(const QByteArray& AUtf8)
    {
        constexpr size_t blockSize = size_t(1) << 20;
        const size_t size = static_cast<size_t>(AUtf8.size());
        if (size > blockSize / 16) {
            FBlocks.emplace_back(new char[size + 1]);
            std::memcpy(FBlocks.back().get(), AUtf8.constData(), size);
            return FBlocks.back().get();
        }
        if (!FCurrent || FFree < size + 1) {
            FBlocks.emplace_back(new char[blockSize]);
            FCurrent = FBlocks.back().get();
            FFree = blockSize;
        }
        char* at = FCurrent + (blockSize - FFree);
        std::memcpy(at, AUtf8.constData(), size);
        FFree -= size;
        return at;
    }

    std::vector<std::pair<const char*, qint32>> FBytes; // null: an empty name
    std::vector<std::pair<qint32, QString>> FOwnTexts;  // by number, ascending
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FCurrent = nullptr;
    size_t FFree = 0;
};

// A view of the bytes of AValue that is null where AValue is.
QByteArrayView ViewOf(const QByteArray& AValue)
{
    return AValue.isNull() ? QByteArrayView() : QByteArrayView(AValue.constData(), AValue.size());
}

} // namespace

// ---- Unique logical names -------------------------------------------------------------------------------

struct TRepoCleanUpNameItem
{
    QStringList Key; // the whole key in key order
    QString Name;    // LOGICAL_UNIQUENAME
    QString Read;    // LOGICAL_UNIQUENAME as read, before the step renamed it
    bool ReadNull = true;
    qint64 RowId = 0;
};

// What the renaming of one description class works with: where the name value N and the language sit in
// the whole key, the positions of K (the key without N) and whether the key has more than two columns.
struct TRepoCleanUpNameRules
{
    int NamePos = 0;
    int LangKey = 0;
    bool MultiKey = false;
    std::vector<int> KPositions;

    // The order in which a pass takes its candidates: by K, then the name; N last keeps equal groups in
    // a fixed order.
    bool Before(const TRepoCleanUpNameItem& A, const TRepoCleanUpNameItem& B) const
    {
        for (int i : KPositions)
            if (int c = A.Key.at(i).compare(B.Key.at(i)); c != 0)
                return c < 0;
        if (int c = A.Name.compare(B.Name); c != 0)
            return c < 0;
        return A.Key.at(NamePos) < B.Key.at(NamePos);
    }
    bool SameGroup(const TRepoCleanUpNameItem& A, const TRepoCleanUpNameItem& B) const
    {
        for (int i : KPositions)
            if (A.Key.at(i) != B.Key.at(i))
                return false;
        return A.Name == B.Name;
    }
};

namespace {

// The new names of one pass's candidates, which come sorted (TRepoCleanUpNameRules::Before). The first pass appends
// "|" and the name value N (a multi-key class only the part of N that differs within its group of equal
// first key column, language and name); a later pass gives a name that equals the one before it without
// regard to case the pass number at its end. APrevious is the last name of the pass so far, so that a
// pass may be worked out in several parts. AProgress is told every 10,000th item of the grouping.
void RenameCandidates(std::vector<TRepoCleanUpNameItem>& AList, int APass, const TRepoCleanUpNameRules& ARules,
                      QString& APrevious, const std::function<void(qint64)>& AProgress = {})
{
    if (ARules.MultiKey && APass == 1) {
        size_t g = 0;
        while (g < AList.size()) {
            size_t e = g + 1;
            while (e < AList.size() && AList[e].Key.at(0) == AList[g].Key.at(0) &&
                   AList[e].Key.at(ARules.LangKey) == AList[g].Key.at(ARules.LangKey) && AList[e].Name == AList[g].Name)
                ++e;
            QString prefix = AList[g].Key.at(ARules.NamePos);
            for (size_t i = g + 1; i < e; ++i) {
                const QString& n = AList[i].Key.at(ARules.NamePos);
                int l = 0;
                while (l < prefix.size() && l < n.size() && prefix.at(l) == n.at(l))
                    ++l;
                prefix.truncate(l);
            }
            for (size_t i = g; i < e; ++i) {
                const QString rest = AList[i].Key.at(ARules.NamePos).mid(prefix.size()).left(255);
                if (rest.isEmpty())
                    AList[i].Name = TRepoCleanUp::CutToStoredLength(AList[i].Name, 59);
                else
                    AList[i].Name = TRepoCleanUp::CutToStoredLength(AList[i].Name, 59 - static_cast<int>(rest.size())) +
                                    u'|' + rest;
                if (AProgress && i % 10000 == 0 && i > 0)
                    AProgress(static_cast<qint64>(i));
            }
            g = e;
        }
        if (!AList.empty())
            APrevious = AList.back().Name;
        return;
    }
    for (TRepoCleanUpNameItem& it : AList) {
        if (APass == 1) {
            const QString& n = it.Key.at(ARules.NamePos);
            it.Name = TRepoCleanUp::CutToStoredLength(it.Name, 59 - static_cast<int>(n.size())) + u'|' + n;
        } else if (it.Name.compare(APrevious, Qt::CaseInsensitive) == 0) {
            for (int s = APass; s <= APass + 1; ++s) {
                const QString digits = QString::number(s);
                it.Name = it.Name.left(std::max<qsizetype>(0, it.Name.size() - digits.size())) + digits;
                if (it.Name != APrevious)
                    break;
            }
        }
        APrevious = it.Name;
    }
}

// The reader's row as a name item: the key in its first ANameCol columns, the name after them.
TRepoCleanUpNameItem NameItemOf(const TRepoCleanUpReader& AReader, int ANameCol)
{
    TRepoCleanUpNameItem it;
    for (int i = 0; i < ANameCol; ++i)
        it.Key << AReader.Str(i);
    it.Name = AReader.Str(ANameCol);
    it.Read = it.Name;
    return it;
}

} // namespace

void TRepoCleanUp::UniqueLogicalNames(const TRepoCleanUpDescClass& AClass, bool AEmptyTexts)
{
    const QString t = AClass.Table;
    const QStringList key = KeyColumns(AClass.EntObjClass);
    const int langPos = static_cast<int>(key.indexOf(QStringLiteral("DD_LANGUAGE_ID")));
    TRepoCleanUpNameRules rules;
    rules.NamePos = langPos - 1;
    rules.MultiKey = key.size() > 2;
    QStringList k = key; // K: the key without the name column
    k.removeAt(rules.NamePos);
    const int langInK = static_cast<int>(k.indexOf(QStringLiteral("DD_LANGUAGE_ID")));
    rules.LangKey = langInK < rules.NamePos ? langInK : langInK + 1; // position in the whole key
    for (int i = 0; i < key.size(); ++i)
        if (i != rules.NamePos)
            rules.KPositions.push_back(i);
    const QString className = AClass.ClassName;

    {
        auto o = AClass.EntObjClass->Create();
        TEntityObjSQLHelperKW::SQLDropAllIndexesIfNotInMeta(*o, &Repo());
    }
    SubStep(t + QStringLiteral(": Fill Unique Logical Name"), [&] {
        QStringList bCols = key;
        bCols << QStringLiteral("LOGICAL_UNIQUENAME");
        TRepoCleanUpRow b(AClass.EntObjClass, bCols);
        const int nameCol = static_cast<int>(key.size());
        auto stmts = NewRepoSizedArrayStmts();
        // A rejected row is left out with a warning; the names of the others are still written.
        stmts->OnParamArrayExecuteError = [this, className](TDBArrayStmtForEntObjKW& AStmt, int AOffset,
                                                            const QString& AMsg, int, TADErrorAction& AAction) {
            try {
                auto failed = AStmt.CreateEntityObjFromParams(AOffset);
                AddLog(R::ltrWarning,
                       QStringLiteral("Skip ") + className + QStringLiteral(": ") +
                           failed->AttributeValuesAsReadableText(true)
                               .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
                               .replace(u'\n', QStringLiteral(" / ")),
                       QStringLiteral("Error: ") + AMsg);
                AAction = TADErrorAction::eaSkip;
            } catch (const std::exception& e) {
                AddLog(R::ltrError,
                       QStringLiteral("Failed based on an unhandled error condition in OnParamArrayExecuteError: "
                                      "Original Error = ") +
                           TalvexQuoted(AMsg) + QStringLiteral(" / Internal Error: ") +
                           TalvexQuoted(RepoCleanUpErrorText(e)));
                AAction = TADErrorAction::eaFail;
            }
        };

        // Names from the descriptions.
        Info(QStringLiteral("Fill unique logical name from description"));
        Status(QStringLiteral("open select and fetch rows"));
        if (SetBased()) {
            Info(QStringLiteral("source opened and rows fetched"));
            // The fill from the data elements showed the names it wrote final (see there): the read of every
            // row would find no twin and change nothing, as long as no row came since.
            const std::optional<TFinalNames> proof = t == QLatin1String("DD_FIELD_DESC")
                                                         ? std::exchange(FFieldDescNamesFinal, std::nullopt)
                                                         : std::nullopt;
            if (proof &&
                ScalarCount(QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM DD_FIELD_DESC")) == proof->LastRowId) {
                LogUniqueNames(proof->Rows, {}, 0, rules.MultiKey);
                return;
            }
            // Nothing is written where the read meets an empty text: the texts are updated first, as they would
            // have been before the pass, and read again.
            if (!UniqueNamesSetBased(t, key, rules, AEmptyTexts)) {
                ExecSQL(EmptyDescTextsSQL(AClass));
                UniqueNamesSetBased(t, key, rules, false);
            }
            return;
        }
        {
            TRepoCleanUpTransaction tx(Repo());
            qint64 rows = 0;
            {
                TRepoCleanUpReader r(
                    Repo(), QStringLiteral("SELECT ") + key.join(u',') + QStringLiteral(",SHORT_DESC FROM ") + t, 1000,
                    true);
                Info(QStringLiteral("source opened and rows fetched"));
                while (r.Next()) {
                    ++rows;
                    for (int i = 0; i < nameCol; ++i)
                        b.Set(i, r.Value(i));
                    b.Set(nameCol, TalvexRepoSetting->GetValidLogicalName(r.Str(nameCol)));
                    stmts->DBWriteDirect(b.Obj(), TEntityObjDBWriteMode::objdbUpdate);
                    if (rows % 10000 == 0)
                        Status(QStringLiteral("write record No: ") + N(rows) + u'/' + N(r.Fetched()));
                }
            }
            stmts->ParamArrayApplyPendingExecutes();
            tx.Commit();
            Info(QStringLiteral("total No of records written: ") + N(rows));
            Status({});
        }

        // Duplicates.
        Info(QStringLiteral("Replace Duplicated Names"));
        const QString auxIndex = QStringLiteral("XXL") + PKIndexName(AClass.EntObjClass).mid(2);
        const auto dropAux = [&] { ExecSQL(QStringLiteral("DROP INDEX ") + auxIndex); };
        QStringList groupCols = k;
        groupCols << QStringLiteral("LOGICAL_UNIQUENAME");
        QStringList cond;
        for (const QString& c : groupCols)
            cond << QStringLiteral("G.") + c + QStringLiteral("=D.") + c;
        // The rows whose name occurs more than once within K.
        const QString candidates = QStringLiteral("SELECT ") + bCols.join(u',') + QStringLiteral(" FROM ") + t +
                                   QStringLiteral(" D ") + QStringLiteral("WHERE EXISTS ") +
                                   QStringLiteral("( SELECT LOGICAL_UNIQUENAME FROM ") + t + QStringLiteral(" G") +
                                   QStringLiteral("  WHERE ") + cond.join(QStringLiteral(" AND ")) +
                                   QStringLiteral("  GROUP BY ") + groupCols.join(u',') +
                                   QStringLiteral(" HAVING COUNT(LOGICAL_UNIQUENAME)>1)");
        for (int p = 1; p <= UniqueNamePassLimit; ++p) {
            stmts->ClearCachedStmts();
            ExecSQL(QStringLiteral("CREATE INDEX ") + auxIndex + QStringLiteral(" ON ") + t + u'(' +
                    groupCols.join(u',') + u')');
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" entered"));
            Status(QStringLiteral("open select and fetch rows"));
            std::vector<TRepoCleanUpNameItem> list;
            {
                TRepoCleanUpReader r(Repo(), candidates, 1000);
                Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" reading potential renaming candidates"));
                while (r.Next()) {
                    list.push_back(NameItemOf(r, nameCol));
                    if (list.size() % 1000 == 0)
                        Status(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" read record No: ") +
                               N(qint64(list.size())));
                }
            }
            dropAux();
            if (list.empty()) {
                Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" renaming done"));
                break;
            }
            const qint64 count = static_cast<qint64>(list.size());
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" No of potential renaming candidates found: ") +
                 N(count));
            std::sort(list.begin(), list.end(),
                      [&](const TRepoCleanUpNameItem& A, const TRepoCleanUpNameItem& B) { return rules.Before(A, B); });
            if (rules.MultiKey && p == 1)
                Info(QStringLiteral("Prepare grouping for ") + N(count) + QStringLiteral(" records"));
            QString previous;
            RenameCandidates(list, p, rules, previous, [&](qint64 AItem) {
                Status(QStringLiteral("Prepare grouping: ") + N(p) + QStringLiteral(" write record No: ") + N(AItem) +
                       u'/' + N(count - 1));
            });
            qint64 items = 0;
            for (const TRepoCleanUpNameItem& it : list) {
                ++items;
                for (int i = 0; i < nameCol; ++i)
                    b.Set(i, it.Key.at(i));
                b.Set(nameCol, it.Name);
                stmts->DBWriteDirect(b.Obj(), TEntityObjDBWriteMode::objdbUpdate);
                if (items % 10000 == 0)
                    Status(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" write record No: ") + N(items) + u'/' +
                           N(count - 1));
            }
            stmts->ParamArrayApplyPendingExecutes();
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" total No of records written: ") + N(items));
            Status({});
        }
    });
}

// The unique names of a SQLite repository's description table worked out in memory, straight through the
// sqlite3 handle, in three reads of the table. First the descriptions in rowid order (the table's own order,
// no lookup per row): each row's name comes from its description, each distinct description's name worked
// out once and each row keeping only the number of its name. Then the key in the order of the first column
// of K (from the key index alone: in its order where the key starts with that column, else one read per value
// of it; where K's first column leads the key and few runs may hold twins, as the first read finds out, only those
// runs): every group of K lies within a run of rows equal in that column, so each run goes through all
// duplicate passes on its own, as the passes over the whole table would treat its rows (the last name of each
// pass is carried to the next run; a run without two equal names has no candidates and carries nothing); a
// row keeps the name the passes gave it where it differs from its description's. Last only the rows whose
// stored name differs from the final one are written: each by its rowid where they are few (the steps that
// insert descriptions may have written their names already), else by one UPDATE through the table in rowid
// order (a SQL function gives each row's final name). The log counts the rows and the candidates of each pass
// as the row way.
bool TRepoCleanUp::UniqueNamesSetBased(const QString& ATable, const QStringList& AKey,
                                       const TRepoCleanUpNameRules& ARules, bool AEmptyTexts)
{
    const int nameCol = static_cast<int>(AKey.size());
    const int runCol = ARules.KPositions.front();
    TRepoCleanUpTransaction tx(Repo());
    // Set where AEmptyTexts asks and a text is one the update of empty texts would replace (null, or a text
    // that compares equal to '' or ' ': a blob never does).
    bool emptyText = false;

    // The rows in rowid order and the number of each one's name; -1 for a row without description.
    std::vector<qint64> rowids;
    std::vector<qint32> nameOf;
    TNameStore names;           // number -> the name and its UTF-8 as stored
    std::vector<qint32> nameCanon;    // number -> the number of its text among the names
    // What each row holds as its name now, against its description's name: -1 the same, -2 null where that
    // is not, -3 a value no name equals (a blob), else its number in storedTexts. Only the rows whose final
    // name differs are written; where the steps that inserted the rows wrote their names already, those are
    // only the renamed duplicates.
    std::vector<qint32> storedOf;
    std::vector<std::string> storedTexts;
    // Whether any row holds a name already: after an extraction none does, and then every row whose new
    // name is not null is a row the UPDATE changes, which it need not ask again row by row.
    bool anyNamed = false;
    // Where the first column of K leads the key, the first read also screens the runs (the rows of one value
    // of that column) for twins: a row with a name stands for its K (the numbers of K's values, numbered by
    // their bytes) and the number of its name's text (names equal as texts share it; K values of ASCII are
    // equal as texts where their bytes are), and a run has twins only where one of these comes twice. A run
    // with a K value beyond ASCII counts as one that may have twins. The read in key order then takes only those
    // runs, each by its value in the order the full read would meet them; the others, nearly all, would find
    // no twin and leave every name as it is.
    const bool screen = runCol == 0;
    struct TRunValue
    {
        std::string Value; // a mark of its type (null, text, blob, as SQLite orders them) and its bytes
        qint64 Rows = 0;
        bool MayHaveTwins = false;
    };
    std::vector<TRunValue> runValues;
    // Each K's run, by the number of the K.
    std::vector<qint32> runOfK;
    // Per named row with a K of ASCII: the number of its K (high half) and of its name's text (low half).
    std::vector<quint64> named;
    QStringList kColumns;
    for (int k : ARules.KPositions)
        kColumns << AKey.at(k);
    {
        // Per K column: its values numbered by their bytes (a null as an empty text), whether each is of ASCII,
        // and the value of the row before, which most rows repeat.
        struct TKColumn
        {
            TTextNumbers Numbers;
            std::vector<char> Ascii;
            std::string Last;
            qint32 LastNumber = -1;
        };
        std::vector<TKColumn> kValues(screen ? static_cast<size_t>(kColumns.size()) : 0);
        // The numbers of K: per column after the first and per K of the columns before it (the run's value for
        // the second), the values that follow it and the number of the K they make.
        std::vector<std::vector<std::vector<std::pair<qint32, qint32>>>> kNext(
            screen ? static_cast<size_t>(kColumns.size()) : 0);
        struct TRowK
        {
            qint32 K;
            bool Ascii;
        };
        std::vector<TRowK> batchK;
        // Names equal as texts have equal bytes: the names' numbers among themselves by their bytes.
        TTextNumbers canonOf;
        TLogicalNameMaker maker;
        TTextNumbers numberOf; // description -> number
        // The rows come in batches: each one's slot is asked for while the batch is read, and looked up
        // after it, when it is likely in the cache.
        constexpr size_t batchRows = 256;
        std::string batchBytes;
        std::vector<std::pair<size_t, qint32>> batch; // offset in batchBytes and length (-1: null)
        std::vector<std::pair<size_t, qint32>> stored; // the same for the stored name (-2: a blob)
        std::vector<size_t> hashes;
        const auto lookUp = [&] {
            for (size_t i = 0; i < batch.size(); ++i) {
                const auto& [at, length] = batch[i];
                qint32 n = -1;
                if (length >= 0) {
                    const std::string_view bytes(batchBytes.data() + at, static_cast<size_t>(length));
                    bool isNew = false;
                    n = numberOf.Number(bytes, hashes[i], isNew);
                    if (isNew) {
                        QString name;
                        QByteArray utf8;
                        maker.MakeBytes(bytes, name, utf8);
                        // Null for a name of ASCII: its text is made from its bytes where a run needs it.
                        // Names equal as texts share one number (-1: empty), which decides whether a run has
                        // twins (names that differ only in unpaired surrogates would share one: the run is then
                        // searched for twins as texts, which finds none).
                        bool unused = false;
                        const std::string_view u(utf8.constData(), static_cast<size_t>(utf8.size()));
                        nameCanon.push_back(utf8.isEmpty() ? -1 : canonOf.Number(u, TTextNumbers::Hash(u), unused));
                        names.Add(std::move(name), std::move(utf8));
                    }
                }
                nameOf.push_back(n);
                if (screen) {
                    const TRowK& k = batchK[i];
                    const qint32 canon = n < 0 ? -1 : nameCanon[static_cast<size_t>(n)];
                    if (canon >= 0) {
                        if (!k.Ascii)
                            runValues[static_cast<size_t>(runOfK[static_cast<size_t>(k.K)])].MayHaveTwins = true;
                        else
                            named.push_back(static_cast<quint64>(static_cast<quint32>(k.K)) << 32 |
                                            static_cast<quint32>(canon));
                    }
                }
                const QByteArrayView base = n < 0 ? QByteArrayView() : names.Utf8(n);
                const auto& [sAt, sLength] = stored[i];
                if (sLength == -1) {
                    storedOf.push_back(base.isNull() ? -1 : -2);
                } else if (sLength == -2) {
                    storedOf.push_back(-3);
                } else {
                    const std::string_view now(batchBytes.data() + sAt, static_cast<size_t>(sLength));
                    if (!base.isNull() && now == BytesOf(base)) {
                        storedOf.push_back(-1);
                    } else {
                        storedOf.push_back(static_cast<qint32>(storedTexts.size()));
                        storedTexts.emplace_back(now);
                    }
                }
            }
            batch.clear();
            stored.clear();
            batchBytes.clear();
            hashes.clear();
            batchK.clear();
        };
        DacSQLiteCursor cursor(Repo().Dac(), QStringLiteral("SELECT rowid,SHORT_DESC,LOGICAL_UNIQUENAME") +
                                                 (screen ? u',' + kColumns.join(u',') : QString()) +
                                                 QStringLiteral(" FROM ") + ATable + QStringLiteral(" ORDER BY rowid"));
        TRowCells read(cursor, 1, 3 + (screen ? static_cast<int>(kColumns.size()) : 0));
        {
            // Room for every row the rowids span (up to a limit), instead of arrays grown step by step.
            DacSQLiteCursor span(Repo().Dac(), QStringLiteral("SELECT (SELECT MAX(rowid) FROM ") + ATable +
                                                   QStringLiteral(")-(SELECT MIN(rowid) FROM ") + ATable +
                                                   QStringLiteral(")+1"));
            if (span.Next() && !span.IsNull(0)) {
                const size_t rows = static_cast<size_t>(std::clamp<qint64>(span.Int64(0), 0, qint64(1) << 23));
                rowids.reserve(rows);
                nameOf.reserve(rows);
                storedOf.reserve(rows);
                // As many names as rows at most: the room a table of repeated texts leaves unused is never
                // touched.
                names.Reserve(rows);
                nameCanon.reserve(rows);
            }
        }
        while (cursor.Next()) {
            read.Load();
            rowids.push_back(cursor.Int64(0));
            if (screen) {
                TRowK k{-1, true};
                qint64 kNumber = -1;
                for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
                    TKColumn& col = kValues[static_cast<size_t>(c)];
                    const bool null = read.IsNull(3 + c);
                    // The run's value keeps its type, as the read by value binds it; the others count as bytes.
                    const char mark = c > 0 ? '\x01' : null ? '\x00' : read.IsBlob(3) ? '\x02' : '\x01';
                    const std::string_view bytes = null ? std::string_view() : read.Utf8(3 + c);
                    if (col.LastNumber < 0 || col.Last.size() != bytes.size() + 1 || col.Last[0] != mark ||
                        std::string_view(col.Last).substr(1) != bytes) {
                        col.Last.assign(1, mark);
                        col.Last.append(bytes);
                        bool isNew = false;
                        col.LastNumber = col.Numbers.Number(col.Last, TTextNumbers::Hash(col.Last), isNew);
                        if (isNew) {
                            col.Ascii.push_back(IsAscii(bytes));
                            if (c == 0)
                                runValues.push_back({col.Last, 0, false});
                        }
                    }
                    const qint32 v = col.LastNumber;
                    if (!col.Ascii[static_cast<size_t>(v)])
                        k.Ascii = false;
                    if (c == 0) {
                        ++runValues[static_cast<size_t>(v)].Rows;
                        kNumber = v;
                        if (kColumns.size() == 1) {
                            k.K = v;
                            if (runOfK.size() <= static_cast<size_t>(v))
                                runOfK.resize(static_cast<size_t>(v) + 1, v);
                        }
                        continue;
                    }
                    // K so far: the run's value (c == 1) or the number of the K of the columns before; the
                    // numbers of its continuations by this column's value, in a list per K so far.
                    auto& level = kNext[static_cast<size_t>(c)];
                    if (level.size() <= static_cast<size_t>(kNumber))
                        level.resize(static_cast<size_t>(kNumber) + 1);
                    std::vector<std::pair<qint32, qint32>>& next = level[static_cast<size_t>(kNumber)];
                    auto it = std::find_if(next.begin(), next.end(),
                                           [v](const std::pair<qint32, qint32>& P) { return P.first == v; });
                    if (it == next.end()) {
                        next.emplace_back(v, static_cast<qint32>(runOfK.size()));
                        it = next.end() - 1;
                        runOfK.push_back(c == 1 ? static_cast<qint32>(kNumber) : runOfK[static_cast<size_t>(kNumber)]);
                    }
                    kNumber = it->second;
                    k.K = it->second;
                }
                batchK.push_back(k);
            }
            if (AEmptyTexts && (read.IsNull(1) ||
                                (!read.IsBlob(1) && (read.Utf8(1).empty() || read.Utf8(1) == std::string_view(" "))))) {
                emptyText = true;
                break;
            }
            if (read.IsNull(1)) {
                batch.emplace_back(0, -1);
                hashes.push_back(0);
            } else {
                const std::string_view bytes = read.Utf8(1);
                batch.emplace_back(batchBytes.size(), static_cast<qint32>(bytes.size()));
                batchBytes.append(bytes);
                hashes.push_back(TTextNumbers::Hash(bytes));
                numberOf.Prefetch(hashes.back());
            }
            if (read.IsNull(2)) {
                stored.emplace_back(0, -1);
            } else {
                anyNamed = true;
                if (read.IsBlob(2)) {
                    stored.emplace_back(0, -2);
                } else {
                    const std::string_view bytes = read.Utf8(2);
                    stored.emplace_back(batchBytes.size(), static_cast<qint32>(bytes.size()));
                    batchBytes.append(bytes);
                }
            }
            if (batch.size() == batchRows)
                lookUp();
        }
        if (emptyText)
            return false;
        lookUp();
    }
    if (screen) {
        // Sorted by their 16-bit digits, lowest first: two rows with one K and one name meet.
        std::vector<quint64> other(named.size());
        for (int shift = 0; shift < 64; shift += 16) {
            std::vector<size_t> at(65537, 0);
            for (quint64 v : named)
                ++at[((v >> shift) & 0xffff) + 1];
            for (size_t d = 1; d < at.size(); ++d)
                at[d] += at[d - 1];
            for (quint64 v : named)
                other[at[(v >> shift) & 0xffff]++] = v;
            named.swap(other);
        }
        for (size_t i = 0; i + 1 < named.size(); ++i)
            if (named[i] == named[i + 1])
                runValues[static_cast<size_t>(runOfK[static_cast<size_t>(named[i] >> 32)])].MayHaveTwins = true;
        named = std::vector<quint64>();
    }
    // The runs the read in key order takes, in its order; all where they are not few.
    std::vector<const TRunValue*> screened;
    for (const TRunValue& r : runValues)
        if (r.MayHaveTwins)
            screened.push_back(&r);
    // A null or a blob as a run's value would meet a text of the same bytes as one run in the full read (where
    // nothing lies between them), which the runs read by their values cannot tell: such a table is read whole.
    const bool fewRuns = screen && screened.size() * 8 <= runValues.size() &&
                         std::all_of(runValues.begin(), runValues.end(),
                                     [](const TRunValue& R) { return R.Value[0] == '\x01'; });
    std::sort(screened.begin(), screened.end(),
              [](const TRunValue* A, const TRunValue* B) { return A->Value < B->Value; });
    const TRowPositions positions(rowids);
    const auto positionOf = [&](qint64 ARowId) {
        const qint64 p = positions.Find(ARowId);
        if (p < 0)
            throw Exception(QStringLiteral("Internal Error: row ") + N(ARowId) + QStringLiteral(" of ") + ATable +
                            QStringLiteral(" not read"));
        return static_cast<size_t>(p);
    };
    const auto nameAt = [&](size_t APos) -> QString {
        const qint32 n = nameOf[APos];
        return n < 0 ? QString() : names.Text(n);
    };
    // The name of a row's description as stored (a null view for none).
    const auto baseName = [&](size_t APos) { return nameOf[APos] < 0 ? QByteArrayView() : names.Utf8(nameOf[APos]); };

    // The names the passes change, by row position: -1 keeps the description's name.
    std::vector<qint32> renamedOf(rowids.size(), -1);
    std::vector<QByteArray> renamed;
    std::vector<qint64> found(UniqueNamePassLimit, 0);
    std::vector<QString> previous(UniqueNamePassLimit);
    std::vector<TRepoCleanUpNameItem> run;
    std::vector<size_t> order;
    qint64 rows = 0;
    // Whether two rows of the run with a name share K and name, found by hashing: most runs have no
    // candidates at all, and this costs less than the sort that would find none.
    std::vector<std::pair<size_t, size_t>> hashed;
    const auto hasTwins = [&] {
        hashed.clear();
        for (size_t i = 0; i < run.size(); ++i) {
            const TRepoCleanUpNameItem& it = run[i];
            if (it.Name.isEmpty())
                continue;
            size_t h = qHash(it.Name);
            for (int k : ARules.KPositions)
                h = h * 31 + qHash(it.Key.at(k));
            hashed.emplace_back(h, i);
        }
        std::sort(hashed.begin(), hashed.end());
        for (size_t i = 0; i + 1 < hashed.size(); ++i)
            for (size_t j = i + 1; j < hashed.size() && hashed[j].first == hashed[i].first; ++j)
                if (ARules.SameGroup(run[hashed[i].second], run[hashed[j].second]))
                    return true;
        return false;
    };
    // AKnownTwins: the run's bytes showed twins already, so the first pass need not look for them again.
    const auto runPasses = [&](bool AKnownTwins) {
        for (int p = 1; p <= UniqueNamePassLimit; ++p) {
            if (!(p == 1 && AKnownTwins) && !hasTwins())
                return;
            // The candidates: the rows of the groups of K and name with more than one row, in pass order.
            order.clear();
            for (size_t i = 0; i < run.size(); ++i)
                if (!run[i].Name.isEmpty())
                    order.push_back(i);
            std::sort(order.begin(), order.end(), [&](size_t A, size_t B) { return ARules.Before(run[A], run[B]); });
            std::vector<size_t> picked;
            for (size_t g = 0; g < order.size();) {
                size_t e = g + 1;
                while (e < order.size() && ARules.SameGroup(run[order[e]], run[order[g]]))
                    ++e;
                if (e - g > 1)
                    picked.insert(picked.end(), order.begin() + static_cast<std::ptrdiff_t>(g),
                                  order.begin() + static_cast<std::ptrdiff_t>(e));
                g = e;
            }
            if (picked.empty())
                return;
            found[static_cast<size_t>(p - 1)] += static_cast<qint64>(picked.size());
            std::vector<TRepoCleanUpNameItem> list;
            list.reserve(picked.size());
            for (size_t i : picked)
                list.push_back(run[i]);
            RenameCandidates(list, p, ARules, previous[static_cast<size_t>(p - 1)]);
            for (size_t i = 0; i < picked.size(); ++i)
                run[picked[i]].Name = list[i].Name;
        }
    };
    const auto flushRun = [&](bool AKnownTwins) {
        runPasses(AKnownTwins);
        for (const TRepoCleanUpNameItem& it : run) {
            const size_t pos = static_cast<size_t>(it.RowId);
            if (it.Name == nameAt(pos))
                continue;
            renamedOf[pos] = static_cast<qint32>(renamed.size());
            renamed.push_back(it.Name.isEmpty() ? QByteArray() : it.Name.toUtf8());
        }
        run.clear();
    };
    // The run's rows as read: each one's position and its key values' bytes in one buffer (length -1: null).
    // Only a run that may hold twins becomes name items: nearly all have none, which their bytes show.
    std::vector<size_t> rawPos;
    std::vector<std::pair<size_t, qint32>> rawValues; // per row and key column: offset and length
    std::string rawBytes;
    bool rawAscii = true;
    const auto rawValue = [&](size_t ARow, int AColumn) {
        const auto& [at, length] = rawValues[ARow * static_cast<size_t>(nameCol) + static_cast<size_t>(AColumn)];
        return std::string_view(rawBytes.data() + at, length < 0 ? 0 : static_cast<size_t>(length));
    };
    const auto rawText = [&](size_t ARow, int AColumn) {
        const qint32 length = rawValues[ARow * static_cast<size_t>(nameCol) + static_cast<size_t>(AColumn)].second;
        if (length < 0)
            return QString();
        const std::string_view bytes = rawValue(ARow, AColumn);
        return bytes.empty() ? QStringLiteral("")
                             : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    // Whether two rows with a name share K and the name: 1 where their bytes show such twins (equal bytes
    // are equal texts), 0 where bytes of ASCII show none (they decide as their texts would), -1 for a run with
    // other bytes, whose texts decide.
    std::vector<std::pair<size_t, size_t>> rawHashed;
    const auto rawTwins = [&] {
        if (!rawAscii)
            return -1;
        rawHashed.clear();
        for (size_t r = 0; r < rawPos.size(); ++r) {
            const qint32 n = nameOf[rawPos[r]];
            const qint32 canon = n < 0 ? -1 : nameCanon[static_cast<size_t>(n)];
            if (canon < 0)
                continue;
            size_t h = static_cast<size_t>(canon);
            for (int k : ARules.KPositions)
                h = h * 31 + std::hash<std::string_view>()(rawValue(r, k));
            rawHashed.emplace_back(h, r);
        }
        std::sort(rawHashed.begin(), rawHashed.end());
        for (size_t i = 0; i + 1 < rawHashed.size(); ++i)
            for (size_t j = i + 1; j < rawHashed.size() && rawHashed[j].first == rawHashed[i].first; ++j) {
                const size_t a = rawHashed[i].second, b = rawHashed[j].second;
                if (nameCanon[static_cast<size_t>(nameOf[rawPos[a]])] !=
                    nameCanon[static_cast<size_t>(nameOf[rawPos[b]])])
                    continue;
                if (std::all_of(ARules.KPositions.begin(), ARules.KPositions.end(),
                                [&](int k) { return rawValue(a, k) == rawValue(b, k); }))
                    return 1;
            }
        return 0;
    };
    // Per key column the texts met so far (a bounded number) and the last one, so that a value that comes
    // again (the run's first column, a language, a field name in many tables) shares its text instead of
    // being decoded again.
    std::vector<std::unordered_map<std::string, QString, TBytesHash, std::equal_to<>>> keyTexts(
        static_cast<size_t>(nameCol));
    std::vector<QString> lastKey(static_cast<size_t>(nameCol));
    std::vector<std::string> lastUtf8(static_cast<size_t>(nameCol));
    const auto keyText = [&](size_t ARow, int AColumn) -> QString {
        const size_t c = static_cast<size_t>(AColumn);
        QString& last = lastKey[c];
        if (rawValues[ARow * static_cast<size_t>(nameCol) + c].second < 0) {
            last = QString();
        } else if (const std::string_view bytes = rawValue(ARow, AColumn); last.isNull() || bytes != lastUtf8[c]) {
            auto t = keyTexts[c].find(bytes);
            if (t == keyTexts[c].end()) {
                if (keyTexts[c].size() >= 100000)
                    keyTexts[c].clear();
                t = keyTexts[c].emplace(std::string(bytes), rawText(ARow, AColumn)).first;
            }
            last = t->second;
            lastUtf8[c].assign(bytes);
        }
        return last;
    };
    const auto flushRaw = [&] {
        if (const int twins = rawPos.empty() ? 0 : rawTwins(); twins != 0) {
            for (size_t r = 0; r < rawPos.size(); ++r) {
                TRepoCleanUpNameItem it;
                // The row's position in rowid order stands for its rowid here.
                it.RowId = static_cast<qint64>(rawPos[r]);
                it.Key.reserve(nameCol);
                for (int i = 0; i < nameCol; ++i)
                    it.Key << keyText(r, i);
                it.Name = nameAt(rawPos[r]);
                run.push_back(std::move(it));
            }
            flushRun(twins > 0);
        }
        rawPos.clear();
        rawValues.clear();
        rawBytes.clear();
        rawAscii = true;
    };
    {
        // Columns: rowid, the key.
        const QString select = QStringLiteral("SELECT rowid,") + AKey.join(u',') + QStringLiteral(" FROM ") + ATable;
        const auto feed = [&](DacSQLiteCursor& cursor) {
            TRowCells read(cursor, 1, nameCol + 1);
            while (cursor.Next()) {
                read.Load();
                // A new run where the first column of K changes (as texts: other bytes may decode alike).
                if (!rawPos.empty()) {
                    const std::string_view first = rawValue(0, runCol);
                    const std::string_view value = read.IsNull(runCol + 1) ? std::string_view() : read.Utf8(runCol + 1);
                    if (first != value &&
                        ((IsAscii(first) && IsAscii(value)) ||
                         rawText(0, runCol) != QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))))
                        flushRaw();
                }
                rawPos.push_back(positionOf(cursor.Int64(0)));
                for (int i = 0; i < nameCol; ++i) {
                    if (read.IsNull(i + 1)) {
                        rawValues.emplace_back(rawBytes.size(), -1);
                        continue;
                    }
                    const std::string_view bytes = read.Utf8(i + 1);
                    if (rawAscii && !IsAscii(bytes))
                        rawAscii = false;
                    rawValues.emplace_back(rawBytes.size(), static_cast<qint32>(bytes.size()));
                    rawBytes.append(bytes);
                }
                if (++rows % 100000 == 0)
                    Status(QStringLiteral("read record No: ") + N(rows));
            }
        };
        // Where the first column of K leads the key (the index gives that order), one read in its order. Where
        // it does not (the language of a key of name and language), the table would be sorted by it: instead
        // each of its few values, in the order of the sort, is read by itself from the key index (the rows of
        // one value in key order, where the sort left them in rowid order: the passes sort each run anyway).
        std::vector<std::pair<int, QByteArray>> values; // 0 null, 1 text, 2 blob; in the order of ORDER BY
        constexpr size_t valueLimit = 8;
        if (runCol != 0) {
            DacSQLiteCursor d(Repo().Dac(), QStringLiteral("SELECT DISTINCT ") + AKey.at(runCol) +
                                                QStringLiteral(" FROM ") + ATable + QStringLiteral(" ORDER BY 1"));
            while (values.size() <= valueLimit && d.Next())
                values.emplace_back(d.IsNull(0) ? 0 : d.IsBlob(0) ? 2 : 1, d.Blob(0).toByteArray());
        }
        if (fewRuns) {
            for (const TRunValue* r : screened) {
                DacSQLiteCursor read(Repo().Dac(),
                                     select + QStringLiteral(" WHERE ") + AKey.at(runCol) + QStringLiteral(" IS ?1"));
                const QByteArray bytes(r->Value.data() + 1, static_cast<qsizetype>(r->Value.size() - 1));
                read.BindUtf8(1, bytes);
                feed(read);
            }
        } else if (runCol == 0 || values.size() > valueLimit) {
            DacSQLiteCursor read(Repo().Dac(), select + QStringLiteral(" ORDER BY ") + AKey.at(runCol));
            feed(read);
        } else {
            for (const auto& [type, bytes] : values) {
                DacSQLiteCursor read(Repo().Dac(),
                                     select + QStringLiteral(" WHERE ") + AKey.at(runCol) + QStringLiteral(" IS ?1"));
                if (type == 0)
                    read.BindNull(1);
                else if (type == 1)
                    read.BindUtf8(1, bytes);
                else
                    read.BindBlob(1, bytes);
                feed(read);
            }
        }
        flushRaw();
    }
    if (fewRuns) {
        qint64 expected = 0;
        for (const TRunValue* r : screened)
            expected += r->Rows;
        if (rows != expected)
            throw Exception(QStringLiteral("Internal Error: the rows of ") + ATable +
                            QStringLiteral(" changed while read"));
        rows = static_cast<qint64>(rowids.size());
    }
    if (rows != static_cast<qint64>(rowids.size()))
        throw Exception(QStringLiteral("Internal Error: the rows of ") + ATable + QStringLiteral(" changed while read"));

    // Each row's final name for the UPDATE, which asks in rowid order: the last position answered is tried
    // first. A row not read before (nothing else writes meanwhile) fails the step after the statement, as no
    // exception may pass through SQLite.
    size_t hint = 0;
    bool unknownRow = false;
    DacSQLiteTextFunction finalName(Repo().Dac(), QStringLiteral("TALVEX_CLEANUP_NAME"), [&](qint64 ARowId) {
        if (hint >= rowids.size() || rowids[hint] != ARowId) {
            if (hint + 1 < rowids.size() && rowids[hint + 1] == ARowId) {
                ++hint;
            } else {
                const qint64 p = positions.Find(ARowId);
                if (p < 0) {
                    unknownRow = true;
                    return QByteArrayView();
                }
                hint = static_cast<size_t>(p);
            }
        }
        const qint32 r = renamedOf[hint];
        return r >= 0 ? ViewOf(renamed[static_cast<size_t>(r)]) : baseName(hint);
    });
    // The rows whose stored name differs from the final one, as "IS NOT" compares them (bytes; a blob never
    // equals a text).
    const auto finalAt = [&](size_t APos) -> QByteArrayView {
        const qint32 r = renamedOf[APos];
        return r >= 0 ? ViewOf(renamed[static_cast<size_t>(r)]) : baseName(APos);
    };
    const auto same = [](QByteArrayView A, QByteArrayView B) { return A.isNull() == B.isNull() && A == B; };
    std::vector<size_t> changed;
    for (size_t pos = 0; pos < rowids.size(); ++pos) {
        const QByteArrayView f = finalAt(pos);
        const qint32 s = storedOf[pos];
        const bool differs = s == -1   ? renamedOf[pos] >= 0 && !same(f, baseName(pos))
                             : s == -2 ? !f.isNull()
                             : s == -3 ? true
                                       : f.isNull() || BytesOf(f) != storedTexts[static_cast<size_t>(s)];
        if (differs)
            changed.push_back(pos);
    }
    const qint64 written = static_cast<qint64>(changed.size());
    if (written > 0 && written * 16 < static_cast<qint64>(rowids.size())) {
        // Few rows change (their names were written as the rows were inserted, but for the renamed
        // duplicates): each one by its rowid, instead of a pass through the whole table.
        DacSQLiteCursor write(Repo().Dac(), QStringLiteral("UPDATE ") + ATable +
                                                QStringLiteral(" SET LOGICAL_UNIQUENAME=?1 WHERE rowid=?2"));
        for (size_t pos : changed) {
            const QByteArrayView f = finalAt(pos);
            if (f.isNull())
                write.BindNull(1);
            else
                write.BindUtf8(1, f);
            write.BindInt64(2, rowids[pos]);
            write.Next();
            write.Reset();
        }
    } else if (written > 0 && anyNamed) {
        ExecSQL(QStringLiteral("UPDATE ") + ATable +
                QStringLiteral(" SET LOGICAL_UNIQUENAME=TALVEX_CLEANUP_NAME(rowid) WHERE "
                               "LOGICAL_UNIQUENAME IS NOT TALVEX_CLEANUP_NAME(rowid)"));
    } else if (written > 0) {
        // Every name is null: writing null again over the rows that keep it leaves them as they were.
        ExecSQL(QStringLiteral("UPDATE ") + ATable + QStringLiteral(" SET LOGICAL_UNIQUENAME=TALVEX_CLEANUP_NAME(rowid)"));
    }
    if (unknownRow)
        throw Exception(QStringLiteral("Internal Error: the rows of ") + ATable + QStringLiteral(" changed while read"));
    tx.Commit();
    LogUniqueNames(rows, found, written, ARules.MultiKey);
    return true;
}

// What the set-based unique names log after their writes: the rows read, each pass's candidates (AFound) as
// the row way's loops log them, and the rows written.
void TRepoCleanUp::LogUniqueNames(qint64 ARows, const std::vector<qint64>& AFound, qint64 AWritten, bool AMultiKey)
{
    Info(QStringLiteral("total No of records written: ") + N(ARows));
    Info(QStringLiteral("Replace Duplicated Names"));
    Info(QStringLiteral("Loop: 1 entered"));
    for (int p = 1; p <= UniqueNamePassLimit; ++p) {
        const qint64 count = p <= static_cast<int>(AFound.size()) ? AFound[static_cast<size_t>(p - 1)] : 0;
        if (p > 1)
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" entered"));
        Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" reading potential renaming candidates"));
        if (count == 0) {
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" renaming done"));
            break;
        }
        Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" No of potential renaming candidates found: ") +
             N(count));
        if (AMultiKey && p == 1)
            Info(QStringLiteral("Prepare grouping for ") + N(count) + QStringLiteral(" records"));
        Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" total No of records written: ") + N(count));
    }
    Info(QStringLiteral("names changed: ") + N(AWritten));
    Status({});
}

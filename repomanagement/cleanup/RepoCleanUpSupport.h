#pragma once
// Helpers the clean-up units share: a forward-only reader over the repository connection that fetches
// in row sets, and an entity object whose active columns are addressed by position.
#include "dac/DacSavepoint.h"
#include "dac/DacStatement.h"
#include "dac/DacTransaction.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class TADxConnectionKW;
class TAttributeLinkObjKW;
class TEntityObjClassKW;
class TEntityObjKW;
class DacSQLiteFunction;

// Reads a result in row sets. By default the whole result is fetched at open, so that no cursor stays
// open while the caller writes; a streaming reader (AStream) keeps one row set in memory and may only be
// written beside inside a TRepoCleanUpTransaction, which keeps batches from committing under the cursor.
class TRepoCleanUpReader
{
public:
    TRepoCleanUpReader(TADxConnectionKW& AConnection, const QString& ASQL, int ARowsetSize, bool AStream = false);
    ~TRepoCleanUpReader();
    TRepoCleanUpReader(const TRepoCleanUpReader&) = delete;
    TRepoCleanUpReader& operator=(const TRepoCleanUpReader&) = delete;

    // Moves to the next row; false after the last.
    bool Next();
    // Ends the read early (a streaming reader's cursor closes).
    void Close();
    const QVariant& Value(int AIndex) const { return FRows.at(FPos).at(AIndex); }
    QString Str(int AIndex) const { return Value(AIndex).toString(); }
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    QString ColumnName(int AIndex) const;
    // The number of rows of the result.
    int Fetched() const { return FFetched; }

private:
    DacStatement FStmt;
    QList<DacColumn> FColumns;
    QList<QVariantList> FRows;
    int FPos = -1;
    int FRowset;
    int FFetched = 0;
    bool FMore = true;
    bool FStream;
};

// One transaction around a sub-step that writes while it streams a result: the array statements then
// run their batches inside it, and it commits after the reader is done (or rolls back when the sub-step
// fails). Inside a clean-up run's shared transaction (TRepoCleanUpSharedTransaction) it is a savepoint:
// what it takes back is its own work only, and what it keeps is written with the shared commit.
class TRepoCleanUpTransaction
{
public:
    explicit TRepoCleanUpTransaction(TADxConnectionKW& AConnection);
    ~TRepoCleanUpTransaction();
    TRepoCleanUpTransaction(const TRepoCleanUpTransaction&) = delete;
    TRepoCleanUpTransaction& operator=(const TRepoCleanUpTransaction&) = delete;
    void Commit();

private:
    DacTransaction FTransaction;
    std::optional<DacSavepoint> FSavepoint;
};

// One transaction around a whole clean-up run of a SQLite repository, which its passes share: a commit of
// their own each journals again the originals of the pages an earlier pass wrote, syncs and writes them once
// more. A pass that can take its work back does so behind a savepoint (TRepoCleanUpTransaction); a statement
// that fails part-way is undone alone, as SQLite undoes a statement of a transaction. What is written before a
// failure is kept: the caller commits (Commit) before it reports the failure. A transaction already open
// (the caller's) is left to its owner, and so is any repository but SQLite.
class TRepoCleanUpSharedTransaction
{
public:
    TRepoCleanUpSharedTransaction(TADxConnectionKW& AConnection, bool AWanted);
    // Rolls back what was not committed.
    ~TRepoCleanUpSharedTransaction();
    TRepoCleanUpSharedTransaction(const TRepoCleanUpSharedTransaction&) = delete;
    TRepoCleanUpSharedTransaction& operator=(const TRepoCleanUpSharedTransaction&) = delete;
    void Commit();
    // Whether a shared transaction of AConnection is open.
    static bool Open(const TADxConnectionKW& AConnection);

private:
    DacTransaction FTransaction;
    bool FMarked = false; // the connection marked as the run's
};

// An entity object of one class with a chosen set of active columns, set by position.
class TRepoCleanUpRow
{
public:
    TRepoCleanUpRow(const TEntityObjClassKW* AClass, const QStringList& AColumns);
    ~TRepoCleanUpRow();
    TEntityObjKW& Obj() const { return *FObj; }
    void Set(int AIndex, const QVariant& AValue);
    QVariant Get(int AIndex) const;
    const QStringList& Columns() const { return FColumns; }

private:
    std::unique_ptr<TEntityObjKW> FObj;
    QStringList FColumns;
    std::vector<TAttributeLinkObjKW*> FAttrs;
};

// Rows computed in the program and written into a temporary table of a SQLite repository in batches, so
// that one set-based statement can apply them to a repository table afterwards. The table is created
// anew (empty) and dropped again when the object goes.
class TRepoCleanUpTempTable
{
public:
    // AOptions follow the column list ("WITHOUT ROWID" for a table looked up by its primary key).
    TRepoCleanUpTempTable(TADxConnectionKW& AConnection, const QString& AName, const QStringList& AColumns,
                          const QString& AOptions = {});
    ~TRepoCleanUpTempTable();
    TRepoCleanUpTempTable(const TRepoCleanUpTempTable&) = delete;
    TRepoCleanUpTempTable& operator=(const TRepoCleanUpTempTable&) = delete;
    // The qualified name to use in statements ("temp." + name).
    QString Name() const { return QStringLiteral("temp.") + FName; }
    void Add(const QVariantList& ARow);
    // Writes the rows still held; Add calls it every few thousand rows.
    void Flush();

private:
    TADxConnectionKW& FConnection;
    QString FName;
    DacStatement FInsert;
    std::vector<QVariantList> FRows;
};

// Distinct texts numbered as met (0, 1, ...), by their bytes: one array of slots (hash and number) with the
// texts in one buffer, so that a lookup touches two places in memory; the caller may prefetch a text's slot
// (Prefetch) some lookups ahead, as the slots of millions of texts lie far apart.
class TTextNumbers
{
public:
    TTextNumbers() : FSlots(16, 0) {}
    static size_t Hash(std::string_view AText) { return std::hash<std::string_view>()(AText); }
    void Prefetch(size_t AHash) const { __builtin_prefetch(&FSlots[AHash & (FSlots.size() - 1)]); }
    // The bytes of the text of a number given out before.
    std::string_view Text(qint32 ANumber) const
    {
        const auto& [at, length] = FTexts[static_cast<size_t>(ANumber)];
        return std::string_view(at, length);
    }
    qint32 Count() const { return static_cast<qint32>(FTexts.size()); }
    // The number of a text given one before, -1 for any other.
    qint32 Find(std::string_view AText, size_t AHash) const
    {
        const quint32 tag = static_cast<quint32>(AHash >> 32) | 1u;
        for (size_t i = AHash & (FSlots.size() - 1);; i = (i + 1) & (FSlots.size() - 1)) {
            const quint64 slot = FSlots[i];
            if (slot == 0)
                return -1;
            if (static_cast<quint32>(slot >> 32) == tag) {
                const qint32 n = static_cast<qint32>(static_cast<quint32>(slot));
                if (Text(n) == AText)
                    return n;
            }
        }
    }
    // The text's number; a new text gets the next one (ANew tells which).
    qint32 Number(std::string_view AText, size_t AHash, bool& ANew)
    {
        const quint32 tag = static_cast<quint32>(AHash >> 32) | 1u;
        for (size_t i = AHash & (FSlots.size() - 1);; i = (i + 1) & (FSlots.size() - 1)) {
            const quint64 slot = FSlots[i];
            if (slot == 0) {
                ANew = true;
                const qint32 n = static_cast<qint32>(FTexts.size());
                FTexts.emplace_back(Keep(AText), AText.size());
                FSlots[i] = (static_cast<quint64>(tag) << 32) | static_cast<quint32>(n);
                if (FTexts.size() * 2 > FSlots.size())
                    Grow();
                return n;
            }
            if (static_cast<quint32>(slot >> 32) == tag) {
                const qint32 n = static_cast<qint32>(static_cast<quint32>(slot));
                const auto& [at, length] = FTexts[static_cast<size_t>(n)];
                if (std::string_view(at, length) == AText) {
                    ANew = false;
                    return n;
                }
            }
        }
    }

private:
    void Grow()
    {
        std::vector<quint64> grown(FSlots.size() * 2, 0);
        for (size_t n = 0; n < FTexts.size(); ++n) {
            const auto& [at, length] = FTexts[n];
            const size_t h = Hash(std::string_view(at, length));
            const quint32 tag = static_cast<quint32>(h >> 32) | 1u;
            size_t i = h & (grown.size() - 1);
            while (grown[i] != 0)
                i = (i + 1) & (grown.size() - 1);
            grown[i] = (static_cast<quint64>(tag) << 32) | static_cast<quint32>(n);
        }
        FSlots.swap(grown);
    }

    // A copy of the text's bytes that stays where it is: the texts fill blocks that are never moved, as one
    // growing buffer would be copied again and again (most descriptions differ: their bytes are megabytes,
    // and fresh memory is dear on first touch).
    const char* Keep(std::string_view AText)
    {
        constexpr size_t blockSize = size_t(1) << 20;
        if (AText.size() > blockSize / 16) {
            FBlocks.emplace_back(new char[AText.size() + 1]);
            std::memcpy(FBlocks.back().get(), AText.data(), AText.size());
            return FBlocks.back().get();
        }
        if (!FCurrent || FFree < AText.size()) {
            FBlocks.emplace_back(new char[blockSize]);
            FCurrent = FBlocks.back().get();
            FFree = blockSize;
        }
        char* at = FCurrent + (blockSize - FFree);
        if (!AText.empty())
            std::memcpy(at, AText.data(), AText.size());
        FFree -= AText.size();
        return at;
    }

    std::vector<quint64> FSlots; // tag (high half of the hash, never 0) and number; 0: free
    std::vector<std::pair<const char*, size_t>> FTexts;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FCurrent = nullptr;
    size_t FFree = 0;
};

// A scalar SQL function of one argument on a SQLite repository, for as long as the object lives: it answers
// the value that the lookup table read at construction holds for its argument (the key column's value as
// SQLite compares it with the binary collation: a text never equals a blob), null when there is none or the
// argument is null. One set-wide statement then takes a join that would otherwise be a B-tree search per
// row (a few thousand keys against millions of rows). Raises like the guarded statement when the read fails
// and DacError when the connection is no open SQLite connection.
class TRepoCleanUpLookupFunction
{
public:
    // ASelect reads the lookup table: key in column 0, value in column 1; a later row of a key wins.
    TRepoCleanUpLookupFunction(TADxConnectionKW& AConnection, const QString& AName, const QString& ASelect);
    ~TRepoCleanUpLookupFunction();
    TRepoCleanUpLookupFunction(const TRepoCleanUpLookupFunction&) = delete;
    TRepoCleanUpLookupFunction& operator=(const TRepoCleanUpLookupFunction&) = delete;
    struct TState;

private:
    // The function goes before the state it answers from.
    std::unique_ptr<TState> FState;
    std::unique_ptr<DacSQLiteFunction> FFunction;
};

// The guarded statement of the clean-up: raises "SQL Execute failed!" with the statement and the
// database's message; answers the number of rows the statement changed.
int RepoCleanUpExecSQL(TADxConnectionKW& AConnection, const QString& ASQL);
QString RepoCleanUpErrorText(const std::exception& AError);

// Whether the columns of ATable of the main database of a SQLite connection compare their values by binary
// collation and, with ATextAffinity, have text affinity by SQLite's rules on their declared types (no integer
// named, a character type named), so that a comparison with another such column converts no value. False where it
// is not known (no SQLite connection, no such table or column).
bool ColumnsCompareAsBytes(TADxConnectionKW& AConnection, const QString& ATable,
                           std::initializer_list<const char*> AColumns, bool ATextAffinity);

#pragma once
// Rows written straight into a SQLite repository by the steps that can: a few dozen rows per prepared
// statement instead of the bulk statements' parameter arrays, with the indexes of the tables written set
// aside and built once at the end. A row the repository would refuse raises TDirectRefused, and the step
// writes its rows again the ordinary way, which reports or repairs it as it always did.
#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <array>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

class DacSQLiteCursor;
class TADxConnectionKW;
class TEntityObjKW;

// One repository table's insert run straight on a SQLite repository: a row's values are bound by position
// (an empty text as null, as the repository objects store it) without the bulk statements' objects and
// their values, and the rows go in a few dozen at a time, by one statement, in the order written. A text
// longer than its attribute holds, or a row the repository refuses, raises TDirectRefused: the step
// then runs again the ordinary way, which reports it as it always did.
class TDirectInsert
{
public:
    // The insert of AObj's table into the columns named (AObj gives their lengths).
    TDirectInsert(TADxConnectionKW& ARepo, TEntityObjKW& AObj, const QStringList& AColumns);
    ~TDirectInsert();
    TDirectInsert(const TDirectInsert&) = delete;
    TDirectInsert& operator=(const TDirectInsert&) = delete;
    // The position of a column in the list, from 0; -1 when the insert does not write it.
    int Column(const QString& AName) const { return static_cast<int>(FColumns.indexOf(AName)); }
    const QStringList& Columns() const { return FColumns; }
    // Every value of the next row null (then give those that are not).
    void NullRow();
    // Values by the position of their column in the list, from 0.
    void Text(int AColumn, const QString& AValue);
    void Int(int AColumn, qint64 AValue);
    // Adds the row given (every column must have been given for it); the rows go in by the batch.
    void Write();
    // Gives the row's values in the order of the columns (texts and whole numbers) and adds it.
    template <class... T> void Row(const T&... AValues)
    {
        int column = 0;
        (Set(column++, AValues), ...);
        Write();
    }
    // Inserts the rows still waiting; the step calls it before it ends.
    void Flush();
    // For a step that takes back its whole transaction when a row is refused: the repository then ends the
    // transaction itself at the refused row, and needs no record of each statement's changes to undo that
    // statement alone (which a statement of many rows changing pages written before, as in an index taking
    // the rows in no order, keeps on disk). The caller's transaction is gone after a refusal.
    void RollBackAllOnRefusal() { FRollBackAll = true; }
    // For a step that takes back everything it wrote behind a savepoint when a row is refused: the refused
    // statement stops there and keeps its rows before (the savepoint takes them back), so that, as above, no
    // record of each statement's changes is kept, and the transaction around the savepoint stays.
    void StopAtRefusal() { FStopAtRefusal = true; }
    // Binds a batch's texts where the insert keeps them (made UTF-8 into one buffer for the batch) instead of
    // having SQLite copy each into memory of its own, which it allocates at the binding and frees at the next.
    void BindTextsInPlace() { FInPlace = true; }

    // The insert of AObj's active attributes, in their order, as the bulk statements write an object.
    static std::unique_ptr<TDirectInsert> ForObject(TADxConnectionKW& ARepo, TEntityObjKW& AObj);
    // The insert of the columns named, AObj's table, its texts taken as they are as ForObject's (no length
    // checked); the other columns take their defaults.
    static std::unique_ptr<TDirectInsert> ForColumns(TADxConnectionKW& ARepo, TEntityObjKW& AObj,
                                                     const QStringList& AColumns);
    // Adds a row of an object of that class: a null attribute as null, texts as they are (an empty text is
    // not null), whole numbers as numbers. Raises TDirectRefused for a value of any other kind.
    void Object(TEntityObjKW& AObj);

private:
    void Set(int AColumn, const QString& AValue) { Text(AColumn, AValue); }
    template <class N, std::enable_if_t<std::is_integral_v<N>, int> = 0> void Set(int AColumn, N AValue)
    {
        Int(AColumn, AValue);
    }
    struct TValue
    {
        QString Text;
        qint64 Number = 0;
        bool IsNumber = false;
        // A text bound as it is, also when empty.
        bool Exact = false;
    };
    static constexpr int BatchRows = 64;
    std::unique_ptr<DacSQLiteCursor> Prepare(int ARows) const;
    void Insert(DacSQLiteCursor& AInsert, int ARows);
    TADxConnectionKW& FRepo;
    QString FTable;
    QStringList FColumns;
    std::vector<int> FLengths;
    std::vector<TValue> FRow;
    std::vector<TValue> FWaiting;
    int FWaitingRows = 0;
    std::unique_ptr<DacSQLiteCursor> FBatch;
    bool FRollBackAll = false;
    bool FStopAtRefusal = false;
    bool FInPlace = false;
    QStringEncoder FEncoder{QStringEncoder::Utf8};
    QByteArray FUtf8;
    // For rows of objects: each column's attribute and whether it holds a whole number.
    std::vector<std::pair<int, bool>> FAttrs;
};

// The indexes of repository tables set aside while a step writes the tables directly, and built once over
// all their rows at its end (inside the step's transaction, which takes them back with the step). A unique
// index that cannot be built again (rows of the same key) refuses the direct writes. The query planner's
// statistics of the indexes come back with them, so later statements are planned as before.
class TIndexesAside
{
public:
    TIndexesAside(TADxConnectionKW& ARepo, const QStringList& ATables);
    // Builds the indexes again; raises TDirectRefused when one cannot be built.
    void Restore();

private:
    TADxConnectionKW& FRepo;
    QStringList FCreates;
    // The statistics rows of the indexes (table, index, statistics), which a dropped index loses.
    std::vector<std::array<QString, 3>> FStatistics;
};

class TDirectRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

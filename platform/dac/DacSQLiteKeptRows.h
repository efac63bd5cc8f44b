#pragma once
// Rows of values a SQL function of our own keeps from the calls of one statement, copied as SQLite holds them
// (storage class and bytes), and written later by another statement with the values bound exactly so: a read
// can pick out the few rows a later insert needs without a work table or a second read.
#include "dac/DacConnection.h"
#include "dac/DacSQLiteFunction.h"

#include <QString>

#include <vector>

class DacSQLiteKeptRows
{
public:
    DacSQLiteKeptRows() = default;
    ~DacSQLiteKeptRows();
    DacSQLiteKeptRows(const DacSQLiteKeptRows&) = delete;
    DacSQLiteKeptRows& operator=(const DacSQLiteKeptRows&) = delete;

    // Keeps copies of the arguments AFrom .. AFrom + ACount - 1 of a call as one row; false (nothing kept)
    // when there is no memory for them.
    bool Keep(const DacSQLiteArgs& AArgs, int AFrom, int ACount);
    size_t Count() const { return FRows.size(); }
    // Runs AInsert (one parameter per kept value) once for each kept row in the order they were kept, inside a
    // savepoint of its own (in the transaction open, if any): all rows or none. Raises DacError (on a connection,
    // as a statement of it does where its transaction is lost).
    void InsertInto(DacConnection& AConnection, const QString& AInsert) const;
    void InsertInto(sqlite3* ADb, const QString& AInsert) const;

private:
    std::vector<std::vector<sqlite3_value*>> FRows;
};

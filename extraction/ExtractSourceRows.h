#pragma once
// A source statement read forward in chunks of rows: a chunk is dropped once read, so a dictionary table of
// millions of rows never sits in memory whole. Shared by the generic move steps and the SAP source readers.

#include "dac/DacStatement.h"

#include <QList>
#include <QVariant>

class TChunkedSourceRows
{
public:
    TChunkedSourceRows(DacConnection& AConnection, const QString& ASQL, bool AParamCheck) : FStmt(&AConnection)
    {
        FStmt.SetParamCheck(AParamCheck);
        FStmt.SetSQL(ASQL);
        FColumns = FStmt.OpenCursor();
        FMore = true;
        Fill();
    }
    ~TChunkedSourceRows()
    {
        if (FStmt.CursorOpen())
            FStmt.CloseCursor();
    }
    TChunkedSourceRows(const TChunkedSourceRows&) = delete;
    TChunkedSourceRows& operator=(const TChunkedSourceRows&) = delete;

    bool Eof() const { return FPos >= FRows.size(); }
    void Next()
    {
        if (++FPos >= FRows.size())
            Fill();
    }
    const QList<DacColumn>& Columns() const { return FColumns; }
    // The current row; valid until the next call of Next.
    const QVariantList& Row() const { return FRows.at(FPos); }

private:
    void Fill()
    {
        FRows.clear();
        FPos = 0;
        while (FMore && FRows.isEmpty())
            FMore = FStmt.FetchRows(ChunkRows, FRows);
    }
    static constexpr int ChunkRows = 2000;
    DacStatement FStmt;
    QList<DacColumn> FColumns;
    QList<QVariantList> FRows;
    qsizetype FPos = 0;
    bool FMore = false;
};

#pragma once
// The settings workbook as the platform's spreadsheet provider offers it: one worksheet read at a time as
// a table whose first row names the columns, every cell as text (numbers without a trailing ".0"), empty
// cells as empty text. A sheet is addressed by its name with a trailing "$" as well as without it.
//
// The whole sheet is read at open: the workbook is a small configuration file, and the caller walks the
// rows once. A file that cannot be read, a damaged file and a missing sheet raise Exception with a
// message that names the file (and the sheet).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class WorkbookSheet
{
public:
    // Reads ASheetName ("Name$" or "Name") of the .xls file AFileName.
    static WorkbookSheet Open(const QString& AFileName, const QString& ASheetName);
    // The worksheet names of the file, in workbook order, without "$".
    static QStringList SheetNames(const QString& AFileName);

    const QString& FileName() const { return FFileName; }
    const QString& SheetName() const { return FSheetName; }
    const QStringList& ColumnNames() const { return FColumns; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    bool HasColumn(const QString& AName) const { return ColumnIndex(AName) >= 0; }
    // -1 when no column has that name (compared without regard to case, as the provider does).
    int ColumnIndex(const QString& AName) const;
    // The text of a cell by data row (0 = the first row under the header) and column name; raises
    // Exception naming the column when the sheet has no such column.
    QString Value(int ARow, const QString& AColumn) const;

private:
    QString FFileName;
    QString FSheetName;
    QStringList FColumns;
    QHash<QString, int> FIndex; // upper-cased name -> column
    QVector<QStringList> FRows;
};

/*
 * Loads one worksheet of an .xls file into memory through FreeXL and answers cell lookups from
 * that copy. Open finds the sheet's position in the list from SheetNames, opens the file again,
 * takes the first row as column names and copies the rows below as trimmed text. The handle is
 * closed when Open returns, so later lookups never touch the file. Each stored row has exactly as
 * many cells as there are column names, which Value relies on.
 */
#include "workbook/Workbook.h"

#include "Exception.h"

#include <QFile>
#include <freexl.h>

#include <memory>

namespace {

struct XlsCloser
{
    void operator()(const void* h) const
    {
        if (h)
            freexl_close(h);
    }
};
using XlsHandle = std::unique_ptr<const void, XlsCloser>;

QString Quoted(const QString& s) { return u'\'' + s + u'\''; }

XlsHandle OpenXls(const QString& AFileName)
{
    if (!QFile::exists(AFileName))
        throw Exception(QStringLiteral("Cannot open %1 / Error: the file does not exist").arg(Quoted(AFileName)));
    const void* raw = nullptr;
    const int rc = freexl_open(QFile::encodeName(AFileName).constData(), &raw);
    XlsHandle h(raw);
    if (rc != FREEXL_OK)
        throw Exception(
            QStringLiteral("Cannot open %1 / Error: not a readable workbook (code %2)").arg(Quoted(AFileName)).arg(rc));
    return h;
}

QString CellText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3" and 3.0 gives
        // "3". From 1e15 on the text turns to exponent form, "1e+15".
        return QString::number(v.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return {};
    }
}

// Takes off one "$" only, so a sheet really named "A$" has to be asked for as "A$$".
QString PlainSheetName(const QString& s)
{
    return s.endsWith(u'$') ? s.chopped(1) : s;
}

} // namespace

QStringList WorkbookSheet::SheetNames(const QString& AFileName)
{
    XlsHandle h = OpenXls(AFileName);
    unsigned int count = 0;
    if (freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw Exception(QStringLiteral("Cannot open %1 / Error: the sheet list cannot be read").arg(Quoted(AFileName)));
    QStringList names;
    // FreeXL numbers worksheets with an unsigned short; the upper bound keeps the cast below from
    // wrapping.
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        // A name that cannot be read still takes an empty place in the list, because Open uses the
        // position in it as the worksheet's number.
        if (freexl_get_worksheet_name(h.get(), static_cast<unsigned short>(i), &name) == FREEXL_OK && name)
            names << QString::fromUtf8(name);
        else
            names << QString();
    }
    return names;
}

WorkbookSheet WorkbookSheet::Open(const QString& AFileName, const QString& ASheetName)
{
    const QString wanted = PlainSheetName(ASheetName);
    const QStringList names = SheetNames(AFileName);
    // Sheet names are compared with regard to case, unlike column names.
    const qsizetype at = names.indexOf(wanted);
    if (at < 0)
        throw Exception(QStringLiteral("Worksheet %1 does not exist in %2").arg(Quoted(ASheetName), Quoted(AFileName)));
    XlsHandle h = OpenXls(AFileName);
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The sheet must be selected first: the dimensions and the cell reads below refer to the
    // handle's active worksheet.
    if (freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(at)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK)
        throw Exception(QStringLiteral("Cannot open %1 / Error: worksheet %2 cannot be read")
                            .arg(Quoted(AFileName), Quoted(ASheetName)));
    WorkbookSheet sheet;
    sheet.FFileName = AFileName;
    sheet.FSheetName = ASheetName;
    auto cell = [&](unsigned int r, unsigned short c) {
        FreeXL_CellValue v{};
        if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK)
            throw Exception(QStringLiteral("Cannot open %1 / Error: cell %2,%3 of worksheet %4 cannot be read")
                                .arg(Quoted(AFileName))
                                .arg(r + 1)
                                .arg(c + 1)
                                .arg(Quoted(ASheetName)));
        return CellText(v).trimmed();
    };
    if (rows == 0)
        return sheet;
    // Columns end at the first empty header cell, as the provider's header row does.
    for (unsigned short c = 0; c < cols; ++c) {
        const QString name = cell(0, c);
        if (name.isEmpty())
            break;
        // The size before the append is the new column's position. With the headers ID, Name, id
        // the last one wins the lookup, so "ID" finds column 2, while the column list keeps all
        // three.
        sheet.FIndex.insert(name.toUpper(), static_cast<int>(sheet.FColumns.size()));
        sheet.FColumns << name;
    }
    // Cells to the right of the last named column are never read, so a row with text only there
    // counts as empty.
    const auto n = static_cast<unsigned short>(sheet.FColumns.size());
    // Dropped rows shift the numbering: with the header in sheet row 1, row 2 empty and data in
    // row 3, that data becomes data row 0.
    for (unsigned int r = 1; r < rows; ++r) {
        QStringList row;
        bool any = false;
        for (unsigned short c = 0; c < n; ++c) {
            row << cell(r, c);
            any = any || !row.back().isEmpty();
        }
        if (any) // rows left completely empty are no data rows
            sheet.FRows.push_back(row);
    }
    return sheet;
}

int WorkbookSheet::ColumnIndex(const QString& AName) const
{
    return FIndex.value(AName.toUpper(), -1);
}

QString WorkbookSheet::Value(int ARow, const QString& AColumn) const
{
    const int c = ColumnIndex(AColumn);
    if (c < 0)
        throw Exception(QStringLiteral("Column %1 does not exist in worksheet %2 of %3")
                            .arg(Quoted(AColumn), Quoted(FSheetName), Quoted(FFileName)));
    // The message counts data rows from 1, which is not the row number in the sheet.
    if (ARow < 0 || ARow >= RowCount())
        throw Exception(QStringLiteral("Row %1 does not exist in worksheet %2").arg(ARow + 1).arg(Quoted(FSheetName)));
    return FRows.at(ARow).at(c);
}

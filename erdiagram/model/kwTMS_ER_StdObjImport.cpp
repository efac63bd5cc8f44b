// Filling the diagram from a CSV model exchange file: tables, columns, relationships and their members.
#include "kwTMS_ER_StdObj.h"

#include "AnsiCodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <functional>

namespace {

// A quoted field at AStart: its text ("" is one quote) and the position after its closing quote, which
// must end the field (a comma or the end of the line). Anything else is no quoted field: -1.
qsizetype QuotedField(const QString& ALine, qsizetype AStart, QString& AField)
{
    AField.clear();
    const qsizetype n = ALine.size();
    // The scan starts just past the opening quote. For the text "a""b",c it collects a"b and
    // returns 6, the index of the comma.
    for (qsizetype i = AStart + 1; i < n; ++i) {
        if (ALine[i] != u'"') {
            AField += ALine[i];
            continue;
        }
        if (i + 1 < n && ALine[i + 1] == u'"') {
            AField += u'"';
            ++i;
            continue;
        }
        // A lone quote closes the field only before a comma or at the end of the line. With "a"x
        // the result is -1, although AField already holds text by then.
        return i + 1 == n || ALine[i + 1] == u',' ? i + 1 : -1;
    }
    return -1;
}

// Splits at commas. A field that is quoted as a whole ("..." up to the comma, "" for one quote) is
// unquoted; any other text, also one that merely begins with a quote, is taken as it stands.
QStringList SplitCsvLine(const QString& ALine)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = ALine.size();
    // An empty line gives no fields at all rather than one empty field, so inside a section it
    // fails the minimum column check.
    if (n == 0)
        return fields;
    while (true) {
        QString field;
        const qsizetype after = i < n && ALine[i] == u'"' ? QuotedField(ALine, i, field) : -1;
        if (after >= 0) {
            i = after;
        } else {
            // A rejected quoted field may have left part of its text here, so it is dropped before
            // the raw text is read again from the same position. Commas then split even after the
            // leading quote: "a,b"x becomes "a and b"x.
            field.clear();
            while (i < n && ALine[i] != u',')
                field += ALine[i++];
        }
        fields << field;
        if (i >= n)
            break;
        ++i; // the comma
        // A comma at the very end stands before one more, empty field: the line a, gives two
        // fields.
        if (i >= n) {
            fields << QString();
            break;
        }
    }
    return fields;
}

// The byte order mark picks the encoding and is cut off, so it can't become part of the first
// line. Bytes without a mark are read in the ANSI code page, even if they are UTF-8.
QString DecodeFileText(const QByteArray& ABytes)
{
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.mid(3));
    if (ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(ABytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return dec(ABytes.mid(2));
    }
    return StringFromAnsi(ABytes);
}

} // namespace

// Reads the sections of one exchange text into a diagram held by reference, which must outlive the
// importer. The search position only moves forward, so an object serves for one Run. Errors leave
// as exceptions with the diagram partly filled; the caller therefore passes a temporary one.
class TTMS_ER_DiagramImporterKW
{
public:
    TTMS_ER_DiagramImporterKW(TTMS_ER_DiagramKW& ADiagram, const QString& AText) : D(ADiagram)
    {
        // Splitting comes before any quote handling, so a quoted field can't span lines. The
        // carriage return is removed because section markers are compared with whole lines.
        Lines = AText.split(u'\n');
        for (QString& l : Lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
    }

    // The order of the sections matters: columns and relationships refer to tables by their number
    // from 0, and members refer to relationships the same way, so the targets must already exist.
    void Run()
    {
        Section(QStringLiteral("TABLES"), 7, [&](const QStringList& f, qsizetype) { D.AddEntity(f[2], f[1]); });
        Section(QStringLiteral("COLUMNS"), 13, [&](const QStringList& f, qsizetype line) {
            TTMS_ER_EntityKW* e = D.Entities(Index(f[1], D.EntityCount(), line, QStringLiteral("table")));
            e->AddAttribute(f[3], f[2], f[7], f[10], f[4] == QLatin1String("1"), f[5] == QLatin1String("1"), false);
        });
        Section(QStringLiteral("RELATIONS"), 3, [&](const QStringList& f, qsizetype line) {
            TTMS_ER_EntityKW* p = D.Entities(Index(f[1], D.EntityCount(), line, QStringLiteral("table")));
            TTMS_ER_EntityKW* c = D.Entities(Index(f[2], D.EntityCount(), line, QStringLiteral("table")));
            TTMS_ER_RelationshipKW* r = D.AddRelationship({}, {}, TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW);
            r->SetParentEntity(p);
            r->SetChildEntity(c);
        });
        Section(QStringLiteral("RELATION_MEMBERS"), 3, [&](const QStringList& f, qsizetype line) {
            const qint64 rel = Number(f[0], line);
            // The range is checked on the 64-bit value, before the cast to int could cut a large
            // number down to a valid index.
            if (rel < 0 || rel >= D.RelationshipCount())
                throw ETMS_ER_ExceptionKW(
                    QStringLiteral("Error occures when parsing section <%1>.\r\nUnexpected relationship ID = %2")
                        .arg(QStringLiteral("RELATION_MEMBERS"))
                        .arg(rel));
            TTMS_ER_RelationshipKW* r = D.Relationships(int(rel));
            try {
                // File positions count from 1 and member indexes from 0: the identifier 30002
                // gives position 2 and so index 1.
                r->Members().Add(ColumnPosition(f[1], line) - 1, ColumnPosition(f[2], line) - 1);
            } catch (const ETMS_ER_ExceptionKW& e) {
                // The exception is thrown again with the line number, which the member list
                // doesn't know.
                throw ETMS_ER_ExceptionKW(QStringLiteral("Line %1: %2").arg(line + 1).arg(e.Message()));
            }
        });
        // This has to wait until all members are read, since it looks at the last one of each
        // relationship: if its child column belongs to the primary key, the relationship is
        // identifying. One without members is not.
        for (int i = 0; i < D.RelationshipCount(); ++i) {
            TTMS_ER_RelationshipKW* r = D.Relationships(i);
            const int n = r->Members().Count();
            bool identifying = false;
            if (n > 0) {
                const int child = r->Members().Items(n - 1)->ChildIndex();
                TTMS_ER_DiagramBlockKW* c = r->EndBlock(1);
                identifying =
                    c && child >= 0 && child < c->AttributeCount() && c->Attributes().Items(child)->IsPrimaryKey();
            }
            r->SetIsIdentifying(identifying);
        }
    }

private:
    TTMS_ER_DiagramKW& D;
    QStringList Lines;
    qsizetype SearchStart = 0;

    // Surrounding blanks are ignored, but an empty field is an error, not zero. The message quotes
    // at most 80 characters of the text.
    static qint64 Number(const QString& AText, qsizetype ALine)
    {
        bool ok = false;
        const qint64 v = AText.trimmed().toLongLong(&ok);
        if (!ok)
            throw ETMS_ER_ExceptionKW(
                QStringLiteral("Line %1: \"%2\" is not a valid integer value.").arg(ALine + 1).arg(AText.left(80)));
        return v;
    }

    // Valid numbers run from 0 to ACount - 1; with no entries yet, every number is refused.
    static int Index(const QString& AText, int ACount, qsizetype ALine, const QString& AWhat)
    {
        const qint64 v = Number(AText, ALine);
        if (v < 0 || v >= ACount)
            throw ETMS_ER_ExceptionKW(QStringLiteral("Line %1: %2 number %3 does not exist (%4 found).")
                                          .arg(ALine + 1)
                                          .arg(AWhat)
                                          .arg(v)
                                          .arg(ACount));
        return int(v);
    }

    // The column identifier is (table + 1) x 10000 + the column's position from 1: the position is the
    // number below 10000 (an identifier below 10000 is a position itself).
    static int ColumnPosition(const QString& AText, qsizetype ALine)
    {
        const qint64 v = Number(AText, ALine);
        if (v < 0)
            throw ETMS_ER_ExceptionKW(
                QStringLiteral("Line %1: column identifier %2 is negative.").arg(ALine + 1).arg(v));
        return int(v % 10000);
    }

    // Calls ALine for each data line between the two markers, passing its fields and its index
    // from 0, which messages show plus 1. If either marker isn't found, no line is handled and no
    // error is raised.
    void Section(const QString& AName, int AMinColumns, const std::function<void(const QStringList&, qsizetype)>& ALine)
    {
        const QString begin = QStringLiteral("<%1>").arg(AName), end = QStringLiteral("<END_%1>").arg(AName);
        const qsizetype b = Lines.indexOf(begin, SearchStart);
        const qsizetype e = b < 0 ? -1 : Lines.indexOf(end, b + 1);
        if (b < 0 || e < 0) {
            ++SearchStart;
            return;
        }
        // The line right after the opening marker is skipped, so data starts at b + 2.
        for (qsizetype i = b + 2; i < e; ++i) {
            const QStringList fields = SplitCsvLine(Lines[i]);
            if (fields.size() < AMinColumns)
                throw ETMS_ER_ExceptionKW(QStringLiteral("Error occures when parsing section <%1>.\r\nExpected column "
                                                         "count more or equal %2 but found %3.")
                                              .arg(AName)
                                              .arg(AMinColumns)
                                              .arg(fields.size()));
            ALine(fields, i);
        }
        // The next search begins behind this section, so a later one is not found if it stands
        // earlier in the text.
        SearchStart = e + 1;
    }
};

void TTMS_ER_DiagramKW::ImportFromText(const QString& AText)
{
    // Read into a fresh diagram: a failed import leaves the shown diagram as it was.
    TTMS_ER_DiagramKW imported;
    imported.BeginUpdate();
    imported.FFont = FFont;
    imported.FAutoSizeByTextLength = FAutoSizeByTextLength;
    imported.FMaxBlockAutoWidth = FMaxBlockAutoWidth;
    TTMS_ER_DiagramImporterKW(imported, AText).Run();
    // What a clear keeps: display options, aspects, title and print zoom.
    imported.FEntityDisplayOptions = FEntityDisplayOptions;
    imported.FViewDisplayOptions = FViewDisplayOptions;
    imported.FKeyDisplayOptions = FKeyDisplayOptions;
    imported.FTitle = FTitle;
    imported.FPrintZoom = FPrintZoom;
    imported.FAspects.Assign(FAspects);
    imported.FDefaultAspects[0] = FDefaultAspects[0];
    imported.FDefaultAspects[1] = FDefaultAspects[1];
    // Every parsing error has been thrown by now; only from here on does the shown diagram change.
    // Taking the content and laying it out form one update.
    BeginUpdate();
    TakeContentFrom(imported);
    AutoLayout(nullptr);
    EndUpdate();
}

void TTMS_ER_DiagramKW::Import(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    constexpr qint64 MaxFileSize = qint64(1) << 30;
    // The size is checked before the whole file is read into memory; exactly 1 GiB (1073741824
    // bytes) still passes.
    if (f.size() > MaxFileSize)
        throw ETMS_ER_ExceptionKW(QStringLiteral("File \"%1\" is too large to import.").arg(AFileName));
    ImportFromText(DecodeFileText(f.readAll()));
}

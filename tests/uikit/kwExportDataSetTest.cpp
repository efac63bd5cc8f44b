// Data-set export to delimited text: files that any reader of delimited text reads back (enclosing,
// doubled delimiters, line breaks, non-Latin text in every encoding), fixed width, header lines, floats
// that keep their value, selected rows, the options string, the targets' answers; and the options dialog.
#include "AnsiCodePage.h"
#include "ScriptedDialogs.h"
#include "Stream.h"
#include "TestSupport.h"
#include "db/DataSetTableModel.h"
#include "db/MemDataSet.h"
#include "export/kwExportDataSet.h"
#include "export/kwExportDataSetOptionForm.h"
#include "logging/kwProcessLog.h"
#include "logging/kwProcessLogForm.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

// A reader of delimited text as RFC 4180 describes it (separator and quote given): a field that starts
// with the quote runs to the next single quote, a doubled quote inside stands for one; records end at CR
// LF, CR or LF outside quotes. A quote inside an unenclosed field or text after a closing quote is an error.
std::vector<QStringList> ReadDelimited(const QString& AText, QChar ASep, QChar AQuote, QString* AError = nullptr)
{
    // Each turn of the outer loop reads one field and then what ends it. The row is pushed only
    // when a line break or the end of the text follows the field, so a final CR LF adds no extra
    // row, while a blank line gives a row with one empty field.
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    qsizetype i = 0;
    const qsizetype n = AText.size();
    // A failure returns no rows at all, so a caller that checks the row count stops before it
    // indexes anything. The reason and the position go to AError, which may be null.
    auto fail = [&](const char* AWhy) {
        if (AError)
            *AError = QString::fromLatin1(AWhy) + QStringLiteral(" at ") + QString::number(i);
        return std::vector<QStringList>{};
    };
    while (i < n) {
        if (AText[i] == AQuote) {
            ++i;
            for (;;) {
                if (i >= n)
                    return fail("unterminated quote");
                if (AText[i] == AQuote) {
                    // A quote directly followed by another is content, a single one closes the
                    // field: "a""b" in enclosing quotes reads as a"b. The look-ahead checks the
                    // length first, because the closing quote may be the last character of the
                    // text.
                    if (i + 1 < n && AText[i + 1] == AQuote) {
                        field += AQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += AText[i++];
            }
            // After the closing quote only a separator, a line break or the end may follow.
            // Without this check, an exporter that forgets to double an inner quote could pass
            // unnoticed.
            if (i < n && AText[i] != ASep && AText[i] != u'\r' && AText[i] != u'\n')
                return fail("text after closing quote");
        } else {
            while (i < n && AText[i] != ASep && AText[i] != u'\r' && AText[i] != u'\n') {
                if (AText[i] == AQuote)
                    return fail("quote inside an unenclosed field");
                field += AText[i++];
            }
        }
        row << field;
        field.clear();
        if (i < n && AText[i] == ASep) {
            ++i;
            if (i == n)
                row << QString();
            continue;
        }
        // CR and LF are each optional here, so CR LF is taken as one record end and a lone CR or a
        // lone LF counts as one too.
        if (i < n && AText[i] == u'\r')
            ++i;
        if (i < n && AText[i] == u'\n')
            ++i;
        rows.push_back(row);
        row.clear();
    }
    return rows;
}

QByteArray ReadFile(const QString& APath)
{
    // The check is an EXPECT because an ASSERT can only return from a void function. A file that
    // does not open therefore fails the test and yields empty bytes.
    QFile f(APath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ID, NAME (40), AMOUNT (float), FLAG (Boolean), NOTE (memo); rows given as values.
class Rows
{
public:
    Rows()
    {
        Ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 40);
        Ds.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
        Ds.FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean);
        Ds.FieldDefs().Add(QStringLiteral("NOTE"), TFieldType::ftMemo);
        Ds.Open();
        // The label holds a comma on purpose: with logical names the header line itself has to be
        // enclosed, or it would read back as six columns instead of five.
        Ds.FieldByName(QStringLiteral("NAME")).SetDisplayLabel(QStringLiteral("Name, full"));
    }
    // The values go in the order of the field definitions above. The amount is a QVariant so that
    // a test can pass null for it.
    void Add(int AId, const QString& AName, const QVariant& AAmount, bool AFlag, const QString& ANote)
    {
        Ds.AppendRecord({AId, AName, AAmount, AFlag, ANote});
    }
    db::MemDataSet Ds;
};

// An exporter over the rows that logs into a window-less log.
void Prepare(TExportDataSetKW& AExp, db::DataSet& ADs)
{
    // The dataset has to be set before AddAllFields, which throws without one.
    AExp.SetDataset(&ADs);
    auto log = std::make_unique<TProcessLogKW>();
    log->SetOptions({TProcessLogOptionKW::propLogWithoutForm});
    AExp.SetProcessLog(std::move(log));
    // This must stand before AddAllFields, which passes over memo fields while the switch is off;
    // NOTE would otherwise be missing from the output.
    AExp.ExportMemos = true;
    AExp.AddAllFields();
}

// Decodes the stream as ANSI, the exporter's default encoding, so it suits only exporters whose
// encoding was left alone.
QString StreamText(TExportDataSetKW& AExp)
{
    TMemoryStream s;
    EXPECT_TRUE(AExp.ExportDatasetToStream(s));
    return StringFromAnsi(s.Bytes());
}

struct EncodingCase
{
    // Separator and Delimiter configure the exporter, while Sep and Quote tell the reader which
    // characters to expect. The two pairs must name the same characters in each case, as nothing
    // derives one from the other.
    const char* Name;
    TDatasetExportStreamEncodingKW Encoding;
    TDatasetExportFieldSeparatorKW Separator;
    TDatasetExportFieldDelimiterKW Delimiter;
    QChar Sep, Quote;
    bool NonLatin; // ANSI cannot hold Cyrillic and CJK text
};
using talvex::test::PrintTo;

class ExportReadBack : public ::testing::TestWithParam<EncodingCase>
{
};

// The file reads back equal through a reader of delimited text, whatever the values hold.
TEST_P(ExportReadBack, FileReadsBackEqual)
{
    const EncodingCase& c = GetParam();
    Rows r;
    const QString cyr = c.NonLatin ? QStringLiteral("Заказ №5 \u6F22\u5B57") : QStringLiteral("Müller & Söhne");
    // The values hold the separators of all three cases, both quote characters, all three kinds of
    // line break and a null string. The memo column gets the same list backwards, so each value
    // passes through a string field and a memo field: row 1 has "plain" as its name and the null
    // string as its note.
    const QStringList names = {QStringLiteral("plain"),
                               QStringLiteral("a,b;c\td e"),
                               QStringLiteral("say \"hi\" and 'bye'"),
                               QStringLiteral("two\r\nlines\nand\rthree"),
                               cyr,
                               QString()};
    for (int i = 0; i < names.size(); ++i)
        r.Add(i + 1, names[i], 0.1 + 0.2 * i, i % 2 == 0, names[names.size() - 1 - i]);
    QTemporaryDir dir;
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.FileName = dir.filePath(QStringLiteral("out.csv"));
    exp.SetStreamEncoding(c.Encoding);
    exp.SetFieldSeparatorType(c.Separator);
    exp.SetFieldDelimiterType(c.Delimiter);
    // The header then carries display labels, which is why "Name, full" is expected below in place
    // of NAME.
    exp.LogicalNames = true;
    ASSERT_TRUE(exp.ExportDatasetToFile());

    // The bytes are decoded here independently of the exporter. For both Unicode encodings the
    // byte order mark must be present, and it is cut off before parsing, since it would otherwise
    // become part of the first header name.
    const QByteArray bytes = ReadFile(exp.FileName);
    QString text;
    switch (c.Encoding) {
    case TDatasetExportStreamEncodingKW::de_encode_UTF8:
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        text = QString::fromUtf8(bytes.mid(3));
        break;
    case TDatasetExportStreamEncodingKW::de_encode_UTF16:
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
        // The length is counted in 16-bit units, hence the two mark bytes are taken off before
        // halving. The units are read in the host's byte order, which has to be little-endian to
        // match the FF FE mark.
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        break;
    case TDatasetExportStreamEncodingKW::de_encode_ANSI:
        text = StringFromAnsi(bytes);
        break;
    }
    QString error;
    const auto rows = ReadDelimited(text, c.Sep, c.Quote, &error);
    // Six records and the header make seven rows. A parse error gives none, so this assertion also
    // guards the indexing below and prints the reader's reason.
    ASSERT_EQ(rows.size(), std::size_t(names.size() + 1)) << error.toStdString();
    EXPECT_EQ(rows[0], (QStringList{"ID", "Name, full", "AMOUNT", "FLAG", "NOTE"}));
    for (int i = 0; i < names.size(); ++i) {
        const QStringList& row = rows[std::size_t(i + 1)];
        ASSERT_EQ(row.size(), 5);
        EXPECT_EQ(row[0], QString::number(i + 1));
        EXPECT_EQ(row[1], names[i]);
        // The comparison is exact, not approximate. For i = 1 the sum is 0.30000000000000004,
        // which a text rounded to 15 digits would turn into 0.3.
        EXPECT_EQ(row[2].toDouble(), 0.1 + 0.2 * i) << row[2].toStdString();
        // The Boolean texts were not set, so the defaults 1 and 0 apply.
        EXPECT_EQ(row[3], i % 2 == 0 ? u"1" : u"0");
        EXPECT_EQ(row[4], names[names.size() - 1 - i]);
    }
    EXPECT_FALSE(exp.ProcessLog()->HasErrors());
}

using E = TDatasetExportStreamEncodingKW;
using S = TDatasetExportFieldSeparatorKW;
using D = TDatasetExportFieldDelimiterKW;
// Each encoding is paired with a different separator, and the ANSI case also switches to the
// single quote, so the doubling of quotes is tried with both characters.
INSTANTIATE_TEST_SUITE_P(Cases, ExportReadBack,
                         ::testing::Values(EncodingCase{"Utf8Comma", E::de_encode_UTF8, S::defsCOMMAkw,
                                                        D::defdDOUBLEQUOTEkw, u',', u'"', true},
                                           EncodingCase{"Utf16Semicolon", E::de_encode_UTF16, S::defsSEMICOLONkw,
                                                        D::defdDOUBLEQUOTEkw, u';', u'"', true},
                                           EncodingCase{"AnsiTabSingleQuote", E::de_encode_ANSI, S::defsTABkw,
                                                        D::defdSINGLEQUOTEkw, u'\t', u'\'', false}),
                         ByName);

// The delimited text also reads back through Python's csv module, the reader most users hold.
TEST(ExportDataSet, PythonCsvReaderReadsTheFileBack)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no python3";
    Rows r;
    r.Add(1, QStringLiteral("a,\"b\"\r\nc"), 1.5, true, QStringLiteral("Ärger ü \u4E2D"));
    QTemporaryDir dir;
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.FileName = dir.filePath(QStringLiteral("py.csv"));
    exp.SetStreamEncoding(E::de_encode_UTF8);
    ASSERT_TRUE(exp.ExportDatasetToFile());
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv,sys,json\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))"),
              exp.FileName});
    ASSERT_TRUE(py.waitForFinished(20000));
    const QByteArray out = py.readAllStandardOutput().trimmed();
    // These are raw strings: the backslashes are the ones JSON prints, so \r\n here is four
    // characters of output that stand for the line break in the value.
    EXPECT_EQ(out, QByteArray(R"([["ID", "Name, full", "AMOUNT", "FLAG", "NOTE"], ["1", "a,\"b\"\r\nc", "1.5", "1", )"
                              R"("\u00c4rger \u00fc \u4e2d"]])"));
}

TEST(ExportDataSet, ValueWithoutDelimiterLogsThatItCannotBeDelimited)
{
    Rows r;
    r.Add(1, QStringLiteral("a,b"), 1, true, QString());
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.SetFieldDelimiterType(D::defdNONEkw);
    exp.WriteHeader = false;
    // The name goes out as it is, so the line reads as six fields where there are five. The export
    // still answers true; only the log tells of the ambiguity.
    EXPECT_EQ(StreamText(exp), QStringLiteral("1,a,b,1,1,\r\n"));
    EXPECT_TRUE(
        exp.ProcessLog()->HistoryTextAsString().contains(QStringLiteral("Record 1: Cannot properly delimit field!")));
}

// Floats keep their value: the shortest text that reads back to the same double, never a rounded form.
TEST(ExportDataSet, FloatsWriteTheShortestTextThatReadsBack)
{
    const double values[] = {0.1 + 0.2, 1234567890.12345678, 1.0 / 3.0, 2.5, 1e-20, -123456789012345678.0};
    Rows r;
    for (double v : values)
        r.Add(1, QString(), v, false, QString());
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    // Drops the fields that Prepare added, so that each line consists of the amount alone and can
    // be converted back directly.
    exp.RemoveAllFields();
    exp.AddField(&r.Ds.FieldByName(QStringLiteral("AMOUNT")));
    exp.WriteHeader = false;
    // The text ends with CR LF, so a plain split would give an empty seventh part; skipping empty
    // parts leaves one line per value.
    const QStringList lines = StreamText(exp).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(std::size(values)));
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].toDouble(), values[i]) << lines[i].toStdString();
        // Reading back equal is not enough, as a text with needless digits would pass that too.
        // This check pins the shortest form, so 2.5 stays 2.5 without a tail of zeros.
        EXPECT_EQ(lines[i], QString::number(values[i], 'g', QLocale::FloatingPointShortest));
    }
    EXPECT_EQ(lines[3], u"2.5");
}

// Each type's text: Booleans by their texts, dates and times in the locale's formats (a time without a
// zone), bytes as hexadecimal pairs, null as nothing.
TEST(ExportDataSet, ValuesAreRenderedByTheirType)
{
    // A default-constructed QLocale is a copy of the current default. It is put back before the
    // comparison so that later tests in the process see the locale they started with.
    const QLocale saved;
    // Pinning the locale makes the expected text independent of the machine; this one writes the
    // day before the month, 09/03/2026 for 9 March.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    db::MemDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("D"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("T"), TFieldType::ftTime);
    ds.FieldDefs().Add(QStringLiteral("S"), TFieldType::ftDateTime);
    ds.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftVarBytes, 8);
    ds.FieldDefs().Add(QStringLiteral("F"), TFieldType::ftBoolean);
    ds.Open();
    // The byte array is built with an explicit length because its last byte is zero and would
    // otherwise be taken for the end of the string.
    ds.AppendRecord({QDate(2026, 3, 9), QTime(13, 45, 30), QDateTime(QDate(2026, 3, 9), QTime(7, 5, 0)),
                     QByteArray("\x01\xAB\x00", 3), true});
    // Five nulls leave just the four separators. The Boolean null is empty as well and does not
    // turn into the text for false.
    ds.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    TExportDataSetKW exp;
    Prepare(exp, ds);
    // Prepare called AddAllFields while this was off, so B was passed over. The second call adds
    // only what is not yet listed, which puts B behind F although it was defined before it.
    exp.ExportBlobs = true;
    exp.AddAllFields(); // the bytes join at the end
    exp.WriteHeader = false;
    exp.TrueString = QStringLiteral("yes");
    const QString text = StreamText(exp);
    QLocale::setDefault(saved);
    EXPECT_EQ(text.toStdString(), std::string("09/03/2026,13:45:30,09/03/2026 07:05:00,yes,01 AB 00\r\n,,,,\r\n"));
}

TEST(ExportDataSet, FixedWidthPadsAndNeverQuotes)
{
    Rows r;
    r.Add(42, QStringLiteral("x,y"), QVariant(), true, QString());
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.RemoveAllFields();
    exp.AddField(&r.Ds.FieldByName(QStringLiteral("ID")));
    exp.AddField(&r.Ds.FieldByName(QStringLiteral("NAME")));
    exp.AddField(&r.Ds.FieldByName(QStringLiteral("FLAG")));
    // Without a separator the columns are found by their position, so each value is padded to the
    // width of its field and the comma in "x,y" needs no enclosing.
    exp.SetFieldSeparatorType(S::defsNONEkw);
    exp.WriteHeader = false;
    exp.TrueString = QStringLiteral("yes");
    EXPECT_EQ(StreamText(exp),
              QStringLiteral("42         ") + QStringLiteral("x,y").leftJustified(40) + QStringLiteral("yes\r\n"));
}

TEST(ExportDataSet, HeaderLinesAndPatchedRecordCountAlsoOnTheClipboard)
{
    Rows r;
    for (int i = 0; i < 3; ++i)
        r.Add(i, QStringLiteral("n"), 1, false, QString());
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.TopHeaderLine = QStringLiteral("Top");
    exp.HeaderLines() << QStringLiteral("More");
    exp.RecordCountInHeader = true;
    // Physical names have no comma, so the expected header line carries no quotes.
    exp.LogicalNames = false;
    exp.SetRecordSeparatorType(TDatasetExportRecSepKW::dersLFkw);
    // The count line is the number 3 padded with blanks, and the padding is part of the expected
    // text. It comes after the free header lines and before the column names.
    const QString expected =
        QStringLiteral("Top\nMore\n3         \nID,NAME,AMOUNT,FLAG,NOTE\n0,n,1,0,\n1,n,1,0,\n2,n,1,0,\n");
    EXPECT_EQ(StreamText(exp), expected);
    // The clipboard must receive the same text as the stream, without a byte order mark, whatever
    // encoding is set for files. The last check makes sure that the run leaves this setting as it
    // found it.
    exp.SetStreamEncoding(E::de_encode_UTF8);
    ASSERT_TRUE(exp.ExportDatasetToClipBoard());
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(exp.StreamEncoding(), E::de_encode_UTF8);
}

TEST(ExportDataSet, SelectedRowsOnlyAndTheCursorComesBack)
{
    Rows r;
    std::vector<db::Bookmark> marks;
    for (int i = 1; i <= 4; ++i) {
        r.Add(i, QStringLiteral("r%1").arg(i), 1, false, QString());
        // A bookmark is taken from the current row, so it has to be fetched right after its row
        // was appended. This marks rows 2 and 4.
        if (i == 4 || i == 2)
            marks.push_back(r.Ds.GetBookmark());
    }
    // The cursor is parked on a row that is not selected, so ending on 3 proves a restore and not
    // merely where the walk happened to stop.
    r.Ds.SetRecNo(3);
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.RemoveAllFields();
    exp.AddField(&r.Ds.FieldByName(QStringLiteral("ID")));
    exp.WriteHeader = false;
    // The exporter is given a pointer to the vector, so the marks have to live until the export
    // has run.
    exp.SetSelectedRows(&marks);
    EXPECT_EQ(StreamText(exp), QStringLiteral("2\r\n4\r\n"));
    EXPECT_EQ(exp.RecordCount(), 2);
    EXPECT_EQ(r.Ds.RecNo(), 3);
}

// Written in full, the rows are walked from the first to the end; the user's row stays current, and a
// grid over the dataset (behind the progress box) still shows its rows while the walk runs.
TEST(ExportDataSet, AllRowsTheCursorComesBackAndAGridKeepsItsRows)
{
    Rows r;
    for (int i = 1; i <= 4; ++i)
        r.Add(i, QStringLiteral("r%1").arg(i), 1, false, QString());
    // The row is chosen before AfterScroll is hooked up, so this move is not recorded among the
    // paints.
    r.Ds.SetRecNo(3);
    db::DataSource source(&r.Ds);
    db::DataSetTableModel grid;
    grid.SetDataSource(&source);
    QStringList painted;
    // Stands in for a repaint: at each cursor move it reads the NAME cell of the grid's first row.
    // If the grid lost its rows during the walk, the cell would come back blank and spoil the
    // count below.
    r.Ds.AfterScroll = [&](db::DataSet&) { painted << grid.data(grid.index(0, 1)).toString(); };
    TExportDataSetKW exp;
    Prepare(exp, r.Ds);
    exp.RemoveAllFields();
    exp.AddField(&r.Ds.FieldByName(QStringLiteral("ID")));
    exp.WriteHeader = false;
    EXPECT_EQ(StreamText(exp), QStringLiteral("1\r\n2\r\n3\r\n4\r\n"));
    EXPECT_EQ(r.Ds.RecNo(), 3);
    // Without this check an empty list would pass the count comparison as 0 == 0, and first()
    // needs an element.
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_EQ(painted.first(), QStringLiteral("r1"));
    EXPECT_EQ(painted.count(QStringLiteral("r1")), painted.size()) << "no blank paint during the walk";
}

// The file target answers what the run answered; a file that cannot be created answers false.
TEST(ExportDataSet, FileTargetAnswersTheRunsResult)
{
    QTemporaryDir dir;
    TExportDataSetKW exp;
    // Prepare is not used here because it sets a dataset, and the first half of this test needs an
    // exporter without one.
    auto log = std::make_unique<TProcessLogKW>();
    log->SetOptions({TProcessLogOptionKW::propLogWithoutForm});
    exp.SetProcessLog(std::move(log));
    exp.FileName = dir.filePath(QStringLiteral("empty.csv"));
    // The run answers false, yet the file exists with no bytes: the target is created even when
    // there turns out to be nothing to export.
    EXPECT_FALSE(exp.ExportDatasetToFile()); // no dataset
    EXPECT_TRUE(QFile::exists(exp.FileName));
    EXPECT_EQ(QFileInfo(exp.FileName).size(), 0);
    EXPECT_TRUE(exp.ProcessLog()->HistoryTextAsString().contains(
        QStringLiteral("No dataset specified --> no data to export!")));
    // The folders do not exist and are not created on the way, so opening fails. This is told by a
    // false answer and a log line, not by an exception.
    exp.FileName = dir.filePath(QStringLiteral("missing/folder/x.csv"));
    EXPECT_FALSE(exp.ExportDatasetToFile());
    EXPECT_TRUE(exp.ProcessLog()->HistoryTextAsString().contains(QStringLiteral("Error opening ") + exp.FileName));
}

// What the results window of an export shows while it stands: its end text, its history, and what the
// target holds at that moment.
struct ResultsSeen
{
    // Counts the runs of the script, so that a test can tell a window that never appeared from one
    // that showed empty values.
    int Shown = 0;
    QString EndText;
    QString History;
    QByteArray File;
    QString Clipboard;
};

// The exporter's own log with its results shown; the results window is answered by a scripted modal run
// that reads the file (or the clipboard) while it stands.
ScriptedModal ReadWhileResultsStand(ResultsSeen& ASeen, const QString& AFileName)
{
    // ASeen is held by reference, so it has to be declared before the modal and outlive it. The
    // file name is copied.
    return ScriptedModal([&ASeen, AFileName](QDialog& ADialog) {
        auto* results = dynamic_cast<TfrmProcessLogKW*>(&ADialog);
        EXPECT_NE(results, nullptr);
        // An EXPECT does not stop the function, so a dialog of another type must be turned away
        // here before the pointer is used.
        if (!results)
            return int(QDialog::Rejected);
        ++ASeen.Shown;
        ASeen.EndText = results->lblMainText->text();
        for (const TProcessLogRecordKW& r : results->HistoryRecords())
            ASeen.History += r.LogText + u'\n';
        // An empty name means that there is no file to read, as in the clipboard test and in the
        // one on the full device.
        if (!AFileName.isEmpty())
            ASeen.File = ReadFile(AFileName);
        ASeen.Clipboard = QApplication::clipboard()->text();
        return int(QDialog::Accepted);
    });
}

void ShowOwnResults(TExportDataSetKW& AExp, db::DataSet& ADs)
{
    // Unlike Prepare this sets no log, so the exporter uses its own, which has a window. Memos
    // stay off as well, which is why the rows below end after FLAG.
    AExp.SetDataset(&ADs);
    AExp.AddAllFields();
    AExp.WriteHeader = false;
    AExp.SetShowProgress(true);
    AExp.ShowResults = true;
}

// The results say the export is done only once the file holds every row and is closed, and the
// clipboard holds the text; "records written" never stands over an empty file.
TEST(ExportDataSet, TheTargetIsWholeWhileTheResultsStand)
{
    Rows r;
    r.Add(1, QStringLiteral("one"), 1, true, QString());
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("tables.csv"));
    {
        ResultsSeen seen;
        const ScriptedModal modal = ReadWhileResultsStand(seen, fileName);
        TExportDataSetKW exp;
        ShowOwnResults(exp, r.Ds);
        exp.FileName = fileName;
        ASSERT_TRUE(exp.ExportDatasetToFile());
        ASSERT_EQ(seen.Shown, 1);
        EXPECT_EQ(seen.EndText, QStringLiteral("Process finished"));
        EXPECT_TRUE(seen.History.contains(QStringLiteral("1 records written")));
        EXPECT_TRUE(seen.History.contains(QStringLiteral("Closing ") + fileName));
        // The script read the file through a handle of its own while the window was up. Rows still
        // sitting in the exporter's buffer would be missing from these bytes.
        EXPECT_EQ(seen.File, QByteArray("1,one,1,1\r\n"));
    }
    {
        // A known earlier text makes a clipboard that is filled too late visible: the script would
        // then see "before".
        QApplication::clipboard()->setText(QStringLiteral("before"));
        ResultsSeen seen;
        const ScriptedModal modal = ReadWhileResultsStand(seen, {});
        TExportDataSetKW exp;
        ShowOwnResults(exp, r.Ds);
        ASSERT_TRUE(exp.ExportDatasetToClipBoard());
        ASSERT_EQ(seen.Shown, 1);
        EXPECT_EQ(seen.Clipboard, QStringLiteral("1,one,1,1\r\n"));
    }
}

// A file whose data cannot be written is told as a failure in the results, not as finished.
TEST(ExportDataSet, AWriteThatFailsIsToldAsAFailure)
{
    // On Linux this device opens normally but refuses written data as if the disk were full. The
    // failure therefore comes during writing, unlike the missing folder, where opening already
    // fails.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that refuses every write";
    Rows r;
    r.Add(1, QStringLiteral("one"), 1, true, QString());
    ResultsSeen seen;
    // No file name is passed, because reading this device yields zero bytes without end and the
    // script would never return.
    const ScriptedModal modal = ReadWhileResultsStand(seen, {});
    TExportDataSetKW exp;
    ShowOwnResults(exp, r.Ds);
    exp.FileName = QStringLiteral("/dev/full");
    // The exception reaches the caller, but the results window has been shown before that, as the
    // next check requires.
    EXPECT_ANY_THROW(exp.ExportDatasetToFile());
    ASSERT_EQ(seen.Shown, 1);
    EXPECT_EQ(seen.EndText, QStringLiteral("Process aborted by error"));
    EXPECT_TRUE(seen.History.contains(QStringLiteral("Cannot write to file"))) << seen.History.toStdString();
}

TEST(ExportDataSet, FieldListNeedsADataSetAndSkipsHiddenMemoAndBlobFields)
{
    TExportDataSetKW exp;
    EXPECT_EQ(MessageOf([&] { exp.AddAllFields(); }), u"TExportDataSetKW: No valid dataset has been specified!");
    Rows r;
    // FLAG is left out because it is hidden and NOTE because it is a memo, so three of the five
    // fields remain.
    r.Ds.FieldByName(QStringLiteral("FLAG")).SetVisible(false);
    exp.SetDataset(&r.Ds);
    exp.AddAllFields();
    QStringList names;
    for (db::Field* f : exp.RelevantFields())
        names << f->FieldName();
    EXPECT_EQ(names, (QStringList{"ID", "NAME", "AMOUNT"}));
    // With both switches on, the second call adds just the two missing fields: 3 + 2 gives 5,
    // where a plain append would give 8.
    exp.ExportMemos = exp.ExportNoVisibleFields = true;
    exp.AddAllFields(); // no field twice
    EXPECT_EQ(exp.RelevantFields().size(), 5);
}

TEST(ExportDataSet, TextSettersAcceptTheirTextsAndRefuseOthers)
{
    TExportDataSetKW exp;
    // Only the first character of a longer text is taken. A text that matches a known separator
    // selects that type, and an empty one selects the type without a separator.
    exp.SetFieldSeparator(QStringLiteral("|x"));
    EXPECT_EQ(exp.FieldSeparatorType(), S::defsOTHERkw);
    EXPECT_EQ(exp.FieldSeparator(), u"|");
    exp.SetFieldSeparator(QStringLiteral("\t"));
    EXPECT_EQ(exp.FieldSeparatorType(), S::defsTABkw);
    exp.SetFieldSeparator(QString());
    EXPECT_EQ(exp.FieldSeparatorType(), S::defsNONEkw);
    EXPECT_EQ(MessageOf([&] { exp.SetFieldDelimiter(QStringLiteral("`")); }),
              u"TExportDataSetKW: Attempt to set invalid Field Delimiter");
    EXPECT_EQ(MessageOf([&] { exp.SetRecordSeparator(QStringLiteral("\n\r")); }),
              u"TExportDataSetKW: Attempt to set invalid Record Separator");
    // SINGLEQUOTE is accepted as a second spelling, but the name reads back as APOSTROPHE. An
    // unknown name does not throw, unlike the setters that take the characters themselves.
    exp.SetFieldDelimiterName(QStringLiteral("SINGLEQUOTE"));
    EXPECT_EQ(exp.FieldDelimiterName(), u"APOSTROPHE");
    exp.SetRecordSeparatorName(QStringLiteral("bogus"));
    EXPECT_EQ(exp.RecordSeparatorName(), u"CRLF");
}

TEST(ExportDataSet, OptionsStringRoundTripsAndEmptyFallsBack)
{
    TExportDataSetKW exp;
    // Pins the whole default string, including the order of the keys and the empty entries, so a
    // change to any default or key shows up here.
    EXPECT_EQ(exp.OptionsString(), u"FS=[CO],SENC=[ANSI],FSOC=[],FD=[DQ],RS=[CRLF],BT=[1],BF=[0],EH=[1],LN=[1],"
                                   u"RCIH=[0],CNIH=[1],FN=[],EXDT=[0],EXCLP=[0]");
    exp.SetFieldSeparator(QStringLiteral("|"));
    exp.SetStreamEncoding(E::de_encode_UTF16);
    exp.SetFieldDelimiterType(D::defdSINGLEQUOTEkw);
    exp.SetRecordSeparatorType(TDatasetExportRecSepKW::dersLFkw);
    // The quotes, the comma and the blank in the file name are characters that would break a
    // reader which simply splits the string at commas or forgets to escape.
    exp.TrueString = QStringLiteral("ja \"J\"");
    exp.FalseString = QStringLiteral("nein,N");
    exp.LogicalNames = false;
    exp.RecordCountInHeader = exp.ExportDisplayTexts = exp.ExportToClipboard = true;
    exp.FileName = QStringLiteral("/tmp/my exports/a.csv");
    const QString text = exp.OptionsString();
    TExportDataSetKW back;
    back.SetOptionsString(text);
    EXPECT_EQ(back.OptionsString(), text);
    // The values are also compared one by one, because two equal strings would not reveal a value
    // that gets lost in writing.
    EXPECT_EQ(back.TrueString, exp.TrueString);
    EXPECT_EQ(back.FalseString, exp.FalseString);
    EXPECT_EQ(back.FileName, exp.FileName);
    EXPECT_EQ(back.FieldSeparator(), u"|");

    // An empty string does not keep the earlier values. Separator, delimiter and Boolean texts go
    // back to their defaults, while the header switches, which are on in a new exporter, end up
    // off.
    back.SetOptionsString(QString());
    EXPECT_FALSE(back.WriteHeader || back.LogicalNames || back.ColumnNamesInHeader);
    EXPECT_EQ(back.OptionsString(), u"FS=[CO],SENC=[ANSI],FSOC=[],FD=[DQ],RS=[CRLF],BT=[1],BF=[0],EH=[0],LN=[0],"
                                    u"RCIH=[0],CNIH=[0],FN=[],EXDT=[0],EXCLP=[0]");
}

// --- The options dialog

class ExportDialog : public ::testing::Test
{
protected:
    TfrmExportDataSetOptionsKW Dlg;
};

TEST_F(ExportDialog, OkFollowsTheRequiredTexts)
{
    Dlg.SetTrueString(QStringLiteral("1"));
    Dlg.SetFalseString(QStringLiteral("0"));
    Dlg.SetFileName(QStringLiteral("a.csv"));
    EXPECT_TRUE(Dlg.btnOK->isEnabled());
    struct Step
    {
        std::function<void()> Do;
        bool Ok;
    };
    // The steps build on one another, so their order matters. Choosing the clipboard, for example,
    // makes OK available again although the file name was just cleared, and choosing another
    // separator blocks it until a character is given.
    const Step steps[] = {
        {[&] { Dlg.edtTrue->clear(); }, false},
        {[&] { Dlg.edtTrue->setText(QStringLiteral("J")); }, true},
        {[&] { Dlg.edtFileName->clear(); }, false},
        {[&] { Dlg.rbExportToClipboard->setChecked(true); }, true},
        {[&] { Dlg.rbSepOther->setChecked(true); }, false},
        {[&] { Dlg.edtFieldSeparator->setText(QStringLiteral("|")); }, true},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(Dlg.btnOK->isEnabled(), s.Ok);
    }
    // The clipboard is still chosen from the fourth step, and it has no use for a file name or an
    // encoding.
    EXPECT_FALSE(Dlg.edtFileName->isEnabled());
    EXPECT_FALSE(Dlg.cboxStreamEncoding->isEnabled());
}

TEST_F(ExportDialog, TypingAKnownSeparatorAsOtherChoosesItsItem)
{
    Dlg.show();
    Dlg.rbSepOther->click();
    EXPECT_TRUE(Dlg.edtFieldSeparator->isEnabled());
    // Sends real key events, as a user would, so the dialog has to be shown and the edit enabled
    // by the click before.
    QTest::keyClicks(Dlg.edtFieldSeparator, QStringLiteral(";"));
    EXPECT_EQ(Dlg.FieldSeparator(), S::defsSEMICOLONkw);
    EXPECT_TRUE(Dlg.edtFieldSeparator->text().isEmpty());
    EXPECT_FALSE(Dlg.edtFieldSeparator->isEnabled());
}

TEST_F(ExportDialog, HeaderChoicesFollowWriteHeader)
{
    Dlg.SetWriteHeader(false);
    // The terms are joined with "or", so a single control left enabled is enough to fail the
    // check.
    EXPECT_FALSE(Dlg.cbColumnNamesInHeader->isEnabled() || Dlg.cbRecordCounterInHeader->isEnabled() ||
                 Dlg.rbLogicalNames->isEnabled());
    Dlg.SetWriteHeader(true);
    // The record counter depends on the header alone, but the choice between logical and physical
    // names also needs the column names to be written.
    Dlg.SetColumnNamesInHeader(false);
    EXPECT_TRUE(Dlg.cbRecordCounterInHeader->isEnabled());
    EXPECT_FALSE(Dlg.rbPhysicalNames->isEnabled());
}

TEST_F(ExportDialog, WithoutFileNameTheDialogIsLowerAndOkNeedsNoFile)
{
    Dlg.SetTrueString(QStringLiteral("1"));
    Dlg.SetFalseString(QStringLiteral("0"));
    Dlg.show();
    const int full = Dlg.sizeHint().height();
    // Both Boolean texts are set, so the missing file name is the only thing holding OK back.
    // Hiding that part must lift the requirement too.
    EXPECT_FALSE(Dlg.btnOK->isEnabled());
    Dlg.SetFileNameVisible(false);
    EXPECT_LT(Dlg.sizeHint().height(), full);
    EXPECT_TRUE(Dlg.btnOK->isEnabled());
}

TEST_F(ExportDialog, FieldListsMoveFieldsAndRecaptionByNameRule)
{
    Rows r;
    Dlg.SetRelevantFields({&r.Ds.FieldByName(QStringLiteral("NOTE")), &r.Ds.FieldByName(QStringLiteral("NAME"))});
    // The dialog gets its captions from this callback: the display label for logical names, the
    // field name for physical ones.
    Dlg.OnGetFieldName = [](db::Field* f, bool logical) { return logical ? f->DisplayLabel() : f->FieldName(); };
    Dlg.InitFieldList(&r.Ds, true);
    EXPECT_TRUE(Dlg.btnFields->isVisibleTo(&Dlg));
    ASSERT_EQ(Dlg.lvRelevantFields->count(), 2);
    EXPECT_EQ(Dlg.lvRelevantFields->item(1)->text(), u"Name, full");
    // Two of the five fields are already chosen, so the other list offers the remaining three,
    // with ID first.
    EXPECT_EQ(Dlg.lvDatasetFields->count(), 3);
    // Row 0 is ID. Adding it puts it behind the chosen fields, and the order of NOTE and NAME,
    // which differs from the dataset's, is kept.
    Dlg.lvDatasetFields->setCurrentRow(0);
    Dlg.btnAddFields->click();
    Dlg.rbPhysicalNames->setChecked(true);
    QStringList names;
    for (db::Field* f : Dlg.RelevantFields())
        names << f->FieldName();
    EXPECT_EQ(names, (QStringList{"NOTE", "NAME", "ID"}));
    // Switching the name rule changes the captions of fields already in the list, not only of
    // those added later.
    EXPECT_EQ(Dlg.lvRelevantFields->item(1)->text(), u"NAME");
    Dlg.btnRemoveAllFields->click();
    EXPECT_TRUE(Dlg.RelevantFields().isEmpty());
    EXPECT_EQ(Dlg.lvDatasetFields->count(), 5);
}

// The exporter presets the dialog and takes its values only after OK.
TEST(ExportOptionsFromUser, OkTakesTheValuesCancelKeepsThem)
{
    Rows r;
    for (bool ok : {false, true}) {
        TExportDataSetKW exp;
        exp.SetDataset(&r.Ds);
        exp.AddField(&r.Ds.FieldByName(QStringLiteral("ID")));
        exp.FileName = QStringLiteral("x.csv");
        int shown = 0;
        // The script runs inside GetExportOptionsFromUser and makes the same changes in both
        // rounds; only the last click differs, so the cancelled round proves that the edits are
        // thrown away.
        talvex::test::ScriptedModal modal([ok, &shown](QDialog& ADialog) {
            ++shown;
            auto* d = dynamic_cast<TfrmExportDataSetOptionsKW*>(&ADialog);
            EXPECT_NE(d, nullptr);
            if (!d)
                return int(QDialog::Rejected);
            EXPECT_EQ(d->FieldSeparator(), S::defsCOMMAkw);
            EXPECT_EQ(d->lvRelevantFields->count(), 1);
            // The index is the enum value, so the items of the box have to stay in the order of
            // the enum.
            d->cboxStreamEncoding->setCurrentIndex(int(E::de_encode_UTF8));
            d->rbSepSemicolon->setChecked(true);
            d->btnAddAllFields->click();
            (ok ? d->btnOK : d->btnCancel)->click();
            return d->result();
        });
        EXPECT_EQ(exp.GetExportOptionsFromUser(true, true), ok);
        // Without this count the checks inside the script could be skipped unnoticed if the dialog
        // never came up.
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(exp.StreamEncoding(), ok ? E::de_encode_UTF8 : E::de_encode_ANSI);
        EXPECT_EQ(exp.FieldSeparatorType(), ok ? S::defsSEMICOLONkw : S::defsCOMMAkw);
        EXPECT_EQ(exp.RelevantFields().size(), ok ? 5 : 1);
    }
}

} // namespace

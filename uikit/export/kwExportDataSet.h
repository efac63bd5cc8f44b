#pragma once
// TExportDataSetKW: writes the rows of any dataset as delimited text (or, without a field separator, as
// fixed-width text) to a file, to the clipboard or to a caller's stream.
//
// Layout of one export: a byte-order mark (file target only), the header lines when WriteHeader is set
// (TopHeaderLine, HeaderLines, the record-count line, the column names), then one line per record. A value
// that contains the field separator, the delimiter or a line break is enclosed in the delimiter with every
// delimiter inside doubled, so any reader of delimited text gets the value back; AllwaysUseFieldDelimiter
// encloses every data value. Floats are written as their shortest text that reads back to the same value.
// Texts are encoded as ANSI (Windows-1252), UTF-16LE or UTF-8; the clipboard always gets UTF-16.
//
// All settings fit in one options string (OptionsString) that callers keep between sessions:
//     FS=[CO],SENC=[ANSI],FSOC=[],FD=[DQ],RS=[CRLF],BT=[1],BF=[0],EH=[1],LN=[1],RCIH=[0],CNIH=[1],FN=[],
//     EXDT=[0],EXCLP=[0]
// Reading it never raises: unknown codes fall back to the defaults.
#include "db/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TProcessLogKW;
class TStream;

enum class TDatasetExportRecSepKW { dersCRLFkw, dersCRkw, dersLFkw };
enum class TDatasetExportFieldSeparatorKW {
    defsNONEkw,
    defsTABkw,
    defsSPACEkw,
    defsCOMMAkw,
    defsSEMICOLONkw,
    defsOTHERkw
};
enum class TDatasetExportFieldDelimiterKW { defdDOUBLEQUOTEkw, defdSINGLEQUOTEkw, defdNONEkw };
enum class TDatasetExportStreamEncodingKW { de_encode_ANSI, de_encode_UTF16, de_encode_UTF8 };

// The fields to export, in export order (not owned: they belong to the dataset).
using TExportDataSetRelevantFieldListKW = QList<db::Field*>;
using TGetFieldNameFuncKW = std::function<QString(db::Field* AField, bool ALogicalName)>;
using TGetExportTextProcKW = std::function<void(db::Field* AField, QString& AText)>;

// Codes of the options string and names of the log, per setting.
QString S_ExportFieldSeparatorCode(TDatasetExportFieldSeparatorKW AValue);
QString S_ExportStreamEncodingCode(TDatasetExportStreamEncodingKW AValue);
QString S_ExportFieldDelimiterCode(TDatasetExportFieldDelimiterKW AValue);

class TExportDataSetKW
{
public:
    TExportDataSetKW();
    ~TExportDataSetKW();
    TExportDataSetKW(const TExportDataSetKW&) = delete;
    TExportDataSetKW& operator=(const TExportDataSetKW&) = delete;

    db::DataSet* Dataset() const { return FDataSet; }
    void SetDataset(db::DataSet* AValue) { FDataSet = AValue; }
    // When set, only these records are exported, in list order (not owned).
    const std::vector<db::Bookmark>* SelectedRows() const { return FSelectedRows; }
    void SetSelectedRows(const std::vector<db::Bookmark>* AValue) { FSelectedRows = AValue; }

    // --- Fields
    void AddField(db::Field* AField);
    void RemoveField(db::Field* AField);
    void RemoveAllFields() { FRelevantFields.clear(); }
    void AddAllFields();
    const TExportDataSetRelevantFieldListKW& RelevantFields() const { return FRelevantFields; }
    void SetRelevantFields(const TExportDataSetRelevantFieldListKW& AFields) { FRelevantFields = AFields; }

    // --- Targets
    // The dialog belongs to AParent, the window that asks, so that closing it returns there.
    bool GetExportOptionsFromUser(bool AShowFileName, bool AShowFieldList, QWidget* AParent = nullptr);
    bool ExportDataset();
    bool ExportDatasetToFile();
    bool ExportDatasetToClipBoard();
    bool ExportDatasetToStream(TStream& AStream);

    // --- Separator, delimiter, record separator, encoding
    QString FieldSeparator() const;
    void SetFieldSeparator(const QString& AValue);
    TDatasetExportFieldSeparatorKW FieldSeparatorType() const { return FFieldSeparatorType; }
    void SetFieldSeparatorType(TDatasetExportFieldSeparatorKW AValue) { FFieldSeparatorType = AValue; }
    QString OtherFieldSeparator() const;
    void SetOtherFieldSeparator(const QString& AValue);
    QString FieldDelimiter() const;
    void SetFieldDelimiter(const QString& AValue);
    TDatasetExportFieldDelimiterKW FieldDelimiterType() const { return FFieldDelimiterType; }
    void SetFieldDelimiterType(TDatasetExportFieldDelimiterKW AValue) { FFieldDelimiterType = AValue; }
    QString FieldDelimiterName() const;
    void SetFieldDelimiterName(const QString& AValue);
    QString RecordSeparator() const;
    void SetRecordSeparator(const QString& AValue);
    TDatasetExportRecSepKW RecordSeparatorType() const { return FRecordSeparatorType; }
    void SetRecordSeparatorType(TDatasetExportRecSepKW AValue) { FRecordSeparatorType = AValue; }
    QString RecordSeparatorName() const;
    void SetRecordSeparatorName(const QString& AValue);
    TDatasetExportStreamEncodingKW StreamEncoding() const { return FStreamEncoding; }
    void SetStreamEncoding(TDatasetExportStreamEncodingKW AValue) { FStreamEncoding = AValue; }
    bool StreamAddBOM() const { return FStreamAddBOM; }
    void SetStreamAddBOM(bool AValue) { FStreamAddBOM = AValue; }

    QString OptionsString() const;
    void SetOptionsString(const QString& AValue);

    // --- Progress log. A given log is the exporter's from then on (a log given before is freed); without
    // one the exporter makes its own for each run when ShowProgress is set.
    TProcessLogKW* ProcessLog() const { return FProcessLog.get(); }
    void SetProcessLog(std::unique_ptr<TProcessLogKW> ALog);
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool AValue);

    // --- Plain settings (see the class comment)
    QString FileName;
    bool WriteHeader = true;
    bool ColumnNamesInHeader = true;
    bool LogicalNames = true;
    bool RecordCountInHeader = false;
    TGetFieldNameFuncKW OnGetFieldName;
    TGetExportTextProcKW OnGetExportText;
    QString TrueString = QStringLiteral("1");
    QString FalseString = QStringLiteral("0");
    bool ShowResults = true;
    bool ShowExportOptions = false;
    bool CanEditFileName = true;
    bool CanExportToClipboard = false;
    bool ExportBlobs = false;
    bool ExportMemos = false;
    bool ExportNoVisibleFields = false;
    bool ExportDisplayTexts = false;
    bool ExportToClipboard = false;
    QString TopHeaderLine;
    QString UserDefinedHeaderMessage;
    QString ProgressTitle;
    bool AllwaysUseFieldDelimiter = false;
    int MaxFloatFldLengthBeforeChangeToExpFormat = 15;

    QStringList& HeaderLines() { return FHeaderLines; }
    int RecordCount() const { return FRecordCount; }

    // The column name of a field by the current rule (OnGetFieldName, physical or logical names).
    QString ColumnName(db::Field* AField, bool ALogicalName) const;
    // The text a field's current value is exported as, before quoting.
    QString ValueText(db::Field* AField) const;

private:
    enum class TTarget { File, ClipBoard, Stream };

    // AComplete hands what was written to its target (closes the file, sets the clipboard), told whether
    // the run succeeded; it runs before the log tells the result, so a result never stands over a target
    // that does not hold the data yet. An exception from it is the run's failure.
    bool RunExport(TStream& AStream, TTarget ATarget, const std::function<void(bool)>& AComplete = {});
    bool WriteRun(TStream& AStream, TTarget ATarget);
    // Ends the own log: its results (when shown) say finished only for a run that succeeded.
    void EndRunLog(bool ASucceeded);
    void WriteLine(TStream& AStream, const QString& AText) const;
    void WriteRecord(TStream& AStream);
    // Encloses the text when it needs it (or AForce) and doubles the delimiter inside.
    QString Delimited(const QString& AText, bool AForce);
    int ExportWidth(const db::Field* AField) const;
    void LogInfo(const QString& AText) const;
    void LogError(const QString& AText) const;
    TProcessLogKW* Log() const;

    QString FFieldSeparatorAsStringCached;
    QString FRecordSeparatorAsStringCached;
    QString FFieldDelimiterAsStringCached;
    db::DataSet* FDataSet = nullptr;
    const std::vector<db::Bookmark>* FSelectedRows = nullptr;
    TExportDataSetRelevantFieldListKW FRelevantFields;
    TDatasetExportFieldDelimiterKW FFieldDelimiterType = TDatasetExportFieldDelimiterKW::defdDOUBLEQUOTEkw;
    TDatasetExportFieldSeparatorKW FFieldSeparatorType = TDatasetExportFieldSeparatorKW::defsCOMMAkw;
    TDatasetExportStreamEncodingKW FStreamEncoding = TDatasetExportStreamEncodingKW::de_encode_ANSI;
    bool FStreamAddBOM = true;
    TDatasetExportRecSepKW FRecordSeparatorType = TDatasetExportRecSepKW::dersCRLFkw;
    QChar FOtherFieldSeparatorChar;
    bool FShowProgress = true;
    bool FUseInternalProcessLog = true;
    std::unique_ptr<TProcessLogKW> FProcessLog;
    std::unique_ptr<TProcessLogKW> FRunLog; // the own log of the running export
    int FRecordCount = 0;
    qint64 FStartRecordCountStartPosition = -1;
    QStringList FHeaderLines;
};

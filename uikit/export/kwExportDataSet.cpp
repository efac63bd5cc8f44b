/*
 * Turns the rows of a dataset into delimited or fixed-width text and writes it to a file, the
 * clipboard or a stream, with optional header lines. The three targets meet in RunExport, which
 * calls WriteRun for the header and the rows; a row passes through WriteRecord, ValueText,
 * Delimited and WriteLine. WriteRun first resets the record count and caches the separator and
 * delimiter texts that these methods read, so they depend on it having run. A dataset must be set
 * before fields are added. The settings can be saved to and restored from one options string, or
 * edited in a dialog.
 */
#include "export/kwExportDataSet.h"

#include "AnsiCodePage.h"
#include "application/kwDialogUtils.h"
#include "export/kwExportDataSetOptionForm.h"
#include "logging/kwProcessLog.h"
#include "metaobjects/kwMetObjAttribute.h"
#include "objects/kwStdObjStreams.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMap>
#include <cmath>

namespace {

using Sep = TDatasetExportFieldSeparatorKW;
using Delim = TDatasetExportFieldDelimiterKW;
using RecSep = TDatasetExportRecSepKW;
using Enc = TDatasetExportStreamEncodingKW;

// Reserves ten characters in the header for the record count, which is known only after the rows
// are written. WriteRun later overwrites them with the count padded to the same length: 42 is
// written as 42 and eight blanks, so nothing behind it moves.
const QString RecordCountPlaceholder = QStringLiteral("2147483647");

// CRLF leaves the switch and shares the final return, so a value outside the enumeration still
// gets a name. SetRecordSeparatorName reads these three names back.
QString RecordSeparatorNameOf(RecSep AValue)
{
    switch (AValue) {
    case RecSep::dersCRkw:
        return QStringLiteral("CR");
    case RecSep::dersLFkw:
        return QStringLiteral("LF");
    case RecSep::dersCRLFkw:
        break;
    }
    return QStringLiteral("CRLF");
}

QString EncodingName(Enc AValue)
{
    return S_ExportStreamEncodingCode(AValue);
}

QString FlagText(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}

// A flag is on for a whole number other than 0. Empty text or a word such as "true" does not parse
// and counts as off, so a key missing from an options string switches its flag off.
bool FlagOf(const QString& AText)
{
    bool ok = false;
    const qlonglong v = AText.trimmed().toLongLong(&ok);
    return ok && v != 0;
}

// An entry of a comma text: enclosed in double quotes (quotes doubled) when it holds a blank or another
// control character, a comma or a double quote.
QString CommaTextItem(const QString& AItem)
{
    bool quote = false;
    for (const QChar c : AItem)
        if (c.unicode() <= ' ' || c == u',' || c == u'"')
            quote = true;
    if (!quote)
        return AItem;
    QString s = AItem;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b", which
    // SplitCommaText turns back into a"b.
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Splits a comma text: entries are separated by commas or blanks outside double quotes.
QStringList SplitCommaText(const QString& AText)
{
    QStringList items;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && AText[i].unicode() <= ' ')
            ++i;
    };
    // The loop relies on starting at a non-blank character: each pass then consumes at least a
    // quote, a character or a comma, so it cannot stand still.
    skipBlanks();
    while (i < n) {
        QString item;
        if (AText[i] == u'"') {
            ++i;
            while (i < n) {
                if (AText[i] == u'"') {
                    // Two quotes in a row are one quote of the text; a single one closes the
                    // entry. An entry that is never closed runs to the end of the text.
                    if (i + 1 < n && AText[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText[i++];
            }
        } else {
            // In an entry that does not begin with a quote, later quotes are plain characters;
            // only a blank, a control character or a comma ends it.
            while (i < n && AText[i].unicode() > ' ' && AText[i] != u',')
                item += AText[i++];
        }
        // An empty entry between commas is kept, while a trailing comma adds none: "a,,b" gives a,
        // an empty entry and b, but "a," gives just a.
        items << item;
        skipBlanks();
        if (i < n && AText[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// The locale's long time format without its time-zone part: a value of a field has no zone.
QString LongTimeFormat()
{
    // In Qt's format strings "t" stands for the time zone. A format "h:mm:ss AP t" becomes
    // "h:mm:ss AP" once the blank left at the end is trimmed.
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(u't');
    return f.trimmed();
}

// The shortest text of a double that reads back to the same value.
QString ShortestFloatText(double AValue)
{
    // QString::number ignores the locale, so the decimal sign is a point: 0.5 gives "0.5" under a
    // locale that writes a comma as well.
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// OptionsString stores these codes under FS, and SetOptionsString finds the type by comparing
// against them. Changing a code makes strings stored with the old one fall back to the comma.
QString S_ExportFieldSeparatorCode(TDatasetExportFieldSeparatorKW AValue)
{
    switch (AValue) {
    case Sep::defsNONEkw:
        return QStringLiteral("NON");
    case Sep::defsTABkw:
        return QStringLiteral("TAB");
    case Sep::defsSPACEkw:
        return QStringLiteral("SP");
    case Sep::defsSEMICOLONkw:
        return QStringLiteral("SC");
    case Sep::defsOTHERkw:
        return QStringLiteral("OTHR");
    case Sep::defsCOMMAkw:
        break;
    }
    return QStringLiteral("CO");
}

// Used for the SENC entry of the options string and for the encoding shown in the log. A value
// outside the enumeration is given as ANSI, which is also the fallback when SetOptionsString meets
// an unknown code.
QString S_ExportStreamEncodingCode(TDatasetExportStreamEncodingKW AValue)
{
    switch (AValue) {
    case Enc::de_encode_UTF16:
        return QStringLiteral("UTF16");
    case Enc::de_encode_UTF8:
        return QStringLiteral("UTF8");
    case Enc::de_encode_ANSI:
        break;
    }
    return QStringLiteral("ANSI");
}

// SetFieldDelimiterName reads these codes back. It tests for SQ and NO; DQ is reached through its
// fallback.
QString S_ExportFieldDelimiterCode(TDatasetExportFieldDelimiterKW AValue)
{
    switch (AValue) {
    case Delim::defdSINGLEQUOTEkw:
        return QStringLiteral("SQ");
    case Delim::defdNONEkw:
        return QStringLiteral("NO");
    case Delim::defdDOUBLEQUOTEkw:
        break;
    }
    return QStringLiteral("DQ");
}

TExportDataSetKW::TExportDataSetKW() = default;
// Defined here, where the process log's header is included, because destroying the owned logs
// needs their complete type.
TExportDataSetKW::~TExportDataSetKW() = default;

// --- Fields

void TExportDataSetKW::AddField(db::Field* AField)
{
    if (!FDataSet)
        SchemabankError(QStringLiteral("TExportDataSetKW: No valid dataset has been specified!"));
    // Null and fields already in the list are passed over silently. The order of the calls is the
    // order of the columns, and the pointers must stay valid until the export has run, since
    // WriteRecord reads through them.
    if (AField && !FRelevantFields.contains(AField))
        FRelevantFields.append(AField);
}

void TExportDataSetKW::RemoveField(db::Field* AField)
{
    FRelevantFields.removeAll(AField);
}

// Adds to the fields chosen so far instead of replacing them; AddField keeps a field from
// appearing twice.
void TExportDataSetKW::AddAllFields()
{
    if (!FDataSet)
        SchemabankError(QStringLiteral("TExportDataSetKW: No valid dataset has been specified!"));
    const db::FieldList& fields = FDataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field& f = fields[i];
        const TFieldType t = f.DataType();
        const bool memo = t == TFieldType::ftMemo || t == TFieldType::ftFmtMemo || t == TFieldType::ftWideMemo ||
                          t == TFieldType::ftOraClob;
        // ftVarBytes counts as binary along with the blob types. Memo types are taken out so that
        // ExportBlobs has no say over them.
        const bool binary = t == TFieldType::ftVarBytes || (IsBlobFieldType(t) && !memo);
        // A field must pass all three tests: a visible ftWideMemo is left out while ExportMemos is
        // off, whatever ExportBlobs says, and a hidden one needs ExportNoVisibleFields as well.
        if ((f.Visible() || ExportNoVisibleFields) && (!memo || ExportMemos) && (!binary || ExportBlobs))
            AddField(&f);
    }
}

// --- Texts of the settings

QString TExportDataSetKW::FieldSeparator() const
{
    switch (FFieldSeparatorType) {
    case Sep::defsNONEkw:
        return QString();
    case Sep::defsTABkw:
        return QStringLiteral("\t");
    case Sep::defsSPACEkw:
        return QStringLiteral(" ");
    case Sep::defsCOMMAkw:
        return QStringLiteral(",");
    case Sep::defsSEMICOLONkw:
        return QStringLiteral(";");
    case Sep::defsOTHERkw:
        break;
    }
    // With no other character set this is empty, just as for defsNONEkw, and ValueText then pads
    // the values to fixed widths.
    return OtherFieldSeparator();
}

void TExportDataSetKW::SetFieldSeparator(const QString& AValue)
{
    // An empty separator selects fixed width; the other separator character keeps its value.
    if (AValue.isEmpty()) {
        FFieldSeparatorType = Sep::defsNONEkw;
        return;
    }
    // Only the first character counts: "||" is stored as the other separator "|".
    switch (AValue[0].unicode()) {
    case '\t':
        FFieldSeparatorType = Sep::defsTABkw;
        break;
    case ' ':
        FFieldSeparatorType = Sep::defsSPACEkw;
        break;
    case ',':
        FFieldSeparatorType = Sep::defsCOMMAkw;
        break;
    case ';':
        FFieldSeparatorType = Sep::defsSEMICOLONkw;
        break;
    default:
        FFieldSeparatorType = Sep::defsOTHERkw;
        FOtherFieldSeparatorChar = AValue[0];
    }
}

QString TExportDataSetKW::OtherFieldSeparator() const
{
    // The null character stands for "not set" and must become an empty string, not a string
    // holding one null character.
    return FOtherFieldSeparatorChar.isNull() ? QString() : QString(FOtherFieldSeparatorChar);
}

// Stores the first character only and leaves the separator type alone; the character takes effect
// once the type is defsOTHERkw.
void TExportDataSetKW::SetOtherFieldSeparator(const QString& AValue)
{
    FOtherFieldSeparatorChar = AValue.isEmpty() ? QChar() : AValue[0];
}

QString TExportDataSetKW::FieldDelimiter() const
{
    switch (FFieldDelimiterType) {
    case Delim::defdDOUBLEQUOTEkw:
        return QStringLiteral("\"");
    case Delim::defdSINGLEQUOTEkw:
        return QStringLiteral("'");
    case Delim::defdNONEkw:
        break;
    }
    return QString();
}

// Takes the literal delimiter and reports an error for anything but an apostrophe, a double quote
// or empty text. SetFieldDelimiterName, by contrast, falls back to the double quote.
void TExportDataSetKW::SetFieldDelimiter(const QString& AValue)
{
    if (AValue.isEmpty())
        FFieldDelimiterType = Delim::defdNONEkw;
    else if (AValue == u"'")
        FFieldDelimiterType = Delim::defdSINGLEQUOTEkw;
    else if (AValue == u"\"")
        FFieldDelimiterType = Delim::defdDOUBLEQUOTEkw;
    else
        SchemabankError(QStringLiteral("TExportDataSetKW: Attempt to set invalid Field Delimiter"));
}

QString TExportDataSetKW::FieldDelimiterName() const
{
    switch (FFieldDelimiterType) {
    case Delim::defdSINGLEQUOTEkw:
        return QStringLiteral("APOSTROPHE");
    case Delim::defdNONEkw:
        return QStringLiteral("NONE");
    case Delim::defdDOUBLEQUOTEkw:
        break;
    }
    return QStringLiteral("DOUBLEQUOTE");
}

// Accepts the short codes of the options string as well as longer names, in upper case. Empty or
// unknown text selects the double quote, which is what an options string without FD gets.
void TExportDataSetKW::SetFieldDelimiterName(const QString& AValue)
{
    if (AValue == u"SQ" || AValue == u"SINGLEQUOTE")
        FFieldDelimiterType = Delim::defdSINGLEQUOTEkw;
    else if (AValue == u"NO" || AValue == u"NONE")
        FFieldDelimiterType = Delim::defdNONEkw;
    else
        FFieldDelimiterType = Delim::defdDOUBLEQUOTEkw;
}

QString TExportDataSetKW::RecordSeparator() const
{
    switch (FRecordSeparatorType) {
    case RecSep::dersCRkw:
        return QStringLiteral("\r");
    case RecSep::dersLFkw:
        return QStringLiteral("\n");
    case RecSep::dersCRLFkw:
        break;
    }
    return QStringLiteral("\r\n");
}

// Takes the literal characters and reports an error for anything else, empty text included; the
// type then stays as it was.
void TExportDataSetKW::SetRecordSeparator(const QString& AValue)
{
    if (AValue == u"\r\n")
        FRecordSeparatorType = RecSep::dersCRLFkw;
    else if (AValue == u"\r")
        FRecordSeparatorType = RecSep::dersCRkw;
    else if (AValue == u"\n")
        FRecordSeparatorType = RecSep::dersLFkw;
    else
        SchemabankError(QStringLiteral("TExportDataSetKW: Attempt to set invalid Record Separator"));
}

QString TExportDataSetKW::RecordSeparatorName() const
{
    return RecordSeparatorNameOf(FRecordSeparatorType);
}

// Lenient, for use with stored options: text other than CR and LF, a missing entry included,
// selects CRLF.
void TExportDataSetKW::SetRecordSeparatorName(const QString& AValue)
{
    if (AValue == u"CR")
        FRecordSeparatorType = RecSep::dersCRkw;
    else if (AValue == u"LF")
        FRecordSeparatorType = RecSep::dersLFkw;
    else
        FRecordSeparatorType = RecSep::dersCRLFkw;
}

// --- Options string

QString TExportDataSetKW::OptionsString() const
{
    // These entries are the whole stored state: the chosen fields, the selected rows and the
    // header lines are not part of it. A new entry also needs its reading line in
    // SetOptionsString.
    const std::pair<const char*, QString> entries[] = {
        {"FS", S_ExportFieldSeparatorCode(FFieldSeparatorType)},
        {"SENC", S_ExportStreamEncodingCode(FStreamEncoding)},
        {"FSOC", OtherFieldSeparator()},
        {"FD", S_ExportFieldDelimiterCode(FFieldDelimiterType)},
        {"RS", RecordSeparatorName()},
        {"BT", TrueString},
        {"BF", FalseString},
        {"EH", FlagText(WriteHeader)},
        {"LN", FlagText(LogicalNames)},
        {"RCIH", FlagText(RecordCountInHeader)},
        {"CNIH", FlagText(ColumnNamesInHeader)},
        {"FN", FileName},
        {"EXDT", FlagText(ExportDisplayTexts)},
        {"EXCLP", FlagText(ExportToClipboard)},
    };
    QStringList items;
    // The brackets go on before the quoting, so an empty value is still visible as FSOC=[] and a
    // file name with a blank is quoted as a whole entry: "FN=[my data.csv]".
    for (const auto& [key, value] : entries)
        items << CommaTextItem(QString::fromLatin1(key) + QStringLiteral("=[") + value + u']');
    return items.join(u',');
}

void TExportDataSetKW::SetOptionsString(const QString& AValue)
{
    QMap<QString, QString> values; // upper-case key -> value without its brackets; the first one counts
    for (const QString& item : SplitCommaText(AValue)) {
        // The first equals sign splits the entry, so a value may contain further ones. An entry
        // without any is ignored.
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = item.left(eq).toUpper();
        const QString raw = item.mid(eq + 1);
        // Drops the first and last character without looking at them: [TAB] gives TAB. Anything
        // shorter than two characters gives an empty value.
        if (!values.contains(key))
            values.insert(key, raw.size() >= 2 ? raw.mid(1, raw.size() - 2) : QString());
    }
    const auto v = [&](const char* AKey) { return values.value(QLatin1String(AKey)); };

    const QString fs = v("FS");
    // The default is set before the search, so a missing or unknown code resets the separator to
    // the comma instead of keeping the current one. The other entries likewise replace the current
    // settings, even where their key is missing.
    FFieldSeparatorType = Sep::defsCOMMAkw;
    for (Sep s :
         {Sep::defsNONEkw, Sep::defsTABkw, Sep::defsSPACEkw, Sep::defsCOMMAkw, Sep::defsSEMICOLONkw, Sep::defsOTHERkw})
        if (fs == S_ExportFieldSeparatorCode(s))
            FFieldSeparatorType = s;
    const QString enc = v("SENC");
    FStreamEncoding = Enc::de_encode_ANSI;
    for (Enc e : {Enc::de_encode_ANSI, Enc::de_encode_UTF16, Enc::de_encode_UTF8})
        if (enc == S_ExportStreamEncodingCode(e))
            FStreamEncoding = e;
    // This does not touch the separator type, so an FSOC entry leaves the choice made by FS in
    // place.
    SetOtherFieldSeparator(v("FSOC"));
    SetFieldDelimiterName(v("FD"));
    SetRecordSeparatorName(v("RS"));
    // A missing or empty text becomes 1 for true and 0 for false, so restored options do not write
    // booleans as empty values.
    TrueString = v("BT").isEmpty() ? QStringLiteral("1") : v("BT");
    FalseString = v("BF").isEmpty() ? QStringLiteral("0") : v("BF");
    WriteHeader = FlagOf(v("EH"));
    LogicalNames = FlagOf(v("LN"));
    RecordCountInHeader = FlagOf(v("RCIH"));
    ColumnNamesInHeader = FlagOf(v("CNIH"));
    FileName = v("FN");
    ExportDisplayTexts = FlagOf(v("EXDT"));
    ExportToClipboard = FlagOf(v("EXCLP"));
}

// --- Progress log

void TExportDataSetKW::SetProcessLog(std::unique_ptr<TProcessLogKW> ALog)
{
    // Takes ownership of the log. The flag is worked out after the move, so a given log suppresses
    // the internal one, and passing null brings it back if progress is to be shown.
    FProcessLog = std::move(ALog);
    FUseInternalProcessLog = !FProcessLog && FShowProgress;
}

void TExportDataSetKW::SetShowProgress(bool AValue)
{
    FShowProgress = AValue;
    FUseInternalProcessLog = !FProcessLog && AValue;
}

// The run's own log comes first, then the one that was given. The result may be null, which is why
// callers test it.
TProcessLogKW* TExportDataSetKW::Log() const
{
    return FRunLog ? FRunLog.get() : FProcessLog.get();
}

void TExportDataSetKW::LogInfo(const QString& AText) const
{
    if (TProcessLogKW* log = Log())
        log->AddHistoryInfoText(AText);
}

void TExportDataSetKW::LogError(const QString& AText) const
{
    if (TProcessLogKW* log = Log())
        log->AddHistoryErrorText(AText);
}

// --- Values

QString TExportDataSetKW::ColumnName(db::Field* AField, bool ALogicalName) const
{
    // The callback replaces the whole lookup, including the choice between logical and field
    // names.
    if (OnGetFieldName)
        return OnGetFieldName(AField, ALogicalName);
    if (!ALogicalName)
        return AField->FieldName();
    if (const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(*AField)) {
        QString name = link->LblShort();
        // A linked attribute supplies its short label and its unit, if it has one: "Weight" with
        // unit "kg" gives "Weight [kg]".
        if (!link->UnitLbl().isEmpty())
            name += QStringLiteral(" [") + link->UnitLbl() + u']';
        return name;
    }
    return AField->DisplayLabel();
}

QString TExportDataSetKW::ValueText(db::Field* AField) const
{
    using enum TFieldType;
    QString text;
    const QLocale locale;
    // A null field keeps the empty text, but is still padded in fixed-width mode and handed to
    // OnGetExportText.
    if (!AField->IsNull()) {
        switch (AField->DataType()) {
        case ftBoolean:
            text = AField->AsBoolean() ? TrueString : FalseString;
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended: {
            const double value = AField->AsFloat();
            if (ExportDisplayTexts) {
                text = AField->DisplayText();
                // The display text may be rounded on purpose, so only its length is checked here,
                // not whether it reads back.
                if (text.size() > MaxFloatFldLengthBeforeChangeToExpFormat)
                    text = ShortestFloatText(value);
            } else {
                // A text that is too long or does not read back to the value would lose precision.
                text = AField->Text();
                bool ok = false;
                const double back = text.toDouble(&ok);
                if (text.size() > MaxFloatFldLengthBeforeChangeToExpFormat || !ok ||
                    (back != value && !(std::isnan(back) && std::isnan(value))))
                    text = ShortestFloatText(value);
            }
            break;
        }
        case ftDate:
            text = locale.toString(AField->AsDateTime().date(), QLocale::ShortFormat);
            break;
        case ftTime:
            text = locale.toString(AField->AsDateTime().time(), LongTimeFormat());
            break;
        case ftDateTime:
        case ftTimeStamp: {
            const QDateTime dt = AField->AsDateTime();
            text =
                locale.toString(dt.date(), QLocale::ShortFormat) + u' ' + locale.toString(dt.time(), LongTimeFormat());
            break;
        }
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
        case ftOraBlob:
            text = S_BufferToHex(AField->AsBytes(), true);
            break;
        case ftMemo:
        case ftFmtMemo:
        case ftWideMemo:
        case ftOraClob:
            // Memos are written with their string value whether or not ExportDisplayTexts is set.
            text = AField->AsString();
            break;
        default:
            text = ExportDisplayTexts ? AField->DisplayText() : AField->Text();
        }
    }
    // An empty separator means fixed width. The padding comes before the callback, so a callback
    // that changes the length of the text must restore the column width itself.
    if (FFieldSeparatorAsStringCached.isEmpty())
        text = S_PadRightChar(text, ExportWidth(AField), u' ');
    if (OnGetExportText)
        OnGetExportText(AField, text);
    return text;
}

// Column widths for output without a separator. The integer widths fit the longest value with its
// sign: -32768 takes 6 characters, -2147483648 takes 11, and 65535 takes 5. Types not listed have
// no width and return 0.
int TExportDataSetKW::ExportWidth(const db::Field* AField) const
{
    using enum TFieldType;
    const QLocale locale;
    switch (AField->DataType()) {
    case ftString:
    case ftWideString:
        return AField->Size();
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftWord:
        return 5;
    case ftBoolean:
        return int(std::max(TrueString.size(), FalseString.size()));
    case ftFloat:
        return MaxFloatFldLengthBeforeChangeToExpFormat;
    case ftDate:
        return int(locale.dateFormat(QLocale::ShortFormat).size());
    case ftTime:
        return int(locale.timeFormat(QLocale::ShortFormat).size());
    case ftDateTime:
        return int(locale.dateFormat(QLocale::LongFormat).size());
    default:
        return 0;
    }
}

QString TExportDataSetKW::Delimited(const QString& AText, bool AForce)
{
    const QString& sep = FFieldSeparatorAsStringCached;
    const QString& delim = FFieldDelimiterAsStringCached;
    // Without a separator (fixed width) nothing needs enclosing; otherwise a value that holds the
    // separator, the delimiter or a line break could not be read back unenclosed.
    const bool special = !sep.isEmpty() && (AText.contains(sep) || AText.contains(u'\r') || AText.contains(u'\n') ||
                                            (!delim.isEmpty() && AText.contains(delim)));
    // AForce comes from AllwaysUseFieldDelimiter for values; WriteRun passes false for column
    // names, which are enclosed only when they need it.
    if (!special && !AForce)
        return AText;
    if (delim.isEmpty()) {
        // The value still goes out unchanged and the run continues; only the log tells of it. The
        // count rises after a record is written, so the current record is the count plus one.
        if (special)
            LogError(QStringLiteral("Record ") + QString::number(FRecordCount + 1) +
                     QStringLiteral(": Cannot properly delimit field!"));
        return AText;
    }
    QString inner = AText;
    // Delimiters inside the value are doubled so that a reader can tell them from the closing one:
    // with a double quote as delimiter, 5" pipe; long becomes "5"" pipe; long".
    inner.replace(delim, delim + delim);
    return delim + inner + delim;
}

// --- Writing

void TExportDataSetKW::WriteLine(TStream& AStream, const QString& AText) const
{
    // Header lines and records both end with the record separator, the last record included.
    const QString line = AText + FRecordSeparatorAsStringCached;
    QByteArray bytes;
    switch (FStreamEncoding) {
    case Enc::de_encode_UTF16:
        // Each UTF-16 unit is written low byte first, whatever the machine's byte order: "A"
        // (0x0041) becomes 41 00. This matches the byte order mark FF FE written by
        // ExportDatasetToFile.
        bytes.resize(line.size() * 2);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t u = line[i].unicode();
            bytes[2 * i] = char(u & 0xFF);
            bytes[2 * i + 1] = char(u >> 8);
        }
        break;
    case Enc::de_encode_UTF8:
        bytes = line.toUtf8();
        break;
    case Enc::de_encode_ANSI:
        bytes = AnsiFromString(line);
        break;
    }
    AStream.WriteBuffer(bytes.constData(), bytes.size());
}

// Writes the dataset's current row, so the caller must have positioned it. The count is raised
// last because Delimited reports the record number from it.
void TExportDataSetKW::WriteRecord(TStream& AStream)
{
    QStringList values;
    values.reserve(FRelevantFields.size());
    for (db::Field* f : std::as_const(FRelevantFields))
        values << Delimited(ValueText(f), AllwaysUseFieldDelimiter);
    WriteLine(AStream, values.join(FFieldSeparatorAsStringCached));
    ++FRecordCount;
}

// Frames a run so that the run's own log is ended on success, on failure and on an exception,
// which is passed on. AComplete runs inside the same try and before the log ends, so an exception
// from it fails the export too; it is also called after a run that returned false.
bool TExportDataSetKW::RunExport(TStream& AStream, TTarget ATarget, const std::function<void(bool)>& AComplete)
{
    bool ok = false;
    try {
        ok = WriteRun(AStream, ATarget);
        if (AComplete)
            AComplete(ok);
    } catch (const std::exception& e) {
        // The text must be logged before EndRunLog, which takes the run's own log away.
        LogError(QString::fromUtf8(e.what()));
        EndRunLog(false);
        throw;
    } catch (...) {
        EndRunLog(false);
        throw;
    }
    EndRunLog(ok);
    return ok;
}

void TExportDataSetKW::EndRunLog(bool ASucceeded)
{
    // The own log ends with the run, whatever happens; it is gone before its end can raise.
    const std::unique_ptr<TProcessLogKW> log = std::move(FRunLog);
    // A log given through SetProcessLog is not ended here, as FRunLog is then null. Without
    // ShowResults the own log is simply destroyed.
    if (!log || !ShowResults)
        return;
    if (ASucceeded)
        log->FinishAndDisplayResults();
    else
        log->ErrorAbortProcess();
}

bool TExportDataSetKW::WriteRun(TStream& AStream, TTarget ATarget)
{
    // Indexed by the value of TTarget, so the order must follow that enumeration.
    static const QString targetNames[] = {QStringLiteral("File"), QStringLiteral("ClipBoard"),
                                          QStringLiteral("Stream")};
    const QString& targetName = targetNames[int(ATarget)];
    FRecordCount = 0;
    // -1 means that no count was reserved. 0 cannot serve for that, because the count may stand at
    // the very start of the stream.
    FStartRecordCountStartPosition = -1;
    // The own log is created before the dataset is checked, so that the message about a missing
    // dataset has somewhere to go. It lives until EndRunLog.
    if (FUseInternalProcessLog && !FProcessLog) {
        FRunLog = std::make_unique<TProcessLogKW>();
        FRunLog->SetOptions({TProcessLogOptionKW::propAVIVisible, TProcessLogOptionKW::propProgressVisible,
                             TProcessLogOptionKW::propHistoryVisible});
        FRunLog->SetTitle(ProgressTitle);
        FRunLog->SetDescription(QStringLiteral("Data export to ") + targetName);
        FRunLog->SetMainAreaTitle(QStringLiteral("Export:"));
        FRunLog->SetSubAreaTitle(QStringLiteral("Records:"));
        FRunLog->SetSubAreaText(QStringLiteral("0"));
        FRunLog->RunProcess();
    }
    if (ATarget == TTarget::File)
        if (TProcessLogKW* log = Log())
            log->SetMainAreaText(FileName);
    if (!FDataSet) {
        LogError(QStringLiteral("No dataset specified --> no data to export!"));
        return false;
    }
    // Fixed once per run. ValueText, Delimited and WriteLine read these copies, so they must be
    // set before the first line is written.
    FFieldSeparatorAsStringCached = FieldSeparator();
    FRecordSeparatorAsStringCached = RecordSeparator();
    FFieldDelimiterAsStringCached = FieldDelimiter();

    if (!UserDefinedHeaderMessage.isEmpty())
        LogInfo(UserDefinedHeaderMessage);
    LogInfo(ATarget == TTarget::File ? QStringLiteral("File: ") + FileName
                                     : QStringLiteral("Export to: ") + targetName);
    if (ShowExportOptions) {
        // Doubles apostrophes inside the text: it's is logged as 'it''s'.
        const auto quoted = [](QString s) { return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\''; };
        QString sepName = S_ExportFieldSeparatorCode(FFieldSeparatorType);
        // None and space would be hard to see in the log and get a word, and tab keeps its code
        // TAB; the other separators appear as the character itself.
        if (FFieldSeparatorType == Sep::defsNONEkw)
            sepName = QStringLiteral("NONE");
        else if (FFieldSeparatorType == Sep::defsSPACEkw)
            sepName = QStringLiteral("SPACE");
        else if (FFieldSeparatorType != Sep::defsTABkw)
            sepName = FFieldSeparatorAsStringCached;
        LogInfo(QStringLiteral("Output Encoding: ") + EncodingName(FStreamEncoding));
        LogInfo(QStringLiteral("Field separator: ") + sepName);
        LogInfo(QStringLiteral("Field delimiter: ") +
                (FFieldDelimiterType == Delim::defdNONEkw ? QStringLiteral("NONE") : FFieldDelimiterAsStringCached));
        LogInfo(QStringLiteral("Record separator: ") + RecordSeparatorName());
        LogInfo(WriteHeader ? QStringLiteral("Field names written on line 1") : QStringLiteral("No field names"));
        LogInfo(QStringLiteral("Boolean TRUE  = ") + quoted(TrueString));
        LogInfo(QStringLiteral("Boolean FALSE = ") + quoted(FalseString));
    }

    // The order is fixed: top line, further lines, record count, column names. WriteHeader off
    // drops them all, whatever the single flags say.
    if (WriteHeader) {
        if (!TopHeaderLine.isEmpty())
            WriteLine(AStream, TopHeaderLine);
        for (const QString& line : std::as_const(FHeaderLines))
            WriteLine(AStream, line);
        if (RecordCountInHeader) {
            // Taken just before the placeholder is written, so it already includes a byte order
            // mark and earlier header lines. The stream must allow its position to be set back.
            FStartRecordCountStartPosition = AStream.Position();
            WriteLine(AStream, RecordCountPlaceholder);
        }
        if (ColumnNamesInHeader) {
            QStringList names;
            for (db::Field* f : std::as_const(FRelevantFields))
                names << Delimited(ColumnName(f, LogicalNames), false);
            WriteLine(AStream, names.join(FFieldSeparatorAsStringCached));
        }
    }

    {
        // Whatever rows are written, the user's current row stays current.
        const db::RowVisitGuard visit(*FDataSet);
        const auto progress = [this] {
            if (TProcessLogKW* log = Log())
                log->SetSubAreaText(QString::number(FRecordCount));
        };
        // A selection that is present but empty writes no rows; it does not fall back to the whole
        // dataset. Rows come in the order of the bookmarks, and one that can no longer be reached
        // is skipped and not counted.
        if (FSelectedRows) {
            for (const db::Bookmark& b : *FSelectedRows) {
                if (!FDataSet->GotoBookmark(b))
                    continue;
                WriteRecord(AStream);
                if (FRecordCount % 1000 == 0)
                    progress();
            }
            // Shows the final count, which the steps of 1000 would miss: 2500 rows show 1000, 2000
            // and then 2500.
            progress();
        } else if (!FDataSet->IsEmpty()) {
            for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
                WriteRecord(AStream);
                if (FRecordCount % 1000 == 0)
                    progress();
            }
            progress();
        }
    }

    if (FStartRecordCountStartPosition >= 0) {
        const qint64 end = AStream.Position();
        AStream.SetPosition(FStartRecordCountStartPosition);
        // Digits and blanks take as many bytes as the placeholder's digits in each of the
        // encodings, so this line, separator included, covers the reserved one exactly. The
        // position then goes back to the end, so that whatever is written next does not overwrite
        // the data.
        WriteLine(AStream, S_PadRightChar(QString::number(FRecordCount), RecordCountPlaceholder.size(), u' '));
        AStream.SetPosition(end);
    }
    LogInfo(QString::number(FRecordCount) + QStringLiteral(" records written"));
    return true;
}

bool TExportDataSetKW::ExportDataset()
{
    return ExportToClipboard ? ExportDatasetToClipBoard() : ExportDatasetToFile();
}

bool TExportDataSetKW::ExportDatasetToFile()
{
    // Declared outside the try so that the completion callback below can close it.
    std::unique_ptr<TBufferedFileStreamKW> file;
    try {
        file = std::make_unique<TBufferedFileStreamKW>(FileName, FileMode::fmCreate, 8192);
    } catch (const std::exception&) {
        // Opening comes before RunExport, so a failure here returns false without starting a run.
        LogError(QStringLiteral("Error opening ") + FileName);
        return false;
    }
    // The mark must come before anything WriteRun writes. It is written for files only, and ANSI
    // has none.
    if (FStreamAddBOM) {
        if (FStreamEncoding == Enc::de_encode_UTF16)
            file->WriteBuffer("\xFF\xFE", 2);
        else if (FStreamEncoding == Enc::de_encode_UTF8)
            file->WriteBuffer("\xEF\xBB\xBF", 3);
    }
    // The run's answer is the export's answer: a file without its data is no success. The file is whole
    // and closed before the results are told; a write that fails there fails the run.
    return RunExport(*file, TTarget::File, [&](bool) {
        LogInfo(QStringLiteral("Closing ") + FileName);
        file->Flush();
        // This destroys the stream RunExport was given, so RunExport must not touch it after
        // calling AComplete. Flushing first lets a write error surface as an exception here,
        // inside RunExport's try.
        file.reset();
    });
}

bool TExportDataSetKW::ExportDatasetToClipBoard()
{
    TMemoryStream stream;
    const Enc saved = FStreamEncoding;
    // The callback reads the bytes back as UTF-16, so the run has to write that whatever encoding
    // is set. The user's setting is restored on both ways out.
    FStreamEncoding = Enc::de_encode_UTF16;
    bool ok = false;
    try {
        // The clipboard holds the text before the results are told.
        ok = RunExport(stream, TTarget::ClipBoard, [&](bool AOk) {
            // After a failed run the clipboard keeps what it held before.
            if (!AOk)
                return;
            const QByteArray& bytes = stream.Bytes();
            const QString text =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
            QGuiApplication::clipboard()->setText(text);
        });
    } catch (...) {
        FStreamEncoding = saved;
        throw;
    }
    FStreamEncoding = saved;
    return ok;
}

// The stream stays the caller's: it is neither closed nor given a byte order mark. Writing starts
// at its current position, and RecordCountInHeader requires that it can be repositioned.
bool TExportDataSetKW::ExportDatasetToStream(TStream& AStream)
{
    return RunExport(AStream, TTarget::Stream);
}

// Copies the settings into the dialog and takes them back only when it is accepted; cancelling
// returns false and changes nothing here.
bool TExportDataSetKW::GetExportOptionsFromUser(bool AShowFileName, bool AShowFieldList, QWidget* AParent)
{
    TfrmExportDataSetOptionsKW dlg(AParent);
    dlg.SetFileName(FileName);
    dlg.SetFileNameVisible(AShowFileName);
    dlg.SetFileNameReadOnly(!CanEditFileName);
    dlg.SetClipboardAllowed(CanExportToClipboard);
    // A stored wish for the clipboard is not preset when the clipboard is not allowed.
    dlg.SetExportToClipBoard(ExportToClipboard && CanExportToClipboard);
    dlg.SetColumnNamesInHeader(ColumnNamesInHeader);
    dlg.SetLogicalNames(LogicalNames);
    dlg.SetRecordCountInHeader(RecordCountInHeader);
    dlg.SetWriteHeader(WriteHeader);
    dlg.SetTrueString(TrueString);
    dlg.SetFalseString(FalseString);
    dlg.SetExportDisplayTexts(ExportDisplayTexts);
    dlg.SetFieldSeparator(FFieldSeparatorType);
    dlg.SetStreamEncoding(FStreamEncoding);
    dlg.SetOtherFieldSeparator(OtherFieldSeparator());
    dlg.SetFieldDelimiter(FFieldDelimiterType);
    dlg.SetRecordSeparator(FRecordSeparatorType);
    dlg.SetRelevantFields(FRelevantFields);
    // The dialog names fields through the same method as the header line, so a callback set on the
    // export applies in both places.
    dlg.OnGetFieldName = [this](db::Field* AField, bool ALogical) { return ColumnName(AField, ALogical); };
    dlg.InitFieldList(FDataSet, AShowFieldList);
    if (S_ShowModal(dlg) != QDialog::Accepted)
        return false;
    FileName = dlg.FileName();
    WriteHeader = dlg.WriteHeader();
    RecordCountInHeader = dlg.RecordCountInHeader();
    ColumnNamesInHeader = dlg.ColumnNamesInHeader();
    LogicalNames = dlg.LogicalNames();
    TrueString = dlg.TrueString();
    FalseString = dlg.FalseString();
    ExportDisplayTexts = dlg.ExportDisplayTexts();
    FFieldSeparatorType = dlg.FieldSeparator();
    FStreamEncoding = dlg.StreamEncoding();
    SetOtherFieldSeparator(dlg.OtherFieldSeparator());
    FFieldDelimiterType = dlg.FieldDelimiter();
    FRecordSeparatorType = dlg.RecordSeparator();
    // If the list was not shown, the fields chosen before stay as they are.
    if (AShowFieldList && FDataSet)
        FRelevantFields = dlg.RelevantFields();
    ExportToClipboard = dlg.ExportToClipBoard();
    return true;
}

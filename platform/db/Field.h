#pragma once
// Fields of a dataset: what a column is (FieldDef), and the object through which code and controls read
// and write the column's value in the dataset's active record (Field).
//
// One Field class serves every data type; the type is a value (TFieldType), and the typed accessors
// (AsString, AsInteger, ...) convert over QVariant. A null value is an invalid QVariant; IsNull() also
// treats a QVariant holding a typed null (as a SQL driver returns it) as null. The empty text is a value,
// not null. Writing converts the value to the field's type first and raises EDatabaseError when it does
// not convert.
//
// Field kinds: data fields (FieldNo > 0) live in the dataset's rows; calculated fields get their values
// from the dataset's OnCalcFields handler, lookup fields from LookupDataSet (FieldNo 0 for both).
//
// Display properties (DisplayLabel, DisplayWidth, Visible, ReadOnly, Required, Alignment, DisplayFormat,
// EditFormat, EditMask, MinValue/MaxValue) only describe the field; changing one that a grid shows
// (label, width, visibility, order) tells the dataset's data sources about a layout change.
// DisplayFormat and EditFormat use the classic picture syntax: numbers "#,##0.00" with sections
// "pos;neg;zero" and quoted literals; dates and times "dd.mm.yyyy hh:nn:ss" (m after h is minutes,
// n is minutes, z/zzz milliseconds, am/pm).
//
// Subclasses (the meta-aware fields) override GetText/SetText and ConvertValue; the dataset creates its
// default fields through its virtual CreateField, so a dataset family can make its own field class.
#include "Exception.h"
#include "db/FieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSet;

// Errors of the dataset kit (conversions, states, unknown names): plain messages for the user.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};


enum class FieldKind { Data, Calculated, Lookup };

// How a field of each type holds its value: text (QString), integer (int; qlonglong for ftLargeint and
// ftLongWord), floating (double; ftBCD and ftFMTBcd too), date/time (QDate, QTime, QDateTime), binary
// (QByteArray), ftVariant and ftADT unconverted. Text types other than memos cut texts longer than Size.
QString FieldTypeName(TFieldType type);
bool IsTextType(TFieldType type);
bool IsIntegerType(TFieldType type);
bool IsNumericType(TFieldType type); // the integer types and the floating types
bool IsDateTimeType(TFieldType type);
bool IsBinaryType(TFieldType type);

// True for an invalid QVariant and for a QVariant that holds a typed null.
inline bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The process-wide window of two-digit years that texts are read with: with pivot P (1..99) a two-digit year is
// the year ending in it among the hundred years starting P years before the current year; with 0 (the default)
// it lies in the current century. The application component keeps its EpochPivot here.
int TwoDigitYearPivot();
void SetTwoDigitYearPivot(int APivot);
// The year that the two-digit year AYear (0..99) stands for in ACurrentYear under the pivot.
int YearOfTwoDigits(int AYear, int ACurrentYear);

// Picture formatting shared by DisplayText and EditText (see the header comment for the syntax).
QString FormatNumber(const QString& format, double value);
QString FormatDateTime(const QString& format, const QDateTime& value);

// A date, time or date-time as a user types it to search for it: the locale's short and long forms (as the
// grids show them), ISO (yyyy-MM-dd, HH:mm:ss), the dotted day.month.year and the packed yyyyMMdd and
// HHmmss that some stores keep; a two-digit year lies in the window of TwoDigitYearPivot. Invalid when the text is
// none of them.
QDate ReadDateText(const QString& text);
QTime ReadTimeText(const QString& text);
QDateTime ReadDateTimeText(const QString& text);

// One column as a store describes it; a dataset creates its default fields from these.
struct FieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    bool Required = false;
};

class FieldDefList
{
public:
    FieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const FieldDef& operator[](int i) const { return FItems.at(std::size_t(i)); }
    int IndexOf(const QString& name) const; // case-insensitive; -1 when missing
    const FieldDef* Find(const QString& name) const;

private:
    std::vector<FieldDef> FItems;
};

class Field
{
public:
    Field(QString fieldName, TFieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    virtual ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet* GetDataSet() const { return FDataSet; }
    const QString& FieldName() const { return FFieldName; }
    QString FullName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    FieldKind Kind() const { return FKind; }
    bool IsCalculated() const { return FKind != FieldKind::Data; }
    int FieldNo() const { return FFieldNo; } // 1-based position of the field's definition; 0 if not data
    int Index() const;                       // position in the dataset's field list
    void SetIndex(int index);
    int Size() const { return FSize; }
    void SetSize(int size); // only while the dataset is closed

    // Display properties.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label);
    int DisplayWidth() const; // in characters; GetDefaultWidth() until set
    void SetDisplayWidth(int width);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    Qt::Alignment Alignment() const; // numbers right, everything else left, unless set
    void SetAlignment(Qt::Alignment alignment) { FAlignment = alignment; }
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& format) { FDisplayFormat = format; }
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& format) { FEditFormat = format; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& mask) { FEditMask = mask; }
    // Allowed range of a numeric field; an invalid QVariant leaves that side open.
    const QVariant& MinValue() const { return FMinValue; }
    void SetMinValue(const QVariant& v) { FMinValue = v; }
    const QVariant& MaxValue() const { return FMaxValue; }
    void SetMaxValue(const QVariant& v) { FMaxValue = v; }

    // Lookup fields: the value of LookupResultField in the row of LookupDataSet whose LookupKeyFields
    // equal this dataset's KeyFields (names separated by ";").
    QString KeyFields;
    DataSet* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;

    // Values of the active record. Reading needs no state; writing needs edit, insert or set-key state
    // (calculated fields: the calc-fields state of OnCalcFields).
    QVariant Value() const;
    void SetValue(const QVariant& value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& value) { SetValue(value); }
    bool IsNull() const { return IsNullValue(Value()); }
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value) { SetValue(value); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value) { SetValue(value); }

    // Texts for controls: DisplayText for showing (DisplayFormat), Text for editing (EditFormat);
    // SetText parses what a user typed.
    QString DisplayText() const { return GetText(true); }
    QString Text() const { return GetText(false); }
    void SetText(const QString& text);

    // Whether a control may write the field now (dataset can modify, field not read-only, data field).
    bool CanModify() const;

    // The value converted to this field's type; raises EDatabaseError when it does not convert.
    QVariant Convert(const QVariant& value) const { return ConvertValue(value); }

    std::function<void(Field&)> OnChange;   // after a new value was written
    std::function<void(Field&)> OnValidate; // before it is written; Value() gives the new value; may raise
    std::function<void(const Field&, QString& text, bool displayText)> OnGetText;
    std::function<void(Field&, const QString& text)> OnSetText;

protected:
    virtual QString GetText(bool displayText) const;
    virtual int GetDefaultWidth() const; // from Size or the type
    virtual void SetTextValue(const QString& text); // SetText without OnSetText
    virtual QVariant ConvertValue(const QVariant& value) const;
    // Range check and OnValidate; value is the pending value, handlers may replace it by writing the field.
    virtual void Validate(QVariant& value);
    void LayoutChanged();

private:
    friend class DataSet;
    friend class FieldList;

    QString FormatValue(const QVariant& value, const QString& format) const;

    DataSet* FDataSet = nullptr;
    QString FFieldName;
    TFieldType FDataType;
    FieldKind FKind;
    int FSize;
    int FFieldNo = 0;
    int FCalcIndex = -1; // slot among the calculated and lookup values of a record
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    Qt::Alignment FAlignment;
    QString FDisplayFormat;
    QString FEditFormat;
    QString FEditMask;
    QVariant FMinValue;
    QVariant FMaxValue;
    QVariant* FPending = nullptr; // the value under validation, while OnValidate runs
};

// The fields of one dataset, in display order; owns them.
class FieldList
{
public:
    int Count() const { return int(FItems.size()); }
    Field& operator[](int i) const { return *FItems.at(std::size_t(i)); }
    Field* FindField(const QString& name) const; // case-insensitive; nullptr when missing
    Field& FieldByName(const QString& name) const; // raises EDatabaseError when missing
    int IndexOf(const Field* field) const;

private:
    friend class DataSet;
    friend class Field;
    Field& Add(std::unique_ptr<Field> field);
    void Move(int from, int to);
    void Clear() { FItems.clear(); }
    std::vector<std::unique_ptr<Field>> FItems;
    DataSet* FDataSet = nullptr;
};

} // namespace db

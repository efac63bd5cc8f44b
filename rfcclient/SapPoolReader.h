#pragma once
// Decoder of SAP pool-table rows. A pool table keeps the rows of many logical tables in one physical
// table: the non-key fields of a row are packed into the raw column VARDATA (16-bit units, the used length
// in DATALN). The pool field-description string lists the types and lengths of those fields; the reader
// parses it once and then splits every row's VARDATA into typed field values.
//
// VARDATA is read straight from the source database, so every length and offset in it is checked against
// the bytes at hand: a damaged row gives an error result and message for that row, never a read outside
// the buffer. Nothing here raises to the caller: every operation returns a TSapPoolReaderError.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

enum class TSapPoolReaderError {
    sappreaderror_none,
    sappreaderror_Unknown,
    sappreaderror_FieldTypeNotSupported,
    sappreaderror_FieldNoOutOfFieldScope,
    sappreaderror_WrongFieldConversion,
    sappreaderror_BufferLenError,
    sappreaderror_BCDFieldNoEndFound,
    sappreaderror_BCDFieldConversionError,
    sappreaderror_CheckFieldValue,
    sappreaderror_WrongVarCharField,
    sappreaderror_WrongSkipValue,
    sappreaderror_WrongPCByteOrder,
    sappreaderror_WrongFieldDescs,
};

enum class TSAPServerTypeForPoolReader {
    SAPServerForPoolReaderOracle,
    SAPServerForPoolReaderMSSQL,
    SAPServerForPoolReaderInformix,
    SAPServerForPoolReaderUnknown,
};

// The dictionary type codes 1 to 21 (letters A to U in the description string); 0 for any other type.
int SapPoolFieldDataTypeOfDDICType(const QString& ADDICType);
QChar SapPoolFieldDataTypeLetter(int ASapPoolFieldDataType);

// The four header characters of a description: "01", "T"/"F" for PC byte order, the server digit.
QString PoolFieldDescsHeader(bool AHasPCByteOrder, TSAPServerTypeForPoolReader AServerType);
// One descriptor: type letter, length, and "#" with the decimals when there are any; empty for a type
// name (upper case) outside the 21 dictionary types.
QString PoolFieldDescOfDDICType(const QString& ADDICType, int ALen, int ADec);

// One non-key field of a logical pool table, as the model export knows it.
struct TSapPoolFieldDDIC
{
    QString DDICType;
    int Len = 0;
    int Dec = 0;
};
// The whole description of a logical table's non-key fields in field order. A type without a descriptor
// raises Exception "Internal Error in PoolTable_DataTypeCharacterOfField: SAPDataType unknown <type>".
QString PoolTable_VarDataFieldDescs(bool AHasPCByteOrder, TSAPServerTypeForPoolReader AServerType,
                                    const QList<TSapPoolFieldDDIC>& AFields);

class TSapPoolReader;

// A field's value the accessor cannot give (a text as a number, an integer as floating point).
class ESapPoolFieldConversion : public std::exception
{
public:
    const char* what() const noexcept override { return "pool field value not of the asked type"; }
};

// One described field; the record position and lengths count 16-bit units.
class TSapPoolReaderPoolField
{
public:
    TSapPoolReaderPoolField(TSapPoolReader* oSapPoolReader, int iLen, int iDec);
    virtual ~TSapPoolReaderPoolField() = default;
    TSapPoolReaderPoolField(const TSapPoolReaderPoolField&) = delete;
    TSapPoolReaderPoolField& operator=(const TSapPoolReaderPoolField&) = delete;

    // Reads the field from the record's units [APos, AEnd) and advances APos; AEnd never lies beyond the
    // record buffer (the reader sees to that), so AEnd bounds every read.
    virtual TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) = 0;
    virtual QString AsString() const = 0;
    virtual QString As_US_String() const = 0;
    virtual int AsInteger() const = 0;   // raises ESapPoolFieldConversion when the field has no integer
    virtual double AsDouble() const = 0; // raises ESapPoolFieldConversion when the field has no number
    virtual bool IsCompressible() const { return false; }
    virtual TSapPoolReaderError CheckValue(QStringList* AMsgs);

    TSapPoolReader* SapPoolReader() const { return FSapPoolReader; }
    int Len() const { return FLen; }
    int Dec() const { return FDec; }
    bool IsNull() const { return FIsNull; }
    virtual void SetNull();

protected:
    // The units a field of ACount units at APos needs must end at or before AEnd; otherwise the row is
    // damaged: message and sappreaderror_BufferLenError.
    TSapPoolReaderError CheckUnitsLeft(int APos, int ACount, int AEnd, QStringList* AMsgs) const;
    // Reads a compressed record's length unit at APos (advancing it); a missing unit is an error.
    TSapPoolReaderError ReadLengthUnit(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos, int& ACount) const;
    bool RecordIsCompressed() const;
    void AddMsg(QStringList* AMsgs, const QString& AMsg) const;

    bool FIsNull = true;
    int FLen = 0;
    int FDec = 0;
    TSapPoolReader* FSapPoolReader = nullptr;
};

class TSapPoolReaderPoolBaseStringField : public TSapPoolReaderPoolField
{
public:
    using TSapPoolReaderPoolField::TSapPoolReaderPoolField;
    QString AsString() const override { return FIsNull ? QString() : FValue; }
    QString As_US_String() const override { return AsString(); }
    int AsInteger() const override { throw ESapPoolFieldConversion(); }
    double AsDouble() const override { throw ESapPoolFieldConversion(); }
    TSapPoolReaderError CheckValue(QStringList* AMsgs) override;
    void SetNull() override;

protected:
    // Reads ACount units as characters; units at or beyond AEnd are blanks and do not advance APos.
    void ReadChars(const quint16* ABuf, int AEnd, int ACount, int& APos);
    QString FValue;
};

class TSapPoolReaderPoolStringField : public TSapPoolReaderPoolBaseStringField
{
public:
    using TSapPoolReaderPoolBaseStringField::TSapPoolReaderPoolBaseStringField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
    bool IsCompressible() const override { return RecordIsCompressed() && (FLen < 1 || FLen > 3); }
};

class TSapPoolReaderPoolNumcStringField : public TSapPoolReaderPoolStringField
{
public:
    using TSapPoolReaderPoolStringField::TSapPoolReaderPoolStringField;
    TSapPoolReaderError CheckValue(QStringList* AMsgs) override;
};

class TSapPoolReaderPoolLangStringField : public TSapPoolReaderPoolStringField
{
public:
    using TSapPoolReaderPoolStringField::TSapPoolReaderPoolStringField;
};

class TSapPoolReaderPoolClntStringField : public TSapPoolReaderPoolStringField
{
public:
    using TSapPoolReaderPoolStringField::TSapPoolReaderPoolStringField;
};

class TSapPoolReaderPoolCukyStringField : public TSapPoolReaderPoolStringField
{
public:
    using TSapPoolReaderPoolStringField::TSapPoolReaderPoolStringField;
};

class TSapPoolReaderPoolUnitStringField : public TSapPoolReaderPoolStringField
{
public:
    using TSapPoolReaderPoolStringField::TSapPoolReaderPoolStringField;
};

class TSapPoolReaderPoolRawStringField : public TSapPoolReaderPoolStringField
{
public:
    using TSapPoolReaderPoolStringField::TSapPoolReaderPoolStringField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
};

class TSapPoolReaderPoolLongVarStringField : public TSapPoolReaderPoolBaseStringField
{
public:
    using TSapPoolReaderPoolBaseStringField::TSapPoolReaderPoolBaseStringField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
};

// DATS and TIMS: a fixed number of digit characters, or all blanks for no value.
class TSapPoolReaderPoolDigitsField : public TSapPoolReaderPoolBaseStringField
{
public:
    TSapPoolReaderPoolDigitsField(TSapPoolReader* oSapPoolReader, int iLen, int iDec, int ADigits, QString AKind);
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
    bool IsCompressible() const override { return true; }
    TSapPoolReaderError CheckValue(QStringList* AMsgs) override;

private:
    int FDigits;
    QString FKind;
};

class TSapPoolReaderPoolDateField : public TSapPoolReaderPoolDigitsField
{
public:
    TSapPoolReaderPoolDateField(TSapPoolReader* oSapPoolReader, int iLen, int iDec);
};

class TSapPoolReaderPoolTimeField : public TSapPoolReaderPoolDigitsField
{
public:
    TSapPoolReaderPoolTimeField(TSapPoolReader* oSapPoolReader, int iLen, int iDec);
};

class TSapPoolReaderPoolBaseIntegerField : public TSapPoolReaderPoolField
{
public:
    using TSapPoolReaderPoolField::TSapPoolReaderPoolField;
    QString AsString() const override { return FIsNull ? QString() : QString::number(FValue); }
    QString As_US_String() const override { return AsString(); }
    int AsInteger() const override { return FIsNull ? 0 : FValue; }
    double AsDouble() const override { throw ESapPoolFieldConversion(); }
    void SetNull() override;

protected:
    int FValue = 0;
};

class TSapPoolReaderPoolInteger1Field : public TSapPoolReaderPoolBaseIntegerField
{
public:
    using TSapPoolReaderPoolBaseIntegerField::TSapPoolReaderPoolBaseIntegerField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
};

class TSapPoolReaderPoolInteger2Field : public TSapPoolReaderPoolBaseIntegerField
{
public:
    using TSapPoolReaderPoolBaseIntegerField::TSapPoolReaderPoolBaseIntegerField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
};

class TSapPoolReaderPoolInteger4Field : public TSapPoolReaderPoolBaseIntegerField
{
public:
    using TSapPoolReaderPoolBaseIntegerField::TSapPoolReaderPoolBaseIntegerField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
    bool IsCompressible() const override { return RecordIsCompressed(); }
    TSapPoolReaderError CheckValue(QStringList* AMsgs) override;
};

// Floating-point values; As_US_String is AsString with the locale's decimal separator made ".".
class TSapPoolReaderPoolBaseRealField : public TSapPoolReaderPoolField
{
public:
    using TSapPoolReaderPoolField::TSapPoolReaderPoolField;
    QString As_US_String() const override;
    int AsInteger() const override; // nearest, ties to even; raises outside the integer range
    double AsDouble() const override { return FIsNull ? 0.0 : FValue; }
    void SetNull() override;

protected:
    double FValue = 0.0;
};

class TSapPoolReaderPoolBaseFloat8Field : public TSapPoolReaderPoolBaseRealField
{
public:
    using TSapPoolReaderPoolBaseRealField::TSapPoolReaderPoolBaseRealField;
    QString AsString() const override; // "#.00000000E+00"
    TSapPoolReaderError CheckValue(QStringList* AMsgs) override;
};

class TSapPoolReaderPoolFloat8Field : public TSapPoolReaderPoolBaseFloat8Field
{
public:
    using TSapPoolReaderPoolBaseFloat8Field::TSapPoolReaderPoolBaseFloat8Field;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
};

class TSapPoolReaderPoolBaseDoubleField : public TSapPoolReaderPoolBaseRealField
{
public:
    using TSapPoolReaderPoolBaseRealField::TSapPoolReaderPoolBaseRealField;
    QString AsString() const override; // "#." followed by Dec zeros
    int AsInteger() const override;    // also raises for a value with a fraction
    TSapPoolReaderError CheckValue(QStringList* AMsgs) override;
};

// Packed decimals: one packed byte in the low 8 bits of each unit, the sign in the last half byte.
class TSapPoolReaderPoolBCDField : public TSapPoolReaderPoolBaseDoubleField
{
public:
    using TSapPoolReaderPoolBaseDoubleField::TSapPoolReaderPoolBaseDoubleField;
    TSapPoolReaderError ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos) override;
    bool IsCompressible() const override { return RecordIsCompressed() && (FLen < 1 || FLen > 3); }
};

class TSapPoolReaderPoolCurrencyField : public TSapPoolReaderPoolBCDField
{
public:
    using TSapPoolReaderPoolBCDField::TSapPoolReaderPoolBCDField;
};

class TSapPoolReaderPoolDecField : public TSapPoolReaderPoolBCDField
{
public:
    using TSapPoolReaderPoolBCDField::TSapPoolReaderPoolBCDField;
};

class TSapPoolReaderPoolQuanField : public TSapPoolReaderPoolBCDField
{
public:
    using TSapPoolReaderPoolBCDField::TSapPoolReaderPoolBCDField;
};

// One reader per pool-table query: InitPoolFields once, then per row InitRecord and the field getters.
// Messages go to AMsgs (one line each) when given, else they are collected in LastErrorDesc.
class TSapPoolReader
{
public:
    TSapPoolReader();
    virtual ~TSapPoolReader();
    TSapPoolReader(const TSapPoolReader&) = delete;
    TSapPoolReader& operator=(const TSapPoolReader&) = delete;

    TSapPoolReaderError InitPoolFields(const QString& cFieldDescs, QStringList* AMsgs = nullptr);
    // ABufPtr/ABufferLen: the row's VARDATA bytes; ASAPDataLn: its DATALN (units, negative when the row is
    // compressed); AIsLongBinary: VARDATA came from a long raw column (Oracle keeps a length header then).
    virtual TSapPoolReaderError InitRecord(const char* ABufPtr, qsizetype ABufferLen, int ASAPDataLn,
                                           bool AIsLongBinary, QStringList* AMsgs = nullptr);
    virtual TSapPoolReaderError GetPoolFieldAsString(int AFieldNo, QString& AStrValue, bool& AIsNull,
                                                     QStringList* AMsgs = nullptr);
    virtual TSapPoolReaderError GetPoolFieldAs_US_String(int AFieldNo, QString& AStrValue, bool& AIsNull,
                                                         QStringList* AMsgs = nullptr);
    virtual TSapPoolReaderError GetPoolFieldAsInteger(int AFieldNo, int& AIntValue, bool& AIsNull,
                                                      QStringList* AMsgs = nullptr);
    virtual TSapPoolReaderError GetPoolFieldAsDouble(int AFieldNo, double& ADoubleValue, bool& AIsNull,
                                                     QStringList* AMsgs = nullptr);
    virtual TSapPoolReaderError GetPoolFieldAsUnknown(int AFieldNo, QStringList* AMsgs = nullptr);

    int IndexOfPoolField(const TSapPoolReaderPoolField* oPField) const;
    int PoolFieldsCount() const { return static_cast<int>(FLxtPoolFields.size()); }
    TSapPoolReaderPoolField* PoolField(int AIndex) const { return FLxtPoolFields.at(AIndex).get(); }
    const QString& LastErrorDesc() const { return FLastErrorDesc; }
    bool IsCompression() const { return FIsCompression; }
    bool HasPCByteOrder() const { return FHasPCByteOrder; }
    bool HasLengthAsFirst2Bytes() const { return FHasLengthAsFirst2Bytes; }
    TSAPServerTypeForPoolReader SAPServerTypeForPoolReader() const { return FSAPServerTypeForPoolReader; }

    // Adds one message line to AMsgs, or to LastErrorDesc without a list.
    void AddMsg(QStringList* AMsgs, const QString& AMsg);

private:
    TSapPoolReaderError AddPoolField(int ASapPoolFieldDataType, int ALen, int ADec, QStringList* AMsgs);
    TSapPoolReaderError ReadHeader(const quint16* AUnits, int AUnitCount, int ADataLen, int& AEnd, int& APos,
                                   QStringList* AMsgs);
    TSapPoolReaderError CheckSkipFields(const quint16* AUnits, int AEnd, int& APos, int& AFieldNo, QStringList* AMsgs);
    TSapPoolReaderPoolField* PoolFieldInternal(int AFieldNo, TSapPoolReaderError& AErr, QStringList* AMsgs);
    template <class T, class Get>
    TSapPoolReaderError GetPoolFieldAs(const char* AOperation, int AFieldNo, T& AValue, bool& AIsNull,
                                       QStringList* AMsgs, Get AGet);

    std::vector<std::unique_ptr<TSapPoolReaderPoolField>> FLxtPoolFields;
    QString FLastErrorDesc;
    bool FIsCompression = false;
    bool FHasPCByteOrder = false;
    bool FHasLengthAsFirst2Bytes = false;
    TSAPServerTypeForPoolReader FSAPServerTypeForPoolReader = TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle;
    std::vector<quint16> FUnits; // the current record as units; reused row after row
};

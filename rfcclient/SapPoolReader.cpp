/*
 * Turns a text description of a record layout into a list of field objects and uses them to decode
 * packed SAP pool records. PoolTable_VarDataFieldDescs builds the description and
 * TSapPoolReader::InitPoolFields parses it, so the two must agree on the format. InitRecord then
 * decodes one record: it resets the fields, copies the buffer into 16-bit units, and lets the
 * fields read in turn from one shared position that each moves forward. The GetPoolFieldAs...
 * methods return the decoded values until the next InitRecord. Failures inside the reader come
 * back as error codes, with text in the caller's list or in FLastErrorDesc.
 */
#include "SapPoolReader.h"

#include "Exception.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The 21 dictionary types in the order of their codes 1 to 21 (letters A to U).
const char* const kDDICTypes[] = {"ACCP", "CHAR", "CLNT", "CUKY", "CURR", "DATS", "DEC", "FLTP", "INT1", "INT2", "INT4",
                                  "LANG", "LCHR", "LRAW", "NUMC", "PREC", "QUAN", "RAW", "TIMS", "UNIT", "VARC"};
// Bounds both the name search and the letter range, so it must match the number of entries above.
// A new type also needs the upper letter in InitPoolFields raised and a case in AddPoolField.
constexpr int kDDICTypeCount = 21;

// A length or decimal count in a description above this cannot describe a pool field (a whole record has
// at most 32767 units); refusing it keeps a damaged description from asking for giant values.
constexpr int kMaxDescNumber = 65535;

using E = TSapPoolReaderError;

// Reads the default locale on every call, so a changed locale takes effect at once. The result is
// a string because a separator need not be a single character, which is why As_US_String replaces
// by its size.
QString LocaleDecimalPoint()
{
    return QLocale().decimalPoint();
}

} // namespace

// The result is the position in the table plus one, so "CHAR" gives 2. The match is exact and
// case-sensitive, and 0 means the name is not known.
int SapPoolFieldDataTypeOfDDICType(const QString& ADDICType)
{
    for (int i = 0; i < kDDICTypeCount; ++i) {
        if (ADDICType == QLatin1String(kDDICTypes[i])) {
            return i + 1;
        }
    }
    return 0;
}

// Maps 1 to 'A', 2 to 'B' and so on up to 21, 'U'. Numbers outside that range give 'Z', which
// InitPoolFields turns back into code 0, a type AddPoolField refuses.
QChar SapPoolFieldDataTypeLetter(int ASapPoolFieldDataType)
{
    if (ASapPoolFieldDataType < 1 || ASapPoolFieldDataType > kDDICTypeCount) {
        return QLatin1Char('Z');
    }
    return QLatin1Char(static_cast<char>('A' + ASapPoolFieldDataType - 1));
}

// Builds the four characters that InitPoolFields expects before the first field: a constant pair,
// the byte order at index 2 and the server type at index 3. The server type is written as one
// digit, so its enum value has to stay within 0 to 9.
QString PoolFieldDescsHeader(bool AHasPCByteOrder, TSAPServerTypeForPoolReader AServerType)
{
    return QStringLiteral("01") + QLatin1Char(AHasPCByteOrder ? 'T' : 'F') +
           QLatin1Char(static_cast<char>('0' + static_cast<int>(AServerType)));
}

// Gives the type letter, the length and, only when there are decimals, '#' and their count. CHAR
// with length 10 becomes "B10", and DEC with length 8 and 2 decimals becomes "G8#2". An empty
// result can only mean an unknown type, since a known one contributes at least its letter and
// length.
QString PoolFieldDescOfDDICType(const QString& ADDICType, int ALen, int ADec)
{
    const int code = SapPoolFieldDataTypeOfDDICType(ADDICType);
    if (code == 0) {
        return {};
    }
    QString desc = SapPoolFieldDataTypeLetter(code) + QString::number(ALen);
    if (ADec != 0) {
        desc += QLatin1Char('#') + QString::number(ADec);
    }
    return desc;
}

// Joins the header and the field descriptions without separators, for example "01T0B10G8#2". This
// stays readable because each field starts with a letter and otherwise holds only digits and '#'.
// An unknown type throws here instead of being left out, as a missing field would shift the ones
// after it.
QString PoolTable_VarDataFieldDescs(bool AHasPCByteOrder, TSAPServerTypeForPoolReader AServerType,
                                    const QList<TSapPoolFieldDDIC>& AFields)
{
    QString descs = PoolFieldDescsHeader(AHasPCByteOrder, AServerType);
    for (const TSapPoolFieldDDIC& f : AFields) {
        const QString one = PoolFieldDescOfDDICType(f.DDICType, f.Len, f.Dec);
        if (one.isEmpty()) {
            throw Exception(
                QStringLiteral("Internal Error in PoolTable_DataTypeCharacterOfField: SAPDataType unknown ") +
                f.DDICType);
        }
        descs += one;
    }
    return descs;
}

// ---- fields -------------------------------------------------------------------------------------------

TSapPoolReaderPoolField::TSapPoolReaderPoolField(TSapPoolReader* oSapPoolReader, int iLen, int iDec)
    : FLen(iLen), FDec(iDec), FSapPoolReader(oSapPoolReader)
{
}

// Accepts any value. The ReadValue methods call this virtual check as their last step, so a
// subclass can reject a value, or turn it into null, without reading it differently.
TSapPoolReaderError TSapPoolReaderPoolField::CheckValue(QStringList*)
{
    return E::sappreaderror_none;
}

// Sets only the flag. Subclasses that hold a value extend this to reset the value too, so nothing
// from the previous record remains in a field that the next record skips.
void TSapPoolReaderPoolField::SetNull()
{
    FIsNull = true;
}

// The answer can change from record to record, because InitRecord sets the flag from the sign of
// the data length. A field without a reader counts as uncompressed.
bool TSapPoolReaderPoolField::RecordIsCompressed() const
{
    return FSapPoolReader != nullptr && FSapPoolReader->IsCompression();
}

// Goes through the reader so that text is kept in its last error description when the caller
// passed no list. Without a reader and without a list the message is dropped.
void TSapPoolReaderPoolField::AddMsg(QStringList* AMsgs, const QString& AMsg) const
{
    if (FSapPoolReader != nullptr) {
        FSapPoolReader->AddMsg(AMsgs, AMsg);
    } else if (AMsgs != nullptr) {
        AMsgs->append(AMsg);
    }
}

// Every direct access to the units relies on a check like this one being made first. The sum is
// formed in 64 bits so that a huge count cannot wrap around and pass. With position 10, 8 units
// and end 17, the sum 18 exceeds 17 and the read is refused. The field number is looked up only
// for the message.
TSapPoolReaderError TSapPoolReaderPoolField::CheckUnitsLeft(int APos, int ACount, int AEnd, QStringList* AMsgs) const
{
    if (ACount >= 0 && APos >= 0 && static_cast<qint64>(APos) + ACount <= AEnd) {
        return E::sappreaderror_none;
    }
    const int no = FSapPoolReader != nullptr ? FSapPoolReader->IndexOfPoolField(this) : -1;
    AddMsg(AMsgs, QStringLiteral("ReadValue: Field No %1 needs %2 units from position %3 but the record ends at %4")
                      .arg(no)
                      .arg(ACount)
                      .arg(APos)
                      .arg(AEnd));
    return E::sappreaderror_BufferLenError;
}

// Fetches the count that precedes a compressed value. The unit is unsigned, so the count lies
// between 0 and 65535, and the position then stands on the first unit of the value. On failure
// neither the position nor the count changes.
TSapPoolReaderError TSapPoolReaderPoolField::ReadLengthUnit(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                            int& APos, int& ACount) const
{
    const TSapPoolReaderError err = CheckUnitsLeft(APos, 1, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    ACount = ABuf[APos];
    ++APos;
    return E::sappreaderror_none;
}

// -- strings

void TSapPoolReaderPoolBaseStringField::SetNull()
{
    TSapPoolReaderPoolField::SetNull();
    FValue.clear();
}

// Takes one character per unit. If the record ends early the rest is filled with blanks and the
// position stays at the end: a count of 10 with 6 units left gives 6 characters and 4 blanks.
// Callers that must not accept a short value check the units left beforehand.
void TSapPoolReaderPoolBaseStringField::ReadChars(const quint16* ABuf, int AEnd, int ACount, int& APos)
{
    FValue.resize(ACount);
    QChar* out = FValue.data();
    for (int k = 0; k < ACount; ++k) {
        if (APos < AEnd) {
            out[k] = QChar(ABuf[APos]);
            ++APos;
        } else {
            out[k] = QLatin1Char(' ');
        }
    }
}

// Control characters other than carriage return and line feed are replaced by '#', so "A" followed
// by two zero units becomes "A##". A value made up entirely of zero units is treated as null
// instead. An empty value has no control characters and therefore stays a non-null empty string.
TSapPoolReaderError TSapPoolReaderPoolBaseStringField::CheckValue(QStringList*)
{
    bool hasControl = false;
    bool allZero = true;
    for (const QChar c : std::as_const(FValue)) {
        const ushort u = c.unicode();
        if (u < 32 && u != 13 && u != 10) {
            hasControl = true;
        }
        if (u != 0) {
            allZero = false;
        }
    }
    if (!hasControl) {
        return E::sappreaderror_none;
    }
    if (allZero) {
        SetNull();
        return E::sappreaderror_none;
    }
    for (QChar& c : FValue) {
        const ushort u = c.unicode();
        if (u < 32 && u != 13 && u != 10) {
            c = QLatin1Char('#');
        }
    }
    return E::sappreaderror_none;
}

// An uncompressed value occupies the declared length, a compressed one the length given in front
// of it. Only that length unit is required to be present; characters missing at the end of the
// record are padded by ReadChars and raise no error.
TSapPoolReaderError TSapPoolReaderPoolStringField::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                             int& APos)
{
    int count = FLen;
    if (IsCompressible()) {
        const TSapPoolReaderError err = ReadLengthUnit(ABuf, AEnd, AMsgs, APos, count);
        if (err != E::sappreaderror_none) {
            return err;
        }
    }
    ReadChars(ABuf, AEnd, count, APos);
    FIsNull = false;
    return CheckValue(AMsgs);
}

TSapPoolReaderError TSapPoolReaderPoolNumcStringField::CheckValue(QStringList* AMsgs)
{
    // The base check has to run first because it may set the field to null, which ends the work
    // here. It also changes control characters to '#', which the digit test below then reports.
    const TSapPoolReaderError err = TSapPoolReaderPoolStringField::CheckValue(AMsgs);
    if (FIsNull || err != E::sappreaderror_none) {
        return err;
    }
    // Blanks out leading zeros up to the first other character, so "00120" becomes "  120". A
    // value of zeros alone ends up as blanks, not as a single 0.
    for (QChar& c : FValue) {
        if (c == QLatin1Char('0')) {
            c = QLatin1Char(' ');
        } else if (c != QLatin1Char(' ')) {
            break;
        }
    }
    // Blanks are accepted at any place, not just in front, because the loop above has produced
    // some and the record may contain others.
    for (const QChar c : std::as_const(FValue)) {
        if (c != QLatin1Char(' ') && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            AddMsg(AMsgs, QStringLiteral("CheckValue: string contains chr(%1)").arg(c.unicode()));
            return E::sappreaderror_CheckFieldValue;
        }
    }
    return E::sappreaderror_none;
}

TSapPoolReaderError TSapPoolReaderPoolRawStringField::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                                int& APos)
{
    int count = FLen;
    if (IsCompressible()) {
        const TSapPoolReaderError err = ReadLengthUnit(ABuf, AEnd, AMsgs, APos, count);
        if (err != E::sappreaderror_none) {
            return err;
        }
    }
    // count bytes from the position; they must lie inside the record (AEnd units = 2 * AEnd bytes).
    if (static_cast<qint64>(APos) * 2 + count > static_cast<qint64>(AEnd) * 2) {
        return CheckUnitsLeft(APos, (count + 1) / 2, AEnd, AMsgs);
    }
    static const char kHex[] = "0123456789ABCDEF";
    FValue.resize(count * 2);
    QChar* out = FValue.data();
    // Within a unit the low byte comes first, matching the way InitRecord put the units together.
    // The unit 0x2B1A therefore yields "1A2B", which is the byte order of the original buffer.
    for (int k = 0; k < count; ++k) {
        const int byteNo = APos * 2 + k;
        const quint16 unit = ABuf[byteNo / 2];
        const int b = (byteNo % 2 == 0) ? (unit & 0xFF) : (unit >> 8);
        out[2 * k] = QLatin1Char(kHex[b >> 4]);
        out[2 * k + 1] = QLatin1Char(kHex[b & 0xF]);
    }
    APos += count;
    FIsNull = false;
    return CheckValue(AMsgs);
}

// The length is not stored with this value but in the field directly before it. That field has
// already been handled for the current record, because InitRecord works through the fields in
// order. The description must therefore keep the length field immediately in front of this one.
TSapPoolReaderError TSapPoolReaderPoolLongVarStringField::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                                    int& APos)
{
    const int no = FSapPoolReader != nullptr ? FSapPoolReader->IndexOfPoolField(this) : -1;
    int count = -1;
    // A field at index 0 has no predecessor, and -1 means the field is not in the reader's list.
    // Both cases, and a predecessor that cannot be converted to an integer, leave the count at -1
    // and end in the error below.
    if (no > 0) {
        try {
            count = FSapPoolReader->PoolField(no - 1)->AsInteger();
        } catch (const ESapPoolFieldConversion&) {
            count = -1;
        }
    }
    if (count < 0) {
        AddMsg(AMsgs, QStringLiteral("ReadValue: VarChar without Length"));
        return E::sappreaderror_WrongVarCharField;
    }
    // Unlike the plain string field, this one refuses a value that runs past the record instead of
    // padding it.
    const TSapPoolReaderError err = CheckUnitsLeft(APos, count, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    ReadChars(ABuf, AEnd, count, APos);
    FIsNull = false;
    return CheckValue(AMsgs);
}

TSapPoolReaderPoolDigitsField::TSapPoolReaderPoolDigitsField(TSapPoolReader* oSapPoolReader, int iLen, int iDec,
                                                             int ADigits, QString AKind)
    : TSapPoolReaderPoolBaseStringField(oSapPoolReader, iLen, iDec), FDigits(ADigits), FKind(std::move(AKind))
{
}

// Reads a fixed number of units set by the subclass, 8 for a date and 6 for a time. The length
// from the description plays no part in it.
TSapPoolReaderError TSapPoolReaderPoolDigitsField::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                             int& APos)
{
    const TSapPoolReaderError err = CheckUnitsLeft(APos, FDigits, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    ReadChars(ABuf, AEnd, FDigits, APos);
    FIsNull = false;
    return CheckValue(AMsgs);
}

// Only the form is checked: all digits pass, all blanks mean null, and a mixture is an error.
// Whether the digits make a real date or time is not tested, so "00000000" is accepted as a value.
TSapPoolReaderError TSapPoolReaderPoolDigitsField::CheckValue(QStringList* AMsgs)
{
    bool allDigits = true;
    bool allBlanks = true;
    for (const QChar c : std::as_const(FValue)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            allDigits = false;
        }
        if (c != QLatin1Char(' ')) {
            allBlanks = false;
        }
    }
    if (allDigits) {
        return E::sappreaderror_none;
    }
    if (allBlanks) {
        SetNull();
        return E::sappreaderror_none;
    }
    AddMsg(AMsgs, QStringLiteral("CheckValue: ") + FKind + QStringLiteral(" contains ") + FValue);
    return E::sappreaderror_CheckFieldValue;
}

TSapPoolReaderPoolDateField::TSapPoolReaderPoolDateField(TSapPoolReader* oSapPoolReader, int iLen, int iDec)
    : TSapPoolReaderPoolDigitsField(oSapPoolReader, iLen, iDec, 8, QStringLiteral("DateField"))
{
}

TSapPoolReaderPoolTimeField::TSapPoolReaderPoolTimeField(TSapPoolReader* oSapPoolReader, int iLen, int iDec)
    : TSapPoolReaderPoolDigitsField(oSapPoolReader, iLen, iDec, 6, QStringLiteral("TimeField"))
{
}

// -- integers

void TSapPoolReaderPoolBaseIntegerField::SetNull()
{
    TSapPoolReaderPoolField::SetNull();
    FValue = 0;
}

TSapPoolReaderError TSapPoolReaderPoolInteger1Field::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                               int& APos)
{
    const TSapPoolReaderError err = CheckUnitsLeft(APos, 1, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    // The value takes a whole unit but only its low byte counts, giving a range of 0 to 255.
    FValue = ABuf[APos] & 0xFF;
    APos += 1;
    FIsNull = false;
    return CheckValue(AMsgs);
}

TSapPoolReaderError TSapPoolReaderPoolInteger2Field::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                               int& APos)
{
    const TSapPoolReaderError err = CheckUnitsLeft(APos, 2, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    // The field is two units wide and the number is in the second one. The cast to a signed 16-bit
    // type keeps negative numbers, so 0xFFFF becomes -1.
    FValue = static_cast<qint16>(ABuf[APos + 1]);
    APos += 2;
    FIsNull = false;
    return CheckValue(AMsgs);
}

// An uncompressed value is four units wide, while a compressed one states its width of 1 to 4. In
// both cases the number sits at the end, with the most significant unit first.
TSapPoolReaderError TSapPoolReaderPoolInteger4Field::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                               int& APos)
{
    int count = 4;
    if (IsCompressible()) {
        TSapPoolReaderError err = ReadLengthUnit(ABuf, AEnd, AMsgs, APos, count);
        if (err != E::sappreaderror_none) {
            return err;
        }
        if (count < 1 || count > 4) {
            AddMsg(AMsgs, QStringLiteral("ReadValue: Integer4Field length unit contains %1").arg(count));
            return E::sappreaderror_CheckFieldValue;
        }
    }
    const TSapPoolReaderError err = CheckUnitsLeft(APos, count, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    // Only the last two units are used. The units 0, 0, 1, 2 give (1 << 16) | 2 = 65538. With a
    // single unit the high half is 0, so such a value is never negative.
    const quint32 low = ABuf[APos + count - 1];
    const quint32 high = count >= 2 ? ABuf[APos + count - 2] : 0;
    FValue = static_cast<qint32>((high << 16) | low);
    APos += count;
    FIsNull = false;
    return CheckValue(AMsgs);
}

// A plausibility limit of 100 million in either direction, far narrower than the type allows. A
// value beyond it makes InitRecord stop at this field.
TSapPoolReaderError TSapPoolReaderPoolInteger4Field::CheckValue(QStringList* AMsgs)
{
    if (FValue >= -100000000 && FValue <= 100000000) {
        return E::sappreaderror_none;
    }
    AddMsg(AMsgs, QStringLiteral("CheckValue: Integer4Field contains ") + QString::number(FValue));
    return E::sappreaderror_CheckFieldValue;
}

// -- floating point

void TSapPoolReaderPoolBaseRealField::SetNull()
{
    TSapPoolReaderPoolField::SetNull();
    FValue = 0.0;
}

// Undoes the locale separator that AsString put in, using the same helper, so the text has a point
// whatever the locale. With a decimal comma "12,50" becomes "12.50". Text without a separator is
// returned as it is.
QString TSapPoolReaderPoolBaseRealField::As_US_String() const
{
    QString s = AsString();
    const QString sep = LocaleDecimalPoint();
    const qsizetype at = s.indexOf(sep);
    if (at >= 0) {
        s.replace(at, sep.size(), QLatin1Char('.'));
    }
    return s;
}

int TSapPoolReaderPoolBaseRealField::AsInteger() const
{
    if (FIsNull) {
        return 0;
    }
    const double r = std::nearbyint(FValue); // the default rounding mode: nearest, ties to even
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too. Casting a value outside the range of int would be undefined behaviour.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) {
        throw ESapPoolFieldConversion();
    }
    return static_cast<int>(r);
}

QString TSapPoolReaderPoolBaseFloat8Field::AsString() const
{
    if (FIsNull) {
        return {};
    }
    QString s = QString::asprintf("%.8E", FValue); // C locale: d.ddddddddE+xx, at least two exponent digits
    return s.replace(QLatin1Char('.'), LocaleDecimalPoint());
}

// Accepts zero and magnitudes from 1e-100 to 1e100. NaN and infinity fail the comparisons and are
// reported, so a misaligned read is often noticed here.
TSapPoolReaderError TSapPoolReaderPoolBaseFloat8Field::CheckValue(QStringList* AMsgs)
{
    const double a = std::fabs(FValue);
    if (FValue == 0.0 || (a >= 1e-100 && a <= 1e100)) {
        return E::sappreaderror_none;
    }
    AddMsg(AMsgs, QStringLiteral("CheckValue: Float8 contains ") + QString::number(FValue, 'g', 15));
    return E::sappreaderror_CheckFieldValue;
}

TSapPoolReaderError TSapPoolReaderPoolFloat8Field::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs,
                                                             int& APos)
{
    const TSapPoolReaderError err = CheckUnitsLeft(APos, 8, AEnd, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    // The field is eight units wide and the last four hold the bits of the double, most
    // significant unit first. 0x3FF0 followed by three zero units gives 1.0. The bits are copied
    // with memcpy because reading them through a pointer of another type is not allowed in C++.
    const quint64 bits = quint64(ABuf[APos + 7]) | (quint64(ABuf[APos + 6]) << 16) | (quint64(ABuf[APos + 5]) << 32) |
                         (quint64(ABuf[APos + 4]) << 48);
    std::memcpy(&FValue, &bits, sizeof FValue);
    APos += 8;
    FIsNull = false;
    return CheckValue(AMsgs);
}

QString TSapPoolReaderPoolBaseDoubleField::AsString() const
{
    if (FIsNull) {
        return {};
    }
    // "#." + Dec zeros: no leading zero before the separator, Dec decimals; without decimals no separator.
    QString s = QString::number(std::fabs(FValue), 'f', qMax(0, FDec));
    // Formatting the absolute value and adding the sign at the end lets this test work for
    // negative numbers too. With two decimals 0.5 becomes ".50" and -12.5 becomes "-12.50", before
    // the point is swapped for the locale's separator.
    if (FDec > 0 && s.startsWith(QLatin1String("0."))) {
        s.remove(0, 1);
    }
    s.replace(QLatin1Char('.'), LocaleDecimalPoint());
    return FValue < 0 ? QLatin1Char('-') + s : s;
}

// Stricter than the base method, which rounds: a value with a fraction is refused, so 12.5 throws
// while 12.0 gives 12. The null test comes first, so that a null field still yields 0.
int TSapPoolReaderPoolBaseDoubleField::AsInteger() const
{
    if (!FIsNull && FValue != std::trunc(FValue)) {
        throw ESapPoolFieldConversion();
    }
    return TSapPoolReaderPoolBaseRealField::AsInteger();
}

// Accepts zero and magnitudes from 1e-7 to 1e15. NaN fails all the comparisons and is reported as
// well.
TSapPoolReaderError TSapPoolReaderPoolBaseDoubleField::CheckValue(QStringList* AMsgs)
{
    const double a = std::fabs(FValue);
    if (FValue == 0.0 || (a >= 1e-7 && a <= 1e15)) {
        return E::sappreaderror_none;
    }
    AddMsg(AMsgs, QStringLiteral("CheckValue: DoubleField contains ") + QString::number(FValue, 'g', 15));
    return E::sappreaderror_CheckFieldValue;
}

// Decodes packed decimals with two digits per unit and the sign in the low half of the last unit.
// The units 0x12 and 0x3C with two decimals give the digits "123" and the value 1.23; 0x3D at the
// end would make it -1.23. The position moves only when the value was read or found to be blank.
TSapPoolReaderError TSapPoolReaderPoolBCDField::ReadValue(const quint16* ABuf, int AEnd, QStringList* AMsgs, int& APos)
{
    int count = FLen;
    if (IsCompressible()) {
        const TSapPoolReaderError err = ReadLengthUnit(ABuf, AEnd, AMsgs, APos, count);
        if (err != E::sappreaderror_none) {
            return err;
        }
    }
    const QString noEnd = QStringLiteral("SapPoolReaderPoolBCDField.ReadValue: End of Field not found");
    if (count < 1 || APos < 0 || static_cast<qint64>(APos) + count > AEnd) {
        AddMsg(AMsgs, noEnd);
        return E::sappreaderror_BCDFieldNoEndFound;
    }
    const quint16* units = ABuf + APos;
    // 12 marks a positive and 13 a negative number. Without either, the field is valid only if
    // every unit is a blank (32), which means null; anything else is reported as a missing end.
    const int sign = units[count - 1] & 0xF;
    if (sign != 12 && sign != 13) {
        for (int k = 0; k < count; ++k) {
            if (units[k] != 32) {
                AddMsg(AMsgs, noEnd);
                return E::sappreaderror_BCDFieldNoEndFound;
            }
        }
        SetNull();
        APos += count;
        return E::sappreaderror_none;
    }
    // Every half byte but the sign must be a decimal digit; anything else is a damaged value.
    QString digits;
    digits.reserve(2 * count);
    bool ok = true;
    for (int k = 0; k < count && ok; ++k) {
        // The whole unit is shifted without masking, so a unit with bits set in its upper byte
        // gives a number above 9 and is refused. The low half of the last unit is exempt from the
        // digit test because it holds the sign.
        const int high = units[k] >> 4;
        const int low = units[k] & 0xF;
        ok = high <= 9 && (k == count - 1 || low <= 9);
        if (ok) {
            digits += QLatin1Char(static_cast<char>('0' + high));
            if (k < count - 1) {
                digits += QLatin1Char(static_cast<char>('0' + low));
            }
        }
    }
    double value = 0.0;
    if (ok) {
        // Leading zeros are dropped before the conversion. If nothing remains the value keeps its
        // initial 0.0 and no conversion takes place.
        qsizetype firstNonZero = 0;
        while (firstNonZero < digits.size() && digits.at(firstNonZero) == QLatin1Char('0')) {
            ++firstNonZero;
        }
        if (firstNonZero < digits.size()) {
            value = digits.mid(firstNonZero).toDouble(&ok) / std::pow(10.0, FDec);
            ok = ok && std::isfinite(value);
        }
    }
    if (!ok) {
        AddMsg(AMsgs, QStringLiteral("SapPoolReaderPoolBCDField.ReadValue: Field Conversion error"));
        return E::sappreaderror_BCDFieldConversionError;
    }
    FValue = sign == 13 ? -value : value;
    FIsNull = false;
    APos += count;
    return CheckValue(AMsgs);
}

// ---- the reader ---------------------------------------------------------------------------------------

TSapPoolReader::TSapPoolReader() = default;
TSapPoolReader::~TSapPoolReader() = default;

// The caller's list has priority, and only without one does the text go to FLastErrorDesc, where
// messages are joined by line breaks. InitRecord clears that text, so it has to be read before the
// next record.
void TSapPoolReader::AddMsg(QStringList* AMsgs, const QString& AMsg)
{
    if (AMsgs != nullptr) {
        AMsgs->append(AMsg);
        return;
    }
    if (!FLastErrorDesc.isEmpty()) {
        FLastErrorDesc += QStringLiteral("\r\n");
    }
    FLastErrorDesc += AMsg;
}

// Compares addresses, not contents, and searches from the start each time. The index is the field
// number used in messages and by the public getters, and it also lets a variable-length field find
// its predecessor.
int TSapPoolReader::IndexOfPoolField(const TSapPoolReaderPoolField* oPField) const
{
    for (size_t i = 0; i < FLxtPoolFields.size(); ++i) {
        if (FLxtPoolFields[i].get() == oPField) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Appends a field of the class that fits the type code, so the order of the calls fixes both the
// field numbers and the order of reading. Codes 1, 14 and 16 have names in the type table but no
// class here, and they end in the default branch together with code 0.
TSapPoolReaderError TSapPoolReader::AddPoolField(int ASapPoolFieldDataType, int ALen, int ADec, QStringList* AMsgs)
{
    std::unique_ptr<TSapPoolReaderPoolField> f;
    switch (ASapPoolFieldDataType) {
    case 2:
        f = std::make_unique<TSapPoolReaderPoolStringField>(this, ALen, ADec);
        break;
    case 3:
        f = std::make_unique<TSapPoolReaderPoolClntStringField>(this, ALen, ADec);
        break;
    case 4:
        f = std::make_unique<TSapPoolReaderPoolCukyStringField>(this, ALen, ADec);
        break;
    case 5:
        f = std::make_unique<TSapPoolReaderPoolCurrencyField>(this, ALen, ADec);
        break;
    case 6:
        f = std::make_unique<TSapPoolReaderPoolDateField>(this, ALen, ADec);
        break;
    case 7:
        f = std::make_unique<TSapPoolReaderPoolDecField>(this, ALen, ADec);
        break;
    case 8:
        f = std::make_unique<TSapPoolReaderPoolFloat8Field>(this, ALen, ADec);
        break;
    case 9:
        f = std::make_unique<TSapPoolReaderPoolInteger1Field>(this, ALen, ADec);
        break;
    case 10:
        f = std::make_unique<TSapPoolReaderPoolInteger2Field>(this, ALen, ADec);
        break;
    case 11:
        f = std::make_unique<TSapPoolReaderPoolInteger4Field>(this, ALen, ADec);
        break;
    case 12:
        f = std::make_unique<TSapPoolReaderPoolLangStringField>(this, ALen, ADec);
        break;
    case 13:
        f = std::make_unique<TSapPoolReaderPoolLongVarStringField>(this, ALen, ADec);
        break;
    case 15:
        f = std::make_unique<TSapPoolReaderPoolNumcStringField>(this, ALen, ADec);
        break;
    case 17:
        f = std::make_unique<TSapPoolReaderPoolQuanField>(this, ALen, ADec);
        break;
    case 18:
        f = std::make_unique<TSapPoolReaderPoolRawStringField>(this, ALen, ADec);
        break;
    case 19:
        f = std::make_unique<TSapPoolReaderPoolTimeField>(this, ALen, ADec);
        break;
    case 20:
        f = std::make_unique<TSapPoolReaderPoolUnitStringField>(this, ALen, ADec);
        break;
    case 21:
        f = std::make_unique<TSapPoolReaderPoolLongVarStringField>(this, ALen, ADec);
        break;
    default:
        AddMsg(AMsgs, QStringLiteral("AddPoolField: PoolFieldClass for SapPoolFieldDataType ") +
                          SapPoolFieldDataTypeLetter(ASapPoolFieldDataType) + QStringLiteral(" not supported"));
        return E::sappreaderror_FieldTypeNotSupported;
    }
    FLxtPoolFields.push_back(std::move(f));
    return E::sappreaderror_none;
}

// Replaces the field list and takes the byte order and server type from the description, so it has
// to run before InitRecord. "01T0B10G8#2" gives PC byte order, Oracle and two fields: a string of
// length 10, and a decimal of length 8 with 2 decimals. Four characters alone are valid and mean
// no fields. After an error the list may hold the fields that came before the faulty one.
TSapPoolReaderError TSapPoolReader::InitPoolFields(const QString& cFieldDescs, QStringList* AMsgs)
{
    FLxtPoolFields.clear();
    auto wrong = [&] {
        AddMsg(AMsgs, QStringLiteral("InitPoolFields: Wrong Fielddesc: ") + cFieldDescs);
        return E::sappreaderror_WrongFieldDescs;
    };
    if (cFieldDescs.size() < 4) {
        return wrong();
    }
    FHasPCByteOrder = cFieldDescs.at(2) == QLatin1Char('T');
    switch (cFieldDescs.at(3).unicode()) {
    case '0':
        FSAPServerTypeForPoolReader = TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle;
        break;
    case '1':
        FSAPServerTypeForPoolReader = TSAPServerTypeForPoolReader::SAPServerForPoolReaderMSSQL;
        break;
    case '2':
        FSAPServerTypeForPoolReader = TSAPServerTypeForPoolReader::SAPServerForPoolReaderInformix;
        break;
    default:
        FSAPServerTypeForPoolReader = TSAPServerTypeForPoolReader::SAPServerForPoolReaderUnknown;
        break;
    }
    qsizetype pos = 4;
    const qsizetype size = cFieldDescs.size();
    // A run of decimal digits; false when it is empty or too large for a field.
    auto number = [&](int& AValue) {
        const qsizetype start = pos;
        qint64 v = 0;
        while (pos < size && cFieldDescs.at(pos) >= QLatin1Char('0') && cFieldDescs.at(pos) <= QLatin1Char('9')) {
            v = v * 10 + (cFieldDescs.at(pos).unicode() - '0');
            // Testing after each digit keeps the running value small, so even a very long run of
            // digits cannot overflow.
            if (v > kMaxDescNumber) {
                return false;
            }
            ++pos;
        }
        AValue = static_cast<int>(v);
        return pos > start;
    };
    while (pos < size) {
        const ushort letter = cFieldDescs.at(pos).unicode();
        ++pos;
        // A letter outside the known range becomes code 0 and is not rejected here, so that
        // AddPoolField reports it as an unsupported type.
        const int code = (letter >= 'A' && letter <= 'U') ? letter - 'A' + 1 : 0;
        int len = 0;
        int dec = 0;
        if (!number(len)) {
            return wrong();
        }
        if (pos < size && cFieldDescs.at(pos) == QLatin1Char('#')) {
            ++pos;
            if (!number(dec)) {
                return wrong();
            }
        }
        const TSapPoolReaderError err = AddPoolField(code, len, dec, AMsgs);
        if (err != E::sappreaderror_none) {
            return err;
        }
    }
    return E::sappreaderror_none;
}

// Moves the position past whatever precedes the first field and sets the end of the record, both
// counted in units. Field reading must not start before this has succeeded.
TSapPoolReaderError TSapPoolReader::ReadHeader(const quint16* AUnits, int AUnitCount, int ADataLen, int& AEnd,
                                               int& APos, QStringList* AMsgs)
{
    if (FHasLengthAsFirst2Bytes) {
        if (AUnitCount < 2) {
            AddMsg(AMsgs, QStringLiteral("ReadHeader: Header Buffer Length does not fit with Blobfield length"));
            return E::sappreaderror_BufferLenError;
        }
        // The length takes two units and the byte order decides which of them holds the number.
        // For 100 units of data it is the first one with PC byte order and the second one
        // otherwise.
        auto headerLen = [&] { return int(FHasPCByteOrder ? AUnits[APos] : AUnits[APos + 1]); };
        if (headerLen() != ADataLen) {
            // Tries the opposite order to tell a wrong setting from a wrong length. If the length
            // now fits, the record is still refused, but the changed flag stays set and applies to
            // the next InitRecord.
            FHasPCByteOrder = !FHasPCByteOrder;
            if (headerLen() == ADataLen) {
                AddMsg(AMsgs,
                       QStringLiteral("ReadHeader: Byte Order for the SAP Database environment has to be "
                                      "switched!\r\nPlase change the value in Options/SAP-DB/PC-like Byte Order"));
                return E::sappreaderror_WrongPCByteOrder;
            }
            AddMsg(AMsgs, QStringLiteral("ReadHeader: Header Buffer Length does not fit with Blobfield length"));
            return E::sappreaderror_BufferLenError;
        }
        // The data length does not count the two length units in front, so 100 units of data end
        // at 102.
        AEnd = ADataLen + 2;
        APos += 2;
    } else {
        AEnd = ADataLen;
    }
    if (FIsCompression) {
        // A compressed record has one more unit before its fields. It is part of the data length,
        // so the end does not move.
        APos += 1;
    }
    return E::sappreaderror_none;
}

// Runs before each field and steps over markers that stand for fields left out of the record. A
// marker is a unit with low byte 0, followed by a unit whose low byte is the number of fields to
// skip. At field 1, a 0 followed by 3 leads on to field 4, and fields 1 to 3 stay null as
// InitRecord left them.
TSapPoolReaderError TSapPoolReader::CheckSkipFields(const quint16* AUnits, int AEnd, int& APos, int& AFieldNo,
                                                    QStringList* AMsgs)
{
    const int count = PoolFieldsCount();
    while (AFieldNo < count) {
        // The end of the record is a normal way to finish: the remaining fields stay null, and
        // setting the number to the count tells InitRecord to stop.
        if (APos >= AEnd) {
            AFieldNo = count;
            return E::sappreaderror_none;
        }
        // A field that cannot be compressed has no length unit in front, so a low byte of 0 there
        // is ordinary data and must not be taken for a marker.
        if (!FLxtPoolFields[AFieldNo]->IsCompressible() || (AUnits[APos] & 0xFF) != 0) {
            return E::sappreaderror_none;
        }
        // A marker cut off by the end of the record counts as a wrong skip value too.
        const int n = APos + 1 < AEnd ? (AUnits[APos + 1] & 0xFF) : 0;
        AFieldNo += n;
        APos += 2;
        if (n == 0 || AFieldNo >= count) {
            AddMsg(AMsgs, QStringLiteral("CheckSkipFields: wrong Skip Value"));
            return E::sappreaderror_WrongSkipValue;
        }
    }
    return E::sappreaderror_none;
}

// Decodes one record into the fields and needs a preceding InitPoolFields for the layout. It stops
// at the first error: fields before the failing one keep their new values and those after it stay
// null. A missing buffer or a data length of 0 counts as success with every field null.
TSapPoolReaderError TSapPoolReader::InitRecord(const char* ABufPtr, qsizetype ABufferLen, int ASAPDataLn,
                                               bool AIsLongBinary, QStringList* AMsgs)
{
    int dataLen = ASAPDataLn;
    FIsCompression = ASAPDataLn < 0;
    if (FIsCompression) {
        // A negative length marks a compressed record, and adding 32768 restores the real length:
        // -32668 stands for 100 units. Anything below -32768 is still negative afterwards and is
        // refused further down.
        dataLen = ASAPDataLn + 32768;
    }
    if (AMsgs != nullptr) {
        AMsgs->clear();
    }
    FLastErrorDesc.clear();
    FHasLengthAsFirst2Bytes =
        AIsLongBinary && FSAPServerTypeForPoolReader == TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle;
    // This has to happen before any return, since skipped fields and records without data depend
    // on it to show null and not the values of the last record.
    for (const auto& f : FLxtPoolFields) {
        f->SetNull();
    }
    int pos = 0;
    if (ABufPtr == nullptr || ABufferLen <= 0 || dataLen == 0) {
        return E::sappreaderror_none;
    }
    if (dataLen < 0) {
        AddMsg(AMsgs, QStringLiteral("InitRecord: wrong Data length %1").arg(ASAPDataLn));
        return E::sappreaderror_BufferLenError;
    }
    // Whole units only; a trailing odd byte is not part of any unit.
    const qsizetype unitCount = qMin<qsizetype>(ABufferLen / 2, std::numeric_limits<int>::max() / 2);
    FUnits.resize(static_cast<size_t>(unitCount));
    const auto* bytes = reinterpret_cast<const uchar*>(ABufPtr);
    for (qsizetype i = 0; i < unitCount; ++i) {
        // Building each unit from two bytes, low byte first, gives the same result on any
        // processor and puts no alignment demands on the caller's buffer.
        FUnits[static_cast<size_t>(i)] = quint16(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    const quint16* units = FUnits.data();
    int end = 0;
    TSapPoolReaderError err = ReadHeader(units, static_cast<int>(unitCount), dataLen, end, pos, AMsgs);
    if (err != E::sappreaderror_none) {
        return err;
    }
    // The fields check their reads against the end only, not against the buffer size, so the end
    // has to be proved to lie inside the buffer before the first of them reads. The test comes
    // after ReadHeader because that call may add the two length units.
    if (end > unitCount) {
        AddMsg(AMsgs, QStringLiteral("InitRecord: Data length of %1 units runs past the end of VARDATA (%2 bytes)")
                          .arg(dataLen)
                          .arg(ABufferLen));
        return E::sappreaderror_BufferLenError;
    }
    const int count = PoolFieldsCount();
    int i = 0;
    // The skip check may move both the position and the field number, so the number is tested
    // again before it is used as an index.
    while (i < count) {
        err = CheckSkipFields(units, end, pos, i, AMsgs);
        if (err != E::sappreaderror_none || i >= count) {
            return err;
        }
        err = FLxtPoolFields[i]->ReadValue(units, end, AMsgs, pos);
        ++i;
        if (err != E::sappreaderror_none) {
            return err;
        }
    }
    return E::sappreaderror_none;
}

// Checks the number and hands out a pointer that the reader continues to own. It becomes invalid
// when InitPoolFields rebuilds the list.
TSapPoolReaderPoolField* TSapPoolReader::PoolFieldInternal(int AFieldNo, TSapPoolReaderError& AErr, QStringList* AMsgs)
{
    if (AFieldNo < 0 || AFieldNo >= PoolFieldsCount()) {
        AddMsg(AMsgs, QStringLiteral("PoolFieldInternal: FieldNoOutOfFieldScope ") + QString::number(AFieldNo));
        AErr = E::sappreaderror_FieldNoOutOfFieldScope;
        return nullptr;
    }
    AErr = E::sappreaderror_none;
    return FLxtPoolFields[AFieldNo].get();
}

// Shared body of the typed getters: it finds the field, applies the given conversion and turns a
// conversion exception into an error code. Whenever it fails, the value is reset to its default (0
// or an empty string) and the null flag is set, so the caller never sees an old value. The
// operation name is used only in the message.
template <class T, class Get>
TSapPoolReaderError TSapPoolReader::GetPoolFieldAs(const char* AOperation, int AFieldNo, T& AValue, bool& AIsNull,
                                                   QStringList* AMsgs, Get AGet)
{
    TSapPoolReaderError err = E::sappreaderror_none;
    TSapPoolReaderPoolField* f = PoolFieldInternal(AFieldNo, err, AMsgs);
    if (f == nullptr) {
        AValue = T{};
        AIsNull = true;
        return err;
    }
    try {
        AValue = AGet(f);
        AIsNull = f->IsNull();
        return E::sappreaderror_none;
    } catch (const ESapPoolFieldConversion&) {
        AValue = T{};
        AIsNull = true;
        AddMsg(AMsgs, QLatin1String(AOperation) + QStringLiteral(": Field No ") + QString::number(AFieldNo) +
                          QStringLiteral(" not of correct FieldType"));
        return E::sappreaderror_WrongFieldConversion;
    }
}

TSapPoolReaderError TSapPoolReader::GetPoolFieldAsString(int AFieldNo, QString& AStrValue, bool& AIsNull,
                                                         QStringList* AMsgs)
{
    return GetPoolFieldAs("GetPoolFieldAsString", AFieldNo, AStrValue, AIsNull, AMsgs,
                          [](TSapPoolReaderPoolField* f) { return f->AsString(); });
}

TSapPoolReaderError TSapPoolReader::GetPoolFieldAs_US_String(int AFieldNo, QString& AStrValue, bool& AIsNull,
                                                             QStringList* AMsgs)
{
    return GetPoolFieldAs("GetPoolFieldAs_US_String", AFieldNo, AStrValue, AIsNull, AMsgs,
                          [](TSapPoolReaderPoolField* f) { return f->As_US_String(); });
}

TSapPoolReaderError TSapPoolReader::GetPoolFieldAsInteger(int AFieldNo, int& AIntValue, bool& AIsNull,
                                                          QStringList* AMsgs)
{
    return GetPoolFieldAs("GetPoolFieldAsInteger", AFieldNo, AIntValue, AIsNull, AMsgs,
                          [](TSapPoolReaderPoolField* f) { return f->AsInteger(); });
}

TSapPoolReaderError TSapPoolReader::GetPoolFieldAsDouble(int AFieldNo, double& ADoubleValue, bool& AIsNull,
                                                         QStringList* AMsgs)
{
    return GetPoolFieldAs("GetPoolFieldAsDouble", AFieldNo, ADoubleValue, AIsNull, AMsgs,
                          [](TSapPoolReaderPoolField* f) { return f->AsDouble(); });
}

// For requests that match none of the typed getters. It fails in every case, and the field number
// is only quoted in the message, not checked against the list.
TSapPoolReaderError TSapPoolReader::GetPoolFieldAsUnknown(int AFieldNo, QStringList* AMsgs)
{
    AddMsg(AMsgs, QStringLiteral("GetPoolFieldAsUnknown: Field No ") + QString::number(AFieldNo) +
                      QStringLiteral(" not of correct FieldType"));
    return E::sappreaderror_WrongFieldConversion;
}

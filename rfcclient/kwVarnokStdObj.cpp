/*
 * Forms the working core of the RFC layer: a counted environment around the loaded library, the
 * mapping between the library's type codes and the program's, inheritable data formats, and lists
 * of data objects that share one buffer with the library. The first counted object loads the
 * library and the last one unloads it. Calls go through the environment's wrappers, which turn
 * failure results into exceptions. Data formats look upwards through their owners until a value is
 * set, and lists copy their items into a buffer for a call and read them back afterwards.
 */
#include "kwVarnokStdObj.h"

#include "kwVarnokUtil.h"

#include <cstring>

using namespace varnok;

namespace {

// Raised and lowered only by `IncObjects` and `DecObjects`; the environment below exists while
// this count is above zero.
int gRfcObjectCount = 0;
std::unique_ptr<TVarnokEnvironmentKW> gEnvironment;

// Reads a fixed-width field that need not be terminated: it stops at the first null character or
// at the capacity. A field of 3 characters filled with "800" gives "800" without reading past its
// end.
QString FixedText(const RFC_CHAR* AText, int ACapacity)
{
    int n = 0;
    while (n < ACapacity && AText[n])
        ++n;
    return QString::fromUtf16(AText, n);
}

// The return code is the index, so each entry must keep its place: code 6 gives the C_RFC_CLOSED
// text. Two entries consist of several adjacent literals that form one string; a comma between
// them would shift everything after it. Codes outside 0 to 22 give a null string.
QString DescriptionOfRC(int ARC)
{
    static const char* const texts[] = {
        "",
        "C_RFC_FAILURE: General error occurred",
        "",
        "C_RFC_SYS_EXCEPTION: System exception occured, connection closed",
        "C_RFC_CALL: The callee has issued an RFC call to the caller of RfcReceive",
        "C_RFC_INTERNAL_COM: Internal communication error, repeat last operation",
        "C_RFC_CLOSED: Connection was closed by the other side",
        "",
        "C_RFC_NO_TID: No Transaction ID available",
        "C_RFC_EXECUTED: Function already executed",
        "C_RFC_SYNCHRONIZE: Synchronous Call in Progress",
        "C_RFC_MEMORY_INSUFFICIENT: Memory insufficient",
        "C_RFC_VERSION_MISMATCH: Version mismatch",
        "C_RFC_NOT_FOUND: Function not found",
        "C_RFC_CALL_NOT_SUPPORTED: This call is not supported on WINDOWS",
        "C_RFC_NOT_OWNER: Caller does not own the specified Handle",
        "C_RFC_NOT_INITIALIZED: RFC not yet initialized",
        "C_RFC_SYSTEM_CALLED: A system call such as RFC_PING for connection",
        "C_RFC_INVALID_HANDLE: An invalid handle was passed to an API call",
        "C_RFC_INVALID_PARAMETER: An invalid parameter was passed to an API call or\r\nparameter length mismatch "
        "(expected and received) has been detected",
        "C_RFC_CANCELED: An rfc call has been canceled by user",
        "C_RFC_CONVERSION: An error during conversion has been detected",
        "C_RFC_INVALID_PROTOCOL: The received data has an unsupported format.\r\ne.g.: non unicode application "
        "receives data sended in unicode format",
    };
    return ARC >= 0 && ARC <= 22 ? QString::fromLatin1(texts[ARC]) : QString();
}

// No connection, or a partner type that is not a number, counts as 0.
int PartnerTypeNumber(const TVarnokCustomConnectionKW* AConnection)
{
    return AConnection ? AConnection->Attributes().PartnerType().toInt() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Raising helpers and type mapping

void RaiseVarnokError(const QString& AMessage)
{
    throw EVarnokExceptionKW(AMessage);
}

void RaiseVarnokNativeError(const QString& AMessage, int ACode)
{
    throw EVarnokNativeExceptionKW(AMessage, ACode);
}

void RaiseVarnokCustomError(const QString& AID)
{
    throw EVarnokCustomExceptionKW(AID);
}

// Joins the description of the return code and the library's own message on two lines, and carries
// the code along for handlers that look at it.
void RaiseErrorInfo(const RFC_ERROR_INFO_EX& AInfo, const QString& ADescription, int ACode)
{
    throw EVarnokNativeExceptionKW(ADescription + QStringLiteral(".\r\n") + FixedText(AInfo.message, 513), ACode);
}

TVarnokDataTypeKW RfcType2DataType(unsigned ACode)
{
    using D = TVarnokDataTypeKW;
    // This test has to come before the switch, because the meaning of 28 depends on the library.
    // Below version 60 the first structure handle is 28, so code 28 is an installed structure;
    // from 60 on it is 31, and 28 falls through to the XML type.
    if (ACode >= unsigned(RfcFirstStructureHandle) || ACode == RFCTYPE_STRUCTURE)
        return D::dtStructureKW;
    switch (ACode) {
    case 0: return D::dtCharKW;
    case 1: return D::dtDateKW;
    case 2: return D::dtBCDKW;
    case 3: return D::dtTimeKW;
    case 4: return D::dtByteKW;
    case 6: return D::dtNumKW;
    case 7: return D::dtFloatKW;
    case 8: return D::dtIntKW;
    case 9: return D::dtInt2KW;
    case 10: return D::dtInt1KW;
    case 28: return D::dtXMLDataKW;
    case 29: return D::dtStringKW;
    case 30: return D::dtXStringKW;
    // A code without a counterpart maps to dtNullKW instead of raising, so the caller must check
    // for it.
    default: return D::dtNullKW;
    }
}

unsigned DataType2RfcType(TVarnokDataTypeKW AType)
{
    // Indexed by the enum's numeric value, in the same order as the names in `DataTypeName`; a new
    // data type needs an entry in both tables at the same position.
    static const unsigned codes[] = {14, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 17, 29, 30, 28, 14};
    return codes[int(AType) % 128];
}

// Only the first character counts, and its case matters: 'I' is the four-byte integer, while 's'
// and 'b' are the two-byte and one-byte ones. Unknown codes and table types raise when ARaise is
// set and otherwise yield dtNullKW, which allows a caller to probe quietly.
TVarnokDataTypeKW ExID2TypeHandle(const QString& AExID, const TVarnokCustomConnectionKW* AConnection, bool ARaise)
{
    using D = TVarnokDataTypeKW;
    const QChar c = AExID.isEmpty() ? QLatin1Char(' ') : AExID.at(0);
    // The string and XML types need version 60, the same version from which the binding table
    // binds the string functions.
    const bool v60 = RfcLibraryVersion >= 60;
    switch (c.unicode()) {
    case ' ': return AConnection && PartnerTypeNumber(AConnection) >= 6 ? D::dtNullKW : D::dtStructureKW;
    case 'u': return D::dtStructureKW;
    case 'C': return D::dtCharKW;
    case 'D': return D::dtDateKW;
    case 'F': return D::dtFloatKW;
    case 'I': return D::dtIntKW;
    case 'L': return D::dtLineTypeKW;
    case 'N': return D::dtNumKW;
    case 'P': return D::dtBCDKW;
    case 'T': return D::dtTimeKW;
    case 'X': return D::dtByteKW;
    case 'b': return D::dtInt1KW;
    case 's': return D::dtInt2KW;
    case 'g': return v60 ? D::dtStringKW : D::dtNullKW;
    case 'v': return v60 ? D::dtXMLDataKW : D::dtNullKW;
    case 'y': return v60 ? D::dtXStringKW : D::dtNullKW;
    case 'h':
        if (ARaise) {
            RaiseVarnokError(QStringLiteral("Table type ('%1') parameters are not supported.\r\nAs workaround, wrap "
                                            "the RFC function module into another RFC\r\nfunction module that "
                                            "forwards table type parameters through tables.")
                                 .arg(AExID));
        }
        return D::dtNullKW;
    default:
        if (ARaise)
            RaiseVarnokError(QStringLiteral("Data type '%1' is unsupported .").arg(AExID));
        return D::dtNullKW;
    }
}

// The reverse of `ExID2TypeHandle`. dtNullKW has no code of its own and ends in the blank at the
// bottom.
QChar TypeHandle2ExID(TVarnokDataTypeKW AType, const TVarnokCustomConnectionKW* AConnection)
{
    using D = TVarnokDataTypeKW;
    switch (AType) {
    case D::dtCharKW: return QLatin1Char('C');
    case D::dtDateKW: return QLatin1Char('D');
    case D::dtBCDKW: return QLatin1Char('P');
    case D::dtTimeKW: return QLatin1Char('T');
    case D::dtByteKW: return QLatin1Char('X');
    case D::dtNumKW: return QLatin1Char('N');
    case D::dtFloatKW: return QLatin1Char('F');
    case D::dtIntKW: return QLatin1Char('I');
    case D::dtInt2KW: return QLatin1Char('s');
    case D::dtInt1KW: return QLatin1Char('b');
    case D::dtStringKW: return QLatin1Char('g');
    case D::dtXStringKW: return QLatin1Char('y');
    case D::dtXMLDataKW: return QLatin1Char('v');
    case D::dtLineTypeKW: return QLatin1Char('L');
    case D::dtStructureKW: return AConnection && PartnerTypeNumber(AConnection) >= 6 ? QLatin1Char('u') : QLatin1Char(' ');
    case D::dtNullKW: break;
    }
    return QLatin1Char(' ');
}

QString DataTypeName(TVarnokDataTypeKW AType)
{
    // The position is the enum's numeric value, and the index is not checked, so every value of
    // the enum needs its name here.
    static const char* const names[] = {"dtNullKW",   "dtCharKW",     "dtDateKW",  "dtBCDKW",     "dtTimeKW",
                                        "dtByteKW",   "dtNumKW",      "dtFloatKW", "dtIntKW",     "dtInt2KW",
                                        "dtInt1KW",   "dtStructureKW", "dtStringKW", "dtXStringKW", "dtXMLDataKW",
                                        "dtLineTypeKW"};
    return QString::fromLatin1(names[int(AType)]);
}

// ---------------------------------------------------------------------------------------------------------
// Environment

TVarnokEnvironmentKW::TVarnokEnvironmentKW() : FStructureCache(std::make_unique<TVarnokStructureCacheKW>()) {}

TVarnokEnvironmentKW::~TVarnokEnvironmentKW() = default;

// Every successful call must be matched by one `DecObjects`. Only the step from 0 to 1 loads the
// library; later objects just raise the count.
void TVarnokEnvironmentKW::IncObjects()
{
    if (++gRfcObjectCount != 1)
        return;
    // Created before the load, so for a short time the environment exists while the library is not
    // yet bound. `Get` tests both for that reason.
    gEnvironment = std::make_unique<TVarnokEnvironmentKW>();
    try {
        LoadRfcLibrary();
    } catch (...) {
        // A constructor that throws runs no destructor here, so the count is given back at once and the
        // next RFC object tries the load again.
        gEnvironment.reset();
        --gRfcObjectCount;
        throw;
    }
}

// Only the step from 1 to 0 tears down. The environment goes first, while the library is still
// mapped, and the module is unloaded after it.
void TVarnokEnvironmentKW::DecObjects()
{
    if (--gRfcObjectCount != 0)
        return;
    // The structures installed during this load go with the library that holds them.
    gEnvironment.reset();
    UnloadRfcLibrary();
}

int TVarnokEnvironmentKW::RfcObjectCount()
{
    return gRfcObjectCount;
}

// May return null, for callers that can do without an environment; `Get` raises instead.
TVarnokEnvironmentKW* TVarnokEnvironmentKW::Instance()
{
    return gEnvironment.get();
}

TVarnokEnvironmentKW& TVarnokEnvironmentKW::Get()
{
    if (!gEnvironment || !RfcLibraryLoaded)
        RaiseVarnokError(QStringLiteral("SAP RFC library is not loaded."));
    return *gEnvironment;
}

// The common exit for calls that report a return code. OK and RETRY count as success. An ABAP
// exception is raised under its name, and everything else becomes a native exception with the
// library's last error text.
void TVarnokEnvironmentKW::CheckRC(int ARC, const QString& AExceptionName)
{
    if (ARC == RFC_RC_OK || ARC == RFC_RC_RETRY)
        return;
    if (ARC == RFC_RC_EXCEPTION)
        RaiseVarnokCustomError(AExceptionName);
    // Zeroed first, so the message is simply empty if the library has no error function to fill
    // it.
    RFC_ERROR_INFO_EX info{};
    if (Rfc.RfcLastErrorEx)
        Rfc.RfcLastErrorEx(&info);
    RaiseErrorInfo(info, DescriptionOfRC(ARC), ARC);
}

// A zero handle means failure. The error details go into the caller's record, which therefore
// still holds them after the exception.
RFC_HANDLE TVarnokEnvironmentKW::RfcOpenEx(const QString& AConnect, RFC_ERROR_INFO_EX& AError)
{
    // The text pointer stays valid during the call because the string it belongs to is held by the
    // caller.
    const RFC_HANDLE h = Rfc.RfcOpenEx(reinterpret_cast<const RFC_CHAR*>(AConnect.utf16()), &AError);
    if (h == 0)
        RaiseErrorInfo(AError, QStringLiteral("C_RFC_FAILURE: General error occurred"), RFC_RC_FAILURE);
    return h;
}

void TVarnokEnvironmentKW::RfcGetAttributes(RFC_HANDLE AHandle, RFC_ATTRIBUTES& AAttributes)
{
    if (Rfc.RfcGetAttributes(AHandle, &AAttributes) != 0)
        RaiseVarnokNativeError(QStringLiteral("RfcGetAttributes: Failure getting attributes."), RFC_RC_FAILURE);
}

void TVarnokEnvironmentKW::RfcClose(RFC_HANDLE AHandle)
{
    Rfc.RfcClose(AHandle);
}

void TVarnokEnvironmentKW::RfcCallReceive(RFC_HANDLE AHandle, const QString& AFunction, RFC_PARAMETER* AExporting,
                                          RFC_PARAMETER* AImporting, RFC_TABLE* ATables)
{
    // Starts as null and is filled by the library only when there is a name to report; the text is
    // copied into a QString before `CheckRC` raises with it.
    RFC_CHAR* exception = nullptr;
    const int rc = Rfc.RfcCallReceive(AHandle, reinterpret_cast<const RFC_CHAR*>(AFunction.utf16()), AExporting,
                                      AImporting, ATables, &exception);
    CheckRC(rc, exception ? QString::fromUtf16(exception) : QString());
}

void TVarnokEnvironmentKW::RfcLastErrorEx(RFC_ERROR_INFO_EX& AError)
{
    Rfc.RfcLastErrorEx(&AError);
}

// Registers a structure layout and returns the handle the library assigns. That handle later
// serves as a type code, which is why `RfcType2DataType` treats codes from the first structure
// handle upwards as structures.
unsigned TVarnokEnvironmentKW::RfcInstallUnicodeStructure(const QString& AName, const RFC_UNICODE_TYPE_ELEMENT* AElements,
                                                          unsigned ACount)
{
    unsigned handle = 0;
    CheckRC(Rfc.RfcInstallUnicodeStructure(reinterpret_cast<const RFC_CHAR*>(AName.utf16()), AElements, ACount, 0,
                                           nullptr, &handle),
            QString());
    return handle;
}

// The table wrappers from here on follow one pattern: call the bound function, compare the result
// with its failure value (a null pointer or a certain number) and raise a native exception with
// RFC_RC_FAILURE. The number of rows from `itFill` is passed on unchecked.
ITAB_H TVarnokEnvironmentKW::itCreate(const QString& AName, unsigned ALength, unsigned AOccurs, unsigned AMemory)
{
    ITAB_H h = Rfc.ItCreate(reinterpret_cast<const RFC_CHAR*>(AName.utf16()), ALength, AOccurs, AMemory);
    if (!h)
        RaiseVarnokNativeError(QStringLiteral("itCreate: Cannot create table."), RFC_RC_FAILURE);
    return h;
}

void TVarnokEnvironmentKW::itDelete(ITAB_H ATable)
{
    if (Rfc.ItDelete(ATable) != 0)
        RaiseVarnokNativeError(QStringLiteral("itDelete: Cannot destroy table."), RFC_RC_FAILURE);
}

// Returns the address of the row as the library hands it out, not a copy; `itCpyLine` is the
// variant that fills a buffer of the caller.
void* TVarnokEnvironmentKW::itGetLine(ITAB_H ATable, unsigned ALine)
{
    void* p = Rfc.ItGetLine(ATable, ALine);
    if (!p)
        RaiseVarnokNativeError(QStringLiteral("itGetLine: Row does not exists."), RFC_RC_FAILURE);
    return p;
}

unsigned TVarnokEnvironmentKW::itFill(ITAB_H ATable)
{
    return Rfc.ItFill(ATable);
}

void TVarnokEnvironmentKW::itDelLine(ITAB_H ATable, unsigned ALine)
{
    const int r = Rfc.ItDelLine(ATable, ALine);
    // The sign tells the cases apart: a positive result means there is no such row, a negative one
    // that the deletion failed.
    if (r > 0)
        RaiseVarnokNativeError(QStringLiteral("itDelLine: Row does not exists."), RFC_RC_FAILURE);
    if (r < 0)
        RaiseVarnokNativeError(QStringLiteral("itDelLine: Cannot delete Line."), RFC_RC_FAILURE);
}

void TVarnokEnvironmentKW::itCpyLine(ITAB_H ATable, unsigned ALine, void* ADest)
{
    if (Rfc.ItCpyLine(ATable, ALine, ADest) == -1)
        RaiseVarnokNativeError(QStringLiteral("itCpyLine: Row does not exists."), RFC_RC_FAILURE);
}

// The returned address is that of the new row, which the caller then fills.
void* TVarnokEnvironmentKW::itAppLine(ITAB_H ATable)
{
    void* p = Rfc.ItAppLine(ATable);
    if (!p)
        RaiseVarnokNativeError(QStringLiteral("itAppLine: Cannot append row to table."), RFC_RC_FAILURE);
    return p;
}

void* TVarnokEnvironmentKW::itInsLine(ITAB_H ATable, unsigned ALine)
{
    void* p = Rfc.ItInsLine(ATable, ALine);
    if (!p)
        RaiseVarnokNativeError(QStringLiteral("itInsLine: Cannot insert Line."), RFC_RC_FAILURE);
    return p;
}

void* TVarnokEnvironmentKW::itGupLine(ITAB_H ATable, unsigned ALine)
{
    void* p = Rfc.ItGupLine(ATable, ALine);
    if (!p)
        RaiseVarnokNativeError(QStringLiteral("itGupLine: Row does not exists."), RFC_RC_FAILURE);
    return p;
}

namespace {

// Only the results 2, 3 and 4 are turned into exceptions; the prefix names the conversion that
// failed.
void CheckConvertResult(int AResult, const QString& APrefix)
{
    QString reason;
    switch (AResult) {
    case 2: reason = QStringLiteral("\"out_len\" too small."); break;
    case 3: reason = QStringLiteral("Invalid character in \"in\"."); break;
    case 4: reason = QStringLiteral("Invalid \"in_len\"."); break;
    default: return;
    }
    RaiseVarnokNativeError(APrefix + reason, RFC_RC_FAILURE);
}

// Must run before any call to an entry point bound from version 60. With an older library that
// pointer is null, and calling it would crash instead of giving a message.
void CheckVersion60(const char* AName)
{
    if (RfcLibraryVersion < 60) {
        RaiseVarnokError(QStringLiteral("LibRfc32.dll is of on old version and does not have [%1] entry point.")
                             .arg(QLatin1String(AName)));
    }
}

} // namespace

void TVarnokEnvironmentKW::RfcConvertCharToBCD(const QString& AText, int ADecimals, unsigned char* AOut, int AOutLen)
{
    // The library takes the number of decimals by address, so it gets a local copy and the
    // caller's argument cannot change.
    int decimals = ADecimals;
    CheckConvertResult(Rfc.RfcConvertCharToBcd(reinterpret_cast<const RFC_CHAR*>(AText.utf16()), int(AText.size()),
                                               &decimals, AOut, AOutLen),
                       QStringLiteral("RfcConvertCharToBCD: "));
}

QString TVarnokEnvironmentKW::RfcConvertBCDToChar(const unsigned char* AIn, int AInLen, int ADecimals)
{
    // Room for 32 characters; if the number needs more, the library reports result 2 and
    // `CheckConvertResult` raises.
    StringBuilder out(32);
    CheckConvertResult(Rfc.RfcConvertBcdToChar(AIn, AInLen, ADecimals, out.ToBuffer(), out.Capacity()),
                       QStringLiteral("RfcConvertBCDToChar: "));
    return out.ToString();
}

// The string comes from the library's own allocator, so it has to be given back through
// `RfcFreeString` and not with delete or free.
void* TVarnokEnvironmentKW::RfcAllocString(unsigned ASize)
{
    CheckVersion60("RfcAllocString");
    void* p = Rfc.RfcAllocString(ASize);
    if (!p)
        RaiseVarnokError(QStringLiteral("No memory"));
    return p;
}

void TVarnokEnvironmentKW::RfcFreeString(void* AString)
{
    CheckVersion60("RfcFreeString");
    Rfc.RfcFreeString(AString);
}

void TVarnokEnvironmentKW::RfcResizeXString(RFC_XSTRING* AString, unsigned ALength)
{
    CheckVersion60("RfcResizeXString");
    Rfc.RfcResizeXString(AString, ALength);
}

// ---------------------------------------------------------------------------------------------------------
// Data format

void TVarnokDataFormatKW::RestoreDefaults()
{
    FAssignedValues = {};
    FMapBCDToType = TVarnokMapBCDToTypeKW::bmDefault;
    FIntType = TVarnokIntTypeKW::itAutoDetect;
    FFloatType = TVarnokFloatTypeKW::ftAutoDetect;
    FBytesPerChar = TVarnokBytesPerCharKW::bcAutoDetect;
}

// A format without a parent always answers from its own fields, which ends the upward search of
// the getters below.
bool TVarnokDataFormatKW::IsValueOwn(TVarnokDataFormatValueKW AValue) const
{
    return !ParentFormat() || FAssignedValues.testFlag(AValue);
}

TVarnokMapBCDToTypeKW TVarnokDataFormatKW::MapBCDToType() const
{
    // The parent's getter makes the same decision in turn, so the call climbs until a level has
    // the value set or has no parent.
    return IsValueOwn(TVarnokDataFormatValueKW::fvMapBCD) ? FMapBCDToType : ParentFormat()->MapBCDToType();
}

TVarnokIntTypeKW TVarnokDataFormatKW::IntType() const
{
    return IsValueOwn(TVarnokDataFormatValueKW::fvIntType) ? FIntType : ParentFormat()->IntType();
}

TVarnokFloatTypeKW TVarnokDataFormatKW::FloatType() const
{
    return IsValueOwn(TVarnokDataFormatValueKW::fvFloatType) ? FFloatType : ParentFormat()->FloatType();
}

TVarnokBytesPerCharKW TVarnokDataFormatKW::BytesPerChar() const
{
    return IsValueOwn(TVarnokDataFormatValueKW::fvBytesPerChar) ? FBytesPerChar : ParentFormat()->BytesPerChar();
}

// Shared by the four setters. The changing callback comes first and runs even if the value stays
// the same, so a listener can raise and thereby prevent the change. The changed callback runs only
// after a real change.
template <class T>
void TVarnokDataFormatKW::SetValue(T& AField, T AValue, TVarnokDataFormatValueKW AFlag)
{
    if (OnChanging)
        OnChanging(this);
    // Both conditions are needed. Setting itAutoDetect on a fresh format equals the stored value
    // but still has to raise the flag, because from then on the value is no longer inherited.
    if (FAssignedValues.testFlag(AFlag) && AField == AValue)
        return;
    AField = AValue;
    FAssignedValues |= AFlag;
    if (OnChanged)
        OnChanged(this);
}

void TVarnokDataFormatKW::SetMapBCDToType(TVarnokMapBCDToTypeKW AValue)
{
    SetValue(FMapBCDToType, AValue, TVarnokDataFormatValueKW::fvMapBCD);
}

void TVarnokDataFormatKW::SetIntType(TVarnokIntTypeKW AValue)
{
    SetValue(FIntType, AValue, TVarnokDataFormatValueKW::fvIntType);
}

void TVarnokDataFormatKW::SetFloatType(TVarnokFloatTypeKW AValue)
{
    SetValue(FFloatType, AValue, TVarnokDataFormatValueKW::fvFloatType);
}

void TVarnokDataFormatKW::SetBytesPerChar(TVarnokBytesPerCharKW AValue)
{
    SetValue(FBytesPerChar, AValue, TVarnokDataFormatValueKW::fvBytesPerChar);
}

// Copies only what was set in the source itself; values the source merely inherits are not taken
// over, and values set here but not there remain. Going through the setters fires the callbacks
// for each value.
void TVarnokDataFormatKW::Assign(const TVarnokDataFormatKW* ASource)
{
    if (ASource == this)
        return;
    if (!ASource)
        RaiseVarnokError(QStringLiteral("Cannot assign a nil to a TVarnokDataFormatKW."));
    using V = TVarnokDataFormatValueKW;
    if (ASource->FAssignedValues.testFlag(V::fvMapBCD))
        SetMapBCDToType(ASource->FMapBCDToType);
    if (ASource->FAssignedValues.testFlag(V::fvIntType))
        SetIntType(ASource->FIntType);
    if (ASource->FAssignedValues.testFlag(V::fvFloatType))
        SetFloatType(ASource->FFloatType);
    if (ASource->FAssignedValues.testFlag(V::fvBytesPerChar))
        SetBytesPerChar(ASource->FBytesPerChar);
}

// Chooses the program type for a packed number. An explicit setting, own or inherited, wins; only
// bmDefault leads to a choice by size.
TVarnokMapBCDToTypeKW TVarnokDataFormatKW::MapBCD(int ADataSize, int ADecimals) const
{
    using M = TVarnokMapBCDToTypeKW;
    const M own = MapBCDToType();
    if (own != M::bmDefault)
        return own;
    // Packed numbers hold two digits per byte, with half a byte taken by the sign: 5 bytes give 9
    // digits.
    const int digits = 2 * ADataSize - 1;
    // Without decimals, 5 bytes (9 digits) become an integer, 6 bytes (11 digits) an Int64 and 11
    // bytes (21 digits) a string.
    if (ADecimals == 0)
        return digits <= 9 ? M::bmInteger : digits <= 19 ? M::bmInt64 : M::bmString;
    // With decimals, 8 bytes and 2 decimals give currency. With 5 decimals the digits decide: 8
    // bytes (15 digits) give a double, 9 bytes (17 digits) a string.
    if (ADecimals <= 4 && ADataSize <= 9)
        return M::bmCurrency;
    return digits <= 16 ? M::bmDouble : M::bmString;
}

// Character-like types take two bytes per character in the Unicode library, so a length of 30
// becomes 60; the other types already count in bytes.
int TVarnokDataFormatKW::AdjustIntLength(int AIntLength, TVarnokDataTypeKW ADataType)
{
    using D = TVarnokDataTypeKW;
    const bool chars = ADataType == D::dtCharKW || ADataType == D::dtDateKW || ADataType == D::dtTimeKW ||
                       ADataType == D::dtNumKW;
    return chars ? AIntLength * 2 : AIntLength;
}

// Climbs from owner to parent format to that format's owner. The last object without a parent
// format is the top, and it counts only if it is a connection; otherwise, or if an owner is
// missing on the way, the result is null.
TVarnokCustomConnectionKW* TVarnokDataFormatKW::FindConnection() const
{
    const TVarnokObjectKW* current = FOwner;
    while (current) {
        TVarnokDataFormatKW* parent = current->ParentDataFormat();
        if (!parent)
            break;
        current = parent->Owner();
    }
    return const_cast<TVarnokCustomConnectionKW*>(dynamic_cast<const TVarnokCustomConnectionKW*>(current));
}

// Never returns itAutoDetect. The order is the explicit setting, then what the connection
// detected, then little endian, so data can be read even before the detection has finished.
TVarnokIntTypeKW TVarnokDataFormatKW::ActualIntType() const
{
    const TVarnokIntTypeKW t = IntType();
    if (t != TVarnokIntTypeKW::itAutoDetect)
        return t;
    const TVarnokCustomConnectionKW* c = FindConnection();
    const TVarnokIntTypeKW d = c ? c->DetectedIntType() : TVarnokIntTypeKW::itAutoDetect;
    return d == TVarnokIntTypeKW::itAutoDetect ? TVarnokIntTypeKW::itLittleEndian : d;
}

// Resolves in the same order as `ActualIntType`, with IEEE as the last resort.
TVarnokFloatTypeKW TVarnokDataFormatKW::ActualFloatType() const
{
    const TVarnokFloatTypeKW t = FloatType();
    if (t != TVarnokFloatTypeKW::ftAutoDetect)
        return t;
    const TVarnokCustomConnectionKW* c = FindConnection();
    const TVarnokFloatTypeKW d = c ? c->DetectedFloatType() : TVarnokFloatTypeKW::ftAutoDetect;
    return d == TVarnokFloatTypeKW::ftAutoDetect ? TVarnokFloatTypeKW::ftIEEE : d;
}

// ---------------------------------------------------------------------------------------------------------
// Data objects and lists

void TVarnokDataObjectKW::WriteToBuffer(void* ABuf)
{
    if (const int n = RfcItemSize())
        std::memcpy(ABuf, RfcData(), std::size_t(n));
}

// The counterpart of `WriteToBuffer`: it overwrites the item's own storage, which is why the const
// of `RfcData` is cast away here.
void TVarnokDataObjectKW::ReadFromBuffer(const void* ABuf)
{
    if (const int n = RfcItemSize())
        std::memcpy(const_cast<void*>(RfcData()), ABuf, std::size_t(n));
}

// The base version accepts no source at all and names both classes in the message; a class that
// can be assigned has to bring its own version.
void TVarnokDataObjectKW::Assign(const TVarnokDataObjectKW* AObj)
{
    RaiseVarnokError(QStringLiteral("Cannot assign object of class '%1' to object of class '%2'.")
                         .arg(AObj ? AObj->ClassName() : QStringLiteral("nil"), ClassName()));
}

// An item has no format of its own but uses that of the list's owner. Outside a list, or in a list
// without an owner, the result is null and callers must expect that.
TVarnokDataFormatKW* TVarnokListObjectKW::DataFormat() const
{
    return FList && FList->Owner() ? FList->Owner()->DataFormat() : nullptr;
}

TVarnokDataFormatKW* TVarnokListObjectKW::ParentDataFormat() const
{
    return FList && FList->Owner() ? FList->Owner()->ParentDataFormat() : nullptr;
}

// Passes the notice on to the list; an item that is in no list changes silently.
void TVarnokListObjectKW::Changing()
{
    if (FList)
        FList->ItemChanging();
}

void TVarnokListObjectKW::Changed()
{
    if (FList)
        FList->ItemChanged();
}

TVarnokObjectsListKW::~TVarnokObjectsListKW()
{
    // Items are released from the last, each while still in the list, as Clear does.
    while (!FList.empty()) {
        // The link back is cut before the item is destroyed, so a notice from its destructor can
        // no longer reach a list that is itself being taken down.
        FList.back()->FList = nullptr;
        FList.pop_back();
    }
    FData.reset();
}

int TVarnokObjectsListKW::IndexOf(const TVarnokListObjectKW* AObj) const
{
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == AObj)
            return int(i);
    return -1;
}

// Ignores case and returns the first match, so a second item of the same name cannot be reached by
// name. `ObjectByName` is the variant that raises instead of returning null.
TVarnokListObjectKW* TVarnokObjectsListKW::FindObject(const QString& AName) const
{
    for (const auto& item : FList)
        if (item->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TVarnokListObjectKW* TVarnokObjectsListKW::ObjectByName(const QString& AName, const char* AWhat) const
{
    TVarnokListObjectKW* o = FindObject(AName);
    if (!o)
        RaiseVarnokError(QStringLiteral("%1 with name '%2' was not found.").arg(QLatin1String(AWhat), AName));
    return o;
}

// Builds the shared buffer on the first call and returns the same one afterwards without copying
// the items again. The list keeps ownership, so the address is valid only while `FData` is held.
void* TVarnokObjectsListKW::RfcData()
{
    if (FData)
        return FData.get();
    const int size = RfcDataSize();
    FData = std::make_unique<unsigned char[]>(std::size_t(size));
    // Bytes that no item writes, such as padding between slots, reach the library as zeros.
    std::memset(FData.get(), 0, std::size_t(size));
    // Items lie at equal distances: with a step of 16 the third item starts at byte 32. `Refresh`
    // must use the same step to find them again.
    const int step = ItemSize();
    for (std::size_t i = 0; i < FList.size(); ++i)
        FList[i]->WriteToBuffer(FData.get() + i * std::size_t(step));
    return FData.get();
}

void TVarnokObjectsListKW::CheckDefinition()
{
    for (const auto& item : FList)
        item->CheckDefinition();
}

// Takes ownership and returns a borrowed pointer. The notice comes before the check, so a listener
// that raises leaves the list as it was; an object that is refused is destroyed with the argument.
TVarnokListObjectKW* TVarnokObjectsListKW::Add(std::unique_ptr<TVarnokListObjectKW> AObj)
{
    ItemChanging();
    if (!AObj || !IsItem(AObj.get())) {
        RaiseVarnokError(QStringLiteral("Cannot add object of class '%1' to list of class '%2'.\r\nExpecting class '%3'.")
                             .arg(AObj ? AObj->ClassName() : QStringLiteral("nil"), ClassName(), ItemClassName()));
    }
    // The link back is set before the changed notice, so listeners already find the item complete
    // with its list.
    AObj->FList = this;
    FList.push_back(std::move(AObj));
    ItemChanged();
    return FList.back().get();
}

std::unique_ptr<TVarnokListObjectKW> TVarnokObjectsListKW::Remove(int AIndex)
{
    ItemChanging();
    // The checked access raises std::out_of_range for a bad index before the list is touched; a
    // negative index becomes a huge unsigned number and is caught as well.
    std::unique_ptr<TVarnokListObjectKW> item = std::move(FList.at(std::size_t(AIndex)));
    item->FList = nullptr;
    FList.erase(FList.begin() + AIndex);
    ItemChanged();
    // Ownership passes to the caller; ignoring the result destroys the item.
    return item;
}

// Works from the end, so no remaining item has to move and the indexes stay valid.
void TVarnokObjectsListKW::Clear()
{
    while (!FList.empty())
        Delete(Count() - 1);
}

// Brings back what the library wrote into the buffer, the opposite direction of `RfcData`. If no
// buffer was ever built there is nothing to read, and the items keep their values.
void TVarnokObjectsListKW::Refresh()
{
    if (!FData)
        return;
    const int step = ItemSize();
    for (std::size_t i = 0; i < FList.size(); ++i)
        FList[i]->ReadFromBuffer(FData.get() + i * std::size_t(step));
}

// ---------------------------------------------------------------------------------------------------------
// Error information and attributes

QString TVarnokErrorInfoKW::Key() const
{
    // The capacity has to match the length of the field in the record, as does the 513 for the
    // message, since `FixedText` may read that far.
    return FixedText(FInfo.key, 33);
}

QString TVarnokErrorInfoKW::Message() const
{
    return FixedText(FInfo.message, 513);
}

// Defines one getter for a text field of the attribute record. The capacity is taken from the
// array itself, so it follows the record's declaration, and a field filled to its last character
// is read correctly.
#define VARNOK_ATTRIBUTE(prop, field)                                        \
    QString TVarnokConnectionAttributesKW::prop() const                      \
    {                                                                        \
        return FixedText(FAttributes.field, int(std::size(FAttributes.field))); \
    }
// For fields that are a single character, where std::size would not compile: the address of the
// character serves as a text of capacity 1, and a null character gives an empty string.
#define VARNOK_ATTRIBUTE_CHAR(prop, field)                                   \
    QString TVarnokConnectionAttributesKW::prop() const                      \
    {                                                                        \
        return FixedText(&FAttributes.field, 1);                             \
    }
// The first name is the getter, the second the record's field. Each getter reads the record on
// every call, so it shows what the last logon filled in.
VARNOK_ATTRIBUTE(Destination, dest)
VARNOK_ATTRIBUTE(OwnHost, own_host)
VARNOK_ATTRIBUTE(PartnerHost, partner_host)
VARNOK_ATTRIBUTE(SystemNumber, systnr)
VARNOK_ATTRIBUTE(SystemID, sysid)
VARNOK_ATTRIBUTE(Client, client)
VARNOK_ATTRIBUTE(User, user)
VARNOK_ATTRIBUTE(Language, language)
VARNOK_ATTRIBUTE_CHAR(Trace, trace)
VARNOK_ATTRIBUTE(ISOLanguage, ISO_language)
VARNOK_ATTRIBUTE(OwnCodePage, own_codepage)
VARNOK_ATTRIBUTE(PartnerCodepage, partner_codepage)
VARNOK_ATTRIBUTE_CHAR(RfcRole, rfc_role)
VARNOK_ATTRIBUTE_CHAR(OwnType, own_type)
VARNOK_ATTRIBUTE(OwnRel, own_rel)
VARNOK_ATTRIBUTE_CHAR(PartnerType, partner_type)
VARNOK_ATTRIBUTE(PartnerRel, partner_rel)
VARNOK_ATTRIBUTE(KernelRel, kernel_rel)
VARNOK_ATTRIBUTE(CPICConvID, CPIC_convid)
VARNOK_ATTRIBUTE_CHAR(PasswordState, password_state)
VARNOK_ATTRIBUTE(OwnCodepagePCS, own_codepage_pcs)
VARNOK_ATTRIBUTE(PCS, pcs)
VARNOK_ATTRIBUTE(RealPartnerCodepage, real_partner_codepage)
VARNOK_ATTRIBUTE(ProgName, progname)

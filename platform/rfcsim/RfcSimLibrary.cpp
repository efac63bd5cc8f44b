// The exported entry points of the simulated RFC library. Every name carries the "U" of the Unicode build.
#include "RfcSim.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

// Simulates an RFC client library behind plain C functions, keeping sessions, structure
// descriptions and internal tables in process memory. A caller opens a session with a connect
// string, which is checked against a user file, and passes the returned handle to its calls.
// RfcCallReceiveU wraps the caller's parameter lists in a CallContext and hands them to
// CallFunction, whose modules write results through structures installed beforehand and into
// tables created here. One mutex guards the shared state; entry points that use that state lock
// it, while helpers such as Table and SessionOf do not.
#define RFCSIM_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef RFCSIM_FILE_VERSION
// The library's version information, read by the binding like a version resource.
RFCSIM_EXPORT const char FileVersion[] = RFCSIM_FILE_VERSION;
#endif

namespace rfcsim {

namespace {

// Not recursive: code that holds it must not call an exported function that locks it again, or the
// thread blocks on itself.
std::mutex gLock;
// Entries are added but never erased, so numbering by size gives each structure its own handle,
// and pointers into the map stay valid.
std::map<unsigned, Structure> gStructures;
std::map<RFC_HANDLE, Session> gSessions;
// Owns the tables behind the raw handles: ItCreateU adds one, ItDeleteU removes and deletes it.
std::set<InternalTable*> gTables;
// Starts at 1 because RfcOpenExU returns 0 for a failed logon.
RFC_HANDLE gNextHandle = 1;
RFC_ERROR_INFO_EX gLastError{};

#ifdef RFCSIM_FILE_VERSION
// Only the first character of the version text is compared: one starting with 6 numbers structures
// from 31, one starting with 4 from 28.
constexpr unsigned kFirstStructureHandle = RFCSIM_FILE_VERSION[0] >= '6' ? 31 : 28;
#else
constexpr unsigned kFirstStructureHandle = 28;
#endif

QString LibraryFolder()
{
    // Looking up the address of a function in this code yields the path of the binary that
    // contains it, so the folder is found wherever the library was loaded from.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

// A variable that is set but empty counts as unset and gives the default.
QString EnvOr(const char* AName, const QString& ADefault)
{
    const QByteArray v = qgetenv(AName);
    return v.isEmpty() ? ADefault : QString::fromLocal8Bit(v);
}

// KEY=value pairs of a connection string; a value in double quotes may hold blanks.
QMap<QString, QString> ParseConnectString(const QString& AText)
{
    QMap<QString, QString> out;
    // The quoted form is tried first, so USER="A B" LANG=D gives the value "A B" with its quotes,
    // then D. An opening quote without a closing one falls back to the second form and ends at the
    // next blank.
    static const QRegularExpression re(QStringLiteral(R"re(([A-Za-z_0-9]+)=("[^"]*"|\S*))re"));
    auto it = re.globalMatch(AText);
    while (it.hasNext()) {
        const auto m = it.next();
        QString v = m.captured(2);
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        // Keys are stored in upper case, so lookups must use upper case too. If a key occurs
        // twice, the later value replaces the earlier one.
        out.insert(m.captured(1).toUpper(), v);
    }
    return out;
}

// Scans the user file for a line of three tab-separated parts: client, user and the SHA-256 of the
// password in hex. Client and password must match exactly, the user in any case. The file is read
// again on each call, so edits apply to the next logon, and a file that can't be opened rejects
// everyone.
bool CheckUser(const QString& AClient, const QString& AUser, const QString& APassword)
{
    QFile f(EnvOr("TALVEX_RFCSIM_USERS", LibraryFolder() + QStringLiteral("/rfcsim-users.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray hash =
        QCryptographicHash::hash(APassword.toUtf8(), QCryptographicHash::Sha256).toHex().toLower();
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine().trimmed().split('\t');
        if (parts.size() == 3 && QString::fromUtf8(parts[0]) == AClient &&
            QString::fromUtf8(parts[1]).compare(AUser, Qt::CaseInsensitive) == 0 && parts[2].toLower() == hash)
            return true;
    }
    return false;
}

// Looks the pointer up in gTables before anything dereferences it, so a null, deleted or foreign
// handle comes back as null. The caller must hold gLock.
InternalTable* Table(ITAB_H AHandle)
{
    auto* t = static_cast<InternalTable*>(AHandle);
    return gTables.count(t) ? t : nullptr;
}

} // namespace

// The environment is read on each call, so the byte order can change between calls in one process.
// It steers WriteInt and the values SystemInfo reports.
bool BigEndianPartner()
{
    return qgetenv("TALVEX_RFCSIM_PARTNER").toLower() == "big";
}

// The pointer leads into Elements and is valid only as long as the structure itself.
const Element* Structure::Find(const QString& AName) const
{
    for (const Element& e : Elements)
        if (e.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// Parameters and tables carry these handles in the same type field that otherwise holds an
// RFCTYPE_ code; a number that was never installed gives null.
const Structure* StructureByHandle(unsigned AHandle)
{
    auto it = gStructures.find(AHandle);
    return it == gStructures.end() ? nullptr : &it->second;
}

// ACapacity counts characters including the closing 0 and must be at least 1. With 4, the text
// "12345" is stored as "123" and a 0.
void CopyText(RFC_CHAR* ADest, int ACapacity, const QString& AText)
{
    const int n = std::min(int(AText.size()), ACapacity - 1);
    std::memcpy(ADest, AText.utf16(), std::size_t(n) * 2);
    ADest[n] = 0;
}

QString TextOf(const RFC_CHAR* AText)
{
    return AText ? QString::fromUtf16(AText) : QString();
}

// For text that has no closing 0; ALength counts characters, not bytes.
QString TextOf(const RFC_CHAR* AText, unsigned ALength)
{
    return AText ? QString::fromUtf16(AText, ALength) : QString();
}

void SetLastError(const QString& AKey, const QString& AMessage)
{
    // Clearing the whole record first keeps fields of an earlier error from showing through in the
    // new one.
    gLastError = RFC_ERROR_INFO_EX{};
    gLastError.group = 1;
    CopyText(gLastError.key, 33, AKey);
    CopyText(gLastError.message, 513, AMessage);
}

// The pointer leads into the map and dangles once CloseSession erases that handle.
const Session* SessionOf(RFC_HANDLE AHandle)
{
    auto it = gSessions.find(AHandle);
    return it == gSessions.end() ? nullptr : &it->second;
}

void CloseSession(RFC_HANDLE AHandle)
{
    // Erasing an unknown handle does nothing, so closing twice does no harm.
    gSessions.erase(AHandle);
}

} // namespace rfcsim

using namespace rfcsim;

// Checks for a target first, then the logon, and only then takes a handle number, so failed
// attempts use none up. Each failure goes to the last error and, when given, to the caller's error
// record.
RFCSIM_EXPORT RFC_HANDLE RfcOpenExU(const RFC_CHAR* connect, RFC_ERROR_INFO_EX* error)
{
    std::lock_guard<std::mutex> guard(gLock);
    const auto params = ParseConnectString(TextOf(connect));
    auto fail = [&](const QString& key, const QString& message) -> RFC_HANDLE {
        SetLastError(key, message);
        if (error)
            *error = gLastError;
        return 0;
    };
    if (!params.contains(QStringLiteral("ASHOST")) && !params.contains(QStringLiteral("DEST")))
        return fail(QStringLiteral("RFC_ERROR_COMMUNICATION"), QStringLiteral("Missing ASHOST or DEST in connect string"));
    const QString client = params.value(QStringLiteral("CLIENT"));
    const QString user = params.value(QStringLiteral("USER"));
    if (qgetenv("TALVEX_RFCSIM_FAULT") == "logon" || !CheckUser(client, user, params.value(QStringLiteral("PASSWD"))))
        return fail(QStringLiteral("RFC_ERROR_LOGON_FAILURE"), QStringLiteral("Name or password is incorrect (repeat logon)"));
    Session s;
    s.Client = client;
    s.User = user.toUpper();
    // Cut to one upper-case character, so "de" is kept as "D". The default "E" applies only when
    // the key is absent, not when its value is empty.
    s.Language = params.value(QStringLiteral("LANG"), QStringLiteral("E")).left(1).toUpper();
    s.Host = params.value(QStringLiteral("ASHOST"), QStringLiteral("rfcsim"));
    s.SysNr = params.value(QStringLiteral("SYSNR"), QStringLiteral("00"));
    s.Dest = params.value(QStringLiteral("DEST"));
    const RFC_HANDLE h = gNextHandle++;
    gSessions[h] = s;
    return h;
}

RFCSIM_EXPORT void RfcCloseU(RFC_HANDLE handle)
{
    std::lock_guard<std::mutex> guard(gLock);
    CloseSession(handle);
}

// Returns 1 and leaves the output alone when the handle is unknown or the pointer null. Otherwise
// the record is zeroed and filled; the sizes passed to CopyText include the closing 0, so the
// client holds three characters.
RFCSIM_EXPORT int RfcGetAttributesU(RFC_HANDLE handle, RFC_ATTRIBUTES* a)
{
    std::lock_guard<std::mutex> guard(gLock);
    const Session* s = SessionOf(handle);
    if (!s || !a)
        return 1;
    *a = RFC_ATTRIBUTES{};
    CopyText(a->dest, 65, s->Dest);
    CopyText(a->own_host, 101, QStringLiteral("localhost"));
    CopyText(a->partner_host, 101, s->Host);
    CopyText(a->systnr, 3, s->SysNr);
    CopyText(a->sysid, 9, QStringLiteral("SIM"));
    CopyText(a->client, 4, s->Client);
    CopyText(a->user, 13, s->User);
    CopyText(a->language, 2, s->Language);
    // A single character without a closing 0, so it is assigned directly rather than through
    // CopyText.
    a->trace = u'0';
    CopyText(a->ISO_language, 3, s->Language == QLatin1String("D") ? QStringLiteral("DE") : QStringLiteral("EN"));
    CopyText(a->own_codepage, 5, QStringLiteral("4103"));
    CopyText(a->partner_codepage, 5, QStringLiteral("4103"));
    a->rfc_role = u'C';
    a->own_type = u'E';
    CopyText(a->own_rel, 5, QStringLiteral("720"));
    a->partner_type = u'3';
    CopyText(a->partner_rel, 5, QStringLiteral("740"));
    CopyText(a->kernel_rel, 5, QStringLiteral("745"));
    // Padded on the left to eight digits: handle 7 becomes "00000007".
    CopyText(a->CPIC_convid, 9, QString::number(handle).rightJustified(8, QLatin1Char('0')));
    a->password_state = u'0';
    CopyText(a->progname, 41, QStringLiteral("SAPLRFCSIM"));
    return 0;
}

// Hands out a copy and leaves the stored error in place, so it can be read repeatedly. Successful
// calls don't clear it, so it means something only after a failure.
RFCSIM_EXPORT int RfcLastErrorExU(RFC_ERROR_INFO_EX* error)
{
    std::lock_guard<std::mutex> guard(gLock);
    if (!error)
        return 1;
    *error = gLastError;
    return 0;
}

// Checks the session under the lock, then runs the module without it. An ABAP exception is
// reported by its name in exception, while other failures leave that pointer null.
RFCSIM_EXPORT RFC_RC RfcCallReceiveU(RFC_HANDLE handle, const RFC_CHAR* function, RFC_PARAMETER* exporting,
                                     RFC_PARAMETER* importing, RFC_TABLE* tables, RFC_CHAR** exception)
{
    // Static so that the pointer given to the caller outlives the call; the next exception
    // overwrites the text, and the caller must not free it.
    static RFC_CHAR exceptionText[64];
    std::unique_lock<std::mutex> guard(gLock);
    if (exception)
        *exception = nullptr;
    if (!SessionOf(handle)) {
        SetLastError(QStringLiteral("RFC_ERROR_PROGRAM"), QStringLiteral("Invalid handle"));
        return RFC_RC_INVALID_HANDLE;
    }
    guard.unlock(); // the modules create table lines through the exported entry points
    CallContext call(exporting, importing, tables);
    QString abap;
    const RFC_RC rc = CallFunction(handle, TextOf(function), call, abap);
    if (rc == RFC_RC_EXCEPTION) {
        CopyText(exceptionText, 64, abap);
        if (exception)
            *exception = exceptionText;
    }
    return rc;
}

// Copies the description, so the caller's element array need not outlive the call. Installing the
// same name again adds a second structure under a new handle.
RFCSIM_EXPORT RFC_RC RfcInstallUnicodeStructureU(const RFC_CHAR* name, const RFC_UNICODE_TYPE_ELEMENT* elements,
                                                 unsigned count, unsigned, void*, unsigned* typeHandle)
{
    std::lock_guard<std::mutex> guard(gLock);
    if (!name || !elements || !typeHandle || count == 0) {
        SetLastError(QStringLiteral("RFC_ERROR_PROGRAM"), QStringLiteral("Invalid structure definition"));
        return RFC_RC_INVALID_PARAMETER;
    }
    Structure s;
    s.Name = TextOf(name);
    // With a base of 28 the first structure gets 28, the second 29.
    s.Handle = kFirstStructureHandle + unsigned(gStructures.size());
    for (unsigned i = 0; i < count; ++i) {
        // Of the lengths and offsets only the c2 pair is kept, the layout with two bytes per
        // character that WriteChars writes.
        const RFC_UNICODE_TYPE_ELEMENT& e = elements[i];
        s.Elements.push_back({TextOf(e.name), e.type, e.decimals, e.c2_length, e.c2_offset});
    }
    *typeHandle = s.Handle;
    gStructures[s.Handle] = std::move(s);
    return RFC_RC_OK;
}

// Creates an empty table whose lines all have leng bytes; a length of 0 is refused. The caller
// must release it with ItDeleteU.
RFCSIM_EXPORT ITAB_H ItCreateU(const RFC_CHAR* name, unsigned leng, unsigned, unsigned)
{
    if (leng == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    auto* t = new InternalTable;
    t->Name = TextOf(name);
    t->LineLength = leng;
    gTables.insert(t);
    return t;
}

RFCSIM_EXPORT int ItDeleteU(ITAB_H handle)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t)
        return 1;
    gTables.erase(t);
    delete t;
    return 0;
}

// Drops the lines but keeps the table and its handle usable, unlike ItDeleteU.
RFCSIM_EXPORT int ItFreeU(ITAB_H handle)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t)
        return 1;
    t->Lines.clear();
    return 0;
}

RFCSIM_EXPORT unsigned ItFillU(ITAB_H handle)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    return t ? unsigned(t->Lines.size()) : 0;
}

#ifndef RFCSIM_NO_ITLENG
RFCSIM_EXPORT unsigned ItLengU(ITAB_H handle)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    return t ? t->LineLength : 0;
}
#endif

// Lines count from 1. The pointer leads to the line's own block, so it stays valid when other
// lines are added or removed, until this line goes.
RFCSIM_EXPORT void* ItGetLineU(ITAB_H handle, unsigned line)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t || line < 1 || line > t->Lines.size())
        return nullptr;
    return t->Lines[line - 1].get();
}

RFCSIM_EXPORT void* ItGupLineU(ITAB_H handle, unsigned line)
{
    // Takes no lock itself, because ItGetLineU does and the mutex can't be taken twice.
    return ItGetLineU(handle, line);
}

// dest must have room for a whole line, as LineLength bytes are copied.
RFCSIM_EXPORT int ItCpyLineU(ITAB_H handle, unsigned line, void* dest)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t || line < 1 || line > t->Lines.size() || !dest)
        return -1;
    std::memcpy(dest, t->Lines[line - 1].get(), t->LineLength);
    return 0;
}

RFCSIM_EXPORT int ItPutLineU(ITAB_H handle, unsigned line, const void* src)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t || line < 1 || line > t->Lines.size() || !src)
        return -1;
    std::memcpy(t->Lines[line - 1].get(), src, t->LineLength);
    return 0;
}

RFCSIM_EXPORT void* ItInsLineU(ITAB_H handle, unsigned line)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    // One past the last line is allowed and appends: a table of three lines accepts 1 to 4.
    if (!t || line < 1 || line > t->Lines.size() + 1)
        return nullptr;
    auto block = std::make_unique<unsigned char[]>(t->LineLength);
    std::memset(block.get(), 0, t->LineLength);
    // Read before the move below, which leaves block empty.
    void* p = block.get();
    t->Lines.insert(t->Lines.begin() + (line - 1), std::move(block));
    return p;
}

RFCSIM_EXPORT void* ItAppLineU(ITAB_H handle)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t)
        return nullptr;
    auto block = std::make_unique<unsigned char[]>(t->LineLength);
    std::memset(block.get(), 0, t->LineLength);
    void* p = block.get();
    t->Lines.push_back(std::move(block));
    return p;
}

RFCSIM_EXPORT int ItDelLineU(ITAB_H handle, unsigned line)
{
    std::lock_guard<std::mutex> guard(gLock);
    InternalTable* t = Table(handle);
    if (!t)
        return -1;
    // A missing line gives 1, an unknown table -1, so callers can tell the two apart.
    if (line < 1 || line > t->Lines.size())
        return 1;
    // Frees the block, so pointers to this line become invalid, and the lines behind it move down
    // by one number.
    t->Lines.erase(t->Lines.begin() + (line - 1));
    return 0;
}

RFCSIM_EXPORT void* RfcAllocStringU(unsigned size)
{
    // One character more than asked, so the string always ends with a 0.
    return std::calloc(std::size_t(size) + 2, 1);
}

RFCSIM_EXPORT void RfcFreeStringU(void* string)
{
    std::free(string);
}

// Grows or shrinks the buffer in place of the old one, with the added bytes set to zero. A length
// of 0 frees it.
RFCSIM_EXPORT int RfcResizeXStringU(RFC_XSTRING* string, unsigned length)
{
    if (!string)
        return 1;
    if (length == 0) {
        std::free(string->content);
        string->content = nullptr;
        string->length = 0;
        return 0;
    }
    auto* p = static_cast<unsigned char*>(std::realloc(string->content, length));
    // When realloc fails the old block still exists, so content and length are left as they were.
    if (!p)
        return 1;
    if (length > string->length)
        std::memset(p + string->length, 0, length - string->length);
    string->content = p;
    string->length = length;
    return 0;
}

// Packed numbers: two digits a byte, the last nibble the sign (0xC plus, 0xD minus).
RFCSIM_EXPORT int RfcConvertCharToBcdU(const RFC_CHAR* in, int inLen, int* decimals, unsigned char* out, int outLen)
{
    if (!in || inLen < 0)
        return 4;
    // The text is trimmed before the sign test, so a minus may stand first or last: "-12.5" and
    // "12.5-" mean the same.
    const QString text = TextOf(in, unsigned(inLen)).trimmed();
    const int dec = decimals ? *decimals : 0;
    bool neg = false;
    QString intPart, fracPart;
    bool seenSep = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('-') && (i == 0 || i == text.size() - 1))
            neg = true;
        else if (c == QLatin1Char('+') && i == 0)
            continue;
        else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !seenSep)
            seenSep = true;
        else if (c.isDigit())
            (seenSep ? fracPart : intPart) += c;
        else
            return 3;
    }
    // The fraction is filled or cut to dec digits without rounding: with two decimals "12.5" gives
    // 1250 and "1.239" gives 123.
    QString digits = intPart + fracPart.leftJustified(dec, QLatin1Char('0'), true);
    // Leading zeros go before the size test, so they can't make a number too long.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // The last nibble is taken by the sign, so three bytes hold five digits.
    if (!out || outLen <= 0 || digits.size() > outLen * 2 - 1)
        return 2;
    digits = digits.rightJustified(outLen * 2 - 1, QLatin1Char('0'));
    for (int b = 0; b < outLen; ++b) {
        const int hi = digits[b * 2].digitValue();
        // For "-12.5" with two decimals in three bytes the digits are 01250 and the bytes 01 25
        // 0D.
        const int lo = b * 2 + 1 < digits.size() ? digits[b * 2 + 1].digitValue() : (neg ? 0xD : 0xC);
        out[b] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return 0;
}

// Reverses the packing: 01 25 0D with two decimals becomes "12.50-". Returns 4 for missing input,
// 3 for a nibble that is no digit and 2 when the text doesn't fit.
RFCSIM_EXPORT int RfcConvertBcdToCharU(const unsigned char* in, int inLen, int decimals, RFC_CHAR* out, int outLen)
{
    if (!in || inLen <= 0)
        return 4;
    QString digits;
    for (int b = 0; b < inLen; ++b) {
        const int hi = in[b] >> 4, lo = in[b] & 0xF;
        if (hi > 9)
            return 3;
        digits += QChar(u'0' + hi);
        // The low nibble of the last byte is the sign and is left out of the digits.
        if (b < inLen - 1) {
            if (lo > 9)
                return 3;
            digits += QChar(u'0' + lo);
        }
    }
    // 0xB counts as minus too; any other sign nibble is read as plus.
    const bool neg = (in[inLen - 1] & 0xF) == 0xD || (in[inLen - 1] & 0xF) == 0xB;
    QString text = digits;
    if (decimals > 0 && decimals < text.size())
        text.insert(text.size() - decimals, QLatin1Char('.'));
    // Stops before the point so that one zero stays: "000.50" becomes "0.50".
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')) && text[1] != QLatin1Char('.'))
        text.remove(0, 1);
    if (neg)
        text += QLatin1Char('-');
    // A text exactly as long as outLen is refused too, since the closing 0 needs a place.
    if (!out || text.size() >= outLen)
        return 2;
    CopyText(out, outLen, text);
    return 0;
}

// Entry points the binding binds but never calls: present so the binding finds them, failing if called.
#define RFCSIM_UNUSED(name) \
    RFCSIM_EXPORT int name() { return RFC_RC_FAILURE; }
RFCSIM_UNUSED(RfcAcceptU)
RFCSIM_UNUSED(RfcCallU)
RFCSIM_UNUSED(RfcIndirectCallExU)
RFCSIM_UNUSED(RfcReceiveU)
RFCSIM_UNUSED(RfcEnvironmentU)
RFCSIM_UNUSED(RfcListenU)
RFCSIM_UNUSED(RfcWaitForRequestU)
RFCSIM_UNUSED(RfcCreateTransIDU)
RFCSIM_UNUSED(RfcConfirmTransIDU)
RFCSIM_UNUSED(RfcInstallTransactionControlU)
RFCSIM_UNUSED(RfcInstallFunctionU)
RFCSIM_UNUSED(RfcInstallFunctionExtU)
RFCSIM_UNUSED(RfcUninstallFunctionU)
RFCSIM_UNUSED(RfcGetDataU)
RFCSIM_UNUSED(RfcSendDataU)
RFCSIM_UNUSED(RfcRaiseU)
RFCSIM_UNUSED(RfcRaiseTablesU)
RFCSIM_UNUSED(RfcDispatchU)
RFCSIM_UNUSED(RfcCancelU)
RFCSIM_UNUSED(RfcStatisticU)
RFCSIM_UNUSED(RfcExidToRfcTypeU)

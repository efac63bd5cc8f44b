/*
 * Keeps logon parameters as KEY=value lines, turns them into the library's connection string, and
 * opens a client connection with them. `Open` copies the editable parameters into a second alias,
 * logs on with that copy, reads the attributes and then calls RFC_SYSTEM_INFO to find out the
 * partner's character, integer and float layout. Changing the editable parameters closes the
 * connection, so an open connection always matches the copy it was opened with. The active flag
 * must be set before the detection, because the detection itself runs a remote call over this
 * connection.
 */
#include "kwVarnokClient.h"

#include "kwVarnokStdFunc.h"

namespace {

// The keys of the connection string in their order.
const char* const kKeys[] = {"TYPE",     "DEST",       "CLIENT",          "USER",    "PASSWD",     "LANG",
                             "CODEPAGE", "R3NAME",     "MSHOST",          "GROUP",   "ASHOST",     "SYSNR",
                             "GWHOST",   "GWSERV",     "TPHOST",          "TPNAME",  "SNC_MODE",   "SNC_QOP",
                             "SNC_MYNAME", "SNC_PARTNERNAME", "SNC_LIB", "RFC_TRACE", "ABAP_DEBUG", "USE_SAPGUI",
                             "WAN_CONN"};

// Trims blanks and control characters (code 32 and below) at both ends and keeps those inside. A
// value made only of such characters becomes empty and is then left out of the connection string.
QString CleanValue(const QString& AValue)
{
    int start = 0, end = int(AValue.size());
    auto blank = [](QChar c) { return c.unicode() <= 32; };
    while (start < end && blank(AValue[start]))
        ++start;
    while (end > start && blank(AValue[end - 1]))
        --end;
    return AValue.mid(start, end - start);
}

// Compares only the part before the first equals sign, ignoring case; a line without one is
// compared whole. Returns -1 when the key is absent.
int IndexOfName(const QStringList& AList, const QString& AKey)
{
    for (int i = 0; i < AList.size(); ++i) {
        const int eq = int(AList[i].indexOf(QLatin1Char('=')));
        if (AList[i].left(eq < 0 ? AList[i].size() : eq).compare(AKey, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// The callback runs before anything is erased, so a listener that closes the connection still
// finds the old parameters.
void TVarnokAliasKW::Clear()
{
    if (OnChanging)
        OnChanging();
    FList.clear();
    FDataFormat.RestoreDefaults();
}

QString TVarnokAliasKW::Value(const QString& AKey) const
{
    const int i = IndexOfName(FList, AKey);
    // Cuts at the first equals sign only, so a value may contain more of them: "DEST=a=b" yields
    // "a=b".
    return i < 0 ? QString() : FList[i].mid(FList[i].indexOf(QLatin1Char('=')) + 1);
}

// Keeps at most one line per key. An empty value removes the line, and an existing line is
// replaced in place with the new spelling of the key. The callback runs first, even when the value
// turns out to be the same.
void TVarnokAliasKW::SetValue(const QString& AKey, const QString& AValue)
{
    if (OnChanging)
        OnChanging();
    const int i = IndexOfName(FList, AKey);
    if (AValue.isEmpty()) {
        if (i >= 0)
            FList.removeAt(i);
    } else if (i >= 0) {
        FList[i] = AKey + QLatin1Char('=') + AValue;
    } else {
        FList.append(AKey + QLatin1Char('=') + AValue);
    }
}

void TVarnokAliasKW::SetSAPTYPE(TVarnokSapTypeKW AType)
{
    // Indexed by the enum's numeric value, so the order must follow the declaration:
    // stLoadBalancing_BKW is 1 and gives "B", stR3_3KW is 6 and gives "3".
    static const char* const letters[] = {"", "B", "A", "E", "R", "2", "3"};
    SetValue(QStringLiteral("TYPE"), QLatin1String(letters[int(AType)]));
}

// Values set in the other alias win; keys it lacks keep their value here. A null source changes
// nothing.
void TVarnokAliasKW::OverrideBy(const TVarnokAliasKW* AOther)
{
    if (!AOther)
        return;
    for (const QString& line : AOther->FList) {
        const QString key = line.left(line.indexOf(QLatin1Char('=')));
        const QString value = AOther->Value(key);
        if (!value.isEmpty())
            SetValue(key, value);
    }
    FDataFormat.OverrideBy(&AOther->FDataFormat);
}

// Walks the fixed key list rather than the stored lines, so the order of the SetValue calls does
// not matter and a key outside the list never reaches the library. ASHOST "h1" and SYSNR "00" give
// "ASHOST=h1 SYSNR=00".
QString TVarnokAliasKW::BuildConnectionString(bool AMask) const
{
    QString result;
    auto append = [&](const QString& key, const QString& value) {
        if (!result.isEmpty())
            result += QLatin1Char(' ');
        // A space separates the pairs, so a value that contains one has to be quoted to stay in
        // one piece.
        result += key + QLatin1Char('=') + (value.contains(QLatin1Char(' ')) ? QLatin1Char('"') + value + QLatin1Char('"') : value);
    };
    for (const char* k : kKeys) {
        const QString key = QLatin1String(k);
        const QString value = CleanValue(Value(key));
        if (value.isEmpty())
            continue;
        // The mask has a fixed length, so it does not reveal how long the password is.
        append(key, AMask && key == QLatin1String("PASSWD") ? QStringLiteral("********") : value);
        // The trace setting is passed under two names, RFC_TRACE and TRACE, with the same value.
        if (key == QLatin1String("RFC_TRACE"))
            append(QStringLiteral("TRACE"), value);
    }
    return result;
}

QString TVarnokAliasKW::ConnectionString() const
{
    return BuildConnectionString(false);
}

QString TVarnokAliasKW::MaskedConnectionString() const
{
    return BuildConnectionString(true);
}

TVarnokClientConnectionKW::TVarnokClientConnectionKW()
    : FParams(std::make_unique<TVarnokAliasKW>(this)), FResultAlias(std::make_unique<TVarnokAliasKW>(this))
{
    FParams->DataFormat().RestoreDefaults();
    // Hooked up only on the editable parameters; `Open` can therefore rewrite the result alias
    // without closing the connection.
    FParams->OnChanging = [this]() { SetActive(false); };
}

TVarnokClientConnectionKW::~TVarnokClientConnectionKW()
{
    // An exception that left a destructor would end the program. The close happens in this body
    // because both aliases still exist here.
    try {
        SetActive(false);
    } catch (const std::exception&) {
    }
}

// While active, the answer is the format the connection was opened with; otherwise it is the
// editable one. The pointer refers to a member, so it must not be deleted and should be fetched
// again after opening or closing.
TVarnokDataFormatKW* TVarnokClientConnectionKW::DataFormat() const
{
    return Active() ? &FResultAlias->DataFormat() : &FParams->DataFormat();
}

void TVarnokClientConnectionKW::Open()
{
    CheckInactive();
    // Runs before the parameters are copied, so the handler can still fill in or change them for
    // this logon.
    if (BeforeConnect)
        BeforeConnect(this);
    FResultAlias->Clear();
    FResultAlias->OverrideBy(FParams.get());
    TBusyGuard busy(*this);
    TVarnokEnvironmentKW& env = TVarnokEnvironmentKW::Get();
    const RFC_HANDLE h = env.RfcOpenEx(FResultAlias->ConnectionString(), ErrorInfo().Record());
    SetHandle(h);
    try {
        env.RfcGetAttributes(h, Attributes().Record());
    } catch (...) {
        // A logon whose attributes cannot be read is given back at once, so no handle is left open.
        env.RfcClose(h);
        SetHandle(0);
        throw;
    }
    SetActiveFlag(true);
    DetectDataFormat();
    if (AfterConnect)
        AfterConnect(this);
}

void TVarnokClientConnectionKW::DetectDataFormat()
{
    TVarnokCustomConnectionKW::DetectDataFormat();
    TVarnokSystemInfoKW info;
    info.SetConnection(this);
    info.ExecFunction();
    TVarnokParameterKW* si = info.OutParameterByName(QStringLiteral("RFCSI_EXPORT"));
    auto field = [&](const char* name) { return si->SubFields().FieldByName(QLatin1String(name))->AsString(); };
    const QString chars = field("RFCCHARTYP");
    // 4102 and 4103 are SAP's code pages for UTF-16, big and little endian; any other value counts
    // as one byte per character.
    const auto bpc = chars == QLatin1String("4102") || chars == QLatin1String("4103") ? TVarnokBytesPerCharKW::bcTwo
                                                                                     : TVarnokBytesPerCharKW::bcOne;
    // Big endian is assumed until something speaks for little endian. A count of 10 from a
    // big-endian partner reads as 167772160, far above 65535, while from a little-endian partner
    // it reads as 10. Zero looks the same in both orders and so proves nothing.
    TVarnokIntTypeKW ints = TVarnokIntTypeKW::itBigEndian;
    const qint32 current = info.OutParameterByName(QStringLiteral("CURRENT_RESOURCES"))->AsInteger();
    const qint32 maximal = info.OutParameterByName(QStringLiteral("MAXIMAL_RESOURCES"))->AsInteger();
    // The counts were read little-endian: a plausible small count confirms that order.
    if (field("RFCINTTYP").compare(QLatin1String("LIT"), Qt::CaseInsensitive) == 0 || (current != 0 && quint32(current) <= 65535) ||
        (maximal != 0 && quint32(maximal) <= 65535))
        ints = TVarnokIntTypeKW::itLittleEndian;
    const auto floats = field("RFCFLOTYP").compare(QLatin1String("IE3"), Qt::CaseInsensitive) == 0 ? TVarnokFloatTypeKW::ftIEEE
                                                                                                  : TVarnokFloatTypeKW::ftHexFloat;
    info.SetConnection(nullptr);
    SetDetected(ints, floats, bpc);
}

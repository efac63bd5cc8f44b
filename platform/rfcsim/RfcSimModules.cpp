// The function modules of the simulated SAP system and the helpers that read and write a call's values.
#include "RfcSim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

// Answers the function calls of the simulated system. CallFunction picks a module by name, and the
// module works through a CallContext, which reads the caller's exporting parameters and writes to
// its importing parameters and tables. Field positions come from the structures the caller
// installed, found by the type handle on each parameter or table, so values without a matching
// field are dropped. Interface and structure descriptions are static lists, from which the two
// metadata modules compute lengths and offsets. Rows are added through the exported ItAppLineU,
// which locks, so modules must run without the library's lock held.
extern "C" void* ItAppLineU(ITAB_H handle);

namespace rfcsim {

// Writes four bytes in the partner's order: 1 becomes 01 00 00 00, or 00 00 00 01 for a big-endian
// partner.
void WriteInt(unsigned char* ADest, int AValue)
{
    // Shifting the unsigned form makes negative numbers come out in two's complement: -1 gives FF
    // in all four bytes.
    auto u = static_cast<std::uint32_t>(AValue);
    for (int i = 0; i < 4; ++i) {
        const int shift = BigEndianPartner() ? (3 - i) * 8 : i * 8;
        ADest[i] = static_cast<unsigned char>(u >> shift);
    }
}

// ALength is in bytes, two per character. "AB" in 8 bytes becomes A, B and two blanks; longer text
// is cut and no closing 0 is written. Unlike WriteInt, this ignores the partner's byte order.
void WriteChars(unsigned char* ADest, unsigned ALength, const QString& AValue)
{
    const unsigned chars = ALength / 2;
    const QString text = AValue.left(int(chars)).leftJustified(int(chars), QLatin1Char(' '));
    std::memcpy(ADest, text.utf16(), std::size_t(chars) * 2);
}

// The names follow the caller's view: In reads what the caller exports, the Out methods write what
// it imports. The lists stay the caller's and must outlive this object.
CallContext::CallContext(RFC_PARAMETER* AExporting, RFC_PARAMETER* AImporting, RFC_TABLE* ATables)
    : FExporting(AExporting), FImporting(AImporting), FTables(ATables)
{
}

// The list ends at the first entry without a name, and a null list finds nothing. nlen counts
// characters.
RFC_PARAMETER* CallContext::FindParam(RFC_PARAMETER* AList, const char* AName) const
{
    for (RFC_PARAMETER* p = AList; p && p->name; ++p)
        if (TextOf(static_cast<const RFC_CHAR*>(p->name), p->nlen).compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

RFC_TABLE* CallContext::FindTable(const char* AName) const
{
    for (RFC_TABLE* t = FTables; t && t->name; ++t)
        if (TextOf(static_cast<const RFC_CHAR*>(t->name), t->nlen).compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

// A missing parameter gives an empty text, the same as a blank one, so modules can't tell them
// apart.
QString CallContext::In(const char* AName) const
{
    const RFC_PARAMETER* p = FindParam(FExporting, AName);
    if (!p || !p->addr)
        return {};
    QString text;
    if (p->type == RFCTYPE_STRING || p->type == RFCTYPE_XMLDATA)
        text = QString::fromUtf8(*static_cast<const char* const*>(p->addr), int(p->leng));
    else
        text = TextOf(static_cast<const RFC_CHAR*>(p->addr), p->leng / 2);
    // Fixed fields arrive padded with blanks, which would break comparisons with plain names.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Does nothing when the caller didn't ask for the parameter or gave it another type, so modules
// can offer every result without checking.
void CallContext::OutText(const char* AName, const QString& AValue)
{
    RFC_PARAMETER* p = FindParam(FImporting, AName);
    if (p && p->addr && p->type == RFCTYPE_CHAR)
        WriteChars(static_cast<unsigned char*>(p->addr), p->leng, AValue);
}

void CallContext::OutInt(const char* AName, int AValue)
{
    RFC_PARAMETER* p = FindParam(FImporting, AName);
    // Four bytes are written, so a shorter target is skipped.
    if (p && p->addr && p->leng >= 4)
        WriteInt(static_cast<unsigned char*>(p->addr), AValue);
}

void CallContext::OutStructField(const char* AParam, const char* AField, const QString& AValue)
{
    RFC_PARAMETER* p = FindParam(FImporting, AParam);
    const Structure* s = p ? StructureByHandle(p->type) : nullptr;
    const Element* e = s ? s->Find(QLatin1String(AField)) : nullptr;
    // The field must end inside the caller's buffer: one at offset 8 with 4 bytes needs a leng of
    // at least 12.
    if (e && p->addr && e->Offset + e->Length <= p->leng)
        WriteChars(static_cast<unsigned char*>(p->addr) + e->Offset, e->Length, AValue);
}

// Looks only for an entry of that name; AppendRow still returns null if the entry has no table
// handle.
bool CallContext::HasTable(const char* ATable) const
{
    return FindTable(ATable) != nullptr;
}

// Adds a line to the caller's table and returns it for RowText and RowInt, or null if the table
// wasn't passed. The table owns the line. Without an installed structure for the table's type, the
// row stays all zero.
unsigned char* CallContext::AppendRow(const char* ATable)
{
    RFC_TABLE* t = FindTable(ATable);
    if (!t || !t->ithandle)
        return nullptr;
    auto* row = static_cast<unsigned char*>(ItAppLineU(t->ithandle));
    // A new row is blank in its character fields and zero elsewhere, as SAP initialises a work area.
    if (const Structure* s = row ? StructureByHandle(t->type) : nullptr)
        for (const Element& e : s->Elements)
            if (e.Type == RFCTYPE_CHAR || e.Type == RFCTYPE_NUM || e.Type == RFCTYPE_DATE || e.Type == RFCTYPE_TIME)
                WriteChars(row + e.Offset, e.Length, QString());
    return row;
}

// ARow must come from AppendRow for the same table, since the offset is looked up in that table's
// structure. A null row or an unknown field is ignored, so modules needn't check for a table the
// caller left out.
void CallContext::RowText(const char* ATable, unsigned char* ARow, const char* AField, const QString& AValue)
{
    RFC_TABLE* t = FindTable(ATable);
    const Structure* s = t ? StructureByHandle(t->type) : nullptr;
    if (const Element* e = s && ARow ? s->Find(QLatin1String(AField)) : nullptr)
        WriteChars(ARow + e->Offset, e->Length, AValue);
}

void CallContext::RowInt(const char* ATable, unsigned char* ARow, const char* AField, int AValue)
{
    RFC_TABLE* t = FindTable(ATable);
    const Structure* s = t ? StructureByHandle(t->type) : nullptr;
    // Four bytes are written whatever the element says, so AField must name a four-byte integer.
    if (const Element* e = s && ARow ? s->Find(QLatin1String(AField)) : nullptr)
        WriteInt(ARow + e->Offset, AValue);
}

namespace {

// One parameter of a module's interface: class (I, E, C, T, X), name, structure, type letter, length in
// one-byte characters, decimals, text.
struct InterfaceRow
{
    const char* Class;
    const char* Name;
    const char* Tab;
    const char* ExID;
    // Zero for type "u", where GetFunctionInterface computes the length from the structure named
    // in Tab.
    int Length;
    int Decimals;
    const char* Text;
};

// One field of a structure the system describes: name, type letter, length in one-byte characters,
// decimals, nested structure (for type letter "u").
struct FieldRow
{
    const char* Name;
    const char* ExID;
    // Read only for types whose size FixedLength doesn't set itself, such as C, N and P.
    int Length;
    int Decimals;
    const char* Nested;
};

// Null means the function is unknown, while an empty list means it is known and has no parameters.
// The lists are static, so the returned pointer stays valid.
const QList<InterfaceRow>* InterfaceOf(const QString& AName)
{
    static const QList<InterfaceRow> exportModule = {
        {"I", "P_EXP_AREA", "", "C", 30, 0, "Dictionary area to export"},
        {"I", "P_EXP_FILE_NAME", "", "C", 255, 0, "File to write"},
        {"I", "P_LANGUAGE_LIST", "", "C", 100, 0, "Languages, each followed by ;"},
        {"I", "P_TRIAL_MODE", "", "C", 1, 0, "Y test run, N real run, V version"},
        {"E", "E_ROW_COUNT", "", "I", 4, 0, "Rows written"},
        {"X", "EXPORT_FAILED", "", "", 0, 0, "The export failed"},
    };
    static const QList<InterfaceRow> attachGui = {};
    static const QList<InterfaceRow> sysInfo = {
        {"E", "CURRENT_RESOURCES", "", "I", 4, 0, ""},  {"E", "DIALOG_USER_TYPE", "", "C", 1, 0, ""},
        {"E", "MAXIMAL_RESOURCES", "", "I", 4, 0, ""},  {"E", "RECOMMENDED_DELAY", "", "I", 4, 0, ""},
        {"E", "RFCSI_EXPORT", "RFCSI", "u", 0, 0, ""}, {"E", "RFC_LOGIN_COMPLETE", "", "C", 1, 0, ""},
    };
    static const QList<InterfaceRow> structureTest = {
        {"I", "IV_TEXT", "", "C", 10, 0, "A text"},
        {"E", "ES_HEADER", "ZSIM_HEADER", "u", 0, 0, "A nested structure"},
        {"T", "ET_ROWS", "ZSIM_ROW", "u", 0, 0, "Rows"},
        {"C", "CV_COUNTER", "", "I", 4, 0, "A changing counter"},
    };
    const QString n = AName.toUpper();
    if (n == QLatin1String("Z_TALVEX_RFCS_DDEXPV5") || n == QLatin1String("Z_TALVEX_RFCS_BWEXPV5"))
        return &exportModule;
    if (n == QLatin1String("SYSTEM_ATTACH_GUI"))
        return &attachGui;
    if (n == QLatin1String("RFC_SYSTEM_INFO"))
        return &sysInfo;
    if (n == QLatin1String("Z_RFCSIM_STRUCTURES"))
        return &structureTest;
    return nullptr;
}

// A nested field names another structure of this function, which StructureLength follows
// recursively, so a structure must never contain itself, directly or through others.
const QList<FieldRow>* StructureOf(const QString& AName)
{
    static const QList<FieldRow> rfcsi = {
        {"RFCPROTO", "C", 3, 0, ""},   {"RFCCHARTYP", "C", 4, 0, ""}, {"RFCINTTYP", "C", 3, 0, ""},
        {"RFCFLOTYP", "C", 3, 0, ""},  {"RFCDEST", "C", 32, 0, ""},   {"RFCHOST", "C", 8, 0, ""},
        {"RFCSYSID", "C", 8, 0, ""},   {"RFCDATABS", "C", 8, 0, ""},  {"RFCDBHOST", "C", 32, 0, ""},
        {"RFCDBSYS", "C", 10, 0, ""},  {"RFCSAPRL", "C", 4, 0, ""},   {"RFCMACH", "C", 5, 0, ""},
        {"RFCOPSYS", "C", 10, 0, ""},  {"RFCTZONE", "C", 6, 0, ""},   {"RFCDAYST", "C", 1, 0, ""},
        {"RFCIPADDR", "C", 15, 0, ""}, {"RFCKERNRL", "C", 4, 0, ""},  {"RFCSI_RESV", "C", 44, 0, ""},
    };
    static const QList<FieldRow> header = {
        {"DOCNO", "N", 10, 0, ""}, {"CREATED", "D", 8, 0, ""}, {"AMOUNT", "P", 7, 2, ""},
        {"INNER", "u", 0, 0, "ZSIM_INNER"},
    };
    static const QList<FieldRow> inner = {{"CODE", "C", 4, 0, ""}, {"COUNT", "I", 4, 0, ""}};
    static const QList<FieldRow> row = {{"NAME", "C", 20, 0, ""}, {"QTY", "I", 4, 0, ""}, {"PRICE", "F", 8, 0, ""}};
    static const QList<FieldRow> bad = {{"NAME", "C", 20, 0, ""}, {"DEEP", "h", 8, 0, ""}};
    const QString n = AName.toUpper();
    if (n == QLatin1String("RFCSI"))
        return &rfcsi;
    if (n == QLatin1String("ZSIM_HEADER"))
        return &header;
    if (n == QLatin1String("ZSIM_INNER"))
        return &inner;
    if (n == QLatin1String("ZSIM_ROW"))
        return &row;
    if (n == QLatin1String("ZSIM_BAD"))
        return &bad;
    return nullptr;
}

bool IsCharType(const char* AExID)
{
    // strchr also finds the closing 0 of the search string, so an empty type letter would match
    // without the second test.
    return std::strchr("CDTN", AExID[0]) && AExID[0];
}

// Dates and times are counted in characters here, like C and N; callers multiply those by the
// character size, while the binary types stay as they are.
int FixedLength(const FieldRow& f)
{
    switch (f.ExID[0]) {
    case 'I': return 4;
    case 'F': return 8;
    case 's': return 2;
    case 'b': return 1;
    case 'D': return 8;
    case 'T': return 6;
    default: return f.Length;
    }
}

// A structure's length for AUnit bytes per character (nested structures included).
int StructureLength(const QString& AName, int AUnit)
{
    int total = 0;
    // An unknown name has length 0. ZSIM_HEADER gives 10 + 8 + 7 + 8 = 33 for one-byte characters
    // and 20 + 16 + 7 + 12 = 55 for two-byte ones, as the packed and integer fields don't grow.
    if (const auto* fields = StructureOf(AName))
        for (const FieldRow& f : *fields)
            total += f.ExID[0] == 'u' ? StructureLength(QLatin1String(f.Nested), AUnit)
                                      : FixedLength(f) * (IsCharType(f.ExID) ? AUnit : 1);
    return total;
}

// Writes one PARAMS row for each parameter of the function named in FUNCNAME. An unknown function
// is an ABAP exception; if PARAMS wasn't passed, the rows are skipped and the call still succeeds.
RFC_RC GetFunctionInterface(CallContext& ACall, QString& AException)
{
    const QList<InterfaceRow>* rows = InterfaceOf(ACall.In("FUNCNAME"));
    if (!rows) {
        AException = QStringLiteral("FU_NOT_FOUND");
        return RFC_RC_EXCEPTION;
    }
    for (const InterfaceRow& r : *rows) {
        unsigned char* row = ACall.AppendRow("PARAMS");
        ACall.RowText("PARAMS", row, "PARAMCLASS", QLatin1String(r.Class));
        ACall.RowText("PARAMS", row, "PARAMETER", QLatin1String(r.Name));
        ACall.RowText("PARAMS", row, "TABNAME", QLatin1String(r.Tab));
        ACall.RowText("PARAMS", row, "EXID", QLatin1String(r.ExID));
        // Structures are measured with one byte per character, so RFCSI comes to 200 here.
        const int length = r.ExID[0] == 'u' ? StructureLength(QLatin1String(r.Tab), 1) : r.Length;
        ACall.RowInt("PARAMS", row, "INTLENGTH", length);
        ACall.RowInt("PARAMS", row, "DECIMALS", r.Decimals);
        ACall.RowText("PARAMS", row, "PARAMTEXT", QLatin1String(r.Text));
    }
    return RFC_RC_OK;
}

// Describes a structure in three layouts at once, for characters of one, two and four bytes.
// Fields follow each other without gaps. For ZSIM_ROW, QTY starts at 20, 40 and 80, and the totals
// are 32, 52 and 92.
RFC_RC GetUnicodeStructure(CallContext& ACall, QString& AException)
{
    const QString name = ACall.In("TABNAME");
    const QList<FieldRow>* fields = StructureOf(name);
    if (!fields) {
        AException = QStringLiteral("NOT_FOUND");
        return RFC_RC_EXCEPTION;
    }
    int o1 = 0, o2 = 0, o4 = 0, position = 1;
    for (const FieldRow& f : *fields) {
        const bool nested = f.ExID[0] == 'u';
        const int l1 = nested ? StructureLength(QLatin1String(f.Nested), 1) : FixedLength(f);
        const int l2 = nested ? StructureLength(QLatin1String(f.Nested), 2) : FixedLength(f) * (IsCharType(f.ExID) ? 2 : 1);
        const int l4 = nested ? StructureLength(QLatin1String(f.Nested), 4) : FixedLength(f) * (IsCharType(f.ExID) ? 4 : 1);
        unsigned char* row = ACall.AppendRow("FIELDS");
        // A nested field carries the name of its inner structure instead of the outer one. Its own
        // fields aren't listed, so the caller has to ask for that structure in a further call.
        ACall.RowText("FIELDS", row, "TABNAME", nested ? QLatin1String(f.Nested) : name.toUpper());
        ACall.RowText("FIELDS", row, "FIELDNAME", QLatin1String(f.Name));
        ACall.RowInt("FIELDS", row, "POSITION", position++);
        ACall.RowText("FIELDS", row, "EXID", QLatin1String(f.ExID));
        ACall.RowInt("FIELDS", row, "DECIMALS", f.Decimals);
        // The offsets must be written before the lengths are added below, as they then still point
        // to the start of this field.
        ACall.RowInt("FIELDS", row, "OFFSET_B1", o1);
        ACall.RowInt("FIELDS", row, "LENGTH_B1", l1);
        ACall.RowInt("FIELDS", row, "OFFSET_B2", o2);
        ACall.RowInt("FIELDS", row, "LENGTH_B2", l2);
        ACall.RowInt("FIELDS", row, "OFFSET_B4", o4);
        ACall.RowInt("FIELDS", row, "LENGTH_B4", l4);
        o1 += l1;
        o2 += l2;
        o4 += l4;
    }
    ACall.OutInt("B1_TABLENGTH", o1);
    ACall.OutInt("B2_TABLENGTH", o2);
    ACall.OutInt("B4_TABLENGTH", o4);
    // Half the two-byte total, so 26 for ZSIM_ROW.
    ACall.OutInt("CHAR_LENGTH", o2 / 2);
    return RFC_RC_OK;
}

RFC_RC SystemInfo(RFC_HANDLE AHandle, CallContext& ACall)
{
    // Null when the handle has no session; destination and host are then left blank.
    const Session* s = SessionOf(AHandle);
    const bool big = BigEndianPartner();
    ACall.OutInt("CURRENT_RESOURCES", big ? 0 : 12);
    // For a big-endian partner 70000 goes out as 00 01 11 70.
    ACall.OutInt("MAXIMAL_RESOURCES", big ? 70000 : 40);
    ACall.OutInt("RECOMMENDED_DELAY", 0);
    ACall.OutText("DIALOG_USER_TYPE", QStringLiteral("A"));
    ACall.OutText("RFC_LOGIN_COMPLETE", QStringLiteral("X"));
    const struct
    {
        const char* Field;
        QString Value;
    } values[] = {
        {"RFCPROTO", QStringLiteral("011")},
        {"RFCCHARTYP", QStringLiteral("4103")},
        {"RFCINTTYP", big ? QStringLiteral("BIG") : QStringLiteral("LIT")},
        {"RFCFLOTYP", big ? QStringLiteral("390") : QStringLiteral("IE3")},
        {"RFCDEST", s ? s->Host + QLatin1Char('_') + QStringLiteral("SIM_") + s->SysNr : QString()},
        {"RFCHOST", s ? s->Host.left(8) : QString()},
        {"RFCSYSID", QStringLiteral("SIM")},
        {"RFCDATABS", QStringLiteral("SIM")},
        {"RFCDBHOST", QStringLiteral("localhost")},
        {"RFCDBSYS", QStringLiteral("SQLITE")},
        {"RFCSAPRL", QStringLiteral("740")},
        {"RFCMACH", QStringLiteral("390")},
        {"RFCOPSYS", QStringLiteral("Linux")},
        {"RFCTZONE", QStringLiteral("0")},
        {"RFCDAYST", QString()},
        {"RFCIPADDR", QStringLiteral("127.0.0.1")},
        {"RFCKERNRL", QStringLiteral("745")},
    };
    // Only fields present in the structure the caller installed for RFCSI_EXPORT are written, each
    // cut or padded to that field's length.
    for (const auto& v : values)
        ACall.OutStructField("RFCSI_EXPORT", v.Field, v.Value);
    return RFC_RC_OK;
}

// Appends three rows: an IV_TEXT of "AB" gives AB1 with 10, AB2 with 20 and AB3 with 30. PRICE
// isn't set and keeps the zero bytes from AppendRow.
RFC_RC StructureTest(CallContext& ACall)
{
    for (int i = 1; i <= 3; ++i) {
        unsigned char* row = ACall.AppendRow("ET_ROWS");
        ACall.RowText("ET_ROWS", row, "NAME", ACall.In("IV_TEXT") + QString::number(i));
        ACall.RowInt("ET_ROWS", row, "QTY", i * 10);
    }
    return RFC_RC_OK;
}

} // namespace

// ABW tells the two export modules apart, which otherwise take the same path through CallFunction.
RFC_RC ExportArea(CallContext& ACall, QString& AException, bool ABW);

// Matches the name in any case. Here AException is filled together with RFC_RC_EXCEPTION, the one
// result for which RfcCallReceiveU passes it on; the dump and the unknown function go to the last
// error instead.
RFC_RC CallFunction(RFC_HANDLE AHandle, const QString& AName, CallContext& ACall, QString& AException)
{
    const QString n = AName.toUpper();
    if (n == QLatin1String("RFC_GET_FUNCTION_INTERFACE_US"))
        return GetFunctionInterface(ACall, AException);
    if (n == QLatin1String("RFC_GET_UNICODE_STRUCTURE"))
        return GetUnicodeStructure(ACall, AException);
    if (n == QLatin1String("RFC_SYSTEM_INFO"))
        return SystemInfo(AHandle, ACall);
    // These succeed without reading or writing a parameter.
    if (n == QLatin1String("SYSTEM_ATTACH_GUI") || n == QLatin1String("RFC_PING"))
        return RFC_RC_OK;
    if (n == QLatin1String("Z_RFCSIM_STRUCTURES"))
        return StructureTest(ACall);
    if (n == QLatin1String("Z_TALVEX_RFCS_DDEXPV5") || n == QLatin1String("Z_TALVEX_RFCS_BWEXPV5")) {
        const QByteArray fault = qgetenv("TALVEX_RFCSIM_FAULT");
        // Mode V is exempt from both simulated faults, so a version query still gets its answer
        // while a run fails.
        if (fault == "dump" && ACall.In("P_TRIAL_MODE") != QLatin1String("V")) {
            // The dump ends the session too, so later calls with this handle get
            // RFC_RC_INVALID_HANDLE. The "abap" fault below leaves it open.
            CloseSession(AHandle);
            SetLastError(QStringLiteral("RFC_ERROR_SYSTEM_FAILURE"),
                         QStringLiteral("Short dump: the export program ran into a runtime error"));
            return RFC_RC_SYS_EXCEPTION;
        }
        if (fault == "abap" && ACall.In("P_TRIAL_MODE") != QLatin1String("V")) {
            AException = QStringLiteral("EXPORT_FAILED");
            return RFC_RC_EXCEPTION;
        }
        return ExportArea(ACall, AException, n == QLatin1String("Z_TALVEX_RFCS_BWEXPV5"));
    }
    // Calling an unknown function is a failure of the call itself, unlike GetFunctionInterface,
    // which reports FU_NOT_FOUND as an ABAP exception.
    SetLastError(QStringLiteral("FU_NOT_FOUND"), QStringLiteral("Function %1 not found").arg(AName));
    return RFC_RC_NOT_FOUND;
}

} // namespace rfcsim

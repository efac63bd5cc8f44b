#pragma once
// The simulated SAP system behind the entry points of RfcSimLibrary.cpp: logon against a user list,
// system attributes and RFCSI values, installed structures, internal tables with stable line memory, and
// the function modules the binding calls. Test and demo infrastructure only; it ships no SAP code.
//
// Configuration (environment, read at each logon):
//   TALVEX_RFCSIM_SOURCE  the SAP source database (SQLite) the system serves; default: the sample source
//                         "Samples/SAPSample.db" beside the library's folder
//   TALVEX_RFCSIM_USERS   the user list: one line per user, CLIENT<TAB>USER<TAB>SHA-256 hex of the password;
//                         default "rfcsim-users.txt" beside the library
//   TALVEX_RFCSIM_PARTNER "big" makes the partner a big-endian system with hexadecimal floats
//   TALVEX_RFCSIM_FAULT   error injection: "logon" (refused logon), "abap" (the export module raises an ABAP
//                         exception), "dump" (a short dump closes the connection), "longline" (an area
//                         file without line feeds), "cp1252" (an area file in Windows-1252), "badline"
//                         (two malformed lines after each area's first row: a value too many, one too few)
#include "RfcLibraryTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace rfcsim {

struct Element
{
    QString Name;
    unsigned Type = 0;
    unsigned Decimals = 0;
    unsigned Length = 0; // two-byte layout
    unsigned Offset = 0;
};

struct Structure
{
    QString Name;
    unsigned Handle = 0;
    std::vector<Element> Elements;
    const Element* Find(const QString& AName) const;
};

struct InternalTable
{
    QString Name;
    unsigned LineLength = 0;
    // Each line its own block, so a line's address stays valid while other lines come and go.
    std::vector<std::unique_ptr<unsigned char[]>> Lines;
};

// The partner's conventions while writing values: big-endian integers for a "big" partner.
bool BigEndianPartner();

const Structure* StructureByHandle(unsigned AHandle);
// Sets the last error that RfcLastErrorEx reports.
void SetLastError(const QString& AKey, const QString& AMessage);
void CopyText(RFC_CHAR* ADest, int ACapacity, const QString& AText);
QString TextOf(const RFC_CHAR* AText);
QString TextOf(const RFC_CHAR* AText, unsigned ALength);

// A call's parameters and tables as the function modules see them.
class CallContext
{
public:
    CallContext(RFC_PARAMETER* AExporting, RFC_PARAMETER* AImporting, RFC_TABLE* ATables);
    // The text of a sending parameter, trailing blanks removed; empty when the caller did not send it.
    QString In(const char* AName) const;
    // Writes a receiving parameter: text, integer or structure fields by name; absent parameters are skipped.
    void OutText(const char* AName, const QString& AValue);
    void OutInt(const char* AName, int AValue);
    void OutStructField(const char* AParam, const char* AField, const QString& AValue);
    // Appends a row to a table; the row's fields are then set with RowText/RowInt.
    unsigned char* AppendRow(const char* ATable);
    void RowText(const char* ATable, unsigned char* ARow, const char* AField, const QString& AValue);
    void RowInt(const char* ATable, unsigned char* ARow, const char* AField, int AValue);
    bool HasTable(const char* ATable) const;

private:
    RFC_PARAMETER* FindParam(RFC_PARAMETER* AList, const char* AName) const;
    RFC_TABLE* FindTable(const char* AName) const;
    RFC_PARAMETER* FExporting;
    RFC_PARAMETER* FImporting;
    RFC_TABLE* FTables;
};

void WriteInt(unsigned char* ADest, int AValue);
void WriteChars(unsigned char* ADest, unsigned ALength, const QString& AValue);

// The function modules; returns an RFC_RC and sets AException for an ABAP exception.
RFC_RC CallFunction(RFC_HANDLE AHandle, const QString& AName, CallContext& ACall, QString& AException);

// The logged-on users of open connections.
struct Session
{
    QString Client, User, Language, Host, SysNr, Dest;
};
const Session* SessionOf(RFC_HANDLE AHandle);
void CloseSession(RFC_HANDLE AHandle);

} // namespace rfcsim

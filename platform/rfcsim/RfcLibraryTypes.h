#pragma once
// The records and entry-point signatures of the classic RFC library (Unicode build) as the binding of
// rfcclient/ calls them and the simulated SAP system of this folder implements them. Written from what
// the binding needs: characters are UTF-16 code units, handles are opaque, and every entry point is
// exported with C linkage under its name followed by "U" (RfcOpenExU, ItCreateU, ...).
#include <cstdint>

extern "C" {

using RFC_CHAR = char16_t;
using RFC_HANDLE = std::uint32_t;     // connection handle; 0 means none
using ITAB_H = void*;                 // internal table handle
using RFC_RC = int;                   // C_RFC_OK = 0 ... C_RFC_INVALID_PROTOCOL = 22

enum : int {
    RFC_RC_OK = 0,
    RFC_RC_FAILURE = 1,
    RFC_RC_EXCEPTION = 2,
    RFC_RC_SYS_EXCEPTION = 3,
    RFC_RC_CLOSED = 6,
    RFC_RC_RETRY = 7,
    RFC_RC_NOT_FOUND = 13,
    RFC_RC_INVALID_HANDLE = 18,
    RFC_RC_INVALID_PARAMETER = 19,
};

// Elementary type codes of the library; installed structures get handles from RfcFirstStructureHandle on.
enum : unsigned {
    RFCTYPE_CHAR = 0,
    RFCTYPE_DATE = 1,
    RFCTYPE_BCD = 2,
    RFCTYPE_TIME = 3,
    RFCTYPE_BYTE = 4,
    RFCTYPE_NUM = 6,
    RFCTYPE_FLOAT = 7,
    RFCTYPE_INT = 8,
    RFCTYPE_INT2 = 9,
    RFCTYPE_INT1 = 10,
    RFCTYPE_NULL = 14,
    RFCTYPE_STRUCTURE = 17,
    RFCTYPE_XMLDATA = 28,
    RFCTYPE_STRING = 29,
    RFCTYPE_XSTRING = 30,
};

// One parameter of a call; the list ends with a record whose name is null.
struct RFC_PARAMETER
{
    void* name;
    unsigned nlen;   // name length in characters
    unsigned type;   // type code or structure handle
    unsigned leng;   // value length in bytes
    void* addr;      // the value (strings: a cell holding the string pointer; byte strings: an RFC_XSTRING)
};

// One table of a call; the list ends with a record whose name is null.
struct RFC_TABLE
{
    void* name;
    unsigned nlen;
    unsigned type;
    unsigned leng;
    ITAB_H ithandle;
    int itmode;      // 0 by reference, 1 by value, 2 keep alive
    int newitab;
};

// One component of a structure, with its lengths and offsets for one, two and four bytes per character.
struct RFC_UNICODE_TYPE_ELEMENT
{
    RFC_CHAR* name;
    unsigned type;
    unsigned decimals;
    unsigned c1_length;
    unsigned c1_offset;
    unsigned c2_length;
    unsigned c2_offset;
    unsigned c4_length;
    unsigned c4_offset;
};

struct RFC_ERROR_INFO_EX
{
    int group;
    RFC_CHAR key[33];
    RFC_CHAR message[513];
};

struct RFC_ATTRIBUTES
{
    RFC_CHAR dest[65];
    RFC_CHAR own_host[101];
    RFC_CHAR partner_host[101];
    RFC_CHAR systnr[3];
    RFC_CHAR sysid[9];
    RFC_CHAR client[4];
    RFC_CHAR user[13];
    RFC_CHAR language[2];
    RFC_CHAR trace;
    RFC_CHAR ISO_language[3];
    RFC_CHAR own_codepage[5];
    RFC_CHAR partner_codepage[5];
    RFC_CHAR rfc_role;
    RFC_CHAR own_type;
    RFC_CHAR own_rel[5];
    RFC_CHAR partner_type;
    RFC_CHAR partner_rel[5];
    RFC_CHAR kernel_rel[5];
    RFC_CHAR CPIC_convid[9];
    RFC_CHAR password_state;
    RFC_CHAR own_codepage_pcs[5];
    RFC_CHAR pcs[2];
    RFC_CHAR real_partner_codepage[5];
    RFC_CHAR progname[41];
    RFC_CHAR reserve[161];
};

struct RFC_XSTRING
{
    unsigned length;
    unsigned char* content;
};

// Signatures of the entry points the binding calls.
using RfcOpenExFn = RFC_HANDLE (*)(const RFC_CHAR* connect, RFC_ERROR_INFO_EX* error);
using RfcCloseFn = void (*)(RFC_HANDLE handle);
using RfcCallReceiveFn = RFC_RC (*)(RFC_HANDLE handle, const RFC_CHAR* function, RFC_PARAMETER* exporting,
                                    RFC_PARAMETER* importing, RFC_TABLE* tables, RFC_CHAR** exception);
using RfcGetAttributesFn = int (*)(RFC_HANDLE handle, RFC_ATTRIBUTES* attributes);
using RfcLastErrorExFn = int (*)(RFC_ERROR_INFO_EX* error);
using RfcConvertCharToBcdFn = int (*)(const RFC_CHAR* in, int inLen, int* decimals, unsigned char* out, int outLen);
using RfcConvertBcdToCharFn = int (*)(const unsigned char* in, int inLen, int decimals, RFC_CHAR* out, int outLen);
using RfcInstallUnicodeStructureFn = RFC_RC (*)(const RFC_CHAR* name, const RFC_UNICODE_TYPE_ELEMENT* elements,
                                                unsigned count, unsigned reserved1, void* reserved2,
                                                unsigned* typeHandle);
using ItCreateFn = ITAB_H (*)(const RFC_CHAR* name, unsigned leng, unsigned occurs, unsigned memory);
using ItDeleteFn = int (*)(ITAB_H table);
using ItGetLineFn = void* (*)(ITAB_H table, unsigned line);
using ItCpyLineFn = int (*)(ITAB_H table, unsigned line, void* dest);
using ItInsLineFn = void* (*)(ITAB_H table, unsigned line);
using ItAppLineFn = void* (*)(ITAB_H table);
using ItDelLineFn = int (*)(ITAB_H table, unsigned line);
using ItGupLineFn = void* (*)(ITAB_H table, unsigned line);
using ItFillFn = unsigned (*)(ITAB_H table);
using RfcAllocStringFn = void* (*)(unsigned size);
using RfcFreeStringFn = void (*)(void* string);
using RfcResizeXStringFn = int (*)(RFC_XSTRING* string, unsigned length);

} // extern "C"

#pragma once
// The binding of the classic RFC library (Unicode build): its file name, loading at run time (never
// linked), the version probe, the entry points and unloading; and the base exception of the RFC layer.
//
// The library is found by `RfcLibraryName`: a bare file name is looked for in the program's folder first,
// then through the loader path; a path is loaded as it stands. The environment variable
// "TALVEX_RFC_LIBRARY" or the program setting of the RFC library may name another file (the simulated SAP
// system of platform/rfcsim, for one). The library's version information is the text it exports under
// the data symbol "FileVersion" (a file without it counts as version 46).
#include "Exception.h"
#include "rfcsim/RfcLibraryTypes.h"

#include <QString>

#include <vector>

class EVarnokExceptionKW : public Exception
{
public:
    using Exception::Exception;
};

// The entry points of the library, one pointer each; a pointer of an entry point that was not bound
// (version too low) stays null.
struct TRfcEntryPointsKW
{
    RfcOpenExFn RfcOpenEx = nullptr;
    void* RfcAccept = nullptr;
    RfcCloseFn RfcClose = nullptr;
    void* RfcCall = nullptr;
    void* RfcIndirectCallEx = nullptr;
    void* RfcReceive = nullptr;
    RfcCallReceiveFn RfcCallReceive = nullptr;
    RfcGetAttributesFn RfcGetAttributes = nullptr;
    RfcLastErrorExFn RfcLastErrorEx = nullptr;
    void* RfcEnvironment = nullptr;
    RfcConvertCharToBcdFn RfcConvertCharToBcd = nullptr;
    RfcConvertBcdToCharFn RfcConvertBcdToChar = nullptr;
    RfcInstallUnicodeStructureFn RfcInstallUnicodeStructure = nullptr;
    void* RfcListen = nullptr;
    void* RfcWaitForRequest = nullptr;
    void* RfcCreateTransID = nullptr;
    void* RfcConfirmTransID = nullptr;
    void* RfcInstallTransactionControl = nullptr;
    void* RfcInstallFunction = nullptr;
    void* RfcInstallFunctionExt = nullptr;
    void* RfcUninstallFunction = nullptr;
    void* RfcGetData = nullptr;
    void* RfcSendData = nullptr;
    void* RfcRaise = nullptr;
    void* RfcRaiseTables = nullptr;
    void* RfcDispatch = nullptr;
    ItCreateFn ItCreate = nullptr;
    ItDeleteFn ItDelete = nullptr;
    ItGetLineFn ItGetLine = nullptr;
    ItCpyLineFn ItCpyLine = nullptr;
    void* ItPutLine = nullptr;
    ItInsLineFn ItInsLine = nullptr;
    ItAppLineFn ItAppLine = nullptr;
    ItDelLineFn ItDelLine = nullptr;
    ItGupLineFn ItGupLine = nullptr;
    void* ItFree = nullptr;
    ItFillFn ItFill = nullptr;
    void* ItLeng = nullptr;
    RfcAllocStringFn RfcAllocString = nullptr;
    RfcFreeStringFn RfcFreeString = nullptr;
    RfcResizeXStringFn RfcResizeXString = nullptr;
    void* RfcCancel = nullptr;
    void* RfcStatistic = nullptr;
    void* RfcExidToRfcType = nullptr;
};

// One row of the binding table: the entry point's name (without the "U"), the version it is bound from
// (0: always) and the address of its pointer in the entry-point record.
struct TRfcBindingRowKW
{
    const char* Name;
    int FromVersion;
    void** Slot;
};

namespace varnok {

// The library's file name; "librfcum.so" until a setting or "TALVEX_RFC_LIBRARY" names another.
extern QString RfcLibraryName;
extern bool RfcLibraryLoaded;
// The library's major version: the first two characters of its FileVersion, 46 when it has none.
extern int RfcLibraryVersion;
// The lowest type code that denotes an installed structure: 28 below version 60, else 31.
extern int RfcFirstStructureHandle;
extern TRfcEntryPointsKW Rfc;

// The default file name of the library and the environment variable that may name another.
QString DefaultRfcLibraryName();

// The binding table in the order of resolution.
std::vector<TRfcBindingRowKW> RfcBindingTable();

// Loads and binds the library unless it is loaded already. A failure leaves nothing loaded and every
// entry point null, so the next attempt starts afresh.
void LoadRfcLibrary();
void UnloadRfcLibrary();

// The file the last load resolved `RfcLibraryName` to (empty while none is loaded).
QString RfcLibraryFilePath();

} // namespace varnok

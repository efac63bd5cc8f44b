/*
 * Finds the RFC library, loads it at run time and fills the global entry-point record `Rfc` that
 * the RFC layer calls through. `LoadRfcLibrary` works in a fixed order: load the module, read its
 * version, then resolve the binding table, because the version decides which rows are bound. The
 * module, the version, the first structure handle and the pointers are shared global state that
 * changes together. Any failure goes through `UnloadRfcLibrary`, which puts that state back to its
 * initial values before the exception travels on.
 */
#include "kwVarnokBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace varnok {

// Filled during static initialisation, so the environment variable must be set before the program
// starts to have an effect here; a later load uses whatever name is stored at that moment.
QString RfcLibraryName = DefaultRfcLibraryName();
bool RfcLibraryLoaded = false;
int RfcLibraryVersion = 46;
int RfcFirstStructureHandle = 28;
TRfcEntryPointsKW Rfc;

namespace {

// Holds the module only after a successful load; while it is null, nothing is loaded and
// `RfcLibraryFilePath` returns an empty string.
std::unique_ptr<QLibrary> gLibrary;

const QString kInitFailed = QStringLiteral(
    "Could not initialise Trevant engine. Trevant requires an installed SAPgui on the machine it is used.\r\n"
    "Please install SAPgui or contact technical support.\r\n\r\nReason : ");

// A bare file name is looked for beside the executable first; the loader path finds it otherwise.
QString ResolveLibraryFile(const QString& AName)
{
    // Any slash marks the name as a path, relative ones included, and skips the search beside the
    // executable.
    if (AName.contains(QLatin1Char('/')))
        return AName;
    // Qt knows the program's folder only once an application object exists; without one the bare
    // name goes straight to the loader.
    if (QCoreApplication::instance()) {
        const QString local = QDir(QCoreApplication::applicationDirPath()).filePath(AName);
        if (QFileInfo::exists(local))
            return local;
    }
    return AName;
}

void ClearBinding()
{
    // These values repeat the initialisers of the globals above; keep both in step, or a reload
    // starts from a different state than the first load.
    Rfc = TRfcEntryPointsKW{};
    RfcLibraryLoaded = false;
    RfcLibraryVersion = 46;
    RfcFirstStructureHandle = 28;
}

void LoadRfcLibraryModule()
{
    auto lib = std::make_unique<QLibrary>(ResolveLibraryFile(RfcLibraryName));
    // Resolve every symbol now: a library that cannot be bound must fail here, not at its first call.
    lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!lib->load()) {
        throw EVarnokExceptionKW(kInitFailed + QStringLiteral("Error when loading SAP RFC library - [%1]. %2")
                                                   .arg(RfcLibraryName, lib->errorString().trimmed()));
    }
    // Ownership moves to the global only after load() succeeded, so a throw above leaves
    // `gLibrary` null.
    gLibrary = std::move(lib);
}

void ReadRfcLibraryVersion()
{
    RfcLibraryVersion = 46;
    // "FileVersion" is data, not a function: the resolved address is itself the start of the text.
    // A text beginning "6403" gives head "64" and version 64.
    if (const auto* text = reinterpret_cast<const char*>(gLibrary->resolve("FileVersion"))) {
        const QString head = QString::fromLatin1(text).left(2);
        bool ok = false;
        const int v = head.toInt(&ok);
        // A text of one character is refused even when it is a digit, because the version is
        // compared as a two-digit number.
        if (!ok || head.size() < 2)
            throw EVarnokExceptionKW(QStringLiteral("'%1' is not a valid integer value").arg(head));
        RfcLibraryVersion = v;
    }
    // Version 46 gives 28 and version 64 gives 31, since from 60 on the codes 28 to 30 denote the
    // XML and string types.
    RfcFirstStructureHandle = RfcLibraryVersion < 60 ? 28 : 31;
}

} // namespace

QString DefaultRfcLibraryName()
{
    const QByteArray env = qgetenv("TALVEX_RFC_LIBRARY");
    return env.isEmpty() ? QStringLiteral("librfcum.so") : QString::fromLocal8Bit(env);
}

std::vector<TRfcBindingRowKW> RfcBindingTable()
{
    // Turns the address of a typed pointer into a void** so that one row type can serve every
    // signature; the slots point into the global `Rfc`, so writing through a row binds the entry
    // point at once.
    auto s = [](auto& p) { return reinterpret_cast<void**>(&p); };
    TRfcEntryPointsKW& r = Rfc;
    return {
        {"RfcOpenEx", 0, s(r.RfcOpenEx)},
        {"RfcAccept", 0, s(r.RfcAccept)},
        {"RfcClose", 0, s(r.RfcClose)},
        {"RfcCall", 0, s(r.RfcCall)},
        {"RfcIndirectCallEx", 0, s(r.RfcIndirectCallEx)},
        {"RfcReceive", 0, s(r.RfcReceive)},
        {"RfcCallReceive", 0, s(r.RfcCallReceive)},
        {"RfcGetAttributes", 0, s(r.RfcGetAttributes)},
        {"RfcLastErrorEx", 0, s(r.RfcLastErrorEx)},
        {"RfcEnvironment", 0, s(r.RfcEnvironment)},
        {"RfcConvertCharToBcd", 0, s(r.RfcConvertCharToBcd)},
        {"RfcConvertBcdToChar", 0, s(r.RfcConvertBcdToChar)},
        {"RfcInstallUnicodeStructure", 0, s(r.RfcInstallUnicodeStructure)},
        {"RfcListen", 0, s(r.RfcListen)},
        {"RfcWaitForRequest", 0, s(r.RfcWaitForRequest)},
        {"RfcCreateTransID", 0, s(r.RfcCreateTransID)},
        {"RfcConfirmTransID", 0, s(r.RfcConfirmTransID)},
        {"RfcInstallTransactionControl", 0, s(r.RfcInstallTransactionControl)},
        {"RfcInstallFunction", 0, s(r.RfcInstallFunction)},
        {"RfcInstallFunctionExt", 0, s(r.RfcInstallFunctionExt)},
        {"RfcUninstallFunction", 0, s(r.RfcUninstallFunction)},
        {"RfcGetData", 0, s(r.RfcGetData)},
        {"RfcSendData", 0, s(r.RfcSendData)},
        {"RfcRaise", 0, s(r.RfcRaise)},
        {"RfcRaiseTables", 0, s(r.RfcRaiseTables)},
        {"RfcDispatch", 0, s(r.RfcDispatch)},
        {"ItCreate", 0, s(r.ItCreate)},
        {"ItDelete", 0, s(r.ItDelete)},
        {"ItGetLine", 0, s(r.ItGetLine)},
        {"ItCpyLine", 0, s(r.ItCpyLine)},
        {"ItPutLine", 0, s(r.ItPutLine)},
        {"ItInsLine", 0, s(r.ItInsLine)},
        {"ItAppLine", 0, s(r.ItAppLine)},
        {"ItDelLine", 0, s(r.ItDelLine)},
        {"ItGupLine", 0, s(r.ItGupLine)},
        {"ItFree", 0, s(r.ItFree)},
        {"ItFill", 0, s(r.ItFill)},
        {"ItLeng", 0, s(r.ItLeng)},
        {"RfcAllocString", 60, s(r.RfcAllocString)},
        {"RfcFreeString", 60, s(r.RfcFreeString)},
        {"RfcResizeXString", 60, s(r.RfcResizeXString)},
        {"RfcCancel", 60, s(r.RfcCancel)},
        {"RfcStatistic", 62, s(r.RfcStatistic)},
        {"RfcExidToRfcType", 62, s(r.RfcExidToRfcType)},
    };
}

void LoadRfcLibrary()
{
    if (RfcLibraryLoaded)
        return;
    try {
        LoadRfcLibraryModule();
        ReadRfcLibraryVersion();
        for (const TRfcBindingRowKW& row : RfcBindingTable()) {
            // A skipped row leaves its pointer null. With version 46 the rows from 60 and 62 are
            // passed over, so callers of those entry points must check the version first.
            if (row.FromVersion > RfcLibraryVersion)
                continue;
            // The exports carry a "U" suffix that the table leaves out: "RfcOpenEx" is resolved as
            // "RfcOpenExU".
            const QString name = QString::fromLatin1(row.Name) + QLatin1Char('U');
            QFunctionPointer fn = gLibrary->resolve(name.toLatin1().constData());
            if (!fn) {
                throw EVarnokExceptionKW(kInitFailed + QStringLiteral("Entry point [%1] was not found in SAP RFC "
                                                                      "library - [%2]")
                                                           .arg(name, RfcLibraryName));
            }
            *row.Slot = reinterpret_cast<void*>(fn);
        }
    } catch (...) {
        // Nothing half-bound survives a failed load: the module is freed and every pointer cleared.
        UnloadRfcLibrary();
        throw;
    }
    // Set last, so the flag is true only when every row due for this version has been bound.
    RfcLibraryLoaded = true;
}

// Works with nothing loaded as well, which the failure path of `LoadRfcLibrary` relies on. The
// pointers are cleared together with the module because they would otherwise point into unmapped
// code.
void UnloadRfcLibrary()
{
    if (gLibrary) {
        gLibrary->unload();
        gLibrary.reset();
    }
    ClearBinding();
}

QString RfcLibraryFilePath()
{
    return gLibrary ? gLibrary->fileName() : QString();
}

} // namespace varnok

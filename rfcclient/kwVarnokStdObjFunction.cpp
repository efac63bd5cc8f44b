// Connections, connected objects and remote functions.
#include "kwVarnokStdFunc.h"
#include "kwVarnokStdObj.h"

#include <QThread>

using D = TVarnokDataTypeKW;
using DS = TVarnokRemoteObjectDefinitionStateKW;

// ---------------------------------------------------------------------------------------------------------
// Connections

TVarnokCustomConnectionKW::TVarnokCustomConnectionKW()
{
    TVarnokEnvironmentKW::IncObjects();
}

TVarnokCustomConnectionKW::~TVarnokCustomConnectionKW()
{
    // Subclasses close in their own destructors; what is still open here is dropped without a call.
    if (FActive) {
        try {
            Close();
        } catch (const std::exception&) {
        }
    }
    DetachAll();
    TVarnokEnvironmentKW::DecObjects();
}

// Asking for the state that already holds is a no-op, whereas calling Close directly on an
// inactive connection raises.
void TVarnokCustomConnectionKW::SetActive(bool AValue)
{
    if (AValue == FActive)
        return;
    if (AValue)
        Open();
    else
        Close();
}

int TVarnokCustomConnectionKW::ObjectCount() const
{
    QReadLocker lock(&FObjectListSync);
    return int(FObjectList.size());
}

// Calls nest, and OnEnterBusy fires just on the step from 0 to 1. With two nested calls the count
// goes 0, 1, 2, 1, 0, so each event fires once, at the outer ends.
void TVarnokCustomConnectionKW::EnterBusy()
{
    if (FBusyCount++ == 0)
        DoEnterBusy();
}

void TVarnokCustomConnectionKW::ExitBusy()
{
    // The first test keeps an unmatched exit from taking the counter below zero; at 0 nothing is
    // decremented and no event fires.
    if (FBusyCount >= 1 && FBusyCount-- == 1)
        DoExitBusy();
}

void TVarnokCustomConnectionKW::DoEnterBusy()
{
    if (OnEnterBusy)
        OnEnterBusy(this);
}

void TVarnokCustomConnectionKW::DoExitBusy()
{
    if (OnExitBusy)
        OnExitBusy(this);
}

void TVarnokCustomConnectionKW::DoError(const std::exception& E, TVarnokErrorActionKW& AAction)
{
    if (OnError)
        OnError(this, E, AAction);
}

void TVarnokCustomConnectionKW::CheckActive() const
{
    if (!FActive)
        RaiseVarnokError(QStringLiteral("To perform this operation the connection must be active."));
}

void TVarnokCustomConnectionKW::CheckInactive() const
{
    if (FActive)
        RaiseVarnokError(QStringLiteral("To perform this operation the connection must be inactive."));
}

void TVarnokCustomConnectionKW::RegisterObject(TVarnokConnectedObjectKW* AObj)
{
    QWriteLocker lock(&FObjectListSync);
    // Registering the same object twice leaves one entry. The list holds plain pointers and the
    // connection deletes none of them, so an object has to unregister before it goes away.
    if (!FObjectList.contains(AObj))
        FObjectList.append(AObj);
}

void TVarnokCustomConnectionKW::UnregisterObject(TVarnokConnectedObjectKW* AObj)
{
    QWriteLocker lock(&FObjectListSync);
    FObjectList.removeAll(AObj);
}

// Works on a copy of the list, so the lock is not held while SetPrepared runs the objects'
// unprepare events. Objects that are not prepared are passed over by SetPrepared itself.
void TVarnokCustomConnectionKW::UnprepareAll()
{
    QList<TVarnokConnectedObjectKW*> objects;
    {
        QReadLocker lock(&FObjectListSync);
        objects = FObjectList;
    }
    for (TVarnokConnectedObjectKW* o : objects)
        o->SetPrepared(false);
}

// Takes the last object afresh on each round, because SetConnection(nullptr) removes it from the
// list through UnregisterObject. The loop ends when the list is empty; the objects themselves live
// on without a connection.
void TVarnokCustomConnectionKW::DetachAll()
{
    for (;;) {
        TVarnokConnectedObjectKW* last = nullptr;
        {
            // The read lock must be released before SetConnection is called, since
            // UnregisterObject takes the same lock for writing and would otherwise wait forever.
            QReadLocker lock(&FObjectListSync);
            if (FObjectList.isEmpty())
                return;
            last = FObjectList.last();
        }
        last->SetConnection(nullptr);
    }
}

void TVarnokCustomConnectionKW::SetDetected(TVarnokIntTypeKW AInt, TVarnokFloatTypeKW AFloat, TVarnokBytesPerCharKW AChars)
{
    FDetectedIntType = AInt;
    FDetectedFloatType = AFloat;
    FDetectedBytesPerChar = AChars;
}

// Sets fixed values, without asking the server: little-endian integers, IEEE floats and one byte
// per character.
void TVarnokCustomConnectionKW::DetectDataFormat()
{
    SetDetected(TVarnokIntTypeKW::itLittleEndian, TVarnokFloatTypeKW::ftIEEE, TVarnokBytesPerCharKW::bcOne);
}

// Shared end of Close and DropConnection. Objects are unprepared first, while FActive and the
// handle still stand. With ALost true, DoConnectionLost takes the place of DoBeforeClose and
// RfcClose, so no close call is made on a broken handle.
void TVarnokCustomConnectionKW::CloseSteps(bool ALost)
{
    TBusyGuard busy(*this);
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    UnprepareAll();
    if (ALost) {
        DoConnectionLost();
    } else {
        DoBeforeClose();
        TVarnokEnvironmentKW::Get().RfcClose(FHandle);
    }
    FHandle = 0;
    FActive = false;
    // The detected formats belong to the connection just ended, so they go back to auto-detect and
    // do not carry over to the next one.
    SetDetected(TVarnokIntTypeKW::itAutoDetect, TVarnokFloatTypeKW::ftAutoDetect, TVarnokBytesPerCharKW::bcAutoDetect);
    if (AfterDisconnect)
        AfterDisconnect(this);
}

void TVarnokCustomConnectionKW::Close()
{
    CheckActive();
    CloseSteps(false);
}

// For a connection that has already failed: unlike Close it does not check for the active state
// first, and it never calls RfcClose.
void TVarnokCustomConnectionKW::DropConnection()
{
    CloseSteps(true);
}

// ---------------------------------------------------------------------------------------------------------
// Connected and remote objects

TVarnokConnectedObjectKW::TVarnokConnectedObjectKW()
{
    TVarnokEnvironmentKW::IncObjects();
    FDataFormat = std::make_unique<TVarnokDataFormatKW>(this);
}

TVarnokConnectedObjectKW::~TVarnokConnectedObjectKW()
{
    FDataFormat.reset();
    TVarnokEnvironmentKW::DecObjects();
}

TVarnokDataFormatKW* TVarnokConnectedObjectKW::ParentDataFormat() const
{
    return FConnection ? FConnection->DataFormat() : nullptr;
}

void TVarnokConnectedObjectKW::SetName(const QString& AName)
{
    if (AName == FName)
        return;
    // Unprepares under the old name, since a definition read from the server belongs to that name.
    // The next Prepare then works with the new one.
    SetPrepared(false);
    FName = AName;
}

void TVarnokConnectedObjectKW::SetConnection(TVarnokCustomConnectionKW* AConnection)
{
    if (AConnection == FConnection)
        return;
    if (FConnection)
        FConnection->UnregisterObject(this);
    // The object is unprepared while FConnection still points to the old connection, so unprepare
    // handlers can still reach it. Only then does the pointer change and the object join the new
    // connection's list.
    SetPrepared(false);
    FConnection = AConnection;
    if (FConnection)
        FConnection->RegisterObject(this);
}

void TVarnokConnectedObjectKW::SetPrepared(bool AValue)
{
    if (AValue == FPrepared)
        return;
    if (AValue)
        Prepare();
    else
        Unprepare();
}

// Two separate conditions raise here: no connection assigned at all, and a connection that is
// assigned but not active.
void TVarnokConnectedObjectKW::CheckConnected() const
{
    if (!FConnection)
        RaiseVarnokError(QStringLiteral("Connection for RFC object '%1' is undefined.").arg(FName));
    FConnection->CheckActive();
}

void TVarnokConnectedObjectKW::Prepare()
{
    CheckConnected();
    if (FPrepared)
        RaiseVarnokError(QStringLiteral("RFC object '%1' must be unprepared.").arg(FName));
    if (BeforePrepare)
        BeforePrepare(this);
    InternalPrepare();
    if (AfterPrepare)
        AfterPrepare(this);
}

void TVarnokConnectedObjectKW::Unprepare()
{
    if (!FPrepared)
        RaiseVarnokError(QStringLiteral("RFC object '%1' must be prepared.").arg(FName));
    if (BeforeUnPrepare)
        BeforeUnPrepare(this);
    InternalUnprepare();
    if (AfterUnPrepare)
        AfterUnPrepare(this);
}

// The connection's handler decides first. The object's own OnError is asked only if the action is
// still eaDefault afterwards, so a choice made at connection level is final.
void TVarnokConnectedObjectKW::DoError(const std::exception& E, TVarnokErrorActionKW& AAction)
{
    if (FConnection)
        FConnection->DoError(E, AAction);
    if (AAction == TVarnokErrorActionKW::eaDefault && OnError)
        OnError(this, E, AAction);
}

// Needs an assigned connection, which ExecFunction ensures through CheckConnected. BeforeCall runs
// before the busy state is set, so if it raises there is nothing to undo.
void TVarnokRemoteObjectKW::BeginCall()
{
    if (BeforeCall)
        BeforeCall(this);
    FBusy = true;
    Connection()->EnterBusy();
}

void TVarnokRemoteObjectKW::EndCall()
{
    if (Connection())
        Connection()->ExitBusy();
    // The flag is cleared ahead of AfterCall, so that handler sees an object that is no longer
    // busy.
    FBusy = false;
    if (AfterCall)
        AfterCall(this);
}

// ---------------------------------------------------------------------------------------------------------
// Functions

TVarnokFunctionKW::TVarnokFunctionKW() : FInParams(this), FOutParams(this), FTables(this) {}

TVarnokFunctionKW::~TVarnokFunctionKW()
{
    try {
        // Detaching must happen here and not in the base destructor: it takes the object off the
        // connection's list and may run InternalUnprepare, which needs the three parameter lists
        // that no longer exist once the base destructor runs.
        SetConnection(nullptr);
    } catch (const std::exception&) {
    }
    FTables.Clear();
    FOutParams.Clear();
    FInParams.Clear();
}

void TVarnokFunctionKW::CheckAllDefinitions()
{
    FInParams.CheckDefinition();
    FOutParams.CheckDefinition();
    FTables.CheckDefinition();
}

// Turns the current row of the PARAMS table into one parameter of AList. Structures take their
// layout and size from the structure cache; other types take decimals and length from the row. An
// error raised here is cleaned up by the catch block in InternalPrepare.
void TVarnokFunctionKW::DefineParam(TVarnokTableKW& ARow, TVarnokParametersListKW& AList, TVarnokParameterTypeKW AType)
{
    TVarnokParameterKW* p = AList.AddParameter();
    p->SetName(ARow.FieldByName(QStringLiteral("PARAMETER"))->AsString());
    p->SetDescription(ARow.FieldByName(QStringLiteral("PARAMTEXT"))->AsString());
    const D type = ExID2TypeHandle(ARow.FieldByName(QStringLiteral("EXID"))->AsString(), Connection(), true);
    if (type == D::dtStructureKW) {
        TVarnokStructureCacheItemKW* s = TVarnokEnvironmentKW::Get().StructureCache().LookupStructure(
            ARow.FieldByName(QStringLiteral("TABNAME"))->AsString(), Connection());
        p->SetStructName(s->StructName());
        p->SetTypeHandle(s->TypeHandle());
        // Elements with ExID 'L' get no subfield, but the data size set below is still that of the
        // whole structure.
        for (int i = 0; i < s->Elements().Count(); ++i)
            if (s->Elements().Element(i)->ExID() != QLatin1Char('L'))
                s->Elements().Element(i)->CreateField(p->SubFields());
        p->SetDataSize(s->DataSize());
    } else {
        p->SetDataType(type);
        if (type == D::dtNullKW)
            RaiseVarnokError(QStringLiteral("Parameter '%1' is of an unsupported or unknown data type.").arg(p->Name()));
        p->SetDecimals(ARow.FieldByName(QStringLiteral("DECIMALS"))->AsInteger());
        p->SetDataSize(TVarnokDataFormatKW::AdjustIntLength(ARow.FieldByName(QStringLiteral("INTLENGTH"))->AsInteger(), type));
    }
    p->SetParameterType(AType);
}

void TVarnokFunctionKW::DefineTable(TVarnokTableKW& ARow)
{
    TVarnokStructureCacheItemKW* s = TVarnokEnvironmentKW::Get().StructureCache().LookupStructure(
        ARow.FieldByName(QStringLiteral("TABNAME"))->AsString(), Connection());
    TVarnokTableKW* t = FTables.AddTable();
    t->SetName(ARow.FieldByName(QStringLiteral("PARAMETER"))->AsString());
    t->SetDescription(ARow.FieldByName(QStringLiteral("PARAMTEXT"))->AsString());
    t->SetStructName(s->StructName());
    t->SetTypeHandle(s->TypeHandle());
    for (int i = 0; i < s->Elements().Count(); ++i)
        if (s->Elements().Element(i)->ExID() != QLatin1Char('L'))
            s->Elements().Element(i)->CreateField(t->Fields());
    t->SetRecordSize(s->DataSize());
}

void TVarnokFunctionKW::InternalPrepare()
{
    if (DefinitionState() == DS::dsUncheckedKW) {
        // Definitions entered beforehand make the function static: one parameter in FInParams is
        // enough, even with no tables. Only if all three lists are empty is the interface read
        // from the server. The choice outlasts Unprepare and is made again only after a failed
        // prepare.
        const bool any = FInParams.Count() || FOutParams.Count() || FTables.Count();
        SetDefinitionState(any ? DS::dsCheckedStaticKW : DS::dsCheckedDynamicKW);
    }
    // The flag is raised before the work is done so that the catch block can go through Unprepare,
    // which raises on an unprepared object.
    SetPreparedFlag(true);
    try {
        if (DefinitionState() == DS::dsCheckedDynamicKW) {
            TVarnokGetFunctionInterfaceUSKW reader;
            reader.InParameterByName(QStringLiteral("NONE_UNICODE_LENGTH"))->SetAsString(QStringLiteral("Y"));
            reader.SetConnection(Connection());
            reader.InParameterByName(QStringLiteral("FUNCNAME"))->SetAsString(Name());
            reader.ExecFunction();
            TVarnokTableKW* params = reader.TableByName(QStringLiteral("PARAMS"));
            for (params->First(); !params->Eof(); params->Next()) {
                const QString cls = params->FieldByName(QStringLiteral("PARAMCLASS"))->AsString();
                // An empty class is mapped to a blank, which avoids reading past the string and
                // ends in the default branch as an error.
                switch ((cls.isEmpty() ? QLatin1Char(' ') : cls.at(0)).unicode()) {
                case 'I': DefineParam(*params, FInParams, TVarnokParameterTypeKW::ptImportKW); break;
                case 'E': DefineParam(*params, FOutParams, TVarnokParameterTypeKW::ptExportKW); break;
                // A changing parameter is defined in both lists under the same name, and
                // CopyChangingParams later pairs the two by that name.
                case 'C':
                    DefineParam(*params, FInParams, TVarnokParameterTypeKW::ptImportExportKW);
                    DefineParam(*params, FOutParams, TVarnokParameterTypeKW::ptImportExportKW);
                    break;
                case 'T': DefineTable(*params); break;
                case 'X': break;
                default:
                    RaiseVarnokError(QStringLiteral("Parameter class '%1' in parameters description is unsupported.").arg(cls));
                }
            }
        }
        CheckAllDefinitions();
    } catch (...) {
        if (Prepared()) {
            try {
                Unprepare();
            } catch (const std::exception&) {
            }
        }
        // The state is reset only after Unprepare, because InternalUnprepare uses it to choose
        // between clearing the lists and erasing values.
        SetDefinitionState(DS::dsUncheckedKW);
        throw;
    }
}

void TVarnokFunctionKW::InternalUnprepare()
{
    // Definitions read from the server are dropped and read again at the next Prepare. Static ones
    // cannot be recovered that way, so only their contents are erased.
    if (DefinitionState() == DS::dsCheckedDynamicKW) {
        FTables.Clear();
        FOutParams.Clear();
        FInParams.Clear();
    } else {
        FInParams.Erase();
        FOutParams.Erase();
        FTables.Erase();
    }
    SetPreparedFlag(false);
}

// Copies import-export parameters one way, matched by name; other kinds, and names not found in
// ATo, are skipped.
void TVarnokFunctionKW::CopyChangingParams(TVarnokParametersListKW& AFrom, TVarnokParametersListKW& ATo)
{
    for (int i = 0; i < AFrom.Count(); ++i) {
        TVarnokParameterKW* src = AFrom.Parameter(i);
        if (src->ParameterType() != TVarnokParameterTypeKW::ptImportExportKW)
            continue;
        TVarnokParameterKW* dst = ATo.FindParameter(src->Name());
        if (!dst)
            continue;
        unsigned type = 0, len = 0;
        void* data = nullptr;
        src->ValueAdapter().OnGetData(type, data, len);
        // The bytes are copied into a buffer of their own, so the source's storage is not relied
        // on while the target stores them. A null pointer is passed on as null, not as an empty
        // value.
        const QByteArray copy(static_cast<const char*>(data), data ? int(len) : 0);
        dst->StoreValue(type, data ? copy.constData() : nullptr, len);
    }
}

void TVarnokFunctionKW::ExecFunction()
{
    // Checked on every call, because SetPrepared returns at once for a prepared object and would
    // not test the connection.
    CheckConnected();
    SetPrepared(true);
    // The call's end runs also when the call raises.
    struct TCallGuard
    {
        TVarnokRemoteObjectKW& F;
        ~TCallGuard() { F.EndCall(); }
    };
    BeginCall();
    TCallGuard call{*this};
    for (int i = 0; i < FTables.Count(); ++i) {
        TVarnokTableKW* t = FTables.Table(i);
        if (!t->Active())
            t->Open();
    }
    // Gives the output side of each changing parameter the caller's input value before both lists
    // go into the call. The copy after the call runs the other way, so the input side then holds
    // the returned value.
    CopyChangingParams(FInParams, FOutParams);
    try {
        TVarnokEnvironmentKW::Get().RfcCallReceive(Connection()->Handle(), Name(),
                                                   static_cast<RFC_PARAMETER*>(FInParams.RfcData()),
                                                   static_cast<RFC_PARAMETER*>(FOutParams.RfcData()),
                                                   static_cast<RFC_TABLE*>(FTables.RfcData()));
        FOutParams.Refresh();
        CopyChangingParams(FOutParams, FInParams);
    } catch (const std::exception& e) {
        TVarnokErrorActionKW action = TVarnokErrorActionKW::eaDefault;
        DoError(e, action);
        // The cast gives null for exceptions of other kinds, so only a native system exception
        // drops the connection. The error handlers have already run by then and saw it still open.
        const auto* native = dynamic_cast<const EVarnokNativeExceptionKW*>(&e);
        if (native && native->RFCCode() == RFC_RC_SYS_EXCEPTION)
            Connection()->DropConnection();
        // Only eaSilence swallows the error; with any other action, eaDefault included, the same
        // exception goes on to the caller.
        if (action != TVarnokErrorActionKW::eaSilence)
            throw;
    }
    // Reached after success and after a silenced error. If the connection was dropped, a dynamic
    // function has been unprepared and its table list is empty, so nothing is refreshed.
    for (int i = 0; i < FTables.Count(); ++i)
        if (FTables.Table(i)->Active())
            FTables.Table(i)->Refresh();
}

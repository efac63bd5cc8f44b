#pragma once
// The connection and function components: the RFC connection and a remote function as the rest of the
// system uses them, with a busy cursor while the connection works and the function unprepared whenever
// its connection goes away. Both forward the events of their inner objects as their own.
#include "kwVarnokClient.h"

#include <Qt>

class TVarnokvFunctionKW;
class TVarnokvClientConnectionKW;

// An error of the connection component's inner connection, reported with the component as sender; the
// handler may change the error's action.
using TVarnokvConnectionErrorEventKW =
    std::function<void(TVarnokvClientConnectionKW* ASender, const std::exception& E, TVarnokErrorActionKW& AAction)>;

class TVarnokvClientConnectionKW
{
public:
    TVarnokvClientConnectionKW();
    ~TVarnokvClientConnectionKW();
    TVarnokvClientConnectionKW(const TVarnokvClientConnectionKW&) = delete;
    TVarnokvClientConnectionKW& operator=(const TVarnokvClientConnectionKW&) = delete;

    TVarnokAliasKW& Params() { return FConnection->Params(); }
    TVarnokClientConnectionKW& Connection() { return *FConnection; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool AValue) { FLoginPrompt = AValue; }
    // The cursor shown while busy; Qt::BlankCursor stands for "none".
    Qt::CursorShape WaitCursor() const { return FWaitCursor; }
    void SetWaitCursor(Qt::CursorShape AShape) { FWaitCursor = AShape; }

    bool Connected() const { return FConnection && FConnection->Active(); }
    void SetConnected(bool AValue);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    std::function<void()> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect, OnEnterBusy, OnExitBusy;
    TVarnokvConnectionErrorEventKW OnError;

private:
    friend class TVarnokvFunctionKW;
    void RegisterClient(TVarnokvFunctionKW* AClient);
    void UnregisterClient(TVarnokvFunctionKW* AClient);
    void DoEnterBusy();
    void DoExitBusy();
    void DoAfterConnect();
    void DoAfterDisconnect();
    void DoError(const std::exception& E, TVarnokErrorActionKW& AAction);

    std::unique_ptr<TVarnokClientConnectionKW> FConnection;
    bool FLoginPrompt = true;
    Qt::CursorShape FWaitCursor = Qt::WaitCursor;
    bool FDestroying = false;
    QList<TVarnokvFunctionKW*> FClients;
};

class TVarnokvFunctionKW
{
public:
    TVarnokvFunctionKW();
    ~TVarnokvFunctionKW();
    TVarnokvFunctionKW(const TVarnokvFunctionKW&) = delete;
    TVarnokvFunctionKW& operator=(const TVarnokvFunctionKW&) = delete;

    TVarnokFunctionKW& RFCFunction() { return *FRemoteObject; }
    TVarnokvClientConnectionKW* Connection() const { return FConnection; }
    void SetConnection(TVarnokvClientConnectionKW* AConnection);
    QString ObjName() const { return FRemoteObject->Name(); }
    void SetObjName(const QString& AName) { FRemoteObject->SetName(AName); }
    bool Prepared() const { return FRemoteObject->Prepared(); }
    void SetPrepared(bool AValue) { FRemoteObject->SetPrepared(AValue); }
    // Connects the connection first when one is set.
    void Prepare();
    TVarnokParametersListKW& InParams() { return FRemoteObject->InParams(); }
    // Runs the function; a system failure (the library closed the connection) leaves the connection
    // component disconnected. Every error reaches the caller unchanged, unless an OnError handler silences it.
    void ExecFunction();

    // The inner function's events; the sender is the inner function (RFCFunction()). OnError runs after
    // the connection component's OnError, and only while that left the action at eaDefault.
    TVarnokNotifyEventKW AfterPrepare, AfterUnPrepare, BeforePrepare, BeforeUnPrepare, AfterCall, BeforeCall;
    TVarnokErrorEventKW OnError;

private:
    friend class TVarnokvClientConnectionKW;
    void ConnectChange(bool AConnecting);
    void DoError(TVarnokObjectKW* ASender, const std::exception& E, TVarnokErrorActionKW& AAction);

    std::unique_ptr<TVarnokFunctionKW> FRemoteObject;
    TVarnokvClientConnectionKW* FConnection = nullptr;
};

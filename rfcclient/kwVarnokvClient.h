#pragma once
// The connection and function components: the RFC connection and a remote function as the rest of the
// system uses them, with a busy cursor while the connection works and the function unprepared whenever
// its connection goes away.
#include "kwVarnokClient.h"

#include <Qt>

class TVarnokvFunctionKW;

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
    TVarnokErrorEventKW OnError;

private:
    friend class TVarnokvFunctionKW;
    void RegisterClient(TVarnokvFunctionKW* AClient);
    void UnregisterClient(TVarnokvFunctionKW* AClient);
    void DoEnterBusy();
    void DoExitBusy();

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
    // component disconnected. Every error reaches the caller unchanged.
    void ExecFunction();

private:
    friend class TVarnokvClientConnectionKW;
    void ConnectChange(bool AConnecting);

    std::unique_ptr<TVarnokFunctionKW> FRemoteObject;
    TVarnokvClientConnectionKW* FConnection = nullptr;
};

#include "kwVarnokvClient.h"

#include <QCursor>
#include <QGuiApplication>

TVarnokvClientConnectionKW::TVarnokvClientConnectionKW() : FConnection(std::make_unique<TVarnokClientConnectionKW>())
{
    FConnection->OnEnterBusy = [this](TVarnokObjectKW*) { DoEnterBusy(); };
    FConnection->OnExitBusy = [this](TVarnokObjectKW*) { DoExitBusy(); };
    FConnection->OnError = [this](TVarnokObjectKW*, const std::exception& E, TVarnokErrorActionKW& AAction) {
        if (OnError)
            OnError(nullptr, E, AAction);
    };
}

TVarnokvClientConnectionKW::~TVarnokvClientConnectionKW()
{
    FDestroying = true;
    try {
        SetConnected(false);
    } catch (const std::exception&) {
    }
    // Function components forget this connection before it goes.
    while (!FClients.isEmpty())
        FClients.last()->SetConnection(nullptr);
    FConnection.reset();
}

void TVarnokvClientConnectionKW::SetConnected(bool AValue)
{
    if (AValue == Connected())
        return;
    if (AValue) {
        if (BeforeConnect)
            BeforeConnect();
        FConnection->SetLoginPrompt(FLoginPrompt);
        FConnection->SetActive(true);
        for (TVarnokvFunctionKW* c : QList<TVarnokvFunctionKW*>(FClients))
            c->ConnectChange(true);
        if (AfterConnect)
            AfterConnect();
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect();
        for (TVarnokvFunctionKW* c : QList<TVarnokvFunctionKW*>(FClients))
            c->ConnectChange(false);
        if (FConnection->Active())
            FConnection->SetActive(false);
        if (AfterDisconnect)
            AfterDisconnect();
    }
}

void TVarnokvClientConnectionKW::RegisterClient(TVarnokvFunctionKW* AClient)
{
    if (!FClients.contains(AClient))
        FClients.append(AClient);
}

void TVarnokvClientConnectionKW::UnregisterClient(TVarnokvFunctionKW* AClient)
{
    FClients.removeAll(AClient);
}

void TVarnokvClientConnectionKW::DoEnterBusy()
{
    if (FDestroying)
        return;
    if (FWaitCursor != Qt::BlankCursor && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(FWaitCursor));
    if (OnEnterBusy)
        OnEnterBusy();
}

void TVarnokvClientConnectionKW::DoExitBusy()
{
    if (FDestroying)
        return;
    if (FWaitCursor != Qt::BlankCursor && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    if (OnExitBusy)
        OnExitBusy();
}

TVarnokvFunctionKW::TVarnokvFunctionKW() : FRemoteObject(std::make_unique<TVarnokFunctionKW>()) {}

TVarnokvFunctionKW::~TVarnokvFunctionKW()
{
    try {
        SetPrepared(false);
    } catch (const std::exception&) {
    }
    SetConnection(nullptr);
    FRemoteObject.reset();
}

void TVarnokvFunctionKW::SetConnection(TVarnokvClientConnectionKW* AConnection)
{
    if (AConnection == FConnection)
        return;
    if (FConnection)
        FConnection->UnregisterClient(this);
    if (FRemoteObject->Prepared())
        FRemoteObject->SetPrepared(false);
    FConnection = AConnection;
    FRemoteObject->SetConnection(AConnection ? AConnection->FConnection.get() : nullptr);
    if (FConnection)
        FConnection->RegisterClient(this);
}

void TVarnokvFunctionKW::ConnectChange(bool AConnecting)
{
    if (!AConnecting && FRemoteObject->Prepared())
        FRemoteObject->SetPrepared(false);
}

void TVarnokvFunctionKW::Prepare()
{
    if (FConnection)
        FConnection->SetConnected(true);
    FRemoteObject->SetPrepared(true);
}

void TVarnokvFunctionKW::ExecFunction()
{
    try {
        FRemoteObject->ExecFunction();
    } catch (const EVarnokNativeExceptionKW& e) {
        if (e.RFCCode() == RFC_RC_SYS_EXCEPTION && FConnection)
            FConnection->SetConnected(false);
        throw;
    }
}

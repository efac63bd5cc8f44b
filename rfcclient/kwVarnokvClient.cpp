/*
 * Wraps the RFC connection and the remote function in components that keep each other informed.
 * Functions register with their connection, which has them unprepared before it closes and
 * detaches them when it is destroyed. The connected state is not stored here but read from the
 * inner connection, so SetConnected can be called from the component and from the inner
 * connection's events alike. Events of the inner objects are passed on to handlers set on the
 * components.
 */
#include "kwVarnokvClient.h"

#include <QCursor>
#include <QGuiApplication>

TVarnokvClientConnectionKW::TVarnokvClientConnectionKW() : FConnection(std::make_unique<TVarnokClientConnectionKW>())
{
    // The handlers capture this, so they hold only while the component stays at its address;
    // copying is deleted in the class.
    FConnection->AfterConnect = [this](TVarnokObjectKW*) { DoAfterConnect(); };
    FConnection->AfterDisconnect = [this](TVarnokObjectKW*) { DoAfterDisconnect(); };
    FConnection->OnEnterBusy = [this](TVarnokObjectKW*) { DoEnterBusy(); };
    FConnection->OnExitBusy = [this](TVarnokObjectKW*) { DoExitBusy(); };
    FConnection->OnError = [this](TVarnokObjectKW*, const std::exception& E, TVarnokErrorActionKW& AAction) { DoError(E, AAction); };
}

TVarnokvClientConnectionKW::~TVarnokvClientConnectionKW()
{
    // Silences the busy handlers during teardown. The disconnect events still run if the
    // connection is open.
    FDestroying = true;
    try {
        SetConnected(false);
    } catch (const std::exception&) {
    }
    // Function components forget this connection before it goes.
    while (!FClients.isEmpty())
        FClients.last()->SetConnection(nullptr);
    // By now each registered function has dropped its pointer to the inner connection, so it can
    // be released.
    FConnection.reset();
}

void TVarnokvClientConnectionKW::SetConnected(bool AValue)
{
    if (AValue == Connected())
        return;
    if (AValue) {
        if (BeforeConnect)
            BeforeConnect();
        // The prompt setting is handed over here, so a change made while connected counts from the
        // next connect.
        FConnection->SetLoginPrompt(FLoginPrompt);
        FConnection->SetActive(true);
        // The loop runs over a copy, since a handler may attach or detach functions and so change
        // FClients. If activation throws, neither this loop nor AfterConnect is reached.
        for (TVarnokvFunctionKW* c : QList<TVarnokvFunctionKW*>(FClients))
            c->ConnectChange(true);
        if (AfterConnect)
            AfterConnect();
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect();
        // Functions are unprepared while the inner connection has not yet been told to close.
        for (TVarnokvFunctionKW* c : QList<TVarnokvFunctionKW*>(FClients))
            c->ConnectChange(false);
        // The connection may already have dropped during the steps above.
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
    // Override cursors need a GUI application, so a console program skips this. Qt stacks them,
    // and DoExitBusy repeats the same test to take this one off again; FWaitCursor must therefore
    // not switch to or from BlankCursor while busy.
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

// The inner connection reports its own state changes, also a connection dropped after a system failure.
// The component's state is the inner connection's, so these find it in step already and run no events.
void TVarnokvClientConnectionKW::DoAfterConnect()
{
    SetConnected(true);
}

void TVarnokvClientConnectionKW::DoAfterDisconnect()
{
    SetConnected(false);
}

void TVarnokvClientConnectionKW::DoError(const std::exception& E, TVarnokErrorActionKW& AAction)
{
    if (OnError)
        OnError(this, E, AAction);
}

TVarnokvFunctionKW::TVarnokvFunctionKW() : FRemoteObject(std::make_unique<TVarnokFunctionKW>())
{
    // Builds a handler that looks the event up at the moment it fires, so handlers assigned after
    // construction are called and an unset one is skipped.
    const auto forward = [this](TVarnokNotifyEventKW TVarnokvFunctionKW::*AEvent) {
        return [this, AEvent](TVarnokObjectKW* ASender) {
            if (this->*AEvent)
                (this->*AEvent)(ASender);
        };
    };
    FRemoteObject->AfterPrepare = forward(&TVarnokvFunctionKW::AfterPrepare);
    FRemoteObject->AfterUnPrepare = forward(&TVarnokvFunctionKW::AfterUnPrepare);
    FRemoteObject->BeforePrepare = forward(&TVarnokvFunctionKW::BeforePrepare);
    FRemoteObject->BeforeUnPrepare = forward(&TVarnokvFunctionKW::BeforeUnPrepare);
    FRemoteObject->AfterCall = forward(&TVarnokvFunctionKW::AfterCall);
    FRemoteObject->BeforeCall = forward(&TVarnokvFunctionKW::BeforeCall);
    FRemoteObject->OnError = [this](TVarnokObjectKW* ASender, const std::exception& E, TVarnokErrorActionKW& AAction) {
        DoError(ASender, E, AAction);
    };
}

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
    // The function is unprepared while its inner object still has the old connection, since
    // preparation belongs to that connection.
    if (FRemoteObject->Prepared())
        FRemoteObject->SetPrepared(false);
    FConnection = AConnection;
    // The inner function gets the inner connection, not the component, and null when it is
    // detached.
    FRemoteObject->SetConnection(AConnection ? AConnection->FConnection.get() : nullptr);
    if (FConnection)
        FConnection->RegisterClient(this);
}

void TVarnokvFunctionKW::ConnectChange(bool AConnecting)
{
    // Connecting needs no action: a function is prepared on request, not when the connection
    // opens.
    if (!AConnecting && FRemoteObject->Prepared())
        FRemoteObject->SetPrepared(false);
}

void TVarnokvFunctionKW::Prepare()
{
    // Without a connection component this step is skipped and the inner function is prepared as it
    // stands.
    if (FConnection)
        FConnection->SetConnected(true);
    FRemoteObject->SetPrepared(true);
}

void TVarnokvFunctionKW::ExecFunction()
{
    try {
        FRemoteObject->ExecFunction();
    } catch (const EVarnokNativeExceptionKW& e) {
        // Other return codes leave the connection open. The bare throw passes on the same
        // exception object, with its full type.
        if (e.RFCCode() == RFC_RC_SYS_EXCEPTION && FConnection)
            FConnection->SetConnected(false);
        throw;
    }
}

void TVarnokvFunctionKW::DoError(TVarnokObjectKW* ASender, const std::exception& E, TVarnokErrorActionKW& AAction)
{
    if (OnError)
        OnError(ASender, E, AAction);
}

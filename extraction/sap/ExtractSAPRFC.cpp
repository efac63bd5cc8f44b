/*
 * Connects the repository settings and the extraction's hooks to the RFC client's components. Two
 * paths lead to a function call: a connection object can prepare a function for a single call,
 * while an extraction run keeps one connection and one prepared function in shared state and
 * reuses them. The connect hook fills or empties that state, and the call hook works only after a
 * successful connect. Both paths end in the same routine, which fills the parameters and executes.
 */
#include "ExtractSAPRFC.h"

#include "ExtractSAPBase.h"
#include "settings/TalvexRepoSettings.h"
#include "utils/kwError.h"
#include "kwVarnokvClient.h"

namespace {

// An open RFC connection of a definition; calls run through a function component on it.
class TTalvexVarnokSAPConnection : public TTalvexSAPConnectionKW
{
public:
    // Opens the connection during construction, so the parameters have to be set before Open, and
    // an exception from Open leaves no object behind.
    explicit TTalvexVarnokSAPConnection(const TTalvexSAPLogonParamsKW& AParams)
        : FConnection(std::make_unique<TVarnokvClientConnectionKW>())
    {
        TVarnokAliasKW& p = FConnection->Params();
        p.SetSAPTYPE(TVarnokSapTypeKW::stR3_3KW);
        p.SetASHOST(AParams.ApplServer);
        p.SetSYSNR(AParams.SystemNo);
        p.SetCLIENT(AParams.Client);
        p.SetUSER(AParams.User);
        p.SetPASSWD(AParams.Password);
        p.SetLANG(AParams.Language);
        p.SetDEST(AParams.DestName);
        if (AParams.SAPGUIInvisible)
            p.SetUSE_SAPGUI(TVarnokUseSapGUIKW::usgInvisibleKW);
        FConnection->SetLoginPrompt(false);
        FConnection->Open();
    }

    void CallFunction(const QString& AName, const QList<QPair<QString, QString>>& AParams) override
    {
        // The function component lives for this call only and leaves the run's prepared function
        // untouched.
        TVarnokvFunctionKW f;
        f.SetConnection(FConnection.get());
        f.SetObjName(AName);
        f.Prepare();
        Run(f, AParams);
    }

    // Expects a prepared function. Each value is handed over as text under its parameter name.
    static void Run(TVarnokvFunctionKW& AFunction, const QList<QPair<QString, QString>>& AParams)
    {
        for (const auto& [name, value] : AParams)
            AFunction.InParams().ParameterByName(name)->SetAsString(value);
        AFunction.ExecFunction();
    }

    TVarnokvClientConnectionKW& Component() { return *FConnection; }

private:
    std::unique_ptr<TVarnokvClientConnectionKW> FConnection;
};

// The connection and the prepared export function of the running extraction.
struct TRunConnection
{
    std::unique_ptr<TTalvexSAPConnectionKW> Connection;
    // Holds a raw pointer to the component inside Connection. Declared after it, so it is
    // destroyed first.
    std::unique_ptr<TVarnokvFunctionKW> Function;
};

TRunConnection& RunConnection()
{
    static TRunConnection run;
    return run;
}

void Disconnect()
{
    TRunConnection& run = RunConnection();
    // The function goes before the connection it points to.
    run.Function.reset();
    run.Connection.reset();
}

void Connect()
{
    // Drops what an earlier run left, so connecting twice starts afresh.
    Disconnect();
    if (!TalvexRepoSetting)
        SchemabankError(QStringLiteral("no repository setting"));
    TRunConnection& run = RunConnection();
    run.Connection = TalvexRepoSetting->SAPSourceSAPConnectCreateAndOpen();
    // The function needs the client component, which only this class exposes; a null or other
    // connection ends in the error below.
    auto* con = dynamic_cast<TTalvexVarnokSAPConnection*>(run.Connection.get());
    if (!con)
        SchemabankError(QStringLiteral("no SAP RFC connection"));
    try {
        run.Function = std::make_unique<TVarnokvFunctionKW>();
        run.Function->SetConnection(&con->Component());
        run.Function->SetObjName(TalvexRepoSetting->SourceSAPRFCFuncName);
        run.Function->Prepare();
    } catch (const std::exception& e) {
        // Clears both parts, so a failed preparation leaves no half-set state for Call to find.
        Disconnect();
        SchemabankError(QStringLiteral("RFC-Connect failed: Cannot access the RFC-Function\r\nFunction Name: ") +
                        TalvexRepoSetting->SourceSAPRFCFuncName + QStringLiteral("\r\nError: ") +
                        QString::fromUtf8(e.what()));
    }
}

void Call(const QString& AName, const QList<QPair<QString, QString>>& AParams)
{
    TRunConnection& run = RunConnection();
    // Only the function named at connect time can be called, in any letter case; another name is
    // reported as a connection that is not open.
    if (!run.Function || run.Function->ObjName().compare(AName, Qt::CaseInsensitive) != 0)
        SchemabankError(QStringLiteral("The RFC connection is not open."));
    // A connection dropped by a system failure unprepared the function: the next call prepares it anew.
    if (!run.Function->Connection() || !run.Function->Connection()->Connected())
        SchemabankError(QStringLiteral("The RFC connection was closed by the SAP system."));
    if (!run.Function->Prepared())
        run.Function->Prepare();
    TTalvexVarnokSAPConnection::Run(*run.Function, AParams);
}

} // namespace

void InstallSAPRFCConnectivity()
{
    SetTalvexSAPConnectFactory([](const TTalvexSAPLogonParamsKW& AParams) -> std::unique_ptr<TTalvexSAPConnectionKW> {
        return std::make_unique<TTalvexVarnokSAPConnection>(AParams);
    });
    SetSAPRFCConnectFunc([](bool AConnect) {
        if (AConnect)
            Connect();
        else
            Disconnect();
    });
    SetSAPRFCCallFunc(Call);
}

// The default automation factory: this platform has no automation servers, so every creation fails with
// the system's message and every tool names the reason it cannot run.
#include "Automation.h"

#include "Exception.h"

#include <QThread>

namespace {

QString ToolName(TAutomationTool ATool)
{
    switch (ATool) {
    case TAutomationTool::atErwin: return QStringLiteral("erwin");
    case TAutomationTool::atPowerDesigner: return QStringLiteral("PowerDesigner");
    case TAutomationTool::atSystemArchitecture: return QStringLiteral("Zerix Corund PF");
    }
    return {};
}

// Every creation throws before it returns, so a caller gets an exception with the id it asked for
// and never a null application.
class TNoAutomationFactory : public TAutomationFactory
{
public:
    std::unique_ptr<IErwinApplication> CreateErwinApplication(const QString& AProgOrClassID) override
    {
        throw Exception(NotRegistered(AProgOrClassID));
    }
    std::unique_ptr<IPdApplication> CreatePdApplication(const QString& AProgOrClassID) override
    {
        throw Exception(NotRegistered(AProgOrClassID));
    }
    std::unique_ptr<IPFApplication> CreatePFApplication(const QString& AProgID) override
    {
        throw Exception(NotRegistered(AProgID));
    }
    QString UnavailableReason(TAutomationTool ATool) const override
    {
        return ToolName(ATool) + QStringLiteral(" is a Windows program that is driven through its automation server. This "
                                                "system has no automation servers, so the export cannot run here; choose a "
                                                "file target instead.");
    }

private:
    static QString NotRegistered(const QString& AID)
    {
        return QStringLiteral("Class not registered: ") + AID + QStringLiteral(" (this system has no automation servers)");
    }
};

// Handing out the owning pointer by reference lets InstallAutomationFactory swap the factory in
// place. The static is built on first use, so a call during start-up already finds the default.
std::unique_ptr<TAutomationFactory>& Installed()
{
    static std::unique_ptr<TAutomationFactory> factory = std::make_unique<TNoAutomationFactory>();
    return factory;
}

} // namespace

void TAutomationFactory::Wait(int AMilliseconds) { QThread::msleep(static_cast<unsigned long>(AMilliseconds)); }

// The reference lasts only as long as the factory stays owned: after another install it dies with
// the pointer that InstallAutomationFactory returned, so fetch it anew rather than keep it.
TAutomationFactory& AutomationFactory() { return *Installed(); }

std::unique_ptr<TAutomationFactory> InstallAutomationFactory(std::unique_ptr<TAutomationFactory> AFactory)
{
    std::unique_ptr<TAutomationFactory> before = std::move(Installed());
    // The move above leaves the slot empty, and AutomationFactory dereferences it unchecked, so a
    // null AFactory must be replaced by a new default here.
    Installed() = AFactory ? std::move(AFactory) : std::make_unique<TNoAutomationFactory>();
    return before;
}

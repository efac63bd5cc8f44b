// What the automation bridges share.
#include "skema2AutomationSupport.h"

// Picks the source server type for the automation bridges, reading the export environment afresh
// on each call.
TSQLServerTypeKW skema2auto::SourceServerType(const TModelsmithERP& AMeta)
{
    const TERPModelExportEnvironment& env = ERPModelExportEnvironment();
    return env.RepoSetting ? env.RepoSetting->SourceServerType : AMeta.SQLServerDefForDesign().SQLServerType();
}

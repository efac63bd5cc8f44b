/*
 * Holds the one hook set, built on first call, and forwards the product name.
 */
#include "BrowseHooks.h"

#include "settings/TalvexProgSettings.h"

TBrowseHooksKW& BrowseHooks()
{
    static TBrowseHooksKW hooks;
    return hooks;
}

QString BrowseShortProductName()
{
    return TTalvexProgSetting::OemVersionExecuteName();
}

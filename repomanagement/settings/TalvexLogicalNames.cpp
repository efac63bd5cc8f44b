/*
 * Copies the open repository's three rule texts into the maker, so that it can tell later whether
 * they have changed, and names through the repository setting what the ASCII path does not take.
 */
#include "settings/TalvexLogicalNames.h"

#include "settings/TalvexRepoSettings.h"

TLogicalNameMaker::TLogicalNameMaker()
    : FExclude(TalvexRepoSetting->RepoLogicalNameExcludeRules)
    , FPairs(TalvexRepoSetting->RepoLogicalNameReplaceRules)
    , FNotEndWith(TalvexRepoSetting->RepoLogicalNameNotEndWithRules)
    , FAscii(FExclude, FPairs, FNotEndWith)
{
}

bool TLogicalNameMaker::HasCurrentRules() const
{
    return FExclude == TalvexRepoSetting->RepoLogicalNameExcludeRules &&
           FPairs == TalvexRepoSetting->RepoLogicalNameReplaceRules &&
           FNotEndWith == TalvexRepoSetting->RepoLogicalNameNotEndWithRules;
}

void TLogicalNameMaker::ThroughSetting(std::string_view ADescription, QString& AName, QByteArray& AUtf8)
{
    AName = TalvexRepoSetting->GetValidLogicalName(
        ADescription.empty() ? QStringLiteral("")
                             : QString::fromUtf8(ADescription.data(), static_cast<qsizetype>(ADescription.size())));
    // An empty name gives null bytes, just as MakeBytes does on the ASCII path.
    AUtf8 = AName.isEmpty() ? QByteArray() : AName.toUtf8();
}

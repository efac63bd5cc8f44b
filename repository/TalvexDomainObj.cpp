/*
 * Answers two questions about a table type through a list of exceptions, so a type not named in
 * the switch counts as physical; the second test calls the first and lets pool tables back in.
 */
#include "TalvexDomainObj.h"

bool IsPhysicalDBTableType(TDD_TableType ATableType)
{
    switch (ATableType) {
    case TDD_TableType::dd_tabletype_SAPPool:
    case TDD_TableType::dd_tabletype_SAPCluster:
    case TDD_TableType::dd_tabletype_SAPBW_LogicalFact:
    case TDD_TableType::dd_tabletype_SAPBW_LogicalFactMP:
    case TDD_TableType::dd_tabletype_SAPBW_LogicalDim:
    case TDD_TableType::dd_tabletype_SAPBW_LogicalDimMP:
    case TDD_TableType::dd_tabletype_SAPBW_LogicalChar:
        return false;
    default:
        return true;
    }
}

bool IsPhysicalOrPoolTableType(TDD_TableType ATableType)
{
    return IsPhysicalDBTableType(ATableType) || ATableType == TDD_TableType::dd_tabletype_SAPPool;
}

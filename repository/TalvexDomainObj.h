#pragma once
// The repository's coded values: the enumerations of the repository schema with their stored codes, the
// conversion classes that bind each to the meta-model domain of its name, and one typed value class per
// repository domain ("TAttributeLinkObjKW_" + domain name) through which the row classes read and write
// their columns. All of it is generated from data/schema; this unit adds the sets and tests on the types.
//
// Stored codes compare case-sensitively after cutting trailing blanks; an unknown code (an empty or null
// column too) reads as the enumeration's default value, so TDD_Yes_No reads as Yes unless the flag is "N".
#include "TALVEX_domobj_intf.h"

#include "utils/kwEnumSet.h"

using TDD_TableTypeSet = TEnumSetKW<TDD_TableType>;
using TDD_ViewTypeSet = TEnumSetKW<TDD_ViewType>;

// A table with a database table of its own: transparent tables and the physical SAP BW tables; pool,
// cluster and logical SAP BW tables have none.
bool IsPhysicalDBTableType(TDD_TableType ATableType);
// IsPhysicalDBTableType or a pool table (whose rows can be read through its pool).
bool IsPhysicalOrPoolTableType(TDD_TableType ATableType);

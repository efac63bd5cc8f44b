#pragma once
// The repository's object pool: attached to the meta base that opened the repository's meta file, it
// answers every repository class's Schemabank, registers the row and list class of each entity that has
// one (checking that the entity at each class's index carries the name the class was built for) and
// binds the enumerations to their domains. Generated from data/schema under the project's name.
#include "TALVEX_objpool_intf.h"

using TObjectPool_Talvex = TObjectPool_TALVEX;

// The process-wide pool: made on the first call, owned by its meta base once attached, none after it
// was destroyed.
inline TObjectPool_Talvex* ObjectPool_Talvex()
{
    return ObjectPool_TALVEX();
}

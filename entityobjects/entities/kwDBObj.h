#pragma once
// The entity-object layer: entity objects, their attribute values and blobs, their lists, the object
// pools, prepared bindings and the base of the domain enumerations.
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjList.h"
#include "entities/kwDBObjPool.h"
#include "entities/kwDBObjPrepare.h"
#include "entities/kwDBObjTypes.h"

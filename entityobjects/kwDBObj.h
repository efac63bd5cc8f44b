#pragma once
// The entity-object layer: entity objects, their attribute values and blobs, their lists, the object
// pools, prepared bindings and the base of the domain enumerations.
#include "kwDBObjAttr.h"
#include "kwDBObjEntity.h"
#include "kwDBObjList.h"
#include "kwDBObjPool.h"
#include "kwDBObjPrepare.h"
#include "kwDBObjTypes.h"

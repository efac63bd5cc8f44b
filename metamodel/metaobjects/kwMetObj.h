#pragma once
// The meta-model framework's meta objects, the meta model and its meta file.
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjRelat.h"
#include "metaobjects/kwMetObjStream.h"
#include "metaobjects/kwMetObjTypes.h"

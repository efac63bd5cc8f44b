#pragma once
// The meta-model framework's meta objects, the meta model and its meta file.
#include "kwMetObjAttribute.h"
#include "kwMetObjDomain.h"
#include "kwMetObjEntity.h"
#include "kwMetObjMeta.h"
#include "kwMetObjRelat.h"
#include "kwMetObjStream.h"
#include "kwMetObjTypes.h"

#pragma once
// The entity classes of the ten security tables: one value class per security domain, an entity class and
// a list class per table, and the pool link through which the rest of the security code creates them.
//
// The build generates them from the security tables' meta model (SecAddSecurityModel, kwSecModel.h) into
// SEC_domobj_intf.h and SEC_objpoollink_intf.h. They are bound to the entities of the application's meta
// model through the security pool link TObjectPoolLink_kwSec_SEC, which borrows the records of the
// application's object pool under the ten entity names, in the order of SecPoolLinkEntityNames: an
// entity class finds its entity and its meta base through the link. Each entity's attribute links must
// stand in the declaration order of its class (SecAddSecurityModel builds them so; the link checks it).
// Users are bound through their base class (their behaviour lives in TProdUsersKW, kwSecUsers.h); the
// stored settings of users through TProdUserSettingsKW (kwSecUsers.h).
#include "kwSecModel.h"
#include "kwSecTypes.h"

#include "SEC_domobj_intf.h"
#include "SEC_objpoollink_intf.h"

// Registers the security classes with an application's object pool for the entities of its meta model
// (from the pool's DoAfterRegisterOwner).
void SecAddClassInfos(TObjectPoolKW& APool);

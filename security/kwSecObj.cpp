/*
 * Passes the object pool on to the generated security pool link.
 */
#include "kwSecObj.h"

void SecAddClassInfos(TObjectPoolKW& APool)
{
    TObjectPoolLink_kwSec_SEC::AddClassInfos(APool);
}

/*
 * Both answers follow from Activate alone: mrfBoth makes both groups stored, mrfNone neither, the
 * other styles one each.
 */
#include "application/kwApplMarkFields.h"

bool TMarkRequiredFieldsKW::IsMarkFieldStored() const
{
    return Activate == TMarkRequiredFieldStyleKW::mrfField || Activate == TMarkRequiredFieldStyleKW::mrfBoth;
}

bool TMarkRequiredFieldsKW::IsMarkLabelStored() const
{
    return Activate == TMarkRequiredFieldStyleKW::mrfLabel || Activate == TMarkRequiredFieldStyleKW::mrfBoth;
}

/*
 * Tests single bits, rejecting bit numbers for which the shift would be undefined.
 */
#include "utils/kwMiscUtils.h"

#include "Exception.h"

bool S_IsBit(std::uint32_t AValue, int ABitNo)
{
    if (ABitNo < 0 || ABitNo >= 32)
        throw Exception(QStringLiteral("S_IsBit: BitNo out of range"));
    return (AValue >> ABitNo) & 1U;
}

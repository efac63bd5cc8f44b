#pragma once
// The test model's entities for the harnesses that read entity objects, and a short way to their values.
#include "../tests/entityobjects/EntityTestModel.h"

namespace talvex::fuzz {

inline TAttributeLinkObjKW* A(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(AName));
}

} // namespace talvex::fuzz

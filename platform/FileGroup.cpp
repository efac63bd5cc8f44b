#include "FileGroup.h"

#include <unistd.h>

// Works on the open handle; the owner id -1 keeps the owner.
bool SetFileGroup(int AHandle, unsigned AGroupId)
{
    return AHandle >= 0 && ::fchown(AHandle, uid_t(-1), gid_t(AGroupId)) == 0;
}

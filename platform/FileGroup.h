#pragma once
// Files kept for the members of a group (a shared installation's settings and key): Qt reads a file's group
// (QFileInfo::groupId) but cannot set it.

// Gives the open file AHandle (QFileDevice::handle) the group AGroupId; false when the system refuses (the
// caller neither owns the file nor is a member of the group, and is no administrator).
bool SetFileGroup(int AHandle, unsigned AGroupId);

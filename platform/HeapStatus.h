#pragma once
// How many bytes the process's heap has handed out and not taken back, counted at block size.
#include <QtGlobal>

qint64 HeapAllocatedBytes();

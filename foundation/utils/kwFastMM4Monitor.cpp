/*
 * Keeps one heap reading as the reference and compares later readings with it; InitRefMemorySize
 * can be called again to restart the measurement.
 */
#include "utils/kwFastMM4Monitor.h"

#include "HeapStatus.h"

TFastMM4MonitorKW::TFastMM4MonitorKW() { InitRefMemorySize(); }

void TFastMM4MonitorKW::InitRefMemorySize() { FRefSize = HeapAllocatedBytes(); }

void TFastMM4MonitorKW::CompareToRefMemorySize(qint64& ARefSize, qint64& ACurrentSize, qint64& ADiffSize)
{
    // Read once and stored, so that the current size and the difference reported come from the
    // same moment.
    FCurrentSize = HeapAllocatedBytes();
    ARefSize = FRefSize;
    ACurrentSize = FCurrentSize;
    ADiffSize = FCurrentSize - FRefSize;
}

QString TFastMM4MonitorKW::CompareToRefAsString()
{
    qint64 ref = 0;
    qint64 current = 0;
    qint64 diff = 0;
    CompareToRefMemorySize(ref, current, diff);
    return QStringLiteral("Memory Status: Reference Size = %1 / Current = %2 / Difference = %3")
        .arg(ref)
        .arg(current)
        .arg(diff);
}

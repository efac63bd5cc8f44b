#pragma once
// Measures how far the heap has grown since a reference moment; long runs write the comparison into
// their log so that memory growth can be seen.
#include <QString>

class TFastMM4MonitorKW
{
public:
    // Takes the reference snapshot.
    TFastMM4MonitorKW();

    void InitRefMemorySize();
    // Sizes in bytes; ADiffSize is negative when memory was released since the reference.
    void CompareToRefMemorySize(qint64& ARefSize, qint64& ACurrentSize, qint64& ADiffSize);
    QString CompareToRefAsString();

protected:
    qint64 FRefSize = 0;
    qint64 FCurrentSize = 0;
};

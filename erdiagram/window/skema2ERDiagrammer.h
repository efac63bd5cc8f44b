#pragma once
// The ER diagrammer as an export target: the export wizard offers it once this layer has registered it.
#include "ERPModelExport.h"

class TSkema2ERDiagrammer : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;

protected:
    // Opens a diagrammer window on the finished export model.
    void DoSkemaExport() override;
};

// Registers the target with the model export; the program calls it once at start.
void RegisterERDiagrammerExportTarget();

#pragma once
// Pictures, the clipboard and printing of an ER diagram.
#include "kwTMS_ER_StdObj.h"

#include <QImage>

class QPrinter;

// Space kept around the drawn area of an exported picture.
constexpr double NettoExportOffset = 3;

// The drawn area of the visible controls, grown by NettoExportOffset; empty for an empty diagram.
QRectF DiagramExportRect(const TTMS_ER_DiagramKW& ADiagram);
QImage RenderDiagramImage(const TTMS_ER_DiagramKW& ADiagram, const QRectF& AArea, double AScale = 1);
QByteArray RenderDiagramSvg(const TTMS_ER_DiagramKW& ADiagram, const QRectF& AArea);
// A picture file by extension: ".png", ".bmp" or ".svg" (any case).
void ExportDiagramToFile(const TTMS_ER_DiagramKW& ADiagram, const QString& AFileName);
// Puts the area on the clipboard as PNG, SVG and an image.
void CopyDiagramToClipboard(const TTMS_ER_DiagramKW& ADiagram, const QRectF& AArea);

// "System has no installed printer." unless a printer is installed.
void CheckPrinter();
bool HasInstalledPrinter();
// The title of the print job: the diagram's title, else "No Name ER-diagram".
QString PrintJobTitle(const TTMS_ER_DiagramKW& ADiagram);

// The page grid of a printout on APrinter at the diagram's print zoom and margins.
struct TTMS_ER_PageGridKW
{
    int Rows = 0, Cols = 0;
    double Conversion = 1; // device pixels per diagram unit
    QRectF PagePixels;     // printable page in device pixels
};
// Applies the print margins to the printer and computes the grid for the diagram's extent.
TTMS_ER_PageGridKW DiagramPageGrid(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter);
// Prints every page (or the pages AFirst..ALast, from 1) on an opened or not yet opened printer.
void PrintDiagram(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter);

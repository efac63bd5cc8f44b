#pragma once
// Drawing of the ER diagram with QPainter in diagram units, shared by the screen, pictures and printing.
#include "kwTMS_ER_StdObj.h"

#include <QPainter>

enum class TTMS_ER_PaintStyleKW : quint8 { psScreen, psPreview, psPrint, psBitmap };

struct TTMS_ER_PaintContextKW
{
    TTMS_ER_PaintStyleKW Style = TTMS_ER_PaintStyleKW::psScreen;
    QColor Background = Qt::white; // behind open end symbols
};

// The text of one attribute row: name, key designator and the extras the display options ask for.
QString AttributeRowText(const TTMS_ER_DiagramBlockKW& ABlock, const TTMS_ER_AttributeKW& AAttribute);
// Whether the row is shown at the diagram's display level.
bool AttributeRowShown(const TTMS_ER_DiagramBlockKW& ABlock, const TTMS_ER_AttributeKW& AAttribute);

// The width a block needs so every shown row's text fits beside the key icon column, whole; 0 when the
// diagram shows entities only.
double AttributeRowsWidth(const TTMS_ER_DiagramBlockKW& ABlock);
// The width the painting gives a row's text in the block as it is now sized (longer text is elided).
double AttributeRowTextWidth(const TTMS_ER_DiagramBlockKW& ABlock);

// The font of captions and rows at zoom 100, sized in diagram units so every device scales it alike.
QFont DiagramPaintFont(const TTMS_ER_DiagramKW& ADiagram, bool ABold);

void PaintBlock(QPainter& APainter, const TTMS_ER_DiagramBlockKW& ABlock, const TTMS_ER_PaintContextKW& AContext);
void PaintLink(QPainter& APainter, const TTMS_ER_DiagramLinkKW& ALink, const TTMS_ER_PaintContextKW& AContext);
// Lines first, then blocks, each visible control whose surround meets AClip (all when AClip is empty).
void PaintDiagram(QPainter& APainter, const TTMS_ER_DiagramKW& ADiagram, const TTMS_ER_PaintContextKW& AContext,
                  const QRectF& AClip = {});
// Extra room around a link's route that its end symbols may take.
constexpr double LinkSymbolMargin = 12;

/*
 * Turns the diagram into raster images, SVG, clipboard data and printed pages, all drawn by
 * PaintDiagram. Each route picks an area in diagram units, shifts the painter so that the area's
 * corner lands at the origin, scales it where the device needs it, and passes the same area as the
 * clip. File export computes its area from the visible controls, while printing cuts the diagram
 * into page-sized tiles from the grid DiagramPageGrid returns. Failures to write or to start
 * printing are reported as exceptions.
 */
#include "kwTMS_ER_StdObjPrint.h"

#include "kwTMS_ER_StdObjPaint.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>

QRectF DiagramExportRect(const TTMS_ER_DiagramKW& ADiagram)
{
    QRectF r;
    for (const auto& c : ADiagram.Controls()) {
        if (!c->Visible())
            continue;
        // Links are widened by the room for their end symbols, and those not yet routed are left
        // out. A single block of 100 by 50 gives 106 by 56 after the final offset.
        if (auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()))
            r = r.united(b->BoundsRect());
        else if (auto* l = dynamic_cast<const TTMS_ER_DiagramLinkKW*>(c.get()); l && !l->Points().empty())
            r = r.united(
                l->SurroundRect().adjusted(-LinkSymbolMargin, -LinkSymbolMargin, LinkSymbolMargin, LinkSymbolMargin));
    }
    // Tested before the offset is added, which would otherwise turn nothing into a 6 by 6 area.
    if (r.isEmpty())
        return {};
    return r.adjusted(-NettoExportOffset, -NettoExportOffset, NettoExportOffset, NettoExportOffset);
}

QImage RenderDiagramImage(const TTMS_ER_DiagramKW& ADiagram, const QRectF& AArea, double AScale)
{
    // Rounded up so a fractional edge is not cut off, and at least 1 by 1 because a painter cannot
    // draw on an image without pixels.
    const QSize size(std::max(1, int(std::ceil(AArea.width() * AScale))),
                     std::max(1, int(std::ceil(AArea.height() * AScale))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scale comes before translate, so the shift is in diagram units: with the area's left at 10
    // and scale 2, x = 15 lands on pixel (15 - 10) * 2 = 10.
    p.scale(AScale, AScale);
    p.translate(-AArea.topLeft());
    PaintDiagram(p, ADiagram, {TTMS_ER_PaintStyleKW::psBitmap, Qt::white}, AArea);
    return img;
}

QByteArray RenderDiagramSvg(const TTMS_ER_DiagramKW& ADiagram, const QRectF& AArea)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buf);
    gen.setSize(AArea.size().toSize());
    gen.setViewBox(QRectF(QPointF(0, 0), AArea.size()));
    gen.setTitle(PrintJobTitle(ADiagram));
    gen.setResolution(96);
    {
        // The inner scope ends the painter before the buffer is read; the generator completes the
        // document only when painting ends.
        QPainter p(&gen);
        p.translate(-AArea.topLeft());
        PaintDiagram(p, ADiagram, {TTMS_ER_PaintStyleKW::psBitmap, Qt::white}, AArea);
    }
    return buf.data();
}

void ExportDiagramToFile(const TTMS_ER_DiagramKW& ADiagram, const QString& AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    QRectF area = DiagramExportRect(ADiagram);
    // An empty diagram still exports, as a picture of one unit by one.
    if (area.isEmpty())
        area = QRectF(0, 0, 1, 1);
    // The picture is built whole in memory first, so an unknown extension or a failed encoding
    // throws before the target file is touched.
    QByteArray bytes;
    if (ext == QLatin1String("svg")) {
        bytes = RenderDiagramSvg(ADiagram, area);
    } else if (ext == QLatin1String("png") || ext == QLatin1String("bmp")) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        const QImage img =
            RenderDiagramImage(ADiagram, area)
                .convertToFormat(ext == QLatin1String("bmp") ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        if (!img.save(&buf, ext == QLatin1String("bmp") ? "BMP" : "PNG"))
            throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot write the picture \"%1\".").arg(AFileName));
    } else {
        throw ETMS_ER_ExceptionKW(QStringLiteral("Unknown picture format \"%1\".").arg(ext));
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, f.errorString()));
}

void CopyDiagramToClipboard(const TTMS_ER_DiagramKW& ADiagram, const QRectF& AArea)
{
    // Returns with the clipboard's present content untouched.
    if (AArea.isEmpty())
        return;
    const QImage img = RenderDiagramImage(ADiagram, AArea);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    auto* mime = new QMimeData;
    mime->setImageData(img);
    mime->setData(QStringLiteral("image/png"), png);
    mime->setData(QStringLiteral("image/svg+xml"), RenderDiagramSvg(ADiagram, AArea));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

bool HasInstalledPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void CheckPrinter()
{
    if (!HasInstalledPrinter())
        throw ETMS_ER_ExceptionKW(QStringLiteral("System has no installed printer."));
}

// Also used as the title inside exported SVG.
QString PrintJobTitle(const TTMS_ER_DiagramKW& ADiagram)
{
    return ADiagram.Title().isEmpty() ? QStringLiteral("No Name ER-diagram") : ADiagram.Title();
}

TTMS_ER_PageGridKW DiagramPageGrid(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter)
{
    const TTMS_ER_MarginsKW& m = ADiagram.PrintMargins();
    // The margins must be set first, because the printable rectangle read next depends on them.
    // The printer keeps them afterwards, and PrintDiagram relies on that.
    APrinter.setPageMargins(QMarginsF(m.Left, m.Top, m.Right, m.Bottom), QPageLayout::Millimeter);
    TTMS_ER_PageGridKW g;
    g.PagePixels = APrinter.pageLayout().paintRectPixels(APrinter.resolution());
    // At 600 dpi and a print zoom of 50 this gives 600 / 96 * 0.5 = 3.125 device pixels per unit.
    g.Conversion = APrinter.resolution() / 96.0 * ADiagram.PrintZoom() / 100.0;
    const QRectF model = ADiagram.ModelRect();
    // At least one row and one column, so an empty diagram still prints a page.
    g.Cols = std::max(1, PageCount(model.width(), g.Conversion, g.PagePixels.width()));
    g.Rows = std::max(1, PageCount(model.height(), g.Conversion, g.PagePixels.height()));
    return g;
}

void PrintDiagram(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, including the exception when the printer cannot
    // start.
    struct TRestore
    {
        ~TRestore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    APrinter.setDocName(PrintJobTitle(ADiagram));
    const TTMS_ER_PageGridKW g = DiagramPageGrid(ADiagram, APrinter);
    QPainter p;
    if (!p.begin(&APrinter))
        throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot start printing on \"%1\".").arg(APrinter.printerName()));
    // The page size in diagram units: 4800 printable pixels at 3.125 pixels per unit cover 1536
    // units.
    const double pw = g.PagePixels.width() / g.Conversion, ph = g.PagePixels.height() / g.Conversion;
    for (int page = 0; page < g.Rows * g.Cols; ++page) {
        // Beginning the painter has already opened the first page, so a new one is asked for only
        // from the second on.
        if (page > 0)
            APrinter.newPage();
        const TPageCellKW cell = PageCell(page, g.Cols);
        const QRectF area(cell.Col * pw, cell.Row * ph, pw, ph);
        // Saved and restored per page, or the scale and shift would pile up from page to page. The
        // clip limits drawing to this page's tile, so a block across a page edge continues on the
        // neighbouring page without overlap.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(g.Conversion, g.Conversion);
        p.translate(-area.topLeft());
        p.setClipRect(area);
        PaintDiagram(p, ADiagram, {TTMS_ER_PaintStyleKW::psPrint, Qt::white}, area);
        p.restore();
    }
    p.end();
}

/*
 * Measures and draws the diagram: key marks, attribute rows, blocks, links and their end symbols.
 * PaintDiagram picks the visible controls that meet the clip and hands each to PaintLink or
 * PaintBlock, which work in diagram units on a painter the caller has already scaled. Measuring
 * and painting share one font function, one row text, one row filter and one set of margins, so a
 * block sized from AttributeRowsWidth has room for the rows PaintBlock later draws. A change to a
 * margin or to the row text must go through those shared helpers, or the sizes and the drawing
 * drift apart.
 */
#include "kwTMS_ER_StdObjPaint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace {

using KO = TTMS_ER_KeyDisplayOptionKW;

// PFK stands for a row that is both primary and foreign key while both kinds of icon are switched
// on; None leaves the icon column blank, so the text still lines up.
enum class TRowIcon { None, PK, FK, PFK, Calculated };

// Key and calculation marks drawn as small vector glyphs, crisp at any zoom and in SVG.
void PaintRowIcon(QPainter& p, const QRectF& r, TRowIcon AIcon)
{
    if (AIcon == TRowIcon::None)
        return;
    // The caller sets the row font once for all rows, so the save and restore here keep the bold
    // italic of the calculated mark from leaking into the following row texts.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = r.height();
    // Draws one key with its left edge at the given point and its shaft on that point's height: a
    // round bow, a shaft and two teeth pointing down. With a row height of 20 and scale 1 the bow
    // is 8.4 wide, the shaft ends 18 from the left, and the teeth hang at 15.6 (3.2 long) and 12.4
    // (2.4 long).
    auto key = [&](QPointF at, QColor fill, double scale) {
        const double d = s * 0.42 * scale;
        QPainterPath path;
        path.addEllipse(QRectF(at.x(), at.y() - d / 2, d, d));
        p.setPen(QPen(fill.darker(160), std::max(0.8, s / 16)));
        p.setBrush(fill);
        p.drawPath(path);
        const double y = at.y();
        const double x0 = at.x() + d, x1 = at.x() + s * 0.9 * scale;
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
        p.drawLine(QPointF(x1 - s * 0.12, y), QPointF(x1 - s * 0.12, y + s * 0.16 * scale));
        p.drawLine(QPointF(x1 - s * 0.28, y), QPointF(x1 - s * 0.28, y + s * 0.12 * scale));
    };
    const QColor gold(214, 160, 22), blue(70, 120, 190);
    switch (AIcon) {
    case TRowIcon::PK:
        key({r.left() + s * 0.05, r.center().y()}, gold, 1);
        break;
    case TRowIcon::FK:
        key({r.left() + s * 0.05, r.center().y()}, blue, 1);
        break;
    case TRowIcon::PFK:
        // Two smaller keys share the square: gold higher and to the left, blue lower and to the
        // right. Blue is drawn second and lies on top where they overlap.
        key({r.left() + s * 0.05, r.top() + s * 0.35}, gold, 0.8);
        key({r.left() + s * 0.2, r.top() + s * 0.7}, blue, 0.8);
        break;
    case TRowIcon::Calculated: {
        QFont f = p.font();
        f.setItalic(true);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0, 128, 96));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("fx"));
        break;
    }
    default:
        break;
    }
    p.restore();
}

// The attribute that supplies key flags, data type and domain: the linked one if there is a link,
// else the attribute itself. It follows one link only, not a chain. The result is a reference into
// the model, so it must not outlive the attribute.
const TTMS_ER_AttributeKW& Source(const TTMS_ER_AttributeKW& a)
{
    return a.LinkAttribute() ? *a.LinkAttribute() : a;
}

// The outline is drawn one unit inside the block's bounds, on both sides.
constexpr double BorderInset = 1;
// A row: margin, the icon column (one row height square, when key icons are shown), margin, text, margin.
constexpr double RowMargin = 2;

// Decided once for the whole diagram rather than per row, so the texts of all rows start at the
// same x even where a row has no mark. Either icon option is enough to reserve the column.
bool IconColumnShown(const TTMS_ER_DiagramKW& d)
{
    const TTMS_ER_KeyDisplayOptionsKW keys = d.KeyDisplayOptions();
    return keys.Contains(KO::keyDispOption_PKIconKW) || keys.Contains(KO::keyDispOption_FKIconKW);
}

// Offset from the row's left edge, which already lies inside the outline: 4 units without icons, 4
// plus one row height with them. PaintBlock places the text with it and RowTextFrame counts it, so
// both follow a change here.
double RowTextLeft(bool AIconColumn)
{
    return 2 * RowMargin + (AIconColumn ? TTMS_ER_DiagramKW::RowHeight() : 0);
}

// What a row keeps beside its text, from the block's bounds: the outline's inset, the icon column and margins.
double RowTextFrame(bool AIconColumn)
{
    return 2 * BorderInset + RowTextLeft(AIconColumn) + RowMargin;
}

} // namespace

// Takes the widest shown row text and adds the frame around it: 8 units without the icon column, 8
// plus a row height with it. A text of 50.3 without icons gives ceil(58.3) = 59. The result is a
// full block width, not a text width.
double AttributeRowsWidth(const TTMS_ER_DiagramBlockKW& ABlock)
{
    const TTMS_ER_DiagramKW* d = ABlock.Diagram();
    if (!d || d->ModelDisplayLevel() == TTMS_ER_ModelDisplayLevelKW::modDispLev_EntityKW)
        return 0;
    const QFontMetricsF fm(DiagramPaintFont(*d, false));
    // Starts at -1 to tell "no row shown" from "a shown row with empty text": the first returns 0,
    // the second still returns the width of the frame.
    double text = -1;
    for (int i = 0; i < ABlock.AttributeCount(); ++i) {
        const TTMS_ER_AttributeKW& a = *ABlock.Attributes().Items(i);
        if (AttributeRowShown(ABlock, a))
            text = std::max(text, fm.horizontalAdvance(AttributeRowText(ABlock, a)));
    }
    // Rounded up to whole units, so a block edge on the unit grid never clips the last pixel of a name.
    return text < 0 ? 0 : std::ceil(RowTextFrame(IconColumnShown(*d)) + text);
}

// The inverse of AttributeRowsWidth: it takes the same frame off the current bounds, so a block
// exactly as wide as that function asks gets at least the widest text's width back. Without a
// diagram no icon column is subtracted.
double AttributeRowTextWidth(const TTMS_ER_DiagramBlockKW& ABlock)
{
    const TTMS_ER_DiagramKW* d = ABlock.Diagram();
    return ABlock.BoundsRect().width() - RowTextFrame(d && IconColumnShown(*d));
}

QFont DiagramPaintFont(const TTMS_ER_DiagramKW& ADiagram, bool ABold)
{
    QFont f = ADiagram.Font();
    // A font set in pixels reports no positive point size, so 8.25 points stands in. At 96 units
    // per inch that is 8.25 * 96 / 72 = 11 units high.
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 8.25;
    f.setPixelSize(std::max(1, RoundHalfUp(pt * 96 / 72)));
    f.setBold(ABold);
    // Hinting would fit glyph widths to the device's pixels, and a text measured at one scale
    // could then come out wider at another.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool AttributeRowShown(const TTMS_ER_DiagramBlockKW& ABlock, const TTMS_ER_AttributeKW& AAttribute)
{
    using L = TTMS_ER_ModelDisplayLevelKW;
    // A block without a diagram counts as showing all attributes, so no row is filtered out.
    const L level = ABlock.Diagram() ? ABlock.Diagram()->ModelDisplayLevel() : L::modDispLev_AttributesKW;
    const TTMS_ER_AttributeKW& s = Source(AAttribute);
    // The entity level shows no rows. At each other level primary keys stay, the all-keys level
    // adds foreign keys, and the attributes level lets everything through. The flags come from
    // Source, so a linked attribute is judged by its target.
    return level != L::modDispLev_EntityKW && (s.IsPrimaryKey() || level == L::modDispLev_AttributesKW ||
                                               (s.IsForeignKey() && level == L::modDispLev_AllKeysKW));
}

// Builds the text in a fixed order: name, key designator, colon, data type, null mark, domain,
// expression. A primary key "Id" of type INTEGER with designators and types on gives "Id [PK]:
// INTEGER". AttributeRowsWidth measures this same string, so whatever is added here also widens
// the blocks.
QString AttributeRowText(const TTMS_ER_DiagramBlockKW& ABlock, const TTMS_ER_AttributeKW& AAttribute)
{
    const TTMS_ER_AttributeKW& src = Source(AAttribute);
    QString name = AAttribute.ActiveName();
    if (name.isEmpty())
        name = src.ActiveName();
    // A linked attribute gets no key designator and does not count as calculated, even when its
    // own flags are set; its origin is shown as owner and name instead.
    const bool linked = AAttribute.LinkAttribute() != nullptr;
    const bool calculated = AAttribute.IsCalculated() && !linked;
    const bool primary = AAttribute.IsPrimaryKey() && !linked;
    const bool foreign = AAttribute.IsForeignKey() && !linked;
    const TTMS_ER_KeyDisplayOptionsKW keys =
        ABlock.Diagram() ? ABlock.Diagram()->KeyDisplayOptions() : TTMS_ER_KeyDisplayOptionsKW{};
    // The combined mark needs both options. With only the primary designator switched on, a row
    // that is both kinds of key falls through to "[PK]".
    if (primary && foreign && keys.Contains(KO::keyDispOption_PKDesignatorKW) &&
        keys.Contains(KO::keyDispOption_FKDesignatorKW))
        name += QStringLiteral(" [PK+FK]");
    else if (primary && keys.Contains(KO::keyDispOption_PKDesignatorKW))
        name += QStringLiteral(" [PK]");
    else if (foreign && !primary && keys.Contains(KO::keyDispOption_FKDesignatorKW))
        name += QStringLiteral(" [FK]");
    const bool showType = ABlock.ShowDatatype() && !src.Datatype().isEmpty();
    const bool showDomain = ABlock.ShowDomain() && !src.Domain().isEmpty();
    const bool showNull = ABlock.ShowNull() && src.IsNull();
    const bool showExpr = ABlock.ShowExpression() && (!calculated || !AAttribute.Expression().isEmpty());
    if (showType || showDomain || showNull || showExpr) {
        if (!name.isEmpty())
            name += u':';
        if (showType)
            name += u' ' + src.Datatype();
        if (showNull)
            name += QStringLiteral(" (NULL)");
        if (showDomain)
            name += QStringLiteral(" <") + src.Domain() + u'>';
        if (showExpr) {
            if (calculated)
                name += QStringLiteral(" <") + AAttribute.Expression() + u'>';
            else if (linked && AAttribute.LinkAttribute()->OwnerObj())
                name += u' ' + AAttribute.LinkAttribute()->OwnerObj()->ActiveName() + QStringLiteral("->") +
                        AAttribute.LinkAttribute()->ActiveName();
        }
    }
    return name;
}

void PaintBlock(QPainter& APainter, const TTMS_ER_DiagramBlockKW& ABlock, const TTMS_ER_PaintContextKW& AContext)
{
    Q_UNUSED(AContext);
    const TTMS_ER_DiagramKW* d = ABlock.Diagram();
    if (!d)
        return;
    QPainter& p = APainter;
    p.save();
    const TTMS_ER_DiagramColorSetKW& c = ABlock.ActualAspectColors();
    // The height may grow to the automatic height less 2, the inset at top and bottom, but it
    // never shrinks below the current bounds. Views keep their bounds as they are.
    QRectF r = ABlock.BoundsRect().adjusted(BorderInset, BorderInset, -BorderInset, -BorderInset);
    if (!ABlock.IsView() && ABlock.UseAutoHeight())
        r.setHeight(std::max(r.height(), ABlock.AutoHeight() - 2));
    const double radius = 10;
    QPainterPath outline;
    if (ABlock.IsView())
        outline.addRoundedRect(r, radius, radius);
    else
        outline.addRect(r);
    // Body, header band and rows are painted as plain rectangles and text; this clip cuts them to
    // the outline, which gives views their round corners and trims a last row that does not fit.
    // Intersecting keeps the caller's own clip in force.
    p.setClipPath(outline, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(c.Body);
    p.drawRect(r);
    const double hh = TTMS_ER_DiagramKW::HeaderHeight();
    const QRectF band(r.left(), r.top(), r.width(), hh);
    // A band narrower than 2 units gets the flat start colour, as there is no room for a gradient.
    if (band.width() >= 2) {
        QLinearGradient g(band.topLeft(), band.topRight());
        g.setColorAt(0, c.HeaderBegin);
        g.setColorAt(1, c.HeaderEnd);
        p.fillRect(band, g);
    } else {
        p.fillRect(band, c.HeaderBegin);
    }
    p.setPen(QPen(c.Border, 1));
    p.drawLine(band.bottomLeft(), band.bottomRight());

    const QFont bold = DiagramPaintFont(*d, true);
    p.setFont(bold);
    p.setPen(Qt::white);
    // AutoLayout reserves this margin on both sides of the caption, plus the 2 units of inset,
    // when it sizes a block. Enlarging it only here would elide captions that the layout made room
    // for.
    const double margin = 2 * hh / 6 + 1;
    const QRectF captionRect = band.adjusted(margin, 0, -margin, 0);
    p.drawText(captionRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(bold).elidedText(ABlock.ActiveName(), Qt::ElideRight, captionRect.width()));

    if (d->ModelDisplayLevel() != TTMS_ER_ModelDisplayLevelKW::modDispLev_EntityKW) {
        const QFont plain = DiagramPaintFont(*d, false);
        const QFontMetricsF fm(plain);
        p.setFont(plain);
        const double rh = TTMS_ER_DiagramKW::RowHeight();
        const double m = RowMargin;
        const TTMS_ER_KeyDisplayOptionsKW keys = d->KeyDisplayOptions();
        const bool iconColumn = IconColumnShown(*d);
        QRectF row(r.left(), band.bottom() + 1, r.width(), rh);
        bool sawPK = false, separated = false;
        const double bottom = r.bottom() - 1;
        // Stops at the first row that would start below the body. A row that starts inside but
        // ends outside is still drawn, cut by the clip.
        for (int i = 0; i < ABlock.AttributeCount() && row.top() < bottom; ++i) {
            const TTMS_ER_AttributeKW& a = *ABlock.Attributes().Items(i);
            // Skipped before the row moves down, so a hidden attribute leaves no gap.
            if (!AttributeRowShown(ABlock, a))
                continue;
            if (a.IsPrimaryKey())
                sawPK = true;
            else if (sawPK && !separated) {
                // The line is drawn once, above the first shown row that is not a primary key and
                // follows one that is. For the order key, key, plain, key, plain it stands above
                // the third row only.
                separated = true;
                p.setPen(QPen(QColor(160, 160, 160), 1));
                p.drawLine(QPointF(row.left() + 2, row.top()), QPointF(row.right() - 2, row.top()));
            }
            const bool linked = a.LinkAttribute() != nullptr;
            const bool pk = a.IsPrimaryKey() && !linked, fk = a.IsForeignKey() && !linked;
            TRowIcon icon = TRowIcon::None;
            // The calculated mark wins over the key marks and asks for no option of its own, but
            // it is painted only when the key options have opened the icon column.
            if (a.IsCalculated() && !linked)
                icon = TRowIcon::Calculated;
            else if (pk && fk && keys.Contains(KO::keyDispOption_PKIconKW) && keys.Contains(KO::keyDispOption_FKIconKW))
                icon = TRowIcon::PFK;
            else if (pk && keys.Contains(KO::keyDispOption_PKIconKW))
                icon = TRowIcon::PK;
            else if (fk && keys.Contains(KO::keyDispOption_FKIconKW))
                icon = TRowIcon::FK;
            if (iconColumn)
                PaintRowIcon(p, QRectF(row.left() + m, row.top(), rh, rh), icon);
            const double textLeft = row.left() + RowTextLeft(iconColumn);
            const QRectF textRect(textLeft, row.top(), AttributeRowTextWidth(ABlock), rh);
            const QString text = AttributeRowText(ABlock, a);
            if (!text.isEmpty()) {
                p.setPen(QColor(32, 32, 32));
                p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                           fm.elidedText(text, Qt::ElideRight, textRect.width()));
            }
            row.translate(0, rh);
        }
    }
    // The border's pen is centred on the outline, so the clip would hide its outer half. The final
    // restore brings the caller's clip back.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.Border, ABlock.Selected() ? 2 : 1));
    p.drawPath(outline);
    p.restore();
}

namespace {

// Draws the symbol at line end E, with the neighbouring route point giving the direction.
// Everything is built from u, the unit vector from E back along the line, and n, its
// perpendicular, so one set of offsets serves all directions.
void PaintArrow(QPainter& p, QPointF E, QPointF towards, TTMS_ER_ArrowKindKW AKind, const QPen& APen,
                const QColor& ABackground)
{
    using K = TTMS_ER_ArrowKindKW;
    if (AKind == K::akNoneKW)
        return;
    double dx = towards.x() - E.x(), dy = towards.y() - E.y();
    const double len = std::hypot(dx, dy);
    // Two equal points give no direction, and the division below would be by zero.
    if (len <= 0)
        return;
    dx /= len;
    dy /= len;
    const QPointF u(dx, dy), n(-dy, dx);
    const double b = 8, h = 4;
    QPen pen = APen;
    // The symbol stays solid even when the link's line is dashed.
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    // Open symbols are filled with the background to hide the line running beneath them, which is
    // why PaintLink draws the line first.
    p.setBrush(AKind == K::akFillCircleKW ? QBrush(pen.color()) : QBrush(ABackground));
    // The crow's foot: two lines spread from a point 8 units along the line to 4 units on either
    // side of the end.
    if (AKind == K::akZeroOrMoreKW || AKind == K::akOneOrMoreKW) {
        const QPointF root = E + b * u;
        p.drawLine(root, E + h * n);
        p.drawLine(root, E - h * n);
    }
    if (AKind == K::akZeroOrMoreKW || AKind == K::akZeroOrOneKW || AKind == K::akOneOrMoreKW ||
        AKind == K::akOneOnlyKW) {
        const double half = RoundHalfUp(0.7 * b) / 1.0;
        const QPointF at = E + b * u;
        p.drawLine(at + half * n, at - half * n);
    }
    if (AKind == K::akZeroOrMoreKW || AKind == K::akZeroOrOneKW)
        p.drawEllipse(E + 3 * h * u, h, h);
    if (AKind == K::akFillCircleKW || AKind == K::akCircleKW)
        p.drawEllipse(E + h * u, h, h);
    if (AKind == K::akDiamondKW) {
        const QPointF poly[] = {E, E + b / 2 * u + h * n, E + b * u, E + b / 2 * u - h * n};
        p.drawPolygon(poly, 4);
    }
}

} // namespace

void PaintLink(QPainter& APainter, const TTMS_ER_DiagramLinkKW& ALink, const TTMS_ER_PaintContextKW& AContext)
{
    const std::vector<QPointF>& pts = ALink.Points();
    // With fewer than two points there is no segment, and the neighbour lookups for the end
    // symbols would run out of range.
    if (pts.size() < 2)
        return;
    QPainter& p = APainter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = ALink.Selected() && AContext.Style == TTMS_ER_PaintStyleKW::psScreen;
    QPen pen(selected ? QColor(128, 0, 0) : QColor(0, 0, 0), selected ? 2 : 1);
    const auto* rel = dynamic_cast<const TTMS_ER_RelationshipKW*>(&ALink);
    // Only an identifying relationship gets a solid line; links of another class are dashed too.
    const bool dashed = !rel || !rel->IsIdentifying();
    if (dashed) {
        pen.setCapStyle(Qt::SquareCap);
        // Qt counts dash lengths in pen widths, so dividing by the width keeps 10 units of dash
        // and 5 of gap: {10, 5} at width 1 and {5, 2.5} at width 2.
        pen.setDashPattern({10.0 / pen.widthF(), 5.0 / pen.widthF()});
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts.data(), int(pts.size()));
    PaintArrow(p, pts.front(), pts[1], ALink.SourceArrow.Kind, pen, AContext.Background);
    PaintArrow(p, pts.back(), pts[pts.size() - 2], ALink.TargetArrow.Kind, pen, AContext.Background);
    p.restore();
}

void PaintDiagram(QPainter& APainter, const TTMS_ER_DiagramKW& ADiagram, const TTMS_ER_PaintContextKW& AContext,
                  const QRectF& AClip)
{
    // Links go in a pass of their own so that the blocks drawn afterwards cover any part of a line
    // that runs under them. The margin keeps a link whose end symbol alone reaches into the clip,
    // and it gives a level or upright route some area, since an empty rectangle intersects
    // nothing.
    for (const auto& c : ADiagram.Controls())
        if (auto* l = dynamic_cast<const TTMS_ER_DiagramLinkKW*>(c.get()); l && l->Visible())
            if (AClip.isEmpty() ||
                l->SurroundRect()
                    .adjusted(-LinkSymbolMargin, -LinkSymbolMargin, LinkSymbolMargin, LinkSymbolMargin)
                    .intersects(AClip))
                PaintLink(APainter, *l, AContext);
    for (const auto& c : ADiagram.Controls())
        if (auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible())
            if (AClip.isEmpty() || b->SurroundRect().intersects(AClip))
                PaintBlock(APainter, *b, AContext);
}

// Automatic layout of the diagram's blocks (the arithmetic is in kwTMS_ER_StdObjGeometry).
#include "kwTMS_ER_StdObj.h"
#include "kwTMS_ER_StdObjPaint.h"

#include <QFontMetricsF>

void TTMS_ER_DiagramKW::AutoLayout(TTMS_ER_DiagramBlockKW* AStarBlock)
{
    BeginUpdate();
    const QFontMetricsF fm(DiagramPaintFont(*this, true));
    // The caption's margins as the block drawing keeps them, so a caption that fits is not cut.
    const double margin = std::max(2 * (RowHeight() / 3 + 1), 2 * (2 * HeaderHeight() / 6 + 1) + 2);

    std::vector<TTMS_ER_DiagramBlockKW*> blocks;
    for (auto& c : FControls)
        if (auto* b = dynamic_cast<TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible())
            blocks.push_back(b);
    const bool levelMode =
        FIgnoreTableTypes || std::any_of(blocks.begin(), blocks.end(), [](auto* b) { return b->Level() != 0; });

    std::vector<TLayoutBlockKW> in(blocks.size());
    bool anyStar = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        in[i].Star = levelMode && !FIgnoreTableTypes && blocks[i]->Level() == 0;
        anyStar |= in[i].Star;
    }
    if (!anyStar && AStarBlock)
        for (size_t i = 0; i < blocks.size(); ++i)
            in[i].Star = blocks[i] == AStarBlock;

    for (size_t i = 0; i < blocks.size(); ++i) {
        TTMS_ER_DiagramBlockKW* b = blocks[i];
        QRectF r = b->BoundsRect();
        if (b->UseAutoHeight())
            r.setHeight(b->AutoHeight());
        // Wide enough for the caption and for every shown row's name, whichever is longer.
        const double text = std::max(fm.horizontalAdvance(b->ActiveName()), AttributeRowsWidth(*b) - margin);
        r.setWidth(AutoBlockWidth(text, margin, FAutoSizeByTextLength, FMaxBlockAutoWidth));
        b->FBounds = r;
        in[i].Width = r.width();
        in[i].Height = r.height();
        in[i].Level = b->Level();
    }
    if (anyStar || AStarBlock) {
        auto isStar = [&](const TTMS_ER_DiagramBlockKW* b) {
            for (size_t i = 0; i < blocks.size(); ++i)
                if (blocks[i] == b)
                    return in[i].Star;
            return false;
        };
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (in[i].Star)
                continue;
            for (const auto& p : blocks[i]->LinkPoints())
                if (p->Link && (isStar(p->Link->EndBlock(0)) || isStar(p->Link->EndBlock(1))))
                    ++in[i].LinkCount;
        }
    } else {
        // Columns: the blocks with links first, so a block without any stands after them and no link has to
        // find its way round it.
        for (size_t i = 0; i < blocks.size(); ++i)
            for (const auto& p : blocks[i]->LinkPoints())
                if (p->Link && p->Link->Visible() && p->Link->EndBlock(0) != p->Link->EndBlock(1))
                    ++in[i].LinkCount;
    }
    LayoutBlocks(in, levelMode);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i]->FBounds.moveTo(in[i].Left, in[i].Top);
    FModified = true;
    UpdateContent();
    EndUpdate();
}

// The ER diagram at scale: 500 entities and 1,000 relationships laid out, shown and repainted offscreen.
//
//   QT_QPA_PLATFORM=offscreen bench_diagram [entities=500] [relationships=1000]
//
// Prints the layout time (automatic layout with content update), the first paint of the window and the
// time of a full-scene repaint into an offscreen image, in milliseconds.
#include "HugePageHeap.h"
#include "BenchSettings.h"
#include "fERDiagrammer.h"
#include "kwTMS_ER_StdObjPaint.h"
#include "kwTMS_ER_StdObjPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

// Everything is built before the first timer starts. The figures then follow in order, layout,
// first paint, full repaint and panning, each on the state left by the one before.
int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepBenchSettingsApart();
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so "abc" becomes 1 entity rather than 500. At least
    // one must exist, as the relationships below draw their ends from the entities.
    const int entities = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int relationships = argc > 2 ? std::max(0, atoi(argv[2])) : 1000;

    TfrmERDiagrammer w;
    TTMS_ER_DiagramKW* d = w.diERDiagram();
    // The fixed seed repeats the same column counts and relationship ends on every run; adding or
    // reordering draws changes the diagram being measured.
    QRandomGenerator rnd(4711);
    d->BeginUpdate();
    for (int i = 0; i < entities; ++i) {
        TTMS_ER_EntityKW* e =
            d->AddEntity(QStringLiteral("Dictionary table %1").arg(i), QStringLiteral("TAB%1").arg(i));
        // bounded(10) gives 0 to 9, so an entity has 3 to 12 columns.
        const int cols = 3 + int(rnd.bounded(10));
        for (int c = 0; c < cols; ++c)
            e->AddAttribute(QStringLiteral("Column %1").arg(c), QStringLiteral("COL%1").arg(c),
                            QStringLiteral("CHAR(10)"), QStringLiteral("CHAR10"), c<2, c == 2, c> 3);
    }
    for (int i = 0; i < relationships; ++i) {
        TTMS_ER_RelationshipKW* r = d->AddRelationship({}, {}, TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW);
        // The two ends are drawn independently, so an entity may be related to itself and a pair
        // may occur twice.
        r->SetParentEntity(d->Entities(int(rnd.bounded(entities))));
        r->SetChildEntity(d->Entities(int(rnd.bounded(entities))));
        r->Members().Add(0, 0);
    }
    d->EndUpdate();

    QElapsedTimer t;
    t.start();
    d->AutoLayout(nullptr);
    const double layoutMs = t.nsecsElapsed() / 1e6;

    w.resize(1400, 900);
    t.restart();
    w.show();
    // grab() renders the window at once, so the paint falls inside the timing without an event
    // loop.
    const QImage first = w.grab().toImage();
    const double firstPaintMs = t.nsecsElapsed() / 1e6;

    const QRectF all = d->ModelRect();
    t.restart();
    const QImage full = RenderDiagramImage(*d, all, 0.5);
    const double fullMs = t.nsecsElapsed() / 1e6;

    // Panning: a screen of scrolling repaints.
    TTMS_ER_DiagramViewKW* v = w.DiagramView();
    t.restart();
    // The steps run diagonally from 0 to 19/20 of the diagram's size: at a width of 10,000 units
    // each moves 500.
    for (int i = 0; i < 20; ++i) {
        v->centerOn(all.width() * i / 20, all.height() * i / 20);
        v->viewport()->grab();
    }
    const double panMs = t.nsecsElapsed() / 1e6 / 20;

    std::printf("entities %d, relationships %d, diagram %.0f x %.0f units\n", entities, relationships, all.width(),
                all.height());
    std::printf("layout:             %8.1f ms\n", layoutMs);
    std::printf("first paint:        %8.1f ms (window %dx%d)\n", firstPaintMs, first.width(), first.height());
    std::printf("full-scene repaint: %8.1f ms (image %dx%d at 50%%)\n", fullMs, full.width(), full.height());
    std::printf("pan step repaint:   %8.1f ms (mean of 20)\n", panMs);
    return 0;
}

#include "DemoFillProgress.h"

#include "DemoRepository.h"
#include "settings/TalvexRepoSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QWindow>

namespace {

// Lets the owner and the progress window paint before the work starts: a window just shown is exposed by
// the window system a moment later.
void PaintFirst(QWidget* AOwner, QWidget& AProgress)
{
    QElapsedTimer waited;
    waited.start();
    const auto exposed = [](QWidget* w) { return !w || !w->windowHandle() || w->windowHandle()->isExposed(); };
    while ((!exposed(AOwner ? AOwner->window() : nullptr) || !exposed(&AProgress)) && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool FillDemoRepositoryShowingProgress(QWidget* AOwner, QString& AError)
{
    AError.clear();
    if (!DemoRepositoryNeedsFilling())
        return true;
    const QString heading =
        QStringLiteral("The repository \"%1\" is filled from its sample %2 source %3 on its first opening.")
            .arg(TalvexRepoSetting->Name, TalvexRepoSetting->ERPTypeAsDispStringShort(),
                 TalvexRepoSetting->SourceDBConnectionDefName);
    QProgressDialog progress(AOwner);
    progress.setObjectName(QStringLiteral("dlgDemoFill"));
    // The window opens naming what is done first, so it neither shows a bare heading while it waits to be
    // painted nor grows when the first step is named.
    auto* label = new QLabel(heading + QStringLiteral("\n\n") + DemoFillPreparingStep(), &progress);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress.setLabel(label);
    progress.setCancelButton(nullptr);
    auto* bar = new QProgressBar(&progress);
    bar->setFormat(QStringLiteral("%v of %m steps"));
    progress.setBar(bar);
    progress.setRange(0, 0);
    progress.setWindowTitle(QStringLiteral("Filling ") + TalvexRepoSetting->Name);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(progress.fontMetrics().averageCharWidth() * 80);
    progress.show();
    PaintFirst(AOwner, progress);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window keeps the size it opened at: the dialog's own label text would widen it to a longer step,
    // so the step goes into the label itself, on its one line and cut where it is longer than the line.
    const auto showStep = [&](const QString& AStep) {
        const int line = label->contentsRect().width() - 2 * label->margin() - label->fontMetrics().averageCharWidth();
        label->setText(heading + QStringLiteral("\n\n") + label->fontMetrics().elidedText(AStep, Qt::ElideRight, line));
    };
    const bool filled = FillDemoRepositoryIfEmpty(AError, [&](const QString& AStep, int ADone, int ATotal) {
        progress.setMaximum(ATotal);
        progress.setValue(ADone);
        showStep(AStep);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    return filled;
}

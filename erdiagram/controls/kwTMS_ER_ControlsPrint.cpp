// The zoom edits, the print dialog and the print preview.
#include "kwTMS_ER_Controls.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "kwTMS_ER_StdObjPrint.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QStatusBar>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------------
// Zoom edits

std::optional<int> ParseZoomText(const QString& AText)
{
    // Reads the number at the start of the text and ignores what follows, so "125%" gives 125 and
    // "12.9" with a decimal point gives 12. Text that does not start with a number character, even
    // a leading blank, gives no value.
    const QLocale loc;
    QString lead;
    for (QChar ch : AText) {
        if (ch == u'+' || ch == u'-' || ch.isDigit() || ch == u'E' || ch == u'e' ||
            ch == loc.groupSeparator().front() || ch == loc.decimalPoint().front())
            lead += ch;
        else
            break;
    }
    bool ok = false;
    // The user's locale is tried first, so that its separators count as typed. If it rejects the
    // text, the plain C notation gets a second chance. An empty lead fails both.
    double v = loc.toDouble(lead, &ok);
    if (!ok)
        v = lead.toDouble(&ok);
    // The bounds also protect the conversion below, because turning a double that is too large for
    // an int into one is undefined. "0.5" is refused, while "1e3" gives 1000.
    if (!ok || !std::isfinite(v) || v < 1 || v > 1e6)
        return std::nullopt;
    return int(v);
}

TTMS_ER_ZoomControlBaseKW::TTMS_ER_ZoomControlBaseKW(QWidget* AParent)
    : QWidget(AParent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this))
{
    // The text field stays empty here: CurrentZoom belongs to the derived class, whose override
    // cannot be reached from a base constructor. Each derived constructor therefore calls ShowZoom
    // itself.
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(FEdit, 1);
    lay->addWidget(FButton);
    FEdit->setObjectName(QStringLiteral("edZoom"));
    FEdit->setAlignment(Qt::AlignRight);
    FEdit->installEventFilter(this);
    FButton->setObjectName(QStringLiteral("btnZoomMenu"));
    FButton->setArrowType(Qt::DownArrow);
    FButton->setAutoRaise(true);
    FButton->setToolTip(QStringLiteral("Zoom steps"));
    // Giving the focus to the control as a whole puts it in the text field.
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(FEdit, &QLineEdit::returnPressed, this, &TTMS_ER_ZoomControlBaseKW::Accept);
    connect(FButton, &QToolButton::clicked, this, [this] {
        // A typed zoom is taken before the menu is built, so that the menu marks the step that is
        // then current.
        Accept();
        BuildMenu()->exec(mapToGlobal(QPoint(0, height())));
    });
}

QSize TTMS_ER_ZoomControlBaseKW::sizeHint() const
{
    // Room for "1000%", the largest step of the menu, so the width does not depend on the current
    // value.
    const QFontMetrics fm(FEdit->font());
    return {fm.horizontalAdvance(QStringLiteral("1000%")) + 24 + FButton->sizeHint().width(),
            FEdit->sizeHint().height()};
}

void TTMS_ER_ZoomControlBaseKW::SetMinZoom(int AValue)
{
    // The two setters push the other limit along, so the minimum never exceeds the maximum: with a
    // maximum of 400, a minimum of 500 makes both 500. The current zoom is not changed here.
    FMinZoom = AValue;
    if (FMaxZoom < FMinZoom)
        FMaxZoom = FMinZoom;
}

void TTMS_ER_ZoomControlBaseKW::SetMaxZoom(int AValue)
{
    FMaxZoom = AValue;
    if (FMinZoom > FMaxZoom)
        FMinZoom = FMaxZoom;
}

void TTMS_ER_ZoomControlBaseKW::ShowZoom()
{
    // setText also resets the modified flag of the line edit. The Escape handling in eventFilter
    // relies on that to tell typed text from shown text.
    FEdit->setText(QStringLiteral("%1%").arg(CurrentZoom()));
}

void TTMS_ER_ZoomControlBaseKW::Accept()
{
    // Text that is not a zoom is dropped, and ShowZoom writes the current value over it. ShowZoom
    // is needed after valid input too, since the value may have been clamped.
    if (const std::optional<int> z = ParseZoomText(FEdit->text()))
        SetZoomValue(*z);
    ShowZoom();
    AfterInput();
}

void TTMS_ER_ZoomControlBaseKW::Revert()
{
    // Nothing is parsed or set here; the typed text is simply replaced by the zoom in force.
    ShowZoom();
    AfterInput();
}

QMenu* TTMS_ER_ZoomControlBaseKW::BuildMenu()
{
    auto* menu = new QMenu(this);
    // The menu is made anew for each click and deletes itself when it closes, so a caller must not
    // keep the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int step : {1000, 400, 200, 150, 125, 100, 50, 25, 10}) {
        QAction* a = menu->addAction(QStringLiteral("%1%").arg(step));
        a->setCheckable(true);
        // The comparison uses whole percents, and a zoom between the steps leaves them all
        // unmarked.
        a->setChecked(step == CurrentZoom());
        connect(a, &QAction::triggered, this, [this, step] {
            SetZoomValue(step);
            ShowZoom();
        });
    }
    // Special entries carry negative tags instead of percents, and SetZoomValue of the derived
    // class translates them. ParseZoomText returns nothing below 1, so typed text cannot be
    // mistaken for a tag.
    const auto special = SpecialEntries();
    if (!special.isEmpty())
        menu->addSeparator();
    for (const auto& entry : special) {
        const auto tag = entry.second; // clang before 16 cannot capture a structured binding
        connect(menu->addAction(entry.first), &QAction::triggered, this, [this, tag] {
            SetZoomValue(tag);
            ShowZoom();
        });
    }
    return menu;
}

bool TTMS_ER_ZoomControlBaseKW::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(AEvent);
            // Escape takes back a zoom typed but not taken; with nothing typed it is the window's, which it
            // closes (the print preview opens with the focus in this field).
            if (k->key() == Qt::Key_Escape && FEdit->isModified()) {
                Revert();
                return true;
            }
            // Alt+Down opens the menu through the button, so it takes the same path as a click,
            // including the Accept of typed text.
            if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
                FButton->click();
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut && AcceptOnExit) {
            // Accept runs only when the number differs. It ends in AfterInput, which in the
            // diagram's control moves the focus to the view; merely passing through the field must
            // not do that. Text that cannot be parsed counts as unchanged here.
            if (ParseZoomText(FEdit->text()).value_or(CurrentZoom()) != CurrentZoom())
                Accept();
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

TTMS_ER_ZoomDiagramControlKW::TTMS_ER_ZoomDiagramControlKW(TTMS_ER_DiagramViewKW* AView, QWidget* AParent)
    : TTMS_ER_ZoomControlBaseKW(AParent), FView(AView)
{
    SetMinZoom(10);
    // The zoom also changes without this control, for example through the zoom tools, and the
    // signal keeps the text current. Without a view the control shows 100%.
    if (FView)
        connect(FView, &TTMS_ER_DiagramViewKW::ZoomChanged, this, [this] { ShowZoom(); });
    ShowZoom();
}

int TTMS_ER_ZoomDiagramControlKW::CurrentZoom() const
{
    // The fraction is cut off: two zoom-in clicks from 100 give 156.25, which shows as 156%.
    return FView ? int(FView->Zoom()) : 100;
}

void TTMS_ER_ZoomDiagramControlKW::SetZoomValue(int AValue)
{
    if (!FView)
        return;
    // Percents are positive, and -1 and -2 are the tags from SpecialEntries. Zero and other
    // negative values do nothing. The fit functions choose the zoom themselves, so Clamp is not
    // applied to them.
    if (AValue > 0)
        FView->SetZoom(Clamp(AValue));
    else if (AValue == -1)
        FView->FitModel();
    else if (AValue == -2)
        FView->FitSelection();
}

void TTMS_ER_ZoomDiagramControlKW::AfterInput()
{
    // After input the keyboard goes back to the diagram, so that its keys work without a click.
    if (FView)
        FView->setFocus();
}

QList<QPair<QString, int>> TTMS_ER_ZoomDiagramControlKW::SpecialEntries() const
{
    return {{QStringLiteral("Fit Model"), -1}, {QStringLiteral("Fit Selection"), -2}};
}

TTMS_ER_ZoomControlKW::TTMS_ER_ZoomControlKW(QWidget* AParent) : TTMS_ER_ZoomControlBaseKW(AParent)
{
    ShowZoom();
}

void TTMS_ER_ZoomControlKW::SetZoomValue(int AValue)
{
    // A negative value is a tag that OnGetSpecialZoom turns into a percent. Without a handler, or
    // when the handler leaves v alone, the result is 100.
    if (AValue < 0) {
        int v = 100;
        if (OnGetSpecialZoom)
            OnGetSpecialZoom(AValue, v);
        AValue = v;
    }
    AValue = Clamp(AValue);
    // The signal comes only for a real change, compared after clamping. This also ends the round
    // trip when a listener sets the same zoom again.
    if (AValue == FZoom)
        return;
    FZoom = AValue;
    ShowZoom();
    emit ZoomChanged(FZoom);
}

QList<QPair<QString, int>> TTMS_ER_ZoomControlKW::SpecialEntries() const
{
    // Without a handler the tags would have no meaning, so the menu offers only the steps, as in
    // the print dialog.
    if (!OnGetSpecialZoom)
        return {};
    return {{QStringLiteral("Fit Page"), -1}, {QStringLiteral("Fit Width"), -2}};
}

// ---------------------------------------------------------------------------------------------------------
// Printing

std::unique_ptr<QPrinter> CreateDiagramPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // With no printer installed the output becomes a PDF file, so printing and the preview still
    // have a page to work with.
    if (!HasInstalledPrinter())
        printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

std::unique_ptr<QPrinter> CreateDiagramPrinter(const TTMS_ER_DiagramKW& ADiagram)
{
    std::unique_ptr<QPrinter> printer = CreateDiagramPrinter();
    // Settings saved with the diagram take precedence over the default printer; ApplyPageSettings
    // does nothing when the diagram has none.
    ApplyPageSettings(ADiagram.PageSettings(), *printer);
    return printer;
}

TTMS_ER_PageSettingsKW PrinterPageSettings(const QPrinter& APrinter)
{
    // An empty printer name stands for PDF output, and ApplyPageSettings reads it the same way.
    // The two functions are a pair: one takes the state of a printer, the other puts it back.
    return {true, APrinter.outputFormat() == QPrinter::PdfFormat ? QString() : APrinter.printerName(),
            APrinter.pageLayout()};
}

void ApplyPageSettings(const TTMS_ER_PageSettingsKW& ASettings, QPrinter& APrinter)
{
    if (!ASettings.Given)
        return;
    if (ASettings.PrinterName.isEmpty()) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
    } else {
        APrinter.setOutputFormat(QPrinter::NativeFormat);
        APrinter.setPrinterName(ASettings.PrinterName);
    }
    // The layout is set last, so that it goes to the output format and printer chosen just above.
    APrinter.setPageLayout(ASettings.Layout);
}

TTMS_ER_PrintScaleKW& TTMS_ER_PrintFrmKW::RememberedScale()
{
    // One value for the whole program run, shared by all diagrams. It is changed only when the
    // dialog is accepted.
    static TTMS_ER_PrintScaleKW scale = TTMS_ER_PrintScaleKW::NoScale;
    return scale;
}

int TTMS_ER_PrintFrmKW::FitToPageZoom(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter)
{
    const TTMS_ER_MarginsKW& m = ADiagram.PrintMargins();
    // This changes the caller's printer: the diagram's margins are set on it, because the
    // printable area measured next depends on them.
    APrinter.setPageMargins(QMarginsF(m.Left, m.Top, m.Right, m.Bottom), QPageLayout::Millimeter);
    const QRectF page = APrinter.pageLayout().paintRectPixels(APrinter.resolution());
    const QRectF model = ADiagram.ModelRect();
    // An empty model has no width or height to divide by.
    if (model.isEmpty())
        return 100;
    // Model units count as 96 to the inch, so the ratio is printer dots per unit. At 1200 dpi it
    // is 12.5; a page 9600 dots wide holds a model 1536 units wide at 9600 / 1536 / 12.5 = 0.5,
    // which is 50%.
    const double ratio = APrinter.resolution() / 96.0;
    const double z = 100 * std::min(page.width() / model.width() / ratio, page.height() / model.height() / ratio);
    // The fraction is cut off, not rounded, so the scaled model does not grow past the page. The
    // clamp keeps an extremely large model at 1% and a tiny one at 1000%.
    return std::clamp(int(z), 1, 1000);
}

TTMS_ER_PrintFrmKW::TTMS_ER_PrintFrmKW(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, bool APreviewMode,
                                       QWidget* AParent)
    : QDialog(AParent), FDiagram(ADiagram), FPrinter(APrinter)
{
    // The dialog keeps references to the diagram and the printer, so both must outlive it. It
    // changes the printer while the user chooses, but stores its result in the diagram only in
    // accept.
    setObjectName(QStringLiteral("TTMS_ER_PrintFrmKW"));
    // The dialog starts from the settings it gave the diagram last, whichever printer it is handed.
    ApplyPageSettings(FDiagram.PageSettings(), FPrinter);
    setWindowTitle(APreviewMode ? QStringLiteral("Page and Printer Setup") : QStringLiteral("Print"));
    auto* lay = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* pf = new QFormLayout(printerBox);
    cboPrinter = new QComboBox(printerBox);
    cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        cboPrinter->addItem(name, name);
    // The empty data marks the PDF entry; Apply tests for it. The entry is always there, so the
    // list is never empty even without printers.
    cboPrinter->addItem(QStringLiteral("PDF file"), QString());
    const int current =
        cboPrinter->findData(FPrinter.outputFormat() == QPrinter::PdfFormat ? QString() : FPrinter.printerName());
    // findData returns -1 for a printer that is no longer installed; the first entry is then
    // chosen.
    cboPrinter->setCurrentIndex(std::max(0, current));
    btnProperties = new QPushButton(QStringLiteral("&Properties ..."), printerBox);
    btnProperties->setObjectName(QStringLiteral("btnProperties"));
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(cboPrinter, 1);
    printerRow->addWidget(btnProperties);
    // A label shows its "&" as the underlined key of its field only when it knows the field.
    auto* printerLabel = new QLabel(QStringLiteral("&Name:"), printerBox);
    printerLabel->setBuddy(cboPrinter);
    pf->addRow(printerLabel, printerRow);
    lay->addWidget(printerBox);
    // The page setup dialog sits behind a function member, so it can be exchanged. The function
    // returns true only if the user accepted the changes.
    ExecPrinterProperties = [this](QPrinter& APrinter) {
        QPageSetupDialog dlg(&APrinter, this);
        return dlg.exec() == QDialog::Accepted;
    };
    connect(btnProperties, &QPushButton::clicked, this, [this] { PropertiesClick(); });

    auto* row = new QHBoxLayout;
    auto* scaleBox = new QGroupBox(QStringLiteral("Scale:"), this);
    auto* sl = new QVBoxLayout(scaleBox);
    FNoScale = new QRadioButton(QStringLiteral("N&o scale (100%)"), scaleBox);
    FFitPage = new QRadioButton(QStringLiteral("&Fit to one page"), scaleBox);
    FCustom = new QRadioButton(QStringLiteral("&Custom scale:"), scaleBox);
    FZoom = new TTMS_ER_ZoomControlKW(scaleBox);
    FZoom->setObjectName(QStringLiteral("edCustomZoom"));
    FZoom->SetZoomValue(FDiagram.PrintZoom());
    auto* customRow = new QHBoxLayout;
    customRow->addWidget(FCustom);
    customRow->addWidget(FZoom);
    sl->addWidget(FNoScale);
    sl->addWidget(FFitPage);
    sl->addLayout(customRow);
    row->addWidget(scaleBox, 1);
    auto* orientBox = new QGroupBox(QStringLiteral("Orientation:"), this);
    auto* ol = new QVBoxLayout(orientBox);
    FPortrait = new QRadioButton(QStringLiteral("Por&trait"), orientBox);
    FLandscape = new QRadioButton(QStringLiteral("&Landscape"), orientBox);
    ol->addWidget(FPortrait);
    ol->addWidget(FLandscape);
    ol->addStretch();
    row->addWidget(orientBox);
    lay->addLayout(row);
    FInfo = new QLabel(this);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    lay->addWidget(FInfo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(APreviewMode ? QStringLiteral("Ok") : QStringLiteral("Print"));
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    (FPrinter.pageLayout().orientation() == QPageLayout::Landscape ? FLandscape : FPortrait)->setChecked(true);
    // The initial choices are set before the signals are connected, so they cause no calculation
    // of their own; the single Recompute at the end does it.
    switch (RememberedScale()) {
    case TTMS_ER_PrintScaleKW::NoScale:
        FNoScale->setChecked(true);
        break;
    case TTMS_ER_PrintScaleKW::FitToPage:
        FFitPage->setChecked(true);
        break;
    case TTMS_ER_PrintScaleKW::Custom:
        FCustom->setChecked(true);
        break;
    }
    // Choosing another radio button emits toggled twice, once for the button going off and once
    // for the one coming on. Only the second one recomputes.
    for (QRadioButton* b : {FNoScale, FFitPage, FCustom, FPortrait, FLandscape})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Recompute();
        });
    // In the other two modes the field only displays the calculated zoom, so its changes must not
    // start a calculation.
    connect(FZoom, &TTMS_ER_ZoomControlKW::ZoomChanged, this, [this] {
        if (FCustom->isChecked())
            Recompute();
    });
    connect(cboPrinter, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
    Recompute();
}

void TTMS_ER_PrintFrmKW::Apply()
{
    // The choices go to the printer at once, because the page count and the fit zoom are measured
    // on it. ExecutePrintDialog undoes this on a cancel.
    const QString name = cboPrinter->currentData().toString();
    if (name.isEmpty()) {
        FPrinter.setOutputFormat(QPrinter::PdfFormat);
    } else {
        FPrinter.setOutputFormat(QPrinter::NativeFormat);
        FPrinter.setPrinterName(name);
    }
    // The orientation is set after the printer has been selected, so that it applies to the newly
    // chosen one.
    FPrinter.setPageOrientation(FLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TTMS_ER_PrintFrmKW::Recompute()
{
    // The printer must have the current choices first, since both the fit zoom and the page grid
    // below are taken from it.
    Apply();
    int zoom = 100;
    if (FCustom->isChecked())
        zoom = FZoom->CurrentZoom();
    else if (FFitPage->isChecked())
        zoom = FitToPageZoom(FDiagram, FPrinter);
    FZoom->setEnabled(FCustom->isChecked());
    if (!FCustom->isChecked()) {
        // The field shows the calculated zoom without emitting ZoomChanged. It also keeps that
        // number: after a fit of 73%, switching to the custom scale starts at 73.
        const QSignalBlocker block(FZoom);
        FZoom->SetZoomValue(zoom);
    }
    // DiagramPageGrid reads the zoom from the diagram, so the trial value is put there just for
    // the call and the saved one restored. The diagram's own zoom changes only when the dialog is
    // accepted.
    const int saved = FDiagram.PrintZoom();
    FDiagram.SetPrintZoom(zoom);
    const TTMS_ER_PageGridKW g = DiagramPageGrid(FDiagram, FPrinter);
    FDiagram.SetPrintZoom(saved);
    const QPageLayout pl = FPrinter.pageLayout();
    const QSizeF mm = pl.pageSize().size(QPageSize::Millimeter);
    const bool landscape = pl.orientation() == QPageLayout::Landscape;
    // The page size does not include the orientation, so the sides are swapped by hand: A4 reads
    // 210 x 297 in portrait and 297 x 210 in landscape.
    const int w = RoundHalfUp(landscape ? mm.height() : mm.width()),
              h = RoundHalfUp(landscape ? mm.width() : mm.height());
    const QString paper = pl.pageSize().name();
    // A grid without pages also reads as one page. The longer text gives columns before rows: 2
    // rows of 3 pages show as "3 x 2 pages".
    FInfo->setText(g.Rows * g.Cols < 2 ? QStringLiteral("One page. Paper: %1 [%2 mm x %3 mm]").arg(paper).arg(w).arg(h)
                                       : QStringLiteral("%1 x %2 pages. Paper: %3 [%4 mm x %5 mm]")
                                             .arg(g.Cols)
                                             .arg(g.Rows)
                                             .arg(paper)
                                             .arg(w)
                                             .arg(h));
}

void TTMS_ER_PrintFrmKW::PropertiesClick()
{
    Apply(); // the chosen printer with the dialog's orientation
    if (!FPrinter.isValid()) {
        S_EBox(QStringLiteral("Cannot load printer driver."));
        return;
    }
    // If the user cancels, the function leaves the dialog's fields as they are and there is
    // nothing to recompute.
    if (!ExecPrinterProperties || !ExecPrinterProperties(FPrinter))
        return;
    {
        // The orientation comes from the printer now; the buttons only follow it.
        const QSignalBlocker blockPortrait(FPortrait), blockLandscape(FLandscape);
        (FPrinter.pageLayout().orientation() == QPageLayout::Landscape ? FLandscape : FPortrait)->setChecked(true);
    }
    // Recompute calls Apply, which writes the buttons' orientation to the printer. The buttons
    // must therefore have been updated above, or the orientation just chosen in the properties
    // would be overwritten.
    Recompute();
}

QString TTMS_ER_PrintFrmKW::InfoText() const
{
    return FInfo->text();
}

void TTMS_ER_PrintFrmKW::accept()
{
    Apply();
    FDiagram.SetPageSettings(PrinterPageSettings(FPrinter));
    // In the fit mode the field holds the calculated zoom, so the diagram stores a plain percent
    // in each case. That the user asked for a fit is kept separately in RememberedScale, and the
    // next dialog calculates it anew.
    FDiagram.SetPrintZoom(FNoScale->isChecked() ? 100 : FZoom->CurrentZoom());
    RememberedScale() = FNoScale->isChecked()   ? TTMS_ER_PrintScaleKW::NoScale
                        : FFitPage->isChecked() ? TTMS_ER_PrintScaleKW::FitToPage
                                                : TTMS_ER_PrintScaleKW::Custom;
    QDialog::accept();
}

namespace {

// The dialog changes the printer as the user chooses; a cancel gives the printer back as it was.
bool ExecutePrintDialog(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, bool APreviewMode, QWidget* AParent)
{
    // The state must be taken before the dialog is constructed, because its constructor already
    // applies the diagram's settings to the printer.
    const TTMS_ER_PageSettingsKW before = PrinterPageSettings(APrinter);
    TTMS_ER_PrintFrmKW dlg(ADiagram, APrinter, APreviewMode, AParent);
    if (dlg.exec() == QDialog::Accepted)
        return true;
    ApplyPageSettings(before, APrinter);
    return false;
}

} // namespace

bool TTMS_ER_PrintFrmKW::PrintExecute(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, QWidget* AParent)
{
    return ExecutePrintDialog(ADiagram, APrinter, false, AParent);
}

bool TTMS_ER_PrintFrmKW::PreviewExecute(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, QWidget* AParent)
{
    return ExecutePrintDialog(ADiagram, APrinter, true, AParent);
}

namespace {

// Where the last closed preview stood. The defaults, the first page at 100%, serve the first
// preview of a program run.
struct TRememberedPreview
{
    int Zoom = 100, Row = 1, Col = 1;
};

// The destructor of the preview writes this value and the next constructor reads it. It is not
// tied to a diagram, so the page may not exist in the next one; GoTo clamps it.
TRememberedPreview& RememberedPreview()
{
    static TRememberedPreview remembered;
    return remembered;
}

} // namespace

TTMS_ER_PreviewFrmKW::TTMS_ER_PreviewFrmKW(TTMS_ER_DiagramKW& ADiagram, QWidget* AParent)
    : QDialog(AParent), FDiagram(ADiagram), FPrinter(CreateDiagramPrinter(ADiagram))
{
    setObjectName(QStringLiteral("TTMS_ER_PreviewFrmKW"));
    setWindowTitle(QStringLiteral("Diagram Print Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    QAction* print = bar->addAction(S_ThemeIcon(QStringLiteral("document-print")), QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("acPrintDiagram"));
    print->setToolTip(QStringLiteral("Print"));
    // Printing from the preview uses the preview's own printer, so the page setup made here
    // carries over to the print dialog.
    connect(print, &QAction::triggered, this, [this] {
        if (TTMS_ER_PrintFrmKW::PrintExecute(FDiagram, *FPrinter, this))
            PrintDiagramAskingForFile(FDiagram, *FPrinter, this);
    });
    QAction* setup = bar->addAction(S_ThemeIcon(QStringLiteral("document-page-setup")), QStringLiteral("Page Setup"));
    setup->setObjectName(QStringLiteral("acPageSetup"));
    connect(setup, &QAction::triggered, this, [this] {
        if (TTMS_ER_PrintFrmKW::PreviewExecute(FDiagram, *FPrinter, this)) {
            // New page settings can change the number of rows and columns. The grid is read first,
            // so that the previewChanged handler works out row and column with the new values.
            ReadPages();
            FPreview->updatePreview();
        }
    });
    // The zoom field is created before the preview widget. Its handler for the special entries
    // uses FPreview only when it is called, which is after the constructor has set it.
    FZoom = new TTMS_ER_ZoomControlKW(bar);
    FZoom->OnGetSpecialZoom = [this](int ATag, int& AValue) {
        // "Fit Page" and "Fit Width" are what the preview widget fits; the zoom edit then shows the result.
        if (ATag == -1)
            FPreview->fitInView();
        else if (ATag == -2)
            FPreview->fitToWidth();
        else
            return;
        AValue = int(FPreview->zoomFactor() * 100);
    };
    bar->addWidget(FZoom);
    layout->addWidget(bar);

    FPreview = new QPrintPreviewWidget(FPrinter.get(), this);
    FPreview->setObjectName(QStringLiteral("PreviewWindow"));
    FPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(FPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { PrintDiagram(FDiagram, *p); });
    connect(FPreview, &QPrintPreviewWidget::previewChanged, this, [this] {
        // Pages are numbered row by row. With 3 columns, page 5 gives row 4 / 3 + 1 = 2 and column
        // 4 % 3 + 1 = 2. The test before it avoids a division by zero when there is no grid.
        const int page = FPreview->currentPage();
        if (FGrid.Cols > 0 && page > 0) {
            FRow = (page - 1) / FGrid.Cols + 1;
            FCol = (page - 1) % FGrid.Cols + 1;
        }
        UpdateStatus();
    });
    FPreview->installEventFilter(this);
    // Key events go to whichever inner widget of the preview has the focus, so the filter is
    // installed on its children as well.
    for (QWidget* w : FPreview->findChildren<QWidget*>())
        w->installEventFilter(this);
    layout->addWidget(FPreview, 1);

    auto* status = new QStatusBar(this);
    for (QLabel*& l : FStatus) {
        l = new QLabel(status);
        status->addWidget(l);
    }
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    // The preview is changed only if its rounded percent differs from the field. The added 0.5
    // matters: 0.29 * 100 comes out slightly below 29 in floating point and would otherwise be cut
    // to 28.
    connect(FZoom, &TTMS_ER_ZoomControlKW::ZoomChanged, this, [this](int AZoom) {
        if (int(FPreview->zoomFactor() * 100 + 0.5) != AZoom)
            FPreview->setZoomFactor(AZoom / 100.0);
    });

    // The grid comes first because the previewChanged handler and GoTo both depend on it.
    ReadPages();
    const TRememberedPreview& r = RememberedPreview();
    // The preview has to generate its pages before GoTo can move to one of them. Row and column
    // are taken from the remembered value and not from the members, which the previewChanged
    // handler may have set in between.
    FPreview->updatePreview();
    SetZoom(r.Zoom);
    GoTo(r.Row, r.Col);
    resize(sizeHint().expandedTo(QSize(900, 700)));
}

TTMS_ER_PreviewFrmKW::~TTMS_ER_PreviewFrmKW()
{
    // The child widgets still exist in the destructor's body, so the zoom field can be read here.
    RememberedPreview() = {Zoom(), FRow, FCol};
}

void TTMS_ER_PreviewFrmKW::ReadPages()
{
    // Call this after each change of the printer or its page settings; otherwise the row and
    // column calculations use an outdated grid. GoTo then pulls the current position inside the
    // new grid.
    FGrid = DiagramPageGrid(FDiagram, *FPrinter);
    GoTo(FRow, FCol);
}

int TTMS_ER_PreviewFrmKW::Zoom() const
{
    return FZoom->CurrentZoom();
}

void TTMS_ER_PreviewFrmKW::SetZoom(int APercent)
{
    FZoom->SetZoomValue(std::clamp(APercent, 1, 1000));
    // The factor is set directly because the field emits nothing when it already holds the value.
    // It is read back from the field, whose own limits may have changed it.
    FPreview->setZoomFactor(FZoom->CurrentZoom() / 100.0);
}

void TTMS_ER_PreviewFrmKW::GoTo(int ARow, int ACol)
{
    // Without a grid the position falls back to 1, 1 and the preview is left alone. Otherwise
    // values outside the grid are clamped, so callers may pass 0 or one step too many.
    if (FGrid.Rows < 1 || FGrid.Cols < 1) {
        FRow = FCol = 1;
    } else {
        FRow = std::clamp(ARow, 1, FGrid.Rows);
        FCol = std::clamp(ACol, 1, FGrid.Cols);
        // This is the reverse of the calculation in the previewChanged handler: with 3 columns,
        // row 2 and column 2 give page (2 - 1) * 3 + 2 = 5.
        if (FPreview)
            FPreview->setCurrentPage((FRow - 1) * FGrid.Cols + FCol);
    }
    UpdateStatus();
}

QStringList TTMS_ER_PreviewFrmKW::StatusTexts() const
{
    return {FStatus[0]->text(), FStatus[1]->text(), FStatus[2]->text()};
}

void TTMS_ER_PreviewFrmKW::UpdateStatus()
{
    // The labels are created late in the constructor, after the signal that leads here is
    // connected; a call before that has nothing to write to.
    if (!FStatus[0])
        return;
    const bool pages = FGrid.Rows > 0 && FGrid.Cols > 0;
    FStatus[0]->setText(pages ? QStringLiteral("Row %1 of %2").arg(FRow).arg(FGrid.Rows) : QString());
    FStatus[1]->setText(pages ? QStringLiteral("Col %1 of %2").arg(FCol).arg(FGrid.Cols) : QString());
    FStatus[2]->setText(pages && FGrid.Rows * FGrid.Cols > 1
                            ? QStringLiteral("Use CTRL + <direction> to navigate between rows and columns")
                            : QString());
}

// Returns true for a key it has used up, which eventFilter then keeps from the preview widget. A
// false leaves the key to the widget's own handling, as for Home without Ctrl.
bool TTMS_ER_PreviewFrmKW::HandleKey(QKeyEvent* AEvent)
{
    const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
    const bool keypad = AEvent->modifiers() & Qt::KeypadModifier;
    switch (AEvent->key()) {
    case Qt::Key_PageUp:
        // Page Up and Page Down walk through all pages in order: with 3 columns, Page Down from
        // row 1, column 3 goes to row 2, column 1, and Page Up goes back. At either end nothing
        // moves, but the key still counts as used.
        if (FCol > 1)
            GoTo(FRow, FCol - 1);
        else if (FRow > 1)
            GoTo(FRow - 1, FGrid.Cols);
        return true;
    case Qt::Key_PageDown:
        if (FCol < FGrid.Cols)
            GoTo(FRow, FCol + 1);
        else if (FRow < FGrid.Rows)
            GoTo(FRow + 1, 1);
        return true;
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        GoTo(1, 1);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        GoTo(FGrid.Rows, FGrid.Cols);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!ctrl)
            return false;
        // Each comparison yields 0 or 1, so exactly one coordinate moves by one. Unlike with Page
        // Down there is no wrap to the next row: GoTo clamps at the edge of the grid.
        GoTo(FRow + (AEvent->key() == Qt::Key_Down) - (AEvent->key() == Qt::Key_Up),
             FCol + (AEvent->key() == Qt::Key_Right) - (AEvent->key() == Qt::Key_Left));
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!keypad)
            return false;
        // Steps of 10 percent; SetZoom limits the result, so minus at 10% gives 1% and not 0.
        SetZoom(Zoom() + (AEvent->key() == Qt::Key_Plus ? 10 : -10));
        return true;
    default:
        return false;
    }
}

void TTMS_ER_PreviewFrmKW::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // The scroll position depends on the size the view has been given, so this waits until the
    // dialog is being shown.
    ShowPageTop();
}

void TTMS_ER_PreviewFrmKW::ShowPageTop()
{
    // The preview keeps the middle of its scene in view when it is laid out and zoomed, which shows a page
    // taller than the window from its middle. A page begins at the top, where the preview shows a page it
    // moves to: its corner a few pixels inside the view.
    auto* view = FPreview->findChild<QGraphicsView*>();
    // The graphics view is an inner part of Qt's preview widget and is found by its type. If it or
    // its scene is missing, the scroll position stays as it is.
    if (!view || !view->scene())
        return;
    // The scene lists its items in stacking order, which says nothing about page numbers. Taking
    // only items without a parent and sorting them from top to bottom, then left to right, puts
    // page n at index n - 1.
    std::vector<const QGraphicsItem*> pages;
    for (const QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            pages.push_back(item);
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        return a->pos().y() < b->pos().y() || (a->pos().y() == b->pos().y() && a->pos().x() < b->pos().x());
    });
    // currentPage counts from 1; a number without a matching item ends the function before the
    // list is accessed.
    const int page = FPreview->currentPage();
    if (page < 1 || page > int(pages.size()))
        return;
    constexpr int margin = 10;
    // The corner is in viewport pixels at the current scroll position, so adding it to the scroll
    // value brings it to the edge. With a value of 400 and a corner at -250, 400 - 250 - 10 = 140
    // leaves the page 10 pixels below the top.
    const QPoint corner = view->mapFromScene(pages[size_t(page - 1)]->pos());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + corner.x() - margin);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + corner.y() - margin);
}

bool TTMS_ER_PreviewFrmKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The filter sees the key before the preview widget does, which would otherwise scroll by
    // itself on keys such as Page Down.
    if (AEvent->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(AEvent)))
        return true;
    return QDialog::eventFilter(AWatched, AEvent);
}

void ShowDiagramPreview(TTMS_ER_DiagramKW& ADiagram, QWidget* AParent,
                        const std::function<void(QWidget& APreview)>& ABeforeShow)
{
    // The dialog is modal and lives on the stack, so its destructor stores the zoom and page as
    // soon as this function ends. ABeforeShow receives it fully built but not yet shown, and must
    // not keep the reference.
    TTMS_ER_PreviewFrmKW dlg(ADiagram, AParent);
    if (ABeforeShow)
        ABeforeShow(dlg);
    dlg.exec();
}

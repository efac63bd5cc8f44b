#pragma once
// The controls around an ER diagram: the diagram actions and their registry, the mouse tools behind the
// tool actions, the tool bar built from a diagram's actions, the zoom edits, the print dialog and the
// print preview.
#include "kwTMS_ER_StdObjPrint.h"
#include "kwTMS_ER_StdObjView.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QToolButton;
class QComboBox;
class QRadioButton;
class QLabel;
class QPrinter;
class QPushButton;
class QKeyEvent;
class QPrintPreviewWidget;

// ---------------------------------------------------------------------------------------------------------
// Actions

class TTMS_ER_ActionBaseKW : public QAction
{
    Q_OBJECT
public:
    explicit TTMS_ER_ActionBaseKW(QObject* AParent = nullptr);
    TTMS_ER_DiagramViewKW* Diagram() const { return FDiagram; }
    void SetDiagram(TTMS_ER_DiagramViewKW* AView);
    virtual bool IsActive() const { return isChecked(); }
    virtual bool IsContainer() const { return false; }
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual QString GetActionHint() const { return {}; }
    // The control that stands for a container action on a tool bar.
    virtual QWidget* CreateControl(QWidget* AOwner);
    // Enabled while a diagram is bound; Checked follows IsActive.
    virtual void UpdateTarget();
    void ExecuteTarget();

protected:
    QPointer<TTMS_ER_DiagramViewKW> FDiagram;
};

using TTMS_ER_ActionFactoryKW = std::function<TTMS_ER_ActionBaseKW*(QObject* AParent)>;

struct TTMS_ER_ActionClassKW
{
    QString ClassName, Category;
    TTMS_ER_ActionFactoryKW Create;
};

// The process-wide registry of action classes in registration order; a class is registered once.
void RegisterDiagramActionClass(const QString& AClassName, const QString& ACategory, TTMS_ER_ActionFactoryKW AFactory);
const TTMS_ER_ActionClassKW* FindDiagramActionClass(const QString& AClassName);
const std::vector<TTMS_ER_ActionClassKW>& DiagramActionClasses();
// Registers the twelve standard classes (once).
void RegisterStandardDiagramActions();
// One action of every registered class for the view, in registration order.
void CreateDiagramActions(TTMS_ER_DiagramViewKW* AView);

// File dialogs are asked through this hook so tests and other front ends can answer them.
struct TTMS_ER_FileDialogRequestKW
{
    bool Save = false;
    QString Title, Filter, DefaultSuffix;
    int FilterIndex = 0; // chosen filter, from 0
    QString Directory{}; // the folder shown first
};
using TTMS_ER_FileDialogHookKW = std::function<QString(QWidget* AParent, TTMS_ER_FileDialogRequestKW& ARequest)>;
TTMS_ER_FileDialogHookKW& DiagramFileDialogHook();

// The picture file name of the export: an extension other than the three picture types is replaced by
// the one of the chosen filter (0 PNG, 1 SVG, 2 BMP).
QString ExportFileNameForFilter(const QString& AFileName, int AFilterIndex);

// Tools
// A tool that draws a rubber band while the left button is held.
class TTMS_ER_RubberBandToolKW : public TTMS_ER_DiagramToolBaseKW
{
public:
    bool MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, QPoint APos) override;
    bool MouseMove(Qt::KeyboardModifiers AShift, QPoint APos) override;
    void Cancel() override;

protected:
    // Hides the band; the dragged rectangle from the start point to APos, normalised.
    QRect EndBand(QPoint APos);
    QPoint FStart;

private:
    class QRubberBand* FBand = nullptr;
};

class TTMS_ER_DiagramSnapShotToolKW : public TTMS_ER_RubberBandToolKW
{
public:
    Qt::CursorShape GetCursor() const override { return Qt::CrossCursor; }
    bool MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, QPoint APos) override;
};

class TTMS_ER_DiagramZoomToolBaseKW : public TTMS_ER_RubberBandToolKW
{
public:
    explicit TTMS_ER_DiagramZoomToolBaseKW(bool AZoomIn) : FDefaultIn(AZoomIn), FIn(AZoomIn) {}
    Qt::CursorShape GetCursor() const override { return FIn ? Qt::CrossCursor : Qt::PointingHandCursor; }
    bool ZoomingIn() const { return FIn; }
    bool MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, QPoint APos) override;
    void KeyDown(int AKey, Qt::KeyboardModifiers AShift) override;
    void KeyUp(int AKey, Qt::KeyboardModifiers AShift) override;
    void Cancel() override;

private:
    bool FDefaultIn, FIn;
};

// ---------------------------------------------------------------------------------------------------------
// Zoom edits

// The zoom a typed text stands for: its leading sign, digits, exponent and separator characters as a
// number, whole part; nothing for text that gives no number above 0.
std::optional<int> ParseZoomText(const QString& AText);

class TTMS_ER_ZoomControlBaseKW : public QWidget
{
    Q_OBJECT
public:
    explicit TTMS_ER_ZoomControlBaseKW(QWidget* AParent = nullptr);
    int MinZoom() const { return FMinZoom; }
    int MaxZoom() const { return FMaxZoom; }
    void SetMinZoom(int AValue);
    void SetMaxZoom(int AValue);
    bool AcceptOnExit = true;
    virtual int CurrentZoom() const = 0;
    virtual void SetZoomValue(int AValue) = 0;
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* DropButton() const { return FButton; }
    // Reads the edit: a usable number sets the zoom, anything else shows the current zoom again.
    void Accept();
    void Revert();
    QMenu* BuildMenu();
    QSize sizeHint() const override;

protected:
    virtual void AfterInput() {}
    virtual QList<QPair<QString, int>> SpecialEntries() const = 0;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
    void ShowZoom();
    int Clamp(int AValue) const { return std::clamp(AValue, FMinZoom, FMaxZoom); }

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
    int FMinZoom = 1, FMaxZoom = 1000;
};

class TTMS_ER_ZoomDiagramControlKW : public TTMS_ER_ZoomControlBaseKW
{
    Q_OBJECT
public:
    explicit TTMS_ER_ZoomDiagramControlKW(TTMS_ER_DiagramViewKW* AView, QWidget* AParent = nullptr);
    int CurrentZoom() const override;
    void SetZoomValue(int AValue) override;

protected:
    void AfterInput() override;
    QList<QPair<QString, int>> SpecialEntries() const override;

private:
    QPointer<TTMS_ER_DiagramViewKW> FView;
};

class TTMS_ER_ZoomControlKW : public TTMS_ER_ZoomControlBaseKW
{
    Q_OBJECT
public:
    explicit TTMS_ER_ZoomControlKW(QWidget* AParent = nullptr);
    int CurrentZoom() const override { return FZoom; }
    void SetZoomValue(int AValue) override;
    std::function<void(int ATag, int& AValue)> OnGetSpecialZoom;

signals:
    void ZoomChanged(int AZoom);

protected:
    QList<QPair<QString, int>> SpecialEntries() const override;

private:
    int FZoom = 100;
};

// ---------------------------------------------------------------------------------------------------------
// Tool bar

class TTMS_ER_ToolbarKW : public QToolBar
{
    Q_OBJECT
public:
    explicit TTMS_ER_ToolbarKW(QWidget* AParent = nullptr);
    TTMS_ER_DiagramViewKW* Diagram() const { return FView; }
    // Rebuilds the buttons from the view's actions: one per action, a separator between categories.
    void SetDiagram(TTMS_ER_DiagramViewKW* AView);
    // Hides or shows the buttons of an action class.
    void SetItemVisible(const QString& AClassName, bool AVisible);
    bool IsVisibleItem(const QString& AClassName) const;

private:
    void RebuildButtons();
    QPointer<TTMS_ER_DiagramViewKW> FView;
    QStringList FHidden;
};

// ---------------------------------------------------------------------------------------------------------
// Print dialog and preview

// The scale chosen in the print dialog (remembered for the process).
enum class TTMS_ER_PrintScaleKW { NoScale, FitToPage, Custom };

class TTMS_ER_PrintFrmKW : public QDialog
{
    Q_OBJECT
public:
    TTMS_ER_PrintFrmKW(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, bool APreviewMode, QWidget* AParent = nullptr);
    // The print and setup dialogs; true when confirmed (the printer and the diagram's print zoom are set).
    static bool PrintExecute(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, QWidget* AParent = nullptr);
    static bool PreviewExecute(TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, QWidget* AParent = nullptr);
    static TTMS_ER_PrintScaleKW& RememberedScale();
    // The zoom that fits the diagram on one page of APrinter.
    static int FitToPageZoom(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter);
    QString InfoText() const;
    void Apply();
    void accept() override;
    // "&Properties ...": the printer's paper and orientation dialog, preset with the dialog's orientation;
    // after OK its paper and orientation become the dialog's.
    void PropertiesClick();
    // The printer's properties dialog; false when cancelled. Replaceable for tests.
    std::function<bool(QPrinter& APrinter)> ExecPrinterProperties;
    QPushButton* btnProperties;

private:
    void Recompute();
    TTMS_ER_DiagramKW& FDiagram;
    QPrinter& FPrinter;
    QComboBox* cboPrinter;
    QRadioButton *FNoScale, *FFitPage, *FCustom, *FPortrait, *FLandscape;
    TTMS_ER_ZoomControlKW* FZoom;
    QLabel* FInfo;
};

// The print preview: the pages of the printout one at a time, a tool bar with "Print", "Page Setup" and the
// zoom (with "Fit Page" and "Fit Width"), a status bar with the page's row and column. Zoom, row and column
// are remembered for the next preview in the same run of the program.
class TTMS_ER_PreviewFrmKW : public QDialog
{
    Q_OBJECT
public:
    TTMS_ER_PreviewFrmKW(TTMS_ER_DiagramKW& ADiagram, QWidget* AParent = nullptr);
    ~TTMS_ER_PreviewFrmKW() override;

    int Zoom() const;
    void SetZoom(int APercent);
    int Row() const { return FRow; }
    int Col() const { return FCol; }
    int RowCount() const { return FGrid.Rows; }
    int ColCount() const { return FGrid.Cols; }
    // Row and column clamped to the pages there are.
    void GoTo(int ARow, int ACol);
    QStringList StatusTexts() const;
    QPrintPreviewWidget* PreviewWidget() const { return FPreview; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void ReadPages();
    void UpdateStatus();
    bool HandleKey(QKeyEvent* AEvent);
    // Scrolls the current page's top left corner into the view's top left.
    void ShowPageTop();
    TTMS_ER_DiagramKW& FDiagram;
    std::unique_ptr<QPrinter> FPrinter;
    QPrintPreviewWidget* FPreview;
    TTMS_ER_ZoomControlKW* FZoom;
    QLabel* FStatus[3];
    TTMS_ER_PageGridKW FGrid;
    int FRow = 1, FCol = 1;
};

// Shows the print preview of the diagram (modal) and prints from it on request.
void ShowDiagramPreview(TTMS_ER_DiagramKW& ADiagram, QWidget* AParent,
                        const std::function<void(QWidget& APreview)>& ABeforeShow = {});
// A printer for the diagram: the default printer when one is installed, else a PDF printer.
std::unique_ptr<QPrinter> CreateDiagramPrinter();
// The same with the page settings the print dialog gave the diagram.
std::unique_ptr<QPrinter> CreateDiagramPrinter(const TTMS_ER_DiagramKW& ADiagram);
// The printer's choice, paper and orientation as page settings, and back.
TTMS_ER_PageSettingsKW PrinterPageSettings(const QPrinter& APrinter);
void ApplyPageSettings(const TTMS_ER_PageSettingsKW& ASettings, QPrinter& APrinter);
// Prints the diagram on APrinter. A PDF printer without a file first asks for one (the dialog starts where the
// last PDF print went); false when the user cancels that question.
bool PrintDiagramAskingForFile(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, QWidget* AParent);

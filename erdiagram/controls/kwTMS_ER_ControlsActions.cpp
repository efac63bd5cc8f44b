// The diagram actions, their registry, the mouse tools and the tool bar.
#include "kwTMS_ER_Controls.h"

#include "application/kwLook.h"
#include "kwTMS_ER_StdObjPrint.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QRubberBand>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>

// ---------------------------------------------------------------------------------------------------------
// Icons: the desktop theme's or the bundled one, else a small drawing of our own.

namespace {

// Paints ADraw onto a transparent 32 by 32 pixmap, so the drawings use coordinates from 0 to 32.
// The pen takes the palette's text colour at the moment the icon is made; a later palette change
// does not recolour it. QPixmap and the palette need a running QApplication.
QIcon DrawnIcon(const std::function<void(QPainter&)>& ADraw)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 2.5));
    ADraw(p);
    return QIcon(pm);
}

// The horizontal bar is drawn in both cases; APlus adds the vertical one that turns the minus into
// a plus.
QIcon Magnifier(bool APlus)
{
    return DrawnIcon([APlus](QPainter& p) {
        p.drawEllipse(QRectF(4, 4, 17, 17));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.drawLine(QPointF(8, 12.5), QPointF(17, 12.5));
        if (APlus)
            p.drawLine(QPointF(12.5, 8), QPointF(12.5, 17));
    });
}

// The theme's icon or the program's bundled one of that name, else a drawing of our own.
QIcon ThemeIcon(const char* AName, const std::function<QIcon()>& AFallback)
{
    const QIcon icon = S_ThemeIcon(QLatin1String(AName));
    return icon.isNull() ? AFallback() : icon;
}

QIcon StdIcon(QStyle::StandardPixmap APixmap)
{
    return QApplication::style()->standardIcon(APixmap);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Action base and registry

TTMS_ER_ActionBaseKW::TTMS_ER_ActionBaseKW(QObject* AParent) : QAction(AParent)
{
    // Each trigger, whether from a button, a menu or a shortcut, goes through ExecuteTarget, so
    // the toggling and the error message there serve all derived actions.
    connect(this, &QAction::triggered, this, [this] { ExecuteTarget(); });
}

// A null AView is allowed: UpdateTarget then disables the action, and ExecuteTarget returns at
// once.
void TTMS_ER_ActionBaseKW::SetDiagram(TTMS_ER_DiagramViewKW* AView)
{
    FDiagram = AView;
    UpdateTarget();
}

// The default suits actions without a widget of their own. An action whose IsContainer returns
// true must override it, because RebuildButtons uses the returned widget straight away.
QWidget* TTMS_ER_ActionBaseKW::CreateControl(QWidget*)
{
    return nullptr;
}

void TTMS_ER_ActionBaseKW::UpdateTarget()
{
    setEnabled(FDiagram != nullptr);
    // Qt flips the mark of a checkable action on a click, before triggered is emitted. Taking the
    // mark from IsActive puts it back in step with the view. setChecked does not emit triggered,
    // so this cannot start the action again.
    if (isCheckable())
        setChecked(IsActive());
}

void TTMS_ER_ActionBaseKW::ExecuteTarget()
{
    if (!FDiagram)
        return;
    try {
        // Triggering an active action switches it off. For the select action Deactivate does
        // nothing, and the UpdateTarget below restores the mark that the click has just removed.
        if (IsActive())
            Deactivate();
        else
            Activate();
    } catch (const std::exception& e) {
        // Loading, saving, exporting and printing all run inside Activate. A std::exception from
        // them becomes a message here, since Qt does not support exceptions that leave a slot.
        QMessageBox::critical(FDiagram->window(), QStringLiteral("ER Diagrammer"), QString::fromUtf8(e.what()));
    }
    UpdateTarget();
}

namespace {
std::vector<TTMS_ER_ActionClassKW>& Registry()
{
    // The list is built on first use, so a class can be registered from a static initializer of
    // another source file, whatever order those run in.
    static std::vector<TTMS_ER_ActionClassKW> list;
    return list;
}
} // namespace

void RegisterDiagramActionClass(const QString& AClassName, const QString& ACategory, TTMS_ER_ActionFactoryKW AFactory)
{
    // The first registration of a name wins and a repeated one is ignored. The order of
    // registration matters: CreateDiagramActions makes the actions in this order, and the tool bar
    // shows them in it.
    if (FindDiagramActionClass(AClassName))
        return;
    Registry().push_back({AClassName, ACategory, std::move(AFactory)});
}

const TTMS_ER_ActionClassKW* FindDiagramActionClass(const QString& AClassName)
{
    // The result points into the vector, so it holds only until the next registration, which may
    // move the elements.
    for (const TTMS_ER_ActionClassKW& c : Registry())
        if (c.ClassName == AClassName)
            return &c;
    return nullptr;
}

const std::vector<TTMS_ER_ActionClassKW>& DiagramActionClasses()
{
    return Registry();
}

TTMS_ER_FileDialogHookKW& DiagramFileDialogHook()
{
    // The hook is returned by reference, so a caller can put another function in place of this Qt
    // dialog. A replacement has to keep the same contract: return an empty string on cancel, and
    // write the filter the user chose back to FilterIndex.
    static TTMS_ER_FileDialogHookKW hook = [](QWidget* AParent, TTMS_ER_FileDialogRequestKW& r) {
        QFileDialog dlg(AParent, r.Title, r.Directory, r.Filter);
        dlg.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!r.DefaultSuffix.isEmpty())
            dlg.setDefaultSuffix(r.DefaultSuffix);
        const QStringList filters = r.Filter.split(QStringLiteral(";;"));
        if (r.FilterIndex >= 0 && r.FilterIndex < filters.size())
            dlg.selectNameFilter(filters[r.FilterIndex]);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        // This is -1 when the dialog's filter text is not found in the list;
        // ExportFileNameForFilter clamps such a value to the first filter.
        r.FilterIndex = int(filters.indexOf(dlg.selectedNameFilter()));
        return dlg.selectedFiles().first();
    };
    return hook;
}

QString ExportFileNameForFilter(const QString& AFileName, int AFilterIndex)
{
    const QFileInfo fi(AFileName);
    // The lower-case form serves only the comparison: "erd.PNG" is returned with its own spelling.
    // An image extension typed by the user also wins over the chosen filter.
    const QString ext = fi.suffix().toLower();
    if (ext == QLatin1String("png") || ext == QLatin1String("svg") || ext == QLatin1String("bmp"))
        return AFileName;
    static const char* const byFilter[] = {"png", "svg", "bmp"};
    // The array follows the filter order in ExportDiagram, so the two must change together.
    // Clamping keeps an index such as -1 inside the array, which gives "png".
    const QString wanted = QLatin1String(byFilter[std::clamp(AFilterIndex, 0, 2)]);
    // The extra 1 removes the dot. For "erd.jpg" with filter 1, 7 - 3 - 1 leaves "erd", and the
    // result is "erd.svg"; a plain "erd" with filter 0 becomes "erd.png".
    const QString base = fi.suffix().isEmpty() ? AFileName : AFileName.left(AFileName.size() - fi.suffix().size() - 1);
    return base + u'.' + wanted;
}

// ---------------------------------------------------------------------------------------------------------
// The standard actions

namespace {

// An action that runs one function on the view. The function is passed in by the factory, so such
// an action needs no class of its own.
class TSimpleAction : public TTMS_ER_ActionBaseKW
{
public:
    TSimpleAction(QObject* AParent, const char* AClassName, const QString& AHint, const QIcon& AIcon,
                  std::function<void(TTMS_ER_DiagramViewKW&)> AActivate)
        : TTMS_ER_ActionBaseKW(AParent), FHint(AHint), FActivate(std::move(AActivate))
    {
        // The object name must be the registered class name, because the tool bar looks the action
        // up in the registry by it and leaves out an action it cannot find.
        setObjectName(QLatin1String(AClassName));
        setText(AHint);
        setToolTip(AHint);
        setIcon(AIcon);
    }
    QString GetActionHint() const override { return FHint; }
    void Activate() override
    {
        if (FDiagram)
            FActivate(*FDiagram);
    }

private:
    QString FHint;
    std::function<void(TTMS_ER_DiagramViewKW&)> FActivate;
};

// A tool action: checked while its tool is the view's tool; the select action has no tool.
class TToolAction : public TTMS_ER_ActionBaseKW
{
public:
    TToolAction(QObject* AParent, const char* AClassName, const QString& AHint, const QIcon& AIcon,
                std::unique_ptr<TTMS_ER_DiagramToolBaseKW> ATool)
        : TTMS_ER_ActionBaseKW(AParent), FHint(AHint), FTool(std::move(ATool))
    {
        setObjectName(QLatin1String(AClassName));
        setText(AHint);
        setToolTip(AHint);
        setIcon(AIcon);
        setCheckable(true);
    }
    // The view keeps a plain pointer to the tool that this action owns. Taking the tool off the
    // view before FTool is destroyed prevents that pointer from outliving it.
    ~TToolAction() override
    {
        if (FDiagram && FTool && FDiagram->Tool() == FTool.get())
            FDiagram->SetTool(nullptr);
    }
    QString GetActionHint() const override { return FHint; }
    // For the select action FTool is null, so it counts as active exactly when the view has no
    // tool.
    bool IsActive() const override { return FDiagram && FDiagram->Tool() == FTool.get(); }
    void Activate() override
    {
        // ExecuteTarget has already checked FDiagram. SetTool comes before Execute, so the tool is
        // the view's tool by the time it runs; for the select action this clears the current tool.
        FDiagram->SetTool(FTool.get());
        if (FTool)
            FTool->Execute();
    }
    void Deactivate() override
    {
        // Without a tool there is nothing to switch off, so the select action stays active when it
        // is clicked again.
        if (FTool)
            FDiagram->SetTool(nullptr);
    }
    TTMS_ER_DiagramToolBaseKW* Tool() const { return FTool.get(); }

private:
    QString FHint;
    std::unique_ptr<TTMS_ER_DiagramToolBaseKW> FTool;
};

// An action that supplies a widget instead of a button: IsContainer makes RebuildButtons call
// CreateControl, and AOwner becomes the parent of the new zoom control.
class TZoomEditAction : public TTMS_ER_ActionBaseKW
{
public:
    explicit TZoomEditAction(QObject* AParent) : TTMS_ER_ActionBaseKW(AParent)
    {
        setObjectName(QStringLiteral("TTMS_ER_ZoomEditContainerActionKW"));
        setText(GetActionHint());
    }
    QString GetActionHint() const override { return QStringLiteral("Zoom Control"); }
    bool IsContainer() const override { return true; }
    QWidget* CreateControl(QWidget* AOwner) override { return new TTMS_ER_ZoomDiagramControlKW(FDiagram, AOwner); }
};

// The file the user picks in the dialog of ARequest, which starts in the folder last used for files of AKind;
// the folder of a picked file is the next start.
QString AskForFile(QWidget* AParent, TTMS_ER_FileDialogRequestKW& ARequest, const QString& AKind)
{
    // Each kind has its own remembered folder, so exporting an image does not change where the
    // next diagram is opened. A cancelled dialog leaves the remembered folder as it was.
    ARequest.Directory = S_LastUsedFolder(AKind);
    const QString file = DiagramFileDialogHook()(AParent, ARequest);
    if (!file.isEmpty())
        S_RememberUsedFolder(AKind, file);
    return file;
}

const QString DiagramFiles = QStringLiteral("ERDiagram");

void OpenDiagram(TTMS_ER_DiagramViewKW& v)
{
    TTMS_ER_FileDialogRequestKW r{
        false, QStringLiteral("Open Diagram"), QStringLiteral("Diagram files (*.dgr)"), {}, 0};
    const QString file = AskForFile(v.window(), r, DiagramFiles);
    if (!file.isEmpty())
        v.Diagram()->LoadFromFile(QFileInfo(file).absoluteFilePath());
}

void SaveDiagram(TTMS_ER_DiagramViewKW& v)
{
    TTMS_ER_FileDialogRequestKW r{true, QStringLiteral("Save Diagram"), QStringLiteral("Diagram files (*.dgr)"),
                                  QStringLiteral("dgr"), 0};
    const QString file = AskForFile(v.window(), r, DiagramFiles);
    if (!file.isEmpty()) {
        // The modified flag is cleared only after the save has returned. An exception from
        // SaveToFile skips that line, so the diagram still counts as changed.
        v.Diagram()->SaveToFile(file);
        v.Diagram()->SetModified(false);
    }
}

void ImportDiagram(TTMS_ER_DiagramViewKW& v)
{
    TTMS_ER_FileDialogRequestKW r{
        false, QStringLiteral("Import Diagram Data"), QStringLiteral("Data files (*.dat);;Any files (*)"), {}, 0};
    const QString file = AskForFile(v.window(), r, QStringLiteral("ERDiagramData"));
    if (!file.isEmpty())
        v.Diagram()->Import(QFileInfo(file).absoluteFilePath());
}

void ExportDiagram(TTMS_ER_DiagramViewKW& v)
{
    TTMS_ER_FileDialogRequestKW r{true,
                                  QStringLiteral("Export Diagram to Image"),
                                  QStringLiteral("PNG Images (*.png);;SVG Images (*.svg);;Bitmap Files (*.bmp)"),
                                  {},
                                  0};
    // FilterIndex is read after the dialog, which has replaced the initial 0 with the user's
    // choice. It decides the format when the typed name has no image extension.
    const QString file = AskForFile(v.window(), r, QStringLiteral("ERDiagramImage"));
    if (!file.isEmpty())
        ExportDiagramToFile(*v.Diagram(), ExportFileNameForFilter(file, r.FilterIndex));
}

void PrintFromView(TTMS_ER_DiagramViewKW& v)
{
    // The printer starts with the diagram's page settings, the dialog changes this same object,
    // and the print then uses it. A cancelled dialog prints nothing.
    std::unique_ptr<QPrinter> printer = CreateDiagramPrinter(*v.Diagram());
    if (TTMS_ER_PrintFrmKW::PrintExecute(*v.Diagram(), *printer, v.window()))
        PrintDiagramAskingForFile(*v.Diagram(), *printer, v.window());
}

} // namespace

bool PrintDiagramAskingForFile(const TTMS_ER_DiagramKW& ADiagram, QPrinter& APrinter, QWidget* AParent)
{
    // Only a PDF printer without a file name needs the question. A real printer, or a PDF printer
    // that already has its file, prints directly. The result is false only when the user cancels
    // the file dialog.
    if (APrinter.outputFormat() != QPrinter::PdfFormat || !APrinter.outputFileName().isEmpty()) {
        PrintDiagram(ADiagram, APrinter);
        return true;
    }
    TTMS_ER_FileDialogRequestKW r{true, QStringLiteral("Print to PDF File"), QStringLiteral("PDF files (*.pdf)"),
                                  QStringLiteral("pdf"), 0};
    const QString file = AskForFile(AParent, r, QStringLiteral("ERDiagramPdf"));
    if (file.isEmpty())
        return false;
    APrinter.setOutputFileName(file);
    PrintDiagram(ADiagram, APrinter);
    // A printer kept for further prints (the preview's) asks again next time rather than overwrite this file.
    APrinter.setOutputFileName({});
    return true;
}

void RegisterStandardDiagramActions()
{
    // The New action stands for the whole set: once it is registered, later calls do nothing.
    // CreateDiagramActions can therefore call this for each view.
    if (FindDiagramActionClass(QStringLiteral("TTMS_ER_NewDiagramActionKW")))
        return;
    // The factory copies the pointers cls and hint, not their text, so callers must pass string
    // literals. icon() runs when an action is created, not at registration, so registering touches
    // neither style nor pixmaps.
    auto simple = [](const char* cls, const char* category, const char* hint, std::function<QIcon()> icon,
                     std::function<void(TTMS_ER_DiagramViewKW&)> run) {
        RegisterDiagramActionClass(QLatin1String(cls), QLatin1String(category),
                                   [=](QObject* parent) -> TTMS_ER_ActionBaseKW* {
                                       return new TSimpleAction(parent, cls, QLatin1String(hint), icon(), run);
                                   });
    };
    simple(
        "TTMS_ER_NewDiagramActionKW", "File", "New diagram",
        [] { return ThemeIcon("document-new", [] { return StdIcon(QStyle::SP_FileIcon); }); },
        [](TTMS_ER_DiagramViewKW& v) { v.Diagram()->Clear(); });
    simple(
        "TTMS_ER_OpenDiagramActionKW", "File", "Open diagram",
        [] { return ThemeIcon("document-open", [] { return StdIcon(QStyle::SP_DialogOpenButton); }); }, OpenDiagram);
    simple(
        "TTMS_ER_SaveDiagramActionKW", "File", "Save diagram",
        [] { return ThemeIcon("document-save", [] { return StdIcon(QStyle::SP_DialogSaveButton); }); }, SaveDiagram);
    simple(
        "TTMS_ER_ImportDiagramActionKW", "Import", "Import diagram data",
        [] { return ThemeIcon("document-import", [] { return StdIcon(QStyle::SP_ArrowDown); }); }, ImportDiagram);
    simple(
        "TTMS_ER_ExportDiagramActionKW", "Image", "Export diagram as image",
        [] {
            return ThemeIcon("image-x-generic", [] {
                return DrawnIcon([](QPainter& p) {
                    p.drawRect(QRectF(3, 5, 26, 22));
                    const QPointF hills[] = {{5, 25}, {13, 14}, {19, 21}, {22, 17}, {27, 25}};
                    p.drawPolyline(hills, 5);
                    p.drawEllipse(QRectF(20, 8, 5, 5));
                });
            });
        },
        ExportDiagram);
    simple(
        "TTMS_ER_PrintDiagramActionKW", "Print", "Print",
        [] {
            return ThemeIcon("document-print", [] {
                return DrawnIcon([](QPainter& p) {
                    p.drawRect(QRectF(4, 12, 24, 11));
                    p.drawRect(QRectF(9, 4, 14, 8));
                    p.drawRect(QRectF(9, 20, 14, 8));
                });
            });
        },
        PrintFromView);
    simple(
        "TTMS_ER_PreviewDiagramActionKW", "Print", "Preview",
        [] { return ThemeIcon("document-print-preview", [] { return StdIcon(QStyle::SP_FileDialogContentsView); }); },
        [](TTMS_ER_DiagramViewKW& v) { ShowDiagramPreview(*v.Diagram(), v.window(), v.OnBeforeShowPreview); });
    // As with simple, the factory runs later. make is called once per created action, so each
    // view's action owns a separate tool; an empty make gives an action without a tool.
    auto tool = [](const char* cls, const char* hint, std::function<QIcon()> icon,
                   std::function<std::unique_ptr<TTMS_ER_DiagramToolBaseKW>()> make) {
        RegisterDiagramActionClass(
            QLatin1String(cls), QStringLiteral("Tools"), [=](QObject* parent) -> TTMS_ER_ActionBaseKW* {
                return new TToolAction(parent, cls, QLatin1String(hint), icon(), make ? make() : nullptr);
            });
    };
    // The null maker is what makes this the select action: activating it sets the view's tool to
    // null.
    tool(
        "TTMS_ER_SelectDiagramActionKW", "Select Tool",
        [] {
            return ThemeIcon("edit-select", [] {
                return DrawnIcon([](QPainter& p) {
                    const QPointF arrow[] = {{8, 4}, {8, 26}, {14, 20}, {19, 29}, {23, 27}, {18, 18}, {26, 18}};
                    p.drawPolygon(arrow, 7);
                });
            });
        },
        nullptr);
    tool(
        "TTMS_ER_SnapshotDiagramActionKW", "Snapshot Tool",
        [] {
            return ThemeIcon("camera-photo", [] {
                return DrawnIcon([](QPainter& p) {
                    p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
                    p.drawEllipse(QRectF(11, 12, 10, 10));
                    p.drawRect(QRectF(10, 5, 8, 4));
                });
            });
        },
        [] { return std::make_unique<TTMS_ER_DiagramSnapShotToolKW>(); });
    tool(
        "TTMS_ER_ZoomInDiagramActionKW", "Zoom In Tool",
        [] { return ThemeIcon("zoom-in", [] { return Magnifier(true); }); },
        [] { return std::make_unique<TTMS_ER_DiagramZoomToolBaseKW>(true); });
    tool(
        "TTMS_ER_ZoomOutDiagramActionKW", "Zoom Out Tool",
        [] { return ThemeIcon("zoom-out", [] { return Magnifier(false); }); },
        [] { return std::make_unique<TTMS_ER_DiagramZoomToolBaseKW>(false); });
    RegisterDiagramActionClass(QStringLiteral("TTMS_ER_ZoomEditContainerActionKW"), QStringLiteral("Tools"),
                               [](QObject* parent) -> TTMS_ER_ActionBaseKW* { return new TZoomEditAction(parent); });
}

void CreateDiagramActions(TTMS_ER_DiagramViewKW* AView)
{
    RegisterStandardDiagramActions();
    for (const TTMS_ER_ActionClassKW& c : DiagramActionClasses()) {
        // The view is the parent and so deletes the action. Each call appends a complete new set
        // to the view's list, so it is meant to run once per view.
        TTMS_ER_ActionBaseKW* a = c.Create(AView);
        // RebuildButtons reads this property to decide where a separator goes.
        a->setProperty("category", c.Category);
        a->SetDiagram(AView);
        // When one tool replaces another, each action compares itself with the new tool, so the
        // mark of the previous one goes out without an explicit exclusive group.
        QObject::connect(AView, &TTMS_ER_DiagramViewKW::ToolChanged, a, &TTMS_ER_ActionBaseKW::UpdateTarget);
        AView->InternalActionList().append(a);
    }
    // Print and preview work on any machine: without a printer they print into a PDF file.
}

// ---------------------------------------------------------------------------------------------------------
// Tools

bool TTMS_ER_RubberBandToolKW::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, QPoint APos)
{
    if (AButton != Qt::LeftButton)
        return false;
    FStart = APos;
    // The band is a child of the viewport, so its geometry uses the same coordinates as the mouse
    // positions. It is kept between drags until Cancel deletes it.
    if (!FBand)
        FBand = new QRubberBand(QRubberBand::Rectangle, View()->viewport());
    // The invalid size clears the rectangle left over from the previous drag before the band is
    // shown.
    FBand->setGeometry(QRect(APos, QSize()));
    FBand->show();
    return true;
}

bool TTMS_ER_RubberBandToolKW::MouseMove(Qt::KeyboardModifiers, QPoint APos)
{
    // Normalizing lets the user drag up or to the left of the start point as well.
    if (IsDown() && FBand)
        FBand->setGeometry(QRect(FStart, APos).normalized());
    return IsDown();
}

// Hides the band and returns the dragged rectangle in viewport coordinates. QRect counts both
// corner points, so a click without movement still gives a rectangle of 1 by 1, not an empty one.
QRect TTMS_ER_RubberBandToolKW::EndBand(QPoint APos)
{
    if (FBand)
        FBand->hide();
    return QRect(FStart, APos).normalized();
}

void TTMS_ER_RubberBandToolKW::Cancel()
{
    // Setting the pointer to null makes the next MouseDown create a new band. Deleting a null
    // pointer has no effect, so Cancel may come without a drag.
    delete FBand;
    FBand = nullptr;
}

bool TTMS_ER_DiagramSnapShotToolKW::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers, QPoint APos)
{
    if (AButton != Qt::LeftButton || !IsDown())
        return false;
    // EndBand comes before the size test, so that the band disappears even when nothing is copied.
    const QRect r = EndBand(APos);
    // A drag that ends on the start row or column copies nothing.
    if (APos.x() != FStart.x() && APos.y() != FStart.y())
        CopyDiagramToClipboard(*View()->Diagram(), View()->mapToScene(r).boundingRect());
    return true;
}

bool TTMS_ER_DiagramZoomToolBaseKW::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers, QPoint APos)
{
    if (AButton != Qt::LeftButton || !IsDown())
        return false;
    TTMS_ER_DiagramViewKW* v = View();
    const QRect r = EndBand(APos);
    // A zoom-in drag must exceed 4 pixels both ways, counting both ends: from 10 to 14 is 5 wide
    // and fits that area, from 10 to 13 is 4 and counts as a click. Zooming out takes the click
    // branch for any drag.
    if (FIn && r.width() > 4 && r.height() > 4) {
        v->FitRect(v->mapToScene(r).boundingRect());
    } else {
        // The scene point must be read before SetZoom, which changes the mapping; afterwards the
        // same pixel would name another point. One step turns 100 into 125, or into 80 when
        // zooming out.
        const QPointF at = v->mapToScene(APos);
        v->SetZoom(FIn ? v->Zoom() * 1.25 : v->Zoom() / 1.25);
        v->centerOn(at);
    }
    return true;
}

void TTMS_ER_DiagramZoomToolBaseKW::KeyDown(int AKey, Qt::KeyboardModifiers AShift)
{
    TTMS_ER_DiagramToolBaseKW::KeyDown(AKey, AShift);
    if (AShift & Qt::ControlModifier) {
        // The direction is derived from the default rather than flipped, so the repeated key
        // events of a held Ctrl do not switch it back and forth.
        FIn = !FDefaultIn;
        UpdateCursor();
    }
}

void TTMS_ER_DiagramZoomToolBaseKW::KeyUp(int AKey, Qt::KeyboardModifiers AShift)
{
    // Releasing Ctrl itself may still report it among the modifiers.
    if (AKey == Qt::Key_Control || !(AShift & Qt::ControlModifier)) {
        FIn = FDefaultIn;
        UpdateCursor();
    }
}

void TTMS_ER_DiagramZoomToolBaseKW::Cancel()
{
    TTMS_ER_RubberBandToolKW::Cancel();
    // Ctrl may still be down when the tool is cancelled; without this the tool could start its
    // next use in the reversed direction.
    FIn = FDefaultIn;
}

// ---------------------------------------------------------------------------------------------------------
// Tool bar

TTMS_ER_ToolbarKW::TTMS_ER_ToolbarKW(QWidget* AParent) : QToolBar(AParent)
{
    setObjectName(QStringLiteral("tbERDiagrammer"));
    setMovable(false);
    setIconSize(QSize(22, 22));
}

void TTMS_ER_ToolbarKW::SetDiagram(TTMS_ER_DiagramViewKW* AView)
{
    FView = AView;
    RebuildButtons();
}

void TTMS_ER_ToolbarKW::SetItemVisible(const QString& AClassName, bool AVisible)
{
    // Removing the name first keeps it in the list at most once, however often an item is hidden.
    FHidden.removeAll(AClassName);
    if (!AVisible)
        FHidden << AClassName;
    RebuildButtons();
}

bool TTMS_ER_ToolbarKW::IsVisibleItem(const QString& AClassName) const
{
    // A class has to be registered and not hidden; an unknown name therefore counts as not
    // visible.
    return FindDiagramActionClass(AClassName) && !FHidden.contains(AClassName);
}

void TTMS_ER_ToolbarKW::RebuildButtons()
{
    // Clearing takes the actions off the bar but does not delete them, since they belong to the
    // view. Without a view the bar stays empty.
    clear();
    if (!FView)
        return;
    QString lastCategory;
    int position = 0;
    for (QAction* a : FView->InternalActionList()) {
        // Hidden and foreign actions are counted too, so an item keeps its number, and thus its
        // object name, when another one is hidden.
        ++position;
        auto* action = qobject_cast<TTMS_ER_ActionBaseKW*>(a);
        if (!action || !IsVisibleItem(action->objectName()))
            continue;
        const QString category = action->property("category").toString();
        // A separator goes only between two shown items of different categories, never before the
        // first. With just the standard actions all visible, separators stand before Import,
        // Export, Print and Select, at positions 4, 5, 6 and 8.
        if (!lastCategory.isEmpty() && category != lastCategory)
            addSeparator()->setObjectName(QStringLiteral("btnSep%1_%2").arg(FView->objectName()).arg(position));
        lastCategory = category;
        if (action->IsContainer()) {
            QWidget* w = action->CreateControl(this);
            w->setObjectName(QStringLiteral("btn_%1_%2").arg(FView->objectName()).arg(position));
            addWidget(w);
        } else {
            addAction(action);
            // The tool bar creates the button inside addAction, so it can be looked up and named
            // only afterwards.
            if (QWidget* w = widgetForAction(action))
                w->setObjectName(QStringLiteral("btn_%1_%2").arg(FView->objectName()).arg(position));
        }
    }
}

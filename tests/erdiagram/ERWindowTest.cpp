// Pictures, printing, drawing texts, the tooltip, the zoom edit, the actions and the diagrammer window.
#include "ERSampleModel.h"
#include "ERTestSupport.h"
#include "fERDiagrammer.h"
#include "application/kwLook.h"
#include "kwTMS_ER_StdObjView.h"
#include "kwTMS_ER_StdObjPaint.h"
#include "kwTMS_ER_StdObjPrint.h"

#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "application/kwDialogUtils.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QPushButton>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

using talvex::test::ByName;
using talvex::test::MessageOf;
using talvex::test::PrintTo;
using talvex::test::ScriptedMessageBoxes;
using talvex::test::TSmallDiagram;

namespace {

// Collects the trimmed text of the <text> elements in document order, so callers can look for a
// whole caption. A parse error is recorded with EXPECT because ASSERT cannot be used in a function
// that returns a value. The function then goes on and the caller's own checks still run.
QStringList SvgTexts(const QByteArray& ASvg)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(ASvg)) << "the SVG does not parse";
    QStringList texts;
    const QDomNodeList nodes = doc.elementsByTagName(QStringLiteral("text"));
    for (int i = 0; i < nodes.size(); ++i)
        texts << nodes.at(i).toElement().text().trimmed();
    return texts;
}

// Reads the exported pictures back with Qt's own readers instead of comparing them with stored
// files, so the test depends on size, ink and captions but not on exact pixels or fonts.
TEST(ERPictureTest, PngAndSvgOfAFixtureDiagramReadBack)
{
    TSmallDiagram s;
    QTemporaryDir dir;
    // This rectangle serves twice: it gives the pixel size expected of the raster files and the
    // region copied to the clipboard further down.
    const QRectF area = DiagramExportRect(s.D);
    // The extension picks the format, and "PNG" next to "png" checks that capital letters make no
    // difference.
    for (const char* ext : {"png", "PNG", "bmp"}) {
        const QString file = dir.filePath(QStringLiteral("diagram.") + QLatin1String(ext));
        ExportDiagramToFile(s.D, file);
        QImageReader reader(file);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << ext;
        // One diagram unit becomes one pixel and a fraction is rounded up: a width of 300.2 must
        // give 301 pixels, or the right edge would be cut off.
        EXPECT_EQ(img.size(), QSize(int(std::ceil(area.width())), int(std::ceil(area.height())))) << ext;
        // Something is drawn: not every pixel is white.
        bool inked = false;
        // Looking at every second pixel in both directions is enough to find a line or a filled
        // header. Both loop conditions test the flag, so the search ends at the first pixel that
        // is not white.
        for (int y = 0; y < img.height() && !inked; y += 2)
            for (int x = 0; x < img.width() && !inked; x += 2)
                inked = img.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_TRUE(inked) << ext;
    }
    const QString svg = dir.filePath(QStringLiteral("diagram.svg"));
    ExportDiagramToFile(s.D, svg);
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList texts = SvgTexts(f.readAll());
    // The list is searched for equal strings, not for parts of them, so each title has to come out
    // as one text element. These are the logical names; the physical ones, such as KNA1, would not
    // match.
    for (const char* name : {"Customer", "Order", "Big orders"})
        EXPECT_TRUE(texts.contains(QLatin1String(name))) << name << " missing in " << qPrintable(texts.join(u'|'));
    EXPECT_EQ(MessageOf([&] { ExportDiagramToFile(s.D, dir.filePath("diagram.wmf")); }),
              "Unknown picture format \"wmf\".");
    // The first 19 characters run up to and including the opening quote. What follows is the
    // temporary path, which differs from run to run.
    EXPECT_EQ(MessageOf([&] { ExportDiagramToFile(s.D, dir.filePath("missing/diagram.png")); }).left(19),
              "Cannot write file \"");
    // The clipboard must offer the same picture as PNG and as SVG, so that a receiving program can
    // take whichever it understands.
    CopyDiagramToClipboard(s.D, area);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_FALSE(QImage::fromData(mime->data("image/png"), "PNG").isNull());
    EXPECT_TRUE(SvgTexts(mime->data("image/svg+xml")).contains("Customer"));
}

// Moving two blocks out to x = 1000 makes the diagram wider than one A4 page but not higher. The
// page grid must then be 2 x 1, and the PDF must contain just as many pages as the grid promised.
TEST(ERPrintTest, AWideDiagramPrintsOnTwoPdfPages)
{
    TSmallDiagram s;
    s.Order->SetBoundsRect({1000, 35, 140, 84});
    s.View->SetBoundsRect({1000, 300, 140, 60});
    s.D.UpdateContent();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("diagram.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The grid is worked out from the diagram and the printer together, so the paper size has to
    // be set before this call.
    const TTMS_ER_PageGridKW grid = DiagramPageGrid(s.D, printer);
    EXPECT_EQ(grid.Cols, 2);
    EXPECT_EQ(grid.Rows, 1);
    PrintDiagram(s.D, printer);
    QFile f(dir.filePath("diagram.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // text search.
    const QString pdf = QString::fromLatin1(f.readAll());
    // The class [^s] after "Page" keeps the page tree node, "/Type /Pages", out of the count.
    // Without it the result would be larger than the number of real pages.
    EXPECT_EQ(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 2);
    EXPECT_EQ(printer.docName(), "No Name ER-diagram");
    // Half the print zoom halves the printed width: a right edge at 1140 counts like one at 570,
    // and a single column is enough.
    s.D.SetPrintZoom(50);
    EXPECT_EQ(DiagramPageGrid(s.D, printer).Cols, 1);
}

// Follows the scale choice from the dialog to the diagram: the page count shown reacts as soon as
// the button is chosen, while the diagram's print zoom and the remembered choice are checked after
// accept().
TEST(ERPrintTest, TheDialogCountsPagesAndFitsToOnePage)
{
    TSmallDiagram s;
    s.Order->SetBoundsRect({1000, 35, 140, 84});
    s.D.UpdateContent();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The remembered scale outlives a dialog, and accepting below leaves FitToPage in it. It is
    // reset before the dialog is built so that the result does not depend on which tests ran
    // earlier.
    TTMS_ER_PrintFrmKW::RememberedScale() = TTMS_ER_PrintScaleKW::NoScale;
    TTMS_ER_PrintFrmKW dlg(s.D, printer, false);
    EXPECT_EQ(dlg.windowTitle(), "Print");
    EXPECT_EQ(dlg.InfoText(), "2 x 1 pages. Paper: A4 [210 mm x 297 mm]");
    // The first radio button found leads to its group box, and the second button in that group is
    // the fit choice. This relies on the order in which the dialog creates its buttons.
    dlg.findChild<QRadioButton*>()->parentWidget()->findChildren<QRadioButton*>()[1]->setChecked(true); // fit
    EXPECT_EQ(dlg.InfoText(), "One page. Paper: A4 [210 mm x 297 mm]");
    dlg.accept();
    // Two pages side by side at 100 percent can only fit on one page when reduced, so the zoom
    // stored in the diagram has to fall below 100.
    EXPECT_LT(s.D.PrintZoom(), 100);
    EXPECT_EQ(TTMS_ER_PrintFrmKW::RememberedScale(), TTMS_ER_PrintScaleKW::FitToPage);
    // A picture is written only if the environment variable names a folder; an ordinary run leaves
    // no file behind.
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty())
        dlg.grab().save(out + QStringLiteral("/erdiagram-print.png"));
}

// A label's "&" marks the key that moves to its field; without the field it shows as a plain "&".
TEST(ERPrintTest, EveryLabelWithAnAccessKeyLeadsToItsField)
{
    TSmallDiagram s;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TTMS_ER_PrintFrmKW dlg(s.D, printer, false);
    QStringList labels;
    for (const QLabel* l : dlg.findChildren<QLabel*>())
        if (l->text().contains(u'&')) {
            labels << l->text();
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString() << " shows its \"&\"";
        }
    // Comparing the whole list keeps the loop above from passing without having checked anything,
    // and it makes a new label with an access key show up here.
    EXPECT_EQ(labels, QStringList{"&Name:"});
    const QLabel* name = nullptr;
    for (const QLabel* l : dlg.findChildren<QLabel*>())
        if (l->text() == QLatin1String("&Name:"))
            name = l;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->buddy(), dlg.findChild<QComboBox*>("cboPrinter"));
}

// Replaces the system's printer properties dialog with functions, so both of its outcomes can be
// played: false stands for Cancel and true for OK. The settings must travel from the dialog's
// buttons to the properties and back again, and reach the caller's printer on accept().
TEST(ERPrintTest, ThePrinterPropertiesSetPaperAndOrientation)
{
    TSmallDiagram s;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TTMS_ER_PrintFrmKW::RememberedScale() = TTMS_ER_PrintScaleKW::NoScale;
    TTMS_ER_PrintFrmKW dlg(s.D, printer, false);
    EXPECT_EQ(dlg.btnProperties->text(), "&Properties ...");
    QRadioButton* landscape = nullptr;
    for (QRadioButton* b : dlg.findChildren<QRadioButton*>())
        if (b->text() == QLatin1String("&Landscape"))
            landscape = b;
    ASSERT_NE(landscape, nullptr);
    landscape->setChecked(true);
    // Starts as the opposite of what is expected, so Landscape can get in here only if the
    // replacement function was really called with the dialog's current choice.
    QPageLayout::Orientation preset = QPageLayout::Portrait;
    dlg.ExecPrinterProperties = [&](QPrinter& APrinter) {
        preset = APrinter.pageLayout().orientation();
        return false;
    };
    // The text is taken after Landscape was chosen, so it already reflects that choice and has to
    // come through the cancelled properties unchanged.
    const QString before = dlg.InfoText();
    dlg.btnProperties->click();
    EXPECT_EQ(preset, QPageLayout::Landscape) << "the dialog's orientation is preset";
    EXPECT_EQ(dlg.InfoText(), before) << "Cancel changes nothing";

    // This time both values are changed and accepted. Portrait contradicts the Landscape button
    // chosen above, which shows that the properties win over the buttons.
    dlg.ExecPrinterProperties = [](QPrinter& APrinter) {
        APrinter.setPageSize(QPageSize(QPageSize::A3));
        APrinter.setPageOrientation(QPageLayout::Portrait);
        return true;
    };
    dlg.btnProperties->click();
    EXPECT_FALSE(landscape->isChecked()) << "the orientation comes back from the properties";
    EXPECT_TRUE(dlg.InfoText().endsWith(QStringLiteral("Paper: A3 [297 mm x 420 mm]"))) << dlg.InfoText().toStdString();
    dlg.accept();
    // The printer passed in by the caller is looked at after accept(), when it has to carry the
    // paper and the orientation taken over from the properties.
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(ERPaintTest, RowTextsFollowTheDisplayOptions)
{
    TSmallDiagram s;
    // The three flags at the end are primary key, foreign key and null allowed, so this row is
    // both kinds of key at once.
    TTMS_ER_AttributeKW* key = s.Order->AddAttribute("Key", "KEY", "", "", true, true, false);
    EXPECT_EQ(AttributeRowText(*s.Order, *key), "Key [PK+FK]");
    // With just the foreign key designator switched on, a row that is both keys loses its mark
    // altogether instead of falling back to [FK]. A row that is only a foreign key, such as
    // "Customer", keeps it.
    s.D.SetKeyDisplayOptions({TTMS_ER_KeyDisplayOptionKW::keyDispOption_FKDesignatorKW});
    EXPECT_EQ(AttributeRowText(*s.Order, *key), "Key");
    EXPECT_EQ(AttributeRowText(*s.Order, *s.Order->Attributes().Items(1)), "Customer [FK]");
    TTMS_ER_AttributeKW* name = s.Order->AddAttribute("NAME", "NAME", "NUMBER(10)", "ID", false, false, true);
    // The range also takes in the options between its two ends. That is why the domain <ID>
    // appears in the expected text although it is not named here.
    s.D.SetEntityDisplayOptions(TTMS_ER_EntityDisplayOptionsKW::Range(
        TTMS_ER_EntityDisplayOptionKW::entDispOption_DataTypeKW, TTMS_ER_EntityDisplayOptionKW::entDispOption_NullKW));
    EXPECT_EQ(AttributeRowText(*s.Order, *name), "NAME: NUMBER(10) (NULL) <ID>");
    // For views the expression option shows where a row comes from: a linked row names its entity
    // and attribute, while a calculated row puts its formula in angle brackets.
    s.D.SetViewDisplayOptions({TTMS_ER_ViewDisplayOptionKW::viewDispOption_ExpressionKW});
    EXPECT_EQ(AttributeRowText(*s.View, *s.View->Attributes().Items(0)), "Amount: Order->Amount");
    EXPECT_EQ(AttributeRowText(*s.View, *s.View->Attributes().Items(1)), "Tax: <AMOUNT * 0.2>");
    // A view row over a primary key shows at the primary-key level without marks.
    TTMS_ER_AttributeKW* viewKey = s.View->AddLinkAttribute(s.Order->Attributes().Items(0), "Order", "ID");
    s.D.SetModelDisplayLevel(TTMS_ER_ModelDisplayLevelKW::modDispLev_PrimaryKeysKW);
    EXPECT_TRUE(AttributeRowShown(*s.View, *viewKey));
    EXPECT_FALSE(AttributeRowShown(*s.View, *s.View->Attributes().Items(0)));
    // The key options from the primary key designator to the foreign key icon are on again. A
    // missing [PK] in the next check therefore comes from the row belonging to a view, not from a
    // switched-off option.
    s.D.SetKeyDisplayOptions(TTMS_ER_KeyDisplayOptionsKW::Range(
        TTMS_ER_KeyDisplayOptionKW::keyDispOption_PKDesignatorKW, TTMS_ER_KeyDisplayOptionKW::keyDispOption_FKIconKW));
    EXPECT_EQ(AttributeRowText(*s.View, *viewKey), "Order: Order->Order id");
}

TEST(ERToolTipTest, ParamsListMembersAndFoldAfterTheDetailCount)
{
    TSmallDiagram s;
    // Together with the member from the fixture this makes five: the child indexes are 1, 0, 1, 2
    // and -1. The last one points at no attribute and must appear as "<Undefined>".
    for (int i = 0; i < 4; ++i)
        s.Rel->Members().Add(1, i < 3 ? i : -1);
    TTMS_ER_ToolTipParamsKW p;
    ASSERT_TRUE(BuildToolTipParams(*s.Rel, p));
    EXPECT_EQ(p.Caption, "Relationship");
    EXPECT_EQ(p.ParentTitle, "Customer");
    EXPECT_EQ(p.ChildTitle, "Order");
    EXPECT_EQ(p.ChildDetails.size(), 5);
    EXPECT_EQ(p.ChildDetails.last(), "<Undefined>");
    EXPECT_EQ(p.ParentDetails.first(), "Customer id");
    TTMS_ER_ToolTipParamsKW b;
    ASSERT_TRUE(BuildToolTipParams(*s.D.Bindings(0), b));
    EXPECT_EQ(b.Caption, "View Relationship");
    // The view has two rows, but the calculated one is not linked to the entity and therefore adds
    // no line to the binding's tooltip.
    EXPECT_EQ(b.ParentDetails, QStringList{"Amount"});

    TTMS_ER_ToolTipKW tip(nullptr);
    // Without a waiting time the tip is up when ShowTip returns, so the test can look at it at
    // once instead of running a timer.
    tip.Options.SetWaitInterval(0);
    tip.ShowTip({10, 10}, p);
    EXPECT_TRUE(tip.Active());
    EXPECT_TRUE(tip.CanMaximize());
    // The folded height is kept before the click, so that the unfolded tip can be compared with it
    // whatever the font is.
    const int folded = tip.sizeHint().height();
    tip.grab(); // paints and places "[more]"
    ASSERT_FALSE(tip.MoreRect().isEmpty());
    QTest::mouseClick(&tip, Qt::LeftButton, {}, tip.MoreRect().center());
    EXPECT_TRUE(tip.Maximized());
    EXPECT_GT(tip.sizeHint().height(), folded);
    // Switching the option off is tested with a fresh ShowTip. The visible tip is hidden first, so
    // an active tip at the end could only come from that second call.
    tip.Options.Visible = false;
    tip.HideTip();
    tip.ShowTip({10, 10}, b);
    EXPECT_FALSE(tip.Active());
}

struct TZoomTextCase
{
    const char* Name;
    const char* Text;
    int Expected; // 0: refused
};

class ERZoomTextTest : public ::testing::TestWithParam<TZoomTextCase>
{
};

TEST_P(ERZoomTextTest, ReadsTheLeadingNumber)
{
    // A refused text gives an empty optional, which value_or turns into 0. In this way one number
    // per case describes both outcomes.
    EXPECT_EQ(ParseZoomText(QLatin1String(GetParam().Text)).value_or(0), GetParam().Expected);
}

// The cases mark the borders of what is read: a sign or letters in front refuse the text, what
// follows the number is ignored, and a fraction is cut off rather than rounded, so "33.9%" gives
// 33.
INSTANTIATE_TEST_SUITE_P(Zoom, ERZoomTextTest,
                         ::testing::Values(TZoomTextCase{"Percent", "150 %", 150}, TZoomTextCase{"Plain", "75", 75},
                                           TZoomTextCase{"Letters", "abc", 0}, TZoomTextCase{"Zero", "0", 0},
                                           TZoomTextCase{"Negative", "-20", 0}, TZoomTextCase{"Fraction", "33.9%", 33}),
                         ByName);

// The chosen filter supplies a missing extension and replaces one that is no export format:
// "a.jpg" with filter 1 becomes "a.svg". An extension that can be exported beats the filter, so
// "a.SVG" stays as typed even with filter 0.
TEST(ERActionTest, ExportNamesTakeTheFilterExtension)
{
    EXPECT_EQ(ExportFileNameForFilter("/tmp/a.jpg", 1), "/tmp/a.svg");
    EXPECT_EQ(ExportFileNameForFilter("/tmp/a.SVG", 0), "/tmp/a.SVG");
    EXPECT_EQ(ExportFileNameForFilter("/tmp/a", 2), "/tmp/a.bmp");
}

// Answers the diagrammer's file dialogs with Answer and records what each was asked, for as long as it lives.
class TAnsweredFileDialogs
{
public:
    // A copy of each request in the order of the calls. Tests compare its size before and after an
    // action to see that exactly one dialog was opened, and read the newest entry with back().
    std::vector<TTMS_ER_FileDialogRequestKW> Shown;
    // Read when a dialog opens, not when the hook is installed, so a test may change it between
    // two actions. An empty string means that the user cancelled.
    QString Answer;
    // The hook in force is copied to FKept before the body overwrites it; the destructor needs
    // that copy to put things back.
    TAnsweredFileDialogs() : FKept(DiagramFileDialogHook())
    {
        DiagramFileDialogHook() = [this](QWidget*, TTMS_ER_FileDialogRequestKW& r) {
            Shown.push_back(r);
            return Answer;
        };
    }
    // Putting the earlier hook back keeps later tests from calling into a destroyed object. Nested
    // instances have to end in reverse order, which local variables do by themselves.
    ~TAnsweredFileDialogs() { DiagramFileDialogHook() = FKept; }
    // The installed hook holds the address of this very object. A copy would not be the one the
    // hook writes to, and its destructor would restore the old hook too early.
    TAnsweredFileDialogs(const TAnsweredFileDialogs&) = delete;
    TAnsweredFileDialogs& operator=(const TAnsweredFileDialogs&) = delete;

private:
    TTMS_ER_FileDialogHookKW FKept;
};

// The print dialog the next action opens is taken as it is (no printer here, so a PDF file).
void AcceptTheNextPrintDialog()
{
    // The timer fires when an event loop runs next, which is the one the modal dialog starts
    // itself. This function must therefore be called before the action is triggered, because
    // trigger() does not return until the dialog is closed.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->accept();
    });
}

// Each file dialog of the diagrammer starts where the user took a file of its kind from last; the first one
// in the documents folder (or home), never in the program's folder.
TEST(ERActionTest, FileDialogsStartInTheFolderUsedLastForTheirKind)
{
    auto model = talvex::test::BuildSalesModel();
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get());
    TTMS_ER_DiagramViewKW* v = w.DiagramView();
    QTemporaryDir dir;
    // The folders are created for real because an export does not create a missing one, and each
    // step below ends by looking for its file.
    for (const char* sub : {"images", "diagrams", "pdf"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(sub)));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected starting folder is worked out by the rule of the test: the documents folder if
    // it exists, otherwise home. This keeps the test independent of how the machine is set up.
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    // Makes sure the two folders differ on this machine; if they were the same, the steps could
    // not show that the program's folder is avoided.
    ASSERT_NE(QFileInfo(first).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());

    TAnsweredFileDialogs dialogs;
    struct TStep
    {
        const char* Action;
        QString File;   // answered, in the folder of the step's kind
        QString Starts; // where the dialog starts
    };
    const QString images = dir.filePath("images"), diagrams = dir.filePath("diagrams"), pdf = dir.filePath("pdf");
    // The order matters. The first dialog of a kind starts in the default folder and the next one
    // where that kind was last used. Open shares its folder with Save and reads the file Save has
    // just written. The last export comes after other kinds and must still start in the images
    // folder.
    const TStep steps[] = {
        {"TTMS_ER_ExportDiagramActionKW", images + "/model.png", first},
        {"TTMS_ER_ExportDiagramActionKW", images + "/again.png", images},
        {"TTMS_ER_SaveDiagramActionKW", diagrams + "/model.dgr", first},
        {"TTMS_ER_OpenDiagramActionKW", diagrams + "/model.dgr", diagrams},
        {"TTMS_ER_PrintDiagramActionKW", pdf + "/model.pdf", first},
        {"TTMS_ER_PrintDiagramActionKW", pdf + "/again.pdf", pdf},
        {"TTMS_ER_ExportDiagramActionKW", images + "/third.png", images},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(std::string(step.Action) + " " + step.File.toStdString());
        dialogs.Answer = step.File;
        // Printing shows two dialogs: the print dialog, which the queued timer accepts, and then
        // the file dialog, which the hook answers.
        if (QLatin1String(step.Action) == QLatin1String("TTMS_ER_PrintDiagramActionKW"))
            AcceptTheNextPrintDialog();
        const size_t before = dialogs.Shown.size();
        v->FindAction(QLatin1String(step.Action))->trigger();
        ASSERT_EQ(dialogs.Shown.size(), before + 1);
        EXPECT_EQ(dialogs.Shown.back().Directory.toStdString(), step.Starts.toStdString());
        EXPECT_TRUE(QFile::exists(step.File));
    }
}

// The page settings chosen in the tool bar's Print stay the diagram's: its preview and its next print start
// from them; a cancelled dialog gives none.
TEST(ERActionTest, ThePrintsPageSettingsServeThePreviewAndTheNextPrint)
{
    auto model = talvex::test::BuildSalesModel();
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get());
    TTMS_ER_DiagramViewKW* v = w.DiagramView();
    QTemporaryDir dir;
    TAnsweredFileDialogs dialogs;
    dialogs.Answer = dir.filePath("model.pdf");
    // The next print dialog: what its orientation buttons show, then the given choice and its answer.
    const auto nextPrintDialog = [](bool* ALandscapeShown, bool AChooseLandscape, bool AAccept) {
        // The arguments are captured by value because the function runs after this helper has
        // returned. The pointer is copied too, so the flag it points to must live until the dialog
        // is closed; the callers use a local variable of the test.
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no print dialog";
                return;
            }
            QRadioButton *portrait = nullptr, *landscape = nullptr;
            for (QRadioButton* b : d->findChildren<QRadioButton*>()) {
                if (b->text() == QLatin1String("&Landscape"))
                    landscape = b;
                else if (b->text() == QLatin1String("Por&trait"))
                    portrait = b;
            }
            if (!portrait || !landscape) {
                ADD_FAILURE() << "no orientation buttons";
                return;
            }
            *ALandscapeShown = landscape->isChecked();
            (AChooseLandscape ? landscape : portrait)->setChecked(true);
            AAccept ? d->accept() : d->reject();
        });
    };
    QAction* print = v->FindAction(QStringLiteral("TTMS_ER_PrintDiagramActionKW"));
    // Starts as true, so the first check can pass only if the dialog really reported an unchecked
    // Landscape button.
    bool landscapeShown = true;
    // Three prints follow one another: Landscape accepted, Portrait cancelled, Landscape
    // cancelled. If the cancelled Portrait were kept, both the preview and the third dialog would
    // show Portrait.
    nextPrintDialog(&landscapeShown, true, true);
    print->trigger();
    EXPECT_FALSE(landscapeShown) << "a new diagram prints portrait";
    ASSERT_TRUE(QFile::exists(dialogs.Answer));

    nextPrintDialog(&landscapeShown, false, false); // shows, then a cancelled portrait
    print->trigger();
    EXPECT_TRUE(landscapeShown) << "the next print starts from the settings given";

    // The preview is built directly on the window's diagram, without the tool bar. It can know the
    // orientation only from what the print left with that diagram.
    TTMS_ER_PreviewFrmKW preview(*v->Diagram());
    EXPECT_EQ(preview.PreviewWidget()->orientation(), QPageLayout::Landscape) << "and so does the preview";
    nextPrintDialog(&landscapeShown, true, false);
    print->trigger();
    EXPECT_TRUE(landscapeShown) << "a cancel gives no settings";
}

TEST(ERActionTest, AClassRegisteredTwiceKeepsItsFirstCategory)
{
    // Other tests in the same process may already have registered these classes, so repeating it
    // must change nothing. The count of twelve at the end confirms that neither this call nor the
    // next one adds an entry.
    RegisterStandardDiagramActions();
    RegisterDiagramActionClass("TTMS_ER_NewDiagramActionKW", "Other", nullptr);
    EXPECT_EQ(FindDiagramActionClass("TTMS_ER_NewDiagramActionKW")->Category, "File");
    EXPECT_EQ(FindDiagramActionClass("TNoSuchAction"), nullptr);
    EXPECT_EQ(DiagramActionClasses().size(), 12u);
}

// Walks through the window in one long session: tools, typed zoom, hiding and undo, then the popup
// menu. Later parts build on the state left by earlier ones, so a new step has to leave zoom,
// options and visibility as the next one expects them.
TEST(ERWindowTest, OpensOnAModelWithToolBarAndTools)
{
    auto model = talvex::test::BuildSalesModel();
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get());
    w.resize(1200, 800);
    w.show();
    TTMS_ER_DiagramKW* d = w.diERDiagram();
    EXPECT_EQ(w.windowTitle(), "ER Diagrammer");
    EXPECT_EQ(d->EntityCount(), 9);
    EXPECT_EQ(d->ViewCount(), 1);
    EXPECT_EQ(d->RelationshipCount(), 9);
    EXPECT_EQ(d->BindingCount(), 2);
    EXPECT_EQ(d->MaxBlockAutoWidth(), 240);
    // Twelve actions; the separators fall between the six categories.
    TTMS_ER_ToolbarKW* tb = w.tbERDiagrammer();
    // The button names count from 1, so finding numbers 1 and 12 shows that the row of actions is
    // filled up to its end.
    EXPECT_NE(tb->findChild<QWidget*>("btn_diERDiagram_1"), nullptr);
    EXPECT_NE(tb->findChild<QWidget*>("btn_diERDiagram_12"), nullptr);
    EXPECT_EQ(tb->findChild<TTMS_ER_ZoomDiagramControlKW*>()->Edit()->text(), "100%");

    // The zoom-in tool takes the mouse; Escape drops it.
    TTMS_ER_DiagramViewKW* v = w.DiagramView();
    QAction* zoomIn = v->FindAction("TTMS_ER_ZoomInDiagramActionKW");
    zoomIn->trigger();
    EXPECT_TRUE(zoomIn->isChecked());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(int(v->Zoom()), 125);
    auto* zoomTool = dynamic_cast<TTMS_ER_DiagramZoomToolBaseKW*>(v->Tool());
    ASSERT_NE(zoomTool, nullptr);
    QTest::keyPress(v, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(zoomTool->ZoomingIn()); // Ctrl turns the zoom-in tool into zooming out
    // The release is sent without a modifier because at that moment Ctrl is no longer held. The
    // tool then has to return to zooming in.
    QTest::keyRelease(v, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(zoomTool->ZoomingIn());
    QTest::keyClick(v, Qt::Key_Escape);
    // Pending events are run first, so that the checks see the view after the tool has been given
    // up completely.
    QCoreApplication::processEvents();
    EXPECT_EQ(v->Tool(), nullptr);
    EXPECT_FALSE(zoomIn->isChecked());

    // Typing a zoom in the tool bar's edit.
    auto* zoom = tb->findChild<TTMS_ER_ZoomDiagramControlKW*>();
    zoom->Edit()->setText("150 %");
    QTest::keyClick(zoom->Edit(), Qt::Key_Return);
    EXPECT_EQ(int(v->Zoom()), 150);
    // A text without a number leaves the zoom alone, and the field returns to the value in force,
    // written in its own form "150%" rather than as "150 %" was typed.
    zoom->Edit()->setText("abc");
    QTest::keyClick(zoom->Edit(), Qt::Key_Return);
    EXPECT_EQ(zoom->Edit()->text(), "150%");

    // Delete hides the selected entity with its links; Ctrl+Z brings them back.
    TTMS_ER_EntityKW* vbak = nullptr;
    for (int i = 0; i < d->EntityCount(); ++i)
        if (d->Entities(i)->NamePhysical() == "VBAK")
            vbak = d->Entities(i);
    ASSERT_NE(vbak, nullptr);
    // The selection is made on the graphics item, as a click would do it. The check that follows
    // shows that it reaches the model's block, on which the Delete key acts.
    for (QGraphicsItem* item : v->scene()->items())
        if (auto* b = dynamic_cast<TTMS_ER_BlockItemKW*>(item); b && b->Block() == vbak)
            b->setSelected(true);
    EXPECT_TRUE(vbak->Selected());
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Delete);
    EXPECT_FALSE(vbak->Visible());
    const int visibleLinks = int(std::count_if(d->Controls().begin(), d->Controls().end(),
                                               [](const auto& c) { return !c->IsBlock() && c->Visible(); }));
    // Nine relationships and two bindings make eleven links. Three of them end at VBAK and go out
    // of sight with it, which leaves eight.
    EXPECT_EQ(visibleLinks, 9 + 2 - 3);
    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(vbak->Visible());

    QMenu* menu = v->BuildPopupMenu(vbak, false);
    QStringList captions;
    // Separators carry no caption and are left out. The lists are compared in order, so moving a
    // menu entry fails the test just as renaming it does.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{"Zoom Tools", "Model Display Level", "Model Display Type", "Model Display Notation",
                           "Entity Display", "View Display", "Key Display", "Hide Selected Objects", "Undo Last",
                           "Undo All", "Copy to Clipboard as Picture", "Show Ruler", "Autolayout",
                           "AutoSize by Text Length"}));
    QMenu* entityDisplay = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Entity Display")
            entityDisplay = a->menu();
    ASSERT_NE(entityDisplay, nullptr);
    entityDisplay->actions()[0]->trigger(); // "Datatype"
    EXPECT_TRUE(d->EntityDisplayOptions().Contains(TTMS_ER_EntityDisplayOptionKW::entDispOption_DataTypeKW));
    // The data types are switched off again so that the picture taken below shows the diagram with
    // its plain rows.
    d->SetEntityDisplayOptions({});

    // A picture of the window as a user sees it (written to docs/ when asked for).
    v->SetZoom(100);
    v->FitModel();
    const QImage shot = w.grab().toImage();
    // A grabbed picture is measured in device pixels, so it equals the window's size at a device
    // pixel ratio of 1.
    EXPECT_EQ(shot.size(), w.size());
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty())
        shot.save(out + QStringLiteral("/erdiagrammer.png"));
}

// Plays a mouse drag on the child end of a selected relationship and compares the model before and
// after. The handles are child items of the link's item, which is why that item is looked up and
// selected first.
TEST(ERWindowTest, DraggingTheEndHandleOfASelectedLinkMovesTheEndAndTheLineMovesAsAWhole)
{
    TSmallDiagram t;
    TTMS_ER_DiagramViewKW v(&t.D);
    v.resize(900, 700);
    v.show();
    v.SetZoom(100);
    TTMS_ER_LinkItemKW* linkItem = nullptr;
    for (QGraphicsItem* item : v.scene()->items())
        if (auto* l = dynamic_cast<TTMS_ER_LinkItemKW*>(item); l && l->Link() == t.Rel)
            linkItem = l;
    ASSERT_NE(linkItem, nullptr);
    linkItem->setSelected(true);
    TTMS_ER_LinkPointItemKW* endHandle = nullptr;
    int handles = 0;
    for (QGraphicsItem* child : linkItem->childItems())
        if (auto* h = dynamic_cast<TTMS_ER_LinkPointItemKW*>(child)) {
            ++handles;
            if (h->Kind() == TTMS_ER_LinkPointItemKW::TKind::hkEnd)
                endHandle = h;
        }
    // A line of n points has n - 1 segments, of which n - 3 are inner ones. With the two ends this
    // gives n - 1 handles: four points have one inner segment and so three handles.
    EXPECT_EQ(handles, int(t.Rel->Points().size()) - 1); // both ends and every inner segment
    ASSERT_NE(endHandle, nullptr);

    // Drag the child end across its block: it ends on the opposite side.
    TTMS_ER_DiagramBlockLinkPointKW* end = t.Rel->EndPoint(1);
    const TAnchorOrientationKW side = end->Orientation;
    // Copied before the drag, so the target is worked out from where the block stood at the start.
    const QRectF o = t.Order->BoundsRect();
    const QPoint from = v.mapFromScene(endHandle->scenePos());
    // The target lies three units inside the edge opposite the present side. For an end at the top
    // it is the middle of the bottom edge, so the pointer crosses the block and the nearest side
    // changes.
    const QPointF target = side == TAnchorOrientationKW::aoUp      ? QPointF(o.center().x(), o.bottom() - 3)
                           : side == TAnchorOrientationKW::aoDown  ? QPointF(o.center().x(), o.top() + 3)
                           : side == TAnchorOrientationKW::aoLeft  ? QPointF(o.right() - 3, o.center().y())
                                                                   : QPointF(o.left() + 3, o.center().y());
    const QPoint to = v.mapFromScene(target);
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, from);
    // Moves in four steps of a quarter each, like a real drag; the last step, 4 / 4, lands exactly
    // on the target.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(v.viewport(), from + (to - from) * i / 4);
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(end->Orientation, OppositeOrientation(side));
    // The drawn line has to end where the anchor now is; otherwise the anchor would have moved
    // without the line being laid out again.
    EXPECT_EQ(t.Rel->Points().back(), end->Point());
    EXPECT_TRUE(t.D.Modified());
}

TEST(ERPreviewTest, ShowsRowAndColumnNavigatesByKeysAndRemembersZoomAndPage)
{
    // A diagram wide enough for several pages at a large print zoom.
    TSmallDiagram t;
    t.D.SetPrintZoom(400);
    {
        // The inner block ends this preview before the next one is created, because what is tested
        // afterwards is the zoom and page it leaves behind.
        TTMS_ER_PreviewFrmKW f(t.D);
        f.show();
        ASSERT_GE(f.RowCount() * f.ColCount(), 2);
        EXPECT_EQ(f.StatusTexts()[0], QStringLiteral("Row 1 of %1").arg(f.RowCount()));
        EXPECT_EQ(f.StatusTexts()[1], QStringLiteral("Col 1 of %1").arg(f.ColCount()));
        EXPECT_EQ(f.StatusTexts()[2], "Use CTRL + <direction> to navigate between rows and columns");
        QTest::keyClick(f.PreviewWidget(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(f.Row(), f.RowCount());
        EXPECT_EQ(f.Col(), f.ColCount());
        QTest::keyClick(f.PreviewWidget(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(f.PreviewWidget(), Qt::Key_PageDown);
        // Row and column are packed into one number: 102 is row 1, column 2, and 201 is row 2,
        // column 1. Page Down goes along the columns first and moves to the next row when there is
        // just one column.
        EXPECT_EQ(f.Row() * 100 + f.Col(), f.ColCount() > 1 ? 102 : 201);
        QTest::keyClick(f.PreviewWidget(), Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(f.Zoom(), 110);
    }
    // The next preview in the same run opens where the last one was left.
    TTMS_ER_PreviewFrmKW again(t.D);
    EXPECT_EQ(again.Zoom(), 110);
    EXPECT_EQ(again.Row() * 100 + again.Col(), again.ColCount() > 1 ? 102 : 201);

    // A one-page diagram: no navigation hint, Page Down stays.
    TSmallDiagram small;
    // At 10 percent the whole diagram fits on one page. The preview before was left on its second
    // page, which does not exist here, so the position has to come out as row 1, column 1, written
    // 101.
    small.D.SetPrintZoom(10);
    TTMS_ER_PreviewFrmKW one(small.D);
    EXPECT_EQ(one.RowCount() * one.ColCount(), 1);
    EXPECT_EQ(one.StatusTexts()[2], QString());
    QTest::keyClick(one.PreviewWidget(), Qt::Key_PageDown);
    EXPECT_EQ(one.Row() * 100 + one.Col(), 101);
}

// How far below the top of the preview's view the top of the page it is on lies, in pixels (less than 0: the
// top is scrolled out of sight).
int PageTopInView(const TTMS_ER_PreviewFrmKW& APreview)
{
    // Looks into the preview widget's own graphics view, since the widget reports the page number
    // but not the scroll position. The view has to be laid out already, so callers show the
    // preview first.
    const auto* view = APreview.PreviewWidget()->findChild<QGraphicsView*>();
    std::vector<const QGraphicsItem*> pages;
    // Items without a parent are taken as the pages; what lies on a page hangs below it as a child
    // and would spoil the count.
    for (const QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            pages.push_back(item);
    // The scene does not return its items in page order. Sorting by height on the scene puts page
    // 1 at index 0, provided the pages are stacked in a single column.
    std::sort(pages.begin(), pages.end(), [](auto* a, auto* b) { return a->pos().y() < b->pos().y(); });
    const int page = APreview.PreviewWidget()->currentPage();
    EXPECT_GE(page, 1);
    EXPECT_LE(page, int(pages.size()));
    return view->mapFromScene(pages[size_t(page - 1)]->pos()).y();
}

TEST(ERPreviewTest, OpensUnderItsCaptionAtTheTopOfThePage)
{
    TSmallDiagram t;
    {
        // The next preview opens on page 1 at 100 %.
        TTMS_ER_PreviewFrmKW first(t.D);
        // Zoom and page carry over to the next preview, so this one is set to known values and
        // destroyed before the preview under test is built.
        first.GoTo(1, 1);
        first.SetZoom(100);
    }
    TTMS_ER_PreviewFrmKW f(t.D);
    f.show();
    EXPECT_EQ(f.windowTitle().toStdString(), "Diagram Print Preview");
    ASSERT_EQ(f.PreviewWidget()->currentPage(), 1);
    const auto* view = f.PreviewWidget()->findChild<QGraphicsView*>();
    // If the page fitted into the view there would be nothing to scroll, and the two checks below
    // would pass without proving anything.
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "the page is taller than the view";
    EXPECT_GE(PageTopInView(f), 0);
    // Up to 20 pixels are allowed for the margin around a page; a negative value would mean that
    // its top is scrolled out of sight.
    EXPECT_LE(PageTopInView(f), 20);
    // Paging down shows the next page from its top as well.
    t.D.SetPrintZoom(400);
    TTMS_ER_PreviewFrmKW several(t.D);
    several.show();
    ASSERT_GE(several.RowCount() * several.ColCount(), 2);
    EXPECT_GE(PageTopInView(several), 0);
    EXPECT_LE(PageTopInView(several), 20);
    // The preview as it opens.
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty())
        several.grab().save(out + QStringLiteral("/erdiagrammer-preview.png"));
    QTest::keyClick(several.PreviewWidget(), Qt::Key_PageDown);
    EXPECT_EQ(several.PreviewWidget()->currentPage(), 2);
    EXPECT_GE(PageTopInView(several), 0);
    EXPECT_LE(PageTopInView(several), 20);
}

// The diagrammer's preview names the diagrammer in its caption.
TEST(ERPreviewTest, TheDiagrammersPreviewIsCaptionedAsItsOwn)
{
    auto model = talvex::test::BuildSalesModel();
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get());
    QString caption;
    // The timer runs inside the preview's modal loop, reads the caption and closes the dialog so
    // that trigger() can return. Capturing by reference works because the variable outlives that
    // call. Without a dialog the caption stays empty and the check fails.
    QTimer::singleShot(0, [&caption] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            caption = d->windowTitle();
            d->reject();
        }
    });
    w.DiagramView()->FindAction(QStringLiteral("TTMS_ER_PreviewDiagramActionKW"))->trigger();
    EXPECT_EQ(caption.toStdString(), "ER Diagrammer Print Preview");
}

// Escape in the preview's zoom field, where the preview opens, first takes back a zoom typed there, then
// closes the preview.
TEST(ERPreviewTest, EscapeTakesBackATypedZoomThenClosesThePreview)
{
    TSmallDiagram t;
    TTMS_ER_PreviewFrmKW f(t.D);
    f.show();
    QLineEdit* zoom = f.findChild<TTMS_ER_ZoomControlKW*>()->Edit();
    zoom->setFocus();
    const QString shown = zoom->text();
    zoom->selectAll();
    // The number is typed but not confirmed with Return, so there is a pending text for the first
    // Escape to take back. The second Escape finds none and closes the window.
    QTest::keyClicks(zoom, "250");
    QTest::keyClick(zoom, Qt::Key_Escape);
    EXPECT_EQ(zoom->text(), shown);
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(zoom, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

// Print in the preview prints into a PDF file as the tool bar's Print does: it asks for the file (starting where
// the last PDF print went), and asks again for the next print instead of overwriting the first file.
TEST(ERPreviewTest, PrintIntoAPDFFileAsksForTheFileEachTime)
{
    TSmallDiagram t;
    TTMS_ER_PreviewFrmKW f(t.D);
    QAction* print = f.findChild<QAction*>(QStringLiteral("acPrintDiagram"));
    ASSERT_NE(print, nullptr);
    QTemporaryDir dir;
    TAnsweredFileDialogs dialogs;
    struct TStep
    {
        QString File;     // answered; empty: the user cancels the file dialog
        bool Written;     // a PDF file is there afterwards
    };
    // The third step cancels the file dialog after the print dialog was accepted: the question
    // must still be asked, but no file may appear. The count of two files at the end covers that.
    const TStep steps[] = {{dir.filePath("first.pdf"), true}, {dir.filePath("second.pdf"), true}, {QString(), false}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.File.toStdString());
        dialogs.Answer = step.File;
        AcceptTheNextPrintDialog();
        const size_t before = dialogs.Shown.size();
        print->trigger();
        ASSERT_EQ(dialogs.Shown.size(), before + 1) << "the PDF file is asked for";
        EXPECT_EQ(dialogs.Shown.back().Title.toStdString(), "Print to PDF File");
        if (step.Written) {
            QFile pdf(step.File);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
        }
    }
    // The second dialog is checked because the first one's folder depends on what earlier tests
    // printed. Canonical paths are compared since the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(QFileInfo(dialogs.Shown[1].Directory).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(ERWindowTest, RulersFollowTheSettingAndAPointOnThemHitsNothing)
{
    TSmallDiagram t;
    TTMS_ER_DiagramViewKW v(&t.D);
    v.resize(700, 500);
    v.show();
    ASSERT_TRUE(t.D.ShowRulers());
    EXPECT_TRUE(v.Ruler(0)->isVisible());
    EXPECT_TRUE(v.Ruler(1)->isVisible());
    // The viewport starts below and right of the rulers.
    EXPECT_GE(v.viewport()->geometry().top(), v.Ruler(0)->geometry().bottom());
    EXPECT_GE(v.viewport()->geometry().left(), v.Ruler(1)->geometry().right());
    // Two centimetres of ruler are twice as long at zoom 200.
    EXPECT_NEAR(v.Ruler(0)->UnitsPerCm(), v.Ruler(0)->logicalDpiX() / 2.54, 1e-9);
    QMenu* menu = v.BuildPopupMenu(nullptr, false);
    QAction* showRuler = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Show Ruler")
            showRuler = a;
    ASSERT_NE(showRuler, nullptr);
    EXPECT_TRUE(showRuler->isChecked());
    // The menu entry changes the diagram's setting, and the view has to follow by itself: both
    // rulers go and the viewport moves back up to the frame.
    showRuler->trigger();
    EXPECT_FALSE(t.D.ShowRulers());
    EXPECT_FALSE(v.Ruler(0)->isVisible());
    EXPECT_FALSE(v.Ruler(1)->isVisible());
    EXPECT_EQ(v.viewport()->geometry().top(), v.frameWidth());
}

TEST(ERWindowTest, TheSizeGripOfASelectedBlockResizesItAndTheBlockKeepsThatHeight)
{
    TSmallDiagram t;
    TTMS_ER_DiagramViewKW v(&t.D);
    v.resize(900, 700);
    v.show();
    TTMS_ER_BlockItemKW* item = nullptr;
    for (QGraphicsItem* i : v.scene()->items())
        if (auto* b = dynamic_cast<TTMS_ER_BlockItemKW*>(i); b && b->Block() == t.Customer)
            item = b;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->SizeGrip()->isVisible());
    item->setSelected(true);
    ASSERT_TRUE(item->SizeGrip()->isVisible());
    const QRectF before = t.Customer->BoundsRect();
    // The grip is a scene item while mouse events are sent in viewport pixels, so its position has
    // to be mapped before the button is pressed.
    const QPoint from = v.mapFromScene(item->SizeGrip()->scenePos());
    const QPoint to = from + QPoint(60, 45);
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(v.viewport(), from + QPoint(30, 20));
    QTest::mouseMove(v.viewport(), to);
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, to);
    const QRectF after = t.Customer->BoundsRect();
    EXPECT_EQ(after.topLeft(), before.topLeft());
    // The mouse moves in pixels and the block grows in diagram units: 60 pixels are 60 units at
    // zoom 100 but 30 at zoom 200. The tolerance of 1.5 takes up the rounding to whole pixels.
    EXPECT_NEAR(after.width(), before.width() + 60 * 100 / v.Zoom(), 1.5);
    EXPECT_NEAR(after.height(), before.height() + 45 * 100 / v.Zoom(), 1.5);
    // Pulling the grip switches the automatic height off; left on, the height would be worked out
    // from the rows again and the user's size would be lost.
    EXPECT_FALSE(t.Customer->UseAutoHeight());
    // Never smaller than the grip's minimum.
    const QPoint corner = v.mapFromScene(item->SizeGrip()->scenePos());
    // A point above and to the left of the block asks for a negative width and height, which makes
    // the lower limits take effect in both directions.
    const QPoint far = v.mapFromScene(after.topLeft() - QPointF(50, 50));
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(v.viewport(), far);
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, far);
    EXPECT_EQ(t.Customer->BoundsRect().size(),
              QSizeF(TTMS_ER_BlockSizeGripKW::MinWidth, TTMS_ER_BlockSizeGripKW::MinHeight));
}

} // namespace

namespace {

// The diagrammer opens as large as the whole diagram asks, where the screen has room, and never beyond it.
TEST(ERWindowTest, OpensAsLargeAsTheWholeDiagramWithinTheScreen)
{
    auto model = talvex::test::BuildSalesModel();
    std::unique_ptr<TfrmERDiagrammer> w(OpenERDiagrammer(model.get()));
    // The test owns the window through unique_ptr. If closing also deleted it, it would be
    // destroyed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    const QRect area = S_WindowArea(*w);
    EXPECT_LE(w->frameGeometry().width(), area.width());
    EXPECT_LE(w->frameGeometry().height(), area.height());
    // The view asks for the diagram's whole extent at its zoom, beyond the least drawing area.
    TTMS_ER_DiagramViewKW* v = w->DiagramView();
    for (const double zoom : {100.0, 250.0}) {
        v->SetZoom(zoom);
        // The view's transform turns the model's extent into pixels: a right edge at 1000 lies at
        // 2500 with zoom 250. The size asked for has to grow along with it.
        const QRectF shown = v->transform().mapRect(w->diERDiagram()->ModelRect());
        EXPECT_GT(v->sizeHint().width(), shown.right()) << zoom;
        EXPECT_GT(v->sizeHint().height(), shown.bottom()) << zoom;
        EXPECT_GE(v->sizeHint().width(), 800) << zoom;
    }
}

// An empty diagrammer says how to start, naming commands that exist on its tool bar.
TEST(ERWindowTest, AnEmptyDiagramSaysHowToStartWithItsOwnCommands)
{
    TfrmERDiagrammer w;
    w.resize(900, 600);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.diERDiagram()->BlockCount(), 0);
    const QString hint = TTMS_ER_DiagramViewKW::EmptyDiagramHint();
    for (const char* action : {"TTMS_ER_OpenDiagramActionKW", "TTMS_ER_ImportDiagramActionKW"}) {
        QAction* a = w.DiagramView()->FindAction(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        // The hint quotes the commands as the user reads them, so the access key mark "&" is taken
        // out of the caption before the comparison. Renaming an action without changing the hint
        // fails here.
        EXPECT_TRUE(hint.contains(u'"' + a->text().remove(u'&') + u'"')) << action << ": " << a->text().toStdString();
    }
    // The hint is drawn over the empty view: the view is not one plain colour.
    const QImage image = w.DiagramView()->viewport()->grab().toImage();
    // A pixel near the corner stands for the background; the first sampled pixel of another colour
    // shows that something was painted on it.
    const QRgb corner = image.pixel(2, 2);
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; y += 2)
        for (int x = 0; x < image.width() && !drawn; x += 2)
            drawn = image.pixel(x, y) != corner;
    EXPECT_TRUE(drawn);
}

} // namespace

namespace {

// Closing the diagrammer asks about a changed diagram: Yes saves through the tool bar's save (a save
// dialog cancelled keeps the window), No closes without saving, Cancel keeps the window. A diagram as it
// was opened, or one left empty, closes without a question.
TEST(ERWindowTest, ClosingAChangedDiagramAsksWhetherToSaveIt)
{
    struct Case
    {
        const char* Name;
        bool Change;
        std::optional<int> Answer; // none: no question expected
        bool SaveChosen;           // the save dialog gives a file, else it is cancelled
        bool Closes;
        bool Saved;
    };
    // Escape must act like Cancel. A cancelled save dialog after Yes must also keep the window, or
    // the changes would be lost although the user asked to save them.
    const Case cases[] = {
        {"unchanged", false, std::nullopt, false, true, false},
        {"changed, No", true, mrNo, false, true, false},
        {"changed, Cancel", true, mrCancel, false, false, false},
        {"changed, Escape", true, ScriptedMessageBoxes::Escape, false, false, false},
        {"changed, Yes, saved", true, mrYes, true, true, true},
        {"changed, Yes, save cancelled", true, mrYes, false, false, false},
    };
    auto model = talvex::test::BuildSalesModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case keeps a file saved by one case from being counted as saved by
        // another.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sales.dgr"));
        TAnsweredFileDialogs dialogs;
        dialogs.Answer = c.SaveChosen ? file : QString();
        ScriptedMessageBoxes boxes;
        // An answer is prepared only where a question is expected, and the number of boxes shown
        // is checked against the same condition below.
        if (c.Answer)
            boxes.Answer(*c.Answer);
        TfrmERDiagrammer w;
        w.InitFromMeta(model.get());
        w.show();
        if (c.Change) {
            TTMS_ER_EntityKW* e = w.diERDiagram()->Entities(0);
            // Moving a block by 40 units is enough to mark the diagram as changed; the rest of the
            // model stays as it was opened.
            e->SetBoundsRect(e->BoundsRect().translated(40, 0));
        }
        EXPECT_EQ(w.close(), c.Closes);
        // ASSERT is needed here because the next lines read the first box, which does not exist if
        // no question was asked.
        ASSERT_EQ(boxes.Shown().size(), c.Answer ? 1u : 0u);
        if (c.Answer) {
            const TMessageBoxRequestKW& box = boxes.Shown()[0];
            EXPECT_EQ(box.Text, TfrmERDiagrammer::SaveChangesQuestion());
            EXPECT_EQ(box.Buttons, (QList<int>{mrYes, mrNo, mrCancel}));
            EXPECT_EQ(box.EscapeButton, mrCancel);
        }
        // An empty optional compares unequal to mrYes, so the cases without a question also expect
        // no save dialog.
        EXPECT_EQ(dialogs.Shown.size(), c.Answer == mrYes ? 1u : 0u);
        for (const TTMS_ER_FileDialogRequestKW& r : dialogs.Shown) {
            EXPECT_TRUE(r.Save);
        }
        EXPECT_EQ(QFileInfo::exists(file), c.Saved);
        EXPECT_EQ(w.isVisible(), !c.Closes);
    }
    // Emptied by "New diagram", there is nothing to lose.
    ScriptedMessageBoxes none;
    TfrmERDiagrammer w;
    w.InitFromMeta(model.get());
    w.show();
    w.DiagramView()->FindAction(QStringLiteral("TTMS_ER_NewDiagramActionKW"))->trigger();
    // Confirms that the emptied diagram counts as modified. The missing question is then due to
    // its being empty, not to its being unchanged.
    ASSERT_TRUE(w.diERDiagram()->Modified());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(none.Shown().empty());
}

} // namespace

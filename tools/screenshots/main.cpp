// Renders every window of the program with realistic content into PNG files, so the look can be checked
// by eye and shown in the documentation. Run by scripts/screenshots.sh (under a virtual X server);
// not part of the tests.
//
//     talvex_screenshots <output folder> <meta file>
#include "application/kwAppl.h"
#include "application/kwApplVersionInfo.h"
#include "application/kwDialogUtils.h"
#include "application/kwFAbout.h"
#include "application/kwFApplStartParam.h"
#include "application/kwLook.h"
#include "logging/kwLogTree.h"
#include "logging/kwLogTreeMsg.h"
#include "logging/kwProcessLog.h"
#include "logging/kwProcessLogForm.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metawindows/kwFDomValueListBrw.h"
#include "metawindows/kwFSchemabankEditor.h"
#include "metawindows/kwMetCtr.h"
#include "metawindows/kwfSchemabankTreeSearch.h"
#include "schemabank/kwSchBankSettings.h"
#include "stdcontrols/kwFDateTime.h"
#include "stdcontrols/kwStdCtrButtons.h"
#include "stdcontrols/kwStdCtrCalendar.h"
#include "stdcontrols/kwStdCtrCombo.h"
#include "stdcontrols/kwStdCtrDateEdit.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"

#include "../shots/Shots.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

// Filled by main from the first argument before the first window is built; Save and Shoot read it
// for each picture.
QString gOutDir;
// Handed to the shots helpers with each picture. main reads it once, at the very end, where
// anything but 0 turns into exit code 1.
int gFailures = 0;

// Runs the event loop in five rounds of at least 20 ms, so a call takes about 100 ms or more. One
// round is not enough, because handling an event (a show, a resize) can post further ones, such as
// layout and paint requests, that a later round has to pick up.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void Save(const QImage& AImage, const QString& AName)
{
    shots::Save(AImage, gOutDir, AName, gFailures);
}

// The window as it shows, its frame left to the desktop.
void Shoot(QWidget& AWindow, const QString& AName)
{
    // Settle goes along as a callback, so that the shared helper can wait with this program's own
    // timing.
    shots::Shoot(AWindow, gOutDir, AName, gFailures, Settle);
}

// Several top-level windows (a popup over its window) in one picture, placed as on the screen.
void ShootTogether(const QList<QWidget*>& AWindows, const QString& AName)
{
    Settle();
    // Starts as a null rectangle, which the union ignores, so the result is exactly the smallest
    // rectangle around the windows with their frames.
    QRect area;
    for (const QWidget* w : AWindows)
        area |= w->frameGeometry();
    // A new QImage holds uninitialised pixels; the fill gives a defined colour to the places that
    // no window covers.
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QApplication::palette().color(QPalette::Dark));
    QPainter p(&image);
    // Later windows are painted over earlier ones, so a popup has to come after its window in the
    // list. grab() leaves out the desktop's frame, hence geometry() here against frameGeometry()
    // above: with the area starting at (100, 100) and the window's contents at (104, 128), the
    // contents are drawn at (4, 28) and the band for the frame keeps the background colour.
    for (QWidget* w : AWindows)
        p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    // The painter has to let go of the image before it is passed on.
    p.end();
    Save(image, AName);
}

// Message boxes are printed instead of waiting for the user.
class TPrintedMessageBoxes : public TMessageBoxServiceKW
{
public:
    // Answers at once with the request's escape button, as if the user had dismissed the box, so
    // that an unattended run never stops at a question.
    int Show(const TMessageBoxRequestKW& ARequest) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(ARequest.Caption), qPrintable(ARequest.Text));
        return ARequest.EscapeButton;
    }
};

// Modal windows are shot instead of waiting for the user.
class ModalShots
{
public:
    // Installs the runner for the lifetime of this object and keeps the one it replaces. The
    // dialog is only shown, without a modal loop of its own, and the callback takes its pictures
    // while it is visible; the opener then gets Rejected, as after a cancel. The callback is
    // copied into the runner, but whatever it captures by reference must live as long as this
    // object.
    explicit ModalShots(std::function<void(QDialog&)> AShoot)
        : FSaved(S_SetModalRunner([AShoot](QDialog& ADialog) {
              ADialog.show();
              AShoot(ADialog);
              ADialog.hide();
              return int(QDialog::Rejected);
          }))
    {
    }
    // Puts the earlier runner back, so nested objects of this class must end in reverse order of
    // their creation, as locals in a scope do.
    ~ModalShots() { S_SetModalRunner(FSaved); }
    // A copy would restore the saved runner a second time, at a moment when another one may be
    // installed.
    ModalShots(const ModalShots&) = delete;
    ModalShots& operator=(const ModalShots&) = delete;

private:
    TModalRunnerKW FSaved;
};

// ---- the windows ----

void StandardControls()
{
    // On the stack and without a parent: it deletes the controls created with new below when the
    // function ends.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Standard controls"));
    auto* options = new TGroupBoxKW(&window);
    options->SetCaption(QStringLiteral("Search options"));
    auto* caseSensitive = new TCoolCheckBoxKW(options);
    caseSensitive->SetCaption(QStringLiteral("&Case sensitive"));
    auto* wholeWords = new TCoolCheckBoxKW(options);
    wholeWords->SetCaption(QStringLiteral("&Whole words only"));
    wholeWords->SetChecked(true);
    auto* views = new TCoolCheckBoxKW(options);
    views->SetCaption(QStringLiteral("Include &views"));
    views->SetAllowGrayed(true);
    views->SetState(TCheckBoxState::cbGrayed);
    auto* optionsLayout = new QVBoxLayout(options);
    for (QWidget* w : std::initializer_list<QWidget*>{caseSensitive, wholeWords, views})
        optionsLayout->addWidget(w);

    auto* editMode = new TRadioGroupKW(&window);
    editMode->SetCaption(QStringLiteral("Edit Mode"));
    editMode->SetItems({QStringLiteral("Edit"), QStringLiteral("Insert Only"), QStringLiteral("Read Only")});
    editMode->SetColumns(3);
    editMode->SetItemIndex(1);

    auto* file = new TFileDirEditKW(&window);
    file->setText(QStringLiteral("/home/anna/exports/sales-model.xml"));
    auto* folder = new TFileDirEditKW(&window);
    folder->Style = TFileDirEditStyleKW::sdfDirSelect;
    folder->setText(QStringLiteral("/home/anna/repositories"));
    auto* date = new TCustomDateEditKW(&window);
    date->SetShowUpDown(true);
    // Fixed instead of today's date, so that repeated runs draw the same picture.
    date->SetDate(QDateTime(QDate(2026, 12, 14), QTime()));
    auto* combo = new TCustomComboBoxKW(&window);
    combo->addItems({QStringLiteral("Lookup"), QStringLiteral("Incremental search list"), QStringLiteral("None")});
    auto* panel = new TPanelKW(&window);
    panel->SetFrameWidth(1);
    panel->SetBorderWidth(6);
    (new QVBoxLayout(panel))
        ->addWidget(new QLabel(QStringLiteral("A framed panel keeps its children inside the frame."), panel));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Export file:"), file);
    form->addRow(QStringLiteral("Repository folder:"), folder);
    form->addRow(QStringLiteral("Valid from:"), date);
    form->addRow(QStringLiteral("Assist style:"), combo);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(options);
    layout->addWidget(editMode);
    layout->addLayout(form);
    layout->addWidget(panel);
    layout->addStretch();
    // expandedTo takes the larger value of each dimension, so only the width has a minimum here: a
    // hint of 430 x 380 becomes 520 x 380.
    window.resize(window.sizeHint().expandedTo(QSize(520, 0)));
    Shoot(window, QStringLiteral("controls"));

    // The date edit's calendar, opened by Alt+Down.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    // The calendar is found as a descendant of the edit, and is listed second so that it is
    // painted over the window.
    if (QWidget* calendar = date->findChild<TCalendarKW*>())
        ShootTogether({&window, calendar}, QStringLiteral("date-edit-calendar"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

void DateTimeDialog()
{
    TfrmDateTimeKW dialog;
    dialog.SetDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 41, 5)));
    Shoot(dialog, QStringLiteral("date-time-dialog"));
}

void ProcessLog()
{
    TProcessLogKW log;
    // A copy, so the option added here applies to this log and leaves the shared defaults as they
    // are.
    TProcessLogOptionsKW options = TProcessLogKW::DefaultOptions;
    options.Include(TProcessLogOptionKW::propNeverGetModal);
    log.SetOptions(options);
    log.SetTitle(QStringLiteral("Extract Data Dictionary"));
    log.SetDescription(QStringLiteral("Reads the data dictionary of the source system into the repository."));
    log.RunProcess();
    log.SetMainAreaText(QStringLiteral("Reading tables (DD02L)"));
    log.SetSubAreaText(QStringLiteral("Table 1,200 of 48,512"));
    log.AddHistoryInfoText(QStringLiteral("Connected to the source system"));
    log.AddHistoryInfoText(QStringLiteral("48,512 tables found"));
    log.AddHistoryWarningText(QStringLiteral("Table ZSALES_OLD has no key fields"));
    // The form is fetched after RunProcess and the same one is shot twice, in the middle of the
    // process and after its end.
    TfrmProcessLogKW& form = *log.ProcessLogForm();
    Shoot(form, QStringLiteral("process-log-running"));
    // Added only after the first picture: the running log shows information and a warning, the
    // finished one the error as well.
    log.AddHistoryErrorText(QStringLiteral("Table /BIC/AZSD_O0100 could not be read: no authorisation"));
    log.FinishAndDisplayResults();
    Shoot(form, QStringLiteral("process-log-finished"));
    log.HideProcessForm();
}

void LogTree()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Log"));
    auto* tree = new TLogTreeKW(&window);
    TLogTreeMessageListKW& list = tree->LogList();
    using R = TLogTreeMessageResultKW;
    TLogTreeMessageKW* run = list.AddRootProcessLog(QStringLiteral("Extract data dictionary"),
                                                    QStringLiteral("Source: PRD client 100"), true);
    TLogTreeMessageKW* tables = run->AddChildProcessLog(QStringLiteral("Tables"), QString(), true);
    tables->AddChildSingleLog(R::ltrInfo, QStringLiteral("48,512 tables read"), QString(), true);
    tables->AddChildSingleLog(R::ltrWarning, QStringLiteral("Table ZSALES_OLD has no key fields"), QString(), true);
    tables->FinalizeMessage();
    TLogTreeMessageKW* fields = run->AddChildProcessLog(QStringLiteral("Fields"), QString(), true);
    fields->AddChildSingleLog(R::ltrError, QStringLiteral("Table /BIC/AZSD_O0100 could not be read: no authorisation"),
                              QString(), true);
    fields->FinalizeMessage();
    // Neither this message nor the root is finalized, unlike the two branches before, so the
    // picture has finished and unfinished processes side by side.
    run->AddChildProcessLog(QStringLiteral("Relationships"), QStringLiteral("running"), true);
    // Comes after the last message, because expandAll opens only the nodes that exist when it is
    // called.
    tree->expandAll();
    (new QVBoxLayout(&window))->addWidget(tree);
    window.resize(560, 300);
    Shoot(window, QStringLiteral("log-tree"));
}

void AboutAndStartParameters(TApplicationSkemaKW& AAppl)
{
    // One runner serves both dialogs below and tells them apart by object name: frmAboutKW becomes
    // "about", any other dialog "start-parameters". A third dialog opened in this function would
    // therefore need a name of its own here.
    const ModalShots shots([](QDialog& ADialog) {
        Shoot(ADialog, ADialog.objectName() == QLatin1String("frmAboutKW") ? QStringLiteral("about")
                                                                           : QStringLiteral("start-parameters"));
    });
    AAppl.ShowAboutBox();
    QStringList params, ini;
    AAppl.BuildStartParamHelp(params, ini);
    S_ShowApplStartParam(params, ini);
}

void FolderDialog()
{
    const ModalShots shots([](QDialog& ADialog) {
        ADialog.resize(ADialog.size().expandedTo(QSize(760, 480)));
        // The folder list fills in the background.
        ADialog.show();
        // A full second, since the roughly 100 ms of Settle are meant for pending events and not
        // for reading a folder.
        QTest::qWait(1000);
        Shoot(ADialog, QStringLiteral("folder-dialog"));
    });
    TFileDirEditKW edit;
    edit.Style = TFileDirEditStyleKW::sdfDirSelect;
    edit.setText(QDir::homePath());
    edit.show();
    edit.setFocus();
    // Opens the dialog through the runner installed above, so the picture has been taken by the
    // time this returns.
    edit.DoPopup();
}

// Makes the object's node current and scrolls to it, as a picture holds only the visible part of
// the tree. For an object without a node it returns null and leaves the selection alone.
QTreeWidgetItem* Select(TfrmSchemabankEditorKW& AForm, const TSkemaTreeMetaObjKW& AObj)
{
    QTreeWidgetItem* node = AForm.tvMeta->GetNodeByMetaObj(AObj);
    if (node) {
        AForm.tvMeta->setCurrentItem(node);
        AForm.tvMeta->scrollToItem(node);
    }
    return node;
}

// Picks its examples from the model first and then opens the editor modally; the pictures are all
// taken inside the runner's callback, while the editor is visible. Entities are looked up by name
// and may be null, and the pictures that depend on a missing one are left out.
void MetaWindows(TMetaKW& AMeta)
{
    TEntityKW* table = AMeta.GetEntityByName(QStringLiteral("DD_TABLE"));
    TEntityKW* field = AMeta.GetEntityByName(QStringLiteral("DD_FIELD"));
    TDomainKW* withList = nullptr;
    // Keeps the first domain that has a value list; the remaining rounds change nothing.
    for (TDomainKW* d : AMeta.DomainsEnum())
        if (!withList && d->ValueList())
            withList = d;

    // Capturing by reference works because ShowSchemabankEditor runs the callback before it
    // returns, while these locals still exist.
    const ModalShots shots([&](QDialog& ADialog) {
        auto* viewer = dynamic_cast<TfrmSchemabankEditorKW*>(&ADialog);
        // Dialogs other than the editor also arrive here and are saved under their object name.
        if (!viewer) {
            Shoot(ADialog, ADialog.objectName());
            return;
        }
        viewer->resize(viewer->size().expandedTo(QSize(980, 700)));
        if (table) {
            viewer->tvMeta->setCurrentItem(viewer->tvMeta->GetNodeByMetaObj(table));
            if (QTreeWidgetItem* node = viewer->tvMeta->currentItem())
                node->setExpanded(true);
            Shoot(ADialog, QStringLiteral("meta-viewer-entity"));
        }
        // The loop below sets link only if there is at least one attribute link, and Select takes
        // a reference, so an empty list must not get this far.
        if (field && field->AttributeLinksEnum().begin() != field->AttributeLinksEnum().end()) {
            TAttributeLinkKW* link = nullptr;
            // The first link is the fallback and each later one whose domain has a value list
            // replaces it. Of A, B, C and D with lists on B and D, the result is D; with no lists
            // at all it is A.
            for (TAttributeLinkKW* l : field->AttributeLinksEnum())
                if (!link || (l->Domain() && l->Domain()->ValueList()))
                    link = l;
            Select(*viewer, link);
            Shoot(ADialog, QStringLiteral("meta-viewer-column"));
        }
        if (field) {
            // One example is enough: the break ends the loop after the first relationship, and an
            // entity without any gives no picture. The indexes below are handled alike.
            for (TRelatKW* r : field->RelatFromParentEnum()) {
                Select(*viewer, r);
                Shoot(ADialog, QStringLiteral("meta-viewer-relationship"));
                break;
            }
            for (TIndexKW* i : field->IndexesEnum()) {
                Select(*viewer, i);
                Shoot(ADialog, QStringLiteral("meta-viewer-index"));
                break;
            }
        }
        if (withList) {
            Select(*viewer, withList);
            Shoot(ADialog, QStringLiteral("meta-viewer-domain"));
        }

        // Shot directly, not through the modal runner. It lives on the stack and is gone before
        // the editor that is its parent.
        TfrmSchemabankTreeSearchKW search(viewer);
        search.Init(viewer->tvMeta);
        Shoot(search, QStringLiteral("meta-search-start"));
        search.edSearchText->setText(QStringLiteral("table"));
        search.btnStart->click();
        Shoot(search, QStringLiteral("meta-search"));
        search.hide();

        if (withList) {
            TfrmDomValueListBrwKW browser(viewer);
            browser.Init(withList);
            Shoot(browser, QStringLiteral("value-list"));
        }
    });
    ShowSchemabankEditor(TSkemaEShowModeKW::skemaesmModal, &AMeta, true);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Fusion comes with Qt itself, so the look does not follow the desktop on which the program
    // runs.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    S_InstallApplicationIcon();
    // Installed before any window is made, so that a message from the start-up code is printed
    // too.
    S_SetMessageBoxService(std::make_unique<TPrintedMessageBoxes>());
    // Checked after QApplication is made, which takes Qt's own options (such as -platform) out of
    // argc and argv; what is left are the program's arguments.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <meta file>\n", argv[0]);
        return 2;
    }
    gOutDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gOutDir);

    TApplicationSkemaKW appl;
    appl.Loaded();
    TSchemabankInitKW init;
    init.SchemabankUser = QStringLiteral("anna");
    init.WriteRegister();

    StandardControls();
    DateTimeDialog();
    ProcessLog();
    LogTree();
    AboutAndStartParameters(appl);
    FolderDialog();

    // Loaded only now, since the windows above need no model; it has to outlive the editor that
    // shows it.
    TMetaKW meta;
    meta.SetMetaStreamFileName(QString::fromLocal8Bit(argv[2]));
    meta.ReadFromStream(false);
    MetaWindows(meta);
    return gFailures == 0 ? 0 : 1;
}

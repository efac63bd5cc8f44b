// The program used as a user uses it, offscreen: on the SAP Demo and on the Demo of each other ERP, every window
// that the main window's menus and tool bar open, and every window that the popup menus of those windows open,
// is walked. Its popup items run once each on a row of its lists (a row inside the list, neither the first nor
// the last); each grid's column titles are clicked twice and its "Custom Sort..." sorts; each filter takes a
// text, a number and a date (its filter row and its detail panel); each window is closed, by turns by its Close
// or Cancel button, its title bar's close, Escape where it is a dialog, and Window > Close All; at the end the
// repository is switched with windows open. The commands are read from the windows' menus at run time, so a
// command added later is walked too.
//
// The walk fails on an exception that reaches the message loop, on an error box that is not one of the
// program's own answers, on a window left standing after it was closed, on a command that leaves its list on
// another row than the one it ran on (or the list's cursor on another row than the one it shows), and on a
// change of the repository's rows by a command that does not write (the rows are compared before and after).
#include "ProgramWindows.h"

#include "DemoRepository.h"
#include "GuardedApplication.h"
#include "ScriptedDialogs.h"
#include "actions/dmTalvexActions.h"
#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "kwDBGrids.h"
#include "kwFGsort.h"
#include "kwQryCtr.h"
#include "main/fMain.h"
#include "overview/fSelect.h"
#include "overview/fSelectLists.h"
#include "repository/RepositoryImpExp.h"
#include "repository/fRepositorySelect.h"
#include "settings/Registry.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <set>
#include <typeinfo>

namespace {

// The six Demos of the shipped definition file, the SAP one first; the walk switches from each to the next.
// Where the Demo's sample source holds rows of one of its tables, the walk runs its commands on that table's
// row (so its source data is browsed, sorted and filtered); elsewhere on the list's middle row.
struct TDemo
{
    const char* Name;
    const char* Table;
};
const TDemo Demos[] = {{"Demo", "KNA1"},          {"SAP BW Demo", "RSDCUBE"}, {"JD Edwards Demo", ""},
                       {"PeopleSoft Demo", ""},   {"Siebel Demo", ""},        {"E-Business Suite Demo", ""}};

// Commands left out of the walk, by the window (any when empty) and their text, and why.
struct TLeftOut
{
    const char* Window;
    const char* Command;
    const char* Why;
};
const TLeftOut LeftOut[] = {
    {"", "Exit", "it ends the program, and with it the walk (its own test runs it)"},
    {"", "User Guide", "it opens the guide in the desktop's PDF viewer, a program outside this one"},
    {"frmRepositorySelect", "Open", "the walk switches the repository itself, at the end of each Demo"},
};

bool IsLeftOut(const QString& AWindow, const QString& AText)
{
    const QString t = QString(AText).remove(u'&').remove(QStringLiteral("...")).trimmed();
    for (const TLeftOut& l : LeftOut)
        if (t == QLatin1String(l.Command) && (!*l.Window || AWindow == QLatin1String(l.Window)))
            return true;
    return false;
}

// Commands whose purpose is to change the repository's rows; any other must leave them as they were.
const char* const Writers[] = {"New", "Delete", "Remove", "Add", "Rename", "Import", "Edit", "Insert", "Paste",
                               "Drop", "Extract", "Move", "Create Repository", "Save", "Include", "Exclude"};

// The repository tables a writing command may change, by a part of its text (the tables' names start so).
struct TWriterTables
{
    const char* Command;
    const char* Tables;
};
const TWriterTables WriterTables[] = {{"Subject Area", "DD_SUBJECTAREA"}};

// Error boxes that are the program's own answers to what the walk asks on the Demos (by a part of their text).
const char* const OwnErrors[] = {
    // SQL scripts of a table of another kind than a transparent or pool table (the Demos hold such tables).
    "supports Transparent and Pool SAP Tables",
};

bool Writes(const QString& APath)
{
    for (const char* w : Writers)
        if (APath.contains(QRegularExpression(QStringLiteral("\\b") + QLatin1String(w) + QStringLiteral("\\b"))))
            return true;
    return false;
}

QString Plain(const QString& AText) { return QString(AText).remove(u'&').remove(QStringLiteral("...")).trimmed(); }

// What was shown, and what went wrong, in the walk's order.
struct TWalkRecord
{
    QStringList Shown;
    QStringList Faults;
    QString Where; // the command running now
    int Declined = 0; // questions answered No or Cancel so far
    int Dialogs = 0;  // modal windows shown so far
    void Fault(const QString& AText)
    {
        Faults << Where + QStringLiteral(": ") + AText;
        Note(QStringLiteral("FAULT ") + Faults.back());
    }
    // With TALVEX_WALK_LOG set, the walk is told as it goes.
    void Note(const QString& AText)
    {
        Shown << AText;
        if (!qEnvironmentVariableIsEmpty("TALVEX_WALK_LOG"))
            std::fprintf(stderr, "walk: %s\n", qPrintable(AText));
    }
};

// Message boxes answered as a careful user answers them: No or Cancel to a question, Ok to the rest.
class TWalkMessageBoxes : public TMessageBoxServiceKW
{
public:
    explicit TWalkMessageBoxes(TWalkRecord& ARecord) : FRecord(ARecord) {}
    int Show(const TMessageBoxRequestKW& r) override
    {
        FRecord.Note(QStringLiteral("box: ") + r.Text);
        if (r.Kind == TMsgDlgTypeKW::mtError) {
            bool own = false;
            for (const char* e : OwnErrors)
                own = own || r.Text.contains(QLatin1String(e));
            if (!own)
                FRecord.Fault(QStringLiteral("error box \"") + r.Text + u'"');
        }
        for (int b : {mrCancel, mrNo})
            if (r.Buttons.contains(b)) {
                ++FRecord.Declined;
                return b;
            }
        return r.EscapeButton;
    }

private:
    TWalkRecord& FRecord;
};

class UserWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The shipped definition file with its Demo repositories and connection definitions, copied, so the
        // walk fills and changes its own copies; the sample sources beside the program are only read.
        const QDir bin(QCoreApplication::applicationDirPath());
        const QDir dir(FDir.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("Demo")));
        ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("Talvex.ini")), dir.filePath(QStringLiteral("Talvex.ini"))));
        for (const QString& udl : bin.entryList({QStringLiteral("*.udl")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(bin.filePath(udl), dir.filePath(udl)));
        for (const QString& db : QDir(bin.filePath(QStringLiteral("Demo"))).entryList({QStringLiteral("*.sqlite")}))
            ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("Demo/") + db), dir.filePath(QStringLiteral("Demo/") + db)));
        ASSERT_TRUE(QFile::link(bin.filePath(QStringLiteral("Samples")), dir.filePath(QStringLiteral("Samples"))));
        for (const QString& f : dir.entryList({QStringLiteral("*.udl"), QStringLiteral("Demo/*")}, QDir::Files))
            QFile(dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("TEMP", QFile::encodeName(FDir.path()));
        {
            TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
            reg.WriteString("Pref", "RepoIniFileName", dir.filePath(QStringLiteral("Talvex.ini")));
            reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
            reg.WriteString("Pref", "LastRepoSettingIniFileSectionName", "");
            reg.WriteBool("Pref", "GUI_QuestionBeforeClose", false);
        }
        FBoxes = S_SetMessageBoxService(std::make_unique<TWalkMessageBoxes>(FRecord));
        FModal = S_SetModalRunner([this](QDialog& d) { return RunModal(d); });
        FFiles = S_SetFileDialogRunner([this](const TFileDialogRequestKW& r) -> std::optional<QString> {
            FRecord.Note(QStringLiteral("file dialog: ") + r.Title);
            if (r.Kind != TFileDialogKindKW::fdkSave)
                return std::nullopt;
            return QDir(FDir.path()).filePath(QStringLiteral("out%1").arg(++FFileNo) +
                                              (r.DefaultExt.isEmpty() ? QString() : u'.' + r.DefaultExt));
        });
        FExceptions = GuardedApplication::SetExceptionHandler(
            [this](const std::exception& e) { FRecord.Fault(QStringLiteral("exception ") + QString::fromUtf8(e.what())); });

        FActions = std::make_unique<TdmFrmTalvexActions>();
        InstallProgramWindows(*FActions);
        FData = std::make_unique<TdmFrmTalvex>(&Application());
        FData->DataModuleCreate();
        FMain = std::make_unique<TfrmMain>(*FActions);
        S_FitWindowToScreen(*FMain);
        FMain->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != FMain.get() && w->isVisible() && !qobject_cast<QMenu*>(w))
                w->close();
        Settle();
        FMain.reset();
        FData.reset();
        FActions.reset();
        Settle();
        GuardedApplication::SetExceptionHandler(std::move(FExceptions));
        S_SetFileDialogRunner(std::move(FFiles));
        S_SetModalRunner(std::move(FModal));
        S_SetMessageBoxService(std::move(FBoxes));
        qunsetenv("TEMP");
    }
    static TApplicationSkemaKW& Application()
    {
        static TApplicationSkemaKW app;
        return app;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // ---- the repository's rows -------------------------------------------------------------------------
    // A digest of each repository table's rows.
    using TRows = std::map<QString, QByteArray>;
    TRows RepositoryRows() const
    {
        TRows out;
        if (!FData->dbRepo().Connected())
            return out;
        for (const QString& t : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            TADxQueryKW q;
            q.SetConnection(&FData->dbRepo());
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + t);
            q.Open();
            QStringList rows;
            for (; !q.Eof(); q.Next()) {
                QString row;
                for (int i = 0; i < q.Fields().Count(); ++i)
                    row += q.Fields()[i].AsString() + u'\x1f';
                rows << row;
            }
            rows.sort();
            hash.addData(rows.join(u'\n').toUtf8());
            out[t] = hash.result();
        }
        return out;
    }
    // The tables whose rows differ.
    static QStringList Changed(const TRows& ABefore, const TRows& AAfter)
    {
        QStringList out;
        for (const auto& [table, digest] : AAfter)
            if (!ABefore.count(table) || ABefore.at(table) != digest)
                out << table;
        return out;
    }
    // Runs a command between two looks at the repository's rows: one that does not write leaves them as they
    // were. A writing command run inside it (from a window it opened) moves the first look to after that one.
    // Answers whether a writing command ran, the command itself or one inside it.
    bool WithRowsCheck(const QString& ACommand, const std::function<void()>& ARun)
    {
        TRows before = RepositoryRows();
        const int writers = FWriters, declined = FRecord.Declined, dialogs = FRecord.Dialogs;
        FBaselines.push_back(&before);
        ARun();
        FBaselines.pop_back();
        if (Writes(ACommand)) {
            ++FWriters;
            const TRows now = RepositoryRows();
            // A writer writes what it says and no more: nothing where its question was declined, and only
            // the tables of what its text names.
            const QStringList changed = Changed(before, now);
            if (!changed.isEmpty() && FRecord.Declined > declined && FRecord.Dialogs == dialogs)
                FRecord.Fault(QStringLiteral("declined, it changed the rows of ") + changed.join(QStringLiteral(", ")));
            for (const TWriterTables& w : WriterTables)
                if (Plain(ACommand).contains(QLatin1String(w.Command)))
                    for (const QString& t : changed)
                        if (!t.startsWith(QLatin1String(w.Tables)))
                            FRecord.Fault(QStringLiteral("it changed the rows of ") + t);
            for (TRows* b : FBaselines)
                *b = now;
            return true;
        }
        const TRows after = RepositoryRows();
        if (after != before)
            FRecord.Fault(QStringLiteral("the repository's rows changed in ") +
                          Changed(before, after).join(QStringLiteral(", ")));
        return FWriters != writers;
    }

    // ---- modal windows ---------------------------------------------------------------------------------
    int RunModal(QDialog& d)
    {
        const QString name = ClassOf(d);
        FModalOpen << &d;
        struct TDone
        {
            QList<QWidget*>& List;
            QWidget* W;
            ~TDone() { List.removeAll(W); }
        } done{FModalOpen, &d};
        ++FRecord.Dialogs;
        FRecord.Note(QStringLiteral("dialog: ") + name + QStringLiteral(" \"") + d.windowTitle() + u'"');
        d.show();
        QApplication::processEvents();
        if (auto* sort = dynamic_cast<TfrmGridSortKW*>(&d)) {
            // The user takes the first field into the sort and confirms.
            if (sort->lvFields->topLevelItemCount() > 0)
                sort->MoveItem(sort->lvFields->topLevelItem(0));
            ++FSortsAccepted;
            if (QAbstractButton* ok = Button(d, {"Ok"}))
                ok->click();
            else
                d.accept();
            return d.result();
        }
        if (auto* manager = dynamic_cast<TfrmRepositorySelect*>(&d); manager && !FSwitchTo.isEmpty()) {
            const QList<QTreeWidgetItem*> items = manager->lvRepository->findItems(FSwitchTo, Qt::MatchExactly, 0);
            EXPECT_EQ(items.size(), 1) << FSwitchTo.toStdString();
            if (!items.isEmpty())
                manager->lvRepository->setCurrentItem(items.first());
            manager->btnOpen->click();
            return d.result();
        }
        if (FDepth < 3 && !FWalkedClasses.count(name)) {
            FWalkedClasses.insert(name);
            ++FDepth;
            WalkContent(d, name);
            --FDepth;
        }
        CloseDialog(d, name);
        return d.result();
    }
    void CloseDialog(QDialog& d, const QString& AName)
    {
        const QPointer<QDialog> guard(&d);
        const int way = FDialogCloseWay++ % 3;
        if (way == 0) {
            if (QAbstractButton* b = CloseButton(d))
                b->click();
            else
                d.reject();
        } else if (way == 1) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
            // A window without a Cancel button is not closed by Escape: its title bar's close closes it.
            if (guard && guard->isVisible() && !Button(d, {"Cancel", "Close"}))
                d.close();
        } else {
            d.close();
        }
        QApplication::processEvents();
        if (guard && guard->isVisible()) {
            FRecord.Fault(QStringLiteral("the dialog ") + AName + QStringLiteral(" stays open after ") +
                          QStringList{"its Cancel button", "Escape", "the title bar's close"}[way]);
            guard->reject();
        }
    }
    // The button a user closes a window with: Close, else Cancel.
    static QAbstractButton* CloseButton(QWidget& AWindow) { return Button(AWindow, {"Close", "Cancel", "Ok"}); }
    // The first shown and enabled button with one of the captions, in their order.
    static QAbstractButton* Button(QWidget& AWindow, std::initializer_list<const char*> ACaptions)
    {
        const QList<QAbstractButton*> buttons = AWindow.findChildren<QAbstractButton*>();
        for (const char* caption : ACaptions)
            for (QAbstractButton* b : buttons)
                if (Plain(b->text()).compare(QLatin1String(caption), Qt::CaseInsensitive) == 0 &&
                    b->isVisibleTo(&AWindow) && b->isEnabled())
                    return b;
        return nullptr;
    }
    static QString ClassOf(const QWidget& AWindow)
    {
        const QString n = AWindow.objectName();
        return n.isEmpty() ? QString::fromLatin1(typeid(AWindow).name()) : n;
    }

    // ---- windows ---------------------------------------------------------------------------------------
    // The windows standing now: the MDI children and the top-level windows but the main one.
    QList<QPointer<QWidget>> Standing() const
    {
        QList<QPointer<QWidget>> out;
        for (QMdiSubWindow* sub : FMain->MDIChildren())
            if (sub->widget())
                out << QPointer<QWidget>(sub->widget());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != FMain.get() && w->isVisible() && !qobject_cast<QMenu*>(w) && !FModalOpen.contains(w))
                out << QPointer<QWidget>(w);
        return out;
    }
    QList<QPointer<QWidget>> NewWindows(const QList<QPointer<QWidget>>& ABefore) const
    {
        QList<QPointer<QWidget>> out;
        for (const QPointer<QWidget>& w : Standing())
            if (!ABefore.contains(w))
                out << w;
        return out;
    }
    // Walks a window once per class and repository, then closes it the next way.
    void WalkAndClose(QWidget* AWindow)
    {
        const QPointer<QWidget> w(AWindow);
        const QString name = ClassOf(*AWindow);
        FRecord.Note(QStringLiteral("window: ") + name + QStringLiteral(" \"") + AWindow->windowTitle() + u'"');
        // Once per class and kind of object, the kind its title names last in parentheses ("(SAP pool table)").
        const QString title = AWindow->windowTitle();
        const QString kind = title.endsWith(u')') ? title.mid(title.lastIndexOf(u'(')) : QString();
        if (FDepth < 4 && !FWalkedClasses.count(name + kind)) {
            FWalkedClasses.insert(name + kind);
            ++FDepth;
            WalkContent(*AWindow, name);
            --FDepth;
        }
        if (w)
            CloseWindow(w, name);
    }
    // By turns its Close (or Cancel) button, its title bar's close, and Window > Close All; Close All only
    // where the window is the only one open, as it closes the others too.
    void CloseWindow(const QPointer<QWidget>& w, const QString& AName)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        const QPointer<QMdiSubWindow> frame(sub);
        int way = FWindowCloseWay++ % 3;
        if (way == 0 && !CloseButton(*w))
            way = 1;
        if (way == 2 && (!sub || FMain->MDIChildCount() > 1))
            way = 1;
        const QString how = QStringList{"its Close button", "the title bar's close", "Window > Close All"}[way];
        if (way == 0)
            CloseButton(*w)->click();
        else if (way == 1)
            sub ? sub->close() : w->close();
        else
            FActions->actWindow_CloseAll->trigger();
        Settle();
        if ((w && w->isVisible()) || (frame && frame->isVisible())) {
            FRecord.Fault(QStringLiteral("the window ") + AName + QStringLiteral(" stays open after ") + how);
            if (frame)
                delete frame.data();
            else if (w)
                delete w.data();
            Settle();
        }
    }

    // What a window holds: its rows (a search where it lists nothing yet), its grids' titles and sorts, its
    // filters, and its popup menus on a row.
    void WalkContent(QWidget& AWindow, const QString& AName)
    {
        const QPointer<QWidget> w(&AWindow);
        if (auto* overview = dynamic_cast<TfrmSelect*>(&AWindow))
            SearchAll(*overview);
        if (!w)
            return;
        TWalked walked;
        WalkGrids(AWindow, walked);
        if (w)
            WalkPopups(AWindow, AName, walked);
        if (w)
            WalkPages(AWindow, AName, walked);
        // The filters last: a criterion may leave a list without rows.
        if (w)
            WalkFilters(AWindow);
    }
    // The lists and grids already walked in a window.
    struct TWalked
    {
        QList<QPointer<QObject>> Titles, Popups, Pages;
    };
    static bool Once(QList<QPointer<QObject>>& AWalked, QObject* AObject)
    {
        if (AWalked.contains(QPointer<QObject>(AObject)))
            return false;
        AWalked << QPointer<QObject>(AObject);
        return true;
    }
    // Every page of each page control of the window, and of the page controls its pages show, in turn: the
    // grids and lists a page shows are walked when it is shown, as a user sees them. The page shown first is
    // shown again at the end.
    void WalkPages(QWidget& AWindow, const QString& AName, TWalked& AWalked)
    {
        const QPointer<QWidget> w(&AWindow);
        const QString where = FRecord.Where;
        for (bool more = true; more && w;) {
            more = false;
            for (const QPointer<QTabWidget>& tabs : Pointers(AWindow.findChildren<QTabWidget*>())) {
                if (!w || !tabs || !tabs->isVisibleTo(&AWindow) || !Once(AWalked.Pages, tabs))
                    continue;
                more = true;
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count() && w && tabs; ++i) {
                    if (!tabs->isTabEnabled(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    FRecord.Where = where + QStringLiteral(" > page ") + Plain(tabs->tabText(i));
                    FRecord.Note(QStringLiteral("page: ") + FRecord.Where);
                    if (w)
                        WalkGrids(AWindow, AWalked);
                    if (w)
                        WalkPopups(AWindow, AName, AWalked);
                }
                if (w && tabs)
                    tabs->setCurrentIndex(shown);
                QApplication::processEvents();
            }
        }
        FRecord.Where = where;
    }
    static void SearchAll(TfrmSelect& AForm)
    {
        for (TSelectPageKW page : {TSelectPageKW::Tables, TSelectPageKW::Views, TSelectPageKW::DataElements,
                                   TSelectPageKW::Domains}) {
            AForm.SetActivePage(page);
            TSelectListsKW::SetCriterion(AForm.Lists().MainQBE(page), TSelectListsKW::NameField(page),
                                         TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
            AForm.Search(page);
        }
        AForm.SetActivePage(TSelectPageKW::Tables);
    }

    // Each title clicked twice (ascending, then descending), then the title menu's "Custom Sort..." with Ok.
    void WalkGrids(QWidget& AWindow, TWalked& AWalked)
    {
        const QPointer<QWidget> w(&AWindow);
        for (const QPointer<TDBGridKW>& grid : Pointers(Children<TDBGridKW>(AWindow))) {
            if (!w || !grid || !grid->isVisibleTo(&AWindow) || !grid->DataSet() || !grid->DataSet()->Active() ||
                !Once(AWalked.Titles, grid))
                continue;
            const QString where = FRecord.Where;
            QHeaderView* header = grid->horizontalHeader();
            FRecord.Note(QStringLiteral("titles of ") + grid->objectName());
            for (int v = 0; v < header->count() && grid; ++v) {
                const int logical = header->logicalIndex(v);
                if (header->isSectionHidden(logical))
                    continue;
                FRecord.Where = where + QStringLiteral(" > title ") +
                                grid->model()->headerData(logical, Qt::Horizontal).toString();
                for (int click = 0; click < 2 && grid; ++click) {
                    grid->scrollTo(grid->model()->index(0, logical));
                    const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                                    header->height() / 2);
                    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                    QApplication::processEvents();
                }
            }
            if (!grid)
                continue;
            FRecord.Where = where + QStringLiteral(" > Custom Sort");
            const int before = FSortsAccepted;
            QMenu* titles = grid->ToolPopup();
            QAction* custom = FindAction(*titles, QStringLiteral("Custom Sort"));
            if (custom && custom->isEnabled()) {
                custom->trigger();
                QApplication::processEvents();
                if (grid && FSortsAccepted == before)
                    FRecord.Fault(QStringLiteral("\"Custom Sort...\" showed no sort dialog"));
            }
            FRecord.Where = where;
        }
    }
    // The widgets of a class of ours (which has no meta object of its own) inside a window.
    template <class T> static QList<T*> Children(QWidget& AWindow)
    {
        QList<T*> out;
        for (QWidget* w : AWindow.findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w))
                out << t;
        return out;
    }
    template <class T> static QList<QPointer<T>> Pointers(const QList<T*>& AList)
    {
        QList<QPointer<T>> out;
        for (T* t : AList)
            out << QPointer<T>(t);
        return out;
    }
    static QAction* FindAction(QMenu& AMenu, const QString& APlainText)
    {
        emit AMenu.aboutToShow();
        for (QAction* a : AMenu.actions()) {
            if (Plain(a->text()) == APlainText)
                return a;
            if (a->menu())
                if (QAction* found = FindAction(*a->menu(), APlainText))
                    return found;
        }
        return nullptr;
    }

    // A text, a number and a date typed into each filter: the grid's filter row and the fields of its
    // detail panel, each then left (Tab) and searched.
    void WalkFilters(QWidget& AWindow)
    {
        const QPointer<QWidget> w(&AWindow);
        for (const QPointer<TQBEControllerKW>& qbe : Pointers(Children<TQBEControllerKW>(AWindow))) {
            if (!w || !qbe || !qbe->isVisibleTo(&AWindow) || !qbe->QBEButton()->isEnabled())
                continue;
            const QString where = FRecord.Where;
            // The detail panel, where the window has one.
            for (QAbstractButton* b : AWindow.findChildren<QAbstractButton*>())
                if (b->isCheckable() && !b->isChecked() && b->toolTip() == QLatin1String("Show Detail"))
                    b->click();
            QApplication::processEvents();
            for (const char* criterion : {"A%", "1", "2023-07-04"}) {
                if (!w || !qbe)
                    return;
                FRecord.Where = where + QStringLiteral(" > filter ") + QLatin1String(criterion);
                FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
                qbe->QBEButtonClick(); // into the search
                QApplication::processEvents();
                TypeIntoFilterRow(AWindow, QLatin1String(criterion));
                TypeIntoDetailPanel(AWindow, QLatin1String(criterion));
                if (qbe)
                    qbe->QBEButtonClick(); // search
                QApplication::processEvents();
            }
            FRecord.Where = where;
        }
    }
    // A click into the filter row's cell of the column the criterion goes to, typing, Tab: the row takes what
    // is typed and keeps it as typed, or says why not.
    void TypeIntoFilterRow(QWidget& AWindow, const QString& ACriterion)
    {
        for (TDBGridKW* grid : Children<TDBGridKW>(AWindow)) {
            auto* source = dynamic_cast<TDataSourceBaseKW*>(grid->DataSourceKW());
            // A grid edits in its cells, its filter row's too, only where it allows editing at all.
            if (!grid->isVisibleTo(&AWindow) || grid->model()->rowCount() == 0 || !source || !grid->Editing() ||
                source->DisplayMode() != TDataSourceKWDisplayMode::DataSourceKWDispQBE)
                continue;
            const int column = FittingColumn(*grid, ACriterion);
            if (column < 0)
                continue;
            const QModelIndex cell = grid->model()->index(0, column);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
            QApplication::processEvents();
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    editor = e;
            if (!editor || editor->isReadOnly()) {
                FRecord.Fault(QStringLiteral("the filter row of ") + grid->objectName() + QStringLiteral(" takes no typing"));
                continue;
            }
            Type(*editor, ACriterion, QStringLiteral("the filter row of ") + grid->objectName());
        }
    }
    // Types the criterion over the editor's text and leaves it with Tab: the criterion stays as typed, or a box
    // says why it cannot (a criterion is never cut silently).
    void Type(QLineEdit& AEditor, const QString& ACriterion, const QString& AWhere)
    {
        const QPointer<QLineEdit> editor(&AEditor);
        const qsizetype boxes = FRecord.Shown.size();
        AEditor.setFocus();
        AEditor.selectAll();
        QTest::keyClicks(&AEditor, ACriterion);
        const QString typed = AEditor.text();
        QTest::keyClick(&AEditor, Qt::Key_Tab);
        QApplication::processEvents();
        if (typed != ACriterion)
            FRecord.Fault(AWhere + QStringLiteral(" took \"") + typed + QStringLiteral("\" of \"") + ACriterion + u'"');
        else if (editor && editor->isVisible() && ACriterion.startsWith(editor->text()) && editor->text() != ACriterion &&
                 FRecord.Shown.size() == boxes)
            FRecord.Fault(AWhere + QStringLiteral(" cut \"") + ACriterion + QStringLiteral("\" to \"") + editor->text() +
                          QStringLiteral("\" without a word"));
    }
    void TypeIntoDetailPanel(QWidget& AWindow, const QString& ACriterion)
    {
        for (bool exact : {true, false})
            for (TQBEDBFieldKW* field : Children<TQBEDBFieldKW>(AWindow)) {
                if (!field->isVisibleTo(&AWindow) || dynamic_cast<TQBEDBGridFieldKW*>(field))
                    continue;
                auto* editor = field->findChild<QLineEdit*>();
                if (!editor || !editor->isVisibleTo(&AWindow) || editor->isReadOnly() ||
                    !Fits(field->Field(), ACriterion, exact))
                    continue;
                Type(*editor, ACriterion, QStringLiteral("the field ") + field->DataField());
                return; // one field per criterion and panel
            }
    }
    // The column the criterion goes to: the first whose field is of the criterion's kind (a date for a date,
    // a number for a number), else the first text column with room for it.
    static int FittingColumn(TDBGridKW& AGrid, const QString& ACriterion)
    {
        for (bool exact : {true, false})
            for (int c = 0; c < AGrid.model()->columnCount(); ++c) {
                if (AGrid.horizontalHeader()->isSectionHidden(c))
                    continue;
                AGrid.setCurrentIndex(AGrid.model()->index(0, c));
                if (Fits(AGrid.SelectedField(), ACriterion, exact))
                    return c;
            }
        return -1;
    }
    static bool Fits(const db::Field* AField, const QString& ACriterion, bool AExact)
    {
        if (!AField)
            return false;
        using T = TFieldType;
        const T t = AField->DataType();
        const bool text = t == T::ftString || t == T::ftWideString || t == T::ftFixedChar;
        if (!AExact) // a text column that has room for it
            return text && (AField->Size() <= 0 || AField->Size() >= ACriterion.size());
        if (ACriterion.count(u'-') == 2)
            return t == T::ftDate || t == T::ftDateTime || t == T::ftTimeStamp;
        if (ACriterion.toInt() != 0)
            return t == T::ftSmallint || t == T::ftInteger || t == T::ftWord || t == T::ftFloat || t == T::ftBCD ||
                   t == T::ftFMTBcd || t == T::ftLargeint || t == T::ftCurrency;
        return text;
    }

    // The popup menus of the window's lists, each item run once on the second row of its list.
    void WalkPopups(QWidget& AWindow, const QString& AName, TWalked& AWalked)
    {
        const QPointer<QWidget> w(&AWindow);
        for (const QPointer<QAbstractItemView>& view : Pointers(AWindow.findChildren<QAbstractItemView*>())) {
            if (!w || !view || !view->isVisibleTo(&AWindow) || qobject_cast<QHeaderView*>(view.data()) ||
                view->model()->rowCount() == 0 || !Once(AWalked.Popups, view))
                continue;
            const QStringList paths = PopupPaths(*view);
            for (const QString& path : paths) {
                if (!w || !view)
                    return;
                if (IsLeftOut(AName, path.section(QStringLiteral(" > "), -1)))
                    continue;
                RunPopupItem(AWindow, AName, *view, path);
            }
            if (w && view && view->isVisibleTo(w) && view->model()->rowCount() > 0)
                RunDoubleClick(AWindow, AName, *view);
        }
    }
    // The row a command runs on: in the middle of the list, neither its first nor its last.
    QModelIndex WalkRow(QAbstractItemView& AView) const
    {
        const int rows = AView.model()->rowCount();
        if (!FTable.isEmpty())
            for (int r = 0; r < rows; ++r)
                if (AView.model()->index(r, 0).data().toString() == FTable)
                    return AView.model()->index(r, 0);
        return AView.model()->index(rows > 2 ? rows / 2 : 0, 0);
    }
    // Opens the list's popup on its walk row as the right mouse button does, and runs AWhileOpen on it while
    // it is open, whether the list shows it and goes on or waits in it; AWhileOpen closes it. False when the
    // list has no popup.
    bool WithPopup(QAbstractItemView& AView, const std::function<void(QMenu&)>& AWhileOpen)
    {
        const QModelIndex row = WalkRow(AView);
        AView.setCurrentIndex(row);
        AView.scrollTo(row);
        QApplication::processEvents();
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, &AView, [shown, AWhileOpen] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                *shown = true;
                AWhileOpen(*menu);
                if (menu->isVisible())
                    menu->hide();
            }
        });
        const QPoint at = AView.visualRect(row).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, AView.viewport()->mapToGlobal(at));
        QApplication::sendEvent(AView.viewport(), &e);
        QApplication::processEvents();
        return *shown;
    }
    static void CollectPaths(QMenu& AMenu, const QString& APrefix, QStringList& AOut)
    {
        emit AMenu.aboutToShow();
        for (QAction* a : AMenu.actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString path = APrefix + Plain(a->text());
            if (a->menu())
                CollectPaths(*a->menu(), path + QStringLiteral(" > "), AOut);
            else
                AOut << path;
        }
    }
    QStringList PopupPaths(QAbstractItemView& AView)
    {
        QStringList paths;
        WithPopup(AView, [&](QMenu& AMenu) { CollectPaths(AMenu, {}, paths); });
        return paths;
    }
    static QAction* ActionAt(QMenu& AMenu, const QString& APath)
    {
        emit AMenu.aboutToShow();
        const QString head = APath.section(QStringLiteral(" > "), 0, 0);
        for (QAction* a : AMenu.actions())
            if (!a->isSeparator() && Plain(a->text()) == head) {
                if (!a->menu())
                    return a;
                return ActionAt(*a->menu(), APath.section(QStringLiteral(" > "), 1));
            }
        return nullptr;
    }
    // The key a list shows on a row: its first column's text.
    static QString RowKey(QAbstractItemView& AView)
    {
        const QModelIndex current = AView.currentIndex();
        return current.isValid() ? AView.model()->index(current.row(), 0, current.parent()).data().toString() : QString();
    }
    // The key of the row the grid's dataset stands on, for a grid.
    static QString CursorKey(QAbstractItemView& AView)
    {
        auto* grid = dynamic_cast<TDBGridKW*>(&AView);
        if (!grid || !grid->DataSet() || !grid->DataSet()->Active() || grid->DataSet()->IsEmpty())
            return RowKey(AView);
        return grid->model()->index(grid->DataSet()->RecNo() - 1, 0).data().toString();
    }

    void RunPopupItem(QWidget& AWindow, const QString& AName, QAbstractItemView& AView, const QString& APath)
    {
        RunOnRow(AWindow, AName, AView, APath, [&](bool& AToggles) {
            // A user clicks the item: an item of the popup itself is chosen in it, one of a sub-menu runs once
            // the popup has gone.
            QPointer<QAction> later;
            bool ran = false;
            WithPopup(AView, [&](QMenu& AMenu) {
                QAction* action = ActionAt(AMenu, APath);
                if (!action || !action->isEnabled())
                    return;
                ran = true;
                AToggles = action->isCheckable();
                if (AMenu.actions().contains(action)) {
                    AMenu.setActiveAction(action);
                    QTest::keyClick(&AMenu, Qt::Key_Return);
                } else {
                    later = action;
                }
            });
            if (later)
                later->trigger();
            return ran;
        });
    }
    // A double click on the walk row, as a user opens what a row shows.
    void RunDoubleClick(QWidget& AWindow, const QString& AName, QAbstractItemView& AView)
    {
        RunOnRow(AWindow, AName, AView, QStringLiteral("(double click)"), [&](bool&) {
            const QModelIndex row = WalkRow(AView);
            AView.setCurrentIndex(row);
            const QPoint at = AView.visualRect(row).center();
            QTest::mouseDClick(AView.viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return true;
        });
    }
    // Runs a command on the walk row of a list and checks what it left: the windows it opened are walked and
    // closed; the list stands on the row it ran on, its cursor too; the repository's rows are as they were
    // unless the command writes.
    void RunOnRow(QWidget& AWindow, const QString& AName, QAbstractItemView& AView, const QString& ACommand,
                  const std::function<bool(bool& AToggles)>& ARun)
    {
        const QPointer<QAbstractItemView> view(&AView);
        const QString key = WalkRow(AView).data().toString();
        const int row = WalkRow(AView).row();
        const int rows = AView.model()->rowCount();
        const QString where = FRecord.Where;
        FRecord.Where = AName + QStringLiteral(" > ") + ACommand + QStringLiteral(" on \"") + key + u'"';
        FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
        bool ran = false, toggles = false;
        const bool wrote = WithRowsCheck(ACommand, [&] {
            const QList<QPointer<QWidget>> before = Standing();
            ran = ARun(toggles);
            QApplication::processEvents();
            if (!ran)
                return;
            // Each window it opened is walked and closed before its list is looked at again.
            for (const QPointer<QWidget>& w : NewWindows(before))
                if (w)
                    WalkAndClose(w);
            Settle();
        });
        // A command that writes may move its list on where it took rows out of it or put rows into it (a deleted
        // row); one that leaves the list's rows as they were stays on its row as any other. A command that
        // toggles how the list shows its rows (names or captions) may reorder it.
        const bool moved = wrote && view && view->model()->rowCount() != rows;
        if (ran && !moved && !toggles && view && QPointer<QWidget>(&AWindow)) {
            if (view->currentIndex().row() != row || RowKey(*view) != key)
                FRecord.Fault(QStringLiteral("the list stands on row %1 \"%2\" instead of %3")
                                  .arg(view->currentIndex().row())
                                  .arg(RowKey(*view))
                                  .arg(row));
            else if (CursorKey(*view) != key)
                FRecord.Fault(QStringLiteral("the list's cursor stands on \"") + CursorKey(*view) +
                              QStringLiteral("\" while it shows \"") + key + u'"');
        }
        // The next command starts from a list in step again, so a fault is told once.
        if (view && view->model()->rowCount() > 1) {
            view->setCurrentIndex(view->model()->index(0, 0));
            view->setCurrentIndex(WalkRow(*view));
        }
        FRecord.Where = where;
    }

    // ---- the main window -------------------------------------------------------------------------------
    // The commands of the main menu and the tool bar, each once, in menu order.
    QList<QAction*> MainCommands() const
    {
        QList<QAction*> out;
        std::function<void(QMenu&)> walk = [&](QMenu& AMenu) {
            emit AMenu.aboutToShow();
            for (QAction* a : AMenu.actions()) {
                if (a->menu())
                    walk(*a->menu());
                else if (!a->isSeparator() && !out.contains(a) && !IsLeftOut({}, a->text()) &&
                         a != FActions->actWindow_CloseAll && !a->isCheckable() && !ObjectCommands().contains(a))
                    out << a;
            }
        };
        for (QAction* top : FMain->menuBar()->actions())
            if (top->menu())
                walk(*top->menu());
        for (QToolBar* bar : FMain->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !out.contains(a) && !IsLeftOut({}, a->text()) && !ObjectCommands().contains(a))
                    out << a;
        return out;
    }
    void RunMainCommand(QAction* AAction)
    {
        FActions->UpdateFMainMenuItems();
        if (!AAction->isEnabled() && IsWindowCommand(AAction)) {
            // The window commands act on the child windows: two are opened for them.
            FActions->actView_ModelOverview->trigger();
            FActions->actEdit_SubjectAreas->trigger();
            QApplication::processEvents();
            FActions->UpdateFMainMenuItems();
        }
        if (!AAction->isEnabled()) {
            FRecord.Fault(QStringLiteral("main window > ") + Plain(AAction->text()) +
                          QStringLiteral(" is disabled at its turn"));
            return;
        }
        const QString where = FRecord.Where;
        FRecord.Where = QStringLiteral("main window > ") + Plain(AAction->text());
        FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
        WithRowsCheck(AAction->text(), [&] {
            const QList<QPointer<QWidget>> before = Standing();
            AAction->trigger();
            QApplication::processEvents();
            if (AAction == FActions->actWindow_MinimizeAll)
                for (QMdiSubWindow* sub : FMain->MDIChildren())
                    if (!sub->isMinimized())
                        FRecord.Fault(ClassOf(*sub->widget()) + QStringLiteral(" is not minimized"));
            for (const QPointer<QWidget>& w : NewWindows(before))
                if (w)
                    WalkAndClose(w);
            Settle();
        });
        FRecord.Where = where;
    }
    bool IsWindowCommand(const QAction* AAction) const
    {
        return AAction == FActions->actWindow_Cascade || AAction == FActions->actWindow_TileHorizontal ||
               AAction == FActions->actWindow_TileVertical || AAction == FActions->actWindow_MinimizeAll;
    }
    // The object commands of the main window, on the model overview's current table or view (the walk runs
    // them there, on the page of their kind).
    QList<QAction*> ObjectCommands(std::optional<TSelectPageKW> APage = {}) const
    {
        QList<QAction*> out;
        if (!APage || *APage == TSelectPageKW::Tables)
            out << FActions->actView_TableDetails << FActions->actView_TableRelationships << FActions->actView_DrillDown;
        if (!APage || *APage == TSelectPageKW::Views)
            out << FActions->actView_ViewDetails;
        return out << FActions->actView_ApplicationHierarchy;
    }
    // The object commands of the main window on the model overview's current table and view.
    void RunObjectCommands()
    {
        // With the subject areas open the lists offer to add to the selected subject area.
        FActions->actEdit_SubjectAreas->trigger();
        FActions->actView_ModelOverview->trigger();
        QApplication::processEvents();
        auto* overview = dynamic_cast<TfrmSelect*>(FActions->GetFirstFormOfClass(QStringLiteral("TfrmSelect")));
        ASSERT_TRUE(overview);
        const QPointer<TfrmSelect> guard(overview);
        SearchAll(*overview);
        for (TSelectPageKW page : {TSelectPageKW::Tables, TSelectPageKW::Views}) {
            if (!guard)
                return;
            overview->SetActivePage(page);
            QAbstractItemView* grid = overview->Grid(page);
            if (grid->model()->rowCount() == 0)
                continue;
            grid->setCurrentIndex(WalkRow(*grid));
            for (QAction* a : ObjectCommands(page)) {
                if (!guard)
                    return;
                FMain->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(overview->parentWidget()));
                const QString key = RowKey(*grid);
                RunMainCommand(a);
                if (guard && RowKey(*grid) != key)
                    FRecord.Fault(QStringLiteral("main window > ") + Plain(a->text()) +
                                  QStringLiteral(": the overview left \"") + key + u'"');
            }
        }
        if (guard) {
            overview->SetActivePage(TSelectPageKW::Tables);
            FRecord.Where = QStringLiteral("with the subject areas open");
            TWalked walked;
            WalkPopups(*overview, QStringLiteral("frmSelect"), walked);
        }
        if (guard)
            CloseWindow(QPointer<QWidget>(overview), QStringLiteral("frmSelect"));
        if (QWidget* areas = FActions->GetFirstFormOfClass(QStringLiteral("TfrmSubjectAreas")))
            CloseWindow(QPointer<QWidget>(areas), QStringLiteral("frmSubjectAreas"));
    }

    // File > Repository Manager with windows open, the next Demo chosen and opened: every window of the
    // repository left is gone.
    void SwitchTo(const QString& ADemo)
    {
        FRecord.Where = QStringLiteral("switch to ") + ADemo;
        FActions->actView_ModelOverview->trigger();
        FActions->actEdit_SubjectAreas->trigger();
        QApplication::processEvents();
        const QList<QPointer<QWidget>> open = Standing();
        FSwitchTo = ADemo;
        QMetaObject::invokeMethod(FActions->actFile_RepositoryManager, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(FActions->actFile_RepositoryManager, QEvent::MetaCall);
        FSwitchTo.clear();
        Settle();
        for (const QPointer<QWidget>& w : open)
            if (w && w->isVisible())
                FRecord.Fault(QStringLiteral("the window ") + ClassOf(*w) + QStringLiteral(" stays open"));
        EXPECT_EQ(TalvexRepoSetting->Name, ADemo);
    }

    // A subject area of three tables (the walk's table among them) and a view, so the subject areas'
    // windows have members to walk; a Demo may already hold subject areas of its own.
    void AddSubjectArea()
    {
        const auto exec = [this](const QString& ASQL) {
            TADxQueryKW q;
            q.SetConnection(&FData->dbRepo());
            q.SetSQLText(ASQL);
            q.ExecSQL();
        };
        const QString table = FTable.isEmpty() ? QStringLiteral("") : FTable;
        exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) SELECT "
                            "COALESCE(MAX(DD_SUBJECTAREA_ID), 0) + 1, 'Walk' FROM DD_SUBJECTAREA"));
        exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) SELECT "
                            "(SELECT MAX(DD_SUBJECTAREA_ID) FROM DD_SUBJECTAREA), DD_TABLENAME FROM DD_TABLE "
                            "WHERE DD_TABLENAME = '%1' OR DD_TABLENAME IN (SELECT DD_TABLENAME FROM DD_TABLE "
                            "ORDER BY DD_TABLENAME LIMIT 2)")
                 .arg(table));
        exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID, DD_VIEWTYPE, DD_VIEWNAME) SELECT "
                            "(SELECT MAX(DD_SUBJECTAREA_ID) FROM DD_SUBJECTAREA), DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEW "
                            "ORDER BY DD_VIEWNAME LIMIT 1"));
    }

    void WalkRepository(const QString& ADemo)
    {
        FWalkedClasses.clear();
        FRecord.Where = ADemo;
        AddSubjectArea();
        for (QAction* a : MainCommands())
            RunMainCommand(a);
        RunObjectCommands();
    }

    QTemporaryDir FDir;
    TWalkRecord FRecord;
    std::unique_ptr<TMessageBoxServiceKW> FBoxes;
    TModalRunnerKW FModal;
    TFileDialogRunnerKW FFiles;
    GuardedApplication::ExceptionHandler FExceptions;
    std::unique_ptr<TdmFrmTalvexActions> FActions;
    std::unique_ptr<TdmFrmTalvex> FData;
    std::unique_ptr<TfrmMain> FMain;
    std::set<QString> FWalkedClasses;
    QList<QWidget*> FModalOpen; // the modal windows being walked, not standing windows of their own
    QString FSwitchTo;
    QString FTable; // the Demo's table whose row the commands run on
    std::vector<TRows*> FBaselines; // the first looks of the commands running, outermost first
    int FWriters = 0;               // writing commands run so far
    int FDepth = 0, FDialogCloseWay = 0, FWindowCloseWay = 0, FSortsAccepted = 0, FFileNo = 0;
};

TEST_F(UserWalk, EveryWindowAndCommandOfEachDemo)
{
    FActions->OpenRepository(QString::fromLatin1(Demos[0].Name));
    QApplication::processEvents();
    ASSERT_TRUE(FData->dbRepo().Connected());
    for (size_t i = 0; i < std::size(Demos); ++i) {
        FTable = QString::fromLatin1(Demos[i].Table);
        WalkRepository(QString::fromLatin1(Demos[i].Name));
        if (i + 1 < std::size(Demos))
            SwitchTo(QString::fromLatin1(Demos[i + 1].Name));
    }
    EXPECT_TRUE(FRecord.Faults.isEmpty()) << FRecord.Faults.join(u'\n').toStdString();
}

} // namespace

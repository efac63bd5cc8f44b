// The standard forms over a fixture entity: the grid form with its detail fields (the editors the meta
// model chooses), edits through post and cancel, query by example and back, the edit mode with its caption
// and the pending-changes question, and the rendering of each window without clipped controls.
//
// With TALVEX_SCREENSHOT_DIR set, the rendered windows are also written there as PNG files.
#include "LayoutChecks.h"
#include "UikitFixture.h"
#include "kwfFormStandardGrid.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QFormLayout>
#include <QTabWidget>

using namespace talvex::test;

namespace {

// Each test gets a new form on PARENT, read-only at first, with four records and a filter row for
// P_ID and P_NAME.
class StandardFormTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        // Without a WHERE clause all the records get these values, so a detail field has content
        // whichever record is current. It runs before the form is set up, so that the form reads
        // the new values.
        Exec(QStringLiteral("UPDATE PARENT SET P_CODE = 'AB01', P_FLAG = 1, P_DATE = '2024-03-05', P_KIND = 'B', "
                            "P_NOTE = 'Customer since 2019', P_AMOUNT = P_AMOUNT + 0.5"));
        frm = std::make_unique<TfrmStandardGridKW>();
        frm->StandardInit(EntityTestModel::Get().Bank, nullptr, nullptr, false, false);
        // The test table declares its Boolean column INTEGER (see TablesFixture.h).
        frm->qryDaten.SetOptionsKW(frm->qryDaten.OptionsKW() |
                                   TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
        // No test opens the query after this; it is already active when they start. That is why
        // the option above is set before this call and not after it.
        frm->InitForm(EntityTestModel::Get().Entity("PARENT"), &FCon, QStringLiteral("P_ID"), 100);
        // 80 is the maximum width of a filter field, which the filter row test checks.
        frm->InitFilter(
            {EntityTestModel::Get().Link("PARENT", "P_ID"), EntityTestModel::Get().Link("PARENT", "P_NAME")}, 80);
        frm->resize(900, 560);
        frm->show();
        QApplication::processEvents();
    }

    // Null for a column without a detail field. Several tests use the result unchecked and so
    // depend on the column being there.
    TCustomDBFieldKW* Detail(const char* AColumn) const
    {
        TDatasetFieldKW* f = frm->DetailFields()->FieldByName(QString::fromLatin1(AColumn));
        return f ? f->DBField() : nullptr;
    }

    // Every visible widget of AWindow lies inside its parent: nothing is cut off.
    static void ExpectNothingClipped(QWidget& AWindow)
    {
        for (QWidget* w : AWindow.findChildren<QWidget*>()) {
            // Zero-sized holders (a hidden button area) show nothing, so nothing of theirs can be cut off.
            if (!w->isVisible() || w->isWindow() || !w->parentWidget() || w->size().isEmpty() ||
                w->parentWidget()->size().isEmpty())
                continue;
            // rect() starts at 0,0 and geometry() is relative to the parent, so the two can be
            // compared directly. As each widget is compared with its own parent, clipping is found
            // at every level of nesting.
            const QRect inner = w->parentWidget()->rect();
            // Content directly on the viewport of a scroll area is exempt, as it may be larger
            // than the part on show. The widget's parent is then the viewport and the grandparent
            // the scroll area.
            EXPECT_TRUE(inner.contains(w->geometry()) ||
                        qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget()))
                << w->objectName().toStdString() << " (" << w->metaObject()->className() << ") of "
                << w->parentWidget()->objectName().toStdString() << ": " << w->geometry().x() << ","
                << w->geometry().y() << " " << w->width() << "x" << w->height() << " in " << inner.width() << "x"
                << inner.height();
            // A label can lie inside its parent and still cut off its text, so its width is
            // measured against the text: one that takes 95 pixels needs a label at least 95 wide.
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << "label " << label->text().toStdString();
            }
        }
    }

    static void Render(QWidget& AWindow, const char* AFile)
    {
        // The window is painted even when no directory is set, so each caller at least checks that
        // rendering gives an image.
        const QImage image = AWindow.grab().toImage();
        ASSERT_FALSE(image.isNull());
        if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(AFile))));
        }
    }

    // Declared before the form, so it is destroyed after it.
    EditorStyles styles;
    std::unique_ptr<TfrmStandardGridKW> frm;
};

} // namespace

TEST_P(StandardFormTest, TheGridFormOpensOnTheEntityReadOnly)
{
    EXPECT_EQ(frm->grdDataModel->rowCount(), 4);
    EXPECT_EQ(frm->windowTitle(), "PARENT [read only]");
    EXPECT_EQ(frm->lblNoOfRecords->text(), "No of Records: 4");
    EXPECT_FALSE(frm->lblLimitExceeded->isVisible());
    EXPECT_FALSE(frm->qryDaten.CanModify());
    // The button follows the query, which cannot be modified in read-only mode.
    EXPECT_FALSE(frm->dbnavDaten->Button(TNavigateBtnKW::nbInsert)->isEnabled());
    EXPECT_TRUE(frm->DBEntityResolve->text().endsWith(": 1")) << frm->DBEntityResolve->text().toStdString();
    // The cursor is moved in the query, not in the grid; the last of four records is row 3 counted
    // from 0.
    frm->qryDaten.Last();
    EXPECT_EQ(frm->grdData->currentIndex().row(), 3) << "the grid follows the cursor";
    ExpectNothingClipped(*frm);
    Render(*frm, "uikit-gridform.png");
}

TEST_P(StandardFormTest, TheRecordLimitIsReported)
{
    // The limit is changed while the query is closed, so that the next Open fetches with it. Of
    // four records three arrive, and the count gets a separator for the message beside it.
    frm->qryDaten.Close();
    frm->qryDaten.SetMaxRecords(3);
    frm->qryDaten.Open();
    EXPECT_EQ(frm->lblNoOfRecords->text(), "No of Records: 3  |");
    EXPECT_EQ(frm->lblLimitExceeded->text(), "Limit exceeded!");
}

TEST_P(StandardFormTest, TheDetailFieldsShowTheEditorsOfTheModel)
{
    frm->SetFormViewMode(TFormViewModeKW::fvmGridDetail);
    QApplication::processEvents();
    const std::pair<const char*, const char*> expected[] = {
        {"P_NAME", "TDBEditKW"},          {"P_FLAG", "TDBCoolCheckBoxKW"}, {"P_DATE", "TDBDateEditKW"},
        {"P_STAMP", "TDBDateTimeEditKW"}, {"P_NOTE", "TDBMemoKW"},         {"P_KIND", "TDBLookup_DomainValueListKW"},
        {"P_DATA", "TDBImageKW"}};
    for (auto [column, editor] : expected) {
        TCustomDBFieldKW* f = Detail(column);
        ASSERT_NE(f, nullptr) << column;
        // STREQ compares the characters of the two class names; a plain EQ would compare the
        // addresses of the C strings.
        EXPECT_STREQ(f->SubComponent()->EditorClassName(), editor) << column;
        // isHidden, not isVisible: a field on a tab page behind the current one is not visible,
        // but it is not hidden either.
        EXPECT_FALSE(f->isHidden()) << column << " is placed on a detail page";
    }
    EXPECT_EQ(Detail("P_NAME")->Text(), "Anna");
    EXPECT_GE(frm->pcDetails->count(), 1);
    ExpectNothingClipped(*frm);
    Render(*frm, "uikit-editform.png");
}

TEST_P(StandardFormTest, DetailPagesAreRebuiltForFewerAndMorePages)
{
    // A unit label puts its control in a holder row on the page: that row must go along with rebuilding too.
    TAttributeLinkKW* amount = EntityTestModel::Get().Link("PARENT", "P_AMOUNT");
    // The unit label belongs to the shared model, so it applies to the whole test run until it is
    // cleared again.
    amount->MetaRuntimeOverwrite_UnitLbl(QStringLiteral("EUR"));
    // A failed ASSERT returns from the test at once. Clearing the label in a destructor covers
    // that way out as well as the normal one.
    struct Restore
    {
        TAttributeLinkKW* L;
        ~Restore() { L->MetaRuntimeOverwrite_UnitLbl(QString()); }
    } restore{amount};
    // The host is never shown, so the page keeps the size set in the loop. It is declared before
    // the source and the list and therefore outlives both.
    QWidget host;
    auto* tabs = new QTabWidget(&host);
    tabs->addTab(new QWidget, QStringLiteral("Detail"));
    TDataSourceKW source;
    source.SetDataSet(&frm->qryDaten);
    TDatasetFieldDetailListKW list(TDatasetFieldTypeKW::dftDBField);
    list.InitFromQuery(frm->qryDaten, &source, &host);
    // With fewer fields the low page might hold them all, and the check for several pages would
    // mean nothing.
    ASSERT_GE(list.Count(), 6);
    // Heights of the first page: all on one, one or two a page, back to one, and many again.
    for (const bool tall : {true, false, true, false}) {
        // The low page is sized from the tallest control: with 60 as the greatest height it
        // becomes 72, enough for any one field but not for the whole list.
        int tallest = 0;
        for (int i = 0; i < list.Count(); ++i)
            tallest = std::max(tallest, list.Field(i)->ControlHeight());
        const int height = tall ? 4000 : tallest + 12;
        tabs->widget(0)->resize(300, height);
        list.BuildDetailPages(tabs);
        // One entry for each page, holding the number of its fields: 2, 1 stands for two fields on
        // the first page and one on the second.
        const QList<int> perPage = list.FieldsPerPage();
        ASSERT_FALSE(perPage.isEmpty()) << height;
        // More than one page is expected exactly when the page is low.
        EXPECT_EQ(perPage.size() > 1, !tall) << height;
        EXPECT_EQ(tabs->count(), perPage.size()) << height;
        // Runs on across the pages and is not reset, because the pages take the fields in list
        // order. With 2, 1 the first page has fields 0 and 1 and the second has field 2.
        int index = 0;
        for (int page = 0; page < perPage.size(); ++page) {
            auto* form = qobject_cast<QFormLayout*>(tabs->widget(page)->layout());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->rowCount(), perPage.at(page)) << height;
            for (int k = 0; k < perPage.at(page); ++k, ++index) {
                auto* f = static_cast<TDatasetDetailFieldKW*>(list.Field(index));
                ASSERT_NE(f->DBField(), nullptr) << "field " << index << " at height " << height;
                ASSERT_NE(f->FieldLabel(), nullptr) << "field " << index << " at height " << height;
                // The control may sit in a holder row, so the page only has to be one of its
                // ancestors. The label lies directly on the page, so there the parent itself is
                // compared.
                EXPECT_TRUE(tabs->widget(page)->isAncestorOf(f->DBField())) << index;
                EXPECT_EQ(f->FieldLabel()->parentWidget(), tabs->widget(page)) << index;
                if (f->DBField()->DataField() == QStringLiteral("P_AMOUNT")) {
                    // The amount is the field with a unit: control and unit label must share one
                    // parent, the holder row.
                    ASSERT_NE(f->UnitLabel(), nullptr);
                    EXPECT_EQ(f->UnitLabel()->parentWidget(), f->DBField()->parentWidget());
                }
            }
        }
        // The counts of the pages must add up to the whole list: no field is lost between pages
        // and none is placed twice.
        EXPECT_EQ(index, list.Count());
        // Besides the fields' own controls a page holds at most the one holder row of this build.
        QSet<QWidget*> own;
        for (int i = 0; i < list.Count(); ++i)
            own << list.Field(i)->DBField() << list.Field(i)->FieldLabel();
        int rows = 0;
        // Counts the direct children of the first page that are no field's control or label. A
        // holder row left over from an earlier pass would raise the count above one; if the amount
        // is on a later page, zero is right as well.
        for (QWidget* w : tabs->widget(0)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            rows += !own.contains(w);
        EXPECT_LE(rows, 1) << height;
    }
}

TEST_P(StandardFormTest, EditsArePostedOrCancelledThroughTheNavigator)
{
    frm->SetFormViewMode(TFormViewModeKW::fvmGridDetail);
    frm->SetFormCanEdit(true);
    EXPECT_EQ(frm->windowTitle(), "PARENT [edit]");
    ASSERT_TRUE(frm->qryDaten.CanModify());
    // The cast is unchecked and relies on the editor of P_NAME being a line edit.
    auto* name = static_cast<QLineEdit*>(Detail("P_NAME")->Editor());
    Focus(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Ann-Kathrin"));
    QTest::mouseClick(frm->dbnavDaten->Button(TNavigateBtnKW::nbCancel), Qt::LeftButton);
    EXPECT_EQ(name->text(), "Anna");
    // The table is read as well as the editor, since an editor showing the old text does not prove
    // that nothing was written.
    EXPECT_EQ(Rows(QStringLiteral("SELECT P_NAME FROM PARENT WHERE P_ID = 1")), "Anna");

    Focus(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Annika"));
    Render(*frm, "uikit-editform-edit.png");
    QTest::mouseClick(frm->dbnavDaten->Button(TNavigateBtnKW::nbPost), Qt::LeftButton);
    EXPECT_EQ(frm->qryDaten.State(), db::DataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT P_NAME FROM PARENT WHERE P_ID = 1")), "Annika");

    // Leaving edit mode with a pending change asks; Cancel keeps the mode and the change.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Anne"));
    // Passes the typed text on to the record while the editor still has the focus, so that the
    // query has a pending change when the mode is switched.
    frm->qryDaten.UpdateRecord();
    {
        // A single answer for a single question; the block ends the script before the next one is
        // set up.
        ScriptedMessageBoxes boxes{mrCancel};
        frm->SetFormCanEdit(false);
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_TRUE(frm->FormCanEdit());
    EXPECT_EQ(frm->qryDaten.State(), db::DataSetState::Edit);
    {
        // Yes posts the change and then leaves the mode, so "Anne" is in the table at the end.
        ScriptedMessageBoxes boxes{mrYes};
        frm->SetFormCanEdit(false);
    }
    EXPECT_FALSE(frm->FormCanEdit());
    EXPECT_EQ(frm->windowTitle(), "PARENT [read only]");
    EXPECT_EQ(Rows(QStringLiteral("SELECT P_NAME FROM PARENT WHERE P_ID = 1")), "Anne");
}

TEST_P(StandardFormTest, TheGridEditsItsCellsOnlyInEditMode)
{
    TDBGridKW* grid = frm->grdData;
    // Stays -1 if no column shows P_NAME, which the ASSERT below catches before the value is used
    // as an index.
    int name = -1;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns().Items(i).FieldName() == QLatin1String("P_NAME"))
            name = i;
    ASSERT_GE(name, 0);
    EXPECT_EQ(grid->ColumnTitle(grid->Columns().Items(name)), QStringLiteral("Name"));
    grid->SetCol(name);
    Focus(grid);
    QTest::keyClick(grid, 'Z');
    EXPECT_FALSE(grid->InEditorMode()) << "no cell editor while the form only shows";

    frm->SetFormCanEdit(true);
    ASSERT_TRUE(frm->FormCanEdit());
    grid->SetCol(name);
    Focus(grid);
    QTest::keyClick(grid, 'Z');
    ASSERT_TRUE(grid->InEditorMode());
    // The Z that opened the editor is already its first character, so these two letters complete
    // "Zoe". They go to the widget with the focus, now the cell editor and no longer the grid.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("oe"));
    // Moving down leaves both the cell and the record, which closes the editor and posts the
    // change without the navigator.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_FALSE(grid->InEditorMode());
    EXPECT_EQ(Rows(QStringLiteral("SELECT P_NAME FROM PARENT WHERE P_ID = 1")), "Zoe");
}

TEST_P(StandardFormTest, TheFormSwitchesToQueryByExampleAndBack)
{
    frm->SetFormViewMode(TFormViewModeKW::fvmGridDetail);
    // The first click on this button starts the search input; the second one, below, runs the
    // search and returns to the data.
    QTest::mouseClick(frm->QbeControllerGrid->QBEButton(), Qt::LeftButton);
    EXPECT_EQ(frm->dsDaten.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    // Stays valid through both switches: the same detail field is kept and only its data set
    // changes, from qryDaten to qbeDaten and back, as the two comparisons show.
    auto* name = dynamic_cast<TQBEDBFieldKW*>(Detail("P_NAME"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Field()->GetDataSet(), &frm->qbeDaten) << "the detail fields now edit the search row";
    Focus(name->Editor());
    EXPECT_TRUE(name->CompareButton()->isVisible());
    // The percent sign is the SQL wildcard; Dora is the only one of the four names that starts
    // with D.
    QTest::keyClicks(name->Editor(), QStringLiteral("D%"));
    Render(*frm, "uikit-editform-qbe.png");
    QTest::mouseClick(frm->QbeControllerGrid->QBEButton(), Qt::LeftButton);
    EXPECT_EQ(frm->dsDaten.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispData);
    EXPECT_EQ(frm->grdDataModel->rowCount(), 1);
    EXPECT_EQ(Values(frm->qryDaten, "P_NAME"), "Dora");
    // The button keeps a mark that a search is in force, although the form shows data again.
    EXPECT_EQ(frm->QbeControllerGrid->QBEBitMap(), TQBEBitMapKW::qbe_bmpFilterSet);
    EXPECT_EQ(name->Field()->GetDataSet(), &frm->qryDaten);
}

TEST_P(StandardFormTest, TheFilterRowSearchesByItsFields)
{
    TDatasetFieldKW* id = frm->FilterFields()->FieldByName(QStringLiteral("P_ID"));
    TDatasetFieldKW* name = frm->FilterFields()->FieldByName(QStringLiteral("P_NAME"));
    ASSERT_TRUE(id && name);
    EXPECT_LE(id->DBField()->width(), 80) << "filter fields stay within the maximum width";
    Focus(name->DBField()->Editor());
    // Typed without a wildcard and without switching the mode first: the filter row has a
    // controller of its own, and its button searches at once.
    QTest::keyClicks(name->DBField()->Editor(), QStringLiteral("bert"));
    QTest::mouseClick(frm->QbeControllerFilter->QBEButton(), Qt::LeftButton);
    EXPECT_EQ(Values(frm->qryDaten, "P_ID"), "2");
    ExpectNothingClipped(*frm);
}

TEST_P(StandardFormTest, TheFormFitsItsLayoutAtItsSmallestSize)
{
    frm->SetFormViewMode(TFormViewModeKW::fvmGridDetail);
    ExpectWindowFitsItsLayout(*frm);
}

namespace {

// A security controller over a fixed set of rights, and the factory of the security layer that makes it.
struct FixedRightsController : ISecurityFormControllerKW
{
    explicit FixedRightsController(TSecRightSetKW ARights) : Granted(ARights) {}
    TSecRightSetKW Rights() const override { return Granted; }
    QString SecurityArea() const override { return Area; }
    void SetSecurityArea(const QString& AValue) override { Area = AValue; }
    const TSecAreaTypeClassKW* SecArea() const override { return nullptr; }
    // Accepts only the bank stored in SecurityBank. Tests make it refuse by changing that pointer.
    bool SetSchemabank(TSchemabankKW* ASchemabank) override { return ASchemabank == SecurityBank; }
    TSecRightSetKW Granted;
    QString Area;
    TSchemabankKW* SecurityBank = nullptr;
};

// Carries no data; the type alone tells SetSecArea which area is meant.
struct AreaA : TSecAreaTypeKW
{
};

class FactoryGuard
{
public:
    // Setting a factory returns the one it replaces, which is kept for the destructor.
    explicit FactoryGuard(TSecurityFormControllerFactoryKW AFactory)
        : FPrevious(SetSecurityFormControllerFactoryKW(std::move(AFactory)))
    {
    }
    // Runs after a failed ASSERT too, so the test's factory and the local variables its functions
    // refer to are not used by later tests.
    ~FactoryGuard() { SetSecurityFormControllerFactoryKW(std::move(FPrevious)); }

private:
    TSecurityFormControllerFactoryKW FPrevious;
};

// The application's form hot keys for one test.
class HotKeyGuard
{
public:
    // The old key is read in the initialiser list, before the body overwrites it.
    explicit HotKeyGuard(TShortCut AEditMode) : FSaved(ApplicationSkema().KeyFormEditMode)
    {
        ApplicationSkema().KeyFormEditMode = AEditMode;
    }
    ~HotKeyGuard() { ApplicationSkema().KeyFormEditMode = FSaved; }

private:
    TShortCut FSaved;
};

} // namespace

TEST_P(StandardFormTest, SeveralQueriesSwitchTogetherAndKeepTheirRecord)
{
    // Starts from the last record on purpose: a query that lost its place and stood on the first
    // one would be noticed.
    frm->qryDaten.Last();
    const QString last = frm->qryDaten.FieldByName(QStringLiteral("P_ID")).AsString();
    // Knows its entity but is never opened, to show that switching does not open a query that was
    // closed.
    TQueryKW closed;
    closed.SetMetaSource(&frm->MetaSource());
    closed.SetMetaEntityName(QStringLiteral("PARENT"));
    // The list is created with the form's query as its first job, so adding one more makes two.
    TQueryEditModeUpdateJobListKW jobs(frm->qryDaten, true, true);
    jobs.AddJob(closed, true, false);
    EXPECT_EQ(jobs.Count(), 2);
    frm->SetQueriesEditMode(jobs, true);
    EXPECT_TRUE(frm->qryDaten.RequestLive());
    EXPECT_TRUE(frm->qryDaten.Active());
    EXPECT_TRUE(frm->qryDaten.CanModify());
    EXPECT_EQ(frm->qryDaten.FieldByName(QStringLiteral("P_ID")).AsString(), last) << "the record is kept";
    EXPECT_TRUE(closed.RequestLive());
    EXPECT_FALSE(closed.Active()) << "a closed query only changes its mode";

    // The way back, with a list holding just the form's query; the other one is not touched.
    frm->SetQueriesEditMode(TQueryEditModeUpdateJobListKW(frm->qryDaten, false, false), false);
    EXPECT_FALSE(frm->qryDaten.CanModify());
}

TEST_P(StandardFormTest, ASecurityAreaNeedsASecuritySchemabank)
{
    // No factory has been installed by this test yet, so the form cannot get a controller and must
    // raise the error instead.
    EXPECT_EQ(MessageOf([&] { frm->SetSecArea(SecAreaTypeClassOf<AreaA>()); }),
              "You must use a TSecuritySchemabankKW when using the security system!");
    EXPECT_EQ(frm->SecFormController(), nullptr) << "no controller is made";
    frm->SetSecArea(nullptr); // no area on a form without controller changes nothing

    // Lets the test reach the controller that the form receives as a unique_ptr. It does not own
    // it, and it is declared before the guard because the factory writes to it.
    FixedRightsController* made = nullptr;
    // The factory is a pair of functions: the first makes a controller for a bank, the second
    // gives the name of an area, here the same one for any area.
    FactoryGuard factory({[&](TSchemabankKW* ABank) {
                              auto c = std::make_unique<FixedRightsController>(TSecRightSetKW{TSecRightKW::secRightInfo});
                              c->SecurityBank = ABank;
                              made = c.get();
                              return std::unique_ptr<ISecurityFormControllerKW>(std::move(c));
                          },
                          [](TSchemabankKW*, const TSecAreaTypeClassKW*) { return QStringLiteral("AREA_A"); }});
    frm->SetSecArea(SecAreaTypeClassOf<AreaA>());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(frm->SecFormController(), made);
    EXPECT_EQ(made->SecurityArea(), "AREA_A");
    // Only the info right was granted, so editing is refused while the check for that right,
    // below, does not throw.
    EXPECT_EQ(MessageOf([&] { frm->SetFormCanEdit(true); }), "You do not have edit priviledge here");
    EXPECT_FALSE(frm->FormCanEdit());
    EXPECT_NO_THROW(frm->CheckFormInfoRight());
    // With SecurityBank cleared the controller no longer accepts the form's bank, and the form
    // answers with the same message as at the start.
    made->SecurityBank = nullptr;
    EXPECT_EQ(MessageOf([&] { frm->SetSchemabank(EntityTestModel::Get().Bank); }),
              "You must use a TSecuritySchemabankKW when using the security system!");
}

TEST_P(StandardFormTest, TheEditModeHotKeyWorksWhereverTheFocusIs)
{
    HotKeyGuard key(S_ShortCutOf(Qt::Key_F9, Qt::NoModifier));
    QWidget* viewport = frm->grdData->viewport();
    // Sent to the grid's viewport, the innermost widget. The mode must change exactly once:
    // handled a second time on its way up, the key would switch the form back to read-only.
    QTest::keyClick(viewport, Qt::Key_F9);
    EXPECT_TRUE(frm->FormCanEdit()) << "the form sees the key before the grid does, once";
    QTest::keyClick(frm->grdData, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_FALSE(frm->FormCanEdit()) << "the shift state is not consulted";
    // A different key must leave the mode as it is.
    QTest::keyClick(viewport, Qt::Key_F8);
    EXPECT_FALSE(frm->FormCanEdit());
    // The key is tied to the state of the button: once that is disabled, the key no longer
    // switches the mode.
    frm->tbtnStandardEditMode->setEnabled(false);
    QTest::keyClick(viewport, Qt::Key_F9);
    EXPECT_FALSE(frm->FormCanEdit()) << "a read-only form ignores the key";
}

TEST_P(StandardFormTest, TheModeColourFillsTheTopBarsRightPartAndOnRequestTheToolBar)
{
    // The lowest byte is red, so this is red FF, green FF and blue 00. Read as RGB the same number
    // would be cyan.
    const TColor yellow = 0x00FFFF; // BGR
    frm->SetEditModeColor(yellow);
    frm->SetFormCanEdit(true);
    EXPECT_EQ(frm->pnlStandardResolve->palette().color(QPalette::Window), ToQColor(yellow));
    // The tool bar stays uncoloured until it is asked for, even though the edit mode already
    // colours the panel.
    EXPECT_FALSE(frm->tbStandard->autoFillBackground());
    frm->SetColorForTopPanel(true);
    EXPECT_TRUE(frm->tbStandard->autoFillBackground());
    EXPECT_EQ(frm->tbStandard->palette().color(QPalette::Window), ToQColor(yellow));
    // Once requested, the tool bar follows later changes of mode too and takes the read-only
    // colour here.
    frm->SetFormCanEdit(false);
    EXPECT_EQ(frm->tbStandard->palette().color(QPalette::Window), ToQColor(frm->ReadOnlyModeColor()));
}

TEST_P(StandardFormTest, AGridLayoutSurvivesClosingAndReopeningTheForm)
{
    const QByteArray savedUser = qgetenv("USER");
    qputenv("USER", "modeller");
    // The layout goes to a store of the test's own; the one in use before is kept and put back at
    // the end.
    auto previous = SetGridSettingsStoreKW(
        std::make_unique<TLocalGridSettingsStoreKW>(QStringLiteral("Software\\Velmora\\TalvexLayoutTest")));
    // Made up of the form, the grid and the entity, so the layouts of two entities in the same
    // form do not overwrite each other.
    EXPECT_EQ(frm->csGridDataSaver->SettingID(), "frmStandardGridgrdDataPARENT");
    TDBGridKW* grid = frm->grdData;
    int logical = -1;
    for (int l = 0; l < grid->Model().columnCount(); ++l)
        if (grid->Model().FieldOfColumn(l)->FieldName() == QLatin1String("P_NAME"))
            logical = l;
    ASSERT_GE(logical, 0);
    // As the user does it: a wider column, dragged to the front.
    grid->horizontalHeader()->resizeSection(logical, 231);
    // moveSection expects visual positions, whereas the column was found by its logical index, so
    // that is converted first. Position 0 is the front.
    grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(logical), 0);
    QMenu* popup = grid->UserPopup();
    ASSERT_NE(popup, nullptr) << "the layout commands are in the grid's popup";
    QAction* save = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == QLatin1String("Save Grid Layout"))
            save = a;
    ASSERT_NE(save, nullptr);
    save->trigger();
    // Destroys the first form, so that the second can have the layout only from the store.
    frm.reset();

    auto again = std::make_unique<TfrmStandardGridKW>();
    again->StandardInit(EntityTestModel::Get().Bank, nullptr, nullptr, false, false);
    again->qryDaten.SetOptionsKW(again->qryDaten.OptionsKW() |
                                 TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    again->InitForm(EntityTestModel::Get().Entity("PARENT"), &FCon, QStringLiteral("P_ID"), 100);
    EXPECT_EQ(again->csGridDataSaver->Status(), TCompSaverStatusKW::cssLoaded);
    // Item 0 is the column at the front, so both the position and the width of 231 have come back.
    EXPECT_EQ(again->grdData->Columns().Items(0).FieldName(), "P_NAME");
    EXPECT_EQ(again->grdData->Columns().Items(0).Width, 231);
    // Done while the test's store is still in place, so that the reset does not touch the store
    // that was there before.
    again->csGridDataSaver->ResetGridSettings();
    SetGridSettingsStoreKW(std::move(previous));
    qputenv("USER", savedUser);
}

namespace {

// A right click on the grid, as the user does it: the popup it opens (closed again) and its captions.
QStringList GridPopupCaptions(TfrmStandardGridKW& AForm, QMenu*& AShown)
{
    TDBGridKW* grid = AForm.grdData;
    const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
    // The event carries the same point twice, relative to the viewport and on the screen.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    // sendEvent returns after the event has been handled, so a popup opened by it is already up on
    // the next line.
    QApplication::sendEvent(grid->viewport(), &click);
    // Null if no menu opened; the list of captions then stays empty.
    AShown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList captions;
    if (AShown) {
        for (QAction* a : AShown->actions())
            if (a->isVisible() && !a->isSeparator())
                captions << a->text();
        // An open popup would take the input, and the next call would find it in place of a new
        // one.
        AShown->close();
    }
    return captions;
}

} // namespace

// The user functions join the grid's own popup: its layout and data commands stay. A grid without a popup
// of its own takes the user functions' popup.
TEST_P(StandardFormTest, TheGridsPopupOffersTheUserFunctionsBesideItsOwnCommands)
{
    int announced = 0;
    // Adds 1 only when the function number is -1, the call made before the menu shows. A call for
    // a real function such as 7 adds nothing.
    frm->OnUserFunction = [&announced](int AFunctionID, QWidget*) { announced += AFunctionID == -1; };
    QMenu* own = frm->grdData->UserPopup();
    ASSERT_NE(own, nullptr);
    frm->AddUserFunction(7, QStringLiteral("Recalculate"));
    QMenu* shown = nullptr;
    QStringList captions = GridPopupCaptions(*frm, shown);
    EXPECT_EQ(shown, own);
    EXPECT_TRUE(captions.contains("Save Grid Layout")) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.contains("Recalculate")) << captions.join(", ").toStdString();
    EXPECT_EQ(announced, 1) << "the owner sets the functions' states before they show";
    // A function added later shows the next time, each once.
    frm->AddUserFunction(8, QStringLiteral("Check"));
    captions = GridPopupCaptions(*frm, shown);
    // Counts exact matches, so a function added to the menu again at each opening would give 2
    // here.
    EXPECT_EQ(captions.count("Recalculate"), 1);
    EXPECT_EQ(captions.count("Check"), 1);

    auto bare = std::make_unique<TfrmStandardGridKW>();
    // Takes the popup away before the first function is added, so that the form finds a grid
    // without one.
    bare->grdData->SetUserPopup(nullptr);
    bare->AddUserFunction(7, QStringLiteral("Recalculate"));
    EXPECT_EQ(bare->grdData->UserPopup(), bare->UserPopup());
}

TEST_P(StandardFormTest, UnitLabelsGoIntoASecondTitleLine)
{
    EXPECT_FALSE(frm->grdData->OptionsKW().Contains(TOptDBGridKW::ogUnitLblInTitleLine2));
    // Changes the physical attribute that the link refers to, not the link, so it is cleared by
    // hand below.
    auto* amount = static_cast<TestAttribute*>(EntityTestModel::Get().Link("PARENT", "P_AMOUNT")->AttributePhys());
    amount->SetUnitLbl(QStringLiteral("EUR"));
    // The form is initialised a second time because the first time, in SetUp, no attribute had a
    // unit.
    frm->InitForm(EntityTestModel::Get().Entity("PARENT"), &FCon, QStringLiteral("P_ID"), 100);
    // Cleared before the expectations, so that a failure in them cannot leave the unit in the
    // shared model.
    amount->SetUnitLbl(QString());
    EXPECT_TRUE(frm->grdData->OptionsKW().Contains(TOptDBGridKW::ogUnitLblInTitleLine2));
    EXPECT_TRUE(frm->grdData->OptionsKW().Contains(TOptDBGridKW::ogUnitLblScientific));
}

TEST_P(StandardFormTest, ANewDetailWidthOnlyResizesTheFieldsAndANewHeightRebuildsThePages)
{
    frm->SetFormViewMode(TFormViewModeKW::fvmGridDetail);
    // The detail timer runs when the machine gets to it: the test counts what it did, not when.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->DetailRebuildPending(); }, 5000));
    // Gives resizing left over from opening the view time to finish, so that the counts taken next
    // are a steady base for comparison.
    QTest::qWait(150);
    const int rebuilds = frm->DetailRebuilds(), resizes = frm->DetailResizes();
    // Only the width changes: the count of resizes must rise while the count of rebuilds stays the
    // same.
    frm->resize(frm->width() + 60, frm->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->DetailResizes() > resizes; }, 5000)) << "only wider";
    EXPECT_EQ(frm->DetailRebuilds(), rebuilds) << "only wider";
    // Only the height changes now; as it decides how many fields fit on a page, the pages have to
    // be built again.
    frm->resize(frm->width(), frm->height() + 80);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->DetailRebuilds() > rebuilds; }, 5000)) << "taller";
    EXPECT_FALSE(frm->DetailRebuildPending());
}

TEST_P(StandardFormTest, ADetailListChainsTheQBEModeHandlerAndGivesItBack)
{
    TDataSourceQBEKW& src = frm->dsDaten;
    ASSERT_TRUE(src.OnAfterQBEOnOff) << "the form's detail list follows the mode";
    {
        // The second list puts its own handler in place of the form's and calls that one in turn,
        // so a single call reaches both. The block destroys the list, and with it the handler is
        // put back.
        TDatasetFieldDetailListKW second(TDatasetFieldTypeKW::dftQBEField);
        second.InitFromQuery(frm->qryDaten, &src, frm.get());
        src.OnAfterQBEOnOff(src, true);
        EXPECT_TRUE(second.InQBEMode());
        // The handler is called directly, without switching the source itself, so only the lists
        // change their mode.
        EXPECT_TRUE(frm->DetailFields()->InQBEMode()) << "the handler found is called on";
        src.OnAfterQBEOnOff(src, false);
    }
    ASSERT_TRUE(src.OnAfterQBEOnOff) << "the handler found is given back";
    src.OnAfterQBEOnOff(src, true);
    EXPECT_TRUE(frm->DetailFields()->InQBEMode());
    src.OnAfterQBEOnOff(src, false);
}

TEST_P(StandardFormTest, ADetailListIsMadeForTheEntityOfAnObjectDataset)
{
    // Declared before the data set that refers to it, so the objects exist for as long as the data
    // set does.
    TParentList parents;
    TEntityObjKW* o = parents.AppendEntityObj();
    o->GetAttributeLinkObjByAttrLinkName(QStringLiteral("P_ID"))->SetAsInteger(7);
    o->GetAttributeLinkObjByAttrLinkName(QStringLiteral("P_NAME"))->SetAsString(QStringLiteral("Gina"));
    TObjDataSetKW objects;
    objects.SetMetaSource(&frm->MetaSource());
    objects.SetEntityObjList(&parents);
    objects.Open();
    TDataSourceKW src;
    src.SetDataSet(&objects);
    TDatasetFieldDetailListKW details(TDatasetFieldTypeKW::dftDBField);
    details.InitFromObjDataSet(objects, &src, frm.get());
    int visible = 0;
    for (int i = 0; i < objects.Fields().Count(); ++i)
        visible += objects.Fields()[i].Visible() ? 1 : 0;
    // One detail field is made for each visible field; hidden ones get none.
    EXPECT_EQ(details.Count(), visible);
    ASSERT_NE(details.FieldByName(QStringLiteral("P_NAME")), nullptr);
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Detail"));
    tabs.resize(400, 600);
    tabs.show();
    details.BuildDetailPages(&tabs);
    EXPECT_EQ(details.FieldByName(QStringLiteral("P_NAME"))->DBField()->Text(), "Gina");
    // The tabs are declared last and are destroyed first, together with the controls on their
    // pages. The list has to let go of these components before that happens.
    details.UnhookComponents();
}

// Each test runs once for each driver named here, at present SQLite alone.
INSTANTIATE_TEST_SUITE_P(Drivers, StandardFormTest, ::testing::Values(Driver::SQLite));

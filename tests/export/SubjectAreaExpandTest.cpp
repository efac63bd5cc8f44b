// The subject-area expansion on the sales repository, offscreen: the level limits and the entity limit
// decide which tables come back, the include option adds the area's own members, a refused level
// combination never runs, and the result's chosen rows go to the open subject-area window.
#include "ExportTestSupport.h"

#include "ScriptedDialogs.h"
#include "subjectareas/fSubjectAreas.h"
#include "windows/fSubjectAreasExpand.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

using namespace exporttest;
using talvex::test::ScriptedMessageBoxes;

namespace {

// Relationships of the fixture: KNA1 -> VBAK and T001 -> VBAK non-identifying, VBAK -> VBAP identifying;
// area 1 "Sales" holds VBAK and VBAP, area 2 "Customers" KNA1.
class SubjectAreaExpand : public SalesRepository
{
protected:
    // The unique_ptr owns the window, so Qt must not delete it on close, or it would be deleted
    // twice. Init needs an area that exists and raises otherwise.
    std::unique_ptr<TfrmSubjectAreaExpand> Open(int AArea)
    {
        auto w = std::make_unique<TfrmSubjectAreaExpand>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Init(AArea);
        return w;
    }

    static QStringList ResultNames(const TfrmSubjectAreaExpand& AWindow)
    {
        QStringList out;
        for (int i = 0; i < AWindow.Result().ItemCount(); ++i)
            out << AWindow.Result().GetItem(i)->ItemName();
        return out;
    }
};

struct ExpandCase
{
    // ChildType is the index in the combo box: 0 follows identifying children only, 1 all of them.
    // Limit 0 means no entity limit, while a level of 0 means that this direction is not followed
    // at all.
    int Area, ParentPK, ParentNonPK, Child, ChildType, Limit;
    bool Include;
    QStringList Result;
};

// WithParamInterface adds GetParam to a fixture that already derives from testing::Test;
// TestWithParam would bring that base in a second time.
class ExpandLimits : public SubjectAreaExpand, public testing::WithParamInterface<ExpandCase>
{
};

// The run happens inside btnExportClick, so the results are ready when it returns. The result page
// is the last one: btnExport is disabled there and btnCancel reads Close.
TEST_P(ExpandLimits, KeepOnlyTheTablesTheLimitsReach)
{
    const ExpandCase& c = GetParam();
    auto w = Open(c.Area);
    w->edtLimitParentPKLevel->setValue(c.ParentPK);
    w->edtLimitParentNonPKLevel->setValue(c.ParentNonPK);
    w->edtLimitChildLevel->setValue(c.Child);
    w->cbLimitChildType->setCurrentIndex(c.ChildType);
    w->edtLimitNoOfEntities->setValue(c.Limit);
    w->cbLimitIncludeOrgTabViewsToResult->setChecked(c.Include);
    w->btnExportClick();
    ASSERT_FALSE(w->Exporter()->HasErrorsInLog());
    EXPECT_EQ(w->CurrentPage(), TfrmSubjectAreaExpand::PageResult);
    EXPECT_EQ(ResultNames(*w), c.Result);
    EXPECT_EQ(w->lblElementsCount->text(), QStringLiteral("Total %1 Elements").arg(c.Result.size()));
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("Finished"));
    EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Close"));
    EXPECT_FALSE(w->btnExport->isEnabled());
}

// Area 1 holds VBAK and VBAP. With parent levels 1 and 0 only VBAP's identifying parent VBAK is
// reached, which is a member already, so nothing is new; with 1 and 1 KNA1 and T001 come in
// through VBAK. From KNA1 in area 2, child level 1 reaches VBAK and level 2 VBAP.
INSTANTIATE_TEST_SUITE_P(Expand, ExpandLimits,
                         testing::Values(
                             // All limits 0: nothing new; with the include option the area's own members.
                             ExpandCase{1, 0, 0, 0, 0, 0, false, {}},
                             ExpandCase{1, 0, 0, 0, 0, 0, true, {"VBAK", "VBAP"}},
                             // Parent level 1: only identifying parents unless the non-identifying level reaches it.
                             ExpandCase{1, 1, 0, 0, 0, 0, false, {}},
                             ExpandCase{1, 1, 1, 0, 0, 0, false, {"KNA1", "T001"}},
                             ExpandCase{1, 2, 1, 0, 0, 0, true, {"KNA1", "T001", "VBAK", "VBAP"}},
                             // Child level 1: the non-identifying child only with "all child relationships".
                             ExpandCase{2, 0, 0, 1, 0, 0, false, {}}, ExpandCase{2, 0, 0, 1, 1, 0, false, {"VBAK"}},
                             ExpandCase{2, 0, 0, 2, 1, 0, false, {"VBAK", "VBAP"}},
                             // An entity limit of 1: the first member by name and no further level.
                             ExpandCase{1, 1, 1, 0, 0, 1, true, {"VBAK"}}));

// The non-identifying parent level must not exceed the identifying one; 2 against 1 breaks this,
// while equal levels pass. The null exporter shows that the refusal comes before a run is set up,
// and the levels page stays open for other values.
TEST_F(SubjectAreaExpand, LowerIdentifyingLevelIsRefusedWithoutARun)
{
    auto w = Open(1);
    EXPECT_EQ(w->lblHeader->text(), QStringLiteral("Expand Subject Area 'Sales'"));
    EXPECT_EQ(w->BrowserObjectKey(), QStringLiteral("1"));
    w->edtLimitParentPKLevel->setValue(1);
    w->edtLimitParentNonPKLevel->setValue(2);
    // Has to exist before the click, as it answers the modal box that btnExportClick opens.
    ScriptedMessageBoxes boxes{mrOk};
    w->btnExportClick();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith(QStringLiteral("Level Limit for Indentifying Parent Relationships")));
    EXPECT_EQ(w->CurrentPage(), TfrmSubjectAreaExpand::PageLevels);
    EXPECT_EQ(w->Exporter(), nullptr);
    EXPECT_FALSE(w->btnBack->isEnabled());
}

// Stop does not raise: btnExportClick returns normally, the exporter reports IsTerminated and the
// log gets an entry of its own. The window stays on the status page and does not go on to the
// result.
TEST_F(SubjectAreaExpand, StopKeepsTheStatusPageWithThePartialResult)
{
    auto w = Open(1);
    w->edtLimitParentPKLevel->setValue(2);
    w->edtLimitParentNonPKLevel->setValue(2);
    // The run lets pending events through at its first log entry: Stop is pressed then.
    QTimer::singleShot(0, w.get(), [&w] {
        // The run is still going on further up the call stack here, so the buttons show their
        // state during a run: Stop enabled, Cancel disabled.
        EXPECT_TRUE(w->Running());
        EXPECT_TRUE(w->btnStopExport->isEnabled());
        EXPECT_FALSE(w->btnCancel->isEnabled());
        w->btnStopExport->click();
    });
    w->btnExportClick();
    EXPECT_TRUE(w->Exporter()->IsTerminated());
    EXPECT_EQ(w->CurrentPage(), TfrmSubjectAreaExpand::PageStatus);
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("Terminated by the user"));
    EXPECT_TRUE(Titles(w->Exporter()->LogTreeMessageList()).contains(QStringLiteral("Export Terminated by the User")))
        << Titles(w->Exporter()->LogTreeMessageList()).join(u'|').toStdString();
    EXPECT_FALSE(w->Running());
    EXPECT_TRUE(w->btnExport->isEnabled()) << "Next runs it again";
}

TEST_F(SubjectAreaExpand, UnknownAreaRaises)
{
    TfrmSubjectAreaExpand w;
    try {
        w.Init(99);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("internal error TfrmSubjectAreaExpand / subject area not found"));
    }
}

// The popup handler brings the menu up to date, so it is called again after each change of the
// selection or of the open windows, before visibility or text is read.
TEST_F(SubjectAreaExpand, SelectedResultRowsGoToTheOpenSubjectAreaWindow)
{
    auto w = Open(1);
    w->edtLimitParentPKLevel->setValue(1);
    w->edtLimitParentNonPKLevel->setValue(1);
    w->btnExportClick();
    ASSERT_EQ(ResultNames(*w), (QStringList{"KNA1", "T001"}));
    w->lvSubjectAreaMembers->selectionModel()->select(w->ResultModel->index(1, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->mnuPopLVSubjectAreaMembersPopup();
    EXPECT_FALSE(w->mnuAddSelectedItems->isVisible()) << "no subject-area window is open";
    EXPECT_TRUE(w->mnuSelectAll->isVisible());

    TfrmSubjectAreas areas;
    // This window lives on the stack, so Qt must not delete it on close.
    areas.setAttribute(Qt::WA_DeleteOnClose, false);
    // The progress window shows its results modally: answer at once.
    talvex::test::ScriptedModal modal{[](QDialog&) { return int(QDialog::Accepted); }};
    areas.Init(2, true); // "Customers" selected there
    w->mnuPopLVSubjectAreaMembersPopup();
    EXPECT_TRUE(w->mnuAddSelectedItems->isVisible());
    EXPECT_EQ(w->mnuAddSelectedItems->text(), QStringLiteral("Add selected table/view to Subject Area 'Customers'"));
    w->mnuPopLVSubjectAreaMembers_AddSelectedItemsToSubjectAreaClick();
    // KNA1 was in area 2 from the start and T001 is the row just added. The inner ORDER BY is
    // there to give GROUP_CONCAT its order.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_TABLENAME) FROM (SELECT DD_TABLENAME FROM DD_SUBJECTAREA_TABLE "
                              "WHERE DD_SUBJECTAREA_ID = 2 ORDER BY 1)")),
        QStringLiteral("KNA1,T001"));

    w->mnuPopLVSubjectAreaMembers_SelectedAllClick();
    w->mnuPopLVSubjectAreaMembersPopup();
    // Two ampersands are Qt's way to write one in a menu text, where a single one marks the
    // shortcut letter.
    EXPECT_EQ(w->mnuAddSelectedItems->text(),
              QStringLiteral("Add the selected 2 tables&&views to Subject Area 'Customers'"));
    // The rows drag as member lines the subject-area window takes.
    std::unique_ptr<QMimeData> data(
        w->ResultModel->mimeData(w->lvSubjectAreaMembers->selectionModel()->selectedIndexes()));
    QStringList tables;
    QList<TSubjectAreaViewRefKW> views;
    ASSERT_TRUE(ReadSubjectAreaMembersMimeData(data.get(), tables, views));
    EXPECT_EQ(tables, (QStringList{"KNA1", "T001"}));

    w->btnBackClick();
    EXPECT_EQ(w->CurrentPage(), TfrmSubjectAreaExpand::PageStatus);
    // The window itself has not been shown at this point, so isVisible would be false; isVisibleTo
    // asks whether the button would appear along with its window.
    EXPECT_TRUE(w->btnStopExport->isVisibleTo(w.get()));
    EXPECT_FALSE(w->btnStopExport->isEnabled());

    // Pictures are taken only when the variable names a folder; the checks above do not depend on
    // it.
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty()) {
        w->resize(w->sizeHint().expandedTo(QSize(720, 520)));
        w->show();
        EXPECT_TRUE(w->grab().save(QDir(out).filePath(QStringLiteral("subject-area-expand-status.png"))));
        // Goes from the status page to the result page again; the two Back clicks further down
        // lead over the status page to the levels page.
        w->btnExportClick();
        w->lvSubjectAreaMembers->selectAll();
        EXPECT_TRUE(w->grab().save(QDir(out).filePath(QStringLiteral("subject-area-expand-result.png"))));
        w->btnBackClick();
        w->btnBackClick();
        EXPECT_TRUE(w->grab().save(QDir(out).filePath(QStringLiteral("subject-area-expand-levels.png"))));
    }
}

} // namespace

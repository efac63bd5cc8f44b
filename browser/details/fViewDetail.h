#pragma once
// The view details window: one view's description, the tables it is composed of and its view fields with
// source table, data element and descriptions. Opened by the action module, which reads the view
// (TViewDetailKW::Read) and hands it over with InitWithV_View; one window per view type and name.
#include "../actions/dmTalvexActions.h"
#include "TalvexDetailData.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

class TfrmViewDetail : public QWidget, public TBrowserWindowKW
{
public:
    QString BrowserObjectKey() const override { return V_DD_ViewType + QLatin1Char('|') + V_DD_ViewName; }

    explicit TfrmViewDetail(QWidget* AParent = nullptr);
    ~TfrmViewDetail() override;

    void InitWithV_View(std::unique_ptr<TViewDetailKW> AV_DD_View);
    const TViewDetailKW* V_DD_View() const { return FV_DD_View.get(); }
    QString V_DD_ViewType; // stored code
    QString V_DD_ViewName;

    const TDetailViewFieldKW* SelectedField() const;
    // The base tables of the selected rows of the table list.
    QList<TDetailTableRefKW> GetSelectedTablesFromLV() const;
    // The popup of the table list (adding to the open subject area), prepared as it would open.
    void PrepareTableListPopup();
    class QMenu* mnuPopTableList;
    // The popup of the view-field list: the application trees that hold this view, each opening the
    // hierarchy at it; rebuilt as it opens.
    void PrepareFieldListPopup();
    class QMenu* mnuPopFieldList;
    class QMenu* mnuPopFindViewInTree;

    QTabWidget* pgcDetail;
    QTreeWidget *lvTableList, *lvViewFields;
    QStackedWidget* pcDescriptions;
    QList<QToolButton*> DescButtons;
    QPushButton *btnShowTable, *btnShowTableDetails;
    bool FFieldLVFilled = false, FTableLVFilled = false;
    int FViewFieldLVSortHint = 0;

    QLineEdit* Box(const QString& AName) const { return FBoxes.value(AName); }
    QPlainTextEdit* Memo(const QString& AName) const { return FMemos.value(AName); }

    void ShowViewInfo();
    void ShowFields();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* BuildInfoPage();
    QWidget* BuildFieldsPage();
    QLineEdit* AddBox(class QFormLayout* AForm, const QString& ACaption, const QString& AName);
    QPlainTextEdit* AddMemo(const QString& AName);
    void FillFields();
    void FieldSelected();
    void ShowDescPage(int APage);

    std::unique_ptr<TViewDetailKW> FV_DD_View;
    QButtonGroup* FDescGroup;
    QHash<QString, QLineEdit*> FBoxes;
    QHash<QString, QPlainTextEdit*> FMemos;
};

#pragma once
// The entity test model's tables in SQLite with rows (see TablesFixture.h), and what the widget tests of
// the kit share: the style of a column's domain set for one test, a window to put controls on, and keys
// typed into a focused widget.
#include "../entityobjects/TablesFixture.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace talvex::test {

// Gives a domain of the test model another editor style for the life of the guard.
class DomainStyleGuard
{
public:
    DomainStyleGuard(const char* ADomain, TDomainKW_Style AStyle)
        : FDomain(static_cast<TestDomain*>(EntityTestModel::Get().Meta.GetDomainByName(QString::fromLatin1(ADomain)))),
          FSaved(FDomain->FStyle)
    {
        FDomain->FStyle = AStyle;
    }
    ~DomainStyleGuard() { FDomain->FStyle = FSaved; }
    DomainStyleGuard(const DomainStyleGuard&) = delete;
    DomainStyleGuard& operator=(const DomainStyleGuard&) = delete;

private:
    TestDomain* FDomain;
    TDomainKW_Style FSaved;
};

// The styles a repository browser would give the model's columns.
struct EditorStyles
{
    DomainStyleGuard Date{"D_DATE", TDomainKW_Style::DomainKW_Style_Date};
    DomainStyleGuard Stamp{"D_DATETIME", TDomainKW_Style::DomainKW_Style_DateTime};
    DomainStyleGuard Flag{"D_BIT", TDomainKW_Style::DomainKW_Style_Checkbox};
    DomainStyleGuard Kind{"D_KIND", TDomainKW_Style::DomainKW_Style_Lookup};
    DomainStyleGuard Note{"D_MEMO", TDomainKW_Style::DomainKW_Style_Memo};
    DomainStyleGuard Data{"D_BLOB", TDomainKW_Style::DomainKW_Style_Image};
};

// Labels as a user would read them, for the columns the model leaves unlabelled.
inline void LabelParentColumns()
{
    static const std::pair<const char*, const char*> labels[] = {
        {"P_ID", "Id"},        {"P_CODE", "Code"},    {"P_FLAG", "Active"},  {"P_AMOUNT", "Amount"},
        {"P_BIG", "Turnover"}, {"P_DATE", "Since"},   {"P_TIME", "Call at"}, {"P_STAMP", "Changed at"},
        {"P_NOTE", "Note"},    {"P_DATA", "Picture"}, {"P_KIND", "Kind"}};
    for (auto [column, label] : labels)
        if (TAttributeLinkKW* link = EntityTestModel::Get().Link("PARENT", column); link->Lbl().isEmpty())
            static_cast<TestAttribute*>(link->AttributePhys())->FLbl = QString::fromLatin1(label);
}

class UikitTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        LabelParentColumns();
        window.resize(640, 480);
    }

    // Shows AWidget's window and gives AWidget the keyboard focus.
    void Focus(QWidget* AWidget)
    {
        AWidget->window()->show();
        AWidget->window()->activateWindow();
        AWidget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    QWidget window;
};

} // namespace talvex::test

// Subject areas: members read with their descriptions, added, sorted, deleted, and the exchange text.
#include "TalvexObj.h"
#include "TalvexSubjectAreaExchange.h"

#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwProcessLog.h"
#include "utils/kwError.h"

#include <QDateTime>

using TEnt = TEntityObjSQLHelperKW;
using TEntList = TEntityObjListSQLHelperKW;

namespace {

// A function-local static is built on first use, so the callback can be set even during static
// initialisation.
TTalvexListLanguageFunc& ListLanguage()
{
    static TTalvexListLanguageFunc func;
    return func;
}

// Being noreturn lets callers with a return type end without a return statement, so
// SchemabankError must not come back from this call.
[[noreturn]] void NotOverwritten()
{
    SchemabankError(QStringLiteral("method has to be overwritten"));
}

void HistoryError(TProcessLogKW* APC, const QString& AText)
{
    if (APC)
        APC->AddHistoryErrorText(AText);
}

void SubText(TProcessLogKW* APC, const QString& AText)
{
    if (APC)
        APC->SetSubAreaText(AText);
}

} // namespace

void SetTalvexListLanguage(TTalvexListLanguageFunc AFunc)
{
    ListLanguage() = std::move(AFunc);
}

// Asks the callback anew on each call, so the answer can change. With no callback set it returns
// an empty string, which the queries take as no narrowing by language.
QString TalvexListLanguage()
{
    return ListLanguage() ? ListLanguage()() : QString();
}

// ---- members

int TDD_SubjectAreaItem::SubjectAreaID() const
{
    NotOverwritten();
}

void TDD_SubjectAreaItem::SetSubjectAreaID(int)
{
    NotOverwritten();
}

// Unlike the name and id accessors, this has a usable default: a member kind without a view type
// reports Undefined, and SetItemType ignores its argument.
TDD_ViewType TDD_SubjectAreaItem::ItemType() const
{
    return TDD_ViewType::dd_viewtype_Undefined;
}

void TDD_SubjectAreaItem::SetItemType(TDD_ViewType) {}

QString TDD_SubjectAreaItem::ItemName() const
{
    NotOverwritten();
}

void TDD_SubjectAreaItem::SetItemName(const QString&)
{
    NotOverwritten();
}

bool TDD_SubjectAreaItem::CheckItemExistsInDB(TProcessLogKW*)
{
    NotOverwritten();
}

// A miss is logged as well as returned, so StoreExchangeArea can skip the member without reporting
// it again.
bool TDD_SubjectArea_Table::CheckItemExistsInDB(TProcessLogKW* APC)
{
    TDD_Table t;
    t.SetDD_TABLENAME(DD_TABLENAME());
    if (TEnt::DBExist(t))
        return true;
    HistoryError(APC, QStringLiteral("Table %1: Not Found in Data Base!").arg(DD_TABLENAME()));
    return false;
}

// A view is identified by type and name together, so the same name under another type counts as
// missing.
bool TDD_SubjectArea_View::CheckItemExistsInDB(TProcessLogKW* APC)
{
    TDD_View v;
    v.SetDD_VIEWTYPE(DD_VIEWTYPE());
    v.SetDD_VIEWNAME(DD_VIEWNAME());
    if (TEnt::DBExist(v))
        return true;
    HistoryError(APC, QStringLiteral("View %1 / Type %2: Not Found in Data Base!")
                          .arg(DD_VIEWNAME(), TDD_ViewType_Enum::TypeToString(DD_VIEWTYPE())));
    return false;
}

// ---- the area

TDD_SubjectArea::TDD_SubjectArea()
    : FSubjectArea_Tables(std::make_unique<TDD_SubjectArea_TableList>()),
      FSubjectArea_Views(std::make_unique<TDD_SubjectArea_ViewList>())
{
}

TDD_SubjectArea::~TDD_SubjectArea() = default;

int TDD_SubjectArea::ItemCount() const
{
    return FSubjectArea_Tables->Count() + FSubjectArea_Views->Count();
}

// Treats both lists as one sequence, tables first. With 3 tables and 2 views, index 2 is the last
// table, 3 becomes view 0, 4 becomes view 1, and 5 or -1 gives null. The lists keep ownership of
// the returned item.
TDD_SubjectAreaItem* TDD_SubjectArea::GetItem(int AIndex) const
{
    const int tables = FSubjectArea_Tables->Count();
    if (AIndex < 0 || AIndex >= ItemCount())
        return nullptr;
    if (AIndex < tables)
        return (*FSubjectArea_Tables)[AIndex];
    return (*FSubjectArea_Views)[AIndex - tables];
}

void TDD_SubjectArea::ClearItems()
{
    FSubjectArea_Tables->Clear(true);
    FSubjectArea_Views->Clear(true);
}

// Rebuilds both lists from the database for the current DD_SUBJECTAREA_ID, which must be set
// first. The lists are emptied before the queries run, so unsaved items are lost.
void TDD_SubjectArea::ReadItems()
{
    ClearItems();
    // Read once, so that the SQL text and the binding below agree on whether P_LANGUAGE exists.
    const QString lang = TalvexListLanguage();
    // The first pass reads tables, the second views; x turns one statement pattern into V_DD_TABLE
    // with DD_TABLENAME, then V_DD_VIEW with DD_VIEWNAME.
    for (bool views : {false, true}) {
        const QString x = views ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        QStringList sql;
        sql << QStringLiteral("SELECT A.DD_") + x + QStringLiteral("NAME, A.SHORT_DESC ");
        // The view type goes last in the select list, so name and description stay at Fields 0 and
        // 1 in both passes.
        if (views)
            sql << QStringLiteral(", A.DD_VIEWTYPE ");
        sql << QStringLiteral("FROM V_DD_") + x + QStringLiteral(" A")
            << QStringLiteral("WHERE A.DD_") + x + QStringLiteral("NAME IN")
            << QStringLiteral("(SELECT B.DD_") + x + QStringLiteral("NAME FROM DD_SUBJECTAREA_") + x +
                   QStringLiteral(" B")
            << QStringLiteral(" WHERE A.DD_") + x + QStringLiteral("NAME = B.DD_") + x + QStringLiteral("NAME");
        // The subquery must match the type too; otherwise a member would also bring in views of
        // the same name with other types.
        if (views)
            sql << QStringLiteral(" AND A.DD_VIEWTYPE = B.DD_VIEWTYPE");
        sql << QStringLiteral("   AND DD_SUBJECTAREA_ID = :P_ID)");
        if (!lang.isEmpty())
            sql << QStringLiteral("AND A.DD_LANGUAGE_ID = :P_LANGUAGE");
        sql << QStringLiteral("ORDER BY A.DD_") + x + QStringLiteral("NAME");
        TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
        qry->SetSQL(sql);
        qry->ParamByName(QStringLiteral("P_ID")).Value = DD_SUBJECTAREA_ID();
        if (!lang.isEmpty())
            qry->ParamByName(QStringLiteral("P_LANGUAGE")).Value = lang;
        qry->Open();
        for (; !qry->Eof(); qry->Next()) {
            std::unique_ptr<TDD_SubjectAreaItem> item;
            if (views) {
                auto v = std::make_unique<TDD_SubjectArea_View>();
                v->SetDD_VIEWTYPE(TDD_ViewType_Enum::StringToType(qry->Fields()[2].AsString()));
                item = std::move(v);
            } else {
                item = std::make_unique<TDD_SubjectArea_Table>();
            }
            item->SetSubjectAreaID(DD_SUBJECTAREA_ID());
            item->SetItemName(qry->Fields()[0].AsString());
            item->Short_Desc = qry->Fields()[1].AsString();
            if (views)
                FSubjectArea_Views->AddEntityObj(std::move(item));
            else
                FSubjectArea_Tables->AddEntityObj(std::move(item));
        }
    }
}

// Compares case-sensitively against the list in memory, so the answer depends on the items having
// been loaded.
bool TDD_SubjectArea::ExistTableItem(const QString& ATableName) const
{
    for (const TDD_SubjectArea_Table* t : *FSubjectArea_Tables)
        if (t->DD_TABLENAME() == ATableName)
            return true;
    return false;
}

bool TDD_SubjectArea::ExistViewItem(TDD_ViewType AViewType, const QString& AViewName) const
{
    for (const TDD_SubjectArea_View* v : *FSubjectArea_Views)
        if (v->DD_VIEWNAME() == AViewName && v->DD_VIEWTYPE() == AViewType)
            return true;
    return false;
}

// Writes the row first, so a write that throws leaves the list unchanged. Insert-or-update accepts
// a member that is already stored, and AddEntityObjIfPKNew keeps it from being listed twice.
// Short_Desc stays empty until ReadItems fetches it.
void TDD_SubjectArea::AddTableItem(const QString& ATableName)
{
    std::unique_ptr<TEntityObjKW> item = std::make_unique<TDD_SubjectArea_Table>();
    auto* t = static_cast<TDD_SubjectArea_Table*>(item.get());
    t->SetDD_SUBJECTAREA_ID(DD_SUBJECTAREA_ID());
    t->SetDD_TABLENAME(ATableName);
    TEnt::DBWrite(*t, TEntityObjDBWriteMode::objdbInsertOrUpdate);
    FSubjectArea_Tables->AddEntityObjIfPKNew(item);
}

void TDD_SubjectArea::AddViewItem(TDD_ViewType AViewType, const QString& AViewName)
{
    std::unique_ptr<TEntityObjKW> item = std::make_unique<TDD_SubjectArea_View>();
    auto* v = static_cast<TDD_SubjectArea_View*>(item.get());
    v->SetDD_SUBJECTAREA_ID(DD_SUBJECTAREA_ID());
    v->SetDD_VIEWTYPE(AViewType);
    v->SetDD_VIEWNAME(AViewName);
    TEnt::DBWrite(*v, TEntityObjDBWriteMode::objdbInsertOrUpdate);
    FSubjectArea_Views->AddEntityObjIfPKNew(item);
}

// Attribute index 1 sorts by description, any other value by name, both ignoring case. The lists
// are sorted separately, so tables still come first in GetItem's numbering, but an index taken
// before the sort may now mean another member.
void TDD_SubjectArea::SortItems(int AAttrIndex, bool ADesc)
{
    const TEntityObjListCompareFuncKW cmp = [AAttrIndex, ADesc](const TEntityObjKW* A, const TEntityObjKW* B) {
        const auto* a = static_cast<const TDD_SubjectAreaItem*>(A);
        const auto* b = static_cast<const TDD_SubjectAreaItem*>(B);
        const int c = AAttrIndex == 1 ? QString::compare(a->Short_Desc, b->Short_Desc, Qt::CaseInsensitive)
                                      : QString::compare(a->ItemName(), b->ItemName(), Qt::CaseInsensitive);
        return ADesc ? -c : c;
    };
    FSubjectArea_Tables->SortList(cmp);
    FSubjectArea_Views->SortList(cmp);
}

// An index out of range is ignored. The row is deleted before the item leaves its list, since
// DBDelete needs the object and, if it throws, the list still shows the member.
void TDD_SubjectArea::DeleteItem(int AIndex)
{
    TDD_SubjectAreaItem* item = GetItem(AIndex);
    if (!item)
        return;
    TEnt::DBDelete(*item);
    if (AIndex < FSubjectArea_Tables->Count())
        FSubjectArea_Tables->RemoveEntityObj(item, true);
    else
        FSubjectArea_Views->RemoveEntityObj(item, true);
}

// Deletes the rows of the members now in the lists; members not loaded stay in the database.
// DBDeleteWithMembers goes by area id instead and does not depend on the lists.
void TDD_SubjectArea::DeleteItems()
{
    TEntList::DBDelete(*FSubjectArea_Tables);
    TEntList::DBDelete(*FSubjectArea_Views);
    ClearItems();
}

void TDD_SubjectArea::DBDeleteWithMembers()
{
    // Member rows go explicitly, so no repository kind depends on a cascading delete rule; one transaction
    // keeps an area and its members together when a delete fails half way.
    const bool ownTransaction = !TEnt::SQLInTransaction(*this);
    // If the caller already has a transaction open, this joins it: commit and rollback are left to
    // the caller, who learns of a failure by the rethrown exception.
    try {
        if (ownTransaction)
            TEnt::SQLStartTransaction(*this, EntityObjDefaultIsolationLevel());
        TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
        for (const char* member : {"DD_SUBJECTAREA_TABLE", "DD_SUBJECTAREA_VIEW"}) {
            qry->SetSQLText(QStringLiteral("DELETE FROM ") + QLatin1String(member) +
                            QStringLiteral(" WHERE DD_SUBJECTAREA_ID = :P_ID"));
            qry->ParamByName(QStringLiteral("P_ID")).Value = DD_SUBJECTAREA_ID();
            qry->ExecSQL();
        }
        TEnt::DBDelete(*this);
        if (ownTransaction)
            TEnt::SQLCommit(*this);
    } catch (...) {
        // The start itself may have failed, so rollback is tried only while a transaction is open.
        if (ownTransaction && TEnt::SQLInTransaction(*this))
            TEnt::SQLRollback(*this);
        throw;
    }
    ClearItems();
}

// Takes the highest stored id plus one: a maximum of 17 gives 18. When the maximum does not parse
// as a number, as with empty text, the result is 1.
int TDD_SubjectArea::GetNewSubject_Area_Id()
{
    TDD_SubjectArea probe;
    bool ok = false;
    const int max = TEnt::DBMaxFirstPKValue(probe).trimmed().toInt(&ok);
    return (ok ? max : 0) + 1;
}

// Writes from the lists in memory, so the items have to be loaded first. The header carries the
// member count: 2 tables and 1 view give 3. Output is appended, so several areas can share one
// string list.
void TDD_SubjectArea::AppendToStringList(QStringList& AStringList, TProcessLogKW* APC)
{
    SubText(APC, QStringLiteral("Export Subject Area: %1").arg(DD_SUBJECTAREANAME()));
    AStringList << SubjectAreaExchangeHeader(DD_SUBJECTAREANAME(), ItemCount());
    for (const TDD_SubjectArea_Table* t : *FSubjectArea_Tables) {
        SubText(APC, QStringLiteral("contains table %1").arg(t->DD_TABLENAME()));
        TSubjectAreaExchangeMember m;
        m.Name = t->DD_TABLENAME();
        AStringList << SubjectAreaExchangeMemberLine(m, t->Short_Desc);
    }
    for (const TDD_SubjectArea_View* v : *FSubjectArea_Views) {
        SubText(APC, QStringLiteral("contains view %1").arg(v->DD_VIEWNAME()));
        TSubjectAreaExchangeMember m;
        m.IsView = true;
        m.ViewType = v->DD_VIEWTYPE();
        m.Name = v->DD_VIEWNAME();
        AStringList << SubjectAreaExchangeMemberLine(m, v->Short_Desc);
    }
    SubText(APC, QStringLiteral("---"));
}

// Takes one area from the front of the list and stores it, leaving later areas for the next call.
// On cancel, empty input, a parse error or a failed store the list is emptied, so a caller looping
// until it is empty stops.
void TDD_SubjectArea::ReadAndRemoveFromStringList(QStringList& AStringList, TProcessLogKW* APC)
{
    if (APC && APC->Status() == TProcessLogStatusKW::prstUserCanceled) {
        HistoryError(APC, QStringLiteral("aborted by the user"));
        AStringList.clear();
        return;
    }
    if (AStringList.isEmpty()) {
        HistoryError(APC, QStringLiteral("wrong internal format / no lines in file found ... aborted"));
        AStringList.clear();
        return;
    }
    ClearAllAttrValues();
    ClearItems();
    TSubjectAreaExchangeArea area;
    qsizetype pos = 0;
    QString error;
    int errorLine = 0;
    if (!ParseSubjectAreaExchangeArea(AStringList, pos, area, error, errorLine)) {
        HistoryError(APC, error);
        AStringList.clear();
        return;
    }
    // pos counts the lines the parser used: with 10 lines and pos 4, the last 6 remain.
    AStringList.remove(0, pos);
    if (!StoreExchangeArea(area, APC))
        AStringList.clear();
}

// Resolves the members first, then replaces any area of the same name. A std::exception is logged
// and turned into false rather than rethrown, so a caller holding its own transaction must act on
// the result.
bool TDD_SubjectArea::StoreExchangeArea(const TSubjectAreaExchangeArea& AArea, TProcessLogKW* APC)
{
    ClearAllAttrValues();
    ClearItems();
    QString name = AArea.Name;
    if (name.isEmpty())
        name = QStringLiteral("NewImport_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    SubText(APC, QStringLiteral("Import Subject Area: %1").arg(name));
    for (const TSubjectAreaExchangeMember& m : AArea.Members) {
        std::unique_ptr<TDD_SubjectAreaItem> item;
        if (m.IsView) {
            item = std::make_unique<TDD_SubjectArea_View>();
            item->SetItemType(m.ViewType);
        } else {
            item = std::make_unique<TDD_SubjectArea_Table>();
        }
        item->SetItemName(m.Name);
        SubText(APC, QStringLiteral("read subject area item: ") + item->ItemName());
        // A member the repository does not know is logged and skipped; the rest of the area is
        // still imported.
        if (!item->CheckItemExistsInDB(APC))
            continue;
        if (m.IsView)
            FSubjectArea_Views->AddEntityObj(std::move(item));
        else
            FSubjectArea_Tables->AddEntityObj(std::move(item));
    }
    // Replacing an area removes its members with it, and the whole replacement is one transaction, so a
    // failure leaves the old area as it was and no stale member can join the next area of that id.
    const bool ownTransaction = !TEnt::SQLInTransaction(*this);
    try {
        if (ownTransaction)
            TEnt::SQLStartTransaction(*this, EntityObjDefaultIsolationLevel());
        TDD_SubjectArea same;
        same.SetDD_SUBJECTAREANAME(name);
        if (TEnt::DBExistWhereFlds(same)) {
            if (APC)
                APC->AddHistoryInfoText(QStringLiteral("subject area with same name exists -> will be remove"));
            TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
            // Members are found through the area name, so these deletes must precede the one on
            // the area itself; after it the subquery would match nothing.
            for (const char* member : {"DD_SUBJECTAREA_TABLE", "DD_SUBJECTAREA_VIEW"}) {
                qry->SetSQLText(QStringLiteral("DELETE FROM ") + QLatin1String(member) +
                                QStringLiteral(" WHERE DD_SUBJECTAREA_ID IN (SELECT DD_SUBJECTAREA_ID FROM "
                                               "DD_SUBJECTAREA WHERE DD_SUBJECTAREANAME = :P_NAME)"));
                qry->ParamByName(QStringLiteral("P_NAME")).Value = name;
                qry->ExecSQL();
            }
            TEnt::DBDeleteWhereFlds(same);
        }
        SetDD_SUBJECTAREANAME(name);
        // Asked for after the old area is gone, so its id can come back: with areas 6 and 7,
        // replacing 7 leaves 6 as the maximum and gives 7 again. The members receive the id below,
        // as it was not known when they were created.
        SetDD_SUBJECTAREA_ID(GetNewSubject_Area_Id());
        TEnt::DBWrite(*this, TEntityObjDBWriteMode::objdbInsert);
        for (TDD_SubjectArea_Table* t : *FSubjectArea_Tables)
            t->SetDD_SUBJECTAREA_ID(DD_SUBJECTAREA_ID());
        for (TDD_SubjectArea_View* v : *FSubjectArea_Views)
            v->SetDD_SUBJECTAREA_ID(DD_SUBJECTAREA_ID());
        TEntList::DBWrite(*FSubjectArea_Tables, TEntityObjDBWriteMode::objdbInsert);
        TEntList::DBWrite(*FSubjectArea_Views, TEntityObjDBWriteMode::objdbInsert);
        if (ownTransaction)
            TEnt::SQLCommit(*this);
    } catch (const std::exception& e) {
        if (ownTransaction && TEnt::SQLInTransaction(*this))
            TEnt::SQLRollback(*this);
        SubText(APC, QStringLiteral("internal error occured: ") + QString::fromUtf8(e.what()));
        HistoryError(APC, QStringLiteral("internal error occured: ") + QString::fromUtf8(e.what()));
        return false;
    }
    SubText(APC, QStringLiteral("---"));
    return true;
}

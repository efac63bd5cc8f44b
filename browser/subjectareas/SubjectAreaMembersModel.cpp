/*
 * Presents the items of a subject area as table rows and converts members to and from the lines
 * used for drag and drop. The model keeps only a pointer to the area: row count, texts and icons
 * are fetched from it at each request, so a change to the items must be followed by Refresh.
 * Dragged rows pass through mimeData into NewSubjectAreaMembersMimeData, and
 * ReadSubjectAreaMembersMimeData takes the same lines apart at the receiving end.
 */
#include "SubjectAreaMembersModel.h"

#include "TalvexObj.h"
#include "application/kwLook.h"

#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>

#include <set>

QString SubjectAreaMembersMimeType()
{
    return QStringLiteral("application/x-talvex-subjectarea-members");
}

QMimeData* NewSubjectAreaMembersMimeData(const QStringList& ATableNames, const QList<TSubjectAreaViewRefKW>& AViews)
{
    QStringList lines;
    for (const QString& t : ATableNames)
        lines << QStringLiteral("T;UK;") + t;
    // The view type code takes the place that "UK" has in a table line, so the name is the third
    // field in both kinds.
    for (const TSubjectAreaViewRefKW& v : AViews)
        lines << QStringLiteral("V;") + v.first + u';' + v.second;
    auto* data = new QMimeData;
    data->setData(SubjectAreaMembersMimeType(), lines.join(QStringLiteral("\r\n")).toUtf8());
    // The plain text is for targets that don't know the member format; it lists the table names
    // only, one per line, without the views.
    data->setText(QStringList(ATableNames).join(u'\n'));
    return data;
}

bool ReadSubjectAreaMembersMimeData(const QMimeData* AData, QStringList& ATableNames,
                                    QList<TSubjectAreaViewRefKW>& AViews)
{
    // Both lists are emptied before any check, so a false result leaves no members from an earlier
    // call.
    ATableNames.clear();
    AViews.clear();
    if (!AData || !AData->hasFormat(SubjectAreaMembersMimeType()))
        return false;
    const QString text = QString::fromUtf8(AData->data(SubjectAreaMembersMimeType()));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u';');
        // "T;UK;ABC" splits into three parts and yields the table ABC. Lines with fewer parts, an
        // empty name or another first letter are passed over, and the rest are still read.
        if (parts.size() < 3 || parts[2].isEmpty())
            continue;
        if (parts[0] == QLatin1String("T"))
            ATableNames << parts[2];
        else if (parts[0] == QLatin1String("V"))
            AViews << qMakePair(parts[1], parts[2]);
    }
    return !ATableNames.isEmpty() || !AViews.isEmpty();
}

TSubjectAreaMembersModelKW::TSubjectAreaMembersModelKW(QObject* AParent) : QAbstractTableModel(AParent) {}

void TSubjectAreaMembersModelKW::SetSubjectArea(TDD_SubjectArea* AArea)
{
    // The pointer changes between the begin and end of the reset, so attached views drop their old
    // indexes with it. The sort hint stays; ResetSortHint clears it.
    beginResetModel();
    FArea = AArea;
    endResetModel();
}

void TSubjectAreaMembersModelKW::Refresh()
{
    beginResetModel();
    endResetModel();
}

void TSubjectAreaMembersModelKW::SortByColumnClick(int AColumn)
{
    if (!FArea)
        return;
    // From hint 0, clicks on column 0 give 1 (ascending), -1 (descending), then 1 again, because
    // -1 does not equal 1. A click on column 1 after that gives 2, ascending.
    const bool desc = FFieldLVSortHint == AColumn + 1;
    FFieldLVSortHint = desc ? -(AColumn + 1) : AColumn + 1;
    FArea->SortItems(AColumn, desc);
    Refresh();
}

int TSubjectAreaMembersModelKW::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() || !FArea ? 0 : FArea->ItemCount();
}

int TSubjectAreaMembersModelKW::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : 2;
}

QVariant TSubjectAreaMembersModelKW::data(const QModelIndex& AIndex, int ARole) const
{
    // Checked before GetItem, so that no item is touched while the members are being changed.
    if (FUpdating || !FArea || !AIndex.isValid())
        return {};
    const TDD_SubjectAreaItem* item = FArea->GetItem(AIndex.row());
    // The cast of a null item is null too, so the branches below need to test only item for a
    // missing member.
    const auto* view = dynamic_cast<const TDD_SubjectArea_View*>(item);
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (!item)
            return QStringLiteral("?");
        if (AIndex.column() == 1)
            return item->Short_Desc;
        if (view)
            return view->DD_VIEWNAME() + QStringLiteral(" [") + TDD_ViewType_Enum::TypeToDescText(view->DD_VIEWTYPE()) +
                   u']';
        return item->ItemName();
    case Qt::DecorationRole:
        if (AIndex.column() == 0 && item)
            return S_ThemeIcon(view ? QStringLiteral("meta-view") : QStringLiteral("meta-table"));
        return {};
    default:
        return {};
    }
}

QVariant TSubjectAreaMembersModelKW::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    return ASection == 0 ? QStringLiteral("Table/View Name") : QStringLiteral("Table/View Description");
}

Qt::ItemFlags TSubjectAreaMembersModelKW::flags(const QModelIndex& AIndex) const
{
    // The invalid index stands for the area outside the rows: drops are enabled there, while the
    // rows themselves can be selected and dragged.
    if (!AIndex.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TSubjectAreaMembersModelKW::mimeTypes() const
{
    return {SubjectAreaMembersMimeType()};
}

QMimeData* TSubjectAreaMembersModelKW::mimeData(const QModelIndexList& AIndexes) const
{
    // A selected row arrives as one index per column. The set keeps each row once and in ascending
    // order: (3,0), (3,1), (1,0) become rows 1 and 3.
    std::set<int> rows;
    for (const QModelIndex& i : AIndexes)
        rows.insert(i.row());
    QStringList tables;
    QList<TSubjectAreaViewRefKW> views;
    for (int r : rows) {
        const TDD_SubjectAreaItem* item = FArea ? FArea->GetItem(r) : nullptr;
        if (const auto* v = dynamic_cast<const TDD_SubjectArea_View*>(item))
            views << qMakePair(TDD_ViewType_Enum::TypeToString(v->DD_VIEWTYPE()), v->DD_VIEWNAME());
        else if (item)
            tables << item->ItemName();
    }
    return NewSubjectAreaMembersMimeData(tables, views);
}

void FitNameColumn(QTreeView& AView)
{
    // Sizing to contents reads every row: a long list keeps its width and scrolls instead.
    constexpr int MaxRowsToMeasure = 2000;
    // The limit is inclusive: 2000 rows are measured, 2001 are not.
    if (AView.model() && AView.model()->rowCount() <= MaxRowsToMeasure)
        AView.resizeColumnToContents(0);
}

#pragma once
// The member list of a subject area as a table model: one row per member (tables first, then views),
// columns "Table/View Name" and "Table/View Description". The model reads the area's items on demand, so
// a list of thousands of members opens at once. Rows drag as member lines of the exchange format.
//
// Members also travel between windows by drag and drop as text lines of the exchange format ("T;UK;name"
// and "V;<view type>;name") under their own mime type, so every source and the subject-area window agree
// on one encoding.
#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QStringList>

class QMimeData;
class QTreeView;
class TDD_SubjectArea;

// A view member as (view type code, view name).
using TSubjectAreaViewRefKW = QPair<QString, QString>;

QString SubjectAreaMembersMimeType();
// New mime data with the member lines of the tables and the views (the caller owns it).
QMimeData* NewSubjectAreaMembersMimeData(const QStringList& ATableNames, const QList<TSubjectAreaViewRefKW>& AViews);
// The tables and views of member mime data; false when it carries none.
bool ReadSubjectAreaMembersMimeData(const QMimeData* AData, QStringList& ATableNames,
                                    QList<TSubjectAreaViewRefKW>& AViews);

// Widens the name column of a member list to its texts (short lists only), so full names show.
void FitNameColumn(QTreeView& AView);

class TSubjectAreaMembersModelKW : public QAbstractTableModel
{
public:
    explicit TSubjectAreaMembersModelKW(QObject* AParent = nullptr);

    // The area shown (not owned); nullptr shows nothing.
    void SetSubjectArea(TDD_SubjectArea* AArea);
    TDD_SubjectArea* SubjectArea() const { return FArea; }
    // While set, the rows read as empty (the members are being changed underneath).
    void SetUpdating(bool AValue) { FUpdating = AValue; }
    // Re-reads the row count after the area's items changed.
    void Refresh();
    // A click on a column: ascending, then descending on a second click on the same column, then again
    // ascending. The hint is +(column+1) ascending, -(column+1) descending, 0 unsorted.
    void SortByColumnClick(int AColumn);
    int SortHint() const { return FFieldLVSortHint; }
    void ResetSortHint() { FFieldLVSortHint = 0; }

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& AIndexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    TDD_SubjectArea* FArea = nullptr;
    bool FUpdating = false;
    int FFieldLVSortHint = 0;
};

#pragma once
// The relationship link of the framework's datasets: how a foreign-key field reaches the rows of the
// parent entity through the database (TQueryKW) or through in-memory lists (TAssistInMemKW,
// TResolveInMemKW), as the parent entity's assist and resolve dataset types say. Every query and
// in-memory dataset of kwDBTables.h builds one per foreign-key field when it opens.
//
// ASSIST (the rows to pick a key from), for the member being entered, "=" on the members before it:
//   query      SELECT <assist view> FROM PARENT WHERE K1 = :AxxK1 AND K2 LIKE :AxxK2 ORDER BY K1,K2
//              (">=" instead of LIKE for a non-text key; at most AMaxRecords rows)
//   in memory  the list sorted by K1;K2, restricted to the rows of K1 and positioned at the first row not
//              below K2
// An empty member being entered matches every row ("%", the lowest value of its domain); an empty member
// before it ends the conditions, as does any empty member while a lookup list for a search field is
// filled. The schema bank's OnAddAssistWhere adds its condition to both kinds of SQL.
//
// RESOLVE (the one parent row of the current key, whose resolve column is the text shown for it):
//   query      SELECT <resolve view> FROM PARENT WHERE K1=:RxxK1 AND K2=:RxxK2   (one row at most)
//   in memory  a key search in the list sorted by the primary key
//
// LOOKUP LISTS (FillDBLookupValues): the distinct key and text pairs of at most 5000 parent rows, sorted
// by the domain's lookup order. Key values reach the server only as bound parameters.
#include "datasets/kwDBTables.h"

class TDBRelatLinkKW : public TRelatLinkKW
{
public:
    explicit TDBRelatLinkKW(db::DataSet& ADataSet) : TRelatLinkKW(ADataSet) {}

    // Set only while a lookup list is filled: the member being entered does not narrow the selection,
    // respectively an empty member ends it.
    bool NotUseLastRelFieldForSelect = false;
    bool NotUseRelFieldsForRangeIfNull = false;

    // How many members narrow the assist query for AMember: those before it, and AMember itself unless
    // NotUseLastRelFieldForSelect.
    int AssistMembersWanted(const TRelatLinkMemberKW& AMember) const;
    // How many of the first AWanted members narrow the selection for AMember: they end at an empty member
    // before AMember, or at any empty member while NotUseRelFieldsForRangeIfNull.
    int AssistMembersUsed(const TRelatLinkMemberKW& AMember, int AWanted) const;

protected:
    std::unique_ptr<db::DataSet> CreateAssistDataSet() override;
    std::unique_ptr<db::DataSet> CreateResolveDataSet() override;
    void SyncAssistDataSet(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet, int AMaxRecords) override;
    bool SyncAssistDataSetAndLocateRecord(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet,
                                          int AMaxRecords) override;
    void ReleaseAssistDataSet(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet) override;
    bool SyncResolveDataSet(TRelatLinkMemberKW& AMember) override;
    bool SyncResolveDataSetAllAssistFields(TRelatLinkMemberKW& AMember) override;
    void FillDBLookupValues(TRelatLinkMemberKW& AMember, QStringList& AValues, QStringList& ADisplayTexts) override;

private:
    // The assist dataset (rows to pick from, by the assist columns) or the resolve dataset (one row, by
    // the primary key) of the parent entity's dataset type.
    std::unique_ptr<db::DataSet> CreateLookupDataSet(bool AAssist);
    void SelectAssistQuery(TRelatLinkMemberKW& AMember, TQueryKW* AQuery, int AMaxRecords, TAssistQueryModeKW AMode);
    void PositionAssistInMem(TRelatLinkMemberKW& AMember, TAssistInMemKW* AList);
    bool FindInMemResolveRecord(TAssistInMemKW* AList);
};

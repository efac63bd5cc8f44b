#pragma once
// Orderings and seek keys whose columns are attribute links, rendered as ORDER BY and column lists.
#include "objects/kwStdObj.h"

class TAttributeLinkKW;

class TSortAndSeekByAttrLinkItemKW : public TSortAndSeekItemKW
{
public:
    TAttributeLinkKW* AttrLink = nullptr;

    bool IsSimilarTo(const TSortAndSeekItemKW* AItem) const override;
    QString GetLogicalName() const override;
    QString GetPhysicalName() const override;
    void AssignFrom(const TSortAndSeekItemKW* AItem) override;

    void CheckAttrLink() const;
    QString AttrLinkName() const;
    // The column name, followed by " DESC" when descending.
    QString SQLOrderByStmt() const;
};

class TSortAndSeekByAttrLinksKW : public TSortAndSeekItemListKW
{
public:
    std::type_index ItemClass() const override { return typeid(TSortAndSeekByAttrLinkItemKW); }
    std::unique_ptr<TSortAndSeekItemKW> CreateItem() const override
    {
        return std::make_unique<TSortAndSeekByAttrLinkItemKW>();
    }

    TSortAndSeekByAttrLinkItemKW* Items(int AIndex) const;
    TSortAndSeekByAttrLinkItemKW* Add(TAttributeLinkKW* AAttrLink, bool ADescending);
    // The active items joined by "," (no blank); empty when none is active.
    QString SQLOrderByStmt() const;
    QString SQLAttrLinkListStmt() const;
};

/*
 * Turns an ordered list of attribute links into the text of an ORDER BY clause or a plain column
 * list. The list creates its items through the virtual CreateItem and fills in link and direction
 * before storing them. Items check their link on use, because AttrLink is a public field that
 * starts as null.
 */
#include "metaobjects/kwMetObjSortSeek.h"

#include "metaobjects/kwMetObjAttribute.h"
#include "utils/kwError.h"

#include <QStringList>

namespace {

const QString NotAnAttrLinkItem = QStringLiteral("Item has to be a TSortAndSeekByAttrLinkItemKW for this action");

// Turns a base item into the type needed here; a null pointer or another item class ends in the
// error, so callers use the result without a test.
const TSortAndSeekByAttrLinkItemKW* AsAttrLinkItem(const TSortAndSeekItemKW* AItem)
{
    const auto* item = dynamic_cast<const TSortAndSeekByAttrLinkItemKW*>(AItem);
    if (!item)
        SchemabankError(NotAnAttrLinkItem);
    return item;
}

} // namespace

bool TSortAndSeekByAttrLinkItemKW::IsSimilarTo(const TSortAndSeekItemKW* AItem) const
{
    const TSortAndSeekByAttrLinkItemKW* other = AsAttrLinkItem(AItem);
    CheckAttrLink();
    other->CheckAttrLink();
    // Compares the link pointers only, so the same column sorted ascending and descending counts
    // as similar.
    return AttrLink == other->AttrLink;
}

QString TSortAndSeekByAttrLinkItemKW::GetLogicalName() const
{
    CheckAttrLink();
    return AttrLink->LblShort();
}

QString TSortAndSeekByAttrLinkItemKW::GetPhysicalName() const
{
    return AttrLinkName();
}

void TSortAndSeekByAttrLinkItemKW::AssignFrom(const TSortAndSeekItemKW* AItem)
{
    const TSortAndSeekByAttrLinkItemKW* other = AsAttrLinkItem(AItem);
    // Checked before anything is copied, so a source without a link leaves this item unchanged.
    other->CheckAttrLink();
    TSortAndSeekItemKW::AssignFrom(AItem);
    AttrLink = other->AttrLink;
}

void TSortAndSeekByAttrLinkItemKW::CheckAttrLink() const
{
    if (!AttrLink)
        SchemabankError(
            QStringLiteral("TSortAndSeekByAttrLinkItemKW.CheckAttrLink: AttrLink has to be defined for this action"));
}

QString TSortAndSeekByAttrLinkItemKW::AttrLinkName() const
{
    CheckAttrLink();
    return AttrLink->Name();
}

QString TSortAndSeekByAttrLinkItemKW::SQLOrderByStmt() const
{
    return Descending ? AttrLinkName() + QStringLiteral(" DESC") : AttrLinkName();
}

TSortAndSeekByAttrLinkItemKW* TSortAndSeekByAttrLinksKW::Items(int AIndex) const
{
    // An unchecked cast, which relies on the list holding only items of this class, as Add below
    // makes sure.
    return static_cast<TSortAndSeekByAttrLinkItemKW*>(GetItem(AIndex));
}

TSortAndSeekByAttrLinkItemKW* TSortAndSeekByAttrLinksKW::Add(TAttributeLinkKW* AAttrLink, bool ADescending)
{
    if (!AAttrLink)
        SchemabankError(QStringLiteral("TSortAndSeekByAttrLinksKW.Add does not allow to add and AttrLink that is nil"));
    std::unique_ptr<TSortAndSeekItemKW> created = CreateItem();
    // CreateItem can be overridden, so the class is verified before the item is stored.
    auto* item = dynamic_cast<TSortAndSeekByAttrLinkItemKW*>(created.get());
    if (!item)
        SchemabankError(NotAnAttrLinkItem);
    item->AttrLink = AAttrLink;
    item->Descending = ADescending;
    // Named with the base class because this class's Add hides it. The list takes ownership; item
    // keeps pointing to the same object.
    TSortAndSeekItemListKW::Add(std::move(created));
    return item;
}

QString TSortAndSeekByAttrLinksKW::SQLOrderByStmt() const
{
    QStringList parts;
    // Inactive items are left out together with their comma: A, inactive B and descending C give
    // "A,C DESC".
    for (const TSortAndSeekItemKW* item : *this)
        if (item->Active)
            parts << static_cast<const TSortAndSeekByAttrLinkItemKW*>(item)->SQLOrderByStmt();
    return parts.join(u',');
}

QString TSortAndSeekByAttrLinksKW::SQLAttrLinkListStmt() const
{
    QStringList parts;
    // Same selection and order as in SQLOrderByStmt but without direction, so the example there
    // gives "A,C".
    for (const TSortAndSeekItemKW* item : *this)
        if (item->Active)
            parts << static_cast<const TSortAndSeekByAttrLinkItemKW*>(item)->AttrLinkName();
    return parts.join(u',');
}

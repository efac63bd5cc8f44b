// From a model to the diagram: tables become entities, views keep the rows they take from tables, and
// relationships join the entity blocks with their member pairs.
#include "fERDiagrammerFill.h"

#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjRelat.h"

#include <map>
#include <vector>

namespace {

// Turns a meta model into diagram blocks in three passes whose order matters: tables first, then
// views, whose linked rows refer to table rows, then relationships, which join blocks made before.
// FillERDiagramFromMeta carries two maps through these passes, from model entity to block and from
// table column to row. Callbacks in AInfo, where set, replace the default names and data types.
// For SAP BW models a constant table ties a table kind to a named colour aspect. The layout runs
// after the update has been closed.
struct TAspectDef
{
    const char* Name;
    TTMS_ER_DiagramAspectThemeKW Theme;
    std::initializer_list<const char*> Types;
};

// Types holds what follows the SAP BW prefix in a table type name. The search takes the first
// match from the top, so a kind belongs in one row. Name is the key AddSAPBWAspects adds the
// aspect under and FillERDiagramFromMeta finds it by, so both sides must read it from here.
const TAspectDef SAPBWAspects[] = {
    {"Fact",
     {0x3B70AF, 0x5C9EF0, 0x096BE2, 0xEFF5FC, 0x064897, 0x197BF2, 0x0A78FF, 0xDAEAFD},
     {"Fact", "FactMP", "LogicalFact", "LogicalFactMP"}},
    {"Dim",
     {0x7F7342, 0xBFB06B, 0xB29A39, 0xF9F7EF, 0x675820, 0xC2AA49, 0xFFDF54, 0xF3EEDB},
     {"Dim", "DimMP", "LogicalDim", "LogicalDimMP"}},
    {"Char",
     {0x684A57, 0xA97E90, 0x9B5E79, 0xF9EDF2, 0x51313F, 0xAB6E89, 0xE28AB0, 0xECE0E5},
     {"CharSID", "LogicalChar"}},
    {"ODS", {0x3F7A68, 0x68BAA2, 0x27AA85, 0xEFF7F5, 0x28614F, 0x37BA95, 0x30D3A8, 0xDDF1EB}, {"ODS"}},
    {"CharSIDView", {0x38387A, 0x5E5EBA, 0x3E3EAD, 0xEDEDF4, 0x232463, 0x4E4EBD, 0x5959F7, 0xDBDCF2}, {"CharSIDView"}},
    {"Char_PTQ",
     {0x7A583A, 0xBA8C62, 0xAD7441, 0xF9F4EF, 0x614024, 0xBD8451, 0xEFA25B, 0xF1E5DB},
     {"CharAttrP", "CharAttrQ", "CharAttrT"}},
};

const QString SAPBWTypePrefix = QStringLiteral("dd_tabletype_SAPBW_");

// The table kinds that hold an InfoCube's key figures: the centre of its star.
bool IsSAPBWFactType(const QString& ATableType)
{
    if (!ATableType.startsWith(SAPBWTypePrefix))
        return false;
    const QString kind = ATableType.mid(SAPBWTypePrefix.size());
    // The same four kinds are listed for the "Fact" aspect above, so a new fact kind has to be
    // entered in both places. The aspect name cannot replace this test, because unlisted SAP BW
    // kinds get "Fact" too.
    return kind == u"Fact" || kind == u"FactMP" || kind == u"LogicalFact" || kind == u"LogicalFactMP";
}

QString LabelOrName(const QString& ALbl, const QString& AName)
{
    return ALbl.isEmpty() ? AName : ALbl;
}

// Keeps the part of the sub type name after its last underscore and adds the length: a name ending
// in "_decimal" with length 15 and 2 decimals gives "DECIMAL(15,2)", with 0 decimals
// "DECIMAL(15)". Decimals are ignored when the length is 0, and a column without a domain gets an
// empty text.
QString DefaultDataType(const TAttributeLinkKW* ALink)
{
    const TDomainKW* d = ALink->Domain();
    if (!d)
        return {};
    QString t = d->DomSubTypeAsString();
    if (const qsizetype u = t.lastIndexOf(u'_'); u >= 0)
        t = t.mid(u + 1);
    if (d->Len() > 0)
        t +=
            d->Dec() > 0 ? QStringLiteral("(%1,%2)").arg(d->Len()).arg(d->Dec()) : QStringLiteral("(%1)").arg(d->Len());
    return t.toUpper();
}

} // namespace

// "dd_tabletype_SAPBW_CharAttrQ" is cut to "CharAttrQ" and gives "Char_PTQ"; "dd_tabletype_Transp"
// lacks the prefix and gives an empty name.
QString SAPBWAspectNameForTableType(const QString& ATableType)
{
    if (!ATableType.startsWith(SAPBWTypePrefix))
        return {};
    const QString kind = ATableType.mid(SAPBWTypePrefix.size());
    for (const TAspectDef& a : SAPBWAspects)
        for (const char* t : a.Types)
            if (kind == QLatin1String(t))
                return QLatin1String(a.Name);
    return QStringLiteral("Fact"); // every other SAP BW type
}

void AddSAPBWAspects(TTMS_ER_DiagramKW& ADiagram)
{
    for (const TAspectDef& a : SAPBWAspects)
        ADiagram.Aspects().Add(QLatin1String(a.Name))->ApplyTheme(a.Theme);
}

void FillERDiagramFromMeta(TTMS_ER_DiagramKW& ADiagram, const TMetaKW& AMeta, const TERDiagramModelInfoKW& AInfo)
{
    auto entName = [&](const TEntityKW* e) {
        return AInfo.EntityLogicalName ? AInfo.EntityLogicalName(e) : LabelOrName(e->Lbl(), e->Name());
    };
    auto attrName = [&](const TAttributeLinkKW* l) {
        return AInfo.AttributeLogicalName ? AInfo.AttributeLogicalName(l) : LabelOrName(l->Lbl(), l->Name());
    };
    auto dataType = [&](const TAttributeLinkKW* l) { return AInfo.DataType ? AInfo.DataType(l) : DefaultDataType(l); };
    auto domainName = [](const TAttributeLinkKW* l) { return l->Domain() ? l->Domain()->Name() : QString(); };

    // The bookkeeping of which block and row stands for which model object.
    std::map<const TEntityKW*, TTMS_ER_DiagramBlockKW*> blocks;
    // Filled by the table pass alone. View rows are not entered, so a view column can be linked
    // just when its true parent is a table column in the diagram.
    std::map<const TAttributeLinkKW*, TTMS_ER_AttributeKW*> rows;
    // Filled for SAP BW models with a TableType callback. One entry becomes the centre of the
    // layout; with none or several, AutoLayout gets a null pointer.
    std::vector<TTMS_ER_DiagramBlockKW*> facts;

    ADiagram.BeginUpdate();
    try {
        if (AInfo.IsSAPBW)
            AddSAPBWAspects(ADiagram);
        for (int i = 0; i < AMeta.EntitiesCount(); ++i) {
            const TEntityKW* e = AMeta.Entities(i);
            if (e->ObjType() != TEntityKW_ObjType::EntityKW_Norm)
                continue;
            TTMS_ER_EntityKW* b = ADiagram.AddEntity(entName(e), e->Name());
            blocks[e] = b;
            for (const TAttributeLinkKW* l : e->AttributeLinksEnum())
                rows[l] = b->AddAttribute(attrName(l), l->Name(), dataType(l), domainName(l), l->PKey(), l->FKey(),
                                          !l->Required());
            // Without the TableType callback the aspects are still added to the diagram, but no
            // block is assigned one here. A type whose aspect is not found leaves the block as
            // AddEntity made it.
            if (AInfo.IsSAPBW && AInfo.TableType) {
                const QString type = AInfo.TableType(e);
                if (IsSAPBWFactType(type))
                    facts.push_back(b);
                const QString aspect = SAPBWAspectNameForTableType(type);
                if (const TTMS_ER_DiagramAspectKW* a = ADiagram.Aspects().FindByName(aspect))
                    b->SetAspectID(a->ID());
            }
        }
        for (int i = 0; i < AMeta.EntitiesCount(); ++i) {
            const TEntityKW* v = AMeta.Entities(i);
            if (v->ObjType() != TEntityKW_ObjType::EntityKW_View)
                continue;
            // The whole view is checked before a block is made, so no half-filled view has to be
            // taken back. Calculated columns need no parent; a null parent link is not a key of
            // rows and counts as missing. This check is also what keeps rows.at below from
            // throwing.
            bool complete = true;
            for (const TAttributeLinkKW* l : v->AttributeLinksEnum())
                if (!l->IsViewCalcAttribute() && !rows.count(l->GetTrueViewParentAttrLink()))
                    complete = false;
            if (!complete)
                continue; // a view over a table outside the diagram is left out
            TTMS_ER_ViewKW* b = ADiagram.AddView(entName(v), v->Name());
            blocks[v] = b;
            for (const TAttributeLinkKW* l : v->AttributeLinksEnum()) {
                if (l->IsViewCalcAttribute())
                    b->AddCalcField(attrName(l), l->Name(), dataType(l), domainName(l),
                                    AInfo.CalcFieldExpression ? AInfo.CalcFieldExpression(l) : QString());
                else
                    b->AddLinkAttribute(rows.at(l->GetTrueViewParentAttrLink()), attrName(l), l->Name());
            }
        }
        for (int i = 0; i < AMeta.RelatsCount(); ++i) {
            const TRelatKW* r = AMeta.Relats(i);
            // Created with empty names and a provisional cardinality; the type, ends and real
            // cardinality are set in the lines that follow.
            TTMS_ER_RelationshipKW* rel =
                ADiagram.AddRelationship({}, {}, TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW);
            rel->SetIsIdentifying(r->Typ() == TRelatKW_Type::RelatKW_Type_ID);
            // Gives null both for an entity without a block, such as a skipped view, and for a
            // block that is not a TTMS_ER_EntityKW.
            auto entityBlock = [&](const TEntityKW* e) -> TTMS_ER_EntityKW* {
                auto it = blocks.find(e);
                return it == blocks.end() ? nullptr : dynamic_cast<TTMS_ER_EntityKW*>(it->second);
            };
            rel->SetParentEntity(entityBlock(r->Entity_Parent()));
            rel->SetChildEntity(entityBlock(r->Entity_Child()));
            // The number is carried over unchanged, so both cardinality enumerations must keep the
            // same values for the same meaning.
            rel->SetCardinality(TTMS_ER_CardinalityTypeKW(int(r->Cardinality())));
            // A relationship that misses a block at one end is dropped by the content update; its
            // members could not be checked against the missing end, so they are not added.
            if (!rel->EndBlock(0) || !rel->EndBlock(1))
                continue;
            for (const TRelatMemberKW* m : *r) {
                if (!m->AttrLink_Child() || !m->AttrLink_Parent())
                    continue; // generic member
                rel->Members().Add(m->AttrLink_Parent()->Idx(), m->AttrLink_Child()->Idx());
            }
        }
    } catch (...) {
        // Closes the update opened above before passing the error on, so BeginUpdate and EndUpdate
        // stay paired. Blocks added so far are not removed here, and the layout is skipped.
        ADiagram.EndUpdate();
        throw;
    }
    ADiagram.EndUpdate();
    // One InfoCube opens as its star: the fact table in the middle, the dimensions that point at it
    // nearest around it and the characteristics behind them. Any other model opens in columns.
    ADiagram.AutoLayout(facts.size() == 1 ? facts.front() : nullptr);
}

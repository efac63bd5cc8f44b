/*
 * Flattens a model into lines of text, so that two models can be compared as strings and a
 * difference shows up in a readable line. It walks the model from the general settings through
 * domains, attributes, entities with their links and indexes, and relationships to the security
 * areas. References are written as names and never as addresses, a null reference becomes "-", and
 * enum values become numbers. Objects appear in the order in which the model enumerates them, so a
 * different order gives a different text even when the content matches.
 */
#include "MetaTestModel.h"

#include <QStringList>

namespace talvex::test {

namespace {

// Accepts null because several references are optional, such as a domain's ADT entity or an
// entity's assist entity.
QString Name(const TEntityKW* e) { return e ? e->Name() : QStringLiteral("-"); }
// Qualifies the column with its entity, as in "DD_FIELD.TABLENAME", since the column name alone
// can occur in several entities. A non-null link must have an entity.
QString Name(const TAttributeLinkKW* l)
{
    return l ? l->Entity()->Name() + u'.' + l->Name() : QStringLiteral("-");
}
// Scoped enums do not convert to int by themselves, and QString::arg needs a number. The dump
// therefore depends on the numeric values: reordering an enum's members changes the text.
template <typename E>
int Ord(E v)
{
    return static_cast<int>(v);
}

} // namespace

QString DumpModel(const TMetaKW& m)
{
    QStringList out;
    const TSQLServerDefKW& s = m.SQLServerDefForDesign();
    // The call with four strings fills %1 to %4 in one pass, and each later call fills the lowest
    // marker still left. The order of the arguments must therefore follow the numbers in the
    // pattern.
    out << QStringLiteral("meta %1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(m.ProjectDefName(), m.ErwinDataModel(), m.ConnectionName(), m.SerialNr())
               .arg(Ord(m.Language()))
               .arg(Ord(s.SQLServerType()))
               .arg(s.TableOwner())
               .arg(Ord(s.MetaDataCaseSens()))
               .arg(Ord(s.SeekCaseSens()));
    for (const TDomainKW* d : m.DomainsEnum()) {
        // The record is built from three patterns, each starting again at %1. That works because
        // every chain of arg calls is finished before + joins the pieces, and + binds tighter than
        // <<, so the list receives one string per domain.
        out << QStringLiteral("domain %1 %2 %3 %4|%5|%6|%7|%8|%9")
                   .arg(d->Idx())
                   .arg(d->Name())
                   .arg(Ord(d->DomSubType()))
                   .arg(d->Len())
                   .arg(d->Dec())
                   .arg(d->Lbl(), d->LblShort(), d->Tag(), d->UnitLbl())
               + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(d->Hint(), d->Picture(), d->DisplayFormat(), d->EditFormat())
                     .arg(Ord(d->Alignment()))
                     .arg(d->DisplayWidth())
                     .arg(d->MinValue())
                     .arg(d->MaxValue())
                     .arg(Ord(d->Style()))
               + QStringLiteral("|%1|%2|%3|%4|%5")
                     .arg(d->Used())
                     .arg(Ord(d->LookupSortOrder()))
                     .arg(d->IncludeProjectAlias(), Name(d->ADT_Entity()), Name(d->LookupAttributeLink()));
        // A domain without a value list adds no lines here. With one, a header and one line per
        // item follow, indented by two spaces to show that they belong to the domain above. A list
        // without a default item shows "default=-".
        if (const TDomainValueListKW* vl = d->ValueList()) {
            out << QStringLiteral("  values %1|%2 default=%3")
                       .arg(vl->TypeName(), vl->TypeItemPrefix(), vl->DefaultItem() ? vl->DefaultItem()->Key() : "-");
            for (const TDomainValueListItemKW* i : *vl)
                out << QStringLiteral("  item %1|%2|%3|%4|%5|%6")
                           .arg(i->Key(), i->TypeName(),
                                DomainValueListItemSpecialTypeSetToStr(i->SpecialType()), i->DescText(),
                                i->HintText(), i->Tag());
        }
    }
    // The flags print as 0 or 1. A missing domain or foreign-key relationship prints "-", so it
    // cannot be mistaken for an empty name.
    for (const TAttributeKW* a : m.AttributesEnum())
        out << QStringLiteral("attribute %1 %2.%3 %4|%5|%6|%7 dom=%8 pk=%9")
                   .arg(a->Idx())
                   .arg(Name(a->Entity()), a->Name(), a->Lbl(), a->LblShort(), a->UnitLbl(), a->Hint(),
                        a->Domain() ? a->Domain()->Name() : QStringLiteral("-"))
                   .arg(a->PKey())
               + QStringLiteral(" brow=%1 edit=%2 req=%3 ix=%4 fk=%5")
                     .arg(a->ShowBrow())
                     .arg(a->Edit())
                     .arg(a->Required())
                     .arg(a->UsedInIndex())
                     .arg(a->FKeyRelat() ? a->FKeyRelat()->Name() : QStringLiteral("-"));
    // The two option flags stand side by side without a separator: "opts=10" means that
    // SyncFieldOrder is on and AssistIncSearch is off.
    for (const TEntityKW* e : m.EntitiesEnum()) {
        out << QStringLiteral("entity %1 %2 type=%3 ext=%4 %5|%6 assist=%7 ds=%8/%9")
                   .arg(e->Idx())
                   .arg(e->Name())
                   .arg(Ord(e->ObjType()))
                   .arg(Ord(e->ExtendedDataType()))
                   .arg(e->Lbl(), e->Tag(), Name(e->AssistResolveEntity()))
                   .arg(Ord(e->AssistDSType()))
                   .arg(Ord(e->ResolveDSType()))
               + QStringLiteral(" opts=%1%2 disc=%3|%4 incl=%5")
                     .arg(e->SyncFieldOrder())
                     .arg(e->AssistIncSearch())
                     .arg(Name(e->DiscriminatorAttributeLink()), e->DiscriminatorKeyValue(), e->IncludeProjectAlias());
        // After the arrow comes the column this link points to, written as "ENTITY.COLUMN", if
        // there is one; otherwise the name of the physical entity alone. The presence of a dot
        // thus normally tells a linked column from a physical one.
        for (const TAttributeLinkKW* l : e->AttributeLinksEnum())
            out << QStringLiteral("  link %1 %2 type=%3 -> %4 lbl=%5 req=%6 pk=%7 resolve=%8")
                       .arg(l->Idx())
                       .arg(l->Name())
                       .arg(Ord(l->ObjLinkType()))
                       .arg(l->AttributeLink() ? Name(l->AttributeLink()) : Name(l->PhysEntity()), l->Lbl())
                       .arg(l->Required())
                       .arg(l->PKey())
                       .arg(Name(l->ResolveAttributeLink()))
                   + QStringLiteral(" ext=%1%2%3 fk=%4 over=%5")
                         .arg(l->SearchUpperCase())
                         .arg(l->ResolveIncFunc())
                         .arg(l->ResolveWidth())
                         .arg(l->FKeyRelat() ? l->FKeyRelat()->Name() : QStringLiteral("-"))
                         .arg(l->HasOverrideDef());
        // Index lines carry no Idx, so the position of an index shows only through the order of
        // the lines.
        for (const TIndexKW* i : e->IndexesEnum())
            out << QStringLiteral("  index %1 %2 unique=%3 most=%4 (%5)")
                       .arg(i->Name())
                       .arg(Ord(i->Typ()))
                       .arg(i->Unique())
                       .arg(i->MostUsed())
                       .arg(i->GetAttributeListAsDelimString(u',', true));
    }
    // The two delete rules are printed next to each other, parent first: "rules=12" stands for
    // parent rule 1 and child rule 2. The column lists at the end also put the parent side first.
    for (const TRelatKW* r : m.RelatsEnum())
        out << QStringLiteral("relat %1 %2 %3->%4 typ=%5 rules=%6%7 card=%8 n=%9")
                   .arg(r->Idx())
                   .arg(r->Name(), Name(r->Entity_Parent()), Name(r->Entity_Child()))
                   .arg(Ord(r->Typ()))
                   .arg(Ord(r->ParentDeleteRule()))
                   .arg(Ord(r->ChildDeleteRule()))
                   .arg(Ord(r->Cardinality()))
                   .arg(r->CardinalityExactlyNo())
               + QStringLiteral(" nonull=%1 (%2)->(%3)")
                     .arg(r->NoNulls())
                     .arg(r->GetParentAttributeListAsDelimString(u',', false, false),
                          r->GetChildAttributeListAsDelimString(u',', false, false));
    for (int i = 0; i < m.SecurityAreasCount(); ++i) {
        const TSecurityAreaKW* a = m.SecurityAreas(i);
        out << QStringLiteral("area %1|%2|%3|%4|%5|%6")
                   .arg(a->SecID(), a->SecDescr())
                   .arg(a->SortID())
                   .arg(a->Spez1Descr(), a->Spez2Descr(), a->Spez3Descr());
    }
    // Lines are joined without a trailing newline. The "meta" line is written unconditionally, so
    // even a model without objects gives a non-empty text.
    return out.join(u'\n');
}

} // namespace talvex::test

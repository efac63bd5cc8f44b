/*
 * Translates the parsed schema into the generator's model objects and stores the result as the
 * program's meta file. A Builder fills one model in stages, each looking up by name what an
 * earlier stage added: domains, then entities with their columns, then indexes and relationships,
 * then lookup entities. WriteMetaFile checks the file name and the folder before it has the model
 * built, so neither failure costs a build or leaves a file behind.
 */
#include "SchemaMeta.h"

#include "Exception.h"
#include "generator/kwMetObjGen.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace SchemaSource {

namespace {

using SpecialType = TDomainValueListItemSpecialTypeKW;

// An item may carry several of these words at once, and each one found adds its flag. Words other
// than these three are passed over without an error.
TDomainValueListItemSpecialTypeSetKW SpecialTypes(const ValueItem& item)
{
    TDomainValueListItemSpecialTypeSetKW set;
    if (item.SpecialTypes.contains(QStringLiteral("Default")))
        set.Include(SpecialType::domValueListItemSpecialType_Default);
    if (item.SpecialTypes.contains(QStringLiteral("BoolTrue")))
        set.Include(SpecialType::domValueListItemSpecialType_BoolTrue);
    if (item.SpecialTypes.contains(QStringLiteral("BoolFalse")))
        set.Include(SpecialType::domValueListItemSpecialType_BoolFalse);
    return set;
}

// Serves for one model: Run moves the finished model out, so a second Run on the same object would
// have none to work on.
class Builder
{
public:
    explicit Builder(const Schema& schema) : S(schema) {}

    std::unique_ptr<TModelsmithKW> Run()
    {
        TMetaProjectDefKW def(S.Project);
        def.SetDefaultConnectionDefName(S.ConnectionName);
        def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
        M->ModelCreationPrepare(def);
        // Domains come first because AddEntity looks up each table column's domain by name.
        for (const Domain& d : S.Domains)
            AddDomain(d);
        // A view's columns link to columns already in the model, so the schema must list a view
        // after the entities it shows.
        for (const Entity& e : S.Entities)
            AddEntity(e);
        // A second pass over the entities, because a relationship needs both ends with their
        // columns, and a parent may stand later in the schema than its child.
        for (const Entity& e : S.Entities) {
            AddIndexes(e);
            for (const Relation& r : e.Parents)
                AddRelation(e, r);
        }
        for (const Entity& e : S.Entities)
            if (!e.Assist.isEmpty())
                Ent(e.Name)->SetAssistResolveEntity(Ent(e.Assist));
        M->CompleteModel();
        return std::move(M);
    }

private:
    void AddDomain(const Domain& source)
    {
        TDomainGenKW* d = M->AddDomainGen(source.Name);
        // The position of the name in SubTypeNames() is used as the enum value, so that list must
        // keep the order of TDomainKW_SubType.
        d->SetDomSubType(static_cast<TDomainKW_SubType>(SubTypeNames().indexOf(source.SubType)));
        d->SetLen(static_cast<quint16>(source.Length));
        d->SetDec(static_cast<quint8>(source.Decimals));
        d->SetLbl(source.Label);
        if (source.HasValueList()) {
            d->ValueListCreateAndInit(source.ListTypeName, source.ListItemPrefix);
            for (const ValueItem& item : source.Items)
                d->ValueListAddItem(item.Key, item.TypeName, item.Description, {}, {}, SpecialTypes(item));
        }
        // Enumerations show as lookups, boolean lists as check boxes.
        d->SetCheckedStyleForCurrentSettings();
        // A list column of a long text starts as wide as the names and short texts it mostly holds;
        // the user widens it when needed.
        if (d->IsStringType() && source.Length > MaxListDisplayWidth)
            d->SetDisplayWidth(MaxListDisplayWidth);
        // A column of a value list shows the values' descriptions, not their short keys.
        if (source.HasValueList()) {
            // The width grows only when a description is longer than the key. With keys of length
            // 1, a longest description of 12 characters gives width 12 and one of 45 gives 30; the
            // cap also keeps the value within quint8.
            qsizetype widest = 0;
            for (const ValueItem& item : source.Items)
                widest = std::max(widest, item.Description.size());
            if (widest > source.Length)
                d->SetDisplayWidth(static_cast<quint8>(std::min<qsizetype>(widest, MaxListDisplayWidth)));
        }
    }

    static constexpr int MaxListDisplayWidth = 30;

    void AddEntity(const Entity& source)
    {
        TEntityGenKW* e = M->AddEntityGen(source.Name);
        e->SetLbl(source.Label);
        if (source.IsView)
            e->SetObjType(TEntityKW_ObjType::EntityKW_View);
        e->ClassNoGen = source.ClassName.isEmpty();
        if (!e->ClassNoGen) {
            e->SetModuleFileNameExt(source.Module);
            e->UserClassName = source.ClassName;
            // With a hand-written class Foo the generated one is named FooBase and Foo stays the
            // name that users of the class see; without one, both names are Foo. The list class
            // below follows the same pattern with FooList and FooListBase.
            e->ObjClassName = source.HandWrittenClass ? source.ClassName + QStringLiteral("Base") : source.ClassName;
            if (source.HandWrittenList) {
                e->UserListClassName = source.ClassName + QStringLiteral("List");
                e->ObjListClassName = source.ClassName + QStringLiteral("ListBase");
            }
            e->BaseClassName = source.ClassBase;
        }
        // Only the number of key columns is used here, not their names, so a table must list its
        // key columns first and in front of all others. With a key of two columns, columns 0 and 1
        // become required key columns.
        const int keyCount = source.Key ? int(source.Key->Columns.size()) : 0;
        for (int i = 0; i < source.Columns.size(); ++i) {
            const Column& c = source.Columns.at(i);
            if (source.IsView) {
                // A view column gets no domain, label or flags of its own here; it is a link to
                // the source entity's column under the view's name for it.
                M->AddViewColumn(e, Link(Ent(c.SourceEntity), c.SourceColumn), c.Name);
                continue;
            }
            TDomainKW* domain = M->GetDomainByName(c.Domain);
            TAttributeLinkGenKW* link = M->AddColumn(e, c.Name, domain);
            auto* attr = static_cast<TAttributeGenKW*>(link->AttributePhys());
            attr->SetLbl(S.FindColumnDef(c.Name)->Label);
            attr->SetPKey(i < keyCount);
            attr->SetRequired(i < keyCount);
            // Lists (a grid over the entity's rows) and the drop-down lists of a lookup (the assist) show
            // every column but long texts and binary data; view columns follow the table column they show.
            const bool listed = !domain || !domain->IsMemoBlobType();
            attr->SetShowBrow(listed);
            attr->SetShowAssi(listed);
        }
    }

    // A table's key flags were already set in AddEntity. An entity without a key gets no primary
    // index, only its other indexes.
    void AddIndexes(const Entity& source)
    {
        TEntityGenKW* e = Ent(source.Name);
        if (source.Key) {
            AddIndex(e, *source.Key, TIndexKW_Type::IndexKW_Type_PK);
            if (source.IsView) // a view column's key flag is its own, not that of the table column it shows
                for (const QString& name : source.Key->Columns)
                    static_cast<TAttributeLinkGenKW*>(Link(e, name))->SetPKey(true);
        }
        for (const Index& index : source.Indexes)
            AddIndex(e, index, TIndexKW_Type::IndexKW_Type_IE);
    }

    void AddIndex(TEntityGenKW* e, const Index& source, TIndexKW_Type type)
    {
        TIndexGenKW* index = M->AddIndexGen(e, source.Name, type, {});
        // Member order is the column order of the index. Descending runs parallel to Columns and
        // needs an entry for each of them.
        for (int i = 0; i < source.Columns.size(); ++i) {
            auto* member = static_cast<TIndexMemberGenKW*>(M->AddIndexMember(index));
            member->SetAttributeLink(Link(e, source.Columns.at(i)));
            if (source.Descending.at(i))
                member->SetDirection(TIndexMemberDirection::TIndexMemberDescend);
        }
    }

    // The database removes children of a cascading relationship (by trigger) and enforces nothing
    // else, so every other rule is "none".
    void AddRelation(const Entity& child, const Relation& source)
    {
        TEntityGenKW* parent = Ent(source.Parent);
        TEntityGenKW* c = Ent(child.Name);
        TRelatGenKW* r = M->AddRelatGen(parent, c, RelationName(child, source), {});
        // The relationship is identifying only while each child column belongs to the child's key.
        // With the key (A, B), a parent reached through A is identifying, one reached through A
        // and C is not. The child must have a key, since it is read here unconditionally.
        bool identifying = true;
        for (int i = 0; i < source.ChildColumns.size(); ++i) {
            auto* member = static_cast<TRelatMemberGenKW*>(M->AddRelatMember(r));
            member->SetAttrLink_Parent(Link(parent, source.ParentColumns.at(i)));
            member->SetAttrLink_Child(Link(c, source.ChildColumns.at(i)));
            identifying = identifying && child.Key->Columns.contains(source.ChildColumns.at(i));
        }
        r->SetTyp(identifying ? TRelatKW_Type::RelatKW_Type_ID : TRelatKW_Type::RelatKW_Type_NI);
        // Any rule text other than "cascade" ends up as no delete rule.
        const bool cascade = source.Rule == QLatin1String("cascade");
        r->SetParentDeleteRule(cascade ? TRelatRuleKW::RelatRuleKW_Cascade : TRelatRuleKW::RelatRuleKW_None);
        for (auto set : {&TRelatGenKW::SetParentInsertRule, &TRelatGenKW::SetParentUpdateRule,
                         &TRelatGenKW::SetChildDeleteRule, &TRelatGenKW::SetChildInsertRule,
                         &TRelatGenKW::SetChildUpdateRule})
            (r->*set)(TRelatRuleKW::RelatRuleKW_None);
    }

    // Finds only entities that were already added. The cast relies on AddEntity having created
    // them all through AddEntityGen.
    TEntityGenKW* Ent(const QString& name) const { return static_cast<TEntityGenKW*>(M->GetEntityByName(name)); }

    // Stops the build with the entity and column name when a view, index or relationship names a
    // column that the entity does not have, so a misspelt schema line never reaches the meta file.
    static TAttributeLinkKW* Link(const TEntityKW* e, const QString& name)
    {
        TAttributeLinkKW* link = e->GetAttributeLinkByName(name);
        if (!link)
            throw Exception(QStringLiteral("%1 has no column %2").arg(e->Name(), name));
        return link;
    }

    // Held by reference, so the schema must outlive the Builder.
    const Schema& S;
    std::unique_ptr<TModelsmithKW> M = std::make_unique<TModelsmithKW>();
};

} // namespace

// Made of the two entity names alone, parent first: a child FIELDS of the parent TABLES gives
// R_TABLES_FIELDS.
QString RelationName(const Entity& child, const Relation& relation)
{
    return QStringLiteral("R_%1_%2").arg(relation.Parent, child.Name);
}

std::unique_ptr<TModelsmithKW> BuildMetaModel(const Schema& schema) { return Builder(schema).Run(); }

QString WriteMetaFile(const Schema& schema, const QString& programFolder)
{
    // The schema bank looks for the project's name with the meta extension, in any letter case.
    if (!SameMetaNames(schema.MetaFileName, schema.Project + QStringLiteral(".mta")))
        throw Exception(QStringLiteral("the meta file of project %1 must be named %1.mta, not %2")
                            .arg(schema.Project, schema.MetaFileName));
    const QString folder = programFolder + QStringLiteral("/Meta");
    // mkpath creates missing parent folders too and succeeds when the folder already exists, so
    // repeated runs pass.
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("cannot create the folder %1").arg(folder));
    std::unique_ptr<TModelsmithKW> model = BuildMetaModel(schema);
    const QString path = folder + QLatin1Char('/') + schema.MetaFileName;
    // WriteToStream takes no path, so the file name has to be set on the model before it.
    model->SetMetaStreamFileName(path);
    model->WriteToStream();
    return path;
}

} // namespace SchemaSource

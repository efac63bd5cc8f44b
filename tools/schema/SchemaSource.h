#pragma once
// The repository schema as the files of data/schema describe it: domains with their value lists, the
// column dictionary, and the tables and views in entity order. Loading checks everything the generators
// rely on (entity order, keys leading, columns known, one default per value list), so a generator never
// has to; a fault is reported with its file and line.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace SchemaSource {

struct ValueItem
{
    QString Key;
    QString TypeName;
    QString Description;
    QStringList SpecialTypes; // "Default", "BoolTrue", "BoolFalse"
    bool IsDefault() const { return SpecialTypes.contains(QStringLiteral("Default")); }
};

struct Domain
{
    QString Name;
    QString SubType; // a meta-model sub-type without its prefix: Varchar, Integer32, ...
    int Length = 0;
    int Decimals = 0;
    QString Label;
    QString ListTypeName; // empty: the domain has no value list
    QString ListItemPrefix;
    QList<ValueItem> Items;
    bool HasValueList() const { return !ListTypeName.isEmpty(); }
};

// An entry of the column dictionary.
struct ColumnDef
{
    QString Name;
    QString Domain;
    QString Label;
};

struct Column
{
    QString Name;
    QString Domain;
    // Views only: the joined entity and its column that the view column shows.
    QString SourceAlias;
    QString SourceEntity;
    QString SourceColumn;
};

struct Index
{
    QString Name;
    QStringList Columns;
    QList<bool> Descending; // per member
};

// A relationship to a parent table's key. "cascade": child rows go with their parent row; "none": the
// meta model knows the relationship, the database does nothing.
struct Relation
{
    QString Parent;
    QString Rule;
    QStringList ChildColumns;
    QStringList ParentColumns;
};

struct Join
{
    QString Kind; // "from", "cross" or "left"
    QString Alias;
    QString Entity;
    QString Condition; // "left" only
};

struct Entity
{
    QString Name;
    QString ClassName; // empty: no row class is bound to the entity
    // The generated source file group of the row classes, and which of them are hand-written classes
    // derived from a generated base ("<class>Base", "<class>ListBase").
    QString Module;
    bool HandWrittenClass = false;
    bool HandWrittenList = false;
    QString ClassBase; // the class the generated row class derives from; empty: the entity-object base
    QString Label;
    bool IsView = false;
    int Idx = -1; // position in the entity order
    QList<Column> Columns;
    std::optional<Index> Key;
    QList<Index> Indexes;
    QList<Relation> Parents;
    QString Assist;
    QList<Join> Joins;
    int ColumnIndexOf(const QString& name) const;
};

struct Schema
{
    QString Project;
    QString ConnectionName;
    QString MetaFileName;
    QMap<QString, QString> ScriptTemplates; // role ("create", "drop", "viewsdrop", "views") -> template
    QList<Domain> Domains;
    QList<ColumnDef> Dictionary;
    QList<Entity> Entities; // entity order: tables, then views

    const Domain* FindDomain(const QString& name) const;
    const ColumnDef* FindColumnDef(const QString& name) const;
    const Entity* FindEntity(const QString& name) const;
};

// The sub-types a domain may name, each at the position of its ordinal in the meta model.
const QStringList& SubTypeNames();

// The files of a schema folder, in the order they are read.
QStringList SchemaFileNames();

// Reads the schema folder; raises Exception naming file and line on the first fault.
Schema LoadSchema(const QString& folder);
// The same from texts keyed by file name (every name of SchemaFileNames must be present).
Schema ParseSchema(const QMap<QString, QString>& texts);

// The meta model's order of names: ASCII letters upper-cased, then code units compared, a shorter
// prefix first; negative when a sorts before b.
int CompareMetaNames(const QString& a, const QString& b);

} // namespace SchemaSource

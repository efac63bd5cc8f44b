/*
 * Turns the schema into SQL text for one kind of database server: scripts that create the tables,
 * drop them, create the views and drop the views. RepositoryScripts walks the entities once and
 * collects the statements from the helpers, which hold the differences between the servers in
 * syntax, column types and name lengths. Cascading deletes become triggers on the parent table. A
 * name that is too long, a column type without a translation or an index the server cannot express
 * raises Exception, so no partial script is returned.
 */
#include "SchemaScripts.h"

#include "Exception.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace SchemaSource {

namespace {

using K = TSQLServerTypeKW;

const char* const KGeneratedNote = "-- Generated from data/schema at build time: edit the schema source, not this file.\n";
// Written as an SQL comment, so a server that receives the line ignores it; it is meant for the
// program that runs the script.
const char* const KAllowNext = "-- $DEFINE SQLERROR_ALLOW_NEXT\n";

QString Header(K kind, const QString& what)
{
    return QStringLiteral("-- Talvex repository on %1: %2.\n").arg(S_SQLServerTypeName(kind), what)
           + QLatin1String(KGeneratedNote) + QLatin1Char('\n');
}

// Applied to tables, columns, indexes, triggers and views before their statement is written, so an
// overlong name fails here and not later on the server. Oracle takes 30 characters: a name of 31
// raises.
void CheckName(K kind, const QString& name)
{
    if (name.size() > MaxIdentifierLength(kind))
        throw Exception(QStringLiteral("the name %1 is longer than the %2 characters %3 accepts")
                            .arg(name)
                            .arg(MaxIdentifierLength(kind))
                            .arg(S_SQLServerTypeName(kind)));
}

// The statement has no PRIMARY KEY clause. The key is kept by NOT NULL on its columns together
// with the unique index that RepositoryScripts adds right after the table.
QString CreateTable(const Schema& schema, const Entity& table, K kind)
{
    CheckName(kind, table.Name);
    QStringList lines;
    // Counts on the key columns being the table's first columns: a key of two makes columns 0 and
    // 1 NOT NULL and leaves the rest nullable.
    const int keyCount = table.Key ? int(table.Key->Columns.size()) : 0;
    for (int i = 0; i < table.Columns.size(); ++i) {
        const Column& c = table.Columns.at(i);
        CheckName(kind, c.Name);
        lines << QStringLiteral("  %1 %2%3").arg(c.Name, ColumnType(*schema.FindDomain(c.Domain), kind),
                                                  i < keyCount ? QStringLiteral(" NOT NULL") : QString());
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n);\n").arg(table.Name, lines.join(QStringLiteral(",\n")));
}

// Two descending members A and B give "(A DESC, B DESC)" on most servers, but "CREATE DESCENDING
// INDEX ... (A, B)" on InterBase.
QString CreateIndex(const Entity& table, const Index& index, bool unique, K kind)
{
    CheckName(kind, index.Name);
    const qsizetype descending = index.Descending.count(true);
    // InterBase orders a whole index one way.
    const bool wholeIndex = kind == K::SQLServerInterBase;
    // For InterBase the members must be all ascending or all descending; anything between has no
    // equivalent there.
    if (wholeIndex && descending != 0 && descending != index.Descending.size())
        throw Exception(QStringLiteral("the index %1 mixes ascending and descending members, which %2 cannot")
                            .arg(index.Name, S_SQLServerTypeName(kind)));
    QStringList members;
    for (int i = 0; i < index.Columns.size(); ++i)
        members << index.Columns.at(i) + (index.Descending.at(i) && !wholeIndex ? QStringLiteral(" DESC") : QString());
    const QString direction = wholeIndex && descending != 0 ? QStringLiteral("DESCENDING ") : QString();
    return QStringLiteral("CREATE %1%2INDEX %3 ON %4 (%5);\n")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), direction, index.Name, table.Name,
             members.join(QStringLiteral(", ")));
}

// The relationships through which deleting a row of parent deletes rows of a child.
QList<std::pair<const Entity*, const Relation*>> Cascades(const Schema& schema, const Entity& parent)
{
    // The pointers refer into the schema and hold only while it lives unchanged. A child with two
    // cascading relationships to the parent appears twice, and an entity that is its own cascading
    // parent is included as well.
    QList<std::pair<const Entity*, const Relation*>> out;
    for (const Entity& child : schema.Entities)
        for (const Relation& r : child.Parents)
            if (r.Parent == parent.Name && r.Rule == QLatin1String("cascade"))
                out.append({&child, &r});
    return out;
}

// The condition that names a child row of the deleted row, the old row's columns written by oldRow.
QString ChildCondition(const Relation& r, const QString& childPrefix, const QString& oldRow)
{
    // Columns are paired by position. For two columns A and B, an empty prefix and the old row
    // ":OLD" the result is "A = :OLD.A AND B = :OLD.B".
    QStringList conditions;
    for (int i = 0; i < r.ChildColumns.size(); ++i)
        conditions << QStringLiteral("%1%2 = %3.%4").arg(childPrefix, r.ChildColumns.at(i), oldRow, r.ParentColumns.at(i));
    return conditions.join(QStringLiteral(" AND "));
}

// Deleting a row deletes the rows that name it as their cascading parent; each such delete fires the
// child's own trigger in turn. Trigger bodies hold semicolons, so "/" (or GO) ends these statements.
QString CreateCascadeTrigger(const Schema& schema, const Entity& parent, K kind)
{
    const QString name = CascadeTriggerName(parent);
    CheckName(kind, name);
    const auto cascades = Cascades(schema, parent);
    QString body;
    // The servers whose trigger body has a different shape return from this switch; the others go
    // on to share a body that deletes for one old row at a time.
    switch (kind) {
    case K::SQLServerMSSQL:
    // Such a trigger fires once per statement, however many rows went, so the children are found
    // by a join with all deleted rows. The child's columns carry its table name because both sides
    // of the join may have columns of the same name.
    case K::SQLServerSyBase:
        // Statement triggers: the deleted rows are in the table "deleted".
        for (const auto& [child, r] : cascades)
            body += QStringLiteral("  DELETE %1 FROM %1, deleted OLD_ROW WHERE %2;\n")
                        .arg(child->Name, ChildCondition(*r, child->Name + QLatin1Char('.'), QStringLiteral("OLD_ROW")));
        // SET NOCOUNT ON keeps the row counts of the child deletes from being reported to the
        // client in addition to the count of its own delete.
        if (kind == K::SQLServerMSSQL)
            return QStringLiteral("CREATE TRIGGER %1 ON %2 AFTER DELETE AS\nBEGIN\n  SET NOCOUNT ON;\n%3END\nGO\n")
                .arg(name, parent.Name, body);
        return QStringLiteral("CREATE TRIGGER %1 ON %2 FOR DELETE AS\nBEGIN\n%3END\nGO\n").arg(name, parent.Name, body);
    case K::SQLServerInformix: {
        // Informix takes a comma-separated list of actions in parentheses. With no semicolon
        // inside, the statement can end in a plain ";", which is why RepositoryScripts switches no
        // delimiter for it.
        QStringList actions;
        for (const auto& [child, r] : cascades)
            actions << QStringLiteral("  DELETE FROM %1 WHERE %2").arg(child->Name, ChildCondition(*r, {}, QStringLiteral("OLD_ROW")));
        return QStringLiteral("CREATE TRIGGER %1 DELETE ON %2 REFERENCING OLD AS OLD_ROW FOR EACH ROW (\n%3\n);\n")
            .arg(name, parent.Name, actions.join(QStringLiteral(",\n")));
    }
    default: break;
    }
    // Oracle writes the old row with a colon, SQLite and InterBase know it as OLD, and the others
    // use the name that their REFERENCING clause introduces below.
    const QString oldRow = kind == K::SQLServerOracle      ? QStringLiteral(":OLD")
                           : kind == K::SQLServerSQLite || kind == K::SQLServerInterBase ? QStringLiteral("OLD")
                                                                                          : QStringLiteral("OLD_ROW");
    for (const auto& [child, r] : cascades)
        body += QStringLiteral("  DELETE FROM %1 WHERE %2;\n").arg(child->Name, ChildCondition(*r, {}, oldRow));
    // The closing "/" stands on its own line and must match the delimiter that RepositoryScripts
    // announces ahead of the triggers. Oracle also needs the semicolon after END, as part of its
    // block.
    switch (kind) {
    case K::SQLServerOracle:
        return QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW\nBEGIN\n%3END;\n/\n")
            .arg(name, parent.Name, body);
    case K::SQLServerInterBase:
        return QStringLiteral("CREATE TRIGGER %1 FOR %2 AFTER DELETE AS\nBEGIN\n%3END\n/\n").arg(name, parent.Name, body);
    case K::SQLServerDB2:
        return QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 REFERENCING OLD AS OLD_ROW FOR EACH ROW\n"
                              "BEGIN ATOMIC\n%3END\n/\n")
            .arg(name, parent.Name, body);
    case K::SQLServerSQLAnyWhere:
        return QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 REFERENCING OLD AS OLD_ROW FOR EACH ROW\n"
                              "BEGIN\n%3END\n/\n")
            .arg(name, parent.Name, body);
    // SQLite's form. Access does not get here, because RepositoryScripts asks for no triggers for
    // it.
    default:
        return QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW\nBEGIN\n%3END\n/\n")
            .arg(name, parent.Name, body);
    }
}

QString CreateView(const Entity& view, K kind)
{
    CheckName(kind, view.Name);
    QStringList select;
    for (const Column& c : view.Columns) {
        CheckName(kind, c.Name);
        const QString source = c.SourceAlias + QLatin1Char('.') + c.SourceColumn;
        // A column that keeps its source name needs no AS: "F.NAME" stays as it is, while a view
        // column LABEL on it becomes "F.NAME AS LABEL".
        select << (c.Name == c.SourceColumn ? source : source + QStringLiteral(" AS ") + c.Name);
    }
    QString from;
    if (kind == K::SQLServerAccess) {
        // Access nests every join after the first in parentheses and knows no CROSS JOIN.
        QString inner;
        // The "from" entry must come first, since it replaces whatever was collected. From A a, a
        // left join of B b and a cross join of C c grow into "((A a) LEFT JOIN B b ON ...) INNER
        // JOIN C c ON 1 = 1"; the condition that is always true makes the inner join act as a
        // cross join.
        for (const Join& j : view.Joins) {
            const QString source = QStringLiteral("%1 %2").arg(j.Entity, j.Alias);
            if (j.Kind == QLatin1String("from"))
                inner = source;
            else
                inner = QStringLiteral("(%1)\n%2 JOIN %3 ON %4")
                            .arg(inner, j.Kind == QLatin1String("cross") ? QStringLiteral("INNER") : QStringLiteral("LEFT"),
                                 source, j.Kind == QLatin1String("cross") ? QStringLiteral("1 = 1") : j.Condition);
        }
        from = QStringLiteral("FROM ") + inner;
    } else {
        // Any kind other than "from" and "cross" is written as a left join.
        for (const Join& j : view.Joins) {
            if (j.Kind == QLatin1String("from"))
                from += QStringLiteral("FROM %1 %2\n").arg(j.Entity, j.Alias);
            else if (j.Kind == QLatin1String("cross"))
                from += QStringLiteral("CROSS JOIN %1 %2\n").arg(j.Entity, j.Alias);
            else
                from += QStringLiteral("LEFT JOIN %1 %2 ON %3\n").arg(j.Entity, j.Alias, j.Condition);
        }
        // Removes the last line break, so that the closing semicolon follows the text directly.
        from.chop(1);
    }
    return QStringLiteral("CREATE VIEW %1 AS\nSELECT %2\n%3;\n").arg(view.Name, select.join(QStringLiteral(",\n  ")), from);
}

QString DropStatement(K kind, const QString& what, const QString& name)
{
    // SQLite can skip a missing object by itself. For the other servers the directive line goes in
    // front of each single drop.
    if (kind == K::SQLServerSQLite)
        return QStringLiteral("DROP %1 IF EXISTS %2;\n").arg(what, name);
    return QLatin1String(KAllowNext) + QStringLiteral("DROP %1 %2;\n").arg(what, name);
}

} // namespace

QString ScriptFileName(const QString& nameTemplate, const QString& serverCode)
{
    // The template is upper-cased first, so the marker is found in any letter case, while the
    // server code goes in as given: "create_$servertype$.sql" with "ora" gives "CREATE_ora.SQL".
    // Only the first marker is replaced, and a template without one gives the same name for every
    // server.
    QString name = nameTemplate.toUpper();
    const QString marker = QStringLiteral("$SERVERTYPE$");
    const qsizetype at = name.indexOf(marker);
    if (at >= 0)
        name.replace(at, marker.size(), serverCode);
    return name;
}

// Fills the length and decimals into a template: Varchar of length 30 becomes VARCHAR(30), Decimal
// with 10 and 2 becomes DECIMAL(10,2). A sub-type that is not in the table raises.
QString SQLiteColumnType(const Domain& domain)
{
    static const QMap<QString, QString> templates = {
        {"Char", "CHAR(l)"},         {"Varchar", "VARCHAR(l)"},       {"Bit", "BIT"},
        {"Binary", "BINARY(l)"},     {"VarBinary", "VARBINARY(l)"},   {"Double", "DOUBLE"},
        {"Real", "REAL"},            {"Float", "FLOAT"},              {"Decimal", "DECIMAL(l,d)"},
        {"Numeric", "NUMERIC(l,d)"}, {"Integer16", "SMALLINT"},       {"Integer32", "INTEGER"},
        {"Integer64", "NUMBER(l,d)"}, {"Time", "TIME"},               {"Date", "DATE"},
        {"DateTime", "DATETIME"},    {"TimeStamp", "TIMESTAMP"},      {"LongBinary", "LONG BINARY"},
        {"LongVarchar", "LONG VARCHAR"}, {"OraBLOB", "BLOB"},         {"OraCLOB", "CLOB"}};
    QString type = templates.value(domain.SubType);
    if (type.isEmpty())
        throw Exception(QStringLiteral("no SQLite type for sub-type %1").arg(domain.SubType));
    // Length 0 means no length was given, so the parentheses go as well: Varchar becomes plain
    // VARCHAR.
    if (domain.Length == 0) {
        const qsizetype paren = type.indexOf(QLatin1Char('('));
        return paren < 0 ? type : type.left(paren);
    }
    const QStringList placeholders = {"(l)", "(d)", "(l,d)"};
    // The closing parenthesis is part of each placeholder, so "(l)" does not match inside "(l,d)".
    // Text after a placeholder would be lost, so a template must end with it.
    for (const QString& p : placeholders) {
        const qsizetype at = type.indexOf(p);
        if (at < 0)
            continue;
        const QString value = p == QLatin1String("(l)")   ? QString::number(domain.Length)
                              : p == QLatin1String("(d)") ? QString::number(domain.Decimals)
                                                          : QStringLiteral("%1,%2").arg(domain.Length).arg(domain.Decimals);
        return type.left(at) + QLatin1Char('(') + value + QLatin1Char(')');
    }
    return type;
}

// Counted in characters. At four bytes each, one such text can take 8000 bytes, so a row of 64 KB
// has room for at most eight.
constexpr int InterBaseLongTextLength = 2000;

// Outside SQLite only Varchar, Integer32 and Integer16 are translated. A schema domain with
// another sub-type raises at the end, so it needs a branch here before scripts for those servers
// can be made.
QString ColumnType(const Domain& domain, TSQLServerTypeKW kind)
{
    if (kind == K::SQLServerSQLite)
        return SQLiteColumnType(domain);
    const QString length = QString::number(domain.Length);
    if (domain.SubType == QLatin1String("Varchar")) {
        switch (kind) {
        // CHAR makes Oracle count the length in characters; counted in bytes, a text with
        // non-ASCII letters could overflow the column.
        case K::SQLServerOracle: return QStringLiteral("VARCHAR2(%1 CHAR)").arg(length);
        case K::SQLServerMSSQL: return QStringLiteral("NVARCHAR(%1)").arg(length);
        // An Access text column ends at 255 characters: 255 still gives VARCHAR(255), 256 gives
        // MEMO.
        case K::SQLServerAccess: return domain.Length > 255 ? QStringLiteral("MEMO") : QStringLiteral("VARCHAR(%1)").arg(length);
        case K::SQLServerInformix:
            return domain.Length > 255 ? QStringLiteral("LVARCHAR(%1)").arg(length) : QStringLiteral("VARCHAR(%1)").arg(length);
        case K::SQLServerInterBase:
            // A row, of a view too, holds at most 64 KB, and UTF-8 counts four bytes a character: the view of
            // a field with its data element's and domain's long texts only fits with long texts of 2000.
            return QStringLiteral("VARCHAR(%1)").arg(std::min(domain.Length, InterBaseLongTextLength));
        default: return QStringLiteral("VARCHAR(%1)").arg(length);
        }
    }
    // Ten digits hold the largest 32-bit value, 2147483647, and five hold the largest 16-bit
    // value, 32767.
    if (domain.SubType == QLatin1String("Integer32"))
        return kind == K::SQLServerOracle ? QStringLiteral("NUMBER(10)") : QStringLiteral("INTEGER");
    if (domain.SubType == QLatin1String("Integer16"))
        return kind == K::SQLServerOracle ? QStringLiteral("NUMBER(5)") : QStringLiteral("SMALLINT");
    throw Exception(QStringLiteral("no %1 type for sub-type %2").arg(S_SQLServerTypeName(kind), domain.SubType));
}

// A schema that is scripted for all the servers has to keep to the smallest of these limits, 30.
int MaxIdentifierLength(TSQLServerTypeKW kind)
{
    switch (kind) {
    case K::SQLServerOracle:
    case K::SQLServerSyBase: return 30;
    case K::SQLServerInterBase: return 31;
    case K::SQLServerAccess: return 64;
    default: return 128;
    }
}

// The prefix takes 8 characters, so a table with cascading children can have a name of at most 22
// characters where the limit is 30.
QString CascadeTriggerName(const Entity& parent) { return QStringLiteral("TRG_DEL_") + parent.Name; }

QList<TSQLServerTypeKW> ScriptServerKinds()
{
    // A kind added here falls into the default branches of ColumnType, MaxIdentifierLength and the
    // trigger code until it gets its own cases there.
    return {K::SQLServerOracle, K::SQLServerSQLAnyWhere, K::SQLServerMSSQL, K::SQLServerDB2,      K::SQLServerSQLite,
            K::SQLServerAccess, K::SQLServerSyBase,      K::SQLServerInterBase, K::SQLServerInformix};
}

QMap<QString, QString> RepositoryScripts(const Schema& schema, TSQLServerTypeKW kind)
{
    const bool sqlite = kind == K::SQLServerSQLite;
    const bool hasTriggers = kind != K::SQLServerAccess;
    // Collected before the main loop, because a child that makes a table a cascading parent may
    // come later in the schema than that table.
    QSet<QString> cascadingParents;
    for (const Entity& e : schema.Entities)
        for (const Relation& r : e.Parents)
            if (r.Rule == QLatin1String("cascade"))
                cascadingParents.insert(r.Parent);

    QString create = Header(kind, QStringLiteral("tables, their keys and indexes, and the delete rules"));
    QString drop = Header(kind, sqlite ? QStringLiteral("drop the tables (their indexes and triggers go with them)")
                                       : QStringLiteral("drop the views, the delete rules and the tables"));
    QString viewsDrop = Header(kind, QStringLiteral("drop the views"));
    QString views = Header(kind, QStringLiteral("the views"));
    // Kept apart from the main texts because their place matters: a trigger names child tables, so
    // the triggers must follow the last CREATE TABLE, and the drops of triggers must precede those
    // of tables.
    QString triggers, dropTables, dropTriggers;
    for (const Entity& e : schema.Entities) {
        if (e.IsView) {
            viewsDrop += DropStatement(kind, QStringLiteral("VIEW"), e.Name);
            views += CreateView(e, kind) + QLatin1Char('\n');
            continue;
        }
        // Every table must have a key, as it is read without a check; its unique index is what
        // rejects duplicate key values.
        create += CreateTable(schema, e, kind) + CreateIndex(e, *e.Key, true, kind);
        for (const Index& index : e.Indexes)
            create += CreateIndex(e, index, false, kind);
        create += QLatin1Char('\n');
        dropTables += DropStatement(kind, QStringLiteral("TABLE"), e.Name);
        if (hasTriggers && cascadingParents.contains(e.Name)) {
            triggers += CreateCascadeTrigger(schema, e, kind);
            dropTriggers += DropStatement(kind, QStringLiteral("TRIGGER"), CascadeTriggerName(e));
        }
    }
    if (sqlite) {
        // SQLite lets a table go while a view still names it, so the views are left to the
        // "viewsdrop" script.
        drop += dropTables;
    } else {
        // A server refuses to drop a table that a view or another table's trigger uses.
        for (const Entity& e : schema.Entities)
            if (e.IsView)
                drop += DropStatement(kind, QStringLiteral("VIEW"), e.Name);
        drop += dropTriggers + dropTables;
    }
    // Must agree with the endings that CreateCascadeTrigger writes: GO for these two, "/" for the
    // others. The delimiter goes back to ";" after the last trigger, so that anything that follows
    // is split normally again.
    const bool go = kind == K::SQLServerMSSQL || kind == K::SQLServerSyBase;
    if (!triggers.isEmpty() && kind == K::SQLServerInformix)
        create += QStringLiteral("-- Child rows go with their parent row.\n") + triggers;
    else if (!triggers.isEmpty())
        create += QStringLiteral("-- Child rows go with their parent row. Trigger bodies hold semicolons, so \"%1\" ends these\n"
                                 "-- statements.\n-- $DEFINE DELIMITER %1\n")
                      .arg(go ? QStringLiteral("GO") : QStringLiteral("/"))
                  + triggers + QStringLiteral("-- $DEFINE DELIMITER ;\n");
    else if (!cascadingParents.isEmpty())
        create += QStringLiteral("-- %1 has no triggers: the program's deletes leave the child rows of a deleted row behind.\n")
                      .arg(S_SQLServerTypeName(kind));
    return {{"create", create}, {"drop", drop}, {"viewsdrop", viewsDrop}, {"views", views}};
}

QMap<QString, QString> SQLiteScripts(const Schema& schema) { return RepositoryScripts(schema, K::SQLServerSQLite); }

} // namespace SchemaSource

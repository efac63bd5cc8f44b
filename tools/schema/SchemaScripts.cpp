#include "SchemaScripts.h"

#include "Exception.h"

#include <QSet>
#include <QStringList>

namespace SchemaSource {

namespace {

const char* const KGeneratedNote = "-- Generated from data/schema at build time: edit the schema source, not this file.\n";

QString Header(const QString& what)
{
    return QStringLiteral("-- Talvex repository on SQLite: %1.\n").arg(what) + QLatin1String(KGeneratedNote) + QLatin1Char('\n');
}

QString CreateTable(const Schema& schema, const Entity& table)
{
    QStringList lines;
    const int keyCount = table.Key ? int(table.Key->Columns.size()) : 0;
    for (int i = 0; i < table.Columns.size(); ++i) {
        const Column& c = table.Columns.at(i);
        lines << QStringLiteral("  %1 %2%3").arg(c.Name, SQLiteColumnType(*schema.FindDomain(c.Domain)),
                                                  i < keyCount ? QStringLiteral(" NOT NULL") : QString());
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n);\n").arg(table.Name, lines.join(QStringLiteral(",\n")));
}

QString CreateIndex(const Entity& table, const Index& index, bool unique)
{
    QStringList members;
    for (int i = 0; i < index.Columns.size(); ++i)
        members << index.Columns.at(i) + (index.Descending.at(i) ? QStringLiteral(" DESC") : QString());
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);\n")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), index.Name, table.Name, members.join(QStringLiteral(", ")));
}

// Deleting a row deletes the rows that name it as their cascading parent; each such delete fires the
// child's own trigger in turn.
QString CreateCascadeTrigger(const Schema& schema, const Entity& parent)
{
    QString body;
    for (const Entity& child : schema.Entities)
        for (const Relation& r : child.Parents) {
            if (r.Parent != parent.Name || r.Rule != QLatin1String("cascade"))
                continue;
            QStringList conditions;
            for (int i = 0; i < r.ChildColumns.size(); ++i)
                conditions << QStringLiteral("%1 = OLD.%2").arg(r.ChildColumns.at(i), r.ParentColumns.at(i));
            body += QStringLiteral("  DELETE FROM %1 WHERE %2;\n").arg(child.Name, conditions.join(QStringLiteral(" AND ")));
        }
    return QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW\nBEGIN\n%3END\n/\n")
        .arg(CascadeTriggerName(parent), parent.Name, body);
}

QString CreateView(const Entity& view)
{
    QStringList select;
    for (const Column& c : view.Columns) {
        const QString source = c.SourceAlias + QLatin1Char('.') + c.SourceColumn;
        select << (c.Name == c.SourceColumn ? source : source + QStringLiteral(" AS ") + c.Name);
    }
    QString from;
    for (const Join& j : view.Joins) {
        if (j.Kind == QLatin1String("from"))
            from += QStringLiteral("FROM %1 %2\n").arg(j.Entity, j.Alias);
        else if (j.Kind == QLatin1String("cross"))
            from += QStringLiteral("CROSS JOIN %1 %2\n").arg(j.Entity, j.Alias);
        else
            from += QStringLiteral("LEFT JOIN %1 %2 ON %3\n").arg(j.Entity, j.Alias, j.Condition);
    }
    from.chop(1);
    return QStringLiteral("CREATE VIEW %1 AS\nSELECT %2\n%3;\n").arg(view.Name, select.join(QStringLiteral(",\n  ")), from);
}

} // namespace

QString ScriptFileName(const QString& nameTemplate, const QString& serverCode)
{
    QString name = nameTemplate.toUpper();
    const QString marker = QStringLiteral("$SERVERTYPE$");
    const qsizetype at = name.indexOf(marker);
    if (at >= 0)
        name.replace(at, marker.size(), serverCode);
    return name;
}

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
    if (domain.Length == 0) {
        const qsizetype paren = type.indexOf(QLatin1Char('('));
        return paren < 0 ? type : type.left(paren);
    }
    const QStringList placeholders = {"(l)", "(d)", "(l,d)"};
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

QString CascadeTriggerName(const Entity& parent) { return QStringLiteral("TRG_DEL_") + parent.Name; }

QMap<QString, QString> SQLiteScripts(const Schema& schema)
{
    QSet<QString> cascadingParents;
    for (const Entity& e : schema.Entities)
        for (const Relation& r : e.Parents)
            if (r.Rule == QLatin1String("cascade"))
                cascadingParents.insert(r.Parent);

    QString create = Header(QStringLiteral("tables, their keys and indexes, and the delete rules"));
    QString drop = Header(QStringLiteral("drop the tables (their indexes and triggers go with them)"));
    QString viewsDrop = Header(QStringLiteral("drop the views"));
    QString views = Header(QStringLiteral("the views"));
    QString triggers;
    for (const Entity& e : schema.Entities) {
        if (e.IsView) {
            viewsDrop += QStringLiteral("DROP VIEW IF EXISTS %1;\n").arg(e.Name);
            views += CreateView(e) + QLatin1Char('\n');
            continue;
        }
        create += CreateTable(schema, e) + CreateIndex(e, *e.Key, true);
        for (const Index& index : e.Indexes)
            create += CreateIndex(e, index, false);
        create += QLatin1Char('\n');
        drop += QStringLiteral("DROP TABLE IF EXISTS %1;\n").arg(e.Name);
        if (cascadingParents.contains(e.Name))
            triggers += CreateCascadeTrigger(schema, e);
    }
    if (!triggers.isEmpty())
        create += QStringLiteral("-- Child rows go with their parent row. Trigger bodies hold semicolons, so \"/\" ends these\n"
                                 "-- statements.\n-- $DEFINE DELIMITER /\n")
                  + triggers + QStringLiteral("-- $DEFINE DELIMITER ;\n");
    return {{"create", create}, {"drop", drop}, {"viewsdrop", viewsDrop}, {"views", views}};
}

} // namespace SchemaSource

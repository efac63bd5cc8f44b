#pragma once
// What the tests of the repository schema share: the schema source, the codes of the ten enumerations,
// and a fixture holding a repository database created from the generated SQLite scripts.
#include "SchemaScripts.h"
#include "SchemaSource.h"

#include "dac/DacConnection.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dataaware/kwSqlobj.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace schematest {

using namespace SchemaSource;

inline const Schema& Source()
{
    static const Schema schema = LoadSchema(QStringLiteral(TALVEX_SCHEMA_DIR));
    return schema;
}

inline QString ScriptText(const QString& role)
{
    const QString name = ScriptFileName(Source().ScriptTemplates.value(role), S_SQLServerTypeShortId(TSQLServerTypeKW::SQLServerSQLite));
    QFile file(QStringLiteral(TALVEX_SQLSCRIPTS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing script " << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The statements of a script by the script language's rules, for scripts that hold no block comments and
// no string literals (checked here): "--" lines are comments whose DELIMITER directives switch the
// delimiter, and a statement ends with the line whose end is the delimiter, which is cut off.
inline QStringList SplitScript(const QString& text)
{
    QString delimiter = QStringLiteral(";");
    QStringList statements;
    QStringList current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        EXPECT_FALSE(trimmed.contains(QLatin1String("/*")) || trimmed.contains(QLatin1Char('\''))) << line.toStdString();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1String("--"))) {
            const qsizetype at = trimmed.toUpper().indexOf(QLatin1String("$DEFINE"));
            if (at >= 0) {
                const QString directive = trimmed.mid(at + 7).trimmed();
                EXPECT_TRUE(directive.toUpper().startsWith(QLatin1String("DELIMITER"))) << line.toStdString();
                delimiter = directive.mid(9).trimmed();
            }
            continue;
        }
        current << line;
        if (trimmed.endsWith(delimiter, Qt::CaseInsensitive)) {
            current.last() = trimmed.chopped(delimiter.size()).trimmed();
            statements << current.join(QLatin1Char('\n'));
            current.clear();
        }
    }
    EXPECT_TRUE(current.isEmpty()) << "statement without delimiter: " << current.join(QLatin1Char('\n')).toStdString();
    return statements;
}

class Repository : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Db.Open(DacConnectionDef::FromConnectionString(QStringLiteral("SchemaRepo"),
                                                       QStringLiteral("Provider=SQLite;Data Source=") +
                                                           Folder.filePath(QStringLiteral("repo.db"))));
        Exec(QStringLiteral("PRAGMA synchronous = OFF")); // the test needs no durability, only speed
        // As the repository database manager creates a repository: the tables, then the maintenance.
        for (const char* role : {"create", "viewsdrop", "views"})
            RunScript(QLatin1String(role));
    }

    void RunScript(const QString& role)
    {
        for (const QString& statement : SplitScript(ScriptText(role)))
            Exec(statement);
    }

    void Exec(const QString& sql)
    {
        try {
            DacSQLiteExec(DacSQLiteCursor::Handle(Db), sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
        }
    }

    // Every row of a query, each row as its columns' texts.
    QList<QStringList> Rows(const QString& sql, const QVariantList& binds = {})
    {
        QList<QStringList> rows;
        try {
            DacSQLiteCursor stmt(Db, sql);
            for (int i = 0; i < binds.size(); ++i) {
                if (binds.at(i).typeId() == QMetaType::Int)
                    stmt.BindInt64(i + 1, binds.at(i).toInt());
                else
                    stmt.BindUtf8(i + 1, binds.at(i).toString().toUtf8());
            }
            while (stmt.Next()) {
                QStringList row;
                for (int c = 0; c < stmt.ColumnCount(); ++c)
                    row << QString::fromUtf8(stmt.Utf8(c));
                rows << row;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
        }
        return rows;
    }

    QStringList Column(const QString& sql, int column)
    {
        QStringList values;
        for (const QStringList& row : Rows(sql))
            values << row.value(column);
        return values;
    }

    QString ExpectedType(const SchemaSource::Column& c) { return SQLiteColumnType(*Source().FindDomain(c.Domain)); }

    QTemporaryDir Folder;
    DacConnection Db;
};

// The ten enumerations: the names of their first and last value, their stored codes in ordinal order and
// the code that an unknown stored code reads as, which is the default item of the domain's value list.
struct CodeList
{
    const char* Domain;
    const char* FirstValue;
    const char* LastValue;
    QStringList Codes;
    const char* Fallback;
};

inline const CodeList KCodeLists[] = {
    {"DD_DataType", "dd_datatype_String", "dd_datatype_UnknownFloat",
     {"S", "SF", "BN", "FS", "FL", "FD", "N", "NS", "I1", "I2", "I4", "I8", "D", "DS", "T", "TS", "DT", "DX", "RI", "GU", "BL", "ME", "US", "UF"}, "US"},
    {"DD_IndexType", "dd_indextype_PK", "dd_indextype_IE", {"P", "A", "I"}, "I"},
    {"DD_ObjectOriginType", "dd_ObjectOrginType_ERP", "dd_ObjectOrginType_GenericDataElement", {"E", "XR", "RR", "GD", "GE"}, "E"},
    {"DD_RelatCardinalityType", "dd_relat_cardin_type_ZM", "dd_relat_cardin_type_E1", {"ZM", "1M", "Z1", "E1"}, "ZM"},
    {"DD_RelatType", "dd_relattype_Ident", "dd_relattype_NonIdent", {"I", "N"}, "N"},
    {"DD_Setting_Type", "dd_setting_type_Undefined", "dd_setting_type_FailedExtract", {"UNDEF", "EXTRACTSTA", "EXTRACTEND", "ERPTYPE", "DBCHARENCD", "EXTRACTERR"}, "UNDEF"},
    {"DD_TableType", "dd_tabletype_Transp", "dd_tabletype_SAPBW_LogicalChar",
     {"T", "P", "C", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "V", "W", "X", "Y", "Z"}, "T"},
    {"DD_ViewFieldType", "dd_vft_Undefined", "dd_vft_Calc", {"UK", "TB", "VW", "CL"}, "UK"},
    {"DD_ViewType", "dd_viewtype_Undefined", "dd_viewtype_BO5", {"UK", "DB", "B1", "B2", "B3", "B4", "B5"}, "UK"},
    {"DD_Yes_No", "dd_boolean_Yes", "dd_boolean_No", {"Y", "N"}, "Y"},
};

} // namespace schematest

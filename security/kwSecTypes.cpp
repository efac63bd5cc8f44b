/*
 * Supplies the tables behind the security types and turns the SQL script on disk into executed
 * statements. Creating the tables pulls data through three steps: the script file is located, its
 * text is cut into single statements, and each is run in file order on the caller's connection.
 * The script is read afresh on each call.
 */
#include "kwSecTypes.h"

#include "utils/kwError.h"

#include "dac/DacStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// Column names go into the rights query as they stand, and its result is read back by position in
// this same order.
const std::array<TSecRightColumnKW, 8> SecRightColumns = {{
    {"INFO", TSecRightKW::secRightInfo},
    {"EDIT", TSecRightKW::secRightEdit},
    {"DEL", TSecRightKW::secRightDelete},
    {"PRNT", TSecRightKW::secRightPrint},
    {"SPEC1", TSecRightKW::secRightSpec1},
    {"SPEC2", TSecRightKW::secRightSpec2},
    {"SPEC3", TSecRightKW::secRightSpec3},
    {"SUPERVISORY", TSecRightKW::secRightSV},
}};

const std::array<const char*, 10> SecPoolLinkEntityNames = {
    "ProdCACertificates",   "ProdSecurityAreas", "ProdUserBioTemplates", "ProdUserCertificates", "ProdUserGroupMembers",
    "ProdUserGroupRights",  "ProdUserGroups",    "ProdUserLog",          "ProdUsers",            "ProdUserSettings",
};

QString SecurityTablesScriptFileName()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {exeDir + QStringLiteral("/Security/SecurityTables.sql"),
                                     exeDir + QStringLiteral("/../share/talvex/Security/SecurityTables.sql")})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    SchemabankError(QStringLiteral("The script of the security tables Security/SecurityTables.sql was not found beside ")
                    + exeDir);
}

QStringList SecurityTablesScript()
{
    const QString name = SecurityTablesScriptFileName();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        SchemabankError(QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + f.errorString());
    QStringList statements;
    QString current;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        // Comments are recognised only at the start of a line; one after code stays in the
        // statement.
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // The space keeps words of adjacent lines apart: "DROP TABLE" and "T;" become "DROP TABLE
        // T;".
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        // A semicolon inside a line does not split, so "A; B;" stays one statement, "A; B".
        if (current.endsWith(u';')) {
            current.chop(1);
            statements << current.trimmed();
            current.clear();
        }
    }
    // A last statement without a closing semicolon is kept too.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void SecCreateSecurityTables(DacConnection& AConnection)
{
    for (const QString& sql : SecurityTablesScript()) {
        DacStatement s(&AConnection);
        // Set before the text, so that a colon in the script is not taken for a parameter.
        s.SetParamCheck(false);
        s.SetSQL(sql);
        s.ExecSQL();
    }
}

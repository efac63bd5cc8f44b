// Build-time generator of the data that the repository schema source describes:
//   talvex_schemagen <schema folder> <program folder> <generated-header folder>
// writes the SQLite scripts into <program folder>/SQLScripts, the meta file into <program folder>/Meta
// and TalvexSchemaIds.h into the header folder. Text files whose content is unchanged are left alone,
// so a rebuild of the generator does not recompile every row class.
#include "SchemaIds.h"
#include "SchemaMeta.h"
#include "SchemaScripts.h"
#include "SchemaSource.h"

#include "Exception.h"
#include "kwSqlobj.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

void WriteIfChanged(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Exception(QStringLiteral("cannot create the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void WriteScripts(const SchemaSource::Schema& schema, const QString& programFolder)
{
    const QString serverCode = S_SQLServerTypeShortId(TSQLServerTypeKW::SQLServerSQLite);
    const QMap<QString, QString> scripts = SchemaSource::SQLiteScripts(schema);
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
        const QString name = SchemaSource::ScriptFileName(schema.ScriptTemplates.value(it.key()), serverCode);
        WriteIfChanged(programFolder + QStringLiteral("/SQLScripts/") + name, it.value());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: talvex_schemagen <schema folder> <program folder> <header folder>\n");
        return 2;
    }
    try {
        const SchemaSource::Schema schema = SchemaSource::LoadSchema(QString::fromLocal8Bit(argv[1]));
        WriteScripts(schema, QString::fromLocal8Bit(argv[2]));
        SchemaSource::WriteMetaFile(schema, QString::fromLocal8Bit(argv[2]));
        WriteIfChanged(QString::fromLocal8Bit(argv[3]) + QStringLiteral("/TalvexSchemaIds.h"),
                       SchemaSource::SchemaIdsHeader(schema));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "talvex_schemagen: %s\n", e.what());
        return 1;
    }
}

// Build-time generator of everything that the repository schema source describes:
//   talvex_schemagen <schema folder> <program folder> <generated-source folder> <unit header>...
// writes the repository scripts of every server kind into <program folder>/SQLScripts, the meta file into <program folder>/Meta,
// and into the source folder TalvexSchemaIds.h, the identifier headers and the row, value and pool
// classes of the meta model (whose implementation files include the unit headers named last). Text
// files whose content is unchanged are left alone, so a run of the generator at every build recompiles
// nothing that did not change.
#include "SchemaIds.h"
#include "SchemaMeta.h"
#include "SchemaScripts.h"
#include "SchemaSource.h"

#include "Exception.h"
#include "dataaware/kwSqlobj.h"
#include "generator/kwMetObjGen.h"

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
    for (const TSQLServerTypeKW kind : SchemaSource::ScriptServerKinds()) {
        const QString serverCode = S_SQLServerTypeShortId(kind);
        const QMap<QString, QString> scripts = SchemaSource::RepositoryScripts(schema, kind);
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            const QString name = SchemaSource::ScriptFileName(schema.ScriptTemplates.value(it.key()), serverCode);
            WriteIfChanged(programFolder + QStringLiteral("/SQLScripts/") + name, it.value());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: talvex_schemagen <schema folder> <program folder> <source folder> <unit header>...\n");
        return 2;
    }
    try {
        const SchemaSource::Schema schema = SchemaSource::LoadSchema(QString::fromLocal8Bit(argv[1]));
        WriteScripts(schema, QString::fromLocal8Bit(argv[2]));
        SchemaSource::WriteMetaFile(schema, QString::fromLocal8Bit(argv[2]));
        const QString sourceFolder = QString::fromLocal8Bit(argv[3]);
        WriteIfChanged(sourceFolder + QStringLiteral("/TalvexSchemaIds.h"), SchemaSource::SchemaIdsHeader(schema));
        QStringList unitHeaders;
        for (int i = 4; i < argc; ++i)
            unitHeaders << QString::fromLocal8Bit(argv[i]);
        // Generated names never depend on the settings of whoever runs the build.
        CodeGenCfg().SetDefaults();
        const std::unique_ptr<TModelsmithKW> model = SchemaSource::BuildMetaModel(schema);
        model->WriteMetaFuncFiles(sourceFolder);
        model->ClassGeneration(sourceFolder, unitHeaders);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "talvex_schemagen: %s\n", e.what());
        return 1;
    }
}

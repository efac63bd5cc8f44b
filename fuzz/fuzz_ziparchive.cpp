// Zip archives from outside (repository import): the entry list is read, and the first entry is extracted to
// a path of ours. Whatever the archive holds, the reader either raises its error or writes exactly that one
// file; no other file may appear in the scratch folder.
//
// Input: the bytes of the archive.
#include "FuzzSupport.h"
#include "zip/Zip.h"

#include <QDir>
#include <QTemporaryDir>

#include <exception>

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QString payload = ScratchFile("exp");
    SaveFile(payload, QByteArray("KWXP repository export file of a test run\n").repeated(20));
    const char* names[] = {"Repo Export.exp", "../x", "folder/inner.exp", "/abs/path.exp"};
    int n = 0;
    for (const char* name : names) {
        const QString archive = QStringLiteral("%1/archive%2.zip").arg(ADir).arg(++n);
        ZipSingleFile(archive, payload, QString::fromUtf8(name));
    }
    QFile::remove(payload);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString archive = talvex::fuzz::InputFile("zip", data, size);
    const QString target = dir.filePath(QStringLiteral("work.exp"));
    try {
        const QList<TZipEntry> entries = ZipEntries(archive);
        if (!entries.isEmpty())
            ZipExtractEntry(archive, 0, target);
    } catch (const std::exception&) {
    }
    // Only our own target may ever be written.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    if (files.size() > 1 || (files.size() == 1 && files.first() != QLatin1String("work.exp")))
        std::abort();
    QFile::remove(target);
    return 0;
}

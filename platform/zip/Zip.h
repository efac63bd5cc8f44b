#pragma once
// The zip archive stand-in over libzip, as small as its callers need: an archive written with one file
// stored without folders, the list of an archive's entries, and one entry extracted to a path the caller
// chooses. An entry's stored name is only ever reported, never used as a path.
// Every failure raises TZipError with libzip's reason.
#include "Exception.h"

#include <QList>
#include <QString>

class TZipError : public Exception
{
public:
    using Exception::Exception;
};

struct TZipEntry
{
    QString Name;
    qint64 Size = 0;           // uncompressed bytes, as the archive declares them
    qint64 CompressedSize = 0; // bytes the entry takes in the archive
};

// Creates AArchive (an existing file of that name is replaced) holding AFile as the one entry AEntryName.
void ZipSingleFile(const QString& AArchive, const QString& AFile, const QString& AEntryName);
// The entries of AArchive in stored order; a file that is no readable zip archive raises.
QList<TZipEntry> ZipEntries(const QString& AArchive);
// Writes entry AIndex of AArchive to ATarget; the data's checksum and length are verified, and a target
// is only left behind when the whole entry was read. An entry that inflates beyond its declared size, or
// beyond AMaxBytes when that is not negative, raises as soon as the excess is read, before it is written.
void ZipExtractEntry(const QString& AArchive, int AIndex, const QString& ATarget, qint64 AMaxBytes = -1);

#pragma once
// A file written into a folder that other users may write to as well (a shared extract folder): the bytes go
// into a new file of a name of its own, created exclusively, and Commit renames it over the file's name. A
// symbolic link planted under that name is replaced, never followed, so no other file is ever truncated or
// written through it; a write that fails or is never committed leaves neither a half file nor the new one.
#include <QFile>
#include <QString>

class TReplacingFile
{
public:
    explicit TReplacingFile(const QString& AFileName);
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Creates the new file; false with ErrorString when it cannot be made.
    bool Open();
    QIODevice& Device() { return FFile; }
    qint64 write(const QByteArray& ABytes) { return FFile.write(ABytes); }
    qint64 write(const char* AData, qint64 ALen) { return FFile.write(AData, ALen); }
    // Puts the new file in place of the file's name; false with ErrorString when a write or the rename failed.
    bool Commit();
    QString ErrorString() const { return FError; }

private:
    void Discard();
    QString FFileName;
    QString FTempName;
    QFile FFile;
    QString FError;
};

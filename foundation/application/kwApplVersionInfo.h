#pragma once
// Version information of a file: numbers, flags and the string values of its version data.
//
// A desktop executable carries this in a resource; here the build provides it for the running executable
// (TalvexVersion.h), and files without such data answer as files without a version resource.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The version data of one file as the platform hands it over.
struct TFileVersionResourceKW
{
    std::optional<quint32> Translation; // low 16 bits the language, high 16 bits the code page
    // The fixed record: file and product version as two words each (most significant first, two 16-bit
    // parts in each), the flag mask, the flags and the target operating system. Size is its byte count.
    quint32 FileVersionMS = 0, FileVersionLS = 0, ProductVersionMS = 0, ProductVersionLS = 0;
    quint32 FileFlagsMask = 0, FileFlags = 0, FileOS = 0;
    int FixedInfoSize = 52;
    // String values by their block path, e.g. "\StringFileInfo\040904E4\ProductName".
    QHash<QString, QString> Strings;
};

// The version data the build gives the running executable.
TFileVersionResourceKW S_BuildVersionResource();
// The version data of FileName: the build's for the running executable, none for any other file.
std::optional<TFileVersionResourceKW> S_FileVersionResource(const QString& FileName);

class TApplFileVersionInfoKW
{
public:
    TApplFileVersionInfoKW() = default;
    virtual ~TApplFileVersionInfoKW() = default;

    bool ReadApplicationVersionInfo();
    bool ReadFileVersionInfo(const QString& FileName);
    // Takes Resource as the version data of FileName (none: the file has no version data).
    bool ReadFileVersionInfo(const QString& FileName, const std::optional<TFileVersionResourceKW>& Resource);
    QString GetLastErrorMsg() const { return FLastError; }
    QString GetUserDefinedSetting(const QString& AKey) const;

    // Compare "major.minor.release" (and, for the long form, "  (Build n)") with the file's version:
    // 1 (long form: 2 for a greater build) when the file's is greater, -1 when smaller, 0 when equal.
    int CompareFileVersion(const QString& ACompareToFileVersion) const;
    int CompareLongFileVersion(const QString& ACompareToLongFileVersion) const;

    QString FileName() const { return FFileName; }
    QString FileVersion() const;
    QString LongFileVersion() const;
    QString ShortFileVersion() const;
    QString ProductVersion() const;
    QString ShortProductVersion() const;
    QString LongProductVersion() const { return GetUserDefinedSetting(QStringLiteral("ProductVersion")); }
    QString CompanyName() const { return GetUserDefinedSetting(QStringLiteral("CompanyName")); }
    QString FileDescription() const { return GetUserDefinedSetting(QStringLiteral("FileDescription")); }
    QString InternalName() const { return GetUserDefinedSetting(QStringLiteral("InternalName")); }
    QString LegalCopyright() const { return GetUserDefinedSetting(QStringLiteral("LegalCopyright")); }
    QString LegalTrademarks() const { return GetUserDefinedSetting(QStringLiteral("LegalTrademarks")); }
    QString OriginalFilename() const { return GetUserDefinedSetting(QStringLiteral("OriginalFilename")); }
    QString ProductName() const { return GetUserDefinedSetting(QStringLiteral("ProductName")); }
    QString Comments() const { return GetUserDefinedSetting(QStringLiteral("Comments")); }
    QString Copyright() const { return QStringLiteral("© ") + LegalCopyright(); }
    QString FileOS() const;
    QStringList FileFlags() const;

private:
    struct Parts
    {
        quint32 Major, Minor, Release, Build;
    };
    Parts FileParts() const;

    QString FFileName;
    QString FLastError;
    std::optional<TFileVersionResourceKW> FResource;
    bool FRead = false;
};

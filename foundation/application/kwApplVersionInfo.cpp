/*
 * Reads the version data of a file and answers it as numbers, texts and comparisons.
 * ReadFileVersionInfo checks the data and only then sets FResource and FRead, so FRead guarantees
 * a resource with a translation. A read must therefore come first: before it the getters give
 * fixed substitutes and the comparisons report an error. The numeric versions come from the packed
 * words of the fixed record, the named texts from the string table, whose keys are built from the
 * translation.
 */
#include "application/kwApplVersionInfo.h"

#include "TalvexVersion.h"
#include "utils/kwError.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr quint32 Translation_US_Ansi = 0x04E40409; // English (US), code page 1252
constexpr int FixedInfoMinSize = 52;

// The mask keeps the low word, so callers can pass a whole translation. Padding matters for the
// key: 0x409 becomes "0409".
QString Hex4(quint32 v) { return QString::number(v & 0xFFFF, 16).rightJustified(4, u'0').toUpper(); }

// The block path of a string value: "\StringFileInfo\" + language + code page + "\" + key.
QString StringBlock(quint32 translation, const QString& key)
{
    // The low word, the language, comes first in the path: 0x04E40409 gives "040904E4", the
    // reverse of how the number reads.
    return QStringLiteral("\\StringFileInfo\\") + Hex4(translation) + Hex4(translation >> 16) + u'\\' + key;
}

quint32 ToNumber(const QString& s)
{
    // Empty, non-numeric or too large text counts as 0, so a missing version part compares like an
    // explicit zero.
    bool ok = false;
    const quint32 v = s.toUInt(&ok);
    return ok ? v : 0;
}

// Cuts the text before Sep off Rest (with Sep); without Sep the whole rest is taken.
QString TakeUntil(QString& Rest, QChar Sep)
{
    // With "14.2.1" and a dot this returns "14" and leaves "2.1"; on the last part Rest becomes
    // empty, and further calls return empty text.
    const qsizetype i = Rest.indexOf(Sep);
    QString part = i < 0 ? Rest : Rest.left(i);
    Rest = i < 0 ? QString() : Rest.mid(i + 1);
    return part;
}

int Compare(quint32 mine, quint32 theirs) { return mine > theirs ? 1 : (mine < theirs ? -1 : 0); }

} // namespace

TFileVersionResourceKW S_BuildVersionResource()
{
    TFileVersionResourceKW r;
    r.Translation = Translation_US_Ansi;
    // Major goes into the high word and minor into the low one: 14.2 is stored as 0x000E0002.
    r.FileVersionMS = r.ProductVersionMS = (quint32(TALVEX_VERSION_MAJOR) << 16) | quint32(TALVEX_VERSION_MINOR);
    // The low word, the build number, stays 0, so LongFileVersion shows no build suffix for this
    // data.
    r.FileVersionLS = r.ProductVersionLS = quint32(TALVEX_VERSION_PATCH) << 16;
    r.FileFlagsMask = 0x3F;
#ifndef NDEBUG
    // Bit 0 is the one FileFlags() lists as "Debug"; it is set only in builds without NDEBUG.
    r.FileFlags = 0x01;
#endif
    const auto put = [&](const char* key, const QString& value) {
        r.Strings.insert(StringBlock(Translation_US_Ansi, QString::fromLatin1(key)), value);
    };
    put("CompanyName", QStringLiteral("Velmora"));
    put("FileDescription", QStringLiteral("Talvex"));
    put("ProductName", QStringLiteral("Talvex"));
    put("ProductVersion", QStringLiteral(TALVEX_VERSION_STRING));
    put("FileVersion", QStringLiteral(TALVEX_VERSION_STRING));
    put("InternalName", QStringLiteral("talvex"));
    // Taken from the path of the running program, so a renamed executable reports its present
    // name.
    put("OriginalFilename", QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    put("LegalCopyright", QStringLiteral("Velmora"));
    return r;
}

std::optional<TFileVersionResourceKW> S_FileVersionResource(const QString& FileName)
{
    const QString exe = QCoreApplication::applicationFilePath();
    // The path is empty while no application object exists, and then no file can match. QFileInfo
    // compares files rather than text, so a relative path to the executable matches too.
    if (!exe.isEmpty() && QFileInfo(FileName) == QFileInfo(exe))
        return S_BuildVersionResource();
    return std::nullopt;
}

bool TApplFileVersionInfoKW::ReadApplicationVersionInfo()
{
    return ReadFileVersionInfo(QCoreApplication::applicationFilePath());
}

bool TApplFileVersionInfoKW::ReadFileVersionInfo(const QString& FileName)
{
    return ReadFileVersionInfo(FileName, S_FileVersionResource(FileName));
}

bool TApplFileVersionInfoKW::ReadFileVersionInfo(const QString& FileName,
                                                 const std::optional<TFileVersionResourceKW>& Resource)
{
    // Stored before the checks, so FileName() names the file last tried even when reading it
    // fails.
    FFileName = FileName;
    if (!Resource) {
        FLastError = QStringLiteral("No File Version Info available");
        return false;
    }
    // Without a translation no string path can be built, and GetUserDefinedSetting dereferences it
    // without a further check.
    if (!Resource->Translation) {
        FLastError = QStringLiteral("Error reading translation table info");
        return false;
    }
    if (Resource->FixedInfoSize < FixedInfoMinSize) {
        FLastError = QStringLiteral("Fixed File Info does not have expected size");
        return false;
    }
    FResource = Resource;
    FRead = true;
    return true;
}

QString TApplFileVersionInfoKW::GetUserDefinedSetting(const QString& AKey) const
{
    // Before a read the key itself is the answer, so ProductName() gives "ProductName". After a
    // read an unknown key gives an empty string, as Comments() does for the build's own data.
    if (!FRead)
        return AKey;
    return FResource->Strings.value(StringBlock(*FResource->Translation, AKey));
}

TApplFileVersionInfoKW::Parts TApplFileVersionInfoKW::FileParts() const
{
    // Precondition: FRead is true, since FResource is dereferenced unchecked. Each word splits in
    // two: 0x000E0002 gives major 14 and minor 2.
    return {FResource->FileVersionMS >> 16, FResource->FileVersionMS & 0xFFFF, FResource->FileVersionLS >> 16,
            FResource->FileVersionLS & 0xFFFF};
}

QString TApplFileVersionInfoKW::FileVersion() const
{
    if (!FRead)
        return QStringLiteral("0.0.0");
    const Parts p = FileParts();
    return QStringLiteral("%1.%2.%3").arg(p.Major).arg(p.Minor).arg(p.Release);
}

QString TApplFileVersionInfoKW::LongFileVersion() const
{
    // FRead is tested first because FileParts() needs the resource. A build of 0 counts as no
    // build and leaves the short text: "14.2.1" against "14.2.1  (Build 7)".
    if (!FRead || FileParts().Build == 0)
        return FileVersion();
    return FileVersion() + QStringLiteral("  (Build %1)").arg(FileParts().Build);
}

QString TApplFileVersionInfoKW::ShortFileVersion() const
{
    if (!FRead)
        return QStringLiteral("0.0");
    return QStringLiteral("%1.%2").arg(FileParts().Major).arg(FileParts().Minor);
}

QString TApplFileVersionInfoKW::ProductVersion() const
{
    if (!FRead)
        return QStringLiteral("0.0.0");
    // Built from the numbers of the fixed record, while LongProductVersion() returns the text from
    // the string table, so the two can differ.
    return QStringLiteral("%1.%2.%3")
        .arg(FResource->ProductVersionMS >> 16)
        .arg(FResource->ProductVersionMS & 0xFFFF)
        .arg(FResource->ProductVersionLS >> 16);
}

QString TApplFileVersionInfoKW::ShortProductVersion() const
{
    if (!FRead)
        return QStringLiteral("0.0");
    return QStringLiteral("%1.%2").arg(FResource->ProductVersionMS >> 16).arg(FResource->ProductVersionMS & 0xFFFF);
}

QString TApplFileVersionInfoKW::FileOS() const
{
    static const QHash<quint32, QString> names = {
        {0x1, QStringLiteral("Designed for 16-bit Windows")},
        {0x2, QStringLiteral("Designed for 16-bit PM")},
        {0x3, QStringLiteral("Designed for 32-bit PM")},
        {0x4, QStringLiteral("Designed for 32-bit Windows")},
        {0x10000, QStringLiteral("Designed for MS-DOS")},
        {0x10001, QStringLiteral("Designed for 16-bit Windows, running on MS-DOS")},
        {0x10004, QStringLiteral("Designed for Win32 API, running on MS-DOS")},
        {0x20000, QStringLiteral("Designed for 16-bit OS/2")},
        {0x20002, QStringLiteral("Designed for 16-bit PM, running on 16-bit OS/2")},
        {0x30000, QStringLiteral("Designed for 32-bit OS/2")},
        {0x30003, QStringLiteral("Designed for 32-bit PM, running on 32-bit OS/2")},
        {0x40000, QStringLiteral("Designed for Windows NT")},
        {0x40004, QStringLiteral("Designed for Win32 API, running on Windows/NT")},
    };
    // The build's own data leaves FileOS at 0, which is not in the table, so the running
    // executable answers "Unknown".
    return FRead ? names.value(FResource->FileOS, QStringLiteral("Unknown")) : QStringLiteral("Unknown");
}

QStringList TApplFileVersionInfoKW::FileFlags() const
{
    static const char* const names[] = {"Debug", "Pre-release", "Patched", "Private build", "Info inferred",
                                        "Special build"};
    QStringList flags;
    if (!FRead)
        return flags;
    // A flag counts only when the mask declares its bit valid. Bit i belongs to names[i], so the
    // order of that table is fixed.
    const quint32 set = FResource->FileFlags & FResource->FileFlagsMask;
    for (int i = 0; i < 6; ++i)
        if (set & (1u << i))
            flags << QString::fromLatin1(names[i]);
    return flags;
}

int TApplFileVersionInfoKW::CompareFileVersion(const QString& ACompareToFileVersion) const
{
    if (!FRead)
        SchemabankError(
            QStringLiteral("Error in TApplFileVersionInfoKW.CompareFileVersion: Could not read FileVersionInfo!"));
    QString rest = ACompareToFileVersion;
    const quint32 major = ToNumber(TakeUntil(rest, u'.'));
    const quint32 minor = ToNumber(TakeUntil(rest, u'.'));
    // All that is left is taken as the release. For "14.2" nothing is left, so it compares as
    // 14.2.0.
    const quint32 release = ToNumber(rest);
    const Parts p = FileParts();
    // The first part that differs decides, so 14.2.0 is greater than 13.9.9.
    if (int c = Compare(p.Major, major))
        return c;
    if (int c = Compare(p.Minor, minor))
        return c;
    return Compare(p.Release, release);
}

int TApplFileVersionInfoKW::CompareLongFileVersion(const QString& ACompareToLongFileVersion) const
{
    if (!FRead)
        SchemabankError(QStringLiteral(
            "Error in TApplFileVersionInfoKW.CompareLongFileVersion: Could not read FileVersionInfo!"));
    QString rest = ACompareToLongFileVersion;
    const Parts p = FileParts();
    // The release ends at a blank here, not at a dot, so that the build suffix stays in rest for
    // the step below.
    for (const auto& [mine, sep] : {std::pair{p.Major, u'.'}, std::pair{p.Minor, u'.'}, std::pair{p.Release, u' '}})
        if (int c = Compare(mine, ToNumber(TakeUntil(rest, sep))))
            return c;
    rest = rest.trimmed();
    const qsizetype blank = rest.indexOf(u' ');
    // Without a build suffix the builds are not compared, and equal version parts answer 0.
    if (blank < 0)
        return 0;
    // From "(Build 7)" the text after the blank is "7)", and dropping the last character leaves
    // "7".
    const quint32 build = ToNumber(rest.mid(blank + 1).chopped(1));
    const int c = Compare(p.Build, build);
    // The 2 tells a caller that only the build is greater. A smaller build gives -1, just like a
    // smaller version.
    return c > 0 ? 2 : c;
}

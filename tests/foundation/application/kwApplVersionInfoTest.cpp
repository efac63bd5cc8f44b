/*
 * Feeds hand-built version resources to TApplFileVersionInfoKW and checks the texts, flags and
 * comparisons it derives from them. Resource packs the numbers as a Windows version resource holds
 * them, so these tests need no real file. An object has to read before it is asked: after a failed
 * read the getters give placeholder texts and the comparisons raise. The last test reads the
 * running test program itself and so depends on the version data its build puts there.
 */
#include "TalvexVersion.h"
#include "application/kwApplVersionInfo.h"
#include "utils/kwError.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Version data of a file with version Major.Minor.Release build Build.
TFileVersionResourceKW Resource(quint32 major, quint32 minor, quint32 release, quint32 build)
{
    TFileVersionResourceKW r;
    // The low word is the language and the high word the code page, while the string keys below
    // put the language first: 0x04E40407 selects the block 040704E4.
    r.Translation = 0x04E40407; // German, code page 1252
    // Two 16-bit numbers share one 32-bit field, the more significant one on top: 5 and 5 become
    // 0x00050005, and release 1 with build 85 becomes 0x00010055. A number above 65535 would spill
    // into its neighbour or be cut.
    r.FileVersionMS = (major << 16) | minor;
    r.FileVersionLS = (release << 16) | build;
    r.ProductVersionMS = (6u << 16) | 1;
    r.ProductVersionLS = 2u << 16;
    r.FileFlagsMask = 0x0F;
    // These bits make 0x25, and the mask 0x0F leaves 0x05, so a read has to report just Debug and
    // Patched.
    r.FileFlags = 0x01 | 0x04 | 0x20; // Special build lies outside the mask
    r.FileOS = 0x40004;
    r.Strings.insert(QStringLiteral("\\StringFileInfo\\040704E4\\CompanyName"), QStringLiteral("Velmora"));
    r.Strings.insert(QStringLiteral("\\StringFileInfo\\040704E4\\LegalCopyright"), QStringLiteral("2024"));
    r.Strings.insert(QStringLiteral("\\StringFileInfo\\040904E4\\ProductName"), QStringLiteral("other language"));
    return r;
}

TEST(VersionInfoTest, NumbersFlagsAndStringsOfARead)
{
    TApplFileVersionInfoKW v;
    ASSERT_TRUE(v.ReadFileVersionInfo(QStringLiteral("/x/a"), Resource(5, 5, 1, 85)));
    EXPECT_EQ(v.FileName(), QStringLiteral("/x/a"));
    EXPECT_EQ(v.FileVersion(), QStringLiteral("5.5.1"));
    EXPECT_EQ(v.LongFileVersion(), QStringLiteral("5.5.1  (Build 85)"));
    EXPECT_EQ(v.ShortFileVersion(), QStringLiteral("5.5"));
    EXPECT_EQ(v.ProductVersion(), QStringLiteral("6.1.2"));
    EXPECT_EQ(v.ShortProductVersion(), QStringLiteral("6.1"));
    EXPECT_EQ(v.CompanyName(), QStringLiteral("Velmora"));
    // The sign comes from the getter; the resource holds just 2024.
    EXPECT_EQ(v.Copyright(), QStringLiteral("© 2024"));
    EXPECT_EQ(v.ProductName(), QString()); // held only under another translation
    EXPECT_EQ(v.FileOS(), QStringLiteral("Designed for Win32 API, running on Windows/NT"));
    EXPECT_EQ(v.FileFlags(), (QStringList{QStringLiteral("Debug"), QStringLiteral("Patched")}));
    EXPECT_TRUE(v.GetLastErrorMsg().isEmpty());

    // The same object reads again, which shows that the build of the earlier read does not linger.
    // A build of 0 drops the suffix.
    ASSERT_TRUE(v.ReadFileVersionInfo(QStringLiteral("/x/a"), Resource(5, 5, 1, 0)));
    EXPECT_EQ(v.LongFileVersion(), QStringLiteral("5.5.1"));
}

TEST(VersionInfoTest, FailedReadsAnswerTheUnreadValues)
{
    TFileVersionResourceKW noTranslation = Resource(1, 2, 3, 4);
    // The string keys contain the translation, so without it no string can be looked up. The read
    // then fails as a whole, and even the version numbers that are present stay unread.
    noTranslation.Translation.reset();
    TFileVersionResourceKW shortRecord = Resource(1, 2, 3, 4);
    shortRecord.FixedInfoSize = 51;
    const struct
    {
        std::optional<TFileVersionResourceKW> Resource;
        const char* Error;
    } cases[] = {{std::nullopt, "No File Version Info available"},
                 {noTranslation, "Error reading translation table info"},
                 {shortRecord, "Fixed File Info does not have expected size"}};
    for (const auto& c : cases) {
        TApplFileVersionInfoKW v;
        EXPECT_FALSE(v.ReadFileVersionInfo(QStringLiteral("/x/none"), c.Resource));
        EXPECT_EQ(v.GetLastErrorMsg(), QString::fromUtf8(c.Error));
        EXPECT_EQ(v.FileVersion(), QStringLiteral("0.0.0"));
        EXPECT_EQ(v.LongFileVersion(), QStringLiteral("0.0.0"));
        EXPECT_EQ(v.ShortProductVersion(), QStringLiteral("0.0"));
        // An unread string gives the name of its key. That differs from a string missing after a
        // good read, which is empty, as ProductName is in the test above.
        EXPECT_EQ(v.CompanyName(), QStringLiteral("CompanyName"));
        EXPECT_EQ(v.Copyright(), QStringLiteral("© LegalCopyright"));
        EXPECT_EQ(v.FileOS(), QStringLiteral("Unknown"));
        EXPECT_TRUE(v.FileFlags().isEmpty());
        try {
            v.CompareFileVersion(QStringLiteral("1.0.0"));
            ADD_FAILURE() << "no exception";
        } catch (const ESchemabankError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error in TApplFileVersionInfoKW.CompareFileVersion: Could not "
                                                  "read FileVersionInfo!"));
        }
        EXPECT_THROW(v.CompareLongFileVersion(QStringLiteral("1.0.0")), ESchemabankError);
    }
}

TEST(VersionInfoTest, Comparisons)
{
    TApplFileVersionInfoKW v;
    ASSERT_TRUE(v.ReadFileVersionInfo(QStringLiteral("/x/a"), Resource(5, 5, 1, 85)));
    const struct
    {
        const char* Short;
        int Expected;
    } shorts[] = {{"5.5", 1}, {"5.5.1", 0}, {"5.6.0", -1}, {"x.y.z", 1}, {"5.5.1.9", 1}, {"4.9.9", 1}, {"5.5.2", -1}};
    for (const auto& c : shorts)
        EXPECT_EQ(v.CompareFileVersion(QString::fromUtf8(c.Short)), c.Expected) << c.Short;
    // The build matters only when the versions are equal and the text names one. A file with a
    // newer build gives 2 instead of 1, so a caller can tell it from a newer version, while an
    // older file gives -1 in both situations.
    const struct
    {
        const char* Long;
        int Expected;
    } longs[] = {{"5.5.1  (Build 84)", 2}, {"5.5.1  (Build 85)", 0}, {"5.5.1", 0}, {"5.5.2  (Build 1)", -1},
                 {"5.5.1  (Build 86)", -1}, {"5.4.9  (Build 99)", 1}};
    for (const auto& c : longs)
        EXPECT_EQ(v.CompareLongFileVersion(QString::fromUtf8(c.Long)), c.Expected) << c.Long;
}

TEST(VersionInfoTest, RunningExecutableHasTheBuildsVersion)
{
    TApplFileVersionInfoKW v;
    ASSERT_TRUE(v.ReadApplicationVersionInfo());
    EXPECT_EQ(v.FileVersion(), QStringLiteral(TALVEX_VERSION_STRING));
    EXPECT_EQ(v.ProductName(), QStringLiteral("Talvex"));
    EXPECT_EQ(v.OriginalFilename(), QStringLiteral("test_foundation"));

    TApplFileVersionInfoKW other;
    // A folder holds no version data, so this fails with the same error as an absent resource.
    EXPECT_FALSE(other.ReadFileVersionInfo(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(other.GetLastErrorMsg(), QStringLiteral("No File Version Info available"));
}

} // namespace

/*
 * Tests byte routines, shell error texts, opening files through the desktop, and special folder
 * paths. Nothing is really opened: the ShellExecute fixture installs a hook that records its
 * arguments and returns a result code chosen by the test. S_ShellExecuteFile turns problems into
 * text, and an empty text means success.
 */
#include "utils/kwWinAPI.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(kwWinAPI, ByteRoutines)
{
    char buf[] = "abcdef";
    // The source comes first and the target second, the reverse of memmove. "abcd" lands at offset
    // 2, which gives "ababcd"; a plain forward copy would overwrite "cd" before reading it.
    S_MoveBytes(buf, buf + 2, 4); // overlapping, forward
    EXPECT_STREQ(buf, "ababcd");
    S_MoveBytes(buf + 2, buf, 4); // overlapping, backward
    EXPECT_STREQ(buf, "abcdcd");
    S_FillBytes(buf + 1, 2, 'x');
    EXPECT_STREQ(buf, "axxdcd");
    // Each buffer is followed by its own start offset: both sides read "xdc" here, while offset 0
    // below gives "xxd" against "xdc". A length of 0 compares equal whatever the contents.
    EXPECT_TRUE(S_CompareBytes("xxdc", 1, buf, 2, 3));
    EXPECT_FALSE(S_CompareBytes("xxdc", 0, buf, 2, 3));
    EXPECT_TRUE(S_CompareBytes("a", 0, "b", 0, 0));
}

TEST(kwWinAPI, ShellErrorTexts)
{
    // Codes without a text give an empty string, and that holds for 1 as well as for codes above
    // 32.
    const struct { int code; const char* text; } cases[] = {
        {0, "The operating system is out of memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied access to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred."},
        {27, "The filename association is incomplete or invalid."},
        {28, "The DDE transaction could not be completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
        {31, "There is no application associated with the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, ""}, {33, ""}, {42, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S_ShellErrorText(c.code), c.text) << c.code;
}

// Records what would have been opened and answers a chosen result code.
class ShellExecute : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures the fixture, so TearDown must put the previous hook back before the
        // fixture is destroyed.
        FPrevious = S_SetShellExecuteHook([this](const QString& file, const QString& params, int verb,
                                                 const QString& workDir) {
            FCalls << QStringList{file, params, QString::number(verb), workDir};
            return FResult;
        });
    }
    void TearDown() override { S_SetShellExecuteHook(FPrevious); }

    QTemporaryDir FDir;
    QList<QStringList> FCalls;
    int FResult = shellResultFirstOk;
    TShellExecuteHookKW FPrevious;
};

TEST_F(ShellExecute, MissingFileOrFolderIsReportedWithoutOpening)
{
    EXPECT_EQ(S_ShellExecuteFile(FDir.filePath("none.pdf"), "", shellVerbOpen), "The specified file was not found.");
    // Here the folder itself is missing, which has its own message; above, the folder exists and
    // just the file is missing.
    EXPECT_EQ(S_ShellExecuteFile(FDir.filePath("no/none.pdf"), "", shellVerbOpen),
              "The specified path was not found.");
    EXPECT_TRUE(FCalls.isEmpty());
}

TEST_F(ShellExecute, ExistingFileIsOpenedInItsFolder)
{
    const QString name = FDir.filePath("Guide.pdf");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString stored = name;
    stored.replace(u'/', u'\\'); // configured paths may carry backslashes
    EXPECT_EQ(S_ShellExecuteFile(stored, "-p 2", shellVerbPrint), "");
    ASSERT_EQ(FCalls.size(), 1);
    // The hook receives the path with forward slashes again, the print verb as 1, and the file's
    // folder as working directory.
    EXPECT_EQ(FCalls[0], (QStringList{name, "-p 2", "1", FDir.path()}));

    // The file exists, so this error comes from the hook's result code and is translated into its
    // text.
    FResult = shellResultNoAssociation;
    EXPECT_EQ(S_ShellExecuteFile(name, "", shellVerbOpen),
              "There is no application associated with the given filename extension.");
}

TEST_F(ShellExecute, UrlsGoStraightToTheDesktop)
{
    // A file check would report these as not found, so addresses must skip it.
    EXPECT_EQ(S_ShellExecuteFile("mailto:info@example.com", "", shellVerbOpen), "");
    EXPECT_EQ(S_ShellExecuteFile("https://example.com/a", "", shellVerbOpen), "");
    EXPECT_EQ(FCalls.size(), 2);
}

TEST(kwWinAPI, SpecialFolders)
{
    EXPECT_EQ(S_SpecialFolderPath(csidlPersonal), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(S_SpecialFolderPath(csidlDesktop), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(S_SpecialFolderPath(csidlProfile), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    // The comparisons above would also pass if both sides were empty.
    EXPECT_FALSE(S_SpecialFolderPath(csidlPersonal).isEmpty());
    EXPECT_TRUE(S_SpecialFolderPath(0x7fff).isEmpty());
}

} // namespace

/*
 * Checks that registry-style keys are stored in ini files through QSettings, and how they are read
 * back. The fixture points both scopes of QSettings into a temporary folder, so the tests touch no
 * real settings. That has to happen before a TRegistryIniFile is created, since its file name
 * follows from those paths. The tests then write through the class and look at the result through
 * the class itself, a plain QSettings or the file system.
 */
#include "settings/Registry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These paths are static in QSettings and hold for the whole process, so each test sets
        // them anew for its own folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.path() + QStringLiteral("/system"));
    }
    QTemporaryDir dir;
};

TEST_F(RegistryTest, KeyPathNamesFileAndGroupsAndValuesRoundTrip)
{
    {
        // Software is dropped, the next two parts give the folder and the ini file, and the rest,
        // here Pref, becomes a group inside it.
        TRegistryIniFile reg(TRegRootKey::CurrentUser, QStringLiteral("Software\\Velmora\\Talvex5\\Pref"));
        reg.WriteString(QStringLiteral("Export"), QStringLiteral("Path"), QStringLiteral("/data/x"));
        reg.WriteInteger(QStringLiteral("Export"), QStringLiteral("Color"), -16777201);
        reg.WriteBool(QStringLiteral("Export"), QStringLiteral("Ask"), true);
        // An empty section puts the value directly under the key, as Pref/Top.
        reg.WriteString(QString(), QStringLiteral("Top"), QStringLiteral("t"));
        EXPECT_EQ(reg.FileName(), dir.path() + QStringLiteral("/user/Velmora/Talvex5.ini"));
    }
    // The block above has ended, so the writing object is gone before the file is read on its own.
    QSettings raw(dir.path() + QStringLiteral("/user/Velmora/Talvex5.ini"), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Pref/Export/Path")).toString(), QStringLiteral("/data/x"));
    EXPECT_EQ(raw.value(QStringLiteral("Pref/Export/Color")).toString(), QStringLiteral("-16777201"));
    // A bool is stored as a number, not as the word true.
    EXPECT_EQ(raw.value(QStringLiteral("Pref/Export/Ask")).toString(), QStringLiteral("1"));
    EXPECT_EQ(raw.value(QStringLiteral("Pref/Top")).toString(), QStringLiteral("t"));

    // Forward slashes name the same key as the backslashes above.
    const TRegistryIniFile reg(TRegRootKey::CurrentUser, QStringLiteral("Software/Velmora/Talvex5/Pref"), true);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Export"), QStringLiteral("Color"), 0), -16777201);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Export"), QStringLiteral("Ask"), false));
    EXPECT_TRUE(reg.SectionExists(QStringLiteral("Export")));
    // The names come back sorted, not in the order of writing.
    EXPECT_EQ(reg.ReadSection(QStringLiteral("Export")),
              (QStringList{QStringLiteral("Ask"), QStringLiteral("Color"), QStringLiteral("Path")}));
}

TEST_F(RegistryTest, MissingOrMalformedValuesGiveDefaults)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, QStringLiteral("Software\\Quillory\\tool"));
    reg.WriteString(QStringLiteral("S"), QStringLiteral("Text"), QStringLiteral("abc"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("S"), QStringLiteral("None"), QStringLiteral("d")), QStringLiteral("d"));
    // The value exists but is no number, so the default 7 is returned and not 0.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("S"), QStringLiteral("Text"), 7), 7);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("S"), QStringLiteral("Text"), true));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("S"), QStringLiteral("None"), false));
    EXPECT_FALSE(reg.SectionExists(QStringLiteral("Other")));
}

TEST_F(RegistryTest, ReadOnlyKeyNeverWrites)
{
    TRegistryIniFile reg(TRegRootKey::LocalMachine, QStringLiteral("Software\\Quillory\\Varnok"), true);
    // The write is dropped without an exception, and not even an empty file is left behind.
    reg.WriteString(QString(), QStringLiteral("CfgFile"), QStringLiteral("x"));
    EXPECT_FALSE(reg.ValueExists(QString(), QStringLiteral("CfgFile")));
    EXPECT_FALSE(QFile::exists(reg.FileName()));
    EXPECT_TRUE(reg.FileName().startsWith(dir.path() + QStringLiteral("/system/")));
}

TEST_F(RegistryTest, DeleteKeyAndEraseSection)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, QStringLiteral("Software\\Quillory\\tool"));
    for (const char* ident : {"A", "B"})
        reg.WriteString(QStringLiteral("S"), QLatin1String(ident), QStringLiteral("v"));
    // The same name A in a second section shows that deleting and erasing stay within the section
    // S.
    reg.WriteString(QStringLiteral("Keep"), QStringLiteral("A"), QStringLiteral("v"));
    reg.DeleteKey(QStringLiteral("S"), QStringLiteral("A"));
    EXPECT_EQ(reg.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("B")});
    reg.EraseSection(QStringLiteral("S"));
    EXPECT_FALSE(reg.SectionExists(QStringLiteral("S")));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Keep"), QStringLiteral("A")));
}

} // namespace

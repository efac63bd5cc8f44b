// Every test of this executable reads and writes settings and data below one temporary folder, never the
// user's own configuration. Child processes of death tests inherit the folder through the environment,
// so a child reads what its parent wrote.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr const char* FolderVariable = "TALVEX_TEST_SETTINGS_DIR";

class SettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        QString path = qEnvironmentVariable(FolderVariable);
        if (path.isEmpty()) {
            dir = std::make_unique<QTemporaryDir>();
            path = dir->path();
            qputenv(FolderVariable, path.toLocal8Bit());
        }
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path + QStringLiteral("/user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, path + QStringLiteral("/system"));
    }
    void TearDown() override
    {
        if (dir)
            qunsetenv(FolderVariable);
        dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);

} // namespace

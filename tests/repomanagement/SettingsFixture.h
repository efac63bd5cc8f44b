#pragma once
// Program settings whose repository definition file lies in a temporary folder, and settings workbooks
// built there from the shipped text source with chosen sheets replaced.
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "settings/TalvexTypes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace talvex::test {

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prog = std::make_unique<TTalvexProgSetting>();
        TalvexProgSetting = prog.get();
        prog->RepoIniFileName = IniFile();
    }
    void TearDown() override
    {
        TalvexRepoSetting = nullptr;
        TalvexGlobalSetting = nullptr;
        TalvexProgSetting = nullptr;
    }
    QString IniFile() const { return dir.filePath(QStringLiteral("Talvex.ini")); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& text) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray ReadFile(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A workbook beside the definition file (where it wins over the one beside the program), from the
    // shipped sheets with the given ones replaced by CSV text.
    void MakeWorkbook(const std::map<QString, QByteArray>& AReplaced, const QString& AName = "TalvexSettings.xls")
    {
        QTemporaryDir src;
        const QDir from(QStringLiteral(TALVEX_WORKBOOK_SOURCE));
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), src.filePath(f));
        for (const auto& [sheet, csv] : AReplaced) {
            QFile f(src.filePath(sheet + QStringLiteral(".csv")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(csv);
        }
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {from.filePath(QStringLiteral("make_workbook.py")), src.path(), Path(AName)});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TTalvexProgSetting> prog;
};

} // namespace talvex::test

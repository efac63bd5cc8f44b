#pragma once
// The settings a benchmark writes (last repository definition file, export options) stay in a temporary
// folder of its own: a benchmark run never changes what the user's program opens next.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline void KeepBenchSettingsApart()
{
    static QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.path() + QStringLiteral("/system"));
}

#pragma once
// What the security tests' probe programs share: their output lines and the settings they run with.
#include "SecFixture.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <cstdio>

namespace talvex::test {

// One "key=value" line of a probe's output, the value percent-encoded (messages hold line breaks), written at
// once so that the test reading it sees each line as it comes.
inline void ProbePrint(const char* AKey, const QString& AValue)
{
    std::printf("%s=%s\n", AKey, AValue.toUtf8().toPercentEncoding().constData());
    std::fflush(stdout);
}

// The probe's settings: the per-user and system settings (and password key) below the folder
// TALVEX_TEST_SETTINGS_DIR, and the cheapest password hashing, as in the tests themselves.
inline void PrepareProbeSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString settings = qEnvironmentVariable("TALVEX_TEST_SETTINGS_DIR");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings + QStringLiteral("/system"));
    SecSetPasswordCost(SecMinimalPasswordCost());
}

} // namespace talvex::test

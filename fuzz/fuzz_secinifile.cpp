// The security settings file: database credentials, connection, login and password rules, with a keyed
// digest over its protected sections. A file from outside is read as at a start of the program (checked
// and migrated in place) or as /SetDBAccess reads it (unchecked); a file that passed the checks, written
// again by the program, must pass them again.
//
// Input: a mode byte (even: the checked read of a start; odd: the read of /SetDBAccess), then the file.
#include "FuzzSupport.h"
#include "kwSecIniFile.h"

#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"

#include <exception>

namespace {

std::unique_ptr<TSecurityIniFileKW> NewFile(const QString& AFileName)
{
    auto f = std::make_unique<TSecurityIniFileKW>(QStringLiteral("FUZZAPP"), &TCryptoHashSHA1KW::Create,
                                                  &TCryptoSymTwofishKW::Create);
    f->IniFileName = AFileName;
    f->SecureSections = {QStringLiteral("Secure Options")};
    return f;
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    struct Seed
    {
        const char* User;
        const char* Password;
        const char* ConnectionString;
        const char* ForceLogin;
        int MinLength;
        int MaxTries;
    };
    const Seed seeds[] = {
        {"appdb", "dbpw", "Provider=SQLite;Data Source=/tmp/secapp.db", "No", 6, 0},
        {"sa", "", "", "Yes", 8, 3},
        {"scott", "t;i=g\"er", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL", "Auto", 0, 5},
    };
    int n = 0;
    for (const Seed& s : seeds) {
        const QString path = ScratchFile("ini");
        QFile::remove(path);
        auto f = NewFile(path);
        f->FDBUserName = QString::fromUtf8(s.User);
        f->FDBPassword = QString::fromUtf8(s.Password);
        f->FConnectionString = QString::fromUtf8(s.ConnectionString);
        f->FForceLogin = QString::fromUtf8(s.ForceLogin);
        f->FMinPasswordLength = s.MinLength;
        f->FMaxWrongPasswordTries = s.MaxTries;
        f->FComplexPasswords = QStringLiteral("Yes");
        f->FEnableInternal = QStringLiteral("Yes");
        f->FInternalUserPasswordHash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
        f->WriteIniFile();
        const QByteArray bytes = LoadFile(path);
        ++n;
        SaveFile(QStringLiteral("%1/start%2").arg(ADir).arg(n), QByteArray(1, '\0') + bytes);
        SaveFile(QStringLiteral("%1/setdbaccess%2").arg(ADir).arg(n), QByteArray(1, '\1') + bytes);
        QFile::remove(path);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool setDBAccess = data[0] % 2 == 1;
    const QString path = talvex::fuzz::InputFile("ini", data + 1, size - 1);
    auto file = NewFile(path);
    try {
        file->ReadIniFile(setDBAccess);
    } catch (const std::exception&) {
        return 0;
    }
    if (setDBAccess)
        return 0;
    // What passed the checks and was written again by the program passes them again, with the same values.
    try {
        file->WriteIniFile();
    } catch (const std::exception&) {
        return 0; // a file the program may not write (read-only) stays as it is
    }
    auto again = NewFile(path);
    try {
        again->ReadIniFile(false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a file written by the program is refused: %s\n", e.what());
        std::abort();
    }
    if (again->FDBUserName != file->FDBUserName || again->FDBPassword != file->FDBPassword ||
        again->FMaxWrongPasswordTries != file->FMaxWrongPasswordTries ||
        again->FInternalUserPasswordHash != file->FInternalUserPasswordHash) {
        std::fprintf(stderr, "a file written by the program reads back different values\n");
        std::abort();
    }
    return 0;
}

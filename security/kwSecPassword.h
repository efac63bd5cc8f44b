#pragma once
// Password hashes in their stored text forms.
//
// The current form is a salted, deliberately slow Argon2id hash in its self-describing text form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own salt and cost; it is computed
// over the password alone, so renaming a user keeps the password. The old form, 40 hexadecimal digits of
// the hash class's digest of the password followed by the user id, is still accepted: a login that
// succeeds with it stores the current form instead (see TProdUsersKW).
#include "crypto/kwCryptoBase.h"

#include <QString>

#include <cstddef>

enum class TSecPasswordHashFormKW { phfEmpty, phfOld, phfArgon2id, phfUnknown };

TSecPasswordHashFormKW SecPasswordHashForm(const QString& AStored);

// The cost of new hashes. The default is the interactive-login cost; tests lower it. A stored hash of a
// lower cost than the current one counts as outdated and is replaced at the next login.
struct TSecPasswordCostKW
{
    unsigned long long OpsLimit;
    std::size_t MemLimit;
};
TSecPasswordCostKW SecPasswordCost();
TSecPasswordCostKW SecSetPasswordCost(TSecPasswordCostKW ACost); // hands back the cost it replaces
TSecPasswordCostKW SecMinimalPasswordCost();

// The old form: upper-case hexadecimal digest of the ANSI text APassword + AUserID. Hashing an empty
// text raises the hash class's error.
QString SecOldPasswordHash(const QString& APassword, const QString& AUserID, TCryptoHashClassKW AHashClass);

// A new hash of the current form (a fresh salt every time).
QString SecPasswordHash(const QString& APassword);

// Whether APassword matches AStored of either form; AOutdated (when given) tells whether a match should
// be stored again in the current form. An empty or unknown stored value matches nothing.
bool SecPasswordVerify(const QString& AStored, const QString& APassword, const QString& AUserID,
                       TCryptoHashClassKW AHashClass, bool* AOutdated = nullptr);

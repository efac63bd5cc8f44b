/*
 * Hashes passwords and checks them against stored hashes. SecPasswordVerify first has
 * SecPasswordHashForm classify the stored text, then either recomputes the old digest or lets
 * libsodium check the Argon2id string. SecPasswordHash writes the current form only. New hashes
 * and the outdated test share one process-wide cost, so changing it affects both.
 */
#include "kwSecPassword.h"

#include "AnsiCodePage.h"
#include "utils/kwError.h"

#include <sodium.h>

#include <QRegularExpression>

#include <mutex>

namespace {

void InitSodium()
{
    static std::once_flag once;
    // If the lambda raises, call_once leaves the flag unset, so the next call tries the
    // initialisation again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            SchemabankError(QStringLiteral("The password hashing library could not be initialised"));
    });
}

TSecPasswordCostKW& Cost()
{
    static TSecPasswordCostKW cost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    return cost;
}

const QString Argon2idPrefix = QStringLiteral("$argon2id$");

} // namespace

TSecPasswordCostKW SecPasswordCost()
{
    return Cost();
}

TSecPasswordCostKW SecSetPasswordCost(TSecPasswordCostKW ACost)
{
    const TSecPasswordCostKW old = Cost();
    Cost() = ACost;
    return old;
}

TSecPasswordCostKW SecMinimalPasswordCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

TSecPasswordHashFormKW SecPasswordHashForm(const QString& AStored)
{
    static const QRegularExpression oldForm(QStringLiteral("^[0-9A-Fa-f]{40}$"));
    // Surrounding blanks are ignored, so a padded column value is still recognised; 39 or 41
    // hexadecimal digits give phfUnknown.
    const QString s = AStored.trimmed();
    if (s.isEmpty())
        return TSecPasswordHashFormKW::phfEmpty;
    if (s.startsWith(Argon2idPrefix))
        return TSecPasswordHashFormKW::phfArgon2id;
    if (oldForm.match(s).hasMatch())
        return TSecPasswordHashFormKW::phfOld;
    return TSecPasswordHashFormKW::phfUnknown;
}

QString SecOldPasswordHash(const QString& APassword, const QString& AUserID, TCryptoHashClassKW AHashClass)
{
    // Password "abc" and user id "MEIER" are hashed as "abcMEIER", so renaming the user
    // invalidates this form.
    const QByteArray text = AnsiFromString(APassword + AUserID);
    if (text.isEmpty())
        SchemabankError(QStringLiteral("Hash: nothing to hash (empty text)"));
    return AHashClass()->HashAnsiStringAsHex(text).toUpper();
}

QString SecPasswordHash(const QString& APassword)
{
    InitSodium();
    const QByteArray pw = APassword.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), Cost().OpsLimit,
                          Cost().MemLimit) != 0)
        SchemabankError(QStringLiteral("The password could not be hashed (out of memory)"));
    return QString::fromLatin1(out);
}

bool SecPasswordVerify(const QString& AStored, const QString& APassword, const QString& AUserID,
                       TCryptoHashClassKW AHashClass, bool* AOutdated)
{
    if (AOutdated)
        *AOutdated = false;
    const QString stored = AStored.trimmed();
    switch (SecPasswordHashForm(stored)) {
    case TSecPasswordHashFormKW::phfOld: {
        // SecOldPasswordHash raises on empty text; here that case must be a plain mismatch.
        if ((APassword + AUserID).isEmpty())
            return false;
        const bool ok = SecOldPasswordHash(APassword, AUserID, AHashClass).compare(stored, Qt::CaseInsensitive) == 0;
        if (ok && AOutdated)
            *AOutdated = true;
        return ok;
    }
    case TSecPasswordHashFormKW::phfArgon2id: {
        InitSodium();
        const QByteArray s = stored.toLatin1();
        const QByteArray pw = APassword.toUtf8();
        // crypto_pwhash_STRBYTES counts the terminating zero, so a genuine hash is at least one
        // character shorter.
        if (s.size() >= crypto_pwhash_STRBYTES)
            return false;
        const bool ok =
            crypto_pwhash_str_verify(s.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
        // Non-zero when the hash's cost differs from the current one, whether lower or higher.
        if (ok && AOutdated)
            *AOutdated = crypto_pwhash_str_needs_rehash(s.constData(), Cost().OpsLimit, Cost().MemLimit) != 0;
        return ok;
    }
    default:
        return false;
    }
}

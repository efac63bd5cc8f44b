#pragma once
// Stored passwords in the earlier forms the program still reads. Include only from tests that link the
// repository management layer.
#include "crypto/kwSchemabankExt_SecInit.h"
#include "settings/TalvexRepoSettings.h"

#include <QCryptographicHash>
#include <QFile>

namespace talvex::test {

// The form before values were sealed one by one: "U2:", the check of the user's key, ":", then the text
// enciphered with that key as one key stream. Empty when the key file cannot be read.
inline QString PasswordInTheCheckedUserKeyForm(const QString& APassword)
{
    TalvexRepoPasswordEncode(QStringLiteral("makes sure the key exists"));
    QFile keyFile(TalvexRepoPasswordKeyFileName());
    if (!keyFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = QByteArray::fromHex(keyFile.readAll().trimmed());
    auto user = S_DefaultCryptoSymClass()();
    user->InitKey(key);
    const QString check = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("Talvex password key check\n") + key, QCryptographicHash::Sha256)
            .left(8)
            .toHex()
            .toUpper());
    return QStringLiteral("U2:") + check + u':' + user->EncryptFromUTF8StringToHex(APassword);
}

} // namespace talvex::test

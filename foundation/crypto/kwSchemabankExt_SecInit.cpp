/*
 * Supplies the default cipher and hash as factory functions and resolves the pass phrase at each
 * call. An installed source takes precedence over the settings.
 */
#include "crypto/kwSchemabankExt_SecInit.h"

#include "crypto/kwCryptoHashSHA1.h"
#include "crypto/kwCryptoSymTwofish.h"

#include <QCoreApplication>

namespace {

// The function-local static is constructed on first use, so a source can be installed even during
// static initialisation.
TCryptoPassPhraseSourceKW& Source()
{
    static TCryptoPassPhraseSourceKW source;
    return source;
}

} // namespace

bool S_CryptoEnabled()
{
    return true;
}

QByteArray S_CryptoPassPhraseFromSettings(QSettings& ASettings)
{
    const QString phrase = ASettings.value(QStringLiteral("Security/CryptoPassPhrase")).toString();
    return phrase.isEmpty() ? QByteArrayLiteral("Talvex.KW.Crypto5") : phrase.toUtf8();
}

QByteArray S_DefaultCryptoPassPhrase()
{
    // The source's result is returned as it is, so an empty phrase from it does not fall back to
    // the built-in one.
    if (Source())
        return Source()();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    return S_CryptoPassPhraseFromSettings(settings);
}

void S_SetCryptoPassPhraseSource(TCryptoPassPhraseSourceKW ASource)
{
    Source() = std::move(ASource);
}

TCryptoSymClassKW S_DefaultCryptoSymClass()
{
    return &TCryptoSymTwofishKW::Create;
}

TCryptoHashClassKW S_DefaultCryptoHashClass()
{
    return &TCryptoHashSHA1KW::Create;
}

#pragma once
// Which cipher, hash and pass phrase the system uses for everything it enciphers or protects.
#include "crypto/kwCryptoBase.h"

#include <QSettings>

#include <functional>

bool S_CryptoEnabled();

// The pass phrase from which the system's cipher key is derived: the setting "Security/CryptoPassPhrase"
// of the application's settings, whose default is the built-in phrase. Files enciphered or protected
// with one phrase cannot be read or checked with another.
QByteArray S_DefaultCryptoPassPhrase();

TCryptoSymClassKW S_DefaultCryptoSymClass();
TCryptoHashClassKW S_DefaultCryptoHashClass();

// The pass phrase as the given settings hold it; an absent or empty value gives the built-in phrase.
QByteArray S_CryptoPassPhraseFromSettings(QSettings& ASettings);

// Replaces where S_DefaultCryptoPassPhrase reads from (tests, embedding programs); an empty function
// restores the application's settings.
using TCryptoPassPhraseSourceKW = std::function<QByteArray()>;
void S_SetCryptoPassPhraseSource(TCryptoPassPhraseSourceKW ASource);

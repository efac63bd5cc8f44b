/*
 * Checks the default cipher and hash factories and the two ways to supply the pass phrase: a
 * settings entry or a replacement source. The default class functions return a factory, so a
 * second pair of parentheses creates the object. The source is shared by the whole process, so a
 * test that replaces it has to put it back.
 */
#include "crypto/kwSchemabankExt_SecInit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(kwSchemabankExt_SecInit, DefaultsNameTwofishAndSha1)
{
    EXPECT_TRUE(S_CryptoEnabled());
    EXPECT_EQ(S_DefaultCryptoSymClass()()->ClassName(), QStringLiteral("TCryptoSymTwofishKW"));
    EXPECT_EQ(S_DefaultCryptoHashClass()()->ClassName(), QStringLiteral("TCryptoHashSHA1KW"));
}

// The phrase is compared, never printed.
TEST(kwSchemabankExt_SecInit, PassPhraseComesFromTheSettingWithTheBuiltInDefault)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("talvex.ini"), QSettings::IniFormat);
    const QByteArray builtIn = S_CryptoPassPhraseFromSettings(settings);
    EXPECT_EQ(builtIn.size(), 17);

    // An empty entry counts as a missing one and gives the built-in phrase.
    settings.setValue("Security/CryptoPassPhrase", QString());
    // EXPECT_EQ would print both phrases on failure.
    EXPECT_TRUE(S_CryptoPassPhraseFromSettings(settings) == builtIn);
    settings.setValue("Security/CryptoPassPhrase", "another phrase");
    EXPECT_TRUE(S_CryptoPassPhraseFromSettings(settings) == "another phrase");
}

TEST(kwSchemabankExt_SecInit, PassPhraseSourceCanBeReplaced)
{
    const QByteArray before = S_DefaultCryptoPassPhrase();
    S_SetCryptoPassPhraseSource([] { return QByteArray("replaced phrase"); });
    const QByteArray replaced = S_DefaultCryptoPassPhrase();
    // An empty function brings back the original source, which the comparison with before relies
    // on.
    S_SetCryptoPassPhraseSource({});
    EXPECT_TRUE(replaced == "replaced phrase");
    EXPECT_TRUE(S_DefaultCryptoPassPhrase() == before);

    // The system's cipher as every caller builds it.
    auto cipher = S_DefaultCryptoSymClass()();
    cipher->InitKeyWithHash(S_DefaultCryptoPassPhrase(), S_DefaultCryptoHashClass());
    EXPECT_EQ(cipher->DecryptToUTF8StringFromHex(cipher->EncryptFromUTF8StringToHex(QStringLiteral("secret"))),
              QStringLiteral("secret"));
}

} // namespace

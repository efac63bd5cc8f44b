/*
 * Covers the two stored forms of a password, an unsalted SHA-1 digest bound to the user ID and a
 * salted Argon2id string, and the check that accepts both. Verification also reports whether a
 * matching hash is outdated, by its form or by its cost.
 */
#include "kwSecPassword.h"

#include "SecTestSupport.h"

#include "crypto/kwCryptoHashSHA1.h"

#include <gtest/gtest.h>

namespace {

using talvex::test::MessageOf;
using F = TSecPasswordHashFormKW;

TEST(SecPassword, OldFormIsTheDigestOfPasswordAndUserID)
{
    const QString h = SecOldPasswordHash("secret", "SMITH", &TCryptoHashSHA1KW::Create);
    // The digest runs over "secretSMITH", password first, as upper-case hex: 20 bytes give 40
    // characters.
    EXPECT_EQ(h, TCryptoHashSHA1KW::Create()->HashAnsiStringAsHex("secretSMITH").toUpper());
    EXPECT_EQ(h.size(), 40);
    EXPECT_EQ(SecPasswordHashForm(h), F::phfOld);
    // With neither password nor user ID there is nothing to hash, and the call fails.
    EXPECT_FALSE(MessageOf([] { SecOldPasswordHash("", "", &TCryptoHashSHA1KW::Create); }).isEmpty());
}

TEST(SecPassword, NewFormIsSaltedAndVersioned)
{
    const QString a = SecPasswordHash("secret");
    const QString b = SecPasswordHash("secret");
    EXPECT_TRUE(a.startsWith("$argon2id$v=19$")) << a.toStdString();
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_EQ(SecPasswordHashForm(a), F::phfArgon2id);
    EXPECT_FALSE(a.contains("secret"));
}

TEST(SecPassword, VerifyBothFormsAndTellWhichIsOutdated)
{
    const auto sha1 = &TCryptoHashSHA1KW::Create;
    const QString oldForm = SecOldPasswordHash("secret", "SMITH", sha1);
    const QString newForm = SecPasswordHash("secret");
    struct Case
    {
        QString stored, password, user;
        bool ok, outdated;
    };
    for (const Case& c : std::vector<Case>{
             {oldForm, "secret", "SMITH", true, true},
             {oldForm.toLower(), "secret", "SMITH", true, true},
             {oldForm, "secret", "smith", false, false}, // the old form hashed the id as entered
             {oldForm, "Secret", "SMITH", false, false},
             {newForm, "secret", "SMITH", true, false},
             {newForm, "secret", "OTHER", true, false}, // the new form is independent of the id
             {newForm, "secre", "SMITH", false, false},
             {"", "", "SMITH", false, false},
             {"not a hash", "not a hash", "", false, false},
         }) {
        // Starts as true, so a case expecting false proves that the flag is written even when the
        // password is wrong.
        bool outdated = true;
        EXPECT_EQ(SecPasswordVerify(c.stored, c.password, c.user, sha1, &outdated), c.ok)
            << c.stored.toStdString() << " / " << c.password.toStdString();
        EXPECT_EQ(outdated, c.outdated) << c.stored.toStdString();
    }
}

TEST(SecPassword, AHashOfALowerCostIsOutdated)
{
    const TSecPasswordCostKW cheap = SecPasswordCost();
    // Hashed before the cost is raised, so it carries the lower one.
    const QString stored = SecPasswordHash("secret");
    const TSecPasswordCostKW old = SecSetPasswordCost({cheap.OpsLimit + 1, cheap.MemLimit});
    bool outdated = false;
    // Still verifies, because an Argon2id string holds its own parameters.
    EXPECT_TRUE(SecPasswordVerify(stored, "secret", "X", &TCryptoHashSHA1KW::Create, &outdated));
    EXPECT_TRUE(outdated);
    // The cost is a global setting; later tests would otherwise hash at the raised one.
    SecSetPasswordCost(old);
}

} // namespace

/*
 * Keeps the repository definitions of the program in memory and stores each one as a section of a
 * single ini file. A manager reads the sections named REPO_ into its list, and adds, copies and
 * deletes them; a definition reads and writes its own section and derives paths, texts, size
 * limits and cleaned-up names from its fields. Writers load the whole file again, change their
 * section and save, so other sections and unknown keys survive, and a section has to exist before
 * a definition can be written to it. Passwords pass through an encoding layer on the way, whose
 * key comes from a key file made when first needed. One that cannot be read is remembered in its
 * stored form, so that a later save does not lose it.
 */
#include "TalvexRepoSettings.h"

#include "AnsiCodePage.h"
#include "TalvexProgSettings.h"
#include "connections/kwADx.h"
#include "crypto/kwSchemabankExt_SecInit.h"
#include "utils/kwError.h"
#include "utils/kwIniText.h"
#include "utils/kwStrUtils.h"

#include "FileGroup.h"
#include "dac/DacConnectionDef.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sodium.h>

#include <mutex>

TTalvexRepoSetting* TalvexRepoSetting = nullptr;

// Set-based writing is chosen for a SQLite repository when the caller has not asked for rows; a
// null repository counts as row by row, so callers need no check of their own.
TRepoWriteWay RepoWriteWay(const TTalvexRepoSetting* ARepo, bool ARowWayAsked)
{
    return ARepo && ARepo->RepoServerType == TSQLServerTypeKW::SQLServerSQLite && !ARowWayAsked
               ? TRepoWriteWay::SetBased
               : TRepoWriteWay::RowByRow;
}

// Read in steps of three characters: the character to find, its replacement and a separator that
// is skipped. ".-|" turns a dot into a hyphen and "({|" an opening parenthesis into a brace; a
// rule text edited by hand must keep this width or every later rule shifts.
const QString TTalvexRepoSetting::DefaultLogicalNameExcludeRules = QStringLiteral(R"(.-|[{|]}|({|)}|:-|"'|)");
// A plain set of characters, without separators: a logical name must not end with a hyphen, a
// blank, a parenthesis or an opening brace. GetValidLogicalName cuts such endings one at a time.
const QString TTalvexRepoSetting::DefaultLogicalNameNotEndWithRules = QStringLiteral("- ({");
// Read in steps of four: two characters to find, the one that replaces them and a separator.
// "---|" makes one hyphen of two, and " --|" drops the blank before a hyphen. The rules run in
// this order, each on the result of the one before.
const QString TTalvexRepoSetting::DefaultLogicalNameReplaceRules =
    QStringLiteral(R"(---|   | --|- -| //|/ /| \\|\ \| }}|} }| {{|{ {|)");
// The same three-character steps as the logical exclude rules; here every listed character becomes
// an underscore.
const QString TTalvexRepoSetting::DefaultPhysicalNameExcludeRules =
    QStringLiteral(R"(._|[_|]_|(_|)_|:_|"_| _|\_|-_|<_|>_|'_|)");

// The section for values of the file as a whole. Its name does not begin with REPO_, so
// ReadRepoSettings does not take it for a definition.
const QString TTalvexRepoSettingMgr::IniSettingsSection = QStringLiteral("TALVEX_REPO_INI_SETTINGS");

namespace {

const QString CrLf = QStringLiteral("\r\n");
// In the file this is two backslashes and an n. Reading turns it into CR LF whatever break was
// entered, so a text typed with a lone LF comes back with CR LF.
const QString EncodedLineBreak = QStringLiteral("\\\\n");
// Here the enciphered text follows the prefix directly. A stored value with none of the three
// prefixes is taken as enciphered with the built-in pass phrase.
const QString UserKeyPrefix = QStringLiteral("U1:");
// Values with a check of the key they were enciphered with: "U2:" + key check + ":" + enciphered text.
const QString CheckedUserKeyPrefix = QStringLiteral("U2:");
// The current form: "U3:" + key check + ":" + hexadecimal nonce and sealed box. Every value has a random
// nonce and an authentication tag, so stored values never share a key stream and a changed value is
// refused instead of read as another text. U1 and U2 values are read and replaced at the next save.
const QString SealedPrefix = QStringLiteral("U3:");
// Padding adds at least one byte, so a password of 5 bytes and one of 31 both fill 32 bytes, while
// one of exactly 32 bytes takes 64. Unseal must use the same block size as Seal, or stored values
// stop opening.
constexpr std::size_t SealedPadBlock = 32; // the stored length tells only the password's length in blocks

using ST = TSQLServerTypeKW;

// ALast is the highest ordinal accepted, itself included. Missing, non-numeric, negative and too
// large values all give the default, so a number from the file never becomes a value outside the
// enumeration; a new last enumerator needs the callers' ALast changed too.
template <class E> E EnumFromOrdinal(const QString& AText, E ADefault, E ALast)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok && v >= 0 && v <= static_cast<int>(ALast) ? static_cast<E>(v) : ADefault;
}

// No range is checked: any number that fits an int is taken, negative ones too. A missing key
// arrives as empty text and so gives the default.
int IntFrom(const QString& AText, int ADefault)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

// Any number but 0 counts as true. A word such as "true" is not a number and gives the default,
// which may be either value.
bool BoolFrom(const QString& AText, bool ADefault)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v != 0 : ADefault;
}

// Every kind of line break (CR LF, LF, CR) is stored as the encoded separator, so the text stays one value.
QString EncodeLineBreaks(const QString& AText)
{
    // CR LF stands first in the pattern, since the alternatives are tried in order; with the
    // single characters first, one Windows line break would be stored as two separators.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return QString(AText).replace(breaks, EncodedLineBreak);
}

// A value that holds no line break by nature loses a stray one to a blank rather than start a new line.
QString FlattenLineBreaks(const QString& AText)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return QString(AText).replace(breaks, QStringLiteral(" "));
}

QString BoolText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A key: 32 random bytes, hexadecimal. The user's own key is created on first use readable and writable by
// its owner only, and kept so. An installation's key (AShared: a shared installation's, beside its settings) is
// created when a value is first sealed with it, readable and writable by its owner and readable by the group of
// its folder; whoever only reads it leaves it as the administrator set it.
QByteArray PasswordKey(const QString& AFile, bool AShared, bool ASealing)
{
    // The group's read bit is added for an installation's key alone. The same bits serve the
    // creation below and the later correction of the mode.
    const auto ownerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto bits = AShared ? ownerBits | QFileDevice::ReadGroup : ownerBits;
    QFile f(AFile);
    // Decoding with an installation's key passes ASealing as false, so a missing file is not
    // created there; the open further down then fails and reports it. A new key could not open
    // values sealed with the lost one anyway.
    if (!f.exists() && (!AShared || ASealing)) {
        QDir().mkpath(QFileInfo(AFile).absolutePath());
        QByteArray key(32, '\0');
        QRandomGenerator::system()->generate(key.begin(), key.end());
        QFile out(AFile);
        // NewOnly makes the creation exclusive. If another process made the file since the check
        // above, this open fails, nothing is overwritten, and the key of the other process is read
        // below.
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly, bits)) {
            // A key file this call made but could not finish goes again: left behind empty or short, it would
            // pass for a damaged key at every later seal.
            try {
                // The group is set through the open handle while the file is still empty, so the
                // key is not written before the file belongs to the right group.
                if (AShared && !SetFileGroup(out.handle(), QFileInfo(QFileInfo(AFile).absolutePath()).groupId()))
                    throw Exception(QStringLiteral("Cannot give the password key file ") + QuotedStr(AFile) +
                                    QStringLiteral(" the group of its folder"));
                const QByteArray hex = key.toHex();
                // The 32 bytes become 64 hexadecimal digits. The flush brings a full disk to light
                // here, while the file can still be removed, instead of leaving a short key.
                if (out.write(hex) != hex.size() || !out.flush())
                    throw Exception(QStringLiteral("Cannot write the password key file ") + QuotedStr(AFile));
                out.close();
                // Closing can fail even after a good flush, so the error state is asked once more
                // before the key counts as stored.
                if (out.error() != QFileDevice::NoError)
                    throw Exception(QStringLiteral("Cannot write the password key file ") + QuotedStr(AFile));
            } catch (...) {
                // Closed before the removal, because some platforms refuse to delete an open file.
                // The exception then goes on to the caller, so no value is sealed with a key that
                // was not kept.
                out.close();
                QFile::remove(AFile);
                throw;
            }
        }
    }
    // Someone may have widened the mode: the key is kept for its owner (and an installation's group) only.
    if (!AShared || ASealing)
        f.setPermissions(bits);
    // An existing file, one just created and one made meanwhile by another process all meet here.
    // The key is taken from the file and not from the bytes generated above, so all users of the
    // file work with the same key.
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the password key file ") + QuotedStr(AFile) + QStringLiteral(": ") +
                        f.errorString());
    // A trailing line end is tolerated. fromHex passes over characters that are not hexadecimal,
    // so damage shows as a shorter key, which the length test catches once fewer than 16 bytes
    // remain.
    const QByteArray key = QByteArray::fromHex(f.readAll().trimmed());
    // 16 bytes is also the smallest key libsodium recommends for the keyed hash in SealingKey. An
    // empty file decodes to 0 bytes and is refused here.
    if (key.size() < 16)
        throw Exception(QStringLiteral("The password key file ") + QuotedStr(AFile) + QStringLiteral(" is damaged"));
    return key;
}

// Serves the reading of U1 and U2 values; new values are sealed by Seal instead. Each call makes a
// fresh cipher, which the caller owns.
std::unique_ptr<TCryptoSymKW> UserCipher(const QByteArray& AKey)
{
    auto c = S_DefaultCryptoSymClass()();
    c->InitKey(AKey);
    return c;
}

// Called by both Seal and Unseal before any other libsodium call. If the initialisation throws,
// call_once leaves the flag unset and the next call tries again. A result of 1 means the library
// was already initialised and is accepted.
void InitSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Exception(QStringLiteral("The cryptographic library could not be initialised"));
    });
}

// The sealing key: derived from the user's key for this one use.
QByteArray SealingKey(const QByteArray& AKey)
{
    // The label is the hashed message and the user's key is the hash key, so this result differs
    // from the key used directly by the older forms. Changing a single character of the label
    // would make every stored U3 value unreadable.
    static const QByteArray label = QByteArrayLiteral("Talvex stored password v3");
    // The keyed hash takes at most 64 bytes of key. A key made by PasswordKey has 32 and is used
    // whole; a longer one from a file counts with its first 64 bytes.
    const QByteArray key = AKey.left(crypto_generichash_KEYBYTES_MAX);
    QByteArray out(crypto_secretbox_KEYBYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), static_cast<std::size_t>(out.size()),
                       reinterpret_cast<const unsigned char*>(label.constData()),
                       static_cast<unsigned long long>(label.size()),
                       reinterpret_cast<const unsigned char*>(key.constData()), static_cast<std::size_t>(key.size()));
    return out;
}

// The result is the nonce, the authentication tag and the enciphered text in hexadecimal. A
// password of 5 ASCII characters is padded to 32 bytes; with the 24-byte nonce and the 16-byte tag
// that makes 72 bytes, or 144 digits. Sealing the same password twice gives different texts, so
// stored values cannot be compared to find equal passwords.
QString Seal(const QByteArray& AKey, const QString& APassword)
{
    InitSodium();
    QByteArray plain = APassword.toUtf8();
    std::size_t paddedLength = 0;
    const std::size_t used = static_cast<std::size_t>(plain.size());
    // Room for one whole block is added because padding needs between 1 and 32 bytes. sodium_pad
    // reports the length actually used, and the buffer is cut to it afterwards.
    plain.resize(static_cast<qsizetype>(used + SealedPadBlock));
    if (sodium_pad(&paddedLength, reinterpret_cast<unsigned char*>(plain.data()), used, SealedPadBlock,
                   static_cast<std::size_t>(plain.size())) != 0)
        throw Exception(QStringLiteral("The password could not be sealed"));
    plain.resize(static_cast<qsizetype>(paddedLength));
    const QByteArray key = SealingKey(AKey);
    // One buffer for all three parts: the nonce fills the first 24 bytes and the box follows it.
    // Unseal splits the bytes at the same places, so both functions must change together.
    QByteArray out(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + paddedLength), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // The nonce is drawn anew for every value. Using one twice under the same key would give two
    // passwords the same key stream. It need not be secret and is stored in front of the box.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          paddedLength, nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    // Overwrites the plain password in this buffer, which a normal release of the memory would
    // leave in place.
    sodium_memzero(plain.data(), static_cast<std::size_t>(plain.size()));
    return QString::fromLatin1(out.toHex().toUpper());
}

// Returns false, with APassword untouched, for text that is too short or not hexadecimal, for
// another key, for a changed byte, and for contents that are not padded UTF-8.
bool Unseal(const QByteArray& AKey, const QString& AHex, QString& APassword)
{
    InitSodium();
    const QByteArray box = QByteArray::fromHex(AHex.toLatin1());
    constexpr auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // fromHex drops foreign characters silently, so the bytes are turned back into digits and
    // compared with the input: a stray character or an odd digit count makes the two differ. Case
    // is ignored. Fewer than 40 bytes could not hold the nonce and the tag.
    if (box.size() < overhead || box.toHex().compare(AHex.toLatin1(), Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray key = SealingKey(AKey);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray plain(box.size() - overhead, '\0');
    // The tag is verified before anything is deciphered, so a wrong key or an altered byte ends
    // here and never yields a garbled password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return false;
    std::size_t length = 0;
    if (sodium_unpad(&length, reinterpret_cast<const unsigned char*>(plain.constData()),
                     static_cast<std::size_t>(plain.size()), SealedPadBlock) != 0)
        return false;
    // Stateless makes an incomplete sequence at the end count as an error instead of waiting for
    // more input. The error flag is set by the conversion in the next statement, so it can be
    // asked only after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(plain.left(static_cast<qsizetype>(length)));
    sodium_memzero(plain.data(), static_cast<std::size_t>(plain.size()));
    if (utf8.hasError())
        return false;
    APassword = text;
    return true;
}

// A short fingerprint of the key, stored with every value: another user's key, or a new key after a lost
// key file, is recognised instead of deciphering to garbage. It tells nothing about the passwords.
QString UserKeyCheck(const QByteArray& AKey)
{
    // 8 bytes of the hash give 16 digits, which stand between the prefix and the next colon. The
    // text before the key and the length are part of the stored format; changing either makes
    // present U2 and U3 values look like another user's.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("Talvex password key check\n") + AKey, QCryptographicHash::Sha256)
            .left(8)
            .toHex()
            .toUpper());
}

// Used for decoding values without a prefix; this code enciphers nothing with it any more. Its key
// comes from the pass phrase and not from a key file, so such values can be read under any user.
std::unique_ptr<TCryptoSymKW> BuiltInCipher()
{
    auto c = S_DefaultCryptoSymClass()();
    c->InitKeyWithHash(S_DefaultCryptoPassPhrase(), S_DefaultCryptoHashClass());
    return c;
}

QString Encoding(TDBServerCharEncoding e)
{
    return DBServerCharEncodingToStr(e);
}

} // namespace

namespace {
// Texts by ordinal; reading compares exactly and gives the first value for any other text.
const char* const SAPGUIVersionTexts[] = {"GUI_4_x", "GUI_6_x", "GUI_7_x"};
// The position in the array is the ordinal of the enumerator, so texts and enumeration must keep
// the same order. These texts are also what the definition file stores for the encoding, so
// changing one makes existing files read as the first value.
const char* const EncodingTexts[] = {"ANSI", "UTF-8", "UTF-16"};
const char* const SubModeTexts[] = {"Full Transfer", "Export SAP Data to Load Files",
                                    "Import Repository from Load Files"};

// A value beyond the array gives the first text rather than reading past the end.
template <class E, size_t N> QString EnumText(const char* const (&ATexts)[N], E AValue)
{
    const auto i = static_cast<size_t>(AValue);
    return QString::fromLatin1(ATexts[i < N ? i : 0]);
}

// The comparison is exact, case included: "utf-8" matches nothing here and reads as the first
// value, ANSI.
template <class E, size_t N> E EnumFromText(const char* const (&ATexts)[N], const QString& AText)
{
    for (size_t i = 0; i < N; ++i)
        if (AText == QLatin1String(ATexts[i]))
            return static_cast<E>(i);
    return static_cast<E>(0);
}
} // namespace

QString SAPGUIVersionToStr(TSAPGUIVersion AValue)
{
    return EnumText(SAPGUIVersionTexts, AValue);
}
TSAPGUIVersion SAPGUIVersionFromStr(const QString& AText)
{
    return EnumFromText<TSAPGUIVersion>(SAPGUIVersionTexts, AText);
}
QString DBServerCharEncodingToStr(TDBServerCharEncoding AValue)
{
    return EnumText(EncodingTexts, AValue);
}
TDBServerCharEncoding DBServerCharEncodingFromStr(const QString& AText)
{
    return EnumFromText<TDBServerCharEncoding>(EncodingTexts, AText);
}
QString SAPRFCExtract_SubModeToStr(TSAPRFCExtract_SubMode AValue)
{
    return EnumText(SubModeTexts, AValue);
}
TSAPRFCExtract_SubMode SAPRFCExtract_SubModeFromStr(const QString& AText)
{
    return EnumFromText<TSAPRFCExtract_SubMode>(SubModeTexts, AText);
}

// ---- Passwords ------------------------------------------------------------------------------------

QString TalvexRepoPasswordKeyFileName()
{
    // Beside the user's options of the edition (the registry stand-in's file), e.g. ~/.config/Velmora/Talvex5.key.
    const TRegistryIniFile options(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey(), true);
    const QFileInfo file(options.FileName());
    // completeBaseName removes only the last extension, so dots inside the file name are kept and
    // editions whose names differ before a dot do not share a key file.
    return file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".key");
}

QString TalvexRepoPasswordEncode(const QString& APassword)
{
    return TalvexRepoPasswordEncode(APassword, QString());
}

// Uses the installation's key when a file is named and the user's own otherwise. The result always
// has the U3 form. Failures with the key file or the sealing are thrown, so a caller never stores
// an empty value for a password that could not be encoded.
QString TalvexRepoPasswordEncode(const QString& APassword, const QString& AInstallationKeyFile)
{
    // An empty password stays empty in the file and needs no key, so saving a definition without
    // passwords creates no key file.
    if (APassword.isEmpty())
        return {};
    const bool shared = !AInstallationKeyFile.isEmpty();
    // The last argument tells PasswordKey that a value is being sealed: a missing installation key
    // may then be created and its mode corrected.
    const QByteArray key = PasswordKey(shared ? AInstallationKeyFile : TalvexRepoPasswordKeyFileName(), shared, true);
    return SealedPrefix + UserKeyCheck(key) + u':' + Seal(key, APassword);
}

bool TalvexRepoPasswordDecode(const QString& AStored, QString& APassword)
{
    return TalvexRepoPasswordDecode(AStored, APassword, QString());
}

// True means APassword holds what was stored, even if that is empty; false means it could not be
// read, with APassword left empty. Exceptions from the key file or the cipher become false too, so
// one bad value does not stop the reading of a definition.
bool TalvexRepoPasswordDecode(const QString& AStored, QString& APassword, const QString& AInstallationKeyFile)
{
    APassword.clear();
    if (AStored.isEmpty())
        return true;
    const bool shared = !AInstallationKeyFile.isEmpty();
    // The key is fetched only in the branches that need it. A value without prefix or an empty one
    // is therefore readable without a key file, and errors of the file fall into the try block
    // below.
    const auto key = [&] {
        return PasswordKey(shared ? AInstallationKeyFile : TalvexRepoPasswordKeyFileName(), shared, false);
    };
    try {
        if (AStored.startsWith(SealedPrefix)) {
            const QString rest = AStored.mid(SealedPrefix.size());
            const qsizetype colon = rest.indexOf(u':');
            const QByteArray k = key();
            // The key check comes first and sorts out other users' values; only then is the box
            // opened. A missing colon ends the test before anything else is looked at.
            return colon >= 0 && rest.left(colon) == UserKeyCheck(k) && Unseal(k, rest.mid(colon + 1), APassword);
        }
        if (AStored.startsWith(CheckedUserKeyPrefix)) {
            const QString rest = AStored.mid(CheckedUserKeyPrefix.size());
            const qsizetype colon = rest.indexOf(u':');
            const QByteArray k = key();
            if (colon < 0 || rest.left(colon) != UserKeyCheck(k))
                return false;
            // The key check alone vouches for this form. It has no authentication tag, so a
            // changed value under the right key is not recognised as changed.
            APassword = UserCipher(k)->DecryptToUTF8StringFromHex(rest.mid(colon + 1));
            return true;
        }
        if (AStored.startsWith(UserKeyPrefix)) {
            // Values from before the key check: a wrong key most often gives bytes that are no UTF-8 text.
            const QString text = UserCipher(key())->DecryptToUTF8StringFromHex(AStored.mid(UserKeyPrefix.size()));
            if (text.contains(QChar::ReplacementCharacter))
                return false;
            APassword = text;
            return true;
        }
        // No known prefix: the deciphered bytes are text of the ANSI code page and not UTF-8,
        // hence the extra conversion.
        APassword = StringFromAnsi(BuiltInCipher()->DecryptToAnsiStringFromHex(AStored));
        return true;
    } catch (const std::exception&) {
        // A branch may have failed halfway, so the result is emptied to keep the promise that
        // false comes with an empty password.
        APassword.clear();
        return false;
    }
}

// Looks at the prefix only; it does not tell whether the value can be opened. An empty value
// counts as current because there is nothing to replace.
bool TalvexRepoPasswordIsCurrentForm(const QString& AStored)
{
    return AStored.isEmpty() || AStored.startsWith(SealedPrefix);
}

// An unreadable value and an empty password both come back as empty text here. Callers that must
// tell them apart need the overload that returns a bool.
QString TalvexRepoPasswordDecode(const QString& AStored)
{
    QString password;
    TalvexRepoPasswordDecode(AStored, password);
    return password;
}

// ---- One definition -------------------------------------------------------------------------------

TTalvexRepoSetting::TTalvexRepoSetting()
{
    ResetToDefaults();
}

TTalvexRepoSetting::~TTalvexRepoSetting() = default;

// Every field read from the file gets its default here, so nothing of an earlier definition
// remains. IniFileSectionName is left alone on purpose: ReadFrom calls this first and then still
// needs the section to read.
void TTalvexRepoSetting::ResetToDefaults()
{
    Name.clear();
    Description.clear();
    ERPType = TERPType::ERPTypeUnknown;
    RepoDBConnectionDefName.clear();
    RepoSQLiteDBFileName.clear();
    RepoUserName.clear();
    RepoPassword.clear();
    RepoServerType = ST::SQLServerOracle;
    RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_ANSI;
    RepoCmdTimeout = -1;
    RepoSQLiteCacheSize = 100;
    // The same defaults are repeated as fallbacks in ReadFrom. Change both together, or a new
    // definition and one read from a file without the key will differ.
    RepoLogicalNameExcludeRules = DefaultLogicalNameExcludeRules;
    RepoLogicalNameNotEndWithRules = DefaultLogicalNameNotEndWithRules;
    RepoLogicalNameReplaceRules = DefaultLogicalNameReplaceRules;
    RepoPhysicalNameExcludeRules = DefaultPhysicalNameExcludeRules;
    SourceServerType = ST::SQLServerOracle;
    SourceCmdTimeout = -1;
    SourceDBConnectionDefName.clear();
    SourceUserName.clear();
    SourcePassword.clear();
    SourceTableOwner.clear();
    SourceServerSAPPCByteOrder = true;
    SourceSAPViaRFC = true;
    SourceSAPRFCApplServer = QStringLiteral("SV???");
    SourceSAPRFCSystemNo = QStringLiteral("00");
    SourceSAPRFCClientNo = QStringLiteral("800");
    SourceSAPRFCUserName = QStringLiteral("?");
    SourceSAPRFCPassword.clear();
    SourceSAPRFCLanguage = QStringLiteral("E");
    SourceSAPRFC_SAPRFC_Ini_DestName.clear();
    SourceSAPRFCGUIVersion = TSAPGUIVersion::SAPGUI_6_x;
    SourceSAPRFCFuncName = QStringLiteral("?");
    SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_FullTransfer;
    SourceSAPRFCExtractPath.clear();
    SourceJDEXMLDirectory.clear();
    SourceSiebelRepositoryName.clear();
    FUnreadablePasswords.clear();
}

// Raises an error when the section is absent, so that a misspelt name neither reads as a
// definition full of defaults nor creates a new section on writing. Without a file name in AIni
// the message names the usual definition file.
void TTalvexRepoSetting::CheckSection(const TIniTextKW& AIni) const
{
    if (!AIni.SectionExists(IniFileSectionName))
        SchemabankError(QStringLiteral("Failed to read or write Repository setting / Section ") +
                        QuotedStr(IniFileSectionName) + CrLf + QStringLiteral("does not exits in ini file ") +
                        QuotedStr(AIni.FileName().isEmpty() ? RepoSettingIniFileName() : AIni.FileName()));
}

// With AIniFile given, the caller's loaded text is used, which spares a read of the file per
// section; with null the definition file is opened. The section is checked before ReadFrom resets
// anything, so a missing section leaves the object as it was.
void TTalvexRepoSetting::ReadFromIni_All(const TIniTextKW* AIniFile)
{
    if (AIniFile) {
        CheckSection(*AIniFile);
        ReadFrom(*AIniFile);
        return;
    }
    const TIniTextKW ini(RepoSettingIniFileName());
    CheckSection(ini);
    ReadFrom(ini);
}

void TTalvexRepoSetting::ReadFrom(const TIniTextKW& AIni)
{
    ResetToDefaults();
    const QString& s = IniFileSectionName;
    // The three helpers read one key each and fall back to the given default: str when the key is
    // missing, num and flag also when the text is not a number.
    auto str = [&](const char* key, const QString& def) { return AIni.Value(s, QLatin1String(key), def); };
    auto num = [&](const char* key, int def) { return IntFrom(AIni.Value(s, QLatin1String(key)), def); };
    auto flag = [&](const char* key, bool def) { return BoolFrom(AIni.Value(s, QLatin1String(key)), def); };
    Name = str("Name", {});
    Description = str("Description", {}).replace(EncodedLineBreak, CrLf);
    ERPType = ERPTypeFromOrdinal(num("ERPType", 0));
    // The Alias key is an earlier name, consulted only while the present one has no value. WriteTo
    // uses the present name, so from the first save on the old key no longer counts.
    RepoDBConnectionDefName = AIni.HasValue(s, QStringLiteral("RepoDBConnectionDefName"))
                                  ? str("RepoDBConnectionDefName", {})
                                  : str("RepoDBAlias", {});
    RepoSQLiteDBFileName = str("RepoSQLiteDBFileName", {});
    RepoUserName = str("RepoUserName", {});
    // A stored password this user's key cannot read is empty here and kept as stored (see WriteTo).
    FUnreadablePasswords.clear();
    auto password = [&](const char* key) {
        const QString stored = str(key, {});
        QString plain;
        // Decoding leaves plain empty on failure, so the field looks like one without a password;
        // the map entry under the key's name is what sets the two cases apart.
        if (!TalvexRepoPasswordDecode(stored, plain))
            FUnreadablePasswords[QLatin1String(key)] = stored;
        return plain;
    };
    RepoPassword = password("RepoPassword");
    RepoServerType =
        EnumFromOrdinal(AIni.Value(s, QStringLiteral("RepoServerType")), ST::SQLServerOracle, ST::SQLServerUnknown);
    // The encoding is stored as text, unlike the server types around it, which are ordinals. An
    // unknown text falls back to ANSI.
    RepoServerCharEncoding = DBServerCharEncodingFromStr(str("RepoServerCharEncoding", QStringLiteral("ANSI")));
    RepoCmdTimeout = num("RepoCmdTimeout", -1);
    RepoSQLiteCacheSize = num("RepoSQLiteCacheSize", 100);
    RepoLogicalNameExcludeRules = str("RepoLogicalNameExcludeRules", DefaultLogicalNameExcludeRules);
    RepoLogicalNameNotEndWithRules = str("RepoLogicalNameNotEndWithRules", DefaultLogicalNameNotEndWithRules);
    RepoLogicalNameReplaceRules = str("RepoLogicalNameReplaceRules", DefaultLogicalNameReplaceRules);
    RepoPhysicalNameExcludeRules = str("RepoPhysicalNameExcludeRules", DefaultPhysicalNameExcludeRules);
    SourceServerType =
        EnumFromOrdinal(AIni.Value(s, QStringLiteral("SourceServerType")), ST::SQLServerOracle, ST::SQLServerUnknown);
    SourceCmdTimeout = num("SourceCmdTimeout", -1);
    SourceDBConnectionDefName = AIni.HasValue(s, QStringLiteral("SourceDBConnectionDefName"))
                                    ? str("SourceDBConnectionDefName", {})
                                    : str("SourceDBAlias", {});
    SourceUserName = str("SourceUserName", {});
    SourcePassword = password("SourcePassword");
    SourceTableOwner = str("SourceTableOwner", {});
    SourceServerSAPPCByteOrder = flag("SourceServerSAPPCByteOrder", true);
    SourceSAPViaRFC = flag("SourceSAPViaRFC", true);
    SourceSAPRFCApplServer = str("SourceSAPRFCApplServer", QStringLiteral("SV???"));
    SourceSAPRFCSystemNo = str("SourceSAPRFCSystemNo", QStringLiteral("00"));
    SourceSAPRFCClientNo = str("SourceSAPRFCClientNo", QStringLiteral("800"));
    SourceSAPRFCUserName = str("SourceSAPRFCUserName", QStringLiteral("?"));
    SourceSAPRFCPassword = password("SourceSAPRFCPassword");
    SourceSAPRFCLanguage = str("SourceSAPRFCLanguage", QStringLiteral("E"));
    SourceSAPRFC_SAPRFC_Ini_DestName = str("SourceSAPRFC_SAPRFC_Ini_DestName", {});
    // A missing or unknown ordinal gives GUI 6, whereas SAPGUIVersionFromStr gives GUI 4 for a
    // text it does not know.
    SourceSAPRFCGUIVersion = EnumFromOrdinal(AIni.Value(s, QStringLiteral("SourceSAPRFCGUIVersion")),
                                             TSAPGUIVersion::SAPGUI_6_x, TSAPGUIVersion::SAPGUI_7_x);
    SourceSAPRFCFuncName = str("SourceSAPRFCFuncName", QStringLiteral("?"));
    SourceSAPRFCExtractSubMode = EnumFromOrdinal(AIni.Value(s, QStringLiteral("SourceSAPRFCExtractSubMode")),
                                                 TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_FullTransfer,
                                                 TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles);
    SourceSAPRFCExtractPath = str("SourceSAPRFCExtractPath", {});
    SourceJDEXMLDirectory = str("SourceJDEXMLDirectory", {});
    SourceSiebelRepositoryName = str("SourceSiebelRepositoryName", {});
}

// Fills the definition's section in AIni without saving. For the file, types are written as
// ordinals and passwords encoded; for the log, types are written as names, the contents of the
// connection files are added and the three passwords are left out. A new field needs its line
// here, in ReadFrom and in ResetToDefaults.
void TTalvexRepoSetting::WriteTo(TIniTextKW& AIni, bool AForLog) const
{
    const QString& s = IniFileSectionName;
    auto put = [&](const char* key, const QString& v) { AIni.SetValue(s, QLatin1String(key), FlattenLineBreaks(v)); };
    // Gives the contents of the connection file with the password stripped, for the log alone. A
    // blank name, or a file that cannot be found or read, gives an empty entry, so a broken
    // connection does not prevent the log from being written.
    auto udl = [](const QString& def) -> QString {
        if (def.trimmed().isEmpty())
            return {};
        try {
            return DacStripPassword(DacReadUdlFile(ADxConnectionPool().GetFullUDLFileNameByConnectionDefName(def)));
        } catch (const std::exception&) {
            return {};
        }
    };
    // A password that could not be read is written back as it was stored, unless a new one was entered.
    auto putPassword = [&](const char* key, const QString& APassword) {
        // For example, a definition read under another user's key has an empty field and a map
        // entry, so saving puts the old stored text back. In every other case the password is
        // sealed anew, which also moves older forms to U3 and changes the stored text even if the
        // password stayed the same.
        const auto unread = FUnreadablePasswords.find(QLatin1String(key));
        put(key, APassword.isEmpty() && unread != FUnreadablePasswords.end() ? unread->second
                                                                             : TalvexRepoPasswordEncode(APassword));
    };
    put("Name", Name);
    // The breaks are encoded before put sees the text; put would otherwise turn them into blanks
    // and the description would lose its lines.
    put("Description", EncodeLineBreaks(Description));
    // The file holds the ordinal, so the order of the enumerators is part of the file format:
    // inserting one in the middle would change what existing definitions mean.
    put("ERPType", AForLog ? ERPTypeAsDispStringLong() : QString::number(static_cast<int>(ERPType)));
    put("RepoDBConnectionDefName", RepoDBConnectionDefName);
    put("RepoSQLiteDBFileName", RepoSQLiteDBFileName);
    if (AForLog)
        put("RepoDBConnectionDefNameUDLContents", udl(RepoDBConnectionDefName));
    put("RepoUserName", RepoUserName);
    if (!AForLog)
        putPassword("RepoPassword", RepoPassword);
    put("RepoServerType",
        AForLog ? S_SQLServerTypeName(RepoServerType) : QString::number(static_cast<int>(RepoServerType)));
    put("RepoServerCharEncoding", Encoding(RepoServerCharEncoding));
    put("RepoCmdTimeout", QString::number(RepoCmdTimeout));
    put("RepoSQLiteCacheSize", QString::number(RepoSQLiteCacheSize));
    // Written for information: the value is derived by a method, and ReadFrom does not read it
    // back.
    put("RepoMoreThanOneLanguage", BoolText(RepoMoreThanOneLanguage()));
    put("RepoLogicalNameExcludeRules", RepoLogicalNameExcludeRules);
    put("RepoLogicalNameNotEndWithRules", RepoLogicalNameNotEndWithRules);
    put("RepoLogicalNameReplaceRules", RepoLogicalNameReplaceRules);
    put("RepoPhysicalNameExcludeRules", RepoPhysicalNameExcludeRules);
    put("SourceServerType",
        AForLog ? S_SQLServerTypeName(SourceServerType) : QString::number(static_cast<int>(SourceServerType)));
    put("SourceCmdTimeout", QString::number(SourceCmdTimeout));
    put("SourceDBConnectionDefName", SourceDBConnectionDefName);
    if (AForLog)
        put("SourceDBConnectionDefNameUDLContents", udl(SourceDBConnectionDefName));
    put("SourceUserName", SourceUserName);
    if (!AForLog)
        putPassword("SourcePassword", SourcePassword);
    put("SourceTableOwner", SourceTableOwner);
    put("SourceServerSAPPCByteOrder", BoolText(SourceServerSAPPCByteOrder));
    put("SourceSAPViaRFC", BoolText(SourceSAPViaRFC));
    put("SourceSAPRFCApplServer", SourceSAPRFCApplServer);
    put("SourceSAPRFCSystemNo", SourceSAPRFCSystemNo);
    put("SourceSAPRFCClientNo", SourceSAPRFCClientNo);
    put("SourceSAPRFCUserName", SourceSAPRFCUserName);
    if (!AForLog)
        putPassword("SourceSAPRFCPassword", SourceSAPRFCPassword);
    put("SourceSAPRFCLanguage", SourceSAPRFCLanguage);
    put("SourceSAPRFC_SAPRFC_Ini_DestName", SourceSAPRFC_SAPRFC_Ini_DestName);
    put("SourceSAPRFCGUIVersion", AForLog ? SAPGUIVersionToStr(SourceSAPRFCGUIVersion)
                                          : QString::number(static_cast<int>(SourceSAPRFCGUIVersion)));
    put("SourceSAPRFCFuncName", SourceSAPRFCFuncName);
    put("SourceSAPRFCExtractSubMode", AForLog ? SAPRFCExtract_SubModeToStr(SourceSAPRFCExtractSubMode)
                                              : QString::number(static_cast<int>(SourceSAPRFCExtractSubMode)));
    put("SourceSAPRFCExtractPath", SourceSAPRFCExtractPath);
    put("SourceJDEXMLDirectory", SourceJDEXMLDirectory);
    put("SourceSiebelRepositoryName", SourceSiebelRepositoryName);
}

// The file is loaded afresh, so changes made to other sections since the last read are kept, along
// with comments and the keys this class does not know. The section must already exist; for a new
// definition SaveAsNewRepoSetting creates it first.
void TTalvexRepoSetting::WriteToIni_All()
{
    TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
    CheckSection(ini);
    WriteTo(ini, false);
    ini.Save(TIniTextKW::Access::OwnerOnly);
}

// Builds the section in an ini text without a file and returns its lines; nothing reaches the
// disk. The log form is used, so the lines hold no password fields.
QStringList TTalvexRepoSetting::WriteToLogStrList() const
{
    TIniTextKW ini{QString()};
    WriteTo(ini, true);
    return S_SplitLines(ini.Canonical());
}

// Stores this one value without the rest of the object, so other fields changed in memory but not
// yet saved stay out of the file.
void TTalvexRepoSetting::WriteToIni_SAPRFCExtractSubMode()
{
    TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
    CheckSection(ini);
    ini.SetValue(IniFileSectionName, QStringLiteral("SourceSAPRFCExtractSubMode"),
                 QString::number(static_cast<int>(SourceSAPRFCExtractSubMode)));
    ini.Save(TIniTextKW::Access::OwnerOnly);
}

// The key belongs to no field of the class. It survives WriteToIni_All because that only sets its
// own keys in the loaded file.
void TTalvexRepoSetting::WriteToIni_ExtractLanguageSettings(const QString& ASettingStr)
{
    TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
    CheckSection(ini);
    ini.SetValue(IniFileSectionName, QStringLiteral("ExtractLanguageSettings"), ASettingStr);
    ini.Save(TIniTextKW::Access::OwnerOnly);
}

void TTalvexRepoSetting::WriteToIni_ImportRunning(const QString& AValue)
{
    TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
    CheckSection(ini);
    // An empty value removes the key, so a finished run leaves no empty entry behind.
    // ReadFromIni_ImportRunning gives empty text in either case.
    if (AValue.isEmpty())
        ini.DeleteKey(IniFileSectionName, QStringLiteral("ImportRunning"));
    else
        ini.SetValue(IniFileSectionName, QStringLiteral("ImportRunning"), AValue);
    ini.Save(TIniTextKW::Access::OwnerOnly);
}

// A missing section gives empty text here, whereas ReadFromIni_ExtractLanguageSettings raises an
// error for it.
QString TTalvexRepoSetting::ReadFromIni_ImportRunning() const
{
    const TIniTextKW ini(RepoSettingIniFileName());
    return ini.SectionExists(IniFileSectionName) ? ini.Value(IniFileSectionName, QStringLiteral("ImportRunning")) : QString();
}

QString TTalvexRepoSetting::ReadFromIni_ExtractLanguageSettings() const
{
    const TIniTextKW ini(RepoSettingIniFileName());
    CheckSection(ini);
    return ini.Value(IniFileSectionName, QStringLiteral("ExtractLanguageSettings"));
}

// A relative name counts from the folder of the definition file and not from the current
// directory, so the result does not depend on where the program was started. With the definition
// file in /data, "db\repo.db" becomes "/data/db/repo.db". A blank name is returned as it is, since
// joining it would give the folder itself.
QString TTalvexRepoSetting::RepoSQLiteDBFilePath() const
{
    QString name = RepoSQLiteDBFileName;
    name.replace(u'\\', u'/');
    if (name.trimmed().isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QFileInfo(RepoSettingIniFileName()).absoluteDir().filePath(name);
}

QString TTalvexRepoSetting::RepoDatabaseAsText() const
{
    if (RepoServerType == ST::SQLServerSQLite)
        return RepoSQLiteDBFilePath();
    QString text = RepoDBConnectionDefName;
    if (!RepoUserName.isEmpty())
        text += QStringLiteral(", User: ") + RepoUserName;
    return text;
}

// Follows the same rule as RepoSQLiteDBFilePath but trims the name first, so a blank one comes
// back empty.
QString TTalvexRepoSetting::SourceJDEXMLDirectoryPath() const
{
    QString name = SourceJDEXMLDirectory.trimmed();
    name.replace(u'\\', u'/');
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QFileInfo(RepoSettingIniFileName()).absoluteDir().filePath(name);
}

QString TTalvexRepoSetting::DefinitionAsText() const
{
    QStringList l;
    l << QStringLiteral("ERP: ") + ERPTypeAsDispStringLong();
    if (!Description.isEmpty())
        l << QStringLiteral("Description: ") + QString(Description).replace(CrLf, QStringLiteral(";"));
    l << QStringLiteral("Repository - DB Type: ") + S_SQLServerTypeName(RepoServerType);
    if (RepoServerType == ST::SQLServerSQLite)
        l << QStringLiteral("Repository - DB File: ") + RepoSQLiteDBFileName;
    else
        l << QStringLiteral("Repository - DB Connect: ") + RepoDBConnectionDefName + QStringLiteral(", User: ") +
                 RepoUserName;
    // Both conditions are needed: SourceSAPViaRFC is true by default for every ERP type, so on its
    // own it would describe a database source as an RFC one.
    const bool sap = ERPType == TERPType::ERPTypeSAP || ERPType == TERPType::ERPTypeSAPBW;
    if (!sap || !SourceSAPViaRFC) {
        l << QStringLiteral("Source - DB Type: ") + S_SQLServerTypeName(SourceServerType);
        l << QStringLiteral("Source - DB Connect: ") + SourceDBConnectionDefName + QStringLiteral(", User: ") +
                 SourceUserName;
    } else {
        // A destination name takes precedence over server and system number, which are then left
        // out of the text.
        if (!SourceSAPRFC_SAPRFC_Ini_DestName.trimmed().isEmpty())
            l << QStringLiteral("Source SAP-RFC - Destination Name: ") + SourceSAPRFC_SAPRFC_Ini_DestName;
        else
            l << QStringLiteral("Source SAP-RFC - Server: ") + SourceSAPRFCApplServer +
                     QStringLiteral(", System No: ") + SourceSAPRFCSystemNo;
        l << QStringLiteral("Source SAP-RFC - Client No: ") + SourceSAPRFCClientNo + QStringLiteral(", User: ") +
                 SourceSAPRFCUserName;
    }
    return l.join(CrLf);
}

// Every line ends with a line break, the last included, while DefinitionAsText puts breaks only
// between its lines. The choice between database and RFC source follows the same test there and
// must stay in step.
QString TTalvexRepoSetting::ExtractDefinitionAsText() const
{
    QString t;
    auto line = [&](const QString& s) { t += s + CrLf; };
    const bool sap = ERPType == TERPType::ERPTypeSAP || ERPType == TERPType::ERPTypeSAPBW;
    if (!sap || !SourceSAPViaRFC) {
        line(QStringLiteral("DB Connect: ") + SourceDBConnectionDefName);
        line(QStringLiteral("DB User: ") + SourceUserName);
        if (!SourceTableOwner.isEmpty())
            line(QStringLiteral("DB TableOwner: ") + SourceTableOwner);
        if (ERPType == TERPType::ERPTypeJDED)
            line(ERPTypeAsDispStringShort() + QStringLiteral(" XML Directory: ") + SourceJDEXMLDirectory);
        if (ERPType == TERPType::ERPTypeSiebel)
            line(ERPTypeAsDispStringShort() + QStringLiteral(" Repository Name: ") + SourceSiebelRepositoryName);
    } else {
        if (!SourceSAPRFC_SAPRFC_Ini_DestName.trimmed().isEmpty()) {
            line(QStringLiteral("SAP Dest Name: ") + SourceSAPRFC_SAPRFC_Ini_DestName);
        } else {
            line(QStringLiteral("SAP Appl Server: ") + SourceSAPRFCApplServer);
            line(QStringLiteral("SAP System No: ") + SourceSAPRFCSystemNo);
        }
        line(QStringLiteral("SAP Client No: ") + SourceSAPRFCClientNo);
        line(QStringLiteral("SAP User: ") + SourceSAPRFCUserName);
        line(QStringLiteral("Temp Path:") + SourceSAPRFCExtractPath);
    }
    line(QStringLiteral("Repo DB: ") + S_SQLServerTypeName(RepoServerType));
    line(QStringLiteral("Repo DB Array Command Size (min/max): ") + QString::number(RepoServerADParamArraySizeMin()) +
         u'/' + QString::number(RepoServerADParamArraySizeMax()));
    return t;
}

QString TTalvexRepoSetting::SAPSourceExtractModeToStr() const
{
    return SourceSAPViaRFC ? QStringLiteral("RFC / ") + SAPRFCExtract_SubModeToStr(SourceSAPRFCExtractSubMode)
                           : QStringLiteral("Direct");
}

// The dot belongs to the prefix, so an empty owner gives nothing at all and the table name stays
// unqualified; owner "OWN" and table "T1" give "OWN.T1".
QString TTalvexRepoSetting::SourceTableOwnerSQLPrefix() const
{
    return SourceTableOwner.isEmpty() ? QString() : SourceTableOwner + u'.';
}

QString TTalvexRepoSetting::ExpandSourceTableNameWithTableOwner(const QString& ATableName) const
{
    return SourceTableOwnerSQLPrefix() + ATableName;
}

QString TTalvexRepoSetting::SourceSiebelRepositoryID() const
{
    // The name is kept as "ID | text": "1-AB | Main" gives "1-AB". A position below 1 means that
    // the separator is missing or that no ID stands before it, and both give the marker text
    // instead of an empty ID.
    const qsizetype at = SourceSiebelRepositoryName.indexOf(QStringLiteral(" | "));
    return at >= 1 ? SourceSiebelRepositoryName.left(at) : QStringLiteral("-UNDEF-");
}

// The question mark for the other types is the same placeholder that ResetToDefaults sets for the
// function name.
QString TTalvexRepoSetting::SourceSAPRFCFuncNameDefaultByERPType(TERPType AERPType)
{
    if (AERPType == TERPType::ERPTypeSAP)
        return QStringLiteral("Z_TALVEX_RFCS_DDEXPV5");
    if (AERPType == TERPType::ERPTypeSAPBW)
        return QStringLiteral("Z_TALVEX_RFCS_BWEXPV5");
    return QStringLiteral("?");
}

QString TTalvexRepoSetting::SourceDictionaryTableByERPType(TERPType AERPType)
{
    switch (AERPType) {
    case TERPType::ERPTypeSAP:
        return QStringLiteral("DD01L");
    case TERPType::ERPTypeSAPBW:
        return QStringLiteral("RSDCUBE");
    case TERPType::ERPTypeJDED:
        return QStringLiteral("F9210");
    case TERPType::ERPTypePSoft:
        return QStringLiteral("PSRECDEFN");
    case TERPType::ERPTypeSiebel:
        return QStringLiteral("S_REPOSITORY");
    case TERPType::ERPTypeORAEBS:
        return QStringLiteral("FND_APPLICATION");
    // ERP types without an entry give an empty name, which callers have to test before building a
    // statement with it.
    default:
        return {};
    }
}

QString TTalvexRepoSetting::SourceSAPRFCFuncVersionByERPType(TERPType AERPType)
{
    if (AERPType == TERPType::ERPTypeSAP)
        return QStringLiteral("5.0.1*");
    if (AERPType == TERPType::ERPTypeSAPBW)
        return QStringLiteral("BW5.0.*");
    return QStringLiteral("?");
}

// A known source type is taken as it is. The ERP type decides only when the source is unknown,
// with Oracle as the last resort, so the result is never the unknown type.
TSQLServerTypeKW TTalvexRepoSetting::SourceServerTypeSkemaExport() const
{
    if (SourceServerType != ST::SQLServerUnknown)
        return SourceServerType;
    switch (ERPType) {
    case TERPType::ERPTypeJDED:
        return ST::SQLServerAccess;
    case TERPType::ERPTypeSiebel:
    case TERPType::ERPTypeSiebelALY:
        return ST::SQLServerMSSQL;
    default:
        return ST::SQLServerOracle;
    }
}

bool TTalvexRepoSetting::RepoServerIsUTF8() const
{
    return RepoServerCharEncoding == TDBServerCharEncoding::dbsvr_Encoding_UTF8;
}

namespace {
// The per-server constants of the bulk statements and texts.
struct ServerLimits
{
    // The rows in LimitsOf fill these fields by position, so a new field or another order needs
    // every row changed.
    int ArrayMin, ArrayMax, ArrayFix, LongDescLength;
    bool HasConnectionTimeout;
};
// One table serves both sides: the repository limits look it up with RepoServerType, the source's
// timeout question with SourceServerType. Server types without a case of their own get the
// cautious 500 rows and no connection timeout.
ServerLimits LimitsOf(TSQLServerTypeKW AType)
{
    switch (AType) {
    case ST::SQLServerOracle:
        return {500, 10000, 5000, 3999, false};
    case ST::SQLServerMSSQL:
        return {1000, 1000, 5000, 3999, true};
    case ST::SQLServerDB2:
        return {2000, 2000, 2000, 2999, true};
    case ST::SQLServerSQLite:
        return {500, 10000, 5000, 3999, false};
    case ST::SQLServerInterBase:
        // As wide as its long-text columns (see the repository scripts).
        return {500, 500, 500, 2000, false};
    default:
        return {500, 500, 500, 3999, false};
    }
}
} // namespace

int TTalvexRepoSetting::RepoServerADParamArraySizeMin() const
{
    return LimitsOf(RepoServerType).ArrayMin;
}
int TTalvexRepoSetting::RepoServerADParamArraySizeMax() const
{
    return LimitsOf(RepoServerType).ArrayMax;
}
int TTalvexRepoSetting::RepoServerADParamArraySizeFixValue() const
{
    return LimitsOf(RepoServerType).ArrayFix;
}
int TTalvexRepoSetting::RepoServerDDLongDescLength() const
{
    return LimitsOf(RepoServerType).LongDescLength;
}
bool TTalvexRepoSetting::RepoDatabaseTypeHasConnectionTimeout() const
{
    return LimitsOf(RepoServerType).HasConnectionTimeout;
}
bool TTalvexRepoSetting::SrcDatabaseTypeHasConnectionTimeout() const
{
    return LimitsOf(SourceServerType).HasConnectionTimeout;
}

TDD_TableTypeSet TTalvexRepoSetting::SupportedDD_TableTypeSet() const
{
    using TT = TDD_TableType;
    switch (ERPType) {
    case TERPType::ERPTypeSAP:
        return {TT::dd_tabletype_Transp, TT::dd_tabletype_SAPPool, TT::dd_tabletype_SAPCluster};
    case TERPType::ERPTypeSAPBW:
        // The range takes in everything between the two enumerators, so a table type added between
        // them in the enumeration becomes supported here without further change.
        return TDD_TableTypeSet::Range(TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_LogicalChar);
    default:
        return {TT::dd_tabletype_Transp};
    }
}

TDD_ViewTypeSet TTalvexRepoSetting::SupportedDD_ViewTypeSet() const
{
    TDD_ViewTypeSet set;
    // Without global settings or an entry for the ERP type the set stays empty, which means no
    // view type is supported.
    const TERPTypeObj* erp = TalvexGlobalSetting ? TalvexGlobalSetting->GetERPTypeObj(ERPType) : nullptr;
    if (!erp)
        return set;
    if (erp->HasDBView)
        set.Include(TDD_ViewType::dd_viewtype_DBView);
    // The view types for the five business objects must follow each other in the enumeration:
    // object 3 maps to dd_viewtype_BO1 plus 2. An object without a name does not exist for this
    // ERP and is left out.
    for (int i = 1; i <= 5; ++i)
        if (!erp->GetBusinessObjName(i).isEmpty())
            set.Include(static_cast<TDD_ViewType>(static_cast<int>(TDD_ViewType::dd_viewtype_BO1) + i - 1));
    return set;
}

// The clean-up names every description of a repository, hundreds of thousands of nearly all different texts,
// so the rules are applied in place on the characters: the character rules in order on each character (the same
// as replacing each rule's character everywhere, one rule after the other), then each pair rule left to right
// without rescanning, a text copied only where its pair occurs.
QString TTalvexRepoSetting::GetValidLogicalName(const QString& AStr) const
{
    const QString& exclude = RepoLogicalNameExcludeRules;
    const QString& replace = RepoLogicalNameReplaceRules;
    QString s = AStr;
    // A further pass is made only after a forbidden last character was cut. With the default rules
    // "Plant (" becomes "Plant {", then "Plant{", loses the brace and passes the second time as
    // "Plant". Each pass but the last shortens the text and no rule lengthens it, so the loop
    // ends.
    for (;;) {
        s = s.trimmed();
        if (exclude.size() >= 3) {
            const QChar* rules = exclude.constData();
            // Leaves out an incomplete rule at the end: of 22 characters 21 are used, so rules[i +
            // 1] stays within the text.
            const qsizetype ruleEnd = exclude.size() - exclude.size() % 3;
            for (qsizetype c = 0; c < s.size(); ++c) {
                QChar ch = s.at(c);
                // No break after a hit: the replaced character goes on to the later rules. With
                // "ab|bc|" an a ends as c, just as it would if each rule ran over the whole text
                // in turn.
                for (qsizetype i = 0; i < ruleEnd; i += 3)
                    if (ch == rules[i])
                        ch = rules[i + 1];
                // Writing only real changes keeps s sharing its data with AStr while nothing
                // differs; the first write access would copy the text.
                if (ch != s.at(c))
                    s[c] = ch;
            }
        }
        for (qsizetype i = 0; i + 4 <= replace.size(); i += 4) {
            const QChar a = replace.at(i), b = replace.at(i + 1);
            const QChar* text = s.constData();
            const qsizetype length = s.size();
            qsizetype at = 0;
            // Looks for the first occurrence before anything is allocated. If the pair is absent,
            // at stops on the last character and the rule is skipped without a copy.
            while (at + 1 < length && !(text[at] == a && text[at + 1] == b))
                ++at;
            if (at + 1 >= length)
                continue;
            QString out;
            out.reserve(length);
            out.append(text, at);
            while (at < length) {
                // The character put out is not looked at again by this rule, so "a----b" becomes
                // "a--b" and not "a-b".
                if (at + 1 < length && text[at] == a && text[at + 1] == b) {
                    out.append(replace.at(i + 2));
                    at += 2;
                } else {
                    out.append(text[at++]);
                }
            }
            // The pointer text refers to the old characters, so s may be replaced only now, after
            // the copying is finished.
            s = std::move(out);
        }
        s = s.trimmed();
        // The length test keeps the last remaining character, so a name made of "-" alone stays
        // "-" and does not become empty.
        if (s.size() > 1 && RepoLogicalNameNotEndWithRules.contains(s.back())) {
            s.chop(1);
            continue;
        }
        return s;
    }
}

// Each rule replaces its character everywhere, and runs are not merged: with the default rules "A
// - B" becomes "A___B". Unlike the logical name there is no pair rule and no check of the last
// character.
QString TTalvexRepoSetting::GetValidPhysicalName(const QString& AStr) const
{
    QString s = AStr.trimmed();
    for (qsizetype i = 0; i + 3 <= RepoPhysicalNameExcludeRules.size(); i += 3)
        s.replace(RepoPhysicalNameExcludeRules.at(i), RepoPhysicalNameExcludeRules.at(i + 1));
    return s.trimmed();
}

// Sheets are separate per ERP type, with the type's unique ID in front of the name. AXLSName is
// set before the file is opened, so it can be named in the error text here and in those of the
// caller.
WorkbookSheet TTalvexRepoSetting::RuleBasedRelats_OpenDataSetFromTalvexSettings(QString& AXLSName) const
{
    const QString sheet = ERPTypeAsUniqueID() + QStringLiteral("RuleBasedRelationships$");
    AXLSName = TalvexSettingsCustXLSFileName();
    try {
        return OpenXLSConnection(AXLSName, sheet);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("TTalvexRepoSetting.RuleBasedRelats_OpenDataSetFromTalvexSettings - Sheet: ") +
                        QuotedStr(sheet) + QStringLiteral(" XLS: ") + QuotedStr(AXLSName) +
                        QStringLiteral(" / Error: ") + QString::fromUtf8(e.what()));
    }
}

// Gives the parent tables of active rules that are marked for the extended relations, each once
// and sorted. A single invalid flag rejects the whole sheet, so a typing error is reported instead
// of dropping a rule unnoticed.
QStringList TTalvexRepoSetting::LoadExtendedRelatParentsFromFromTalvexSettings() const
{
    QString xls;
    const WorkbookSheet sheet = RuleBasedRelats_OpenDataSetFromTalvexSettings(xls);
    QStringList parents;
    int line = 1;
    try {
        for (int r = 0; r < sheet.RowCount(); ++r) {
            line = r + 2;
            const QString parent = sheet.Value(r, QStringLiteral("ParentTableName"));
            const QString notActive = sheet.Value(r, QStringLiteral("RuleNotActive"));
            const QString ext = sheet.Value(r, QStringLiteral("ExtRelGenParent"));
            // Only an empty cell or a capital X is valid; a small x raises the error too.
            if (!notActive.isEmpty() && notActive != u"X")
                throw Exception(QStringLiteral("RuleNotActive Flag has to be empty or set to 'X'"));
            if (!ext.isEmpty() && ext != u"X")
                throw Exception(QStringLiteral("ExtRelGenParent Flag has to be empty or set to 'X'"));
            if (notActive.isEmpty() && !parent.isEmpty() && ext == u"X" && !parents.contains(parent))
                parents << parent;
        }
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("TTalvexRepoSetting.LoadExtendedRelatParentsFromFromTalvexSettings: Error "
                                       "reading line ") +
                        QString::number(line) + QStringLiteral(" - Sheet: ") +
                        QuotedStr(ERPTypeAsUniqueID() + QStringLiteral("RuleBasedRelationships")) +
                        QStringLiteral(" XLS: ") + QuotedStr(xls) + QStringLiteral(" / Error: ") +
                        QString::fromUtf8(e.what()));
    }
    parents.sort();
    return parents;
}

// ---- The definition file --------------------------------------------------------------------------

TTalvexRepoSettingMgr::TTalvexRepoSettingMgr() : FIniFileName(RepoSettingIniFileName()) {}

TTalvexRepoSettingMgr::~TTalvexRepoSettingMgr() = default;

// Makes sure that the file exists, creating it empty with its folder if need be. Failure is
// reported by false and AErrorString, not by an exception. The path is worked out anew because the
// program option behind it may have changed.
bool TTalvexRepoSettingMgr::CheckRepoIniFileName(QString& AErrorString)
{
    AErrorString.clear();
    FIniFileName = RepoSettingIniFileName();
    if (QFileInfo::exists(FIniFileName))
        return true;
    try {
        QDir().mkpath(QFileInfo(FIniFileName).absolutePath());
        QFile f(FIniFileName);
        // The file will hold enciphered passwords: its owner's only.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            SchemabankError(QStringLiteral("Repository definition File already exists: ") + QuotedStr(FIniFileName));
    } catch (const std::exception& e) {
        AErrorString = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Replaces the whole list with what the file holds now. The previous objects are freed, so
// pointers and references to them must not be kept across this call;
// CopyRepoSettingByIniFileSectionName calls it too.
void TTalvexRepoSettingMgr::ReadRepoSettings()
{
    FIniFileName = RepoSettingIniFileName();
    FReadWarnings.clear();
    TIniTextKW ini(FIniFileName, TIniTextKW::Comments::Keep);
    // A line that is neither a section nor a key (a damaged file): named and skipped, so that the other
    // definitions stay reachable; the file itself is left alone until the user mends it.
    {
        QFile f(FIniFileName);
        if (f.open(QIODevice::ReadOnly)) {
            // The raw lines are read apart from the parsed text, because the line number and the
            // wording of an ignored line are needed for the warning.
            const QStringList lines = S_SplitLines(S_AnsiBytesToString(f.readAll()));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString line = lines.at(i).trimmed();
                // Blank lines, comments, sections and anything with an equals sign pass. The test
                // is on the trimmed line, so indentation does not matter.
                if (line.isEmpty() || line.startsWith(u';') || line.contains(u'=') ||
                    (line.startsWith(u'[') && line.endsWith(u']')))
                    continue;
                FReadWarnings << QStringLiteral("Repository definition File ") + QuotedStr(FIniFileName) +
                                     QStringLiteral(" is damaged: line %1 is neither a [section] nor a key=value "
                                                    "line and is ignored: ")
                                         .arg(i + 1) +
                                     QuotedStr(line.left(80));
            }
        }
    }
    // Read everything first: a section that cannot be read leaves the list and the file as they were.
    std::vector<std::unique_ptr<TTalvexRepoSetting>> items;
    for (const QString& section : ini.SectionNames()) {
        // Other sections belong to the file as a whole and are not definitions.
        if (!section.startsWith(QLatin1String("REPO_")))
            continue;
        auto setting = std::make_unique<TTalvexRepoSetting>();
        setting->SetIniFileSectionName(section);
        // The loaded text is passed in, so all definitions come from the same state of the file
        // and it is not opened again for each.
        setting->ReadFromIni_All(&ini);
        items.push_back(std::move(setting));
    }
    // A file without a version counts as 0. The sections below are removed once and the new number
    // is stored, so later reads leave the file unwritten. With warnings present this waits,
    // because saving could drop the lines that were not understood.
    if (FReadWarnings.isEmpty() && IntFrom(ini.Value(IniSettingsSection, QStringLiteral("VERS")), 0) != IniVersion) {
        ini.SetValue(IniSettingsSection, QStringLiteral("VERS"), QString::number(IniVersion));
        for (const char* legacy : {"EXTRACT_LANGUAGES_ERP_SAP", "EXTRACT_LANGUAGES_ERP_PeopleSoft",
                                   "EXTRACT_LANGUAGES_ERP_JDE", "EXTRACT_LANGUAGES_ERP_Other", "DOMAIN_TYPE_CONVERSION",
                                   "JDEHINTS_DIMENSION_TABLES", "PSOFTHINTS_PARENT_TABLES"})
            ini.EraseSection(QLatin1String(legacy));
        ini.Save(TIniTextKW::Access::OwnerOnly);
    }
    // The list changes only after all reading and the possible save have succeeded; an exception
    // before this point leaves the old definitions in use.
    FItems = std::move(items);
    TADxConnectionPoolKW& pool = ADxConnectionPool();
    // The definition file's folder becomes the place for connection files only while no path is
    // set, so a path chosen earlier stays in force.
    if (pool.SchemabankUDLPath().isEmpty())
        pool.SetCurrentUDLPath(QFileInfo(FIniFileName).absolutePath() + u'/');
}

// Compares exactly and gives -1 when the section is not in the list. The index holds only until
// the list is next changed.
int TTalvexRepoSettingMgr::FindRepoSettingIndexByIniFileSectionName(const QString& AName) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->IniFileSectionName == AName)
            return static_cast<int>(i);
    return -1;
}

// Case is ignored, and nothing here keeps names unique: if two definitions share one, the first in
// the list is found. Empty text means no match.
QString TTalvexRepoSettingMgr::FindRepoSettingIniFileSectByRepoName(const QString& AName) const
{
    for (const auto& s : FItems)
        if (s->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return s->IniFileSectionName;
    return {};
}

// Reads from the file and not from the list, so the caller gets an independent object of its own
// and unsaved changes in the list are not seen. A missing section raises an error.
std::unique_ptr<TTalvexRepoSetting>
TTalvexRepoSettingMgr::CreateRepoSettingByIniFileSectionName(const QString& AName) const
{
    auto s = std::make_unique<TTalvexRepoSetting>();
    s->SetIniFileSectionName(AName);
    s->ReadFromIni_All();
    return s;
}

// Looks in the file, not in the list, and takes the lowest free number: with REPO_0 and REPO_2
// present it gives REPO_1. The name is not reserved until a section is written, so it should be
// used at once.
QString TTalvexRepoSettingMgr::FindNextFreeIniFileSectionName() const
{
    const TIniTextKW ini(RepoSettingIniFileName());
    for (int i = 0; i <= 999; ++i) {
        const QString name = QStringLiteral("REPO_%1").arg(i);
        if (!ini.SectionExists(name))
            return name;
    }
    SchemabankError(QStringLiteral("internal error: Failed to FindNextFreeIniFileSectionName"));
}

namespace {
void CreateSection(const QString& ASection)
{
    TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
    // An empty name is enough to make the section exist, which WriteToIni_All demands before it
    // writes.
    ini.SetValue(ASection, QStringLiteral("Name"), QString());
    ini.Save(TIniTextKW::Access::OwnerOnly);
}
} // namespace

void TTalvexRepoSettingMgr::SaveAsNewRepoSetting(TTalvexRepoSetting& ARepoSetting)
{
    const QString section = FindNextFreeIniFileSectionName();
    CreateSection(section);
    // From here on the caller's object belongs to the new section, and its later saves go there.
    // The list gets an object of its own, read back from the file.
    ARepoSetting.SetIniFileSectionName(section);
    ARepoSetting.WriteToIni_All();
    FItems.push_back(CreateRepoSettingByIniFileSectionName(section));
}

void TTalvexRepoSettingMgr::CopyRepoSettingByIniFileSectionName(const QString& AFileSectionNameCopyFrom,
                                                                const QString& ARepoNameCopyTo,
                                                                QString& ARepoIniFileSectionNameCopyTo)
{
    const int at = FindRepoSettingIndexByIniFileSectionName(AFileSectionNameCopyFrom);
    // The position serves only as proof that the source is in the list; the copy itself is made
    // from the file.
    if (at < 0)
        SchemabankError(QStringLiteral("Failed to get Repository setting / Section ") +
                        QuotedStr(AFileSectionNameCopyFrom) + QStringLiteral(" not found in Mgr list"));
    try {
        const QString section = FindNextFreeIniFileSectionName();
        // Every key of the original's section, the ones the setting does not read (the extraction's language
        // selection) and the ones it would write with its defaults (the RFC switch of an ERP without RFC) alike.
        TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
        // Passwords are copied in their stored form without being decoded, so even one that this
        // user cannot read is carried over intact.
        for (const QString& ident : ini.Idents(AFileSectionNameCopyFrom))
            ini.SetValue(section, ident, ini.Value(AFileSectionNameCopyFrom, ident));
        // Must follow the loop, which has just copied the original's name into the new section.
        ini.SetValue(section, QStringLiteral("Name"), ARepoNameCopyTo);
        ini.Save(TIniTextKW::Access::OwnerOnly);
        // Set only after a successful save, so a failure does not hand the caller a section that
        // was never stored.
        ARepoIniFileSectionNameCopyTo = section;
    } catch (...) {
        // The list is brought in line with the file after a failure as well, before the error goes
        // on to the caller.
        ReadRepoSettings();
        throw;
    }
    ReadRepoSettings();
}

void TTalvexRepoSettingMgr::DeleteRepoSettingByIniFileSectionName(const QString& AName)
{
    const int at = FindRepoSettingIndexByIniFileSectionName(AName);
    if (at < 0)
        SchemabankError(QStringLiteral("Failed to delete Repository setting / Section ") + QuotedStr(AName) +
                        QStringLiteral(" not found in Mgr list"));
    TIniTextKW ini(RepoSettingIniFileName(), TIniTextKW::Comments::Keep);
    // The list may be older than the file, so the section is looked for in both; if it is gone
    // from the file, nothing is changed.
    if (!ini.SectionExists(AName))
        SchemabankError(QStringLiteral("Failed to delete Repository setting / Section ") + QuotedStr(AName) +
                        QStringLiteral(" not in ini file"));
    ini.EraseSection(AName);
    ini.Save(TIniTextKW::Access::OwnerOnly);
    // The entry leaves the list only after the file was saved, so a failed save keeps both in
    // step. The object is freed here, and pointers to it become invalid.
    FItems.erase(FItems.begin() + at);
}

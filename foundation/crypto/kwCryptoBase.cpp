/*
 * Supplies the common part of hashes and block ciphers; derived classes add the digest steps and
 * the single-block operations. Hash calls for strings, files and streams all end in HashInit,
 * HashUpdate and HashFinal, in that order. Cipher calls for strings, streams and files all end in
 * TransformBuffer, which keeps its chain block between calls, so a key must be set first and one
 * object can work on only one chained sequence at a time. INI protection joins both halves: it
 * stores a digest of the file's canonical text in the file itself, enciphered if a cipher is
 * given, and later compares it.
 */
#include "crypto/kwCryptoBase.h"
#include "utils/kwStrUtils.h"
#include "AnsiCodePage.h"

#include "utils/kwError.h"
#include "utils/kwIniText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <QtEndian>

#include <cstring>

namespace {

// Has to be a multiple of the cipher's block length, as 4096 is of 16 (256 blocks). Otherwise
// TransformBuffer would treat the end of every chunk as the partial end of the data.
constexpr qint64 ChunkSize = 4096;

QString ToHex(const QByteArray& bytes) { return S_BufferToHex(bytes, false); }
QByteArray FromHex(const QString& hex) { return S_HexToBuffer(hex, false); }

// Fixes the byte order, so digests and ciphertexts of the same text agree on every platform: "A"
// (U+0041) becomes the bytes 41 00.
QByteArray Utf16LeBytes(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Reverses Utf16LeBytes. The integer division drops an odd last byte, so 5 bytes give 2
// characters.
QString FromUtf16LeBytes(const QByteArray& bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

[[noreturn]] void RaiseFileError(const QString& verb, const QFileDevice& file)
{
    throw Exception(QStringLiteral("Cannot %1 file \"%2\". %3").arg(verb, file.fileName(), file.errorString()));
}

void OpenForRead(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError(QStringLiteral("open"), file);
}

// A null list, which stands for the whole file, gives an empty text.
QString SectionListText(const QStringList* list)
{
    QString text;
    if (list)
        for (const QString& name : *list)
            text += name + QStringLiteral("\r\n");
    return text;
}

} // namespace

// ---- TCryptoHashKW --------------------------------------------------------------------------------

QByteArray TCryptoHashKW::HashBytes(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a non-const array; the copy shares its data with the original, so
    // this costs little.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    HashInit();
    HashUpdate(buffer);
    return HashFinal();
}

// The string entry points pass through here and refuse empty input. HashFile and HashStream do
// not, so an empty file goes to the hash like any other.
QByteArray TCryptoHashKW::CheckedHash(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        SchemabankError(ClassName() + QStringLiteral(": An empty AnsiString cannot be crypted or hashed"));
    return HashBytes(bytes);
}

QByteArray TCryptoHashKW::HashAnsiString(const QByteArray& AString)
{
    return CheckedHash(AString);
}

// The digest depends on the encoding: "A" is hashed as 41 00 here but as the single byte 41 in
// HashUTF8String, so both sides of a comparison must use the same method.
QByteArray TCryptoHashKW::HashUnicodeString(const QString& AString)
{
    return CheckedHash(Utf16LeBytes(AString));
}

QByteArray TCryptoHashKW::HashUTF8String(const QString& AString)
{
    return CheckedHash(AString.toUtf8());
}

QByteArray TCryptoHashKW::HashFile(const QString& AFileName)
{
    QFile file(AFileName);
    OpenForRead(file);
    return HashStream(file);
}

QByteArray TCryptoHashKW::HashStream(QIODevice& AStream)
{
    // The digest covers the stream from its beginning, wherever the caller had left the position.
    AStream.seek(0);
    HashInit();
    HashUpdate(AStream);
    return HashFinal();
}

QString TCryptoHashKW::HashAnsiStringAsHex(const QByteArray& AString) { return ToHex(HashAnsiString(AString)); }
QString TCryptoHashKW::HashUnicodeStringAsHex(const QString& AString) { return ToHex(HashUnicodeString(AString)); }
QString TCryptoHashKW::HashUTF8StringAsHex(const QString& AString) { return ToHex(HashUTF8String(AString)); }
QString TCryptoHashKW::HashFileAsHex(const QString& AFileName) { return ToHex(HashFile(AFileName)); }
QString TCryptoHashKW::HashStreamAsHex(QIODevice& AStream) { return ToHex(HashStream(AStream)); }

namespace {

// Takes the INI text by value, because removing the digest entry and the unlisted sections must
// not touch the caller's object, which ProtectionSet goes on to save.
QByteArray IniDigest(TCryptoHashKW& hash, TIniTextKW ini, const QString& section, const QString& ident,
                     const QStringList* list)
{
    // The digest cannot cover its own stored value: at the check the entry is filled, while at the
    // time of setting it was still empty.
    ini.DeleteKey(section, ident);
    if (list)
        ini.KeepSections(*list);
    const QString text = ini.Canonical();
    // Nothing left to hash is raised as an error, so a mistyped section list does not pass for a
    // protected file.
    if (text.isEmpty())
        SchemabankError(hash.ClassName() + QStringLiteral(": IniFile empty for sections that has to be hashed\r\n")
                        + QStringLiteral("Sections: ") + SectionListText(list));
    return hash.HashAnsiString(text.toUtf8());
}

} // namespace

// The digest is stored in hexadecimal even without a cipher: its raw bytes may hold line breaks,
// blanks or "=" that an INI line cannot carry.
void TCryptoHashKW::ProtectionSet(const QString& AFileName, const QString& AHashSection, const QString& AHashIdent,
                                  const QStringList* ASectionList, TCryptoSymKW* oCry)
{
    TIniTextKW ini(AFileName);
    // The digest covers the file as it is written: a hash section that does not exist yet is there
    // at the check, and an empty section is part of the canonical text.
    ini.SetValue(AHashSection, AHashIdent, QString());
    const QByteArray digest = IniDigest(*this, ini, AHashSection, AHashIdent, ASectionList);
    // Replaces the empty placeholder by the digest. ProtectionOk must be given a cipher with the
    // same key, or none if none was used here.
    ini.SetValue(AHashSection, AHashIdent, oCry ? oCry->EncryptFromAnsiStringToHex(digest) : ToHex(digest));
    ini.Save();
}

// Returns false for a missing, undecodable or different digest. Errors from IniDigest, such as no
// content in the listed sections, are raised to the caller instead, because that call stands
// outside the try block.
bool TCryptoHashKW::ProtectionOk(const QString& AFileName, const QString& AHashSection, const QString& AHashIdent,
                                 const QStringList* ASectionList, TCryptoSymKW* oCry)
{
    const TIniTextKW ini(AFileName);
    const QByteArray digest = IniDigest(*this, ini, AHashSection, AHashIdent, ASectionList);
    const QString stored = ini.Value(AHashSection, AHashIdent);
    if (stored.isEmpty())
        return false;
    // A stored value that was edited by hand may fail to decode or decrypt; that counts as a
    // failed check, not as a program error.
    try {
        return (oCry ? oCry->DecryptToAnsiStringFromHex(stored) : FromHex(stored)) == digest;
    } catch (const std::exception&) {
        return false;
    }
}

void TCryptoHashKW::IniFileSectionsHashProtectionSet(const QString& AFileName, const QString& AHashSection,
                                                     const QString& AHashIdent, const QStringList& ASectionList,
                                                     TCryptoSymKW* oCry)
{
    ProtectionSet(AFileName, AHashSection, AHashIdent, &ASectionList, oCry);
}

bool TCryptoHashKW::IniFileSectionsHashProtectionOk(const QString& AFileName, const QString& AHashSection,
                                                    const QString& AHashIdent, const QStringList& ASectionList,
                                                    TCryptoSymKW* oCry)
{
    return ProtectionOk(AFileName, AHashSection, AHashIdent, &ASectionList, oCry);
}

void TCryptoHashKW::IniFileHashProtectionSet(const QString& AFileName, const QString& AHashSection,
                                             const QString& AHashIdent, TCryptoSymKW* oCry)
{
    ProtectionSet(AFileName, AHashSection, AHashIdent, nullptr, oCry);
}

bool TCryptoHashKW::IniFileHashProtectionOk(const QString& AFileName, const QString& AHashSection,
                                            const QString& AHashIdent, TCryptoSymKW* oCry)
{
    return ProtectionOk(AFileName, AHashSection, AHashIdent, nullptr, oCry);
}

// ---- TCryptoSymKW ---------------------------------------------------------------------------------

int TCryptoSymKW::MaxKeyLengthInBytes() const
{
    // Reached only when a cipher class does not override the method; InitKeyWithHash needs the
    // value to cut its key.
    SchemabankError(ClassName() + QStringLiteral(": please overwrite method 'MaxKeyLengthInBytes'!"));
}

int TCryptoSymKW::InternalBufferLengthInBytes() const
{
    SchemabankError(ClassName() + QStringLiteral(": please overwrite method 'InternalBufferLengthInBytes'!"));
}

void TCryptoSymKW::InitKey(const QByteArray& AKey)
{
    InitKeyInternal(AKey);
}

// Derives a key from a text by joining its digest with the digest of the text without its first
// byte. With a 20-byte hash and a 32-byte maximum, the 40 joined bytes are cut to 32; a shorter
// result is used as it is. The text needs at least two bytes, since HashAnsiString refuses the
// empty rest of a one-byte text.
void TCryptoSymKW::InitKeyWithHash(const QByteArray& AStringToHash, TCryptoHashClassKW AHashClass)
{
    const std::unique_ptr<TCryptoHashKW> hash = AHashClass();
    QByteArray key = hash->HashAnsiString(AStringToHash) + hash->HashAnsiString(AStringToHash.mid(1));
    key.truncate(MaxKeyLengthInBytes());
    InitKey(key);
    // Overwrites the local key bytes once InitKey has used them.
    key.fill('\0');
}

void TCryptoSymKW::EraseKey()
{
    BurnKey();
}

void TCryptoSymKW::EncryptBuffer(const void* ABufferFrom, void* ABufferTo, int ASize,
                                 bool AResetBufferReadWriteInternal)
{
    TransformBuffer(ABufferFrom, ABufferTo, ASize, AResetBufferReadWriteInternal, true);
}

void TCryptoSymKW::DecryptBuffer(const void* ABufferFrom, void* ABufferTo, int ASize,
                                 bool AResetBufferReadWriteInternal)
{
    TransformBuffer(ABufferFrom, ABufferTo, ASize, AResetBufferReadWriteInternal, false);
}

// Works in two ways. ECB transforms each block alone and requires whole blocks. Any other mode
// chains the blocks: a plain block is XORed with the previous cipher block before enciphering, and
// decrypting undoes this in reverse order. The output has the length of the input in both cases.
void TCryptoSymKW::TransformBuffer(const void* from, void* to, int size, bool reset, bool encrypt)
{
    const int bs = InternalBufferLengthInBytes();
    const auto* src = static_cast<const quint8*>(from);
    auto* dst = static_cast<quint8*>(to);
    if (CryptMode == TCryptoSymModeKW::cryptoSymMode_ECB) {
        // Checked before the first block is written, so a refused call leaves the target
        // unchanged.
        if (size % bs != 0)
            SchemabankErrorFmt(QStringLiteral("TCryptoSymKW.EncryptBufferECB or DecryptBufferEBC: Bufferlength must "
                                              "be a multiple of the Crpyte-Block-Size %d"),
                               {bs});
        ResetChain();
        for (int i = 0; i < size; i += bs)
            encrypt ? EncryptBlock(src + i, dst + i) : DecryptBlock(src + i, dst + i);
        return;
    }
    // Without a reset the chain continues from the previous call, which is how TransformStream
    // joins its chunks.
    if (reset)
        ResetChain();
    quint8* v = ChainBlock();
    quint8* t = WorkBlock();
    QVarLengthArray<quint8, 32> x(bs); // the cipher block that becomes the chain when decrypting
    int i = 0;
    // Handles whole blocks only: with 16-byte blocks and 40 bytes it runs at 0 and 16 and leaves i
    // at 32, with 8 bytes for the partial step.
    for (; i + bs <= size; i += bs) {
        if (encrypt) {
            for (int j = 0; j < bs; ++j)
                t[j] = src[i + j] ^ v[j];
            EncryptBlock(t, t);
            std::memcpy(dst + i, t, bs);
            std::memcpy(v, t, bs);
        } else {
            // The cipher block is copied first, because source and target may be the same buffer
            // and writing the plain text would destroy the next chain value.
            std::memcpy(x.data(), src + i, bs);
            DecryptBlock(x.data(), t);
            for (int j = 0; j < bs; ++j)
                dst[i + j] = t[j] ^ v[j];
            std::memcpy(v, x.data(), bs);
        }
    }
    // A last partial block is XORed with the enciphered chain in both directions; the chain stays.
    if (i < size) {
        // XOR is its own inverse and both directions hold the same last cipher block in v, so
        // enciphering v gives the same mask for decrypting too; DecryptBlock has no part in it.
        EncryptBlock(v, t);
        for (int j = 0; i + j < size; ++j)
            dst[i + j] = src[i + j] ^ t[j];
    }
    // The work block belongs to the object and outlives the call, so the remains of the last block
    // are overwritten.
    std::memset(t, 0xFF, bs);
}

void TCryptoSymKW::CheckNotEmpty(qsizetype size) const
{
    if (size == 0)
        SchemabankError(ClassName() + QStringLiteral(": An empty AnsiString cannot be crypted or hashed"));
}

// Each call starts a new chain, so equal input under the same key gives equal output whatever was
// processed before. In ECB mode the byte count must also fit the block length.
QByteArray TCryptoSymKW::Transform(const QByteArray& bytes, bool encrypt)
{
    CheckNotEmpty(bytes.size());
    QByteArray out(bytes.size(), Qt::Uninitialized);
    if (encrypt)
        EncryptBuffer(bytes.constData(), out.data(), static_cast<int>(bytes.size()), true);
    else
        DecryptBuffer(bytes.constData(), out.data(), static_cast<int>(bytes.size()), true);
    return out;
}

QByteArray TCryptoSymKW::EncryptFromAnsiString(const QByteArray& AString) { return Transform(AString, true); }
QByteArray TCryptoSymKW::DecryptToAnsiString(const QByteArray& AString) { return Transform(AString, false); }

QString TCryptoSymKW::EncryptFromAnsiStringToHex(const QByteArray& AString)
{
    return ToHex(EncryptFromAnsiString(AString));
}

QByteArray TCryptoSymKW::DecryptToAnsiStringFromHex(const QString& AString)
{
    // Reports empty text before decoding; Transform checks again, which catches text that decodes
    // to no bytes.
    CheckNotEmpty(AString.size());
    return DecryptToAnsiString(FromHex(AString));
}

QByteArray TCryptoSymKW::EncryptFromUnicodeString(const QString& AString)
{
    // The byte count is twice the number of UTF-16 units, which matters for ECB: with 16-byte
    // blocks the text needs a multiple of 8 units.
    return Transform(Utf16LeBytes(AString), true);
}

QString TCryptoSymKW::DecryptToUnicodeString(const QByteArray& AString)
{
    return FromUtf16LeBytes(Transform(AString, false));
}

QString TCryptoSymKW::EncryptFromUnicodeStringToHex(const QString& AString)
{
    return ToHex(EncryptFromUnicodeString(AString));
}

QString TCryptoSymKW::DecryptToUnicodeStringFromHex(const QString& AString)
{
    CheckNotEmpty(AString.size());
    return DecryptToUnicodeString(FromHex(AString));
}

QByteArray TCryptoSymKW::EncryptFromUTF8String(const QString& AString) { return Transform(AString.toUtf8(), true); }

QString TCryptoSymKW::DecryptToUTF8String(const QByteArray& AString)
{
    return QString::fromUtf8(Transform(AString, false));
}

QString TCryptoSymKW::EncryptFromUTF8StringToHex(const QString& AString)
{
    return ToHex(EncryptFromUTF8String(AString));
}

QString TCryptoSymKW::DecryptToUTF8StringFromHex(const QString& AString)
{
    CheckNotEmpty(AString.size());
    return DecryptToUTF8String(FromHex(AString));
}

// Chunks are whole blocks, so continuing the chain across them gives the bytes of one buffer.
void TCryptoSymKW::TransformStream(QIODevice& from, QIODevice& to, bool encrypt)
{
    // One device may serve as source and target, since a chunk is read completely before its
    // result is written over it.
    const bool inPlace = &from == &to;
    from.seek(0);
    to.seek(0);
    QByteArray in(ChunkSize, Qt::Uninitialized);
    QByteArray out(ChunkSize, Qt::Uninitialized);
    qint64 pos = 0;
    // Only the first chunk resets the chain. An empty stream ends the loop at once and writes
    // nothing, unlike an empty string, which Transform refuses.
    for (bool first = true;; first = false) {
        const qint64 n = from.read(in.data(), ChunkSize);
        if (n < 0)
            throw Exception(QStringLiteral("Stream read error: %1").arg(from.errorString()));
        if (n == 0)
            break;
        if (encrypt)
            EncryptBuffer(in.constData(), out.data(), static_cast<int>(n), first);
        else
            DecryptBuffer(in.constData(), out.data(), static_cast<int>(n), first);
        // Reading moved the shared position past the chunk, say from 4096 to 8192. Going back to
        // 4096 overwrites that chunk, and the write ends at 8192, where the next read has to
        // start.
        if (inPlace)
            to.seek(pos);
        if (to.write(out.constData(), n) != n)
            throw Exception(QStringLiteral("Stream write error: %1").arg(to.errorString()));
        pos += n;
    }
    // Leaves the target at its beginning, so the caller can read the result directly.
    to.seek(0);
}

void TCryptoSymKW::EncryptStream(QIODevice& AStreamFrom, QIODevice& AStreamTo)
{
    TransformStream(AStreamFrom, AStreamTo, true);
}

void TCryptoSymKW::DecryptStream(QIODevice& AStreamFrom, QIODevice& AStreamTo)
{
    TransformStream(AStreamFrom, AStreamTo, false);
}

// Creating the target truncates it, so a target that is the source itself would lose the data
// before it is read.
void TCryptoSymKW::TransformFile(const QString& from, const QString& to, bool encrypt)
{
    QFile source(from);
    // The source is opened before the target is created, so an unreadable source does not cost an
    // existing target its content.
    OpenForRead(source);
    QFile target(to);
    // Canonical paths resolve links and relative parts, so two spellings of one file are
    // recognised. A target that does not exist yet has an empty canonical path and so differs from
    // the opened source.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        throw Exception(QStringLiteral("Cannot create file \"%1\". It is the file being read.").arg(to));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseFileError(QStringLiteral("create"), target);
    TransformStream(source, target, encrypt);
}

void TCryptoSymKW::EncryptFile(const QString& AFileNameFrom, const QString& AFileNameTo)
{
    TransformFile(AFileNameFrom, AFileNameTo, true);
}

void TCryptoSymKW::DecryptFile(const QString& AFileNameFrom, const QString& AFileNameTo)
{
    TransformFile(AFileNameFrom, AFileNameTo, false);
}

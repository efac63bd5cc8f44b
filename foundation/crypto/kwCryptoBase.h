#pragma once
// Abstract hash and symmetric cipher of the framework. Byte strings (keys, digests, cipher texts) are
// QByteArrays of raw bytes; their text form is upper-case hexadecimal, two digits per byte, no
// separators. Streams are QIODevices opened by the caller.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

class TCryptoHashKW;
class TCryptoSymKW;

// Class references: each concrete class's static Create.
using TCryptoHashClassKW = std::unique_ptr<TCryptoHashKW> (*)();
using TCryptoSymClassKW = std::unique_ptr<TCryptoSymKW> (*)();

class TCryptoHashKW
{
public:
    virtual ~TCryptoHashKW() = default;

    virtual QString ClassName() const { return QStringLiteral("TCryptoHashKW"); }
    virtual int HashSizeInBytes() const = 0;

    // Every operation below starts a new digest.
    QByteArray HashAnsiString(const QByteArray& AString);
    QByteArray HashUnicodeString(const QString& AString); // UTF-16LE bytes
    QByteArray HashUTF8String(const QString& AString);
    QByteArray HashFile(const QString& AFileName);
    // The whole stream from position 0, whatever its position was; the position ends at the end.
    QByteArray HashStream(QIODevice& AStream);

    QString HashAnsiStringAsHex(const QByteArray& AString);
    QString HashUnicodeStringAsHex(const QString& AString);
    QString HashUTF8StringAsHex(const QString& AString);
    QString HashFileAsHex(const QString& AFileName);
    QString HashStreamAsHex(QIODevice& AStream);

    // Protects INI sections against editing: a digest of the canonical text of the listed sections is
    // stored, in hexadecimal and enciphered by oCry when given, as AHashIdent in AHashSection; the
    // file is rewritten in canonical form (comments and blank lines go). The forms without a section
    // list cover every section, the hash section included (without the digest itself).
    void IniFileSectionsHashProtectionSet(const QString& AFileName, const QString& AHashSection,
                                          const QString& AHashIdent, const QStringList& ASectionList,
                                          TCryptoSymKW* oCry);
    bool IniFileSectionsHashProtectionOk(const QString& AFileName, const QString& AHashSection,
                                         const QString& AHashIdent, const QStringList& ASectionList,
                                         TCryptoSymKW* oCry);
    void IniFileHashProtectionSet(const QString& AFileName, const QString& AHashSection, const QString& AHashIdent,
                                  TCryptoSymKW* oCry);
    bool IniFileHashProtectionOk(const QString& AFileName, const QString& AHashSection, const QString& AHashIdent,
                                 TCryptoSymKW* oCry);

protected:
    virtual void HashInit() = 0;
    virtual void HashUpdate(QIODevice& AStream) = 0;
    virtual QByteArray HashFinal() = 0;

private:
    QByteArray HashBytes(const QByteArray& bytes);
    QByteArray CheckedHash(const QByteArray& bytes);
    void ProtectionSet(const QString& AFileName, const QString& AHashSection, const QString& AHashIdent,
                       const QStringList* ASectionList, TCryptoSymKW* oCry);
    bool ProtectionOk(const QString& AFileName, const QString& AHashSection, const QString& AHashIdent,
                      const QStringList* ASectionList, TCryptoSymKW* oCry);
};

enum class TCryptoSymModeKW { cryptoSymMode_ECB, cryptoSymMode_CBC };

class TCryptoSymKW
{
public:
    virtual ~TCryptoSymKW() = default;

    TCryptoSymModeKW CryptMode = TCryptoSymModeKW::cryptoSymMode_CBC;

    virtual QString ClassName() const { return QStringLiteral("TCryptoSymKW"); }
    virtual int MaxKeyLengthInBytes() const;
    virtual int InternalBufferLengthInBytes() const; // the block size

    // One block; InBlock and OutBlock may be the same memory.
    virtual void EncryptBlock(const quint8* InBlock, quint8* OutBlock) = 0;
    virtual void DecryptBlock(const quint8* InBlock, quint8* OutBlock) = 0;

    void InitKey(const QByteArray& AKey);
    // The key is the digest of the text followed by the digest of the text without its first
    // character, cut to the cipher's longest key.
    void InitKeyWithHash(const QByteArray& AStringToHash, TCryptoHashClassKW AHashClass);
    void EraseKey();

    // The cipher text has the plain text's length: a last partial block of CBC is enciphered with
    // the chaining block as key stream; ECB needs whole blocks. AResetBufferReadWriteInternal
    // restarts the chain from the initial vector, else the chain of the previous call continues.
    void EncryptBuffer(const void* ABufferFrom, void* ABufferTo, int ASize, bool AResetBufferReadWriteInternal);
    void DecryptBuffer(const void* ABufferFrom, void* ABufferTo, int ASize, bool AResetBufferReadWriteInternal);

    // Every string form starts a fresh chain, so one text always gives one cipher text.
    QByteArray EncryptFromAnsiString(const QByteArray& AString);
    QByteArray DecryptToAnsiString(const QByteArray& AString);
    QString EncryptFromAnsiStringToHex(const QByteArray& AString);
    QByteArray DecryptToAnsiStringFromHex(const QString& AString);
    QByteArray EncryptFromUnicodeString(const QString& AString); // UTF-16LE bytes
    QString DecryptToUnicodeString(const QByteArray& AString);   // an odd last byte is dropped
    QString EncryptFromUnicodeStringToHex(const QString& AString);
    QString DecryptToUnicodeStringFromHex(const QString& AString);
    QByteArray EncryptFromUTF8String(const QString& AString);
    QString DecryptToUTF8String(const QByteArray& AString);
    QString EncryptFromUTF8StringToHex(const QString& AString);
    QString DecryptToUTF8StringFromHex(const QString& AString);

    // Both streams are rewound; the whole source is transformed into the target from its start (a
    // longer target keeps its tail). The two may be one stream. The target ends at position 0.
    void EncryptStream(QIODevice& AStreamFrom, QIODevice& AStreamTo);
    void DecryptStream(QIODevice& AStreamFrom, QIODevice& AStreamTo);
    void EncryptFile(const QString& AFileNameFrom, const QString& AFileNameTo);
    void DecryptFile(const QString& AFileNameFrom, const QString& AFileNameTo);

protected:
    virtual void InitKeyInternal(const QByteArray& AKey) = 0;
    // Overwrites all key material and the block buffers.
    virtual void BurnKey() = 0;
    // Copies the initial vector into the chaining block.
    virtual void ResetChain() = 0;
    virtual quint8* ChainBlock() = 0;
    virtual quint8* WorkBlock() = 0;

private:
    void TransformBuffer(const void* from, void* to, int size, bool reset, bool encrypt);
    QByteArray Transform(const QByteArray& bytes, bool encrypt);
    void TransformStream(QIODevice& from, QIODevice& to, bool encrypt);
    void TransformFile(const QString& from, const QString& to, bool encrypt);
    void CheckNotEmpty(qsizetype size) const;
};

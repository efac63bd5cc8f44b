#pragma once
// The Twofish block cipher (128-bit blocks, 16 rounds, keys of 128, 192 or 256 bits) as the framework's
// default symmetric cipher.
#include "crypto/kwCryptoBase.h"

#include <array>

class TCryptoSymTwofishKW : public TCryptoSymKW
{
public:
    TCryptoSymTwofishKW();
    ~TCryptoSymTwofishKW() override;

    static std::unique_ptr<TCryptoSymKW> Create();

    QString ClassName() const override { return QStringLiteral("TCryptoSymTwofishKW"); }
    int MaxKeyLengthInBytes() const override { return 32; }
    int InternalBufferLengthInBytes() const override { return 16; }

    void EncryptBlock(const quint8* InBlock, quint8* OutBlock) override;
    void DecryptBlock(const quint8* InBlock, quint8* OutBlock) override;

protected:
    void InitKeyInternal(const QByteArray& AKey) override;
    void BurnKey() override;
    void ResetChain() override;
    quint8* ChainBlock() override { return LB.data(); }
    quint8* WorkBlock() override { return TB.data(); }

private:
    using Block = std::array<quint8, 16>;
    using Table = std::array<std::array<quint32, 256>, 4>;

    quint32 G(quint32 x) const;

    Block IV{}; // initial vector
    Block LB{}; // chaining block: the last cipher block
    Block TB{}; // scratch block
    std::array<quint32, 40> SubKeys{};
    std::array<quint32, 4> sboxKeys{};
    Table sbox{};  // key-dependent S-boxes merged with the MDS multiplication
    Table FMDS{};  // fixed MDS multiplication per column
};

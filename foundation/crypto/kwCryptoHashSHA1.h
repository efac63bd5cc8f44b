#pragma once
// SHA-1 (20-byte digest) as the framework's default hash.
#include "crypto/kwCryptoBase.h"

#include <QCryptographicHash>

// Holds one running SHA-1 state in FHash: HashInit clears it, HashUpdate feeds it and HashFinal
// reads it, so an instance can serve one digest after another.
class TCryptoHashSHA1KW : public TCryptoHashKW
{
public:
    static std::unique_ptr<TCryptoHashKW> Create();

    QString ClassName() const override { return QStringLiteral("TCryptoHashSHA1KW"); }
    int HashSizeInBytes() const override { return 20; }

protected:
    void HashInit() override;
    void HashUpdate(QIODevice& AStream) override;
    QByteArray HashFinal() override;

private:
    QCryptographicHash FHash{QCryptographicHash::Sha1};
};

/*
 * Adapts Qt's SHA-1 object to the init, update and final steps of the base class.
 */
#include "crypto/kwCryptoHashSHA1.h"

#include "Exception.h"

std::unique_ptr<TCryptoHashKW> TCryptoHashSHA1KW::Create()
{
    return std::make_unique<TCryptoHashSHA1KW>();
}

void TCryptoHashSHA1KW::HashInit()
{
    FHash.reset();
}

// Reads from the stream's current position to its end.
void TCryptoHashSHA1KW::HashUpdate(QIODevice& AStream)
{
    if (!FHash.addData(&AStream))
        throw Exception(QStringLiteral("Stream read error: %1").arg(AStream.errorString()));
}

QByteArray TCryptoHashSHA1KW::HashFinal()
{
    return FHash.result();
}

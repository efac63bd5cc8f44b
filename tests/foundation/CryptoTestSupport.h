#pragma once
// Block-level access for the cipher tests: expectations are built from single blocks.
#include "crypto/kwCryptoBase.h"

inline QByteArray CipherBlock(TCryptoSymKW& cipher, const QByteArray& in, bool encrypt)
{
    QByteArray out(in.size(), '\0');
    const auto* src = reinterpret_cast<const quint8*>(in.constData());
    auto* dst = reinterpret_cast<quint8*>(out.data());
    encrypt ? cipher.EncryptBlock(src, dst) : cipher.DecryptBlock(src, dst);
    return out;
}

inline QByteArray XorBytes(const QByteArray& a, const QByteArray& b)
{
    QByteArray r(qMin(a.size(), b.size()), '\0');
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(a[i] ^ b[i]);
    return r;
}

// Bytes 0, 1, 2, ... wrapping at 251 so that no block repeats within a few KB.
inline QByteArray Counting(int size)
{
    QByteArray r(size, '\0');
    for (int i = 0; i < size; ++i)
        r[i] = static_cast<char>(i % 251);
    return r;
}

/*
 * Enciphers 16-byte blocks with Twofish, doing the costly work at key setup so that each block
 * needs mainly table lookups. The constructor builds the key-independent MDS tables;
 * InitKeyInternal combines them with a key to fill SubKeys and sbox, which EncryptBlock and
 * DecryptBlock then read, sbox through G. A key must therefore be set before blocks are processed.
 * Setup ends by deriving IV from the key, and ResetChain copies IV into LB to begin a new chain.
 */
#include "crypto/kwCryptoSymTwofish.h"

#include "utils/kwError.h"

#include <bit>
#include <cstring>

namespace {

using QTable = std::array<quint8, 256>;

// The two fixed byte permutations, each built from four 4-bit substitutions.
QTable BuildQ(const quint8 (&t)[4][16])
{
    auto ror4 = [](unsigned x) { return ((x >> 1) | (x << 3)) & 15u; };
    QTable q{};
    for (unsigned x = 0; x < 256; ++x) {
        // Traced for x = 0 with t0: a1 and b1 are 0, so a2 = 8 and b2 = 0xE; then a3 = 6 and b3 =
        // 0xF, giving q[0] = 0xA9.
        unsigned a = x >> 4, b = x & 15;
        unsigned a1 = a ^ b, b1 = (a ^ ror4(b) ^ (8 * a)) & 15;
        unsigned a2 = t[0][a1], b2 = t[1][b1];
        unsigned a3 = a2 ^ b2, b3 = (a2 ^ ror4(b2) ^ (8 * a2)) & 15;
        q[x] = static_cast<quint8>((t[3][b3] << 4) | t[2][a3]);
    }
    return q;
}

const std::array<QTable, 2>& Q()
{
    static const quint8 t0[4][16] = {
        {0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
        {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
        {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
        {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}};
    static const quint8 t1[4][16] = {
        {0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
        {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
        {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
        {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}};
    static const std::array<QTable, 2> q = {BuildQ(t0), BuildQ(t1)};
    return q;
}

// Product in GF(2^8) modulo the given primitive polynomial.
quint8 GfMul(quint8 a, quint8 b, unsigned poly)
{
    // x runs through a times rising powers of two, reduced whenever bit 8 appears, and r sums the
    // ones picked by the bits of b. With MdsPoly, 0x80 times 2 shifts to 0x100 and reduces to
    // 0x69.
    unsigned r = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1)
            r ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= poly;
    }
    return static_cast<quint8>(r);
}

constexpr unsigned MdsPoly = 0x169;
constexpr unsigned RsPoly = 0x14D;
constexpr quint8 Mds[4][4] = {{0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};
constexpr quint8 Rs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                             {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                             {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                             {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Which permutation each byte column passes through at each stage of h: the stages for 256-bit and
// 192-bit keys first, then the three every key length has.
constexpr int QSel[4][5] = {{1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 1, 1, 0}};

quint8 ByteOf(quint32 w, int i) { return static_cast<quint8>(w >> (8 * i)); }

// The byte column `col` of h before the MDS multiplication, keyed by the k words of L.
quint8 HColumn(int col, quint8 v, const quint32* L, int k)
{
    const auto& q = Q();
    const int* sel = QSel[col];
    // Longer keys add stages in front: k = 4 makes five lookups, k = 3 four and k = 2 three. Words
    // of L from index k on are not read, so the caller may leave them unset.
    if (k == 4)
        v = q[sel[0]][v] ^ ByteOf(L[3], col);
    if (k >= 3)
        v = q[sel[1]][v] ^ ByteOf(L[2], col);
    v = q[sel[2]][v] ^ ByteOf(L[1], col);
    v = q[sel[3]][v] ^ ByteOf(L[0], col);
    return q[sel[4]][v];
}

// The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
quint32 LoadLE(const quint8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24); }

void StoreLE(quint32 w, quint8* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = ByteOf(w, i);
}

} // namespace

TCryptoSymTwofishKW::TCryptoSymTwofishKW()
{
    for (int col = 0; col < 4; ++col)
        for (unsigned v = 0; v < 256; ++v) {
            // One entry packs a whole MDS column product, row 0 in the low byte, so the matrix
            // multiplication becomes four lookups joined by XOR.
            quint32 w = 0;
            for (int row = 0; row < 4; ++row)
                w |= quint32(GfMul(Mds[row][col], static_cast<quint8>(v), MdsPoly)) << (8 * row);
            FMDS[col][v] = w;
        }
    // FMDS stays intact here: it holds nothing of a key, and later key setups read it.
    BurnKey();
}

TCryptoSymTwofishKW::~TCryptoSymTwofishKW()
{
    BurnKey();
}

std::unique_ptr<TCryptoSymKW> TCryptoSymTwofishKW::Create()
{
    return std::make_unique<TCryptoSymTwofishKW>();
}

quint32 TCryptoSymTwofishKW::G(quint32 x) const
{
    return sbox[0][ByteOf(x, 0)] ^ sbox[1][ByteOf(x, 1)] ^ sbox[2][ByteOf(x, 2)] ^ sbox[3][ByteOf(x, 3)];
}

void TCryptoSymTwofishKW::InitKeyInternal(const QByteArray& AKey)
{
    // Wiping comes before the length check, so a rejected key does not leave the previous one in
    // use.
    BurnKey();
    const int len = AKey.size();
    if (len == 0 || len > 32 || len % 8 != 0)
        SchemabankErrorFmt(QStringLiteral("TCryptoSymTwofishKW.InitKeyInternal: Invalid key size - %d"), {len});

    std::array<quint8, 32> key{};
    std::memcpy(key.data(), AKey.constData(), len);
    // The zero padding fills short keys: 8 or 16 bytes give k = 2, 24 give k = 3 and 32 give k =
    // 4.
    const int k = len <= 16 ? 2 : (len <= 24 ? 3 : 4);

    quint32 me[4], mo[4];
    for (int i = 0; i < k; ++i) {
        me[i] = LoadLE(&key[8 * i]);
        mo[i] = LoadLE(&key[8 * i + 4]);
        quint32 s = 0;
        for (int row = 0; row < 4; ++row) {
            quint8 b = 0;
            for (int c = 0; c < 8; ++c)
                b ^= GfMul(Rs[row][c], key[8 * i + c], RsPoly);
            s |= quint32(b) << (8 * row);
        }
        // The S-box words are stored in reverse: with k = 2, key bytes 0 to 7 end up in
        // sboxKeys[1] and bytes 8 to 15 in sboxKeys[0].
        sboxKeys[k - 1 - i] = s;
    }

    auto h = [&](quint32 x, const quint32* L) {
        quint32 z = 0;
        for (int col = 0; col < 4; ++col)
            z ^= FMDS[col][HColumn(col, ByteOf(x, col), L, k)];
        return z;
    };
    // Multiplying by rho copies the index into all four bytes: i = 3 feeds h with 0x06060606 and
    // 0x07070707.
    constexpr quint32 rho = 0x01010101;
    // The 20 pairs fill 40 words: 0 to 3 are mixed into the input, 4 to 7 into the output, and 8
    // to 39 serve the 16 rounds, two each.
    for (quint32 i = 0; i < 20; ++i) {
        const quint32 a = h(2 * i * rho, me);
        const quint32 b = std::rotl(h((2 * i + 1) * rho, mo), 8);
        SubKeys[2 * i] = a + b;
        SubKeys[2 * i + 1] = std::rotl(a + 2 * b, 9);
    }
    for (int col = 0; col < 4; ++col)
        for (unsigned v = 0; v < 256; ++v)
            sbox[col][v] = FMDS[col][HColumn(col, static_cast<quint8>(v), sboxKeys.data(), k)];
    std::memset(key.data(), 0, key.size());

    // The initial vector is a block of 0xFF bytes enciphered under the new key, so it is the same
    // for equal keys. SubKeys and sbox must be complete by this point.
    IV.fill(0xFF);
    EncryptBlock(IV.data(), IV.data());
    LB = IV;
}

void TCryptoSymTwofishKW::BurnKey()
{
    SubKeys.fill(0xFFFFFFFFu);
    sboxKeys.fill(0xFFFFFFFFu);
    for (auto& box : sbox)
        box.fill(0xFFFFFFFFu);
    IV.fill(0xFF);
    LB.fill(0xFF);
    TB.fill(0xFF);
}

void TCryptoSymTwofishKW::ResetChain()
{
    LB = IV;
}

void TCryptoSymTwofishKW::EncryptBlock(const quint8* InBlock, quint8* OutBlock)
{
    quint32 r[4];
    // The block is loaded into r before output is written, which is what makes working in place
    // possible.
    for (int i = 0; i < 4; ++i)
        r[i] = LoadLE(InBlock + 4 * i) ^ SubKeys[i];
    for (int round = 0; round < 16; ++round) {
        const quint32 t0 = G(r[0]);
        const quint32 t1 = G(std::rotl(r[1], 8));
        const quint32 n2 = std::rotr(r[2] ^ (t0 + t1 + SubKeys[2 * round + 8]), 1);
        const quint32 n3 = std::rotl(r[3], 1) ^ (t0 + 2 * t1 + SubKeys[2 * round + 9]);
        r[2] = r[0];
        r[3] = r[1];
        r[0] = n2;
        r[1] = n3;
    }
    // The index (i + 2) % 4 undoes the swap of halves made by the last round, so r[2] is written
    // first.
    for (int i = 0; i < 4; ++i)
        StoreLE(r[(i + 2) % 4] ^ SubKeys[i + 4], OutBlock + 4 * i);
}

void TCryptoSymTwofishKW::DecryptBlock(const quint8* InBlock, quint8* OutBlock)
{
    quint32 r[4];
    for (int i = 0; i < 4; ++i)
        r[(i + 2) % 4] = LoadLE(InBlock + 4 * i) ^ SubKeys[i + 4];
    // Rounds run backwards with the same G inputs, and the rotations of the two recovered words
    // are the inverses of those in EncryptBlock.
    for (int round = 15; round >= 0; --round) {
        const quint32 t0 = G(r[2]);
        const quint32 t1 = G(std::rotl(r[3], 8));
        const quint32 o2 = std::rotl(r[0], 1) ^ (t0 + t1 + SubKeys[2 * round + 8]);
        const quint32 o3 = std::rotr(r[1] ^ (t0 + 2 * t1 + SubKeys[2 * round + 9]), 1);
        r[0] = r[2];
        r[1] = r[3];
        r[2] = o2;
        r[3] = o3;
    }
    for (int i = 0; i < 4; ++i)
        StoreLE(r[i] ^ SubKeys[i], OutBlock + 4 * i);
}

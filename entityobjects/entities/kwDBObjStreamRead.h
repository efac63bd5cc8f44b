#pragma once
// Checked reading for the entity-object streams (lists, objects, attribute values). A stream may come
// from outside, and the stream helper's number reads give zeros past the end: every stored length and
// count, and every fixed-size value, is checked against the bytes left first, and a damaged stream raises
// the entity objects' error naming what was read instead of allocating or looping on trusted values.
#include "Stream.h"
#include "entities/kwDBObjTypes.h"
#include "objects/kwStdObjStreamHelper.h"

#include <QByteArray>
#include <QString>

namespace kwDBObjStream {

inline qint64 BytesLeft(TStream& AStream)
{
    return qMax<qint64>(AStream.Size() - AStream.Position(), 0);
}

// Raises unless ANeeded bytes are left; AWhat names the value for the message.
inline void CheckLeft(TStream& AStream, qint64 ANeeded, const char* AWhat)
{
    const qint64 left = BytesLeft(AStream);
    if (ANeeded < 0 || ANeeded > left)
        RaiseEntityObjError(QStringLiteral("Entity object stream damaged: %1 (%2) exceeds the bytes left (%3)")
                                .arg(QLatin1String(AWhat))
                                .arg(ANeeded)
                                .arg(left));
}

inline qint32 ReadInteger(TStreamHelperKW& AHelper, const char* AWhat)
{
    CheckLeft(AHelper.Stream(), 4, AWhat);
    return AHelper.ReadIntegerValue();
}

// A 32-bit count of bytes, then the bytes; a count below 1 gives no bytes.
inline QByteArray ReadBlock(TStreamHelperKW& AHelper, const char* AWhat)
{
    const qint32 n = ReadInteger(AHelper, AWhat);
    if (n <= 0)
        return {};
    CheckLeft(AHelper.Stream(), n, AWhat);
    QByteArray bytes(n, Qt::Uninitialized);
    AHelper.Stream().ReadBuffer(bytes.data(), n);
    return bytes;
}

} // namespace kwDBObjStream

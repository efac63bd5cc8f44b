/*
 * Drives QObject properties chosen by name at run time. The getters and setters first resolve the
 * name through S_FindProperty, then check the property's type against their own kind of value, and
 * only then touch the object through Qt's meta-object system. An invalid QMetaProperty stands for
 * a null object, an empty name and an unknown name alike, so one validity test covers all three.
 * Nothing is cached: each call looks the name up again.
 */
#include "utils/kwPropUtils.h"

#include "Exception.h"

#include <QMetaEnum>

namespace {

bool IsOrdinal(const QMetaProperty& prop)
{
    // Enumerations are tested first because their meta type id is that of the enum, not of a
    // built-in integer.
    if (prop.isEnumType())
        return true;
    switch (prop.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsType(const QMetaProperty& prop, QMetaType::Type type) { return prop.isValid() && prop.metaType().id() == type; }

} // namespace

QMetaProperty S_FindProperty(const QObject* AInstance, const QString& APropName)
{
    if (!AInstance || APropName.isEmpty())
        return {};
    const QMetaObject* meta = AInstance->metaObject();
    const int exact = meta->indexOfProperty(APropName.toLatin1().constData());
    if (exact >= 0)
        return meta->property(exact);
    // The index runs from the base class's properties to the most derived ones, so of two names
    // that differ only in case the inherited one wins.
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(APropName, Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return {};
}

bool S_HasProperty(const QObject* AInstance, const QString& APropName)
{
    return S_FindProperty(AInstance, APropName).isValid();
}

void S_SetOrdPropByName(QObject* AInstance, const QString& APropName, qint64 AValue)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (!prop.isValid() || !IsOrdinal(prop))
        return;
    // An enum property takes a plain int. Other values are converted to the property's own type
    // first, so 1 reaches a Boolean property as true, and a failed conversion leaves the property
    // alone.
    QVariant value = prop.isEnumType() ? QVariant(static_cast<int>(AValue)) : QVariant(AValue);
    if (prop.isEnumType() || value.convert(prop.metaType()))
        prop.write(AInstance, value);
}

void S_SetBoolPropByName(QObject* AInstance, const QString& APropName, bool AValue)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (IsType(prop, QMetaType::Bool))
        prop.write(AInstance, AValue);
}

void S_SetStrPropByName(QObject* AInstance, const QString& APropName, const QString& AValue)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (IsType(prop, QMetaType::QString))
        prop.write(AInstance, AValue);
}

void S_SetObjectPropByName(QObject* AInstance, const QString& APropName, QObject* AValue)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (!prop.isValid() || !(prop.metaType().flags() & QMetaType::PointerToQObject))
        return;
    const QMetaObject* propClass = prop.metaType().metaObject();
    // Null skips the class check and is written as a null pointer of the property's type.
    if (AValue && propClass && !AValue->metaObject()->inherits(propClass))
        return;
    // A QObject subclass starts with its QObject part, so the pointer is valid as the property's type.
    prop.write(AInstance, QVariant(prop.metaType(), &AValue));
}

void S_SetEnumPropByName(QObject* AInstance, const QString& APropName, const QString& AValueName)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (!prop.isValid() || !prop.isEnumType())
        return;
    const QMetaEnum enumerator = prop.enumerator();
    bool ok = false;
    const QByteArray key = AValueName.toLatin1();
    // Flags accept several keys joined by "|", a plain enum exactly one. Unlike the property name,
    // keys match case-sensitively; ok is needed because -1 can be a genuine value.
    const int value = enumerator.isFlag() ? enumerator.keysToValue(key.constData(), &ok)
                                          : enumerator.keyToValue(key.constData(), &ok);
    if (!ok)
        throw Exception(QStringLiteral("Invalid property value \"%1\" for %2").arg(AValueName, QString::fromLatin1(prop.name())));
    prop.write(AInstance, value);
}

QString S_GetStrPropByName(const QObject* AInstance, const QString& APropName)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    return IsType(prop, QMetaType::QString) ? prop.read(AInstance).toString() : QString();
}

// A result of 0 can also be a genuine value; S_HasProperty tells a missing property apart.
qint64 S_GetOrdPropByName(const QObject* AInstance, const QString& APropName)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (!prop.isValid() || !IsOrdinal(prop))
        return 0;
    const QVariant value = prop.read(AInstance);
    return prop.isEnumType() ? value.toInt() : value.toLongLong();
}

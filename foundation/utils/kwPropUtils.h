#pragma once
// Reading and writing properties of objects by name, so that code can drive any control that has a
// property of that name (data binding, read-only state, colours) whatever its class. Properties are
// the Q_PROPERTY declarations of QObject classes; a name matches exactly, else without regard to case.
// Every setter does nothing when the instance is null, lacks the property, or the property's type
// does not fit the routine.
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>

// The property of that name; an invalid one when the instance is null or has none.
QMetaProperty S_FindProperty(const QObject* AInstance, const QString& APropName);

bool S_HasProperty(const QObject* AInstance, const QString& APropName);

// Integer, character, Boolean and enumeration properties.
void S_SetOrdPropByName(QObject* AInstance, const QString& APropName, qint64 AValue);
void S_SetBoolPropByName(QObject* AInstance, const QString& APropName, bool AValue);
void S_SetStrPropByName(QObject* AInstance, const QString& APropName, const QString& AValue);
// A value whose class does not fit the property's class is ignored; null clears the property.
void S_SetObjectPropByName(QObject* AInstance, const QString& APropName, QObject* AValue);
// An unknown value name raises Exception.
void S_SetEnumPropByName(QObject* AInstance, const QString& APropName, const QString& AValueName);

// Event properties hold a callable type (std::function); the handler must be of exactly that type.
template <class THandler>
void S_SetMethodPropByName(QObject* AInstance, const QString& APropName, const THandler& AHandler)
{
    const QMetaProperty prop = S_FindProperty(AInstance, APropName);
    if (prop.isValid() && prop.metaType() == QMetaType::fromType<THandler>())
        prop.write(AInstance, QVariant::fromValue(AHandler));
}

// Empty / 0 when the instance is null, lacks the property or its type does not fit.
QString S_GetStrPropByName(const QObject* AInstance, const QString& APropName);
qint64 S_GetOrdPropByName(const QObject* AInstance, const QString& APropName);

#pragma once
// Bulk writers refill the same variants row after row: a variant that already holds a T takes the new
// value in place, without a temporary variant and its type-erased construction and destruction.
#include <QVariant>

#include <type_traits>
#include <utility>

template <class T>
void StoreInVariant(QVariant& AVariant, T&& AValue)
{
    using V = std::decay_t<T>;
    if (AVariant.metaType() == QMetaType::fromType<V>())
        *static_cast<V*>(AVariant.data()) = std::forward<T>(AValue);
    else
        AVariant = QVariant::fromValue(std::forward<T>(AValue));
}

#pragma once
// The C++ header that binds the row classes to the schema: the entity index of every table and view
// and the position of every column, generated so that a class can never address a column the meta
// model puts elsewhere.
#include "SchemaSource.h"

#include <QString>

namespace SchemaSource {

QString SchemaIdsHeader(const Schema& schema);

} // namespace SchemaSource

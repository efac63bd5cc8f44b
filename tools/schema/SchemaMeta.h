#pragma once
// The repository's meta model, built from the schema source through the generator model: the model the
// program loads from its meta file at start-up. Entity numbers are the positions of the source's entity
// order, so the row classes, the scripts and the meta file address the same entity and column.
#include "SchemaSource.h"

#include <QString>

#include <memory>

class TModelsmithKW;

namespace SchemaSource {

// The name of the relationship that a child's parent line stands for.
QString RelationName(const Entity& child, const Relation& relation);

// A complete model of the schema: domains with their value lists, tables and views with their columns,
// keys and indexes, the relationships of the parent lines and the lookup entities. Raises Exception
// when the model refuses the schema.
std::unique_ptr<TModelsmithKW> BuildMetaModel(const Schema& schema);

// Writes the model as <program folder>/Meta/<meta file name> and returns that path.
QString WriteMetaFile(const Schema& schema, const QString& programFolder);

} // namespace SchemaSource

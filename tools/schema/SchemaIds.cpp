/*
 * Builds, as one string, a C++ header of compile-time constants: first a table with one row per
 * entity, then a namespace per entity with its index and column positions. Both loops walk
 * schema.Entities in the same order. Names go into the text unchecked, so they must already be
 * valid C++ identifiers.
 */
#include "SchemaIds.h"

namespace SchemaSource {

QString SchemaIdsHeader(const Schema& schema)
{
    QString h = QStringLiteral(
        "#pragma once\n"
        "// Entity indexes and column positions of the repository schema, for the row classes.\n"
        "// Generated from data/schema at build time: edit the schema source, not this file.\n\n"
        "namespace TalvexSchemaIds {\n\n");
    h += QStringLiteral("inline constexpr int EntityCount = %1;\n\n").arg(schema.Entities.size());
    h += QStringLiteral("struct EntityInfo\n{\n    const char* Name;\n    const char* ClassName; // empty: no row class\n"
                        "    int ColumnCount;\n    int KeyColumnCount;\n};\n\n");
    h += QStringLiteral("inline constexpr EntityInfo Entities[EntityCount] = {\n");
    for (const SchemaSource::Entity& e : schema.Entities)
        h += QStringLiteral("    {\"%1\", \"%2\", %3, %4},\n")
                 .arg(e.Name, e.ClassName)
                 .arg(e.Columns.size())
                 .arg(e.Key ? e.Key->Columns.size() : 0);
    h += QStringLiteral("};\n");
    for (const SchemaSource::Entity& e : schema.Entities) {
        h += QStringLiteral("\nnamespace %1 {\ninline constexpr int EntityIdx = %2;\ninline constexpr int ColumnCount = %3;\n")
                 .arg(e.Name)
                 .arg(e.Idx)
                 .arg(e.Columns.size());
        // Positions count from 0 in schema order: columns A, B and C give A = 0, B = 1, C = 2
        // beside ColumnCount = 3. A column cannot itself be called EntityIdx or ColumnCount, as
        // both share its namespace.
        for (int i = 0; i < e.Columns.size(); ++i)
            h += QStringLiteral("inline constexpr int %1 = %2;\n").arg(e.Columns.at(i).Name).arg(i);
        h += QStringLiteral("} // namespace %1\n").arg(e.Name);
    }
    h += QStringLiteral("\n} // namespace TalvexSchemaIds\n");
    return h;
}

} // namespace SchemaSource

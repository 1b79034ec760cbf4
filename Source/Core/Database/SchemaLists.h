#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sarnik::schema
{
/** One analysis column and the calculation that fills it. */
struct ColumnProvenance
{
    std::string table;
    std::string column;
    std::string calculation; ///< without version, e.g. "tonart-c"
    std::string origin;      ///< "computed", "filename" or "file"
};

/** What a file at the current version must hold; built once, thread-safe, then only read. */
const std::vector<std::string>& expectedTables();
const std::vector<std::string>& expectedIndexes();
const std::vector<std::string>& expectedTriggers();
/** Views that keep an older table's shape for its readers. */
const std::vector<std::string>& expectedViews();
/** Columns that a step after their table's creation adds, as (table, column). */
const std::vector<std::pair<std::string, std::string>>& expectedColumns();
/** Which calculation fills which analysis column; nothing reads it while running. */
const std::vector<ColumnProvenance>& columnProvenance();
} // namespace sarnik::schema

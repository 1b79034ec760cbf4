#pragma once

#include <cstddef>

namespace sarnik::schema
{
/** The page size of a new library; a file made before keeps its own. Pages of twice the
    old 4 KiB take a store's rows in half as many WAL frames and leave less unused room. */
constexpr int libraryPageSize = 8192;

/** The pages of a library file at the current version, as every upgrade step's
    texts leave an empty file. Made at build time from the steps themselves
    (SchemaImageTool.cpp), so a new library takes the finished schema in one
    copy instead of replaying each step. */
struct SchemaImage
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

SchemaImage finishedSchemaImage();
} // namespace sarnik::schema

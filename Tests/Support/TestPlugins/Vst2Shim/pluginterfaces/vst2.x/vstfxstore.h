#pragma once

// The one record the framework's VST3 client needs to build a VST3 that may
// replace a VST2 (its bank head when it reads or writes such a state): seven
// 32-bit fields, 128 reserved bytes, then the chunk size and the chunk, 160
// bytes before the chunk. Only the test instrument is built with it.

struct fxBank
{
    int chunkMagic;
    int byteSize;
    int fxMagic;
    int version;
    int fxID;
    int fxVersion;
    int numPrograms;
    char future[128];
    union
    {
        struct
        {
            int size;
            char chunk[8];
        } data;
    } content;
};

static_assert (__builtin_offsetof (fxBank, content.data.chunk) == 160);

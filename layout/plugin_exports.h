// The two exports of gen_quil.dll, the plugin's settings library. Both are cdecl with
// undecorated names; the layout record is the one in layout/record.h.
#pragma once

#include <cstdint>

#include "layout/record.h"

#if defined(_WIN32)
#define QUIL_CDECL __cdecl
#else
#define QUIL_CDECL
#endif

extern "C" {

// Loads the stored layout. On success returns the stored port (never 0) and sets
// header->pageCount to 1 or 2 and header->pages to a new 40-byte block from msvcrt's heap (calloc),
// entries past the page count zero; the caller frees it with free(). Returns 0 when nothing
// usable is stored, leaving header->pageCount 0 and header->pages null.
uint32_t QUIL_CDECL QUIL_LoadRegistry(layout::RecordHeader* header);

// Stores the layout: header->pageCount entries of header->pages, read during the call only.
// A null header, a null block or a page count other than 1 or 2 stores nothing.
// Returns 1 when stored, 0 otherwise.
int32_t QUIL_CDECL QUIL_SaveRegistry(layout::RecordHeader* header, uint32_t port);

}  // extern "C"

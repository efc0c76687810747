// Atomic replacement of a file.
//
// A file that must never be seen half-written (the settings, the saved game,
// the high scores) is written to a temporary sibling, "<name>.tmp" in the
// same folder, and renamed over the old file only once every byte was
// accepted, flushed and forced to the disk. A crash, a kill or a full disk
// at any moment leaves the old file or the new one, never a mixture.
#pragma once

#include <cstdint>

#include "engine/storage/file_table.h"

constexpr int FILE_REPLACE_SUFFIX_CHARS = 4;  // ".tmp"

// Opens "<name>.tmp" for writing, resolved with flags as FileOpen would
// (FILE_WRITE is added, FILE_UPDATE and FILE_APPEND are dropped). Null when
// it does not open.
FileHandle FileReplaceOpen(const char* name, uint8_t flags);
// Closes the temporary file checked and, when every write, the flush, the
// sync and the close succeeded, renames it over name and syncs the folder.
// On any failure the temporary file is deleted, name is untouched, errno
// holds the reason (a full disk, a read-only folder) and the result is false.
bool FileReplaceCommit(FileHandle handle, const char* name, uint8_t flags);
// Writes count bytes as the whole new content of name; true when it is in
// place.
bool FileReplaceWhole(const char* name, uint8_t flags, const void* bytes, int32_t count);

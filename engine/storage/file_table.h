// Files, streams and data folders.
//
// Every file the engine or the game touches goes through this table of up to
// 1000 open files. A name is resolved against the data folder (unchanged,
// relative to the working folder) or the per-user folder, by the open flags.
// Typed values are read and written in a fixed byte order; the memory helpers
// of engine/core/byte_order.h (included here for every user of this table)
// read and write little-endian values at any byte address.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/byte_order.h"

using FileHandle = FILE*;  // opaque to callers; null means none

constexpr uint8_t FILE_WRITE = 0x01;       // create or truncate ("wb")
constexpr uint8_t FILE_UPDATE = 0x02;      // read and write an existing file ("r+"), user folder
constexpr uint8_t FILE_APPEND = 0x04;      // append, creating it ("a+"), user folder
constexpr uint8_t FILE_UNBUFFERED = 0x08;  // "wb" without any buffer; left open by CloseAllFiles
constexpr uint8_t FILE_FREE = 0x10;        // marks a free entry; never passed by callers
constexpr uint8_t FILE_USER = 0x20;        // the name is taken in the user folder

constexpr int FILE_TABLE_CAPACITY = 1000;
constexpr int FILE_PATH_CAPACITY = 256;    // a resolved path must be shorter than this
constexpr int FILE_PRINTF_CAPACITY = 5000; // formatted text, terminator included
constexpr uint8_t FILE_READ_DIRECT = 0x01; // FileRead flag: bypass the buffer

// --- folders and buffering ----------------------------------------------------
// create 1: ask the OS for the per-user folder of that name; 0: take the
// name as it stands. False (the old folder kept) when the OS refuses or the
// result has 256 characters or more.
bool SetUserFolder(const char* name, uint8_t create);
const char* UserFolder();
// Buffer given to each file opened afterwards; 0 gives none. Default 1024.
void SetFileBufferSize(int32_t bytes);

// --- opening and closing ----------------------------------------------------
// Null on a missing file, a full table or a resolved path of 256 characters
// or more (never a shortened path).
FileHandle FileOpen(const char* name, uint8_t flags);
void FileClose(FileHandle handle);
// Closes every entry except FILE_UNBUFFERED ones.
void CloseAllFiles();
// Writes out any buffered bytes, flushes, forces the data to the disk and
// closes. False when any write to this file failed, or the flush, sync or
// close did: the file's content cannot be trusted.
bool FileCloseChecked(FileHandle handle);
// True once a write to this file was not taken whole by the stream.
bool FileHadError(FileHandle handle);

// --- reading and writing ----------------------------------------------------
// Bytes delivered (never beyond the end of the file); 0 for a bad handle.
int32_t FileRead(FileHandle handle, void* destination, int32_t count, uint8_t readFlags);
// The count, or 0 when refused (bad handle, file opened for reading).
int32_t FileWrite(FileHandle handle, const void* source, int32_t count);
// origin 0 from the start, 1 from the position, 2 from the size at open.
void FileSeek(FileHandle handle, int32_t offset, int32_t origin);
int32_t FileSize(FileHandle handle);       // taken at open; 0 for a bad handle

// Formats into at most 5000 bytes (longer output is cut) and writes it.
bool FilePrintf(FileHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reads up to a zero byte or the end of the file, storing at most
// maximum - 1 characters; false only for a bad handle.
bool FileReadString(FileHandle handle, char* destination, int32_t maximum);

// Missing bytes at the end of the file read as zero.
uint8_t FileReadU8(FileHandle handle);
uint16_t FileReadU16BE(FileHandle handle);
uint32_t FileReadU32BE(FileHandle handle);
uint16_t FileReadU16LE(FileHandle handle);
uint32_t FileReadU32LE(FileHandle handle);
void FileWriteU8(FileHandle handle, uint8_t value);
void FileWriteU16BE(FileHandle handle, uint16_t value);
void FileWriteU32BE(FileHandle handle, uint32_t value);

// --- whole files and names ------------------------------------------------------
// True when the resolved name opens for reading.
bool FileExists(const char* name, uint8_t flags);
// The size in bytes of the file the name resolves to (2147483647 for 2 GiB
// or more), read without reading the file, or -1 when it does not open for
// reading. Readers check it against the cap of their kind of file first, so
// a huge or sparse file is refused before any of it is read.
int32_t FileLength(const char* name, uint8_t flags);
// The whole file in a memory block: into destination (a block of its own
// size or larger) or a new plain block the caller frees with MemFree. Null
// for a missing or empty file, or a destination smaller than the file.
void* FileLoadWhole(const char* name, void* destination, uint8_t flags);
// Resolves a name as an open with these flags would (false when the result
// would have 256 characters or more).
bool FileResolveName(const char* name, uint8_t flags, char* path, int capacity);
// Renames from over to (both resolved with flags), replacing to atomically.
bool FileRename(const char* from, const char* to, uint8_t flags);
bool FileDelete(const char* name, uint8_t flags);

// Open entries, for tests.
int FileOpenCount();

// The memory byte-order helpers (GetU16LE, PutU32LE, ...) are the core's:
// engine/core/byte_order.h, included above.

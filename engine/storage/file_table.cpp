/*
 * Keeps a table of open files and puts an optional buffer between the caller and each stream. A
 * handle is the stream itself; every operation looks its entry up, so an unknown handle is refused
 * or ignored. One buffer per entry serves either for reading ahead or for collecting small writes,
 * and two positions record how far the caller and the stream are apart. Names pass through
 * FileResolveName, which picks the folder and normalises slashes. Write errors are remembered in
 * the entry and reported by FileHadError or FileCloseChecked.
 */
#include "engine/storage/file_table.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/mem_block.h"

namespace {

// After a refill streamPosition runs ahead of position by the unread bytes; while writes are being
// collected it lags behind by the bytes still in the buffer.
struct FileEntry {
  FileHandle stream = nullptr;
  int32_t size = 0;            // end-of-file position measured at open
  int32_t position = 0;        // the caller's logical position
  int32_t streamPosition = 0;  // where the stream stands
  char path[FILE_PATH_CAPACITY] = "";
  uint8_t flags = FILE_FREE;
  uint8_t* buffer = nullptr;
  int32_t bufferCapacity = 0;
  int32_t bufferCursor = -1;   // next byte in the buffer; -1: holds nothing
  bool failed = false;         // a write was not taken whole
};

struct FileTable {
  FileEntry* entries = nullptr;
  int count = 0;
};

FileTable g_files;
char g_userFolder[FILE_PATH_CAPACITY] = "";
// Read at each open, so a change affects only files opened later; 0 or less opens them without a
// buffer.
int32_t g_bufferSize = 1024;

// The pointer is good only until the next removal, which may move another entry into its place.
FileEntry* FindEntry(FileHandle handle) {
  if (!handle) return nullptr;
  for (int i = 0; i < g_files.count; ++i)
    if (g_files.entries[i].stream == handle) return &g_files.entries[i];
  return nullptr;
}

bool UsesUserFolder(uint8_t flags) { return (flags & (FILE_UPDATE | FILE_APPEND | FILE_USER)) != 0; }

// The flags must equal FILE_WRITE exactly; with any further flag, writes go straight to the
// stream.
bool WriteBehind(const FileEntry& e) { return e.flags == FILE_WRITE && e.buffer; }

// Writes out what a write-behind buffer holds.
void FlushBuffer(FileEntry& e) {
  if (!WriteBehind(e) || e.bufferCursor <= 0) return;
  size_t written = Os().OsWrite(e.stream, e.buffer, size_t(e.bufferCursor));
  // A short write still advances the stream position by the full amount, keeping the two positions
  // in step; the failed mark stays until the entry goes.
  if (written != size_t(e.bufferCursor)) e.failed = true;
  e.streamPosition += e.bufferCursor;
  e.bufferCursor = -1;
}

void RemoveEntry(FileEntry* e) {
  MemFree(e->buffer);
  Os().OsClose(e->stream);
  FileEntry& last = g_files.entries[g_files.count - 1];
  // The last entry fills the gap, so the table stays dense but changes order. Clearing the old
  // last entry keeps two entries from owning one buffer and stream.
  if (e != &last) *e = last;
  last = FileEntry();
  --g_files.count;
}

}  // namespace

bool FileResolveName(const char* name, uint8_t flags, char* path, int capacity) {
  if (!name || !path || capacity <= 0) return false;
  char resolved[FILE_PATH_CAPACITY * 2];
  resolved[0] = 0;
  if (UsesUserFolder(flags) && g_userFolder[0]) TextCopy(resolved, sizeof resolved, g_userFolder);
  // The name is appended without a separator, so the user folder has to end in one: "saves" and
  // "a.dat" would give "savesa.dat".
  if (!TextAppend(resolved, sizeof resolved, name)) return false;
  if (TextLength(resolved) >= size_t(FILE_PATH_CAPACITY)) return false;
  for (char* p = resolved; *p; ++p)
    if (*p == '\\') *p = '/';
  Os().OsPathHook(resolved);
  return TextCopy(path, size_t(capacity), resolved);
}

bool SetUserFolder(const char* name, uint8_t create) {
  char folder[FILE_PATH_CAPACITY * 2];
  if (!TextCopy(folder, sizeof folder, name)) return false;
  // The system may rewrite the folder text here. The global is set only after every check, so a
  // failure leaves the earlier folder in force.
  if (create == 1 && !Os().OsUserFolder(folder, sizeof folder)) return false;
  if (TextLength(folder) >= size_t(FILE_PATH_CAPACITY)) return false;
  TextCopy(g_userFolder, sizeof g_userFolder, folder);
  return true;
}

const char* UserFolder() { return g_userFolder; }
void SetFileBufferSize(int32_t bytes) { g_bufferSize = bytes; }

FileHandle FileOpen(const char* name, uint8_t flags) {
  char path[FILE_PATH_CAPACITY];
  if (!FileResolveName(name, flags, path, sizeof path)) return nullptr;
  if (!g_files.entries) {
    g_files.entries = new (std::nothrow) FileEntry[FILE_TABLE_CAPACITY];
    if (!g_files.entries) return nullptr;
  }
  // Checked before the stream is opened, so a full table cannot leave a stream that no entry owns.
  if (g_files.count >= FILE_TABLE_CAPACITY) return nullptr;
  FileHandle stream = Os().OsOpen(path, flags);
  if (!stream) return nullptr;
  FileEntry& e = g_files.entries[g_files.count++];
  e = FileEntry();
  e.stream = stream;
  TextCopy(e.path, sizeof e.path, path);
  long length = Os().OsFileLength(stream);
  // Measured once: later writes do not change it, and reads and end-relative seeks go by this
  // value.
  e.size = length > INT32_MAX ? INT32_MAX : int32_t(length);
  e.flags = flags;
  if (flags != FILE_UNBUFFERED && g_bufferSize > 0) {
    e.buffer = static_cast<uint8_t*>(MemAlloc(uint32_t(g_bufferSize), MEM_KEEP));
    // If the allocation fails the file still opens and simply works unbuffered.
    if (e.buffer) e.bufferCapacity = g_bufferSize;
  }
  return stream;
}

void FileClose(FileHandle handle) {
  FileEntry* e = FindEntry(handle);
  if (!e) return;
  FlushBuffer(*e);
  RemoveEntry(e);
}

bool FileCloseChecked(FileHandle handle) {
  FileEntry* e = FindEntry(handle);
  if (!e) return false;
  FlushBuffer(*e);
  // The order matters: the table's buffer goes to the stream, the stream to the system, the system
  // to the disk. An earlier failure skips the remaining steps.
  bool ok = !e->failed && fflush(e->stream) == 0 && Os().OsSyncFile(e->stream);
  MemFree(e->buffer);
  e->buffer = nullptr;
  // fclose stands first in the expression so that the stream is closed even when ok is already
  // false.
  ok = fclose(e->stream) == 0 && ok;
  // The stream is closed already: drop the entry without closing it again.
  FileEntry& last = g_files.entries[g_files.count - 1];
  if (e != &last) *e = last;
  last = FileEntry();
  --g_files.count;
  return ok;
}

bool FileHadError(FileHandle handle) {
  FileEntry* e = FindEntry(handle);
  return e && e->failed;
}

void CloseAllFiles() {
  for (int i = 0; i < g_files.count;) {
    FileEntry& e = g_files.entries[i];
    // Entries opened with exactly FILE_UNBUFFERED are passed over and stay open.
    if (e.flags == FILE_UNBUFFERED) {
      ++i;
      continue;
    }
    FlushBuffer(e);
    RemoveEntry(&e);  // the last entry moved here: look at i again
  }
}

int FileOpenCount() { return g_files.count; }

// Serves buffered bytes first, then either refills the buffer or reads straight into the
// destination. With a 1024-byte buffer and a 3000-byte file, reading 10 bytes leaves position 10
// and stream 1024. Reading 2000 more takes the 1014 left over, refills, and copies 986, leaving
// position 2010 and stream 2048.
int32_t FileRead(FileHandle handle, void* destination, int32_t count, uint8_t readFlags) {
  FileEntry* e = FindEntry(handle);
  if (!destination || count <= 0 || !e) return 0;
  auto* dst = static_cast<uint8_t*>(destination);
  int32_t delivered = 0;
  FlushBuffer(*e);  // a write-behind buffer goes out before anything is read
  if (e->buffer && e->bufferCursor >= 0) {
    // A read buffer's unread bytes are those between the caller's position
    // and where the refill left the stream.
    int32_t available = e->streamPosition - e->position;
    if (available >= count) {
      memcpy(dst, e->buffer + e->bufferCursor, size_t(count));
      e->position += count;
      e->bufferCursor += count;
      return count;
    }
    if (available > 0) {
      memcpy(dst, e->buffer + e->bufferCursor, size_t(available));
      e->position += available;
      count -= available;
      delivered = available;
    }
    e->bufferCursor = -1;
  }
  if (e->position != e->streamPosition) {
    Os().OsSeek(e->stream, e->position);
    e->streamPosition = e->position;
  }
  // Requests as large as the buffer gain nothing from it and go direct. FILE_READ_DIRECT also
  // skips the refill, though bytes already buffered were delivered above.
  if (e->buffer && count < e->bufferCapacity && !(readFlags & FILE_READ_DIRECT)) {
    int32_t remaining = e->size - e->streamPosition;
    int32_t want = remaining < e->bufferCapacity ? remaining : e->bufferCapacity;
    int32_t refilled = want > 0 ? int32_t(Os().OsRead(e->stream, e->buffer, size_t(want))) : 0;
    int32_t copied = count < refilled ? count : refilled;
    memcpy(dst + delivered, e->buffer, size_t(copied));
    e->position += copied;
    e->streamPosition += refilled;
    e->bufferCursor = copied;
    return delivered + copied;
  }
  int32_t remaining = e->size - e->streamPosition;
  int32_t want = count < remaining ? count : remaining;
  int32_t got = want > 0 ? int32_t(Os().OsRead(e->stream, dst + delivered, size_t(want))) : 0;
  e->position += got;
  e->streamPosition += got;
  e->bufferCursor = -1;
  return delivered + got;
}

// Returns count even when the stream took less; the loss shows only in the failed mark.
int32_t FileWrite(FileHandle handle, const void* source, int32_t count) {
  FileEntry* e = FindEntry(handle);
  if (!source || count <= 0 || !e || e->flags == 0) return 0;
  if (WriteBehind(*e)) {
    int32_t cursor = e->bufferCursor < 0 ? 0 : e->bufferCursor;
    // Strictly less: with 1000 bytes held in a 1024-byte buffer, 23 more are collected, while 24
    // cause a flush and a direct write. The flush goes first to keep the bytes in order.
    if (cursor + count < e->bufferCapacity) {
      memcpy(e->buffer + cursor, source, size_t(count));
      e->bufferCursor = cursor + count;
      e->position += count;
      return count;
    }
    FlushBuffer(*e);
  }
  if (Os().OsWrite(e->stream, source, size_t(count)) != size_t(count)) e->failed = true;
  e->streamPosition += count;
  e->position += count;
  return count;
}

void FileSeek(FileHandle handle, int32_t offset, int32_t origin) {
  FileEntry* e = FindEntry(handle);
  if (!e) return;
  if (origin == 2)
    offset += e->size;
  else if (origin == 1)
    offset += e->position;
  // Collected bytes must go out before the stream moves, or they would land at the new offset.
  FlushBuffer(*e);
  Os().OsSeek(e->stream, offset);
  e->position = offset;
  e->streamPosition = offset;
  e->bufferCursor = -1;
}

int32_t FileSize(FileHandle handle) {
  FileEntry* e = FindEntry(handle);
  return e ? e->size : 0;
}

bool FilePrintf(FileHandle handle, const char* format, ...) {
  char text[FILE_PRINTF_CAPACITY];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the untruncated length, so the text actually stored is measured instead.
  // Longer output is cut to the capacity less one.
  if (n > 0) FileWrite(handle, text, int32_t(TextLength(text)));
  return true;
}

// Stops at a zero byte, the end of the file or maximum - 1 characters. The rest of a longer string
// stays unread: with maximum 4, "abcdef" yields "abc" and the next read starts at "d".
bool FileReadString(FileHandle handle, char* destination, int32_t maximum) {
  if (destination && maximum > 0) destination[0] = 0;
  if (!FindEntry(handle)) return false;
  if (!destination || maximum <= 0) return true;
  int32_t stored = 0;
  while (stored < maximum - 1) {
    uint8_t c = 0;
    if (FileRead(handle, &c, 1, 0) != 1 || c == 0) break;
    destination[stored++] = char(c);
  }
  destination[stored] = 0;
  return true;
}

uint8_t FileReadU8(FileHandle handle) {
  uint8_t b = 0;
  FileRead(handle, &b, 1, 0);
  return b;
}

// Bytes missing at the end of the file count as zero: a lone 0x12 reads as 0x1200.
uint16_t FileReadU16BE(FileHandle handle) {
  uint8_t b[2] = {0, 0};
  FileRead(handle, b, 2, 0);
  return uint16_t(b[0] << 8 | b[1]);
}

uint32_t FileReadU32BE(FileHandle handle) {
  uint8_t b[4] = {0, 0, 0, 0};
  FileRead(handle, b, 4, 0);
  // Widened before shifting, since a promoted int could not hold a top byte of 0x80 or more
  // shifted by 24.
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint16_t FileReadU16LE(FileHandle handle) {
  uint8_t b[2] = {0, 0};
  FileRead(handle, b, 2, 0);
  return GetU16LE(b);
}

uint32_t FileReadU32LE(FileHandle handle) {
  uint8_t b[4] = {0, 0, 0, 0};
  FileRead(handle, b, 4, 0);
  return GetU32LE(b);
}

void FileWriteU8(FileHandle handle, uint8_t value) { FileWrite(handle, &value, 1); }

void FileWriteU16BE(FileHandle handle, uint16_t value) {
  uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
  FileWrite(handle, b, 2);
}

void FileWriteU32BE(FileHandle handle, uint32_t value) {
  uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  FileWrite(handle, b, 4);
}

bool FileExists(const char* name, uint8_t flags) {
  char path[FILE_PATH_CAPACITY];
  if (!FileResolveName(name, flags, path, sizeof path)) return false;
  // Opened outside the table, so the answer does not depend on a free entry. The flags only choose
  // the folder.
  FileHandle stream = Os().OsOpen(path, 0);
  if (!stream) return false;
  Os().OsClose(stream);
  return true;
}

int32_t FileLength(const char* name, uint8_t flags) {
  // The caller's write flags are not passed on; they only decide whether the user folder is
  // searched. -1 means the file did not open, while 0 is an empty file.
  FileHandle handle = FileOpen(name, UsesUserFolder(flags) ? FILE_USER : 0);
  if (!handle) return -1;
  const int32_t size = FileSize(handle);
  FileClose(handle);
  return size;
}

// Without a destination the caller receives a new block and owns it. An empty file gives null,
// just like one that does not open.
void* FileLoadWhole(const char* name, void* destination, uint8_t flags) {
  FileHandle handle = FileOpen(name, flags);
  if (!handle) return nullptr;
  int32_t size = FileSize(handle);
  if (size <= 0) {
    FileClose(handle);
    return nullptr;
  }
  if (destination) {
    uint32_t room = MemSize(destination);
    if (room < uint32_t(size)) {
      // A block that is too small receives the beginning of the file, yet the result is still
      // null.
      if (room > 0) FileRead(handle, destination, int32_t(room), 0);
      FileClose(handle);
      return nullptr;
    }
  }
  void* block = destination ? destination : MemAlloc(uint32_t(size), 0);
  if (!block) {
    FileClose(handle);
    return nullptr;
  }
  int32_t got = FileRead(handle, block, size, FILE_READ_DIRECT);
  FileClose(handle);
  if (got != size) {
    // Only a block allocated here is freed; the caller's own stays with the caller.
    if (!destination) MemFree(block);
    return nullptr;
  }
  return block;
}

// Both names resolve with the same flags, so a plain name cannot change folders in the rename.
bool FileRename(const char* from, const char* to, uint8_t flags) {
  char source[FILE_PATH_CAPACITY], target[FILE_PATH_CAPACITY];
  if (!FileResolveName(from, flags, source, sizeof source) || !FileResolveName(to, flags, target, sizeof target))
    return false;
  return Os().OsRenameFile(source, target);
}

bool FileDelete(const char* name, uint8_t flags) {
  char path[FILE_PATH_CAPACITY];
  return FileResolveName(name, flags, path, sizeof path) && Os().OsDeleteFile(path);
}


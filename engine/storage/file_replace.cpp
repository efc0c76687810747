/*
 * Replaces a file by writing a ".tmp" sibling and renaming it over the target. FileReplaceOpen and
 * FileReplaceCommit each rebuild the temporary name, so both need the same name and flags.
 * FileReplaceWhole runs the whole sequence for one block of bytes.
 */
#include "engine/storage/file_replace.h"

#include <errno.h>

#include "engine/core/text.h"
#include "engine/os/os_environment.h"

namespace {

// Once these are masked out, only FILE_USER can still send a name to the user folder.
constexpr uint8_t kReplaceDrops = FILE_UPDATE | FILE_APPEND | FILE_UNBUFFERED;

bool TempName(const char* name, char* temp, size_t capacity) {
  return name && name[0] && TextCopy(temp, capacity, name) && TextAppend(temp, capacity, ".tmp");
}

// Makes the rename itself durable. A folder that cannot be opened (or a
// file system that refuses to sync one) does not undo the replacement.
void SyncFolderOf(const char* name, uint8_t flags) {
  char path[FILE_PATH_CAPACITY];
  if (!FileResolveName(name, flags, path, sizeof path)) return;
  // "save/game.dat" becomes "save", "/game.dat" becomes "/", and a bare name becomes ".".
  int slash = -1;
  for (int i = 0; path[i]; ++i)
    if (path[i] == '/') slash = i;
  if (slash == 0)
    path[1] = 0;
  else if (slash > 0)
    path[slash] = 0;
  else
    TextCopy(path, sizeof path, ".");
  Os().OsSyncFolder(path);
}

}  // namespace

FileHandle FileReplaceOpen(const char* name, uint8_t flags) {
  char temp[FILE_PATH_CAPACITY];
  if (!TempName(name, temp, sizeof temp)) return nullptr;
  return FileOpen(temp, uint8_t((flags & ~kReplaceDrops) | FILE_WRITE));
}

bool FileReplaceCommit(FileHandle handle, const char* name, uint8_t flags) {
  char temp[FILE_PATH_CAPACITY];
  uint8_t openFlags = uint8_t((flags & ~kReplaceDrops) | FILE_WRITE);
  if (!handle) return false;
  if (!TempName(name, temp, sizeof temp)) {
    FileClose(handle);
    return false;
  }
  // The checked close must come first: it pushes the data to disk, and a failure there skips the
  // rename.
  if (!FileCloseChecked(handle) || !FileRename(temp, name, openFlags)) {
    const int reason = errno;  // the failure's, not the clean-up's
    FileDelete(temp, openFlags);
    errno = reason;
    return false;
  }
  SyncFolderOf(name, openFlags);
  return true;
}

bool FileReplaceWhole(const char* name, uint8_t flags, const void* bytes, int32_t count) {
  if (count < 0 || (count > 0 && !bytes)) return false;
  FileHandle handle = FileReplaceOpen(name, flags);
  if (!handle) return false;
  // The result can be ignored, since a short write marks the entry failed and the commit's checked
  // close reports it.
  if (count > 0) FileWrite(handle, bytes, count);
  return FileReplaceCommit(handle, name, flags);
}

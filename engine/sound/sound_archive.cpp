/*
 * Turns WAV images into sound slots and reads the archive that packs many of them. Opening loads
 * the whole file, parses it into the one process-wide record, which takes its own copy of the data
 * area, and frees the file again. Loading by name goes from the directory search through a bounds
 * check to the WAV loader, which only borrows the archive's bytes.
 */
#include "engine/sound/sound_archive.h"

#include <cstring>

#include "engine/core/text.h"
#include "engine/sound/sound_backend.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/wav_decode.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"

namespace {

SoundArchive g_archive;

uint32_t ReadU32BE(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void ReleaseImage(const void* image, bool owned) {
  if (owned && image) MemFree(const_cast<void*>(image));
}

}  // namespace

// ============================================================================
// Loading a WAV image into a slot
// ============================================================================

bool SoundLoadWav(int slot, const void* image, uint32_t imageSize, bool takeOwnership) {
  if (slot < 0 || slot >= SOUND_SLOT_COUNT) {
    ReleaseImage(image, takeOwnership);
    return false;
  }
  if (!SoundDeviceReady()) {
    ReleaseImage(image, takeOwnership);
    return true;
  }
  SoundUnload(slot);
  SoundSlot* s = SoundSlotForLoading(slot);
  s->fileImage = image;

  WavInfo info;
  bool ok = WavParse(image, imageSize, &info);
  if (ok) {
    s->formatTag = info.formatTag;
    s->channels = info.channels;
    s->sampleRate = info.sampleRate;
    s->dataOffset = info.dataOffset;
    s->dataSize = info.pcmSize;
    s->sampleData = MemAlloc(info.pcmSize, MEM_KEEP);
    ok = s->sampleData && WavDecode(image, imageSize, info, s->sampleData, info.pcmSize);
    // The buffer always receives PCM: for ADPCM the 16-bit decoding.
    s->bitsPerSample = info.pcmBits;
    s->blockAlign = info.pcmBlockAlign;
    s->byteRate = info.pcmByteRate;
  }
  // The decoded samples sit in their own block, so the image can go before the buffer is created.
  ReleaseImage(image, takeOwnership);
  s->fileImage = nullptr;
  if (ok) ok = SoundCreateSlotBuffer(slot);
  s->loaded = ok ? 1 : 0;
  // Reached on failure too: a decode that fails after the allocation still leaves a block to free.
  if (s->sampleData) MemFree(s->sampleData);
  s->sampleData = nullptr;
  return ok;
}

// ============================================================================
// The archive
// ============================================================================

bool SoundArchiveRead(const void* bytes, uint32_t size, SoundArchive* archive) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  if (!p || !archive || size < 4) return false;
  uint32_t count = ReadU32BE(p);
  if (count > uint32_t(SOUND_ARCHIVE_CAPACITY)) return false;

  SoundArchive* read = new SoundArchive();  // 13 KB: kept off the stack
  read->count = count;
  // Summed in 64 bits, because two sizes near 4 GB would already wrap a 32-bit total.
  uint64_t total = 0;
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    // The offset never passes size, so this subtraction cannot wrap, whereas at + 8 could.
    if (size - at < 8) {
      delete read;
      return false;
    }
    read->sizes[i] = ReadU32BE(p + at);
    read->offsets[i] = ReadU32BE(p + at + 4);
    total += read->sizes[i];
    at += 8;
    // The name must end inside the file; with no bytes left the search finds nothing and the
    // archive is refused.
    const void* end = std::memchr(p + at, 0, size - at);
    if (!end) {
      delete read;
      return false;
    }
    uint32_t length = uint32_t(static_cast<const uint8_t*>(end) - (p + at));
    if (length >= uint32_t(SOUND_ARCHIVE_NAME_SIZE)) read->marks[i] |= SOUND_ENTRY_NAME_TOO_LONG;
    // A 70-character name is marked and keeps 63 characters, yet the offset still advances by 71
    // to reach the next entry.
    uint32_t kept = length < uint32_t(SOUND_ARCHIVE_NAME_SIZE) ? length : uint32_t(SOUND_ARCHIVE_NAME_SIZE) - 1;
    std::memcpy(read->names[i], p + at, kept);
    read->names[i][kept] = 0;
    at += length + 1;
  }
  // The data area is the sum of the sizes, as far as the file holds it.
  uint32_t present = size - at;
  // Sizes adding up to 1000 with 600 bytes left give 600; with 1500 left, the last 500 are
  // ignored.
  read->total = total < present ? uint32_t(total) : present;
  if (read->total > 0) {
    read->data = static_cast<uint8_t*>(MemAlloc(read->total, 0));
    if (read->data)
      std::memcpy(read->data, p + at, read->total);
    else
      read->total = 0;
  }
  // Past the last refusal, so the old contents can go. The record must have been initialised,
  // since its data pointer is freed here. The copy then hands over the new block, which deleting
  // the temporary does not free.
  SoundArchiveClear(archive);
  *archive = *read;
  delete read;
  return true;
}

int SoundArchiveFind(const SoundArchive& archive, const char* name) {
  if (!name) return -1;
  for (uint32_t i = 0; i < archive.count; ++i) {
    // A cut name could equal a 63-character request that it does not really match.
    if (archive.marks[i] & SOUND_ENTRY_NAME_TOO_LONG) continue;
    if (TextEquals(archive.names[i], name, false)) return int(i);
  }
  return -1;
}

bool SoundArchiveEntry(const SoundArchive& archive, int index, const uint8_t** bytes, uint32_t* size) {
  if (index < 0 || uint32_t(index) >= archive.count || !archive.data) return false;
  // In 32 bits, offset 0xFFFFFFFF plus size 2 would wrap to 1 and pass the check below.
  uint64_t end = uint64_t(archive.offsets[index]) + archive.sizes[index];
  if (end > archive.total) return false;
  if (bytes) *bytes = archive.data + archive.offsets[index];
  if (size) *size = archive.sizes[index];
  return true;
}

void SoundArchiveClear(SoundArchive* archive) {
  if (!archive) return;
  if (archive->data) MemFree(archive->data);
  *archive = SoundArchive();
}

void SoundArchiveOpen(const char* fileName) {
  const int32_t length = FileLength(fileName, 0);
  if (length < 0 || length > SOUND_ARCHIVE_FILE_LIMIT) return;
  void* file = FileLoadWhole(fileName, nullptr, 0);
  if (!file) return;
  SoundSetShutdownHook(SoundArchiveRelease);
  SoundArchiveRead(file, MemSize(file), &g_archive);
  MemFree(file);
}

bool SoundArchiveLoad(int slot, const char* name) {
  int index = SoundArchiveFind(g_archive, name);
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (index < 0 || !SoundArchiveEntry(g_archive, index, &bytes, &size)) return false;
  // The bytes lie inside the archive's own block, so the loader must not free them.
  return SoundLoadWav(slot, bytes, size, false);
}

const SoundArchive& GameSoundArchive() { return g_archive; }

void SoundArchiveRelease() { SoundArchiveClear(&g_archive); }

void SoundArchiveResetForTest() { SoundArchiveClear(&g_archive); }

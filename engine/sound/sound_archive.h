// Sound files: loading a WAV image into a slot, and the sound archive.
//
// The archive holds complete WAV files one after another behind a small
// directory (all integers big-endian):
//   count (4), then count entries of size (4), offset (4), name (zero-
//   terminated), then the data area. An entry's bytes run from its offset
//   to offset + size - 1, counted from the first byte of the data area.
// Names are compared ignoring ASCII case; the first match wins.
//
// Every read stays inside the file: more than 200 entries or a directory
// running past the end refuse the archive; an entry whose name is longer
// than 63 characters is never found, one whose bytes lie outside the data
// area is refused when loaded. The rest of the archive stays usable.
#pragma once

#include <cstdint>

constexpr int SOUND_ARCHIVE_CAPACITY = 200;   // entries
constexpr int SOUND_ARCHIVE_NAME_SIZE = 64;   // bytes, terminator included
// An archive file larger than this is refused unread (the game's holds
// about 280 KB of sound).
constexpr int32_t SOUND_ARCHIVE_FILE_LIMIT = 64 << 20;  // bytes

// Entry marks.
constexpr uint8_t SOUND_ENTRY_NAME_TOO_LONG = 0x01;  // name cut to 63 characters; never matches

struct SoundArchive {
  uint32_t count = 0;       // entries read
  uint8_t* data = nullptr;  // plain memory block with the data area, or none
  uint32_t total = 0;       // bytes of data: the data area as present in the file
  char names[SOUND_ARCHIVE_CAPACITY][SOUND_ARCHIVE_NAME_SIZE] = {};
  uint32_t sizes[SOUND_ARCHIVE_CAPACITY] = {};
  uint32_t offsets[SOUND_ARCHIVE_CAPACITY] = {};  // from the start of the data area
  uint8_t marks[SOUND_ARCHIVE_CAPACITY] = {};
};

// --- loading a WAV image into a slot -----------------------------------------
// Parses and decodes the image (imageSize bytes) into the slot: PCM as it
// is, Microsoft ADPCM as 16-bit PCM. True when the slot now holds the sound,
// and also when there is no sound device (nothing kept then). False for a
// slot outside 0-49, a refused image or no memory; the slot is then empty.
// takeOwnership: the image is a memory block released here in every case.
bool SoundLoadWav(int slot, const void* image, uint32_t imageSize, bool takeOwnership);

// --- the archive ------------------------------------------------------------------
// Reads an archive image already in memory into archive: the directory,
// and the data area copied into a new plain block (none when it is empty).
// False (archive untouched) when the directory is refused.
bool SoundArchiveRead(const void* bytes, uint32_t size, SoundArchive* archive);
// Index of the first entry named name (ASCII case ignored), or -1.
int SoundArchiveFind(const SoundArchive& archive, const char* name);
// The bytes of entry index inside the archive's data; false (outputs
// untouched) when the entry lies outside the data area or there is none.
bool SoundArchiveEntry(const SoundArchive& archive, int index, const uint8_t** bytes, uint32_t* size);
// Releases the data block and empties the record.
void SoundArchiveClear(SoundArchive* archive);

// The game's archive (one, process-wide, kept until SoundShutdown).
// Reads the file (data folder) into it, replacing what it held; a missing or
// refused file, or one above SOUND_ARCHIVE_FILE_LIMIT, leaves it unchanged.
void SoundArchiveOpen(const char* fileName);
// Loads the first entry named name into slot (SoundLoadWav, the archive
// keeps its data). False when there is no such entry or no data.
bool SoundArchiveLoad(int slot, const char* name);
const SoundArchive& GameSoundArchive();
// Releases the data and empties the record. SoundShutdown calls it (the
// open sets it as the device's shutdown hook), so no address survives the
// shutdown sweep of the memory blocks.
void SoundArchiveRelease();
void SoundArchiveResetForTest();  // the same, for tests

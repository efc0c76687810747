/*
 * Lists and extracts the entries of a sound archive, and converts WAV files to raw 16-bit samples.
 * The two archive commands share one opening step, which reads the whole file and parses its
 * directory; entries are then fetched by index, and extraction first turns the name into an index.
 * Conversion parses the WAV header, decodes to PCM in memory and then widens or copies that to
 * signed 16-bit, each step relying on the sizes found by the one before. Helpers return the exit
 * status, which the dispatcher passes on.
 */
#include "tools/vantor-data/sound_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/sound/sound_archive.h"
#include "engine/sound/wav_decode.h"
#include "tools/common/whole_file.h"

namespace {

// Sound files and archives count their sizes in 32 bits.
constexpr size_t SOUND_FILE_LIMIT = 0xFFFFFFFFu;  // bytes

bool WriteFile(const char* path, const void* bytes, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes, 1, size, f) == size;
  // fclose stands first so that the file is closed even after a short write, and a failed final
  // flush still counts as a failure.
  return std::fclose(f) == 0 && ok;
}

// The format may hold one or two %s and no other conversion; printf ignores an argument the format
// does not use. Returning 1 lets callers report an error and set the exit status in one statement.
int Fail(const char* format, const char* a, const char* b = "") {
  std::fprintf(stderr, "vantor-data: ");
  std::fprintf(stderr, format, a, b);
  std::fprintf(stderr, "\n");
  return 1;
}

// "mono", "stereo" or "N channels".
const char* ChannelText(uint16_t channels) {
  // Being static, the buffer outlives the call, but the next call with more than two channels
  // overwrites it, so the text has to be used before then.
  static char text[24];
  if (channels == 1) return "mono";
  if (channels == 2) return "stereo";
  std::snprintf(text, sizeof text, "%u channels", unsigned(channels));
  return text;
}

// One line describing a WAV image, or why the engine would refuse it.
void DescribeWav(const uint8_t* bytes, uint32_t size, char* out, size_t capacity) {
  WavInfo info;
  if (!WavParse(bytes, size, &info)) {
    std::snprintf(out, capacity, "refused: not PCM or Microsoft ADPCM, or damaged");
    return;
  }
  // A sample rate of 0 gives a length of 0 instead of a division by zero; 44100 frames at 22050 Hz
  // give 2.00 s.
  double seconds = info.sampleRate ? double(info.pcmFrames) / info.sampleRate : 0.0;
  if (info.formatTag == WAV_FORMAT_ADPCM)
    std::snprintf(out, capacity, "ADPCM %s %u Hz, %u frames, %.2f s", ChannelText(info.channels), unsigned(info.sampleRate), unsigned(info.pcmFrames), seconds);
  else
    std::snprintf(out, capacity, "PCM %u-bit %s %u Hz, %u frames, %.2f s", unsigned(info.bitsPerSample),
                  ChannelText(info.channels), unsigned(info.sampleRate),
                  unsigned(info.pcmFrames), seconds);
}

// Sets status only on failure, so callers start it at 0. They own the archive and the file buffer
// and clean up whatever the result.
bool OpenArchive(const char* path, SoundArchive* archive, std::vector<uint8_t>* file, int* status) {
  if (!ReadWholeFile(path, SOUND_FILE_LIMIT, file)) {
    *status = Fail("cannot read %s", path);
    return false;
  }
  // SOUND_FILE_LIMIT is the largest 32-bit value, so this cast cannot cut the size short.
  if (!SoundArchiveRead(file->data(), uint32_t(file->size()), archive)) {
    *status = Fail("%s is not a sound archive (damaged directory or more than 200 entries)", path);
    return false;
  }
  return true;
}

int SoundsList(const char* path) {
  std::vector<uint8_t> file;
  SoundArchive* archive = new SoundArchive();
  int status = 0;
  if (OpenArchive(path, archive, &file, &status)) {
    std::printf("%u entries, %u bytes of data\n", unsigned(archive->count), unsigned(archive->total));
    for (uint32_t i = 0; i < archive->count; ++i) {
      char description[160];
      const uint8_t* bytes = nullptr;
      uint32_t size = 0;
      // An entry that cannot be fetched is only described as refused; the listing goes on and the
      // exit status stays 0.
      if (!SoundArchiveEntry(*archive, int(i), &bytes, &size))
        std::snprintf(description, sizeof description, "refused: outside the data area");
      else
        DescribeWav(bytes, size, description, sizeof description);
      const char* mark = (archive->marks[i] & SOUND_ENTRY_NAME_TOO_LONG) ? " (name too long, never found)" : "";
      std::printf("%3u  %-24s %8u bytes at %8u  %s%s\n", unsigned(i), archive->names[i], unsigned(archive->sizes[i]),
                  unsigned(archive->offsets[i]), description, mark);
    }
  }
  // Reached after a failed open too, so the archive is cleared and deleted on both paths.
  SoundArchiveClear(archive);
  delete archive;
  return status;
}

int SoundsExtract(const char* path, const char* name, const char* outPath) {
  std::vector<uint8_t> file;
  SoundArchive* archive = new SoundArchive();
  int status = 0;
  if (OpenArchive(path, archive, &file, &status)) {
    // A negative index means the name was not found, and it must be ruled out before the entry is
    // fetched.
    int index = SoundArchiveFind(*archive, name);
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (index < 0)
      status = Fail("no entry named %s in %s", name, path);
    else if (!SoundArchiveEntry(*archive, index, &bytes, &size))
      status = Fail("entry %s lies outside the data area of %s", name, path);
    else if (!WriteFile(outPath, bytes, size))
      status = Fail("cannot write %s%s", outPath);
  }
  SoundArchiveClear(archive);
  delete archive;
  return status;
}

// Each check has to pass before the next step uses its result, and the output file is opened only
// once the conversion is complete in memory.
int ToRaw(const char* inPath, const char* outPath) {
  std::vector<uint8_t> image;
  if (!ReadWholeFile(inPath, SOUND_FILE_LIMIT, &image)) return Fail("cannot read %s%s", inPath);
  WavInfo info;
  if (!WavParse(image.data(), uint32_t(image.size()), &info))
    return Fail("%s is not a WAV file the engine plays (PCM or Microsoft ADPCM), or it is damaged", inPath);
  // Beyond refusing other depths, this makes pcmBits / 8 below exactly 1 or 2. Fail takes only
  // strings, so the depth is passed as words.
  if (info.pcmBits != 8 && info.pcmBits != 16)
    return Fail("%s holds %s PCM; only 8-bit and 16-bit PCM convert", inPath,
                info.pcmBits == 24 ? "24-bit" : info.pcmBits == 32 ? "32-bit" : "odd-sized");
  // The buffer takes its size from the parsed header, as WavDecode fills memory provided by the
  // caller.
  std::vector<uint8_t> pcm(info.pcmSize);
  if (!WavDecode(image.data(), uint32_t(image.size()), info, pcm.data(), uint32_t(pcm.size())))
    return Fail("cannot decode %s%s", inPath);
  uint32_t frameBytes = uint32_t(info.channels) * (info.pcmBits / 8);
  // Whole division drops an incomplete last frame: 16-bit stereo has 4-byte frames, so 1002 bytes
  // give 250 frames.
  uint64_t frames = info.pcmSize / frameBytes;
  // Output samples take 2 bytes whatever the source depth, so 1000 bytes of 8-bit mono become
  // 2000.
  std::vector<uint8_t> raw(size_t(frames * info.channels * 2));
  WavPcmToS16LE(info, pcm.data(), uint32_t(pcm.size()), raw.data(), uint32_t(raw.size()));
  if (!WriteFile(outPath, raw.data(), raw.size())) return Fail("cannot write %s%s", outPath);
  std::printf("%s: %llu frames, %s, %u Hz, 16-bit signed little-endian\n", outPath,
              static_cast<unsigned long long>(frames), ChannelText(info.channels),
              unsigned(info.sampleRate));
  return 0;
}

int Usage(const char* usage) {
  std::fprintf(stderr, "usage: vantor-data %s\n", usage);
  return 2;
}

}  // namespace

int VantorDataSoundCommand(int argc, char** argv) {
  // Without a command name there is nothing to match, so this answers as for an unknown command.
  if (argc < 1 || !argv || !argv[0]) return -1;
  const char* command = argv[0];
  if (std::strcmp(command, "sounds-list") == 0) {
    // The count includes the command name, so 2 means exactly one file argument.
    if (argc != 2) return Usage("sounds-list FILE.var");
    return SoundsList(argv[1]);
  }
  if (std::strcmp(command, "sounds-extract") == 0) {
    if (argc != 4) return Usage("sounds-extract FILE.var NAME OUT.wav");
    return SoundsExtract(argv[1], argv[2], argv[3]);
  }
  if (std::strcmp(command, "to-raw") == 0) {
    if (argc != 3) return Usage("to-raw IN.wav OUT.raw");
    return ToRaw(argv[1], argv[2]);
  }
  return -1;
}

// vantor-data's sound commands, run as the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sound/wav_decode.h"
#include "tests/support/test_support.h"
#include "tests/unit/engine/sound/wav_builder.h"

namespace {

const std::string TOOL = std::string(YS_BUILD_DIR) + "/vantor-data";

// The search resumes after the inserted text, so a replacement that itself contains find is not
// replaced again. find must not be empty, as an empty string matches everywhere.
void ReplaceAllIn(std::string& text, const std::string& find, const std::string& with) {
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
    text.replace(at, find.size(), with);
}

// What one run left behind: status is the exit status, or -1 when there was none to take.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool through the shell, with its path and the capture files in single quotes so that
// spaces survive; arguments must arrive already quoted (see Q). Each run overwrites the same two
// capture files, so their text is read into the result before returning.
ToolRun RunTool(const TempFolder& folder, const std::string& arguments) {
  std::string out = folder.file("stdout.txt"), err = folder.file("stderr.txt");
  std::string command = "'" + TOOL + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

// Each test gets its own folder holding s.var, an archive of two sounds: a stereo ADPCM one and an
// 8-bit mono one of four samples. The WAV images stay in adpcm and pcm8, so that a test can
// compare the tool's output with what went in.
class VantorDataSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TOOL)) GTEST_SKIP() << "vantor-data is not built";
    adpcm = AdpcmWav(2, 22050, 512, 500, AdpcmEncode(Tone(900, 2, 250, 22050, 9000), 2, 512, 1));
    pcm8 = PcmWav(1, 11025, 8, Bytes{0, 128, 255, 64});
    ASSERT_TRUE(WriteBytes(folder.file("s.var"), ArchiveImage({{"EggCrack.wav", adpcm}, {"oops.wav", pcm8}})));
  }
  std::string Q(const std::string& name) { return "'" + folder.file(name) + "'"; }
  TempFolder folder;
  Bytes adpcm, pcm8;
};

TEST_F(VantorDataSoundTest, ListsEntriesWithTheirFormats) {
  ToolRun r = RunTool(folder, "sounds-list " + Q("s.var"));
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("EggCrack.wav")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("ADPCM stereo 22050 Hz, 900 frames")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("PCM 8-bit mono 11025 Hz, 4 frames")) << r.out;
}

TEST_F(VantorDataSoundTest, ExtractsAnEntryByNameInAnyCase) {
  ToolRun r = RunTool(folder, "sounds-extract " + Q("s.var") + " OOPS.WAV " + Q("o.wav"));
  EXPECT_EQ(0, r.status) << r.err;
  // The entry must come out as the complete WAV, header included, and not just its samples.
  EXPECT_EQ(pcm8, ReadBytes(folder.file("o.wav")));
}

TEST_F(VantorDataSoundTest, ToRawWritesTheDecoded16BitPcm) {
  ASSERT_TRUE(WriteBytes(folder.file("a.wav"), adpcm));
  ToolRun r = RunTool(folder, "to-raw " + Q("a.wav") + " " + Q("a.raw"));
  EXPECT_EQ(0, r.status) << r.err;
  // The expected bytes come from the engine's own decoder, so this holds the tool to what the
  // engine decodes rather than to a fixed table.
  WavInfo info;
  ASSERT_TRUE(WavParse(adpcm.data(), uint32_t(adpcm.size()), &info));
  Bytes expected(info.pcmSize);
  ASSERT_TRUE(WavDecode(adpcm.data(), uint32_t(adpcm.size()), info, expected.data(), info.pcmSize));
  EXPECT_EQ(expected, ReadBytes(folder.file("a.raw")));

  ASSERT_TRUE(WriteBytes(folder.file("p.wav"), pcm8));
  EXPECT_EQ(0, RunTool(folder, "to-raw " + Q("p.wav") + " " + Q("p.raw")).status);
  // 8-bit samples are unsigned around 128, and each becomes (s - 128) * 256, low byte first: 0
  // gives -32768 (00 80), 128 gives 0, 255 gives 32512 (00 7F) and 64 gives -16384 (00 C0).
  EXPECT_EQ((Bytes{0x00, 0x80, 0x00, 0x00, 0x00, 0x7F, 0x00, 0xC0}), ReadBytes(folder.file("p.raw")));
}

TEST_F(VantorDataSoundTest, ErrorsGiveOneLineAndAFailureStatus) {
  // One file serves three cases: it is no archive, it is a WAV whose format is refused, and it is
  // the lone argument where to-raw needs two.
  ASSERT_TRUE(WriteBytes(folder.file("bad.wav"), RiffImage(PcmFormat(3, 1, 22050, 32), {{"data", Bytes(8)}})));
  static const struct {
    const char* name;
    const char* arguments;
  } cases[] = {
      {"missing archive", "sounds-list NOFILE"},
      {"not an archive", "sounds-list BAD"},
      {"missing entry", "sounds-extract ARCHIVE nothing.wav OUT"},
      {"refused WAV", "to-raw BAD OUT"},
      {"wrong argument count", "to-raw BAD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string arguments = c.arguments;
    // The words in capitals stand for quoted paths. The file names put in are lower case, so a
    // later replacement does not match a name inserted by an earlier one.
    ReplaceAllIn(arguments, "NOFILE", Q("none.var"));
    ReplaceAllIn(arguments, "BAD", Q("bad.wav"));
    ReplaceAllIn(arguments, "ARCHIVE", Q("s.var"));
    ReplaceAllIn(arguments, "OUT", Q("out.bin"));
    ToolRun r = RunTool(folder, arguments);
    EXPECT_NE(0, r.status);
    // Exactly one newline means one complete line: neither silence nor a message followed by
    // further text.
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    // A failed command must not leave an output file behind. The cases share one folder, so a file
    // left by one would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.bin")));
  }
}

}  // namespace

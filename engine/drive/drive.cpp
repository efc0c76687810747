// Scripted sessions: stepped clock, script reader, built-in commands.
#include "engine/drive/drive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/calendar.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/drive/synthetic_input.h"
#include "engine/graphics/sprite.h"
#include "engine/os/os_environment.h"
#include "engine/platform/window.h"
#include "engine/sound/sound_device.h"

namespace {

constexpr int DRIVE_TABLE_LIMIT = 8;       // command tables besides the built-in one
constexpr int32_t FRAMES_LIMIT = 1000000;  // frames one line may ask for
constexpr int DRAG_STEPS = 8;              // pointer moves (one frame each) between press and release
// Bounds the loop in RunClose, so a program that keeps producing events cannot hold the script
// there forever.
constexpr int CLOSE_PUMP_LIMIT = 10000;    // events handled while waiting for the close
constexpr uint32_t REAL_SLEEP_BELOW_MS = 10;  // sleeps this short are slept for real too (see SteppedClock)

// The clock moves only when the engine sleeps, so a paced frame lasts
// exactly its frame time and nothing really waits. A short sleep (under
// REAL_SLEEP_BELOW_MS: the looks of a wait for a server's reply, never a
// frame's pacing) is also slept for real, so a server on loopback gets the
// time to answer that it gets beside the real game, however busy the
// machine; the clock moves by exactly the same. The first change of
// folder (to the executable's folder, at start) goes to the game's folder.
// The wall clock moves with it from noon (UTC) of 2 January 2027, so every
// run sees the same day, unless a script sets another ("set date").
class SteppedClock : public OSEnvironment {
 public:
  explicit SteppedClock(const char* gameFolder) : gameFolder_(gameFolder) {}
  uint32_t OsClock() override { return now_; }
  void OsSleep(uint32_t milliseconds) override {
    now_ += milliseconds;
    if (milliseconds < REAL_SLEEP_BELOW_MS) OSEnvironment::OsSleep(milliseconds);
  }
  // The unsigned difference stays right when the millisecond count wraps. From noon, 43200 seconds
  // of slept time lead to the next day.
  int64_t OsUnixTime() override { return noonOfDay_ + int64_t(now_ - dayFrom_) / 1000; }
  // The wall clock at noon of day from the clock's present time on.
  void SetDay(uint32_t day) {
    // The day must exist, as CalendarDayNumber gives -1 otherwise; CheckSetDate has made sure of
    // that when the script was read. For 19700101 the result is 0 * 86400 + 43200.
    noonOfDay_ = CalendarDayNumber(day) * 86400 + 43200;
    dayFrom_ = now_;
  }
  bool OsChangeFolder(const char* path) override {
    if (gameFolder_) {
      const char* folder = gameFolder_;
      // Cleared before the call, so the redirect is used up even when the change of folder fails.
      gameFolder_ = nullptr;
      return OSEnvironment::OsChangeFolder(folder);
    }
    return OSEnvironment::OsChangeFolder(path);
  }

 private:
  uint32_t now_ = 1;
  const char* gameFolder_;
  int64_t noonOfDay_ = 20820 * int64_t(86400) + 43200;  // 2027-01-02 12:00 UTC
  uint32_t dayFrom_ = 1;
};

// Keeps the caller's pointer, not a copy: an added table has to stay alive and in place as long as
// scripts are read or run.
struct DriveTable {
  const DriveCommand* commands;
  int count;
};

// The state of one DriveRun, which owns it on its stack. DrivePump and the commands reach it
// through g_session.
struct DriveSession {
  DriveOptions options;
  std::vector<DriveLine> lines;
  // Moved on before the line runs. If it is still short of lines.size() after the program ended,
  // the program closed too early, and it names the first line that was not reached.
  size_t next = 0;            // the line to run next
  bool finished = false;      // every line ran, or one failed
  bool closePosted = false;
  int status = 0;
  // The pump entry found in the subsystem table before DrivePump took its place. Code inside a
  // running line has to pump through this one, as DrivePump would start another line.
  bool (*realPump)() = nullptr;
  FILE* digests = nullptr;    // DriveOptions::digestFile, open for the session
  SteppedClock* clock = nullptr;
  uint32_t framesRun = 0;
  uint32_t soundEnds[SOUND_SLOT_COUNT] = {};  // each slot's end time after the last frame
};

DriveTable g_tables[DRIVE_TABLE_LIMIT];
int g_tableCount = 0;
// Set only while AppMain runs inside DriveRun. DriveFrames and DriveOutFolder cope with null; the
// commands that use it and DrivePump rely on it being set.
DriveSession* g_session = nullptr;

// --- helpers ------------------------------------------------------------------------

struct ScreenName {
  const char* name;
  int id;
};
const ScreenName SCREEN_NAMES[] = {
    {"play", SCREEN_PLAY},         {"pause", SCREEN_PAUSE},           {"game-menu", SCREEN_GAME_MENU},
    {"game-choice", SCREEN_GAME_CHOICE}, {"main-menu", SCREEN_MAIN_MENU}, {"high-scores", SCREEN_HIGH_SCORES},
    {"name-entry", SCREEN_NAME_ENTRY}, {"help", SCREEN_HELP},         {"options", SCREEN_OPTIONS},
    {"daily", SCREEN_DAILY},
    {"statistics", SCREEN_STATISTICS},
};

// Gives a printable word for ids without a name too, since a script may ask for such a screen by
// number.
const char* ScreenNameOf(int id) {
  for (const ScreenName& s : SCREEN_NAMES)
    if (s.id == id) return s.name;
  return "unused";
}

// Takes a slot number or a name in any case; the number is tried first, and *id is left alone on
// failure.
bool ParseScreen(const char* text, int* id) {
  int32_t value;
  if (DriveParseInt(text, 0, SCREEN_SLOT_COUNT - 1, &value)) {
    *id = value;
    return true;
  }
  for (const ScreenName& s : SCREEN_NAMES) {
    if (TextEquals(text, s.name, false)) {
      *id = s.id;
      return true;
    }
  }
  return false;
}

// Always returns false, so a command can write its reason and fail in one return statement. The
// format may use none, one or both of the texts, and all its places must be %s.
bool Fail(DriveCall& call, const char* format, const char* a = "", const char* b = "") {
  TextFormat(call.message, DRIVE_MESSAGE_CAPACITY, format, a, b);
  return false;
}

// Reads the words first and first + 1, which must exist; the minimum word count in the command
// table sees to that. The checks pass null for x and y to test the words without keeping them. The
// limit 32767 makes the casts to int16_t exact.
bool ParsePoint(DriveCall& call, int first, int16_t* x, int16_t* y) {
  int32_t vx, vy;
  if (!DriveParseInt(call.args[first], 0, 32767, &vx) || !DriveParseInt(call.args[first + 1], 0, 32767, &vy))
    return Fail(call, "not a point: \"%s %s\"", call.args[first], call.args[first + 1]);
  if (x) *x = int16_t(vx);
  if (y) *y = int16_t(vy);
  return true;
}

// A point of the script must lie on the logical screen.
bool OnScreen(DriveCall& call, int16_t x, int16_t y) {
  const EngineSettings& s = Settings();
  if (x < s.displayWidth && y < s.displayHeight) return true;
  char size[64];
  TextFormat(size, sizeof size, "(%d, %d) is outside the %d x %d screen", x, y, s.displayWidth, s.displayHeight);
  return Fail(call, "%s", size);
}

bool ParseButton(const char* text, uint32_t* button) {
  if (TextEquals(text, "left", false)) *button = MOUSE_LEFT;
  else if (TextEquals(text, "right", false)) *button = MOUSE_RIGHT;
  else if (TextEquals(text, "middle", false)) *button = MOUSE_MIDDLE;
  else return false;
  return true;
}

// The shared answer when a window call reports that it could not deliver the input.
bool NoWindow(DriveCall& call) { return Fail(call, "the program has no window"); }

// --- the built-in commands ------------------------------------------------------

bool CheckFrames(DriveCall& call) {
  int32_t n;
  if (!DriveParseInt(call.args[0], 0, FRAMES_LIMIT, &n)) return Fail(call, "frame count \"%s\" is not 0 to 1000000", call.args[0]);
  return true;
}
bool RunFrames(DriveCall& call) {
  int32_t n = 0;
  // The result can be ignored: CheckFrames accepted the same word with the same limits when the
  // script was read. Other run functions that parse again without testing rest on their checks in
  // the same way.
  DriveParseInt(call.args[0], 0, FRAMES_LIMIT, &n);
  // A program that closes during these frames does not fail this line; DriveRun notices it by the
  // lines left over.
  DriveFrames(n);
  return true;
}

bool CheckPoint(DriveCall& call) { return ParsePoint(call, 0, nullptr, nullptr); }
bool CheckTwoPoints(DriveCall& call) { return ParsePoint(call, 0, nullptr, nullptr) && ParsePoint(call, 2, nullptr, nullptr); }

bool RunMove(DriveCall& call) {
  int16_t x, y;
  if (!ParsePoint(call, 0, &x, &y) || !OnScreen(call, x, y)) return false;
  if (!WindowSendPointer(x, y)) return NoWindow(call);
  // Runs a frame so that the program has seen the new position before the next line starts.
  DriveFrames(1);
  return true;
}

bool CheckButton(DriveCall& call) {
  uint32_t button;
  // Refusing the word here means that RunButton can never fall back on its preset left button.
  if (!ParseButton(call.args[0], &button)) return Fail(call, "unknown button \"%s\" (left, right or middle)", call.args[0]);
  return true;
}
bool RunButton(DriveCall& call, bool down) {
  uint32_t button = MOUSE_LEFT;
  ParseButton(call.args[0], &button);
  if (!WindowSendButton(button, down)) return NoWindow(call);
  DriveFrames(1);
  return true;
}
bool RunPress(DriveCall& call) { return RunButton(call, true); }
bool RunRelease(DriveCall& call) { return RunButton(call, false); }

// Takes two frames: pointer and press arrive before the first, the release before the second, so
// the program sees the button held for one frame.
bool RunClick(DriveCall& call) {
  int16_t x, y;
  if (!ParsePoint(call, 0, &x, &y) || !OnScreen(call, x, y)) return false;
  if (!WindowSendPointer(x, y) || !WindowSendButton(MOUSE_LEFT, true)) return NoWindow(call);
  DriveFrames(1);
  if (!WindowSendButton(MOUSE_LEFT, false)) return NoWindow(call);
  DriveFrames(1);
  return true;
}

// Takes ten frames in all: one for the press at the start point, DRAG_STEPS for the moves and one
// for the release. Both points are checked before anything is sent, so a bad end point does not
// leave the button held.
bool RunDrag(DriveCall& call) {
  int16_t x1, y1, x2, y2;
  if (!ParsePoint(call, 0, &x1, &y1) || !ParsePoint(call, 2, &x2, &y2)) return false;
  if (!OnScreen(call, x1, y1) || !OnScreen(call, x2, y2)) return false;
  if (!WindowSendPointer(x1, y1) || !WindowSendButton(MOUSE_LEFT, true)) return NoWindow(call);
  DriveFrames(1);
  for (int step = 1; step <= DRAG_STEPS; ++step) {
    // Multiplying before dividing keeps short drags from standing still: from 10 to 13 the third
    // step gives 10 + 3 * 3 / 8 = 11. The last step multiplies and divides by the same number and
    // so lands exactly on the end point.
    const int16_t x = int16_t(x1 + (int32_t(x2) - x1) * step / DRAG_STEPS);
    const int16_t y = int16_t(y1 + (int32_t(y2) - y1) * step / DRAG_STEPS);
    if (!WindowSendPointer(x, y)) return NoWindow(call);
    DriveFrames(1);
  }
  if (!WindowSendButton(MOUSE_LEFT, false)) return NoWindow(call);
  DriveFrames(1);
  return true;
}

bool CheckWheel(DriveCall& call) {
  if (TextEquals(call.args[0], "up", false) || TextEquals(call.args[0], "down", false)) return true;
  return Fail(call, "wheel goes \"up\" or \"down\", not \"%s\"", call.args[0]);
}
bool RunWheel(DriveCall& call) {
  // Whatever is not "up" counts as down, which holds because CheckWheel lets only these two words
  // through.
  if (!WindowSendWheel(TextEquals(call.args[0], "up", false) ? 1 : -1)) return NoWindow(call);
  DriveFrames(1);
  return true;
}

bool CheckKey(DriveCall& call) {
  if (WindowKeyNameKnown(call.args[0])) return true;
  return Fail(call, "unknown key \"%s\"", call.args[0]);
}
bool RunKey(DriveCall& call) {
  // Both halves go out before the frame, so the program gets the key down and up within one frame.
  if (!WindowSendKey(call.args[0], true) || !WindowSendKey(call.args[0], false)) return NoWindow(call);
  DriveFrames(1);
  return true;
}

bool CheckType(DriveCall& call) {
  if (call.rest[0]) return true;
  return Fail(call, "nothing to type");
}
bool RunType(DriveCall& call) {
  // Sends the rest of the line as written, so runs of spaces between the words survive; spaces at
  // the line's ends were trimmed when it was read.
  if (!WindowSendText(call.rest)) return NoWindow(call);
  DriveFrames(1);
  return true;
}

bool CheckFocus(DriveCall& call) {
  if (TextEquals(call.args[0], "lost", false) || TextEquals(call.args[0], "gained", false)) return true;
  return Fail(call, "focus is \"lost\" or \"gained\", not \"%s\"", call.args[0]);
}
bool RunFocus(DriveCall& call) {
  if (!WindowSendFocus(TextEquals(call.args[0], "gained", false))) return NoWindow(call);
  DriveFrames(1);
  return true;
}

// A picture name is a plain file name in the output folder: letters,
// digits, ".", "-" and "_", not starting with ".", ending in ".png".
bool CheckShot(DriveCall& call) {
  const char* name = call.args[0];
  size_t len = TextLength(name);
  // The test for more than 4 characters comes first, as the suffix comparison steps back 4 from
  // the end; it also demands something before the suffix. Case is ignored, so ".PNG" passes.
  bool ok = len > 4 && len < 128 && name[0] != '.' && TextEquals(name + len - 4, ".png", false);
  for (size_t i = 0; ok && i < len; ++i) {
    char c = name[i];
    ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
  }
  if (ok) return true;
  return Fail(call, "\"%s\" is not a plain picture name ending in .png", name);
}
bool RunShot(DriveCall& call) {
  const DriveOptions& o = g_session->options;
  if (!o.writeImage) return Fail(call, "pictures cannot be written here");
  int width = 0, height = 0;
  // Three bytes for each logical pixel, 230400 for 320 x 240. The one byte more keeps the vector
  // from being empty, so data() is a real pointer even for a zero size.
  std::vector<uint8_t> rgb(size_t(Settings().displayWidth) * Settings().displayHeight * 3 + 1);
  if (!DriveCaptureRgb(rgb.data(), rgb.size(), &width, &height)) return Fail(call, "there is no screen to take a picture of");
  char path[1024];
  // A cut path is refused instead of used, as it would name a different file.
  if (!TextFormat(path, sizeof path, "%s/%s", o.outFolder, call.args[0])) return Fail(call, "the picture's path is too long");
  if (!o.writeImage(path, rgb.data(), width, height)) return Fail(call, "the picture %s could not be written", path);
  return true;
}

bool CheckExpectScreen(DriveCall& call) {
  int id;
  if (ParseScreen(call.args[0], &id)) return true;
  return Fail(call, "unknown screen \"%s\"", call.args[0]);
}
bool RunExpectScreen(DriveCall& call) {
  int want = 0;
  ParseScreen(call.args[0], &want);
  // Looks at the screen as it stands and runs no frame, so a change that needs time has to be
  // given frames by an earlier line.
  const int have = CurrentScreenId();
  if (have == want) return true;
  char text[160];
  TextFormat(text, sizeof text, "expected screen %d (%s), the program shows screen %d (%s)", want, ScreenNameOf(want), have,
             ScreenNameOf(have));
  return Fail(call, "%s", text);
}

// --- game pads ----------------------------------------------------------------------

// The pad a command names with its optional last word, else the one
// connected last; false (with the reason) when there is none.
bool PadOf(DriveCall& call, int padArg, int* pad) {
  if (call.argCount > padArg) {
    int32_t n = 0;
    if (!DriveParseInt(call.args[padArg], 1, 1000000, &n)) return Fail(call, "not a pad number: \"%s\"", call.args[padArg]);
    *pad = n;
  } else {
    *pad = WindowPadLatest();
    if (*pad == 0) return Fail(call, "no pad is connected (\"pad connect\" first)");
  }
  return true;
}

// A missing number passes, because PadOf then picks the pad. padArg is the place of the optional
// word, behind the button name or the axis name and value.
bool CheckPadNumber(DriveCall& call, int padArg) {
  int32_t n;
  if (call.argCount <= padArg || DriveParseInt(call.args[padArg], 1, 1000000, &n)) return true;
  return Fail(call, "not a pad number: \"%s\"", call.args[padArg]);
}

bool CheckPadButton(DriveCall& call) {
  if (!WindowPadButtonNameKnown(call.args[0])) return Fail(call, "unknown pad button \"%s\"", call.args[0]);
  return CheckPadNumber(call, 1);
}

bool CheckPadAxis(DriveCall& call) {
  int32_t v;
  if (!WindowPadAxisNameKnown(call.args[0])) return Fail(call, "unknown pad axis \"%s\"", call.args[0]);
  if (!DriveParseInt(call.args[1], -32768, 32767, &v)) return Fail(call, "axis value \"%s\" is not -32768 to 32767", call.args[1]);
  return CheckPadNumber(call, 2);
}

bool CheckPadDisconnect(DriveCall& call) { return CheckPadNumber(call, 0); }

// The new pad becomes the one later lines mean when they give no number, by way of
// WindowPadLatest.
bool RunPadConnect(DriveCall& call) {
  if (WindowPadConnect() == 0) return Fail(call, "no pad can be connected (the program has no pads, or four are connected)");
  DriveFrames(1);
  return true;
}

bool RunPadDisconnect(DriveCall& call) {
  int pad = 0;
  if (!PadOf(call, 0, &pad)) return false;
  char number[16];
  TextFormat(number, sizeof number, "%d", pad);
  if (!WindowPadDisconnect(pad)) return Fail(call, "pad %s is not connected", number);
  DriveFrames(1);
  return true;
}

// down: 1 press, 0 release, -1 both (a press and a release in the same frame).
bool RunPadButtonAs(DriveCall& call, int down) {
  int pad = 0;
  if (!PadOf(call, 1, &pad)) return false;
  // With -1 the release is sent only if the press was delivered; a failure of either fails the
  // line.
  const bool sent = down < 0 ? WindowSendPadButton(pad, call.args[0], true) && WindowSendPadButton(pad, call.args[0], false)
                             : WindowSendPadButton(pad, call.args[0], down == 1);
  if (!sent) return Fail(call, "pad %s is not connected", call.argCount > 1 ? call.args[1] : "");
  DriveFrames(1);
  return true;
}
bool RunPadButton(DriveCall& call) { return RunPadButtonAs(call, -1); }
bool RunPadPress(DriveCall& call) { return RunPadButtonAs(call, 1); }
bool RunPadRelease(DriveCall& call) { return RunPadButtonAs(call, 0); }

bool RunPadAxis(DriveCall& call) {
  int pad = 0;
  int32_t value = 0;
  if (!PadOf(call, 2, &pad)) return false;
  DriveParseInt(call.args[1], -32768, 32767, &value);
  if (!WindowSendPadAxis(pad, call.args[0], int16_t(value)))
    return Fail(call, "pad %s is not connected", call.argCount > 2 ? call.args[2] : "");
  DriveFrames(1);
  return true;
}

bool CheckExpectPads(DriveCall& call) {
  int32_t n;
  if (DriveParseInt(call.args[0], 0, PAD_SLOTS, &n)) return true;
  return Fail(call, "a pad count is 0 to 4, not \"%s\"", call.args[0]);
}
bool RunExpectPads(DriveCall& call) {
  int32_t want = 0;
  DriveParseInt(call.args[0], 0, PAD_SLOTS, &want);
  if (PadsConnected() == want) return true;
  char text[96];
  TextFormat(text, sizeof text, "expected %d pads connected, the program has %d", int(want), PadsConnected());
  return Fail(call, "%s", text);
}

// "YYYY-MM-DD" as YYYYMMDD.
bool ParseDay(const char* text, uint32_t* day) {
  if (!text || std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
  uint32_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + uint32_t(text[i] - '0');
  }
  if (!CalendarDayExists(value)) return false;
  *day = value;
  return true;
}
bool CheckSetDate(DriveCall& call) {
  uint32_t day;
  return ParseDay(call.args[0], &day) || Fail(call, "\"%s\" is no day (YYYY-MM-DD)", call.args[0]);
}
// Restarts the wall clock at noon of the day without moving the stepped clock, and runs no frame.
bool RunSetDate(DriveCall& call) {
  uint32_t day = 0;
  ParseDay(call.args[0], &day);
  g_session->clock->SetDay(day);
  return true;
}

bool RunExpectClipboard(DriveCall& call) {
  char text[DRIVE_LINE_CAPACITY];
  if (!WindowClipboardText(text, sizeof text)) return Fail(call, "the clipboard holds nothing");
  // The command needs at least one word, so an empty clipboard text is written as two quotes.
  // Other texts are compared byte for byte, case included.
  const char* want = std::strcmp(call.rest, "\"\"") == 0 ? "" : call.rest;
  return std::strcmp(text, want) == 0 || Fail(call, "the clipboard holds \"%s\"", text);
}

bool RunClose(DriveCall& call) {
  if (!WindowQueueClose()) return NoWindow(call);
  // Pumps through realPump because the table's entry is DrivePump, which would go on to the next
  // line while this one still runs. The loop ends when the close clears the running flag, the
  // queue is empty or the limit is reached; the flag then tells which it was.
  for (int i = 0; i < CLOSE_PUMP_LIMIT && IsRunning() && g_session->realPump(); ++i) {
  }
  if (IsRunning()) return Fail(call, "the window did not close");
  return true;
}

// The two numbers are the fewest and the most words after the name, -1 meaning no upper limit;
// optional pad numbers are counted in the second. The check runs while the script is read, before
// the program starts, and may be null; the run function comes later and may rely on what the check
// accepted.
const DriveCommand BUILT_IN[] = {
    {"frames", 1, 1, "frames N", CheckFrames, RunFrames},
    {"move", 2, 2, "move X Y", CheckPoint, RunMove},
    {"press", 1, 1, "press left|right|middle", CheckButton, RunPress},
    {"release", 1, 1, "release left|right|middle", CheckButton, RunRelease},
    {"click", 2, 2, "click X Y", CheckPoint, RunClick},
    {"drag", 4, 4, "drag X1 Y1 X2 Y2", CheckTwoPoints, RunDrag},
    {"wheel", 1, 1, "wheel up|down", CheckWheel, RunWheel},
    {"key", 1, 1, "key NAME", CheckKey, RunKey},
    {"type", 1, -1, "type TEXT", CheckType, RunType},
    {"focus", 1, 1, "focus lost|gained", CheckFocus, RunFocus},
    {"shot", 1, 1, "shot FILE.png", CheckShot, RunShot},
    {"expect screen", 1, 1, "expect screen ID", CheckExpectScreen, RunExpectScreen},
    {"pad connect", 0, 0, "pad connect", nullptr, RunPadConnect},
    {"pad disconnect", 0, 1, "pad disconnect [PAD]", CheckPadDisconnect, RunPadDisconnect},
    {"pad button", 1, 2, "pad button NAME [PAD]", CheckPadButton, RunPadButton},
    {"pad press", 1, 2, "pad press NAME [PAD]", CheckPadButton, RunPadPress},
    {"pad release", 1, 2, "pad release NAME [PAD]", CheckPadButton, RunPadRelease},
    {"pad axis", 2, 3, "pad axis NAME VALUE [PAD]", CheckPadAxis, RunPadAxis},
    {"expect pads", 1, 1, "expect pads N", CheckExpectPads, RunExpectPads},
    {"set date", 1, 1, "set date YYYY-MM-DD", CheckSetDate, RunSetDate},
    {"expect clipboard", 1, -1, "expect clipboard TEXT", nullptr, RunExpectClipboard},
    {"close", 0, 0, "close", nullptr, RunClose},
};

// --- reading the script ---------------------------------------------------------

bool NameMatches(const DriveCommand& c, const DriveLine& line, int* nameWords) {
  const char* space = strchr(c.name, ' ');
  if (!space) {
    *nameWords = 1;
    return TextEquals(line.words[0], c.name, false);
  }
  if (line.wordCount < 2) return false;
  char first[64];
  TextCopy(first, sizeof first, c.name);
  // Cuts the copy at the space: "pad connect" leaves "pad" here, and space + 1 points at
  // "connect". The first word of such a name has to be shorter than this buffer.
  first[space - c.name] = 0;
  *nameWords = 2;
  return TextEquals(line.words[0], first, false) && TextEquals(line.words[1], space + 1, false);
}

// The last table added wins; a two-word name wins over a one-word one.
const DriveCommand* FindCommand(const DriveLine& line, int* nameWords) {
  const DriveCommand* best = nullptr;
  int bestWords = 0;
  auto scan = [&](const DriveCommand* table, int count) {
    for (int i = 0; i < count; ++i) {
      int words = 0;
      // The >= gives the order of precedence: on equal word counts a later match replaces an
      // earlier one, so an added table can override a built-in command. An added one-word "expect"
      // still loses to "expect pads", as 1 >= 2 fails.
      if (NameMatches(table[i], line, &words) && words >= bestWords) {
        best = &table[i];
        bestWords = words;
      }
    }
  };
  // The built-in table has to be scanned first, or it would override the added ones.
  scan(BUILT_IN, int(sizeof BUILT_IN / sizeof BUILT_IN[0]));
  for (int t = 0; t < g_tableCount; ++t) scan(g_tables[t].commands, g_tables[t].count);
  *nameWords = bestWords;
  return best;
}

// Zeroes the separators in a copy and leaves raw whole, so offsets found in one hold in the other.
// In "type hello  you" the words start at 0, 5 and 12, and the rest after one word is "hello  you"
// with both spaces. When DRIVE_MAX_WORDS is reached, splitting stops and the last word keeps
// whatever follows it.
void SplitLine(DriveLine& line) {
  TextCopy(line.split, sizeof line.split, line.raw);
  line.wordCount = 0;
  char* p = line.split;
  while (*p && line.wordCount < DRIVE_MAX_WORDS) {
    while (*p == ' ' || *p == '\t') *p++ = 0;
    if (!*p) break;
    line.wordStart[line.wordCount] = int(p - line.split);
    line.words[line.wordCount++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
}

// The text after the first n words, verbatim (one separator removed).
const char* RestAfter(const DriveLine& line, int n) {
  if (n >= line.wordCount) return "";
  return line.raw + line.wordStart[n];
}

// Copies nothing: the call points into the line and the message buffer, and both must outlive it.
// args skips the words of the name, so args[0] is the first word after it.
void BuildCall(DriveCall& call, const DriveLine& line, int nameWords, char* message) {
  call.line = &line;
  call.argCount = line.wordCount - nameWords;
  call.args = line.words + nameWords;
  call.rest = RestAfter(line, nameWords);
  call.message = message;
  // Lets RunNextLine tell a command that failed without giving a reason.
  message[0] = 0;
}

// Checks the whole script before the program starts and stops at the first bad line, with script
// name and line number in message. With a null session it only checks; otherwise the accepted
// lines are stored, and after a failure the list may be partly filled. Commands have to be added
// beforehand, or their lines are refused as unknown.
bool ReadScript(const DriveOptions& o, DriveSession* session, char* message, size_t capacity) {
  const char* p = o.scriptText ? o.scriptText : "";
  int number = 0;
  bool closed = false;
  while (*p) {
    // Counted before blank lines and comments are skipped, so that the number matches the script
    // as an editor shows it.
    ++number;
    const char* end = strchr(p, '\n');
    size_t length = end ? size_t(end - p) : strlen(p);
    DriveLine line;
    line.number = number;
    // A line as long as the buffer is refused too, as the terminator needs a byte.
    if (length >= sizeof line.raw) {
      TextFormat(message, capacity, "%s:%d: the line is longer than %d bytes", o.scriptName, number, int(sizeof line.raw - 1));
      return false;
    }
    memcpy(line.raw, p, length);
    line.raw[length] = 0;
    p = end ? end + 1 : p + length;
    // Drops the carriage return of scripts with CR LF line ends, which TrimText would keep since
    // it removes only spaces and tabs.
    if (length > 0 && line.raw[length - 1] == '\r') line.raw[length - 1] = 0;
    TrimText(line.raw);
    if (line.raw[0] == 0 || line.raw[0] == '#') continue;
    SplitLine(line);
    // Tested after comments and blank lines were skipped, so those may still follow "close".
    if (closed) {
      TextFormat(message, capacity, "%s:%d: nothing can follow \"close\"", o.scriptName, number);
      return false;
    }
    int nameWords = 0;
    const DriveCommand* command = FindCommand(line, &nameWords);
    if (!command) {
      TextFormat(message, capacity, "%s:%d: unknown command \"%s\"", o.scriptName, number, line.words[0]);
      return false;
    }
    const int args = line.wordCount - nameWords;
    // A full word list may stand for a longer line, so it counts as too many for commands with an
    // upper limit. Those without one work on the rest of the line and are let through.
    const bool tooMany = command->maxArgs >= 0 && (args > command->maxArgs || line.wordCount == DRIVE_MAX_WORDS);
    if (args < command->minArgs || tooMany) {
      TextFormat(message, capacity, "%s:%d: usage: %s", o.scriptName, number, command->usage);
      return false;
    }
    if (command->check) {
      char reason[DRIVE_MESSAGE_CAPACITY];
      DriveCall call;
      BuildCall(call, line, nameWords, reason);
      if (!command->check(call)) {
        TextFormat(message, capacity, "%s:%d: %s", o.scriptName, number, reason);
        return false;
      }
    }
    // Goes by the name of the command found, so an added table's own "close" ends the script as
    // well.
    if (TextEquals(command->name, "close", false)) closed = true;
    if (session) session->lines.push_back(line);
  }
  return true;
}

// --- running it ---------------------------------------------------------------------

void Report(const DriveLine& line, const char* reason) {
  fprintf(stderr, "%s:%d: %s\n", g_session->options.scriptName, line.number, reason);
}

// Runs one line to its end, including the frames its command asks for. Must not be called once
// finished is set, as next may then be past the list.
void RunNextLine() {
  DriveSession& s = *g_session;
  DriveLine& line = s.lines[s.next];
  // Written before the command runs, so the caller's variable names the line under way even if the
  // program stops inside it.
  if (s.options.currentLine) *s.options.currentLine = line.number;
  SplitLine(line);  // the words point into the line, which was copied into the list
  int nameWords = 0;
  const DriveCommand* command = FindCommand(line, &nameWords);
  char message[DRIVE_MESSAGE_CAPACITY];
  DriveCall call;
  BuildCall(call, line, nameWords, message);
  // Moved on first, so a program that closes during this line is not reported as having missed it.
  ++s.next;
  if (!command->run(call)) {
    Report(line, message[0] ? message : "failed");
    s.status = 1;
    // A failure ends the script; the lines after it are skipped, and DrivePump goes on to close
    // the window.
    s.finished = true;
  } else if (s.next >= s.lines.size()) {
    s.finished = true;
  }
}

// Replaces the main loop's message pump: events first, then script lines.
bool DrivePump() {
  DriveSession& s = *g_session;
  // Waiting events go first, so a line starts only when the effects of the one before have been
  // taken from the queue.
  if (s.realPump()) return true;
  // After a successful "close" line the pump ends here, and no second close is posted.
  if (!IsRunning()) return false;
  if (!s.finished) {
    RunNextLine();
    return true;
  }
  if (!s.closePosted) {
    // Marked so that the close is posted once. The next calls let realPump handle it; only when
    // the queue is empty and the flag still set does control reach the forced stop below.
    s.closePosted = true;
    WindowPostClose();
    return true;
  }
  // The close was posted and handled, yet the program runs on.
  fprintf(stderr, "%s: the program did not close when its window was closed\n", s.options.scriptName);
  // Makes DriveRun return failure even when every line succeeded.
  s.status = 1;
  EngineStop();
  SetRunning(false);
  return false;
}

}  // namespace

// Refuses an empty table and one beyond DRIVE_TABLE_LIMIT. Tables stay for the life of the
// process, and a later one overrides commands of the same name.
bool DriveAddCommands(const DriveCommand* commands, int count) {
  if (!commands || count <= 0 || g_tableCount >= DRIVE_TABLE_LIMIT) return false;
  g_tables[g_tableCount++] = {commands, count};
  return true;
}

const char* DriveOutFolder() { return g_session ? g_session->options.outFolder : "."; }

// Stricter than ParseInt: the whole text must be one optional sign and digits, so "+7" gives 7
// while "12x", "-" and "" fail. *value is written only on success, which lets callers preset it.
bool DriveParseInt(const char* text, int32_t low, int32_t high, int32_t* value) {
  if (!text || !*text) return false;
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!*p) return false;
  int64_t v = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    // Stops long digit strings before v can overflow: from at most 2^40, one more digit still fits
    // 64 bits. Nothing valid is lost, as the limits are 32-bit numbers.
    if (v > int64_t(1) << 40) return false;
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  *value = int32_t(v);
  return true;
}

namespace {

// The 32-bit FNV-1a hash: each byte is XORed in before the multiplication, and swapping the two
// would change every digest. Without input the start value remains, so a frame in which no sound
// started prints 811c9dc5 in the last column.
struct Fnv32 {
  uint32_t hash = 2166136261u;
  void Add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      hash ^= bytes[i];
      hash *= 16777619u;
    }
  }
};

// One line of the digest file for the frame just run. A slot counts as
// started when its end time moved (every start sets it from the clock).
void WriteFrameDigest(DriveSession& s) {
  ++s.framesRun;
  // Fresh for each frame, so a difference in one frame does not carry over into the lines after
  // it.
  Fnv32 picture, sounds;
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  if (screen && screen->pixels)
    picture.Add(static_cast<const uint8_t*>(screen->pixels),
                size_t(screen->width) * screen->height * screen->bytesPerPixel);
  for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
    const SoundSlot* info = SoundSlotInfo(slot);
    const uint32_t end = info ? info->endTimeMs : 0;
    // The end time is remembered from frame to frame, so a sound that plays on is counted in the
    // frame of its start and not again.
    if (end == s.soundEnds[slot]) continue;
    s.soundEnds[slot] = end;
    const uint8_t id = uint8_t(slot);
    // Adds the slot number, not the time, so the digest tells which slots started, in ascending
    // order.
    sounds.Add(&id, 1);
  }
  fprintf(s.digests, "%u %d %08x %08x\n", unsigned(s.framesRun), CurrentScreenId(), unsigned(picture.hash),
          unsigned(sounds.hash));
}

}  // namespace

// Lets a running command advance the program by n frames. Returns false without a session or once
// the program has stopped, possibly before n frames ran. For n = 0 it handles no events and just
// reports the running flag.
bool DriveFrames(int n) {
  DriveSession* s = g_session;
  if (!s) return false;
  for (int i = 0; i < n; ++i) {
    // Empties the queue before the frame, so input a command has just sent takes effect in it. The
    // saved pump is used because DrivePump would run script lines from within this one.
    while (IsRunning() && s->realPump()) {
    }
    // A close among those events ends the loop before another frame is drawn.
    if (!IsRunning()) return false;
    RunFrame();
    if (s->digests) WriteFrameDigest(*s);
  }
  return IsRunning();
}

bool DriveCaptureRgb(uint8_t* rgb, size_t capacity, int* width, int* height) {
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  // Handles 16-bit pixels only; at other depths it returns false and leaves the buffer and both
  // sizes untouched.
  if (!screen || !screen->pixels || screen->bytesPerPixel != 2) return false;
  const size_t count = size_t(screen->width) * screen->height;
  if (!rgb || capacity < count * 3) return false;
  const uint16_t* in = reinterpret_cast<const uint16_t*>(screen->pixels);
  // The 565 layout has one more bit of green than 555, which changes how far its top bits are
  // shifted below.
  const bool green6 = SpritePixelFormat() != PIXEL_FORMAT_555;
  for (size_t i = 0; i < count; ++i) {
    uint8_t r, g, b;
    UnpackRgb(in[i], r, g, b);
    // Repeats a channel's top bits in its empty low bits, so full intensity becomes 255: five bits
    // give 248 | (248 >> 5) = 248 | 7, six bits of green 252 | (252 >> 6) = 252 | 3. Zero stays
    // zero.
    rgb[i * 3 + 0] = uint8_t(r | (r >> 5));
    rgb[i * 3 + 1] = uint8_t(green6 ? (g | (g >> 6)) : (g | (g >> 5)));
    rgb[i * 3 + 2] = uint8_t(b | (b >> 5));
  }
  *width = screen->width;
  *height = screen->height;
  return true;
}

// Uses the same reader as DriveRun, so both accept the same scripts. Points off the screen, absent
// pads and failed expectations show only in a run.
bool DriveCheckScript(const DriveOptions& options, char* message, size_t capacity) {
  return ReadScript(options, nullptr, message, capacity);
}

// Returns 2 when the script or the digest file stops it before the program starts, 1 when the
// program does not start, a line fails or the program closes at the wrong time, and 0 when every
// line ran.
int DriveRun(const DriveOptions& options) {
  DriveSession session;
  session.options = options;
  char message[DRIVE_MESSAGE_CAPACITY];
  if (!ReadScript(options, &session, message, sizeof message)) {
    fprintf(stderr, "%s\n", message);
    return 2;
  }
  SyntheticEventsPrepare();
  // Opened before anything is installed, so this early return has nothing to put back. An existing
  // file is overwritten.
  if (options.digestFile && !(session.digests = fopen(options.digestFile, "w"))) {
    fprintf(stderr, "%s: the digest file %s cannot be written\n", options.scriptName, options.digestFile);
    return 2;
  }
  SteppedClock clock(options.gameFolder);
  session.clock = &clock;
  // Has to come before AppMain, so that the start sequence already sees the stepped clock and the
  // redirected change of folder.
  OsInstall(&clock);
  EngineSubsystems& subsystems = Subsystems();
  session.realPump = subsystems.pumpOneMessage;
  subsystems.pumpOneMessage = DrivePump;
  g_session = &session;
  // An empty script still starts the program and closes it; without this the first pump would read
  // a line that is not there.
  if (session.lines.empty()) session.finished = true;

  static char defaultName[] = "yolkshaper";
  // A writable name and a closing null, the same shape as the arguments of main.
  static char* defaultArgv[] = {defaultName, nullptr};
  const int started =
      options.argc > 0 ? AppMain(options.argc, options.argv, options.game) : AppMain(1, defaultArgv, options.game);

  // The pump goes back before g_session is cleared, since DrivePump reads the session without a
  // test. Clock and session live on this stack, so neither may stay installed after the return.
  subsystems.pumpOneMessage = session.realPump;
  g_session = nullptr;
  OsInstall(nullptr);
  if (session.digests) fclose(session.digests);
  if (started != 0) {
    fprintf(stderr, "%s: the program did not start\n", options.scriptName);
    return 1;
  }
  // Comes before the test for lines left over: a failed line was reported already and always
  // leaves the later ones unrun.
  if (session.status != 0) return session.status;
  if (session.next < session.lines.size()) {
    fprintf(stderr, "%s:%d: the program closed before this line\n", options.scriptName, session.lines[session.next].number);
    return 1;
  }
  return 0;
}

// The driver's commands for the day's game (see daily_commands.h).
#include "tools/drive/daily_commands.h"

#include <cstring>
#include <string>

#include "engine/core/text.h"
#include "engine/drive/drive.h"
#include "game/scores/daily_record.h"
#include "game/scores/daily_screen.h"

namespace {

constexpr int32_t COUNT_LIMIT = 1000000;
const char* const FIELDS[] = {"streak", "best", "score", "practice", "note"};

// Always returns false, so a caller can set the message and fail in one statement. format may use
// up to two %s; arguments it does not use are ignored.
bool Fail(DriveCall& call, const char* format, const std::string& a = "", const std::string& b = "") {
  TextFormat(call.message, DRIVE_MESSAGE_CAPACITY, format, a.c_str(), b.c_str());
  return false;
}

bool IsField(const char* word, const char* field) { return TextEquals(word, field, false); }

// Checks the words of a line without looking at the record. RunDaily relies on it: the field is
// known, and every field but note has its value in args[1]. The count is tested here because a
// note is free text of any number of words.
bool CheckDaily(DriveCall& call) {
  const char* field = call.args[0];
  bool known = false;
  for (const char* f : FIELDS) known = known || IsField(field, f);
  if (!known) return Fail(call, "no daily field \"%s\" (streak, best, score, practice, note)", field);
  if (IsField(field, "note")) return true;
  int32_t value;
  if (call.argCount != 2) return Fail(call, "expect daily %s takes one value", field);
  // Only score can be "none", the word RunDaily produces when today has no entry.
  if (IsField(field, "score") && TextEquals(call.args[1], "none", false)) return true;
  if (!DriveParseInt(call.args[1], 0, COUNT_LIMIT, &value)) return Fail(call, "not a count: \"%s\"", call.args[1]);
  return true;
}

bool RunDaily(DriveCall& call) {
  const char* field = call.args[0];
  const DailyRecord& record = PlayerDailyRecord();
  const uint32_t today = DailyToday();
  const DailyDay* day = DailyRecordFind(record, today);
  if (IsField(field, "note")) {
    // The text after the field's word, as written.
    const char* text = call.rest + std::strspn(call.rest, " \t");
    // Steps over the field's word and the blanks after it, leaving the rest with its inner
    // spacing: "note Copied  it" becomes "Copied  it".
    text += std::strcspn(text, " \t");
    text += std::strspn(text, " \t");
    // Two quotes alone ask for an empty note; in any other text quotes are compared as they stand.
    const std::string want = std::strcmp(text, "\"\"") == 0 ? "" : text;
    if (want == DailyNoteShown()) return true;
    return Fail(call, "the daily note is \"%s\", not \"%s\"", DailyNoteShown(), want);
  }
  std::string got;
  if (IsField(field, "streak"))
    got = std::to_string(DailyRecordStreaks(record, today).current);
  else if (IsField(field, "best"))
    got = std::to_string(DailyRecordStreaks(record, today).best);
  else if (IsField(field, "score"))
    got = day ? std::to_string(day->score) : "none";
  else
    got = std::to_string(day ? day->practice : 0);
  // Compared as text, so that "none" and numbers take the same path.
  if (TextEquals(got.c_str(), call.args[1], false)) return true;
  // The field goes into the format itself, leaving the two %s for the wanted and the found value.
  // That works because CheckDaily admits only the words in FIELDS, none of which holds a percent
  // sign.
  const std::string format = std::string("expected daily ") + field + " %s, it is %s";
  return Fail(call, format.c_str(), call.args[1], got);
}

const DriveCommand DAILY_COMMANDS[] = {
    {"expect daily", 1, -1, "expect daily streak|best|score|practice N, expect daily note TEXT", CheckDaily, RunDaily},
};

}  // namespace

bool AddDailyCommands() {
  return DriveAddCommands(DAILY_COMMANDS, int(sizeof DAILY_COMMANDS / sizeof DAILY_COMMANDS[0]));
}

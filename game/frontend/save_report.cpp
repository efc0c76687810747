#include "game/frontend/save_report.h"

#include <errno.h>

#include <cstring>

#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/play/save_game.h"
#include "game/rules/text_mark.h"
#include "game/scores/daily_record.h"
#include "game/scores/score_table.h"

namespace {

constexpr int16_t GAME_MENU_CENTRE_X = 535;  // the game menu's panel and buttons
constexpr size_t LINE_CAPACITY = 1024;

struct FailureTexts {
  const char* what;           // in the line on standard error
  const char* heading;        // the notice's
  const char* advice;         // after the cause in the notice
  const char* folderAdvice;   // the same when a folder stands in a file's place
};

// The headings and advice are English here and translated where the
// notice is made; the lines on standard error stay English.
const FailureTexts kTexts[] = {
    // TRANSLATORS: a notice's heading and, after the cause ("The disk is
    // full."), its advice, when a save failed; the last, when a folder
    // stands where the game writes a file ("fruitback.dat is a folder.").
    {"the game", TrMark("Game Not Saved"), TrMark("Make room, then Save again."),
     TrMark("Move it away, then Save again.")},
    {"the high scores", TrMark("Scores Not Saved"), TrMark("The table lasts until you quit."),
     TrMark("The table lasts until you quit.")},
    {"the options", TrMark("Options Not Saved"), TrMark("They apply until you quit."),
     TrMark("They apply until you quit.")},
    {"the daily record", TrMark("Daily Record Not Saved"), TrMark("It lasts until you quit."),
     TrMark("It lasts until you quit.")},
};

// The files a save writes in the user folder. Saving a game writes the
// options too (they carry the saved game's pairing value), so any of them
// can be the one in the way whatever was being saved.
const char* const kUserFiles[] = {SETTINGS_FILE_NAME, SCORE_FILE_NAME, SAVE_FILE_NAME, DAILY_FILE_NAME};
// The file each kind of save writes first.
const char* const kOwnFile[] = {SAVE_FILE_NAME, SCORE_FILE_NAME, SETTINGS_FILE_NAME, DAILY_FILE_NAME};

bool IsFolderInTheWay(const char* file, const char* suffix, char* name, size_t capacity) {
  char candidate[FILE_PATH_CAPACITY], resolved[FILE_PATH_CAPACITY];
  TextFormat(candidate, sizeof candidate, "%s%s", file, suffix);
  if (!FileResolveName(candidate, FILE_USER, resolved, sizeof resolved) || !Os().OsIsFolder(resolved)) return false;
  TextCopy(name, capacity, candidate);
  return true;
}

// A save refused with EISDIR in a writable folder: a folder stands where
// one of the files or its temporary sibling ("<name>.tmp") is written.
// Copies the first such name into name, looking at own (the file the save
// wrote first) before the others; false when none is a folder (any more).
bool FindFolderInTheWay(const char* own, char* name, size_t capacity) {
  static const char* const kSuffixes[] = {"", ".tmp"};
  for (const char* suffix : kSuffixes)
    if (IsFolderInTheWay(own, suffix, name, capacity)) return true;
  for (const char* file : kUserFiles)
    for (const char* suffix : kSuffixes)
      if (IsFolderInTheWay(file, suffix, name, capacity)) return true;
  return false;
}

// The user folder as a full path: it is relative when it fell back to
// "data/" beside the game.
void FolderPath(char* path, size_t capacity) {
  const char* folder = UserFolder();
  char here[LINE_CAPACITY];
  if (folder[0] == '/' || !Os().OsCurrentFolder(here, sizeof here))
    TextCopy(path, capacity, folder);
  else
    TextFormat(path, capacity, "%s/%s", here, folder);
}

// What went wrong, for the notice (cause) and for the line (reason).
struct Cause {
  bool folderInTheWay = false;  // EISDIR: a folder stands where a file goes
  char cause[NOTICE_TEXT_CAPACITY];
  char reason[LINE_CAPACITY];
};

// own: the file the save wrote first.
void FindCause(int error, const char* own, Cause& c) {
  char name[FILE_PATH_CAPACITY], folder[LINE_CAPACITY];
  if (error == EISDIR && FindFolderInTheWay(own, name, sizeof name)) {
    c.folderInTheWay = true;
    FolderPath(folder, sizeof folder);
    // TRANSLATORS: %s is a file's name in the player's folder, as it is.
    TextFormat(c.cause, sizeof c.cause, Tr("%s is a folder."), name);
    TextFormat(c.reason, sizeof c.reason, "%s%s is a folder, not a file", folder, name);
    return;
  }
  c.folderInTheWay = error == EISDIR;
  TextCopy(c.cause, sizeof c.cause, Tr(SaveFailureCause(error)));
  TextCopy(c.reason, sizeof c.reason, error ? strerror(error) : "unknown reason");
}

void Notice(const char* heading, const Cause& c, const char* advice) {
  char text[NOTICE_TEXT_CAPACITY];
  TextFormat(text, sizeof text, "%s %s", c.cause, Tr(advice));
  ShowNotice(Tr(heading), text, CurrentScreenId() == SCREEN_GAME_MENU ? GAME_MENU_CENTRE_X : 0);
}

}  // namespace

const char* SaveFailureCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      // TRANSLATORS: why a save failed, the first sentence of its notice.
      return TrMark("The disk is full.");
    case EROFS:
    case EACCES:
    case EPERM:
      return TrMark("The folder is read-only.");
    case EISDIR:
      return TrMark("A folder is in a file's place.");
    default:
      return TrMark("The folder cannot be written.");
  }
}

void ReportNotSaved(SaveFailure what, int error, bool atExit) {
  const FailureTexts& t = kTexts[Clamp(int32_t(what), SAVE_FAILED_GAME, SAVE_FAILED_DAILY)];
  char folder[LINE_CAPACITY], line[LINE_CAPACITY * 3];
  Cause c;
  FindCause(error, kOwnFile[Clamp(int32_t(what), SAVE_FAILED_GAME, SAVE_FAILED_DAILY)], c);
  FolderPath(folder, sizeof folder);
  TextFormat(line, sizeof line, "Yolkshaper could not save %s in %s: %s", t.what, folder, c.reason);
  Os().OsShowError(line);
  if (!atExit) Notice(t.heading, c, c.folderInTheWay ? t.folderAdvice : t.advice);
}

void ReportStartFiles(bool written, int writeError, bool folderFellBack, int folderError) {
  if (written && !folderFellBack) return;
  char folder[LINE_CAPACITY], line[LINE_CAPACITY * 3], fallback[LINE_CAPACITY] = "";
  FolderPath(folder, sizeof folder);
  if (folderFellBack)
    TextFormat(fallback, sizeof fallback, "the per-user folder could not be made (%s)",
               folderError ? strerror(folderError) : "unknown reason");
  if (written) {
    TextFormat(line, sizeof line, "Yolkshaper keeps its files in %s: %s", folder, fallback);
    Os().OsShowError(line);
    return;
  }
  Cause c;
  FindCause(writeError, SCORE_FILE_NAME, c);  // writeError is the high scores' (they go first)
  TextFormat(line, sizeof line, "Yolkshaper cannot save anything in %s: %s%s%s", folder, c.reason,
             folderFellBack ? "; " : "", fallback);
  Os().OsShowError(line);
  Notice(TrMark("Nothing Can Be Saved"), c, TrMark("Scores and games won't be kept."));
}

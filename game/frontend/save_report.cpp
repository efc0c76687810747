#include "game/frontend/save_report.h"

#include <errno.h>

#include <cstring>

#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "game/frontend/widgets.h"
#include "game/rules/text_mark.h"

namespace {

constexpr int16_t GAME_MENU_CENTRE_X = 535;  // the game menu's panel and buttons
constexpr size_t LINE_CAPACITY = 1024;

struct FailureTexts {
  const char* what;     // in the line on standard error
  const char* heading;  // the notice's
  const char* advice;   // after the cause in the notice
};

const FailureTexts kTexts[] = {
    {"the game", "Game Not Saved", "Make room, then Save again."},
    {"the high scores", "Scores Not Saved", "The table lasts until you quit."},
    {"the options", "Options Not Saved", "They apply until you quit."},
    {"the daily record", TrMark("Daily Record Not Saved"), TrMark("It lasts until you quit.")},
};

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

const char* Reason(int error) { return error ? strerror(error) : "unknown reason"; }

void Notice(const char* heading, int error, const char* advice) {
  char text[NOTICE_TEXT_CAPACITY];
  TextFormat(text, sizeof text, "%s %s", SaveFailureCause(error), advice);
  ShowNotice(heading, text, CurrentScreenId() == SCREEN_GAME_MENU ? GAME_MENU_CENTRE_X : 0);
}

}  // namespace

const char* SaveFailureCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "The disk is full.";
    case EROFS:
    case EACCES:
    case EPERM:
      return "The folder is read-only.";
    default:
      return "The folder cannot be written.";
  }
}

void ReportNotSaved(SaveFailure what, int error, bool atExit) {
  const FailureTexts& t = kTexts[Clamp(int32_t(what), SAVE_FAILED_GAME, SAVE_FAILED_DAILY)];
  char folder[LINE_CAPACITY], line[LINE_CAPACITY * 2];
  FolderPath(folder, sizeof folder);
  TextFormat(line, sizeof line, "Yolkshaper could not save %s in %s: %s", t.what, folder, Reason(error));
  Os().OsShowError(line);
  if (!atExit) Notice(t.heading, error, t.advice);
}

void ReportStartFiles(bool written, int writeError, bool folderFellBack, int folderError) {
  if (written && !folderFellBack) return;
  char folder[LINE_CAPACITY], line[LINE_CAPACITY * 2], fallback[LINE_CAPACITY] = "";
  FolderPath(folder, sizeof folder);
  if (folderFellBack)
    TextFormat(fallback, sizeof fallback, "the per-user folder could not be made (%s)", Reason(folderError));
  if (written) {
    TextFormat(line, sizeof line, "Yolkshaper keeps its files in %s: %s", folder, fallback);
    Os().OsShowError(line);
    return;
  }
  TextFormat(line, sizeof line, "Yolkshaper cannot save anything in %s: %s%s%s", folder, Reason(writeError),
             folderFellBack ? "; " : "", fallback);
  Os().OsShowError(line);
  Notice("Nothing Can Be Saved", writeError, "Scores and games won't be kept.");
}

#include "game/frontend/save_report.h"

#include <errno.h>

#include <cstring>

#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"

namespace {

constexpr int16_t GAME_MENU_CENTRE_X = 535;  // the game menu's panel and buttons
constexpr size_t LINE_CAPACITY = 1024;

struct FailureTexts {
  const char* what;     // in the line on standard error
  const char* heading;  // the notice's
  const char* advice;   // after the cause in the notice
};

// The headings and advice are English here and translated where the
// notice is made; the lines on standard error stay English.
const FailureTexts kTexts[] = {
    // TRANSLATORS: a notice's heading and, after the cause ("The disk is
    // full."), its advice, when a save failed.
    {"the game", TrMark("Game Not Saved"), TrMark("Make room, then Save again.")},
    {"the high scores", TrMark("Scores Not Saved"), TrMark("The table lasts until you quit.")},
    {"the options", TrMark("Options Not Saved"), TrMark("They apply until you quit.")},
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
  TextFormat(text, sizeof text, "%s %s", Tr(SaveFailureCause(error)), Tr(advice));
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
    default:
      return TrMark("The folder cannot be written.");
  }
}

void ReportNotSaved(SaveFailure what, int error, bool atExit) {
  const FailureTexts& t = kTexts[Clamp(int32_t(what), SAVE_FAILED_GAME, SAVE_FAILED_OPTIONS)];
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
  Notice(TrMark("Nothing Can Be Saved"), writeError, TrMark("Scores and games won't be kept."));
}

// Telling the player that something could not be saved.
//
// A game, the high scores or the options that could not be written (a full
// disk, a read-only or missing user folder, a folder standing where one of
// the game's files goes) are never passed over in silence: one line on
// standard error names what was lost, the folder and the system's reason
// (or the folder in a file's place), and a notice on screen (widgets.h)
// says it in the game's words. At the end of the program only the line is left.
#pragma once

enum SaveFailure : int {
  SAVE_FAILED_GAME = 0,     // "Save" in the game menu, or the game at program end
  SAVE_FAILED_SCORES = 1,   // the high-score table after a new entry or a reset
  SAVE_FAILED_OPTIONS = 2,  // the options when leaving the options screen, or at program end
  SAVE_FAILED_DAILY = 3,    // the daily record after a day's game ended
};

// One line on standard error and, unless atExit, the notice over the
// current screen (centred on the game menu's column while that menu shows).
// error: the errno value of the failed write, 0 when unknown.
void ReportNotSaved(SaveFailure what, int error, bool atExit);

// The start's report on the user folder, after its first writes (the high
// scores and the options): written false (neither could be written) gives
// one line and the notice that nothing can be saved (writeError: the errno
// value of the failed write); a per-user folder that could not be made
// (folderFellBack, with the errno value of making it), so that files went
// to "data/", is named in the same line, or in a line of its own when the
// writes worked.
void ReportStartFiles(bool written, int writeError, bool folderFellBack, int folderError);

// The notice texts for an errno value: what went wrong, in a few words
// (English: the notice shows it through Tr).
// (For EISDIR the notice names the folder in a file's place when it finds
// one; this is the text when it does not.)
const char* SaveFailureCause(int error);

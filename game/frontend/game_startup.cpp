// The game's start-up hook: settings, random seed, screens, art, sounds,
// high scores, the saved display mode, and the main menu.
#include <cerrno>

#include "engine/app/app_main.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_config.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/play/game_state.h"
#include "game/play/play_screen.h"
#include "game/play/random.h"
#include "game/play/save_game.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"

namespace {

FinishedGame FinishedGameOfPlay() {
  const GameState& g = Game();
  return {g.gameOverText, g.score, g.gameKind, g.level, g.ticks, g.gameOverMode};
}

}  // namespace

void GameSetLayout() { SetLayout(800, 600, 16, 2); }

void GameConnectScores() {
  SetFinishedGameSource(FinishedGameOfPlay);
  ScoresUseRandom(RandomRange);
}

bool GameStartup() {
  LoadSettings();
  // Both generators from one clock value: the rules' one is seeded again by
  // every new game, the effects' one only here.
  const int32_t seed = int32_t(ElapsedMs());
  RandomSeed(seed);
  EffectsRandomSeed(seed);
  SetWidgetRemover(RemoveAllWidgets);
  RegisterScreen(SCREEN_PLAY, PlayScreenOpen, PlayScreenFrame);
  RegisterScreen(SCREEN_PAUSE, PauseOpen, PauseFrame);
  RegisterScreen(SCREEN_GAME_MENU, GameMenuOpen, GameMenuFrame);
  RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
  RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
  RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
  RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
  RegisterScreen(SCREEN_HELP, HelpOpen, HelpFrame);
  RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
  if (!LoadGameArt()) return false;
  LoadSoundBank();
  GameConnectScores();
  SetScoreListLength(SCORE_LIST_GAME);
  errno = 0;
  const bool scoresWritten = ScoresStartup();
  const int scoresError = errno;
  ApplyScreenMode();
  errno = 0;
  const bool settingsWritten = SaveSettings();
  const int settingsError = errno;
  GoToScreen(SCREEN_MAIN_MENU, 0);
  // The first writes tell whether the user folder keeps anything at all;
  // when only one of the two failed, that one is told as any failed save.
  if (scoresWritten != settingsWritten)
    ReportNotSaved(scoresWritten ? SAVE_FAILED_OPTIONS : SAVE_FAILED_SCORES, scoresWritten ? settingsError : scoresError,
                   false);
  int folderError = 0;
  const bool fellBack = UserFolderFellBack(&folderError);
  ReportStartFiles(scoresWritten || settingsWritten, scoresError, fellBack, folderError);
  return true;
}

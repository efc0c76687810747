#include "game/frontend/game_config.h"

#include <cerrno>
#include <cstdio>

#include "engine/app/app_main.h"
#include "engine/app/display_settings.h"
#include "engine/app/main_loop.h"
#include "engine/app/screen_manager.h"
#include "engine/core/engine_settings.h"
#include "engine/storage/file_table.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/save_report.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "game/rules/replay_player.h"
#include "game/play/play_events.h"
#include "game/play/play_screen.h"
#include "game/play/replay_record.h"
#include "game/play/replay_watch.h"
#include "game/play/save_game.h"
#include "game/scores/player_stats.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"

namespace {

// Set when the per-user folder could not be made (its errno value kept).
bool g_userFolderFellBack = false;
int g_userFolderError = 0;

}  // namespace

namespace {

FinishedGame FinishedGameOfPlay() {
  const GameState& g = Game();
  FinishedGame game = {g.gameOverText, g.score, g.gameKind, g.level, g.ticks, g.gameOverMode};
  size_t size = 0;
  game.replay = FinishedReplay(&size);
  game.replaySize = uint32_t(size);
  return game;
}

// A high-score entry's replay, watched from the high-score screen and back.
bool WatchEntryReplay(const uint8_t* bytes, size_t size) {
  char reason[REPLAY_REASON_CAPACITY];
  if (PlayScreenWatch(bytes, size, SCREEN_HIGH_SCORES, reason, sizeof reason)) return true;
  std::fprintf(stderr, "Yolkshaper: this replay cannot be watched: %s\n", reason);
  return false;
}

// The player's statistics count what the play screen shows of the player's
// own games, never of a replay being watched.
void CountForStatistics(const PlayEventList& events, const GameState& game) {
  if (!Watching()) StatsOnEvents(events, game);
}

// A running game lies under the play screen, its two overlays, and the help
// and options screens opened from the game menu. Closing the program from
// any of them keeps the game (the pause screen opens by itself when the
// window loses the focus, so it is often current when a player closes it).
bool GameUnderCurrentScreen() {
  // A replay being watched is no game of the player's.
  if (Watching()) return false;
  const int current = CurrentScreenId();
  if (current == SCREEN_PLAY) return true;
  if (Game().gameOver) return false;
  if (current == SCREEN_PAUSE || current == SCREEN_GAME_MENU) return true;
  return (current == SCREEN_HELP || current == SCREEN_OPTIONS) && Screens().previousScreen == SCREEN_GAME_MENU;
}

}  // namespace

void GameExitHook() {
  // The game first: saving it changes "CValue", which the settings carry.
  // An ended game still on the play screen is not saved, by design.
  if (GameUnderCurrentScreen()) {
    errno = 0;
    if (SaveGameToFile())
      StatsOnSavedAtExit(Game());
    else if (!Game().gameOver)
      ReportNotSaved(SAVE_FAILED_GAME, errno, true);
  }
  errno = 0;
  if (!SaveSettings()) ReportNotSaved(SAVE_FAILED_OPTIONS, errno, true);
}

bool UserFolderFellBack(int* error) {
  if (error) *error = g_userFolderError;
  return g_userFolderFellBack;
}

void ConfigureGame() {
  SetDisplayMode(800, 600, 16, 1);
  errno = 0;
  if (!SetUserFolder("Yolkshaper/", 1)) {
    g_userFolderFellBack = true;
    g_userFolderError = errno;
    SetUserFolder("data/", 0);
  }
  GameSetLayout();
  SetFrameRate(30);
  HideSystemCursor();
  SetFileBufferSize(0);
  SetWindowNames("Yolkshaper", "Yolkshaper");
  SetSpriteCapacity(1200);
  SetFontCapacity(3);
  SetHitRegionCapacity(300);
  if (HasSwitch("--nosound") || HasSwitch("-s"))
    SetSoundFormat(0, 8, 22050);
  else
    SetSoundFormat(2, 16, 22050);
  SaveGameInstallHooks();
}

void GameSetLayout() { SetLayout(800, 600, 16, 2); }

void GameConnectScores() {
  SetFinishedGameSource(FinishedGameOfPlay);
  ScoresUseRandom(RandomRange);
  ScoreReplayHooks replays;
  replays.isReplay = ReplayLooksWhole;
  replays.watch = WatchEntryReplay;
  ScoresUseReplays(replays);
  SetPlayEventListener(CountForStatistics);
}


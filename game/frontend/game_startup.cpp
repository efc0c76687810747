#include "game/frontend/game_startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/app/app_main.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_config.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/game_sound.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/save_report.h"
#include "game/frontend/widgets.h"
#include "game/lang/language.h"
#include "game/rules/game_state.h"
#include "game/play/play_screen.h"
#include "game/rules/random.h"
#include "game/rules/replay_player.h"
#include "game/play/replay_record.h"
#include "game/play/replay_watch.h"
#include "game/play/save_game.h"
#include "game/scores/daily_record.h"
#include "game/scores/daily_screen.h"
#include "game/scores/player_stats.h"
#include "game/scores/score_online.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"
#include "game/scores/stats_screen.h"

namespace {

// "--replay FILE": the replay watched straight away; leaving it closes the
// program. False, the reason reported as the start's failure, when it
// cannot be watched. "--watch FILE" (the browser page's link to a replay):
// the same, but leaving goes to the main menu, and a replay that cannot be
// watched is told in one line on standard error and in a notice over the
// main menu, which then shows.
bool WatchReplayFile(const char* argument, bool thenMenu) {
  char failure[FILE_PATH_CAPACITY + REPLAY_REASON_CAPACITY + 64];
  char path[FILE_PATH_CAPACITY];
  char reason[REPLAY_REASON_CAPACITY] = "it cannot be read";
  bool watching = false;
  const bool named = argument && ArgumentPath(argument, path, sizeof path);
  if (!named) {
    TextCopy(reason, sizeof reason, argument ? "its path is too long" : "no replay file was named");
  } else {
    const int32_t length = FileLength(path, 0);
    if (length > int32_t(REPLAY_BYTES_LIMIT)) {
      TextFormat(reason, sizeof reason, "larger than %zu bytes", REPLAY_BYTES_LIMIT);
    } else if (length > 0) {
      auto* bytes = static_cast<uint8_t*>(FileLoadWhole(path, nullptr, 0));
      if (bytes) {
        watching = PlayScreenWatch(bytes, MemSize(bytes), thenMenu ? SCREEN_MAIN_MENU : WATCH_LEAVE_CLOSES, reason,
                                   sizeof reason);
        MemFree(bytes);
      }
    }
  }
  if (watching) return true;
  if (!thenMenu) {
    if (!named)
      TextCopy(failure, sizeof failure,
               argument ? "the replay's path is too long" : "--replay needs a replay file after it");
    else
      TextFormat(failure, sizeof failure, "the replay %s cannot be played: %s", argument, reason);
    AppReportStartFailure(failure);
    return false;
  }
  fprintf(stderr, "Yolkshaper: the replay cannot be watched: %s\n", reason);
  GoToScreen(SCREEN_MAIN_MENU, 0);
  ShowNotice("This replay cannot be watched", reason, 0);
  return true;
}

// Every screen's frame gives the score server's requests their turn first,
// so a seed, the day's entry or its table arrive whatever screen shows.
ScreenFrameFunction g_screenFrames[SCREEN_SLOT_COUNT] = {};

template <int ID>
void FrameWithOnline() {
  OnlinePollOnFrame();
  g_screenFrames[ID]();
}

template <int ID>
void Register(ScreenEnterFunction enter, ScreenFrameFunction frame) {
  static_assert(ID >= 0 && ID < SCREEN_SLOT_COUNT);
  g_screenFrames[ID] = frame;
  RegisterScreen(ID, enter, FrameWithOnline<ID>);
}

// A day's counted try goes to the score server as the day's entry, with
// the replay that ended it; practice games stay at home.
void NoteGameOver(const GameState& game) {
  DailyNoteGameOver(game);
  const DailyLastGame& last = DailyLastEnded();
  if (!game.daily || game.gameOverMode != 0 || last.outcome != DAILY_COUNTED || !OnlineServerSet()) return;
  size_t size = 0;
  const uint8_t* replay = FinishedReplay(&size);
  OnlineDailySend(last.date, replay, size, LastNameBuffer());
}

static_assert(RANDOM_TOKEN_BYTES == SCORE_SEED_BYTES);

}  // namespace

bool GameStartup() {
  LoadSettings();
  // "--lang LL" for this run only; otherwise the setting or the system.
  const char* lang = HasSwitch(LANGUAGE_SWITCH) ? SwitchValue(LANGUAGE_SWITCH) : nullptr;
  if (!LanguageStartup(lang, [](const char* name) -> const char* { return std::getenv(name); }) ||
      (HasSwitch(LANGUAGE_SWITCH) && !lang)) {
    char failure[160] = "--lang needs one of the game's languages after it:";
    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
      TextAppend(failure, sizeof failure, i ? ", " : " ");
      TextAppend(failure, sizeof failure, LanguageAt(i).code);
    }
    AppReportStartFailure(failure);
    return false;
  }
  // Both generators from one clock value: the rules' one is seeded again by
  // every new game, the effects' one only here.
  const int32_t seed = int32_t(ElapsedMs());
  RandomSeed(seed);
  EffectsRandomSeed(seed);
  SetWidgetRemover(RemoveAllWidgets);
  Register<SCREEN_PLAY>(PlayScreenOpen, PlayScreenFrame);
  Register<SCREEN_PAUSE>(PauseOpen, PauseFrame);
  Register<SCREEN_GAME_MENU>(GameMenuOpen, GameMenuFrame);
  Register<SCREEN_GAME_CHOICE>(GameChoiceOpen, GameChoiceFrame);
  Register<SCREEN_MAIN_MENU>(MainMenuOpen, MainMenuFrame);
  Register<SCREEN_HIGH_SCORES>(HighScoresOpen, HighScoresFrame);
  Register<SCREEN_NAME_ENTRY>(NameEntryOpen, NameEntryFrame);
  Register<SCREEN_HELP>(HelpOpen, HelpFrame);
  Register<SCREEN_OPTIONS>(OptionsOpen, OptionsFrame);
  Register<SCREEN_DAILY>(DailyScreenOpen, DailyScreenFrame);
  SetGameOverListener(NoteGameOver);
  DailyUseTableFetch(OnlineDailyTableFetch());
  SetNewGameSeedSource(OnlineSeedTake);
  Register<SCREEN_STATISTICS>(StatsScreenOpen, StatsScreenFrame);
  if (!LoadGameArt()) return false;
  UseLanguageArt(LanguageCurrent());
  LoadSoundBank();
  GameConnectScores();
  SetScoreListLength(SCORE_LIST_GAME);
  errno = 0;
  const bool scoresWritten = ScoresStartup();
  const int scoresError = errno;
  DailyRecordStartup();
  StatsStartup();
  ApplyScreenMode();
  errno = 0;
  const bool settingsWritten = SaveSettings();
  const int settingsError = errno;
  if (HasSwitch("--replay")) {
    if (!WatchReplayFile(SwitchValue("--replay"), false)) return false;
  } else if (HasSwitch("--watch")) {
    WatchReplayFile(SwitchValue("--watch"), true);
  } else {
    GoToScreen(SCREEN_MAIN_MENU, 0);
  }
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

GameHooks YolkshaperGame() {
  GameHooks game;
  game.configure = ConfigureGame;
  game.startup = GameStartup;
  game.exit = GameExitHook;
  return game;
}

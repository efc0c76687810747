/*
 * Plays a recorded game again through the real rules and refuses it at the first point where
 * recording and rules disagree. ReplayPlayerStart opens the reader, then each ReplayPlayerStep
 * reads records until one frame has run or the end has been checked. Sessions, actions and frames
 * change the one game behind Game(), the random generator and the play hooks, with t_player
 * telling the hooks whose images to use. ReplayPlay wraps a whole run between RulesWorldSave and
 * RulesWorldRestore so that the caller's own game survives it; ReplayInspect and
 * ReplayPlayerNextPoint only read records and play nothing.
 */
#include "game/rules/replay_player.h"

#include <cstring>
#include <new>

#include "engine/core/text.h"
#include "game/rules/moves.h"
#include "game/rules/play_actions.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/supply.h"

namespace {

// The player whose hooks are installed on this thread.
thread_local ReplayPlayer* t_player = nullptr;

// --- the saved game, as the player keeps it -------------------------------------------
// What the game's saved-game code does with its one image buffer and its
// file, the player does with its two images in memory: the undo image is
// built before every placement (drawing a pairing value, as the game does),
// put back by an undo and used up by it; a save keeps the image that a
// continued session loads.

bool LoadSaved() {
  ReplayPlayer* p = t_player;
  // A load leaves the image held: only InvalidateSaved or a new ReplayPlayerStart clears the saved
  // flag.
  if (!p || !p->saved || !SaveImageReadGame(p->savedImage, Game())) return false;
  // The generator as it was saved, whole: StartGame then need not draw it
  // again from its seeding.
  if (Game().loadedChain) RandomRulesRestore(p->savedRandom);
  return true;
}

// Clearing the two flags is enough to drop both images. Their bytes stay in place but are not read
// again until a new image is written and its flag set.
void InvalidateSaved() {
  ReplayPlayer* p = t_player;
  if (!p) return;
  p->saved = false;
  p->undoHeld = false;
}

// Refuses once the game is over and then leaves undoImage and undoHeld as they were, so the copy a
// save put there is not overwritten.
bool BuildUndo() {
  ReplayPlayer* p = t_player;
  if (!p || Game().gameOver) return false;
  DrawPairingValue();
  SaveImageWriteGame(Game(), nullptr, p->undoImage);
  p->undoHeld = true;
  return true;
}

// Puts the image back without giving it up. Using it up is the separate DropUndo hook, so until
// that runs the same image can be restored again.
bool RestoreUndo() {
  ReplayPlayer* p = t_player;
  return p && p->undoHeld && SaveImageReadGame(p->undoImage, Game());
}

void DropUndo() {
  if (t_player) t_player->undoHeld = false;
}

// The hooks take no argument that names a player, so t_player has to be set together with them.
// ReplayPlayerStep installs them again on each call, which keeps them pointing at the player being
// stepped even if another one was started on this thread in between.
void InstallHooks(ReplayPlayer* p) {
  t_player = p;
  PlayHooks& hooks = GamePlayHooks();
  hooks.loadSavedGame = LoadSaved;
  hooks.invalidateSaveFile = InvalidateSaved;
  hooks.buildSaveImage = BuildUndo;
  hooks.restoreUndoImage = RestoreUndo;
  hooks.dropUndoImage = DropUndo;
}

// --- refusing ---------------------------------------------------------------------------

ReplayStep Refuse(char* reason, size_t capacity, const char* text) {
  TextCopy(reason, capacity, text);
  return REPLAY_STEP_REFUSED;
}

// The frame number counts from 1 for actions inside a frame, because PlayFrame raises p->frames
// before any action runs. An action ahead of the first frame is reported as frame 0.
ReplayStep RefuseAction(ReplayPlayer* p, const PlayAction& a, const char* why, char* reason, size_t capacity) {
  char name[64];
  DescribePlayAction(a, name, sizeof name);
  TextFormat(reason, capacity, "frame %u: %s %s", unsigned(p->frames), name, why);
  return REPLAY_STEP_REFUSED;
}

// Writes a reason only on a mismatch, so in CheckEnd's chain of calls the first differing value
// stops the chain and its text is the one kept.
bool Differs(char* reason, size_t capacity, const char* what, long claimed, long played) {
  if (claimed == played) return false;
  TextFormat(reason, capacity, "the replay says %s %ld, playing it gives %ld", what, claimed, played);
  return true;
}

// --- the parts of a replay ------------------------------------------------------------------

// A session of a game that keeps its chain of play: a new game starts from
// its seed (the header's token, or its start time) with nothing of the run
// before it, a continued one exactly where the saved game stopped. The
// session record must say where it started, and is refused when it says
// anything else.
bool StartChainedSession(ReplayPlayer* p, const ReplaySession& s, char* reason, size_t capacity) {
  // Only the first session begins from a reset state. A later one takes its game from the saved
  // image during StartGame.
  if (p->sessions == 0) GameStateResetToLoad();
  // Kind and seed are chosen before StartGame, and only for a new game. A continued one brings its
  // kind with the saved image, which is compared with the record further down.
  if (!s.continued) {
    ChooseGameKind(int16_t(s.gameKind));
    ChooseGameSeed(p->reader.seededByToken ? p->reader.token : nullptr);
    if (p->reader.dailyDate) ChooseDailyGame(p->reader.dailyDate);
  }
  p->instructionsShowing = s.instructionsShowing;
  p->overlay = REPLAY_OVERLAY_NONE;
  // nowMs jumps to the session's own start time, while playMs is left alone. The pace limits and
  // the total play time therefore run on across sessions, and the gap between two sessions counts
  // as no play time.
  p->nowMs = s.startMs;
  ClearPlayEvents();
  StartGame(s.continued, s.startMs);
  const GameState& g = Game();
  if (s.continued && (!g.chainKept || g.gameKind != s.gameKind)) {
    TextCopy(reason, capacity, "the saved game does not continue as the session says");
    return false;
  }
  // A new game must record an empty history of three zeros. A continued one must record exactly
  // the history the generator has after the load.
  const RandomHistory random = s.continued ? RandomRulesHistory() : RandomHistory{0, 0, 0};
  // Picks the first value that differs, in this order, or null when all agree. Nothing from the
  // record is copied into the game here; it is only compared.
  const char* differs = s.crackCounter != g.crackCounter      ? "crack counter"
                        : s.presentCount != g.presentCount    ? "count of formations present"
                        : s.timerDivider != g.timerDivider    ? "timer divider"
                        : s.lastRefillTime != g.lastRefillTime ? "time of the last refill"
                        : s.clockStartTime != g.clockStartTime ? "play clock"
                        : !RandomHistoriesEqual(s.random, random) ? "state of the random generator"
                                                                  : nullptr;
  if (differs) {
    // The count rises only once a session is accepted, so the one being refused is number sessions
    // + 1.
    TextFormat(reason, capacity, "session %u starts with another %s than the game %s", unsigned(p->sessions + 1),
               differs, s.continued ? "saved before it left" : "starts with");
    return false;
  }
  p->sessionOpen = true;
  ++p->sessions;
  return true;
}

// Holds the rules both replay versions share, then hands current replays to StartChainedSession.
// The rest of the body serves older ones, whose session record supplies the starting values
// instead of merely confirming them.
bool StartSession(ReplayPlayer* p, const ReplaySession& s, char* reason, size_t capacity) {
  if (p->sessions >= p->limits.maxSessions) {
    TextFormat(reason, capacity, "more than %u sessions", unsigned(p->limits.maxSessions));
    return false;
  }
  // The first session must be a new game; each later one must continue a saved game with no
  // session open. After a save, saved is true and sessionOpen false, so a continued session
  // passes. After a quit sessionOpen is still true, so nothing may follow.
  if (p->sessions == 0 ? s.continued : !s.continued || !p->saved || p->sessionOpen) {
    TextCopy(reason, capacity,
             p->sessions == 0 ? "the first session continues a saved game"
                              : "a session that does not continue the game saved before it");
    return false;
  }
  if (s.gameKind != p->reader.gameKind) {
    TextFormat(reason, capacity, "a session of game kind %d in a replay of kind %d", int(s.gameKind),
               int(p->reader.gameKind));
    return false;
  }
  if (p->reader.version >= REPLAY_VERSION) return StartChainedSession(p, s, reason, capacity);
  // A continued game's numbers are drawn again from their seeding, every
  // session's counting towards one limit.
  if (s.continued && s.random.draws > p->limits.maxSeedDraws - p->seedDraws) {
    TextFormat(reason, capacity, "the random numbers start after %u draws, more than %u", unsigned(s.random.draws),
               unsigned(p->limits.maxSeedDraws - p->seedDraws));
    return false;
  }
  // The check above keeps seedDraws at or below maxSeedDraws, so the subtraction there cannot
  // wrap. With a limit of 1000 and 900 already used, a session of 100 draws passes and brings the
  // sum to 1000, while one of 101 is refused.
  if (s.continued) p->seedDraws += s.random.draws;
  // The reset stands before the assignments below, so that it cannot wipe the values taken from
  // the record.
  if (p->sessions == 0) GameStateResetToLoad();
  // A new game seeds the generator itself before its first draw.
  if (s.continued) RandomReplayHistory(s.random);
  GameState& g = Game();
  g.crackCounter = s.crackCounter;
  g.timerDivider = s.timerDivider;
  g.presentCount = s.presentCount;
  g.lastRefillTime = s.lastRefillTime;
  g.clockStartTime = s.clockStartTime;
  if (!s.continued) ChooseGameKind(int16_t(s.gameKind));
  p->instructionsShowing = s.instructionsShowing;
  p->overlay = REPLAY_OVERLAY_NONE;
  p->nowMs = s.startMs;
  ClearPlayEvents();
  StartGame(s.continued, s.startMs);
  // A replay of the first version plays as the game of that version did:
  // no chain of play.
  g.chainKept = 0;
  if (s.continued && g.gameKind != s.gameKind) {
    TextCopy(reason, capacity, "the saved game does not continue as the session says");
    return false;
  }
  p->sessionOpen = true;
  ++p->sessions;
  return true;
}

// One more event at the play time so far, in a ring of the latest ones:
// false when it makes more than limit of them within windowMs (limit 0:
// none asked; at most ringSize - 1).
bool PaceAllows(ReplayPlayer* p, uint64_t* ring, uint32_t ringSize, uint32_t& seen, uint32_t limit,
                uint64_t windowMs) {
  // The play time moves only with frames, so all events within one frame carry the same time, and
  // waiting between sessions does not make room for more of them.
  const uint64_t now = p->playMs;
  ring[seen % ringSize] = now;
  ++seen;
  if (limit == 0) return true;
  // The cap at ringSize - 1 keeps the event looked up below from having been overwritten. With
  // limit 3 and a window of 1000, events at 0, 300, 600 and 900 give seen = 4 and look up index 0:
  // 900 - 0 is under 1000, so the fourth is refused. At 1000 it would pass.
  const uint32_t n = limit < ringSize ? limit : ringSize - 1;
  // The event n places back: within the window, this one is the (n+1)-th.
  return seen <= n || now - ring[(seen - 1 - n) % ringSize] >= windowMs;
}

// A limit of 0 means no limit, and work that exactly equals the limit still passes.
bool OverWork(const ReplayPlayer* p) { return p->limits.maxWork != 0 && p->work > p->limits.maxWork; }

// Checks one recorded action against the state of the session and carries it out.
// REPLAY_STEP_FRAME as the result only means that the action was accepted, not that a frame has
// run. A refusal can come after the game has already changed, as with the placement pace and the
// work limit, so a refused player's game is not rolled back.
ReplayStep ApplyAction(ReplayPlayer* p, const PlayAction& a, bool beforeRules, char* reason, size_t capacity) {
  GameState& g = Game();
  if (!p->sessionOpen) return RefuseAction(p, a, "comes when no game runs", reason, capacity);
  if (g.gameOver) return RefuseAction(p, a, "comes after the game ended", reason, capacity);
  // The mirror is a second recording, built from what is played; CheckEnd compares it byte for
  // byte with the replay.
  if (p->limits.canonical) ReplayWriterAction(p->mirror, a, beforeRules);
  switch (a.kind) {
    case PLAY_ACTION_NEST:
    case PLAY_ACTION_BOARD:
    case PLAY_ACTION_TURN:
    case PLAY_ACTION_UNDO: {
      if (!PaceAllows(p, p->actionTimes, REPLAY_PACE_ACTIONS_RING, p->actionsSeen, p->limits.maxActionsPerSecond,
                      1000))
        return RefuseAction(p, a, "comes faster than a person plays: more input actions in a second than allowed",
                            reason, capacity);
      // A board action need not place anything. Comparing the count before and after tells whether
      // it did, and only then does it cost REPLAY_WORK_PLACEMENT on top of the frame's cost and
      // count towards the placements per minute.
      const int16_t placed = g.placedInGame;
      if (!ApplyInputAction(a, p->nowMs)) return RefuseAction(p, a, "does nothing in this game", reason, capacity);
      p->work += a.kind == PLAY_ACTION_UNDO ? REPLAY_WORK_UNDO : REPLAY_WORK_FRAME;
      if (a.kind == PLAY_ACTION_BOARD && g.placedInGame != placed) {
        p->work += REPLAY_WORK_PLACEMENT;
        if (!PaceAllows(p, p->placementTimes, REPLAY_PACE_PLACEMENTS_RING, p->placementsSeen,
                        p->limits.maxPlacementsPerMinute, 60000))
          return RefuseAction(p, a, "comes faster than a person plays: more placements in a minute than allowed",
                              reason, capacity);
      }
      if (OverWork(p)) return RefuseAction(p, a, "takes the check past the work it may cost", reason, capacity);
      break;
    }
    case PLAY_ACTION_DISMISS:
      if (!p->instructionsShowing) return RefuseAction(p, a, "comes while no instructions show", reason, capacity);
      p->instructionsShowing = false;
      break;
    case PLAY_ACTION_PAUSE:
    case PLAY_ACTION_MENU:
      if (p->overlay != REPLAY_OVERLAY_NONE) return RefuseAction(p, a, "comes over the pause or menu", reason, capacity);
      // PlayFrame has already picked the rules for the frame in progress, so the overlay decides
      // the kind of frame only from the next one on. The playShown callback sees the change at
      // once.
      p->overlay = a.kind == PLAY_ACTION_PAUSE ? REPLAY_OVERLAY_PAUSE : REPLAY_OVERLAY_MENU;
      break;
    case PLAY_ACTION_RESUME:
      if (p->overlay == REPLAY_OVERLAY_NONE) return RefuseAction(p, a, "comes while the game shows", reason, capacity);
      p->overlay = REPLAY_OVERLAY_NONE;
      ResumePlay(p->nowMs);
      break;
    case PLAY_ACTION_SAVE:
      // As the game's save: a new pairing value and the image, kept for the
      // next session (and as the undo image, which the ended game no longer
      // takes); then the game ends.
      DrawPairingValue();
      SaveImageWriteGame(g, nullptr, p->savedImage);
      // Taken after the pairing value is drawn, so whatever that draw changes in the generator is
      // part of what LoadSaved puts back.
      p->savedRandom = RandomRulesSave();
      std::memcpy(p->undoImage, p->savedImage, SAVE_IMAGE_BYTES);
      p->undoHeld = true;
      p->saved = true;
      // Closing the session is what lets StartSession accept a continued one. The image was
      // written before EndGame, so it holds the game as it stood while still running.
      p->sessionOpen = false;
      EndGame(GAME_OVER_SAVED_TEXT, 1, p->nowMs);
      // The game's replay is written out whole at a save.
      if (p->limits.canonical) ReplayWriterFlush(p->mirror);
      break;
    case PLAY_ACTION_SAVE_FAILED:
      // The pairing value is drawn as for a save that worked, but no image is kept. The session
      // stays open and play goes on, without an undo until the next image is built.
      DrawPairingValue();
      p->undoHeld = false;
      break;
    case PLAY_ACTION_QUIT:
      // Ends the game without a new saved image and leaves sessionOpen set, so a further session
      // is refused and only the end record can be accepted.
      EndGame(GAME_OVER_QUIT_TEXT, 0, p->nowMs);
      break;
    default:
      return RefuseAction(p, a, "is not known", reason, capacity);
  }
  return REPLAY_STEP_FRAME;
}

// Reads the next item only when it is an action of the given phase.
bool NextActionOfPhase(ReplayPlayer* p, bool beforeRules, ReplayItem* item, char* reason, size_t capacity, bool* bad) {
  // Reads from a copy and moves the player's reader on only when the item is wanted. Any other
  // item stays unread for the next phase or the next step. *bad separates damaged data from an
  // item that merely belongs elsewhere, since both return false.
  ReplayReader ahead = p->reader;
  if (!ReplayReadItem(ahead, item, reason, capacity)) {
    *bad = true;
    return false;
  }
  if (item->kind != REPLAY_ITEM_ACTION || item->beforeRules != beforeRules) return false;
  p->reader = ahead;
  return true;
}

// A frame of the replay: the actions recorded before the rules, the rules
// of the screen that was current when the frame began (the play screen's, or
// an overlay's with the clock standing still), the actions recorded after
// them.
struct FrameRun {
  ReplayPlayer* player;
  char* reason;
  size_t capacity;
  ReplayStepObserver observer;
  void* observerContext;
  // Carries a refusal out of the callbacks: PlayFrame reads its result from here once RunPlayFrame
  // has returned.
  bool refused;
};

// Reads and applies the actions of one phase of the frame; false once one
// is refused or the replay is damaged.
bool ApplyPhase(FrameRun& run, bool beforeRules) {
  ReplayItem item;
  bool bad = false;
  while (NextActionOfPhase(run.player, beforeRules, &item, run.reason, run.capacity, &bad)) {
    if (ApplyAction(run.player, item.action, beforeRules, run.reason, run.capacity) == REPLAY_STEP_REFUSED) {
      run.refused = true;
      return false;
    }
  }
  // This overwrites the flag, so it counts on no phase being run after one that returned false.
  run.refused = bad;
  return !bad;
}

// Runs one recorded frame: the limits are checked first, then both clocks move on, then
// RunPlayFrame calls back for the actions of each phase. The frame that reaches maxFrames is still
// played; the one after it is refused.
ReplayStep PlayFrame(ReplayPlayer* p, uint32_t stepMs, char* reason, size_t capacity, ReplayStepObserver observer,
                     void* observerContext) {
  if (!p->sessionOpen) return Refuse(reason, capacity, "frames come when no game runs");
  if (Game().gameOver) {
    TextFormat(reason, capacity, "frames go on after the game ended (frame %u)", unsigned(p->frames));
    return REPLAY_STEP_REFUSED;
  }
  if (p->frames >= p->limits.maxFrames) {
    TextFormat(reason, capacity, "more than %u frames", unsigned(p->limits.maxFrames));
    return REPLAY_STEP_REFUSED;
  }
  ++p->frames;
  p->nowMs += stepMs;
  p->playMs += stepMs;
  p->work += REPLAY_WORK_FRAME;
  if (OverWork(p)) {
    TextFormat(reason, capacity, "frame %u: the check would take more work than %llu units", unsigned(p->frames),
               static_cast<unsigned long long>(p->limits.maxWork));
    return REPLAY_STEP_REFUSED;
  }
  if (p->limits.canonical) ReplayWriterFrame(p->mirror, stepMs);
  // Lives on this stack frame and is handed over by pointer, so the callbacks may be used only
  // while RunPlayFrame runs.
  FrameRun run = {p, reason, capacity, observer, observerContext, false};
  PlayFrameCalls calls;
  calls.context = &run;
  calls.actionsBeforeRules = [](void* c) { return ApplyPhase(*static_cast<FrameRun*>(c), true); };
  calls.actionsAfterRules = [](void* c) { return ApplyPhase(*static_cast<FrameRun*>(c), false); };
  // Asked afresh at each call, unlike the frame kind below, which is fixed before the frame runs.
  // A pause among the actions before the rules therefore shows here within the same frame.
  calls.playShown = [](void* c) { return static_cast<FrameRun*>(c)->player->overlay == REPLAY_OVERLAY_NONE; };
  calls.instructionsShowing = [](void* c) { return static_cast<FrameRun*>(c)->player->instructionsShowing; };
  if (observer)
    calls.afterStep = [](void* c, PlayFrameStep step) {
      const FrameRun& r = *static_cast<FrameRun*>(c);
      r.observer(r.observerContext, step);
    };
  // The overlay that was open when the frame began decides its rules.
  const PlayFrameKind kind = p->overlay == REPLAY_OVERLAY_NONE ? PLAY_FRAME_PLAY : PLAY_FRAME_OVERLAY;
  RunPlayFrame(kind, p->nowMs, calls);
  return run.refused ? REPLAY_STEP_REFUSED : REPLAY_STEP_FRAME;
}

// Accepts the end only when the game is over and its outcome matches the record. The single values
// are compared before the digest because they give a precise reason, where the digest can only say
// that something differs.
ReplayStep CheckEnd(ReplayPlayer* p, const ReplayEnd& e, char* reason, size_t capacity) {
  const GameState& g = Game();
  if (p->sessions == 0) return Refuse(reason, capacity, "the replay ends before any game started");
  if (!g.gameOver) {
    TextFormat(reason, capacity, "the replay ends at frame %u, where the game still runs", unsigned(p->frames));
    return REPLAY_STEP_REFUSED;
  }
  if (Differs(reason, capacity, "the game ended by mode", e.mode, g.gameOverMode) ||
      Differs(reason, capacity, "score", e.score, g.score) || Differs(reason, capacity, "level", e.level, g.level) ||
      Differs(reason, capacity, "placements", e.placements, g.placedInGame) ||
      Differs(reason, capacity, "ticks", long(e.ticks), long(g.ticks)) ||
      Differs(reason, capacity, "frames", long(e.frames), long(p->frames)))
    return REPLAY_STEP_REFUSED;
  if (e.digest != ReplayGameDigest()) return Refuse(reason, capacity, "the replay ends with another game on the board");
  if (p->limits.canonical) {
    ReplayWriterEnd(p->mirror, e);
    // The sizes are compared before the bytes, so memcmp never reads past the end of either
    // buffer.
    const ReplayBuffer& again = p->mirror.out;
    if (again.failed || again.size != p->reader.size || std::memcmp(again.data, p->reader.bytes, again.size) != 0)
      return Refuse(reason, capacity, "the replay is not written as the game writes what it holds (padding or records "
                                      "that change nothing)");
  }
  p->end = e;
  // From here on ReplayPlayerStep returns REPLAY_STEP_END at once, without reading or playing
  // anything more.
  p->ended = true;
  return REPLAY_STEP_END;
}

}  // namespace

// Makes the player ready for a replay, also one that has played before: the counters go to zero
// and the old mirror is released. The hooks are installed last, so a replay refused here leaves
// the thread's hooks as they were.
bool ReplayPlayerStart(ReplayPlayer* player, const uint8_t* bytes, size_t size, const ReplayLimits& limits,
                       char* reason, size_t capacity) {
  ReplayPlayer& p = *player;
  p.limits = limits;
  p.nowMs = 0;
  p.frames = p.sessions = p.seedDraws = 0;
  p.overlay = REPLAY_OVERLAY_NONE;
  p.instructionsShowing = p.sessionOpen = p.saved = p.ended = p.undoHeld = false;
  p.end = ReplayEnd{};
  p.playMs = p.work = 0;
  p.actionsSeen = p.placementsSeen = 0;
  ReplayWriterFree(p.mirror);
  if (!ReplayReaderOpen(p.reader, bytes, size, limits.maxBytes, reason, capacity)) return false;
  if (limits.canonical && p.reader.version < REPLAY_VERSION) {
    TextCopy(reason, capacity, "a replay of the first version, from before games kept their chain of play");
    return false;
  }
  InstallHooks(player);
  return true;
}

// Sessions and actions that stand outside a frame are handled on the way, so one call may take
// several records before it returns with a frame played. A replay that stops without an end record
// is refused, even if all of it played well.
ReplayStep ReplayPlayerStep(ReplayPlayer* player, char* reason, size_t capacity, ReplayStepObserver observer,
                            void* observerContext) {
  ReplayPlayer* p = player;
  if (p->ended) return REPLAY_STEP_END;
  InstallHooks(p);
  for (;;) {
    ReplayItem item;
    if (!ReplayReadItem(p->reader, &item, reason, capacity)) return REPLAY_STEP_REFUSED;
    switch (item.kind) {
      case REPLAY_ITEM_NONE:
        TextFormat(reason, capacity, "the replay stops at frame %u without its end", unsigned(p->frames));
        return REPLAY_STEP_REFUSED;
      case REPLAY_ITEM_SESSION:
        if (!StartSession(p, item.session, reason, capacity)) return REPLAY_STEP_REFUSED;
        if (p->limits.canonical) {
          // StartSession has already counted the session, so 1 means the first. The mirror's
          // header has to come before its first session record, and no action can reach the mirror
          // earlier because ApplyAction refuses without an open session.
          if (p->sessions == 1)
            ReplayWriterStart(p->mirror, p->reader.gameKind, p->reader.seededByToken ? p->reader.token : nullptr,
                              p->reader.dailyDate);
          ReplayWriterSession(p->mirror, item.session);
        }
        break;
      case REPLAY_ITEM_ACTION:
        // PlayFrame takes the actions before the rules directly behind their frame record, so one
        // met here stands in a place where no frame can use it.
        if (item.beforeRules) return Refuse(reason, capacity, "a key action that follows no frame");
        if (ApplyAction(p, item.action, false, reason, capacity) == REPLAY_STEP_REFUSED) return REPLAY_STEP_REFUSED;
        break;
      case REPLAY_ITEM_FRAME:
        return PlayFrame(p, item.stepMs, reason, capacity, observer, observerContext);
      case REPLAY_ITEM_END:
        return CheckEnd(p, item.end, reason, capacity);
      default:
        return Refuse(reason, capacity, "an unknown record");
    }
  }
}

// Finds the next nest or board action and how many frames ahead it lies, for the session now
// playing. It returns false, with the outputs untouched, when a session, the end or damaged data
// comes first.
bool ReplayPlayerNextPoint(const ReplayPlayer* player, int32_t* x, int32_t* y, uint32_t* framesAway) {
  ReplayReader ahead = player->reader;
  uint32_t frames = 0;
  char ignored[REPLAY_REASON_CAPACITY];
  for (;;) {
    // With 5 frames left in the current run, then one frame record and a nest action, the count
    // goes 5, 6 and *framesAway becomes 6.
    frames += ahead.runLeft;  // a run's frames at once
    ahead.runLeft = 0;
    ReplayItem item;
    if (!ReplayReadItem(ahead, &item, ignored, sizeof ignored)) return false;
    if (item.kind == REPLAY_ITEM_FRAME) {
      ++frames;
      continue;
    }
    if (item.kind != REPLAY_ITEM_ACTION) return false;
    if (item.action.kind == PLAY_ACTION_NEST) {
      *x = NestPoint[item.action.value].x;
      *y = NestPoint[item.action.value].y;
    } else if (item.action.kind == PLAY_ACTION_BOARD) {
      *x = item.action.x;
      *y = item.action.y;
    } else {
      // Other actions have no point on the screen and are passed over; they add no frames.
      continue;
    }
    *framesAway = frames;
    return true;
  }
}

// Most values come from Game() and not from the player, so this must be called while the replayed
// game is still in place, before any RulesWorldRestore.
ReplayResult ReplayPlayerResult(const ReplayPlayer* player) {
  const GameState& g = Game();
  ReplayResult r;
  r.kind = g.gameKind;
  r.score = g.score;
  r.level = g.level;
  r.placements = g.placedInGame;
  r.ticks = g.ticks;
  r.minutes = ReplayMinutes(g.ticks);
  r.frames = player->frames;
  r.mode = g.gameOverMode;
  r.sessions = player->sessions;
  r.version = player->reader.version;
  r.seededByToken = player->reader.seededByToken;
  r.dailyDate = player->reader.dailyDate;
  std::memcpy(r.token, player->reader.token, RANDOM_TOKEN_BYTES);
  r.playMs = player->playMs;
  r.work = player->work;
  return r;
}

// Sets only the limits that are stricter for checking a replay; the others keep the defaults of
// ReplayLimits.
ReplayLimits VerifyLimits() {
  ReplayLimits limits;
  limits.maxActionsPerSecond = REPLAY_VERIFY_ACTIONS_PER_SECOND;
  limits.maxPlacementsPerMinute = REPLAY_VERIFY_PLACEMENTS_PER_MINUTE;
  limits.canonical = true;
  limits.maxWork = REPLAY_VERIFY_WORK;
  return limits;
}

namespace {

// The 32-bit FNV-1a hash. Each value goes in as four bytes, lowest first, taken by shifting, so
// the result does not depend on the machine's byte order: 1 adds the bytes 1, 0, 0, 0 and -1 adds
// 255 four times.
struct Fnv {
  uint32_t hash = 2166136261u;
  void Add(int32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= uint8_t(uint32_t(value) >> (8 * i));
      hash *= 16777619u;
    }
  }
};

// Only what a formation shows: a place without an egg, or an egg without a
// pattern, keeps whatever an earlier formation left there.
void AddFormation(Fnv& h, const Formation& f) {
  // Each value that decides a skip is hashed before the skip, so an absent formation and a present
  // one still feed different input.
  h.Add(f.present);
  if (!f.present) return;
  h.Add(f.shape);
  h.Add(f.anchorU);
  h.Add(f.anchorV);
  h.Add(f.placements);
  for (int k = 0; k < FRAME_CELLS; ++k) {
    h.Add(f.colour[k]);
    if (f.colour[k] == 0) continue;
    h.Add(f.pattern[k]);
    if (f.pattern[k] == 0) continue;
    h.Add(f.patternOpacity[k]);
    h.Add(f.patternTint[k]);
  }
}

}  // namespace

// The order and the choice of values are part of the replay format: changing either gives another
// digest, and replays recorded before would be refused by CheckEnd. The ticks are left out here
// and compared there on their own.
uint32_t ReplayGameDigest() {
  const GameState& g = Game();
  Fnv h;
  for (const PlayCell& c : g.cells) {
    h.Add(c.state);
    h.Add(c.age);
    h.Add(c.crack);
    h.Add(c.removal);
    h.Add(c.lineMarks);
    if (c.state < CELL_EGG) continue;  // as for formations: only what shows
    h.Add(c.pattern);
    if (c.pattern == 0) continue;
    h.Add(c.patternOpacity);
    h.Add(c.patternTint);
  }
  AddFormation(h, g.hand);
  // Without a formation in the hand the nest it came from is left over from earlier, so it must
  // not count.
  if (g.hand.present) h.Add(g.hand.sourceNest);
  for (const Formation& f : g.nest) AddFormation(h, f);
  for (int16_t s : g.shapeQueue) h.Add(s);
  h.Add(g.queuePosition);
  h.Add(g.level);
  h.Add(g.score);
  h.Add(g.pendingScore);
  h.Add(g.levelScore);
  h.Add(g.lineCredit);
  return h.hash;
}

// Builds the record that CheckEnd compares against. The frame count has to come from the caller,
// as the game state supplies only the ticks.
ReplayEnd ReplayEndOfGame(uint32_t frames) {
  const GameState& g = Game();
  ReplayEnd end;
  end.mode = g.gameOverMode;
  end.level = uint8_t(g.level);
  end.placements = g.placedInGame;
  end.score = g.score;
  end.ticks = g.ticks;
  end.frames = frames;
  end.digest = ReplayGameDigest();
  return end;
}

// Kinds count from 1, so 1 gives "easy" and 4 gives "relaxed". Any other number gives an empty
// string, not null.
const char* ReplayKindName(int16_t kind) {
  static const char* const names[] = {"easy", "medium", "hard", "relaxed"};
  return kind >= 1 && kind <= 4 ? names[kind - 1] : "";
}

// Takes the four things a replay replaces: the game, the generator, the hooks and the player they
// serve. They belong together, because the hooks act on whatever t_player points to.
void RulesWorldSave(RulesWorld* world) {
  world->game = Game();
  world->random = RandomSave();
  world->hooks = GamePlayHooks();
  world->player = t_player;
}

void RulesWorldRestore(const RulesWorld& world) {
  Game() = world.game;
  RandomRestore(world.random);
  GamePlayHooks() = world.hooks;
  t_player = world.player;
}

// Plays a replay from start to end and gives back the caller's game whether it was accepted or
// refused. *result is written only on success.
bool ReplayPlay(const uint8_t* bytes, size_t size, const ReplayLimits& limits, ReplayResult* result, char* reason,
                size_t capacity) {
  // About 14 KB, kept off the stack of the threads that call this.
  struct Run {
    RulesWorld world;
    ReplayPlayer player;
  };
  Run* run = new (std::nothrow) Run;
  if (!run) {
    TextCopy(reason, capacity, "no memory to play the replay");
    return false;
  }
  // Must come before ReplayPlayerStart, which already replaces the hooks and t_player.
  RulesWorldSave(&run->world);
  bool played = ReplayPlayerStart(&run->player, bytes, size, limits, reason, capacity);
  while (played) {
    const ReplayStep step = ReplayPlayerStep(&run->player, reason, capacity);
    // Nothing here uses the play events, so they are dropped after each step instead of piling up
    // over the replay.
    ClearPlayEvents();
    if (step == REPLAY_STEP_REFUSED) played = false;
    if (step == REPLAY_STEP_END) break;
  }
  // Read before the world is restored, since Game() holds the caller's game again after that.
  if (played) *result = ReplayPlayerResult(&run->player);
  RulesWorldRestore(run->world);
  ReplayWriterFree(run->player.mirror);
  // Deleted last: until the restore, t_player points into this block, and the saved world lies in
  // it too.
  delete run;
  return played;
}

// Reads all records and adds them up without running any rules, so success says only that the data
// can be read and stays within the limits, not that the game plays out as claimed. A replay
// without an end record is accepted too, with whole left unset.
bool ReplayInspect(const uint8_t* bytes, size_t size, const ReplayLimits& limits, ReplayInfo* info, char* reason,
                   size_t capacity) {
  ReplayReader r;
  if (!ReplayReaderOpen(r, bytes, size, limits.maxBytes, reason, capacity)) return false;
  ReplayInfo found;
  found.kind = r.gameKind;
  uint64_t frames = 0, milliseconds = 0;
  for (;;) {
    frames += r.runLeft;  // a run's frames at once
    // Frames of a run all last baseStep, so 3 frames left at 20 ms add 60 ms in one go.
    milliseconds += uint64_t(r.runLeft) * r.baseStep;
    r.runLeft = 0;
    if (frames > limits.maxFrames) {
      TextFormat(reason, capacity, "more than %u frames", unsigned(limits.maxFrames));
      return false;
    }
    ReplayItem item;
    if (!ReplayReadItem(r, &item, reason, capacity)) return false;
    if (item.kind == REPLAY_ITEM_NONE) break;
    if (item.kind == REPLAY_ITEM_FRAME) {
      ++frames;
      milliseconds += item.stepMs;
    } else if (item.kind == REPLAY_ITEM_ACTION) {
      ++found.actions;
    } else if (item.kind == REPLAY_ITEM_SESSION) {
      // Counted before the comparison, so exactly maxSessions sessions pass and the next one is
      // refused.
      if (++found.sessions > limits.maxSessions) {
        TextFormat(reason, capacity, "more than %u sessions", unsigned(limits.maxSessions));
        return false;
      }
    } else if (item.kind == REPLAY_ITEM_END) {
      found.whole = true;
      found.end = item.end;
    }
  }
  if (found.sessions == 0) {
    TextCopy(reason, capacity, "no game in the replay");
    return false;
  }
  found.frames = uint32_t(frames);
  // The sum is kept in 64 bits and held at the largest 32-bit value instead of wrapping:
  // 4294967296 ms is reported as 4294967295.
  found.milliseconds = milliseconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(milliseconds);
  *info = found;
  return true;
}

#include "game/play/replay_record.h"

#include <cstdio>

#include "engine/core/engine_settings.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "game/rules/replay_player.h"

namespace {

struct Recording {
  ReplayWriter writer;
  bool open = false;        // frames and actions are being written
  bool saved = false;       // the session ended with a save: the writer holds the replay so far
  uint32_t lastFrameMs = 0; // the game clock of the frame before (or the start)
  ReplayBuffer finished;    // the checked replay of the game that ended last
  bool finishedHeld = false;
};
Recording g_recording;

// Closes the recording, plays it again from the beginning and keeps a copy only if that succeeds.
// The end record is read from the thread's game, so this must run while the finished game is still
// there. Both callers test open first, and clearing it here keeps the end from being written
// twice.
void Finish() {
  Recording& r = g_recording;
  r.open = false;
  r.finishedHeld = false;
  ReplayWriterEnd(r.writer, ReplayEndOfGame(r.writer.frames));
  if (r.writer.out.failed) return;
  ReplayResult result;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayPlay(r.writer.out.data, r.writer.out.size, ReplayLimits(), &result, reason, sizeof reason)) {
    std::fprintf(stderr, "Yolkshaper: the replay of this game does not play back (%s); it is not kept\n", reason);
    return;
  }
  ReplayBufferAssign(r.finished, r.writer.out.data, r.writer.out.size);
  r.finishedHeld = !r.finished.failed;
}

}  // namespace

ReplaySession RecordSessionBefore(uint32_t nowMs, bool instructionsShowing) {
  const GameState& g = Game();
  ReplaySession s = {};
  s.instructionsShowing = instructionsShowing;
  s.gameKind = uint8_t(g.gameKind);
  s.crackCounter = uint8_t(g.crackCounter);
  s.presentCount = g.presentCount;
  s.timerDivider = g.timerDivider;
  // The field has 16 bits: a frame time outside 1 to 65535 is stored as 0, where a bare cast would
  // turn 65552 into 16.
  s.baseStepMs = uint16_t(Settings().frameTime > 0 && Settings().frameTime < 65536 ? Settings().frameTime : 0);
  s.startMs = nowMs;
  s.lastRefillTime = g.lastRefillTime;
  s.clockStartTime = g.clockStartTime;
  s.random = RandomRulesHistory();
  return s;
}

void RecordGameStarted(ReplaySession session, bool continued, const uint8_t* savedReplay, size_t savedSize) {
  Recording& r = g_recording;
  ReplayWriterFree(r.writer);
  r.open = r.saved = r.finishedHeld = false;
  const GameState& g = Game();
  session.continued = continued;
  session.gameKind = uint8_t(g.gameKind);
  // A new game seeds the rules' generator itself: what it held before does
  // not matter, and is not written.
  if (!continued) session.random = RandomHistory{0, 0, 0};
  // A game that keeps its chain of play starts from its seed, or from what
  // the saved game held, not from what the run held before it.
  if (g.chainKept) {
    session.crackCounter = uint8_t(g.crackCounter);
    session.presentCount = g.presentCount;
    session.timerDivider = g.timerDivider;
    session.lastRefillTime = g.lastRefillTime;
    session.clockStartTime = g.clockStartTime;
    if (continued) session.random = RandomRulesHistory();
  }
  // Values the format cannot hold make no replay (the game plays on).
  const RandomHistory& h = session.random;
  if (session.crackCounter > 5 || session.presentCount > 4 || session.timerDivider < 0 || h.ij < 0 || h.ij > 32000 ||
      h.kl < 0 || h.kl > 32000 || session.gameKind < 1 || session.gameKind > 4)
    return;
  if (continued) {
    ReplayInfo info;
    char reason[REPLAY_REASON_CAPACITY];
    if (!savedReplay || !ReplayInspect(savedReplay, savedSize, ReplayLimits(), &info, reason, sizeof reason) ||
        info.whole || info.kind != g.gameKind)
      return;
    ReplayWriterResume(r.writer, savedReplay, savedSize, info.frames);
  } else {
    ReplayWriterStart(r.writer, session.gameKind, g.seededByToken ? g.seedToken : nullptr, g.daily ? g.dailyDate : 0);
  }
  ReplayWriterSession(r.writer, session);
  r.open = !r.writer.out.failed;
  r.lastFrameMs = session.startMs;
}

void RecordFrame(uint32_t nowMs) {
  Recording& r = g_recording;
  if (!r.open) return;
  if (Game().gameOver) {
    Finish();
    return;
  }
  // The step since the frame before is written, not the clock: a start at 5000 and frames at 5016
  // and 5033 give 16 and 17.
  ReplayWriterFrame(r.writer, nowMs - r.lastFrameMs);
  r.lastFrameMs = nowMs;
}

void RecordAction(const PlayAction& action, bool beforeRules) {
  Recording& r = g_recording;
  if (!r.open) return;
  ReplayWriterAction(r.writer, action, beforeRules);
  if (action.kind == PLAY_ACTION_SAVE) {
    ReplayWriterFlush(r.writer);
    r.open = false;
    r.saved = true;
  }
}

const uint8_t* RecordedSoFar(size_t* size) {
  Recording& r = g_recording;
  if (!r.open && !r.saved) return nullptr;
  ReplayWriterFlush(r.writer);
  if (r.writer.out.failed) return nullptr;
  *size = r.writer.out.size;
  return r.writer.out.data;
}

const uint8_t* FinishedReplay(size_t* size) {
  Recording& r = g_recording;
  if (r.open && Game().gameOver) Finish();
  if (!r.finishedHeld) return nullptr;
  *size = r.finished.size;
  return r.finished.data;
}

void RecordResetForTest() {
  ReplayWriterFree(g_recording.writer);
  ReplayBufferFree(g_recording.finished);
  g_recording = Recording();
}

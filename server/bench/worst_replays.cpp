/*
 * Produces replay bytes for load tests, either by having the bot play a game or by editing bytes
 * already recorded. The makers of games fill a SimOptions and hand it to Play, which adds the
 * settings they share and returns the recording; WithoutTime then rewrites the idle one with empty
 * steps. WorstPadded and WithToken change a copy of a given replay, and WorstEntryQuery reads one
 * back to claim its result.
 */
#include "server/bench/worst_replays.h"

#include <cstring>

#include "game/rules/game_state.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "protocol/score_check.h"
#include "server/score_store.h"
#include "tools/sim/autoplay.h"

namespace {

std::string Play(SimOptions options) {
  ReplayWriter w;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 777;
  options.quitAtLimit = true;
  options.record = &w;
  SimPlayGame(options);
  std::string bytes(reinterpret_cast<const char*>(w.out.data), w.out.size);
  ReplayWriterFree(w);
  GameStateResetToLoad();
  return bytes;
}

// The replay's records written again, each frame's step made 0 ms.
std::string WithoutTime(const std::string& replay) {
  ReplayReader r;
  char reason[REPLAY_REASON_CAPACITY];
  const auto* bytes = reinterpret_cast<const uint8_t*>(replay.data());
  if (!ReplayReaderOpen(r, bytes, replay.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason)) return "";
  ReplayWriter w;
  // The token is passed on only for a game that was seeded by one, so the copy starts the same way
  // as its source.
  ReplayWriterStart(w, r.gameKind, r.seededByToken ? r.token : nullptr);
  ReplayItem item;
  while (ReplayReadItem(r, &item, reason, sizeof reason) && item.kind != REPLAY_ITEM_NONE) {
    if (item.kind == REPLAY_ITEM_SESSION) ReplayWriterSession(w, item.session);
    if (item.kind == REPLAY_ITEM_FRAME) ReplayWriterFrame(w, 0);
    if (item.kind == REPLAY_ITEM_ACTION) ReplayWriterAction(w, item.action, item.beforeRules);
    if (item.kind == REPLAY_ITEM_END) ReplayWriterEnd(w, item.end);
  }
  std::string out(reinterpret_cast<const char*>(w.out.data), w.out.size);
  ReplayWriterFree(w);
  return out;
}

}  // namespace

std::string WorstUndoCycles(uint32_t frames, const uint8_t* token) {
  SimOptions options = {};
  options.kind = GAME_EASY;
  options.botSeed = 5;
  options.frameLimit = frames;
  options.waitFrames = 12;
  options.undoCycles = true;
  options.token = token;
  return Play(options);
}

std::string WorstIdle(uint32_t frames, const uint8_t* token) {
  SimOptions options = {};
  options.kind = GAME_RELAXED;
  options.frameLimit = frames;
  // One frame more than the game lasts, so the limit comes before the bot's first move: 1000
  // frames, a wait of 1001.
  options.waitFrames = frames + 1;
  options.token = token;
  return WithoutTime(Play(options));
}

std::string WorstFrantic(const uint8_t* token) {
  SimOptions options = {};
  options.kind = GAME_EASY;
  options.botSeed = 5;
  options.waitFrames = 1;
  options.undoCycles = true;
  options.token = token;
  // As many frames as fit: the format's frame limit, or fewer where the
  // bytes would pass the format's byte limit first.
  for (uint32_t frames = REPLAY_FRAMES_LIMIT; frames > 1000; frames = frames / 10 * 9) {
    // Each try plays a new game from the start, a tenth shorter than the last. Dividing before
    // multiplying keeps the product within 32 bits: 12345 gives 1234 * 9 = 11106.
    options.frameLimit = frames;
    const std::string bytes = Play(options);
    ReplayInfo info;
    char reason[REPLAY_REASON_CAPACITY];
    if (ReplayInspect(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ReplayLimits(), &info, reason,
                      sizeof reason) &&
        info.whole)
      return bytes;
  }
  return "";
}

std::string WorstPadded(const std::string& replay, size_t size) {
  // These tests also keep the subtractions below from wrapping round.
  if (replay.size() < REPLAY_END_BYTES + 1 || size <= replay.size()) return replay;
  // Two bytes a record, so an odd gap leaves the result one byte short: 100 bytes padded to 205
  // get 52 records and end at 204.
  const size_t records = (size - replay.size()) / 2;
  std::string padding;
  padding.reserve(records * 2);
  // The base step set to 31 ms, which each record leaves as it finds it
  // once the first has set it.
  for (size_t i = 0; i < records; ++i) padding += {char(REPLAY_TAG_BASE_STEP), char(31)};
  std::string out = replay;
  // The end record is one tag byte and REPLAY_END_BYTES more, and it has to stay last, so the
  // padding goes in before its tag.
  out.insert(out.size() - 1 - REPLAY_END_BYTES, padding);
  return out;
}

// Unlike for the games above, token must not be null here. A replay of another version comes back
// unchanged.
std::string WithToken(const std::string& replay, const uint8_t* token) {
  std::string out = replay;
  if (out.size() >= REPLAY_HEADER_BYTES && uint8_t(out[4]) == REPLAY_VERSION) {
    out[6] = 1;
    std::memcpy(&out[7], token, RANDOM_TOKEN_BYTES);
  }
  return out;
}

std::string WorstEntryQuery(const std::string& replay, int id, const std::string& name) {
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayInspect(reinterpret_cast<const uint8_t*>(replay.data()), replay.size(), ReplayLimits(), &info, reason,
                     sizeof reason) ||
      !info.whole || info.kind < 1 || info.kind > SCORED_MODE_COUNT)
    return "";
  // The check value is computed from the same id, level, score and time that the query carries, so
  // a change to one has to be made in both places. name goes in as it stands and must already be
  // fit for a query.
  const int32_t score = info.end.score, level = info.end.level, minutes = ReplayMinutes(info.end.ticks);
  return "g=Yolkshaper&s=" + std::to_string(score) + "&n=" + name + "&l=" + std::to_string(level) +
         "&t=2147483647&p=Linux&x=" + std::to_string(ScoreCheckValue(id, level, score, 2147483647)) +
         "&i=" + std::to_string(id) + "&x2=0&x3=" + std::to_string(minutes) + "&d=" + SCORED_MODES[info.kind - 1] +
         "&d2=&v=111";
}

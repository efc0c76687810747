// seed_search: what a player still gains against verified scores by
// choosing among the games the server lets them start, and by undoing.
//
//   seed_search [--kind easy|medium|hard|relaxed] [--seeds N] [--players P] [--undo-games G] [--jobs J]
//
// Seeds: P players each get N seeds (random 128-bit tokens, as the server
// draws them: N is what its limits let one address have, 30 an hour), play
// every one in memory with the greedy bot at a person's pace (an action
// about every second, on a jittering clock, to the game's end) and keep
// the best; printed are the mean of all games and the mean, median and
// largest of the players' best, and the best's mean over the mean.
//
// Undo: G games from seeds of their own are recorded, and each is written
// again with 49 undo and place-again cycles after every placement, in the
// frame of the placement; the rules put the generator back at an undo, so
// the place-again brings the same formations and the game must end
// exactly as it did (score, level and board). Printed: the cycles made,
// the games that ended otherwise (0: an undo re-rolls nothing, so among
// the cycles there is nothing to choose), and the best over the plain
// game's score.
//
// "key value" lines; exit status 0, 2 for bad arguments.
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "tools/sim/autoplay.h"

namespace {

constexpr const char* PROGRAM = "seed_search";
constexpr uint32_t PLAYER_WAIT_FRAMES = 30;  // an action about every second
constexpr int UNDO_CYCLES = 49;

struct Options {
  int16_t kind = GAME_EASY;
  const char* kindName = "easy";
  int seeds = 30;
  int players = 100;
  int undoGames = 20;
  int jobs = 0;
};

void DrawToken(uint8_t token[RANDOM_TOKEN_BYTES]) {
  size_t got = 0;
  while (got < size_t(RANDOM_TOKEN_BYTES)) {
    const ssize_t n = getrandom(token + got, size_t(RANDOM_TOKEN_BYTES) - got, 0);
    if (n > 0) got += size_t(n);
  }
}

SimOptions PlayerPace(int16_t kind, const uint8_t* token, uint64_t botSeed) {
  SimOptions options = {};
  options.kind = kind;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 777;
  options.botSeed = botSeed;
  options.waitFrames = PLAYER_WAIT_FRAMES;
  options.realClock = true;
  options.quitAtLimit = true;
  options.token = token;
  return options;
}

// Runs work(i) for i in 0 .. count - 1 on jobs threads.
template <typename Work>
void OnThreads(int count, int jobs, Work work) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < count;) work(i);
    });
  for (std::thread& t : threads) t.join();
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

// bytes written again with cycles undo and place-again cycles after every
// placement, in the placement's frame.
std::string WithUndoCycles(const std::string& bytes, int cycles) {
  ReplayReader r;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayReaderOpen(r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), REPLAY_BYTES_LIMIT, reason,
                        sizeof reason))
    return "";
  ReplayWriter w;
  ReplayWriterStart(w, r.gameKind, r.seededByToken ? r.token : nullptr);
  ReplayItem item;
  while (ReplayReadItem(r, &item, reason, sizeof reason) && item.kind != REPLAY_ITEM_NONE) {
    if (item.kind == REPLAY_ITEM_SESSION) ReplayWriterSession(w, item.session);
    if (item.kind == REPLAY_ITEM_FRAME) ReplayWriterFrame(w, item.stepMs);
    if (item.kind == REPLAY_ITEM_END) ReplayWriterEnd(w, item.end);
    if (item.kind != REPLAY_ITEM_ACTION) continue;
    ReplayWriterAction(w, item.action, item.beforeRules);
    if (item.action.kind != PLAY_ACTION_BOARD) continue;
    for (int k = 0; k < cycles; ++k) {
      ReplayWriterAction(w, {PLAY_ACTION_UNDO, 0, 0, 0}, item.beforeRules);
      ReplayWriterAction(w, item.action, item.beforeRules);
    }
  }
  std::string out(reinterpret_cast<const char*>(w.out.data), w.out.size);
  ReplayWriterFree(w);
  return out;
}

bool ParseInt(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = int(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr,
                   "usage: %s [--kind easy|medium|hard|relaxed] [--seeds N] [--players P] [--undo-games G] "
                   "[--jobs J]\n",
                   PROGRAM);
      return 2;
    }
    const char* value = argv[++i];
    bool ok = true;
    if (option == "--kind") {
      static const struct {
        const char* name;
        int16_t kind;
      } KINDS[] = {{"easy", GAME_EASY}, {"medium", GAME_MEDIUM}, {"hard", GAME_HARD}, {"relaxed", GAME_RELAXED}};
      ok = false;
      for (const auto& k : KINDS)
        if (std::strcmp(value, k.name) == 0) {
          o.kind = k.kind;
          o.kindName = k.name;
          ok = true;
        }
    } else if (option == "--seeds") {
      ok = ParseInt(value, 1, 100000, &o.seeds);
    } else if (option == "--players") {
      ok = ParseInt(value, 1, 100000, &o.players);
    } else if (option == "--undo-games") {
      ok = ParseInt(value, 0, 100000, &o.undoGames);
    } else if (option == "--jobs") {
      ok = ParseInt(value, 1, 1024, &o.jobs);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: bad argument %s %s\n", PROGRAM, option.c_str(), value);
      return 2;
    }
  }

  // --- seeds ---
  std::vector<double> scores(size_t(o.seeds) * size_t(o.players));
  OnThreads(int(scores.size()), o.jobs, [&](int i) {
    uint8_t token[RANDOM_TOKEN_BYTES];
    DrawToken(token);
    const SimResult r = SimPlayGame(PlayerPace(o.kind, token, uint64_t(i) + 1));
    GameStateResetToLoad();
    scores[size_t(i)] = double(r.score);
  });
  std::vector<double> best(size_t(o.players));
  for (int p = 0; p < o.players; ++p)
    best[size_t(p)] = *std::max_element(scores.begin() + long(p) * o.seeds, scores.begin() + long(p + 1) * o.seeds);
  std::vector<double> sorted = best;
  std::sort(sorted.begin(), sorted.end());
  const double mean = Mean(scores);
  std::printf("kind %s\nseeds_per_player %d\nplayers %d\ngames %zu\n", o.kindName, o.seeds, o.players, scores.size());
  std::printf("mean_score %.0f\nbest_of_seeds_mean %.0f\nbest_of_seeds_median %.0f\nbest_of_seeds_max %.0f\n", mean,
              Mean(best), sorted[sorted.size() / 2], sorted.back());
  std::printf("best_over_mean %.2f\n", mean > 0 ? Mean(best) / mean : 0);

  // --- undo ---
  std::atomic<long> cycles{0}, otherwise{0}, refused{0};
  std::vector<double> gain(size_t(o.undoGames), 1.0);
  OnThreads(o.undoGames, o.jobs, [&](int i) {
    uint8_t token[RANDOM_TOKEN_BYTES];
    DrawToken(token);
    ReplayWriter w;
    SimOptions options = PlayerPace(o.kind, token, uint64_t(i) + 7);
    options.record = &w;
    const SimResult plain = SimPlayGame(options);
    GameStateResetToLoad();
    const std::string bytes(reinterpret_cast<const char*>(w.out.data), w.out.size);
    ReplayWriterFree(w);
    const std::string cycled = WithUndoCycles(bytes, UNDO_CYCLES);
    cycles += long(plain.placements) * UNDO_CYCLES;
    // The cycled game must end as the end record (the plain game's) says.
    ReplayResult result;
    char reason[REPLAY_REASON_CAPACITY];
    if (!ReplayPlay(reinterpret_cast<const uint8_t*>(cycled.data()), cycled.size(), ReplayLimits(), &result, reason,
                    sizeof reason)) {
      ++refused;
      std::fprintf(stderr, "%s: game %d with undo cycles: %s\n", PROGRAM, i, reason);
      return;
    }
    if (result.score != plain.score || result.level != plain.level) ++otherwise;
    gain[size_t(i)] = plain.score > 0 ? double(result.score) / double(plain.score) : 1.0;
  });
  std::printf("undo_games %d\nundo_cycles %ld\nundo_games_ended_otherwise %ld\nundo_games_refused %ld\n", o.undoGames,
              cycles.load(), otherwise.load(), refused.load());
  std::printf("undo_best_over_plain %.2f\n", gain.empty() ? 1.0 : *std::max_element(gain.begin(), gain.end()));
  return 0;
}

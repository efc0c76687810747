// yolkshaper-sim: plays whole games in memory with a bot, through the game's
// own rule functions, on a simulated clock, and checks every frame.
//
//   yolkshaper-sim [--games N] [--seed S] [--kind easy|medium|hard|relaxed]
//                  [--bot random|greedy] [--jobs J]
//   yolkshaper-sim --random SEED COUNT
//   yolkshaper-sim --replay FILE.rpl
//   yolkshaper-sim --verify FILE.rpl
//   yolkshaper-sim --record FILE.rpl [--kind K] [--seed S] [--minutes M] [--token HEX | --daily YYYY-MM-DD]
//   yolkshaper-sim --daily YYYY-MM-DD [--games N] [--seed S] [--bot B] [--jobs J]
//
// Without --kind every kind is played N times. Output: one line per game,
// then a summary per kind. Exit status 0, 1 when a check failed (or a job
// died), 2 for bad arguments. The same arguments always give the same games,
// in the same order, with any number of jobs (processes playing side by
// side; by default one per processor this process may use).
//
// --replay plays a replay again through the rules alone and prints one line,
// "replay: kind K score S level L placements P minutes M frames F", exit
// status 0; or one line on standard error naming what is wrong, status 1.
// --verify plays it with the limits a score server checks a replay with
// before it calls a score verified (a person's pace, the bytes as the game
// writes them, bounded work) and prints the same line, with the work it took.
// --record plays one game with the greedy bot at a player's pace (an action
// every RECORD_WAIT_FRAMES frames) on a clock that jitters as a real one,
// quits it after M minutes (10) if it still runs, and writes its replay;
// --token seeds it with a score server's token (32 hex digits) instead of
// its start clock. --daily plays (or records) that day's game instead, the
// same formations for every game of it, whatever the bot does.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/text.h"
#include "tools/sim/autoplay.h"
#include "tools/sim/sim_jobs.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "game/rules/supply.h"
#include "tools/common/whole_file.h"

namespace {

constexpr int64_t GAMES_MAX = 10000000;
constexpr int64_t RANDOM_COUNT_MAX = 100000000;
constexpr uint32_t RECORD_WAIT_FRAMES = 30;  // about a second between two actions
constexpr int64_t RECORD_MINUTES_MAX = 240;

struct KindName {
  const char* name;
  int16_t kind;
};
const KindName KINDS[] = {{"easy", GAME_EASY}, {"medium", GAME_MEDIUM}, {"hard", GAME_HARD}, {"relaxed", GAME_RELAXED}};

void Usage() {
  std::fprintf(stderr,
               "usage: yolkshaper-sim [--games N] [--seed S] [--kind easy|medium|hard|relaxed] "
               "[--bot random|greedy] [--jobs J]\n"
               "       yolkshaper-sim --random SEED COUNT\n"
               "       yolkshaper-sim --replay FILE.rpl\n"
               "       yolkshaper-sim --verify FILE.rpl\n"
               "       yolkshaper-sim --record FILE.rpl [--kind K] [--seed S] [--minutes M] [--token HEX]\n");
}

int RecordGame(const char* path, int16_t kind, int64_t seed, int64_t minutes, const uint8_t* token,
               uint32_t dailyDate) {
  SimOptions options = {};
  options.token = token;
  options.dailyDate = dailyDate;
  options.kind = kind;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = uint32_t(seed) * 2654435761u;
  options.botSeed = uint64_t(uint32_t(seed)) << 32;
  options.frameLimit = uint32_t(minutes * 60000 / SIM_FRAME_MS);
  options.waitFrames = RECORD_WAIT_FRAMES;
  options.realClock = true;
  options.quitAtLimit = true;
  ReplayWriter writer;
  options.record = &writer;
  const SimResult r = SimPlayGame(options);
  FILE* file = writer.out.failed ? nullptr : std::fopen(path, "wb");
  const bool written = file && std::fwrite(writer.out.data, 1, writer.out.size, file) == writer.out.size;
  if ((file && std::fclose(file) != 0) || !written) {
    std::fprintf(stderr, "yolkshaper-sim: %s cannot be written\n", path);
    ReplayWriterFree(writer);
    return 1;
  }
  std::printf("recorded: score %d level %d placements %u frames %u, %zu bytes\n", r.score, int(r.level),
              r.placements, r.frames, writer.out.size);
  ReplayWriterFree(writer);
  return r.failedChecks > 0 ? 1 : 0;
}

int PlayReplay(const char* path, bool verify) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, REPLAY_BYTES_LIMIT, &bytes)) {
    struct stat info;
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) > REPLAY_BYTES_LIMIT)
      std::fprintf(stderr, "yolkshaper-sim: %s: larger than %zu bytes\n", path, REPLAY_BYTES_LIMIT);
    else
      std::fprintf(stderr, "yolkshaper-sim: %s: cannot be read (%s)\n", path, std::strerror(errno ? errno : EIO));
    return 1;
  }
  ReplayResult r;
  char reason[REPLAY_REASON_CAPACITY];
  if (!ReplayPlay(bytes.data(), bytes.size(), verify ? VerifyLimits() : ReplayLimits(), &r, reason, sizeof reason)) {
    std::fprintf(stderr, "yolkshaper-sim: %s: %s\n", path, reason);
    return 1;
  }
  std::printf("replay: kind %s score %d level %d placements %d minutes %d frames %u", ReplayKindName(r.kind),
              int(r.score), int(r.level), int(r.placements), int(r.minutes), unsigned(r.frames));
  if (verify) {
    char seeding[40];
    if (r.dailyDate)
      std::snprintf(seeding, sizeof seeding, "the day's game of %04u-%02u-%02u", unsigned(r.dailyDate / 10000),
                    unsigned(r.dailyDate / 100 % 100), unsigned(r.dailyDate % 100));
    else
      std::snprintf(seeding, sizeof seeding, "%s", r.seededByToken ? "seeded by a token" : "seeded by its clock");
    std::printf(", %s, work %llu of %llu", seeding, static_cast<unsigned long long>(r.work),
                static_cast<unsigned long long>(REPLAY_VERIFY_WORK));
  }
  std::printf("\n");
  return 0;
}

// A whole decimal number within [low, high]; false for anything else.
bool ParseNumber(const char* text, int64_t low, int64_t high, int64_t* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// 32 hex digits, the token's bytes in order; false for anything else.
bool ParseToken(const char* text, uint8_t token[RANDOM_TOKEN_BYTES]) {
  if (!text || std::strlen(text) != 2 * RANDOM_TOKEN_BYTES) return false;
  for (int i = 0; i < 2 * RANDOM_TOKEN_BYTES; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    token[i / 2] = uint8_t(i % 2 == 0 ? digit << 4 : token[i / 2] | digit);
  }
  return true;
}

// "YYYY-MM-DD", a day the day's game may be, as YYYYMMDD.
bool ParseDate(const char* text, uint32_t* date) {
  if (!text || std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
  uint32_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + uint32_t(text[i] - '0');
  }
  if (!IsDailyDate(value)) return false;
  *date = value;
  return true;
}

int PrintRandom(int64_t seed, int64_t count) {
  RandomSeed(int32_t(seed));
  for (int64_t i = 0; i < count; ++i)
    std::printf("%ld\n", long(double(RandomUniform()) * 16777216.0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t games = 10, seed = 1, minutes = 10;
  const char* recordPath = nullptr;
  uint8_t token[RANDOM_TOKEN_BYTES] = {};
  bool hasToken = false;
  uint32_t dailyDate = 0;
  int kindFirst = 0, kindLast = 3;
  SimBot bot = SIM_BOT_GREEDY;
  int64_t jobs = SimProcessorCount();

  for (int i = 1; i < argc; i += 2) {  // every option takes one value
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(arg, "--random") == 0) {
      int64_t s = 0, count = 0;
      if (i + 2 >= argc || !ParseNumber(argv[i + 1], INT32_MIN, INT32_MAX, &s) ||
          !ParseNumber(argv[i + 2], 0, RANDOM_COUNT_MAX, &count)) {
        std::fprintf(stderr, "yolkshaper-sim: --random needs a seed (32-bit integer) and a count (0 to %lld)\n",
                     (long long)RANDOM_COUNT_MAX);
        return 2;
      }
      return PrintRandom(s, count);
    }
    if (std::strcmp(arg, "--replay") == 0 || std::strcmp(arg, "--verify") == 0) {
      if (!value || i + 2 != argc) {
        std::fprintf(stderr, "yolkshaper-sim: %s needs one file and nothing else\n", arg);
        return 2;
      }
      return PlayReplay(value, arg[2] == 'v');
    }
    if (std::strcmp(arg, "--daily") == 0) {
      if (!ParseDate(value, &dailyDate)) {
        std::fprintf(stderr, "yolkshaper-sim: --daily needs a day, YYYY-MM-DD, from 2000-01-01 to 2199-12-31\n");
        return 2;
      }
      kindFirst = kindLast = 3;  // Relaxed
      continue;
    }
    if (std::strcmp(arg, "--token") == 0) {
      if (!ParseToken(value, token)) {
        std::fprintf(stderr, "yolkshaper-sim: --token needs 32 hex digits\n");
        return 2;
      }
      hasToken = true;
      continue;
    }
    if (std::strcmp(arg, "--record") == 0) {
      if (!value) {
        std::fprintf(stderr, "yolkshaper-sim: --record needs a file\n");
        return 2;
      }
      recordPath = value;
    } else if (std::strcmp(arg, "--minutes") == 0) {
      if (!ParseNumber(value, 1, RECORD_MINUTES_MAX, &minutes)) {
        std::fprintf(stderr, "yolkshaper-sim: --minutes needs a number from 1 to %lld\n",
                     (long long)RECORD_MINUTES_MAX);
        return 2;
      }
    } else if (std::strcmp(arg, "--games") == 0) {
      if (!ParseNumber(value, 1, GAMES_MAX, &games)) {
        std::fprintf(stderr, "yolkshaper-sim: --games needs a number from 1 to %lld\n", (long long)GAMES_MAX);
        return 2;
      }
    } else if (std::strcmp(arg, "--seed") == 0) {
      if (!ParseNumber(value, INT32_MIN, INT32_MAX, &seed)) {
        std::fprintf(stderr, "yolkshaper-sim: --seed needs a 32-bit integer\n");
        return 2;
      }
    } else if (std::strcmp(arg, "--kind") == 0) {
      int found = -1;
      for (int k = 0; k < 4 && value; ++k)
        if (TextEquals(value, KINDS[k].name, false)) found = k;
      if (found < 0) {
        std::fprintf(stderr, "yolkshaper-sim: --kind must be easy, medium, hard or relaxed\n");
        return 2;
      }
      kindFirst = kindLast = found;
    } else if (std::strcmp(arg, "--jobs") == 0) {
      if (!ParseNumber(value, 1, SIM_JOBS_MAX, &jobs)) {
        std::fprintf(stderr, "yolkshaper-sim: --jobs needs a number from 1 to %d\n", SIM_JOBS_MAX);
        return 2;
      }
    } else if (std::strcmp(arg, "--bot") == 0) {
      if (value && TextEquals(value, "random", false)) {
        bot = SIM_BOT_RANDOM;
      } else if (value && TextEquals(value, "greedy", false)) {
        bot = SIM_BOT_GREEDY;
      } else {
        std::fprintf(stderr, "yolkshaper-sim: --bot must be random or greedy\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "yolkshaper-sim: unknown argument \"%s\"\n", arg);
      Usage();
      return 2;
    }
  }

  if (hasToken && !recordPath) {
    std::fprintf(stderr, "yolkshaper-sim: --token seeds a recorded game (--record)\n");
    return 2;
  }
  if (hasToken && dailyDate) {
    std::fprintf(stderr, "yolkshaper-sim: the day's game is seeded by its day, not by a token\n");
    return 2;
  }
  if (recordPath)
    return RecordGame(recordPath, KINDS[kindFirst].kind, seed, minutes, hasToken ? token : nullptr, dailyDate);

  uint64_t failedGames = 0;
  for (int k = kindFirst; k <= kindLast; ++k) {
    const KindName& kind = KINDS[k];
    // The day's game is named by its day.
    char kindLabel[32];
    if (dailyDate)
      std::snprintf(kindLabel, sizeof kindLabel, "daily-%04u-%02u-%02u", unsigned(dailyDate / 10000),
                    unsigned(dailyDate / 100 % 100), unsigned(dailyDate % 100));
    else
      std::snprintf(kindLabel, sizeof kindLabel, "%s", kind.name);
    int64_t total = 0, best = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto plan = [&](int64_t n) {
      SimOptions options = {};
      options.kind = kind.kind;
      options.bot = bot;
      // Distinct seeds for the games of one run: the clock at the start seeds
      // the game's generator (folded into 0 to 32000).
      options.startMs = uint32_t(seed) * 2654435761u + uint32_t(n) * 7919u + uint32_t(k) * 104729u;
      options.botSeed = (uint64_t(uint32_t(seed)) << 32) ^ (uint64_t(k) << 56) ^ uint64_t(n);
      options.dailyDate = dailyDate;
      return options;
    };
    const auto deliver = [&](int64_t n, const SimResult& r) {
      std::printf("game %lld %s: score %d level %d placements %u lines %u cracks %u frames %u\n",
                  (long long)n + 1, kindLabel, r.score, r.level, r.placements, r.lines, r.cracks, r.frames);
      if (r.failedChecks > 0) {
        ++failedGames;
        std::fprintf(stderr, "yolkshaper-sim: %s game %lld: %u failed checks, first at %s\n", kind.name,
                     (long long)n + 1, r.failedChecks, r.firstFailure);
      }
      total += r.score;
      if (n == 0 || r.score > best) best = r.score;
    };
    char error[160] = "";
    if (!SimPlayInJobs(games, int(jobs), plan, deliver, error, sizeof error)) {
      std::fflush(stdout);
      std::fprintf(stderr, "yolkshaper-sim: %s\n", error);
      return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("summary %s %s: %lld games, mean score %.1f, best score %lld, %.1f games per second\n", kindLabel,
                bot == SIM_BOT_GREEDY ? "greedy" : "random", (long long)games, double(total) / double(games),
                (long long)best, seconds > 0 ? double(games) / seconds : 0.0);
    std::fflush(stdout);
  }
  if (failedGames > 0) {
    std::fprintf(stderr, "yolkshaper-sim: %llu games failed a check\n", (unsigned long long)failedGames);
    return 1;
  }
  return 0;
}

// yolkshaper-scored: the self-hostable score server.
//
//   yolkshaper-scored [--listen ADDRESS] [--port N] [--db FILE|URI] [--verified-only] [--run-for SECONDS]
//                     [--workers N] [--max-connections N] [--max-per-address N] [--request-timeout SECONDS]
//                     [--body-memory MB] [--seeds-per-minute N] [--seeds-per-hour N] [--seed-hours N]
//                     [--check-threads N] [--check-queue N] [--checks-per-address N] [--checks-per-minute N]
//                     [--daily-grace-hours N] [--play FOLDER | --no-play] [--cors-origin ORIGIN]
//
// Serves over plain HTTP the game's submissions (GET /sendscores.php), the
// seeds of games to be verified (GET /seed) and their replays (POST
// /sendreplay.php, played again before they count), the online high-score
// page (GET /), the same table as JSON (GET /scores.json) and the verified
// replays (GET /replay/ID.rpl), and the day's game's entries (POST
// /daily/entry) and tables (GET /daily); other methods on them get 405.
// With --play, the browser game's files at /play/ (static_files.h), and
// without it the installed game's folder where the build names one
// (YS_SCORED_PLAY_DEFAULT) and it exists, unless --no-play; with
// --cors-origin, the CORS header for a page of the game elsewhere. --port 0 picks a free port; the notice line on standard output names
// the one in use. One log line per request goes to standard error. Stops
// cleanly on SIGINT and SIGTERM, or by itself after --run-for seconds.
//
// This file is the command line alone: requests are served by
// HandleScoreRequest (score_request.h) through the HTTP front end
// (scored_http.h), several at once; the store locks what it must itself.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <malloc.h>
#include <pthread.h>

#include "server/replay_check.h"
#include "server/score_open.h"
#include "server/score_request.h"
#include "server/scored_http.h"
#include "server/static_files.h"

namespace {

constexpr const char* PROGRAM = "yolkshaper-scored";

struct Options {
  std::string listen = "127.0.0.1";
  int port = 8080;
  std::string db = "scores.db";
  long runFor = 0;  // seconds; 0 = until a signal
  ScoredPolicy policy;
  ScoredHttpLimits limits;
  bool connectionsGiven = false;  // --max-connections on the command line
  std::string playFolder;         // --play: the browser game's folder, "" for none
  bool noPlay = false;            // --no-play: not even the installed one
  std::string corsOrigin;         // --cors-origin: "" for no CORS header
};

// The installed browser game's folder, served at /play/ when it exists and
// neither --play nor --no-play is given; "" when the build names none.
const char* PlayDefault() {
#ifdef YS_SCORED_PLAY_DEFAULT
  return YS_SCORED_PLAY_DEFAULT;
#else
  return "";
#endif
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: %s [--listen ADDRESS] [--port N] [--db FILE|URI] [--verified-only] [--run-for SECONDS]\n"
               "       %*s [--workers N] [--max-connections N] [--max-per-address N] [--request-timeout SECONDS]\n"
               "       %*s [--body-memory MB] [--seeds-per-minute N] [--seeds-per-hour N] [--seed-hours N]\n"
               "       %*s [--check-threads N] [--check-queue N] [--checks-per-address N] [--checks-per-minute N]\n"
               "       %*s [--daily-grace-hours N] [--play FOLDER | --no-play] [--cors-origin ORIGIN]\n"
               "  --listen ADDRESS   address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
               "  --port N           TCP port, 0 picks a free one (default 8080)\n"
               "  --db FILE|URI      SQLite database file, created when missing (default scores.db), or a\n"
               "                     PostgreSQL URI postgresql://user@host:port/database (password from ~/.pgpass)\n"
               "  --verified-only    the page and /scores.json show verified entries only\n"
               "  --run-for SECONDS  stop by itself after this many seconds (default: run until stopped)\n"
               "  --workers N        request threads (default: a quarter of the cores, 2 to 4, here %d; %d with PostgreSQL)\n"
               "  --max-connections N  open connections in all (default %d, or what the descriptor limit allows)\n"
               "  --max-per-address N  open connections from one client address (an IPv6 /64 is one), 0 for\n"
               "                     no cap (default %d; raise it or use 0 behind a reverse proxy, whose\n"
               "                     address every client shares)\n"
               "  --request-timeout SECONDS  a whole request, from connecting to the last byte of the reply\n"
               "                     (default %d)\n"
               "  --body-memory MB   uploads and replay downloads held in memory at once, in all (default %d)\n"
               "  --seeds-per-minute N, --seeds-per-hour N  seeds one client address (an IPv6 /64 is one) may\n"
               "                     ask for in any minute and any hour, 0 for no cap (defaults %d and %d)\n"
               "  --seed-hours N     hours a seed verifies a game from its issue (default %d)\n"
               "  --check-threads N  threads that play uploaded replays (default: a sixth of the cores,\n"
               "                     1 to 4, here %d)\n"
               "  --check-queue N    uploads waiting for a check thread, in all (default %d)\n"
               "  --checks-per-address N  uploads of one client address waiting or checked at once, 0 for\n"
               "                     no cap (default %d)\n"
               "  --checks-per-minute N  uploads one client address may send in a minute, 0 for no cap\n"
               "                     (default %d)\n"
               "  --daily-grace-hours N  hours after a UTC day ends that its game's entries are still taken\n"
               "                     (default %d)\n"
               "  --play FOLDER      serve the browser game from FOLDER at /play/ (the page links it)%s%s%s\n"
               "  --no-play          serve no browser game at /play/\n"
               "  --cors-origin ORIGIN  answer with Access-Control-Allow-Origin: ORIGIN (\"*\" or\n"
               "                     https://host[:port]), for the browser game hosted on another site\n",
               PROGRAM, int(std::strlen(PROGRAM)), "", int(std::strlen(PROGRAM)), "", int(std::strlen(PROGRAM)), "",
               int(std::strlen(PROGRAM)), "",
               ScoredDefaultWorkers(), ScoreStoreWorkers("postgresql://"), SCORED_CONNECTIONS_DEFAULT,
               SCORED_PER_ADDRESS_DEFAULT, SCORED_REQUEST_SECONDS_DEFAULT, SCORED_BODY_MEMORY_MB_DEFAULT,
               SCORED_SEEDS_PER_MINUTE_DEFAULT, SCORED_SEEDS_PER_HOUR_DEFAULT, SCORED_SEED_HOURS_DEFAULT,
               CheckPoolDefaultThreads(), SCORED_CHECK_QUEUE_DEFAULT, SCORED_CHECKS_PER_CLIENT_DEFAULT,
               SCORED_CHECKS_PER_MINUTE_DEFAULT, int(DAILY_GRACE_SECONDS / 3600),
               PlayDefault()[0] ? ";\n                     default " : "", PlayDefault(),
               PlayDefault()[0] ? " where it is installed" : "");
}

bool ParseLong(const std::string& text, long low, long high, long* out) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

// 0 when parsed, otherwise the exit status (0 after --help).
int ParseOptions(int argc, char** argv, Options* options, bool* help) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    bool hasValue = false;
    size_t equals = option.find('=');
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      hasValue = true;
    }
    if (option == "--help" || option == "-h") {
      *help = true;
      return 0;
    }
    if (option == "--no-play") {
      if (hasValue) {
        std::fprintf(stderr, "%s: --no-play takes no value\n", PROGRAM);
        return 2;
      }
      options->noPlay = true;
      continue;
    }
    if (option == "--verified-only") {
      if (hasValue) {
        std::fprintf(stderr, "%s: --verified-only takes no value\n", PROGRAM);
        return 2;
      }
      options->policy.verifiedOnly = true;
      continue;
    }
    static const char* const VALUED[] = {
        "--listen",          "--port",          "--db",           "--run-for",        "--workers",
        "--max-connections", "--max-per-address", "--request-timeout", "--body-memory", "--seeds-per-minute",
        "--seeds-per-hour",  "--seed-hours",    "--check-threads", "--check-queue",   "--checks-per-address",
        "--checks-per-minute", "--daily-grace-hours", "--play", "--cors-origin"};
    bool known = false;
    for (const char* name : VALUED) known = known || option == name;
    if (!known) {
      std::fprintf(stderr, "%s: unknown option \"%s\" (see --help)\n", PROGRAM, argv[i]);
      return 2;
    }
    if (!hasValue) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", PROGRAM, option.c_str());
        return 2;
      }
      value = argv[++i];
    }
    long number = 0;
    if (option == "--listen") {
      if (value.empty()) {
        std::fprintf(stderr, "%s: --listen needs an address\n", PROGRAM);
        return 2;
      }
      options->listen = value;
    } else if (option == "--db") {
      if (value.empty()) {
        std::fprintf(stderr, "%s: --db needs a file name\n", PROGRAM);
        return 2;
      }
      options->db = value;
    } else if (option == "--play") {
      if (value.empty()) {
        std::fprintf(stderr, "%s: --play needs a folder\n", PROGRAM);
        return 2;
      }
      options->playFolder = value;
    } else if (option == "--cors-origin") {
      if (!ValidCorsOrigin(value)) {
        std::fprintf(stderr, "%s: --cors-origin must be \"*\" or an origin such as https://games.example.org, not \"%s\"\n",
                     PROGRAM, value.c_str());
        return 2;
      }
      options->corsOrigin = value;
    } else if (option == "--port") {
      if (!ParseLong(value, 0, 65535, &number)) {
        std::fprintf(stderr, "%s: --port must be a number from 0 to 65535, not \"%s\"\n", PROGRAM, value.c_str());
        return 2;
      }
      options->port = int(number);
    } else if (option == "--workers") {
      if (!ParseLong(value, 1, SCORED_WORKERS_MAX, &number)) {
        std::fprintf(stderr, "%s: --workers must be a number from 1 to %d, not \"%s\"\n", PROGRAM, SCORED_WORKERS_MAX,
                     value.c_str());
        return 2;
      }
      options->limits.workers = int(number);
    } else if (option == "--max-connections") {
      if (!ParseLong(value, 1, SCORED_CONNECTIONS_MAX, &number)) {
        std::fprintf(stderr, "%s: --max-connections must be a number from 1 to %d, not \"%s\"\n", PROGRAM,
                     SCORED_CONNECTIONS_MAX, value.c_str());
        return 2;
      }
      options->limits.maxConnections = int(number);
      options->connectionsGiven = true;
    } else if (option == "--max-per-address") {
      if (!ParseLong(value, 0, SCORED_CONNECTIONS_MAX, &number)) {
        std::fprintf(stderr, "%s: --max-per-address must be a number from 0 (no cap) to %d, not \"%s\"\n",
                     PROGRAM, SCORED_CONNECTIONS_MAX, value.c_str());
        return 2;
      }
      options->limits.maxPerAddress = int(number);
    } else if (option == "--request-timeout") {
      if (!ParseLong(value, 1, SCORED_REQUEST_SECONDS_MAX, &number)) {
        std::fprintf(stderr, "%s: --request-timeout must be a number of seconds from 1 to %d, not \"%s\"\n",
                     PROGRAM, SCORED_REQUEST_SECONDS_MAX, value.c_str());
        return 2;
      }
      options->limits.requestSeconds = int(number);
    } else if (option == "--body-memory") {
      if (!ParseLong(value, 1, SCORED_BODY_MEMORY_MB_MAX, &number)) {
        std::fprintf(stderr, "%s: --body-memory must be a number of megabytes from 1 to %d, not \"%s\"\n", PROGRAM,
                     SCORED_BODY_MEMORY_MB_MAX, value.c_str());
        return 2;
      }
      options->limits.bodyMemory = int64_t(number) << 20;
    } else if (option == "--seeds-per-minute" || option == "--seeds-per-hour") {
      if (!ParseLong(value, 0, 1000000, &number)) {
        std::fprintf(stderr, "%s: %s must be a number from 0 (no cap) to 1000000, not \"%s\"\n", PROGRAM,
                     option.c_str(), value.c_str());
        return 2;
      }
      (option == "--seeds-per-minute" ? options->policy.seeds.perMinute : options->policy.seeds.perHour) =
          int(number);
    } else if (option == "--seed-hours") {
      if (!ParseLong(value, 1, SCORED_SEED_HOURS_MAX, &number)) {
        std::fprintf(stderr, "%s: --seed-hours must be a number from 1 to %d, not \"%s\"\n", PROGRAM,
                     SCORED_SEED_HOURS_MAX, value.c_str());
        return 2;
      }
      options->policy.seeds.validSeconds = int64_t(number) * 3600;
    } else if (option == "--daily-grace-hours") {
      if (!ParseLong(value, 0, 24, &number)) {
        std::fprintf(stderr, "%s: --daily-grace-hours must be a number from 0 to 24, not \"%s\"\n", PROGRAM,
                     value.c_str());
        return 2;
      }
      options->policy.dailyGraceSeconds = int64_t(number) * 3600;
    } else if (option == "--check-threads") {
      if (!ParseLong(value, 1, SCORED_CHECK_THREADS_MAX, &number)) {
        std::fprintf(stderr, "%s: --check-threads must be a number from 1 to %d, not \"%s\"\n", PROGRAM,
                     SCORED_CHECK_THREADS_MAX, value.c_str());
        return 2;
      }
      options->limits.checks.threads = int(number);
    } else if (option == "--check-queue") {
      if (!ParseLong(value, 1, SCORED_CHECK_QUEUE_MAX, &number)) {
        std::fprintf(stderr, "%s: --check-queue must be a number from 1 to %d, not \"%s\"\n", PROGRAM,
                     SCORED_CHECK_QUEUE_MAX, value.c_str());
        return 2;
      }
      options->limits.checks.queue = int(number);
    } else if (option == "--checks-per-address") {
      if (!ParseLong(value, 0, SCORED_CHECK_QUEUE_MAX, &number)) {
        std::fprintf(stderr, "%s: --checks-per-address must be a number from 0 (no cap) to %d, not \"%s\"\n",
                     PROGRAM, SCORED_CHECK_QUEUE_MAX, value.c_str());
        return 2;
      }
      options->limits.checks.perClient = int(number);
    } else if (option == "--checks-per-minute") {
      if (!ParseLong(value, 0, SCORED_CHECKS_PER_MINUTE_MAX, &number)) {
        std::fprintf(stderr, "%s: --checks-per-minute must be a number from 0 (no cap) to %d, not \"%s\"\n",
                     PROGRAM, SCORED_CHECKS_PER_MINUTE_MAX, value.c_str());
        return 2;
      }
      options->limits.checks.perClientPerMinute = int(number);
    } else {
      if (!ParseLong(value, 1, 31536000, &number)) {
        std::fprintf(stderr, "%s: --run-for must be a number of seconds from 1 to 31536000, not \"%s\"\n", PROGRAM,
                     value.c_str());
        return 2;
      }
      options->runFor = number;
    }
  }
  return 0;
}

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A listening TCP socket on address and port (0: a free one, written back
// to *port); -1 with errno set on failure. Address reuse lets a restart
// bind at once; port reuse stays off, so a second server on the same port
// fails instead of sharing it silently.
int Listen(const std::string& address, int* port) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(*port);
  if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
      const int saved = errno;
      close(fd);
      fd = -1;
      errno = saved;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return -1;
  sockaddr_storage bound = {};
  socklen_t size = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) == 0)
    *port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

// Raises the soft descriptor limit to the hard one and fits the connection
// cap into it; false with a line on standard error when an explicit cap
// cannot fit.
bool FitDescriptors(Options* options) {
  rlimit files = {};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return true;
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur == RLIM_INFINITY) return true;
  const long room = long(files.rlim_cur) - SCORED_SPARE_DESCRIPTORS;
  if (options->limits.maxConnections <= room) return true;
  if (options->connectionsGiven) {
    std::fprintf(stderr, "%s: --max-connections %d does not fit the limit of %ld open files (at most %ld)\n", PROGRAM,
                 options->limits.maxConnections, long(files.rlim_cur), std::max(1L, room));
    return false;
  }
  options->limits.maxConnections = int(std::max(1L, room));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (int status = ParseOptions(argc, argv, &options, &help); status != 0 || help) {
    if (help) Usage(stdout);
    return status;
  }

  // Signals are taken by the main thread's wait; every other thread (the
  // request threads included, created later) inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  if (!FitDescriptors(&options)) return 1;
  // Bodies from this size up get pages of their own, given back to the
  // system when the request ends; a fixed threshold, since the allocator
  // would otherwise raise it after the first large body is freed and keep
  // later ones in its heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);

  // One database connection per request thread.
  if (options.limits.workers == 0) options.limits.workers = ScoreStoreWorkers(options.db);
  std::string error;
  std::unique_ptr<ScoreStore> opened = OpenScoreStore(
      options.db, options.limits.workers > 0 ? options.limits.workers : ScoredDefaultWorkers(), &error);
  if (!opened) {
    std::fprintf(stderr, "%s: cannot open database \"%s\": %s\n", PROGRAM, ScoreStoreNameForLog(options.db).c_str(),
                 error.c_str());
    return 1;
  }
  ScoreStore& store = *opened;

  int port = options.port;
  const int listenFd = Listen(options.listen, &port);
  if (listenFd < 0) {
    std::fprintf(stderr, "%s: cannot listen on %s port %d: %s\n", PROGRAM, options.listen.c_str(), options.port,
                 errno != 0 ? std::strerror(errno) : "address not usable");
    return 1;
  }
  if (options.noPlay) {
    options.playFolder.clear();
  } else if (options.playFolder.empty() && PlayDefault()[0] != '\0') {
    // A server without the browser game's package serves none, as before.
    struct stat info;
    if (stat(PlayDefault(), &info) == 0 && S_ISDIR(info.st_mode)) options.playFolder = PlayDefault();
  }
  std::unique_ptr<StaticFiles> play;
  if (!options.playFolder.empty()) {
    play = StaticFiles::Open(options.playFolder, &error);
    if (!play) {
      std::fprintf(stderr, "%s: cannot serve the browser game from \"%s\": %s\n", PROGRAM,
                   options.playFolder.c_str(), error.c_str());
      close(listenFd);
      return 1;
    }
    options.policy.playLinks = true;
  }
  const auto handle = [&](const ScoreRequest& request) {
    ScoreReply reply;
    if (CorsPreflight(options.corsOrigin, request, &reply)) return reply;
    if (!play || !play->Serve(request, &reply)) reply = HandleScoreRequest(request, store, options.policy);
    CorsAllow(options.corsOrigin, &reply);
    return reply;
  };
  ScoredHttpServer* server = ScoredHttpStart(listenFd, options.limits, handle, 2, &error);
  if (server == nullptr) {
    std::fprintf(stderr, "%s: cannot serve on %s port %d: %s\n", PROGRAM, options.listen.c_str(), port,
                 error.c_str());
    return 1;
  }

  std::printf("%s: listening on http://%s:%d/ (database %s%s)\n", PROGRAM, UrlHost(options.listen).c_str(), port,
              ScoreStoreNameForLog(options.db).c_str(), options.policy.verifiedOnly ? ", verified entries only" : "");
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.runFor);
  for (;;) {
    timespec wait = {0, 200 * 1000 * 1000};
    const int signal = sigtimedwait(&stopSignals, nullptr, &wait);
    if (signal == SIGINT || signal == SIGTERM) break;
    if (options.runFor > 0 && std::chrono::steady_clock::now() >= deadline) break;
  }
  ScoredHttpStop(server);
  opened.reset();
  std::printf("%s: stopped\n", PROGRAM);
  return 0;
}

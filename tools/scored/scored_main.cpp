// yolkshaper-scored: the self-hostable score server.
//
//   yolkshaper-scored [--listen ADDRESS] [--port N] [--db FILE|URI] [--verified-only] [--run-for SECONDS]
//
// Serves over plain HTTP the game's submissions (GET /sendscores.php) and
// their replays (POST /sendreplay.php, played again before they count), the
// online high-score page (GET /), the same table as JSON (GET /scores.json)
// and the verified replays (GET /replay/ID.rpl); other methods on them get
// 405. --port 0 picks a free port; the notice line on standard output names
// the one in use. Stops cleanly on SIGINT and SIGTERM, or by itself after
// --run-for seconds.
//
// This file is the HTTP front end alone: requests are served by
// HandleScoreRequest (score_request.h) on httplib's pool of threads, each
// request on its own; the store locks what it must itself.
#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include <pthread.h>

#include "game/scores/score_check.h"
#include "tools/scored/replay_check.h"
#include "tools/scored/score_open.h"
#include "tools/scored/score_request.h"

namespace {

constexpr const char* PROGRAM = "yolkshaper-scored";

struct Options {
  std::string listen = "127.0.0.1";
  int port = 8080;
  std::string db = "scores.db";
  long runFor = 0;  // seconds; 0 = until a signal
  ScoredPolicy policy;
};

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: %s [--listen ADDRESS] [--port N] [--db FILE] [--verified-only] [--run-for SECONDS]\n"
               "  --listen ADDRESS   address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
               "  --port N           TCP port, 0 picks a free one (default 8080)\n"
               "  --db FILE|URI      SQLite database file, created when missing (default scores.db), or a\n"
               "                     PostgreSQL URI postgresql://user@host:port/database (password from ~/.pgpass)\n"
               "  --verified-only    the page and /scores.json show verified entries only\n"
               "  --run-for SECONDS  stop by itself after this many seconds (default: run until stopped)\n",
               PROGRAM);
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
    if (option == "--verified-only") {
      if (hasValue) {
        std::fprintf(stderr, "%s: --verified-only takes no value\n", PROGRAM);
        return 2;
      }
      options->policy.verifiedOnly = true;
      continue;
    }
    if (option != "--listen" && option != "--port" && option != "--db" && option != "--run-for") {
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
    } else if (option == "--port") {
      if (!ParseLong(value, 0, 65535, &number)) {
        std::fprintf(stderr, "%s: --port must be a number from 0 to 65535, not \"%s\"\n", PROGRAM, value.c_str());
        return 2;
      }
      options->port = int(number);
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (int status = ParseOptions(argc, argv, &options, &help); status != 0 || help) {
    if (help) Usage(stdout);
    return status;
  }

  // Signals are taken by one waiting thread; every other thread (the
  // server's pool included, created later) inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // One database connection per request thread of httplib's pool.
  std::string error;
  std::unique_ptr<ScoreStore> opened = OpenScoreStore(options.db, CPPHTTPLIB_THREAD_POOL_COUNT, &error);
  if (!opened) {
    std::fprintf(stderr, "%s: cannot open database \"%s\": %s\n", PROGRAM, ScoreStoreNameForLog(options.db).c_str(),
                 error.c_str());
    return 1;
  }
  ScoreStore& store = *opened;

  httplib::Server server;
  // A request body is a replay or nothing; a larger one is refused (413)
  // before it reaches the handler.
  server.set_payload_max_length(SCORED_REPLAY_MAX);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_max_count(10);
  // httplib's default also sets SO_REUSEPORT, which would let a second
  // server share the port silently; address reuse alone allows restarts.
  server.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  auto serve = [&](const httplib::Request& request, httplib::Response& response) {
    ScoreRequest in;
    in.method = request.method;
    in.target = request.target;
    in.body = request.body;
    in.now = int64_t(std::time(nullptr));
    const ScoreReply reply = HandleScoreRequest(in, store, options.policy);
    response.status = reply.status;
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    response.set_header("Cache-Control", "no-store");
    for (const auto& [name, value] : reply.headers) response.set_header(name.c_str(), value);
    response.set_content(reply.body, reply.contentType.c_str());
  };
  server.Get(".*", serve);
  // The other methods reach the same handler, which refuses them on the
  // paths it serves (405, with the refusal marker on the submission path).
  server.Post(".*", serve);
  server.Put(".*", serve);
  server.Patch(".*", serve);
  server.Delete(".*", serve);
  server.Options(".*", serve);
  // Requests httplib itself refuses (malformed, too long, other methods)
  // still carry the refusal marker.
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    const std::string line = response.status == 413 ? std::string(SCORE_MARKER_BAD) + " the body is over the limit of " +
                                                          std::to_string(SCORED_REPLAY_MAX) + " bytes\n"
                                                    : std::string(SCORE_MARKER_BAD) + " request not served\n";
    response.set_content(line, "text/plain; charset=us-ascii");
  });

  int port = options.port;
  bool bound = port == 0 ? (port = server.bind_to_any_port(options.listen)) > 0
                         : server.bind_to_port(options.listen, port);
  if (!bound) {
    std::fprintf(stderr, "%s: cannot listen on %s port %d: %s\n", PROGRAM, options.listen.c_str(), options.port,
                 errno != 0 ? std::strerror(errno) : "address not usable");
    return 1;
  }

  std::atomic<bool> finished{false};
  std::thread stopper([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.runFor);
    bool stopping = false;
    while (!finished) {
      timespec wait = {0, 200 * 1000 * 1000};
      if (!stopping) {
        int signal = sigtimedwait(&stopSignals, nullptr, &wait);
        if (signal == SIGINT || signal == SIGTERM ||
            (options.runFor > 0 && std::chrono::steady_clock::now() >= deadline))
          stopping = true;
      } else {
        // stop() only acts once the server is listening, so it is repeated
        // until listen has returned.
        server.stop();
        nanosleep(&wait, nullptr);
      }
    }
  });

  std::printf("%s: listening on http://%s:%d/ (database %s%s)\n", PROGRAM, UrlHost(options.listen).c_str(), port,
              ScoreStoreNameForLog(options.db).c_str(), options.policy.verifiedOnly ? ", verified entries only" : "");
  std::fflush(stdout);
  bool listened = server.listen_after_bind();
  finished = true;
  stopper.join();
  opened.reset();
  if (!listened) {
    std::fprintf(stderr, "%s: the server stopped with an error\n", PROGRAM);
    return 1;
  }
  std::printf("%s: stopped\n", PROGRAM);
  return 0;
}

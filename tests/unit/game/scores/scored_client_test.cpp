// The game's submission against a real yolkshaper-scored on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/storage/settings_store.h"
#include "protocol/score_check.h"
#include "game/scores/score_submit.h"
#include "game/scores/score_table.h"
#include "tests/support/test_support.h"
#include "tests/unit/game/scores/loopback.h"

// Runs the game's score submission, and some hand-written HTTP requests, against a score server
// spawned as a separate process, and checks both the client's result codes and the raw replies.
// Each test starts a ScoreServer on a database in the fixture's folder, skips if it did not come
// up, then reaches it through SCORE_SERVER_SETTING or directly by its port. Fetch goes round the
// game's client to see exactly what the server sends. Settings and the Subsystems hooks are shared
// state, so the fixture resets them around each test.
extern char** environ;

namespace {

void NoPresent() {}

// yolkshaper-scored on 127.0.0.1 and a port it picks itself, with a fresh
// database. It stops when the object goes, and by itself after two minutes
// should the test never get there.
class ScoreServer {
 public:
  // Does not report failure itself: on an early return, a failed spawn or a missing notice, pid_
  // or port_ keeps its unset value and running() is false, which the tests turn into a skip.
  explicit ScoreServer(const std::string& database) {
    const std::string program = std::string(YS_BUILD_DIR) + "/yolkshaper-scored";
    if (access(program.c_str(), X_OK) != 0) return;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the server; the duplicate made on descriptor 1
    // does not inherit the flag, so only standard output stays connected.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {program, "--listen", "127.0.0.1", "--port", "0", "--db", database,
                                     "--run-for", "120"};
    // These pointers refer to the strings in args, so args must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or a server that exits early would never show up as end
    // of file in the loop below.
    close(out[1]);
    // The notice line names the port: "...listening on http://127.0.0.1:PORT/ ...".
    std::string notice;
    char c;
    // Reading one byte at a time stops exactly at the newline. A timeout, end of file or read
    // error also ends the loop, and the limit of 5000 applies to each byte, not to the whole line.
    while (pid_ > 0 && notice.find('\n') == std::string::npos && WaitReadable(out[0], 5000) &&
           read(out[0], &c, 1) == 1)
      notice.push_back(c);
    close(out[0]);
    const std::string prefix = "http://127.0.0.1:";
    size_t at = notice.find(prefix);
    if (at != std::string::npos) port_ = std::atoi(notice.c_str() + at + prefix.size());
  }
  ~ScoreServer() { Stop(); }
  // A copy would signal and reap the same process a second time.
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // SIGTERM, then the exit status (0 for a clean stop); -1 if it had to be killed.
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // 100 polls with 50 ms between them give the server about five seconds to finish before
    // SIGKILL.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Forgetting the reaped pid makes the destructor's later Stop() a no-op, so it cannot
        // signal an unrelated process that was given the same number.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(50 * 1000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Collects the reply until the server closes the connection or WaitReadable gives up. A failed
// connection yields an empty string, which then fails the caller's checks on the reply.
std::string Fetch(int port, const std::string& request) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    SendAll(fd, request);
    char buffer[4096];
    ssize_t n;
    while (WaitReadable(fd) && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, size_t(n));
  }
  close(fd);
  return reply;
}

class ScoredClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetStart();
    SettingsClear();
    Subsystems().present = NoPresent;
    SetShareAnimation(135, -1, 0, 3);
  }
  void TearDown() override {
    NetStop();
    SettingsClear();
    SubsystemsResetForTest();
  }
  // A new fixture object per test gives each one its own folder, and as a member it outlives the
  // server declared in the test body.
  TempFolder folder_;
};

}  // namespace

TEST_F(ScoredClientTest, EntriesAreStoredOnceAndShownOnThePage) {
  ScoreServer server(folder_.file("scores.db"));
  if (!server.running()) GTEST_SKIP() << "yolkshaper-scored is not built";
  SettingSet(SCORE_SERVER_SETTING, server.host().c_str());

  const ScoreSubmission entry = {{"Hen & Co", "Hard", "111", "", ""}, {4730, 9, 0, 14, 2147483647}, 2718};
  EXPECT_EQ(SubmitScoreEntry(entry, "Yolkshaper"), SHARE_ACCEPTED);
  EXPECT_EQ(SubmitScoreEntry(entry, "Yolkshaper"), SHARE_KNOWN);
  const ScoreSubmission script = {{"<script>alert(1)", "Easy", "111", "", ""}, {990, 2, 0, 3, 2147483647}, 77};
  EXPECT_EQ(SubmitScoreEntry(script, "Yolkshaper"), SHARE_ACCEPTED);

  std::string page = Fetch(server.port(), "GET / HTTP/1.0\r\nHost: " + server.host() + "\r\n\r\n");
  EXPECT_NE(page.find("200 OK"), std::string::npos);
  EXPECT_NE(page.find("<td>Hen &amp; Co</td><td class=\"n\">4730</td><td class=\"n\">9</td>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)"), std::string::npos);
  // Holds for the whole page, so the page's own markup must not contain a plain script tag either.
  EXPECT_EQ(page.find("<script>"), std::string::npos);

  EXPECT_EQ(server.Stop(), 0);  // a clean stop on SIGTERM
  // The setting still names the old port, where nothing listens now.
  EXPECT_EQ(SubmitScoreEntry(entry, "Yolkshaper"), SHARE_FAILED);
}

// Six new rows against a server that answers at once: each row's wait
// takes the whole reply (status line, headers, marker) in the look where it
// has come, so a row costs a waiting frame or two, not one per reply line
// (ten for this server's reply).
TEST_F(ScoredClientTest, AHealthyServerTakesAFrameOrTwoARow) {
  ScoreServer server(folder_.file("scores.db"));
  if (!server.running()) GTEST_SKIP() << "yolkshaper-scored is not built";
  SettingSet(SCORE_SERVER_SETTING, server.host().c_str());
  static int frames;
  // The static is initialised once per process, so a repeated run of this test would otherwise
  // start from the old count.
  frames = 0;
  Subsystems().present = [] { ++frames; };
  for (int32_t row = 0; row < 6; ++row) {
    // Score and last value differ per row, from 3000 and 500 up to 3005 and 505, so no row is
    // answered as already known.
    const ScoreSubmission entry = {{"Row", "Medium", "111", "", ""}, {3000 + row, 6, 0, 11, 2147483647}, 500 + row};
    EXPECT_EQ(SubmitScoreEntry(entry, "Yolkshaper"), SHARE_ACCEPTED) << "row " << row;
  }
  // The bound is on the total: at most 23 frames for six rows, where ten per row would make 60.
  EXPECT_LT(frames, 6 * 4);
}

TEST_F(ScoredClientTest, TamperedRequestsAreRefused) {
  ScoreServer server(folder_.file("scores.db"));
  if (!server.running()) GTEST_SKIP() << "yolkshaper-scored is not built";
  const ScoreSubmission entry = {{"Pip", "Relaxed", "111", "", ""}, {5000, 4, 0, 20, 2147483647}, 1234};
  char line[SCORE_REQUEST_CHARS];
  ASSERT_TRUE(BuildScoreRequestLine(line, sizeof line, entry, "Yolkshaper"));
  std::string honest = line;
  std::string raised = honest;
  // Both texts are six characters long, so the rest of the line is unchanged. If "s=5000" were
  // absent, replace would throw on the npos position.
  raised.replace(raised.find("s=5000"), 6, "s=9000");  // score raised, check value kept
  struct Case {
    const char* name;
    std::string requestLine;
    int32_t status;
  };
  // The honest line goes through the same steps, which shows that the refusal comes from the
  // edited score and not from the hand-written headers.
  const Case cases[] = {
      {"score edited", raised, SHARE_REFUSED},
      {"honest entry", honest, SHARE_ACCEPTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetHandle handle = NetConnect("127.0.0.1", uint16_t(server.port()));
    ASSERT_NE(handle, 0);
    NetSendText(handle, c.requestLine.c_str());
    NetSendText(handle, ("Host: " + server.host() + "\r\nUser-Agent: Vantor/1.0\r\n\r\n").c_str());
    EXPECT_EQ(AwaitScoreReply(handle), c.status);
    NetClose(handle);
  }
}

TEST_F(ScoredClientTest, OnlyGetIsServed) {
  ScoreServer server(folder_.file("scores.db"));
  if (!server.running()) GTEST_SKIP() << "yolkshaper-scored is not built";
  struct Case {
    const char* name;
    std::string head;
    const char* status;  // the status line's start
    bool marker;         // the body starts with "[BAD]"
  };
  const std::string host = "Host: " + server.host() + "\r\n";
  // Ends the headers itself and adds the three-byte body that Content-Length announces; the cases
  // without a body append the blank line on their own.
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=b";
  const Case cases[] = {
      {"POST of a submission", "POST /sendscores.php?g=Yolkshaper HTTP/1.0\r\n" + host + form, "HTTP/1.1 405", true},
      {"PUT of a submission", "PUT /sendscores.php HTTP/1.0\r\n" + host + form, "HTTP/1.1 405", true},
      {"DELETE of a submission", "DELETE /sendscores.php HTTP/1.0\r\n" + host + "\r\n", "HTTP/1.1 405", true},
      {"POST to the page", "POST / HTTP/1.0\r\n" + host + form, "HTTP/1.1 405", false},
      {"POST elsewhere", "POST /other HTTP/1.0\r\n" + host + form, "HTTP/1.1 404", false},
      {"GET without a query", "GET /sendscores.php HTTP/1.0\r\n" + host + "\r\n", "HTTP/1.1 400", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = Fetch(server.port(), c.head);
    // rfind limited to position 0 is a prefix test.
    EXPECT_EQ(reply.rfind(c.status, 0), 0u) << reply;
    const size_t body = reply.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // Skips the four bytes of the blank line. A body shorter than five characters simply compares
    // unequal.
    EXPECT_EQ(reply.compare(body + 4, 5, "[BAD]") == 0, c.marker) << reply;
    if (std::string(c.status) == "HTTP/1.1 405") {
      EXPECT_NE(reply.find("Allow: GET"), std::string::npos);
    }
  }
}

TEST_F(ScoredClientTest, TableEntriesAreSharedOncePerRun) {
  ScoreServer server(folder_.file("scores.db"));
  if (!server.running()) GTEST_SKIP() << "yolkshaper-scored is not built";
  SettingSet(SCORE_SERVER_SETTING, server.host().c_str());
  SetScoreListLength(SCORE_LIST_GAME);
  ScoresClear();
  ScoreBegin();
  ScoreSetTexts("Dot", "Easy", "111", "", "");
  ScoreSetValues(8800, 5, 0, 9, SCORE_EMPTY);
  ScoreInsert();
  ASSERT_STREQ(ScoreText(0, 0), "Dot");

  EXPECT_EQ(SubmitScore(0, "Yolkshaper"), SHARE_ACCEPTED);
  EXPECT_EQ(ScoreShareStatus(0), SHARE_ACCEPTED);
  // Not sent again in this run: a second request would have been answered "[BAD_GOT]".
  EXPECT_EQ(SubmitScore(0, "Yolkshaper"), SHARE_ACCEPTED);
  // Empty entries and ranks outside the table send nothing.
  EXPECT_EQ(SubmitScore(1, "Yolkshaper"), SHARE_NOT_SENT);
  EXPECT_EQ(SubmitScore(SCORE_LIST_GAME, "Yolkshaper"), SHARE_NOT_SENT);
  EXPECT_EQ(ScoreShareStatus(1), SHARE_NOT_SENT);

  std::string page = Fetch(server.port(), "GET / HTTP/1.0\r\n\r\n");
  EXPECT_NE(page.find("<td>Dot</td><td class=\"n\">8800</td><td class=\"n\">5</td>"), std::string::npos);
  // The score table is global and TearDown does not clear it, so the entry would otherwise stay
  // for later tests.
  ScoresClear();
}

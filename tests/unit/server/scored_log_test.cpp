// The request log line: the common log format, the path without its
// query, and nothing a request sends can break or forge a line.
#include "server/scored_log.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScoredLogTest, OneLinePerRequestWithThePathAlone) {
  static const struct {
    const char* name;
    const char* target;
    const char* logged;  // the request field between the quotes
  } cases[] = {
      {"submission", "/sendscores.php?g=Yolkshaper&n=Hen%20Secret&s=4730", "GET /sendscores.php HTTP/1.0"},
      {"page", "/", "GET / HTTP/1.0"},
      {"empty query", "/scores.json?", "GET /scores.json HTTP/1.0"},
      {"line break and quote", "/a\r\n\"b\\", "GET /a\\x0D\\x0A\\x22b\\x5C HTTP/1.0"},
      {"space and high byte", "/a b\xE9", "GET /a\\x20b\\xE9 HTTP/1.0"},
      {"empty target", "", "GET  HTTP/1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScoredLogEntry entry;
    entry.address = "127.0.0.1";
    entry.time = 1767225600;  // 2026-01-01 00:00:00 UTC
    entry.method = "GET";
    entry.target = c.target;
    entry.version = "HTTP/1.0";
    entry.status = 200;
    entry.bytes = 5;
    entry.milliseconds = 1.25;
    EXPECT_EQ(ScoredLogLine(entry),
              std::string("127.0.0.1 - - [01/Jan/2026:00:00:00 +0000] \"") + c.logged + "\" 200 5 1.250\n");
  }
}

TEST(ScoredLogTest, ALongPathIsCut) {
  ScoredLogEntry entry;
  entry.address = "::1";
  entry.method = "GET";
  entry.target = "/" + std::string(5000, 'a') + "?n=x";
  entry.version = "HTTP/1.1";
  entry.status = 404;
  const std::string line = ScoredLogLine(entry);
  EXPECT_NE(line.find("\"GET /" + std::string(SCORED_LOG_PATH_MAX - 1, 'a') + " HTTP/1.1\" 404 0 0.000\n"),
            std::string::npos);
  EXPECT_EQ(line.rfind("::1 - - [01/Jan/1970:00:00:00 +0000]", 0), 0u);
}

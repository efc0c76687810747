// The score server's request handling, without sockets or SQLite.
//
// Input: byte 0 picks the method (bits 0-1) and whether the score path is
// put in front of the rest (bit 2), so most inputs reach the query checks;
// the rest is the request target. Every stored entry must have passed the
// checks, and the page must never carry a name unescaped.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/score_check.h"
#include "tests/support/memory_score_store.h"
#include "server/score_page.h"
#include "server/score_request.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryScoreStore store;
  static const char* const METHODS[] = {"GET", "HEAD", "POST", "get"};
  if (size < 1) return 0;
  const std::string method = METHODS[data[0] & 3];
  std::string target = (data[0] & 4) != 0 ? "/sendscores.php?" : "";
  target.append(reinterpret_cast<const char*>(data + 1), size - 1);

  if (store.entries.size() >= 500) store.entries.clear();  // keep the fuzzer's memory flat
  const size_t before = store.entries.size();
  ScoreRequest request;
  request.method = method;
  request.target = target;
  request.now = 1700000000 + int64_t(size);
  ScoreReply reply = HandleScoreRequest(request, store, ScoredPolicy());
  Check(reply.status >= 200 && reply.status < 600);
  Check(!reply.contentType.empty());

  if (reply.body.rfind(SCORE_MARKER_OK, 0) == 0) {
    Check(store.entries.size() == before + 1);
    const ScoreRecord& r = store.entries.back().record;
    Check(uint32_t(r.check) == ScoreCheckValue(r.id, r.level, r.score, r.extra));
    Check(r.name.size() <= SCORED_NAME_MAX && r.game == SCORED_GAME);
    for (unsigned char c : r.name) Check(c >= 0x20 && (c < 0x7F || c >= 0xA0));
  } else {
    Check(store.entries.size() == before);
  }

  // Names reach the page only escaped: no markup characters, ASCII only.
  for (const MemoryScoreStore::Entry& e : store.entries) {
    const std::string escaped = HtmlEscape(e.record.name);
    for (unsigned char c : escaped) Check(c != '<' && c != '>' && c != '"' && c != '\'' && c < 0x80);
  }
  if (!store.entries.empty() && (data[0] & 8) != 0) {
    ScoreReply page = RenderScoresPage(store, false, SeedLimits());
    Check(page.status == 200 && page.body.find("<script") == std::string::npos);
  }
  return 0;
}

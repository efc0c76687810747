/*
 * Builds the line left to right in one string: the text fields pass through one escaping helper,
 * each with its own length cap, while date and numbers are formatted in fixed buffers.
 */
#include "server/scored_log.h"

#include <cstdio>
#include <ctime>

namespace {

// Bytes a log reader could take for the line's structure or a terminal
// could act on become \xHH.
void AppendEscaped(std::string* out, const std::string& text, size_t limit) {
  static const char HEX[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    // Unsigned, so that a byte such as 0xE9 gives the indexes 14 and 9 below instead of a negative
    // one.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Space fails this test too and becomes \x20, so the spaces between fields stay unambiguous.
    if (c > 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out->push_back(char(c));
    } else {
      out->append("\\x");
      out->push_back(HEX[c >> 4]);
      out->push_back(HEX[c & 15]);
    }
  }
}

}  // namespace

std::string ScoredLogLine(const ScoredLogEntry& e) {
  // Without a '?', find gives npos and substr keeps the whole target.
  const std::string path = e.target.substr(0, e.target.find('?'));
  const time_t seconds = time_t(e.time);
  tm utc = {};
  gmtime_r(&seconds, &utc);
  char when[40];
  std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S +0000", &utc);
  std::string line;
  line.reserve(128 + path.size());
  AppendEscaped(&line, e.address, 64);
  line.append(" - - [").append(when).append("] \"");
  AppendEscaped(&line, e.method, 16);
  line.push_back(' ');
  AppendEscaped(&line, path, SCORED_LOG_PATH_MAX);
  line.push_back(' ');
  AppendEscaped(&line, e.version, 16);
  char tail[64];
  std::snprintf(tail, sizeof tail, "\" %d %llu %.3f\n", e.status, static_cast<unsigned long long>(e.bytes),
                e.milliseconds);
  line.append(tail);
  return line;
}

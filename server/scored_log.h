// The score server's per-request log line, without sockets: one line per
// served request, in the common log format of web servers with the time it
// took appended, so the usual log tools read it:
//
//   ADDRESS - - [DD/Mon/YYYY:HH:MM:SS +0000] "METHOD PATH VERSION" STATUS BYTES MILLISECONDS
//
// The query is never logged: a submission's query carries the player's
// name and values. Every byte of the path outside printable ASCII, and the
// quote and backslash, is written as \xHH, so no request can forge or break
// a line; a path is cut at SCORED_LOG_PATH_MAX bytes.
#pragma once

#include <cstdint>
#include <string>

constexpr size_t SCORED_LOG_PATH_MAX = 256;  // bytes of the path, before escaping

struct ScoredLogEntry {
  std::string address;  // the client's, numeric ("127.0.0.1", "::1")
  int64_t time = 0;     // seconds since 1970, written as UTC
  std::string method;   // as received
  std::string target;   // path and query as the request line carries them
  std::string version;  // "HTTP/1.0", "HTTP/1.1"
  int status = 0;
  uint64_t bytes = 0;   // of the reply's body
  double milliseconds = 0;  // from the request's headers to its reply
};

// The line for entry, ending in "\n".
std::string ScoredLogLine(const ScoredLogEntry& entry);

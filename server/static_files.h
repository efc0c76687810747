// The browser game's files, served by the score server at /play/, and the
// CORS answers for a page of the game hosted elsewhere.
//
// The folder (the browser build's play/: the page, its script, the
// WebAssembly and the data, each with a gzip copy NAME.gz) is opened once;
// every request is resolved below it one name at a time without following
// symbolic links, so no request reaches anything outside it: a name that
// is empty, ".", "..", hidden (a leading dot), holds a backslash, a NUL or
// another control character after percent-decoding, or names anything but
// a regular file (a folder, a link, a device) is 404. Files are read whole,
// up to STATIC_FILE_MAX bytes. A browser that accepts gzip gets NAME.gz
// where it exists, with Content-Encoding: gzip; every file has its type
// (application/wasm for .wasm), an ETag (size and modification time) that
// If-None-Match answers with 304, and Cache-Control: no-cache, so a
// browser keeps the files but asks each time whether they changed (the
// names stay the same from one version of the game to the next).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/score_reply.h"
#include "server/score_request.h"

// Where the game is served, and the page's own address.
constexpr const char* STATIC_PLAY_PATH = "/play/";
constexpr size_t STATIC_FILE_MAX = 64u << 20;   // bytes of one file
constexpr size_t STATIC_NAME_MAX = 1024;        // bytes of the path below /play/, decoded
constexpr int STATIC_DEPTH_MAX = 16;            // folders below /play/

class StaticFiles {
 public:
  ~StaticFiles();
  StaticFiles(const StaticFiles&) = delete;
  StaticFiles& operator=(const StaticFiles&) = delete;

  // Opens folder, which must be a folder (a link to one is followed here,
  // once, as the administrator named it). Null with a reason in *error.
  static std::unique_ptr<StaticFiles> Open(const std::string& folder, std::string* error);

  // True when request's path is /play or below it, with *reply filled:
  // the file, 304, 301 from /play to /play/, 404, 405 for a method other
  // than GET and HEAD, or 500 when a file cannot be read whole.
  bool Serve(const ScoreRequest& request, ScoreReply* reply) const;

 private:
  explicit StaticFiles(int folder) : folder_(folder) {}
  int folder_;  // descriptor of the folder
};

// The media type of a file name, by its extension; application/octet-stream
// for any other.
const char* StaticMediaType(const std::string& name);

// Whether an Accept-Encoding value accepts gzip (a "gzip" or "*" token
// whose q is not 0).
bool AcceptsGzip(const std::string& acceptEncoding);

// A value for --cors-origin: "*" or an origin, "http://" or "https://" and
// a host with an optional port, no path; nothing that could end a header.
bool ValidCorsOrigin(const std::string& origin);

// With a CORS origin set: adds Access-Control-Allow-Origin to reply; and
// answers a preflight (OPTIONS with Access-Control-Request-Method) on any
// path with 204, the methods and the Content-Type header the game sends,
// returning true. Without one (empty origin) it changes nothing.
bool CorsPreflight(const std::string& origin, const ScoreRequest& request, ScoreReply* reply);
void CorsAllow(const std::string& origin, ScoreReply* reply);

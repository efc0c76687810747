// What the score server answers a request with: a status, a type and a
// body, the record that the request handling (score_request.h) and the page
// and JSON list (score_page.h) both give, and that the HTTP front end
// serves as it stands.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ScoreReply {
  int status = 200;  // HTTP status
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the type (Allow, Content-Disposition)
};

// Helpers shared by the unit tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }  // ends without "/"
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::vector<unsigned char> ReadBytes(const std::string& path);  // empty when missing
std::string ReadText(const std::string& path);

// Runs body in a child process: true when the child got to the end of it
// with body returning true. A child still running after the given seconds
// (blocked in a read that never returns) is killed, and the result is false.
bool RunsToTheEndInAChild(const std::function<bool()>& body, int seconds);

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

// The per-user folder in a fresh temporary folder, for the object's
// lifetime; afterwards the user folder prefix is empty again. As a game
// folder the program also works in the temporary folder, which holds
// "data/" (the saved game's pairing value, data/icons.vxp, lands there) and
// "user/" as the per-user folder; the old working folder comes back after.
class TempUserFolder {
 public:
  enum Layout { USER_FOLDER_ONLY, GAME_FOLDER };
  explicit TempUserFolder(Layout layout = USER_FOLDER_ONLY);
  ~TempUserFolder();
  TempUserFolder(const TempUserFolder&) = delete;
  TempUserFolder& operator=(const TempUserFolder&) = delete;
  bool ok() const { return ok_; }  // the folders were made (and entered)
  const std::string& path() const { return folder_.path(); }  // the temporary folder, without "/"
  std::string file(const std::string& name) const { return folder_.file(name); }

 private:
  TempFolder folder_;
  std::string oldFolder_;  // the working folder to go back to; empty when unchanged
  bool ok_ = false;
};

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::vector<unsigned char> ReadBytes(const std::string& path);  // empty when missing
std::string ReadText(const std::string& path);

// Runs body in a child process: true when the child got to the end of it
// with body returning true. A child still running after the given seconds
// (blocked in a read that never returns) is killed, and the result is false.
bool RunsToTheEndInAChild(const std::function<bool()>& body, int seconds);

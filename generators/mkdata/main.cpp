// mkdata DATA_FOLDER [--preview FOLDER]
// Writes graphics.vxp, desktop.vxp, font.vxp, textures.vxp, logo.vxp and
// sounds.var into DATA_FOLDER; with --preview also a PNG of every sheet.
#include "generators/mkdata/mkdata.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: mkdata DATA_FOLDER [--preview FOLDER]\n");
    return 2;
  }
  std::string out = argv[1];
  std::string preview;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--preview") == 0) preview = argv[i + 1];

  struct Job {
    const char* name;
    Sheet (*make)();
  };
  static const Job jobs[] = {
      {"textures", MakeTextures}, {"graphics", MakeGraphics}, {"desktop", MakeDesktop},
      {"font", MakeFontSheet},    {"logo", MakeLogo},
  };
  int status = 0;
  for (const Job& job : jobs) {
    Sheet sheet = job.make();
    std::string path = out + "/" + job.name + ".vxp";
    if (!WriteVxp(path, sheet)) {
      std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
      status = 1;
    }
    if (!preview.empty()) WritePng(preview + "/" + job.name + ".png", sheet);
  }
  std::string sounds = out + "/sounds.var";
  if (!WriteSoundArchive(sounds)) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", sounds.c_str());
    status = 1;
  }
  FontsRelease();
  return status;
}

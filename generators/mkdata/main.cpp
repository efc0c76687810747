// mkdata DATA_FOLDER [--preview FOLDER]
// Writes graphics.vxp, desktop.vxp, font.vxp, textures.vxp, logo.vxp and
// sounds.var into DATA_FOLDER; with --preview also a PNG of every sheet.
#include "generators/mkdata/mkdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/frontend/game_sound_names.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: mkdata DATA_FOLDER [--preview FOLDER]\n");
    return 2;
  }
  std::string out = argv[1];
  std::string preview;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--preview") == 0) preview = argv[i + 1];

  // The file names the game opens, in the data folder given.
  auto inFolder = [](const std::string& folder, const char* gamePath) {
    const char* slash = std::strrchr(gamePath, '/');
    return folder + "/" + (slash ? slash + 1 : gamePath);
  };
  struct Job {
    GameSheet sheet;
    Sheet (*make)();
  };
  static const Job jobs[] = {
      {SHEET_TEXTURES, MakeTextures}, {SHEET_GRAPHICS, MakeGraphics}, {SHEET_DESKTOP, MakeDesktop},
      {SHEET_FONT, MakeFontSheet},    {SHEET_LOGO, MakeLogo},
  };
  int status = 0;
  for (const Job& job : jobs) {
    Sheet sheet = job.make();
    CheckSheetTable(job.sheet, sheet);
    std::string path = inFolder(out, GAME_SHEET_PATHS[job.sheet]);
    if (!WriteVxp(path, sheet)) {
      std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
      status = 1;
    }
    if (!preview.empty()) {
      std::string png = inFolder(preview, GAME_SHEET_PATHS[job.sheet]);
      WritePng(png.substr(0, png.rfind('.')) + ".png", sheet);
    }
  }
  std::string sounds = inFolder(out, GAME_SOUND_ARCHIVE);
  if (!WriteSoundArchive(sounds)) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", sounds.c_str());
    status = 1;
  }
  FontsRelease();
  return status;
}

// mkdata DATA_FOLDER [--preview FOLDER]
// Writes graphics.vxp, desktop.vxp, font.vxp, textures.vxp, logo.vxp and
// sounds.var into DATA_FOLDER; with --preview also a PNG of every sheet.
// mkdata --pictures LL CATALOG OUT.vxp [--preview FILE.png]
// Writes the pictures that carry words with the words of language LL, from
// its compiled catalog (CATALOG, "-" for the English words), into OUT.vxp;
// fails, naming each, when a word does not fit its place.
#include "generators/mkdata/mkdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/game_sound_names.h"
#include "generators/mkdata/words.h"

namespace {

int LanguagePictures(int argc, char** argv) {
  if (argc != 5 && !(argc == 7 && std::strcmp(argv[5], "--preview") == 0)) {
    std::fprintf(stderr, "usage: mkdata --pictures LL CATALOG OUT.vxp [--preview FILE.png]\n");
    return 2;
  }
  const std::string language = argv[2], catalog = argv[3], out = argv[4];
  PictureWords words = EnglishWords();
  std::string reason;
  if (catalog != "-" && !CatalogWords(catalog, &words, &reason)) {
    std::fprintf(stderr, "mkdata: %s: the catalog %s %s\n", language.c_str(), catalog.c_str(), reason.c_str());
    return 1;
  }
  const std::vector<Misfit> misfits = WordsThatDoNotFit(words);
  for (const Misfit& m : misfits)
    std::fprintf(stderr, "mkdata: %s: \"%s\" does not fit %s: %d pixels too %s\n", language.c_str(), m.text.c_str(),
                 m.place.c_str(), m.pixels, m.tall ? "low" : "wide");
  if (!misfits.empty()) {
    FontsRelease();
    return 1;
  }
  const Sheet sheet = MakeLanguageArt(words);
  int status = 0;
  if (!WriteVxp(out, sheet)) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", out.c_str());
    status = 1;
  }
  if (argc == 7) WritePng(argv[6], sheet);
  FontsRelease();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--pictures") == 0) return LanguagePictures(argc, argv);
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: mkdata DATA_FOLDER [--preview FOLDER]\n       mkdata --pictures LL CATALOG OUT.vxp [--preview FILE.png]\n");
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

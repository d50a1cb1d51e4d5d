// Page graphics with the name of the file they show, for moving them between
// documents.
#pragma once

#include <finale_plugin.h>

#include <string>

struct TPageGraphics {
  EDTPageGraphic Graphic{};     // the page graphic record
  EDTFileDescription File{};    // its file description
  std::string FileName;         // 8-bit path of the file
  int Page = 0;
};

// Characters of the file name each path record holds.
constexpr int kFilePathPieceLength = 12;

// Loads page graphic `inci` of the page with its file name; false when the
// page graphic is missing. A missing file description leaves the name empty.
bool fx_loadpagegraphics(int page, TPageGraphics& g, int inci);

// Stores the graphic as new records: the file name in path records of 12
// characters, a new file description and a new page graphic appended on the
// graphic's page. Returns whether Finale created the page graphic.
bool fx_savepagegraphics(TPageGraphics g);

/*
 * Loads and saves a page graphic as a chain of records: the graphic names a file description,
 * which names a path stored in fixed-length pieces. Loading follows the chain downwards and joins
 * the pieces. Saving builds it from the path upwards, because each record must hold the number its
 * successor in the chain received.
 */
#include "host/page_graphics.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/fx_records.h"

bool fx_loadpagegraphics(int page, TPageGraphics& g, int inci) {
  if (!fx_loadother(kTagPageGraphic, page, inci, &g.Graphic, sizeof g.Graphic)) return false;
  g.FileName.clear();
  g.Page = page;
  // A graphic without a file description still counts as loaded, with an empty FileName. The cast
  // keeps numbers above 32767 from turning negative.
  if (!fx_loadother(kTagFileDescription, static_cast<uint16_t>(g.Graphic.fileDescription), 0, &g.File, sizeof g.File))
    return true;
  const int pathText = static_cast<uint16_t>(g.File.pathText);
  for (int piece = 0;; ++piece) {
    // One byte more than a piece, cleared before every load, so a full piece
    // always ends at its twelfth character.
    std::array<char, kFilePathPieceLength + 1> buffer{};
    if (!fx_loadother(kTagFilePath, pathText, piece, buffer.data(), kFilePathPieceLength)) break;
    g.FileName += buffer.data();
  }
  return true;
}

bool fx_savepagegraphics(TPageGraphics g) {
  int pathText = 0;
  for (size_t offset = 0; offset < g.FileName.size(); offset += kFilePathPieceLength) {
    std::array<char, kFilePathPieceLength> piece{};
    const size_t length = std::min<size_t>(kFilePathPieceLength, g.FileName.size() - offset);
    std::memcpy(piece.data(), g.FileName.data() + offset, length);
    int cmper = offset == 0 ? kNewCmper : pathText;
    // A path of 30 characters makes pieces of 12, 12 and 6: the first asks for a new number, the
    // others join it at inci 1 and 2.
    int inci = offset == 0 ? kNewInci : static_cast<int>(offset / kFilePathPieceLength);
    fx_createother(kTagFilePath, cmper, inci, piece.data(), kFilePathPieceLength);
    if (offset == 0) pathText = cmper;
  }
  g.File.pathText = static_cast<int16_t>(pathText);
  int description = kNewCmper;
  int descriptionInci = 0;
  fx_createother(kTagFileDescription, description, descriptionInci, &g.File, sizeof g.File);
  g.Graphic.fileDescription = static_cast<int16_t>(description);
  int page = g.Page;
  int inci = kNewInci;
  return fx_createother(kTagPageGraphic, page, inci, &g.Graphic, sizeof g.Graphic);
}

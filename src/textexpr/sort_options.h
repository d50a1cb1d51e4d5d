// The options the sort keys of the text expression definitions are built
// from. They belong to the model: whoever set them last (the sorter, its
// engine run, the browser's instant sorting) decides the keys that every
// later user of the keys sees.
#pragma once

#include <cstdint>
#include <string>

struct TSortOptions {
  bool keepOrder = false;                 // the keys keep the definitions in number order
  std::string additionalMusicFonts;       // comma-separated font names that sort like Petrucci
  bool emptySticksToPredecessor = true;   // an empty definition stays behind the one before it
  bool caseSensitive = false;             // on: the comparison that ignores case (see ExprCompare)
  bool musicFontsFirst = true;            // the music-font section before the text-font one
  bool sortMusicFontExpressions = true;   // off: music-font definitions keep their number order
  bool separateFamilies = false;          // text-font definitions grouped by font name,
  bool separateSizes = false;             //   by size,
  bool separateStyles = false;            //   by style,
  bool categorizeByDescription = false;   //   by description (hosts after 2003)
  int32_t familyPriority = 3;             // place of each grouping in the key (0..4; others: not used)
  int32_t sizePriority = 2;
  int32_t stylePriority = 1;
};

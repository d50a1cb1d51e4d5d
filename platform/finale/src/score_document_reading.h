// A score document read for opening: everything as ReadScoreDocument reads
// it but the music, which is read and checked measure by measure and kept as
// the text it was written in. The installer parses each measure again as it
// stores it, so a large score's entries are never all held twice over (as
// notation entries and as the open document's).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "score_document.h"

namespace scoredoc::detail {

// One measure of a layer: its text, where that text starts in the layer's
// (the column base of its errors), and how many entries it holds.
struct MeasureSlice {
  std::string_view text;
  std::size_t start{};
  std::size_t entries{};
};

// The music of one staff and layer, measure after measure from `firstMeasure`.
struct LayerText {
  int staff{};
  int layer{1};
  int firstMeasure{1};
  std::vector<MeasureSlice> measures;
};

struct DocumentText {
  ScoreDocument document;       // its `music` empty
  std::vector<LayerText> music;  // in the order written
  std::shared_ptr<const void> storage;  // what the slices' texts point into
};

// Reads as ReadScoreDocument does, with the same errors in the same order.
DocumentText ReadDocumentText(std::string text, const std::string& source);

// Installs it as InstallScoreDocument installs a document.
int InstallDocumentText(const DocumentText& read, const std::string& source);

}  // namespace scoredoc::detail

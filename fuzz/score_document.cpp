// Score documents as a user opens and saves them: read, open in the stand-in
// Finale, dump, save, and read what was saved. A document either is refused
// with a DocumentError or goes the whole way, and what is saved reads back
// as it was captured.
#include <score_document.h>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  scoredoc::ScoreDocument doc;
  try {
    doc = scoredoc::ReadScoreDocument(fuzz::Text(data, size), "fuzz.json");
  } catch (const scoredoc::DocumentError&) {
    return 0;
  }
  try {
    scoredoc::InstallScoreDocument(doc, "fuzz.json");
  } catch (const scoredoc::DocumentError&) {
    return 0;  // the stand-in refused it, naming why
  }
  const scoredoc::ScoreDocument shown = scoredoc::CaptureCurrentDocument(false);
  if (!shown.measures.empty()) scoredoc::DumpMusic(shown, 1, static_cast<int>(shown.measures.size()));
  const scoredoc::ScoreDocument captured = scoredoc::CaptureCurrentDocument(true);
  std::string saved;
  try {
    saved = scoredoc::WriteScoreDocument(captured);
  } catch (const scoredoc::DocumentError& e) {
    fuzz::Check(false, std::string("an opened document could not be saved: ") + e.what());
  }
  try {
    fuzz::Check(scoredoc::ReadScoreDocument(saved, "saved.json") == captured, "the saved document reads back otherwise");
  } catch (const scoredoc::DocumentError& e) {
    fuzz::Check(false, std::string("a saved document does not open again: ") + e.what());
  }
  return 0;
}

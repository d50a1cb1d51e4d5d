// Score documents as a user opens and saves them: read, open in the stand-in
// Finale, dump, save, and read what was saved. A document either is refused
// with a DocumentError or goes the whole way, and what is saved reads back
// as it was captured. Opening the file in one go (as the host opens it)
// gives the same document, or the same error, as reading then installing.
#include <finale_standin.h>
#include <score_document.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "fuzz_support.h"

namespace {

// What opening `path` leaves: the error, or the document captured (then
// closed).
std::pair<std::string, scoredoc::ScoreDocument> Opened(const std::string& path, bool inOneGo) {
  try {
    const int id = inOneGo ? scoredoc::OpenScoreDocumentFile(path, "fuzz").id
                           : scoredoc::InstallScoreDocument(scoredoc::LoadScoreDocumentFile(path), "fuzz");
    std::pair<std::string, scoredoc::ScoreDocument> opened{"", scoredoc::CaptureCurrentDocument(true)};
    finale_standin::CloseDocument(id);
    return opened;
  } catch (const scoredoc::DocumentError& e) {
    return {e.what(), {}};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  {
    const std::string path = "/tmp/qd-fuzz-score-document-" + std::to_string(::getpid()) + ".json";
    std::ofstream(path, std::ios::binary) << fuzz::Text(data, size);
    const auto [error, opened] = Opened(path, true);
    const auto [expectedError, expected] = Opened(path, false);
    std::remove(path.c_str());
    fuzz::Check(error == expectedError, "opening in one go fails otherwise: " + error + " / " + expectedError);
    fuzz::Check(opened == expected, "opening in one go gives another document");
  }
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
  const scoredoc::ScoreDocument shown = scoredoc::CaptureShownDocument();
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

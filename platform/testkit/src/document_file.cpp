/*
 * Round-trips a score document through a JSON file in the temp directory and returns what loading
 * that file gives.
 */
#include "testkit/document_file.h"

#include <filesystem>

#include <unistd.h>

namespace testkit {

scoredoc::ScoreDocument ThroughFile(const scoredoc::ScoreDocument& document, const std::string& name) {
  // The process id keeps test programs running side by side off each other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".json")).string();
  scoredoc::SaveScoreDocumentFile(document, path);
  scoredoc::ScoreDocument loaded = scoredoc::LoadScoreDocumentFile(path);
  std::filesystem::remove(path);
  return loaded;
}

}  // namespace testkit

// A score document taken through the file format: written to a file of the
// temporary folder and read back.
#pragma once

#include <string>

#include <score_document.h>

namespace testkit {

// Saves `document` to "<temporary folder>/<name>-<process id>.json", loads
// that file, removes it and returns what was loaded.
scoredoc::ScoreDocument ThroughFile(const scoredoc::ScoreDocument& document, const std::string& name);

}  // namespace testkit

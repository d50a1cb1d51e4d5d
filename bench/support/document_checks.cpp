/*
 * Boils the document down to values that can be compared before and after an edit. The digest
 * continues the records' hash through the cells, so their order counts too.
 */
#include "support/document_checks.h"

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_digest.h>
#include <testkit/record_places.h>

#include <vector>

namespace qdbench {

namespace fs = finale_standin;

size_t ShapeCount() {
  size_t shapes = 0;
  // A shape with records at inci 0, 1 and 2 adds one, not three.
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) shapes += r.inci == 0 ? 1 : 0;
  return shapes;
}

uint64_t DocumentDigest() {
  constexpr int16_t kLayers = 4;
  uint64_t hash = testkit::RecordDigest();
  const auto fold = [&hash](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  const int16_t measures = fs::MeasureCount();
  for (const int16_t staff : fs::Staves()) {
    fold(&staff, sizeof staff);
    for (int16_t m = 1; m <= measures; ++m)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        const std::vector<EXENTRY> entries = fs::GetCell(staff, m, layer);
        fold(entries.data(), entries.size() * sizeof(EXENTRY));
        const size_t count = entries.size();
        // The count marks where a cell ends: without it, an entry moved from layer 0 to an empty
        // layer 1 could leave the hash unchanged.
        fold(&count, sizeof count);
      }
  }
  return hash;
}

std::string ShapeFault() {
  const std::vector<std::string> faults = testkit::ShapeFaults();
  return faults.empty() ? std::string() : "a slur and its marks disagree: " + faults.front();
}

}  // namespace qdbench

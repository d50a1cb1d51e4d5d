// Finale's display order of expressions ('otML'): a header record (1, 0)
// whose first word counts the entries, then the entries, three to a 12-byte
// record from (2, 0) upward, each {number, kind}.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/fx_records.h"
#include "host/record_arrays.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kHeaderItem = 1;
constexpr int kEntriesItem = 2;
constexpr int16_t kTextExpressionKind = 241;
constexpr int16_t kShapeExpressionKind = 235;
constexpr int kMostEntries = 0x7FFF;

struct OrderEntry {
  int16_t number;
  int16_t kind;
};
static_assert(sizeof(OrderEntry) == 4);

}  // namespace

void TTextExpressions::SaveDisplayOrder() {
  EDTOther12 header{};
  if (!fx_loadother(kTagExpressionOrder, kHeaderItem, 0, &header, sizeof header)) return;
  int16_t stored = 0;
  std::memcpy(&stored, header.bytes, sizeof stored);
  if (stored < 0) return;

  EDataID key{};
  key.other.cmper = kEntriesItem;
  std::vector<OrderEntry> entries(static_cast<size_t>(stored));
  if (stored > 0 && !EnigmaOtArray_Load(kTagExpressionOrder, &key, stored, sizeof(OrderEntry), entries.data()))
    return;
  // An entry of any other kind ends the function before anything is written, so the stored order
  // stays as it is. Without shape entries the highest number stays 0.
  int highestShape = 0;
  for (const OrderEntry& entry : entries) {
    if (entry.kind != kTextExpressionKind && entry.kind != kShapeExpressionKind) return;
    if (entry.kind == kShapeExpressionKind) highestShape = std::max<int>(highestShape, entry.number);
  }
  // Numbers and total are stored as int16_t, so a sum above 32767 must stop here, before the casts
  // below.
  if (count + highestShape > kMostEntries) return;

  // The stored sequence is not carried over: texts run from 1 to count, then shapes from 1 to the
  // highest number found. With count 3 and shapes 2 and 5 listed, that gives texts 1 to 3 and
  // shapes 1 to 5, total 8.
  std::vector<OrderEntry> order;
  order.reserve(static_cast<size_t>(count + highestShape));
  for (int n = 1; n <= count; ++n) order.push_back({static_cast<int16_t>(n), kTextExpressionKind});
  for (int n = 1; n <= highestShape; ++n) order.push_back({static_cast<int16_t>(n), kShapeExpressionKind});
  const auto total = static_cast<int16_t>(order.size());
  EnigmaOtArray_Save(kTagExpressionOrder, &key, total, sizeof(OrderEntry), order.data());
  // Only the first word of the loaded header changes; its other bytes are written back as read.
  std::memcpy(header.bytes, &total, sizeof total);
  fx_saveother(kTagExpressionOrder, kHeaderItem, 0, &header, sizeof header);
}

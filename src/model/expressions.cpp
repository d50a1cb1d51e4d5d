#include "model/expressions.h"

#include <cstdint>
#include <cstdlib>

#include "host/eu16string.h"
#include "model/text_expressions_2012.h"

namespace {

constexpr int kNoStaffPosition = 2147483647;
constexpr int kStaffPositionBase = 10;
constexpr int kEvpuPerStaffPosition = 12;
constexpr int kSortKeyPerMeasure = 1000;

// A definition whose text reads as a dynamic even when its category says
// nothing: crescendo and diminuendo words.
bool ReadsAsDynamic(const TTxtExprRec2012& definition) {
  const eu16string text = definition.TextNoCarets();
  for (const char* word : {"cresc", "dim.", "diminuendo"})
    if (text.AnsiPos(eu16string(word)) > 0) return true;
  return false;
}

// How a text item joins an alignment that takes only dynamics.
enum class Joining { kRefused, kJoins, kFollows };

Joining JoinAsText(const TExpression& item, const TAlignOptions& options) {
  const int number = item.DyNumber();
  if (TE2012 == nullptr || number > TE2012->Count()) return Joining::kRefused;
  const TTxtExprRec2012& definition = *TE2012->Get(number - 1);
  if (definition.isDynamics() || ReadsAsDynamic(definition)) return Joining::kJoins;
  if (definition.isMusical() || !options.adjustOthers) return Joining::kRefused;
  return Joining::kFollows;
}

}  // namespace

int CalcSortKey(int measure, int position, int measureDuration) {
  int64_t key = static_cast<int64_t>(measure) * kSortKeyPerMeasure;
  if (measureDuration > 0) key += static_cast<int64_t>(position) * kSortKeyPerMeasure / measureDuration;
  return static_cast<int>(key);
}

bool TExpressions::AddItem(std::unique_ptr<TExpression> item, const TAlignOptions* options, int measureDuration,
                           int position, int staffPosition, int referenceHeight,
                           const EDTStaffSpec2014* /*staffAttributes*/, int /*staffCode*/, bool alignmentMode,
                           int first, int last) {
  bool joins = true;
  bool follower = false;
  if (alignmentMode && options != nullptr && options->onlyDynamics && item->IsText() && item->DyNumber() > 0) {
    const Joining joining = JoinAsText(*item, *options);
    joins = joining != Joining::kRefused;
    follower = joining == Joining::kFollows;
  }
  if (item->IsShape()) {
    joins = alignmentMode && options != nullptr && options->shapeExpressions;
  } else if (options != nullptr && !options->textExpressions) {
    joins = false;
  }
  if (!joins) return false;

  item->Position = position;
  item->ReferenceHeight =
      staffPosition == kNoStaffPosition ? referenceHeight : (staffPosition - kStaffPositionBase) * kEvpuPerStaffPosition;
  item->SortKey = CalcSortKey(item->Measure, position, measureDuration);
  item->Follower = follower;
  const int y = item->GetY(first, last);
  item->Above = y + item->ReferenceHeight >= 0;
  if (alignmentMode && options != nullptr && !options->aboveBelowSeparately) item->Above = false;

  if (alignmentMode) {
    const bool chosen = options != nullptr && (item->Above ? options->alignAbove : options->alignBelow);
    if (!chosen) return false;
  }
  if (!item->Follower) Stats.Add(item->Above, y, item->ReferenceHeight);
  Items.push_back(std::move(item));
  return true;
}

int TExpressions::FindNearest(int sortKey) const {
  int nearest = -1;
  int64_t best = 0;
  for (int i = 0; i < Count(); ++i) {
    const TExpression& item = *Items[static_cast<size_t>(i)];
    if (item.Follower) continue;
    const int64_t distance = std::llabs(static_cast<int64_t>(item.SortKey) - sortKey);
    if (nearest < 0 || distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

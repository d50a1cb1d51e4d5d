/*
 * Collects alignable items, moves them to common heights and lets the remaining text follow.
 * AddItem takes ownership of an item, decides whether it joins, and assigns it to the side above
 * or below before its height enters the statistics. Go then turns statistics into a target per
 * item and records how far each one moved. AdjustOthers reads those distances, so it must run
 * after Go has handled the source lists; it finds the nearest source in time through sort keys
 * that put measure and position on one scale.
 */
#include "model/expressions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "host/eu16string.h"
#include "model/text_expressions_2012.h"

namespace {

constexpr int kNoStaffPosition = 2147483647;
constexpr int kStaffPositionBase = 10;
constexpr int kEvpuPerStaffPosition = 12;
constexpr int kSortKeyPerMeasure = 1000;
constexpr int kEvpuPerStaffCode = 24;
constexpr int kLimitBelowStaff = 156;    // below the staff: at most staffCode x 24 - 156
constexpr int kLowestAboveStaff = 20;    // above the staff: at least 20
constexpr int kModeToValue = 3;          // option 5: "set to value on the right"

// The non-followers of a list by sort key, for the nearest item in time of
// many followers without a scan each: (sort key, index), ordered.
class NearestIndex {
 public:
  // Holds indices into the list as it stands now, so an index is good only while the list's items
  // keep their places and sort keys.
  explicit NearestIndex(const TExpressions& list) {
    for (int i = 0; i < list.Count(); ++i) {
      const TExpression& item = *list.Items[static_cast<size_t>(i)];
      if (!item.Follower) keys_.emplace_back(item.SortKey, i);
    }
    std::sort(keys_.begin(), keys_.end());
  }

  struct Found {
    int index;
    int64_t distance;
  };
  // The item FindNearest gives, with its distance.
  std::optional<Found> Find(int sortKey) const {
    const auto first = [this](int key) { return std::lower_bound(keys_.begin(), keys_.end(), std::pair(key, INT_MIN)); };
    const auto at = first(sortKey);  // the first key at or after sortKey
    std::optional<Found> best;
    if (at != keys_.end()) best = Found{at->second, static_cast<int64_t>(at->first) - sortKey};
    if (at != keys_.begin()) {
      // The earliest item of the nearest key before sortKey.
      const auto before = first(std::prev(at)->first);
      const Found candidate{before->second, static_cast<int64_t>(sortKey) - before->first};
      // On equal distance the lower list index wins, as in FindNearest. With keys 1000 (items 4
      // and 7) and 1500 (item 2), a search for 1250 finds both keys 250 away and returns item 2.
      if (!best || candidate.distance < best->distance ||
          (candidate.distance == best->distance && candidate.index < best->index))
        best = candidate;
    }
    return best;
  }

 private:
  std::vector<std::pair<int, int>> keys_;
};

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

// What a text definition reads as, for the joining.
enum DefinitionKind : int { kNoDefinition, kDynamic, kMusical, kOtherText };

DefinitionKind KindOf(int number) {
  if (TE2012 == nullptr || number > TE2012->Count()) return kNoDefinition;
  const TTxtExprRec2012& definition = *TE2012->Get(number - 1);
  if (definition.isDynamics() || ReadsAsDynamic(definition)) return kDynamic;
  return definition.isMusical() ? kMusical : kOtherText;
}

Joining JoinAsText(DefinitionKind kind, const TAlignOptions& options) {
  if (kind == kNoDefinition) return Joining::kRefused;
  if (kind == kDynamic) return Joining::kJoins;
  // Musical text is refused even with adjustOthers set; that option only admits kOtherText, as
  // followers.
  if (kind == kMusical || !options.adjustOthers) return Joining::kRefused;
  return Joining::kFollows;
}

}  // namespace

int CalcSortKey(int measure, int position, int measureDuration) {
  // Halfway through measure 3, at 2048 of 4096, the key is 3000 + 500 = 3500. The 64-bit product
  // keeps a large position from overflowing before the division.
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
    const auto [known, fresh] = definitionKinds_.try_emplace(item->DyNumber(), kNoDefinition);
    if (fresh) known->second = KindOf(item->DyNumber());
    const Joining joining = JoinAsText(static_cast<DefinitionKind>(known->second), *options);
    joins = joining != Joining::kRefused;
    follower = joining == Joining::kFollows;
  }
  // A shape answers to its own option alone and needs alignment mode; everything else passes
  // through the text option, which refuses nothing when no options are given.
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
  // GetY is an offset from the reference, so the sum is the height from the zero line: offset 40
  // on reference -48 gives -8, which counts as below.
  item->Above = y + item->ReferenceHeight >= 0;
  // Without separate sides all items share the below group, which leaves alignBelow and the below
  // limit to govern them.
  if (alignmentMode && options != nullptr && !options->aboveBelowSeparately) item->Above = false;

  if (alignmentMode) {
    const bool chosen = options != nullptr && (item->Above ? options->alignAbove : options->alignBelow);
    if (!chosen) return false;
  }
  // Followers stay out of the statistics, so they can't pull the target towards themselves.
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

bool LessThan(const TExpression& a, const TExpression& b) {
  return a.Measure < b.Measure || (a.Measure == b.Measure && a.Position < b.Position);
}

void TExpressions::Go(const TAlignStats& stats, const TAlignOptions& options, int staffCode, bool avoidCollisions,
                      int first, int last) {
  // With staffCode 4 the limit is 4 x 24 - 156 = -60, a height like the target, not an offset.
  const int limit = staffCode * kEvpuPerStaffCode - kLimitBelowStaff;
  for (const std::unique_ptr<TExpression>& held : Items) {
    TExpression& item = *held;
    if (item.Follower) {
      item.MovedDistance = 0;
      continue;
    }
    if (!(item.Above ? options.alignAbove : options.alignBelow)) continue;
    const int old = item.GetY(first, last);
    // An empty group keeps the item at its height: the fallback is the height,
    // not the offset, since SetY takes the target less the reference.
    int target = stats.SelectNewY(item.Above, options.mode, options.move, old + item.ReferenceHeight, limit);
    if (avoidCollisions) target = item.Above ? std::max(target, kLowestAboveStaff) : std::min(target, limit);
    if (options.straightenOnly)
      item.Straighten(options.mode);
    else
      item.SetY(target - item.ReferenceHeight, first, last);
    item.Save();
    // The distance is read back from the item rather than taken from the target, so that
    // straightening, which ignores the target, is measured too. AdjustOthers depends on it.
    item.MovedDistance = item.GetY(first, last) - old;
  }
}

void TExpressions::AdjustOthers(const TExpressions& firstList, const TExpressions* secondList,
                                const TExpressions* thirdList, int first, int last) {
  if (std::none_of(Items.begin(), Items.end(), [](const auto& item) { return item->Follower; })) return;
  struct Source {
    const TExpressions* list;
    NearestIndex index;
  };
  std::vector<Source> sources;
  // The list may be given as its own source, since followers are left out of the index and only
  // followers move here.
  for (const TExpressions* list : {&firstList, secondList, thirdList})
    if (list != nullptr) sources.push_back({list, NearestIndex(*list)});
  for (const std::unique_ptr<TExpression>& held : Items) {
    TExpression& follower = *held;
    if (!follower.Follower) continue;
    const TExpression* winner = nullptr;
    int64_t nearest = 0;
    for (const Source& source : sources) {
      const std::optional<NearestIndex::Found> found = source.index.Find(follower.SortKey);
      // A later list must be strictly nearer to replace the winner, which gives a tie to the list
      // named first.
      if (!found || (winner != nullptr && found->distance >= nearest)) continue;
      winner = source.list->Items[static_cast<size_t>(found->index)].get();
      nearest = found->distance;
    }
    if (winner == nullptr) continue;
    // A follower at offset 20 whose winner moved by -12 goes to 8: it takes over the movement, not
    // the target height.
    follower.SetY(follower.GetY(first, last) + winner->MovedDistance, first, last);
    follower.Save();
  }
}

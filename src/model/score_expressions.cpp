#include "model/score_expressions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/regions.h"
#include "host/score_expression_wrap.h"
#include "host/staff_lists.h"
#include "model/instruments.h"
#include "model/expression_ref_points.h"
#include "model/measure_expression_index.h"
#include "model/score_expression.h"
#include "model/text_expression_layouts.h"
#include "model/text_expressions_2012.h"

namespace {

constexpr int kBound = 32767;
constexpr int kNoStaffPosition = 2147483647;
constexpr unsigned kShortDynamic = 4;   // characters of a dynamic that snaps
constexpr int16_t kTopStaffMark = -1;   // in an expression staff list: the top staff
constexpr int16_t kBottomStaffMark = -2;

// One measure's walk: the current inci and the bound, which deletions and
// creations move.
struct MeasureWalk {
  int measure = 0;
  int inci = 0;
  int bound = kBound;
  int duration = -1;  // the measure's length for collected items, asked once; -1 not yet

  // The measure's length for an item at `position`, asked of the host once
  // a measure. It only scales a position inside the measure into the item's
  // sort key: an item at the measure's start has the key of its measure
  // whatever the length, so there it is not asked (0 stands for it).
  int DurationFor(int staff, int position) {
    if (position == 0 && duration < 0) return 0;
    if (duration < 0)
      duration = FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent);
    return duration;
  }

  // Deletes the current record; the following ones move down into its inci.
  bool Delete() {
    if (!fx_deleteother(kTagScoreExpressionOther, measure, inci)) return false;
    --inci;
    --bound;
    return true;
  }
  // Appends a record to the measure; the walk does not come to it.
  bool Create(EDTScoreExpressionWrap record) {
    int created = kNewInci;
    if (!record.fxcreate(measure, created)) return false;
    if (created > inci && created < bound) bound = created;
    return true;
  }
};

// A value asked once per key: small keys (slots, definition numbers) in a
// table, others in a map.
class OncePerKey {
 public:
  template <class Ask>
  int Of(int key, Ask ask) {
    if (key >= 0 && key < kTableKeys) {
      const auto at = static_cast<size_t>(key);
      if (at >= table_.size()) table_.resize(at + 1);
      if (!table_[at]) table_[at] = ask();
      return *table_[at];
    }
    auto [at, fresh] = others_.try_emplace(key, 0);
    if (fresh) at->second = ask();
    return at->second;
  }

 private:
  static constexpr int kTableKeys = 32768;
  std::vector<std::optional<int>> table_;
  std::unordered_map<int, int> others_;
};

// A copy of the record shown on that one staff (flag 0x1000), so that its
// staff field names a staff and not a staff list.
EDTScoreExpressionWrap OnStaff(const EDTScoreExpressionWrap& record, int staff) {
  EDTScoreExpressionWrap copy = record;
  copy.staff = static_cast<int16_t>(staff);
  copy.flags |= kExprOneStaff;
  return copy;
}

// The definition of a text expression in the run's definitions; null when
// the cache does not hold it.
TTxtExprRec2012* DefinitionOf(const EDTScoreExpressionWrap& record) {
  const int number = record.getdynumber();
  if ((record.getflag() & kExprShape) != 0 || TE2012 == nullptr || number < 1 || number > TE2012->Count())
    return nullptr;
  return TE2012->Get(number - 1);
}

bool IsDynamic(const EDTScoreExpressionWrap& record) {
  const TTxtExprRec2012* definition = DefinitionOf(record);
  return definition != nullptr && definition->isDynamics();
}

bool HasEnclosure(const EDTScoreExpressionWrap& record) {
  const TTxtExprRec2012* definition = DefinitionOf(record);
  return definition != nullptr &&
         (static_cast<uint16_t>(sodt::Word(definition->raw->data(), sodt::kFlags)) & sodt::kHasEnclosure) != 0;
}

// Whether the expression staff list `list` holds a mark (the top or the bottom
// staff) in the score's lists ('otDC', 'otIO') or the parts' ('otdc', 'otio').
bool ListHoldsMark(int list, int16_t mark, bool inScore, bool inPart) {
  std::vector<EXTAG> tags;
  if (inScore) tags = {kTagExprStaffListScore, kTagExprStaffListScoreIO};
  if (inPart) tags.insert(tags.end(), {kTagExprStaffListParts, kTagExprStaffListPartsIO});
  for (EXTAG tag : tags) {
    EDTExprStaffList record{};
    int cmper = list;
    int inci = 0;
    for (bool loaded = fx_loadother(tag, cmper, inci, &record, sizeof record); loaded && cmper == list;
         loaded = fx_nextother(tag, cmper, inci, &record, sizeof record)) {
      for (int16_t staff : record.staves)
        if (staff == mark) return true;
    }
  }
  return false;
}

void Snap(EDTScoreExpressionWrap& record, const MeasureWalk& walk, const TScoreExpressionsLoad& a) {
  const TTxtExprRec2012* definition = DefinitionOf(record);
  if (definition == nullptr || !definition->isDynamics() || definition->TextNoCarets().Length() > kShortDynamic) return;
  if (std::abs(record.hOffset - a.snapOffset) > a.snapDistance) return;
  record.hOffset = static_cast<int16_t>(a.snapOffset);
  record.fxsave(walk.measure, walk.inci);
}

void DeleteStep(const EDTScoreExpressionWrap& record, MeasureWalk& walk, const TScoreExpressionsLoad& a) {
  const bool oneStaffScore = FX_SlotToInst(2, 0, kVersionCurrent) == 0;
  if (record.isoneinstonly() || oneStaffScore) {
    walk.Delete();
  } else if (record.getinst() != 0 && a.staff > 0) {
    DeleteInstFromLists(a.staff, record.getinst());
  } else if (a.staff == 0) {
    // With a staff, only records whose staff field is that staff get here,
    // and a shared one of them has a list; so only a walk of every staff
    // deletes a shared record.
    walk.Delete();
  }
}

// The spread filters of a conversion run: whether the record is left alone.
bool FilteredOut(const EDTScoreExpressionWrap& record, const TSpreadOptions& kernel) {
  const bool above = record.getlineadd() >= 0;
  if (!kernel.processAbove && above) return true;
  if (!kernel.processBelow && !above) return true;
  if (kernel.ignoreEnclosed && HasEnclosure(record)) return true;
  if (kernel.dynamicsOnly && !IsDynamic(record)) return true;
  return false;
}

// The staves spreading offers the record to: the record's own staff or the
// region's first staff with oneStaffOnly, else every staff of `instruments`.
std::vector<int> SpreadStaves(const EDTScoreExpressionWrap& record, const TScoreExpressionsLoad& a) {
  if (a.oneStaffOnly) {
    if (record.isoneinstonly()) return {record.getinst()};
    return {FX_SlotToInst(a.region.start.slot, a.region.start.staffList, kVersionCurrent)};
  }
  std::vector<int> staves;
  if (a.instruments != nullptr)
    for (const TInstrRec& staff : a.instruments->Items) staves.push_back(staff.Record.staff);
  return staves;
}

// Whether staff s takes a copy of the record.
bool Takes(const EDTScoreExpressionWrap& record, int s, const std::vector<int>& staves, const TScoreExpressionsLoad& a) {
  if (a.oneStaffOnly) return true;
  if (record.isoneinstonly()) return a.collectPerSlot && s == record.getinst();
  const int list = record.getinst();
  if (list == 0) return true;
  if (InstInLists(s, list, a.inScore, a.inPart) != 0) return true;
  if (s == FX_SlotToInst(1, a.region.start.staffList, kVersionCurrent) &&
      ListHoldsMark(list, kTopStaffMark, a.inScore, a.inPart))
    return true;
  return !staves.empty() && s == staves.back() && ListHoldsMark(list, kBottomStaffMark, a.inScore, a.inPart);
}

// What a spreading walk asks the host once rather than per record: the
// staves of `instruments`, how often each stands there, and the slot of each
// in the region's list.
struct SpreadCache {
  struct Listed {
    int times = 0;  // how often the staff stands in `staves`
    bool slotKnown = false;
    int slot = 0;
  };
  bool stavesKnown = false;
  std::vector<int> staves;
  std::unordered_map<int, Listed> listed;  // the staves, and every staff whose slot was asked

  const std::vector<int>& AllStaves(const TScoreExpressionsLoad& a) {
    if (!stavesKnown) {
      staves = SpreadStaves(EDTScoreExpressionWrap{}, a);
      for (int s : staves) ++listed[s].times;
      stavesKnown = true;
    }
    return staves;
  }
  // The staff's entry; null for a staff not among the staves.
  Listed* ListedOf(int staff, const TScoreExpressionsLoad& a) {
    AllStaves(a);
    const auto at = listed.find(staff);
    return at == listed.end() ? nullptr : &at->second;
  }
  int SlotOf(int staff, Listed& entry, const TScoreExpressionsLoad& a) {
    if (!entry.slotKnown) {
      entry.slot = FX_InstToSlot(static_cast<int16_t>(staff), a.region.start.staffList, kVersionCurrent);
      entry.slotKnown = true;
    }
    return entry.slot;
  }
};

// Spreads a record over the staves that take it: one record per staff (and
// the shared record goes), or one item per staff slot of the region.
void Spread(TScoreExpressions& list, const EDTScoreExpressionWrap& record, MeasureWalk& walk,
            const TScoreExpressionsLoad& a, SpreadCache& cache) {
  if (record.isoneinstonly() && !a.collectPerSlot) return;
  if (!a.collectPerSlot && a.kernel != nullptr && FilteredOut(record, *a.kernel)) return;
  // One item for staff `s` when its slot lies in the region.
  const auto collect = [&](int s, SpreadCache::Listed& entry) {
    const int slot = cache.SlotOf(s, entry, a);
    if (slot < a.region.start.slot || slot > a.region.end.slot) return;
    const EDTScoreExpressionWrap copy = OnStaff(record, s);
    // Its reference height is the 0 handed to AddItem: no staff systems.
    auto item = std::make_unique<TScoreExpression>(walk.measure - a.region.start.measure, kNewInci, copy, 0, nullptr,
                                                   slot - a.region.start.slot, nullptr);
    if (walk.duration < 0)
      walk.duration =
          FX_GetMeasureDuration(static_cast<int16_t>(a.staff), static_cast<int16_t>(walk.measure), kVersionCurrent);
    list.AddItem(std::move(item), nullptr, walk.duration, copy.getedu(), kNoStaffPosition, 0, nullptr, a.staffCode,
                 false, a.first, a.last);
  };
  if (a.collectPerSlot && !a.oneStaffOnly && record.isoneinstonly()) {
    // An expression shown on one staff goes to that staff alone (once for
    // each time the walk's staves hold it): no need to offer it to every staff.
    const int staff = record.getinst();
    if (SpreadCache::Listed* entry = cache.ListedOf(staff, a))
      for (int n = entry->times; n > 0; --n) collect(staff, *entry);
    return;
  }
  const std::vector<int> ownStaves = a.oneStaffOnly ? SpreadStaves(record, a) : std::vector<int>{};
  const std::vector<int>& staves = a.oneStaffOnly ? ownStaves : cache.AllStaves(a);
  const bool keepShared = a.kernel != nullptr && a.kernel->noteAttached && a.kernel->removeOnEmpty;
  bool created = false;
  for (int s : staves) {
    if (!Takes(record, s, staves, a)) continue;
    if (a.collectPerSlot) {
      collect(s, cache.listed[s]);
    } else if (!keepShared) {
      created |= walk.Create(OnStaff(record, s));
    }
  }
  if (created) walk.Delete();
}

}  // namespace

void TScoreExpressions::Load(const TScoreExpressionsLoad& a) {
  // An index holds the incis as they are, and the records as it read them:
  // only a walk that moves none, and reads each once, uses it.
  const bool indexed = a.index != nullptr && a.staff != 0 && !a.deleteThem && a.targetStaff == 0 && a.factor == 0 &&
                       !a.perStaff;
  SpreadCache cache;
  TRefPointReader refPoints(a.systems);
  for (int m = a.first; m <= a.last; ++m) {
    const TMeasureExpressionIndex::Held here = indexed ? a.index->Of(m, a.staff) : TMeasureExpressionIndex::Held{};
    const std::span<const int> incis = here.incis;
    const std::span<const EDTScoreExpressionWrap> held = here.records;
    if (indexed && incis.empty()) continue;
    EDTMeasureSpec2014 spec{};
    if (!indexed &&
        (!fx_loadmeasurespec(static_cast<short>(m), spec) || (spec.flags & kMeasureHasExpressions) == 0))
      continue;
    MeasureWalk walk{m, 0, kBound};
    size_t next = 0;
    for (; walk.inci < walk.bound; ++walk.inci) {
      if (indexed) {
        if (next == incis.size()) break;
        walk.inci = incis[next++];
      }
      EDTScoreExpressionWrap record{};
      if (indexed) {
        record = held[next - 1];
      } else if (!record.fxload(m, walk.inci)) {
        break;
      }
      if (!InRegion(m, record.getedu(), a.region, a.staff)) continue;
      if (a.staff != 0 && record.getinst() != a.staff) continue;

      if (a.snapDynamics) Snap(record, walk, a);
      if (a.targetStaff != 0 && record.isoneinstonly()) {
        walk.Create(OnStaff(record, a.targetStaff));
        continue;
      }
      if (a.deleteThem) {
        DeleteStep(record, walk, a);
        continue;
      }
      if (a.factor != 0) {
        // Scaled as far as a position goes, however large the factor typed.
        const double scaled = std::trunc(record.getedu() * a.factor);
        record.setedu(static_cast<int>(std::clamp<double>(scaled, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max())));
        record.fxsave(m, walk.inci);
        continue;
      }
      if (a.perStaff) {
        Spread(*this, record, walk, a, cache);
        continue;
      }
      if (a.targetStaff != 0) {
        walk.Create(OnStaff(record, a.targetStaff));
        continue;
      }
      // The reference height as the item would read it with the staff systems.
      auto item = std::make_unique<TScoreExpression>(m, walk.inci, record, -1, nullptr, a.staff, nullptr);
      if (a.systems != nullptr) item->ReferenceHeight = refPoints.Of(a.staff, m, record.getedu(), record.getdynumber());
      const int reference = item->ReferenceHeight;
      AddItem(std::move(item), a.options, walk.DurationFor(a.staff, record.getedu()), record.getedu(),
              kNoStaffPosition, reference, nullptr, a.staffCode, a.options != nullptr, a.first, a.last);
    }
  }
}

void TScoreExpressions::Save(const EREGION& region, TTextExpressions2012& source, TTextExpressions2012& target) {
  const bool sameDocument = &source == &target;
  int previousMeasure = 0;
  // Each source definition is looked up in the target once, however many
  // expressions use it.
  OncePerKey mappedDefinitions;
  OncePerKey staffOfSlot;  // the staves of the region's slots, asked once each
  for (const std::unique_ptr<TExpression>& held : Items) {
    // Only measure expressions are written (TScoreExpression has no subclass).
    if (held == nullptr || typeid(*held) != typeid(TScoreExpression)) continue;
    const auto& item = static_cast<const TScoreExpression&>(*held);
    EDTScoreExpressionWrap record = item.Record;
    const int measure = item.Measure + region.start.measure;
    record.staff = static_cast<int16_t>(staffOfSlot.Of(item.Staff, [&] {
      return FX_SlotToInst(static_cast<int16_t>(item.Staff + region.start.slot), region.start.staffList,
                           kVersionCurrent);
    }));
    const int number = record.getdynumber();
    if (number != 0 && item.IsShape()) {
      // A shape definition is no text definition: it keeps its number within
      // the document and has no counterpart in another.
      if (!sameDocument) continue;
    } else if (number != 0) {
      if (number > source.Count()) continue;
      const int mapped = mappedDefinitions.Of(number, [&] {
        const TTxtExprRec2012& definition = *source.Get(number - 1);
        const uint8_t* raw = definition.raw->data();
        return target.GetDy(definition.text, static_cast<uint16_t>(sodt::Word(raw, sodt::kFlags)),
                            sodt::Word(raw, sodt::kAttr4), sodt::Word(raw, sodt::kAttr6));
      });
      if (mapped == 0) continue;
      record.setdynumber(mapped);
    }
    int inci = kNewInci;
    record.fxcreate(measure, inci);
    if (measure != previousMeasure) {
      EDTMeasureSpec2014 spec{};
      if (fx_loadmeasurespec(static_cast<short>(measure), spec)) {
        spec.flags |= kMeasureHasExpressions;
        fx_savemeasurespec(static_cast<short>(measure), spec);
      }
      previousMeasure = measure;
    }
  }
}

void TScoreExpressions::Sort() {
  std::stable_sort(Items.begin(), Items.end(),
                   [](const std::unique_ptr<TExpression>& a, const std::unique_ptr<TExpression>& b) {
                     return LessThan(*a, *b);
                   });
}

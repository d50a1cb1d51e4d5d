// Transfer's "&Paste": writes the run's store into the document in front.
#include <finale_plugin.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/keystrokes.h"
#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "host/fonts.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "tools/io/transfer.h"
#include "tools/io/transfer_store.h"
#include "tools/common/clear_score_expressions.h"

namespace {

// The measure's own content flags, which say what the target measure holds.
constexpr uint16_t kContentFlags12 = kMeasureHasSmartShapes;
// This mask applies to the spec's flags word, the one above to flags12. PasteMeasureSpecs keeps
// these bits from the target.
constexpr uint16_t kContentFlags14 = kMeasureHasExpressions;
constexpr uint16_t kPositioningModeBits = 0x0007;  // low three bits of the word at byte 12

template <size_t N>
void PastePref(const TransferStore& store, TransferPref pref, EXTAG tag, int item, const std::array<uint8_t, N>& from) {
  if (store.Copied(pref)) fx_saveglobal(tag, item, from.data(), static_cast<int>(N));
}

void PastePlacement(const TransferStore& store) {
  if (!store.Copied(TransferPref::Placement)) return;
  // Counts through all groups without restarting, as CopyPlacement filled the list. It advances in
  // the loop header, so an item skipped by continue still uses up its entry and the following
  // items stay matched.
  size_t entry = 0;
  for (const PlacementGroup& group : kPlacementGroups) {
    for (int item = group.first; item <= group.last; ++item, ++entry) {
      // The size test covers a list shorter than the groups; the items without an entry keep the
      // target's records.
      if (entry >= store.PlacementPrefs.size() || !store.PlacementPrefs[entry]) continue;
      const EDTSmartShapePlacementPrefs& record = *store.PlacementPrefs[entry];
      fx_saveglobal(group.tag, item, record.data(), static_cast<int>(record.size()));
    }
  }
}

// The extracted parts' record, naming the target's number of the font the
// source named.
void PasteExtractParts(const TransferStore& store) {
  if (!store.Copied(TransferPref::ExtractParts)) return;
  // Works on a copy, so the store keeps the source's record and can be pasted into another
  // document with another font number.
  std::array<uint8_t, kExtractPartsPrefsSize> record = store.ExtractPartsPrefs;
  const int16_t font = FX_FontNameToNum(store.ExtractPartsFont.c_str());
  std::memcpy(record.data() + kExtractPartsFontOffset, &font, sizeof font);
  fx_saveglobal(kTagExtractPartsPrefs, 0, record.data(), static_cast<int>(record.size()));
}

void PastePreferences(const TransferStore& store, const TOptionValues& values) {
  WalkPreferences(
      store, values,
      [&](TransferPref pref, EXTAG tag, int item, const auto& bytes) { PastePref(store, pref, tag, item, bytes); },
      [&] { PastePlacement(store); }, [&] { PasteExtractParts(store); });
}

void PasteExpressions(TransferStore& store, const TOptionValues& values, const EREGION& region) {
  // Reads the definitions of the document now in front, which Save below receives as the target's,
  // next to the source's.
  TE2012->Load();
  // Has to come before Save, or it would remove the expressions just pasted. The option for global
  // ones takes effect only together with clearing.
  if (kTransferClearExisting.Checked(values)) ClearScoreExpressions(region, kTransferClearGlobal.Checked(values));
  store.CopiedExpressions.Save(region, store.SourceDefinitions, *TE2012);
}

// Articulation metatools whose definition the target has: a record keeps
// the source's definition number, and one that names no articulation
// definition of the target would point nowhere.
int PasteArticulationMetatools(const TransferStore& store) {
  int count = 0;
  for (int key = kFirstArticulationKey; key <= kLastArticulationKey; ++key) {
    const size_t index = static_cast<size_t>(key - kFirstArticulationKey);
    // With no metatools copied the list is empty, so this ends at the first key and the count is
    // 0.
    if (index >= store.ArticulationMetatools.size()) break;
    const EDTShortcut& shortcut = store.ArticulationMetatools[index];
    // The source had nothing on this key, so the target's own metatool stays.
    if (shortcut.item == 0) continue;
    EDTArticulationDefinition2012 definition{};
    // The loaded definition serves only to show that the number exists in the target.
    if (!fx_loadother(kTagArticulationDef, static_cast<uint16_t>(shortcut.item), 0, &definition, sizeof definition))
      continue;
    fx_saveshortcut(static_cast<short>(key), shortcut, kTagArticulationShortcut);
    ++count;
  }
  return count;
}

// Expression metatools of the source whose definition has a twin in the
// target: same text, same musical and dynamics flags.
int PasteExpressionMetatools(TransferStore& store) {
  constexpr int16_t kTextExpressionKind = 1;
  int count = 0;
  for (int i = 0; i < store.SourceDefinitions.Count(); ++i) {
    const TTxtExprRec2012& source = *store.SourceDefinitions.Get(i);
    if (source.metatoolKey == 0) continue;
    // The flags noted at Copy time come first, because they reflect the source's own categories.
    // Asking the record again is the fallback for a definition without a noted pair.
    const auto [musical, dynamics] =
        static_cast<size_t>(i) < store.SourceKinds.size() ? store.SourceKinds[static_cast<size_t>(i)]
                                                           : std::pair{source.isMusical(), source.isDynamics()};
    for (int t = 0; t < TE2012->Count(); ++t) {
      const TTxtExprRec2012& target = *TE2012->Get(t);
      // All three must agree: the same text with another dynamics flag, for instance, is not a
      // twin.
      if (!(target.text == source.text) || target.isMusical() != musical || target.isDynamics() != dynamics) continue;
      EDTShortcut shortcut{};
      // The twin may have another number in the target, so the shortcut takes the target's number
      // but keeps the source's key.
      shortcut.item = target.number;
      shortcut.kind = kTextExpressionKind;
      fx_saveshortcut(static_cast<short>(source.metatoolKey), shortcut, kTagExpressionShortcut);
      ++count;
      // The first twin wins, so a source metatool is written and counted at most once even if the
      // target holds duplicates.
      break;
    }
  }
  return count;
}

// Replaces the locks starting in the region by the stored groups; a group
// that would start beyond the target's last measure is not written.
void PasteLockedGroups(const TransferStore& store, const EREGION& region) {
  const int start = region.start.measure;
  const int end = region.end.measure;
  // Deleted directly because the walk below goes on from start and would not return a lock that
  // lies on it.
  fx_deleteother(kTagMeasureLock, start, 0);
  int cmper = start;
  int inci = 0;
  EDTMeasureLock record{};
  // The call moves cmper to the record it found, so the end test has to follow it. For a region of
  // 5 to 12, a lock at 14 ends the loop and is kept. A deleted record's position still serves as
  // the place to go on from.
  while (fx_nextother(kTagMeasureLock, cmper, inci, &record, sizeof record) && cmper <= end)
    fx_deleteother(kTagMeasureLock, cmper, inci);
  const int last = Host.DocRegion->end.measure;
  for (const TFitMeasures& group : store.LockedGroups) {
    const int measure = start + group.measure;
    if (measure > last) continue;
    EDTMeasureLock lock = group.record;
    // Undoes the offset taken off in RelativeGroup: a stored end of 6 pasted at 21 becomes 27. It
    // is done on a copy, so the stored group stays relative for the next Paste.
    lock.endMeasure = static_cast<int16_t>(lock.endMeasure + start);
    fx_saveother(kTagMeasureLock, measure, 0, &lock, sizeof lock);
  }
}

// Margins and attributes of the first systems: the words at bytes 0, 2, 4,
// 6, 10, 18 and 20; the measures and the rest stay the target's.
void PasteSystems(const TransferStore& store) {
  TStaffSystems target;
  // Systems are paired by position. With 12 in the source and 8 in the target, 8 are written; with
  // more in the target, the surplus ones keep their values.
  const int count = std::min(store.SystemList->Count(), target.Count());
  for (int i = 0; i < count; ++i) {
    const EDTStaffSystemSpec2005& from = store.SystemList->Systems[static_cast<size_t>(i)];
    EDTStaffSystemSpec2005& to = target.Systems[static_cast<size_t>(i)];
    to.top = from.top;
    to.left = from.left;
    to.right = from.right;
    to.bottom = from.bottom;
    to.flags = from.flags;
    to.scaling = from.scaling;
    to.distance = from.distance;
    // SaveSystem counts systems from 1, the vector from 0.
    target.SaveSystem(i + 1);
  }
}

// The stored charts whose target measure exists; the number written.
int PasteBeatCharts(TMiscKernel& run, const TransferStore& store, int start) {
  TBeatChart& chart = run.Chart;
  const int last = Host.DocRegion->end.measure;
  int written = 0;
  const std::vector<TBeatChartElement>& elements = store.BeatChartElements;
  // Each round handles one chart: the run of neighbouring elements with the same relative measure,
  // from first up to but not including next.
  for (size_t first = 0; first < elements.size();) {
    size_t next = first;
    while (next < elements.size() && elements[next].measure == elements[first].measure) ++next;
    const int measure = start + elements[first].measure;
    // The first element of the run is the header, so 5 elements mean 4 points.
    const int points = static_cast<int>(next - first) - 1;
    // A chart beyond the last measure or with more points than the limit is left out whole rather
    // than cut short.
    if (measure <= last && points <= TBeatChart::kBeatChartMaxPoints) {
      std::memcpy(&chart.BeatChartHeader, elements[first].record.data(), sizeof chart.BeatChartHeader);
      for (int i = 1; i <= points; ++i)
        std::memcpy(&chart.BeatChart[static_cast<size_t>(i)], elements[first + static_cast<size_t>(i)].record.data(),
                    sizeof(EDTBeatChartPoint));
      // The chart buffer is shared by all rounds, so the two places after the last point are
      // zeroed. After a chart of 6 points, one of 4 would otherwise be followed by old points at 5
      // and 6.
      chart.BeatChart[static_cast<size_t>(points) + 1] = EDTBeatChartPoint{};
      chart.BeatChart[static_cast<size_t>(points) + 2] = EDTBeatChartPoint{};
      chart.BeatChartCount = points;
      if (chart.SaveBeatChart(measure, false)) {
        ++written;
        ++run.BeatChartsWritten;
      }
    }
    // Stands outside the test, so that a skipped chart is stepped over too; otherwise the loop
    // would never end.
    first = next;
  }
  return written;
}

// The stored specs onto the measures from `start` on that have one; a
// measure whose spec did not load in the source keeps its own.
int PasteMeasureSpecs(const TransferStore& store, int start, bool attributes) {
  int applied = 0;
  for (size_t i = 0; i < store.MeasureSpecs.size(); ++i) {
    if (!store.MeasureSpecs[i]) continue;
    const EDTMeasureSpec2014& from = *store.MeasureSpecs[i];
    // The index is the distance from the source region's start, so entry 3 pasted at 21 goes to
    // measure 24.
    const short measure = static_cast<short>(start + static_cast<int>(i));
    EDTMeasureSpec2014 spec{};
    // A measure the target lacks is passed over and not counted.
    if (!fx_loadmeasurespec(measure, spec)) continue;
    if (attributes) {
      // Saved before the whole spec is replaced, because the content flags have to come from the
      // target.
      const uint16_t flags12 = spec.flags12;
      const uint16_t flags = spec.flags;
      spec = from;
      // The masked bit says whether the measure holds smart shapes, and this function pastes none.
      // If the source has the bit set and the target does not, it ends up clear; the other bits
      // follow the source. The next line does the same for expressions.
      spec.flags12 = static_cast<uint16_t>((from.flags12 & ~kContentFlags12) | (flags12 & kContentFlags12));
      spec.flags = static_cast<uint16_t>((from.flags & ~kContentFlags14) | (flags & kContentFlags14));
    } else {
      // With charts alone only the width and the positioning mode move across. A target word of
      // 0x0101 and a source word of 0x0A03 give 0x0103: the low three bits come from the source,
      // the rest stays.
      spec.width = from.width;
      spec.flags12 =
          static_cast<uint16_t>((spec.flags12 & ~kPositioningModeBits) | (from.flags12 & kPositioningModeBits));
    }
    if (fx_savemeasurespec(measure, spec)) ++applied;
  }
  return applied;
}

}  // namespace

// Reads the options as they stand now, which may differ from those at Copy time; an option
// switched on since then finds whatever its store holds. Nothing here empties the store, so it can
// serve for several documents.
bool TransferPaste(TMiscKernel& run) {
  TransferStore& store = run.State<TransferStore>();
  const TOptionValues& values = run.OptionValues;
  const EREGION region = Host.PSelRegion != nullptr ? *Host.PSelRegion : EREGION{};
  bool changed = false;
  PastePreferences(store, values);
  if (kTransferExpressions.Checked(values)) {
    PasteExpressions(store, values, region);
    changed = true;
  }
  if (kTransferPageGraphics.Checked(values)) {
    // The operator |= calls the save for every graphic. A short-circuiting || in its place would
    // stop saving after the first success. The page texts below rely on the same.
    for (const TPageGraphics& graphic : store.PageGraphics) changed |= fx_savepagegraphics(graphic);
  }
  if (kTransferPageTexts.Checked(values)) {
    for (const TPageTextU& text : store.PageTexts) changed |= fx_savepagetext(text);
  }
  // The metatools are written while the arguments are evaluated, so the work is done before the
  // message with the count appears. The same holds for the expression metatools.
  if (kTransferArticulationMetatools.Checked(values))
    _AlertMessage(0, AnsiString("Transferred %1 articulation metatools."),
                  AnsiString("%1 Artikulations-Tastaturk\xFCrzel \xFC" "bertragen."), 0,
                  PasteArticulationMetatools(store));
  if (kTransferExpressionMetatools.Checked(values))
    _AlertMessage(0, AnsiString("Transferred %1 expression metatools."),
                  AnsiString("%1 Vortragsbezeichnungs-Tastaturk\xFCrzel \xFC" "bertragen."), 0,
                  PasteExpressionMetatools(store));
  if (kTransferLockedGroups.Checked(values)) PasteLockedGroups(store, region);
  // SystemList is null until a Copy has run with this option on; then there is nothing to paste.
  if (kTransferSystems.Checked(values) && store.SystemList != nullptr) {
    PasteSystems(store);
    changed = true;
  }
  const bool charts = kTransferBeatCharts.Checked(values);
  const bool attributes = kTransferMeasureAttributes.Checked(values);
  if (charts || attributes) {
    const int written = charts ? PasteBeatCharts(run, store, region.start.measure) : 0;
    // Runs with charts alone as well, since the measure's width and positioning mode belong to the
    // spec and not to the chart.
    const int applied = PasteMeasureSpecs(store, region.start.measure, attributes);
    // The larger count is shown, not the sum, as both pass over the same measures: 3 charts and 8
    // specs are reported as 8.
    run.TitleMsg(AnsiString("Saved data to " + std::to_string(std::max(written, applied)) + " measures."));
    changed = true;
  }
  if (changed) {
    FX_EndFinaleEdit(kVersionCurrent);
    HardRedraw();
  }
  return true;
}

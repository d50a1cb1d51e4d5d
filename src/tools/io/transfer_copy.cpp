// Transfer's "C&opy": reads the document in front into the run's store.
#include <finale_plugin.h>

#include <cstring>
#include <string>

#include "engine/misc_kernel.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/text_helpers.h"
#include "tools/io/transfer.h"
#include "tools/io/transfer_store.h"

namespace {

constexpr int kFirstPrefsYear = 2003;  // hosts before it have no "Settings" page
constexpr int kLastPage = 999;

// Reads one preference record into its store. A record the source lacks is
// neither stored nor flagged, and a Copy that finds it missing drops what an
// earlier Copy stored: the Paste then leaves the target's record alone.
template <size_t N>
void CopyPref(TransferStore& store, TransferPref pref, EXTAG tag, int item, std::array<uint8_t, N>& into) {
  // Loading into a buffer first keeps a failed read from touching the store. The old bytes then
  // remain there, but with the flag cleared PastePref does not write them.
  std::array<uint8_t, N> buffer{};
  const bool loaded = fx_loadglobal(tag, item, buffer.data(), static_cast<int>(N));
  if (loaded) into = buffer;
  store.SetCopied(pref, loaded);
}

// Stores one entry per item, empty for a missing record, because PastePlacement finds records by
// position alone. If the second of three items is missing, the list reads record, empty, record,
// and the third still lands on its own item.
void CopyPlacement(TransferStore& store) {
  store.PlacementPrefs.clear();
  bool any = false;
  for (const PlacementGroup& group : kPlacementGroups) {
    for (int item = group.first; item <= group.last; ++item) {
      EDTSmartShapePlacementPrefs record{};
      if (fx_loadglobal(group.tag, item, record.data(), static_cast<int>(record.size()))) {
        store.PlacementPrefs.emplace_back(record);
        any = true;
      } else {
        store.PlacementPrefs.emplace_back(std::nullopt);
      }
    }
  }
  // One record found is enough to set the flag; the Paste passes over the empty entries by itself.
  store.SetCopied(TransferPref::Placement, any);
}

// The extracted parts' record, with the name of the font it names.
void CopyExtractParts(TransferStore& store) {
  CopyPref(store, TransferPref::ExtractParts, kTagExtractPartsPrefs, 0, store.ExtractPartsPrefs);
  if (!store.Copied(TransferPref::ExtractParts)) return;
  int16_t font = 0;
  // The font number sits at a byte offset inside a raw array, so it is copied out rather than read
  // through a cast pointer, which need not be aligned.
  std::memcpy(&font, store.ExtractPartsPrefs.data() + kExtractPartsFontOffset, sizeof font);
  char name[kFontNameBufferSize] = {};
  FX_FontNumToName(font, name);
  // The name is kept because the target may give the same font another number; PasteExtractParts
  // turns the name back into a number there.
  store.ExtractPartsFont = name;
}

// PastePreferences goes through the same WalkPreferences with writing callbacks, so the list of
// records and their options is kept in one place for both directions.
void CopyPreferences(TransferStore& store, const TOptionValues& values) {
  WalkPreferences(
      store, values, [&](TransferPref pref, EXTAG tag, int item, auto& bytes) { CopyPref(store, pref, tag, item, bytes); },
      [&] { CopyPlacement(store); }, [&] { CopyExtractParts(store); });
}

// The source's definitions with their metatool keys, and how the source
// classifies each (its marking categories decide "dynamics").
void LoadSourceDefinitions(TransferStore& store) {
  store.SourceDefinitions.Load();
  store.SourceDefinitions.LoadShortcuts();
  store.SourceKinds.clear();
  // SourceKinds runs parallel to SourceDefinitions, index for index. The flags are worked out now,
  // while the source is in front, since by the time of the Paste another document may have taken
  // its place.
  for (int i = 0; i < store.SourceDefinitions.Count(); ++i) {
    const TTxtExprRec2012& definition = *store.SourceDefinitions.Get(i);
    store.SourceKinds.emplace_back(definition.isMusical(), definition.isDynamics());
  }
}

void CopyExpressions(TMiscKernel& run, TransferStore& store, const EREGION& region) {
  run.LoadLists();
  store.CopiedExpressions.Items.clear();
  TScoreExpressionsLoad walk;
  walk.first = region.start.measure;
  walk.last = region.end.measure;
  walk.region = region;
  walk.perStaff = true;
  walk.collectPerSlot = true;
  // The walk only borrows the run's instruments, so Load has to finish before DisposeOfLists.
  walk.instruments = run.Instruments.get();
  store.CopiedExpressions.Load(walk);
  run.DisposeOfLists();
}

// Tries pages 0 to 999 and, on each, numbers from 0 up until the first load that fails. A page
// without graphics costs one failed load.
void CopyPageGraphics(TransferStore& store) {
  store.PageGraphics.clear();
  for (int page = 0; page <= kLastPage; ++page) {
    for (int inci = 0;; ++inci) {
      TPageGraphics graphic;
      if (!fx_loadpagegraphics(page, graphic, inci)) break;
      store.PageGraphics.push_back(std::move(graphic));
    }
  }
}

void CopyPageTexts(TransferStore& store, const std::string& filter) {
  store.PageTexts.clear();
  for (int page = 0; page <= kLastPage; ++page) {
    for (int inci = 0;; ++inci) {
      TPageTextU text;
      if (!fx_loadpagetext(page, text, inci)) break;
      // A text that fails the filter is passed over and the page goes on; only a failed load ends
      // the page. The 8-bit conversion serves the comparison alone, and the text is stored as it
      // was loaded.
      if (PageTextPassesFilter(eu16stringToAnsiString(text.Text).str(), filter))
        store.PageTexts.push_back(std::move(text));
    }
  }
}

void CopyArticulationMetatools(TransferStore& store) {
  store.ArticulationMetatools.clear();
  for (int key = kFirstArticulationKey; key <= kLastArticulationKey; ++key) {
    EDTShortcut shortcut{};
    // A key without a metatool still gets an entry, zeroed, so that an index is always the key
    // minus kFirstArticulationKey. PasteArticulationMetatools takes item 0 as nothing to write.
    if (!fx_loadshortcut(static_cast<short>(key), shortcut, kTagArticulationShortcut)) shortcut = EDTShortcut{};
    store.ArticulationMetatools.push_back(shortcut);
  }
}

// Makes both ends relative to the region. With a start of 5, a group from measure 7 with
// endMeasure 11 becomes 2 and 6; pasted at 21 it turns into 23 and 27.
TFitMeasures RelativeGroup(int measure, EDTMeasureLock record, int start) {
  record.endMeasure = static_cast<int16_t>(record.endMeasure - start);
  return {measure - start, record};
}

// The locked groups that start in the region, relative to its start.
void CopyLockedGroups(TransferStore& store, const EREGION& region) {
  const int start = region.start.measure;
  const int end = region.end.measure;
  // Stands past the region in case the loop below finds no lock: the walk after it then meets, at
  // most, records beyond the end and stops at once.
  int cmper = end + 1;
  int inci = 0;
  // The first lock has to be found by direct loads, because fx_nextother goes on from the position
  // it is given and does not return the record there.
  for (int m = start; m <= end; ++m) {
    EDTMeasureLock record{};
    if (fx_loadother(kTagMeasureLock, m, 0, &record, sizeof record)) {
      store.LockedGroups.push_back(RelativeGroup(m, record, start));
      cmper = m;
      break;
    }
  }
  EDTMeasureLock record{};
  while (fx_nextother(kTagMeasureLock, cmper, inci, &record, sizeof record)) {
    if (cmper > end) break;  // the records come in measure order: the rest lie after the region
    store.LockedGroups.push_back(RelativeGroup(cmper, record, start));
  }
}

// The measure specs of the region and the beat charts of its chart-spaced
// measures; the count the caption reports.
int CopyMeasures(TMiscKernel& run, TransferStore& store, const EREGION& region, bool charts, bool attributes) {
  int count = 0;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    EDTMeasureSpec2014 spec{};
    const bool loaded = fx_loadmeasurespec(static_cast<short>(m), spec);
    // Every measure gets an entry, empty if its spec did not load, so that the index equals the
    // distance from the region's start. PasteMeasureSpecs counts on that.
    store.MeasureSpecs.push_back(loaded ? std::optional(spec) : std::nullopt);
    // A blank spec replaces one that did not load; otherwise the spec of the measure before would
    // still stand in the run.
    run.MeasureSpec = loaded ? spec : EDTMeasureSpec2014{};
    // Reset for each measure, even with charts off, because hasPoints below reads both fields and
    // would otherwise see leftovers.
    run.Chart.BeatChartCount = 0;
    run.Chart.BeatChartLoaded = false;
    if (charts) {
      run.Chart.LoadBeatChart(m);
      if (run.Chart.BeatChartLoaded) {
        const int relative = m - region.start.measure;
        // The header goes in first and its points follow under the same relative measure. A chart
        // with 4 points thus makes 5 elements, and PasteBeatCharts gets the point count back by
        // subtracting the header.
        TBeatChartElement header{relative, {}};
        std::memcpy(header.record.data(), &run.Chart.BeatChartHeader, header.record.size());
        store.BeatChartElements.push_back(header);
        // Points are counted from 1 in BeatChart, so the last index is the count itself.
        for (int i = 1; i <= run.Chart.BeatChartCount; ++i) {
          TBeatChartElement point{relative, {}};
          std::memcpy(point.record.data(), &run.Chart.BeatChart[static_cast<size_t>(i)], point.record.size());
          store.BeatChartElements.push_back(point);
        }
        if (run.Chart.BeatChartCount > 0) ++count;
      }
    }
    // Keeps a measure from being counted twice when both options are on. With 8 loaded measures of
    // which 3 have charts with points, the charts add 3 and the attributes the other 5; with
    // charts alone the result is 3.
    const bool hasPoints = run.Chart.BeatChartLoaded && run.Chart.BeatChartCount > 0;
    if (attributes && loaded && !hasPoints) ++count;
  }
  return count;
}

}  // namespace

bool TransferCopy(TMiscKernel& run) {
  TransferStore& store = run.State<TransferStore>();
  const TOptionValues& values = run.OptionValues;
  const EREGION region = Host.PSelRegion != nullptr ? *Host.PSelRegion : EREGION{};
  // Copy changes nothing in the document, so there is nothing to redraw.
  run.RedrawSelection = false;
  if (Host.FinaleVersion >= kFirstPrefsYear) CopyPreferences(store, values);
  if (kTransferExpressionMetatools.Checked(values)) LoadSourceDefinitions(store);
  if (kTransferExpressions.Checked(values)) {
    // The Paste hands SourceDefinitions to the saving of the expressions, so they are needed here
    // even when the expression metatools are off.
    LoadSourceDefinitions(store);
    CopyExpressions(run, store, region);
  }
  if (kTransferPageGraphics.Checked(values)) CopyPageGraphics(store);
  if (kTransferPageTexts.Checked(values)) CopyPageTexts(store, kTransferPageTextWords.Text(values));
  if (kTransferArticulationMetatools.Checked(values)) CopyArticulationMetatools(store);
  // Constructing the object is what reads the systems of the document in front; PasteSystems gets
  // the target's in the same way.
  if (kTransferSystems.Checked(values)) store.SystemList = std::make_unique<TStaffSystems>();
  // The region-bound stores, like every other, are replaced only by a Copy
  // with their option on.
  if (kTransferLockedGroups.Checked(values)) {
    store.LockedGroups.clear();
    CopyLockedGroups(store, region);
  }
  const bool charts = kTransferBeatCharts.Checked(values);
  const bool attributes = kTransferMeasureAttributes.Checked(values);
  if (charts || attributes) {
    store.BeatChartElements.clear();
    store.MeasureSpecs.clear();
    const int count = CopyMeasures(run, store, region, charts, attributes);
    run.TitleMsg(AnsiString("Loaded data from " + std::to_string(count) + " measures."));
  }
  return false;
}

// What Transfer's "C&opy" keeps for a later "&Paste": the tool's state in the
// run (run.State<TransferStore>()), which lives as long as the modeless
// options dialog that owns the run. A Copy with an option on replaces that
// option's store; with the option off the earlier store stays.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "host/page_graphics.h"
#include "host/page_texts.h"
#include "model/score_expressions.h"
#include "model/staff_systems.h"
#include "model/text_expressions_2012.h"
#include "tools/io/transfer.h"

// The preference records Copy reads, each with its own "copied" flag (the
// smart-shape placement records count as one).
enum class TransferPref {
  SlurContour,
  Placement,
  ScorePageFormat,
  PartsPageFormat,
  TieOptions,
  TiePlacement,
  TieContour,
  ExtractParts,
  MiscDocument,
  MultimeasureRest,
};
inline constexpr int kTransferPrefCount = 10;

// Sizes of the preference records as Transfer moves them.
inline constexpr size_t kSlurContourPrefsSize = 24;   // 'pfSC'
inline constexpr size_t kPlacementPrefsSize = 12;     // 'pfSl', 'pfTs', 'pfGs', 'pfGb'
inline constexpr size_t kPageFormatSize = 48;         // 'pfPF'
inline constexpr size_t kTieOptionsSize = 48;         // 'pfTI'
inline constexpr size_t kTiePlacementSize = 48;       // 'pfTp'
inline constexpr size_t kTieContourSize = 60;         // 'pfTC'
inline constexpr size_t kExtractPartsPrefsSize = 50;  // 'pfEX'
inline constexpr size_t kMiscDocumentPrefsSize = 104;  // 'pfMS'
inline constexpr size_t kMultimeasureRestPrefsSize = 24;  // 'pfMM'
inline constexpr size_t kExtractPartsFontOffset = 34;  // 'pfEX': 16-bit font number

// One smart-shape placement record.
using EDTSmartShapePlacementPrefs = std::array<uint8_t, kPlacementPrefsSize>;

// A locked measure group starting in the copied region: its first measure
// and its 'otFM' record, whose first word (the group's end) is made relative
// to the region's start as well.
struct TFitMeasures {
  int32_t measure = 0;
  EDTMeasureLock record{};
};

// One 'otBC' record of a beat-chart spaced measure of the region: the header
// (the first of a measure's run of elements) or a point.
struct TBeatChartElement {
  int32_t measure = 0;  // relative to the region's start
  std::array<uint8_t, sizeof(EDTBeatChartPoint)> record{};
};

// The key code range of the articulation metatools Transfer moves ("0" to "Y").
inline constexpr int kFirstArticulationKey = 48;
inline constexpr int kLastArticulationKey = 89;

struct TransferStore : TToolState {
  // ---- preferences; a record is stored (and flagged) only when it loaded ----
  std::array<uint8_t, kSlurContourPrefsSize> SlurContourPrefs{};
  // 29 records: 'pfSl' 1-15, 'pfTs' 1-9, 'pfGs' 1, 'pfGb' 1-4; one that did
  // not load is empty and not written.
  std::vector<std::optional<EDTSmartShapePlacementPrefs>> PlacementPrefs;
  std::array<uint8_t, kPageFormatSize> ScorePageFormat{};
  std::array<uint8_t, kPageFormatSize> PartsPageFormat{};
  std::array<uint8_t, kTieOptionsSize> TieOptions{};
  std::array<uint8_t, kTiePlacementSize> TiePlacement{};
  std::array<uint8_t, kTieContourSize> TieContour{};
  std::array<uint8_t, kExtractPartsPrefsSize> ExtractPartsPrefs{};
  std::string ExtractPartsFont;  // name of the font 'pfEX' names at byte 34, 8-bit
  std::array<uint8_t, kMiscDocumentPrefsSize> MiscDocumentPrefs{};
  std::array<uint8_t, kMultimeasureRestPrefsSize> MultimeasureRestPrefs{};
  std::array<bool, kTransferPrefCount> PrefsCopied{};  // by TransferPref

  // ---- definitions, expressions, pages, metatools ----
  TTextExpressions2012 SourceDefinitions;  // the source's definitions with their metatool keys
  // Per source definition (by index): musical and dynamics, as the source
  // document classifies them (its marking categories are not the target's).
  std::vector<std::pair<bool, bool>> SourceKinds;
  TScoreExpressions CopiedExpressions;     // relative to the region's start measure and slot
  std::vector<TPageGraphics> PageGraphics;
  std::vector<TPageTextU> PageTexts;
  std::vector<EDTShortcut> ArticulationMetatools;  // keys 48 to 89; first word 0: none
  std::unique_ptr<TStaffSystems> SystemList;       // a snapshot of the source's systems

  // ---- the region ----
  std::vector<TFitMeasures> LockedGroups;
  std::vector<TBeatChartElement> BeatChartElements;
  // The region's measure specs in order; one that did not load is empty.
  std::vector<std::optional<EDTMeasureSpec2014>> MeasureSpecs;

  bool Copied(TransferPref pref) const { return PrefsCopied[static_cast<size_t>(pref)]; }
  void SetCopied(TransferPref pref, bool copied) { PrefsCopied[static_cast<size_t>(pref)] = copied; }
};

// The placement group in its order: tag, first and last item.
struct PlacementGroup {
  EXTAG tag;
  int first;
  int last;
};
inline constexpr std::array<PlacementGroup, 4> kPlacementGroups = {{
    {MakeExtag('p', 'f', 'S', 'l'), 1, 15},
    {MakeExtag('p', 'f', 'T', 's'), 1, 9},
    {MakeExtag('p', 'f', 'G', 's'), 1, 1},
    {MakeExtag('p', 'f', 'G', 'b'), 1, 4},
}};
inline constexpr size_t kPlacementRecords = 29;

inline constexpr EXTAG kTagSlurContourPrefs = MakeExtag('p', 'f', 'S', 'C');
inline constexpr EXTAG kTagPageFormatPrefs = MakeExtag('p', 'f', 'P', 'F');
inline constexpr EXTAG kTagTieOptionPrefs = MakeExtag('p', 'f', 'T', 'I');
inline constexpr EXTAG kTagExtractPartsPrefs = MakeExtag('p', 'f', 'E', 'X');
inline constexpr EXTAG kTagMiscDocumentPrefs = MakeExtag('p', 'f', 'M', 'S');
inline constexpr EXTAG kTagMultimeasureRestPrefs = MakeExtag('p', 'f', 'M', 'M');
inline constexpr int kScorePageFormatItem = 0;
inline constexpr int kPartsPageFormatItem = 1;

// The preference records Transfer carries, in the order Copy reads them and
// Paste writes them, each when its option is ticked: `record(pref, tag, item,
// bytes)` for a record carried as it stands (`bytes` its store, const for a
// const store), `placement()` for the smart-shape placement groups and
// `extractParts()` for the extracted parts' record, whose font goes by name.
template <class Store, class Record, class Placement, class ExtractParts>
void WalkPreferences(Store& store, const TOptionValues& values, Record record, Placement placement,
                     ExtractParts extractParts) {
  if (kTransferSlurContour.Checked(values))
    record(TransferPref::SlurContour, kTagSlurContourPrefs, 0, store.SlurContourPrefs);
  if (kTransferPlacement.Checked(values)) placement();
  if (kTransferScorePageFormat.Checked(values))
    record(TransferPref::ScorePageFormat, kTagPageFormatPrefs, kScorePageFormatItem, store.ScorePageFormat);
  if (kTransferPartsPageFormat.Checked(values))
    record(TransferPref::PartsPageFormat, kTagPageFormatPrefs, kPartsPageFormatItem, store.PartsPageFormat);
  if (kTransferTieOptions.Checked(values)) record(TransferPref::TieOptions, kTagTieOptionPrefs, 0, store.TieOptions);
  if (kTransferTiePlacement.Checked(values)) {
    record(TransferPref::TiePlacement, kTagTiePlacements, 0, store.TiePlacement);
    record(TransferPref::TieContour, kTagTieContours, 0, store.TieContour);
  }
  if (kTransferExtractParts.Checked(values)) extractParts();
  if (kTransferMiscDocument.Checked(values))
    record(TransferPref::MiscDocument, kTagMiscDocumentPrefs, 0, store.MiscDocumentPrefs);
  if (kTransferMultimeasureRests.Checked(values))
    record(TransferPref::MultimeasureRest, kTagMultimeasureRestPrefs, 0, store.MultimeasureRestPrefs);
}

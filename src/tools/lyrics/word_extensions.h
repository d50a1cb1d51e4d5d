// Word Extensions, Hyphens (utility 62): word extensions under melismas
// ('W'), and hyphens or other characters where a hyphenated word or a word
// extension goes on after a system break ('H') or a measure start ('J'). The
// region is walked staff row by staff row and layer by layer; each lyric
// line (one text of one kind) is followed by a CLyricInfo. The Remove page
// takes word extensions away (remove_word_extensions.h).
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/lyrics/lyric_line.h"
#include "tools/lyrics/region_walker.h"

// The options of a run, read by their rows.
TWordExtOptions ReadWordExtOptions(const TOptionValues& values);

// The lyric lines of one staff row and layer.
class CWordExtPlacer {
 public:
  CWordExtPlacer(const TWordExtOptions& options, char mode, TLyricLineContext* context);
  virtual ~CWordExtPlacer() = default;
  CWordExtPlacer(const CWordExtPlacer&) = delete;
  CWordExtPlacer& operator=(const CWordExtPlacer&) = delete;

  // Builds the lyric lines: one per text number of each kind that exists,
  // numbers with gaps included.
  void InitState();
  void ProcessEntry(const TEntryInfo& info, const EXENTRY* next);
  void StartLyrics(const TEntryInfo& info, const EXENTRY* next);
  void ContinueLyrics(const TEntryInfo& info, const EXENTRY* next);
  void StopLyrics(char reason);
  void Start();
  int16_t Finish();

  // The line of a kind's text number; null when it is not followed.
  CLyricInfo* Line(int kind, int number);

 private:
  struct KindLines {
    std::vector<int> numbers;                        // the text numbers that exist, ascending
    std::vector<std::unique_ptr<CLyricInfo>> lines;  // the line of numbers[i]
    int16_t lastHyphen = 0;                          // the hyphen of the last syllable started
  };

  std::array<KindLines, 3> kinds_;
  int16_t initialised_ = 0;
  const TWordExtOptions& options_;
  char mode_;
  TLyricLineContext* context_;
};

// The region walk of one pass: a placer per staff row and layer, made at the
// first entry with lyrics there.
class CWordExtEnum : public CRegionEnum {
 public:
  CWordExtEnum(const TWordExtOptions& options, char mode);
  ~CWordExtEnum() override = default;

  CWordExtPlacer* GetInstLayerPlacer(int row, int layer, bool create);

 protected:
  void ProcessEntry(const EXENTRY& entry, const TEntryFlags& flags, const EXENTRY* next) override;
  void StartMeasure(const TEntryFlags& measureFlags) override;
  void EndMeasure(const TEntryFlags& measureFlags) override;
  bool Start() override;
  int Finish() override;
  bool WantsEntries(const EXTGF2005a& frame) override;

 private:
  std::vector<std::unique_ptr<CWordExtPlacer>> placers_;
  int16_t layers_ = 0;
  int16_t entriesSeen_ = 0;
  TWordExtOptions options_;
  char mode_;
  TLyricLineContext context_;
};

// One pass over the selected region (the document region when it is null):
// 1 when any lyric line wrote something.
int16_t WordExtExecute(const EREGION* selected, const EREGION* document, const TWordExtOptions& options, char mode);

// The work of one options page on the region (1 Create Extensions, 3
// Hyphens 1 with Hyphens 2's pass when its option 20 is on, 4 Hyphens 2, any
// other Remove, which says so when it found nothing): 1 when it changed
// something.
int16_t WordExtPage(const EREGION* region, const TWordExtOptions& options, int page);

// The seat of utility 62 and its rows.
ToolSeat WordExtensionsSeat();
ToolOptionRows WordExtensionsOptionRows();

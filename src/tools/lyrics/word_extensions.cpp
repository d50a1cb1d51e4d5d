// Word Extensions, Hyphens: the placer, its walk and the command's pages.
#include "tools/lyrics/word_extensions.h"

#include <algorithm>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/sel_region.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/record_keys.h"
#include "host/scope_guard.h"
#include "tools/common/word_extension_punctuation.h"
#include "tools/lyrics/remove_word_extensions.h"

namespace {

constexpr NumberRow kExtendBeyond{"extendBeyond", 0, u"Extend how far beyond last note"};
constexpr NumberRow kContinuedOffset{"continuedOffset", 1,
                                     u"Offset for word extensions continued at the start of a new system"};
constexpr NumberRow kSystemEndOffset{"systemEndOffset", 2, u"Right offset for word extensions at the end of a system"};
constexpr CheckRow kPunctuationOnLast{"punctuationOnLast", 3,
                                      u"Allow punctuation marks to be placed on last note of word extension"};
constexpr TextRow kPunctuation{"punctuation", 4, u"Which ones"};
constexpr NumberRow kPunctuationOffset{"punctuationOffset", 5, u"Offset for punctuation syllable in that case"};
constexpr CheckRow kOnlyOffset{"onlyOffset", 6, u"Do only the offset, nothing else"};
constexpr NumberRow kMinimumLength{"minimumLength", 7, u"Minimum length for new word extensions"};
constexpr TextRow kNoExtensionAfter{"noExtensionAfter", 8, u"No word extension if syllable ends with one of"};
constexpr CheckRow kDoNotBudge{"doNotBudge", 9, u"Do not budge syllables (except indirectly by adding word ext.)"};
constexpr CheckRow kRemoveAll{"removeAll", 10, u"Remove all word extensions"};
constexpr NumberRow kRemoveShorterThan{"removeShorterThan", 11, u"Remove word extensions shorter than"};
constexpr TextRow kBreakCharacter{"breakCharacter", 12, u"Character to insert after system break"};
constexpr NumberRow kBreakOffset{"breakOffset", 13, u"Offset"};
constexpr CheckRow kBreakHyphen{"breakHyphen", 14, u"Followed by hyphens"};
constexpr CheckRow kBreakAlternative{"breakAlternative", 15, u"Use alternative character if next syllable is close"};
constexpr NumberRow kBreakCloserThan{"breakCloserThan", 16, u"Closer than"};
constexpr TextRow kBreakAlternativeCharacter{"breakAlternativeCharacter", 17, u"Character"};
constexpr NumberRow kBreakAlternativeOffset{"breakAlternativeOffset", 18, u"Offset"};
constexpr CheckRow kBreakAlternativeHyphen{"breakAlternativeHyphen", 19, u"Followed by hyphens"};
constexpr CheckRow kAvoidCollisions{"avoidCollisions", 20, u"Avoid collisions with Mensurstriche"};
constexpr TextRow kMeasureCharacter{"measureCharacter", 21, u"Character to insert at beginning of measure"};
constexpr NumberRow kMeasureOffset{"measureOffset", 22, u"Offset"};
constexpr CheckRow kMeasureHyphen{"measureHyphen", 23, u"Followed by hyphens"};
constexpr CheckRow kMeasureAlternative{"measureAlternative", 24, u"Use alternative character if next syllable is close"};
constexpr NumberRow kMeasureCloserThan{"measureCloserThan", 25, u"Closer than"};
constexpr TextRow kMeasureAlternativeCharacter{"measureAlternativeCharacter", 26, u"Character"};
constexpr NumberRow kMeasureAlternativeOffset{"measureAlternativeOffset", 27, u"Offset"};
constexpr CheckRow kMeasureAlternativeHyphen{"measureAlternativeHyphen", 28, u"Followed by hyphens"};
// The rows stand in the order of their numbers, 0 to 28. ReadWordExtOptions takes each value
// through its own row, so a new option needs a row, a place here and a line there.
constexpr OptionRow kOptionRows[] = {
    kExtendBeyond,       kContinuedOffset,          kSystemEndOffset,        kPunctuationOnLast,
    kPunctuation,        kPunctuationOffset,        kOnlyOffset,             kMinimumLength,
    kNoExtensionAfter,   kDoNotBudge,               kRemoveAll,              kRemoveShorterThan,
    kBreakCharacter,     kBreakOffset,              kBreakHyphen,            kBreakAlternative,
    kBreakCloserThan,    kBreakAlternativeCharacter, kBreakAlternativeOffset, kBreakAlternativeHyphen,
    kAvoidCollisions,    kMeasureCharacter,         kMeasureOffset,          kMeasureHyphen,
    kMeasureAlternative, kMeasureCloserThan,        kMeasureAlternativeCharacter, kMeasureAlternativeOffset,
    kMeasureAlternativeHyphen};

// The pages of the options dialog (Mode).
constexpr int kPageCreate = 1;
// Pages 1, 3 and 4 place something; WordExtPage treats any other number as the removal page.
constexpr int kPageHyphensAfterBreak = 3;
constexpr int kPageHyphensAtMeasure = 4;

// A punctuation syllable has at most this many characters.
constexpr int32_t kPunctuationLength = 3;
// One byte of it is kept free: StartLyrics limits a syllable's length to 255.
constexpr int kSyllableBuffer = 256;

// Finds the region, reads the options and hands both to the page in run.Mode. False means that
// there was no region to work on; a page that changed nothing still answers true.
bool RunWordExtensions(TMiscKernel& run, int) {
  // The whole-document question may always be asked here.
  const bool keptCanAsk = Runs.selregioncanask;
  // The old value is saved before this line and put back by the guard on every way out, also when
  // no region is chosen, so that later commands find the setting as it was.
  Runs.selregioncanask = true;
  const ScopeGuard restoreCanAsk([&] { Runs.selregioncanask = keptCanAsk; });
  EREGION* region = SelRegion(true, kQuestionWholeDocument);
  if (region == nullptr) return false;
  WordExtPage(region, ReadWordExtOptions(run.OptionValues), run.Mode);
  return true;
}

}  // namespace

TWordExtOptions ReadWordExtOptions(const TOptionValues& values) {
  TWordExtOptions o;
  o.extendBeyond = kExtendBeyond.Value(values);
  o.continuedOffset = kContinuedOffset.Value(values);
  o.systemEndOffset = kSystemEndOffset.Value(values);
  o.punctuationOnLast = kPunctuationOnLast.Checked(values);
  o.punctuation = kPunctuation.Text(values);
  o.punctuationOffset = kPunctuationOffset.Value(values);
  o.onlyOffset = kOnlyOffset.Checked(values);
  o.minimumLength = kMinimumLength.Value(values);
  o.noExtensionAfter = kNoExtensionAfter.Text(values);
  o.doNotBudge = kDoNotBudge.Checked(values);
  o.removeAll = kRemoveAll.Checked(values);
  o.removeShorterThan = kRemoveShorterThan.Value(values);
  o.breakCharacter = kBreakCharacter.Text(values);
  o.breakOffset = kBreakOffset.Value(values);
  o.breakHyphen = kBreakHyphen.Checked(values);
  o.breakAlternative = kBreakAlternative.Checked(values);
  o.breakCloserThan = kBreakCloserThan.Value(values);
  o.breakAlternativeCharacter = kBreakAlternativeCharacter.Text(values);
  o.breakAlternativeOffset = kBreakAlternativeOffset.Value(values);
  o.breakAlternativeHyphen = kBreakAlternativeHyphen.Checked(values);
  o.avoidCollisions = kAvoidCollisions.Checked(values);
  o.measureCharacter = kMeasureCharacter.Text(values);
  o.measureOffset = kMeasureOffset.Value(values);
  o.measureHyphen = kMeasureHyphen.Checked(values);
  o.measureAlternative = kMeasureAlternative.Checked(values);
  o.measureCloserThan = kMeasureCloserThan.Value(values);
  o.measureAlternativeCharacter = kMeasureAlternativeCharacter.Text(values);
  o.measureAlternativeOffset = kMeasureAlternativeOffset.Value(values);
  o.measureAlternativeHyphen = kMeasureAlternativeHyphen.Checked(values);
  return o;
}

// Gives a value other than 0 when something was changed. The placing pages each run a walk in
// their own mode, while the removal page goes through DoDeleteWordExtensions and needs no placer.
int16_t WordExtPage(const EREGION* region, const TWordExtOptions& options, int page) {
  switch (page) {
    case kPageCreate: return WordExtExecute(region, nullptr, options, kModeExtensions);
    case kPageHyphensAfterBreak: {
      // The second pass is a complete new walk over the same region and starts only after this one
      // has finished, so it reads the syllables as the first pass left them.
      int16_t changed = WordExtExecute(region, nullptr, options, kModeSystemBreak);
      // A change by either pass is a change.
      if (options.avoidCollisions)
        changed = static_cast<int16_t>(changed | WordExtExecute(region, nullptr, options, kModeMeasureStart));
      return changed;
    }
    case kPageHyphensAtMeasure: return WordExtExecute(region, nullptr, options, kModeMeasureStart);
    default: break;
  }
  // The count is turned into 1 rather than narrowed to 16 bits, where a count of 65536 would
  // become 0.
  if (DoDeleteWordExtensions(region, options.removeAll, options.removeShorterThan) > 0) return 1;
  // The same message in English and German. The escape for the umlaut ends by itself before the n,
  // which is no hexadecimal digit; a letter from a to f after it would be drawn into it.
  _AlertMessage(0, AnsiString("No word extensions were found to remove"),
                AnsiString("Es wurden keine Textl\xE4ngenstriche zum Entfernen gefunden."), 0, 0);
  return 0;
}

// ---- CWordExtPlacer ------------------------------------------------------------------------------

CWordExtPlacer::CWordExtPlacer(const TWordExtOptions& options, char mode, TLyricLineContext* context)
    : options_(options), mode_(mode), context_(context) {}

// Makes one line for every lyric number of each kind. The two lists of a kind run in parallel: the
// line at place n belongs to the number at place n, and Line depends on this.
void CWordExtPlacer::InitState() {
  for (size_t i = 0; i < kWordExtKinds.size(); ++i) {
    KindLines& kind = kinds_[i];
    kind.numbers.clear();
    kind.lines.clear();
    // Only the keys are wanted: a raw text of any length steps on.
    EDataID key = OtherKey(0, 0);
    uint32_t size = 0;
    while (FX_NextEData(kWordExtKinds[i].text, &key, nullptr, &size, kVersionCurrent) != 0) {
      const int number = key.other.cmper;
      // Only a number above the last one is taken, so the list is ascending and free of
      // duplicates, as the binary search in Line needs: keys 1, 1, 2 give 1, 2. Numbers of 0 or
      // less are left out.
      if (number > 0 && (kind.numbers.empty() || kind.numbers.back() < number)) kind.numbers.push_back(number);
    }
    for (int number : kind.numbers) {
      auto line = std::make_unique<CLyricInfo>();
      line->Start(static_cast<int>(i), number, context_);
      kind.lines.push_back(std::move(line));
    }
  }
}

// Finds the line of a lyric number by binary search, or null when the kind has no text of that
// number. The placer keeps ownership, and the pointer is good only until InitState or Finish
// clears the lists.
CLyricInfo* CWordExtPlacer::Line(int kind, int number) {
  KindLines& lines = kinds_[static_cast<size_t>(kind)];
  const auto it = std::lower_bound(lines.numbers.begin(), lines.numbers.end(), number);
  if (it == lines.numbers.end() || *it != number) return nullptr;
  return lines.lines[static_cast<size_t>(it - lines.numbers.begin())].get();
}

// Sends an entry one of two ways: with lyrics it starts new syllables, without them it carries the
// running lines on. Afterwards the end of the measure may stop them.
void CWordExtPlacer::ProcessEntry(const TEntryInfo& info, const EXENTRY* next) {
  const bool note = (info.flagWord & kEntryHasNotes) != 0;
  const bool hidden = (info.flagWord & kEntryHidden) != 0;
  // A hidden rest does not stop anything, and in the hyphen modes a visible one does not either;
  // both go on like other entries.
  if (mode_ == kModeExtensions && !note && !hidden) {
    // A visible rest ends every running word extension.
    StopLyrics(kReasonStop);
    return;
  }
  if ((info.flagWord & kEntryHasLyrics) != 0) {
    StartLyrics(info, next);
  } else {
    ContinueLyrics(info, next);
    // After the region's last entry no further one can carry the lines on, so they are closed
    // here.
    if (info.flags.LastRegEntry()) StopLyrics(kReasonStop);
  }
  // The barline is looked up only at the last entry of a measure. With a context the question goes
  // through it, otherwise directly to the document.
  if (info.flags.LastMeasEntry() && (context_ != nullptr ? context_->BarlineEndsLines(info.measure) : MeasureBarlineEndsLines(info.measure))) StopLyrics(kReasonStop);
}

// Goes through every lyric assignment of the entry, kind by kind. For each one it closes what its
// line was running and then starts the line again from the new syllable.
void CWordExtPlacer::StartLyrics(const TEntryInfo& info, const EXENTRY* next) {
  // The lines are built at the first entry with lyrics. Until then ContinueLyrics, StopLyrics and
  // Finish return at once, so a placer that meets no lyrics costs next to nothing.
  if (initialised_ == 0) {
    InitState();
    initialised_ = 1;
  }
  for (size_t i = 0; i < kWordExtKinds.size(); ++i) {
    // A kind without texts has no line: each of its syllables would be
    // passed over.
    if (kinds_[i].numbers.empty()) continue;
    const LyricKind& kind = kWordExtKinds[i];
    // The loop has no upper bound of its own; it ends at the first index k that holds no
    // assignment.
    for (int k = 0;; ++k) {
      EDTLyricAssign record{};
      const bool loaded = context_ != nullptr ? context_->ReadAssignment(info.entryNumber, kind.assignment, k, record)
                                              : LoadAssignment(info.entryNumber, kind.assignment, k, record);
      if (!loaded) break;
      CLyricInfo* line = Line(static_cast<int>(i), record.lyric);
      // An assignment to a number without a text is passed over and leaves lastHyphen as it was.
      if (line == nullptr) continue;
      char buffer[kSyllableBuffer] = {};
      int32_t length = 0;
      int16_t hyphen = 0;
      const bool read = FX_SyllableInfo(kind.text, record.lyric, record.syllable, buffer, kSyllableBuffer, &length,
                                        nullptr, &hyphen, nullptr, kVersionCurrent) != 0;
      if (!read) hyphen = 0;
      // Keeps the length within the buffer whatever the call reported, because the punctuation
      // test below walks that many bytes from its start.
      length = std::clamp<int32_t>(length, 0, kSyllableBuffer - 1);
      // The byte 0xA0 is the no-break space in Latin-1. A syllable made only of it is treated
      // apart, unless the syllable before it in the same kind left a hyphen value other than 0;
      // then it is handled like any new syllable.
      const bool optionSpace = read && length == 1 && static_cast<unsigned char>(buffer[0]) == 0xA0;
      if (!optionSpace || kinds_[i].lastHyphen != 0) {
        char reason = kReasonNewSyllable;
        if (mode_ == kModeExtensions && options_.punctuationOnLast && length <= kPunctuationLength) {
          const bool punctuation = std::all_of(buffer, buffer + length, [&](char c) {
            return options_.punctuation.find(c) != std::string::npos;
          });
          if (punctuation) {
            // The line is marked and carried on to this very entry before it is closed, so that
            // the extension can take in the last note, under which the punctuation stands. Carried
            // on after the closing, it would come too late.
            line->SetPunctuationMark();
            line->ContinueLyric(info, options_, mode_, next);
            reason = kReasonContinued;
          }
        }
        // The hyphen modes also take the running line up to this entry before it is closed. They
        // exclude the extension mode tested above, so a line is not carried on twice at this
        // point.
        if (mode_ == kModeMeasureStart || mode_ == kModeSystemBreak) {
          line->ContinueLyric(info, options_, mode_, next);
          reason = kReasonContinued;
        }
        // The old syllable has to be closed first: StartLyric then uses the same line object for
        // the new one.
        line->ExtendLyric(false, options_, mode_, reason);
        line->StartLyric(info, record.syllable, k);
      } else if (line->HandleExistingOptionSpace(info, record.syllable, k, options_, mode_)) {
        // Its assignment is gone and the later ones moved down: the next one
        // now stands at k.
        --k;
      }
      // Kept for the kind as a whole, not for each line, and read when the next syllable of that
      // kind turns out to be a lone no-break space. A failed read leaves 0 here.
      kinds_[i].lastHyphen = hyphen;
    }
  }
  // Comes after all new syllables have been started, so the lines just begun see their own entry
  // too, and lines of other numbers are carried past it.
  ContinueLyrics(info, next);
}

// Tells every line of every kind about the entry, also those with no syllable on it; this is how a
// line learns how far it reaches.
void CWordExtPlacer::ContinueLyrics(const TEntryInfo& info, const EXENTRY* next) {
  if (initialised_ == 0) return;
  for (KindLines& kind : kinds_)
    for (auto& line : kind.lines) line->ContinueLyric(info, options_, mode_, next);
}

// Closes all lines of the placer for the given reason. The lines stay in place and can start again
// with the next syllable.
void CWordExtPlacer::StopLyrics(char reason) {
  if (initialised_ == 0) return;
  for (KindLines& kind : kinds_)
    for (auto& line : kind.lines) line->ExtendLyric(false, options_, mode_, reason);
}

// Only marks the lines as not built; InitState clears the old lists when the first lyrics arrive.
void CWordExtPlacer::Start() { initialised_ = 0; }

// Finishes every line and joins the results with a bitwise or, so one changed line is enough. The
// flag initialised_ stays set while the lists are emptied, so the placer needs another Start
// before it can take lyrics again.
int16_t CWordExtPlacer::Finish() {
  if (initialised_ == 0) return 0;
  int16_t changed = 0;
  for (KindLines& kind : kinds_) {
    for (auto& line : kind.lines) changed = static_cast<int16_t>(changed | line->Finish());
    kind.lines.clear();
    kind.numbers.clear();
  }
  return changed;
}

// ---- CWordExtEnum --------------------------------------------------------------------------------

CWordExtEnum::CWordExtEnum(const TWordExtOptions& options, char mode) : options_(options), mode_(mode) {
  context_.lyricOptions = DetectWXAlignment();
  // The context points at members of the walker's own base, which are made before this body runs.
  // They stay valid as long as the walker, and the walker cannot be copied, so no copy can point
  // into another object.
  context_.systems = &Systems();
  context_.pages = &Pages();
}

// Finds the placer in a flat table, row by row: with 4 layers, row 2 and layer 1 stand at index 9.
// It makes one only when create is set, and the table keeps ownership.
CWordExtPlacer* CWordExtEnum::GetInstLayerPlacer(int row, int layer, bool create) {
  const size_t index = static_cast<size_t>(row) * static_cast<size_t>(layers_) + static_cast<size_t>(layer);
  // The layer is checked by itself because the index alone would not show the mistake: with 4
  // layers, layer 4 of row 0 would fall on layer 0 of row 1.
  if (row < 0 || layer < 0 || layer >= layers_ || index >= placers_.size()) return nullptr;
  std::unique_ptr<CWordExtPlacer>& placer = placers_[index];
  if (placer == nullptr && create) {
    placer = std::make_unique<CWordExtPlacer>(options_, mode_, &context_);
    placer->Start();
  }
  return placer.get();
}

void CWordExtEnum::ProcessEntry(const EXENTRY& entry, const TEntryFlags& flags, const EXENTRY* next) {
  // Counted before any early return, so that a measure whose entries have no lyrics is not taken
  // for an empty one in EndMeasure.
  ++entriesSeen_;
  // Most entries of a large score lie in layers without lyrics, which have
  // no placer: they are passed over before anything else is set up.
  const int row = curSlotNum();
  const int layer = curLayer();
  const size_t index = static_cast<size_t>(row) * static_cast<size_t>(layers_) + static_cast<size_t>(layer);
  const bool known = row >= 0 && layer >= 0 && layer < layers_ && index < placers_.size();
  // The table is looked at directly here, without making anything. Only an entry with lyrics leads
  // to a new placer; once there is one, it gets every later entry of its staff and layer.
  CWordExtPlacer* placer = known ? placers_[index].get() : nullptr;
  if (placer == nullptr) {
    if ((entry.flags & kEntryHasLyrics) == 0) return;
    placer = GetInstLayerPlacer(row, layer, true);
    // Still null when the slot or the layer lies outside the table that Start laid out; the entry
    // is then passed over.
    if (placer == nullptr) return;
  }
  placer->ProcessEntry(TEntryInfo(entry.entryNumber, curInst(), curMeas(), layer, flags, entry.flags, entry.position),
                       next);
}

// An entry reaches a lyric line only through the placer of its staff and
// layer, which the first entry with lyrics makes: a frame of a layer that has
// none yet, without an entry with lyrics, hands nothing on (and its measure's
// count of entries matters only to a placer).
bool CWordExtEnum::WantsEntries(const EXTGF2005a& frame) {
  // A layer that already has a placer wants all its entries, with lyrics or not, because notes
  // without a syllable carry the lines on and rests may end them.
  if (GetInstLayerPlacer(curSlotNum(), curLayer(), false) != nullptr) return true;
  for (int i = 0; i < frame.entryCount; ++i)
    if ((frame.entries[i].flags & kEntryHasLyrics) != 0) return true;
  // No placer to stop at the measure's end either: marked as not empty, the
  // measure's end does not look for one.
  entriesSeen_ = -1;
  return false;
}

// The count belongs to one layer of one measure, so it starts again each time.
void CWordExtEnum::StartMeasure(const TEntryFlags&) { entriesSeen_ = 0; }

// A layer without a single entry in this measure interrupts the lyrics: its placer, if it has one,
// closes its lines, and they do not run on across the gap. This also covers a frame that did not
// load.
void CWordExtEnum::EndMeasure(const TEntryFlags&) {
  if (entriesSeen_ != 0) return;
  CWordExtPlacer* placer = GetInstLayerPlacer(curSlotNum(), curLayer(), false);
  if (placer != nullptr) placer->StopLyrics(kReasonStop);
}

// Lays out one empty place for each slot and layer, 12 for 3 slots and 4 layers. The layer count
// must be known first, since every index is worked out from it; with fewer than one layer the walk
// is refused.
bool CWordExtEnum::Start() {
  layers_ = FX_GetMaxLayers(kVersionCurrent);
  if (layers_ < 1 || numSlots() < 0) return false;
  placers_.clear();
  placers_.resize(static_cast<size_t>(layers_) * static_cast<size_t>(std::max<int>(numSlots(), 0)));
  return true;
}

// Finishes the placers that were made and joins their results; the places still empty are passed
// over. It also runs after a cancel, so lines begun before it are finished as well. Each placer is
// destroyed after its own Finish and before the next one is handled.
int CWordExtEnum::Finish() {
  int changed = 0;
  for (auto& placer : placers_) {
    if (placer == nullptr) continue;
    changed |= placer->Finish();
    placer.reset();
  }
  placers_.clear();
  return changed;
}

// A selected region goes before the document's; without either, nothing is done. The walker is
// made anew for each call because it serves one run only and reads the layout when it is made.
int16_t WordExtExecute(const EREGION* selected, const EREGION* document, const TWordExtOptions& options, char mode) {
  const EREGION* region = selected != nullptr ? selected : document;
  if (region == nullptr) return 0;
  CWordExtEnum walk(options, mode);
  // Turns the walk's result into 0 or 1. A refused start gives 0 too, so the caller cannot tell it
  // from a walk that changed nothing.
  return walk.Enumerate(region) != 0 ? 1 : 0;
}

int16_t OffsetWordExtensionPunctuation(const EREGION& region, const TOptionValues& values) {
  TWordExtOptions options = ReadWordExtOptions(values);
  // Set after the options are read, so it holds whatever the check box says.
  options.onlyOffset = true;
  // The region is a reference and so its address is not null: WordExtExecute takes it and does not
  // fall back on the document's region.
  return WordExtExecute(&region, Host.DocRegion, options, 'W');
}

// The command runs as a whole through RunWordExtensions; the walk over the entries is made by
// CWordExtEnum and not by hooks in the seat.
ToolSeat WordExtensionsSeat() {
  return {.utility = kUtilityWordExtensions, .kind = RunKind::EngineRun, .run = RunWordExtensions};
}

ToolOptionRows WordExtensionsOptionRows() { return {kUtilityWordExtensions, kOptionRows}; }

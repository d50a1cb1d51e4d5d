// Harp Pedaling: the pedal state runs through the measures; in each measure
// the entries of every staff and shown layer are taken together, in the
// order of their positions.
#include "tools/notes/harp_pedaling.h"

#include <vcl.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/window_state.h"
#include "textexpr/text_expressions.h"

namespace {

// Follows seven pedal positions through a region and writes respellings, change marks and a
// diagram. PedalWalk::Run goes measure by measure; Measure loads the frames of the staves and
// shown layers, sorts their entries by position and hands them to Entry, which compares each note
// with current_. Learn records a pedal's first position in opening_, from which DrawHarpDiagram
// later builds its text. Entries are changed through pointers into the loaded frames, so these
// must stay alive until the measure is saved, and whatever alters an entry has to raise
// measureChanged_.
constexpr int kPedals = 7;
// Lies outside -1 to 1, the positions that the character tables take as accidental + 1.
constexpr int kUnset = 2;
constexpr int kFlat = -1;
constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kPedalOffset = 140;          // keeps (displacement + offset) positive before the modulo
constexpr int kMarkVerticalOffset = -200;  // the first mark under a note
constexpr int kMarkStack = 50;             // each further mark of the entry lies this much lower
constexpr int kDiagramVerticalOffset = -170;
constexpr int16_t kNoShapeFlag = static_cast<int16_t>(0x8000);  // a staff expression without the shape flag
constexpr const char* kHarpFont = "Harp Pedals 1.1";
constexpr const char* kLetterFont = "EngraverTextT";
// Pedal-change characters of the harp font by accidental (flat, natural,
// sharp) and pedal (C..B); in letters, the pedal's name and f, n or s.
constexpr const char* kHarpFontRows[3] = {"QWERTYU", "ASDFGHJ", "ZXCVBNM"};
constexpr const char* kPedalNames = "CDEFGAB";
constexpr const char* kAccidentalLetters = "fns";
// The diagram: pedals D, C, B, then E, F, G, A; characters by accidental.
constexpr int kDiagramOrder[kPedals] = {1, 0, 6, 2, 3, 4, 5};
constexpr int kLeftFootPedals = 3;
constexpr const char* kDiagramHarpFont = "741";
constexpr const char* kDiagramLetters = "oOp";

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kRespell{"respell", 0, u"respell notes"};
constexpr CheckRow kChanges{"changes", 1, u"add pedal changes"};
constexpr CheckRow kChangesHarpFont{"changesHarpFont", 2, u"using Harp Pedals 1.1 font"};
constexpr CheckRow kDiagram{"diagram", 3, u"add diagram"};
constexpr CheckRow kDiagramHarpFontRow{"diagramHarpFont", 4, u"using Harp Pedals 1.1 font"};
constexpr TextRow kFromMeasure{"fromMeasure", 5, u"from measure"};
constexpr CheckRow kToEnd{"toEnd", 6, u"to end of piece"};
constexpr NumberRow kDiagramSize{"diagramSize", 7, u"diagram font size"};
constexpr NumberRow kChangeSize{"changeSize", 8, u"font size for changes"};
constexpr OptionRow kOptionRows[] = {kRespell, kChanges, kChangesHarpFont, kDiagram, kDiagramHarpFontRow,
                                     kFromMeasure, kToEnd, kDiagramSize, kChangeSize};

// Harp Pedaling's options, read by field once a run.
struct HarpOptions {
  bool respell = false;
  bool changes = true;
  bool changesHarpFont = false;    // (for the changes)
  bool diagram = true;
  bool diagramHarpFont = false;    // (for the diagram)
  std::string fromMeasure;
  bool toEnd = true;
  int diagramSize = 12;
  int changeSize = 14;

  static HarpOptions Read(const TOptionValues& values) {
    HarpOptions o;
    o.respell = kRespell.Checked(values);
    o.changes = kChanges.Checked(values);
    o.changesHarpFont = kChangesHarpFont.Checked(values);
    o.diagram = kDiagram.Checked(values);
    o.diagramHarpFont = kDiagramHarpFontRow.Checked(values);
    o.fromMeasure = kFromMeasure.Text(values);
    o.toEnd = kToEnd.Checked(values);
    o.diagramSize = kDiagramSize.Value(values);
    o.changeSize = kChangeSize.Value(values);
    return o;
  }
};

struct HarpState : TToolState {
  HarpOptions options;
};

// Must come before the walk, which keeps a reference to these options in the run's state and no
// copy.
void BeginHarpPedaling(TMiscKernel& run) { run.State<HarpState>().options = HarpOptions::Read(run.OptionValues); }

// Brings a negative remainder into 0 to b - 1: Mod(-1, 7) is 6.
int Mod(int a, int b) { return ((a % b) + b) % b; }

// A measure number typed into option 5; 0 for anything that is no number.
int MeasureNumber(const std::string& text) {
  int value = 0;
  // The whole text has to be a number in range: "12" gives 12, while an empty text, " 12", "12a"
  // or an overflowing value gives 0. "-3" does come back as -3, so the caller tests for a value
  // above 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

int PedalOf(const EXNOTE& note, uint16_t key, int& accidental) {
  const int shown = GetNormTCD(note, key, key, false, nullptr, &accidental);
  // The offset is 20 times 7 and does not change the result. Step 0 is pedal C; step -1 gives 139
  // modulo 7 = 6, pedal B.
  return Mod(shown + kPedalOffset, kPedals);
}

// The walk's pedal state and what it has written.
class PedalWalk {
 public:
  PedalWalk(TMiscKernel& run, const HarpOptions& options) : run_(run), o_(options) {
    std::fill(std::begin(current_), std::end(current_), kUnset);
    std::fill(std::begin(opening_), std::end(opening_), kUnset);
  }

  bool Run() {
    // A reference to the host's own selection: the two options below change that selection itself,
    // not just the walk's copy in region_.
    EREGION& region = *Host.PSelRegion;
    if (const int from = MeasureNumber(o_.fromMeasure); from > 0) {
      region.start.measure = static_cast<int16_t>(from);
      region.start.position = 0;
    }
    if (o_.toEnd) {
      region.end.measure = Host.DocRegion->end.measure;
      region.end.position = Host.DocRegion->end.position;
    }
    region_ = region;
    bool cancelled = false;
    // The second condition carries the walk past the region while a pedal is still unset, at most
    // to the end of the document. It is tested again before each measure, so the walk stops after
    // the measure that settles the last pedal.
    for (int m = region_.start.measure;
         m <= region_.end.measure || (unset_ > 0 && m <= Host.DocRegion->end.measure); ++m) {
      run_.CurrentMeasure = m;
      if (FX_MassEditProgress(run_.MassEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) {
        cancelled = true;
        break;
      }
      // A double accidental ends the walk once its measure is saved, without a diagram.
      if (!Measure(m)) return false;
    }
    // Some pedals never occurred, so Learn has not drawn the diagram. It is drawn here, with the
    // missing pedals taken as flat, on the staff of the region's last slot. A firstMeasure_ of 0
    // means that no entry was met and there is no place for it.
    if (unset_ > 0 && o_.diagram && firstMeasure_ != 0) {
      const int lastStaff = FX_SlotToInst(region_.end.slot, region_.start.staffList, kVersionCurrent);
      DrawHarpDiagram(opening_, lastStaff, firstMeasure_, o_.diagramSize, o_.diagramHarpFont);
    }
    return !cancelled;
  }

 private:
  // One measure: its frames collected, its entries in time order, its
  // frames saved when something changed. False when a double accidental was met.
  bool Measure(int m) {
    fx_loadmeasurespec(static_cast<short>(m), run_.MeasureSpec);
    const int32_t lo = m == region_.start.measure ? region_.start.position : 0;
    const int32_t hi = m == region_.end.measure ? region_.end.position : kEndOfMeasure;
    measureChanged_ = false;
    firstExpression_ = true;
    doubleMet_ = false;

    std::vector<std::unique_ptr<LoadedFrame>> frames;
    std::vector<TEntry> entries;
    for (int slot = region_.start.slot; slot <= region_.end.slot; ++slot) {
      const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region_.start.staffList, kVersionCurrent);
      const uint16_t key = FX_GetKeySig(static_cast<int16_t>(m), static_cast<int16_t>(staff), 0, 0, kVersionCurrent);
      for (int layer = 0; layer < kLayers; ++layer) {
        if (!QD_GetShowLayer(layer)) continue;
        // TEntry points into the frame's entries. Holding each frame by unique_ptr keeps those
        // pointers valid when the vector of frames grows.
        auto frame = std::make_unique<LoadedFrame>(region_.start.staffList, slot, m, layer, kLoadOption);
        if (frame->get() == nullptr) continue;
        for (int i = 0; i < frame->get()->entryCount; ++i) entries.push_back({&frame->get()->entries[i], staff, key});
        frames.push_back(std::move(frame));
      }
    }
    // Being stable, the sort leaves entries at the same position in the order collected: by slot,
    // then by layer. That order decides which of two simultaneous notes sets a pedal first.
    std::stable_sort(entries.begin(), entries.end(), EntryLessThan);
    for (const TEntry& entry : entries) Entry(m, entry, lo, hi);

    for (const std::unique_ptr<LoadedFrame>& frame : frames) {
      // One flag covers the measure: a change in any entry marks and saves every loaded frame,
      // also when a double accidental was met, so changes made before it are kept.
      if (!measureChanged_) continue;
      EXTGF2005a* f = frame->get();
      for (int i = 0; i < f->entryCount; ++i) f->entries[i].flags2 |= kEntry2CheckAccidentals;
      FX_SaveTGF(f, kVersionCurrent);
    }
    return !doubleMet_;
  }

  void Entry(int m, const TEntry& te, int32_t lo, int32_t hi) {
    EXENTRY& entry = *te.entry;
    // Entries beyond the region still teach unset pedals and update known ones, but get no
    // respelling or mark. In the region's last measure this applies only when a diagram is wanted;
    // otherwise the next line drops them.
    const bool after = m > region_.end.measure || (o_.diagram && entry.position > hi);
    if (!after && (entry.position < lo || entry.position > hi)) return;
    // Set before the test for notes, so a rest can also fix the measure in which the diagram is
    // placed.
    if (firstMeasure_ == 0) firstMeasure_ = m;
    if ((entry.flags & kEntryHasNotes) == 0) return;
    int stack = 0;
    for (int k = 0; k < entry.noteCount && k < kMaxNotesPerEntry; ++k) {
      EXNOTE& note = entry.notes[k];
      int a = 0;
      const int p = PedalOf(note, te.key, a);
      if (std::abs(a) >= 2) {
        _AlertMessage(0, AnsiString("No double sharps or flats please!"),
                      AnsiString("Bitte keine Doppelkreuze oder Doppel-Bs!"), 0, 0);
        // Leaves this entry only. The measure's remaining entries are still walked, then Measure
        // returns false and Run ends.
        doubleMet_ = true;
        return;
      }
      // A pedal met for the first time takes the note as written, without looking for another
      // spelling.
      if (current_[p] == kUnset) {
        Learn(p, a, te.staff);
      } else if (after) {
        current_[p] = a;
      } else if (current_[p] != a) {
        // The pedal stands elsewhere, so the other spelling is tried. If C sharp is needed while C
        // is natural, and the swap gives D flat, the note is respelled when pedal D is flat
        // already or still unset. Otherwise the C pedal moves and current_ follows, even when
        // marks are turned off.
        const EXNOTE swapped = EnharmonicSwap(note, te.key);
        int a2 = 0;
        const int q = PedalOf(swapped, te.key, a2);
        if (o_.respell && current_[q] == kUnset) {
          note = swapped;
          measureChanged_ = true;
          Learn(q, a2, te.staff);
        } else if (o_.respell && current_[q] == a2) {
          note = swapped;
          measureChanged_ = true;
        } else {
          current_[p] = a;
          if (o_.changes) {
            Mark(m, te, p, a, stack);
            // Grows per changed pedal within the entry, so the marks stand at -200, -250, -300 and
            // so on.
            stack += kMarkStack;
          }
        }
      }
    }
  }

  // A pedal's first position: it opens the passage; the diagram follows as
  // soon as all seven are known.
  void Learn(int pedal, int accidental, int staff) {
    // Call this only while current_[pedal] is kUnset, because every call lowers unset_. The note
    // that brings it to 0 decides the staff of the diagram; the measure is still the first one
    // met.
    current_[pedal] = accidental;
    if (opening_[pedal] == kUnset) opening_[pedal] = accidental;
    --unset_;
    if (unset_ == 0 && o_.diagram) DrawHarpDiagram(opening_, staff, firstMeasure_, o_.diagramSize, o_.diagramHarpFont);
  }

  void Mark(int m, const TEntry& te, int pedal, int accidental, int stack) {
    std::string text;
    if (o_.changesHarpFont) {
      // Rows go by accidental + 1 and columns by pedal: F sharp is row 2, column 3, "V" in the
      // harp font and "Fs" in letters.
      text = std::string(1, kHarpFontRows[accidental + 1][pedal]);
    } else {
      text = {kPedalNames[pedal], kAccidentalLetters[accidental + 1]};
    }
    const int definition =
        TE->GetDy(text, o_.changesHarpFont ? kHarpFont : kLetterFont, o_.changeSize, 0, 0, 0, 0, 0);
    if (definition <= 0) return;  // no mark without its definition
    EDTStaffExpression record{};
    record.definition = static_cast<int16_t>(definition);
    record.word8 = kNoShapeFlag;
    fx_addstaffexpression(m, te.staff, te.entry->position, kMarkVerticalOffset - stack, te.entry->entryNumber, record,
                          -o_.changeSize, firstExpression_, 0);
    // The flag sits in the loaded frame, so measureChanged_ must be raised with it or the frame
    // would not be saved.
    te.entry->flags2 |= kEntry2HasNoteExpressions;
    measureChanged_ = true;
  }

  TMiscKernel& run_;
  const HarpOptions& o_;
  EREGION region_{};
  int current_[kPedals];
  int opening_[kPedals];
  int unset_ = kPedals;
  int firstMeasure_ = 0;
  bool measureChanged_ = false;
  bool firstExpression_ = true;
  bool doubleMet_ = false;
};

bool RunHarpPedaling(TMiscKernel& run, int) { return MainLoop3(run); }

}  // namespace

// Strictly less, as sorting requires: equal positions compare false both ways and count as ties.
bool EntryLessThan(const TEntry& a, const TEntry& b) { return a.entry->position < b.entry->position; }

void DrawHarpDiagram(int (&pedals)[7], int staff, int measure, int size, bool harpFont) {
  std::string text;
  for (int i = 0; i < kPedals; ++i) {
    // A reference into the caller's array, so an unset pedal turned flat here stays flat there
    // too. With B flat and the other pedals natural the text becomes "447|4444" in the harp font
    // and "OOoPOOOO" in letters.
    int& pedal = pedals[kDiagramOrder[i]];
    if (pedal == kUnset) pedal = kFlat;
    text += (harpFont ? kDiagramHarpFont : kDiagramLetters)[pedal + 1];
    if (i + 1 == kLeftFootPedals) text += harpFont ? "|" : "P";
  }
  const int definition = TE->GetDy(text, harpFont ? kHarpFont : kLetterFont, size, 0, 0, 0, 0, 0);
  if (definition <= 0) return;  // no diagram without its definition
  EDTScoreExpression2009 record{};
  record.definition = static_cast<int16_t>(definition);
  record.vOffset = kDiagramVerticalOffset;
  record.staff = static_cast<int16_t>(staff);
  int cmper = measure;
  int inci = -1;
  fx_createother(kTagScoreExpressionOther, cmper, inci, &record, static_cast<int>(sizeof record));
  EDTMeasureSpec2014 spec{};
  // Besides the expression record, the measure's own flag has to say that it holds expressions;
  // its spec is loaded first so that the other fields are kept.
  if (fx_loadmeasurespec(static_cast<short>(measure), spec)) {
    spec.flags |= kMeasureHasExpressions;
    fx_savemeasurespec(static_cast<short>(measure), spec);
  }
}

bool MainLoop3(TMiscKernel& run) {
  if (Host.PSelRegion == nullptr || Host.DocRegion == nullptr) return false;
  // A fresh PedalWalk for each run starts with all seven pedals unset.
  return PedalWalk(run, run.State<HarpState>().options).Run();
}

ToolSeat HarpPedalingSeat() {
  return {.utility = kUtilityHarpPedaling,
          .kind = RunKind::OwnRun,
          .beginRun = BeginHarpPedaling,
          .run = RunHarpPedaling};
}

ToolOptionRows HarpPedalingOptionRows() { return {kUtilityHarpPedaling, kOptionRows}; }

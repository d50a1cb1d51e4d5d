// MIDI import: the check pass, the click staff and the markers.
#include "tools/io/midi_import.h"

#include <finale_plugin.h>
#include <vcl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/score_comments.h"
#include "forms/messages.h"
#include "host/fx_calls.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/record_keys.h"
#include "host/score_expression_wrap.h"
#include "model/instruments.h"
#include "tools/io/file_image.h"
#include "tools/io/midi_reader.h"
#include "tools/common/custom_flag.h"

namespace {

using namespace midi_import_rows;
namespace msg = midi_import_messages;

constexpr EXTAG kTagEntryDetails = MakeExtag('e', 'd', 'E', 'D');
constexpr int16_t kLoadOption = 1;
constexpr int kLayer1 = 0;
constexpr int kMaxDetailRecords = 10000;  // an entry never holds more; the deletion stops there
constexpr int32_t kPositionPerBeat = 1024;

// The click staff's look and the staff list's spacing.
constexpr int32_t kStaffSpacing = 300;
constexpr uint16_t kClickBarlineWord = 0xFBFC;  // -1028 in the two words at bytes 24 and 26
constexpr uint16_t kClickBits10 = 0x0101;
constexpr uint16_t kClickBits22 = 0x0378;
// The click notes.
constexpr uint32_t kClickEntryFlags = kEntryLegal | kEntryHasNotes | kEntryHasNoteDetails;
constexpr int16_t kClickDisplacement = 10;
constexpr uint32_t kClickNoteFlags = kNoteProgramBuilt;
constexpr uint16_t kClickNotehead = 0xFFC0;
constexpr int16_t kFullSize = 100;
constexpr uint16_t kMeasureNoClick = 0x0040;  // in flags12: the measure keeps no click
constexpr uint16_t kMismatchNotChecked = 0x00C0;
constexpr uint16_t kSymbolBase = 0xFF00;
constexpr int32_t kNeverNearest = 65535;

// A 16-bit word of a record at a byte offset.
template <typename Record>
void SetWord(Record& record, size_t offset, uint16_t value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, sizeof value);
}
template <typename Record>
uint16_t Word(const Record& record, size_t offset) {
  uint16_t value = 0;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof value);
  return value;
}

void Alert(const char* english, const char* german, int value = 0) {
  _AlertMessage(0, AnsiString(english), AnsiString(german), 0, value);
}

// The reader's messages over the two passes of one run, each shown once. Pass
// 2 reads the same file again and meets again what pass 1 met in its bytes;
// counting in the document's measures, it may also meet what pass 1 did not
// (a window behind the file's end, a time signature off the beat). The n-th
// time pass 2 meets a message, it is shown unless pass 1 showed it n times
// or more.
class ReaderMessages {
 public:
  MidiMessageFunction FirstPass() {
    return [this](const std::string& english, const std::string& german) {
      shown_.insert(english);
      Alert(english.c_str(), german.c_str());
    };
  }
  MidiMessageFunction SecondPass() {
    return [this](const std::string& english, const std::string& german) {
      if (const auto met = shown_.find(english); met != shown_.end()) {
        shown_.erase(met);
        return;
      }
      Alert(english.c_str(), german.c_str());
    };
  }

 private:
  std::multiset<std::string> shown_;  // by the English text
};

// Gives the first note of `entry` the notehead of `size` percent and
// `character` (0: keep the one it has), in the 2002 layout.
void SetNotehead(const EXENTRY& entry, int16_t size, uint16_t character) {
  const int16_t noteId = entry.notes[0].noteID;
  EDTNoteheadMods2002 mod{};
  short inci = 0;
  if (fx_loadnoteheadmod(entry.entryNumber, noteId, mod, inci, kTagNoteheadMods)) {
    mod.noteID = noteId;
    mod.sizePercent = size;
    if (character != 0) mod.character = character;
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
    return;
  }
  EDTNoteheadMods2002 fresh{};
  fresh.noteID = noteId;
  fresh.sizePercent = size;
  fresh.character = character;
  fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
}

// Pass 1's check of one event's measure. A spec it rewrites is kept in
// `before` as it was, unless an earlier rewrite kept it.
void CheckTimeSignature(EDTMeasureSpec2014& spec, bool& reported, int32_t numerator, int32_t ticksPerBeat,
                        const TOptionValues& values, int measure, int32_t division,
                        std::map<int32_t, EDTMeasureSpec2014>& before) {
  if ((spec.flags12 & kMismatchNotChecked) != 0 || reported) return;
  const int64_t midiLength = int64_t{numerator} * ticksPerBeat * kEduPerQuarter / division;
  const int64_t documentLength = int64_t{spec.beats} * spec.beatDuration;
  if (midiLength == documentLength) return;
  if (kImportTimeSigs.Checked(values)) {
    const int64_t beatDuration = int64_t{ticksPerBeat} * kEduPerQuarter / division;
    if (beatDuration < 1 || beatDuration > std::numeric_limits<int16_t>::max()) return;
    before.try_emplace(measure, spec);
    spec.beatDuration = static_cast<int16_t>(beatDuration);
    spec.beats = static_cast<int16_t>(numerator);
    fx_savemeasurespec(static_cast<short>(measure), spec);
    return;
  }
  reported = true;
  Alert(msg::kMismatch, msg::kMismatch, measure);
}

// Pass 2's mark of the click nearest to `position` (EDU): its notehead.
void MarkNearestClick(int measure, int staff, int32_t position, const EDTMeasureSpec2014& spec,
                      const TOptionValues& values) {
  const int slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
  LoadedFrame frame(0, slot, measure, kLayer1, kLoadOption);
  if (frame.get() == nullptr) return;
  const int32_t target = position - spec.beatDuration / 3;
  int nearest = -1;
  int64_t best = kNeverNearest;
  for (int i = 0; i < frame->entryCount; ++i) {
    const int64_t distance = std::llabs(int64_t{frame->entries[i].position} - target);
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  if (nearest >= 0 && frame->entries[nearest].noteCount > 0) {
    EXENTRY& entry = frame->entries[nearest];
    entry.flags |= kEntryHasNoteDetails;
    const int size = kHitSize.Value(values) == 0 ? kFullSize : kHitSize.Value(values);
    const int symbol = kHitSymbol.Value(values);
    const uint16_t character =
        symbol != 0 && !Host.GUsingStandardMusicFontLayout ? static_cast<uint16_t>(kSymbolBase + symbol) : 0;
    SetNotehead(entry, static_cast<int16_t>(size), character);
  }
  FX_SaveTGF(frame.get(), kVersionCurrent);
}

// Loads the spec of a measure of the document; false when there is none.
bool LoadMeasureSpec(int32_t measure, EDTMeasureSpec2014& spec) {
  return measure >= 1 && measure <= std::numeric_limits<int16_t>::max() &&
         fx_loadmeasurespec(static_cast<short>(measure), spec);
}

bool MeasureExists(int32_t measure) {
  EDTMeasureSpec2014 spec{};
  return LoadMeasureSpec(measure, spec);
}

// Whether the file goes on past the document's end, from event `from` on (the
// first one in a measure the document lacks). A file that ends on the
// document's last barline still lists the end of its track there, and the
// window's end event when the region reaches the last measure: bare points at
// the start of the measure after the last one, which hold nothing that lacks
// a measure.
bool FileGoesPastDocument(const std::vector<LEventRec>& events, size_t from) {
  const int32_t afterLast = events[from].measure;
  if (afterLast > 1 && !MeasureExists(afterLast - 1)) return true;
  for (size_t i = from; i < events.size(); ++i) {
    const LEventRec& event = events[i];
    if (event.measure != afterLast || event.tickInMeasure != 0 || !event.marker.empty()) return true;
  }
  return false;
}

// The click staff: a new staff at `slot` of the score's list, spaced and
// given its look; 0 (nothing changed) when Finale refuses it.
int AddClickStaff(TMiscKernel& run, int slot) {
  TInstruments& staves = *run.Instruments;
  if (!staves.NewStaff(slot - 1, false, false)) return 0;
  staves.LoadSystem(0);
  const int staff = staves.SlotToInst(slot);
  if (staff == 0) return 0;
  for (int i = 0; i < staves.Count(); ++i) {
    EDTInstrumentUsed& record = staves.Items[static_cast<size_t>(i)].Record;
    record.position = i == 0 ? 0 : record.position - kStaffSpacing;
  }
  staves.SaveSystem(0);
  ++Host.PSelRegion->end.slot;
  EDTStaffSpec2014 spec{};
  EDataID key = OtherKey(static_cast<uint16_t>(staff), 0);
  uint32_t size = sizeof spec;
  if (FX_LoadEData(kTagStaffSpec, &key, &spec, &size, kVersionCurrent) != 0) {
    for (size_t offset : {0, 12, 18}) SetWord(spec, offset, 0);
    for (size_t offset : {14, 16}) SetWord(spec, offset, 1);
    for (size_t offset : {24, 26}) SetWord(spec, offset, kClickBarlineWord);
    SetWord(spec, 10, static_cast<uint16_t>(Word(spec, 10) | kClickBits10));
    SetWord(spec, 22, static_cast<uint16_t>(Word(spec, 22) | kClickBits22));
    FX_SaveEData(kTagStaffSpec, &key, &spec, sizeof spec, kVersionCurrent);
  }
  return staff;
}

// Removes the measure expressions of `staff` alone from `measure`.
void ClearStaffExpressions(int measure, int staff) {
  EDTScoreExpressionWrap expression{};
  for (int inci = 0; expression.fxload(measure, inci);) {
    if (expression.isoneinstonly() && expression.getinst() == staff &&
        fx_deleteother(kTagScoreExpressionOther, measure, inci))
      continue;
    ++inci;
  }
}

// Empties the staff's layer 1 in `measure` and fills it with one click per beat.
void WriteClicks(int measure, int staff) {
  const int slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
  bool added = false;
  {
    LoadedFrame frame(0, slot, measure, kLayer1, kLoadOption);
    if (frame.get() == nullptr) return;
    while (frame->entryCount > 0) {
      const int32_t entry = frame->entries[0].entryNumber;
      for (int n = 0; n < kMaxDetailRecords && fx_deleteentrydetail(kTagEntryDetails, entry, 0); ++n) {
      }
      if (!FX_DeleteEXENTRY_PreservingEnharmonics(frame.get(), 0, 1)) break;
    }
    if (frame->entryCount == 0) {
      const int32_t duration =
          FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent);
      EDTMeasureSpec2014 spec{};
      if (fx_loadmeasurespec(static_cast<short>(measure), spec) && (spec.flags12 & kMeasureNoClick) == 0) {
        const int16_t beat = spec.beatDuration > 0 ? spec.beatDuration : static_cast<int16_t>(kEduPerQuarter);
        for (int32_t sum = 0; sum < duration; sum += beat) {
          const int16_t at = frame->entryCount;
          if (FX_InsertEXENTRY(frame.get(), at, 1, kVersionCurrent) == 0) break;
          EXENTRY& entry = frame->entries[at];
          entry.flags |= kClickEntryFlags;
          entry.noteCount = 1;
          entry.notes[0].displacement = kClickDisplacement;
          entry.notes[0].alteration = 0;
          entry.notes[0].flags = kClickNoteFlags;
          entry.duration = beat;
          entry.actualDuration = beat;
          added = true;
        }
        if (added) FX_SaveTGF(frame.get(), kVersionCurrent);
      }
    }
  }
  if (!added || Host.GUsingStandardMusicFontLayout) return;
  LoadedFrame frame(0, slot, measure, kLayer1, kLoadOption);
  if (frame.get() == nullptr) return;
  for (int i = 0; i < frame->entryCount; ++i) {
    EXENTRY& entry = frame->entries[i];
    SetNotehead(entry, kFullSize, kClickNotehead);
    SetCustomFlag(entry, 0, true, true);
  }
  FX_SaveTGF(frame.get(), kVersionCurrent);
}

}  // namespace

std::string MyFloatToStr(double value, int precision, int digits) {
  (void)precision;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  std::string out(text);
  for (char& c : out)
    if (c == ',') c = '.';
  return out;
}

MidiConversion TMidiRead::DoConversion(TOptionValues& values, int staff, TMiscKernel& kernel, int pass) {
  if (const std::optional<MidiConversion> nothingToWalk = ReadForConversion(pass)) return *nothingToWalk;
  return WalkEvents(values, staff, kernel, pass);
}

std::optional<MidiConversion> TMidiRead::ReadForConversion(int pass) {
  if (!ReadAll(pass == 2) || events_.empty()) return MidiConversion::kUnreadable;
  if (events_.back().measure < firstMeasure_) {
    Message(msg::kFromBeyondFile);
    return MidiConversion::kWindowBeyondFile;
  }
  return std::nullopt;
}

void TMidiRead::PutBackMeasureSpecs() const {
  for (const auto& [measure, spec] : specsBefore_) fx_savemeasurespec(static_cast<short>(measure), spec);
}

MidiConversion TMidiRead::WalkEvents(TOptionValues& values, int staff, TMiscKernel& kernel, int pass) {
  int32_t numerator = initialTimeSig_.numerator;
  int32_t ticksPerBeat = initialTimeSig_.ticksPerBeat;
  bool reported = false;
  const int style = (kBold.Checked(values) ? 1 : 0) + (kItalics.Checked(values) ? 2 : 0);
  // With "Import Time Signatures" the meter in force holds from an event's
  // measure until the next event's or the region's end, so that measures of
  // the region where the file has no event take it too (a file with a single
  // time signature lists events only at its start and at its end). The first
  // measure not yet given it; 0 before the first event.
  const bool carryMeter = pass == 1 && kImportTimeSigs.Checked(values);
  int32_t carryFrom = 0;
  const auto carryUpTo = [&](int32_t until) {
    if (!carryMeter || carryFrom == 0) return;
    for (int32_t m = std::max(carryFrom, firstMeasure_); m <= std::min(until, lastMeasure_); ++m) {
      EDTMeasureSpec2014 spec{};
      if (!LoadMeasureSpec(m, spec)) break;
      CheckTimeSignature(spec, reported, numerator, ticksPerBeat, values, m, division_, specsBefore_);
    }
    carryFrom = std::max(carryFrom, until + 1);
  };
  for (size_t i = 0; i < events_.size(); ++i) {
    LEventRec& event = events_[i];
    carryUpTo(event.measure - 1);
    if (event.numerator != 0) numerator = event.numerator;
    if (event.ticksPerBeat != 0) ticksPerBeat = event.ticksPerBeat;
    if (!LoadMeasureSpec(event.measure, kernel.MeasureSpec)) {
      // The document ends here: the walk stops, what was done stays, and the
      // conversion has done what the document holds room for.
      return FileGoesPastDocument(events_, i) ? MidiConversion::kStoppedAtDocumentEnd : MidiConversion::kWalked;
    }
    if (pass == 1) {
      CheckTimeSignature(kernel.MeasureSpec, reported, numerator, ticksPerBeat, values, event.measure, division_,
                         specsBefore_);
      carryFrom = std::max(carryFrom, event.measure + 1);
      continue;
    }
    if (event.marker.empty()) continue;
    std::string text = event.marker;
    if (kBeatDecimals.Checked(values))
      text += " " + MyFloatToStr(static_cast<double>(event.position) / kPositionPerBeat + 1, 4, 2);
    // The marker's place in EDU, whatever the beat of the file's time signature.
    const int32_t position = static_cast<int32_t>(int64_t{event.tickInMeasure} * kEduPerQuarter / division_);
    if (kHitSize.Value(values) != 0 || kHitSymbol.Value(values) != 0)
      MarkNearestClick(event.measure, staff, position, kernel.MeasureSpec, values);
    AttachComment(event.measure, staff, position + kMarkerHorizontal.Value(values), kMarkerVertical.Value(values),
                  text, kFont.Text(values), kSize.Value(values), kernel.MeasureSpec, style);
  }
  carryUpTo(lastMeasure_);
  return MidiConversion::kWalked;
}

bool ImportMidi(TMiscKernel& run) {
  const std::optional<std::vector<uint8_t>> image = ReadFileImage(kFileName.Text(run.OptionValues));
  if (!image) {
    FileOpenError();
    return false;
  }
  EREGION& region = *Host.PSelRegion;
  TOptionValues& values = run.OptionValues;
  const int first = region.start.measure;
  const int last = region.end.measure;
  int newSlot = 1;
  if (region.start.slot != 1) {
    newSlot = region.start.slot;
    if (region.start.staffList != 0)
      newSlot = FX_InstToSlot(FX_SlotToInst(static_cast<int16_t>(newSlot), region.start.staffList, kVersionCurrent), 0,
                              kVersionCurrent);
  }
  const bool newStaff = kNewClickTrack.Checked(values);
  const bool clicks = newStaff || kClearStaff.Checked(values);
  int staff = FX_SlotToInst(region.start.slot, region.start.staffList, kVersionCurrent);
  ReaderMessages messages;
  TMidiRead check(image->data(), image->size(), messages.FirstPass());
  check.SetWindow(first, last);
  if (clicks) {
    // Pass 1 reads the whole file and checks its time signatures (with
    // "Import Time Signatures", writes them) before anything else changes. A
    // file that cannot be read changes nothing: pass 2 would fail on it the
    // same way. A window behind the file's end, counted in the file's own
    // measures, is said, and the run goes on: pass 2 counts in the
    // document's measures, and its result is the run's.
    if (check.DoConversion(values, staff, run, 1) == MidiConversion::kUnreadable) {
      Alert(msg::kProcessingError, msg::kProcessingErrorGerman);
      return false;
    }
    // A linked part shown takes no new staff. Filling the staff at the
    // region's first slot instead would wipe music the user did not ask to
    // clear (that staff is cleared only with "Clear staff" on and "Create new
    // click track" off), so the import stops here and says why.
    if (newStaff && Runs.inpart) {
      check.PutBackMeasureSpecs();
      Alert(msg::kInPart, msg::kInPartGerman);
      return false;
    }
  }
  // Pass 2 reads the file again, in the document's measures as pass 1 left
  // them, and says only what pass 1 did not. Its result is the run's: a run
  // it fails changes nothing, so it reads before the click staff and the
  // clicks are made, and the time signatures pass 1 wrote are put back.
  TMidiRead markers(image->data(), image->size(), clicks ? messages.SecondPass() : MidiMessageFunction());
  markers.SetWindow(first, last);
  if (markers.ReadForConversion(2)) {
    check.PutBackMeasureSpecs();
    Alert(msg::kProcessingError, msg::kProcessingErrorGerman);
    return false;
  }
  if (clicks) {
    run.LoadLists();
    if (newStaff) {
      staff = AddClickStaff(run, newSlot);
      if (staff == 0) {
        check.PutBackMeasureSpecs();
        Alert(msg::kNoNewStaff, msg::kNoNewStaffGerman);
        return false;
      }
    }
    for (int measure = first; measure <= last; ++measure) {
      if (kClearStaff.Checked(values)) ClearStaffExpressions(measure, staff);
      WriteClicks(measure, staff);
    }
  }
  // Whether the file runs past the document's end is told once, by pass 2: it
  // counts the file in the document's measures (with the time signatures
  // pass 1 may have imported), while pass 1 counts in the file's own, by which
  // a file that fills the document exactly runs over wherever the two
  // disagree on a measure's length.
  if (markers.WalkEvents(values, staff, run, 2) == MidiConversion::kStoppedAtDocumentEnd)
    Alert(msg::kNotEnoughMeasures, msg::kNotEnoughMeasures);
  return true;
}

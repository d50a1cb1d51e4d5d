// Lyric baselines.
#include "tools/lyrics/lyric_baselines.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "model/staff_systems.h"
#include "tools/common/syllables.h"

namespace {

// The number in each row is its option number, the key under which its value is read. The
// numbering jumps over 15 and over 24 to 26, so a row's position in kOptionRows cannot stand in
// for it.
constexpr CheckRow kSetPiece{"setPiece", 4, u"Set 'piece' baselines"};
constexpr NumberRow kFirst{"first", 5, u"Verse/chorus/section  1"};
constexpr NumberRow kBetween{"between", 6, u"Between verses/choruses/sections"};
constexpr CheckRow kClearStaff{"clearStaff", 7, u"Clear main instrument-specific baseline"};
constexpr CheckRow kSystemOffsets{"systemOffsets", 8, u"Set system-specific lyrics baseline offsets"};
constexpr NumberRow kSystemFirst{"systemFirst", 9, u"Verse/chorus/section 1"};
constexpr NumberRow kSystemBetween{"systemBetween", 10, u"Between verses/choruses/sections"};
constexpr CheckRow kScrollView{"scrollView", 11, u"Include scroll view, staff sets"};
constexpr CheckRow kCentre{"centre", 12, u"Vertically center lyrics between staves"};
constexpr NumberRow kNoteBelow{"noteBelow", 13, u"Shift system baselines down if a note is below (0=fifth staff line)"};
constexpr NumberRow kTieBelow{"tieBelow", 14, u"Handle ties under notes below (0=fifth staff line)"};
constexpr NumberRow kTieH{"tieH", 16, u"Tie placement adjustment H"};
constexpr NumberRow kTieV{"tieV", 17, u"V"};
constexpr NumberRow kReduceHeight{"reduceHeight", 18, u"Reduce height by"};
constexpr CheckRow kIgnoreTies{"ignoreTies", 19, u"Ignore previous tie adjustments"};
constexpr NumberRow kContour{"contour", 20, u"Use which tie contour (0-3)"};
constexpr NumberRow kPlacement{"placement", 21, u"placement (0-5)"};
constexpr TextRow kLessFor{"lessFor", 22, u"Less space needed for"};
constexpr NumberRow kHowMuchLess{"howMuchLess", 23, u"How much less"};
constexpr NumberRow kHighest{"highest", 27, u"Highest verse/chorus/section number"};
constexpr OptionRow kOptionRows[] = {kSetPiece,  kFirst,      kBetween,   kClearStaff,   kSystemOffsets, kSystemFirst,
                                     kSystemBetween, kScrollView, kCentre, kNoteBelow, kTieBelow,   kTieH,
                                     kTieV,      kReduceHeight, kIgnoreTies, kContour,   kPlacement,  kLessFor,
                                     kHowMuchLess, kHighest};

constexpr int kPageBaselines1 = 2;
constexpr int kPageBaselines2 = 3;
// Heights here count down from 0, and the options noteBelow and tieBelow count from this line.
// Adding kFifthLine turns an option into a height: an option of 10 means -86.
constexpr int kFifthLine = -96;
constexpr int kNoteHalfHeight = 12;   // from a note's position to the edge of its head
constexpr int kTieClearance = 12;     // below a tie
constexpr int kCentreBias = 46;
constexpr int kNoNextStaff = -5000;   // d below this: the next staff lies too far
// Starting point for the search for a maximum. It must stay so low that adding kTieClearance still
// leaves it under 0, or a staff without ties would seem to have one.
constexpr int kNothingYet = -100000;  // a height below every item
constexpr int kFirstScrollSystem = 65500;
constexpr int kLastScrollSystem = 65535;
constexpr int kMinNumberStart = 200;
constexpr int kLayers = 4;
constexpr double kUnitScale = 10000.0;
constexpr int kYear2006 = 2006;
constexpr int kYear2007 = 2007;
constexpr uint32_t kFirstNoteTied = kNoteTiedForward | kNoteTiedBackward;
// The default tie record's fixed words.
constexpr int16_t kTieWordThree = 2;
constexpr int16_t kTieWordFour = 1;
constexpr int16_t kTieControl = 0x5005;
constexpr int16_t kTieEnd = 0x4000;
constexpr int kTieRecordWords = 15;
constexpr int kContourBytes = 14;
constexpr int kMaxContour = 3;
constexpr int kMaxPlacement = 5;

// The options of both pages in one record. Read fills everything except `kinds`, which
// LyricsBaselines sets afterwards; until then no kind is enabled, and saving or deleting would do
// nothing.
struct BaselineOptions {
  bool setPiece = false;
  int first = 0;
  int between = 0;
  bool clearStaff = false;
  bool systemOffsets = false;
  int systemFirst = 0;
  int systemBetween = 0;
  bool scrollView = false;
  bool centre = false;
  int noteBelow = 0;
  int tieBelow = 0;
  int tieH = 0;
  int tieV = 0;
  int reduceHeight = 0;
  bool ignoreTies = false;
  int contour = 0;
  int placement = 0;
  std::string lessFor;
  int howMuchLess = 0;
  std::array<bool, 3> kinds{};  // verse, chorus, section
  int highest = 0;

  static BaselineOptions Read(const TOptionValues& v) {
    BaselineOptions o;
    o.setPiece = kSetPiece.Checked(v);
    o.first = kFirst.Value(v);
    o.between = kBetween.Value(v);
    o.clearStaff = kClearStaff.Checked(v);
    o.systemOffsets = kSystemOffsets.Checked(v);
    o.systemFirst = kSystemFirst.Value(v);
    o.systemBetween = kSystemBetween.Value(v);
    o.scrollView = kScrollView.Checked(v);
    o.centre = kCentre.Checked(v);
    o.noteBelow = kNoteBelow.Value(v);
    o.tieBelow = kTieBelow.Value(v);
    o.tieH = kTieH.Value(v);
    o.tieV = kTieV.Value(v);
    o.reduceHeight = kReduceHeight.Value(v);
    o.ignoreTies = kIgnoreTies.Checked(v);
    // Contour and placement are used as indexes into the host's tie tables, so they are forced
    // into range here: 9 becomes contour 3, -1 becomes 0. DefaultTie relies on this and does not
    // check again.
    o.contour = std::clamp(kContour.Value(v), 0, kMaxContour);
    o.placement = std::clamp(kPlacement.Value(v), 0, kMaxPlacement);
    o.lessFor = kLessFor.Text(v);
    o.howMuchLess = kHowMuchLess.Value(v);
    o.highest = kHighest.Value(v);
    return o;
  }
};

// A tie under a low note that the push-down may adjust.
struct LowTie {
  int32_t entry = 0;
  int16_t noteId = 0;
  // How far the note lies below the tie limit, positive for each tie that is collected. With
  // tieBelow 0 and a note at -120 it is 0 + 120 - 96 = 24. PushDown compares it with the shift.
  int room = 0;
};

// The lowest items of one staff in one system.
struct StaffScan {
  // Both heights start at 0, so a staff with nothing below that height reports 0 and not its true
  // lowest item.
  int low = 0;
  int lowTie = 0;
  std::string lowText;
  std::string lowTieText;
  int staffRef = 0;
  // The range starts inverted, 200 to 1, so that the first lyric number found sets both ends. If
  // no lyrics turn up, the maximum stays below the minimum and CentreBaselines adds nothing for
  // extra verses.
  int minNumber = kMinNumberStart;
  int maxNumber = 1;
  std::vector<LowTie> ties;
};

// Takes a wide value so that callers can add an option to a stored word without overflow before
// the limit is applied: 40000 becomes 32767.
int16_t Clamped16(long long value) { return static_cast<int16_t>(std::clamp<long long>(value, INT16_MIN, INT16_MAX)); }

// Writes the baseline of every enabled kind for lyric numbers 1..highest at
// (cmper1, cmper2): value for number 1, less `step` for each next number.
void SaveBaselines(const BaselineOptions& o, int cmper1, int cmper2, long long value, long long step) {
  // The two keys choose the level: (0, 0) is the piece, (0, staff) a staff, (system, staff) one
  // staff in one system. With value -100 and step 40, number 1 gets -100, number 2 gets -140 and
  // number 3 gets -180, the same for each enabled kind. A `highest` below 1 writes nothing.
  for (int n = 1; n <= o.highest; ++n, value -= step)
    for (int kind = 0; kind < 3; ++kind) {
      if (!o.kinds[static_cast<size_t>(kind)]) continue;
      const BaselinePlace place = BaselinePlaceOf(kind, n, Host.FinaleVersion);
      EDTLyricBaseline record{};
      record.baseline = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
      record.lyric = static_cast<int16_t>(n);
      fx_savedetail(place.tag, cmper1, cmper2, &record, sizeof record, place.index);
    }
}

// Visits the same places as SaveBaselines, so both must go through BaselinePlaceOf. Baselines of
// numbers above `highest` and of kinds that are not enabled stay as they are.
void DeleteBaselines(const BaselineOptions& o, int cmper1, int cmper2) {
  for (int n = 1; n <= o.highest; ++n)
    for (int kind = 0; kind < 3; ++kind) {
      if (!o.kinds[static_cast<size_t>(kind)]) continue;
      const BaselinePlace place = BaselinePlaceOf(kind, n, Host.FinaleVersion);
      fx_deletedetail(place.tag, cmper1, cmper2, place.index);
    }
}

// The measure metrics' scale as a factor; 0 counts as 1:1.
double ScaleOf(const EMeasureMetrics& metrics) {
  // Callers divide by this factor to undo the scaling: a scale of 5000 gives 0.5, so a box edge at
  // -20 becomes -40. Treating 0 as 1:1 also keeps that division away from zero.
  return (metrics.scale == 0 ? kUnitScale : static_cast<double>(metrics.scale)) / kUnitScale;
}

// Returns whether the host could supply the metrics. Callers use `e` and `m` only on true and
// otherwise fall back on the height of the first note. The reference height is preset to 96 before
// the call.
bool ReadMetrics(int staff, int measure, const EXENTRY& entry, EEntryMetrics& e, EMeasureMetrics& m) {
  e = EEntryMetrics{};
  m = EMeasureMetrics{};
  m.referenceHeight = -kFifthLine;
  return FX_GetEntryMetrics(static_cast<int16_t>(staff), static_cast<int16_t>(measure), entry.entryNumber, &e, &m, 0,
                            kVersionCurrent) != 0;
}

uint16_t KeyOf(int staff, int measure) {
  return FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 0, 0, kVersionCurrent);
}

// The first note's height in a measure of `key`.
int FirstNoteY(int staff, int measure, uint16_t key, const EXENTRY& entry) {
  return GetEntryY(staff, measure, entry, key, false, nullptr, 0, key);
}

// Widens min and max, which the caller carries from entry to entry, by the lyric numbers of the
// entry's assignments of every kind. Starting from 200 and 1, an entry with verses 2 and 4 gives 2
// and 4.
void GetEntrySyllableRange(const EXENTRY& entry, int& min, int& max) {
  if ((entry.flags & kEntryHasLyrics) == 0) return;
  for (const LyricKind& kind : kLyricKinds)
    ForEachAssignment(entry.entryNumber, kind.assignment, [&](int, const EDTLyricAssign& record) {
      min = std::min<int>(min, record.lyric);
      max = std::max<int>(max, record.lyric);
      return false;
    });
  if (max < min) min = max;
}

// The measures of system m: [first, end).
std::pair<int, int> SystemMeasures(const TStaffSystems& systems, int m) {
  // Systems count from 1 but the array from 0. A number outside the list gives an empty range, so
  // the measure loops of the callers do not run at all.
  if (m < 1 || m > systems.Count()) return {0, 0};
  const EDTStaffSystemSpec2005& spec = systems.Systems[static_cast<size_t>(m - 1)];
  return {spec.startMeasure, spec.endMeasure};
}

StaffScan ScanSystem(const BaselineOptions& o, const TStaffSystems& systems, int m, int staffList, int slot,
                     int staff) {
  // Walks every layer of the staff through the system and keeps the lowest item, the lowest tied
  // note and the syllable at each. It also writes: entries with a low forward tie are flagged and
  // their frames saved, before PushDown decides which ties to reshape.
  StaffScan scan;
  const auto [first, end] = SystemMeasures(systems, m);
  for (int measure = first; measure < end; ++measure) {
    const uint16_t key = KeyOf(staff, measure);
    for (int layer = 0; layer < kLayers; ++layer) {
      LoadedFrame frame(staffList, slot, measure, layer, 1);
      if (frame.get() == nullptr) continue;
      bool changed = false;
      for (int i = 0; i < frame->entryCount; ++i) {
        EXENTRY& entry = frame->entries[i];
        // Rests and empty entries are passed over, which also guarantees that notes[0] exists
        // further down.
        if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) continue;
        const int y = FirstNoteY(staff, measure, key, entry);
        if (o.centre) GetEntrySyllableRange(entry, scan.minNumber, scan.maxNumber);
        int itemY = y;
        EEntryMetrics e{};
        EMeasureMetrics mm{};
        if (ReadMetrics(staff, measure, entry, e, mm)) {
          // The box edge is brought to 1:1, made relative to the staff's reference height and
          // moved up from the edge of the head to the note's position. An edge of -20 at scale
          // 5000 with reference 96 gives -40 - 96 + 12 = -124. The lower of this and the first
          // note's height counts.
          const int v = static_cast<int>(e.box2[kBoxBottom] / ScaleOf(mm));
          scan.staffRef = mm.referenceHeight;
          itemY = std::min(itemY, v - scan.staffRef + kNoteHalfHeight);
        }
        // At equal height a later entry replaces the kept one if the kept syllable takes no room.
        // One syllable that needs the space is therefore enough to stop PushDown from granting the
        // reduction.
        if (itemY < scan.low || (itemY == scan.low && IsInvisSyll(scan.lowText, o.lessFor))) {
          scan.low = itemY;
          scan.lowText = GetEntrySyllable(entry);
        }
        const uint32_t noteFlags = entry.notes[0].flags;
        // A tie in either direction counts for the lowest tied note, but only a forward tie is
        // collected below, because the record AdjustTie edits belongs to the entry where the tie
        // starts.
        if ((noteFlags & kFirstNoteTied) != 0) {
          if (y < scan.lowTie || (y == scan.lowTie && IsInvisSyll(scan.lowTieText, o.lessFor))) {
            scan.lowTie = y;
            scan.lowTieText = GetEntrySyllable(entry);
          }
          if ((noteFlags & kNoteTiedForward) != 0 && y < o.tieBelow + kFifthLine) {
            scan.ties.push_back({entry.entryNumber, entry.notes[0].noteID, o.tieBelow - y + kFifthLine});
            entry.flags |= kEntryHasTieAlterations;
            changed = true;
          }
        }
      }
      // Saved once after the last entry of the frame, and only if a flag was set, so untouched
      // frames are not rewritten.
      if (changed) FX_SaveTGF(frame.get(), kVersionCurrent);
    }
  }
  return scan;
}

// Mirror of ScanSystem for the staff below: finds its highest item in the system and returns it
// with that staff's reference height added back, so that CentreBaselines can compare it with the
// upper staff's reference.
int GetStaffTopItemY(int slot, int staffList, const TStaffSystems& systems, int m) {
  const int staff = FX_SlotToInst(static_cast<int16_t>(slot), static_cast<uint16_t>(staffList), kVersionCurrent);
  int top = kNothingYet;
  int tieTop = kNothingYet;
  int reference = 0;
  const auto [first, end] = SystemMeasures(systems, m);
  for (int measure = first; measure < end; ++measure) {
    const uint16_t key = KeyOf(staff, measure);
    for (int layer = 0; layer < kLayers; ++layer) {
      LoadedFrame frame(staffList, slot, measure, layer, 1);
      if (frame.get() == nullptr) continue;
      for (int i = 0; i < frame->entryCount; ++i) {
        const EXENTRY& entry = frame->entries[i];
        if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) continue;
        const int firstNoteY = FirstNoteY(staff, measure, key, entry);
        int y = firstNoteY;
        EEntryMetrics e{};
        EMeasureMetrics mm{};
        if (ReadMetrics(staff, measure, entry, e, mm)) {
          reference = mm.referenceHeight;
          y = std::max(y, static_cast<int>(e.box2[kBoxTop] / ScaleOf(mm)) - reference + kNoteHalfHeight);
        }
        top = std::max(top, y);
        if ((entry.notes[0].flags & kFirstNoteTied) != 0) tieTop = std::max(tieTop, firstNoteY);
      }
    }
  }
  // The 0 keeps the result from falling below the reference height when all notes lie lower. With
  // top 30 and a tied note at 24, the tie wins with 24 + 12 = 36. If no frame has notes, the
  // result is 0.
  return std::max({top, 0, tieTop + kTieClearance}) + reference;
}

// The default tie record of the options' placement and contour.
std::array<int16_t, kTieRecordWords> DefaultTie(int16_t noteId, const BaselineOptions& o,
                                                 const EDTTieContours& contours, const EDTTiePlacements& placements) {
  // The four placement values alternate between horizontal and vertical: p[0] and p[2] land in
  // words 1 and 2, which AdjustTie moves by tieH, p[1] and p[3] in words 6 and 7, moved by tieV.
  const auto& p = placements.placements[static_cast<size_t>(o.placement)];
  auto contourWord = [&](int offset) {
    int16_t word = 0;
    // Contours lie end to end, 14 bytes each, so offset 4 of contour 2 is byte 32. The word is
    // copied out because the table is held as bytes.
    std::memcpy(&word, contours.bytes + kContourBytes * o.contour + offset, sizeof word);
    return word;
  };
  return {noteId,         p[0], p[2], kTieWordThree, kTieWordFour, 0, p[1], p[3], kTieControl, kTieControl,
          contourWord(2), contourWord(4), contourWord(8), contourWord(10), kTieEnd};
}

// Reshapes (or makes) the tie record of a low tie. A new record is appended
// to the entry's tie records, beside those of its other notes.
void AdjustTie(const LowTie& tie, const BaselineOptions& o, const EDTTieContours& contours,
               const EDTTiePlacements& placements) {
  // The words stand in for an EDTTieMods, which is copied in and saved back by its own size, so
  // that record must not grow beyond these 15 words.
  std::array<int16_t, kTieRecordWords> words{};
  int found = -1;
  for (int index = 0;; ++index) {
    EDTTieMods record{};
    if (!fx_loadentrydetail(kTagTieStart, tie.entry, index, &record, sizeof record)) break;
    if (record.noteID == tie.noteId) {
      found = index;
      std::memcpy(words.data(), &record, sizeof record);
      break;
    }
  }
  // With ignoreTies a found record is rebuilt from the defaults but still saved in its old place.
  // Without it the adjustments add to the stored shape, so two runs with tieH 4 move each end by
  // 8.
  if (found < 0 || o.ignoreTies) words = DefaultTie(tie.noteId, o, contours, placements);
  // Words 1 and 2 take opposite signs, so tieH moves the two ends of the tie against each other,
  // while tieV moves both the same way. Words 11 and 13 hold the contour heights that reduceHeight
  // lowers.
  words[1] = Clamped16(static_cast<long long>(words[1]) + o.tieH);
  words[2] = Clamped16(static_cast<long long>(words[2]) - o.tieH);
  words[6] = Clamped16(static_cast<long long>(words[6]) + o.tieV);
  words[7] = Clamped16(static_cast<long long>(words[7]) + o.tieV);
  words[11] = Clamped16(static_cast<long long>(words[11]) - o.reduceHeight);
  words[13] = Clamped16(static_cast<long long>(words[13]) - o.reduceHeight);
  if (found >= 0) {
    fx_saveentrydetail(kTagTieStart, tie.entry, found, words.data(), sizeof(EDTTieMods));
  } else {
    int index = -1;
    fx_createentrydetail(kTagTieStart, static_cast<uint32_t>(tie.entry), index, words.data(), sizeof(EDTTieMods),
                         kVersionCurrent);
  }
}

void CentreBaselines(const BaselineOptions& o, const StaffScan& scan, const TStaffSystems& systems, int m,
                     int staffList, int slot, int staff) {
  // Distance from this staff's reference height to the top item of the next slot's staff, normally
  // negative.
  const int d = GetStaffTopItemY(slot + 1, staffList, systems, m) - scan.staffRef;
  if (d < kNoNextStaff) return;
  const int upper = std::min({scan.staffRef + kFifthLine, scan.low, scan.lowTie - kTieClearance});
  // Middle between the lowest item above and the highest below, less the piece baseline `first`,
  // since the system's value is an offset to it. With upper -12, d -300 and first 0 this is (-12 -
  // 300 + 46) / 2 = -133.
  long long baseline = (static_cast<long long>(upper) + d + kCentreBias) / 2 - o.first;
  // Several verses are centred as a block, so the first one rises by half the block's height.
  // Verses 1 to 3 with 40 between them add 40 * 2 / 2 = 40, turning -133 into -93.
  if (scan.maxNumber > scan.minNumber) baseline += static_cast<long long>(o.between) * (scan.maxNumber - scan.minNumber) / 2;
  // Step 0 gives every number the same offset, so the spacing between verses is left to the
  // piece's baselines.
  SaveBaselines(o, m, staff, baseline, 0);
}

void PushDown(const BaselineOptions& o, const StaffScan& scan, int m, int staff, const EDTTieContours& contours,
              const EDTTiePlacements& placements) {
  // Height 0 of the options is the fifth line: with noteBelow 0 a note at -96 is still high enough
  // and one at -97 is not. If neither notes nor ties are too low, the system's stored baselines
  // are left alone.
  const bool noteLow = scan.low < o.noteBelow + kFifthLine;
  const bool tieLow = scan.lowTie < o.tieBelow + kFifthLine;
  if (!noteLow && !tieLow) return;
  const std::string& text = noteLow ? scan.lowText : scan.lowTieText;
  const int less = IsInvisSyll(text, o.lessFor) ? o.howMuchLess : 0;
  // The larger of the two excesses decides. With both options 0 and both heights at -130 the shift
  // is 130 - 96 = 34; if the syllable there takes no room and howMuchLess is 20, it drops to 14.
  const long long shift = std::max(static_cast<long long>(o.noteBelow) - scan.low + kFifthLine,
                                   static_cast<long long>(o.tieBelow) - scan.lowTie + kFifthLine) -
                          less;
  // Only ties that reach at least as deep as the shift are reshaped. At a shift of 34 a tie with
  // room 34 is adjusted and one with room 24 keeps its shape.
  for (const LowTie& tie : scan.ties)
    if (tie.room >= shift) AdjustTie(tie, o, contours, placements);
  SaveBaselines(o, m, staff, -shift, 0);
}

}  // namespace

BaselinePlace BaselinePlaceOf(int kind, int n, int hostYear) {
  static constexpr std::array<EXTAG, 3> kCurrent = {kTagVerseBaseline, kTagChorusBaseline, kTagSectionBaseline};
  static constexpr std::array<EXTAG, 3> k2006 = {kTagVerseBaseline2006, kTagChorusBaseline2006,
                                                 kTagSectionBaseline2006};
  static constexpr std::array<EXTAG, 3> kOld = {kTagVerseBaselineOld, kTagChorusBaselineOld, kTagSectionBaselineOld};
  const auto k = static_cast<size_t>(kind);
  // From 2006 on, one tag per kind holds all numbers, told apart by index: verse 3 has index 2.
  // Older hosts have a tag per number, so verse 3 is the old verse tag plus 3 with index 0.
  // Numbers start at 1.
  if (hostYear >= kYear2007) return {kCurrent[k], n - 1};
  if (hostYear == kYear2006) return {k2006[k], n - 1};
  return {kOld[k] + static_cast<EXTAG>(n), 0};
}

bool IsInvisSyll(const std::string& syllable, const std::string& lessFor) {
  // A plain substring search without separators: a syllable matches if its characters stand
  // together anywhere in `lessFor`, in the same case.
  return syllable.empty() || lessFor.find(syllable) != std::string::npos;
}

std::string GetEntrySyllable(const EXENTRY& entry) {
  if ((entry.flags & kEntryHasLyrics) == 0) return {};
  constexpr int kSyllableBytes = 100;
  for (const LyricKind& kind : kLyricKinds)
    for (int index = 0;; ++index) {
      EDTLyricAssign record{};
      // The first missing index ends a kind and the search goes on with the next one. A record
      // whose text is empty or cannot be read is only skipped.
      if (!LoadAssignment(entry.entryNumber, kind.assignment, index, record)) break;
      char text[kSyllableBytes] = {};
      int32_t length = 0;
      int16_t hyphen = 0;
      if (FX_SyllableInfo(kind.assignment, record.lyric, record.syllable, text, kSyllableBytes, &length, nullptr,
                          &hyphen, nullptr, kVersionCurrent) != 0 &&
          text[0] != '\0')
        return text;
    }
  return {};
}

bool LyricsBaselines(TMiscKernel& run, const std::array<bool, 3>& kinds) {
  if (Host.PSelRegion == nullptr) return true;
  const EREGION region = *Host.PSelRegion;
  BaselineOptions o = BaselineOptions::Read(run.OptionValues);
  o.kinds = kinds;
  const int page = run.Mode;
  const int staffList = region.start.staffList;
  auto staffOf = [&](int slot) {
    return FX_SlotToInst(static_cast<int16_t>(slot), static_cast<uint16_t>(staffList), kVersionCurrent);
  };
  if (page == kPageBaselines1 && o.setPiece) SaveBaselines(o, 0, 0, o.first, o.between);
  // Centring clears the staves' own baselines too, even if clearStaff is off, because its offset
  // is worked out from the piece value `first` alone.
  if (page == kPageBaselines1 && (o.clearStaff || o.centre))
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) DeleteBaselines(o, 0, staffOf(slot));
  if (page != kPageBaselines2 && !(page == kPageBaselines1 && (o.systemOffsets || o.centre))) return true;

  const bool systemOffsets = page == kPageBaselines1 && o.systemOffsets;
  EDTTieContours contours{};
  EDTTiePlacements placements{};
  // The tie tables are read only where the scan runs; fixed offsets never look at them.
  if (!systemOffsets) {
    fx_loadglobal(kTagTieContours, 0, &contours, sizeof contours);
    fx_loadglobal(kTagTiePlacements, 0, &placements, sizeof placements);
  }
  const TStaffSystems systems;
  auto handleSystem = [&](int m) {
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      const int staff = staffOf(slot);
      if (systemOffsets) {
        // Two zeros mean no offset, so existing records are removed instead of being saved as 0.
        // Fixed offsets also win over centring when both are ticked, because the scan below is
        // then not reached.
        if (o.systemFirst != 0 || o.systemBetween != 0)
          SaveBaselines(o, m, staff, o.systemFirst, o.systemBetween);
        else
          DeleteBaselines(o, m, staff);
        continue;
      }
      const StaffScan scan = ScanSystem(o, systems, m, staffList, slot, staff);
      if (o.centre && page == kPageBaselines1) {
        // The last slot of the region is left out, as centring needs a next staff within the
        // region.
        if (slot != region.end.slot) CentreBaselines(o, scan, systems, m, staffList, slot, staff);
      } else if (page == kPageBaselines2) {
        PushDown(o, scan, m, staff, contours, placements);
      }
    }
  };
  const int firstSystem = systems.GetSystemOfMeasure(region.start.measure);
  const int lastSystem = systems.GetSystemOfMeasure(region.end.measure);
  // A first system below 1 ends the loop before it starts, so a start measure without a system
  // changes nothing.
  for (int m = firstSystem; m >= 1 && m <= lastSystem; ++m) handleSystem(m);
  // These numbers lie outside the page systems and have no measures to scan, so only the fixed
  // offsets, which need no scan, are written or deleted for them.
  if (systemOffsets && o.scrollView)
    for (int m = kFirstScrollSystem; m <= kLastScrollSystem; ++m) handleSystem(m);
  return true;
}

ToolOptionRows LyricBaselinesOptionRows() { return {kUtilityLyricsAdjustments, kOptionRows}; }

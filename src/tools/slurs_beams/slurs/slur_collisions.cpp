// Slur collisions: both ends of a slur against the articulations of their
// notes, in two passes (the articulations that stay below the slur tip, then
// those listed to go above it). Positions are EVPU from the staff's top line
// as the entry metrics give them, heights growing upwards.
#include "tools/slurs_beams/slurs/slur_collisions.h"

#include <vcl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/run_globals.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "forms/messages.h"
#include "host/entry_lookup.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/regions.h"
#include "tools/common/slur_geometry.h"

namespace {

constexpr int kFirstSkipYear = 2002;       // hosts from which an articulation can be left out of placement
constexpr int kMetricsScaleUnit = 10000;   // the measure metrics' scale is this much for 1
constexpr int kClearance = 12;             // EVPU between a slur end or articulation and the note
constexpr int kStaffSpace = 24;
constexpr int kStaffHeight = 108;          // EVPU from the top line down past the bottom line
constexpr int kFontSizeUnit = 256;         // the font word's size is its high byte
constexpr int kNominalSize = 24;           // the font size the off-centre corrections are for
constexpr int kTipShareNumerator = 4;      // an articulation above the tip counts 4/5 of its size
constexpr int kTipShareDenominator = 5;
constexpr uint16_t kPlacedEnd = 0x4001;    // both bits in an end's context word: placed before
constexpr int16_t kLoadOption = 1;

// Context words of a moved slur end, by end, stem and side.
constexpr uint16_t kStartContext[2][2] = {{0x4106, 0x4201}, {0x4103, 0x4205}};  // [stem up][above]
constexpr uint16_t kEndContext[2][2] = {{0x4107, 0x4201}, {0x4103, 0x4204}};

// Recognised music-font characters.
constexpr std::array kSmallCharacters = {45, 46, 95, 107};
constexpr std::array kAccentCharacters = {62, 94, 118, 137, 138, 172, 223, 232, 249};
constexpr std::array kMarcatoCharacters = {39, 174};
constexpr std::array kAboveTipCharacters = {178, 179};
constexpr std::array kOtherBigCharacters = {43, 60, 248};
constexpr int kSmallOffCenter = 1;
constexpr int kAccentOffCenterMaestro = 15;
constexpr int kAccentOffCenterPetrucci = 8;
constexpr int kAccentOffCenter = 10;
constexpr int kMarcatoOffCenter = 7;
constexpr int kAboveTipOffCenter = 12;

template <size_t N>
bool OneOf(const std::array<int, N>& set, int value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int16_t Narrow16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// A page value scaled back to EVPU, truncated toward zero.
int64_t Unscaled(int32_t value, double scale) {
  const double v = std::trunc(value / scale);
  return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

// The font's name in upper case.
std::string FontNameUpper(int font) {
  std::array<char, kFontNameBufferSize> name{};
  FX_FontNumToName(static_cast<int16_t>(font), name.data());
  std::string upper(name.data());
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// One end of the slur as FindEntry gives it.
struct SlurNote {
  EXENTRY entry{};
  int layer = 0;
  bool severalLayers = false;
  bool stemUp = false;
};

// An articulation of the end's note that stands on the slur's side.
struct Candidate {
  int number = 0;
  int character = 0;
  uint16_t fontWord = 0;
  int64_t base = 0;       // where the definition puts it
  int64_t position = 0;   // where it stands
  int index = 0;          // its assignment's index
  int direction = 1;      // -1 for an articulation placed below by its definition
};

// The note's top and bottom (EVPU from the staff's top line), from Finale's
// entry metrics; nothing when Finale has none.
struct NoteExtent {
  int64_t top = 0;
  int64_t bottom = 0;
};

std::optional<NoteExtent> MeasureNote(int slot, int measure, const SlurNote& note) {
  LoadedFrame frame(0, slot, measure, note.layer, kLoadOption);
  if (frame.get() == nullptr) return std::nullopt;
  EEntryMetrics metrics{};
  EMeasureMetrics measureMetrics{};
  const FXBOOL ok = FX_GetEntryMetrics(frame->staff, frame->measure, note.entry.entryNumber, &metrics,
                                       &measureMetrics, 0, kVersionCurrent);
  if (ok == 0 || measureMetrics.scale == 0) return std::nullopt;
  const double scale = static_cast<double>(measureMetrics.scale) / kMetricsScaleUnit;
  const int64_t reference = measureMetrics.verticalReference;
  const int32_t tops[] = {metrics.box1[kBoxTop], metrics.box2[kBoxTop]};
  const int32_t bottoms[] = {metrics.box1[kBoxBottom], metrics.box2[kBoxBottom]};
  return NoteExtent{Unscaled(std::max(tops[0], tops[1]), scale) - reference,
                    Unscaled(std::min(bottoms[0], bottoms[1]), scale) - reference};
}

void WarnNoMetrics(int measure) {
  if (Tools.warnedEM) return;
  Tools.warnedEM = true;
  _AlertMessage(0,
                AnsiString("Failed to get metrics information for measure %1. Make sure the staff is visible in "
                           "page view. Please update layout and retry"),
                AnsiString("Konnte keine Ma\xDF" "angaben f\xFCr Takt %1 erhalten. Das System muss auch in der "
                           "Seitenansicht sichtbar sein. Bitte Layout erneuern und nochmal versuchen"),
                0, measure);
}

// Whether the definition places the articulation above the note, and in
// which direction it counts.
bool PlacedAbove(const EDTArticulationDefinition2010& d, bool stemUp, int& direction) {
  direction = 1;
  switch (d.flags & kArticulationPlacementMask) {
    case 0:
      return !stemUp;
    case 1:
      return stemUp;
    case kArticulationPlacementBelow:
      direction = -1;
      return false;
    default:
      return true;
  }
}

int LowByte(uint16_t word) { return word & 0xFF; }

// Where an articulation above the note stands, from its definition and its
// assignment's vertical offset.
void PlaceAbove(const EDTArticulationDefinition2010& d, int64_t top, int vOffset, Candidate& c) {
  c.character = (d.flags2 & kArticulationNoCharacterAbove) != 0 ? 0
                : (d.flags & kArticulationAltAbove) != 0       ? LowByte(d.altChar)
                                                                : LowByte(d.mainChar);
  c.base = top + d.distanceAbove;
  int64_t pos = c.base + vOffset;
  if ((d.flags & kArticulationOutsideStaff) != 0) pos = std::max<int64_t>(pos, d.distanceAbove + kClearance);
  if ((d.flags2 & kArticulationBetweenLines) != 0 && pos > -kStaffHeight && pos < kClearance)
    pos = pos > 0 ? kClearance : ((pos + 1) / kStaffSpace) * kStaffSpace - kClearance;
  if (pos - c.base < kClearance) pos += kStaffSpace;
  c.position = pos;
}

// ... and below it.
void PlaceBelow(const EDTArticulationDefinition2010& d, int64_t bottom, int vOffset, Candidate& c) {
  c.character = (d.flags2 & kArticulationNoCharacterBelow) != 0 ? 0
                : (d.flags & kArticulationAltBelow) != 0       ? LowByte(d.altChar)
                                                                : LowByte(d.mainChar);
  const int64_t distance = int64_t{c.direction} * d.distanceBelow;
  c.base = bottom + distance;
  int64_t pos = c.base - int64_t{c.direction} * vOffset;
  if ((d.flags & kArticulationOutsideStaff) != 0) pos = std::min<int64_t>(pos, distance - kStaffHeight);
  if ((d.flags2 & kArticulationBetweenLines) != 0 && pos > -kStaffHeight && pos < kClearance)
    pos = pos > 0 ? kClearance : (pos / kStaffSpace) * kStaffSpace - kClearance;
  c.position = pos;
}

// The articulations of the end's note on the slur's side, in this pass: the
// highest and the lowest.
struct Candidates {
  std::optional<Candidate> highest;
  std::optional<Candidate> lowest;
};

Candidates CollectCandidates(const SlurCollisionOptions& o, const SlurNote& note, const NoteExtent& extent,
                             bool above, int pass) {
  Candidates found;
  for (int index = 0;; ++index) {
    EDTArticulationAssign assignment{};
    if (!fx_loadentrydetail(kTagArticulationAssign, note.entry.entryNumber, index, &assignment,
                            static_cast<int>(sizeof assignment)))
      break;
    const int number = assignment.definition;
    if (NumInString(number, o.ignored)) continue;
    if (NumInString(number, o.aboveTip) != (pass == 1)) continue;
    EDTArticulationDefinition2010 definition{};
    if (!fx_loadotherwithversion(kTagArticulationDef, number, 0, &definition, static_cast<int>(sizeof definition),
                                 kVersion2010))
      continue;
    if (Host.FinaleVersion >= kFirstSkipYear && (definition.flags & kArticulationSkip) != 0) continue;
    Candidate c;
    c.number = number;
    c.fontWord = definition.fontWord;
    c.index = index;
    if (PlacedAbove(definition, note.stemUp, c.direction) != above) continue;
    if (above)
      PlaceAbove(definition, extent.top, assignment.vOffset, c);
    else
      PlaceBelow(definition, extent.bottom, assignment.vOffset, c);
    int offCenter = 0;
    if (!RecognizeArticulation(c.character, number, c.fontWord, o, nullptr, nullptr, &offCenter)) continue;
    c.position += int64_t{c.direction} * offCenter;
    if (!found.highest || c.position > found.highest->position) found.highest = c;
    if (!found.lowest || c.position < found.lowest->position) found.lowest = c;
  }
  return found;
}

// Moves an articulation that goes above the slur tip past the slur end, when
// it reaches it, and only further away from the note.
void MoveAboveTip(const SlurNote& note, const Candidate& c, bool above, int64_t target, int adjustment,
                  int offCenter) {
  EDTArticulationAssign assignment{};
  if (!fx_loadentrydetail(kTagArticulationAssign, note.entry.entryNumber, c.index, &assignment,
                          static_cast<int>(sizeof assignment)))
    return;
  const int64_t v = int64_t{c.direction} * assignment.vOffset;
  const int64_t share = int64_t{kTipShareNumerator} * adjustment / kTipShareDenominator;
  const bool reaches = above ? v + c.base + share >= target : v + c.base - share <= target;
  if (!reaches) return;
  int64_t d = above ? adjustment + target - c.base : std::llabs(adjustment + c.base - target);
  d = above ? d - offCenter : d + offCenter;
  if (d <= v) return;
  assignment.vOffset = Narrow16(c.direction * d);
  fx_saveentrydetail(kTagArticulationAssign, note.entry.entryNumber, c.index, &assignment,
                     static_cast<int>(sizeof assignment));
}

// The slur and the two notes it joins, for one run of the resolution.
class SlurEnds {
 public:
  SlurEnds(const SlurCollisionOptions& o, EDTSmartShapeNative& record, const SlurNote& first, const SlurNote& last,
           int slot)
      : o_(o), record_(record), first_(first), last_(last), slot_(slot) {}

  // Pass 0 and pass 1; true when a slur end moved.
  bool Resolve() {
    for (int pass = 0; pass < 2; ++pass) {
      moved_ = false;
      // When one end moved, the other one follows (the start again after the end).
      for (int l = 0; l <= (moved_ ? 2 : 1); ++l) HandleEnd(pass, l == 1);
    }
    return changed_;
  }

 private:
  void HandleEnd(int pass, bool atEnd) {
    SSTERMSEG& segment = atEnd ? record_.end : record_.start;
    SSENDPTADJ& adjustment = segment.endPointAdj;
    if (pass == 0 && o_.ignorePlaced && (adjustment.hOffset != 0 || adjustment.vOffset != 0)) return;
    const SlurNote& note = atEnd ? last_ : first_;
    if ((note.entry.flags & kEntryHasArticulations) == 0) return;
    const int measure = segment.endPoint.measure;
    const std::optional<NoteExtent> extent = MeasureNote(slot_, measure, note);
    if (!extent) {
      WarnNoMetrics(measure);
      return;
    }
    const bool above = IsSlurAbove(record_, first_.stemUp, last_.stemUp, note.layer, note.severalLayers);
    const Candidates found = CollectCandidates(o_, note, *extent, above, pass);
    if (!found.highest) return;
    const Candidate& chosen = above ? *found.highest : *found.lowest;

    const int64_t edge = above ? extent->top : extent->bottom;
    const int64_t target = pass == 1 && (adjustment.context & kPlacedEnd) == kPlacedEnd
                               ? edge + adjustment.vOffset
                               : (above ? extent->top + kClearance : extent->bottom - kClearance);
    bool aboveTip = NumInString(chosen.number, o_.aboveTip);
    int size = 0;
    int offCenter = 0;
    RecognizeArticulation(chosen.character, chosen.number, chosen.fontWord, o_, &aboveTip, &size, &offCenter);
    if (aboveTip) {
      MoveAboveTip(note, chosen, above, target, size, offCenter);
      return;
    }
    if (!moved_ && (target < found.lowest->position - size || target > found.highest->position + size)) return;
    moved_ = !moved_;
    adjustment.vOffset = above ? Narrow16(chosen.position + size - extent->top)
                               : Narrow16(-std::llabs(chosen.position - size - extent->bottom));
    adjustment.context = (atEnd ? kEndContext : kStartContext)[note.stemUp ? 1 : 0][above ? 1 : 0];
    changed_ = true;
  }

  const SlurCollisionOptions& o_;
  EDTSmartShapeNative& record_;
  const SlurNote& first_;
  const SlurNote& last_;
  int slot_;
  bool moved_ = false;
  bool changed_ = false;
};

bool FindSlurNote(int slot, const SSENDPT& point, int key, int key2, SlurNote& note) {
  return FindEntry(0, slot, point.measure, point.GetEntryNum(), note.entry, &note.layer, &note.severalLayers, false,
                   &note.stemUp, point.staff, key, nullptr, static_cast<int>(FindEntryMode::ByNumber), Runs.transposed,
                   key2);
}

}  // namespace

namespace {

// The rows of its options dialog that it reads, by name.
constexpr NumberRow kSmallAdjustment{"smallAdjustment", 10, u"Adjustment type 1 (small: staccato, tenuto, etc.)"};
constexpr NumberRow kBigAdjustment{"bigAdjustment", 11, u"Adjustment type 2 (big: accents etc.)"};
constexpr CheckRow kIgnorePlaced{"ignorePlaced", 12, u"Ignore manually or plug-in positioned slurs"};
constexpr CheckRow kRecognize{"recognize", 13, u"Recognize articulation types automatically"};
constexpr TextRow kIgnored{"ignored", 14, u"but ignore these:"};
constexpr TextRow kSmallOnes{"smallOnes", 15, u"Set these articulations to adj. type 1:"};
constexpr TextRow kBigOnes{"bigOnes", 16, u"type 2:"};
constexpr TextRow kAboveTip{"aboveTip", 17, u"Move these articulation numbers above the slur tip:"};
constexpr TextRow kOffCenter{"offCenter", 18, u"Articulations with vertically off-center handles (such as the accent):"};
constexpr NumberRow kOffCenterCorrection{"offCenterCorrection", 19, u"Correct off-centered handles by:"};
constexpr OptionRow kOptionRows[] = {kSmallAdjustment, kBigAdjustment, kIgnorePlaced, kRecognize, kIgnored,
                                     kSmallOnes, kBigOnes, kAboveTip, kOffCenter, kOffCenterCorrection};

}  // namespace

SlurCollisionOptions SlurCollisionOptions::Read(const TOptionValues& values) {
  SlurCollisionOptions o;
  o.smallAdjustment = kSmallAdjustment.Value(values);
  o.bigAdjustment = kBigAdjustment.Value(values);
  o.ignorePlaced = kIgnorePlaced.Checked(values);
  o.recognize = kRecognize.Checked(values);
  o.ignored = kIgnored.Text(values);
  o.smallOnes = kSmallOnes.Text(values);
  o.bigOnes = kBigOnes.Text(values);
  o.aboveTip = kAboveTip.Text(values);
  o.offCenter = kOffCenter.Text(values);
  o.offCenterCorrection = kOffCenterCorrection.Value(values);
  return o;
}

bool NumInString(int number, const std::string& list) {
  const std::string item = std::to_string(number);
  std::string text = list;
  while (true) {
    const size_t at = text.find(item);
    if (at == std::string::npos) return false;
    const size_t after = at + item.size();
    if ((at == 0 || IsSeparator(text[at - 1])) && (after == text.size() || IsSeparator(text[after]))) return true;
    // On behind this occurrence: past the rest of its number and the separators after it.
    text.erase(0, at + 1);
    size_t skip = 0;
    while (skip < text.size() && IsDigit(text[skip])) ++skip;
    while (skip < text.size() && IsSeparator(text[skip])) ++skip;
    text.erase(0, skip);
  }
}

bool RecognizeArticulation(int character, int number, uint16_t fontWord, const SlurCollisionOptions& o,
                           bool* aboveTip, int* adjustment, int* offCenter) {
  int size = 0;
  int off = offCenter != nullptr ? *offCenter : 0;
  if (o.recognize) {
    if (OneOf(kSmallCharacters, character)) {
      size = o.smallAdjustment;
      off = kSmallOffCenter;
    } else if (OneOf(kAccentCharacters, character)) {
      size = o.bigAdjustment;
      const std::string font = FontNameUpper(LowByte(fontWord));
      off = font.find("MAESTRO") != std::string::npos    ? kAccentOffCenterMaestro
            : font.find("PETRUCCI") != std::string::npos ? kAccentOffCenterPetrucci
                                                         : kAccentOffCenter;
    } else if (OneOf(kMarcatoCharacters, character)) {
      size = o.bigAdjustment;
      off = kMarcatoOffCenter;
    } else if (OneOf(kAboveTipCharacters, character)) {
      size = o.bigAdjustment;
      off = kAboveTipOffCenter;
      if (aboveTip != nullptr) *aboveTip = true;
    } else if (OneOf(kOtherBigCharacters, character)) {
      size = o.bigAdjustment;
    }
  }
  if (NumInString(number, o.smallOnes))
    size = o.smallAdjustment;
  else if (NumInString(number, o.bigOnes))
    size = o.bigAdjustment;
  if (offCenter != nullptr) {
    if (NumInString(number, o.offCenter)) off = o.offCenterCorrection;
    *offCenter = static_cast<int>(int64_t{off} * (fontWord / kFontSizeUnit) / kNominalSize);
  }
  if (adjustment != nullptr) *adjustment = size;
  return size != 0;
}

bool ResolveSlurCollisions(const SlurCollisionOptions& o, EDTSmartShapeNative& record, const EREGION& region) {
  const SSENDPT& startPoint = record.start.endPoint;
  const SSENDPT& endPoint = record.end.endPoint;
  const int key = FX_GetKeySig(startPoint.measure, startPoint.staff, 0, 0, kVersionCurrent);
  const int key2 = Runs.transposed ? FX_GetKeySig(startPoint.measure, startPoint.staff, 1, 0, kVersionCurrent) : key;
  const int startSlot = FX_InstToSlot(startPoint.staff, 0, kVersionCurrent);
  const int endSlot = FX_InstToSlot(endPoint.staff, 0, kVersionCurrent);
  SlurNote first;
  SlurNote last;
  if (!FindSlurNote(startSlot, startPoint, key, key2, first)) return false;
  if (!FindSlurNote(endSlot, endPoint, key, key2, last)) return false;
  if (!InRegion(startPoint.measure, first.entry.position, region, startPoint.staff) &&
      !InRegion(endPoint.measure, last.entry.position, region, endPoint.staff))
    return false;
  const bool frozenStem = ((first.entry.flags | last.entry.flags) & kEntryFreezeStem) != 0;
  if (first.stemUp != last.stemUp && frozenStem) return false;
  return SlurEnds(o, record, first, last, startSlot).Resolve();
}

ToolOptionRows SlurCollisionOptionRows() { return {kUtilityModifySlurs, kOptionRows}; }

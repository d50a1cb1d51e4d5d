// The part markings of a staff: texts such as '1.', '2.', '1.2.', 'II',
// 'a2', 'solo', 'tutti', '3RD' or 'S.' placed near the notes, and the names
// of groups that bracket the staff alone. They are read into part numbers
// and players codes, written into the note slots of the staff's step table,
// and deleted on request.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "forms/messages.h"
#include "host/caret_strip.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "model/groups.h"
#include "model/layer_frames.h"
#include "model/time_steps.h"
#include "textexpr/text_expressions.h"
#include "tools/parts/part_distribution.h"

namespace {

// The place in the array plus one is the part number, so 'IV' at index 3 is part 4. Matches are
// exact and in capitals.
constexpr std::array<const char*, 9> kRomans = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
constexpr size_t kMostRightHalf = 100;
// How a number was written. The two halves of a text must agree in it, which lets '1.2.' through
// and refuses '1.II'. Ordinals such as '1ST' stay at kStyleNone.
constexpr int kStyleNone = 0;
constexpr int kStyleDigit = 1;
constexpr int kStyleSynonym = 2;
constexpr int kStyleRoman = 3;
constexpr uint16_t kExprShapeFlag = 0x2000;
constexpr uint16_t kExprOneStaffFlag = 0x1000;
constexpr uint16_t kEnclosedFlag = 0x0800;
constexpr size_t kGroupFullNameHeight = 8;    // byte of the full name's vertical offset
constexpr size_t kGroupShortNameHeight = 26;  // and of the abbreviated name's
constexpr int kMostExpressionsPerMeasure = 32767;

bool IsPart(int part) { return part >= 1 && part <= kMostGroupStaves; }

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string Upper(std::string text) {
  // toupper takes the value of an unsigned char; a plain char above 127 may be negative and so
  // outside its range.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Stops at a zero unit and puts '?' for a unit above 255, so each unit read still gives one
// character.
std::string Narrow(const eu16string& text) {
  std::string out;
  for (const unsigned short unit : text.units()) {
    if (unit == 0) break;
    out.push_back(unit < 256 ? static_cast<char>(unit) : '?');
  }
  return out;
}

int RomanIndex(const std::string& text) {
  for (size_t i = 0; i < kRomans.size(); ++i)
    if (text == kRomans[i]) return static_cast<int>(i);
  return -1;
}

// The plain text of a text expression definition, trimmed and upper-cased.
std::string MarkingText(const TTxtExprRec& definition) {
  // The Unicode text is read only when the plain text is empty. The carets are stripped in place,
  // hence the writable buffer with its own closing zero.
  std::string text = definition.Text();
  if (text.empty()) text = Narrow(definition.UnicodeText());
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  txt_strip_carets(buffer.data());
  return Upper(Trimmed(std::string(buffer.data())));
}

// The text expressions placed on the staff alone in the measure before `endEdu`.
std::vector<TMarking> LoadMarkings(int measure, int staff, int32_t endEdu) {
  // A marking at endEdu itself is outside. The order is kept, so the incis still ascend, which the
  // deletion below relies on.
  std::vector<TMarking> markings = MeasureMarkings(measure);
  std::erase_if(markings, [&](const TMarking& m) { return m.staff != staff || m.position >= endEdu; });
  return markings;
}

// Definition numbers count from 1, the list from 0. A number outside the list gives null, and the
// callers skip that marking.
const TTxtExprRec* DefinitionOf(int number) {
  if (number < 1 || number > TE->Count()) return nullptr;
  return TE->Get(number - 1);
}

bool Enclosed(const TTxtExprRec& definition) { return (definition.Flags() & kEnclosedFlag) != 0; }

// Copies the bytes out, so the offset need not be aligned; it must leave two bytes inside the
// record.
int16_t GroupWord(const EDTGroupSpec& spec, size_t offset) {
  int16_t word = 0;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(&spec) + offset, sizeof word);
  return word;
}

}  // namespace

// Keeps the list sorted from the highest entry down. Among equal heights the one added earlier
// stays in front: 30 added to 50, 30, 10 becomes the third.
void AddPA(const TPartAss& entry, TPartAssList& list) {
  const auto lower = std::find_if(list.begin(), list.end(), [&](const TPartAss& e) { return e.Height < entry.Height; });
  list.insert(lower, entry);
}

std::vector<TMarking> MeasureMarkings(int measure) {
  std::vector<TMarking> markings;
  // The first inci that fails to load ends the reading. Skipped records still use up an inci, so
  // the one stored names the record itself and serves to delete it.
  for (int inci = 0; inci < kMostExpressionsPerMeasure; ++inci) {
    EDTScoreExpressionWrap record{};
    if (!record.fxload(measure, inci)) break;
    if ((record.getflag() & kExprShapeFlag) != 0 || (record.getflag() & kExprOneStaffFlag) == 0) continue;
    markings.push_back({inci, record.getinst(), record.getedu(), record.getlineadd(), record.getdynumber()});
  }
  return markings;
}

// Tries the forms that name a single part, then cuts the text in two and reads each half by
// calling itself; the halves are shorter, so this ends. On success `parts` holds `count` numbers;
// on failure count is 0 and what stands in `parts` means nothing.
bool TPartDistribution::InterpretInstNum(const std::string& text, std::array<int, kMostMarkedParts>& parts,
                                         int& count, bool enclosed, int& style) {
  style = kStyleNone;
  count = 0;
  if (text.empty()) return false;
  if (text == "I") {
    if (enclosed) return false;  // a boxed I is a rehearsal letter
    // The answer holds while LoneIAsked stays set, so a later lone I, also as a half of 'I/II',
    // follows it without a new question.
    if (!LoneIAsked) {
      LoneIAccepted = _Question(0,
                                AnsiString("A single capital I without enclosure was found. Can this safely be "
                                           "interpreted as instrument 1.?"),
                                AnsiString("Ein einfacher gro\xDF" "er Buchstabe I ohne Einrahmung wurde gefunden. "
                                           "Kann dies als Instrument 1. interpretiert werden?"),
                                0, 0);
      LoneIAsked = true;
    }
    if (!LoneIAccepted) return false;
  }
  // One part is assumed for the single forms below; the split sets the count back to 0 before it
  // reads the halves.
  count = 1;
  const size_t length = text.size();
  if (length == 3) {
    int part = 0;
    bool ordinal = true;
    if (text == "1ST") part = 1;
    else if (text == "2ND") part = 2;
    else if (text == "3RD") part = 3;
    else if (text[1] == 'T' && text[2] == 'H') part = static_cast<unsigned char>(text[0]) - '0';
    else ordinal = false;
    if (ordinal) {
      // Only parts the plan can hold count: 'ZTH' or '!TH' name none.
      if (!IsPart(part)) {
        count = 0;
        return false;
      }
      parts[0] = part;
      return true;
    }
  }
  if (length == 2 && text[1] == '.') {
    if (text[0] >= '1' && text[0] <= '9') {
      parts[0] = text[0] - '0';
      style = kStyleDigit;
      return true;
    }
    // The place of the letter among the synonyms gives the part: with 'SATB', 'T.' is part 3. This
    // comes before the Romans, so a synonym V takes 'V.' away from part 5.
    const std::string synonyms = Upper(Options.synonyms);
    const auto at = synonyms.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
    if (at != std::string::npos && IsPart(static_cast<int>(at) + 1)) {
      parts[0] = static_cast<int>(at) + 1;
      style = kStyleSynonym;
      return true;
    }
  }
  if (length > 1 && text.back() == '.') {
    const int roman = RomanIndex(text.substr(0, length - 1));
    if (roman >= 0) {
      parts[0] = roman + 1;
      style = kStyleRoman;
      return true;
    }
  }
  if (const int roman = RomanIndex(text); roman >= 0) {
    parts[0] = roman + 1;
    style = kStyleRoman;
    return true;
  }
  // Split into two halves (positions from 1).
  size_t split = 0;
  bool dropped = false;
  // The first separator of this list that occurs wins, not the leftmost in the text: '1.-2.,3.' is
  // cut at the comma, then its left half at the hyphen, giving 1, 2 and 3.
  for (const char separator : {',', ' ', '/', '&', '-'}) {
    const auto at = text.find(separator);
    if (at != std::string::npos) {
      split = at + 1;
      dropped = true;
      break;
    }
  }
  if (split == 0) {
    // Without a separator the cut follows the first dot: in '1.2.' split is 3 and the halves are
    // '1.' and '2.'. Without a usable dot it falls in the middle: '1ST2ND' has split 4 and gives
    // '1ST' and '2ND'.
    const auto dot = text.find('.');
    const size_t d = dot == std::string::npos ? 0 : dot + 1;
    if (d + 1 >= 3 && d + 1 < length) split = d + 1;
    else if (length > 2) split = length / 2 + 1;
  }
  count = 0;
  if (split == 0 || split >= length) return false;
  const std::string left = Trimmed(text.substr(0, split - 1));
  // A separator at position split is left out; otherwise split is the first character of the right
  // half and stays.
  const std::string right = Trimmed(text.substr(dropped ? split : split - 1, kMostRightHalf));
  if (left.empty() || right.empty()) return false;
  if (!InterpretInstNum(left, parts, count, enclosed, style)) {
    count = 0;
    return false;
  }
  // The word adds no number: '1.SOLO' gives part 1 alone.
  if (right == "SOLO" || right == "SOLA") return true;
  std::array<int, kMostMarkedParts> more{};
  int moreCount = 0;
  int moreStyle = 0;
  if (!InterpretInstNum(right, more, moreCount, enclosed, moreStyle) || moreStyle != style) {
    count = 0;
    return false;
  }
  // Parts beyond kMostMarkedParts are dropped, and the text still counts as recognised.
  for (int i = 0; i < moreCount && count < kMostMarkedParts; ++i) parts[static_cast<size_t>(count++)] = more[static_cast<size_t>(i)];
  return true;
}

// Adds what the text names to the list whatever the options say. The return value matters for
// deletion: solo, tutti and 'A2' depend on their options, part numbers do not. The text is changed
// on the way, so callers hand in a copy.
bool TPartDistribution::MakePA(std::string& text, TPartAssList& list, int height, int spare, bool enclosed) {
  int32_t players = 0;
  bool soloTutti = false;
  if (text == "SOLO" || text == "SOLA") players = kPlayersSolo;
  if (text == "TUTTI") players = kPlayersTutti;
  soloTutti = players != 0;
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  // '[A2]' reads as 'A2', '[1.]' as '1.'; a "(" is no bracket here.
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) > 'Z' &&
      (text[1] == 'A' || std::isdigit(static_cast<unsigned char>(text[1])) != 0)) {
    // The closing bracket is looked for only once an opening one went: '[1.]' becomes '1.]' and
    // then '1.'.
    text.erase(0, 1);
    const size_t n = text.size();
    if (n >= 3 && (text[n - 2] == '.' || std::isdigit(static_cast<unsigned char>(text[n - 2])) != 0) &&
        static_cast<unsigned char>(text[n - 1]) > 'Z')
      text.erase(n - 1);
  }
  if (text.size() == 2 && text[0] == 'A' && text[1] >= '1' && text[1] <= '9') players = text[1] - '0';
  if (players != 0) {
    // Part 0 means that no part is named; the merge at the steps may fill it in later.
    AddPA({0, players, height, spare}, list);
    return soloTutti ? Options.soloTutti : Options.players;
  }
  std::array<int, kMostMarkedParts> parts{};
  int count = 0;
  int style = 0;
  const bool recognised = InterpretInstNum(text, parts, count, enclosed, style);
  for (int i = 0; i < count; ++i) AddPA({parts[static_cast<size_t>(i)], 0, height, spare}, list);
  return recognised;
}

int TPartDistribution::InterpretAssignments(int measure, int staffIndex, const LayerFrames& frames, bool deleteMode,
                                            int32_t startEdu, int32_t endEdu, int& minPart, const TGroups* groups) {
  const int staff = StaffAt(staffIndex);
  const std::vector<TMarking> markings = LoadMarkings(measure, staff, endEdu);
  if (deleteMode) {
    // Runs from the last inci to the first, so that a deletion cannot shift the incis still to
    // come.
    for (auto it = markings.rbegin(); it != markings.rend(); ++it) {
      // With startEdu 0 a marking placed before the start of the measure is taken too.
      if (startEdu != 0 && it->position < startEdu) continue;
      const TTxtExprRec* definition = DefinitionOf(it->definition);
      if (definition == nullptr) continue;
      std::string text = MarkingText(*definition);
      TPartAssList scratch;
      if (MakePA(text, scratch, it->height, 0, Enclosed(*definition)))
        fx_deleteother(kTagScoreExpressionOther, measure, it->inci);
    }
    return 0;
  }
  return InterpretAssignments(measure, staffIndex, frames, markings, startEdu, endEdu, minPart, groups);
}

int TPartDistribution::InterpretAssignments(int measure, int staffIndex, const LayerFrames& frames,
                                            const std::vector<TMarking>& markings, int32_t startEdu, int32_t endEdu,
                                            int& minPart, const TGroups* groups) {
  const int staff = StaffAt(staffIndex);
  const auto ours = [&](const TMarking& m) { return m.staff == staff && m.position < endEdu; };
  // Nothing to read at any step: the table keeps its empty marks.
  if (groups == nullptr && std::none_of(markings.begin(), markings.end(), ours)) return 0;
  TNInfo& table = *StepTables[static_cast<size_t>(staffIndex)];
  const int32_t duration = SafeGetMeasureDuration(static_cast<short>(staff), static_cast<short>(measure));
  int highest = 0;
  bool noteMet = false;
  for (int k = 0; k < table.stepCount; ++k) {
    TStepDesc& step = table.steps[static_cast<size_t>(k)];
    const int32_t t = step.position;
    if (t < startEdu || t >= endEdu) continue;
    TPartAssList list;
    const int32_t previous = k > 0 ? table.steps[static_cast<size_t>(k - 1)].position : prevEDU(frames, t);
    const int32_t next = k + 1 < table.stepCount ? table.steps[static_cast<size_t>(k + 1)].position : duration;
    // A step takes the markings from a fifth of the way after the step before it up to a fifth of
    // the way to the next. With steps at 0, 1024 and 2048, the middle one takes 204 to 1227. The
    // high bound of one step is the low bound of the next, so no marking falls to two steps.
    const int32_t low = (t + 4 * previous) / 5;
    const int32_t high = (next + 4 * t) / 5;
    // Taken backwards, so of markings at one height the later record stands first in the list.
    for (auto it = markings.rbegin(); it != markings.rend(); ++it) {
      if (!ours(*it) || (t != 0 && it->position < low) || it->position >= high) continue;
      const TTxtExprRec* definition = DefinitionOf(it->definition);
      if (definition == nullptr) continue;
      std::string text = MarkingText(*definition);
      MakePA(text, list, it->height, 0, Enclosed(*definition));
    }
    if (groups != nullptr) {
      for (const TGroupRec& group : groups->Items) {
        // Only a group that spans this staff alone counts. Its name joins the list at each step in
        // range and is ranked by its height among the markings.
        if (group.Record.firstStaff != staff || group.Record.lastStaff != staff) continue;
        std::string name = Narrow(group.Name);
        const int height = GroupWord(group.Record, measure == 1 ? kGroupFullNameHeight : kGroupShortNameHeight);
        MakePA(name, list, height, 0, false);
      }
    }
    // Merge a part into the solo above it and the like. An entry that moves
    // into place j after an erase is examined in its turn.
    int named = 0;
    size_t j = 0;
    while (j < list.size()) {
      // Counted before any merge, so a part that moves into an entry above it is still counted,
      // and just once.
      if (list[j].Part != 0) ++named;
      bool erased = false;
      if (j > 0) {
        const auto earlier = list.begin() + static_cast<std::ptrdiff_t>(j);
        if (list[j].Part != 0 && list[j].Players == 0) {
          // Solo above '1.' becomes one entry, part 1 with the solo code. The search starts at the
          // top, so the highest entry without a part gets it.
          const auto free = std::find_if(list.begin(), earlier, [](const TPartAss& e) { return e.Part == 0; });
          if (free != earlier) {
            free->Part = list[j].Part;
            list.erase(earlier);
            erased = true;
          }
        } else if (list[j].Part == 0 && list[j].Players != 0) {
          // The reverse case: '1.' above 'A2' becomes part 1 with 2 players.
          const auto free = std::find_if(list.begin(), earlier, [](const TPartAss& e) { return e.Players == 0; });
          if (free != earlier) {
            free->Players = list[j].Players;
            list.erase(earlier);
            erased = true;
          }
        }
      }
      if (!erased) ++j;
    }
    // Read before noteMet is updated: the marks of leading rests and also of the first step with
    // notes go to step 0, later ones to their own step.
    const int target = noteMet ? k : 0;
    if (step.noteCount > 0) noteMet = true;
    // The part numbers are used only when they cover the step's notes. For a chord of three,
    // '1.2.' alone is skipped, while 'A2' alone still passes on its players code, without a part.
    const bool all = named >= step.noteCount;
    if (!all && static_cast<int>(list.size()) <= named) continue;
    if (list.size() == 1 && list[0].Part != 0 && list[0].Players == 0) list[0].Players = 1;
    TStepDesc& into = table.steps[static_cast<size_t>(target)];
    size_t slot = 0;
    for (const TPartAss& entry : list) {
      if (slot >= static_cast<size_t>(kSlotsPerStep)) break;
      if (!all && entry.Players == 0) continue;
      TStepSlot& s = into.slots[slot];
      Marked[static_cast<size_t>(staffIndex)] = true;
      if (all) s.MarkedPart = static_cast<uint8_t>(entry.Part);
      // More parts than slots means that they share notes: '1.2.' on a step with one slot gives
      // parts 1 and 2 with 2 players each.
      s.MarkedPlayers = static_cast<uint8_t>(named > step.slotCount && entry.Players == 0 ? named : entry.Players);
      highest = std::max(highest, entry.Part);
      // Only ever lowered here, so the caller must set a starting value; it stays as given when no
      // part is read.
      if (entry.Part != 0) minPart = std::min(minPart, entry.Part);
      ++slot;
    }
  }
  return highest;
}

// Cue-sheet import: the lines of the sheet, field by field, into measure
// expressions, measure specs and streamer shapes.
#include "tools/io/cue_sheet_import.h"

#include <finale_plugin.h>
#include <vcl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/misc_kernel.h"
#include "engine/score_comments.h"
#include "forms/messages.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/smart_shape_records.h"
#include "textexpr/text_expressions.h"
#include "tools/io/file_image.h"

namespace {

using namespace cue_sheet_rows;

constexpr EXTAG kTagCustomLine = MakeExtag('O', '\x06', 'l', 's');
constexpr int kCustomLineSize = 72;
constexpr int kFirstLineStyle = 1;
constexpr int kLastLineStyle = 199;
// Anything after the tenth field of a line is not split off and has no effect.
constexpr size_t kFieldsRead = 10;
constexpr int kEdu = 1024;
// Durations count 1024 to the quarter note, hence 4096 to the whole; dividing this by the beat
// unit gives the length of one beat.
constexpr int kWholeEdu = 4096;
constexpr int kMaxBeats = 99;
constexpr int kMaxBeatUnit = 64;

constexpr int kBold = 1;
constexpr int kItalic = 2;
constexpr int kPlain = 0;
constexpr int kTempoFlags = 0x1001;
constexpr uint16_t kEnclosedFlag = 0x0800;

constexpr int kHeaderFileOffset = 122;
constexpr int kHeaderDateOffset = 66;
constexpr int kStartOffset = 10;
// The drops are subtracted from the height chosen for hits, so the three texts of a hit stand one
// below the other: time at the full height, note 56 lower, hit text 133 lower.
constexpr int kHitNoteDrop = 56;
constexpr int kHitTextDrop = 133;
constexpr int kHitTextGrowth = 4;
constexpr int kElapsedGrowth = 2;
constexpr int kStreamerHeight = 33;

// The three enclosures: six 16-bit words each.
using EnclosureWords = std::array<int16_t, 6>;
constexpr EnclosureWords kHeaderEnclosure = {0, 0, 4, 2, 160, 0x1001};
constexpr EnclosureWords kHitTimeEnclosure = {14, 0, 0, 2, 160, 0x1001};
constexpr EnclosureWords kHitTextEnclosure = {0, 0, -14, 2, 160, 0x1001};

// The number in a field, or `fallback` when it is none.
int Number(const std::string& field, int fallback) {
  if (field.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(field.c_str(), &end, 10);
  // The whole field has to be a number: "12" gives 12, but "12a" and "4.5" give the fallback.
  if (end == field.c_str() || *end != '\0') return fallback;
  return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Pads the shorter of the two texts with blanks to the other's length.
void PadToSameLength(std::string& a, std::string& b) {
  const size_t length = std::max(a.size(), b.size());
  a.resize(length, ' ');
  b.resize(length, ' ');
}

std::optional<EDTMeasureSpec2014> MeasureSpec(int measure) {
  // The range is tested before the cast to short, since a larger number would wrap round and name
  // a different measure.
  if (measure < 1 || measure > std::numeric_limits<int16_t>::max()) return std::nullopt;
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return std::nullopt;
  return spec;
}

// One run's writer of expressions.
class CueSheetWriter {
 public:
  // Keeps only a reference to the options, so they have to outlive the writer.
  CueSheetWriter(const TOptionValues& values, int staff) : values_(values), staff_(staff) {}

  // Places `text` as a measure expression of `measure`; the definition's
  // number, 0 when none was had or the measure does not exist.
  int Place(int measure, const std::string& text, int style, int verticalOffset, int position = 0, int flags = 0,
            int value = 0, int secondValue = 0, int size = 0) {
    // Tested before GetDy, so no definition is asked for when the measure does not exist.
    if (!MeasureSpec(measure)) return 0;
    // A size of 0 stands for the font size chosen in the options.
    const int definition = TE->GetDy(text, kFont.Text(values_).c_str(), size == 0 ? kFontSize.Value(values_) : size,
                                     style, flags, value, secondValue, 0);
    if (definition <= 0) return 0;
    EDTScoreExpression2009 record{};
    InitScoreExp(record, definition, position, verticalOffset, staff_, 0);
    int cmper = measure;
    int inci = -1;
    fx_createother(kTagScoreExpressionOther, cmper, inci, &record, static_cast<int>(sizeof record));
    return definition;
  }

  // Gives the definition the enclosure and saves it.
  static void Enclose(int definition, const EnclosureWords& words) {
    // Callers pass the result of Place straight in, so its failure value 0 has to end here
    // quietly.
    if (definition <= 0) return;
    for (int i = 0; i < TE->Count(); ++i) {
      TTxtExprRec& rec = *TE->Get(i);
      if (rec.number != definition) continue;
      // The words are copied byte for byte over Finale's record, so a difference in size must stop
      // the build.
      static_assert(sizeof(EDTEnclosure) == sizeof(EnclosureWords));
      std::memcpy(&rec.enclosure, words.data(), sizeof rec.enclosure);
      rec.SetFlag(static_cast<unsigned short>(rec.Flags() | kEnclosedFlag));
      // Get counts the entries from 0, while SaveOne is given the place counted from 1.
      TE->SaveOne(i + 1, false);
      return;
    }
  }

  int Staff() const { return staff_; }
  const TOptionValues& Values() const { return values_; }

 private:
  const TOptionValues& values_;
  int staff_;
};

void SetMeasureFlags(int measure, uint16_t flags14, uint16_t flags12) {
  std::optional<EDTMeasureSpec2014> spec = MeasureSpec(measure);
  if (!spec) return;
  // The flags are added to those the measure already has, so nothing set earlier is lost.
  spec->flags |= flags14;
  spec->flags12 |= flags12;
  fx_savemeasurespec(static_cast<short>(measure), *spec);
}

// The two line styles of the streamers, found among the document's or made.
std::array<int, 2> StreamerLineStyles() {
  // Each style is built as a complete record with zeros in all other bytes. The search below
  // compares all 72 bytes, so a document's style is reused only when it matches entirely, and
  // repeated imports find the styles made before.
  std::array<std::array<uint8_t, kCustomLineSize>, 2> styles{};
  const int16_t words[2][5] = {{960, 3, 3648, 0, 1}, {960, 3, -3648, -1, -1}};
  const size_t offsets[5] = {2, 16, 22, 24, 26};
  for (int s = 0; s < 2; ++s)
    for (int w = 0; w < 5; ++w) std::memcpy(styles[s].data() + offsets[w], &words[s][w], sizeof(int16_t));
  std::array<int, 2> numbers{0, 0};
  for (int n = kFirstLineStyle; n <= kLastLineStyle && (numbers[0] == 0 || numbers[1] == 0); ++n) {
    std::array<uint8_t, kCustomLineSize> record{};
    // Line style numbers may have gaps, so a failed load skips only that number.
    if (!fx_loadother(kTagCustomLine, n, 0, record.data(), kCustomLineSize)) continue;
    for (int s = 0; s < 2; ++s)
      if (numbers[s] == 0 && record == styles[s]) numbers[s] = n;
  }
  for (int s = 0; s < 2; ++s) {
    if (numbers[s] != 0) continue;
    int cmper = 0xFFFF;
    int inci = 0;
    // After a successful call cmper holds the new style's number. On failure the number stays 0,
    // which DrawStreamer skips.
    if (fx_createother(kTagCustomLine, cmper, inci, styles[s].data(), kCustomLineSize)) numbers[s] = cmper;
  }
  return numbers;
}

// The streamer that leads up to a hit at `position` of `measure`.
void DrawStreamer(const CueSheetWriter& writer, int measure, int position) {
  const std::array<int, 2> styles = StreamerLineStyles();
  int startMeasure = measure;
  // The start lies the chosen length before the hit and may fall into the previous measure. With a
  // hit at 1024 and a length of 4096 it is -3072; adding a previous measure of 4096 gives 1024
  // there.
  int32_t start = position - kStreamerLength.Value(writer.Values());
  if (start < 0 && measure > 1) {
    startMeasure = measure - 1;
    start += FX_GetMeasureDuration(static_cast<int16_t>(writer.Staff()), static_cast<int16_t>(startMeasure),
                                   kVersionCurrent);
  }
  // The streamer reaches back one measure at most. If it is longer than that, or the hit is in
  // measure 1, it begins at the start of the measure reached.
  start = std::max<int32_t>(start, 0);
  const int16_t height = static_cast<int16_t>(kHits.Value(writer.Values()) + kStreamerHeight);
  // Draws one shape per style between the same two points, so a streamer consists of two lines.
  for (const int style : styles) {
    if (style == 0) continue;
    uint8_t bytes[sizeof(EDTSmartShapeNative)] = {};
    auto put16 = [&bytes](size_t offset, int value) {
      const int16_t word = static_cast<int16_t>(value);
      std::memcpy(bytes + offset, &word, sizeof word);
    };
    auto put32 = [&bytes](size_t offset, int32_t value) { std::memcpy(bytes + offset, &value, sizeof value); };
    put16(0, kShapeCustomLine);
    put16(2, 0x8601);
    // The start point is filled in here; the fields of the end point lie 30 bytes further on, such
    // as staff at 6 and 36, measure at 8 and 38, position at 10 and 40.
    put16(6, writer.Staff());
    put16(8, startMeasure);
    put32(10, start);
    put16(16, height);
    put16(18, 0x4000);
    put16(28, 0x4000);
    put16(36, writer.Staff());
    put16(38, measure);
    put32(40, position);
    put16(46, height);
    put16(48, 0x4000);
    put16(58, 0x4000);
    put16(62, -2);
    put16(64, 0x4000);
    put16(74, 0x4000);
    put16(80, style);
    EDTSmartShapeNative shape{};
    std::memcpy(&shape, bytes, sizeof shape);
    int number = 0xFFFF;
    // The assignment records need the number the shape has received, so they are made only after
    // it was created.
    if (fx_createsmartshape(number, shape)) CreateMeasureAssignmentRecordsAndCenterShapes(shape, number);
  }
  // Covers both measures when the streamer begins in the one before the hit.
  for (int m = startMeasure; m <= measure; ++m) SetMeasureFlags(m, 0, kMeasureHasSmartShapes);
}

// What one line carries from field to field.
struct Line {
  int number = 0;
  // True when the first field is "-"; otherwise that field names the kind of event, such as "HIT".
  bool measureLine = false;
  bool timingsCount = false;
  std::string kind;
  int measure = 0;
  int beat = 1;
  // A quarter note until field 4 brings a valid time signature; the tempo expression receives it
  // as its second value.
  int beatDuration = kEdu;
  std::string hitText;
  std::string eventTime;
};

// What lasts from line to line.
struct SheetState {
  // Prevents a repeated tempo from being placed again, and is added to the time of each later hit.
  std::string lastTempo;
  // Filled by field 10 of a measure line in the improved style and added to the note of a hit that
  // follows. The hit uses it at field 7, before its own field 10 clears it.
  std::string pendingStreamer;
};

void WriteHeader(CueSheetWriter& writer, const std::vector<std::string>& fields) {
  std::string cue = fields.size() > 0 ? fields[0] : "";
  std::string project = fields.size() > 1 ? fields[1] : "";
  if (StartsWith(cue, "Cue: ")) cue.erase(0, 5);
  if (StartsWith(project, "Project: ")) project.erase(0, 9);
  std::string file = "File: " + project + " " + cue;
  // The third field is sure to exist, because HandleLine calls this only on reaching it.
  std::string date = "Date: " + fields[2];
  PadToSameLength(file, date);
  CueSheetWriter::Enclose(writer.Place(1, file, kBold, kHeaderFileOffset), kHeaderEnclosure);
  CueSheetWriter::Enclose(writer.Place(1, date, kBold, kHeaderDateOffset), kHeaderEnclosure);
  SetMeasureFlags(1, kMeasureHasExpressions, 0);
}

// A time signature "beats|unit" of a measure line; false when it is to be left alone.
bool ReadTimeSignature(const std::string& field, int& beats, int& unit) {
  const size_t bar = field.find('|');
  // Without a bar, substr takes the whole field and the unit falls back to 4, so "3" is read as
  // 3|4.
  const std::string first = field.substr(0, bar);
  const std::string second = bar == std::string::npos ? "" : field.substr(bar + 1);
  if (first == "-" || second == "-") return false;
  beats = Number(first, 4);
  unit = Number(second, 4);
  // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4 and is refused. This keeps
  // 4096 divisible by the unit without a remainder.
  const bool powerOfTwo = unit > 0 && unit <= kMaxBeatUnit && (unit & (unit - 1)) == 0;
  return powerOfTwo && beats >= 1 && beats <= kMaxBeats;
}

void WriteHit(CueSheetWriter& writer, const SheetState& state, const Line& line, const std::string& note) {
  // Reads the measure as it stands now, including a time signature saved by an earlier line of the
  // sheet.
  const std::optional<EDTMeasureSpec2014> spec = MeasureSpec(line.measure);
  if (!spec) return;
  const int beat = std::max(line.beat, 1);
  // A hit on a beat the measure does not have is left out altogether.
  if (beat > spec->beats) return;
  // Beats count from 1 and positions from 0, so beat 3 with quarter beats lies at 2048.
  const int position = spec->beatDuration * (beat - 1);
  const int offset = kHits.Value(writer.Values());
  std::string time = line.eventTime;
  // Removes leading zeros and then leading colons, once each: "00:01:23:10" becomes ":01:23:10"
  // and then "01:23:10". A time of zeros alone becomes empty.
  time.erase(0, time.find_first_not_of('0') == std::string::npos ? time.size() : time.find_first_not_of('0'));
  time.erase(0, time.find_first_not_of(':') == std::string::npos ? time.size() : time.find_first_not_of(':'));
  if (!state.lastTempo.empty()) time += " " + state.lastTempo;
  std::string noteText = note;
  if (!state.pendingStreamer.empty()) noteText += "/" + state.pendingStreamer;
  PadToSameLength(time, noteText);
  CueSheetWriter::Enclose(writer.Place(line.measure, " " + time, kPlain, offset, position), kHitTimeEnclosure);
  CueSheetWriter::Enclose(writer.Place(line.measure, " " + noteText, kPlain, offset - kHitNoteDrop, position),
                          kHitTimeEnclosure);
  CueSheetWriter::Enclose(writer.Place(line.measure, " " + line.hitText + " ", kPlain, offset - kHitTextDrop, position,
                                       0, 0, 0, kFontSize.Value(writer.Values()) + kHitTextGrowth),
                          kHitTextEnclosure);
  // A note of "-" means that the hit gets its texts but no streamer.
  if (note != "-") DrawStreamer(writer, line.measure, position);
}

void HandleLine(CueSheetWriter& writer, SheetState& state, int number, const std::vector<std::string>& fields) {
  const TOptionValues& values = writer.Values();
  const bool improved = kImprovedStyle.Checked(values);
  Line line;
  line.number = number;
  const bool header = number == 1;
  // The fields are handled in sheet order, and each case relies on what earlier ones left in
  // `line`: the kind, measure and beat must be known before fields 6 and 7 write anything.
  for (size_t f = 0; f < fields.size(); ++f) {
    const std::string& field = fields[f];
    switch (f + 1) {
      case 1:
        line.measureLine = !header && field == "-";
        if (!header && !line.measureLine) line.kind = field;
        break;
      case 2:
        // An unreadable measure number counts as 1, and the header always belongs to measure 1.
        line.measure = header ? 1 : Number(field, 1);
        break;
      case 3:
        line.timingsCount = field == "-" || field == "Tacet";
        if (!header && !line.measureLine) line.beat = std::max(Number(field, 1), 1);
        // Waits for the third field, so a first line with fewer than three fields writes no
        // header.
        if (header) WriteHeader(writer, fields);
        break;
      case 4:
        if (line.measureLine && line.measure != 0) {
          int beats = 0;
          int unit = 0;
          std::optional<EDTMeasureSpec2014> spec = MeasureSpec(line.measure);
          if (spec && ReadTimeSignature(field, beats, unit)) {
            spec->beats = static_cast<int16_t>(beats);
            // For "6|8" this stores 6 beats of 4096 / 8 = 512 each.
            spec->beatDuration = static_cast<int16_t>(kWholeEdu / unit);
            spec->flags |= kMeasureHasExpressions;
            fx_savemeasurespec(static_cast<short>(line.measure), *spec);
            line.beatDuration = spec->beatDuration;
          }
        } else if (!header && !line.measureLine) {
          line.eventTime = field;
        }
        break;
      case 6:
        if (!header && line.kind == "HIT" && kHits.Value(values) != 0 && line.measure != 0) {
          line.hitText = field;
        } else if (line.measureLine && line.timingsCount && kTempo.Value(values) != 0 && line.measure != 0) {
          // Only the part before the point counts, so a change from "120.25" to "120.50" is no new
          // tempo.
          const std::string whole = field.substr(0, field.find('.'));
          const int tempo = Number(whole, 120);
          const std::string text = "MM " + whole;
          if (text != state.lastTempo) {
            // Remembered even when no mark is placed: the improved style marks the tempo only in
            // measure 1 and shows later ones in the texts of the hits.
            state.lastTempo = text;
            if (line.measure == 1 || !improved)
              writer.Place(line.measure, text, kBold, kTempo.Value(values), 0, kTempoFlags, tempo, line.beatDuration);
          }
        }
        break;
      case 7:
        if (line.measureLine && line.timingsCount && kSmpte.Value(values) != 0 && line.measure != 0) {
          if (improved && line.measure == 1)
            CueSheetWriter::Enclose(writer.Place(1, "Start: " + field, kBold, kStartOffset), kHeaderEnclosure);
          else
            writer.Place(line.measure, field, kItalic, kSmpte.Value(values));
        } else if (!header && line.kind == "HIT" && line.measure > 1 && kHits.Value(values) != 0) {
          WriteHit(writer, state, line, field);
        }
        break;
      case 8:
        if (line.measureLine && line.timingsCount && kElapsed.Value(values) != 0 && line.measure != 0) {
          std::string text = field;
          const size_t point = text.find('.');
          // Keeps the point and two digits after it, so "0:01:23.456" becomes "0:01:23.45".
          if (point != std::string::npos) text.resize(std::min(text.size(), point + 3));
          if (improved) {
            if (point != std::string::npos) text.resize(point);
            // If only zeros are left, find_first_not_of returns npos, which min reduces to the
            // text's length, so the text becomes empty.
            text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
          }
          writer.Place(line.measure, text, kBold, kElapsed.Value(values), 0, 0, 0, 0,
                       kFontSize.Value(values) + kElapsedGrowth);
        }
        break;
      case 9:
        // Does not depend on the kind of line; Place turns away a measure that does not exist.
        if (kVisuals.Value(values) != 0) writer.Place(line.measure, field, kBold, kVisuals.Value(values));
        break;
      case 10:
        // Cleared at every tenth field, so an older streamer text does not pass to hits beyond the
        // next such line.
        state.pendingStreamer.clear();
        // A line whose timings do not count has no streamer text either.
        if (line.measureLine && line.timingsCount && line.measure != 0 && field != "5-FLTR") {
          if (improved)
            state.pendingStreamer = field;
          else if (kStreamers.Value(values) != 0)
            writer.Place(line.measure, field, kBold, kStreamers.Value(values));
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::vector<std::vector<std::string>> SplitCueSheet(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  size_t at = 0;
  // Every control character ends a line, tabs included. The cast keeps bytes above 127 from being
  // negative and so taken for breaks.
  auto isBreak = [](char c) { return static_cast<unsigned char>(c) < 32; };
  // The second condition makes an empty text yield one line with one empty field, so the result is
  // never empty.
  while (at < text.size() || lines.empty()) {
    size_t end = at;
    while (end < text.size() && !isBreak(text[end])) ++end;
    std::vector<std::string> fields;
    size_t start = at;
    while (fields.size() < kFieldsRead) {
      const size_t comma = text.find(',', start);
      // The search may find a comma in a later line, so a position beyond `end` counts as the end
      // of this line. Quotation marks have no special meaning: a comma inside them separates too.
      const size_t stop = comma == std::string::npos || comma > end ? end : comma;
      // A longer field is cut to kMaxCueField characters and its remainder dropped; reading goes
      // on after the comma all the same.
      fields.push_back(text.substr(start, std::min(stop - start, kMaxCueField)));
      if (stop == end) break;
      start = stop + 1;
    }
    lines.push_back(std::move(fields));
    at = end;
    while (at < text.size() && isBreak(text[at])) ++at;
    if (end >= text.size()) break;
  }
  return lines;
}

bool ImportAuricle(TMiscKernel& run) {
  const std::string& name = kFileName.Text(run.OptionValues);
  if (name.empty()) {
    _AlertMessage(0, AnsiString("No file specified."), AnsiString("Keine Datei angegeben."), 0, 0);
    return false;
  }
  const std::optional<std::vector<uint8_t>> image = ReadFileImage(name);
  if (!image) {
    FileOpenError();
    return false;
  }
  const EREGION& region = *Host.PSelRegion;
  // The expressions go to the staff at the end of the selected region.
  CueSheetWriter writer(run.OptionValues,
                        FX_SlotToInst(region.end.slot, region.end.staffList, kVersionCurrent));
  SheetState state;
  const std::vector<std::vector<std::string>> lines =
      SplitCueSheet(std::string(image->begin(), image->end()));
  for (size_t i = 0; i < lines.size(); ++i) HandleLine(writer, state, static_cast<int>(i) + 1, lines[i]);
  // The layout is brought up to date once, after all lines are written.
  FX_UpdateLayout(0, 0, kVersionCurrent);
  return true;
}

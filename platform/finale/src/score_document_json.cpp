// Reading and writing score documents as JSON. Every error names its place:
// the line and column for JSON syntax, the path of the field for content.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <finale_plugin.h>
#include <nlohmann/json.hpp>
#include <win_standin.h>

#include "file_replacement.h"
#include "font_table.h"
#include "json_tree.h"
#include "music_notation_reading.h"
#include "packed_music.h"
#include "score_document.h"
#include "score_document_reading.h"

namespace scoredoc {

namespace {

using nlohmann::json;
using JsonIn = detail::JsonValue;

// The writer puts this number into each document and the reader accepts no other, though a
// document without the field is read as well. The reader's message spells the number out.
constexpr int kFormatVersion = 1;
constexpr int kLayerCount = 4;
constexpr int kMaxMeasures = 0x7FFF;
constexpr int kMaxStaff = 0x7FFF;
// The range is the same both ways, so the lowest 32-bit value, -2147483648, is outside it;
// StaffListEntryProblem refuses that one in raw records.
constexpr int kMaxPosition = 0x7FFFFFFF;  // a staff's position in a list, either way
constexpr int kMaxStaffList = 0xFFFF;
constexpr uint16_t kTranspositionChromatic = 0x2000;
constexpr uint16_t kChromaticFieldMask = 0x0FFF;  // diatonic steps (bits 0-7), alteration (bits 8-11)
// The reader keeps this bit and SmartShape::entryAttached in agreement. It is filled in when the
// document leaves "flags2" out, and a given word that disagrees is refused.
constexpr uint16_t kShapeEntryEnds = 0x4000;      // second flag word of a shape attached to entries
constexpr int kMaxShapeNumber = 65534;  // the highest number Finale gives a shape
constexpr int kMaxDefinition = 10000;
// Tells whether an expression's staff number is a staff or a staff list. The reader sets it from
// the field that was used, "staff" or "list".
constexpr uint16_t kExprOnOneStaff = 0x1000;
constexpr uint16_t kPercussionStyle = kStaffPercussionStyle;  // the notation-style word of a percussion staff

// Fields of the measure records ('SOMS' of measure n, inci 0) and staff
// records ('SOIS' of staff n, inci 0) that the readable part holds as well,
// each a 16-bit number, with the values the readable part reads: a time of 1
// to 32767 beats of 1 to 32767 EDU, a width, a clef index. A raw record
// holding another value would open, and the document would not save.
struct ReadableField {
  // One checked field. The value is read as a signed 16-bit number, so a stored word of 0x8000 or
  // more comes out negative and falls below each `lo` in the table.
  uint32_t tag;
  std::size_t offset;
  const char* name;
  int lo;
  int hi;
};
// A record that ends before one of these fields reads as 0 there. That passes for a width or a
// clef, but beats and beat duration start at 1, so a measure record too short to hold them is
// refused.
constexpr ReadableField kReadableFields[] = {
    {kTagMeasureSpec, offsetof(EDTMeasureSpec2014, width), "width", 0, 0x7FFF},
    {kTagMeasureSpec, offsetof(EDTMeasureSpec2014, beats), "beats", 1, 0x7FFF},
    {kTagMeasureSpec, offsetof(EDTMeasureSpec2014, beatDuration), "beat duration", 1, 0x7FFF},
    {kTagStaffSpec, offsetof(EDTStaffSpec2014, clef), "clef", 0, 0x7FFF},
};

// A field of `size` bytes (at most 8) at `offset` of a record, as the
// stand-in reads a record into its structure: the bytes past the record's end
// read 0.
int64_t FieldOf(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size) {
  uint64_t value = 0;
  // The copied bytes become the low end of the value, which relies on a little-endian machine. A
  // field cut off by the record's end keeps the bytes it has: a lone ff of a two-byte field reads
  // as 255, not as -1.
  if (bytes.size() > offset) std::memcpy(&value, bytes.data() + offset, std::min(size, bytes.size() - offset));
  const unsigned bits = static_cast<unsigned>(size) * 8;
  // For the bytes ff ff the value is 0xFFFF and its bit 15 is set, so all bits from 16 up are
  // filled and the result is -1. A field of 8 bytes needs no filling, and a shift by 64 would be
  // undefined.
  if (bits < 64 && (value >> (bits - 1)) != 0) value |= ~uint64_t{0} << bits;  // its sign
  return static_cast<int64_t>(value);
}

// "beats 0 (bytes 8-9)": a field and where it stands.
std::string FieldText(const char* name, int64_t value, std::size_t offset, std::size_t size) {
  return std::string(name) + " " + std::to_string(value) + " (bytes " + std::to_string(offset) + "-" +
         std::to_string(offset + size - 1) + ")";
}

std::string RangeText(int64_t lo, int64_t hi) {
  return "out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
}

// The first note of a measure that a document cannot keep (NoteRangeProblem),
// as "entry N: why"; empty when there is none.
// `keys` is the reader's or writer's own, used for the key.
std::string MeasureNoteProblem(const MeasureMusic& music, uint16_t key, detail::KeyPitches& keys) {
  // What NoteRangeProblem asks, without making its empty answer for each
  // note: the pitch in the notation's range and its alteration in a note's.
  keys.Use(key);
  for (std::size_t e = 0; e < music.size(); ++e) {
    for (const Note& note : music[e].notes) {
      // Holds is the quick answer for a note that fits. For the others NoteRangeProblem has the
      // last word, and when it gives no reason the walk goes on.
      if (keys.Holds(note.pitch)) continue;
      std::string problem = NoteRangeProblem(note.pitch, key);
      // Entries are counted from 1 in messages.
      if (!problem.empty()) return "entry " + std::to_string(e + 1) + ": " + problem;
    }
  }
  return {};
}

// Reads one document, carrying the place of what it reads for messages.
class DocumentReader {
 public:
  // With `packed`, the music is kept there (detail::PackedDocument)
  // and the document's own `music` stays empty.
  explicit DocumentReader(std::string source, std::vector<detail::PackedLayer>* packed = nullptr)
      : source_(std::move(source)), packed_(packed) {}

  // The order of the steps is the order in which the parts depend on each other, whatever their
  // order in the JSON. Measures and staves come first because nearly everything after them is
  // checked against them; syllables need the music for their entry numbers, and raw records need
  // the staves and staff lists.
  ScoreDocument Read(const JsonIn& root) {
    ScoreDocument doc;
    Expect(root.is_object(), "", "a score document is a JSON object");
    // Field names are checked before any content is read, so a misspelled part is reported rather
    // than skipped as if it had been left out.
    CheckFields(root, "",
                {"quodeckScore", "title", "measures", "staves", "staffLists", "music", "smartShapes", "textExpressions",
                 "expressions", "measureTexts", "lyrics", "records", "layout"});
    if (root.contains("quodeckScore")) {
      const JsonIn& v = root["quodeckScore"];
      // The type is tested first because Whole may only be asked about a whole number.
      Expect(v.is_number_integer() && Whole(v) == kFormatVersion, "quodeckScore", "this program reads format 1");
    }
    if (root.contains("title")) doc.title = Name(root["title"], "title");
    if (root.contains("measures")) ReadMeasures(Array(root["measures"], "measures"), doc);
    if (root.contains("staves")) ReadStaves(Array(root["staves"], "staves"), doc);
    if (root.contains("staffLists")) ReadStaffLists(Array(root["staffLists"], "staffLists"), doc);
    if (root.contains("music")) ReadMusic(Array(root["music"], "music"), doc);
    if (root.contains("smartShapes")) ReadSmartShapes(Array(root["smartShapes"], "smartShapes"), doc);
    if (root.contains("textExpressions"))
      ReadTextExpressions(Array(root["textExpressions"], "textExpressions"), doc);
    if (root.contains("expressions")) ReadExpressions(Array(root["expressions"], "expressions"), doc);
    if (root.contains("measureTexts")) ReadMeasureTexts(Array(root["measureTexts"], "measureTexts"), doc);
    if (root.contains("lyrics")) ReadLyrics(root["lyrics"], doc);
    if (root.contains("records")) ReadRecords(Array(root["records"], "records"), doc);
    if (root.contains("layout")) ReadLayout(root["layout"], doc);
    return doc;
  }

 private:
  // Gives messages of the form "source: measures[2].key: why"; for the document as a whole the
  // place is empty and is left out with its colon.
  [[noreturn]] void Fail(const std::string& place, const std::string& message) const {
    throw DocumentError(source_ + (place.empty() ? "" : ": " + place) + ": " + message);
  }
  // The message is an ordinary argument, so callers build it even when the check passes. Whatever
  // goes into it must therefore be valid to evaluate in both cases.
  void Expect(bool ok, const std::string& place, const std::string& message) const {
    if (!ok) Fail(place, message);
  }
  // Of the names the object holds that are not known, the first in
  // alphabetical order is named.
  void CheckFields(const JsonIn& obj, const std::string& place, std::initializer_list<const char*> known) const {
    // The smallest unknown name is kept while all are walked, so the message does not depend on
    // the order of the fields. With "zeta" and "alpha" both unknown in the first measure, it names
    // "measures[0].alpha".
    std::optional<std::string_view> unknown;
    for (std::size_t i = 0; i < obj.size(); ++i) {
      const std::string_view name = obj.Name(i);
      const bool found = std::any_of(known.begin(), known.end(), [&](const char* k) { return name == k; });
      if (!found && (!unknown || name < *unknown)) unknown = name;
    }
    if (unknown) Fail(place.empty() ? std::string(*unknown) : place + "." + std::string(*unknown), "unknown field");
  }
  // Hands back the same value, so that a check and its use fit into one expression.
  const JsonIn& Array(const JsonIn& v, const std::string& place) const {
    Expect(v.is_array(), place, "expected an array");
    return v;
  }
  std::string String(const JsonIn& v, const std::string& place) const {
    Expect(v.is_string(), place, "expected a string");
    return std::string(v.Text());
  }
  // The same, seen where it stands in the parsed document.
  std::string_view StringView(const JsonIn& v, const std::string& place) const {
    // No copy is made, so the view is good only while the parsed tree exists. The music text,
    // which can be long, is read this way.
    Expect(v.is_string(), place, "expected a string");
    return v.Text();
  }
  // A title or name: text without NUL, which would cut it short in Finale.
  std::string Name(const JsonIn& v, const std::string& place) const {
    std::string text = String(v, place);
    const std::size_t nul = text.find('\0');
    // Without a NUL the position is npos and adding 1 wraps it to 0. The message is then built but
    // not used.
    Expect(nul == std::string::npos, place, "a NUL character at character " + std::to_string(nul + 1));
    return text;
  }
  // A whole number of JSON, signed or unsigned, as a wider signed number:
  // unsigned numbers beyond it read as its largest value.
  static int64_t Whole(const JsonIn& v) {
    if (v.is_number_unsigned()) {
      const auto value = v.Unsigned();
      // Limiting the value keeps a huge unsigned number positive, so it fails the range check of
      // Int instead of wrapping round to a negative number that might pass.
      return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    }
    return v.Signed();
  }
  int Int(const JsonIn& v, const std::string& place, int lo, int hi) const {
    Expect(v.is_number_integer(), place, "expected a whole number");
    // The range is tested on the 64-bit value and only then narrowed, so a number too large for an
    // int is refused and not cut down.
    const int64_t value = Whole(v);
    Expect(value >= lo && value <= hi, place,
           "out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return static_cast<int>(value);
  }
  // For required fields; optional ones are asked for with contains first and otherwise keep the
  // default of their structure.
  const JsonIn& Field(const JsonIn& obj, const char* name, const std::string& place) const {
    Expect(obj.contains(name), place, std::string("missing field '") + name + "'");
    return obj[name];
  }
  // Indexes in places count from 0, as in JSON, while measures, entries and characters in messages
  // count from 1.
  static std::string Item(const std::string& array, std::size_t i) {
    return array + "[" + std::to_string(i) + "]";
  }

  // A measure's number is its place in the array plus one. All three fields are optional, and one
  // left out keeps the default of MeasureSpec.
  void ReadMeasures(const JsonIn& arr, ScoreDocument& doc) {
    Expect(arr.size() <= kMaxMeasures, "measures", "too many measures");
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("measures", i);
      const JsonIn& m = arr[i];
      Expect(m.is_object(), place, "expected an object");
      CheckFields(m, place, {"time", "key", "width"});
      MeasureSpec spec;
      if (m.contains("time")) {
        try {
          // The parser throws its own exception without a place, so it is caught here and told
          // again with the path of the field.
          ParseTimeSignature(String(m["time"], place + ".time"), spec.beats, spec.beatDuration);
        } catch (const std::invalid_argument& e) {
          Fail(place + ".time", e.what());
        }
      }
      if (m.contains("key")) {
        try {
          spec.key = ParseKeySignature(String(m["key"], place + ".key"));
        } catch (const std::invalid_argument& e) {
          Fail(place + ".key", e.what());
        }
      }
      if (m.contains("width")) spec.width = Int(m["width"], place + ".width", 0, 0x7FFF);
      doc.measures.push_back(spec);
    }
  }

  // Must run before the parts that name staves, because they look them up with FindStaff.
  void ReadStaves(const JsonIn& arr, ScoreDocument& doc) {
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("staves", i);
      const JsonIn& s = arr[i];
      Expect(s.is_object(), place, "expected an object");
      CheckFields(s, place, {"staff", "name", "abbreviation", "clef", "transposition", "notationStyle"});
      StaffSpec spec;
      spec.number = Int(Field(s, "staff", place), place + ".staff", 1, 0x7FFF);
      // With each number tied to its index there can be no gaps and no staff given twice, so the
      // count of staves is also the highest staff number. CheckRawStaves relies on that when raw
      // records add more.
      Expect(spec.number == static_cast<int>(i) + 1, place + ".staff",
             "staves are numbered 1, 2, 3 ... in order; expected " + std::to_string(i + 1));
      if (s.contains("name")) spec.name = Name(s["name"], place + ".name");
      if (s.contains("abbreviation")) spec.abbreviation = Name(s["abbreviation"], place + ".abbreviation");
      if (s.contains("clef")) {
        const JsonIn& c = s["clef"];
        // An index is taken as it is and a string must be a known name. The writer does the
        // reverse: it writes the name when there is one and the bare index otherwise.
        if (c.is_number_integer()) {
          spec.clef = Int(c, place + ".clef", 0, 0x7FFF);
        } else {
          auto clef = ParseClef(String(c, place + ".clef"));
          Expect(clef.has_value(), place + ".clef",
                 "unknown clef '" + std::string(c.Text()) + "' (treble, alto, tenor, bass, percussion or an index)");
          spec.clef = *clef;
        }
      }
      if (s.contains("transposition")) spec.transposition = Transposition(s["transposition"], place + ".transposition");
      if (s.contains("notationStyle")) spec.notationStyle = NotationStyle(s["notationStyle"], place + ".notationStyle");
      doc.staves.push_back(spec);
    }
  }

  // A number is the stored word itself; the object form names its two parts and sets the chromatic
  // bit. TranspositionJson chooses between the same two forms, so both must agree on the bits.
  uint16_t Transposition(const JsonIn& t, const std::string& place) const {
    if (t.is_number_integer()) return static_cast<uint16_t>(Int(t, place, 0, 0xFFFF));
    Expect(t.is_object(), place, "expected {\"diatonic\": d, \"alteration\": a} or a transposition word");
    CheckFields(t, place, {"diatonic", "alteration"});
    int diatonic = Int(Field(t, "diatonic", place), place + ".diatonic", -128, 127);
    int alteration = Int(Field(t, "alteration", place), place + ".alteration", -8, 7);
    // Each part is cut to its own bits before they are joined, or the sign bits of a negative
    // value would spill into the rest of the word. Diatonic 1 with alteration -1 gives 0x2000 |
    // 0x01 | 0xF00 = 0x2F01.
    return static_cast<uint16_t>(kTranspositionChromatic | (static_cast<uint8_t>(diatonic)) |
                                 ((static_cast<unsigned>(alteration) & 0xF) << 8));
  }

  // "standard", "percussion" or a flag word.
  uint16_t NotationStyle(const JsonIn& v, const std::string& place) const {
    if (v.is_string() && std::string(v.Text()) == "standard") return 0;
    if (v.is_string() && std::string(v.Text()) == "percussion") return kPercussionStyle;
    // This check exists for its message: FlagWord would refuse such a string too, but without
    // naming "standard" and "percussion" as choices.
    if (v.is_string() && std::string(v.Text()).rfind("0x", 0) != 0)
      Fail(place, "expected \"standard\", \"percussion\" or a flag word such as \"0x2000\"");
    return FlagWord(v, place);
  }

  // The part as a whole is optional, but once it is given it needs both fields.
  void ReadLayout(const JsonIn& l, ScoreDocument& doc) {
    Expect(l.is_object(), "layout", "expected an object");
    CheckFields(l, "layout", {"systemWidth", "systemsPerPage"});
    Layout layout;
    layout.systemWidth = Int(Field(l, "systemWidth", "layout"), "layout.systemWidth", 1, 0x7FFF);
    layout.systemsPerPage = Int(Field(l, "systemsPerPage", "layout"), "layout.systemsPerPage", 1, 100);
    doc.layout = layout;
  }

  // Needs the staves to have been read. A list number may be given only once, and list 0 is
  // allowed like the others; the dump takes its order of staves from that list.
  void ReadStaffLists(const JsonIn& arr, ScoreDocument& doc) {
    std::set<int> seen;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("staffLists", i);
      const JsonIn& l = arr[i];
      Expect(l.is_object(), place, "expected an object");
      CheckFields(l, place, {"list", "staves", "positions"});
      StaffList list;
      list.number = Int(Field(l, "list", place), place + ".list", 0, kMaxStaffList);
      Expect(seen.insert(list.number).second, place + ".list", "list " + std::to_string(list.number) + " given twice");
      const JsonIn& staves = Array(Field(l, "staves", place), place + ".staves");
      for (std::size_t k = 0; k < staves.size(); ++k) {
        std::string sp = place + ".staves[" + std::to_string(k) + "]";
        int staff = Int(staves[k], sp, 1, 0x7FFF);
        Expect(doc.FindStaff(staff) != nullptr, sp, "no staff " + std::to_string(staff));
        list.staves.push_back(staff);
      }
      if (l.contains("positions")) {
        const JsonIn& positions = Array(l["positions"], place + ".positions");
        // Positions are optional for a list as a whole: either there are none, or the two vectors
        // run in step, one position for each staff.
        Expect(positions.size() == list.staves.size(), place + ".positions", "expected one position per staff");
        for (std::size_t k = 0; k < positions.size(); ++k)
          list.positions.push_back(
              Int(positions[k], place + ".positions[" + std::to_string(k) + "]", -kMaxPosition, kMaxPosition));
      }
      doc.staffLists.push_back(list);
    }
  }

  // Each item is one run of measures for a staff and layer, starting at "from". A staff and layer
  // may have several runs as long as they do not overlap.
  void ReadMusic(const JsonIn& arr, ScoreDocument& doc) {
    // The measures each (staff, layer) has written so far, as ranges.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> used;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("music", i);
      const JsonIn& m = arr[i];
      Expect(m.is_object(), place, "expected an object");
      CheckFields(m, place, {"staff", "layer", "from", "measures"});
      LayerMusic layer;
      layer.staff = Int(Field(m, "staff", place), place + ".staff", 1, 0x7FFF);
      Expect(doc.FindStaff(layer.staff) != nullptr, place + ".staff", "no staff " + std::to_string(layer.staff));
      if (m.contains("layer")) layer.layer = Int(m["layer"], place + ".layer", 1, kLayerCount);
      if (m.contains("from")) layer.firstMeasure = Int(m["from"], place + ".from", 1, kMaxMeasures);
      const std::string_view text = StringView(Field(m, "measures", place), place + ".measures");
      // Each measure read as it comes (kept packed, with `packed_`), its notes
      // checked against its key when the score has the measure; the first
      // problem is told once the whole layer has read and fits the score.
      detail::PackedLayer kept{layer.staff, layer.layer, layer.firstMeasure, {}, {}};
      // Counts the measures as they are read, since with `packed_` the layer's own vector stays
      // empty and cannot tell.
      std::size_t count = 0;
      std::string problem;
      try {
        ForEachMeasureText(text, [&](std::string_view piece, std::size_t start) {
          // In packed form one scratch measure is used over and over, and only its packed bytes
          // are kept. Otherwise the measure is read straight into its place in the layer.
          MeasureMusic& music = packed_ != nullptr ? scratch_ : layer.measures.emplace_back();
          ParseMeasureMusicInto(piece, start, music);
          if (packed_ != nullptr) {
            // The offset has to be noted before PackMeasure appends, since it is where this
            // measure's bytes begin. The number of entries is kept beside it, and CellEntries
            // reads it without unpacking anything.
            kept.measures.push_back({kept.packed.size(), music.size()});
            detail::PackMeasure(music, kept.packed);
          }
          const int measure = layer.firstMeasure + static_cast<int>(count++);
          // A measure past the end of the score has no key to check against. It is left alone
          // here, and the length check after the loop refuses the layer.
          if (problem.empty() && measure <= static_cast<int>(doc.measures.size())) {
            const std::string why =
                MeasureNoteProblem(music, doc.measures[static_cast<std::size_t>(measure - 1)].key, keys_);
            if (!why.empty()) problem = "measure " + std::to_string(measure) + ", " + why;
          }
        });
      } catch (const NotationError& e) {
        // The notation's column counts within the "measures" string, so the place names that field
        // and the column goes into the message.
        Fail(place + ".measures", "column " + std::to_string(e.Column()) + ": " + e.Message());
      }
      // Three measures from measure 5 end at measure 7. The steps that follow go from the coarse
      // to the fine: the run must fit the score, then its notes must fit their keys, and only then
      // is it compared with earlier runs.
      int last = layer.firstMeasure + static_cast<int>(count) - 1;
      Expect(last <= static_cast<int>(doc.measures.size()), place + ".measures",
             "music for measure " + std::to_string(last) + " but the score has " +
                 std::to_string(doc.measures.size()) + " measures");
      Expect(problem.empty(), place + ".measures", problem);
      // The first measure of this layer that an earlier one wrote.
      auto& taken = used[{layer.staff, layer.layer}];
      // One past the end means no overlap was found. With earlier runs 1-4 and 9-12 and a new run
      // 3-10, the overlaps begin at 3 and at 9, so measure 3 is named.
      int twice = last + 1;
      for (const auto& [from, to] : taken)
        if (from <= last && to >= layer.firstMeasure) twice = std::min(twice, std::max(from, layer.firstMeasure));
      Expect(twice > last, place,
             "measure " + std::to_string(twice) + " of staff " + std::to_string(layer.staff) + ", layer " +
                 std::to_string(layer.layer) + " is written twice");
      // Recorded only after the check, or the run would be found to overlap itself.
      taken.emplace_back(layer.firstMeasure, last);
      if (packed_ != nullptr) {
        // The bytes grew by appending, so the spare room is given back before the layer is stored.
        kept.packed.shrink_to_fit();
        packed_->push_back(std::move(kept));
      } else {
        doc.music.push_back(std::move(layer));
      }
    }
  }

  // How many entries the music of a staff, layer and measure holds.
  std::size_t CellEntries(const ScoreDocument& doc, int staff, int layer, int measure) const {
    // The music is in one of two places, depending on how the document is read; in packed form
    // `doc.music` is empty, so asking it would refuse each syllable. Music that is not there
    // counts as 0 entries.
    if (packed_ == nullptr) {
      const MeasureMusic* cell = doc.FindMusic(staff, layer, measure);
      return cell == nullptr ? 0 : cell->size();
    }
    for (const detail::PackedLayer& l : *packed_)
      if (l.staff == staff && l.layer == layer && measure >= l.firstMeasure &&
          measure < l.firstMeasure + static_cast<int>(l.measures.size()))
        return l.measures[static_cast<std::size_t>(measure - l.firstMeasure)].entries;
    return 0;
  }

  // Shapes may stand in any order in the JSON; they are checked one by one and sorted by number at
  // the end.
  void ReadSmartShapes(const JsonIn& arr, ScoreDocument& doc) {
    std::set<int> numbers;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("smartShapes", i);
      const JsonIn& s = arr[i];
      Expect(s.is_object(), place, "expected an object");
      CheckFields(s, place, {"number", "type", "start", "end", "heights", "width", "flags", "flags2"});
      SmartShape shape;
      shape.number = Int(Field(s, "number", place), place + ".number", 1, kMaxShapeNumber);
      Expect(numbers.insert(shape.number).second, place + ".number",
             "shape " + std::to_string(shape.number) + " given twice");
      const JsonIn& type = Field(s, "type", place);
      if (type.is_number_integer()) {
        // A number is accepted for types that have no name, over the whole signed 16-bit range.
        // SmartShapeJson writes such a type as a bare number again.
        shape.type = Int(type, place + ".type", -32768, 32767);
      } else {
        auto known = ParseShapeType(String(type, place + ".type"));
        Expect(known.has_value(), place + ".type",
               "unknown shape type '" + std::string(type.Text()) +
                   "' (slur below, slur above, decrescendo, crescendo, slur, glissando, custom line or a number)");
        shape.type = *known;
      }
      bool startAtEntry = false;
      bool endAtEntry = false;
      shape.start = End(Field(s, "start", place), place + ".start", doc, startAtEntry);
      shape.end = End(Field(s, "end", place), place + ".end", doc, endAtEntry);
      // A shape has a single mark for how its ends are given, `entryAttached`, so one end at an
      // entry and the other at a position could not be kept.
      Expect(startAtEntry == endAtEntry, place, "both ends are entries, or neither");
      shape.entryAttached = startAtEntry;
      // Only the measures are compared; the order of two ends within one measure is not looked at.
      Expect(shape.start.measure <= shape.end.measure, place + ".end.measure", "ends before the start's measure");
      if (s.contains("heights")) {
        const JsonIn& heights = Array(s["heights"], place + ".heights");
        Expect(heights.size() == 2, place + ".heights", "two heights: start and end");
        shape.startHeight = Int(heights[0], place + ".heights[0]", -32768, 32767);
        shape.endHeight = Int(heights[1], place + ".heights[1]", -32768, 32767);
      }
      if (s.contains("width")) shape.width = Int(s["width"], place + ".width", -32768, 32767);
      if (s.contains("flags")) shape.flags = FlagWord(s["flags"], place + ".flags");
      // The usual word follows from the ends, so a document need not give it, and the writer
      // leaves it out when it has just this value.
      shape.flags2 = shape.entryAttached ? kShapeEntryEnds : 0;
      if (s.contains("flags2")) {
        shape.flags2 = FlagWord(s["flags2"], place + ".flags2");
        // The bit and the ends say the same thing twice. A word that contradicted the ends would
        // make the shape's positions be taken for entries, or the other way round.
        Expect(((shape.flags2 & kShapeEntryEnds) != 0) == shape.entryAttached, place + ".flags2",
               "bit 0x4000 marks a shape whose ends are entries");
      }
      doc.smartShapes.push_back(shape);
    }
    // The numbers are unique by now, so the result does not depend on the order in the document.
    std::sort(doc.smartShapes.begin(), doc.smartShapes.end(),
              [](const SmartShape& a, const SmartShape& b) { return a.number < b.number; });
  }

  // One end: {"staff", "measure", "position"} or {"staff", "measure", "entry"}.
  ShapeEnd End(const JsonIn& e, const std::string& place, const ScoreDocument& doc, bool& atEntry) const {
    Expect(e.is_object(), place, "expected {\"staff\", \"measure\", \"position\"} or {\"staff\", \"measure\", \"entry\"}");
    // The presence of "entry" alone decides the form. An end that gives "position" as well is then
    // refused by CheckFields, where "position" is an unknown field.
    atEntry = e.contains("entry");
    if (atEntry) {
      CheckFields(e, place, {"staff", "measure", "entry"});
    } else {
      CheckFields(e, place, {"staff", "measure", "position"});
    }
    ShapeEnd end;
    end.staff = Int(Field(e, "staff", place), place + ".staff", 1, 0x7FFF);
    end.measure = Int(Field(e, "measure", place), place + ".measure", 1, kMaxMeasures);
    Expect(end.measure <= static_cast<int>(doc.measures.size()), place + ".measure",
           "the score has " + std::to_string(doc.measures.size()) + " measures");
    // One field of ShapeEnd carries both meanings: the entry's number counted from 1, or a
    // position, which may be negative. Only the shape's `entryAttached` tells them apart later.
    end.position = atEntry ? Int(e["entry"], place + ".entry", 1, INT32_MAX)
                           : Int(Field(e, "position", place), place + ".position", INT32_MIN, INT32_MAX);
    return end;
  }

  // A 16-bit flag word: "0x8201" or a number.
  uint16_t FlagWord(const JsonIn& v, const std::string& place) const {
    if (v.is_number_integer()) return static_cast<uint16_t>(Int(v, place, 0, 0xFFFF));
    std::string text = String(v, place);
    // Three to six characters leave one to four digits after the prefix, so the value fits 16 bits
    // and the conversion below can neither fail nor overflow.
    Expect(text.size() > 2 && text.size() <= 6 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
               std::all_of(text.begin() + 2, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }),
           place, "expected a flag word such as \"0x8201\"");
    return static_cast<uint16_t>(std::stoul(text.substr(2), nullptr, 16));
  }

  // A text without the character 0 (the host's texts end at it).
  std::string Text(const JsonIn& v, const std::string& place) const {
    std::string text = String(v, place);
    Expect(text.find('\0') == std::string::npos, place, "a text cannot hold the character 0");
    return text;
  }
  bool Bool(const JsonIn& v, const std::string& place) const {
    Expect(v.is_boolean(), place, "expected true or false");
    return v.Boolean();
  }

  // The limits here match how a definition is stored: font, size and playback type have a byte
  // each, and the category has 14 bits. A larger value would be cut, or run into a neighbouring
  // field, when the definition is installed.
  void ReadTextExpressions(const JsonIn& arr, ScoreDocument& doc) {
    std::set<int> numbers;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("textExpressions", i);
      const JsonIn& t = arr[i];
      Expect(t.is_object(), place, "expected an object");
      CheckFields(t, place, {"number", "text", "font", "size", "style", "playbackType", "category", "placement",
                             "enclosure", "description"});
      TextExpression d;
      d.number = Int(Field(t, "number", place), place + ".number", 1, kMaxDefinition);
      Expect(numbers.insert(d.number).second, place + ".number",
             "definition " + std::to_string(d.number) + " given twice");
      if (t.contains("text")) d.text = Text(t["text"], place + ".text");
      if (t.contains("font")) {
        d.font = String(t["font"], place + ".font");
        // The font's number is its index in the table, so a font outside the table could not be
        // installed. The message lists the names that can be used.
        Expect(IsFontOfTheTable(d.font), place + ".font", "unknown font '" + d.font + "' (" + FontNames() + ")");
        // With a font the size is required, while the style may be left out and is then the
        // structure's default.
        d.size = Int(Field(t, "size", place), place + ".size", 1, 255);
        if (t.contains("style")) d.style = Int(t["style"], place + ".style", 0, 0xFFFF);
      } else {
        // The writer puts out size and style only along with a font, so without one they would be
        // lost on the next save.
        Expect(!t.contains("size") && !t.contains("style"), place, "a size and a style come with a font");
      }
      if (t.contains("playbackType")) d.playbackType = Int(t["playbackType"], place + ".playbackType", 0, 255);
      if (t.contains("category")) d.category = Int(t["category"], place + ".category", 0, 0x3FFF);
      if (t.contains("placement")) d.placement = Int(t["placement"], place + ".placement", 0, 0xFFFF);
      if (t.contains("enclosure")) d.enclosure = Bool(t["enclosure"], place + ".enclosure");
      if (t.contains("description")) d.description = Text(t["description"], place + ".description");
      doc.textExpressions.push_back(std::move(d));
    }
    std::sort(doc.textExpressions.begin(), doc.textExpressions.end(),
              [](const TextExpression& a, const TextExpression& b) { return a.number < b.number; });
  }

  static bool IsFontOfTheTable(const std::string& name) {
    // Compared in UTF-16, the form the table holds, and exactly: a difference in case makes it
    // another name.
    const std::u16string wide = Widen(name);
    for (const auto& row : finale_standin::detail::DefaultFontTable())
      if (wide == row.name) return true;
    return false;
  }
  static std::string FontNames() {
    std::string names;
    for (const auto& row : finale_standin::detail::DefaultFontTable()) {
      if (!names.empty()) names += ", ";
      names += Narrow(row.name);
    }
    return names;
  }
  static std::u16string Widen(const std::string& s) { return win_standin::Widen(s, CP_UTF8); }
  static std::string Narrow(const std::u16string& s) { return win_standin::Narrow(s, CP_UTF8); }

  // An expression belongs either to one staff or to a staff list. Both numbers go into `staff`,
  // and bit 0x1000 of the flags tells which it is.
  void ReadExpressions(const JsonIn& arr, ScoreDocument& doc) {
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("expressions", i);
      const JsonIn& e = arr[i];
      Expect(e.is_object(), place, "expected an object");
      CheckFields(e, place, {"measure", "position", "staff", "list", "offsets", "flags", "definition"});
      MeasureExpression x;
      x.measure = Int(Field(e, "measure", place), place + ".measure", 1, kMaxMeasures);
      Expect(x.measure <= static_cast<int>(doc.measures.size()), place + ".measure",
             "the score has " + std::to_string(doc.measures.size()) + " measures");
      if (e.contains("position")) x.position = Int(e["position"], place + ".position", INT32_MIN, INT32_MAX);
      // The two tests must differ: giving both fields is refused just as giving neither is.
      Expect(e.contains("staff") != e.contains("list"), place, "give the expression a 'staff' or a 'list'");
      if (e.contains("staff")) {
        x.staff = Int(e["staff"], place + ".staff", 1, 0x7FFF);
        Expect(doc.FindStaff(x.staff) != nullptr, place + ".staff", "no staff " + std::to_string(x.staff));
        x.flags = kExprOnOneStaff;
      } else {
        // List 0 is allowed here, and the dump shows it as "all staves".
        x.staff = Int(e["list"], place + ".list", 0, 0x7FFF);
        x.flags = 0;
      }
      if (e.contains("flags")) {
        const uint16_t flags = FlagWord(e["flags"], place + ".flags");
        // The given word replaces the one set above, so it must agree on this bit; otherwise a
        // staff's number would be taken for a list's. All other bits are free.
        Expect((flags & kExprOnOneStaff) == (x.flags & kExprOnOneStaff), place + ".flags",
               "bit 0x1000 marks an expression on one staff");
        x.flags = flags;
      }
      if (e.contains("offsets")) {
        const JsonIn& offsets = Array(e["offsets"], place + ".offsets");
        Expect(offsets.size() == 2, place + ".offsets", "two offsets: horizontal and vertical");
        x.hOffset = Int(offsets[0], place + ".offsets[0]", -32768, 32767);
        x.vOffset = Int(offsets[1], place + ".offsets[1]", -32768, 32767);
      }
      // Only the range is checked. The definition may come from the raw records, which are read
      // later, or may be a shape's, so it is not looked up in `textExpressions`.
      x.definition = Int(Field(e, "definition", place), place + ".definition", 0, 0x7FFF);
      doc.expressions.push_back(x);
    }
    // The sort must be stable: the expressions of one measure are stored in this order, each at
    // the next inci, so their order in the document has to survive.
    std::stable_sort(doc.expressions.begin(), doc.expressions.end(),
                     [](const MeasureExpression& a, const MeasureExpression& b) { return a.measure < b.measure; });
  }

  // Staff and measure must exist in the score, so this needs both to have been read. Offsets are
  // optional, but come as a pair.
  void ReadMeasureTexts(const JsonIn& arr, ScoreDocument& doc) {
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("measureTexts", i);
      const JsonIn& t = arr[i];
      Expect(t.is_object(), place, "expected an object");
      CheckFields(t, place, {"staff", "measure", "text", "offsets", "bounded"});
      MeasureText x;
      x.staff = Int(Field(t, "staff", place), place + ".staff", 1, 0x7FFF);
      Expect(doc.FindStaff(x.staff) != nullptr, place + ".staff", "no staff " + std::to_string(x.staff));
      x.measure = Int(Field(t, "measure", place), place + ".measure", 1, kMaxMeasures);
      Expect(x.measure <= static_cast<int>(doc.measures.size()), place + ".measure",
             "the score has " + std::to_string(doc.measures.size()) + " measures");
      x.text = Text(Field(t, "text", place), place + ".text");
      if (t.contains("offsets")) {
        const JsonIn& offsets = Array(t["offsets"], place + ".offsets");
        Expect(offsets.size() == 2, place + ".offsets", "two offsets: horizontal and vertical");
        x.hOffset = Int(offsets[0], place + ".offsets[0]", -32768, 32767);
        x.vOffset = Int(offsets[1], place + ".offsets[1]", -32768, 32767);
      }
      if (t.contains("bounded")) x.bounded = Bool(t["bounded"], place + ".bounded");
      doc.measureTexts.push_back(std::move(x));
    }
    // As Finale keeps them: by staff, then measure.
    std::stable_sort(doc.measureTexts.begin(), doc.measureTexts.end(), [](const MeasureText& a, const MeasureText& b) {
      // Pairs compare by staff first and by measure only when the staves are equal; texts in the
      // same cell keep the order of the document.
      return std::pair(a.staff, a.measure) < std::pair(b.staff, b.measure);
    });
  }

  LyricKind Kind(const JsonIn& v, const std::string& place) const {
    const std::optional<LyricKind> kind = ParseLyricKind(String(v, place));
    Expect(kind.has_value(), place, "unknown kind '" + std::string(v.Text()) + "' (verse, chorus or section)");
    return *kind;
  }

  // Both parts are optional. The syllables depend on the music, because each names an entry by its
  // number within a staff, layer and measure.
  void ReadLyrics(const JsonIn& v, ScoreDocument& doc) {
    Expect(v.is_object(), "lyrics", "expected an object");
    CheckFields(v, "lyrics", {"texts", "syllables"});
    if (v.contains("texts")) {
      const JsonIn& arr = Array(v["texts"], "lyrics.texts");
      std::set<std::pair<LyricKind, int>> seen;
      for (std::size_t i = 0; i < arr.size(); ++i) {
        const std::string place = Item("lyrics.texts", i);
        const JsonIn& t = arr[i];
        Expect(t.is_object(), place, "expected an object");
        CheckFields(t, place, {"kind", "number", "text"});
        LyricText x;
        if (t.contains("kind")) x.kind = Kind(t["kind"], place + ".kind");
        x.number = Int(Field(t, "number", place), place + ".number", 1, 0x7FFF);
        // Numbers are counted for each kind, so verse 1 and chorus 1 can stand side by side, but a
        // second verse 1 is refused.
        Expect(seen.insert({x.kind, x.number}).second, place + ".number",
               FormatLyricKind(x.kind) + " " + std::to_string(x.number) + " is given twice");
        x.text = Text(Field(t, "text", place), place + ".text");
        doc.lyrics.texts.push_back(std::move(x));
      }
      std::stable_sort(doc.lyrics.texts.begin(), doc.lyrics.texts.end(), [](const LyricText& a, const LyricText& b) {
        return std::pair(a.kind, a.number) < std::pair(b.kind, b.number);
      });
    }
    if (v.contains("syllables")) {
      const JsonIn& arr = Array(v["syllables"], "lyrics.syllables");
      for (std::size_t i = 0; i < arr.size(); ++i) {
        const std::string place = Item("lyrics.syllables", i);
        const JsonIn& t = arr[i];
        Expect(t.is_object(), place, "expected an object");
        CheckFields(t, place, {"staff", "layer", "measure", "entry", "kind", "text", "syllable", "offsets", "extension"});
        Syllable x;
        x.staff = Int(Field(t, "staff", place), place + ".staff", 1, 0x7FFF);
        Expect(doc.FindStaff(x.staff) != nullptr, place + ".staff", "no staff " + std::to_string(x.staff));
        if (t.contains("layer")) x.layer = Int(t["layer"], place + ".layer", 1, kLayerCount);
        x.measure = Int(Field(t, "measure", place), place + ".measure", 1, kMaxMeasures);
        Expect(x.measure <= static_cast<int>(doc.measures.size()), place + ".measure",
               "the score has " + std::to_string(doc.measures.size()) + " measures");
        x.entry = Int(Field(t, "entry", place), place + ".entry", 1, 0x7FFF);
        // Entries are numbered from 1 within their measure. When the staff and layer have no music
        // there this is 0, so each entry number is refused, and the message says the place has 0
        // entries.
        const int entries = static_cast<int>(CellEntries(doc, x.staff, x.layer, x.measure));
        Expect(x.entry <= entries, place + ".entry",
               "staff " + std::to_string(x.staff) + ", layer " + std::to_string(x.layer) + ", measure " +
                   std::to_string(x.measure) + " has " + std::to_string(entries) + " entries");
        if (t.contains("kind")) x.kind = Kind(t["kind"], place + ".kind");
        x.text = Int(Field(t, "text", place), place + ".text", 1, 0x7FFF);
        x.syllable = Int(Field(t, "syllable", place), place + ".syllable", 1, 0x7FFF);
        if (t.contains("offsets")) {
          const JsonIn& offsets = Array(t["offsets"], place + ".offsets");
          Expect(offsets.size() == 2, place + ".offsets", "two offsets: horizontal and vertical");
          x.hOffset = Int(offsets[0], place + ".offsets[0]", -32768, 32767);
          x.vOffset = Int(offsets[1], place + ".offsets[1]", -32768, 32767);
        }
        if (t.contains("extension")) x.extension = Int(t["extension"], place + ".extension", -32768, 32767);
        doc.lyrics.syllables.push_back(x);
      }
      // As loading numbers and saving reads them: by entry, then kind.
      std::stable_sort(doc.lyrics.syllables.begin(), doc.lyrics.syllables.end(),
                       [](const Syllable& a, const Syllable& b) {
                         return std::tuple(a.staff, a.measure, a.layer, a.entry, a.kind) <
                                std::tuple(b.staff, b.measure, b.layer, b.entry, b.kind);
                       });
    }
  }

  // Raw records are kept as bytes. Only what would clash with the readable part is looked into:
  // font records, staff records and their numbers, the fields in kReadableFields, and staff lists.
  void ReadRecords(const JsonIn& arr, ScoreDocument& doc) {
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string place = Item("records", i);
      const JsonIn& r = arr[i];
      Expect(r.is_object(), place, "expected an object");
      RawRecord rec;
      try {
        rec.tag = ParseTag(String(Field(r, "tag", place), place + ".tag"));
      } catch (const std::invalid_argument& e) {
        Fail(place + ".tag", e.what());
      }
      Expect(rec.tag != kTagFontName, place + ".tag", "'SOFN' records are the font table, not part of a document");
      // The kind of key follows from the tag and is not given in the document. It decides which
      // fields the record must have, so "cmper" on an entry's record is an unknown field.
      rec.shape = KeyShapeOfTag(rec.tag);
      // All kinds share the fields `cmper`, `cmper2` and `inci`: a staff record at a place, for
      // instance, keeps its measure in `cmper2` and its position in `inci`. RecordJson has the
      // same cases in the other direction, so a change here needs its counterpart there.
      switch (rec.shape) {
        case KeyShape::kOther:
          CheckFields(r, place, {"tag", "cmper", "inci", "bytes"});
          rec.cmper = Int(Field(r, "cmper", place), place + ".cmper", 0, 0xFFFF);
          rec.inci = Int(Field(r, "inci", place), place + ".inci", -32768, 32767);
          break;
        case KeyShape::kDetail:
          CheckFields(r, place, {"tag", "cmper1", "cmper2", "inci", "bytes"});
          rec.cmper = Int(Field(r, "cmper1", place), place + ".cmper1", 0, 0xFFFF);
          rec.cmper2 = Int(Field(r, "cmper2", place), place + ".cmper2", 0, 0xFFFF);
          rec.inci = Int(Field(r, "inci", place), place + ".inci", -32768, 32767);
          break;
        case KeyShape::kEntryDetail:
          CheckFields(r, place, {"tag", "entry", "inci", "bytes"});
          // Entry numbers start at 1 and have 31 bits, unlike the 16-bit numbers of the other
          // keys.
          rec.cmper = Int(Field(r, "entry", place), place + ".entry", 1, 0x7FFFFFFF);
          rec.inci = Int(Field(r, "inci", place), place + ".inci", -32768, 32767);
          break;
        case KeyShape::kGlobal:
          CheckFields(r, place, {"tag", "item", "bytes"});
          rec.cmper = Int(Field(r, "item", place), place + ".item", 0, 0xFFFF);
          break;
        case KeyShape::kEntry:
          CheckFields(r, place, {"tag", "entry", "bytes"});
          rec.cmper = Int(Field(r, "entry", place), place + ".entry", 1, 0x7FFFFFFF);
          break;
        case KeyShape::kStaffSpecAt:
          CheckFields(r, place, {"tag", "staff", "measure", "position", "bytes"});
          rec.cmper = Int(Field(r, "staff", place), place + ".staff", -32768, 32767);
          rec.cmper2 = Int(Field(r, "measure", place), place + ".measure", -32768, 32767);
          rec.inci = Int(Field(r, "position", place), place + ".position", INT32_MIN, INT32_MAX);
          break;
      }
      // Stricter than the key's own range, because each of these records adds or replaces a staff
      // of the score.
      if (rec.tag == kTagStaffSpec) {
        // Finale counts every staff record as a staff.
        Expect(rec.inci == 0, place + ".inci", "'SOIS' records are staves, each at inci 0");
        Expect(rec.cmper >= 1 && rec.cmper <= kMaxStaff, place + ".cmper",
               "'SOIS' records are staves, numbered 1 to " + std::to_string(kMaxStaff));
      }
      rec.bytes = Hex(String(Field(r, "bytes", place), place + ".bytes"), place + ".bytes");
      CheckReadableFields(rec, place + ".bytes");
      doc.records.push_back(std::move(rec));
    }
    // Runs after the loop because gaps and list lengths can only be judged with all the records at
    // hand; the records themselves may come in any order.
    CheckRawStaves(doc);
  }

  // A measure or staff record (measures and staves are numbered 1 to 32767)
  // must hold, in the fields the readable part holds as well, a value the
  // readable part can hold; a field past the record's end reads as 0, as the
  // stand-in reads a short record.
  void CheckReadableFields(const RawRecord& rec, const std::string& place) const {
    // Other keys pass unchecked, since the readable part takes its measures and staves only from
    // inci 0 of the numbers 1 to 32767.
    if (rec.shape != KeyShape::kOther || rec.inci != 0 || rec.cmper < 1 || rec.cmper > 0x7FFF) return;
    for (const ReadableField& f : kReadableFields) {
      if (f.tag != rec.tag) continue;
      // The sizes are those of a signed 16-bit field, the same for each row of the table.
      const int64_t value = FieldOf(rec.bytes, f.offset, sizeof(int16_t));
      Expect(value >= f.lo && value <= f.hi, place,
             FieldText(f.name, value, f.offset, sizeof(int16_t)) + " " + RangeText(f.lo, f.hi));
    }
  }

  // The staves and staff lists the raw part makes, as opening makes them.
  // Staff records past the readable staves add staves, which run 1, 2, 3 ...
  // without a gap. A staff list (the 'SOIu' records of its number) runs from
  // inci 0 to its first gap: list 0 holds the staves first, a list of
  // `staffLists` its staves, and a raw record takes the place of the entry at
  // its inci (the last record of a key does). Each entry a raw record puts
  // in a list names a staff of the score, at a position the readable part
  // holds; an entry past the gap stays raw and may hold anything.
  void CheckRawStaves(const ScoreDocument& doc) const {
    // Two passes: the first settles how many staves there are, and the second uses that count to
    // judge the staff numbers in the lists.
    int staves = static_cast<int>(doc.staves.size());
    std::map<int, std::size_t> added;                    // staff past the readable ones -> its first record
    std::map<std::pair<int, int>, std::size_t> entries;  // (list, inci) -> its last record
    for (std::size_t i = 0; i < doc.records.size(); ++i) {
      const RawRecord& r = doc.records[i];
      // emplace keeps the first record of a staff, the one to name in a message, while the
      // assignment on the next line lets the last record of a list entry win, as it does on
      // opening.
      if (r.tag == kTagStaffSpec && r.cmper > staves) added.emplace(r.cmper, i);
      if (r.tag == kTagInstrumentUsed) entries[{r.cmper, r.inci}] = i;
    }
    for (const auto& [number, i] : added) {
      // The map runs in ascending order, so comparing with the next number finds the first gap.
      // With two readable staves and raw records for staves 3 and 5, staff 3 passes and staff 5 is
      // refused for want of staff 4.
      Expect(number == staves + 1, Item("records", i) + ".cmper",
             "staff " + std::to_string(number) + " without staff " + std::to_string(staves + 1) +
                 ": staves are numbered 1, 2, 3 ...");
      staves = number;
    }
    // List 0 starts with one entry for each readable staff. A list 0 given in `staffLists` then
    // replaces that count with its own.
    std::map<int, int> given{{0, static_cast<int>(doc.staves.size())}};  // list -> the entries the readable part makes
    for (const StaffList& l : doc.staffLists) given[l.number] = static_cast<int>(l.staves.size());
    // The record refused first in the document's order, and why.
    std::optional<std::pair<std::size_t, std::string>> refused;
    // No list has this number, so the first entry always begins a new list.
    int list = -1;
    int length = 0;  // of the list so far
    // The map is ordered by list and then by inci, so each list's entries arrive together and
    // ascending. Following the length with a single counter depends on that.
    for (const auto& [key, i] : entries) {
      const auto [number, inci] = key;
      if (number != list) {
        list = number;
        const auto g = given.find(list);
        length = g == given.end() ? 0 : g->second;
      }
      // In a list of 3 entries, a record at inci 1 replaces one, a record at inci 3 extends the
      // list to 4, and a record at inci 5 lies past a gap and is not judged.
      if (inci < 0 || inci > length) continue;  // not in the list
      if (inci == length) ++length;
      // The walk goes by list, but the message should name the record that comes first in the
      // document, so a later one never replaces an earlier refusal.
      if (refused && refused->first < i) continue;
      std::string why = StaffListEntryProblem(doc.records[i].bytes, staves);
      if (!why.empty()) refused.emplace(i, std::move(why));
    }
    if (refused) Fail(Item("records", refused->first) + ".bytes", refused->second);
  }

  // Why a staff list entry of these bytes cannot stand in the readable part
  // of a score of `staves` staves; empty when it can.
  static std::string StaffListEntryProblem(const std::vector<uint8_t>& bytes, int staves) {
    constexpr std::size_t kStaff = offsetof(EDTInstrumentUsed, staff);
    constexpr std::size_t kPosition = offsetof(EDTInstrumentUsed, position);
    const int64_t staff = FieldOf(bytes, kStaff, sizeof(int16_t));
    // Below 1 is out of range in any score; above the count is a staff that this score lacks. The
    // two cases get different messages.
    if (staff < 1) return FieldText("staff", staff, kStaff, sizeof(int16_t)) + " " + RangeText(1, kMaxStaff);
    if (staff > staves) return "no " + FieldText("staff", staff, kStaff, sizeof(int16_t));
    const int64_t position = FieldOf(bytes, kPosition, sizeof(int32_t));
    // Only the lower end needs a test, because a signed 32-bit field cannot exceed kMaxPosition.
    // The one value refused is -2147483648.
    if (position < -kMaxPosition)
      return FieldText("position", position, kPosition, sizeof(int32_t)) + " " + RangeText(-kMaxPosition, kMaxPosition);
    return {};
  }

  std::vector<uint8_t> Hex(const std::string& text, const std::string& place) const {
    std::vector<uint8_t> bytes;
    // Holds the first digit of a byte while the second is awaited, and -1 between bytes.
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == ' ') {
        // Spaces may stand between bytes, or be left out, but not inside one: "4f 0a" and "4f0a"
        // read the same, while "4 f" is refused at character 2.
        Expect(high < 0, place, "a byte split by a space at character " + std::to_string(i + 1));
        continue;
      }
      int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      Expect(v >= 0, place, std::string("'") + c + "' is not a hexadecimal digit (character " + std::to_string(i + 1) + ")");
      if (high < 0) {
        high = v;
      } else {
        // "4f" gives 4 * 16 + 15 = 79.
        bytes.push_back(static_cast<uint8_t>(high * 16 + v));
        high = -1;
      }
    }
    // A digit still waiting at the end has no partner. An empty text passes and gives a record of
    // no bytes.
    Expect(high < 0, place, "an odd number of hexadecimal digits");
    return bytes;
  }

  // Comes first in each message: the path of a file, or whatever name the caller gave the text.
  std::string source_;
  // Not owned. When it is set, the vector must outlive the reader, which appends one layer to it
  // for each item of "music".
  std::vector<detail::PackedLayer>* packed_ = nullptr;
  MeasureMusic scratch_;  // each measure kept packed is read into it
  // Set to the measure's key by MeasureNoteProblem each time, so nothing carries over from one
  // measure to the next.
  detail::KeyPitches keys_;
};

// Line and column (1-based) of a byte offset.
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// Where and why JSON text fails to parse, found by walking it as events.
class SyntaxCheck : public nlohmann::json_sax<json> {
 public:
  std::size_t offset = 0;  // byte of the failure
  // The message and place stay at these values if the second walk finds no failure of its own.
  std::string message = "not valid JSON";

  // Each event answers true, which tells the parser to go on, so the walk stops only at an error.
  // The values themselves are not used.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& lastToken, const json::exception& e) override {
    // The library counts bytes from 1 and says how many it has read, so the offending byte is one
    // before; 0 means nothing was read.
    offset = position > 0 ? position - 1 : 0;
    // This exception is the library's answer to a number it cannot represent. In "[1E945]" the
    // parser has read 6 bytes and the token has 5, so the offset is 1, where the number begins.
    if (dynamic_cast<const json::out_of_range*>(&e) != nullptr) {
      // The parser stands after the number: name its start.
      offset = position > lastToken.size() ? position - lastToken.size() : 0;
      message = "the number " + lastToken + " is too large";
    } else {
      const std::string what = e.what();
      // Only what follows the last colon and space of the library's message is kept, because the
      // place is told separately as line and column.
      const auto colon = what.rfind(": ");
      message = "not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
    }
    return false;
  }
};

// Gives the text with its quotes and escapes. The library throws for a text that is not valid
// UTF-8, and the name check in WriteScoreDocument makes use of that.
std::string Quote(const std::string& s) { return json(s).dump(); }

// Two lower-case digits a byte with single spaces between, a form that Hex reads back to the same
// bytes. No bytes give an empty string.
std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ' ';
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

std::string TranspositionJson(uint16_t word) {
  // The object form is used only when it says everything: the chromatic bit must be set and no bit
  // outside the two parts. Any other word, 0 among them, is written as a plain number so that no
  // bit is lost.
  if ((word & ~(kTranspositionChromatic | kChromaticFieldMask)) == 0 && (word & kTranspositionChromatic) != 0) {
    int diatonic = static_cast<int8_t>(word & 0xFF);
    int alteration = static_cast<int>((word >> 8) & 0xF);
    // The alteration has four bits with sign, so 8 to 15 stand for -8 to -1. The word 0x2F01 has
    // 15 there and is written as diatonic 1, alteration -1.
    if (alteration >= 8) alteration -= 16;
    return "{\"diatonic\": " + std::to_string(diatonic) + ", \"alteration\": " + std::to_string(alteration) + "}";
  }
  return std::to_string(word);
}

// The writer does not call this for word 0, which it leaves out, so "standard" is a word that the
// reader accepts and this never writes.
std::string NotationStyleJson(uint16_t word) {
  if (word == kPercussionStyle) return Quote("percussion");
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(word));
  return Quote(buf);
}

// The counterpart of ReadRecords: for each kind of key it writes exactly the field names that the
// reader expects there.
std::string RecordJson(const RawRecord& r) {
  std::string out = "{\"tag\": " + Quote(FormatTag(r.tag));
  switch (r.shape) {
    case KeyShape::kOther:
      out += ", \"cmper\": " + std::to_string(r.cmper) + ", \"inci\": " + std::to_string(r.inci);
      break;
    case KeyShape::kDetail:
      out += ", \"cmper1\": " + std::to_string(r.cmper) + ", \"cmper2\": " + std::to_string(r.cmper2) +
             ", \"inci\": " + std::to_string(r.inci);
      break;
    case KeyShape::kEntryDetail:
      out += ", \"entry\": " + std::to_string(r.cmper) + ", \"inci\": " + std::to_string(r.inci);
      break;
    case KeyShape::kGlobal:
      out += ", \"item\": " + std::to_string(r.cmper);
      break;
    case KeyShape::kEntry:
      out += ", \"entry\": " + std::to_string(r.cmper);
      break;
    case KeyShape::kStaffSpecAt:
      out += ", \"staff\": " + std::to_string(r.cmper) + ", \"measure\": " + std::to_string(r.cmper2) +
             ", \"position\": " + std::to_string(r.inci);
      break;
  }
  return out + ", \"bytes\": " + Quote(HexBytes(r.bytes)) + "}";
}

std::string FlagWordJson(uint16_t word) {
  // Four digits are always written, which with the prefix is six characters, the longest form that
  // FlagWord accepts; the buffer has room for them and the terminator.
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(word));
  return Quote(buf);
}

std::string ShapeEndJson(const ShapeEnd& e, bool atEntry) {
  return "{\"staff\": " + std::to_string(e.staff) + ", \"measure\": " + std::to_string(e.measure) +
         (atEntry ? ", \"entry\": " : ", \"position\": ") + std::to_string(e.position) + "}";
}

// A type that has a name is written in quotes. FormatShapeType's text for any other type is put in
// bare, so that the reader takes it as a number.
std::string SmartShapeJson(const SmartShape& s) {
  std::string type = FormatShapeType(s.type);
  std::string out = "{\"number\": " + std::to_string(s.number) +
                    ", \"type\": " + (ParseShapeType(type) ? Quote(type) : type) +
                    ", \"start\": " + ShapeEndJson(s.start, s.entryAttached) +
                    ", \"end\": " + ShapeEndJson(s.end, s.entryAttached) + ",\n     \"heights\": [" +
                    std::to_string(s.startHeight) + ", " + std::to_string(s.endHeight) +
                    "], \"width\": " + std::to_string(s.width) + ", \"flags\": " + FlagWordJson(s.flags);
  // Left out when it equals the value the reader would fill in. Both sides must keep the same idea
  // of the usual word, or a shape would change on its way through a file.
  if (s.flags2 != (s.entryAttached ? kShapeEntryEnds : 0)) out += ", \"flags2\": " + FlagWordJson(s.flags2);
  return out + "}";
}

// Values at 0 or empty are left out, which relies on the reader starting from a TextExpression
// with those same defaults. Size and style depend on the font, because the reader refuses them
// without one.
std::string TextExpressionJson(const TextExpression& d) {
  std::string out = "{\"number\": " + std::to_string(d.number) + ", \"text\": " + Quote(d.text);
  if (!d.font.empty()) {
    out += ", \"font\": " + Quote(d.font) + ", \"size\": " + std::to_string(d.size);
    if (d.style != 0) out += ", \"style\": " + std::to_string(d.style);
  }
  if (d.playbackType != 0) out += ", \"playbackType\": " + std::to_string(d.playbackType);
  if (d.category != 0) out += ", \"category\": " + std::to_string(d.category);
  if (d.placement != 0) out += ", \"placement\": " + std::to_string(d.placement);
  if (d.enclosure) out += ", \"enclosure\": true";
  if (!d.description.empty()) out += ", \"description\": " + Quote(d.description);
  return out + "}";
}

std::string MeasureTextJson(const MeasureText& t) {
  std::string out = "{\"staff\": " + std::to_string(t.staff) + ", \"measure\": " + std::to_string(t.measure) +
                    ", \"text\": " + Quote(t.text);
  // Either offset alone is enough to write both, since the reader expects exactly two.
  if (t.hOffset != 0 || t.vOffset != 0)
    out += ", \"offsets\": [" + std::to_string(t.hOffset) + ", " + std::to_string(t.vOffset) + "]";
  if (t.bounded) out += ", \"bounded\": true";
  return out + "}";
}

// The flag bit chooses between "staff" and "list", which lets the reader set the same bit again.
// The flag word itself is written only when it holds something more.
std::string ExpressionJson(const MeasureExpression& e) {
  std::string out = "{\"measure\": " + std::to_string(e.measure) + ", \"position\": " + std::to_string(e.position) +
                    (e.OnOneStaff() ? ", \"staff\": " : ", \"list\": ") + std::to_string(e.staff);
  if (e.flags != (e.OnOneStaff() ? kExprOnOneStaff : 0)) out += ", \"flags\": " + FlagWordJson(e.flags);
  if (e.hOffset != 0 || e.vOffset != 0)
    out += ", \"offsets\": [" + std::to_string(e.hOffset) + ", " + std::to_string(e.vOffset) + "]";
  return out + ", \"definition\": " + std::to_string(e.definition) + "}";
}

std::string LyricTextJson(const LyricText& t) {
  return "{\"kind\": " + Quote(FormatLyricKind(t.kind)) + ", \"number\": " + std::to_string(t.number) +
         ", \"text\": " + Quote(t.text) + "}";
}

// The layer and kind are always written, although the reader would accept a syllable without them.
std::string SyllableJson(const Syllable& s) {
  std::string out = "{\"staff\": " + std::to_string(s.staff) + ", \"layer\": " + std::to_string(s.layer) +
                    ", \"measure\": " + std::to_string(s.measure) + ", \"entry\": " + std::to_string(s.entry) +
                    ", \"kind\": " + Quote(FormatLyricKind(s.kind)) + ", \"text\": " + std::to_string(s.text) +
                    ", \"syllable\": " + std::to_string(s.syllable);
  if (s.hOffset != 0 || s.vOffset != 0)
    out += ", \"offsets\": [" + std::to_string(s.hOffset) + ", " + std::to_string(s.vOffset) + "]";
  if (s.extension != 0) out += ", \"extension\": " + std::to_string(s.extension);
  return out + "}";
}

// The lyrics part, when there are lyrics: texts and syllables one a line.
void WriteLyrics(std::ostringstream& out, const Lyrics& lyrics) {
  // Without lyrics the whole part is left out, and the reader then leaves the document's lyrics
  // empty.
  if (lyrics.empty()) return;
  // `last` decides whether a comma follows. Syllables close the object, so they are the ones
  // without it.
  const auto items = [&out](const char* name, const auto& list, auto line, bool last) {
    out << "    \"" << name << "\": [";
    for (std::size_t i = 0; i < list.size(); ++i) out << (i == 0 ? "\n      " : ",\n      ") << line(list[i]);
    out << (list.empty() ? "]" : "\n    ]") << (last ? "\n" : ",\n");
  };
  out << "  \"lyrics\": {\n";
  items("texts", lyrics.texts, LyricTextJson, false);
  items("syllables", lyrics.syllables, SyllableJson, true);
  // The comma can be fixed because WriteScoreDocument always writes "records" after this part.
  out << "  },\n";
}

template <typename T, typename F>
void WriteArray(std::ostringstream& out, const char* name, const std::vector<T>& items, F line, bool last) {
  // An empty list closes on the same line as "[]"; otherwise each item gets a line of its own.
  // Only the final part of the document may pass `last` as true, or the JSON would lack a comma.
  out << "  \"" << name << "\": [";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out << (i == 0 ? "\n    " : ",\n    ") << line(items[i]);
  }
  out << (items.empty() ? "]" : "\n  ]") << (last ? "\n" : ",\n");
}

}  // namespace

// The pointer leads into `staves`, so it is good only until that vector changes. Null means there
// is no such staff.
const StaffSpec* ScoreDocument::FindStaff(int number) const {
  for (const StaffSpec& s : staves) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

// Null means that no run of measures covers the place; a covered measure without entries gives an
// empty one instead. The pointer leads into `music` and shares its lifetime.
const MeasureMusic* ScoreDocument::FindMusic(int staff, int layer, int measure) const {
  for (const LayerMusic& l : music) {
    // A run from measure 5 with 3 measures covers 5, 6 and 7, and measure 6 is its element 1.
    if (l.staff == staff && l.layer == layer && measure >= l.firstMeasure &&
        measure < l.firstMeasure + static_cast<int>(l.measures.size())) {
      return &l.measures[static_cast<std::size_t>(measure - l.firstMeasure)];
    }
  }
  return nullptr;
}

namespace {

// The tree of a JSON text, which it takes. A text that is not JSON is told
// with the general library's own words for the failure and its place, found
// by walking the text again with it.
std::unique_ptr<const detail::JsonTree> ParseJson(std::string& text, const std::string& source) {
  // The usual way out. Everything below runs only for a text that failed, and it reads `text` once
  // more, so it counts on a failed Parse leaving the text as it was.
  if (auto tree = detail::JsonTree::Parse(text)) return tree;
  // Syntax, and numbers too large for a number ("1E945").
  SyntaxCheck check;
  // The answer is not needed: the check object has noted the place and the message by the time the
  // walk stops.
  json::sax_parse(text.begin(), text.end(), &check);
  auto [line, column] = LineColumn(text, check.offset);
  throw DocumentError(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + check.message);
}

}  // namespace

ScoreDocument ReadScoreDocument(std::string_view text, const std::string& source) {
  // ParseJson needs a text of its own that it may change, and the caller's is only a view.
  std::string copy(text);
  // The tree is a temporary that lives to the end of this statement, so the names and views the
  // reader takes from it stay valid for the whole of Read.
  return DocumentReader(source).Read(ParseJson(copy, source)->Root());
}

detail::PackedDocument detail::ReadPackedDocument(std::string text, const std::string& source) {
  PackedDocument read;
  // The reader fills `read.music` while it reads and hands back the rest, so the document's own
  // `music` is empty. Syllables are still checked, since CellEntries looks into the packed layers.
  read.document = DocumentReader(source, &read.music).Read(ParseJson(text, source)->Root());
  return read;
}

std::string WriteScoreDocument(const ScoreDocument& doc) {
  // What the reader would refuse is not written: a saved document opens again.
  const auto refuse = [](const std::string& place, const std::string& why) {
    // Always throws, so code after a call to it is not reached.
    throw DocumentError("cannot be written: " + place + ": " + why);
  };
  const auto checkName = [&](const std::string& text, const std::string& place) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
      refuse(place, "a NUL character at character " + std::to_string(nul + 1));
    }
    try {
      // Called only to see whether it throws; the quoted text is made again when the document is
      // written.
      Quote(text);
    } catch (const json::exception&) {
      refuse(place, "not UTF-8 text");  // a name with an unpaired surrogate, say
    }
  };
  // These are checked ahead of the writing so that the message can say whose text it is, such as
  // the name of staff 3.
  checkName(doc.title, "the title");
  for (const StaffSpec& s : doc.staves) {
    checkName(s.name, "the name of staff " + std::to_string(s.number));
    checkName(s.abbreviation, "the abbreviated name of staff " + std::to_string(s.number));
  }
  for (const LyricText& t : doc.lyrics.texts)
    checkName(t.text, "the text of " + FormatLyricKind(t.kind) + " " + std::to_string(t.number));
  detail::KeyPitches keys;
  for (const LayerMusic& l : doc.music) {
    for (std::size_t k = 0; k < l.measures.size(); ++k) {
      const int measure = l.firstMeasure + static_cast<int>(k);
      // A measure outside the score has no key of its own, so its notes are checked with key 0 and
      // the lookup stays within the vector.
      const uint16_t key = measure >= 1 && measure <= static_cast<int>(doc.measures.size())
                               ? doc.measures[static_cast<std::size_t>(measure - 1)].key
                               : uint16_t{0};
      // The same check as in the reader, on the same kind of input, so a note that would be
      // refused on opening is already refused here with its staff, measure and layer.
      const std::string problem = MeasureNoteProblem(l.measures[k], key, keys);
      if (!problem.empty()) {
        refuse("staff " + std::to_string(l.staff) + ", measure " + std::to_string(measure) + ", layer " +
                   std::to_string(l.layer),
               problem);
      }
    }
  }
  // Nothing has been put out up to here. The parts below are in a fixed order, and "records" must
  // stay last because it alone is written without a comma after it.
  std::ostringstream out;
  out << "{\n  \"quodeckScore\": " << kFormatVersion << ",\n";
  out << "  \"title\": " << Quote(doc.title) << ",\n";
  WriteArray(out, "measures", doc.measures, [](const MeasureSpec& m) {
    return "{\"time\": " + Quote(FormatTimeSignature(m.beats, m.beatDuration)) + ", \"key\": " +
           Quote(FormatKeySignature(m.key)) + ", \"width\": " + std::to_string(m.width) + "}";
  }, false);
  WriteArray(out, "staves", doc.staves, [](const StaffSpec& s) {
    // A clef that ParseClef knows by name is written in quotes. Otherwise the text is the index
    // and goes in bare, to be read back as a number.
    std::string clef = FormatClef(s.clef);
    return "{\"staff\": " + std::to_string(s.number) + ", \"name\": " + Quote(s.name) + ", \"abbreviation\": " +
           Quote(s.abbreviation) + ", \"clef\": " + (ParseClef(clef) ? Quote(clef) : clef) +
           ", \"transposition\": " + TranspositionJson(s.transposition) +
           (s.notationStyle != 0 ? ", \"notationStyle\": " + NotationStyleJson(s.notationStyle) : std::string()) + "}";
  }, false);
  WriteArray(out, "staffLists", doc.staffLists, [](const StaffList& l) {
    std::string staves;
    // Elements after the first get the comma in front, so a list needs no special case for its
    // end.
    for (std::size_t i = 0; i < l.staves.size(); ++i) staves += (i ? ", " : "") + std::to_string(l.staves[i]);
    std::string positions;
    for (std::size_t i = 0; i < l.positions.size(); ++i) positions += (i ? ", " : "") + std::to_string(l.positions[i]);
    return "{\"list\": " + std::to_string(l.number) + ", \"staves\": [" + staves + "]" +
           (l.positions.empty() ? std::string() : ", \"positions\": [" + positions + "]") + "}";
  }, false);
  // The measures of a run go into a single string, so one item holds a whole layer and "from" says
  // where it begins.
  WriteArray(out, "music", doc.music, [](const LayerMusic& l) {
    return "{\"staff\": " + std::to_string(l.staff) + ", \"layer\": " + std::to_string(l.layer) +
           ", \"from\": " + std::to_string(l.firstMeasure) + ",\n     \"measures\": " +
           Quote(FormatLayerMusic(l.measures)) + "}";
  }, false);
  WriteArray(out, "smartShapes", doc.smartShapes, SmartShapeJson, false);
  WriteArray(out, "textExpressions", doc.textExpressions, TextExpressionJson, false);
  WriteArray(out, "expressions", doc.expressions, ExpressionJson, false);
  WriteArray(out, "measureTexts", doc.measureTexts, MeasureTextJson, false);
  WriteLyrics(out, doc.lyrics);
  // An optional part: without a layout the field is missing, and the reader leaves it unset too.
  if (doc.layout) {
    out << "  \"layout\": {\"systemWidth\": " << doc.layout->systemWidth
        << ", \"systemsPerPage\": " << doc.layout->systemsPerPage << "},\n";
  }
  WriteArray(out, "records", doc.records, RecordJson, true);
  out << "}\n";
  return out.str();
}

std::string FormatRawRecord(const RawRecord& record) { return RecordJson(record); }

std::string ReadFileText(const std::string& path) {
  // Declared outside the first block because the second one reads from it. Opening and reading are
  // caught apart so that the message says which of them failed.
  win_standin::files::Descriptor file;
  try {
    file = win_standin::files::OpenToRead(path);
  } catch (const win_standin::files::FileError& e) {
    throw DocumentError(path + ": cannot open the file: " + e.what());
  }
  try {
    return win_standin::files::ReadAll(file.get());
  } catch (const win_standin::files::FileError& e) {
    throw DocumentError(path + ": cannot read the file: " + e.what());
  }
}

ScoreDocument LoadScoreDocumentFile(const std::string& path) { return ReadScoreDocument(ReadFileText(path), path); }

OpenedDocument OpenScoreDocumentFile(const std::string& path, const std::string& source) {
  // The whole file is read and checked before anything is installed, so a document that the reader
  // refuses never reaches the installer. Messages name the path, while `source` goes on to the
  // installer.
  detail::PackedDocument read = detail::ReadPackedDocument(ReadFileText(path), path);
  OpenedDocument opened;
  opened.id = detail::InstallPackedDocument(read, source);
  opened.title = read.document.title;
  opened.measures = read.document.measures.size();
  opened.staves = read.document.staves.size();
  return opened;
}

// Three stages: make the text, prove that it reads back, then replace the file. A failure in the
// first two leaves the file at `path` as it was.
void SaveScoreDocumentFile(const ScoreDocument& document, const std::string& path) {
  std::string text;
  try {
    text = WriteScoreDocument(document);  // before the file is touched: a refusal keeps what it held
    // The writer checks the notes; the reader checks more (a tuplet's notes
    // fill it ...). What it would refuse is not saved: a saved file opens
    // again. The music first, measure by measure, so that the message names
    // the staff, measure and layer, whatever made the cell.
    for (const LayerMusic& l : document.music) {
      for (std::size_t k = 0; k < l.measures.size(); ++k) {
        // Asked for each measure in its unpacked form, before the document as a whole is read
        // again. The general check below would find the same trouble, but would name only the item
        // of "music" and a column.
        const std::string why = ReadBackProblem(l.measures[k]);
        if (why.empty()) continue;
        throw DocumentError("cannot be written: it would not read back: staff " + std::to_string(l.staff) +
                            ", measure " + std::to_string(l.firstMeasure + static_cast<int>(k)) + ", layer " +
                            std::to_string(l.layer) + ": " + why);
      }
    }
    try {
      // The document read is thrown away; only whether it reads matters. This covers what the
      // writer does not check itself, such as shapes, lists and raw records.
      ReadScoreDocument(text, "the document as written");
    } catch (const DocumentError& e) {
      throw DocumentError(std::string("cannot be written: it would not read back: ") + e.what());
    }
  } catch (const DocumentError& e) {
    // Both kinds of refusal, the writer's and the one from reading back, pass through here once
    // and get the path in front.
    throw DocumentError(path + ": " + e.what());
  }
  try {
    // The contents are complete by now, so the only errors left are those of the file system, and
    // they get a message of their own.
    detail::ReplaceFileContents(path, text);
  } catch (const detail::FileError& e) {
    throw DocumentError(path + ": cannot write the file: " + e.what());
  }
}

void SaveCurrentDocumentFile(const std::string& path) {
  ScoreDocument document;
  try {
    // Capturing can fail in more ways than with a DocumentError, so any standard exception is
    // turned into one that names the path.
    document = CaptureCurrentDocument(true);
  } catch (const std::exception& e) {
    throw DocumentError(path + ": cannot be written: " + e.what());
  }
  // Outside the block above on purpose: saving puts the path in front of its own messages, and
  // catching them here would name it twice.
  SaveScoreDocumentFile(document, path);
}

}  // namespace scoredoc

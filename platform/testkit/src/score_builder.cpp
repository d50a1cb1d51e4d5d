// The score builder for tests.
#include "testkit/score_builder.h"

#include <algorithm>
#include <stdexcept>

namespace testkit {

namespace {

constexpr int kLayerCount = 4;
constexpr uint16_t kTranspositionChromatic = 0x2000;

// Being noreturn, it lets callers use a value right after the check that guards it, as LastStaff
// does with back().
[[noreturn]] void Fail(const std::string& call, const std::string& message) {
  throw std::invalid_argument("ScoreBuilder::" + call + ": " + message);
}

}  // namespace

// Checks a range of measures counted from 1, both ends included. With 8 measures, from 3 and to 0
// give 3 to 8. In a score without measures, to stays 0 and the call fails, so Measures has to come
// before Key, Time and Width.
std::pair<int, int> ScoreBuilder::Span(const char* call, int from, int to) const {
  int count = static_cast<int>(doc_.measures.size());
  if (to == 0) to = count;
  if (from < 1 || to < from || to > count) {
    Fail(call, "measures " + std::to_string(from) + " to " + std::to_string(to) + " (the score has " +
                   std::to_string(count) + ")");
  }
  return {from, to};
}

// The reference points into the staves vector, so it holds only until the next Staff call may move
// the elements.
scoredoc::StaffSpec& ScoreBuilder::LastStaff(const char* call) {
  if (doc_.staves.empty()) Fail(call, "add a Staff first");
  return doc_.staves.back();
}

ScoreBuilder& ScoreBuilder::Title(std::string title) {
  doc_.title = std::move(title);
  return *this;
}

ScoreBuilder& ScoreBuilder::Measures(int count, std::string_view time) {
  if (count < 1) Fail("Measures", "at least one measure");
  scoredoc::MeasureSpec spec;
  try {
    scoredoc::ParseTimeSignature(time, spec.beats, spec.beatDuration);
  } catch (const std::invalid_argument& e) {
    // The parser's message is thrown again under the name of the builder call, so a test sees
    // which call was wrong.
    Fail("Measures", e.what());
  }
  // Appends copies of one spec; fields other than the time signature keep their defaults until Key
  // or Width sets them.
  doc_.measures.insert(doc_.measures.end(), static_cast<std::size_t>(count), spec);
  return *this;
}

ScoreBuilder& ScoreBuilder::Key(std::string_view key, int from, int to) {
  auto [first, last] = Span("Key", from, to);
  uint16_t word = 0;
  // Parsing comes before the loop, so a key that cannot be read leaves the measures unchanged.
  try {
    word = scoredoc::ParseKeySignature(key);
  } catch (const std::invalid_argument& e) {
    Fail("Key", e.what());
  }
  for (int m = first; m <= last; ++m) doc_.measures[static_cast<std::size_t>(m - 1)].key = word;
  return *this;
}

ScoreBuilder& ScoreBuilder::Time(std::string_view time, int from, int to) {
  auto [first, last] = Span("Time", from, to);
  // Parsed into locals first, so that a bad time signature changes no measure.
  int beats = 0;
  int duration = 0;
  try {
    scoredoc::ParseTimeSignature(time, beats, duration);
  } catch (const std::invalid_argument& e) {
    Fail("Time", e.what());
  }
  for (int m = first; m <= last; ++m) {
    doc_.measures[static_cast<std::size_t>(m - 1)].beats = beats;
    doc_.measures[static_cast<std::size_t>(m - 1)].beatDuration = duration;
  }
  return *this;
}

ScoreBuilder& ScoreBuilder::Width(int width, int from, int to) {
  auto [first, last] = Span("Width", from, to);
  if (width < 0 || width > 0x7FFF) Fail("Width", "0 to 32767 EVPU");
  for (int m = first; m <= last; ++m) doc_.measures[static_cast<std::size_t>(m - 1)].width = width;
  return *this;
}

ScoreBuilder& ScoreBuilder::Staff(std::string name, std::string_view clef) {
  auto index = scoredoc::ParseClef(clef);
  if (!index) Fail("Staff", "unknown clef '" + std::string(clef) + "'");
  scoredoc::StaffSpec spec;
  // Staves are only ever appended, so the count plus one is the next free number.
  spec.number = static_cast<int>(doc_.staves.size()) + 1;
  spec.name = std::move(name);
  spec.clef = *index;
  doc_.staves.push_back(spec);
  // Once a test has set list 0 through StaffList, staves added later no longer join it by
  // themselves.
  if (!customGlobalList_) {
    // The global list is kept at the front. It is inserted there when the first staff arrives,
    // even if StaffList has already added a list with another number.
    if (doc_.staffLists.empty() || doc_.staffLists.front().number != 0) doc_.staffLists.insert(doc_.staffLists.begin(), {0, {}, {}});
    doc_.staffLists.front().staves.push_back(spec.number);
  }
  return *this;
}

ScoreBuilder& ScoreBuilder::Abbreviation(std::string abbreviation) {
  LastStaff("Abbreviation").abbreviation = std::move(abbreviation);
  return *this;
}

ScoreBuilder& ScoreBuilder::Transposition(int diatonic, int alteration) {
  // These are the ranges of a signed 8-bit and a signed 4-bit number, the room each value has in
  // the packed word.
  if (diatonic < -128 || diatonic > 127 || alteration < -8 || alteration > 7) {
    Fail("Transposition", "diatonic -128..127, alteration -8..7");
  }
  // The low byte holds the diatonic steps and bits 8 to 11 the alteration, both in two's
  // complement. Transposition(1, 2) gives 0x2201, and Transposition(-1, -1) gives 0x2FFF.
  LastStaff("Transposition").transposition =
      static_cast<uint16_t>(kTranspositionChromatic | static_cast<uint8_t>(diatonic) |
                            ((static_cast<unsigned>(alteration) & 0xF) << 8));
  return *this;
}

ScoreBuilder& ScoreBuilder::NotationStyle(uint16_t flags) {
  LastStaff("NotationStyle").notationStyle = flags;
  return *this;
}

ScoreBuilder& ScoreBuilder::Layer(int layer, std::string_view music, int from) {
  const scoredoc::StaffSpec& staff = LastStaff("Layer");
  std::string call = "Layer(" + std::to_string(layer) + ") of staff " + std::to_string(staff.number);
  if (layer < 1 || layer > kLayerCount) Fail(call, "layers are 1 to 4");
  scoredoc::LayerMusic l;
  l.staff = staff.number;
  l.layer = layer;
  l.firstMeasure = from;
  try {
    l.measures = scoredoc::ParseLayerMusic(music);
  } catch (const scoredoc::NotationError& e) {
    // The column counts within the music string of this call, and the call text adds layer and
    // staff, which together locate the mistake.
    Fail(call, "column " + std::to_string(e.Column()) + ": " + e.Message());
  }
  // Two measures of music starting at measure 3 end at 3 + 2 - 1 = 4, so the score must already
  // have 4 measures when Layer is called.
  int last = from + static_cast<int>(l.measures.size()) - 1;
  if (from < 1 || last > static_cast<int>(doc_.measures.size())) {
    Fail(call, "music for measures " + std::to_string(from) + " to " + std::to_string(last) + " but the score has " +
                   std::to_string(doc_.measures.size()));
  }
  doc_.music.push_back(std::move(l));
  return *this;
}

ScoreBuilder& ScoreBuilder::StaffList(int list, std::vector<int> staves) {
  if (list == 0) customGlobalList_ = true;
  // A list that exists already gets new staves in place and keeps its position and its other
  // fields.
  for (auto& l : doc_.staffLists) {
    if (l.number == list) {
      l.staves = std::move(staves);
      return *this;
    }
  }
  doc_.staffLists.push_back({list, std::move(staves), {}});
  return *this;
}

ScoreBuilder& ScoreBuilder::SmartShape(scoredoc::SmartShape shape) {
  constexpr uint16_t kEntryEnds = 0x4000;
  if (shape.number == 0) {
    // Starting from 0, the loop leaves the highest number in use: after shapes 2 and 5 the new one
    // becomes 6, and the first shape of a score becomes 1.
    for (const scoredoc::SmartShape& s : doc_.smartShapes) shape.number = std::max(shape.number, s.number);
    ++shape.number;
  }
  // The bit is only ever added; a shape not marked entryAttached keeps the flag word its caller
  // gave it.
  if (shape.entryAttached) shape.flags2 |= kEntryEnds;
  doc_.smartShapes.push_back(shape);
  return *this;
}

ScoreBuilder& ScoreBuilder::TextExpression(scoredoc::TextExpression definition) {
  if (definition.number == 0) {
    // Numbered as in SmartShape, but counted separately among the text expressions.
    for (const scoredoc::TextExpression& d : doc_.textExpressions)
      definition.number = std::max(definition.number, d.number);
    ++definition.number;
  }
  doc_.textExpressions.push_back(std::move(definition));
  return *this;
}

ScoreBuilder& ScoreBuilder::Expression(scoredoc::MeasureExpression expression) {
  // Nothing is checked at this point; Document puts the expression through the reader along with
  // the rest.
  doc_.expressions.push_back(expression);
  return *this;
}

ScoreBuilder& ScoreBuilder::MeasureText(scoredoc::MeasureText text) {
  doc_.measureTexts.push_back(std::move(text));
  return *this;
}

ScoreBuilder& ScoreBuilder::Record(std::string_view tag, int cmper, int inci, std::vector<uint8_t> bytes) {
  scoredoc::RawRecord r;
  try {
    r.tag = scoredoc::ParseTag(tag);
  } catch (const std::invalid_argument& e) {
    Fail("Record", e.what());
  }
  r.shape = scoredoc::KeyShapeOfTag(r.tag);
  // Record takes just a number and an inci, so a tag whose key has further parts is refused rather
  // than stored under an incomplete key.
  if (r.shape != scoredoc::KeyShape::kOther && r.shape != scoredoc::KeyShape::kEntryDetail &&
      r.shape != scoredoc::KeyShape::kGlobal && r.shape != scoredoc::KeyShape::kEntry) {
    Fail("Record", "'" + std::string(tag) + "' is keyed by more than a number and an inci");
  }
  r.cmper = cmper;
  r.inci = inci;
  r.bytes = std::move(bytes);
  doc_.records.push_back(std::move(r));
  return *this;
}

scoredoc::ScoreDocument ScoreBuilder::Document() const {
  // The same checks as a document file gets.
  try {
    // The document is written out and read back, so the caller gets the reader's result and not a
    // copy of doc_. The builder itself stays unchanged and can be extended and built again.
    return scoredoc::ReadScoreDocument(scoredoc::WriteScoreDocument(doc_), "ScoreBuilder");
  } catch (const scoredoc::DocumentError& e) {
    // Rethrown so that mistakes found this late reach the test as the same exception type as those
    // found by the single calls.
    throw std::invalid_argument(e.what());
  }
}

int ScoreBuilder::Build() const {
  scoredoc::ScoreDocument doc = Document();
  return scoredoc::InstallScoreDocument(doc, doc.title.empty() ? "Test score" : doc.title);
}

std::string MusicOf(int staff, int measure, int layer) {
  // Captured anew on each call, so the result shows edits made since Build.
  const scoredoc::ScoreDocument doc = scoredoc::CaptureCurrentDocument(false);
  // FindMusic takes the layer before the measure, the other way round from this function. The
  // pointer leads into doc, which must live until the music is formatted.
  const scoredoc::MeasureMusic* music = doc.FindMusic(staff, layer, measure);
  return music != nullptr ? scoredoc::FormatMeasureMusic(*music) : std::string();
}

}  // namespace testkit

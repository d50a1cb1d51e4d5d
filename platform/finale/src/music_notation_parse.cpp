// Reading the compact music notation (see music_notation.h for the language).
#include "music_notation.h"
#include "chord_order.h"
#include "music_notation_reading.h"
#include "voice_clock.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace scoredoc {

namespace {

// Reads the compact text back into entries by recursive descent, throwing NotationError at the
// first thing it cannot accept. A Reader holds the text and the cursor shared by the free Read
// functions and by MeasureParser, whose ReadSequence calls ReadEntry and ReadTuplet and is called
// again for the inside of tuplets and voice-2 runs. Entries land in one flat list, with the
// nesting kept as tuplet lists and voice flags on them. Peek, AtEnd and Expect skip space while
// PeekRaw and Take do not, so the choice between them decides where space is allowed.
constexpr int kMaxDots = 3;
constexpr int kMaxNotesPerEntry = 12;  // an entry holds at most 12 notes
constexpr int kMaxEdu = 32767;        // an entry's duration is a 16-bit number
constexpr int kMaxTupletCount = 32767;

// Each dot adds half of what was added before it: 1024 with two dots is 1024 + 512 + 256 = 1792.
// FormatDuration builds the same sums, so the two must change together.
int DottedValue(int base, int dots) {
  int total = base;
  int add = base;
  for (int i = 0; i < dots; ++i) {
    add /= 2;
    total += add;
  }
  return total;
}

// The white space between entries (what std::isspace takes in the C locale),
// asked once a character.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A cursor over one measure's text; errors name the 1-based column.
class Reader {
 public:
  explicit Reader(std::string_view text, std::size_t columnBase = 0)
      : text_(text), base_(columnBase) {}

  bool AtEnd() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  char Peek() {
    SkipSpace();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  char PeekRaw() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Advance() { ++pos_; }
  // The base is where this piece starts in a longer text: with base 10, the first character of the
  // piece is column 11.
  std::size_t Column() const { return base_ + pos_ + 1; }
  [[noreturn]] void Fail(const std::string& message) const {
    throw NotationError(Column(), message);
  }
  [[noreturn]] void FailAt(std::size_t column, const std::string& message) const {
    throw NotationError(column, message);
  }
  void Expect(char c, const char* what) {
    if (Peek() != c) {
      Fail(std::string("expected '") + c + "' " + what + Found());
    }
    Advance();
  }
  std::string Found() {
    if (pos_ >= text_.size()) return ", found the end";
    return std::string(", found '") + text_[pos_] + "'";
  }
  // Reads a run of characters satisfying `pred` without skipping space.
  template <typename Pred>
  std::string_view Take(Pred pred) {
    // The result is a view into the text and may be empty, so callers that need at least one
    // character check for that themselves.
    std::size_t start = pos_;
    while (pos_ < text_.size() && pred(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) {
      ++pos_;
    }
  }
  std::string_view text_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits are already taken and the cursor is past them, so the caller passes the column where
// they began. An empty run and a number too large for int give the same error.
int ParseSmallInt(Reader& r, std::string_view digits, std::size_t column, const char* what) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
    r.FailAt(column, std::string("expected ") + what);
  }
  return value;
}

// The step of a pitch letter (either case), or -1.
int StepOfLetter(char c) {
  switch (c) {
    case 'c': case 'C': return 0;
    case 'd': case 'D': return 1;
    case 'e': case 'E': return 2;
    case 'f': case 'F': return 3;
    case 'g': case 'G': return 4;
    case 'a': case 'A': return 5;
    case 'b': case 'B': return 6;
    default: return -1;
  }
}

// `atPitch`: the reader already stands past any space before it.
Pitch ReadPitch(Reader& r, bool atPitch = false) {
  // Called only to move past space; the character it returns is not needed.
  if (!atPitch) r.Peek();
  std::size_t column = r.Column();
  const int step = StepOfLetter(r.PeekRaw());
  if (step < 0) r.Fail("expected a pitch (a-g) or a rest (r)" + r.Found());
  r.Advance();
  Pitch pitch;
  pitch.step = step;
  const char accidental = r.PeekRaw();
  if (accidental == '#' || accidental == 'b') {
    // The step letter is already consumed, so in "bb4" the first b is the step and the second a
    // flat.
    std::string_view accidentals = r.Take([](char c) { return c == '#' || c == 'b'; });
    if (accidentals.find_first_not_of(accidentals[0]) != std::string_view::npos) {
      r.FailAt(column, "mixed sharps and flats in one accidental");
    }
    // Counted before the conversion: a run of accidentals may be any length.
    const std::size_t count = std::min<std::size_t>(accidentals.size(), kMaxAccidentals + 1);
    // A run longer than the limit is held at one above it, which still fails the range check
    // below.
    pitch.alteration = accidental == '#' ? static_cast<int>(count) : -static_cast<int>(count);
  }
  std::size_t octaveColumn = r.Column();
  bool negative = false;
  if (r.PeekRaw() == '-') {
    negative = true;
    r.Advance();
  }
  std::string_view digits = r.Take(IsDigit);
  if (digits.empty()) {
    r.FailAt(octaveColumn, "expected the octave after the pitch letter");
  }
  // A long run of digits is out of range, not a malformed octave.
  int octave = digits.size() > 2 ? kMaxOctave + 1 : 0;
  // Three or more digits skip the conversion and keep the out-of-range value, even with leading
  // zeros as in "004".
  if (digits.size() <= 2)
    for (char d : digits) octave = octave * 10 + (d - '0');
  pitch.octave = negative ? -octave : octave;
  if (pitch.octave < kMinOctave || pitch.octave > kMaxOctave) {
    r.FailAt(octaveColumn, PitchRangeProblem(pitch));
  }
  // The octave is in range: only the accidentals can be out of it.
  if (pitch.alteration < -kMaxAccidentals || pitch.alteration > kMaxAccidentals) {
    r.FailAt(column, PitchRangeProblem(pitch));
  }
  return pitch;
}

// Does not skip space, so the cursor must already stand on the value. Letters are lower case only,
// unlike pitch letters. Dots belong to letters: after a plain number a dot is left unread, and the
// caller then refuses it.
int ReadDuration(Reader& r) {
  std::size_t column = r.Column();
  char c = r.PeekRaw();
  if (IsDigit(c)) {
    std::string_view digits = r.Take(IsDigit);
    int edu = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), edu);
    // A number too large for int fails in from_chars and one such as 40000 fails the comparison;
    // both get the same message. Zero passes here and is refused below.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || edu > kMaxEdu) {
      r.FailAt(column, "a duration is 1 to 32767 EDU");
    }
    if (edu <= 0) r.FailAt(column, "a duration must be longer than 0 EDU");
    return edu;
  }
  int base = 0;
  switch (c) {
    case 'w': base = kEduPerWhole; break;
    case 'h': base = kEduPerWhole / 2; break;
    case 'q': base = kEduPerWhole / 4; break;
    case 'e': base = kEduPerWhole / 8; break;
    case 's': base = kEduPerWhole / 16; break;
    case 't': base = kEduPerWhole / 32; break;
    case 'x': base = kEduPerWhole / 64; break;
    default: break;
  }
  if (base != 0) {
    r.Advance();
    int dots = static_cast<int>(r.Take([](char ch) { return ch == '.'; }).size());
    if (dots > kMaxDots) r.FailAt(column, "at most three dots");
    return DottedValue(base, dots);
  }
  if (c == '\0') r.FailAt(column, "expected a note value (w h q e s t x) or EDU after '/'");
  // FailAt does not return, so this path needs no return value.
  r.FailAt(column, std::string("unknown note value '") + c + "' (use w h q e s t x or EDU)");
}

uint32_t ReadHexFlags(Reader& r) {
  std::size_t column = r.Column();
  // Takes every hex digit that follows, so a letter from a to f directly after the flags becomes
  // part of them. More than 32 bits of value is an error, not a truncation.
  std::string_view digits =
      r.Take([](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  uint32_t value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
    r.FailAt(column, "expected hexadecimal entry flags after '@'");
  }
  return value;
}

// Reads a measure into `out`, reusing the entries it holds (and their notes'
// storage): a reader of many measures parses each into the same buffer
// without allocating once it has grown.
class MeasureParser {
 public:
  MeasureParser(Reader& r, MeasureMusic& out) : r_(r), out_(out) {}

  void Run() {
    ReadSequence(/*closing=*/'\0', /*voice2=*/false);
    // Drops entries left over from a longer measure read into the same buffer earlier. If reading
    // throws, this is not reached and the buffer holds a mix of new and old entries.
    out_.resize(count_);
  }

 private:
  // Reads entries, tuplets and voice-2 runs until `closing` (or the end when
  // it is '\0'); returns the notated time they take.
  int64_t ReadSequence(char closing, bool voice2) {
    int64_t length = 0;
    bool anyEntry = false;
    while (true) {
      char c = r_.Peek();
      if (c == closing) break;
      if (c == '\0') r_.Fail(std::string("missing '") + closing + "'");
      if (c == ')' || c == '}' || c == '>') {
        r_.Fail(std::string("unexpected '") + c + "'");
      }
      if (c == '{') {
        if (voice2) r_.Fail("voice 2 cannot launch another voice 2");
        // The first test is per sequence, so a run cannot open a tuplet even when an entry stands
        // before the tuplet. After a closed tuplet the launcher is the last voice-1 entry inside
        // it.
        if (!anyEntry || lastVoice1Entry_ == kNone) {
          r_.Fail("voice 2 must follow the entry that launches it");
        }
        // Kept as an index, since reading the run can grow the buffer and move its entries.
        std::size_t launcher = lastVoice1Entry_;
        r_.Advance();
        std::size_t before = count_;
        ReadSequence('}', /*voice2=*/true);
        if (count_ == before) r_.Fail("empty voice 2");
        r_.Advance();
        out_[launcher].launchesVoice2 = true;
        lastVoice1Entry_ = kNone;  // one run per launching entry
        continue;
      }
      if (IsDigit(c)) {
        length += ReadTuplet(voice2);
      } else {
        length += ReadEntry(voice2);
      }
      anyEntry = true;
    }
    return length;
  }

  // count[/unit]:refCount[/refUnit]( ... )
  int ReadTuplet(bool voice2) {
    std::size_t column = r_.Column();
    Tuplet t;
    t.count = ParseSmallInt(r_, r_.Take(IsDigit), column, "a tuplet count");
    bool unitGiven = false;
    if (r_.PeekRaw() == '/') {
      r_.Advance();
      t.unit = ReadDuration(r_);
      unitGiven = true;
    }
    if (r_.PeekRaw() != ':') r_.Fail("expected ':' in a tuplet such as 3:2(" + r_.Found());
    r_.Advance();
    std::size_t refColumn = r_.Column();
    t.refCount = ParseSmallInt(r_, r_.Take(IsDigit), refColumn, "the tuplet's 'in the time of' count");
    if (t.count <= 0 || t.refCount <= 0) r_.FailAt(column, "tuplet counts must be positive");
    // With both limits at 32767, a count times a duration is at most 1073676289, which fits a
    // 32-bit int.
    if (t.count > kMaxTupletCount || t.refCount > kMaxTupletCount) r_.FailAt(column, "tuplet counts are at most 32767");
    bool refUnitGiven = false;
    if (r_.PeekRaw() == '/') {
      r_.Advance();
      t.refUnit = ReadDuration(r_);
      refUnitGiven = true;
    }
    r_.Expect('(', "to open the tuplet");
    std::size_t first = count_;
    int64_t content = ReadSequence(')', voice2);
    r_.Advance();
    if (count_ == first) r_.FailAt(column, "empty tuplet");
    // Possible only now that the content is read: in 3:2(c4/e d4/e e4/e) the unit becomes the
    // eighth of c4. The reference unit falls back to this one, so it must be settled second.
    if (!unitGiven) t.unit = out_[first].duration;
    if (!refUnitGiven) t.refUnit = t.unit;
    // The content counts entries at their written length and nested tuplets at their span. Three
    // eighths of 512 EDU count as 1536 here, while the tuplet passes its own span on to the
    // sequence around it.
    if (content != t.CalcNotatedTotal()) {
      r_.FailAt(column, "tuplet " + std::to_string(t.count) + ":" + std::to_string(t.refCount) +
                            " expects " + std::to_string(t.CalcNotatedTotal()) + " EDU of notes, holds " +
                            std::to_string(content));
    }
    // A tuplet read inside this one that starts on the same entry is nested
    // in it, as Finale nests them only when it takes no longer.
    std::vector<Tuplet>& tuplets = out_[first].tuplets;
    if (!tuplets.empty() &&
        !finale_standin::detail::HoldsWhenStartingTogether(t.CalcSpan(), tuplets.front().CalcSpan())) {
      const Tuplet& inner = tuplets.front();
      r_.FailAt(column, "tuplet " + std::to_string(t.count) + ":" + std::to_string(t.refCount) + " takes " +
                            std::to_string(t.CalcSpan()) + " EDU, less than the tuplet " +
                            std::to_string(inner.count) + ":" + std::to_string(inner.refCount) +
                            " inside it that starts on the same entry (" + std::to_string(inner.CalcSpan()) +
                            " EDU)");
    }
    // Inner tuplets are finished first, so putting this one in front keeps the list outermost
    // first, the order in which MeasurePrinter opens them.
    tuplets.insert(tuplets.begin(), t);
    return t.CalcSpan();
  }

  // A pitch, then its own tie '~' and note flags '@hex'.
  Note ReadNote() {
    Note n;
    n.pitch = ReadPitch(r_, /*atPitch=*/true);  // every caller has looked at it
    if (r_.PeekRaw() == '~') {
      n.tied = true;
      r_.Advance();
    }
    if (r_.PeekRaw() == '@') {
      r_.Advance();
      n.extraFlags = ReadHexFlags(r_);
    }
    return n;
  }

  // The next entry of the buffer, emptied.
  MusicEntry& NextEntry() {
    if (count_ == out_.size()) return out_.emplace_back();
    MusicEntry& e = out_[count_];
    e.duration = 0;
    e.notes.clear();
    e.voice2 = false;
    e.launchesVoice2 = false;
    e.tuplets.clear();
    e.extraFlags = 0;
    return e;
  }

  int ReadEntry(bool voice2) {
    MusicEntry& e = NextEntry();
    ++count_;
    e.voice2 = voice2;
    std::size_t column = r_.Column();
    char c = r_.PeekRaw();  // ReadSequence has skipped the space before it
    if (c == 'r' || c == 'R') {
      r_.Advance();
    } else if (c == '<') {
      r_.Advance();
      // Peek skips space before each note, so <c4 e4> and <c4e4> read alike. After note flags the
      // space matters, since their hex digits would swallow the e of the next note.
      for (char next = r_.Peek(); next != '>'; next = r_.Peek()) {
        if (next == '\0') r_.Fail("missing '>' to close the chord");
        e.notes.push_back(ReadNote());
      }
      r_.Advance();
      if (e.notes.empty()) r_.FailAt(column, "empty chord (write a rest as r)");
    } else {
      e.notes.push_back(ReadNote());
    }
    if (e.notes.size() > static_cast<std::size_t>(kMaxNotesPerEntry)) {
      r_.FailAt(column, "an entry holds at most 12 notes");
    }
    // PeekRaw allows no space between the pitch and the slash, nor between the slash and the
    // value.
    if (r_.PeekRaw() != '/') r_.Fail("expected '/' and a note value after the pitch" + r_.Found());
    r_.Advance();
    e.duration = ReadDuration(r_);
    if (r_.PeekRaw() == '~') {
      if (e.IsRest()) r_.Fail("a rest cannot be tied");
      // Adds to ties already read on single notes, so <c4~ e4>/q~ ties both.
      for (Note& n : e.notes) n.tied = true;
      r_.Advance();
    }
    if (r_.PeekRaw() == '@') {
      r_.Advance();
      e.extraFlags = ReadHexFlags(r_);
    }
    char after = r_.PeekRaw();
    // Entries need something between them, so c4/qd4/q is refused. This also fixes the order of
    // the suffixes: a tie written after the entry flags ends up here.
    if (after != '\0' && !IsSpace(after) && after != '{' &&
        after != ')' && after != '}' && after != '|') {
      r_.Fail(std::string("unexpected '") + after + "' after the entry");
    }
    // Notes are kept lowest first, as the host keeps them.
    detail::PutLowestFirst(e.notes.data(), e.notes.size(), [](const Note& n) -> const Pitch& { return n.pitch; });
    // The entry is already counted, hence the minus one. Voice-2 entries leave this alone, so a
    // run cannot become its own launcher.
    if (!voice2) lastVoice1Entry_ = count_ - 1;
    return e.duration;
  }

  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  Reader& r_;
  MeasureMusic& out_;
  std::size_t count_ = 0;  // entries of `out_` read so far
  std::size_t lastVoice1Entry_ = kNone;
};

}  // namespace

// The text given to runtime_error includes the column; the column and the bare message are also
// kept apart so a caller can use either alone.
NotationError::NotationError(std::size_t column, const std::string& message)
    : std::runtime_error("column " + std::to_string(column) + ": " + message),
      column_(column),
      message_(message) {}


Pitch ParsePitch(std::string_view text) {
  Reader r(text);
  Pitch p = ReadPitch(r);
  if (!r.AtEnd()) r.Fail("unexpected text after the pitch");
  return p;
}

int ParseDuration(std::string_view text) {
  Reader r(text);
  // ReadDuration does not skip space, so this allows it before the value; AtEnd allows it after.
  r.Peek();
  int edu = ReadDuration(r);
  if (!r.AtEnd()) r.Fail("unexpected text after the duration");
  return edu;
}

MeasureMusic ParseMeasureMusic(std::string_view text) {
  MeasureMusic music;
  ParseMeasureMusicInto(text, 0, music);
  return music;
}

void ParseMeasureMusicInto(std::string_view text, std::size_t columnBase, MeasureMusic& out) {
  Reader r(text, columnBase);
  MeasureParser(r, out).Run();
}

// Formats the music and parses the text again, returning the parser's message or an empty string.
// It catches what the notation refuses, such as a duration of 0 or a chord of 13 notes, but does
// not compare the parsed music with the original.
std::string ReadBackProblem(const MeasureMusic& music) {
  try {
    ParseMeasureMusic(FormatMeasureMusic(music));
  } catch (const NotationError& e) {
    return e.Message();
  }
  return {};
}

std::vector<MeasureMusic> ParseLayerMusic(std::string_view text) {
  std::vector<MeasureMusic> measures;
  ForEachMeasureText(text, [&measures](std::string_view piece, std::size_t start) {
    // The start of the piece is passed as the column base, so an error names the column in the
    // whole layer's text. Each measure is parsed straight into its place in the list.
    ParseMeasureMusicInto(piece, start, measures.emplace_back());
  });
  return measures;
}

}  // namespace scoredoc

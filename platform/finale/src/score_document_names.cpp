// The names a score document uses for keys, time signatures, clefs and tags,
// and the mapping between written pitches and the host's notes.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include <finale_plugin.h>

#include "score_document.h"
#include "score_document_reading.h"

namespace scoredoc {

namespace {

// In a linear key word the high byte is the mode, 0 for major and 1 for minor, and the low byte is
// the signed number of fifths.
constexpr uint16_t kKeyModeMinor = 0x0100;
constexpr uint16_t kKeyNonLinear = 0xC000;  // bits 14-15: a non-linear key
constexpr int kMaxFifths = 7;
constexpr int kTonicOctave = 4;  // displacements count from the tonic in the middle-C octave

// Major keys by number of fifths, -7..7; the relative minor is two letters down.
constexpr std::array<const char*, 15> kMajorNames{
    "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#"};
// Indexed like the major names, by fifths + 7: index 7, no sharps or flats, is C major there and A
// minor here.
constexpr std::array<const char*, 15> kMinorNames{
    "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#", "G#", "D#", "A#"};

// The order in which a key signature sharpens steps (F C G D A E B).
constexpr std::array<int, 7> kSharpOrder{3, 0, 4, 1, 5, 2, 6};

struct ClefName {
  int index;
  const char* name;
};
constexpr std::array<ClefName, 5> kClefNames{{
    {0, "treble"},
    {1, "alto"},
    {2, "tenor"},
    {3, "bass"},
    {4, "percussion"},
}};

// Smart-shape types with a name; the others are written as numbers.
struct ShapeTypeName {
  int type;
  const char* name;
};
constexpr std::array<ShapeTypeName, 7> kShapeTypeNames{{
    {0, "slur below"},
    {1, "slur above"},
    {2, "decrescendo"},
    {3, "crescendo"},
    {15, "slur"},
    {25, "glissando"},
    {29, "custom line"},
}};

// The cast brings back the sign of the low byte: 0xFE is -2, two flats.
int Fifths(uint16_t key) {
  if ((key & kKeyNonLinear) != 0) return 0;  // non-linear keys are read as C
  return static_cast<int8_t>(key & 0xFF);
}
// Compares the whole high byte, so a non-linear key never counts as minor.
bool IsMinor(uint16_t key) { return (key & 0xFF00) == kKeyModeMinor; }

// The remainder of a negative number is negative in C++, so 7 is added and reduced again: -8 gives
// -1, then 6.
int Mod7(int v) { return ((v % 7) + 7) % 7; }

// The letter of the tonic, 0 for C to 6 for B, without its accidental. Two flats give -8, so 6 (B,
// for Bb major); the minor adds 5, and 11 wraps to 4 (G minor).
int TonicStep(uint16_t key) {
  int major = Mod7(Fifths(key) * 4);  // each fifth moves the tonic four letters up
  return IsMinor(key) ? Mod7(major + 5) : major;
}

// Semitones the key signature gives a step.
int KeyAlteration(uint16_t key, int step) {
  int fifths = Fifths(key);
  int alteration = 0;
  if (fifths > 0) {
    // Past seven sharps the order starts again, so with eight the F is raised twice.
    for (int i = 0; i < fifths; ++i) {
      if (kSharpOrder[static_cast<std::size_t>(i % 7)] == step) ++alteration;
    }
  } else {
    // Flats take the same order from its end: three flats lower B, E and A.
    for (int i = 0; i < -fifths; ++i) {
      if (kSharpOrder[static_cast<std::size_t>(6 - i % 7)] == step) --alteration;
    }
  }
  return alteration;
}

// v & (v - 1) clears the lowest set bit, so only a power of two leaves 0: 8 & 7 is 0, but 12 & 11
// is 8.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

// A key without a name is written as its whole word, which ParseKeySignature turns back into the
// same value. 0x01FE has -2 fifths and the minor mode, so index 5, "G minor".
std::string FormatKeySignature(uint16_t key) {
  int fifths = static_cast<int8_t>(key & 0xFF);
  uint16_t mode = key & 0xFF00;
  if ((mode == 0 || mode == kKeyModeMinor) && fifths >= -kMaxFifths && fifths <= kMaxFifths) {
    const auto& names = mode == 0 ? kMajorNames : kMinorNames;
    return std::string(names[static_cast<std::size_t>(fifths + kMaxFifths)]) +
           (mode == 0 ? " major" : " minor");
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(key));
  return buf;
}

uint16_t ParseKeySignature(std::string_view text) {
  // The prefix is skipped because from_chars does not accept it, and the end pointer is compared
  // so that trailing characters are refused.
  if (text.size() > 2 && text.substr(0, 2) == "0x") {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (ec == std::errc() && ptr == text.data() + text.size() && value <= 0xFFFF) {
      return static_cast<uint16_t>(value);
    }
    throw std::invalid_argument("a key word is 0x0000 to 0xffff");
  }
  auto space = text.find(' ');
  if (space != std::string_view::npos) {
    std::string_view tonic = text.substr(0, space);
    std::string_view mode = text.substr(space + 1);
    if (mode == "major" || mode == "minor") {
      const auto& names = mode == "major" ? kMajorNames : kMinorNames;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (tonic == names[i]) {
          // Going through uint8_t keeps the sign bits of a flat key out of the mode byte: "Bb
          // major" is index 5, -2 fifths, 0x00FE, and "G minor" becomes 0x01FE.
          auto fifths = static_cast<uint16_t>(static_cast<uint8_t>(static_cast<int>(i) - kMaxFifths));
          return static_cast<uint16_t>(fifths | (mode == "major" ? 0 : kKeyModeMinor));
        }
      }
    }
  }
  throw std::invalid_argument("unknown key '" + std::string(text) +
                              "' (write e.g. \"G major\", \"Bb minor\" or a word 0x0100)");
}

std::string FormatTimeSignature(int beats, int beatDuration) {
  std::string b = std::to_string(beats);
  // Plain beats are tried first, then dotted ones; a length that is neither is written in edu, so
  // no length is rounded.
  for (int den = 1; den <= 64; den *= 2) {
    if (beatDuration == kEduPerWhole / den) return b + "/" + std::to_string(den);
  }
  for (int den = 1; den <= 32; den *= 2) {
    // Both sides are doubled to avoid halves: a beat of three eighths of a whole note, doubled, is
    // three quarters, so it is written "4.".
    if (beatDuration * 2 == 3 * (kEduPerWhole / den)) return b + "/" + std::to_string(den) + ".";
  }
  return b + "/" + std::to_string(beatDuration) + "edu";
}

// The outputs are set only after the checks have passed, so a text that throws leaves both as they
// were.
void ParseTimeSignature(std::string_view text, int& beats, int& beatDuration) {
  // Always throws, so the code after a call to it can rely on the condition just tested.
  auto fail = [&]() {
    throw std::invalid_argument("unknown time signature '" + std::string(text) +
                                "' (write e.g. \"3/4\", \"6/8\", \"2/4.\" or \"3/1000edu\")");
  };
  auto slash = text.find('/');
  if (slash == std::string_view::npos) fail();
  int b = 0;
  auto [p1, e1] = std::from_chars(text.data(), text.data() + slash, b);
  if (e1 != std::errc() || p1 != text.data() + slash || b <= 0 || b > 0x7FFF) fail();
  std::string_view rest = text.substr(slash + 1);
  bool dotted = false;
  bool edu = false;
  // The suffix and the dot exclude each other: whichever is left over after one is removed makes
  // the number below fail.
  if (rest.size() > 3 && rest.substr(rest.size() - 3) == "edu") {
    edu = true;
    rest.remove_suffix(3);
  } else if (!rest.empty() && rest.back() == '.') {
    dotted = true;
    rest.remove_suffix(1);
  }
  int d = 0;
  auto [p2, e2] = std::from_chars(rest.data(), rest.data() + rest.size(), d);
  // from_chars stops at the first character that is no digit, so without the pointer test "4x"
  // would pass as 4.
  if (e2 != std::errc() || p2 != rest.data() + rest.size() || d <= 0) fail();
  if (edu) {
    if (d > 0x7FFF) fail();
    beatDuration = d;
  } else {
    if (!IsPowerOfTwo(d) || d > 64) fail();
    beatDuration = kEduPerWhole / d;
    if (dotted) beatDuration = beatDuration * 3 / 2;
  }
  beats = b;
}

std::string FormatClef(int clef) {
  for (const ClefName& c : kClefNames) {
    if (c.index == clef) return c.name;
  }
  return std::to_string(clef);
}

// Matches names only. A clef that FormatClef wrote as a number gives nullopt, and reading the
// digits is left to the caller.
std::optional<int> ParseClef(std::string_view text) {
  for (const ClefName& c : kClefNames) {
    if (text == c.name) return c.index;
  }
  return std::nullopt;
}

std::string FormatShapeType(int type) {
  for (const ShapeTypeName& t : kShapeTypeNames) {
    if (t.type == type) return t.name;
  }
  return std::to_string(type);
}

// As with clefs, a type written as a number gives nullopt here.
std::optional<int> ParseShapeType(std::string_view text) {
  for (const ShapeTypeName& t : kShapeTypeNames) {
    if (text == t.name) return t.type;
  }
  return std::nullopt;
}

// Any value other than chorus and section, even one outside the enum, comes out as "verse".
std::string FormatLyricKind(LyricKind kind) {
  switch (kind) {
    case LyricKind::kChorus: return "chorus";
    case LyricKind::kSection: return "section";
    case LyricKind::kVerse: break;
  }
  return "verse";
}

// Compares with what FormatLyricKind writes, so the names are kept in one place.
std::optional<LyricKind> ParseLyricKind(std::string_view text) {
  for (LyricKind kind : {LyricKind::kVerse, LyricKind::kChorus, LyricKind::kSection})
    if (text == FormatLyricKind(kind)) return kind;
  return std::nullopt;
}

// Writes the bytes from the highest down. Spaces, control bytes, bytes from 0x7F up and the
// backslash itself are escaped, so ParseTag can tell an escape from a plain character: 0x44034378
// becomes D\x03Cx.
std::string FormatTag(uint32_t tag) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    auto c = static_cast<unsigned char>((tag >> shift) & 0xFF);
    if (c >= 0x21 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

uint32_t ParseTag(std::string_view text) {
  uint32_t tag = 0;
  int count = 0;
  // The count goes up once for each tag byte, while the body moves i on by 4 for an escape or by 1
  // for a plain character.
  for (std::size_t i = 0; i < text.size(); ++count) {
    unsigned value = 0;
    if (text[i] == '\\') {
      // The length is tested first, so the reads of the next three characters stay inside the
      // text.
      if (i + 4 > text.size() || text[i + 1] != 'x') {
        throw std::invalid_argument("a tag escape is \\x and two hexadecimal digits");
      }
      auto [p, e] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
      if (e != std::errc() || p != text.data() + i + 4) {
        throw std::invalid_argument("a tag escape is \\x and two hexadecimal digits");
      }
      i += 4;
    } else {
      // Without the unsigned cast, a character from 0x80 up could be negative and overwrite the
      // bytes already gathered.
      value = static_cast<unsigned char>(text[i]);
      ++i;
    }
    tag = (tag << 8) | value;
  }
  // A longer text has shifted its first bytes out of the tag by now, so the count is what refuses
  // it.
  if (count != 4) throw std::invalid_argument("a tag has four characters");
  return tag;
}

// Two tags are matched whole, the rest by their first two characters. 'SOSC' needs its own test
// because its prefix does not decide: 'SOTX' falls through to kOther.
KeyShape KeyShapeOfTag(uint32_t tag) {
  auto prefix = [tag](char a, char b) {
    return ((tag >> 24) & 0xFF) == static_cast<unsigned char>(a) &&
           ((tag >> 16) & 0xFF) == static_cast<unsigned char>(b);
  };
  if (tag == (uint32_t{'e'} << 24 | uint32_t{'t'} << 16 | uint32_t{'e'} << 8 | uint32_t{'E'})) {
    return KeyShape::kEntry;
  }
  if (tag == (uint32_t{'S'} << 24 | uint32_t{'O'} << 16 | uint32_t{'S'} << 8 | uint32_t{'C'})) {
    return KeyShape::kStaffSpecAt;
  }
  if (prefix('p', 'f')) return KeyShape::kGlobal;
  if (prefix('e', 'd') || prefix('E', '\x02') || prefix('E', '\x03') || prefix('S', 'd')) {
    return KeyShape::kEntryDetail;
  }
  if (prefix('S', 'D') || prefix('d', 't') || prefix('D', '\x03')) return KeyShape::kDetail;
  return KeyShape::kOther;
}

void detail::KeyPitches::Use(uint16_t key) {
  // key_ starts as 0, which is also the word for C major, so without set_ a first Use(0) would
  // return with the tables unfilled.
  if (set_ && key == key_) return;
  set_ = true;
  key_ = key;
  tonic_ = kTonicOctave * 7 + TonicStep(key);
  for (int step = 0; step < 7; ++step) {
    steps_[step] = KeyAlteration(key, step);
    // A note stores its alteration relative to the key, while Holds is given the pitch's own, so
    // the note's limits are shifted by what the key gives the step and then cut to the notation's
    // range. In D major the limits for F move up by 1.
    lowest_[step] = std::max(-kMaxAccidentals, kMinNoteAlteration + steps_[step]);
    highest_[step] = std::min(kMaxAccidentals, kMaxNoteAlteration + steps_[step]);
  }
}

// Counts letters from the tonic and accidentals from the key signature. F#4 in D major is 31 - 29
// = 2 letters up, and its sharp comes from the key, so the alteration is 0.
HostPitch PitchToHost(const Pitch& pitch, uint16_t key) {
  HostPitch host;
  host.displacement = pitch.CalcDiatonicNumber() - (kTonicOctave * 7 + TonicStep(key));
  host.alteration = pitch.alteration - KeyAlteration(key, pitch.step);
  return host;
}

// Undoes PitchToHost for the same key. In G major a displacement of -5 gives 28 + 4 - 5 = 27, so
// octave 3, step 6: B3.
Pitch PitchFromHost(const HostPitch& host, uint16_t key) {
  int diatonic = kTonicOctave * 7 + TonicStep(key) + host.displacement;
  Pitch pitch;
  // Rounds down below zero to agree with Mod7: -1 is step 6 of octave -1, where plain division
  // would give octave 0.
  pitch.octave = diatonic >= 0 ? diatonic / 7 : -((-diatonic + 6) / 7);
  pitch.step = Mod7(diatonic);
  pitch.alteration = host.alteration + KeyAlteration(key, pitch.step);
  return pitch;
}

// The pitch's own range is tested before the key comes in; an empty string means that the note
// fits. F natural in D major needs an alteration of -1, as the key already raises F.
std::string NoteRangeProblem(const Pitch& pitch, uint16_t key) {
  if (std::string problem = PitchRangeProblem(pitch); !problem.empty()) return problem;
  const int alteration = PitchToHost(pitch, key).alteration;
  if (alteration < kMinNoteAlteration || alteration > kMaxNoteAlteration) {
    return FormatPitch(pitch) + " in " + FormatKeySignature(key) + " needs an alteration of " +
           std::to_string(alteration) + "; a note holds " + std::to_string(kMinNoteAlteration) + " to " +
           std::to_string(kMaxNoteAlteration);
  }
  return {};
}

}  // namespace scoredoc

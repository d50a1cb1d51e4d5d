#include "pitch_rules.h"
#include "fx_impl.h"
#include "score_queries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace finale_standin::detail {
namespace {

// Letters C D E F G A B as 0..6 and their pitch classes.
constexpr int kLetterPitch[7] = {0, 2, 4, 5, 7, 9, 11};
// Letters in the order sharps are added (F C G D A E B); flats go the other way.
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod(int a, int b) { return a - b * FloorDiv(a, b); }

// How the key signature alters a letter: +1 per sharp on it, -1 per flat.
int KeyAlteration(int letter, int fifths) {
  int alteration = 0;
  for (int i = 0; i < std::abs(fifths); ++i) {
    const int l = fifths > 0 ? kSharpOrder[i % 7] : kSharpOrder[6 - i % 7];
    if (l == letter) alteration += fifths > 0 ? 1 : -1;
  }
  return alteration;
}

}  // namespace

int KeyFifths(uint16_t keySig) {
  if (keySig & 0xC000) return 0;
  return static_cast<int8_t>(keySig & 0xFF);
}

bool KeyIsMinor(uint16_t keySig) { return !(keySig & 0xC000) && (keySig >> 8) == 1; }

uint16_t MakeKeySig(int fifths, bool minor) {
  return static_cast<uint16_t>((minor ? 0x100 : 0) | (static_cast<uint8_t>(static_cast<int8_t>(fifths))));
}

// The tonic sits in the octave of middle C: its letter is counted from C4.
// Displacement d is the letter d steps above the tonic, sounding as the key
// signature alters it, plus the note's own alteration.
int StepsFromMiddleC(int displacement, uint16_t keySig) {
  const int tonicLetter = Mod(4 * KeyFifths(keySig) + (KeyIsMinor(keySig) ? 5 : 0), 7);
  return tonicLetter + displacement;
}

int MidiOf(int displacement, int alteration, uint16_t keySig) {
  const int fifths = KeyFifths(keySig);
  const int letterIndex = StepsFromMiddleC(displacement, keySig);
  const int letter = Mod(letterIndex, 7);
  const int octave = FloorDiv(letterIndex, 7);
  return 60 + 12 * octave + kLetterPitch[letter] + KeyAlteration(letter, fifths) + alteration;
}

std::optional<int> ParseNoteName(const std::string& text) {
  static const std::string letters = "CDEFGAB";
  if (text.empty()) return std::nullopt;
  const auto letterPos = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
  if (letterPos == std::string::npos) return std::nullopt;
  size_t i = 1;
  int alteration = 0;
  if (i < text.size() && (text[i] == '#' || text[i] == 'b')) alteration = text[i++] == '#' ? 1 : -1;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size() || text.size() - i > 2) return std::nullopt;
  int octave = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    octave = octave * 10 + (text[i] - '0');
  }
  if (negative) octave = -octave;
  return 12 * (octave + 1) + kLetterPitch[letterPos] + alteration;
}

std::string NoteName(int midi, bool withOctave) {
  static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::string name = names[Mod(midi, 12)];
  if (withOctave) name += std::to_string(FloorDiv(midi, 12) - 1);
  return name;
}

}  // namespace finale_standin::detail

namespace finale_standin::fx {

// The key of a measure; with `transposed` set, a staff with a key-signature
// transposition shows its interval adjustment (bits 6-11, signed) added to
// the fifths. Chromatic transpositions leave the key as written.
uint16_t GetKeySig(int16_t measure, int16_t staff, int16_t transposed, int16_t, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc) return 0;
  const uint16_t key = doc->data.Key(measure).value_or(0);
  if (!transposed || staff < 1 || (key & 0xC000)) return key;
  const auto bytes = doc->data.records.Find(kTagStaffSpec, {staff, 0, 0});
  if (!bytes) return key;
  const uint16_t word = detail::RecordFromBytes<EDTStaffSpec2014>(*bytes).transposition;
  if (word & kTranspositionChromatic) return key;
  int adjustment = (word >> 6) & 0x3F;
  if (adjustment & 0x20) adjustment -= 0x40;
  return detail::MakeKeySig(detail::KeyFifths(key) + adjustment, detail::KeyIsMinor(key));
}

int16_t NoteToMidi(const EXNOTE* note, uint16_t keySig, EVERSION) {
  if (!note) return 0;
  EXNOTE copy;
  std::memcpy(&copy, note, sizeof copy);
  return static_cast<int16_t>(detail::MidiOf(copy.displacement, copy.alteration, keySig));
}

// An unreadable name answers -1.
int16_t StringToMidiNote(const char* name, EVERSION) {
  if (!name) return -1;
  const auto midi = detail::ParseNoteName(std::string(name, strnlen(name, 20)));
  return midi ? static_cast<int16_t>(*midi) : int16_t{-1};
}

void MidiNoteToString(int16_t midiNote, char* buffer, int32_t capacity, int16_t withOctave, EVERSION) {
  if (!buffer || capacity <= 0) return;
  const std::string name = detail::NoteName(midiNote, withOctave != 0);
  const size_t n = std::min(name.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
}

}  // namespace finale_standin::fx

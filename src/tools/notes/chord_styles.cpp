// Custom Chord Styles: the chords of each staff and measure (hosts after
// 2009) or of each entry (older hosts), renamed one by one; the suffixes of
// the document are read once a run into an index that serves every lookup.
#include "tools/notes/chord_styles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/dact_opt.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/noteheads_accidentals.h"
#include "host/scope_guard.h"
#include "host/text_helpers.h"
#include "tools/notes/transpose.h"

namespace {

constexpr int kStepsPerOctave = 7;
constexpr int kLastYearOfEntryChords = 2009;
constexpr int kLastIndexedSuffix = 1999;
constexpr int kChordSymbolFont = 4;      // 'pfdf' items
constexpr int kChordAlterationFont = 5;
constexpr int kModeH = 1;
constexpr int kModeSolfege = 2;
constexpr int kModeFonts = 3;
constexpr int kModeBasses = 4;
constexpr int kModeTranspose = 5;
constexpr uint32_t kLetterH = 'H';
constexpr uint32_t kBlank = ' ';
constexpr uint16_t kAccidentalFontWord = 0x1200;  // font 0 at size 18
constexpr int kAccidentalGap = 2;
constexpr int kScalePercent = 100;
constexpr int kTypedWidthFactor = 30;
constexpr int kTypedWidthDivisor = 1000;
constexpr char kLetters[] = "CDEFGAB";
// The accidentals of the music font for -2..+2.
constexpr std::array<uint32_t, 5> kAccidentalChars = {186, 'b', 'n', '#', 220};

int Mod7(int value) { return ((value % kStepsPerOctave) + kStepsPerOctave) % kStepsPerOctave; }
int SignedNibble(int value) { return value >= 8 ? value - 16 : value; }
bool IsLetter(uint32_t character) { return character >= 'A' && character <= 'H'; }
bool IsAccidental(uint32_t character) { return AlterationFromLetter(character) != -10; }
uint32_t AccidentalChar(int alteration) { return kAccidentalChars[static_cast<size_t>(alteration + 2)]; }

using Suffix = std::vector<EDTChordSuffix2012>;

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kSpecialH{"specialH", 0, u"Special root names: Bb-H-H#?"};
// The new names of the letters C, D, E, F, G, A and B.
constexpr TextRow kNames[] = {{"nameC", 1, u"(leave empty for no change) C ="}, {"nameD", 2, u"D ="},
                              {"nameE", 3, u"E ="}, {"nameF", 4, u"F ="}, {"nameG", 5, u"G ="},
                              {"nameA", 6, u"A ="}, {"nameB", 7, u"B ="}};
constexpr TextRow kLetterFont{"letterFont", 8, u"Font for pitch letters"};
constexpr NumberRow kLetterSize{"letterSize", 9, u"Font size"};
constexpr NumberRow kScaling{"scaling", 10, u"Horizontal scaling in %"};
constexpr NumberRow kBeforeAccidental{"beforeAccidental", 11, u"Additional distance before accidental"};
constexpr NumberRow kAfterAccidental{"afterAccidental", 12, u"Additional distance after accidental"};
constexpr TextRow kSeparator{"separator", 13, u"Move alt. basses into suffix, separated by:"};
constexpr TextRow kSeparatorFont{"separatorFont", 14, u"Font"};
constexpr NumberRow kSeparatorSize{"separatorSize", 15, u"Font size"};
constexpr NumberRow kSeparatorV{"separatorV", 16, u"Offsets: vertical"};
constexpr NumberRow kSeparatorH{"separatorH", 17, u"horiz"};
constexpr NumberRow kBassV{"bassV", 18, u"Alt. bass offset: vertical"};
constexpr NumberRow kBassH{"bassH", 19, u"horiz"};
constexpr NumberRow kAccidentalV{"accidentalV", 20, u"Vertical offsets: accidentals"};
constexpr NumberRow kChordV{"chordV", 21, u"Chords"};
constexpr CheckRow kRelative{"relative", 22, u"This is relative to current position"};
constexpr CheckRow kLeftAlign{"leftAlign", 23, u"Left-align alt. bass"};
constexpr CheckRow kIgnoreSuffix{"ignoreSuffix", 24, u"Ignore existing suffix for positioning"};
constexpr TextRow kInterval{"interval", 25, u"Transpose Chords by (ex. -maj3,+4,-aug5,+min7)"};
constexpr CheckRow kSameForSuffixes{"sameForSuffixes", 26, u"Same Transposition for Pitches in Chord Suffixes"};
constexpr TextRow kSuffixInterval{"suffixInterval", 27, u"Transpose Chord Suffixes By"};
constexpr CheckRow kSimplify{"simplify", 28, u"Simplify Spelling"};
constexpr CheckRow kFixLeftAlign{"fixLeftAlign", 29, u"Fix left-alignment of alt. basses"};
constexpr OptionRow kOptionRows[] = {kSpecialH, kNames[0], kNames[1], kNames[2], kNames[3], kNames[4], kNames[5],
                                     kNames[6], kLetterFont, kLetterSize, kScaling, kBeforeAccidental,
                                     kAfterAccidental, kSeparator, kSeparatorFont, kSeparatorSize, kSeparatorV,
                                     kSeparatorH, kBassV, kBassH, kAccidentalV, kChordV, kRelative, kLeftAlign,
                                     kIgnoreSuffix, kInterval, kSameForSuffixes, kSuffixInterval, kSimplify,
                                     kFixLeftAlign};

// Options of utility 15, read by field once a run.
struct ChordStyleOptions {
  bool specialH = false;
  std::array<std::string, 7> names{};     // the letters' new names
  std::string letterFont = "Arial";
  int letterSize = 12;
  int scaling = 100;
  int beforeAccidental = 5;
  int afterAccidental = 20;
  std::string separator = "/";
  std::string separatorFont = "Times New Roman";
  int separatorSize = 12;
  int separatorV = -48;
  int separatorH = 0;
  int bassV = -65;
  int bassH = 15;
  int accidentalV = 23;
  int chordV = 23;
  bool relative = true;
  bool leftAlign = false;
  bool ignoreSuffix = true;
  std::string interval;
  bool sameForSuffixes = true;
  std::string suffixInterval;
  bool simplify = true;
  bool fixLeftAlign = false;

  static ChordStyleOptions Read(const TOptionValues& v) {
    ChordStyleOptions o;
    o.specialH = kSpecialH.Checked(v);
    for (size_t i = 0; i < o.names.size(); ++i) o.names[i] = kNames[i].Text(v);
    o.letterFont = kLetterFont.Text(v);
    o.letterSize = kLetterSize.Value(v);
    o.scaling = kScaling.Value(v);
    o.beforeAccidental = kBeforeAccidental.Value(v);
    o.afterAccidental = kAfterAccidental.Value(v);
    o.separator = kSeparator.Text(v);
    o.separatorFont = kSeparatorFont.Text(v);
    o.separatorSize = kSeparatorSize.Value(v);
    o.separatorV = kSeparatorV.Value(v);
    o.separatorH = kSeparatorH.Value(v);
    o.bassV = kBassV.Value(v);
    o.bassH = kBassH.Value(v);
    o.accidentalV = kAccidentalV.Value(v);
    o.chordV = kChordV.Value(v);
    o.relative = kRelative.Checked(v);
    o.leftAlign = kLeftAlign.Checked(v);
    o.ignoreSuffix = kIgnoreSuffix.Checked(v);
    o.interval = kInterval.Text(v);
    o.sameForSuffixes = kSameForSuffixes.Checked(v);
    o.suffixInterval = kSuffixInterval.Text(v);
    o.simplify = kSimplify.Checked(v);
    o.fixLeftAlign = kFixLeftAlign.Checked(v);
    return o;
  }
};

// The document's suffixes 1..1999, read once a run: their elements, whether
// each has its companion record, and the first suffix of every element list.
class SuffixIndex {
 public:
  void Load() {
    suffixes_.assign(kLastIndexedSuffix + 1, {});
    companions_.assign(kLastIndexedSuffix + 1, std::nullopt);
    byElements_.clear();
    for (int number = 1; number <= kLastIndexedSuffix; ++number) {
      Suffix& elements = suffixes_[static_cast<size_t>(number)];
      EDTChordSuffix2012 element{};
      for (int inci = 0; fx_loadother(kTagChordSuffix, number, inci, &element, sizeof element); ++inci)
        elements.push_back(element);
      EDTChordSuffixCompanion companion{};
      if (fx_loadother(kTagChordSuffixCompanion, number, 0, &companion, sizeof companion))
        companions_[static_cast<size_t>(number)] = companion;
      if (!elements.empty()) byElements_.emplace(KeyOf(elements), number);
    }
  }
  const Suffix& Elements(int number) const {
    static const Suffix kNone;
    return Indexed(number) ? suffixes_[static_cast<size_t>(number)] : kNone;
  }
  const std::optional<EDTChordSuffixCompanion>& Companion(int number) const {
    static const std::optional<EDTChordSuffixCompanion> kNone;
    return Indexed(number) ? companions_[static_cast<size_t>(number)] : kNone;
  }
  // The first suffix with exactly these elements; 0 when none.
  int Find(const Suffix& elements) const {
    const auto at = byElements_.find(ViewOf(elements));
    return at == byElements_.end() ? 0 : at->second;
  }
  // Of the suffixes with a companion whose elements equal the tail of
  // `elements` (all but the horizontal position), the longest; 0 when none.
  int FindTail(const Suffix& elements) const {
    int best = 0;
    size_t bestSize = 0;
    for (int number = 1; number <= kLastIndexedSuffix; ++number) {
      const Suffix& candidate = suffixes_[static_cast<size_t>(number)];
      if (candidate.empty() || !companions_[static_cast<size_t>(number)]) continue;
      const auto start = std::find_if(elements.begin(), elements.end(), [&](const EDTChordSuffix2012& e) {
        return ChordSuffixEqual(e, candidate.front(), true);
      });
      if (static_cast<size_t>(elements.end() - start) != candidate.size()) continue;
      if (!std::equal(candidate.begin(), candidate.end(), start, [](const auto& a, const auto& b) {
            return ChordSuffixEqual(a, b, true);
          }))
        continue;
      if (candidate.size() > bestSize) {
        best = number;
        bestSize = candidate.size();
      }
    }
    return best;
  }
  void Add(int number, const Suffix& elements, const EDTChordSuffixCompanion& companion) {
    if (Indexed(number)) {
      suffixes_[static_cast<size_t>(number)] = elements;
      companions_[static_cast<size_t>(number)] = companion;
    }
    byElements_.emplace(KeyOf(elements), number);
  }
  void SetCompanion(int number, const EDTChordSuffixCompanion& companion) {
    if (Indexed(number)) companions_[static_cast<size_t>(number)] = companion;
  }

 private:
  static bool Indexed(int number) { return number >= 1 && number <= kLastIndexedSuffix; }
  // The elements' bytes, as the index keys them.
  static std::string_view ViewOf(const Suffix& elements) {
    return {reinterpret_cast<const char*>(elements.data()), elements.size() * sizeof(EDTChordSuffix2012)};
  }
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  static std::string KeyOf(const Suffix& elements) {
    std::string key(elements.size() * sizeof(EDTChordSuffix2012), '\0');
    if (!elements.empty()) std::memcpy(key.data(), elements.data(), key.size());
    return key;
  }
  std::vector<Suffix> suffixes_;
  std::vector<std::optional<EDTChordSuffixCompanion>> companions_;
  std::unordered_map<std::string, int, KeyHash, std::equal_to<>> byElements_;
};

struct ChordStylesState : TToolState {
  ChordStyleOptions options;
  EEnigmaFont symbolFont{};      // 'pfdf' 4: the chord symbol's font
  EEnigmaFont alterationFont{};  // 'pfdf' 5: the chord alteration's font
  bool respell = false;          // 'pfcp': respell roots and basses as the key shows them
  int letterFontNumber = 0;      // option 8 as a host font number
  int separatorFontNumber = 0;   // option 14
  SuffixIndex suffixes;
  std::unique_ptr<TCanvas> ownCanvas;  // for typed names when no options dialog is attached
  // What a run keeps, since none of it changes while chords are renamed: the
  // widths of the typed names, by text; each chord word read as a note, by
  // staff, keys and word; the list of elements in hand, its room reused.
  std::unordered_map<std::u16string, int> typedWidths;
  std::unordered_map<uint64_t, std::pair<int, int>> shownPitches;
  Suffix list;
};

// A chord read as a note: its letter and accidental as shown.
struct ShownPitch {
  int letter = 0;
  int accidental = 0;
};

// One chord's words, renamed in place.
class ChordRenamer {
 public:
  ChordRenamer(TMiscKernel& run, ChordStylesState& state, int staff, const EDTStaffSpec2014& spec,
               uint16_t concertKey, uint16_t shownKey)
      : run_(run),
        s_(state),
        o_(state.options),
        staff_(staff),
        spec_(spec),
        concertKey_(concertKey),
        shownKey_(shownKey) {}

  // True when the chord changed and its record is to be saved.
  bool Rename(uint16_t& root, uint16_t& suffix, uint16_t& bass, int16_t& vPos) {
    const uint16_t keptRoot = root, keptSuffix = suffix, keptBass = bass;
    const int16_t keptV = vPos;
    const std::optional<bool> changed = Core(root, suffix, bass, vPos);
    if (changed) return *changed;
    // Finale refused the new suffix: the chord stays as it was.
    root = keptRoot;
    suffix = keptSuffix;
    bass = keptBass;
    vPos = keptV;
    return false;
  }

 private:
  // The word read as a note, asked of Finale once a run for each staff, keys
  // and degree with alteration.
  ShownPitch Shown(uint16_t word) const {
    const uint64_t key = static_cast<uint64_t>(static_cast<uint16_t>(staff_)) << 48 |
                         static_cast<uint64_t>(concertKey_) << 32 | static_cast<uint64_t>(shownKey_) << 16 |
                         (word & (kChordDegreeMask | kChordAlterationMask));
    const auto known = s_.shownPitches.find(key);
    if (known != s_.shownPitches.end()) return {known->second.first, known->second.second};
    const ShownPitch shown = AskShown(word);
    s_.shownPitches.emplace(key, std::pair<int, int>{shown.letter, shown.accidental});
    return shown;
  }
  ShownPitch AskShown(uint16_t word) const {
    EXNOTE note{};
    note.displacement = static_cast<int16_t>(word & kChordDegreeMask);
    note.alteration = static_cast<int16_t>(SignedNibble((word & kChordAlterationMask) >> 8));
    if (s_.respell) NormalizeNote(note, concertKey_, shownKey_, Runs.transposed, &spec_);
    int accidental = 0;
    const int displacement = GetNormTCD(note, concertKey_, shownKey_, Runs.transposed, &spec_, &accidental);
    return {Mod7(displacement), accidental};
  }

  int PackedLetterFont() const { return s_.letterFontNumber + 256 * o_.letterSize; }

  // The width of a typed name in EVPU, measured in the letters' font.
  int TypedWidth(const std::u16string& text) {
    const auto known = s_.typedWidths.find(text);
    if (known != s_.typedWidths.end()) return known->second;
    const int width = MeasureTyped(text);
    s_.typedWidths.emplace(text, width);
    return width;
  }
  int MeasureTyped(const std::u16string& text) {
    TCanvas* canvas = nullptr;
    if (run_.OptionsDialog != nullptr) canvas = run_.OptionsDialog->Canvas();
    if (canvas == nullptr) {
      if (!s_.ownCanvas) s_.ownCanvas = std::make_unique<TCanvas>();
      canvas = s_.ownCanvas.get();
    }
    // The dialog's canvas gets its own font back.
    TFont* font = canvas->Font();
    const UnicodeString keptName = font->Name();
    const int keptSize = font->Size();
    const auto restore = ScopeGuard([&] {
      font->SetName(keptName);
      font->SetSize(keptSize);
    });
    font->SetName(UnicodeString::FromUtf8(o_.letterFont));
    font->SetSize(o_.letterSize);
    return canvas->TextWidth(UnicodeString(text)) * o_.scaling * kTypedWidthFactor / kTypedWidthDivisor;
  }
  static int ElementWidth(const EDTChordSuffix2012& e) { return QDGetCharWidth(e.character, e.font, e.size); }

  int RootWidth(const ShownPitch& root) const {
    int width = QDGetCharWidth(static_cast<unsigned char>(kLetters[root.letter]), s_.symbolFont.font,
                               s_.symbolFont.size);
    if (root.accidental != 0 && root.accidental >= -2 && root.accidental <= 2)
      width += QDGetCharWidth(AccidentalChar(root.accidental), s_.alterationFont.font, s_.alterationFont.size);
    return width;
  }

  static EDTChordSuffix2012 Element(uint32_t character, int h, int v, int font, int size, uint16_t flags = 0) {
    EDTChordSuffix2012 e{};
    e.character = character;
    e.hOffset = static_cast<int16_t>(h);
    e.vOffset = static_cast<int16_t>(v);
    e.font = static_cast<uint16_t>(font);
    e.size = static_cast<uint16_t>(size);
    e.flags = flags;
    return e;
  }

  // A word (degree and alteration) moved by the interval; unchanged when the
  // interval fails.
  void TransposeWord(uint16_t& word) const {
    int step = word & kChordDegreeMask;
    int alteration = (word & kChordAlterationMask) >> 8;
    if (!iTranspose(step, alteration, o_.interval, true, 1)) return;
    if (o_.simplify) Simplify(step, alteration, concertKey_, shownKey_, Runs.transposed, &spec_);
    word = static_cast<uint16_t>((word & ~(kChordDegreeMask | kChordAlterationMask)) |
                                 (static_cast<unsigned>(step) & kChordDegreeMask) |
                                 ((static_cast<unsigned>(alteration) & 0xF) << 8));
  }

  // The pitch letter (and accidental) at the end of the suffix, transposed.
  bool TransposeSuffixLetter(Suffix& list) const {
    const std::string& interval = o_.sameForSuffixes ? o_.interval : o_.suffixInterval;
    if (interval.empty() || list.empty()) return false;
    const size_t last = list.size() - 1;
    size_t letterAt = 0;
    int step = 0;
    int alteration = 0;
    const bool endsInAccidental = IsAccidental(list[last].character);
    if (endsInAccidental && last > 0 && IsLetter(list[last - 1].character)) {
      letterAt = last - 1;
      step = ScaleNumFromLetter(list[letterAt].character);
      alteration = AlterationFromLetter(list[last].character);
    } else if (IsLetter(list[last].character)) {
      letterAt = last;
      step = ScaleNumFromLetter(list[letterAt].character);
    } else {
      return false;
    }
    const bool lastIsAccidental = letterAt != last;
    if (!iTranspose(step, alteration, interval, true, 1)) return false;
    if (o_.simplify) Simplify(step, alteration, 0, 0, false, nullptr);
    EDTChordSuffix2012& letter = list[letterAt];
    const auto newLetter = static_cast<uint32_t>(static_cast<unsigned char>(kLetters[Mod7(step)]));
    const bool within = alteration >= -2 && alteration <= 2;
    if (alteration == 0) {
      letter.character = newLetter;
      if (lastIsAccidental) list.pop_back();
      return true;
    }
    if (lastIsAccidental) {
      letter.character = newLetter;
      if (within) {
        EDTChordSuffix2012& accidental = list[last];
        accidental.character = AccidentalChar(alteration);
        accidental.hOffset = static_cast<int16_t>(letter.hOffset + ElementWidth(letter) + kAccidentalGap);
      }
      return true;
    }
    if (!within) return false;
    letter.character = newLetter;
    list.push_back(Element(AccidentalChar(alteration), letter.hOffset + ElementWidth(letter) + kAccidentalGap,
                           letter.vOffset + o_.accidentalV, kAccidentalFontWord, 0));
    return true;
  }

  // The rename: none when Finale refused the new suffix.
  std::optional<bool> Core(uint16_t& root, uint16_t& suffix, uint16_t& bass, int16_t& vPos) {
    const int mode = run_.Mode;
    Suffix& list = s_.list;
    list.clear();
    EDTChordSuffixCompanion companion{};
    if ((root & kChordSuffixShown) != 0 && suffix != 0) {
      const Suffix& elements = s_.suffixes.Elements(suffix);
      list.assign(elements.begin(), elements.end());
      if (const auto& held = s_.suffixes.Companion(suffix)) companion = *held;
    }
    // A hidden root: an earlier run made this chord. Only its suffix's
    // companion is mended.
    if ((root & kChordRootShown) == 0) {
      if (s_.suffixes.Companion(suffix)) return false;
      if (const int model = s_.suffixes.FindTail(list); model != 0 && suffix != 0) {
        const EDTChordSuffixCompanion& found = *s_.suffixes.Companion(model);
        fx_saveother(kTagChordSuffixCompanion, suffix, 0, &found, sizeof found);
        s_.suffixes.SetCompanion(suffix, found);
      }
      return false;
    }
    const ShownPitch shownRoot = Shown(root);
    if ((mode == kModeH || mode == kModeSolfege) && (shownRoot.accidental < -1 || shownRoot.accidental > 1)) {
      if (!messageShown_) {
        messageShown_ = true;
        _AlertMessage(0, AnsiString("No double flats or double sharps, please!"),
                      AnsiString("Bitte keine Doppelkreuze oder -B's!"), 0, 0);
      }
      return false;
    }

    bool changed = false;
    bool hideRoot = false;
    int k = 0;       // name elements inserted at the front; -1: the list changed otherwise
    int runningX = 0;
    if (mode == kModeSolfege) {
      const std::string& name = o_.names[static_cast<size_t>(shownRoot.letter)];
      for (const char c : name) {
        const auto character = static_cast<uint32_t>(static_cast<unsigned char>(c));
        list.insert(list.begin() + k, Element(character, runningX, 0, s_.letterFontNumber, o_.letterSize));
        ++k;
        runningX += TypedWidth(std::u16string(1, static_cast<char16_t>(character)));
      }
      hideRoot = !name.empty();
    }
    if (mode == kModeTranspose && !o_.interval.empty()) {
      changed = true;
      TransposeWord(root);
      TransposeWord(bass);
    }
    const bool bassShown = (bass & kChordRootShown) != 0;
    const bool movesBass = mode == kModeBasses && bassShown && !o_.separator.empty();
    int rootWidth = 0;
    if ((movesBass && o_.leftAlign) || (mode == kModeTranspose && o_.leftAlign && o_.fixLeftAlign && !list.empty()))
      rootWidth = RootWidth(shownRoot);
    if (movesBass) {
      // Read only where it is used; this mode transposes nothing, so the
      // word is still the one the chord came with.
      const ShownPitch shownBass = Shown(bass);
      if (shownBass.accidental < -2 || shownBass.accidental > 2) return false;
      bass = static_cast<uint16_t>(bass & ~kChordRootShown);
      vPos = static_cast<int16_t>(o_.chordV + (o_.relative ? vPos : 0));
      int baseH = 0;
      int baseV = 0;
      int advance = 0;
      if (o_.leftAlign) {
        baseH = -rootWidth;
      } else if (!list.empty() && !o_.ignoreSuffix) {
        baseH = list.back().hOffset;
        baseV = list.back().vOffset;
        advance = ElementWidth(list.back()) + kAccidentalGap;
      }
      const auto separator = static_cast<uint32_t>(static_cast<unsigned char>(o_.separator[0]));
      list.push_back(Element(separator, baseH + advance + o_.separatorH, baseV + o_.separatorV,
                             s_.separatorFontNumber, o_.separatorSize));
      const EDTChordSuffix2012 letter =
          Element(static_cast<unsigned char>(kLetters[shownBass.letter]), baseH + advance + o_.bassH,
                  baseV + o_.bassV, PackedLetterFont(), 0);
      list.push_back(letter);
      if (shownBass.accidental != 0)
        list.push_back(Element(AccidentalChar(shownBass.accidental),
                               letter.hOffset + ElementWidth(letter) + kAccidentalGap, letter.vOffset + o_.accidentalV,
                               kAccidentalFontWord, 0));
      k = -1;
    }
    if (mode == kModeTranspose && TransposeSuffixLetter(list)) k = -1;
    if (mode == kModeTranspose && o_.fixLeftAlign && o_.leftAlign && !list.empty()) {
      const auto first = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.hOffset < 0; });
      if (first != list.end()) {
        const int shift = -rootWidth - first->hOffset;
        for (auto e = first; e != list.end(); ++e) e->hOffset = static_cast<int16_t>(e->hOffset + shift);
        k = -1;
      }
    }
    if (mode == kModeH && o_.specialH && shownRoot.letter == 6 &&
        (shownRoot.accidental == 0 || shownRoot.accidental == 1)) {
      list.insert(list.begin(), Element(kLetterH, 0, 0, PackedLetterFont(), 0));
      ++k;
      runningX += TypedWidth(u"H");
      hideRoot = true;
    }
    if (k > 0) {
      if (shownRoot.accidental != 0) {
        runningX += o_.beforeAccidental;
        list.insert(list.begin() + k, Element(kBlank, runningX, 0, PackedLetterFont(), 0,
                                              shownRoot.accidental > 0 ? kSuffixSharp : kSuffixFlat));
        ++k;
        runningX += o_.afterAccidental;
      }
      const int scaledSize = o_.letterSize * o_.scaling / kScalePercent;
      const int shift = runningX + scaledSize * 5 / 10;
      for (auto e = list.begin() + k; e != list.end(); ++e) e->hOffset = static_cast<int16_t>(e->hOffset + shift);
    }
    if (k != 0) {
      int number = s_.suffixes.Find(list);
      if (number == 0) {
        number = MakeSuffix(list, companion);
        if (number == 0) return std::nullopt;
      }
      suffix = static_cast<uint16_t>(number);
      if (hideRoot && (mode == kModeH || mode == kModeSolfege)) root = static_cast<uint16_t>(root & ~kChordRootShown);
      root = static_cast<uint16_t>(root | kChordSuffixShown);
      changed = true;
    }
    return changed;
  }

  // A new suffix of these elements with the old suffix's companion; 0 (and
  // nothing left behind) when Finale refuses an element.
  int MakeSuffix(const Suffix& list, const EDTChordSuffixCompanion& companion) {
    int number = kNewCmper;
    for (size_t i = 0; i < list.size(); ++i) {
      int inci = i == 0 ? 0 : kNewInci;
      if (!fx_createother(kTagChordSuffix, number, inci, &list[i], sizeof list[i])) {
        for (size_t made = i; made > 0; --made) fx_deleteother(kTagChordSuffix, number, static_cast<int>(made - 1));
        return 0;
      }
    }
    fx_saveother(kTagChordSuffixCompanion, number, 0, &companion, sizeof companion);
    s_.suffixes.Add(number, list, companion);
    return number;
  }

  TMiscKernel& run_;
  ChordStylesState& s_;
  const ChordStyleOptions& o_;
  int staff_;
  const EDTStaffSpec2014& spec_;
  uint16_t concertKey_;
  uint16_t shownKey_;
  bool messageShown_ = false;  // the double-accidental message of this call
};

bool MeasureChords() { return Host.FinaleVersion > kLastYearOfEntryChords; }

void BeginChordStyles(TMiscKernel& run) {
  ChordStylesState& state = run.State<ChordStylesState>();
  state.options = ChordStyleOptions::Read(run.OptionValues);
  // The widths were measured in the last run's letters and scaling, and the
  // words read under its chord preferences and staves: a new run (another Go
  // of the same dialog) measures and reads them afresh.
  state.typedWidths.clear();
  state.shownPitches.clear();
}

// The walk's prologue: the chord fonts and preferences, the fonts of the
// options, the suffix index.
bool PrepareChordStyles(TMiscKernel& run, WalkStep&) {
  ChordStylesState& state = run.State<ChordStylesState>();
  fx_loadglobal(kTagDefaultFonts, kChordSymbolFont, &state.symbolFont, sizeof state.symbolFont);
  fx_loadglobal(kTagDefaultFonts, kChordAlterationFont, &state.alterationFont, sizeof state.alterationFont);
  EDTChordPrefs prefs{};
  fx_loadglobal(kTagChordPrefs, 0, &prefs, sizeof prefs);
  state.respell = prefs.respell != 0;
  state.letterFontNumber = FX_FontNameToNum(state.options.letterFont.c_str());
  state.separatorFontNumber = FX_FontNameToNum(state.options.separatorFont.c_str());
  state.suffixes.Load();
  return true;
}

// The measure's chords, once a run: in the staff's first shown layer, and no
// frame in any layer.
bool ChordsOfMeasure(TMiscKernel& run, WalkStep& step) {
  if (!MeasureChords()) return false;
  if (!step.firstShownLayer) return true;
  ChordRenamer renamer(run, run.State<ChordStylesState>(), step.staff, step.staffSpec, step.concertKey, step.shownKey);
  EDTChord chord{};
  for (int inci = 0; fx_loaddetail(kTagChord, step.staff, step.measure, &chord, sizeof chord, inci); ++inci)
    if (renamer.Rename(chord.root, chord.suffix, chord.bass, chord.vPos))
      fx_savedetail(kTagChord, step.staff, step.measure, &chord, sizeof chord, inci);
  return true;
}

// The chords of an entry are records of their own, not the frame.
bool ChordsOfEntry(TMiscKernel& run, WalkStep& step) {
  const int32_t entry = step.Entry().entryNumber;
  ChordRenamer renamer(run, run.State<ChordStylesState>(), step.staff, step.staffSpec, step.concertKey, step.shownKey);
  EDTEntryChord chord{};
  for (int inci = 0; fx_loadentrydetail(kTagEntryChord, entry, inci, &chord, sizeof chord); ++inci)
    if (renamer.Rename(chord.root, chord.suffix, chord.bass, chord.vPos))
      fx_saveentrydetail(kTagEntryChord, entry, inci, &chord, sizeof chord);
  return false;
}

// The "Fonts" page holds settings only: Go there changes nothing.
bool RunCustomChordStyles(TMiscKernel& run, int) {
  if (run.Mode == kModeFonts) return true;
  return run.MainLoop2();
}

}  // namespace

int ScaleNumFromLetter(uint32_t character) {
  if (character == kLetterH) return 6;
  for (int i = 0; i < kStepsPerOctave; ++i)
    if (character == static_cast<uint32_t>(kLetters[i])) return i;
  return 0;
}

int AlterationFromLetter(uint32_t character) {
  for (int alteration = -2; alteration <= 2; ++alteration)
    if (character == AccidentalChar(alteration)) return alteration;
  return -10;
}

void Simplify(int& step, int& alteration, uint16_t concertKey, uint16_t shownKey, bool transposedFlag,
              const EDTStaffSpec2014* spec) {
  EXNOTE note{};
  note.displacement = static_cast<int16_t>(step);
  note.alteration = static_cast<int16_t>(alteration);
  NormalizeNote(note, concertKey, shownKey, transposedFlag, spec);
  step = Mod7(note.displacement);
  alteration = note.alteration;
}

ToolSeat CustomChordStylesSeat() {
  return {.utility = kUtilityCustomChordStyles,
          .kind = RunKind::StaffWalk,
          .beginRun = BeginChordStyles,
          .prepareWalk = PrepareChordStyles,
          .entryHook = ChordsOfEntry,
          .measureInPlaceOfFrames = ChordsOfMeasure,
          .run = RunCustomChordStyles};
}

ToolOptionRows CustomChordStylesOptionRows() { return {kUtilityCustomChordStyles, kOptionRows}; }

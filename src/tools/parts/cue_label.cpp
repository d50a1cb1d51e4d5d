// The cue label and the markings copied with a cue.
#include "tools/parts/cue_label.h"

#include <finale_plugin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/eu16string.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "model/smart_shape_records.h"
#include "model/text_expression_lookup.h"
#include "model/text_expression_layouts.h"
#include "tools/parts/cue_notes.h"

namespace {

// Labels a cue with a text expression and copies smart shapes, chords and expressions from the
// source staff to the cue's staff. AddCueName picks the font, has CueCreateTextExpression find or
// make the definition, and places it on the staff. The copy functions work from records already in
// the document; CopySmartShapes also needs the entry lists in CueNotesData filled, because
// ReplaceEntry uses them to turn source entry numbers into cue entry numbers.
constexpr int kLastDefinition = 999;
constexpr int kDefinitionBuffer = 1000;
constexpr uint32_t kOldRecordOverhead = 13;  // words 0-5 and the terminating zero
constexpr int16_t kKind30 = 30;
constexpr int kExpressionFontItem = 15;      // 'pfdf': the default font of expressions
constexpr uint16_t kLayerBits = 0x0007;
constexpr int16_t kNotAShape = static_cast<int16_t>(0x8000);  // the label is a staff expression, not a shape
constexpr int kFontNumberMask = 0xFF;
constexpr int kSizeShift = 8;

std::u16string Widened(const std::string& text) { return eu16string(text.c_str()).ToU16(); }

}  // namespace

// A carriage return becomes a space and a line feed is dropped, so "Horn\r\nin F" gives "Horn in
// F" with a single space.
std::string CueLabelText(std::string name) {
  std::erase(name, '\n');
  std::replace(name.begin(), name.end(), '\r', ' ');
  return name;
}

// Returns the number of a definition with the same text, font word and style, or makes one. The
// category is used only for a new definition; it is not compared in the search.
int CueCreateTextExpression(const std::string& name, int category, int fontWord, int style) {
  const std::string text = CueLabelText(name);
  // Every number is looked at: a deleted definition leaves a gap that hides
  // none above it, so a second run finds the label the first one made.
  std::vector<char> buffer(kDefinitionBuffer);
  for (int number = 1; number <= kLastDefinition; ++number) {
    // Set anew each round: it goes in as the buffer's capacity and is compared below as the
    // record's length.
    uint32_t size = kDefinitionBuffer;
    std::fill(buffer.begin(), buffer.end(), '\0');
    if (!fx_loadtextexpression(static_cast<short>(number), buffer.data(), size, sodt::kLayoutOld)) continue;
    // A 4-character label matches only a record of 4 + 13 = 17 bytes, so the text comparison below
    // covers the whole text, not just a prefix.
    if (size != text.size() + kOldRecordOverhead || size > buffer.size()) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    // Both sides are cut to 16 bits, so a font word of 0x8000 or more still matches if the stored
    // word reads as negative.
    if (static_cast<uint16_t>(sodt::Word(bytes, sodt::kOldFontSize)) != static_cast<uint16_t>(fontWord)) continue;
    if (static_cast<uint16_t>(sodt::Word(bytes, sodt::kOldStyle)) != static_cast<uint16_t>(style)) continue;
    if (sodt::Word(bytes, sodt::kOldAttr4) != kKind30) continue;
    if (std::memcmp(buffer.data() + sodt::kOldText, text.data(), text.size()) != 0) continue;
    return number;
  }
  return CreateTextExpression(Widened(text), fontWord, style, 0, false, true, true, category);
}

// Returns the definition's number, or 0 when none could be found or made; then nothing is placed
// on the staff.
int AddCueName(const std::string& name, int category, int staff, int measure, int32_t position, int cueLayer) {
  EDTDefaultFontPref font{};
  int definition = 0;
  if (fx_loadglobal(kTagDefaultFonts, kExpressionFontItem, &font, sizeof font)) {
    // A quarter larger than the default expression font, in whole numbers: 12 gives 15, 10 gives
    // 12. The size goes into the font word's high byte and the font number into its low byte.
    const int size = font.size + font.size / 4;
    definition = CueCreateTextExpression(name, category, (size << kSizeShift) + (font.font & kFontNumberMask),
                                         font.style);
  } else {
    const int number = FX_FontNameToNum_UTF16(u"Times New Roman", kVersionCurrent);
    definition = CueCreateTextExpression(name, category, (kCueLabelSize << kSizeShift) + (number & kFontNumberMask),
                                         kCueLabelStyle);
  }
  if (definition <= 0) return 0;
  EDTStaffExpression record{};
  record.definition = static_cast<int16_t>(definition);
  record.word8 = kNotAShape;
  bool markMeasure = true;
  // The layer is stored one higher than cueLayer: 0 is written as 1 beside the one-staff flag.
  fx_addstaffexpression(measure, staff, position, kCueLabelVOffset, 0, record, kCueLabelHOffset, markMeasure,
                        kExprOneStaff + cueLayer + 1);
  return definition;
}

// Pairs the two lists by index: the entry found at place 3 of sourceEntries becomes cueEntries[3].
// On false the entry keeps its value.
bool ReplaceEntry(const CueNotesData& data, int32_t& entry) {
  const auto found = std::find(data.sourceEntries.begin(), data.sourceEntries.end(), entry);
  if (found == data.sourceEntries.end()) return false;
  const size_t index = static_cast<size_t>(found - data.sourceEntries.begin());
  if (index >= data.cueEntries.size()) return false;
  entry = data.cueEntries[index];
  return true;
}

void CopySmartShapes(const CueNotesData& data, int sourceStaff, int destinationStaff) {
  for (const int32_t number : data.shapes) {
    EDTSmartShapeNative shape{};
    if (!fx_loadsmartshape(number, shape)) continue;
    if (shape.start.endPoint.staff != sourceStaff) continue;
    shape.start.endPoint.staff = static_cast<int16_t>(destinationStaff);
    shape.end.endPoint.staff = static_cast<int16_t>(destinationStaff);
    int32_t first = shape.start.endPoint.position;
    int32_t last = shape.end.endPoint.position;
    // A shape reaching beyond the cue has an end without a copy: not copied.
    if (!ReplaceEntry(data, first) || !ReplaceEntry(data, last)) continue;
    // Written only once both ends have been replaced.
    shape.start.endPoint.position = first;
    shape.end.endPoint.position = last;
    int created = kNewCmper;
    if (!fx_createsmartshape(created, shape)) continue;
    CreateMeasureAssignmentRecordsAndCenterShapes(shape, created);
    EDTSmartShapeEntMarkNative mark{};
    mark.shape = static_cast<int16_t>(created);
    // Both end entries get a mark that refers to the new shape's number.
    for (int32_t entry : {first, last}) {
      int inci = kNewInci;
      fx_createentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, static_cast<int>(sizeof mark),
                           kVersionCurrent);
    }
  }
}

void Copy2010Chords(int sourceStaff, int destinationStaff, int first, int last) {
  // On one staff the copies would double the chords already there.
  if (sourceStaff == destinationStaff) return;
  for (int measure = first; measure <= last; ++measure) {
    std::vector<EDTChord> chords;
    EDTChord chord{};
    for (int inci = 0; fx_loaddetail(kTagChord, sourceStaff, measure, &chord, sizeof chord, inci); ++inci)
      chords.push_back(chord);
    // The measure's chords are all read before the first copy is written, so the reading loop
    // cannot meet its own copies.
    for (const EDTChord& copy : chords) {
      int staff = destinationStaff;
      int m = measure;
      int inci = kNewInci;
      fx_createdetail(kTagChord, staff, m, &copy, sizeof copy, inci);
    }
  }
}

void CopyExpressions(int measure, int sourceStaff, int destinationStaff, int layer) {
  // Read them all first: the copies join the same measure's list.
  std::vector<EDTScoreExpression2009> copies;
  EDTScoreExpression2009 expression{};
  for (short inci = 0; fx_loadscoreexpression2009(static_cast<short>(measure), inci, expression); ++inci) {
    if ((expression.flags & kExprOneStaff) == 0 || expression.staff != sourceStaff) continue;
    expression.staff = static_cast<int16_t>(destinationStaff);
    // Only the layer bits change: with layer 3, low bits 001 become 011 and the other flags stay.
    expression.flags = static_cast<uint16_t>((expression.flags & ~kLayerBits) | (layer & kLayerBits));
    copies.push_back(expression);
  }
  for (const EDTScoreExpression2009& copy : copies) fx_createscoreexpression2009(static_cast<short>(measure), copy);
}

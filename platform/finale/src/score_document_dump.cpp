// The text dump of a score's music, for a musician to check at a glance.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <finale_plugin.h>

#include "score_document.h"
#include "score_document_expressions.h"
#include "score_document_shapes.h"

namespace scoredoc {

namespace {

// Voice 1's length in EDU; grace notes take no time.
int TimedLength(const MeasureMusic& music) {
  MeasureMusic timed;
  for (const MusicEntry& e : music)
    if ((e.extraFlags & kEntryGraceNote) == 0) timed.push_back(e);
  return CalcVoice1Length(timed);
}

constexpr int kLayerCount = 4;
constexpr int kShapeDecrescendo = 2;
constexpr int kShapeCrescendo = 3;

bool IsHairpin(int type) { return type == kShapeDecrescendo || type == kShapeCrescendo; }

std::string Signature(const MeasureSpec& m) {
  return FormatTimeSignature(m.beats, m.beatDuration) + ", " + FormatKeySignature(m.key);
}

std::string FlagWordText(uint16_t word) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(word));
  return buf;
}

std::string StaffHeading(const StaffSpec& s) {
  std::string name = s.name.empty() ? "Staff " + std::to_string(s.number) : s.name;
  std::string out = name + " (staff " + std::to_string(s.number) + ", " + FormatClef(s.clef);
  if (s.transposition != 0) out += ", transposed";
  if (s.notationStyle == kStaffPercussionStyle) out += ", percussion notation";
  else if (s.notationStyle != 0) out += ", notation style " + FlagWordText(s.notationStyle);
  return out + ")";
}

std::string ShapeEndText(const ShapeEnd& end, bool atEntry) {
  std::string text = "m";
  text += std::to_string(end.measure);
  text += atEntry ? " entry " : " ";
  text += std::to_string(end.position);
  return text;
}

// "shape 3 crescendo m1 256 .. m1 3840, heights -48 -48, width 36"; a flag
// word shows when it holds more than its usual bits. The control points'
// height is a hairpin's opening width; in every other shape (a slur, a
// glissando, a line) it is how high the curve stands over its ends.
std::string ShapeLine(const SmartShape& s) {
  std::string type = FormatShapeType(s.type);
  if (!ParseShapeType(type)) type = "type " + type;
  std::string out = "shape " + std::to_string(s.number) + " " + type + " " + ShapeEndText(s.start, s.entryAttached) +
                    " .. " + ShapeEndText(s.end, s.entryAttached) + ", heights " + std::to_string(s.startHeight) +
                    " " + std::to_string(s.endHeight);
  if (s.width != 0) out += (IsHairpin(s.type) ? ", width " : ", contour height ") + std::to_string(s.width);
  if (s.flags != 0) out += ", flags " + FlagWordText(s.flags);
  const uint16_t usual = s.entryAttached ? kShapeEntryAttached : 0;
  if (s.flags2 != usual) out += ", flags2 " + FlagWordText(s.flags2);
  return out;
}

// "m1 expr "p" at 0, v -80": the definition's visible text (its number when
// the document has no text for it), the offsets, the staff list of an
// expression on several staves, and the flag word when it holds more than
// the usual bits.
std::string ExpressionLine(const MeasureExpression& e, const std::map<int, std::string>& texts) {
  const bool shape = (e.flags & kExprShape) != 0;
  std::string out = "m" + std::to_string(e.measure) + (shape ? " shape expr " : " expr ");
  const auto text = texts.find(e.definition);
  out += !shape && text != texts.end() ? "\"" + text->second + "\"" : std::to_string(e.definition);
  out += " at " + std::to_string(e.position);
  if (e.hOffset != 0) out += ", h " + std::to_string(e.hOffset);
  out += ", v " + std::to_string(e.vOffset);
  if (!e.OnOneStaff()) out += e.staff == 0 ? ", all staves" : ", staff list " + std::to_string(e.staff);
  const uint16_t usual = (e.OnOneStaff() ? kExprOneStaff : 0) | (shape ? kExprShape : 0);
  if (e.flags != usual) out += ", flags " + FlagWordText(e.flags);
  return out;
}

// "m1 text "dolce" at 30, v -30": the block's visible text (line breaks as
// \n), its offsets, and whether it is bounded.
std::string MeasureTextLine(const MeasureText& t) {
  std::string text;
  for (char c : detail::VisibleText(t.text)) {
    if (c == '\n') text += "\\n";
    else if (c == '\r') text += "\\r";
    else text += c;
  }
  std::string out = "m" + std::to_string(t.measure) + " text \"" + text + "\" at " + std::to_string(t.hOffset) +
                    ", v " + std::to_string(t.vOffset);
  if (t.bounded) out += ", bounded";
  return out;
}

// The readable shapes and, marked true, the shapes only the raw records
// hold (a shape record naming no readable shape), in number order.
std::vector<std::pair<SmartShape, bool>> ShapesShown(const ScoreDocument& doc) {
  std::vector<std::pair<SmartShape, bool>> shapes;
  std::set<int> readable;
  for (const SmartShape& shape : doc.smartShapes) {
    shapes.emplace_back(shape, false);
    readable.insert(shape.number);
  }
  for (const RawRecord& r : doc.records)
    if (r.tag == kTagSmartShape && r.inci == 0 && !readable.contains(r.cmper))
      shapes.emplace_back(detail::ShapeOfRecord(r.cmper, r.bytes), true);
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const auto& a, const auto& b) { return a.first.number < b.first.number; });
  return shapes;
}

}  // namespace

std::string DumpMusic(const ScoreDocument& doc, int first, int last) {
  std::ostringstream out;
  int count = static_cast<int>(doc.measures.size());
  if (first < 1) first = 1;
  if (last > count) last = count;
  if (count == 0 || first > last) {
    out << "No measures to show (the score has " << count << ").\n";
    return out.str();
  }
  out << "Measures " << first << "-" << last << ": " << Signature(doc.measures[static_cast<std::size_t>(first - 1)]);
  for (int m = first + 1; m <= last; ++m) {
    const MeasureSpec& spec = doc.measures[static_cast<std::size_t>(m - 1)];
    const MeasureSpec& prev = doc.measures[static_cast<std::size_t>(m - 2)];
    if (Signature(spec) != Signature(prev)) out << "; from m" << m << ": " << Signature(spec);
  }
  out << "\n";

  // Staves in the order of the global staff list, then any others.
  std::vector<int> order;
  for (const StaffList& l : doc.staffLists) {
    if (l.number == 0) order = l.staves;
  }
  for (const StaffSpec& s : doc.staves) {
    if (std::find(order.begin(), order.end(), s.number) == order.end()) order.push_back(s.number);
  }
  const std::map<int, std::string> texts = detail::DefinitionTexts(doc);
  const std::vector<std::pair<SmartShape, bool>> shapes = ShapesShown(doc);
  for (int staff : order) {
    const StaffSpec* spec = doc.FindStaff(staff);
    if (spec == nullptr) continue;
    out << StaffHeading(*spec) << "\n";
    for (int m = first; m <= last; ++m) {
      const MeasureSpec& ms = doc.measures[static_cast<std::size_t>(m - 1)];
      std::string label = "  m" + std::to_string(m);
      std::string pad(label.size(), ' ');
      bool any = false;
      for (int layer = 1; layer <= kLayerCount; ++layer) {
        const MeasureMusic* music = doc.FindMusic(staff, layer, m);
        if (music == nullptr || music->empty()) continue;
        out << (any ? pad : label) << " L" << layer << "  " << FormatMeasureMusic(*music);
        int length = TimedLength(*music);
        int expected = ms.beats * ms.beatDuration;
        if (length < expected) out << "   (short by " << expected - length << " EDU)";
        if (length > expected) out << "   (over by " << length - expected << " EDU)";
        out << "\n";
        any = true;
      }
      if (!any) out << label << "     (empty)\n";
    }
    for (const MeasureExpression& e : doc.expressions) {
      const bool here = e.OnOneStaff() ? e.staff == staff : staff == order.front();
      if (here && e.measure >= first && e.measure <= last) out << "  " << ExpressionLine(e, texts) << "\n";
    }
    for (const MeasureText& t : doc.measureTexts)
      if (t.staff == staff && t.measure >= first && t.measure <= last) out << "  " << MeasureTextLine(t) << "\n";
    for (const auto& [shape, raw] : shapes) {
      if (shape.start.staff == staff && shape.start.measure <= last && shape.end.measure >= first)
        out << "  " << ShapeLine(shape) << (raw ? " (raw records)" : "") << "\n";
    }
  }
  return out.str();
}

}  // namespace scoredoc

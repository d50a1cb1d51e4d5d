// ScoreBuilder: tests write a small score the way a musician reads it and get
// it as the current document of the stand-in Finale.
//
//   testkit::ScoreBuilder()
//       .Measures(2, "4/4").Key("G major")
//       .Staff("Violin", "treble").Layer(1, "g4/q a4/q b4/q c5/q | d5/w")
//       .Staff("Cello", "bass").Layer(1, "g2/w | <d3 a3>/h r/h")
//       .Build();
//
// The music uses the notation of <music_notation.h>. Layer, Abbreviation,
// Transposition and NotationStyle act on the staff added last. Mistakes throw
// std::invalid_argument naming the call and the place in the music.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <score_document.h>

namespace testkit {

class ScoreBuilder {
 public:
  ScoreBuilder& Title(std::string title);
  // Appends `count` measures in that time signature, C major, width 240.
  ScoreBuilder& Measures(int count, std::string_view time = "4/4");
  // Sets measures from..to (to 0 = the last measure so far).
  ScoreBuilder& Key(std::string_view key, int from = 1, int to = 0);
  ScoreBuilder& Time(std::string_view time, int from = 1, int to = 0);
  ScoreBuilder& Width(int width, int from = 1, int to = 0);
  // Appends a staff (numbered 1, 2, 3 ...) to the score and the global staff list.
  ScoreBuilder& Staff(std::string name, std::string_view clef = "treble");
  ScoreBuilder& Abbreviation(std::string abbreviation);
  ScoreBuilder& Transposition(int diatonic, int alteration);
  // The notation-style flags of the last staff (0x2000 percussion).
  ScoreBuilder& NotationStyle(uint16_t flags);
  // The music of layer 1..4 of the last staff, measures separated by '|',
  // starting at measure `from`.
  ScoreBuilder& Layer(int layer, std::string_view music, int from = 1);
  // Replaces staff list `list` (0 = the global list).
  ScoreBuilder& StaffList(int list, std::vector<int> staves);
  // A smart shape with its assignments, as a score document's readable part
  // holds it. Number 0 takes one past the highest number so far; an
  // entry-attached shape gets bit 0x4000 of its second flag word. Entries are
  // named by the numbers loading gives them (1, 2, 3 ... staff by staff,
  // measure by measure, layer by layer).
  ScoreBuilder& SmartShape(scoredoc::SmartShape shape);
  // A text expression definition as the readable part holds it (text, font,
  // size, style, playback type, category, placement, enclosure,
  // description); number 0 takes one past the highest number so far.
  ScoreBuilder& TextExpression(scoredoc::TextExpression definition);
  // A measure expression: on one staff with flag 0x1000 (the default flag
  // word), else on the staff list its staff field names.
  ScoreBuilder& Expression(scoredoc::MeasureExpression expression);
  // A text block attached to a measure of a staff ('dtmt'), with its text
  // block and raw text.
  ScoreBuilder& MeasureText(scoredoc::MeasureText text);
  // A record the readable part does not cover, written over what it makes.
  ScoreBuilder& Record(std::string_view tag, int cmper, int inci, std::vector<uint8_t> bytes);

  // The document as built, checked as a score document is when read.
  scoredoc::ScoreDocument Document() const;
  // Opens it in the stand-in Finale as the current document (named after the
  // title, "Test score" by default) and returns its id.
  int Build() const;

 private:
  std::pair<int, int> Span(const char* call, int from, int to) const;
  scoredoc::StaffSpec& LastStaff(const char* call);

  scoredoc::ScoreDocument doc_;
  bool customGlobalList_ = false;
};

// The music of one staff, measure and layer (1..4) of the current document,
// as a score document writes it ("f4/q <c4 e4@1000000>/h"); empty when the
// cell holds nothing.
std::string MusicOf(int staff, int measure, int layer = 1);

}  // namespace testkit

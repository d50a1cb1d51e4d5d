// Score documents as JSON: reading, writing, the names they use, and errors
// that name their place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <finale_plugin.h>

#include "score_document.h"

namespace scoredoc {
namespace {

const char* const kDuet = R"({
  "quodeckScore": 1,
  "title": "Duet",
  "measures": [{"time": "3/4", "key": "D major", "width": 200}, {"time": "6/8", "key": "B minor"}],
  "staves": [
    {"staff": 1, "name": "Flûte", "abbreviation": "Fl.", "clef": "treble"},
    {"staff": 2, "name": "Clarinet in B\u266d", "clef": "treble", "transposition": {"diatonic": 1, "alteration": 2}},
    {"staff": 3, "name": "Cello", "clef": "bass"}
  ],
  "staffLists": [{"list": 0, "staves": [1, 2, 3]}],
  "music": [
    {"staff": 1, "layer": 1, "measures": "d5/q f#5/q a5/q | 3:2(b5/e a5/e g5/e) f#5/q."},
    {"staff": 3, "layer": 2, "from": 2, "measures": "b2/q. {d3/e e3/e f#3/e} r/q."}
  ],
  "records": [
    {"tag": "pfgp", "item": 0, "bytes": "01 00 ff"},
    {"tag": "E\\x02cn", "entry": 3, "inci": 1, "bytes": "0100"},
    {"tag": "SDGF", "cmper1": 2, "cmper2": 1, "inci": 0, "bytes": ""},
    {"tag": "otCE", "cmper": 7, "inci": -1, "bytes": "0a0b"}
  ]
})";

// Checks the values the reader stores rather than a round trip, because a mistake made the same
// way in reader and writer would cancel out in the tests that write and read back.
TEST(ScoreDocumentJson, ReadsEveryPart) {
  ScoreDocument doc = ReadScoreDocument(kDuet, "duet.json");
  EXPECT_EQ(doc.title, "Duet");
  ASSERT_EQ(doc.measures.size(), 2u);
  // The fields are beats, beat length in EDU, key word and width. A quarter note is 1024 EDU, so
  // 3/4 is stored as 3 beats of 1024, and D major with its two sharps is 0x0002.
  EXPECT_EQ(doc.measures[0], (MeasureSpec{3, 1024, 0x0002, 200}));
  // 6/8 stays 6 beats of 512 and is not regrouped into two dotted beats. The 0x0100 bit marks
  // minor, so B minor with two sharps is 0x0102. This measure gives no width, and 240 is what the
  // reader fills in.
  EXPECT_EQ(doc.measures[1], (MeasureSpec{6, 512, 0x0102, 240}));
  ASSERT_EQ(doc.staves.size(), 3u);
  EXPECT_EQ(doc.staves[0].name, "Flûte");
  // The diatonic step 1 and the alteration 2 are packed into a single word, so neither can be
  // compared on its own here.
  EXPECT_EQ(doc.staves[1].transposition, 0x2201);
  EXPECT_EQ(doc.staves[2].clef, 3);
  ASSERT_EQ(doc.music.size(), 2u);
  EXPECT_EQ(doc.music[1].firstMeasure, 2);
  // The arguments are staff, layer and measure, with measures counted from 1. Music written with
  // "from": 2 has nothing for measure 1, so that lookup gives null rather than an empty measure; a
  // caller has to test the pointer before using it.
  ASSERT_NE(doc.FindMusic(3, 2, 2), nullptr);
  EXPECT_EQ(doc.FindMusic(3, 2, 1), nullptr);
  // Rests and the notes inside braces count as entries too: b2, d3, e3, f#3 and the rest make 5.
  EXPECT_EQ(doc.FindMusic(3, 2, 2)->size(), 5u);
  ASSERT_EQ(doc.records.size(), 4u);
  EXPECT_EQ(doc.records[0].shape, KeyShape::kGlobal);
  // Spaces between the byte pairs are optional: this record writes "01 00 ff" and the next one
  // "0100".
  EXPECT_EQ(doc.records[0].bytes, (std::vector<uint8_t>{0x01, 0x00, 0xFF}));
  // The four characters are packed with the first in the highest byte: 'E' 0x45, the escaped 0x02,
  // 'c' 0x63 and 'n' 0x6E give 0x4502636E.
  EXPECT_EQ(doc.records[1].tag, 0x4502636Eu);
  EXPECT_EQ(doc.records[1].shape, KeyShape::kEntryDetail);
  EXPECT_EQ(doc.records[2].shape, KeyShape::kDetail);
  EXPECT_EQ(doc.records[2].cmper2, 1);
  // inci is signed, so -1 has to survive reading and must not turn into 65535.
  EXPECT_EQ(doc.records[3].inci, -1);
}

// Compares both the documents and the texts. Equal documents show that nothing is lost, and equal
// texts show that the writer's output is stable, so saving an unchanged score twice gives the same
// file. The text is not compared with kDuet, since the writer has its own layout and spells out
// some defaults.
TEST(ScoreDocumentJson, WriteThenReadGivesTheSameDocument) {
  ScoreDocument doc = ReadScoreDocument(kDuet, "duet.json");
  std::string text = WriteScoreDocument(doc);
  ScoreDocument again = ReadScoreDocument(text, "written");
  EXPECT_EQ(again, doc);
  EXPECT_EQ(WriteScoreDocument(again), text);
  // The music stays readable in the file.
  EXPECT_NE(text.find("\"d5/q f#5/q a5/q | 3:2(b5/e a5/e g5/e) f#5/q.\""), std::string::npos);
}

// Staff positions and the layout are optional, and their absence has to stay visible after
// reading: a staff list without positions keeps an empty vector rather than zeros, and a document
// without a layout part keeps an empty optional.
TEST(ScoreDocumentJson, StaffPositionsAndTheLayoutReadAndWrite) {
  const char* const text = R"({
  "staves": [{"staff": 1}, {"staff": 2}],
  "staffLists": [{"list": 0, "staves": [1, 2]}, {"list": 3, "staves": [2, 1], "positions": [-100, -400]}],
  "layout": {"systemWidth": 900, "systemsPerPage": 2}
})";
  ScoreDocument doc = ReadScoreDocument(text, "layout.json");
  ASSERT_EQ(doc.staffLists.size(), 2u);
  EXPECT_TRUE(doc.staffLists[0].positions.empty());
  // The positions follow the order of the list's own staves, here 2 then 1, so -100 belongs to
  // staff 2 and -400 to staff 1.
  EXPECT_EQ(doc.staffLists[1].positions, (std::vector<int>{-100, -400}));
  ASSERT_TRUE(doc.layout.has_value());
  EXPECT_EQ(*doc.layout, (Layout{900, 2}));
  const std::string written = WriteScoreDocument(doc);
  EXPECT_EQ(ReadScoreDocument(written, "written"), doc);
  EXPECT_EQ(ReadScoreDocument(kDuet, "duet.json").layout, std::nullopt) << "no layout part, no layout";
}

// A shape's ends are either entries or positions in a measure, and bit 0x4000 of the second flag
// word repeats that choice. The reader sets the bit itself when the ends are entries, so a
// document need not give it. The test also covers fields left out, which read as 0, and types
// given by name or by number.
TEST(ScoreDocumentJson, SmartShapesReadAndWriteTheirEndsHeightsWidthAndFlags) {
  // The numbers stand as 7, 3, 9 so that the sort by number shows. One flag word is a hexadecimal
  // string and the other a plain number, because the reader takes both spellings.
  const char* json = R"({
    "measures": [{}, {}, {}],
    "smartShapes": [
      {"number": 7, "type": "slur", "start": {"staff": 2, "measure": 1, "entry": 3},
       "end": {"staff": 2, "measure": 3, "entry": 12}, "heights": [30, -12]},
      {"number": 3, "type": "crescendo", "start": {"staff": 1, "measure": 1, "position": 256},
       "end": {"staff": 1, "measure": 2, "position": 3840}, "heights": [-48, -48], "width": 36,
       "flags": "0x8201", "flags2": 32},
      {"number": 9, "type": 11, "start": {"staff": 1, "measure": 3, "position": 0},
       "end": {"staff": 1, "measure": 3, "position": 0}}
    ]
  })";
  ScoreDocument doc = ReadScoreDocument(json, "shapes.json");
  ASSERT_EQ(doc.smartShapes.size(), 3u);
  // Kept in number order.
  const SmartShape& hairpin = doc.smartShapes[0];
  // The fields are number, type, whether the ends are entries, start, end, the two heights, width
  // and the two flag words. An end is staff, measure and then a position or an entry number,
  // depending on the third field. The 32 given as a plain number is the same value as 0x0020.
  EXPECT_EQ(hairpin, (SmartShape{3, 3, false, {1, 1, 256}, {1, 2, 3840}, -48, -48, 36, 0x8201, 0x0020}));
  const SmartShape& slur = doc.smartShapes[1];
  // The JSON gives this slur no flags at all; 0x4000 comes from its ends being entries, and the
  // width and first flag word default to 0.
  EXPECT_EQ(slur, (SmartShape{7, 15, true, {2, 1, 3}, {2, 3, 12}, 30, -12, 0, 0, 0x4000}));
  EXPECT_EQ(doc.smartShapes[2].type, 11);

  const std::string text = WriteScoreDocument(doc);
  EXPECT_EQ(ReadScoreDocument(text, "written"), doc);
  // Matching a whole run of text also fixes the order of the fields in the written file, so
  // reordering the writer's output breaks this test even though the file would still read.
  EXPECT_NE(text.find(R"("type": "crescendo", "start": {"staff": 1, "measure": 1, "position": 256})"),
            std::string::npos)
      << text;
  // The entry bit goes without saying; other bits of the second word are written.
  EXPECT_NE(text.find(R"("flags": "0x8201", "flags2": "0x0020")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("start": {"staff": 2, "measure": 1, "entry": 3})"), std::string::npos) << text;
  // Type 11 has no name in the reader's list, so the writer has to fall back to the number instead
  // of failing or leaving the type out.
  EXPECT_NE(text.find(R"("type": 11)"), std::string::npos) << text;
}

// Definitions and expressions stand out of order on purpose, to show the sorting. Definition 4 is
// used by an expression but defined nowhere, which the reader accepts: an expression may refer to
// a definition that this part does not list. The dump test below relies on that gap.
const char* const kExpressive = R"({
  "measures": [{}, {}],
  "staves": [{"staff": 1, "name": "Oboe"}, {"staff": 2, "name": "Horn"}],
  "textExpressions": [
    {"number": 3, "text": "<HP off>", "font": "Times New Roman", "size": 16, "style": 128, "playbackType": 17,
     "placement": 2},
    {"number": 1, "text": "p", "font": "Maestro", "size": 24, "category": 1, "enclosure": true,
     "description": "piano"},
    {"number": 2, "text": "dim."}
  ],
  "expressions": [
    {"measure": 2, "position": 1024, "list": 0, "definition": 2},
    {"measure": 1, "staff": 1, "offsets": [-20, -80], "definition": 1},
    {"measure": 1, "position": 512, "staff": 2, "flags": "0x3000", "offsets": [0, 30], "definition": 4},
    {"measure": 2, "list": 3, "flags": 2, "definition": 1}
  ]
})";

// An expression belongs to one staff or to a staff list. Both numbers share one field, and flag
// 0x1000 tells them apart: the reader sets it for "staff", and the writer uses it to choose which
// of the two names to write.
TEST(ScoreDocumentJson, TextExpressionsAndMeasureExpressionsReadAndWrite) {
  ScoreDocument doc = ReadScoreDocument(kExpressive, "expressive.json");
  ASSERT_EQ(doc.textExpressions.size(), 3u);
  // Kept in number order; fields not given are 0, empty or false.
  EXPECT_EQ(doc.textExpressions[0], (TextExpression{1, "p", "Maestro", 24, 0, 0, 1, 0, true, "piano"}));
  // This definition gives no font, and size and style stay 0 with it. The reader refuses a size or
  // style without a font, so the writer has to leave all three out, as the short form checked
  // further down shows.
  EXPECT_EQ(doc.textExpressions[1], (TextExpression{2, "dim.", "", 0, 0, 0, 0, 0, false, ""}));
  EXPECT_EQ(doc.textExpressions[2], (TextExpression{3, "<HP off>", "Times New Roman", 16, 128, 17, 0, 2, false, ""}));
  // By measure, in the order they stand in it.
  ASSERT_EQ(doc.expressions.size(), 4u);
  // The fields are measure, position, staff or list, flags, the horizontal and vertical offsets,
  // and definition. The JSON gives this one no flags, so 0x1000 comes from the "staff" field
  // alone.
  EXPECT_EQ(doc.expressions[0], (MeasureExpression{1, 0, 1, 0x1000, -20, -80, 1}));
  EXPECT_EQ(doc.expressions[1], (MeasureExpression{1, 512, 2, 0x3000, 0, 30, 4}));
  // In measure 2 the expression at 1024 comes before the one at 0. The sort is by measure alone
  // and keeps file order within it; sorting by position as well would break this expectation.
  EXPECT_EQ(doc.expressions[2], (MeasureExpression{2, 1024, 0, 0x0000, 0, 0, 2}));
  EXPECT_EQ(doc.expressions[3], (MeasureExpression{2, 0, 3, 0x0002, 0, 0, 1}));

  const std::string text = WriteScoreDocument(doc);
  EXPECT_EQ(ReadScoreDocument(text, "written"), doc);
  EXPECT_NE(text.find(R"({"number": 2, "text": "dim."})"), std::string::npos) << text;
  // The position is written even when it is 0, but the flags are not, because 0x1000 already
  // follows from "staff".
  EXPECT_NE(text.find(R"({"measure": 1, "position": 0, "staff": 1, "offsets": [-20, -80], "definition": 1})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"({"measure": 2, "position": 1024, "list": 0, "definition": 2})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("list": 3, "flags": "0x0002")"), std::string::npos) << text;
}

// The syllables stand almost in reverse of their stored order, and one entry carries a verse and a
// chorus syllable with the chorus given first. Some leave out the layer, which reads as 1, or the
// kind, which reads as verse. The entry numbers must fit the music above: the reader checks them
// against it, so shortening a measure there makes this document fail to read.
const char* const kSung = R"({
  "measures": [{}, {}],
  "staves": [{"staff": 1, "name": "Voice"}, {"staff": 2, "name": "Alto"}],
  "music": [
    {"staff": 1, "measures": "c4/h d4/h | e4/w"},
    {"staff": 2, "layer": 2, "from": 2, "measures": "g3/w"}
  ],
  "lyrics": {
    "texts": [{"kind": "section", "number": 2, "text": "^size(14)Ah"},
              {"number": 1, "text": "Glo-ri-a"},
              {"kind": "chorus", "number": 1, "text": "A-men"}],
    "syllables": [
      {"staff": 2, "layer": 2, "measure": 2, "entry": 1, "kind": "section", "text": 2, "syllable": 1},
      {"staff": 1, "measure": 2, "entry": 1, "text": 1, "syllable": 3, "extension": 40},
      {"staff": 1, "measure": 1, "entry": 2, "kind": "chorus", "text": 1, "syllable": 1},
      {"staff": 1, "measure": 1, "entry": 2, "text": 1, "syllable": 2, "offsets": [-4, 6]},
      {"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 1}
    ]
  }
})";

// The lyrics part: texts by kind and number, syllables by entry (staff,
// measure, layer, entry) and kind, an entry's syllables of one kind in the
// order written; the writer writes what the reader reads.
TEST(ScoreDocumentJson, LyricsReadAndWriteTheirTextsAndSyllables) {
  const ScoreDocument doc = ReadScoreDocument(kSung, "sung.json");
  // "^size(14)" is kept as plain characters; the reader does not interpret commands inside a lyric
  // text.
  EXPECT_EQ(doc.lyrics.texts, (std::vector<LyricText>{{LyricKind::kVerse, 1, "Glo-ri-a"},
                                                      {LyricKind::kChorus, 1, "A-men"},
                                                      {LyricKind::kSection, 2, "^size(14)Ah"}}));
  // The fields are staff, layer, measure, entry, kind, text number, syllable, the two offsets and
  // the extension. The layer is stored before the measure but sorted after it. On entry 2 the
  // verse precedes the chorus although the JSON has them the other way round.
  EXPECT_EQ(doc.lyrics.syllables,
            (std::vector<Syllable>{{1, 1, 1, 1, LyricKind::kVerse, 1, 1, 0, 0, 0},
                                   {1, 1, 1, 2, LyricKind::kVerse, 1, 2, -4, 6, 0},
                                   {1, 1, 1, 2, LyricKind::kChorus, 1, 1, 0, 0, 0},
                                   {1, 1, 2, 1, LyricKind::kVerse, 1, 3, 0, 0, 40},
                                   {2, 2, 2, 1, LyricKind::kSection, 2, 1, 0, 0, 0}}));
  const std::string text = WriteScoreDocument(doc);
  EXPECT_EQ(ReadScoreDocument(text, "written"), doc);
  EXPECT_NE(text.find(R"({"kind": "section", "number": 2, "text": "^size(14)Ah"})"), std::string::npos) << text;
  // The layer and the kind are written out even though the source left them to their defaults,
  // while the extension of 0 is omitted.
  EXPECT_NE(text.find(R"({"staff": 1, "layer": 1, "measure": 1, "entry": 2, "kind": "verse", "text": 1, )"
                      R"("syllable": 2, "offsets": [-4, 6]})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("syllable": 3, "extension": 40})"), std::string::npos) << text;
  // A document without lyrics is written without the part.
  EXPECT_EQ(WriteScoreDocument(ReadScoreDocument(kDuet, "duet.json")).find("\"lyrics\""), std::string::npos);
}

// Errors name their place in one of two ways. Text the JSON parser cannot take, or a number too
// large for it, is placed by line and column, as in "doc.json:3:16". A value that parses but does
// not fit is placed by its path, as in "measures[0].width", with array indexes from 0. Music adds
// a column inside its own string: in "c4/q d4/k" the bad 'k' is character 9.
TEST(ScoreDocumentJson, ErrorsNameThePlace) {
  struct Row {
    const char* json;
    // The start of the expected message. It may be the whole message, or stop early where the rest
    // is the JSON parser's wording or a long list such as the fonts.
    const char* message;
  };
  // Several rows guard against silent narrowing. 18446744073709551615 would become -1 in a signed
  // field, which is a valid inci, and 4294967297 would become format 1 if cut to 32 bits. Others
  // check fields that depend on each other: the tag decides which key fields a record takes, so
  // "cmper" is unknown for pfgp. Alterations are counted from the key: nine flats on F in G major,
  // where F is already sharp, need -10. Most rows omit quodeckScore, so a missing format number
  // has to stay acceptable.
  const std::vector<Row> rows = {
      {"{\n  \"title\": \"x\",\n  \"measures\": [}\n", "doc.json:3:16: not valid JSON: "},
      {"[]", "doc.json: a score document is a JSON object"},
      {R"({"quodeckScore": 2})", "doc.json: quodeckScore: this program reads format 1"},
      {R"({"titel": "x"})", "doc.json: titel: unknown field"},
      {R"({"measures": [{"time": "4/5"}]})",
       "doc.json: measures[0].time: unknown time signature '4/5' (write e.g. \"3/4\", \"6/8\", \"2/4.\" or "
       "\"3/1000edu\")"},
      {R"({"measures": [{}, {"key": "H major"}]})",
       "doc.json: measures[1].key: unknown key 'H major' (write e.g. \"G major\", \"Bb minor\" or a word 0x0100)"},
      {R"({"measures": [{"width": -3}]})", "doc.json: measures[0].width: out of range (0 to 32767)"},
      {R"({"measures": [{"width": "wide"}]})", "doc.json: measures[0].width: expected a whole number"},
      {R"({"staves": [{"staff": 2}]})",
       "doc.json: staves[0].staff: staves are numbered 1, 2, 3 ... in order; expected 1"},
      {R"({"staves": [{"name": "Oboe"}]})", "doc.json: staves[0]: missing field 'staff'"},
      {R"({"staves": [{"staff": 1, "clef": "soprano"}]})",
       "doc.json: staves[0].clef: unknown clef 'soprano' (treble, alto, tenor, bass, percussion or an index)"},
      {R"({"staves": [{"staff": 1, "transposition": {"diatonic": 1}}]})",
       "doc.json: staves[0].transposition: missing field 'alteration'"},
      {R"({"staves": [{"staff": 1}], "staffLists": [{"list": 0, "staves": [1, 4]}]})",
       "doc.json: staffLists[0].staves[1]: no staff 4"},
      {R"({"staves": [{"staff": 1}, {"staff": 2}], "staffLists": [{"list": 1, "staves": [1, 2], "positions": [0]}]})",
       "doc.json: staffLists[0].positions: expected one position per staff"},
      {R"({"staves": [{"staff": 1}], "staffLists": [{"list": 1, "staves": [1], "positions": ["low"]}]})",
       "doc.json: staffLists[0].positions[0]: expected a whole number"},
      {R"({"layout": {"systemWidth": 0, "systemsPerPage": 4}})",
       "doc.json: layout.systemWidth: out of range (1 to 32767)"},
      {R"({"layout": {"systemWidth": 1200}})", "doc.json: layout: missing field 'systemsPerPage'"},
      {R"({"layout": [1200, 4]})", "doc.json: layout: expected an object"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/q d4/k"}]})",
       "doc.json: music[0].measures: column 9: measure 1: unknown note value 'k' (use w h q e s t x or EDU)"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w | d4/w"}]})",
       "doc.json: music[0].measures: music for measure 2 but the score has 1 measures"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 2, "measures": ""}]})",
       "doc.json: music[0].staff: no staff 2"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "layer": 5, "measures": ""}]})",
       "doc.json: music[0].layer: out of range (1 to 4)"},
      {R"({"measures": [{}, {}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w | c4/w"},
          {"staff": 1, "from": 2, "measures": "d4/w"}]})",
       "doc.json: music[1]: measure 2 of staff 1, layer 1 is written twice"},
      {R"({"records": [{"tag": "pfg", "item": 0, "bytes": ""}]})", "doc.json: records[0].tag: a tag has four characters"},
      {R"({"records": [{"tag": "E\\x0", "entry": 1, "inci": 0, "bytes": ""}]})",
       "doc.json: records[0].tag: a tag escape is \\x and two hexadecimal digits"},
      {R"({"records": [{"tag": "pfgp", "cmper": 0, "inci": 0, "bytes": ""}]})", "doc.json: records[0].cmper: unknown field"},
      {R"({"records": [{"tag": "SOSS", "cmper": 1, "bytes": ""}]})", "doc.json: records[0]: missing field 'inci'"},
      {R"({"records": [{"tag": "SOSS", "cmper": 1, "inci": 0, "bytes": "0g"}]})",
       "doc.json: records[0].bytes: 'g' is not a hexadecimal digit (character 2)"},
      {R"({"records": [{"tag": "SOSS", "cmper": 1, "inci": 0, "bytes": "012"}]})",
       "doc.json: records[0].bytes: an odd number of hexadecimal digits"},
      {R"({"records": [{"tag": "SOSS", "cmper": 70000, "inci": 0, "bytes": ""}]})",
       "doc.json: records[0].cmper: out of range (0 to 65535)"},
      {R"({"records": [{"tag": "SOFN", "cmper": 1, "inci": 0, "bytes": "00"}]})",
       "doc.json: records[0].tag: 'SOFN' records are the font table, not part of a document"},
      {R"({"measures": [{}], "smartShapes": [{"number": 65535, "type": 3,
          "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 0}}]})",
       "doc.json: smartShapes[0].number: out of range (1 to 65534)"},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": "hairpin",
          "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 0}}]})",
       "doc.json: smartShapes[0].type: unknown shape type 'hairpin' (slur below, slur above, decrescendo, crescendo, "
       "slur, glissando, custom line or a number)"},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": 3,
          "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 2, "position": 0}}]})",
       "doc.json: smartShapes[0].end.measure: the score has 1 measures"},
      {R"({"measures": [{}, {}], "smartShapes": [{"number": 1, "type": 3,
          "start": {"staff": 1, "measure": 2, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 0}}]})",
       "doc.json: smartShapes[0].end.measure: ends before the start's measure"},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": 15,
          "start": {"staff": 1, "measure": 1, "entry": 1}, "end": {"staff": 1, "measure": 1, "position": 0}}]})",
       "doc.json: smartShapes[0]: both ends are entries, or neither"},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": 15,
          "start": {"staff": 1, "measure": 1, "entry": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "entry": 1}}]})",
       "doc.json: smartShapes[0].start.position: unknown field"},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": 15, "flags2": "0x0000",
          "start": {"staff": 1, "measure": 1, "entry": 1}, "end": {"staff": 1, "measure": 1, "entry": 2}}]})",
       "doc.json: smartShapes[0].flags2: bit 0x4000 marks a shape whose ends are entries"},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": 3, "flags": "8201",
          "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 0}}]})",
       "doc.json: smartShapes[0].flags: expected a flag word such as \"0x8201\""},
      {R"({"measures": [{}], "smartShapes": [{"number": 1, "type": 3, "heights": [1],
          "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 0}}]})",
       "doc.json: smartShapes[0].heights: two heights: start and end"},
      {R"({"measures": [{}], "smartShapes": [
          {"number": 4, "type": 3, "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 9}},
          {"number": 4, "type": 2, "start": {"staff": 1, "measure": 1, "position": 0}, "end": {"staff": 1, "measure": 1, "position": 9}}]})",
       "doc.json: smartShapes[1].number: shape 4 given twice"},
      // Numbers beyond what a number holds, found where they stand.
      {"{\"measures\": [{\"width\": 1E945}]}", "doc.json:1:25: the number 1E945 is too large"},
      {"{\n  \"measures\": [\n    {\"width\": -1e400}]}", "doc.json:3:15: the number -1e400 is too large"},
      {R"({"measures": [{"width": 18446744073709551615}]})", "doc.json: measures[0].width: out of range (0 to 32767)"},
      {R"({"records": [{"tag": "SOSS", "cmper": 1, "inci": 18446744073709551615, "bytes": ""}]})",
       "doc.json: records[0].inci: out of range (-32768 to 32767)"},
      {R"({"quodeckScore": 4294967297})", "doc.json: quodeckScore: this program reads format 1"},
      // A NUL would cut a title or name short in Finale.
      {R"({"title": "V\u0000x"})", "doc.json: title: a NUL character at character 2"},
      {R"({"staves": [{"staff": 1, "name": "\u0000"}]})", "doc.json: staves[0].name: a NUL character at character 1"},
      {R"({"staves": [{"staff": 1, "abbreviation": "Vl\u0000"}]})",
       "doc.json: staves[0].abbreviation: a NUL character at character 3"},
      // Pitches beyond the notation, and alterations no note holds.
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c##########4/w"}]})",
       "doc.json: music[0].measures: column 1: measure 1: at most 9 sharps or flats"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "r/h c4/q f########4/q"}]})",
       "doc.json: music[0].measures: measure 1, entry 3: f########4 in C major needs an alteration of 8; a note holds "
       "-8 to 7"},
      {R"({"measures": [{}, {"key": "G major"}], "staves": [{"staff": 1}],
          "music": [{"staff": 1, "measures": "c4/w | fbbbbbbbbb4/w"}]})",
       "doc.json: music[0].measures: measure 2, entry 1: fbbbbbbbbb4 in G major needs an alteration of -10"},
      {R"({"textExpressions": [{"text": "p"}]})", "doc.json: textExpressions[0]: missing field 'number'"},
      {R"({"textExpressions": [{"number": 10001}]})", "doc.json: textExpressions[0].number: out of range (1 to 10000)"},
      {R"({"textExpressions": [{"number": 2}, {"number": 2}]})",
       "doc.json: textExpressions[1].number: definition 2 given twice"},
      {R"({"textExpressions": [{"number": 1, "font": "Garamond", "size": 12}]})",
       "doc.json: textExpressions[0].font: unknown font 'Garamond' (Maestro, Times New Roman, Arial, "},
      {R"({"textExpressions": [{"number": 1, "font": "Maestro"}]})",
       "doc.json: textExpressions[0]: missing field 'size'"},
      {R"({"textExpressions": [{"number": 1, "size": 12}]})",
       "doc.json: textExpressions[0]: a size and a style come with a font"},
      {R"({"textExpressions": [{"number": 1, "text": "a\u0000b"}]})",
       "doc.json: textExpressions[0].text: a text cannot hold the character 0"},
      {R"({"textExpressions": [{"number": 1, "enclosure": 1}]})",
       "doc.json: textExpressions[0].enclosure: expected true or false"},
      {R"({"textExpressions": [{"number": 1, "playbackType": 256}]})",
       "doc.json: textExpressions[0].playbackType: out of range (0 to 255)"},
      {R"({"textExpressions": [{"number": 1, "kind": 30}]})", "doc.json: textExpressions[0].kind: unknown field"},
      {R"({"measures": [{}], "expressions": [{"measure": 2, "staff": 1, "definition": 1}]})",
       "doc.json: expressions[0].measure: the score has 1 measures"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "definition": 1}]})",
       "doc.json: expressions[0]: give the expression a 'staff' or a 'list'"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "expressions": [{"measure": 1, "staff": 1, "list": 0, "definition": 1}]})",
       "doc.json: expressions[0]: give the expression a 'staff' or a 'list'"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "staff": 2, "definition": 1}]})",
       "doc.json: expressions[0].staff: no staff 2"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "list": 0, "flags": "0x1000", "definition": 1}]})",
       "doc.json: expressions[0].flags: bit 0x1000 marks an expression on one staff"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "list": 0, "offsets": [1], "definition": 1}]})",
       "doc.json: expressions[0].offsets: two offsets: horizontal and vertical"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "list": 0, "position": 2147483648, "definition": 1}]})",
       "doc.json: expressions[0].position: out of range (-2147483648 to 2147483647)"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "list": 0, "position": -2147483649, "definition": 1}]})",
       "doc.json: expressions[0].position: out of range (-2147483648 to 2147483647)"},
      {R"({"measures": [{}], "expressions": [{"measure": 1, "list": 0}]})",
       "doc.json: expressions[0]: missing field 'definition'"},
      {R"({"lyrics": []})", "doc.json: lyrics: expected an object"},
      {R"({"lyrics": {"verses": []}})", "doc.json: lyrics.verses: unknown field"},
      {R"({"lyrics": {"texts": [{"kind": "refrain", "number": 1, "text": "la"}]}})",
       "doc.json: lyrics.texts[0].kind: unknown kind 'refrain' (verse, chorus or section)"},
      {R"({"lyrics": {"texts": [{"number": 0, "text": "la"}]}})",
       "doc.json: lyrics.texts[0].number: out of range (1 to 32767)"},
      {R"({"lyrics": {"texts": [{"number": 1, "text": "la"}, {"kind": "verse", "number": 1, "text": "lo"}]}})",
       "doc.json: lyrics.texts[1].number: verse 1 is given twice"},
      {R"({"lyrics": {"texts": [{"number": 1, "text": "l\u0000a"}]}})",
       "doc.json: lyrics.texts[0].text: a text cannot hold the character 0"},
      {R"({"lyrics": {"texts": [{"number": 1}]}})", "doc.json: lyrics.texts[0]: missing field 'text'"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 2, "measure": 1, "entry": 1, "text": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0].staff: no staff 2"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "measure": 2, "entry": 1, "text": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0].measure: the score has 1 measures"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/h d4/h"}],
          "lyrics": {"syllables": [{"staff": 1, "measure": 1, "entry": 3, "text": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0].entry: staff 1, layer 1, measure 1 has 2 entries"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "layer": 2, "measure": 1, "entry": 1, "text": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0].entry: staff 1, layer 2, measure 1 has 0 entries"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "layer": 5, "measure": 1, "entry": 1, "text": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0].layer: out of range (1 to 4)"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 0}]}})",
       "doc.json: lyrics.syllables[0].syllable: out of range (1 to 32767)"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "measure": 1, "entry": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0]: missing field 'text'"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 1,
                                    "offsets": [0, 40000]}]}})",
       "doc.json: lyrics.syllables[0].offsets[1]: out of range (-32768 to 32767)"},
      {R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}],
          "lyrics": {"syllables": [{"staff": 1, "measure": 1, "entry": 1, "kind": 1, "text": 1, "syllable": 1}]}})",
       "doc.json: lyrics.syllables[0].kind: expected a string"},
  };
  for (const Row& row : rows) {
    // Adds the row's JSON to any failure below, since the rows share the same checks and the line
    // number would not tell them apart.
    SCOPED_TRACE(row.json);
    try {
      ReadScoreDocument(row.json, "doc.json");
      // Records a failure without throwing, so the loop goes on and one run reports every bad row.
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
      // Compares only as many characters as the row gives. If the real message is shorter than the
      // row's, substr returns all of it and the comparison fails as it should.
      std::string what = e.what();
      // JSON syntax messages end with the parser's own words; the place is what matters.
      EXPECT_EQ(what.substr(0, std::string(row.message).size()), row.message) << what;
    }
  }
}

// Damaged documents: every other byte replaced in turn by characters that break
// JSON, numbers or music. Each either reads or fails with a DocumentError;
// nothing else escapes (and, under the sanitizers, nothing misbehaves).
TEST(ScoreDocumentJson, DamagedDocumentsGiveDocumentErrorsOnly) {
  // Eleven characters: quotes, brackets and separators for JSON, '9' and '-' for numbers, and '~',
  // '(', '|' and '@' for the music notation. Some have a meaning in more than one of these.
  const std::string replacements = "\"}]:,9-~(|@";
  int refused = 0;
  int read = 0;
  // The body of this loop is the whole loop over i, without braces of its own. Each sample is
  // copied into a std::string once, and every damaged variant then starts from that intact copy,
  // so each differs from the sample in at most one byte. A replacement can equal the byte it
  // replaces, in which case the sample is simply read unchanged.
  for (const std::string original : {kDuet, kExpressive, kSung})
  for (std::size_t i = 0; i < original.size(); i += 2) {
    for (char c : replacements) {
      std::string damaged = original;
      damaged[i] = c;
      try {
        // All three calls stay inside the try. If the document reads but cannot be written, or its
        // written form does not read back, the DocumentError lands in the handler below and fails
        // the prefix check there, because its message starts with "cannot be written" or "again"
        // instead of "damaged.json".
        ScoreDocument doc = ReadScoreDocument(damaged, "damaged.json");
        // What reads must also write and read back the same.
        EXPECT_EQ(ReadScoreDocument(WriteScoreDocument(doc), "again"), doc) << damaged;
        ++read;
      } catch (const DocumentError& e) {
        // rfind with start position 0 can match only at the very beginning, so this asks whether
        // the message starts with the document's name.
        EXPECT_EQ(std::string(e.what()).rfind("damaged.json", 0), 0u) << e.what();
        ++refused;
      } catch (const std::exception& e) {
        // Handlers are tried in order, so an exception that arrives here did not match
        // DocumentError above.
        ADD_FAILURE() << "not a DocumentError: " << e.what() << "\n" << damaged;
      }
    }
  }
  // Without these two counts the test could pass with every variant refused, or every one read,
  // and then half of the checks above would never have run.
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

// The writer refuses what the reader would refuse, naming the place, and a
// refused save leaves the file as it was.
TEST(ScoreDocumentJson, TheWriterRefusesWhatTheReaderRefuses) {
  struct Row {
    const char* name;
    // Alters a freshly read kDuet in memory, which is the way to reach states that the reader
    // itself would have refused.
    std::function<void(ScoreDocument&)> damage;
    const char* message;
  };
  // The indexes count from 0 and the messages from 1: music[0].measures[1][0] is the first entry
  // of measure 2 on staff 1. Nine flats are allowed by the notation, but on D in D major they need
  // an alteration of -9, one below what a note holds, so that row fails later than the ten sharps
  // do. The strings with a NUL inside pass their length, since they would otherwise end at the
  // NUL. "Cello" has five letters, so a NUL added to it is character 6.
  const std::vector<Row> rows = {
      {"ten sharps", [](ScoreDocument& d) { d.music[0].measures[0][0].notes[0].pitch.alteration = 10; },
       "cannot be written: staff 1, measure 1, layer 1: entry 1: at most 9 sharps or flats"},
      {"octave 10", [](ScoreDocument& d) { d.music[0].measures[1][0].notes[0].pitch.octave = 10; },
       "cannot be written: staff 1, measure 2, layer 1: entry 1: octave out of range (-1 to 9)"},
      {"an alteration no note holds", [](ScoreDocument& d) { d.music[0].measures[0][0].notes[0].pitch.alteration = -9; },
       "cannot be written: staff 1, measure 1, layer 1: entry 1: dbbbbbbbbb5 in D major needs an alteration of -9; "
       "a note holds -8 to 7"},
      {"NUL in the title", [](ScoreDocument& d) { d.title = std::string("V\0x", 3); },
       "cannot be written: the title: a NUL character at character 2"},
      {"NUL in a name", [](ScoreDocument& d) { d.staves[2].name += '\0'; },
       "cannot be written: the name of staff 3: a NUL character at character 6"},
      {"a name that is not UTF-8", [](ScoreDocument& d) { d.staves[1].abbreviation = "Cl\xED\xA0\x80"; },
       "cannot be written: the abbreviated name of staff 2: not UTF-8 text"},
      {"NUL in a lyric text", [](ScoreDocument& d) { d.lyrics.texts.push_back({LyricKind::kChorus, 3, std::string("a\0b", 3)}); },
       "cannot be written: the text of chorus 3: a NUL character at character 2"},
  };
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qd-refused-" + std::to_string(getpid()) + ".json")).string();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Read again for each row, so that the damage of one row does not carry over into the next.
    ScoreDocument doc = ReadScoreDocument(kDuet, "duet.json");
    row.damage(doc);
    try {
      WriteScoreDocument(doc);
      ADD_FAILURE() << "written";
    } catch (const DocumentError& e) {
      // Compares the whole message. Writing to a string involves no file, so no path stands in
      // front of it.
      EXPECT_STREQ(e.what(), row.message);
    }
    {
      // The inner block matters: the stream's destructor flushes and closes the file before the
      // save runs. Opening it also empties the file, so each row starts from the same "kept".
      std::ofstream keep(path);
      keep << "kept";
    }
    EXPECT_THROW(SaveScoreDocumentFile(doc, path), DocumentError);
    std::ifstream in(path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "kept");
  }
  std::filesystem::remove(path);
}

// What the writer writes but the reader would refuse (a tuplet its notes
// overfill, as a tool may leave it) is not saved: the save names the reason
// and leaves the file as it was.
TEST(ScoreDocumentFile, ASaveThatWouldNotReadBackIsRefusedAndTheFileKept) {
  ScoreDocument doc = ReadScoreDocument(kDuet, "duet.json");
  // The tuplet 3:2 of eighths expects 3 x 512 = 1536 EDU. Making its first two notes quarters
  // gives 2 x 1024 = 2048, so it is overfull before the third note is reached. That is why the
  // message below says 2048 and leaves the last eighth out.
  doc.music[0].measures[1][0].duration = doc.music[0].measures[1][1].duration = 1024;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qd-unreadable-" + std::to_string(getpid()) + ".json")).string();
  {
    std::ofstream keep(path);
    keep << "kept";
  }
  try {
    SaveScoreDocumentFile(doc, path);
    ADD_FAILURE() << "saved";
  } catch (const DocumentError& e) {
    // Here the message does begin with the path, and after "it would not read back" comes the
    // reader's own complaint about the text the writer produced.
    EXPECT_EQ(std::string(e.what()), path +
                                         ": cannot be written: it would not read back: staff 1, measure 2, layer 1: "
                                         "tuplet 3:2 expects 1536 EDU of notes, holds 2048");
  }
  std::ifstream in(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "kept");
  std::filesystem::remove(path);
}

// The end of the expected message is the system's text for a missing file, so this test depends on
// the platform's wording as well as on the directory not existing.
TEST(ScoreDocumentFile, MissingFileIsAnErrorNamingIt) {
  try {
    LoadScoreDocumentFile("/nonexistent/score.json");
    ADD_FAILURE() << "no error";
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/score.json: cannot open the file: No such file or directory");
  }
}

// The low byte of the word is the number of sharps, negative for flats, and 0x0100 marks minor: F
// major with one flat is 0x00FF, Cb major with seven is 0x00F9, D minor is 0x01FF. A word that has
// no name, such as 0x4003, is written as hexadecimal and reads back the same way.
TEST(ScoreDocumentNames, KeySignaturesRoundTrip) {
  struct Row {
    const char* text;
    uint16_t word;
  };
  const std::vector<Row> rows = {
      {"C major", 0x0000}, {"G major", 0x0001}, {"F major", 0x00FF}, {"C# major", 0x0007},
      {"Cb major", 0x00F9}, {"A minor", 0x0100}, {"D minor", 0x01FF}, {"A# minor", 0x0107},
      {"0x4003", 0x4003},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseKeySignature(row.text), row.word);
    EXPECT_EQ(FormatKeySignature(row.word), row.text);
  }
  // A key needs its mode, and a word must fit in 16 bits. These parsers do not know where the text
  // stood, so they throw std::invalid_argument; from ReadScoreDocument the same kind of mistake
  // comes out as a DocumentError with its path.
  EXPECT_THROW(ParseKeySignature("G"), std::invalid_argument);
  EXPECT_THROW(ParseKeySignature("0x10000"), std::invalid_argument);
}

TEST(ScoreDocumentNames, TimeSignaturesRoundTrip) {
  struct Row {
    const char* text;
    int beats;
    int beatDuration;
  };
  // A whole note is 4096 EDU, so /4 is 1024 and /2 is 2048; a dot adds half, which makes "4."
  // 1536. Lengths with no such name, like 1000, use the edu form. Each text has to be the one the
  // formatter prefers, since it is compared in both directions.
  const std::vector<Row> rows = {
      {"4/4", 4, 1024}, {"3/8", 3, 512}, {"2/2", 2, 2048}, {"2/4.", 2, 1536}, {"5/1000edu", 5, 1000}, {"1/1", 1, 4096},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int beats = 0;
    int duration = 0;
    ParseTimeSignature(row.text, beats, duration);
    EXPECT_EQ(beats, row.beats);
    EXPECT_EQ(duration, row.beatDuration);
    EXPECT_EQ(FormatTimeSignature(row.beats, row.beatDuration), row.text);
  }
  // Covers a missing or zero part, a denominator that is no note value, one that is too short
  // (128), a second dot and an edu form without its number.
  for (const char* bad : {"4", "0/4", "4/3", "4/128", "x/4", "4/4..", "4/edu"}) {
    SCOPED_TRACE(bad);
    int b = 0;
    int d = 0;
    EXPECT_THROW(ParseTimeSignature(bad, b, d), std::invalid_argument);
  }
}

// The reader uses the shape to decide which key fields a record must have, so a wrong shape here
// would make valid records fail with unknown or missing fields. An ordinary literal needs only one
// doubled backslash for the escape, because no JSON layer lies between it and ParseTag.
TEST(ScoreDocumentNames, TagsAndTheirKeyShapes) {
  struct Row {
    const char* text;
    uint32_t tag;
    KeyShape shape;
  };
  // The first letters do not settle the shape: SOSC differs from SOMS, and eteE from edIM,
  // although they begin alike. The bytes 0x02 and 0x03 cannot be printed, so FormatTag has to
  // write them as escapes with two digits.
  const std::vector<Row> rows = {
      {"SOMS", 0x534F4D53, KeyShape::kOther},        {"E\\x02cn", 0x4502636E, KeyShape::kEntryDetail},
      {"E\\x03TP", 0x45035450, KeyShape::kEntryDetail}, {"edIM", 0x6564494D, KeyShape::kEntryDetail},
      {"eteE", 0x65746545, KeyShape::kEntry},        {"pfLA", 0x70664C41, KeyShape::kGlobal},
      {"SDGF", 0x53444746, KeyShape::kDetail},       {"dtmt", 0x64746D74, KeyShape::kDetail},
      {"SOSC", 0x534F5343, KeyShape::kStaffSpecAt},  {"ot12", 0x6F743132, KeyShape::kOther},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseTag(row.text), row.tag);
    EXPECT_EQ(FormatTag(row.tag), row.text);
    EXPECT_EQ(KeyShapeOfTag(row.tag), row.shape);
  }
}

// Displacement counts scale steps from the tonic in octave 4, and alteration is measured against
// the key signature, not against the natural note. Octaves still change at C, so in D major c#5 is
// 6 steps above d4 with no alteration.
TEST(ScoreDocumentPitch, HostNotesCountFromTheTonicAndTheKeySignature) {
  struct Row {
    const char* pitch;
    const char* key;
    int displacement;
    int alteration;
  };
  // More worked cases: in F major bb3 lies 4 steps below f4 and the key already flattens it,
  // giving -4 and 0, while the natural b3 gives -4 and 1. In A minor g#4 needs 1, as the signature
  // has no sharp. "c-1" is octave -1, five octaves below c4: 5 x 7 = 35 steps down.
  const std::vector<Row> rows = {
      {"c4", "C major", 0, 0},   {"c5", "C major", 7, 0},   {"b3", "C major", -1, 0},
      {"f#4", "G major", -1, 0}, {"f4", "G major", -1, -1}, {"g4", "G major", 0, 0},
      {"d4", "D major", 0, 0},   {"c#5", "D major", 6, 0},  {"a4", "A minor", 0, 0},
      {"g#4", "A minor", -1, 1}, {"bb3", "F major", -4, 0}, {"b3", "F major", -4, 1},
      {"eb4", "Bb minor", -4, 0}, {"c##4", "C major", 0, 2}, {"c-1", "C major", -35, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pitch) + " in " + row.key);
    uint16_t key = ParseKeySignature(row.key);
    Pitch p = ParsePitch(row.pitch);
    HostPitch host = PitchToHost(p, key);
    EXPECT_EQ(host.displacement, row.displacement);
    EXPECT_EQ(host.alteration, row.alteration);
    // The way back needs the same key word; the host pair alone does not name a pitch, since 0 and
    // 0 is c4 in C major but g4 in G major.
    EXPECT_EQ(PitchFromHost(host, key), p);
  }
}

TEST(ScoreDocumentDump, ShowsSignaturesStavesAndLayers) {
  ScoreDocument doc = ReadScoreDocument(kDuet, "duet.json");
  // Flute's measure 2 is short because the triplet of eighths takes the time of two, 1024 EDU, and
  // f#5/q. takes 1536: together 2560 of the 3072 in 6/8. Empty measures are listed but get no such
  // remark. The flat sign in these ordinary literals is turned into UTF-8 by the compiler,
  // matching what the JSON reader produced from its escape.
  EXPECT_EQ(DumpMusic(doc, 1, 2),
            "Measures 1-2: 3/4, D major; from m2: 6/8, B minor\n"
            "Flûte (staff 1, treble)\n"
            "  m1 L1  d5/q f#5/q a5/q\n"
            "  m2 L1  3:2(b5/e a5/e g5/e) f#5/q.   (short by 512 EDU)\n"
            "Clarinet in B\u266d (staff 2, treble, transposed)\n"
            "  m1     (empty)\n"
            "  m2     (empty)\n"
            "Cello (staff 3, bass)\n"
            "  m1     (empty)\n"
            "  m2 L2  b2/q. {d3/e e3/e f#3/e} r/q.\n");
  // The last measure asked for is cut to the two that exist. The 33 counts bytes, not characters:
  // the header line with its newline is 27, and "Flûte" is 6 because û takes two in UTF-8.
  EXPECT_EQ(DumpMusic(doc, 2, 9).substr(0, 33), "Measures 2-2: 6/8, B minor\nFlûte");

  // With no measures at all the dump answers with a sentence instead of an empty string or an
  // error.
  EXPECT_EQ(DumpMusic(ScoreDocument{}, 1, 2), "No measures to show (the score has 0).\n");
}

TEST(ScoreDocumentDump, GraceNotesTakeNoTimeInTheMeasure) {
  // The whole note c5/w fills the 4096 EDU of 4/4 by itself. If e5/q were counted as well, the
  // total would be 5120. The key is left out here and comes out as C major.
  const ScoreDocument doc = ReadScoreDocument(
      R"({"quodeckScore": 1, "measures": [{"time": "4/4"}], "staves": [{"staff": 1, "name": "Flute"}],
          "music": [{"staff": 1, "measures": "e5/q@800000 c5/w"}]})",
      "grace.json");
  EXPECT_EQ(DumpMusic(doc, 1, 1), "Measures 1-1: 4/4, C major\nFlute (staff 1, treble)\n  m1 L1  e5/q@800000 c5/w\n");
}

// Covers how the dump finds the text for a definition: from the text expressions of the document,
// from raw records, or, when neither has it, by showing the number alone.
TEST(ScoreDocumentDump, ListsEachStaffsExpressionsAfterItsMusic) {
  ScoreDocument doc = ReadScoreDocument(kExpressive, "expressive.json");
  // Definition 5 lives only in raw records: a text block of kind 'xp' and its raw text.
  doc.records.push_back({kTagTextExpressionDef, KeyShape::kOther, 5, 0, 0, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  // The three records form a chain. The definition with key 5 begins with 7, the key of this
  // block; the block begins with 9, the key of the raw text. Bytes 24 and 25 hold the block's
  // kind, low byte first, so 0x70 0x78 is 'xp'.
  std::vector<uint8_t> block(48, 0);
  block[0] = 9;
  block[24] = 0x70;
  block[25] = 0x78;
  doc.records.push_back({kTagTextBlock, KeyShape::kOther, 7, 0, 0, block});
  // The raw text has two bytes per character, low byte first, and ends with a zero character, so
  // this is "mf".
  doc.records.push_back({kTagRawTextExpression, KeyShape::kOther, 9, 0, 0, {'m', 0, 'f', 0, 0, 0}});
  doc.expressions.push_back({2, 2048, 2, 0x1000, 12, -60, 5});
  // Nothing defines number 6, so the dump is expected to print "expr 6" without quotes rather than
  // skip the expression.
  doc.expressions.push_back({2, 3072, 2, 0x1000, 0, -60, 6});
  // After sorting, index 1 is definition 2, the former "dim.". Unlike the reader and writer, which
  // keep such commands as they are, the dump turns ^flat() into "b".
  doc.textExpressions[1].text = "B^flat()";
  // The horizontal offset appears only when it is not 0, the vertical one every time. List 0 reads
  // "all staves", and expressions on a list are shown under Oboe and not repeated under Horn. Flag
  // 0x1000 is not printed, and 0x2000 shows as the word "shape"; only other bits such as 0x0002
  // appear as flags.
  EXPECT_EQ(DumpMusic(doc, 1, 2),
            "Measures 1-2: 4/4, C major\n"
            "Oboe (staff 1, treble)\n"
            "  m1     (empty)\n"
            "  m2     (empty)\n"
            "  m1 expr \"p\" at 0, h -20, v -80\n"
            "  m2 expr \"Bb\" at 1024, v 0, all staves\n"
            "  m2 expr \"p\" at 0, v 0, staff list 3, flags 0x0002\n"
            "Horn (staff 2, treble)\n"
            "  m1     (empty)\n"
            "  m2     (empty)\n"
            "  m1 shape expr 4 at 512, v 30\n"
            "  m2 expr \"mf\" at 2048, h 12, v -60\n"
            "  m2 expr 6 at 3072, v -60\n");
  EXPECT_EQ(DumpMusic(doc, 2, 2).find("m1 "), std::string::npos) << "only the measures shown";
}

TEST(ScoreDocumentDump, ListsEachStaffsShapesThatTouchTheMeasuresAfterItsMusic) {
  ScoreDocument doc = ReadScoreDocument(kDuet, "duet.json");
  // The spans are chosen around measure 2. Shapes 3 and 8 lie wholly in measure 1 and must be
  // absent from the first dump, while 6 starts in measure 1 and ends in 2, so it must appear.
  // Shape 5 has entry ends, so its 9 and 12 are entry numbers, not positions.
  doc.smartShapes = {
      {3, 3, false, {1, 1, 256}, {1, 1, 2048}, -48, -48, 36, 0, 0},
      {4, 2, false, {1, 2, 0}, {1, 2, 1536}, -60, -54, 20, 0x0001, 0},
      {5, 0, true, {3, 2, 9}, {3, 2, 12}, 12, 18, 0, 0x8201, 0x6000},
      {6, 29, false, {2, 1, 0}, {2, 2, 100}, 0, 0, 0, 0, 0},
      {8, 3, false, {3, 1, 0}, {3, 1, 100}, 0, 0, 0, 0, 0},
  };
  // Shape 6 keeps its real start, m1, although only measure 2 is shown. Width and flags are left
  // out when 0 but heights are not, and flags2 is printed as the full word, entry bit included.
  EXPECT_EQ(DumpMusic(doc, 2, 2),
            "Measures 2-2: 6/8, B minor\n"
            "Flûte (staff 1, treble)\n"
            "  m2 L1  3:2(b5/e a5/e g5/e) f#5/q.   (short by 512 EDU)\n"
            "  shape 4 decrescendo m2 0 .. m2 1536, heights -60 -54, width 20, flags 0x0001\n"
            "Clarinet in B\u266d (staff 2, treble, transposed)\n"
            "  m2     (empty)\n"
            "  shape 6 custom line m1 0 .. m2 100, heights 0 0\n"
            "Cello (staff 3, bass)\n"
            "  m2 L2  b2/q. {d3/e e3/e f#3/e} r/q.\n"
            "  shape 5 slur below m2 entry 9 .. m2 entry 12, heights 12 18, flags 0x8201, flags2 0x6000\n");
  // Shape 3, left out of the dump above, shows up once its own measure is asked for, so it was the
  // range that hid it.
  EXPECT_NE(DumpMusic(doc, 1, 1).find("  shape 3 crescendo m1 256 .. m1 2048, heights -48 -48, width 36\n"),
            std::string::npos);
}

}  // namespace
}  // namespace scoredoc

// Score documents: a score as a JSON file that a musician can read and write.
//
// The readable part holds measures (time and key signature, width), staves
// (names, clef, transposition), staff lists, the music of every staff, layer
// and measure in the compact notation of music_notation.h, smart shapes, text
// expression definitions, measure expressions and text blocks attached to
// measures, lyric texts and syllables. Everything
// else is kept as raw records (tag, key, bytes in hexadecimal). The stand-in
// Finale loads a document into an open document and saves one from it, so a
// document survives a round trip. The format is described in
// examples/README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "music_notation.h"

namespace scoredoc {

struct MeasureSpec {
  int beats{4};               // beats per measure
  int beatDuration{1024};     // EDU of one beat
  uint16_t key{};             // key signature word: low byte signed sharps (< 0 flats), high byte mode (1 minor)
  int width{240};             // EVPU
  friend bool operator==(const MeasureSpec&, const MeasureSpec&) = default;
};

struct StaffSpec {
  int number{};               // staff number, 1 and up
  std::string name;           // full name
  std::string abbreviation;   // abbreviated name
  int clef{};                 // clef index: 0 treble, 1 alto, 2 tenor, 3 bass, 4 percussion ...
  uint16_t transposition{};   // transposition word; 0 = concert pitch
  uint16_t notationStyle{};   // notation-style flags: 0x2000 percussion; 0 = standard notation
  friend bool operator==(const StaffSpec&, const StaffSpec&) = default;
};

// A staff list: the staves of a system (list 0 is the global list), top down.
struct StaffList {
  int number{};
  std::vector<int> staves;
  std::vector<int> positions;  // EVPU, one per staff, negative downwards; empty: all at 0
  friend bool operator==(const StaffList&, const StaffList&) = default;
};

// The page geometry a document is laid out on when it opens.
struct Layout {
  int systemWidth{};     // EVPU a system holds
  int systemsPerPage{};
  friend bool operator==(const Layout&, const Layout&) = default;
};

// The music of one staff and layer, measure after measure from `firstMeasure`.
struct LayerMusic {
  int staff{};
  int layer{1};  // 1..4
  int firstMeasure{1};
  std::vector<MeasureMusic> measures;
  friend bool operator==(const LayerMusic&, const LayerMusic&) = default;
};

// One end of a smart shape: a position in a measure of a staff, or, for a
// shape attached to entries, an entry of that staff and measure.
struct ShapeEnd {
  int staff{};
  int measure{};
  int position{};  // EDU from the measure's start; the entry's number when the shape is entry-attached
  friend bool operator==(const ShapeEnd&, const ShapeEnd&) = default;
};

// A smart shape (slur, hairpin, glissando, line ...) as Finale keeps it: its
// record and its assignments to the measures it spans and to its entries.
struct SmartShape {
  int number{};            // 1..65534
  int type{};              // 0/1 slur below/above, 2 decrescendo, 3 crescendo, 15 slur, 25 glissando, 29 custom line ...
  bool entryAttached{};    // both ends are entries
  ShapeEnd start;
  ShapeEnd end;
  int startHeight{};       // vertical offset of the start, EVPU
  int endHeight{};         // vertical offset of the end, EVPU
  int width{};             // the heights of the three control points: a hairpin's opening width, a slur's contour height
  uint16_t flags{};        // first flag word
  uint16_t flags2{};       // second flag word; 0x4000 exactly when entry-attached
  friend bool operator==(const SmartShape&, const SmartShape&) = default;
};

// A text expression definition ('SODT') with its text block and raw text, as
// a musician reads it: the raw text is the font, size and style commands
// "^font(name,n)^size(s)^nfx(e)" (n the font's number), then the text.
struct TextExpression {
  int number{};              // 1..10000
  std::string text{};        // after the leading commands; may hold caret commands of its own
  std::string font{};        // a name of the font table; "" = no leading commands
  int size{};                // points, with a font
  int style{};               // effect bits, with a font (0x80 hidden)
  int playbackType{};        // the flag word's low byte: 16 Human Playback on, 17 off ...
  int category{};            // marking category number, 0 = none
  int placement{};           // placement mode
  bool enclosure{};          // drawn in an enclosure (flag 0x800, an 'otDe' record)
  std::string description{};
  friend bool operator==(const TextExpression&, const TextExpression&) = default;
};

// A measure expression ('SODY'): a definition placed in a measure, on one
// staff (flag 0x1000) or on the staves of an expression staff list.
struct MeasureExpression {
  int measure{};
  int position{};            // EDU from the measure's start
  int staff{};               // the staff with flag 0x1000, else the staff list (0 = all staves)
  uint16_t flags{0x1000};    // 0x1000 on one staff, 0x2000 a shape expression
  int hOffset{};             // EVPU
  int vOffset{};             // EVPU from the top staff line, up positive
  int definition{};          // text expression definition (shape expression definition with 0x2000)
  bool OnOneStaff() const { return (flags & 0x1000) != 0; }
  friend bool operator==(const MeasureExpression&, const MeasureExpression&) = default;
};

// A text block attached to a measure of a staff ('dtmt'), with its block
// ('SOTX') and raw text ('txbl').
struct MeasureText {
  int staff{};
  int measure{};
  std::string text{};        // the raw text, caret commands included
  int hOffset{};             // EVPU
  int vOffset{};             // EVPU, up positive
  bool bounded{};            // a fixed-size block
  friend bool operator==(const MeasureText&, const MeasureText&) = default;
};

// The lyrics: the raw texts of verses, choruses and sections ('txve', 'txch',
// 'txse') and the syllables assigned to entries ('SdvE', 'SdcH', 'SdsE').
enum class LyricKind { kVerse, kChorus, kSection };

struct LyricText {
  LyricKind kind{LyricKind::kVerse};
  int number{};      // 1..32767
  std::string text;  // caret commands included; no character 0
  friend bool operator==(const LyricText&, const LyricText&) = default;
};

// A syllable of a lyric text on an entry: the entry by its place in a cell.
struct Syllable {
  int staff{};
  int layer{1};     // 1..4
  int measure{};
  int entry{};      // 1 = the cell's first entry
  LyricKind kind{LyricKind::kVerse};
  int text{};       // the raw text's number, 1..32767
  int syllable{};   // 1..32767, counted in the text
  int hOffset{};    // EVPU
  int vOffset{};    // EVPU
  int extension{};  // word-extension length, EVPU
  friend bool operator==(const Syllable&, const Syllable&) = default;
};

struct Lyrics {
  std::vector<LyricText> texts;      // by kind, then number
  std::vector<Syllable> syllables;   // by staff, measure, layer, entry, kind; an entry's in the order they stand
  bool empty() const { return texts.empty() && syllables.empty(); }
  friend bool operator==(const Lyrics&, const Lyrics&) = default;
};

// How a record kind is keyed.
enum class KeyShape { kOther, kDetail, kEntryDetail, kGlobal, kEntry, kStaffSpecAt };

struct RawRecord {
  uint32_t tag{};
  KeyShape shape{KeyShape::kOther};
  int cmper{};   // other: cmper; detail: cmper1; entry shapes: entry number; global: item; staff spec at: staff
  int cmper2{};  // detail: cmper2; staff spec at: measure
  int inci{};    // other, detail, entry detail: inci; staff spec at: position (EDU)
  std::vector<uint8_t> bytes;
  friend bool operator==(const RawRecord&, const RawRecord&) = default;
};

struct ScoreDocument {
  std::string title;
  std::vector<MeasureSpec> measures;  // measure 1 first
  std::vector<StaffSpec> staves;
  std::vector<StaffList> staffLists;
  std::vector<LayerMusic> music;
  std::vector<SmartShape> smartShapes;  // by number
  std::vector<TextExpression> textExpressions;  // by number
  std::vector<MeasureExpression> expressions;   // by measure, then as they stand in it
  std::vector<MeasureText> measureTexts;        // by staff, then measure, then as they stand in it
  Lyrics lyrics;
  std::vector<RawRecord> records;
  std::optional<Layout> layout;  // absent: the document opens without systems laid out
  friend bool operator==(const ScoreDocument&, const ScoreDocument&) = default;

  const StaffSpec* FindStaff(int number) const;
  // The music of a staff, layer and measure; null when none is written.
  const MeasureMusic* FindMusic(int staff, int layer, int measure) const;
};

// A document that cannot be read. The message starts with the place:
// "quartet.json:12:5: ..." for JSON syntax, "quartet.json: staves[1].clef: ..."
// for content.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a document from JSON text; `source` names it in error messages.
ScoreDocument ReadScoreDocument(std::string_view json, const std::string& source);
std::string WriteScoreDocument(const ScoreDocument& document);

// The whole text of the file at `path`, a file the user named (a score
// document, a script, a text file), reached by the one rule every opening
// and saving of such a file follows (platform/finale/README.md, "Files the
// user names"): links are followed, and only a regular file is opened; a
// fifo, a device or a socket is refused at once, never opened nor waited
// on, and so is a folder. Throws DocumentError naming the path and why:
// "PATH: cannot open the file: not a regular file", "...: Is a directory",
// "...: No such file or directory", "...: Permission denied"; a reading
// that fails "PATH: cannot read the file: REASON".
std::string ReadFileText(const std::string& path);
// Reads a document file (ReadFileText, then ReadScoreDocument).
ScoreDocument LoadScoreDocumentFile(const std::string& path);
// Saves the document over the file at `path` without losing the user's: a
// document that would not read back is refused before the file is touched;
// otherwise the text goes to a new file beside it that takes its place once
// it is on the disk, through symbolic links, keeping the file's owner,
// permissions and extended attributes; a file that must be rewritten where
// it is has its old text held and the new text's room reserved first
// (file_replacement.h tells every rule). A link in a sticky folder anyone
// may write (as the system's temporary folder), at any link of the path, a
// folder's as the file's, is followed only where the saving user or the
// folder's owner owns it; any other is refused before anything changes,
// naming it ("...: cannot write the file: the symbolic link PATH is not
// followed: it is in a sticky folder anyone may write, and neither the
// saving user nor the folder's owner owns it"). The file written is the
// file the save found and checked: where another file took its name
// meanwhile, the save is refused and nothing changes ("...: cannot write
// the file: another file took the name PATH while it was being saved;
// nothing was changed"), as it is where the file was renamed away or
// removed and nothing has its name ("...: cannot write the file: the file
// PATH was renamed or removed while it was being saved; nothing was
// changed"). A path that names no regular file is refused before anything
// changes, by the rule of ReadFileText ("...: cannot write the file: not a
// regular file", "...: Is a directory"). The save waits for another program that holds a
// lease on the file to give it up, as any opening for writing does; where
// the file is refused as held, nothing changes ("...: cannot write the
// file: another program holds the file PATH and would not give it up;
// nothing was changed"). A file rewritten in place whose new text reached
// the disk is saved, whatever its closing reports after. Throws
// DocumentError naming the path and, for a write that failed, the system's
// reason ("...: cannot write the file: No space left on device"); the file
// then holds its old text (or, where another program wrote it while the
// save ran and the save wrote no byte, that program's text). A save that
// fails before it writes to the file or cuts it (the new file beside it
// failed, a file-size limit, a full disk that refused the room reserved
// first and kept none of it) leaves its permission bits, capability and
// modification time too, whoever saves. Where it wrote to the file or cut
// it (a write in place that failed, even with no byte written; a full disk
// that kept room it took past the file's end, which a cut to the length
// the file has then frees), the setuid bit is given back where the user may
// set it (the file's owner or root) and the setgid bit where the user is
// root or the file's owner in its group (the kernel clears it for an owner
// outside the group), as is the modification time where the file holds its
// old text, and a file capability where root saves; for anyone else they
// are as the kernel leaves them after a write (the bits and the capability
// taken, the time moved). Only where the file no longer holds its old text
// once the put-back is done (and read again where it failed) does the
// message go on to name the file that keeps that text ("; its old text
// could not be put back (Input/output error) and is kept in
// PATH.kept-XXXXXX"); where the file could not be read again, it says so
// ("; putting its old text back failed (Input/output error) and the file
// could not be read again to check it (Input/output error); its old text is
// kept in PATH.kept-XXXXXX").
void SaveScoreDocumentFile(const ScoreDocument& document, const std::string& path);
// Saves the current document of the stand-in Finale (CaptureCurrentDocument)
// as SaveScoreDocumentFile saves a document. A document that cannot be read
// back from the stand-in (a record no loading makes where it stands, such as
// a staff record past a gap) is refused the same way, naming the path.
void SaveCurrentDocumentFile(const std::string& path);

// Names used in the readable part.
std::string FormatKeySignature(uint16_t key);   // "G major", "Bb minor"; other words as "0x...."
uint16_t ParseKeySignature(std::string_view text);  // throws std::invalid_argument
std::string FormatTimeSignature(int beats, int beatDuration);  // "4/4", "6/8", "2/4." , "3/1536"
void ParseTimeSignature(std::string_view text, int& beats, int& beatDuration);
std::string FormatClef(int clef);               // "treble" ... ; other indexes as numbers
std::optional<int> ParseClef(std::string_view text);
std::string FormatShapeType(int type);          // "crescendo" ... ; other types as numbers
std::optional<int> ParseShapeType(std::string_view text);
std::string FormatLyricKind(LyricKind kind);   // "verse", "chorus", "section"
std::optional<LyricKind> ParseLyricKind(std::string_view text);
std::string FormatTag(uint32_t tag);            // 'E\x02cn' as "E\x02cn"
uint32_t ParseTag(std::string_view text);       // throws std::invalid_argument
KeyShape KeyShapeOfTag(uint32_t tag);

// Written pitch <-> the host's note: `displacement` counts diatonic steps from
// the key's tonic in the middle-C octave, `alteration` semitones from what the
// key signature gives that step.
struct HostPitch {
  int displacement{};
  int alteration{};
};
HostPitch PitchToHost(const Pitch& pitch, uint16_t key);
Pitch PitchFromHost(const HostPitch& host, uint16_t key);
// Why a note of `pitch` in a measure of `key` cannot be kept in a document:
// the notation cannot write it (PitchRangeProblem), or it needs an alteration
// that no note holds (kMinNoteAlteration..kMaxNoteAlteration from what the
// key gives its step). Empty when it can. The reader refuses and the writer
// will not write exactly these notes.
std::string NoteRangeProblem(const Pitch& pitch, uint16_t key);

// ---- The stand-in Finale ------------------------------------------------------
// Opens the document in the stand-in Finale as a new document (made current)
// named after its title, or `source` when it has none, and returns its id: measures, staves, staff lists, the music
// cell by cell (entries numbered 1, 2, 3 ... staff by staff, measure by
// measure, layer by layer, as they are stored), tuplets, the smart shapes
// with their assignments, the text expression definitions with their text
// blocks and raw texts, the measure expressions, the measure text blocks,
// then the raw records over
// what the readable part made. Throws DocumentError when the stand-in
// refuses something, naming `source`: among them a raw tuplet record that
// leaves the cell of its entry with music no saved document holds (the
// record and the cell named); the half-built document is closed again.
int InstallScoreDocument(const ScoreDocument& document, const std::string& source);
// Reads a document file and opens it as LoadScoreDocumentFile and then
// InstallScoreDocument would, with the same errors: those of reading naming
// `path`, those of installing `source`. Each measure's music is parsed again
// as it is stored instead of being held for the whole score, so that opening
// a large score takes little more memory than the open document. Returns the
// new document's id and what a host tells of it.
struct OpenedDocument {
  int id{};
  std::string title;
  std::size_t measures{};
  std::size_t staves{};
};
OpenedDocument OpenScoreDocumentFile(const std::string& path, const std::string& source);
// The current document of the stand-in Finale, titled with its name. The readable part is read
// back (a smart shape only when its assignments are those loading makes);
// every record that differs from what installing the readable part alone
// produces is kept raw, with entry numbers and note IDs as InstallScoreDocument
// numbers them, in (tag, key) order; `withRecords` false leaves the raw part out (enough for a
// dump). Throws DocumentError when there is no current document, and when
// with its records the readable part would not install again as it stands
// ("staff 3 became staff 2": a staff record a plug-in put past a gap); the
// stand-in's own refusal is its std::logic_error.
ScoreDocument CaptureCurrentDocument(bool withRecords = true);
// The current document as a dump shows it: the readable part, as
// CaptureCurrentDocument(false) reads it, and among the raw records the
// record of every smart shape the readable part cannot express (its
// assignments are not those loading makes ...), as a save keeps it raw
// (renumbered alike; a shape attached to an entry no cell holds, which a
// save leaves out, is not among them). DumpMusic shows those shapes too.
ScoreDocument CaptureShownDocument();

// Every record of `tag` in the current document of the stand-in Finale, in
// key order, keyed as the raw part of a document keys it; entry numbers as
// stored (not renumbered as CaptureCurrentDocument does).
std::vector<RawRecord> CurrentRawRecords(uint32_t tag);
// One record as the raw part of a document writes it:
// {"tag": "SOMS", "cmper": 1, "inci": 0, "bytes": "00 04 00 04"}.
std::string FormatRawRecord(const RawRecord& record);

// The music of measures first..last as a musician checks it at a glance: the
// measures' signatures, then each staff with its layers, one measure a line,
// and the smart shapes starting on the staff that touch those measures, in
// number order: the readable ones, and those only the raw records hold (a
// shape record that names no readable shape), each of these marked "(raw
// records)".
// After a staff's music come its measure expressions in those measures
// ("m1 expr "p" at 0, v -80"); those on staff lists follow the first staff;
// then its text blocks attached to those measures ("m1 text "dolce" at 30, v -30").
std::string DumpMusic(const ScoreDocument& document, int firstMeasure, int lastMeasure);

// Every text expression definition of the current document of the stand-in
// Finale, readable or not, read as far as its records allow (a raw text
// without the leading commands gives no font); by number.
std::vector<TextExpression> CurrentTextExpressions();
// One definition on a line: 3 "<HP off>" (Times New Roman 16, style 0x80),
// playback type 17, placement 2.
std::string FormatTextExpression(const TextExpression& definition);

}  // namespace scoredoc

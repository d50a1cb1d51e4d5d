// The Standard MIDI File reader: turns the tempo, time-signature, SMPTE-offset,
// text, marker and cue-point events of a file image into a list of LEventRec
// in tick order, counting measures and beats on the way (with the file's time
// signatures or with the open document's). Channel messages and system
// exclusive events are read over. The reader works on a byte image it does
// not own and reports every message through one function, so that it runs
// without dialogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/dialog_field.h"
#include "host/fx_records.h"

class TMiscKernel;

// One queued event: a time point with what the file says there.
struct LEventRec {
  int32_t tick = 0;             // absolute ticks from the start of its track
  int32_t measure = 0;          // 1-based measure
  int32_t beat = 0;             // 1-based beat when the event lies exactly on one, else 0
  int32_t tempo = 0;            // microseconds per quarter note of a tempo event, else 0
  int32_t tickInMeasure = 0;    // ticks from the start of the measure
  int32_t position = 0;         // tick in measure in units of 1024 per beat
  double beatsPerMinute = 0;    // 60,000,000 / tempo of a tempo event, else 0
  bool endOfTrack = false;      // the event marks the end of a track
  int32_t numerator = 0;        // beats per measure of a time signature (or window event), else 0
  int32_t ticksPerBeat = 0;     // ticks of one beat, set with the numerator
  int32_t ticksPerMeasure = 0;  // numerator x ticks per beat
  int32_t denominator = 0;      // the beat's note value (2, 4, 8 ...), set with the numerator
  std::string text;             // a text event's text (type 0x01)
  std::string marker;           // a marker's text (type 0x06)
  std::string cue;              // a cue point's text (type 0x07)
  uint8_t smpte[5] = {};        // hours, minutes, seconds, frames, hundredths of a frame
};

// Where the reader's messages go: the English text and the German one (the
// same text where the message has no German of its own).
using MidiMessageFunction = std::function<void(const std::string& english, const std::string& german)>;

// The messages the reader shows.
namespace midi_messages {
inline constexpr const char* kBeyondEof = "Parsing error - trying to read beyond EOF.";
inline constexpr const char* kBeyondEofGerman = "Lesefehler: Versuch, hinter dem Dateiende zu lesen.";
inline constexpr const char* kInvalidHeaderId = "Invalid header chunk ID";
inline constexpr const char* kInvalidHeaderLength = "Invalid header chunk length";
inline constexpr const char* kLongHeader =
    "Header longer than version defined in Midi Specs 1.0 - additinal bytes ignored.";
inline constexpr const char* kInvalidFormat = "Invalid format ID";
inline constexpr const char* kNoTracks = "No tracks in file";
inline constexpr const char* kFormat2 = "In this version of the Tessalind, only track 1 will be read from a format 2 file.";
inline constexpr const char* kFormat0Tracks = "Number of tracks should be 1 for format 0 files";
inline constexpr const char* kSmpteDivision = "TPQ>0x7fff should still be tested.";
inline constexpr const char* kUnusualFrames = "Unusual number of frames per second";
inline constexpr const char* kZeroDivision = "Invalid time division: 0 ticks per quarter note";
inline constexpr const char* kInvalidTrackId = "Invalid track chunk ID";
inline constexpr const char* kRunningStatus = "Running status is used but undefined";
inline constexpr const char* kNumberTooLong = "Invalid variable-length number";
inline constexpr const char* kTrackTooLong = "Track too long";
inline constexpr const char* kOffbeatTimeSignature =
    "Invalid offbeat time signature speci"
    "fication found and shifted backwards onto the full beat 1.";
inline constexpr const char* kMissingEndOfTrack = "End of track meta event missing";
}  // namespace midi_messages

// Sees every event the reader reads over, channel messages included: its
// track (from 1), its tick in the track as the reader counts it, and its
// bytes: a channel message with its status (also under running status), a
// system-exclusive or escaped packet as F0 and its data without a closing F7,
// a meta event as FF, its type, its length as a variable-length number and
// its data.
using MidiEventObserver = std::function<void(int track, int64_t tick, const std::vector<uint8_t>& bytes)>;

// How a conversion of the MIDI import ended.
enum class MidiConversion {
  // The walk went over every event, or stopped at the document's end where
  // the file ends too (on the document's last barline).
  kWalked,
  // The walk stopped at a measure the document lacks with more of the file to
  // come; what it did before stays.
  kStoppedAtDocumentEnd,
  // The window's first measure lies behind the file's last event, counted in
  // the measures of the pass: nothing walked. The file itself was read.
  kWindowBeyondFile,
  // The header or a track could not be read, or the file lists no event:
  // nothing walked. The fault lies in the file's bytes, not in the measures
  // the pass counts.
  kUnreadable,
};

class TMidiRead {
 public:
  // A meta event's data is kept up to this many bytes; a longer one is read over.
  static constexpr size_t kMetaBufferSize = 1024;
  // A last measure of this value means that the window has no end.
  static constexpr int32_t kNoLastMeasure = 99999;

  // Reads `size` bytes at `image`; messages go to `message` (null: the
  // program's message box).
  TMidiRead(const uint8_t* image, size_t size, MidiMessageFunction message = nullptr);

  void SetObserver(MidiEventObserver observer) { observer_ = std::move(observer); }

  // The measure window: an event at the start of `first` (when above 1) and
  // one at the start of the measure after `last` are made in track 1, where
  // those measures start in the measures LoadTrack counts.
  void SetWindow(int32_t first, int32_t last) {
    firstMeasure_ = first;
    lastMeasure_ = last;
  }

  // Reads and checks the header chunk; false after a message.
  bool ReadHeader();
  // Reads track `track` (from 1) into the event list, counting measures with
  // the open document's time signatures when `useDocumentTimeSigs`; false
  // after a message.
  bool LoadTrack(int track, bool useDocumentTimeSigs);
  // Inserts one event in tick order, behind those of the same tick.
  void Enqueue(const LEventRec& event);

  // Reads the header and then every track to be read (only track 1 of a
  // format 2 file); false as soon as one fails.
  bool ReadAll(bool useDocumentTimeSigs);
  // The conversion of the MIDI import: pass 1 checks the file's time
  // signatures against the document, pass 2 attaches the markers to `staff`.
  // A window behind the file is said here; the caller says that the
  // document is short (kStoppedAtDocumentEnd).
  MidiConversion DoConversion(TOptionValues& values, int staff, TMiscKernel& kernel, int pass);
  // DoConversion in two steps. The first reads the file for `pass` (in the
  // document's measures for pass 2) and checks the window against it,
  // changing nothing: kUnreadable or kWindowBeyondFile (said here) when
  // there is nothing to walk, else nothing.
  std::optional<MidiConversion> ReadForConversion(int pass);
  // The second walks the events read: pass 1 checks (or imports) the time
  // signatures, pass 2 attaches the markers.
  MidiConversion WalkEvents(TOptionValues& values, int staff, TMiscKernel& kernel, int pass);
  // Saves back the measure specs the walk of pass 1 rewrote ("Import Time
  // Signatures"), each as it was before.
  void PutBackMeasureSpecs() const;

  const std::vector<LEventRec>& Events() const { return events_; }
  int Format() const { return format_; }
  int TrackCount() const { return trackCount_; }
  int Division() const { return division_; }
  // The number of tracks ReadAll reads: all, or 1 of a format 2 file.
  int TracksToRead() const { return format_ == 2 ? 1 : trackCount_; }
  const LEventRec& InitialTimeSig() const { return initialTimeSig_; }
  const LEventRec& InitialTempo() const { return initialTempo_; }
  const LEventRec& InitialSmpte() const { return initialSmpte_; }
  bool TimeSigsSeen() const { return timeSigsSeen_; }
  // Whether a read ran past the end of the image (its message was shown once).
  bool ReadPastEnd() const { return pastEnd_; }

  // Ticks of measure `measure` by the first listed event at its start that
  // carries a time signature; `fallback` without one.
  int32_t GetTPMFromPreviousTrack(int32_t measure, int32_t fallback) const;

 private:
  void Message(const std::string& english);
  void Message(const std::string& english, const std::string& german);
  // Copies `count` bytes on; a read past the end fails the reader once.
  bool Read(uint8_t* buffer, size_t count);
  bool Skip(size_t count);
  bool ReadByte(uint8_t& value);
  bool ReadWord(uint16_t& value);
  bool ReadLongInt(uint32_t& value);
  bool ReadNumber(uint32_t& value);
  bool StartChunk();
  void TerminateChunk() { position_ = chunkEnd_; }
  void ClearEvent(LEventRec& event, int32_t ticksPerBeat, int64_t tick, int32_t measure, int64_t tickInMeasure) const;
  // The ticks of the current measure for the track being read.
  int32_t MeasureTicks(int32_t measure, bool useDocumentTimeSigs, int track, bool trackHasTimeSig, int32_t fallback,
                       int32_t ticksPerBeat, bool& beyondKnownMeasures) const;
  // Makes the window's event at the start of `measure` (the window's first
  // measure or the one after its last), at tick `start`, with the meter in
  // force.
  void MakeWindowEvent(int32_t measure, int64_t start, int32_t numerator, int32_t denominator, int32_t ticksPerBeat,
                       int32_t ticksPerMeasure);
  void Observe(int track, std::vector<uint8_t> bytes) const {
    if (observer_) observer_(track, trackTick_, bytes);
  }
  bool ReadMeta(int track, uint8_t type, int32_t& numerator, int32_t& denominator, int32_t& ticksPerBeat,
                int32_t& ticksPerMeasure, bool& trackHasTimeSig, bool& endOfTrack);

  const uint8_t* image_;
  size_t size_;
  size_t position_ = 0;
  MidiMessageFunction message_;
  MidiEventObserver observer_;
  int32_t firstMeasure_ = 1;
  int32_t lastMeasure_ = kNoLastMeasure;
  bool timeSigsSeen_ = false;
  std::vector<LEventRec> events_;
  LEventRec initialSmpte_;
  LEventRec initialTimeSig_;
  LEventRec initialTempo_;
  uint8_t runningStatus_ = 0;
  int64_t trackTick_ = 0;
  int32_t measure_ = 1;
  int64_t tickInMeasure_ = 0;
  int32_t division_ = 1024;
  size_t bytesReadInChunk_ = 0;
  char chunkId_[5] = {};
  uint32_t chunkLength_ = 0;
  size_t chunkEnd_ = 0;
  int format_ = 0;
  int trackCount_ = 0;
  bool startReached_ = false;
  bool endReached_ = false;
  bool pastEnd_ = false;
  LEventRec current_;
  bool pending_ = false;
  // The measure specs the walk rewrote, each as it was before its first
  // rewrite, by measure.
  std::map<int32_t, EDTMeasureSpec2014> specsBefore_;
};

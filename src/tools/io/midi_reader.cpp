// The Standard MIDI File reader: header, tracks, the event list.
#include "tools/io/midi_reader.h"

#include <finale_plugin.h>
#include <vcl.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "forms/messages.h"
#include "host/fx_records.h"

namespace {

// Decodes the chunks of a MIDI file image into events_, a list sorted by tick with measure and
// beat worked out for each entry. ReadAll takes the header first, because its division_ scales
// every length after it, then hands each track to LoadTrack, which advances tick and measure by
// the delta times and passes meta events to ReadMeta. ReadMeta gathers what lies on one tick in
// current_, and Enqueue files it once the tick is left or the track ends. The byte readers go
// through Read, which moves position_ and stops for good at the image's end. Tracks must be read
// in order, since later ones may look up measure lengths in events_.
constexpr uint8_t kStatusBit = 0x80;
constexpr uint8_t kSystemExclusive = 0xF0;
constexpr uint8_t kEscape = 0xF7;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kFirstOneDataByteStatus = 0xC0;  // program change and channel pressure carry one data byte
constexpr uint8_t kLastOneDataByteStatus = 0xDF;

constexpr uint8_t kMetaText = 0x01;
constexpr uint8_t kMetaMarker = 0x06;
constexpr uint8_t kMetaCue = 0x07;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaSmpteOffset = 0x54;
constexpr uint8_t kMetaTimeSignature = 0x58;

// Format, track count and division, two bytes each.
constexpr uint32_t kHeaderLength = 6;
constexpr uint16_t kSmpteDivisionBit = 0x8000;
constexpr int kMaxNumberBytes = 4;  // a variable-length number has at most 28 bits
constexpr int32_t kPositionPerBeat = 1024;
constexpr double kMicrosecondsPerMinute = 60000000.0;
// 1 << 30 is the largest power of two an int32_t holds, and the denominator is stored in one.
constexpr int kMaxDenominatorPower = 30;

// Ticks and measures are computed in 64 bits and narrowed here, so an extreme value sticks at the
// limit instead of wrapping to a negative one.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The ticks of `measure` by the document's time signature: its beats times
// its beat duration in ticks; 0 when the document has no such measure or its
// length comes out below one tick.
int32_t GetTPMFromFinaleTimeSigs(int32_t measure, int32_t division) {
  // The host takes the measure number as a short; a larger one would be cut by the cast and name
  // another measure.
  if (measure < 1 || measure > std::numeric_limits<int16_t>::max()) return 0;
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return 0;
  // Multiplies in 64 bits before dividing, so that no fraction is lost early. Four beats of
  // kEduPerQuarter each at a division of 480 give 1920 ticks.
  const int64_t ticks = int64_t{spec.beats} * spec.beatDuration * division / kEduPerQuarter;
  return ticks > 0 ? Clamp32(ticks) : 0;
}

}  // namespace

// Keeps the pointer without copying, so the image must outlive the reader.
TMidiRead::TMidiRead(const uint8_t* image, size_t size, MidiMessageFunction message)
    : image_(image), size_(size), message_(std::move(message)) {
  // These defaults stand until an event at tick 0 of track 1 replaces them. The tick lengths wait
  // for ReadHeader, which knows the division.
  initialTimeSig_.numerator = 4;
  initialTimeSig_.denominator = 4;
  initialTempo_.tempo = 1000000;
  initialTempo_.beatsPerMinute = 60;
}

void TMidiRead::Message(const std::string& english) { Message(english, english); }

void TMidiRead::Message(const std::string& english, const std::string& german) {
  if (message_) {
    message_(english, german);
    return;
  }
  _AlertMessage(0, AnsiString(english), AnsiString(german), 0, 0);
}

// A null buffer only moves on, which is how Skip works. After the first failure pastEnd_ makes
// every later call fail silently, so callers need only pass the false upwards.
bool TMidiRead::Read(uint8_t* buffer, size_t count) {
  if (pastEnd_) return false;
  // Compared with the remainder, because position_ + count could overflow for a huge count.
  // position_ never exceeds size_, so the subtraction cannot wrap.
  if (count > size_ - position_) {
    // Everything behind the image is missing: one message, and the reading ends.
    pastEnd_ = true;
    Message(midi_messages::kBeyondEof, midi_messages::kBeyondEofGerman);
    return false;
  }
  if (buffer != nullptr && count > 0) std::memcpy(buffer, image_ + position_, count);
  position_ += count;
  // Skipped bytes count too: LoadTrack's loop compares this with the chunk length to find the end
  // of the track.
  bytesReadInChunk_ += count;
  return true;
}

bool TMidiRead::Skip(size_t count) { return Read(nullptr, count); }

bool TMidiRead::ReadByte(uint8_t& value) { return Read(&value, 1); }

bool TMidiRead::ReadWord(uint16_t& value) {
  uint8_t bytes[2] = {};
  if (!Read(bytes, 2)) return false;
  // The file stores its numbers with the high byte first, so they are put together by shifts,
  // whatever the byte order of the machine.
  value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
  return true;
}

bool TMidiRead::ReadLongInt(uint32_t& value) {
  uint8_t bytes[4] = {};
  if (!Read(bytes, 4)) return false;
  value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  return true;
}

// Seven bits per byte, highest first; a set top bit says that another byte follows. 81 48 gives 1
// * 128 + 72 = 200. A fourth byte that still has its top bit set is an error.
bool TMidiRead::ReadNumber(uint32_t& value) {
  value = 0;
  for (int i = 0; i < kMaxNumberBytes; ++i) {
    uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    value = (value << 7) | (byte & 0x7F);
    if ((byte & kStatusBit) == 0) return true;
  }
  Message(midi_messages::kNumberTooLong);
  return false;
}

// Notes where the chunk ends, so that TerminateChunk can jump there however much of the chunk was
// read.
bool TMidiRead::StartChunk() {
  uint8_t id[4] = {};
  if (!Read(id, 4) || !ReadLongInt(chunkLength_)) return false;
  std::memcpy(chunkId_, id, 4);
  chunkId_[4] = 0;
  // A chunk may claim more than the image holds; reading it then runs past
  // the end and fails there.
  chunkEnd_ = position_ + std::min<size_t>(chunkLength_, size_ - position_);
  return true;
}

// A long header, several tracks in format 2, an SMPTE division and an unusual frame rate are only
// reported and reading goes on; the other messages end it.
bool TMidiRead::ReadHeader() {
  if (!StartChunk()) return false;
  if (std::memcmp(chunkId_, "MThd", 4) != 0) {
    Message(midi_messages::kInvalidHeaderId);
    return false;
  }
  if (chunkLength_ < kHeaderLength) {
    Message(midi_messages::kInvalidHeaderLength);
    return false;
  }
  if (chunkLength_ > kHeaderLength) Message(midi_messages::kLongHeader);
  uint16_t format = 0;
  uint16_t tracks = 0;
  uint16_t division = 0;
  if (!ReadWord(format)) return false;
  if (format >= 3) {
    Message(midi_messages::kInvalidFormat);
    return false;
  }
  format_ = format;
  if (!ReadWord(tracks)) return false;
  if (tracks == 0) {
    Message(midi_messages::kNoTracks);
    return false;
  }
  trackCount_ = tracks;
  if (format_ == 2 && tracks > 1) Message(midi_messages::kFormat2);
  if (format_ == 0 && tracks >= 2) {
    Message(midi_messages::kFormat0Tracks);
    return false;
  }
  if (!ReadWord(division)) return false;
  if ((division & kSmpteDivisionBit) != 0) {
    Message(midi_messages::kSmpteDivision);
    // The high byte holds the frame rate as a negative number, the low byte the ticks per frame.
    // E7 28 means 25 frames of 40 ticks, so division_ becomes 1000: a second's ticks are counted
    // as a quarter note's.
    int frames = -static_cast<int8_t>(division >> 8);
    // 29 stands for the 30 drop-frame rate, which numbers its frames as 30 to the second.
    if (frames == 29) frames = 30;
    if (frames != 24 && frames != 25 && frames != 30) Message(midi_messages::kUnusualFrames);
    division_ = (division & 0xFF) * frames;
  } else {
    division_ = division;
  }
  // An SMPTE division with 0 ticks per frame ends here as well. Later code divides by beat lengths
  // derived from division_, so it must be at least 1.
  if (division_ <= 0) {
    Message(midi_messages::kZeroDivision);
    return false;
  }
  if (chunkLength_ > kHeaderLength && !Skip(chunkLength_ - kHeaderLength)) return false;
  TerminateChunk();
  initialTimeSig_.ticksPerBeat = division_;
  initialTimeSig_.ticksPerMeasure = 4 * division_;
  return true;
}

// Needs ticksPerBeat of at least 1. With 480 ticks per beat, tick 960 of a measure gives position
// 2048 and beat 3; tick 720 gives position 1536 and beat 0, as it lies between beats.
void TMidiRead::ClearEvent(LEventRec& event, int32_t ticksPerBeat, int64_t tick, int32_t measure,
                           int64_t tickInMeasure) const {
  event = LEventRec{};
  event.tick = Clamp32(tick);
  event.measure = measure;
  event.tickInMeasure = Clamp32(tickInMeasure);
  event.position = Clamp32(tickInMeasure * kPositionPerBeat / ticksPerBeat);
  event.beat = tickInMeasure % ticksPerBeat == 0 ? Clamp32(tickInMeasure / ticksPerBeat + 1) : 0;
}

int32_t TMidiRead::GetTPMFromPreviousTrack(int32_t measure, int32_t fallback) const {
  for (const LEventRec& event : events_)
    if (event.measure == measure && event.tickInMeasure == 0 && event.numerator > 0 && event.denominator > 0)
      return event.ticksPerMeasure;
  return fallback;
}

// The result is at least 1, which LoadTrack's division and its loop rely on. beyondKnownMeasures
// tells the caller that the length holds for all following measures too, until the track itself
// brings a new time signature, so that it may step over many at once.
int32_t TMidiRead::MeasureTicks(int32_t measure, bool useDocumentTimeSigs, int track, bool trackHasTimeSig,
                                int32_t fallback, int32_t ticksPerBeat, bool& beyondKnownMeasures) const {
  (void)ticksPerBeat;
  beyondKnownMeasures = true;
  if (useDocumentTimeSigs) {
    const int32_t ticks = GetTPMFromFinaleTimeSigs(measure, division_);
    if (ticks > 0) {
      beyondKnownMeasures = false;
      return ticks;
    }
    // A measure the document lacks, or one shorter than a tick, counts with
    // the file's length; past the document's last measure they all do.
    EDTMeasureSpec2014 spec{};
    // A measure that exists but is shorter than a tick leaves this false: the measures behind it
    // may have usable lengths and must still be asked one by one.
    beyondKnownMeasures =
        measure > std::numeric_limits<int16_t>::max() || !fx_loadmeasurespec(static_cast<short>(measure), spec);
    return fallback;
  }
  // Once a track has a time signature of its own, its own meter counts and the list is no longer
  // consulted.
  if (track > 1 && timeSigsSeen_ && !trackHasTimeSig) {
    int32_t lastListed = 0;
    for (const LEventRec& event : events_) lastListed = std::max(lastListed, event.measure);
    // No listed event lies behind this measure, so none can change the length any more.
    beyondKnownMeasures = measure > lastListed;
    const int32_t ticks = GetTPMFromPreviousTrack(measure, fallback);
    return ticks > 0 ? ticks : fallback;
  }
  return fallback;
}

void TMidiRead::MakeWindowEvent(int32_t measure, int64_t start, int32_t numerator, int32_t denominator,
                                int32_t ticksPerBeat, int32_t ticksPerMeasure) {
  // The waiting event goes into the list first, so it keeps its place ahead. The window's event
  // then becomes current_, and meta events on the same tick are added to it instead of starting
  // another.
  if (pending_) Enqueue(current_);
  ClearEvent(current_, ticksPerBeat, start, measure, 0);
  current_.numerator = numerator;
  current_.denominator = denominator;
  current_.ticksPerBeat = ticksPerBeat;
  current_.ticksPerMeasure = ticksPerMeasure;
  pending_ = true;
}

// Needs ReadHeader before it. Each round reads a delta time, moves the measure count up to the new
// tick and only then reads the event, so the event is placed in the measure it falls in. The track
// ends with its end-of-track event or when the chunk's bytes are used up.
bool TMidiRead::LoadTrack(int track, bool useDocumentTimeSigs) {
  if (!StartChunk()) return false;
  if (std::memcmp(chunkId_, "MTrk", 4) != 0) {
    Message(midi_messages::kInvalidTrackId);
    return false;
  }
  // Each track starts in 4/4; ReadMeta changes these four through references when a time signature
  // comes.
  int32_t numerator = 4;
  int32_t denominator = 4;
  int32_t ticksPerBeat = division_;
  int32_t ticksPerMeasure = 4 * division_;
  trackTick_ = 0;
  runningStatus_ = 0;
  // Must follow StartChunk: Read also counted the eight bytes of the chunk's head, which
  // chunkLength_ leaves out.
  bytesReadInChunk_ = 0;
  measure_ = 1;
  tickInMeasure_ = 0;
  pending_ = false;
  bool trackHasTimeSig = false;
  // Later tracks start with both flags set, so the window's events are made in track 1 alone.
  startReached_ = track > 1;
  endReached_ = track > 1 || lastMeasure_ == kNoLastMeasure;

  // The window's events stand where the window's first measure and the
  // measure after its last start in the measures this pass counts (the
  // file's or the document's), so that an event on such a tick counts in the
  // same measure as the window's event there.
  const auto measureStarts = [&](int64_t measure, int64_t start) {
    const bool opens = !startReached_ && firstMeasure_ > 1 && measure == firstMeasure_;
    // Widened before adding 1, so that the largest possible last measure does not overflow.
    const bool closes = !endReached_ && measure == int64_t{lastMeasure_} + 1;
    if (!opens && !closes) return;
    MakeWindowEvent(Clamp32(measure), start, numerator, denominator, ticksPerBeat, ticksPerMeasure);
    startReached_ = startReached_ || opens;
    endReached_ = endReached_ || closes;
  };

  while (bytesReadInChunk_ < chunkLength_) {
    uint32_t delta = 0;
    if (!ReadNumber(delta)) return false;
    trackTick_ += delta;
    tickInMeasure_ += delta;
    // Events hold their tick in 32 bits. The sum is kept in 64, and one delta has at most 28 bits,
    // so the limit is noticed before anything wraps.
    if (trackTick_ > std::numeric_limits<int32_t>::max()) {
      Message(midi_messages::kTrackTooLong);
      return false;
    }
    bool beyond = false;
    int32_t measureTicks =
        MeasureTicks(measure_, useDocumentTimeSigs, track, trackHasTimeSig, ticksPerMeasure, ticksPerBeat, beyond);
    while (tickInMeasure_ >= measureTicks) {
      if (beyond) {
        // Every measure from here on has the same length: step over them at
        // once, the window's measures among them included.
        const int64_t steps = tickInMeasure_ / measureTicks;
        // The start of the measure after the current one. With 1920 ticks per measure, a delta of
        // 4000 from the start of measure 1 gives 2 steps and a nextStart of 1920; measure 3 then
        // starts at 1920 + (3 - 1 - 1) * 1920 = 3840, and 160 ticks remain.
        const int64_t nextStart = trackTick_ - tickInMeasure_ + measureTicks;
        // Only edges among the measures stepped over count: those up to measure_ were dealt with
        // earlier, those behind the last step are still to come.
        for (const int64_t target : {int64_t{firstMeasure_}, int64_t{lastMeasure_} + 1})
          if (target > measure_ && target <= measure_ + steps)
            measureStarts(target, nextStart + (target - measure_ - 1) * measureTicks);
        measure_ = Clamp32(measure_ + steps);
        tickInMeasure_ %= measureTicks;
        break;
      }
      ++measure_;
      tickInMeasure_ -= measureTicks;
      // tickInMeasure_ has just been reduced, so the difference is the tick at which the new
      // measure starts.
      measureStarts(measure_, trackTick_ - tickInMeasure_);
      // Asked again for each measure, as the next one may have another length.
      measureTicks = MeasureTicks(measure_, useDocumentTimeSigs, track, trackHasTimeSig, ticksPerMeasure,
                                  ticksPerBeat, beyond);
    }

    uint8_t status = 0;
    if (!ReadByte(status)) return false;
    uint8_t firstData = 0;
    // A byte without the top bit is already the first data byte of a message that repeats the last
    // channel status. After 90 3C 40, the bytes 3E 40 behind the next delta are another 90
    // message. Both branches therefore leave with status and firstData filled for a channel
    // message.
    if ((status & kStatusBit) != 0) {
      if (status < kSystemExclusive) {
        runningStatus_ = status;
        if (!ReadByte(firstData)) return false;
      }
    } else {
      // 0 means that this track has had no channel message yet, so there is nothing to repeat.
      if (runningStatus_ == 0) {
        Message(midi_messages::kRunningStatus);
        return false;
      }
      firstData = status;
      status = runningStatus_;
    }

    if (status == kSystemExclusive || status == kEscape) {
      // A system-exclusive packet or an escaped block: its length, then that
      // many bytes. Read by the length the file gives, not by looking for the
      // closing F7: a packet of fewer than four data bytes, one split over
      // several packets (only the last closes with F7) or an escaped block
      // (none of it closes) would otherwise swallow the events behind it,
      // up to the next F7 byte or the end of the track.
      uint32_t length = 0;
      if (!ReadNumber(length)) return false;
      if (!observer_) {
        if (!Skip(length)) return false;
        continue;
      }
      // Checked before the buffer is made: a damaged length can claim up to 2^28 - 1 bytes. Skip
      // then fails and gives the message.
      if (length > size_ - position_) return Skip(length);
      // One byte more than the data, filled with F0, so that the first byte is already the status
      // the observer expects.
      std::vector<uint8_t> bytes(length + 1, kSystemExclusive);
      if (!Read(bytes.data() + 1, length)) return false;
      if (bytes.size() > 1 && bytes.back() == kEscape) bytes.pop_back();
      Observe(track, std::move(bytes));
      continue;
    }
    if (status == kMeta) {
      uint8_t type = 0;
      if (!ReadByte(type)) return false;
      bool endOfTrack = false;
      if (!ReadMeta(track, type, numerator, denominator, ticksPerBeat, ticksPerMeasure, trackHasTimeSig, endOfTrack))
        return false;
      // ReadMeta has by then listed the last event and moved to the end of the chunk, so the steps
      // below the loop must not run.
      if (endOfTrack) return true;
      continue;
    }
    if (status > kSystemExclusive) {
      // The other system messages: two data bytes as the channel messages.
      if (!Skip(2)) return false;
      continue;
    }
    std::vector<uint8_t> message{status, firstData};
    // Program change and channel pressure are complete with firstData; the other channel messages
    // carry a second byte that must be read to stay in step with the file.
    if (status < kFirstOneDataByteStatus || status > kLastOneDataByteStatus) {
      uint8_t second = 0;
      if (!ReadByte(second)) return false;
      message.push_back(second);
    }
    Observe(track, std::move(message));
  }
  // Reached only when the chunk's bytes run out without an end-of-track event. The end is then
  // made here at the last tick reached, for any track, and the track still counts as read.
  if (pending_) Enqueue(current_);
  pending_ = false;
  LEventRec end;
  ClearEvent(end, ticksPerBeat, trackTick_, measure_, tickInMeasure_);
  end.endOfTrack = true;
  Enqueue(end);
  Message(midi_messages::kMissingEndOfTrack);
  TerminateChunk();
  if (trackHasTimeSig) timeSigsSeen_ = true;
  return true;
}

// False only when the bytes cannot be read. Events that are of no use or malformed return true
// with pending_ left as it was, so they add nothing to the list.
bool TMidiRead::ReadMeta(int track, uint8_t type, int32_t& numerator, int32_t& denominator, int32_t& ticksPerBeat,
                         int32_t& ticksPerMeasure, bool& trackHasTimeSig, bool& endOfTrack) {
  uint32_t length = 0;
  if (!ReadNumber(length)) return false;
  if (length > kMetaBufferSize) {
    // Too long to keep: read over it.
    return Skip(length);
  }
  // One byte more than the longest data kept, for the closing zero that the conversion to a string
  // below needs.
  uint8_t data[kMetaBufferSize + 1] = {};
  if (!Read(data, length)) return false;
  data[length] = 0;
  if (observer_) {
    std::vector<uint8_t> bytes{kMeta, type};
    // Writes the length again in its shortest form, leaving out leading groups of zeros. A length
    // of 200 gives 81 here and 48 from the line after the loop.
    for (uint32_t shift = 21; shift > 0; shift -= 7)
      if (length >> shift != 0) bytes.push_back(static_cast<uint8_t>(0x80 | ((length >> shift) & 0x7F)));
    bytes.push_back(static_cast<uint8_t>(length & 0x7F));
    bytes.insert(bytes.end(), data, data + length);
    Observe(track, std::move(bytes));
  }

  // The first meta event on a new tick files what was gathered on the previous one. The fresh
  // current_ is listed only if something sets pending_.
  if (!pending_ || current_.tick != trackTick_) {
    if (pending_) Enqueue(current_);
    pending_ = false;
    ClearEvent(current_, ticksPerBeat, trackTick_, measure_, tickInMeasure_);
  }
  const bool atStartOfTrack1 = track == 1 && trackTick_ == 0;
  switch (type) {
    case kMetaEndOfTrack:
      TerminateChunk();
      // Track 1 always lists its end, even with nothing else on that tick; a later track lists
      // here only what is still waiting.
      if (track == 1) {
        current_.endOfTrack = true;
        pending_ = true;
      }
      if (pending_) Enqueue(current_);
      pending_ = false;
      if (trackHasTimeSig) timeSigsSeen_ = true;
      endOfTrack = true;
      return true;
    case kMetaTempo: {
      if (length < 3) return true;
      // Three bytes, highest first: 07 A1 20 is 500000 microseconds per quarter note, which gives
      // 120 beats per minute. A tempo of 0 is dropped, as the next step divides by it.
      const int32_t tempo = (data[0] << 16) | (data[1] << 8) | data[2];
      if (tempo == 0) return true;
      current_.tempo = tempo;
      current_.beatsPerMinute = kMicrosecondsPerMinute / tempo;
      if (atStartOfTrack1) initialTempo_ = current_;
      break;
    }
    case kMetaSmpteOffset:
      if (length < 5) return true;
      std::memcpy(current_.smpte, data, 5);
      if (atStartOfTrack1) initialSmpte_ = current_;
      break;
    case kMetaTimeSignature: {
      // A numerator of 0 would make measures of no length, and a larger power would not fit the
      // denominator.
      if (length < 2 || data[0] == 0 || data[1] > kMaxDenominatorPower) return true;
      const int64_t newDenominator = int64_t{1} << data[1];
      // 6/8 at a division of 480 has beats of 480 * 4 / 8 = 240 ticks and measures of 1440. A beat
      // shorter than one tick, such as an eighth-of-a-sixteenth at a division of 24 (96 / 128),
      // comes out as 0 and the signature is passed over.
      const int64_t newTicksPerBeat = int64_t{division_} * 4 / newDenominator;
      if (newTicksPerBeat < 1) return true;
      trackHasTimeSig = true;
      // Tested with the beat length in force so far, so this must stand before the new meter is
      // taken over.
      if (tickInMeasure_ % ticksPerBeat != 0) {
        Message(midi_messages::kOffbeatTimeSignature);
        trackTick_ -= tickInMeasure_;
        tickInMeasure_ = 0;
        current_.beat = 1;
      }
      numerator = data[0];
      denominator = static_cast<int32_t>(newDenominator);
      ticksPerBeat = static_cast<int32_t>(newTicksPerBeat);
      ticksPerMeasure = numerator * ticksPerBeat;
      current_.numerator = numerator;
      current_.denominator = denominator;
      current_.ticksPerBeat = ticksPerBeat;
      current_.ticksPerMeasure = ticksPerMeasure;
      if (atStartOfTrack1) initialTimeSig_ = current_;
      break;
    }
    case kMetaText:
    case kMetaMarker:
    case kMetaCue: {
      std::string LEventRec::*field =
          type == kMetaText ? &LEventRec::text : type == kMetaMarker ? &LEventRec::marker : &LEventRec::cue;
      // A second text of the same kind on one tick gets an event of its own, so the first is not
      // overwritten; texts of different kinds share one event.
      if (!(current_.*field).empty()) {
        Enqueue(current_);
        ClearEvent(current_, ticksPerBeat, trackTick_, measure_, tickInMeasure_);
      }
      // Built from a zero-terminated string, so the text ends at the first zero byte in the data.
      current_.*field = std::string(reinterpret_cast<const char*>(data));
      break;
    }
    default:
      return true;
  }
  pending_ = true;
  return true;
}

void TMidiRead::Enqueue(const LEventRec& event) {
  // An event listed at an edge of the window marks that edge as reached, so LoadTrack makes no
  // further one for it.
  if (event.measure == firstMeasure_ && event.tickInMeasure == 0) startReached_ = true;
  if (int64_t{event.measure} == int64_t{lastMeasure_} + 1 && event.tickInMeasure == 0) endReached_ = true;
  // The usual case within a track: ticks rise, and the event goes to the end without a search.
  if (events_.empty() || event.tick >= events_.back().tick) {
    events_.push_back(event);
    return;
  }
  // The binary search needs events_ sorted by tick, which both ways of inserting preserve.
  const auto later = std::upper_bound(events_.begin(), events_.end(), event.tick,
                                      [](int32_t tick, const LEventRec& listed) { return tick < listed.tick; });
  events_.insert(later, event);
}

// Expects a fresh reader: neither position_ nor events_ is reset here.
bool TMidiRead::ReadAll(bool useDocumentTimeSigs) {
  if (!ReadHeader()) return false;
  timeSigsSeen_ = false;
  // Track 1 comes first, as it makes the window's events and its time signatures serve the tracks
  // behind it. TracksToRead is valid only after ReadHeader.
  for (int track = 1; track <= TracksToRead(); ++track)
    if (!LoadTrack(track, useDocumentTimeSigs)) return false;
  return true;
}

/*
 * Turns a measure's entries into a compact byte stream and back. Packing sizes the whole measure
 * first, grows the output once and then writes through one moving pointer, so PackedSize and
 * PackEntry must agree byte for byte. Unpacking walks the same layout in the same order, and the
 * flag bytes tell it which optional parts follow. The stream holds no entry count, so the caller
 * has to keep it for UnpackMeasure.
 */
#include "packed_music.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace scoredoc::detail {

namespace {

// The entry's first byte.
constexpr uint8_t kVoice2 = 0x01;
constexpr uint8_t kLaunchesVoice2 = 0x02;
constexpr uint8_t kEntryFlags = 0x04;  // its flag bits follow
constexpr uint8_t kTuplets = 0x08;     // its tuplets follow
// A note's last byte.
constexpr uint8_t kTied = 0x01;
constexpr uint8_t kNoteFlags = 0x02;   // its flag bits follow

// Writes at `out`, moving it on.
template <typename T>
void Put(uint8_t*& out, T value) {
  // Copied bytewise because a value may land at any offset, aligned or not. The bytes keep the
  // machine's own order.
  std::memcpy(out, &value, sizeof value);
  out += sizeof value;
}

template <typename T>
T Take(const uint8_t*& in) {
  T value;
  std::memcpy(&value, in, sizeof value);
  in += sizeof value;
  return value;
}

void Require(bool ok, const char* what) {
  if (!ok) throw std::logic_error(std::string("music that cannot be packed: ") + what);
}

// The bytes an entry packs into.
std::size_t PackedSize(const MusicEntry& e) {
  // The fixed 4 are two bytes of duration, one of bits and one of note count. A plain entry with
  // three notes takes 4 + 3 * 4 = 16 bytes; one tuplet adds 4 + 16 = 20.
  std::size_t size = 4 + (e.extraFlags != 0 ? 4 : 0) + (!e.tuplets.empty() ? 4 + 16 * e.tuplets.size() : 0);
  for (const Note& n : e.notes) size += 4 + (n.extraFlags != 0 ? 4 : 0);
  return size;
}

void PackEntry(const MusicEntry& e, uint8_t*& out) {
  Require(e.duration >= 1 && e.duration <= INT16_MAX, "a duration outside 1..32767");
  // The count is stored in a single byte, so 256 notes would read back as 0.
  Require(e.notes.size() <= UINT8_MAX, "too many notes");
  Put(out, static_cast<int16_t>(e.duration));
  *out++ = static_cast<uint8_t>((e.voice2 ? kVoice2 : 0) | (e.launchesVoice2 ? kLaunchesVoice2 : 0) |
                                (e.extraFlags != 0 ? kEntryFlags : 0) | (!e.tuplets.empty() ? kTuplets : 0));
  *out++ = static_cast<uint8_t>(e.notes.size());
  if (e.extraFlags != 0) Put(out, e.extraFlags);
  if (!e.tuplets.empty()) {
    Put(out, static_cast<uint32_t>(e.tuplets.size()));
    for (const Tuplet& t : e.tuplets) {
      Put(out, static_cast<int32_t>(t.count));
      Put(out, static_cast<int32_t>(t.unit));
      Put(out, static_cast<int32_t>(t.refCount));
      Put(out, static_cast<int32_t>(t.refUnit));
    }
  }
  for (const Note& n : e.notes) {
    const Pitch& p = n.pitch;
    Require(p.step >= 0 && p.step <= 6 && p.octave >= INT8_MIN && p.octave <= INT8_MAX && p.alteration >= INT8_MIN &&
                p.alteration <= INT8_MAX,
            "a pitch outside the notation's range");
    *out++ = static_cast<uint8_t>(p.step);
    *out++ = static_cast<uint8_t>(static_cast<int8_t>(p.octave));
    *out++ = static_cast<uint8_t>(static_cast<int8_t>(p.alteration));
    *out++ = static_cast<uint8_t>((n.tied ? kTied : 0) | (n.extraFlags != 0 ? kNoteFlags : 0));
    if (n.extraFlags != 0) Put(out, n.extraFlags);
  }
}

}  // namespace

void PackMeasure(const MeasureMusic& music, std::vector<uint8_t>& out) {
  std::size_t size = 0;
  for (const MusicEntry& e : music) size += PackedSize(e);
  const std::size_t start = out.size();
  out.resize(start + size);
  // Taken only after the resize, which may move the storage.
  uint8_t* at = out.data() + start;
  for (const MusicEntry& e : music) PackEntry(e, at);
}

void UnpackMeasure(const uint8_t* in, std::size_t count, MeasureMusic& out) {
  // Entries already in `out` survive the resize with their old contents, so each field below is
  // assigned even when its part is absent from the stream.
  out.resize(count);
  for (MusicEntry& e : out) {
    e.duration = Take<int16_t>(in);
    const uint8_t bits = *in++;
    const uint8_t notes = *in++;
    e.voice2 = (bits & kVoice2) != 0;
    e.launchesVoice2 = (bits & kLaunchesVoice2) != 0;
    e.extraFlags = (bits & kEntryFlags) != 0 ? Take<uint32_t>(in) : 0;
    e.tuplets.clear();
    if ((bits & kTuplets) != 0) {
      const auto tuplets = Take<uint32_t>(in);
      for (uint32_t i = 0; i < tuplets; ++i) {
        Tuplet& t = e.tuplets.emplace_back();
        t.count = Take<int32_t>(in);
        t.unit = Take<int32_t>(in);
        t.refCount = Take<int32_t>(in);
        t.refUnit = Take<int32_t>(in);
      }
    }
    e.notes.resize(notes);
    for (Note& n : e.notes) {
      n.pitch.step = *in++;
      // The cast restores the sign: octave -1 is stored as 0xFF and would otherwise read back as
      // 255.
      n.pitch.octave = static_cast<int8_t>(*in++);
      n.pitch.alteration = static_cast<int8_t>(*in++);
      const uint8_t noteBits = *in++;
      n.tied = (noteBits & kTied) != 0;
      n.extraFlags = (noteBits & kNoteFlags) != 0 ? Take<uint32_t>(in) : 0;
    }
  }
}

}  // namespace scoredoc::detail

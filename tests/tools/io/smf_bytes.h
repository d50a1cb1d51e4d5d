// Small Standard MIDI File images for the tests, written byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A variable-length number.
inline Bytes Number(uint32_t value) {
  // The lowest seven bits come last with the top bit clear, and each higher group goes in front
  // with 0x80 set. 0 gives the single byte 00; 200 gives 81 48.
  Bytes bytes{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return bytes;
}

// Big-endian, high byte first: Long(6) is 00 00 00 06.
inline Bytes Long(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

// The 6 counts the bytes of the three 16-bit fields after it, so Header(1, 2, 480) ends in 00 01
// 00 02 01 E0.
inline Bytes Header(uint16_t format, uint16_t tracks, uint16_t division) {
  return Cat({{'M', 'T', 'h', 'd'},
              Long(6),
              {static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format), static_cast<uint8_t>(tracks >> 8),
               static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)}});
}

// The length is the body's size as given. Nothing here appends an end-of-track event, so the body
// has to bring its own.
inline Bytes Track(const Bytes& body) { return Cat({{'M', 'T', 'r', 'k'}, Long(static_cast<uint32_t>(body.size())), body}); }

inline Bytes Meta(uint32_t delta, uint8_t type, const Bytes& data) {
  return Cat({Number(delta), {0xFF, type}, Number(static_cast<uint32_t>(data.size())), data});
}
inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Writes the low 24 bits: 500000 becomes 07 A1 20, and anything above 0xFFFFFF loses its top byte.
inline Bytes Tempo(uint32_t delta, uint32_t microseconds) {
  return Meta(delta, 0x51,
              {static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
               static_cast<uint8_t>(microseconds)});
}
// The denominator is given as a power of two, so 6/8 is numerator 6, power 3.
inline Bytes TimeSig(uint32_t delta, uint8_t numerator, uint8_t power) {
  return Meta(delta, 0x58, {numerator, power, 24, 8});
}
inline Bytes Marker(uint32_t delta, const std::string& text) { return Meta(delta, 0x06, Text(text)); }
inline Bytes EndOfTrack(uint32_t delta) { return Meta(delta, 0x2F, {}); }
// The status byte is repeated for each note, without running status; key must stay below 128 to be
// a data byte.
inline Bytes NoteOn(uint32_t delta, uint8_t key) { return Cat({Number(delta), {0x90, key, 100}}); }

// A format 0 or 1 file of the given tracks' bodies.
inline Bytes File(uint16_t format, uint16_t division, std::initializer_list<Bytes> bodies) {
  Bytes all = Header(format, static_cast<uint16_t>(bodies.size()), division);
  for (const Bytes& body : bodies) {
    const Bytes track = Track(body);
    all.insert(all.end(), track.begin(), track.end());
  }
  return all;
}

}  // namespace smf

// TInstrumentList: a snapshot of one document's instrument setup (the
// instrument usage records and the instrument definitions with their names),
// taken from the current document and written into another current document,
// so that a batch of files plays with the same instruments. The host's record
// contents are kept byte for byte and never interpreted.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Instrument usage ('O\x04PL'), key (n = 1, 2 ..., 0).
constexpr EXTAG kTagInstrumentUsage = MakeExtag('O', '\x04', 'P', 'L');
// Instrument definition ('otOC'), key (n = 1, 2 ..., 0).
constexpr EXTAG kTagInstrumentDefinition = MakeExtag('o', 't', 'O', 'C');
// The name of definition n is the text kTagInstrumentTexts ('otoc') under the
// key (n, 0).

#pragma pack(push, 1)
// One instrument usage record as the host keeps it.
struct EDTInstrumentUsage {
  std::array<uint8_t, 48> bytes{};  // the host's record, not interpreted
};
static_assert(sizeof(EDTInstrumentUsage) == 48, "instrument usage record is 48 bytes");

// One instrument definition record as the host keeps it.
struct EDTInstrumentDefinition {
  std::array<uint8_t, 12> bytes{};  // the host's record, not interpreted
};
static_assert(sizeof(EDTInstrumentDefinition) == 12, "instrument definition record is 12 bytes");
#pragma pack(pop)

// An instrument definition with its name (8-bit text, empty when the document
// holds no name for it).
struct TInstrumentDefinition {
  EDTInstrumentDefinition Record;
  std::string Name;
};

class TInstrumentList {
 public:
  TInstrumentList() = default;

  // Appends the current document's usage records and definitions, each read
  // from number 1 upwards until the first number without a record (at most
  // kMaxRecords of each). Called once, on a fresh object.
  void Load();
  // Writes the snapshot into the current document under numbers 1 .. count of
  // each kind; records with higher numbers stay as they are. The result of a
  // single write is not checked.
  void Save() const;

  const std::vector<EDTInstrumentUsage>& Usage() const { return usage_; }
  const std::vector<TInstrumentDefinition>& Definitions() const { return definitions_; }

  // Record numbers are 16-bit: a list never holds more records of a kind.
  static constexpr int kMaxRecords = 32767;

 private:
  std::vector<EDTInstrumentUsage> usage_;
  std::vector<TInstrumentDefinition> definitions_;
};

#include "tools/io/instrument_list.h"

#include <cstdlib>
#include <memory>

#include "host/fx_records.h"
#include "host/record_arrays.h"

namespace {

// A text the host's string reader handed out; freed with std::free.
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using HostText = std::unique_ptr<char, FreeText>;

// The name of instrument definition n; empty when the document holds none.
std::string LoadName(int n) {
  char* raw = nullptr;
  if (!fx_loadotherstring(kTagInstrumentTexts, n, 0, raw)) return {};
  const HostText text(raw);
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

void TInstrumentList::Load() {
  for (int n = 1; n <= kMaxRecords; ++n) {
    EDTInstrumentUsage usage;
    if (!fx_loadother(kTagInstrumentUsage, n, 0, &usage, sizeof usage)) break;
    usage_.push_back(usage);
  }
  for (int n = 1; n <= kMaxRecords; ++n) {
    TInstrumentDefinition definition;
    if (!fx_loadother(kTagInstrumentDefinition, n, 0, &definition.Record, sizeof definition.Record)) break;
    definition.Name = LoadName(n);
    definitions_.push_back(std::move(definition));
  }
}

void TInstrumentList::Save() const {
  // The vectors hold at most kMaxRecords each, so every number fits 16 bits.
  int n = 1;
  for (const EDTInstrumentUsage& usage : usage_) {
    fx_saveother(kTagInstrumentUsage, n, 0, &usage, sizeof usage);
    ++n;
  }
  n = 1;
  for (const TInstrumentDefinition& definition : definitions_) {
    fx_saveother(kTagInstrumentDefinition, n, 0, &definition.Record, sizeof definition.Record);
    fx_saveotherstring(kTagInstrumentTexts, n, 0, definition.Name.c_str());
    ++n;
  }
}

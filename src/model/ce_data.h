// The base of the record objects: one tagged host record held with its
// buffer, and the keys it was read under.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

class CEData {
 public:
  CEData() = default;
  CEData(const CEData&) = default;
  CEData& operator=(const CEData&) = default;
  virtual ~CEData() = default;

  std::vector<uint8_t> Record;  // the record's buffer; its size is the buffer size
  EXTAG Tag = 0;                // the record's tag
  int16_t Number = 0;           // first key
  int16_t Index = 0;            // second key
};

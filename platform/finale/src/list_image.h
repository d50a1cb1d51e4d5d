// The records of one list of the record store, (group, sub, index), from an
// index on, as an undo step keeps a list: each record's index, and the bytes
// of all of them one after the other in one buffer, so that keeping a list
// costs a few allocations however many records it holds.
#pragma once

#include "record_bytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace finale_standin::detail {

class ListImage {
 public:
  explicit ListImage(int64_t from = 0) : from_(from) {}
  // The first index the image covers: it holds the list's records from there on.
  int64_t From() const { return from_; }
  // Room for this many records of this many bytes in all.
  void Reserve(size_t records, size_t bytes) {
    records_.reserve(records);
    bytes_.reserve(bytes);
  }
  // Appends a record; indexes come in ascending order, from From() on.
  void Add(int64_t index, RecordBytes bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    records_.push_back({index, bytes_.size()});
  }
  // Appends the records of `later`, whose indexes all follow these.
  void Append(const ListImage& later) {
    Reserve(records_.size() + later.records_.size(), bytes_.size() + later.bytes_.size());
    for (size_t i = 0; i < later.Size(); ++i) Add(later.Index(i), later.Bytes(i));
  }
  size_t Size() const { return records_.size(); }
  int64_t Index(size_t i) const { return records_[i].index; }
  RecordBytes Bytes(size_t i) const {
    const size_t begin = i == 0 ? 0 : records_[i - 1].end;
    return RecordBytes(bytes_.data() + begin, records_[i].end - begin);
  }
  // The bytes kept: the records' and their indexes'.
  size_t KeptBytes() const { return bytes_.size() + records_.size() * sizeof(Record); }

 private:
  struct Record {
    int64_t index = 0;
    size_t end = 0;  // where its bytes end in bytes_
  };
  int64_t from_ = 0;
  std::vector<Record> records_;
  std::vector<uint8_t> bytes_;
};

}  // namespace finale_standin::detail

// A read-only JSON tree for the score document reader: the whole text parsed
// in one pass into a flat table of values, strings seen where they stand in
// the text (only those with escapes are decoded, into storage of their own).
// It takes exactly the texts the general JSON library the writer uses takes
// (RFC 8259, a UTF-8 byte order mark skipped, a NUL byte outside a string
// ending the text), and reads numbers as it does: a whole number signed or
// unsigned as it fits 64 bits, any other as a double, refused when not
// finite. A text it refuses is handed back as refused, without a place: the
// reader then asks the library for its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scoredoc::detail {

class JsonTree;

// A value of a JSON tree; valid while the tree lives.
class JsonValue {
 public:
  enum class Kind : uint8_t { kNull, kBoolean, kInteger, kUnsigned, kFloat, kString, kArray, kObject };

  bool is_object() const { return kind_ == Kind::kObject; }
  bool is_array() const { return kind_ == Kind::kArray; }
  bool is_string() const { return kind_ == Kind::kString; }
  bool is_boolean() const { return kind_ == Kind::kBoolean; }
  // A whole number (signed or unsigned); an unsigned one is a whole number
  // written without a minus sign.
  bool is_number_integer() const { return kind_ == Kind::kInteger || kind_ == Kind::kUnsigned; }
  bool is_number_unsigned() const { return kind_ == Kind::kUnsigned; }

  bool Boolean() const { return boolean_; }
  int64_t Signed() const { return static_cast<int64_t>(whole_); }
  uint64_t Unsigned() const { return whole_; }
  std::string_view Text() const { return text_; }

  // Members of an array or object, in the order written.
  std::size_t size() const { return count_; }
  // The array's element `i`.
  const JsonValue& operator[](std::size_t i) const;
  // The object's member `name`; of a name given twice, the last (as the
  // library keeps it). Only for a name the object holds.
  const JsonValue& operator[](std::string_view name) const { return *Find(name); }
  bool contains(std::string_view name) const { return Find(name) != nullptr; }
  // The object's names, in the order written (a name given twice twice).
  std::string_view Name(std::size_t i) const;

 private:
  friend class JsonTree;
  friend class JsonParser;
  const JsonValue* Find(std::string_view name) const;

  const JsonTree* tree_ = nullptr;
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  uint64_t whole_ = 0;  // an integer's bits
  std::string_view text_;
  uint32_t first_ = 0;  // a container's first member in the tree's member table
  uint32_t count_ = 0;
};

class JsonTree {
 public:
  // Parses `text`, which the tree then holds; null, leaving the text as it
  // was, when it is not JSON the library takes.
  static std::unique_ptr<const JsonTree> Parse(std::string& text);

  const JsonValue& Root() const { return values_[root_]; }

  // Its values point into it.
  JsonTree(const JsonTree&) = delete;
  JsonTree& operator=(const JsonTree&) = delete;

 private:
  friend class JsonValue;
  friend class JsonParser;
  JsonTree() = default;

  struct Member {
    std::string_view name;  // empty for an array's element
    uint32_t value;
  };

  std::string text_;
  std::deque<std::string> decoded_;  // strings with escapes, decoded
  std::vector<JsonValue> values_;
  std::vector<Member> members_;  // each container's members together
  uint32_t root_ = 0;
};

inline const JsonValue& JsonValue::operator[](std::size_t i) const {
  return tree_->values_[tree_->members_[first_ + i].value];
}

inline std::string_view JsonValue::Name(std::size_t i) const { return tree_->members_[first_ + i].name; }

inline const JsonValue* JsonValue::Find(std::string_view name) const {
  for (uint32_t i = count_; i > 0; --i) {
    const JsonTree::Member& m = tree_->members_[first_ + i - 1];
    if (m.name == name) return &tree_->values_[m.value];
  }
  return nullptr;
}

}  // namespace scoredoc::detail

#include "json_tree.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace scoredoc::detail {

// Parses a tree's text without recursion: the containers open at a place are
// a stack, their members gathered until each closes.
class JsonParser {
 public:
  explicit JsonParser(JsonTree& tree)
      : tree_(tree), p_(tree.text_.data()), end_(tree.text_.data() + tree.text_.size()) {}

  bool Run() {
    // A byte order mark is skipped; a first byte 0xEF must start one.
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
      if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
        return false;
      p_ += 3;
    }
    std::string_view name;  // the name of the value about to be read, in an object
    for (;;) {
      // A value.
      SkipSpace();
      uint32_t done = 0;  // the value read, once read
      const char c = Peek();
      if (c == '{' || c == '[') {
        ++p_;
        open_.push_back({NewValue(c == '{' ? JsonValue::Kind::kObject : JsonValue::Kind::kArray), name,
                         static_cast<uint32_t>(pending_.size())});
        SkipSpace();
        if (Peek() == (c == '{' ? '}' : ']')) {
          ++p_;
          done = Close(name);
        } else if (c == '{') {
          if (!Name(name)) return false;
          continue;
        } else {
          name = {};
          continue;
        }
      } else if (!Scalar(done)) {
        return false;
      }
      // After a value: the next member, or the end of containers.
      for (;;) {
        if (open_.empty()) {
          tree_.root_ = done;
          SkipSpace();
          return Peek() == '\0';
        }
        pending_.push_back({name, done});
        SkipSpace();
        const bool inObject = tree_.values_[open_.back().value].kind_ == JsonValue::Kind::kObject;
        const char next = Peek();
        if (next == ',') {
          ++p_;
          if (inObject) {
            if (!Name(name)) return false;
          } else {
            name = {};
          }
          break;
        }
        if (next != (inObject ? '}' : ']')) return false;
        ++p_;
        done = Close(name);
      }
    }
  }

 private:
  struct Open {
    uint32_t value;
    std::string_view name;  // its name in the container holding it
    uint32_t mark;          // where its members start among the pending ones
  };

  // The end of the text, or a NUL byte outside a string, ends the input.
  char Peek() const { return p_ != end_ ? *p_ : '\0'; }
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  uint32_t NewValue(JsonValue::Kind kind) {
    JsonValue& v = tree_.values_.emplace_back();
    v.tree_ = &tree_;
    v.kind_ = kind;
    return static_cast<uint32_t>(tree_.values_.size() - 1);
  }

  // Closes the innermost container: its members move to the tree's table.
  // Returns it, with its own name in `name`.
  uint32_t Close(std::string_view& name) {
    const Open open = open_.back();
    open_.pop_back();
    JsonValue& v = tree_.values_[open.value];
    v.first_ = static_cast<uint32_t>(tree_.members_.size());
    v.count_ = static_cast<uint32_t>(pending_.size() - open.mark);
    tree_.members_.insert(tree_.members_.end(), pending_.begin() + open.mark, pending_.end());
    pending_.resize(open.mark);
    name = open.name;
    return open.value;
  }

  // A member's name and its colon.
  bool Name(std::string_view& name) {
    SkipSpace();
    if (Peek() != '"' || !String(name)) return false;
    SkipSpace();
    if (Peek() != ':') return false;
    ++p_;
    return true;
  }

  bool Scalar(uint32_t& done) {
    const char c = Peek();
    if (c == '"') {
      std::string_view text;
      if (!String(text)) return false;
      done = NewValue(JsonValue::Kind::kString);
      tree_.values_[done].text_ = text;
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(done);
    for (const auto& [word, kind, value] : {std::tuple{std::string_view("true"), JsonValue::Kind::kBoolean, true},
                                             std::tuple{std::string_view("false"), JsonValue::Kind::kBoolean, false},
                                             std::tuple{std::string_view("null"), JsonValue::Kind::kNull, false}}) {
      if (c != word[0]) continue;
      if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
      p_ += word.size();
      done = NewValue(kind);
      tree_.values_[done].boolean_ = value;
      return true;
    }
    return false;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool Number(uint32_t& done) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ != end_ && *p_ == '0') {
      ++p_;
    } else if (p_ != end_ && Digit(*p_)) {
      while (p_ != end_ && Digit(*p_)) ++p_;
    } else {
      return false;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
      whole = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
      whole = false;
    }
    if (whole) {
      // Signed with a minus sign, unsigned without; a number beyond 64 bits
      // is a double.
      if (negative) {
        int64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc()) {
          done = NewValue(JsonValue::Kind::kInteger);
          tree_.values_[done].whole_ = static_cast<uint64_t>(value);
          return true;
        }
      } else {
        uint64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc()) {
          done = NewValue(JsonValue::Kind::kUnsigned);
          tree_.values_[done].whole_ = value;
          return true;
        }
      }
    }
    // A double too large to hold is refused.
    const std::string token(start, p_);
    if (!std::isfinite(std::strtod(token.c_str(), nullptr))) return false;
    done = NewValue(JsonValue::Kind::kFloat);
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hexadecimal digits after "\u".
  bool CodeUnit(uint32_t& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = HexDigit(*p_++);
      if (d < 0) return false;
      unit = unit * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }

  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The bytes of one UTF-8 character after its first byte `lead`: whether
  // they follow the encoding's rules (no overlong forms, no surrogates,
  // nothing beyond U+10FFFF).
  bool Utf8Tail(unsigned char lead) {
    int more = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead == 0xE0) {
      more = 2, lo = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
      more = 2;
    } else if (lead == 0xED) {
      more = 2, hi = 0x9F;
    } else if (lead == 0xF0) {
      more = 3, lo = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      more = 3;
    } else if (lead == 0xF4) {
      more = 3, hi = 0x8F;
    } else {
      return false;
    }
    for (int i = 0; i < more; ++i, lo = 0x80, hi = 0xBF) {
      if (p_ == end_) return false;
      const auto b = static_cast<unsigned char>(*p_);
      if (b < lo || b > hi) return false;
      ++p_;
    }
    return true;
  }

  // Skips eight bytes at a time while none of them is a quote, a backslash,
  // a control character or part of a longer UTF-8 character (the test may
  // stop early, never late: the bytes after are looked at one by one).
  void SkipPlain() {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    const auto zeroByte = [](uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    while (end_ - p_ >= 8) {
      uint64_t w = 0;
      std::memcpy(&w, p_, sizeof w);
      if (((w - kOnes * 0x20) & ~w & kHighs) != 0 || zeroByte(w ^ (kOnes * '"')) != 0 ||
          zeroByte(w ^ (kOnes * '\\')) != 0 || (w & kHighs) != 0)
        return;
      p_ += 8;
    }
  }

  // A string, at its opening quote: seen in the text, or decoded into the
  // tree's storage when it holds escapes.
  bool String(std::string_view& out) {
    ++p_;
    const char* start = p_;
    std::string* decoded = nullptr;
    for (;;) {
      if (decoded == nullptr) SkipPlain();
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (decoded == nullptr) decoded = &tree_.decoded_.emplace_back(start, p_);
        ++p_;
        if (p_ == end_) return false;
        const char e = *p_++;
        switch (e) {
          case '"': *decoded += '"'; break;
          case '\\': *decoded += '\\'; break;
          case '/': *decoded += '/'; break;
          case 'b': *decoded += '\b'; break;
          case 'f': *decoded += '\f'; break;
          case 'n': *decoded += '\n'; break;
          case 'r': *decoded += '\r'; break;
          case 't': *decoded += '\t'; break;
          case 'u': {
            uint32_t cp = 0;
            if (!CodeUnit(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              uint32_t low = 0;
              if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
              p_ += 2;
              if (!CodeUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(*decoded, cp);
            break;
          }
          default:
            return false;
        }
        continue;
      }
      const char* at = p_++;
      if (c >= 0x80 && !Utf8Tail(c)) return false;
      if (decoded != nullptr) decoded->append(at, p_);
    }
    out = decoded != nullptr ? std::string_view(*decoded) : std::string_view(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }

  JsonTree& tree_;
  const char* p_;
  const char* end_;
  std::vector<Open> open_;
  std::vector<JsonTree::Member> pending_;
};

std::unique_ptr<const JsonTree> JsonTree::Parse(std::string& text) {
  std::unique_ptr<JsonTree> tree(new JsonTree);
  tree->text_ = std::move(text);
  if (!JsonParser(*tree).Run()) {
    text = std::move(tree->text_);
    return nullptr;
  }
  return tree;
}

}  // namespace scoredoc::detail

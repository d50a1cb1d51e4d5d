/*
 * Evaluates arithmetic text from left to right with one token of lookahead and no syntax tree.
 * Parse looks at the state on top of the stack and the token from NextToken, then either shifts
 * the token or lets Reduce replace finished operands by their value. GotoState picks the state of
 * that value from the entry below it. A syntax error sets TokenError and stops the loop, while a
 * numeric error sets MathError and normally lets parsing run on. Either one makes the result 0.
 */
#include "forms/math_parser.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// ln of the largest and smallest powers the evaluator computes.
constexpr double kMaxExponent = 11356;
constexpr double kTrigLimit = 9e18;
constexpr double kIntegerLimit = 1e9;
constexpr int kMaxExponentDigits = 4;
// Length of the longest names in kFunctions; IsFunc rejects anything longer before comparing, so a
// longer function name needs a higher limit.
constexpr int kMaxFuncName = 5;
// Doubles in [-2^63, 2^63) convert to 64-bit integers exactly.
constexpr double kInt64Bound = 9223372036854775808.0;

constexpr const char* kFunctions[] = {"ABS", "ATAN", "COS", "EXP", "LN", "ROUND", "SIN", "RND", "SQRT", "SQR", "TRUNC"};

bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char16_t c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
char16_t Upper(char16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 'a' + 'A') : c; }

// Halves go to the even neighbour.
double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double diff = x - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1;
  // 2.5 has floor 2, which is even, and gives 2; 3.5 gives 4; -2.5 has floor -3 and gives -2.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}


}  // namespace

TMathParser::TMathParser(TComponent* owner) : TComponent(owner) {}

void TMathParser::Error(uint8_t code) {
  TokenError = code;
  // Steps back to the start of the offending token. At the end of the text TokenLen is 0 and
  // Position stays.
  Position -= TokenLen;
}

bool TMathParser::IsFunc(const std::u16string& name) {
  if (name.size() > kMaxFuncName) return false;
  std::string upper;
  // NextToken passes only ASCII letters, digits and underscores, so narrowing to char loses
  // nothing.
  for (char16_t c : name) upper += static_cast<char>(Upper(c));
  for (const char* function : kFunctions) {
    if (upper == function) {
      CurrToken.FuncName = upper;
      return true;
    }
  }
  return false;
}

bool TMathParser::IsVar(const std::u16string& name, double& value) {
  bool found = false;
  // Without a handler the name counts as unknown.
  if (OnGetVar) OnGetVar(this, UnicodeString(name), value, found);
  return found;
}

TMathParser::TokenTypes TMathParser::NextToken() {
  TokenLen = 0;
  while (Position <= input_.size() && input_[Position - 1] == ' ') ++Position;
  if (Position > input_.size()) return EOL;
  const size_t start = Position - 1;
  const char16_t c = Upper(input_[start]);
  // Position stays on the "!"; Parse decides what it means from the current state.
  if (c == '!') return ERR;

  if (IsDigit(c) || c == '.') {
    size_t end = start;
    bool point = false;
    // A second point ends the number: "1.2.3" yields 1.2 and then .3, which Parse rejects for want
    // of an operator.
    while (end < input_.size() && (IsDigit(input_[end]) || (input_[end] == '.' && !point))) {
      point = point || input_[end] == '.';
      ++end;
    }
    if (end - start == 1 && input_[start] == '.') return Bad;
    if (end < input_.size() && Upper(input_[end]) == 'E') {
      ++end;
      if (end < input_.size() && (input_[end] == '+' || input_[end] == '-')) ++end;
      // A fifth exponent digit is left over as the start of the next token.
      for (int digits = 0; digits < kMaxExponentDigits && end < input_.size() && IsDigit(input_[end]); ++digits) ++end;
    }
    std::string text(input_.begin() + static_cast<std::ptrdiff_t>(start), input_.begin() + static_cast<std::ptrdiff_t>(end));
    if (text[0] == '.') text.insert(0, "0");
    const size_t lead = text.size() - (end - start);  // the "0" put in front
    double value = 0;
    const auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || stop != text.data() + text.size()) {
      // A number the conversion cannot read ("1E", "2E+") or cannot hold.
      MathError = true;
      TokenError = kBadNumber;
      // Converts the stopping point back to an input offset. For ".5E" the text is "0.5E" and
      // conversion stops at 3; less the added "0" that is 2, so Position names the "E". A number
      // out of range puts Position just behind it.
      const size_t failing = status == std::errc() ? static_cast<size_t>(stop - text.data()) - lead : end - start;
      Position = static_cast<uint32_t>(start + failing + 1);
      return Bad;
    }
    CurrToken.Value = value;
    TokenLen = static_cast<uint32_t>(end - start);
    Position += TokenLen;
    return Num;
  }

  if (!IsLetter(c)) {
    TokenTypes type = Bad;
    switch (c) {
      case '+': type = Plus; break;
      case '-': type = Minus; break;
      case '*': type = Times; break;
      case '/': type = Divide; break;
      case '^': type = Expo; break;
      case '(': type = OParen; break;
      case ')': type = CParen; break;
      default: return Bad;
    }
    TokenLen = 1;
    ++Position;
    return type;
  }

  size_t end = start;
  while (end < input_.size() && IsNameChar(input_[end])) ++end;
  const std::u16string name = input_.substr(start, end - start);
  const auto length = static_cast<uint32_t>(name.size());
  // Function names and MOD are tested before variables, so OnGetVar is never asked for a name such
  // as "sin" or "mod".
  if (IsFunc(name)) {
    TokenLen = length;
    Position += length;
    return Func;
  }
  if (name.size() == 3 && Upper(name[0]) == 'M' && Upper(name[1]) == 'O' && Upper(name[2]) == 'D') {
    TokenLen = length;
    Position += length;
    return Modu;
  }
  // An unknown name leaves TokenLen at 0, so Error does not step back and Position ends behind the
  // name.
  Position += length;
  double value = 0;
  if (IsVar(name, value)) {
    CurrToken.Value = value;
    TokenLen = length;
    return Num;
  }
  return Bad;
}

void TMathParser::Push(const TokenRec& token) {
  // Entry 0 is unused and Parse's base record takes entry 1, so 13 open parentheses leave room for
  // just one number. Only Shift can meet a full stack, because Reduce pops at least one entry
  // before it pushes.
  if (StackTop == kStackSize) {
    TokenError = kStackFull;
    return;
  }
  Stack[++StackTop] = token;
}

// There is no check for an empty stack; the state Parse reduces from guarantees that the
// production's entries are there.
TMathParser::TokenRec TMathParser::Pop() { return Stack[StackTop--]; }

void TMathParser::Shift(uint8_t state) {
  CurrToken.State = state;
  // The push must precede NextToken, which overwrites the value or function name in CurrToken.
  Push(CurrToken);
  TokenType = NextToken();
}

double TMathParser::Apply(const std::string& name, double x) {
  // Both arguments are computed before the range test, so LN and SQRT guard their own calls. A
  // rejected argument is returned unchanged, but MathError discards it in the end.
  auto checked = [this, x](bool inRange, double result) {
    if (inRange) return result;
    MathError = true;
    return x;
  };
  if (name == "ABS") return std::fabs(x);
  if (name == "ATAN") return std::atan(x);
  if (name == "COS") return checked(std::fabs(x) <= kTrigLimit, std::cos(x));
  if (name == "EXP") return checked(x >= -kMaxExponent && x <= kMaxExponent, std::exp(x));
  if (name == "LN") return checked(x > 0, x > 0 ? std::log(x) : x);
  if (name == "ROUND") return checked(x >= -kIntegerLimit && x <= kIntegerLimit, RoundHalfEven(x));
  if (name == "SIN") return checked(std::fabs(x) <= kTrigLimit, std::sin(x));
  // Random() lies in [0, 1), so RND(3) lies in [-3, 3).
  if (name == "RND") return checked(x >= 0 && x <= kTrigLimit, Random() * 2 * x - x);
  if (name == "SQRT") return checked(x >= 0, x >= 0 ? std::sqrt(x) : x);
  if (name == "TRUNC") return checked(x >= -kIntegerLimit && x <= kIntegerLimit, std::trunc(x));
  return x;  // "SQR" is a known name without a computation of its own
}

// Replaces the entries of one grammar rule by a single value. Productions 1, 2, 4, 5, 7 and 100
// are the binary operators, 9 is negation, 14 parentheses and 16 a function call; the rest pass a
// value on.
void TMathParser::Reduce(int production) {
  TokenRec result;
  switch (production) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 100: {
      // The right operand lies on top: 7 - 2 pops 2, then the operator, then 7.
      const double right = Pop().Value;
      Pop();
      const double left = Pop().Value;
      switch (production) {
        case 1: result.Value = left + right; break;
        case 2: result.Value = left - right; break;
        case 4: result.Value = left * right; break;
        case 5:
          if (right == 0) {
            // The result stays 0 and parsing continues, so a syntax error further on is still
            // found.
            MathError = true;
          } else {
            result.Value = left / right;
          }
          break;
        case 7: {
          // Powers go through the logarithm, so a base of 0 or below is a numeric error, even in
          // 0^2. The negated range test below also catches an exponent that is not a number.
          const double exponent = left > 0 ? right * std::log(left) : 0;
          if (left <= 0 || !(exponent >= -kMaxExponent && exponent <= kMaxExponent)) {
            MathError = true;
          } else {
            result.Value = std::exp(exponent);
          }
          break;
        }
        default: {
          // Both operands rounded to 64-bit integers; a value that is not
          // finite or does not fit is a numeric error like a zero divisor.
          const double l = RoundHalfEven(left);
          const double r = RoundHalfEven(right);
          const auto fits = [](double v) { return std::isfinite(v) && v >= -kInt64Bound && v < kInt64Bound; };
          if (!fits(l) || !fits(r) || r == 0) {
            MathError = true;
          } else {
            // The range test must come first, since converting a double that does not fit is
            // undefined. The remainder takes the dividend's sign: -7 MOD 3 gives -1.
            const auto dividend = static_cast<int64_t>(l);
            const auto divisor = static_cast<int64_t>(r);
            // -2^63 % -1 overflows in C++; its remainder is 0.
            result.Value = divisor == -1 ? 0 : static_cast<double>(dividend % divisor);
          }
          break;
        }
      }
      break;
    }
    // These rules lift an operand to the next precedence level; only its state changes.
    case 3:
    case 6:
    case 8:
    case 10:
    case 12:
    case 15:
      result.Value = Pop().Value;
      break;
    case 9:
      result.Value = 0 - Pop().Value;
      Pop();
      break;
    case 14:
      Pop();
      result.Value = Pop().Value;
      Pop();
      break;
    case 16: {
      Pop();
      const double argument = Pop().Value;
      Pop();
      // The function name lies deepest, below the opening parenthesis, argument and closing
      // parenthesis.
      const TokenRec function = Pop();
      result.Value = Apply(function.FuncName, argument);
      break;
    }
    default:
      throw Exception("Invalid reduction");
  }
  // GotoState reads the entry the pops uncovered, so it must run before the push.
  result.State = GotoState(production);
  // This overwrites CurrToken although the lookahead is already read. Nothing is lost: no state
  // reached by a reduction shifts a number or a function, the tokens that carry data.
  CurrToken = result;
  Push(CurrToken);
}

// Chooses the state after a reduction from the uncovered entry. In 2 + 3 * 4 the 3 lies above "+"
// (state 12) and reaches state 21, where "*" is shifted before the sum is formed; the product
// returns to 21 and is then added.
uint8_t TMathParser::GotoState(int production) const {
  const uint8_t top = Stack[StackTop].State;
  const bool operandContext = top == 0 || top == 9 || (top >= 12 && top <= 16) || top == 20 || top == 40;
  switch (production) {
    case 1:
    case 2:
    case 3:
      if (top == 0) return 1;
      if (top == 9) return 19;
      if (top == 20) return 28;
      break;
    case 4:
    case 5:
    case 6:
      if (top == 0 || top == 9 || top == 20) return 2;
      if (top == 12) return 21;
      if (top == 13) return 22;
      break;
    case 7:
    case 8:
    case 100:
      if (top == 0 || top == 9 || top == 12 || top == 13 || top == 20) return 3;
      if (top == 14) return 23;
      if (top == 15) return 24;
      if (top == 16) return 25;
      if (top == 40) return 80;
      break;
    case 9:
    case 10:
      if (operandContext) return 4;
      break;
    case 11:
    case 12:
      if (operandContext) return 6;
      if (top == 5) return 17;
      break;
    case 13:
    case 14:
    case 15:
    case 16:
      if (operandContext || top == 5) return 8;
      break;
    default:
      break;
  }
  throw Exception("Bad token state");
}

void TMathParser::Parse() {
  input_ = ParseString.u16();
  Position = 1;
  StackTop = 0;
  TokenError = 0;
  MathError = false;
  ParseError = false;
  // The base record with state 0 gives the loop a state to read before the first token is shifted.
  CurrToken = TokenRec();
  Push(CurrToken);
  TokenType = NextToken();

  bool accepted = false;
  // MathError is not tested here; only syntax errors and acceptance end the loop.
  while (!accepted && TokenError == 0) {
    switch (Stack[StackTop].State) {
      case 0:
      case 9:
      case 12:
      case 13:
      case 14:
      case 15:
      case 16:
      case 20:
      case 40:
        switch (TokenType) {
          case Num: Shift(10); break;
          case Func: Shift(11); break;
          case Minus: Shift(5); break;
          case OParen: Shift(9); break;
          case ERR:
            // A "!" in place of an operand ends the parse as a numeric error, so OnParseError is
            // not called.
            MathError = true;
            accepted = true;
            break;
          default: Error(kOperandExpected); break;
        }
        break;
      case 1:
        switch (TokenType) {
          case EOL: accepted = true; break;
          case Plus: Shift(12); break;
          case Minus: Shift(13); break;
          default: Error(kOperatorExpected); break;
        }
        break;
      case 2:
        if (TokenType == Times) {
          Shift(14);
        } else if (TokenType == Divide) {
          Shift(15);
        } else {
          Reduce(3);
        }
        break;
      case 3:
        if (TokenType == Modu) {
          Shift(40);
        } else {
          Reduce(6);
        }
        break;
      case 4:
        // Shifting a further "^" before reducing makes powers group from the right: 2^3^2 is 2^9 =
        // 512.
        if (TokenType == Expo) {
          Shift(16);
        } else {
          Reduce(8);
        }
        break;
      case 5:
        // A second minus is not accepted here: 2 - -3 parses, --3 does not.
        switch (TokenType) {
          case Num: Shift(10); break;
          case Func: Shift(11); break;
          case OParen: Shift(9); break;
          default: Error(kOperandExpected); break;
        }
        break;
      case 6: Reduce(10); break;
      case 8: Reduce(12); break;
      case 10: Reduce(15); break;
      case 11:
        if (TokenType == OParen) {
          Shift(20);
        } else {
          Error(kParenAfterFunction);
        }
        break;
      // Negation is reduced before a following "^" is considered, so -2^2 has the base -2 and is a
      // numeric error.
      case 17: Reduce(9); break;
      case 19:
      case 28:
        switch (TokenType) {
          case Plus: Shift(12); break;
          case Minus: Shift(13); break;
          // State 27 closes plain parentheses, 29 a function call, which has one more entry to
          // pop.
          case CParen: Shift(Stack[StackTop].State == 19 ? 27 : 29); break;
          default: Error(kOperatorOrCloseExpected); break;
        }
        break;
      case 21:
      case 22: {
        const int production = Stack[StackTop].State == 21 ? 1 : 2;
        if (TokenType == Times) {
          Shift(14);
        } else if (TokenType == Divide) {
          Shift(15);
        } else {
          Reduce(production);
        }
        break;
      }
      // Reducing without a look at the next token groups from the left: 8/4/2 is (8/4)/2 = 1.
      case 23: Reduce(4); break;
      case 24: Reduce(5); break;
      case 25: Reduce(7); break;
      case 27: Reduce(14); break;
      case 29: Reduce(16); break;
      case 80: Reduce(100); break;
      default: throw Exception("Bad token state");
    }
  }

  // The handler runs before the results are stored: Position and the code are current, but
  // ParseError is still false and ParseValue is the previous one.
  if (TokenError != 0 && OnParseError) OnParseError(this, TokenError);
  if (MathError || TokenError != 0) {
    ParseError = true;
    ParseValue = 0;
  } else {
    ParseValue = Stack[StackTop].Value;
  }
}

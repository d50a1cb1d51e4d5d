// TMathParser: evaluates the arithmetic formula of an option field to one
// number. A table-driven shift-reduce parser that computes while it reduces:
// + - * / ^ (right-associative), MOD (rounded 64-bit remainder), one unary
// minus, parentheses, eleven functions and variables supplied by OnGetVar.
#pragma once

#include <vcl.h>

#include <cstdint>
#include <functional>
#include <string>

// Sender, name as typed, value to fill, found flag (false beforehand).
using TGetVarEvent = std::function<void(TObject* Sender, UnicodeString VarName, double& Value, bool& Found)>;
// Sender, syntax error code (1-7).
using TParseErrorEvent = std::function<void(TObject* Sender, int32_t ParseError)>;

class TMathParser : public TComponent {
 public:
  enum TokenTypes : uint8_t { Plus, Minus, Times, Divide, Expo, OParen, CParen, Num, Func, EOL, Bad, ERR, Modu };

  // Syntax error codes (TokenError).
  static constexpr uint8_t kStackFull = 1;
  static constexpr uint8_t kOperandExpected = 3;
  static constexpr uint8_t kOperatorExpected = 4;
  static constexpr uint8_t kParenAfterFunction = 5;
  static constexpr uint8_t kOperatorOrCloseExpected = 6;
  static constexpr uint8_t kBadNumber = 7;

  explicit TMathParser(TComponent* owner);
  UnicodeString ClassName() const override { return u"TMathParser"; }

  // Evaluates ParseString into ParseError and ParseValue.
  void Parse();

  UnicodeString ParseString;     // the expression
  TGetVarEvent OnGetVar;         // supplies the values of names
  TParseErrorEvent OnParseError;  // told the code of a syntax error

  // 1-based index of the next character; after an error near the fault.
  // Wider than a 16-bit word so that a long text cannot wrap it around.
  uint32_t Position = 0;
  bool ParseError = false;  // the last Parse failed
  double ParseValue = 0;    // result of the last Parse, 0 after an error

 protected:
  struct TokenRec {
    uint8_t State = 0;
    double Value = 0;
    std::string FuncName;  // upper-cased, at most 5 characters
  };
  static constexpr int kStackSize = 15;

  TokenTypes NextToken();
  bool IsFunc(const std::u16string& name);
  bool IsVar(const std::u16string& name, double& value);
  void Push(const TokenRec& token);
  TokenRec Pop();
  void Shift(uint8_t state);
  void Reduce(int production);
  uint8_t GotoState(int production) const;

 private:
  void Error(uint8_t code);
  double Apply(const std::string& name, double x);

  std::u16string input_;  // ParseString's units while parsing
  TokenRec CurrToken;
  bool MathError = false;
  TokenRec Stack[kStackSize + 1];  // entries 1..15
  uint8_t StackTop = 0;
  uint8_t TokenError = 0;
  uint32_t TokenLen = 0;
  TokenTypes TokenType = EOL;
};

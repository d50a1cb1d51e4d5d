// TGridDrawCell: the painter of the browser's grid cells. For a cell it
// finds the definition and the field the cell shows, prepares the
// definition's font, size, style and playback values (remembering the last
// definition, so that the cells of a row read it once), paints the cell,
// fits the expression's text into it, gives the text in-place editing starts
// with, stores a playback value, and makes a definition in the free row or
// cell when the editing asks for one.
#pragma once

#include <vcl.h>

#include <array>
#include <cstdint>
#include <string>

class TTextExprForm;
class TTxtExprRec;

// Field codes: what a grid cell shows of its definition.
enum TBrowserField : int {
  kFieldNumber = 0,
  kFieldExpression = 1,
  kFieldFont = 2,
  kFieldSize = 3,
  kFieldBold = 4,
  kFieldItalic = 5,
  kFieldUnderline = 6,
  kFieldOutline = 7,
  kFieldShadow = 8,
  kFieldStrikeout = 9,
  kFieldAbsolute = 10,
  kFieldPlaybackType = 11,
  kFieldPlayback1 = 12,  // .. kFieldPlayback1 + 3: playback values 1 to 4
  kFieldUsage = 20,
  kFieldMetatool = 21,
};

// The style bit a field shows (bold 1, italic 2, underline 4, strikeout 32,
// absolute size 64); 0 for any other field.
int StyleBitOf(int fieldCode);

class TGridDrawCell : public TObject {
 public:
  static constexpr int32_t kNone = -2;    // prepared index: nothing prepared
  static constexpr int32_t kHeader = -1;  // prepared index, expression index: the header row

  explicit TGridDrawCell(TTextExprForm* window);
  ~TGridDrawCell() override;
  UnicodeString ClassName() const override { return u"TGridDrawCell"; }

  // Paints one cell (the window's GridDrawCell calls it).
  void operator()(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state);
  // Finds the cell's field code and definition and prepares the definition;
  // with createNew the free row or cell makes a new definition. True when
  // the cell shows something (with needField: a field, not the number).
  bool PrepareTypeAndExpression(int col, int row, bool createNew, bool needField);
  // Reads the prepared definition's playback values.
  void PreparePlaybackFields();
  // Paints the prepared definition's text fitted into the cell.
  void DrawExpression(const TRect& rect, int col);
  // The text of the prepared cell for in-place editing (8-bit).
  std::string GetFieldText();
  // Writes playback value i (0..3) of the prepared definition from a text.
  void StorePlayback(int i, const std::string& text);
  // Forgets the prepared definition, so that the next cell prepares afresh.
  void Forget();
  // Whether the prepared definition's playback type has value i (0..3).
  bool HasPlaybackValue(int i) const { return i >= 0 && i < PlaybackCount; }

  std::string FontName;            // the prepared definition's font, or the font column's header word
  int32_t PreparedIndex = kNone;   // model index of the prepared definition
  int32_t Size = 0;                // its point size times the window's scale / 10
  int32_t Style = 0;               // its style word
  TTxtExprRec* Definition = nullptr;  // not owned
  bool MusicFont = false;
  int32_t PlaybackCount = 0;       // 0..4
  int32_t PlaybackRow = 0;         // 0..11
  std::array<int32_t, 4> PlaybackValues{};
  int32_t FieldCode = 0;           // of the cell last prepared
  int32_t ExpressionIndex = 0;     // of the cell last prepared: model index, -1 header, model count free slot
  TTextExprForm* Window;

 private:
  // Makes the definition of the free slot at model index `index`.
  void CreateDefinition(int index, int row);
  void PrepareDefinition(int index);
  // The text a field cell shows (8-bit); the header row's word in row 0.
  std::string SmallText() const;
};

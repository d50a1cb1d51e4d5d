// TMyEdit: an edit that shows a distance in one of Finale's measurement units
// while the program keeps it in EVPUs; a unit label beside it names the unit
// and switches to the next one when clicked. Unit index 0 is a plain edit.
#pragma once

#include <windows.h>
#include <vcl.h>

constexpr int kUnitCount = 7;  // unit indexes 0..6

// Unit indexes.
constexpr int kUnitPlain = 0;
constexpr int kUnitEvpu = 1;
constexpr int kUnitInches = 2;
constexpr int kUnitCentimetres = 3;
constexpr int kUnitPoints = 4;
constexpr int kUnitPicas = 5;
constexpr int kUnitSpaces = 6;

// EVPUs per unit, by unit index.
extern const double units[kUnitCount];
// Unit names, [language][unit index] (0 English, 1 German).
extern const WCHAR* const UnitNames[2][kUnitCount];

class TMyEdit : public TEdit {
 public:
  // factors and names are null only for a plain edit (unit 0).
  TMyEdit(TComponent* owner, int unit, int language, const double (*factors)[kUnitCount],
          const WCHAR* const (*names)[2][kUnitCount]);
  ~TMyEdit() override;
  UnicodeString ClassName() const override { return u"TMyEdit"; }

  // The value in EVPUs as a decimal integer (units 2-6; a text that is no
  // number gives "0"), or the text unchanged (units 0 and 1).
  UnicodeString GetMyText();
  // Shows an EVPU value (decimal integer text) in the edit's unit, three
  // decimals rounded down (units 2-6), or sets the text unchanged.
  void SetMyText(UnicodeString value);
  // Creates the unit label right of the edit, at least minWidth wide.
  void MakeUnitLabel(int minWidth);
  // The unit label's click: the next unit (6 is followed by 1), same distance.
  void MyEditOnClick(TObject* sender);

  int Unit() const { return unit_; }
  TStaticText* UnitLabel() const { return unitLabel_; }

 private:
  bool HasUnit() const { return unit_ >= kUnitInches && factors_ != nullptr; }
  UnicodeString UnitName() const;

  const double (*factors_)[kUnitCount];
  const WCHAR* const (*names_)[2][kUnitCount];
  int unit_;
  int language_;
  TStaticText* unitLabel_ = nullptr;  // owned by the edit
};

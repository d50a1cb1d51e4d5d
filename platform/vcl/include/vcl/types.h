// Plain value types and enumerations shared by the class library's classes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "vcl/set.h"

// Adds constructors and comparisons to the Windows POINT and RECT, and defines the colours, modal
// results and enumerations that controls share. TPoint and TRect add no data of their own, so a
// pointer to one serves where a POINT or RECT pointer is wanted. Enumerations wrapped in Set use
// their number as a bit position, so reordering one changes what a stored set means.
typedef intptr_t NativeInt;
typedef uint16_t Word;
// 1.25 is 06:00 on 31 December 1899.
typedef double TDateTime;  // days since 30 December 1899, fraction = time of day

struct TPoint : POINT {
  TPoint() : POINT{0, 0} {}
  TPoint(int ax, int ay) : POINT{ax, ay} {}
  friend bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
};

struct TRect : RECT {
  TRect() : RECT{0, 0, 0, 0} {}
  TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // The right and bottom edges lie outside: TRect(0, 0, 10, 10) holds (9, 9) but not (10, 9), so
  // adjoining rectangles share no point and an empty one holds none.
  bool Contains(const TPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// Not derived from the Windows SIZE, unlike TPoint and TRect, so it does not convert to one.
struct TSize {
  int cx = 0;
  int cy = 0;
};

// Colours: 0x00BBGGRR, or 0x80000000 | system colour index.
typedef int32_t TColor;
// Red sits in the low byte, the reverse of the web's RRGGBB order.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// clNone and clDefault have a non-zero top byte without the system bit, so they equal no plain or
// system colour.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// The system bit is the sign bit of TColor, so system colours are negative; clWindow is
// 0x80000005.
constexpr TColor kSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clWindow = kSystemColor | 5;
constexpr TColor clWindowText = kSystemColor | 8;
constexpr TColor clHighlight = kSystemColor | 13;
constexpr TColor clHighlightText = kSystemColor | 14;
constexpr TColor clBtnFace = kSystemColor | 15;
constexpr TColor clBtnText = kSystemColor | 18;
constexpr TColor clInfoText = kSystemColor | 23;
constexpr TColor clInfoBk = kSystemColor | 24;

// Modal results.
typedef int TModalResult;
// Values 1 to 7 equal the Windows IDOK to IDNO; 0 means no result yet.
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

enum TShiftStateValue { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
typedef Set<TShiftStateValue> TShiftState;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
typedef Set<TAnchorKind> TAnchors;
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Right is 1 and centre 2, the opposite of DT_CENTER and DT_RIGHT, so map these rather than cast.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
// Enumerators here are unscoped, so a new ss name must also differ from those of TShiftStateValue.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
typedef Set<TFontStyle> TFontStyles;
typedef uint8_t TFontCharset;
constexpr TFontCharset DEFAULT_CHARSET = 1;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
typedef TFormBorderStyle TBorderStyle;  // controls use bsNone and bsSingle
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
typedef Set<TBorderIcon> TBorderIcons;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormStateValue { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
typedef Set<TFormStateValue> TFormState;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TOperation { opInsert, opRemove };

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDAlignButton { udLeft, udRight };

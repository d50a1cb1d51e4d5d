// Event types: std::function, assigned like the class library's closures
//   Button->OnClick = [this](TObject* Sender) { ... };
#pragma once

#include <functional>

#include "vcl/types.h"
#include "vcl/unicode_string.h"

// Gives control events their std::function signatures, where values and const references inform
// the handler and non-const references carry its answer back. Calling an empty std::function
// throws std::bad_function_call, so code raising an event has to test it first.
class TObject;

typedef std::function<void(TObject* Sender)> TNotifyEvent;
// Key refers to the caller's variable, so a handler's assignment is visible after the call; Shift
// is a copy.
typedef std::function<void(TObject* Sender, Word& Key, TShiftState Shift)> TKeyEvent;
typedef std::function<void(TObject* Sender, char16_t& Key)> TKeyPressEvent;
typedef std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> TMouseEvent;
typedef std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)> TMouseMoveEvent;
typedef std::function<void(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled)>
    TMouseWheelUpDownEvent;
typedef std::function<void(TObject* Sender, TCloseAction& Action)> TCloseEvent;
typedef std::function<void(TObject* Sender, bool& CanClose)> TCloseQueryEvent;
typedef std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)> TCanResizeEvent;
typedef std::function<void(TObject* Sender, bool& AllowChange)> TTabChangingEvent;

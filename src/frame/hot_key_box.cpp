/*
 * Builds the key group box control by control at fixed places inside the box; the box's position,
 * its caption and the label's top come from the caller. The key list gets no rows and the Listen
 * button no handler here.
 */
#include "frame/hot_key_box.h"

#include "forms/designed_control.h"

namespace {

// Ctrl and Listen start at 156 and are 45 wide, so they end at 201, 8 short of this edge.
constexpr int kBoxWidth = 209;
constexpr int kBoxHeight = 65;

}  // namespace

THotKeyBox BuildHotKeyBox(TComponent* owner, TWinControl* parent, const HotKeyBoxNames& names, int left, int top,
                          const char16_t* caption, int labelTop) {
  THotKeyBox box;
  box.Box = MakeControl<TGroupBox>(owner, parent, names.box, left, top, kBoxWidth, kBoxHeight);
  box.Box->SetCaption(caption);
  box.Label = MakeControl<TLabel>(owner, box.Box, names.label, 8, labelTop, 21, 13);
  box.Label->SetCaption(u"key:");
  box.Key = MakeControl<TComboBox>(owner, box.Box, names.key, 32, 24, 69, 21);
  box.Shift = MakeControl<TCheckBox>(owner, box.Box, names.shift, 108, 16, 45, 17);
  box.Shift->SetCaption(u"Shift");
  box.Ctrl = MakeControl<TCheckBox>(owner, box.Box, names.ctrl, 156, 16, 45, 17);
  box.Ctrl->SetCaption(u"Ctrl");
  box.Alt = MakeControl<TCheckBox>(owner, box.Box, names.alt, 108, 36, 45, 17);
  box.Alt->SetCaption(u"Alt");
  box.Listen = MakeControl<TButton>(owner, box.Box, names.listen, 156, 38, 45, 17);
  box.Listen->SetCaption(u"Listen");
  return box;
}

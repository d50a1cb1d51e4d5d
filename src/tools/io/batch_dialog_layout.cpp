#include "tools/io/batch_dialog_layout.h"

#include <algorithm>

namespace {

constexpr int kPanelMargin = 19;   // client width minus panel width
constexpr int kBottomGap = 4;      // between the buttons and the bottom, and the panel and the buttons
constexpr int kRightMargin = 25;   // beyond Defaults' right edge

}  // namespace

void AnchorBatchControls(TPanel* panel, TLabel* info, TEdit* path, TDirectoryListBox* folders, TFileListBox* files,
                         std::initializer_list<TControl*> buttons) {
  panel->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  info->SetAnchors(TAnchors{akLeft, akTop, akRight});
  path->SetAnchors(TAnchors{akLeft, akTop, akRight});
  folders->SetAnchors(TAnchors{akLeft, akTop, akBottom});
  files->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  for (TControl* button : buttons) button->SetAnchors(TAnchors{akLeft, akBottom});
}

void LayOutBatchDialog(TForm& form, TPanel* panel, TLabel* info, TControl* go, TControl* cancel,
                       TControl* defaults) {
  panel->SetWidth(form.ClientWidth() - kPanelMargin);
  go->SetTop(form.ClientHeight() - go->Height() - kBottomGap);
  cancel->SetTop(go->Top());
  defaults->SetTop(go->Top());
  panel->SetHeight(std::max(0, go->Top() - kBottomGap - panel->Top()));
  info->SetWidth(panel->Width());
  const int minimumWidth = defaults->Left() + defaults->Width() + kRightMargin;
  if (form.Width() < minimumWidth) form.SetWidth(minimumWidth);
}

void KeepBatchMinimumSize(const TForm&, const TControl* defaults, int& width, int& height) {
  width = std::max(width, defaults->Left() + defaults->Width() + kRightMargin);
  height = std::max(height, kBatchMinimumHeight);
}

void ShowBatchFolder(TEdit* edPath, TDirectoryListBox* folders, TFileListBox* files, AnsiString& path,
                     const UnicodeString& mask) {
  path = Trim(AnsiString(edPath->Text()));
  if (path.Length() > 1 && path[2] == '\\') {
    path.Insert(":", 2);
    // Showing the mended path must not run this again.
    const TNotifyEvent handler = edPath->OnChange;
    edPath->OnChange = nullptr;
    edPath->SetText(path);
    edPath->OnChange = handler;
  }
  if (path.IsEmpty()) path = "C:\\";
  files->SetMask(mask);
  // The folder list follows the path here; its change handler is for a
  // folder the user chooses in it and would write the path back.
  const TNotifyEvent folderChosen = folders->OnChange;
  folders->OnChange = nullptr;
  try {
    folders->SetDirectory(path);
    files->SetDirectory(path);
    files->Update();
  } catch (const Exception& e) {
    Application->ShowException(&e);
  }
  folders->OnChange = folderChosen;
}

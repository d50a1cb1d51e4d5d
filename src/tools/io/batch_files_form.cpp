#include "tools/io/batch_files_form.h"

#include <algorithm>

#include "engine/misc_kernel.h"
#include "forms/designed_control.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/window_properties.h"
#include "tools/io/batch_state.h"

namespace {

constexpr int kClientWidth = 424;
constexpr int kClientHeight = 478;
constexpr int kMinimumHeight = 400;
constexpr int kPanelMargin = 19;   // client width minus panel width
constexpr int kBottomGap = 4;      // between the buttons and the bottom, and the panel and the buttons
constexpr int kRightMargin = 25;   // beyond Defaults' right edge
constexpr int kListsTop = 150;
constexpr int kFolderListTop = 178;

}  // namespace

TBatchFilesForm::TBatchFilesForm(TComponent* owner, TMiscKernel*& running)
    : QDForm(owner), Kernel(std::make_unique<TMiscKernel>()), running_(&running) {}

TBatchFilesForm::~TBatchFilesForm() { StopBatch(); }

void TBatchFilesForm::BuildFrame(const char16_t* name, const char16_t* infoText) {
  SetName(name);
  SetBorderStyle(bsSizeable);
  SetPosition(poScreenCenter);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);

  Panel1 = MakeControl<TPanel>(this, this, u"Panel1", 8, 8, 405, 432);
  Label1 = MakeControl<TLabel>(this, Panel1, u"Label1", 8, 8, 389, 44);
  Label1->SetWordWrap(true);
  Label1->SetTransparent(false);
  Label1->SetColor(clInfoBk);
  Label1->SetCaption(infoText);
}

void TBatchFilesForm::BuildPathField(int top) {
  Label4 = MakeControl<TLabel>(this, Panel1, u"Label4", 8, top + 4, 35, 16);
  Label4->SetCaption(u"P&ath:");
  edPath = MakeControl<TEdit>(this, Panel1, u"edPath", 48, top, 349, 24);
  Label4->SetFocusControl(edPath);
}

void TBatchFilesForm::BuildFolderLists(int folderHeight, int fileHeight, const char16_t* mask) {
  DriveComboBox1 = MakeControl<TDriveComboBox>(this, Panel1, u"DriveComboBox1", 8, kListsTop, 160, 22);
  DLB = MakeControl<TDirectoryListBox>(this, Panel1, u"DLB", 8, kFolderListTop, 160, folderHeight);
  lbDirectory =
      MakeControl<TLabel>(this, Panel1, u"lbDirectory", 8, kFolderListTop + folderHeight + 4, 160, 16);
  lbDirectory->SetVisible(false);
  ListBox = MakeControl<TFileListBox>(this, Panel1, u"ListBox", 176, kListsTop, 221, fileHeight);
  ListBox->SetMultiSelect(true);
  ListBox->SetMask(mask);
}

void TBatchFilesForm::TakeSavedValues(const char* title) {
  TakeDefaultValues();
  SetCaption(UnicodeString(AnsiString(title)) + UnicodeString(AnsiString(Host.QDVersion.c_str())));
  load(false, "");
}

void TBatchFilesForm::BuildButtons() {
  OkButton = MakeControl<TButton>(this, this, u"OkButton", 8, 448, 75, 25);
  OkButton->SetCaption(u"&Go!");
  OkButton->SetDefault(true);
  BitBtn1 = MakeControl<TBitBtn>(this, this, u"BitBtn1", 92, 448, 75, 25);
  BitBtn1->SetCaption(u"&Cancel");
  BitBtn1->SetCancel(true);
  Defaults = MakeControl<TButton>(this, this, u"Defaults", 176, 448, 75, 25);
  Defaults->SetCaption(u"&Defaults");

  // The folder controls are linked as designed: drive -> folders -> files
  // and the hidden folder label.
  DriveComboBox1->SetDirList(DLB);
  DLB->SetFileList(ListBox);
  DLB->SetDirLabel(lbDirectory);

  // Resizing: the panel stretches both ways, the info label and the path
  // with the width, the folder list with the height, the file list both
  // ways; the buttons keep their distance from the bottom.
  Panel1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  Label1->SetAnchors(TAnchors{akLeft, akTop, akRight});
  edPath->SetAnchors(TAnchors{akLeft, akTop, akRight});
  DLB->SetAnchors(TAnchors{akLeft, akTop, akBottom});
  ListBox->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  for (TControl* button : {static_cast<TControl*>(OkButton), static_cast<TControl*>(BitBtn1),
                           static_cast<TControl*>(Defaults)})
    button->SetAnchors(TAnchors{akLeft, akBottom});

  edPath->OnChange = [this](TObject* sender) { edPathChange(sender); };
  DLB->OnChange = [this](TObject* sender) { DLBChange(sender); };
  OkButton->OnClick = [this](TObject* sender) { OkButtonClick(sender); };
  BitBtn1->OnClick = [this](TObject* sender) { BitBtn1Click(sender); };
  Defaults->OnClick = [this](TObject* sender) { DefaultsClick(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  OnCanResize = [this](TObject* sender, int& w, int& h, bool& resize) { FormCanResize(sender, w, h, resize); };
}

// Owned by Finale's main window, never collapsed, settings loaded; the
// panel is the client width minus 19 wide, Go sits 4 pixels above the bottom
// with Cancel and Defaults on its line, the panel ends 4 pixels above them,
// the info label is as wide as the panel and the form at least as wide as
// Defaults' right edge plus 25.
void TBatchFilesForm::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  CollapseMode = 0;
  load(false, "");
  Panel1->SetWidth(ClientWidth() - kPanelMargin);
  OkButton->SetTop(ClientHeight() - OkButton->Height() - kBottomGap);
  BitBtn1->SetTop(OkButton->Top());
  Defaults->SetTop(OkButton->Top());
  Panel1->SetHeight(std::max(0, OkButton->Top() - kBottomGap - Panel1->Top()));
  Label1->SetWidth(Panel1->Width());
  const int minimumWidth = Defaults->Left() + Defaults->Width() + kRightMargin;
  if (Width() < minimumWidth) SetWidth(minimumWidth);
}

// The path becomes the trimmed text of the field; a drive letter typed
// without its colon ("C\Scores") gets one, shown in the field; an empty text
// means "C:\". A folder the file controls refuse is reported through the
// application's exception box and changes nothing else.
void TBatchFilesForm::ShowFolder(const UnicodeString& mask) {
  Path = Trim(AnsiString(edPath->Text()));
  if (Path.Length() > 1 && Path[2] == '\\') {
    Path.Insert(":", 2);
    // Showing the mended path must not run this again.
    const TNotifyEvent handler = edPath->OnChange;
    edPath->OnChange = nullptr;
    edPath->SetText(Path);
    edPath->OnChange = handler;
  }
  if (Path.IsEmpty()) Path = "C:\\";
  ListBox->SetMask(mask);
  // The folder list follows the path here; its change handler is for a
  // folder the user chooses in it and would write the path back.
  const TNotifyEvent folderChosen = DLB->OnChange;
  DLB->OnChange = nullptr;
  try {
    DLB->SetDirectory(Path);
    ListBox->SetDirectory(Path);
    ListBox->Update();
  } catch (const Exception& e) {
    Application->ShowException(&e);
  }
  DLB->OnChange = folderChosen;
}

void TBatchFilesForm::DLBChange(TObject*) { edPath->SetText(lbDirectory->Caption()); }

void TBatchFilesForm::StopBatch() {
  if (Kernel && *running_ == Kernel.get()) {
    Plugin.enableassignments = BatchOf(*Kernel).SavedAssignments;
    *running_ = nullptr;
  }
}

void TBatchFilesForm::BitBtn1Click(TObject*) {
  StopBatch();
  Release();
}

void TBatchFilesForm::FormClose(TObject*, TCloseAction& action) {
  StopBatch();
  action = caFree;
}

void TBatchFilesForm::FormDestroy(TObject*) { StopBatch(); }

void TBatchFilesForm::DefaultsClick(TObject*) { revert(); }

void TBatchFilesForm::FormCanResize(TObject*, int& newWidth, int& newHeight, bool&) {
  newWidth = std::max(newWidth, Defaults->Left() + Defaults->Width() + kRightMargin);
  newHeight = std::max(newHeight, kMinimumHeight);
}

// TAboutBox: the modal About box with the product's name and version, where
// to find documentation and support, and the host trademark notice.
#pragma once

#include <vcl.h>

#include "forms/plugin_state.h"
#include "forms/qd_form.h"

class TAboutBox : public QDForm {
 public:
  explicit TAboutBox(TComponent* owner);
  ~TAboutBox() override;
  UnicodeString ClassName() const override { return u"TAboutBox"; }

  TLMDButton* BitBtn1;
  TPanel* Panel2;
  TImage* Image1;
  TLabel* Label6;
  TLabel* Label7;
  TLabel* Label10;
  TLabel* Label1;
  TLabel* Label8;
  TLabel* Label9;
  TLabel* CustomLabel;

  void FormShow(TObject* sender);
};

// Plugin.AboutBox is the box opened by the About command.

// TFInfoForm: the modeless window that shows a tool's result as read-only
// text under a heading. At most one exists; FInfoForm refers to it. It keeps
// its position and size under "FInfoForm" and never collapses.
#pragma once

#include <vcl.h>

#include "forms/plugin_state.h"
#include "forms/qd_form.h"

class TFInfoForm : public QDForm {
 public:
  explicit TFInfoForm(TComponent* owner);
  ~TFInfoForm() override;
  UnicodeString ClassName() const override { return u"TFInfoForm"; }

  TMemo* Memo1;
  TLabel* lbTitle;
  TLMDButton* btOK;

  void FormShow(TObject* sender);
  void btOKClick(TObject* sender);
  void FormDestroy(TObject* sender);
};

// Plugin.FInfoForm is the one result window, null when none exists.

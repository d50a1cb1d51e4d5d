// TTextExprInfo: the browser's help window, explaining its keys and clicks.
// The browser shows it modally from "Help" and once at its first use.
#pragma once

#include <vcl.h>

class TTextExprInfo : public TForm {
 public:
  explicit TTextExprInfo(TComponent* owner);
  ~TTextExprInfo() override;
  UnicodeString ClassName() const override { return u"TTextExprInfo"; }

  void FormShow(TObject* sender);

  TMemo* Memo1;
  TButton* Button1;

 private:
  void FitToContents();
};

// The open help window; null when none is open.
extern TTextExprInfo* TextExprInfo;

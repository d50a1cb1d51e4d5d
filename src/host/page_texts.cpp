#include "host/page_texts.h"

#include "host/fx_records.h"
#include "host/host_texts.h"

namespace {
constexpr short kNewTextBlock = -1;
constexpr int16_t kNewRawText = -1;
}  // namespace

bool fx_loadpagetext(int page, TPageTextU& t, int inci) {
  if (!fx_loadother(kTagPageText, page, inci, &t.Record, sizeof t.Record)) return false;
  t.Page = page;
  t.Text = eu16string(fx_gettextblock2004_utf16(t.Record.textBlock, false, &t.Block));
  return true;
}

bool fx_savepagetext(TPageTextU t) {
  short block = kNewTextBlock;
  // The block came from another document: its raw-text number there may name
  // another text here, so the text always goes into a new raw text.
  t.Block.rawText = kNewRawText;
  t.Block.rawTextKind = 0;
  if (!fx_puttextblock2004(block, t.Block, t.Text.c_str(), kTagRawTextBlock)) return false;
  t.Record.textBlock = block;
  int page = t.Page;
  int inci = kNewInci;
  return fx_createother(kTagPageText, page, inci, &t.Record, sizeof t.Record);
}

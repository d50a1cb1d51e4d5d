#include "host/host_globals.h"

#include <vcl.h>

#include <memory>

uint32_t FinVersion = 0;
int FinaleVersion = 1998;
int language = 0;
bool finlanguage = false;
bool Italian = false;
bool French = false;
HWND hMainWindow = nullptr;
HINSTANCE hLibInst = nullptr;
std::string QDVersion = " 3.00rc10";
bool CanAddNoteRecordToRests = true;

// The registry object lives as long as the library.
static std::unique_ptr<TRegistry> gQuodeckRegistry = std::make_unique<TRegistry>();
TRegistry* QuodeckReg = gQuodeckRegistry.get();

bool GAvoidUpdateLayout = false;
bool GUsingStandardMusicFontLayout = false;
std::string FinaleWindowTitle;

EREGION _SelRegion{};
EREGION _DocRegion{};
EREGION* PSelRegion = nullptr;
EREGION* DocRegion = &_DocRegion;
EREGION Immediate_SelRegion{};
EREGION Immediate_DocRegion{};

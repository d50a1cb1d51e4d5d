#include "frame/globals.h"

#include <finale_plugin.h>
#include <vcl.h>

#include <memory>

uint32_t FinVersion = 0;
int FinaleVersion = 1998;
int language = 0;
bool finlanguage = false;
bool Italian = false;
bool French = false;
bool TopMenu = true;
bool selregioncanask = true;
HWND hMainWindow = nullptr;
HINSTANCE hLibInst = nullptr;
std::string QDVersion = " 3.00rc10";

// The registry object lives as long as the library.
static std::unique_ptr<TRegistry> gQuodeckRegistry = std::make_unique<TRegistry>();
TRegistry* QuodeckReg = gQuodeckRegistry.get();
TData Options[kOptionCount];
TData HotData[kOptionCount];
TData HotSubData[2][kOptionCount];

int extcount = kToolRows;
int PIxref[kToolRows] = {};
bool CanTerminate = false;

int InPlugIn = 0;
int InPlugIns[kToolRows] = {};
bool Initialized = false;
bool ignorenextinvoke = false;
TDActOpt* NextOkDAO = nullptr;
TPartDistribution* PartDistribution = nullptr;
int HotKeyStart = 0;
int SelfInvoke = 0;
bool skipoptions = false;
bool VarnolixPresent = false;
bool GAvoidUpdateLayout = false;
bool GUsingStandardMusicFontLayout = false;
std::string FinaleWindowTitle;
std::string PDFPath;
HHOOK HookHandle = nullptr;

EREGION _SelRegion{};
EREGION _DocRegion{};
EREGION* PSelRegion = nullptr;
EREGION* DocRegion = &_DocRegion;
EREGION Immediate_SelRegion{};
EREGION Immediate_DocRegion{};

std::vector<QDForm*> ModelessForms;

std::string ShowMessages;
std::string LastAnswers;

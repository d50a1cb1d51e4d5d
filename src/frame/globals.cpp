#include "frame/globals.h"

bool TopMenu = true;
TOptionValues HotData;
TExtraValues HotSubData;

int extcount = kToolRows;
int PIxref[kToolRows] = {};
bool CanTerminate = false;

int InPlugIn = 0;
int InPlugIns[kToolRows] = {};
bool Initialized = false;
int HotKeyStart = 0;
bool skipoptions = false;
bool VarnolixPresent = false;
std::string PDFPath;

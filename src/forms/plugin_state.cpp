#include "forms/plugin_state.h"

TData Options[kOptionCount];
bool enableassignments = false;
char metatool = 0;

bool ignorenextinvoke = false;
TDActOpt* NextOkDAO = nullptr;
TPartDistribution* PartDistribution = nullptr;
int SelfInvoke = 0;
HHOOK HookHandle = nullptr;
int32_t MyItemIDs[81] = {};

std::vector<QDForm*> ModelessForms;

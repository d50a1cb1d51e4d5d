// The options dialog's rules of the tools that need one
// (forms/dialog_rules.h). The frame registers the table when the plug-in
// starts (RegisterDialogRules).
#pragma once

#include <span>

#include "forms/dialog_rules.h"

std::span<const DialogRules> DialogRulesTable();

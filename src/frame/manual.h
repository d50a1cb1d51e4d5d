// The user-manual command: finds the manual beside Finale and opens it.
#pragma once

#include <string>

// Tests that `name` exists, in this order: in the current folder; in
// folder + "\Plug-Ins\"; in folder + "\User Manual\"; in folder +
// "\On-line Documentation\". The first that exists goes into PDFPath.
bool TryFile(const std::string& folder, const std::string& name);

// The folder of Finale's executable from its full path: the path up to the
// first "\PLUG-INS", else up to the first "\FINALE.EXE" (compared
// upper-cased); a path with neither stays whole.
std::string FinaleFolderOf(const std::string& modulePath);

// Searches the manual's file names in Finale's folder and opens the first
// found through the shell; without one, an alert says where to get it.
void OpenUserManual();

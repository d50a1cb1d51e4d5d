// The check of an output file stream after writing.
#pragma once

#include <ostream>

// Whether the stream is good; when it is not, tells the user that the file
// could not be written.
bool CheckFile(const std::ostream& stream);

// Loading of an 8-bit string resource of the plug-in's own module.
#pragma once

// Returns null when size is 0 or negative, or buffer is null (buffer
// untouched). Otherwise empties buffer,
// loads string `id` of the library's module (hLibInst) into at most size
// bytes and always leaves a zero in buffer[size - 1]; an id the module does
// not hold leaves the empty text. Returns buffer.
char* PlugIn_GetStringResource(int id, char* buffer, short size);

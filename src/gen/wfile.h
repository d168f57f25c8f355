// wfile.h: files that are written in full or reported: the system's reason of a failed write
// or close, and appends that a failure cuts back to what the file held before.
#pragma once
#include <cstdio>

// Ends the writing of f: flushes and closes it (a null f is nothing). Returns 0, or the
// system's error number of the failed write (an earlier one included) or close.
int wclose(FILE* f);
// The size of f opened for appending, where its next write starts; -1 when it cannot be told
// (a pipe or a device).
long wstart(FILE* f);
// Cuts the file name back to size after a failed append, so that it ends with the last line
// that was written whole. A size of -1 leaves the file as it is.
void wcutback(const char* name, long size);

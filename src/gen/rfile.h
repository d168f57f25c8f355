// rfile.h: files read where only a regular file will do: a directory, a FIFO or a device is
// refused by its kind before anything waits on it or reads from it without end.
#pragma once
#include <cstdio>

// Opens name for reading (mode "rb" or "rt"). Null when it cannot be opened or is not a
// regular file; rfailure() then tells why.
FILE* ropen(const char* name, const char* mode = "rb");
// Why the last ropen failed: the system's reason, or what kind of file was refused. Empty
// after a success.
const char* rfailure();
// errno of the last failed ropen: ENOENT for a file that does not exist.
int rerrno();

// wfile.cpp: checked ends of writing, and cutting back a failed append.
#include "gen/wfile.h"

#include <unistd.h>

#include <cerrno>

int wclose(FILE* f) {
    if (!f) return 0;
    // A write that failed earlier has left errno; a flush that fails now gives it afresh.
    int err = ferror(f) ? (errno ? errno : EIO) : 0;
    errno = 0;
    if (fflush(f) != 0) err = errno ? errno : EIO;
    if (fclose(f) != 0 && !err) err = errno ? errno : EIO;
    return err;
}

long wstart(FILE* f) {
    if (!f || fseek(f, 0, SEEK_END) != 0) return -1;
    return ftell(f);
}

void wcutback(const char* name, long size) {
    if (!name || size < 0) return;
    // The file is closed by now, so no buffered rest can follow the cut. A device has no size
    // to cut: that failure is the write's, which the caller reports.
    if (truncate(name, (off_t)size) != 0) errno = 0;
}

/*
 * Opens a file for reading only when it is a regular file, and keeps the reason and errno of the
 * last failure for rfailure and rerrno to report. The file is opened without blocking, checked
 * with fstat, refused by its kind if it is not regular, switched back to blocking reads and then
 * wrapped in a stdio stream.
 */
#include "gen/rfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

static const char* why = "";  // the reason of the last failure
static int whyerr = 0;        // its errno

// Also sets errno, so a caller that reads errno sees the same number as rerrno.
static FILE* failed(const char* reason, int err) {
    why = reason;
    whyerr = err;
    errno = err;
    return nullptr;
}

FILE* ropen(const char* name, const char* mode) {
    // Cleared first, so that after a success the reason is empty and the errno is 0.
    why = "";
    whyerr = 0;
    // Without blocking: opening a FIFO with no writer would wait for one.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(strerror(errno), errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // Saved before close, which may change errno.
        int e = errno;
        close(fd);
        return failed(strerror(e), e);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        if (S_ISDIR(st.st_mode)) return failed("a directory, not a file", EISDIR);
        if (S_ISFIFO(st.st_mode)) return failed("a FIFO, not a regular file", EINVAL);
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return failed("a device, not a regular file", EINVAL);
        return failed("not a regular file", EINVAL);
    }
    int flags = fcntl(fd, F_GETFL);
    // Blocking reads are restored for the stream. If F_GETFL fails, the descriptor is left as it
    // is.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) {
        int e = errno;
        close(fd);
        return failed(strerror(e), e);
    }
    return f;
}

const char* rfailure() { return why; }
int rerrno() { return whyerr; }

// qorimg.cpp: image files and the history of images.
//
// An image is 96 fields of 8 bytes: IEEE doubles, most significant byte first whatever the
// host, so that images move between machines; reverse flips every field for images written in
// the other byte order.
#include "qor/qorimg.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gen/draw.h"
#include "gen/filemenu.h"
#include "gen/func.h"
#include "gen/ground.h"
#include "gen/rfile.h"
#include "gen/wfile.h"
#include "qor/qor.h"
#include "qor/qorsys.h"
#include "qor/qorvars.h"

namespace {

bool justpopped = false;  // the last history step went back: the next push is skipped

char imgname[64] = "img";  // the image file last opened by imgopen, for reports
int imgerr = 0;            // errno of its failed open, 0 when it opened
const char* imgwhy = "";   // and the reason of that failure

// The report of an image that is not open: the reason of the failed open when it is known.
void notopen() {
    if (imgerr)
        MYERROR(1, "qorimg", "open img %s: %s", imgname, imgwhy);
    else
        MYERROR(1, "qorimg", "open img");
}

bool exists(const char* name) {
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

}  // namespace

FILE* imgopen(const char* name, const char* mode) {
    snprintf(imgname, sizeof imgname, "%s", name);
    errno = 0;
    // Read back, an image must be a regular file: a FIFO or a device would hold the reader.
    img = mode[0] == 'r' ? ropen(name, mode) : fopen(name, mode);
    imgerr = img ? 0 : errno ? errno : ENOENT;
    imgwhy = mode[0] == 'r' ? rfailure() : strerror(imgerr);
    return img;
}

void endian(unsigned char* buf, int n) {
    if (!reverse) return;
    for (int i = 0, j = n - 1; i < j; i++, j--) {
        unsigned char t = buf[i];
        buf[i] = buf[j];
        buf[j] = t;
    }
}

// Big-endian bytes of a double, independent of the host's order.
static void tobytes(double v, unsigned char b[8]) {
    uint64_t u;
    memcpy(&u, &v, 8);
    for (int k = 7; k >= 0; k--, u >>= 8) b[k] = (unsigned char)(u & 0xff);
}

static double frombytes(const unsigned char b[8]) {
    uint64_t u = 0;
    for (int k = 0; k < 8; k++) u = u << 8 | b[k];
    double v;
    memcpy(&v, &u, 8);
    return v;
}

double firead(const char* name, double current) {
    unsigned char b[8];
    if (fread(b, 1, 8, img) != 8) {
        MYERROR(1, "qorimg", "img: reading %s [current value=%g]", name, current);
        return current;
    }
    endian(b, 8);
    return frombytes(b);
}

void fiwrite(double value) {
    unsigned char b[8];
    tobytes(value, b);
    endian(b, 8);
    if (fwrite(b, 1, 8, img) != 8)
        MYERROR(1, "qorimg", "write img %s: %s", imgname, strerror(errno));
}

void readimage(int flag) {
    if (!img) {
        notopen();
        return;
    }
    for (const VarField& f : imagefields) {
        double v = firead(f.name, varvalue(f));
        // A value no data entry would accept (NaN, or an int that would overflow what it
        // sizes) is not taken from a file either.
        if (inrange(f, v))
            setvar(f, v);
        else
            MYERROR(1, "qorimg", "img: %s=%g out of range [current value=%g]", f.name, v,
                    varvalue(f));
    }
    fclose(img);
    img = nullptr;
    if (flag) prt("image read from %s", imgname);
    snprintf(qor01info, sizeof qor01info, "%c img read", 2);
    checkindices();
    setconst();
    setEps();
}

void writeimage(int flag) {
    if (!img) {
        notopen();
        return;
    }
    double saveeps = eps, saveprec = prec;
    eps = std::log(prec) / std::log(eps);
    prec = prec / realprec;
    for (const VarField& f : imagefields) fiwrite(reservedfield(f) ? 0 : varvalue(f));
    eps = saveeps;
    prec = saveprec;
    // A write error shows only when the buffer goes out.
    int err = wclose(img);
    img = nullptr;
    if (err) {
        MYERROR(1, "qorimg", "write img %s: %s", imgname, strerror(err));
        return;
    }
    if (flag) prt("image written to %s", imgname);
}

// Reads one blank-delimited word of at most size-1 characters from f; false at end of input.
static bool readword(FILE* f, char* word, int size) {
    int c;
    do c = readchar(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (c == EOF) return false;
    int len = 0;
    // A word without end (a stream of one byte) is cut off after SkipLimit characters.
    for (long k = 0; c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r'; k++) {
        if (k >= SkipLimit) break;
        if (len < size - 1) word[len++] = (char)c;
        c = readchar(f);
    }
    word[len] = 0;
    return true;
}

int yes(const char* format, const char* argument) {
    color(13);
    fprintf(stderr, format, argument);
    fputs(" (y/n) ?\n", stderr);
    for (int bad = 0;;) {
        color(15);
        char word[9];
        // Nobody can answer at the end of the input: that is a no.
        if (!readword(stdin, word, sizeof word)) return 0;
        if (word[0] == 'y' || word[0] == 'Y') return 1;
        if (word[0] == 'n' || word[0] == 'N') return 0;
        color(12);
        fputs("\aAnswer \"y\" or \"n\"!\n", stderr);
        if (++bad >= 100) {
            MYERROR(1, "qorimg", "too many bad answers");
            bad = 0;
        }
    }
}

void openimg(int flag) {
    for (;;) {
        prt("%s image: enter name/mask of image file (extension .img will be added):",
            flag ? "WRITE" : "READ");
        char word[33];
        img = nullptr;
        imgerr = 0;  // no image chosen: nothing was opened, so no reason of an earlier open
        if (!readword(in, word, sizeof word)) return;  // end of input: no image
        char name[40];
        snprintf(name, sizeof name, "%s.img", word);
        const char* chosen = name;
        if (strpbrk(name, "?*")) chosen = fmenu(name, graphics_mode);
        if (!chosen) return;
        if (!flag) {
            imgopen(chosen, "rb");
            return;
        }
        if (exists(chosen) && !batchmode && interactive() &&
            !yes("\aFile %s exists. Overwrite", chosen))
            continue;
        imgopen(chosen, "wb");
        return;
    }
}

const char* historyname(int k) {
    static char names[2][16];
    static int which = 0;
    which ^= 1;
    snprintf(names[which], sizeof names[which], "history%c.img", '0' + k);
    return names[which];
}

void pushhistory(int flag) {
    if (justpopped) {
        justpopped = false;
        return;
    }
    if (history <= 0) return;
    remove(historyname(history));
    for (int k = history; k >= 1; k--) rename(historyname(k - 1), historyname(k));
    imgopen(historyname(0), "wb");
    writeimage(flag);
}

void pophistory(int k, int flag) {
    imgopen(historyname(k), "rb");
    if (!img) {
        snprintf(qor01info, sizeof qor01info, "%cno history", 4);
        if (!graphics_mode) MYERROR(0, "qorimg", "no history");
        return;
    }
    readimage(flag);
    justpopped = true;
    if (exists(historyname(k + 1))) {
        remove(historyname(k));
        for (int i = k; i <= history - 1; i++) rename(historyname(i + 1), historyname(i));
    } else {
        snprintf(qor01info, sizeof qor01info, "%clast image", 4);
        if (!graphics_mode) prt("WARNING: last image in history");
    }
}

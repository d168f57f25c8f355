// Fuzzes the image reader: arbitrary bytes as an image, in either byte order (the first byte
// chooses), followed by what the program does with a state it has read: the derived model
// constants, the tolerances, the status display and writing the image again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorimg.h"
#include "qor/qorsys.h"

namespace {

// Thrown by the exit hook: a report that would end a batch run ends this input instead.
struct Ended {
    int status;
};
[[noreturn]] void ended(int status) { throw Ended{status}; }

const size_t imagesize = 96 * 8;
unsigned char start[imagesize];  // the state every input starts from, as an image

void closeimg() {
    if (img) fclose(img);
    img = nullptr;
}

bool setup() {
    out = fopen("/dev/null", "w");
    in = fopen("/dev/null", "r");
    exithook = ended;
    realprec = machprec();
    setparms();
    setconst();
    setEps();
    img = fmemopen(start, imagesize, "wb");
    writeimage(0);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setup();
    (void)ready;
    if (size < 1) return 0;
    reverse = 0;
    img = fmemopen(start, imagesize, "rb");
    readimage(0);

    std::vector<unsigned char> bytes(data + 1, data + size);
    bytes.push_back(0);  // fmemopen wants a buffer of at least one byte
    reverse = data[0] & 1;
    unsigned char again[imagesize];
    try {
        img = fmemopen(bytes.data(), size - 1, "rb");
        if (!img) return 0;
        readimage(0);
        // What the main loop does next with the state it read.
        checkindices();
        PutData();
        img = fmemopen(again, imagesize, "wb");
        writeimage(0);
    } catch (const Ended&) {
    } catch (const JumpError&) {}
    closeimg();
    reverse = 0;
    return 0;
}

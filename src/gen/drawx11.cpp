// The X11 backend of the drawing layer: the window, its palette and graphics context, the
// primitives, and the translation of X events into the key stream and the mouse record.
#include "gen/drawx11.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gen/draw.h"
#include "gen/drawcairo.h"

Display* display = nullptr;
int screen_num = 0;
int display_width = 0, display_height = 0;
Window win = 0;
GC gc = nullptr;
Colormap cmap = 0;

namespace {

bool gcinitialised = false;  // setcolor has loaded the first foreground and background
Atom deletewindow = None;    // the window manager's "close" request
int xerrors = 0;             // X protocol errors seen (they are reported, not fatal)

void xerror(const char* what) { fprintf(stderr, "draw/X11 error: %s\n", what); }

// The corners of a box given by any two opposite ones, as X wants them: top left, bottom right.
void corners(int* x1, int* y1, int* x2, int* y2) {
    // Swaps each axis independently, so (9,2)-(3,7) becomes (3,2)-(9,7); the callers then compute
    // widths as x2 - x1, which stay non-negative.
    if (*x2 < *x1) std::swap(*x1, *x2);
    if (*y2 < *y1) std::swap(*y1, *y2);
}

// A protocol error (a bad request, a window partly off the screen for an image) is reported
// and counted; the default handler would end the program.
int onxerror(Display* d, XErrorEvent* e) {
    char text[128];
    XGetErrorText(d, e->error_code, text, sizeof text);
    xerror(text);
    xerrors++;
    return 0;
}

// Translates one X event into the shared input state. Keys go through xkeycodes into the key
// buffer. Buttons update the dosmouse record and the mouseclicks bits. Exposure, resize and the
// window manager's close request become keys too, so the program sees everything through one
// stream.
void onevent(XEvent* e) {
    switch (e->type) {
    case KeyPress: {
        char text[16];
        KeySym ks = NoSymbol;
        int n = XLookupString(&e->xkey, text, sizeof text, &ks, nullptr);
        unsigned char codes[8];
        int m = xkeycodes(ks, text, n, codes);
        for (int i = 0; i < m; i++) addkey(codes[i]);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        dosmouse.x = e->xbutton.x;
        dosmouse.y = e->xbutton.y;
        int down = e->type == ButtonPress;
        // Bit 1 is the left button, bit 2 the right one (Button3) and bit 4 the middle one
        // (Button2). Any other button number, such as the wheel's 4 and 5, gives 0 and is ignored.
        // Only presses add to mouseclicks and move clickx/clicky; releases just clear the held
        // flag.
        int bit = e->xbutton.button == Button1   ? 1
                  : e->xbutton.button == Button3 ? 2
                  : e->xbutton.button == Button2 ? 4
                                                 : 0;
        if (bit == 1) dosmouse.b1 = down;
        if (bit == 4) dosmouse.b4 = down;
        if (bit == 2) dosmouse.b2 = down;
        if (bit && down) {
            mouseclicks |= bit;
            clickx = dosmouse.x;
            clicky = dosmouse.y;
        }
        break;
    }
    case MotionNotify:
        dosmouse.x = e->xmotion.x;
        dosmouse.y = e->xmotion.y;
        break;
    case Expose:
        // X sends a series of Expose events with a falling count. Waiting for count 0 queues a
        // single redraw key per series.
        if (e->xexpose.count == 0) addkey(KEY_REDRAW);
        break;
    case ClientMessage:
        // Closing the window through the window manager is escape: the screen is left,
        // the program (and its work) goes on.
        if ((Atom)e->xclient.data.l[0] == deletewindow) addkey(27);
        break;
    case ConfigureNotify:
        // StructureNotifyMask also delivers ConfigureNotify for plain moves, so a redraw key is
        // queued even when the size is unchanged.
        x_xsize = e->xconfigure.width;
        x_ysize = e->xconfigure.height;
        addkey(KEY_REDRAW);
        break;
    default: break;
    }
}

// The icon pixmap from the caller's bitmap; none when the hints give no sensible bitmap.
Pixmap iconpixmap() {
    const WindowHints& h = xwindowhints;
    if (!h.icon_bits || h.icon_width <= 0 || h.icon_height <= 0 || h.icon_width > 1024 ||
        h.icon_height > 1024)
        return None;
    return XCreateBitmapFromData(display, win, (const char*)h.icon_bits, (unsigned)h.icon_width,
                                 (unsigned)h.icon_height);
}

// The first call: connect, create and map the window, load the palette.
int opengraph(int n) {
    // Worked values: n = 17 keeps 17; an even n from 2 to 16, e.g. 8 or 16, gives 256; n = 3, 0 or
    // a negative n gives 16.
    no_colors = n > 16 ? n : (n >= 2 && n <= 16 && n % 2 == 0) ? 256 : 16;
    free(xcoltab);  // from an earlier attempt that found no display
    xcoltab = (unsigned long*)calloc((size_t)no_colors, sizeof *xcoltab);
    if (!xcoltab) {
        fprintf(stderr, "draw/X11 ERROR: %s\n", "no heap");
        exit(-3);
    }
    display = XOpenDisplay(nullptr);
    // xcoltab stays allocated and display null, so the next startgraph retries through this
    // function, which frees the table first.
    if (!display) {
        xerror("XOpenDisplay");
        return -1;
    }
    // The handler is installed only after a connection exists. Errors from here on are counted in
    // xerrors instead of ending the program.
    XSetErrorHandler(onxerror);
    screen_num = DefaultScreen(display);
    display_width = DisplayWidth(display, screen_num);
    display_height = DisplayHeight(display, screen_num);
    cmap = DefaultColormap(display, screen_num);

    WindowGeometry g = windowgeometry(xwindowhints.geometry, display_width, display_height);
    fprintf(stderr, "window geometry=%dx%d%+d%+d\n", g.width, g.height, g.xoff, g.yoff);
    x_xsize = g.width;
    x_ysize = g.height;

    // An unknown colour name leaves the black pixel, since winbackground is set before the lookup.
    if (!xwindowhints.background) xwindowhints.background = "black";
    winbackground = BlackPixel(display, screen_num);
    XColor c, exact;
    if (XAllocNamedColor(display, cmap, xwindowhints.background, &c, &exact))
        winbackground = c.pixel;

    win =
        XCreateSimpleWindow(display, RootWindow(display, screen_num), g.x, g.y, (unsigned)g.width,
                            (unsigned)g.height, 0, WhitePixel(display, screen_num), winbackground);
    // The minimum size equals the first size, which asks the window manager not to shrink the
    // window below it. Failed allocations just skip the hints.
    XSizeHints* size = XAllocSizeHints();
    XWMHints* wm = XAllocWMHints();
    if (size) {
        size->flags = PPosition | PSize | PMinSize;
        size->x = g.x;
        size->y = g.y;
        size->width = size->min_width = g.width;
        size->height = size->min_height = g.height;
        XSetWMNormalHints(display, win, size);
        XFree(size);
    }
    if (wm) {
        wm->flags = InputHint | StateHint;
        wm->input = True;
        wm->initial_state = NormalState;
        Pixmap icon = iconpixmap();
        if (icon != None) {
            wm->flags |= IconPixmapHint;
            wm->icon_pixmap = icon;
        }
        XSetWMHints(display, win, wm);
        XFree(wm);
    }
    XStoreName(display, win, xwindowhints.title ? xwindowhints.title : "graphics");
    XSetIconName(display, win, xwindowhints.icon_title ? xwindowhints.icon_title : "graphics");

    // With WM_DELETE_WINDOW registered, a close request arrives as a ClientMessage, which onevent
    // turns into key 27, instead of the connection being dropped.
    deletewindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, win, &deletewindow, 1);

    XSelectInput(display, win,
                 KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     ExposureMask | StructureNotifyMask);
    XGCValues v;
    v.function = GXcopy;
    gc = XCreateGC(display, win, GCFunction, &v);

    // Palette entries 1 to 15 come from the turbo names. An unknown name, and every index from 16
    // up, keeps the 0 that calloc left. Entry 0 is the window background.
    for (int i = 1; i < 16 && i < no_colors; i++) {
        if (XAllocNamedColor(display, cmap, turbo[i], &c, &exact))
            xcoltab[i] = c.pixel;
        else
            fprintf(stderr, "draw/X11: %s is unknown color\n", turbo[i]);
    }
    xcoltab[0] = winbackground;
    // The gc exists now, so this first setcolor also loads foreground 15 and background 0 into it.
    setcolor(15);

    XMapWindow(display, win);
    XEvent e;
    // Blocks until the last Expose of the first mapping, so drawing starts on a visible window.
    // XWindowEvent removes only this window's Expose events; others stay queued.
    do XWindowEvent(display, win, ExposureMask, &e);
    while (e.xexpose.count != 0);
    return n;
}

}  // namespace

// Navigation keys, main and keypad alike, become two codes: 0, then a scan number, e.g. Up gives
// {0, 72}. Modifier keys alone give nothing. A key without text gives KEY_NOCHAR. Otherwise up to
// 8 text bytes are copied, so codes must hold 8.
int xkeycodes(unsigned long keysym, const char* text, int ntext, unsigned char* codes) {
    int scan = 0;
    switch (keysym) {
    case XK_Home:
    case XK_KP_Home:
    case XK_Begin:
    case XK_KP_Begin: scan = 71; break;
    case XK_Up:
    case XK_KP_Up: scan = 72; break;
    case XK_Prior:
    case XK_KP_Prior: scan = 73; break;
    case XK_Left:
    case XK_KP_Left: scan = 75; break;
    case XK_Right:
    case XK_KP_Right: scan = 77; break;
    case XK_End:
    case XK_KP_End: scan = 79; break;
    case XK_Down:
    case XK_KP_Down: scan = 80; break;
    case XK_Next:
    case XK_KP_Next: scan = 81; break;
    case XK_Insert:
    case XK_KP_Insert: scan = 82; break;
    case XK_Delete:
    case XK_KP_Delete: scan = 83; break;
    default: break;
    }
    if (scan) {
        codes[0] = 0;
        codes[1] = (unsigned char)scan;
        return 2;
    }
    if (IsModifierKey(keysym)) return 0;
    if (ntext <= 0) {
        codes[0] = KEY_NOCHAR;
        return 1;
    }
    if (ntext > 8) ntext = 8;
    for (int i = 0; i < ntext; i++) codes[i] = (unsigned char)text[i];
    return ntext;
}

int windowopen() { return display && win; }

// Later calls reuse the window: raise, map, clear and send it a synthetic Expose. Then keys are
// read until KEY_REDRAW, so the caller starts with a fresh redraw. Keys read before it are printed
// to stderr and lost, a 3 showing as ^C.
int startgraph(int n) {
    if (!display) return opengraph(n);
    XRaiseWindow(display, win);
    XMapWindow(display, win);
    XClearWindow(display, win);
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xexpose.type = Expose;
    e.xexpose.display = display;
    e.xexpose.window = win;
    e.xexpose.width = x_xsize;
    e.xexpose.height = x_ysize;
    XSendEvent(display, win, False, ExposureMask, &e);
    // Everything the requests above cause (a raise may bring a configure event too) is in the
    // queue after the round trip, so no redraw key is left behind.
    XSync(display, False);
    int k;
    while ((k = getch()) != KEY_REDRAW) {
        if (k < 32)
            fprintf(stderr, "unexpected event/key %c%c = %d\n", '^', k + 64, k);
        else
            fprintf(stderr, "unexpected event/key %c%c = %d\n", ' ', k, k);
    }
    // Drains what the sync queued, then drops further redraw keys left at the head of the buffer.
    hit(0);
    while (keybufptr > 0 && keybuf[0] == KEY_REDRAW) getch();
    return n;
}

// Leaves the connection and window open for a later startgraph. It only marks the window inactive
// with a labelled box in the corner and a double frame. Text size and justification are restored;
// colour, fill colour and write mode stay changed. Pending events are then drained and the key
// buffer emptied.
void closegraph() {
    if (!windowopen()) return;
    int size = textsize, xj = xjust, yj = yjust;
    setwritemode(0);
    setfillstyle(1, 12);
    bar(0, 0, 90, 40);
    setcolor(14);
    settextstyle(0, 0, 1);
    settextjustify(0, 2);
    outtextxy(12, 8, " WINDOW");
    outtextxy(12, 22, "INACTIVE");
    setcolor(12);
    rectangle(0, 0, x_xsize - 1, x_ysize - 1);
    rectangle(1, 1, x_xsize - 2, x_ysize - 2);
    textsize = size;
    xjust = xj;
    yjust = yj;
    hit(0);
    keybufptr = 0;
}

void clearviewport() {
    if (fileactive()) return fileclear();
    if (windowopen()) XClearWindow(display, win);
}

// currentcolor caches the GC foreground so repeated draws in one colour send no request. In xor
// mode the pixel is xored with the background: drawing over the background shows the colour, and
// drawing twice restores it.
void setgccolor(int c) {
    if (c < 0 || c >= no_colors) {
        xerror("color");
        return;
    }
    if (c == currentcolor) return;
    unsigned long pixel = xcoltab[c];
    if (xormode) pixel ^= winbackground;
    XSetForeground(display, gc, pixel);
    currentcolor = c;
}

// Only records the colour. The GC gets it lazily in setgccolor when something is drawn.
void setcolor(int c) {
    x_color = c;
    if (gc && !gcinitialised) {
        gcinitialised = true;
        XSetForeground(display, gc, xcoltab[15]);
        XSetBackground(display, gc, xcoltab[0]);
        currentcolor = 15;
    }
}

// The pattern argument is ignored; bars are always solid.
void setfillstyle(int, int c) { x_fillcolor = c; }

// The file backend gets the style even before a window exists. Width example: thickness 3 gives 3,
// while 1 or less gives 0. Dashes are 1 pixel on, 3 off.
void setlinestyle(int style, unsigned, int thickness) {
    filelinestyle(style);
    if (!gc) return;
    // X draws one-pixel lines with width 0, end points included, like the other widths.
    unsigned width = thickness > 1 ? (unsigned)thickness : 0;
    if (style == 0) {
        XSetLineAttributes(display, gc, width, LineSolid, CapButt, JoinMiter);
    } else {
        static const char dashes[2] = {1, 3};
        XSetLineAttributes(display, gc, width, LineOnOffDash, CapButt, JoinMiter);
        XSetDashes(display, gc, 2, dashes, 2);
    }
}

// The pixel sent depends on xormode, so the cache is invalidated and the next draw reloads the
// foreground.
void setwritemode(int mode) {
    xormode = mode ? 1 : 0;
    currentcolor = -1;
    if (gc) XSetFunction(display, gc, xormode ? GXxor : GXcopy);
}

void line(int x1, int y1, int x2, int y2) {
    // The current position follows the end point even when nothing is drawn.
    ggx = x2;
    ggy = y2;
    if (fileactive()) return fileline(x1, y1, x2, y2, x_color);
    if (!windowopen()) return;
    setgccolor(x_color);
    XDrawLine(display, win, gc, x1, y1, x2, y2);
}

void bar(int x1, int y1, int x2, int y2) {
    if (fileactive()) return filebar(x1, y1, x2, y2, x_fillcolor);
    if (!windowopen()) return;
    corners(&x1, &y1, &x2, &y2);
    setgccolor(x_fillcolor);
    // Both corners are included: x1 = 2, x2 = 5 fills 4 columns.
    XFillRectangle(display, win, gc, x1, y1, (unsigned)(x2 - x1 + 1), (unsigned)(y2 - y1 + 1));
}

void rectangle(int x1, int y1, int x2, int y2) {
    if (fileactive()) return filerectangle(x1, y1, x2, y2, x_color);
    if (!windowopen()) return;
    corners(&x1, &y1, &x2, &y2);
    setgccolor(x_color);
    // XDrawRectangle covers width + 1 pixels, so x2 - x1 reaches the far corner: (0,0)-(9,9)
    // outlines 10 by 10.
    XDrawRectangle(display, win, gc, x1, y1, (unsigned)(x2 - x1), (unsigned)(y2 - y1));
}

void putpixel(int x, int y, int c) {
    if (fileactive()) return filepixel(x, y, c);
    if (!windowopen()) return;
    // Uses c rather than x_color. The cache update makes the next line or rectangle switch back.
    setgccolor(c);
    XDrawPoint(display, win, gc, x, y);
}

// A nonzero w blocks for exactly one event and returns 1. Zero handles only what is already
// pending and returns how many events that was.
int hit(int w) {
    if (!display) return 0;
    XEvent e;
    if (w) {
        XNextEvent(display, &e);
        onevent(&e);
        return 1;
    }
    int n = 0;
    while (XPending(display)) {
        XNextEvent(display, &e);
        onevent(&e);
        n++;
    }
    return n;
}

int waitinput(int ms) {
    if (!display) return 0;
    // Flushing first means the server has every request before the program sleeps. Queued events
    // count as input without touching the socket. A negative ms makes poll wait without limit.
    XFlush(display);
    if (XPending(display)) return 1;
    pollfd p = {ConnectionNumber(display), POLLIN, 0};
    // a signal ends the wait early (EINTR): its flag is looked at by the caller
    return poll(&p, 1, ms) > 0 ? 1 : 0;
}

unsigned long* readwindow(int* w, int* h) {
    if (!windowopen() || x_xsize <= 0 || x_ysize <= 0) return nullptr;
    int before = xerrors;
    XImage* im =
        XGetImage(display, win, 0, 0, (unsigned)x_xsize, (unsigned)x_ysize, AllPlanes, ZPixmap);
    // The round trip makes onxerror count any error from XGetImage before the counter is compared.
    XSync(display, False);
    if (!im || xerrors != before) {
        if (im) XDestroyImage(im);
        return nullptr;
    }
    // The caller owns this malloc'd array of raw pixel values, row by row. On failure, w and h are
    // left unchanged.
    unsigned long* pix = (unsigned long*)malloc(sizeof *pix * (size_t)x_xsize * (size_t)x_ysize);
    if (pix) {
        for (int y = 0; y < x_ysize; y++)
            for (int x = 0; x < x_xsize; x++) pix[(size_t)y * x_xsize + x] = XGetPixel(im, x, y);
        *w = x_xsize;
        *h = x_ysize;
    }
    XDestroyImage(im);
    return pix;
}

// The explorer's panels: toggles, the value box, the main panel, the panel while a marker is
// moved, and the key menu. Every control sends an ordinary key to the explorer's key loop.
#include "qor/qorgui.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gen/drawplus.h"
#include "qor/qor.h"
#include "qor/qor01.h"
#include "qor/qorglob.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

// Each panel rebuilds this table from index 0, since beginpanel sets ntoggles back to zero;
// toggle() finds an entry by its key character.
Toggle toggles[MAXTOGGLES];
int ntoggles = 0;
int shifttoggle = 0;
int aty[2] = {0, 0};

namespace {

// The printed width of a value written as a character of a cycle.
int valuewidth(unsigned char c) {
    // snprintf returns the length of the whole text, so this is the printed width of the value.
    // For example, byte 248 stands for 200 and gives 3, and '/' stands for -1 and gives 2.
    char text[16];
    return snprintf(text, sizeof text, "%d", (int)c - '0');
}

}  // namespace

// butt.type is set before the capacity check, so a rejected toggle still leaves the next button an
// area button.
void createtoggle(const char* label, int x, int* var, const char* values, const char* alerts) {
    butt.type = AREA_BUTTON;
    if (ntoggles >= MAXTOGGLES) {
        fputs("too many toggles\n", stderr);
        return;
    }
    Toggle& t = toggles[ntoggles];
    // The trailing stars, at most three, give the field width, and at least one character before
    // them is kept. For "nn***", len is 5 and stars is 3, so the field is 3 wide.
    int len = (int)strlen(label), stars = 0;
    while (stars < 3 && stars < len - 1 && label[len - 1 - stars] == '*') stars++;
    if (stars == 0) stars = 1;  // a label without a field still shows one character
    t.key = (unsigned char)label[0];
    t.x = 8 * len + butt.x + x - 7 - 8 * stars;
    t.y = butt.y;
    // The field width is written into fmt as a single digit, for example "%3d". toggle() reads
    // that width back from fmt[1].
    snprintf(t.fmt, sizeof t.fmt, "%%%dd", stars);
    t.values = values;
    t.alerts = alerts;
    t.var = var;
    // The label letter left of the field is covered when a value is wider than the field.
    t.fix = 0;
    // The loop keeps the label character just left of the stars only when some value of the cycle
    // is wider than the field. For "ssort*", the value '/' (-1) is 2 wide against 1, so fix
    // becomes 't'. For "#pn***", no value is wider than 3, so fix stays 0.
    for (const char* c = values; *c; c++)
        if (valuewidth((unsigned char)*c) > stars && len - 1 - stars >= 1)
            t.fix = (unsigned char)label[len - 1 - stars];
    ntoggles++;
    createcolbutton(label, x, 15);
    // With shifttoggle at 0, toggle() only paints the current value. It is set back to 1 so that
    // later key presses advance the value.
    shifttoggle = 0;
    toggle(t.key);
    shifttoggle = 1;
}

// Returns the field width of the toggle with key k, or 0 when no toggle of this panel has that
// key.
int toggle(int k) {
    for (int i = 0; i < ntoggles; i++) {
        Toggle& t = toggles[i];
        if (t.key != k) continue;
        setwritemode(0);
        if (shifttoggle) {
            // The range check keeps strchr from being called with character 0, which would match
            // the terminating null. A current value missing from the cycle, or standing on its
            // last entry, restarts at the first entry.
            const char* at =
                *t.var + '0' >= 1 && *t.var + '0' <= 255 ? strchr(t.values, *t.var + '0') : nullptr;
            unsigned char next = at && at[1] ? (unsigned char)at[1] : (unsigned char)t.values[0];
            *t.var = (int)next - '0';
        }
        char text[16];
        snprintf(text, sizeof text, t.fmt, *t.var);
        int width = t.fmt[1] - '0';
        // e counts the characters beyond the field. For -1 in "%1d", the text "-1" gives e = 1 and
        // is drawn 8 pixels further left, over the label letter. Once the value fits again (e ==
        // 0), that letter is repainted from fix.
        int e = (int)strlen(text) - width;
        if (e < 0) e = 0;
        int c = *t.var + '0';
        bool alert = c >= 1 && c <= 255 && strchr(t.alerts, c);
        printinfo(8 * e - t.x, t.y, text, alert ? 12 : 11);
        if (e == 0 && t.fix) {
            char letter[2] = {(char)t.fix, 0};
            printinfo(-(t.x - 8), t.y, letter, 15);
        }
        return width;
    }
    return 0;
}

// The pattern is chosen by magnitude, then digits is lowered from 9 until the text fits in 10
// characters. For v = 1 + 3e-9, the text "1" + "%+8.2e" of 3e-9 gives "1+3.00e-09", exactly 10
// characters.
int infostepformat(double v, char text[16]) {
    char fmt[16];
    double shown = v;
    const char* pattern = "%%10.%de";
    double a = std::fabs(v);
    // %g is used for zero and for magnitudes between 1e-5 and 99999999.5; anything else is written
    // with %e.
    if (v == 0 || (a > 1e-5 && a < 99999999.5)) pattern = "%%10.%dg";
    if (std::fabs(a - 1) < 1e-7 && a != 1) {
        pattern = v > 0 ? "1%%+8.%de" : "-1%%+7.%de";
        shown = v > 0 ? v - 1 : v + 1;
    }
    int digits = 9;
    if (std::isfinite(v)) {
        for (; digits >= 2; digits--) {
            snprintf(fmt, sizeof fmt, pattern, digits);
            snprintf(text, 16, fmt, shown);
            if (strlen(text) <= 10) break;
        }
    } else {
        digits = 1;
    }
    // A non-finite value, or one that does not fit even with 2 digits, shows as a row of question
    // marks.
    if (digits < 2) snprintf(text, 16, "? ? ? ? ? ");
    // left-justified: the leading blanks go to the end
    int lead = 0;
    while (text[lead] == ' ') lead++;
    int len = (int)strlen(text);
    // The text keeps its length, so the box is still fully overwritten. For example, "       0.5"
    // becomes "0.5       ".
    memmove(text, text + lead, (size_t)(len - lead));
    memset(text + len - lead, ' ', (size_t)lead);
    text[len] = 0;
    return len;
}

void infostep(double v) {
    char text[16];
    infostepformat(v, text);
    printinfo(3, aty[0], text, 10);
}

void beginpanel() {
    ntoggles = 0;
    butt.type = AREA_BUTTON;
    butt.y = 9;
    butt.x = 2;
    setwritemode(0);
    // A pending message in qor01info has its colour in the low four bits of byte 0 and its text
    // after that byte. It is shown once, then cleared.
    setfillstyle(1, qor01info[0] ? (unsigned char)qor01info[0] & 15 : 1);
    bar(0, 9, 91, 43);
    if (qor01info[0]) {
        setcolor(15);
        outtextxy(2, 14, qor01info + 1);
        qor01info[0] = 0;
        // Both branches leave butt.y at 31 (9 + 22), so the buttons below start on the same row
        // either way.
        butt.y += 22;
    } else {
        char title[32];
        snprintf(title, sizeof title, " QOR V%s", qorversion);
        setcolor(14);
        outtextxy(2, 11, title);
        butt.y = 31;
    }
    createbutton("\033esc", 0);
    createbutton("hhelp", 50);
    buttnl();
    butt.y += 2;
    panel(11, 2, 8);
}

namespace {

// The eight toggles of the model and display settings, four lines of two.
void togglepanel() {
    // Each value is stored as '0' + v: here 4, 15, 50 and 200. In nv, ':' stands for 10 and 'I'
    // for 25.
    static const char pnv[] = {'4', '0' + 15, '0' + 50, (char)('0' + 200), 0};
    static const char nv[] = {':', 'I', (char)('0' + 80), (char)('0' + 200), 0};
    panel(11, 4, 3);
    createtoggle("#pn***", 0, &pn, pnv, "");
    createtoggle("nn***", 50, &n, nv, "");
    buttnl();
    createtoggle("ssort*", 0, &sort, "/01", "/0");
    createtoggle("ddot*", 50, &grstat.dot, "012", "");
    buttnl();
    createtoggle("SStab*", 0, &stable, "/012", "/0");
    createtoggle("llbl*", 50, &grstat.lbl, "012", "");
    buttnl();
    createtoggle("bbump*", 0, &bump, "/013", "/");
    createtoggle("oord*", 50, &order, "24", "");
    buttnl();
}

}  // namespace

void info0(const char* name) {
    butt.n = 6;
    drawlevel = 0;
    butt.rightkey = 13;
    butt.first = 0;
    beginpanel();
    // Undo and the key menu
    createbutton("UUndo", 0);
    char menu[8] = {'k', 'k', 'e', 'y', 16, 0};
    createbutton(menu, 50);
    buttnl();
    createbutton("eres", 0);
    int N = lastkey;
    // A key number outside 2..89 falls back to oldkey, and lastkey is set to the same value.
    if (N < 2 || N > 89) lastkey = N = oldkey;
    char kkey[24];
    snprintf(kkey, sizeof kkey, "KKey=%d", N);
    // This right-aligns the button at column 89. For "KKey=12", the offset is 91 - 2 - (56 - 4) =
    // 37.
    createbutton(kkey, 91 - 2 - (8 * (int)strlen(kkey) - 4));
    buttnl();
    panel(11, 7, 3);
    createtoggle(" G*", 0, &key, "01", "");
    createtoggle("=res=*", 42, &res, "013", "");
    buttnl();
    createbutton(diagraminfo(0), 0);
    createtoggle("DDiag*", 42, &diagram, "0123", "");
    buttnl();
    createbutton(name, 0);
    createtoggle("NliNe**", 34, &pline, "/01:", "");
    buttnl();
    createtoggle("rpred**", 0, &pred, "01/", "/");
    // Each of the three branches advances four rows, so the panel below starts at the same height
    // for a pure species, a mixture or an x outside [0, 1].
    if (x == 0 || x == 1) {
        buttnl();
        createbutton("CCP", 8);
        createbutton("vvL", 60);
        buttnl();
        createbutton("APAP", 30);
        buttnl();
        buttnl();
    } else if (x > 0 && x < 1) {
        createbutton("22ph", 60);
        buttnl();
        createbutton("ccL", 0);
        createbutton("33PL", 29);
        createbutton("aaL", 66);
        buttnl();
        createbutton("CCEP", 0);
        createbutton("AAEP", 42);
        buttnl();
        createbutton("44PP", 0);
        createbutton("`CAP", 42);
        buttnl();
    } else {
        buttnl();
        buttnl();
        buttnl();
        buttnl();
    }
    // Diagram 3 needs two more rows, for the "%" button and the solve-parameter row.
    panel(11, diagram == 3 ? 9 : 7, 8);
    createcolbutton("^^", 36, 11);
    buttnl();
    createpmbutton("q", "\021Qq", 1);
    createcolbutton("OqOne", 0, 11);
    createcolbutton("IqInv", 50, 11);
    buttnl();
    aty[0] = butt.y;
    createpmbutton("step", "\012Jj", 1);
    int trow = butt.y;
    createpmbutton("T", "\024Tt", diagram != 1);
    int prow = butt.y;
    createpmbutton("p", "\020Pp", diagram != 0);
    if (diagram >= 2) {
        int y0 = butt.y;
        // The "f" button is placed on the T row or the p row depending on forT, and then butt.y is
        // put back.
        butt.y = forT ? trow : prow;
        createcolbutton("ff", 36, 11);
        butt.y = y0;
    }
    if (diagram == 3) {
        createcolbutton("%%", 0, 11);
        buttnl();
        createpmbutton(solveinfo(trace), "\007Gg", 1);
    }
    aty[1] = butt.y;
    togglepanel();
    butt.y += 2 - key;
    // lower left: the vertical limits and the range start
    butt.x = 2;
    butt.y = x_ysize - butt.lineh - 19;
    panel(11, 2, 8);
    createcolbutton("_up", 0, 11);
    createcolbutton("MGMax", 38, 11);
    buttnl();
    createcolbutton("[[x0", 0, 11);
    createcolbutton("mGmin", 38, 11);
    // the bottom bar
    butt.x = 86;
    butt.y = x_ysize - 19;
    panel((x_xsize - 1) / 8 - 4, 1, 8);
    butt.y = x_ysize - 19 + 2;
    createbutton("]x1]", -1);
    butt.x += 4;
    createbutton("iin<0,1>", -1);
    createbutton("xx", -1);
    createbutton("yy", -1);
    createbutton("zz", -1);
    createbutton("ww", -1);
    butt.x += 4;
    butt.type = AREA_WHEEL;
    createcolbutton("\005\033 move \032", -1, 11);
    butt.x += 4;
    createcolbutton("\006-- zoom ++", -1, 11);
    butt.type = AREA_BUTTON;
    butt.x += 4;
    createbutton("\rrescale", -1);
    createbutton("RRedraw", -1);
    // the plot: a click there starts the rubber band
    butt.type = AREA_SILENT;
    // AREA_SILENT registers the plot area as a click target without drawing a button.
    registerclickarea(92, 0, x_xsize - 2, x_ysize - 31, 4);
    butt.type = AREA_BUTTON;
    endpanel();
    attentions();
}

namespace {

// Toggles for the root index of marker letter, above the bottom bar.
void Ixpanel(int letter) {
    // A root-index toggle is offered only while roots are unsorted, and only for the markers x, y,
    // z and w.
    if (sort > 0 || !strchr("xyzw", letter)) return;
    // values is static because the toggle keeps only a pointer to it after this function returns.
    static char values[16];
    // top is the highest root index, clamped to 0..9 so that each index is one character. With
    // roots = 3 and allv set, top is 4 and the cycle is "01234".
    int top = allv ? 2 * roots - 2 : roots - 1;
    if (top < 0) top = 0;
    if (top > 9) top = 9;
    for (int i = 0; i <= top; i++) values[i] = (char)('0' + i);
    values[top + 1] = 0;
    int y0 = butt.y, x0 = butt.x;
    butt.x = 2;
    butt.y = x_ysize - 4 * butt.lineh;  // above the "Ix:" row of endpanel
    char label[8] = {'i', 'I', '.', (char)letter, '*', 0};
    createtoggle(label, 0, Iaddr(letter), values, "");
    if (letter == 'x') createtoggle("II.xx*", 50, &I.xx, values, "");
    butt.y = y0;
    butt.x = x0;
}

}  // namespace

void info1(int letter) {
    butt.n = 6;
    butt.type = AREA_SILENT;
    registerclickarea(91, 0, x_xsize - 1, x_ysize - 31, 4);
    butt.type = AREA_BUTTON;
    setwritemode(0);
    setfillstyle(1, 0);
    // The two bars clear the left column down to the bottom bar, and the bottom-left corner below
    // it.
    int ybottom = x_ysize - 3 * butt.lineh - 1;
    bar(0, 0, 92, ybottom);  // the panels reach one column beyond 91
    bar(0, ybottom, 85, x_ysize - 1);
    beginpanel();
    char name[8];
    // The displayed name depends on the marker: '0' and '1' become "x0" and "x1", 'm' and 'M'
    // become "Gm" and "GM", and any other letter gets a leading blank.
    if (letter == '0' || letter == '1')
        snprintf(name, sizeof name, "x%c", letter);
    else if (letter == 'm' || letter == 'M')
        snprintf(name, sizeof name, "G%c", letter);
    else
        snprintf(name, sizeof name, " %c", letter);
    char title[24];
    snprintf(title, sizeof title, "moving %s", name);
    setcolor(14);
    outtextxy(2, butt.y + 1, title);
    buttnl();
    panel(11, 3, 3);
    char b0[16], b1[16];
    // The leading blank is dropped from the name, so marker y gives the button "0y=0", whose key
    // is '0'.
    snprintf(b0, sizeof b0, "0%s=0", name[0] == ' ' ? name + 1 : name);
    snprintf(b1, sizeof b1, "1%s=1", name[0] == ' ' ? name + 1 : name);
    createbutton(b0, 4);
    createbutton(b1, 48);
    buttnl();
    createbutton("dhide", 24);
    buttnl();
    createtoggle("ttangent*", 10, &tangent, "01", "");
    // the bottom bar
    butt.x = 2;
    butt.y = x_ysize - 19;
    panel((x_xsize - 1) / 8 + 1, 1, 3);
    butt.y = x_ysize - 19 + 2;
    createpmbutton("step", "\023+-", 1);
    butt.y = x_ysize - 19 + 2;
    // The value box of this panel sits one line above the step button.
    aty[0] = butt.y - butt.lineh;
    butt.x = butt.gap + 99;
    createbutton("RRescale", -1);
    createbutton("rr1/rescale", -1);
    butt.x += butt.gap;
    butt.type = AREA_WHEEL;
    createcolbutton("\005\033 fine move \032", -1, 11);
    butt.type = AREA_BUTTON;
    butt.x += butt.gap;
    createbutton("ZZoom to", -1);
    createbutton("zz1/zoom", -1);
    endpanel();
    Ixpanel(letter);
}

int keymenu() {
    butt.n = 0;
    butt.first = 0;
    butt.type = AREA_BUTTON;
    // typed holds up to four digits or minus signs, and frame() repaints it in the box at the top.
    char typed[8] = "";
    auto frame = [&typed]() {
        setwritemode(0);
        setfillstyle(1, 0);
        bar(45, 7, 85, 17);
        setcolor(15);
        rectangle(45, 7, 85, 17);
        outtextxy(47, 9, typed);
    };
    auto draw = [&]() {
        butt.n = 0;
        setwritemode(0);
        setfillstyle(1, 8);
        bar(0, 0, x_xsize - 1, x_ysize - 1);
        setcolor(15);
        outtextxy(10, 9, "key:        select button or write number and press Enter");
        frame();
        butt.x = x_xsize - 63;
        butt.y = 8;
        createbutton("\033 esc ", 0);
        // The row spacing fits 21 rows into the window height, capped at 25 pixels.
        int dy = (x_ysize - 1) / 22 - 1;
        if (dy > 25) dy = 25;
        butt.x = 0;
        for (int row = 0; row < 21; row++) {
            butt.y = 30 + row * dy;
            for (int cell = 0; cell < 4; cell++) {
                const KeyCell& c = keykey[row * 4 + cell];
                if (!c.text[0]) continue;
                // A cell's first byte minus 146 is its key number; for example, byte 158 gives key
                // 12.
                int k = (unsigned char)c.text[0] - 146;
                int f = keystat(k), colour = 15;
                // The tests run in order, so the fixed key ranges take their colour before the
                // keystat flag bits 0x60 are consulted.
                if (k >= -8 && k <= -4)
                    colour = 1;
                else if ((f & 0x60) == 0x20)
                    colour = 11;
                else if (k == -9 || k == 99 || k == -99)
                    colour = 12;
                else if ((k >= -146 && k <= -34) || (k >= -32 && k <= -30) ||
                         (k >= -28 && k <= -21) || (k >= -19 && k <= -10) || (k >= -1 && k <= 1) ||
                         k == 4 || k == 10 || k == 11 || (k >= 91 && k <= 109))
                    colour = 2;
                else if (k == -33 || k == -29 || k == -20 || k == -3 || k == -2)
                    colour = 6;
                else if (k == 5)
                    colour = 3;
                else if (k == 20 || k == 21 || k == 33)
                    colour = 5;
                else if ((f & 0x60) == 0x40)
                    colour = 14;
                else if ((f & 0x60) == 0x60)
                    colour = 10;
                createcolbutton(c.text, 2 * cell + 8 * c.column, colour);
            }
        }
        int y = 30 + 21 * dy + 4;
        // The colour legend goes under the grid, moved up if needed so that it stays inside the
        // window.
        if (y > x_ysize - 12) y = x_ysize - 12;
        setcolor(15);
        outtextxy(140, y + 1, "colors:");
        printinfo(205, y, "p-T-x lines", 15);
        printinfo(305, y, "p-T-x points", 14);
        printinfo(413, y, "global lines", 11);
        printinfo(521, y, "global points", 10);
    };
    draw();
    for (;;) {
        int k = waitkey();
        int len = (int)strlen(typed);
        if ((k >= '0' && k <= '9') || k == '-') {
            if (len < 4) {
                typed[len] = (char)k;
                typed[len + 1] = 0;
            }
            frame();
        } else if (k == 8 || k == 211 || k == 4) {
            if (len) typed[len - 1] = 0;
            frame();
        } else if (k == 13) {
            int v = 0;
            // Enter with nothing typed, or with text sscanf cannot read as a number, counts as no
            // choice.
            if (!len || sscanf(typed, "%d", &v) != 1) return -127;
            return v;
        } else if (k == 27 || k == 157) {
            return -127;
        } else if (k == KEY_REDRAW) {
            draw();
        } else {
            bool cell = false;
            // Any other key counts only if it equals the first byte of some cell, and the result
            // is then that cell's key number. Otherwise the terminal bell is written to stderr.
            for (const KeyCell& c : keykey)
                cell = cell || (c.text[0] && (unsigned char)c.text[0] == k);
            if (cell) return k - 146;
            fputc('\a', stderr);
        }
    }
}

// Only the first six registered buttons are searched. The matching marker button gets a hit area 3
// pixels wide, centred on x.
void reregisterxyz(int x, int letter) {
    for (int i = 0; i < 6 && i < butt.n; i++)
        if (buttons[i].key == letter) {
            buttons[i].x1 = x - 1;
            buttons[i].x2 = x + 1;
        }
}

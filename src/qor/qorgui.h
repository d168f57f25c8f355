// qorgui.h: the panels of the G(x) explorer: toggles bound to integer variables, the value
// box, the main panel, the panel while a marker is moved, and the key menu.
#pragma once

// A button that cycles an int variable through a list of values. A value v is written in
// values and alerts as the one character '0' + v ("/" is -1, ":" 10, byte 248 is 200).
struct Toggle {
    int key;             // its key character
    int fix;             // label character repainted when a wide value shrinks again, or 0
    int x, y;            // pixel position of the value field
    char fmt[4];         // "%1d", "%2d" or "%3d"
    const char* values;  // the cycle of values
    const char* alerts;  // values shown in red
    int* var;            // the variable
};

// ---- Toggles of the current panel (rebuilt by every panel) -----------------------------------
enum { MAXTOGGLES = 13 };
extern Toggle toggles[MAXTOGGLES];
extern int ntoggles;     // toggles in use
extern int shifttoggle;  // 1: toggle() advances the value; 0 while a toggle is only drawn

// ---- Layout rows shared by the panels and the explorer's value display -----------------------
extern int aty[2];  // [0] the row of the value box, [1] the top of the toggle panel

void createtoggle(const char* label, int x, int* var, const char* values, const char* alerts);
int toggle(int k);  // advance and redraw the toggle of key k; its field width
void beginpanel();
void infostep(double v);                      // the value box
int infostepformat(double v, char text[16]);  // the text of the value box (its length)
void info0(const char* name);                 // the main panel; name "BBOL" or "EEOL"
void info1(int letter);                       // the panel while marker letter is moved
int keymenu();                                // a key number, or -127 when nothing was chosen
void reregisterxyz(int x, int letter);

// lineedit.h: line editing and a persistent line history for input typed at a terminal.
// Built on GNU readline when it is available; without it, or when the standard input or
// output is not a terminal, input is read exactly as before.
#pragma once
#include <cstdio>

// Turns line editing on when the standard input and output are terminals. historyfile: the
// file that keeps the lines between runs, or null for none. True when editing is on.
bool LineEditStart(const char* historyfile);
void LineEditStop();
// The prompt shown before each line that data entry reads from a terminal (edited or not).
void LineEditPrompt(const char* text);
const char* LineEditPromptText();  // back to plain reading (the history file stays as it is)

// True when reads of f are edited lines: f is the standard input and editing is on.
bool LineEditOn(FILE* f);

// The next character of the edited input; an edited line is read when the last one is used
// up. EOF at the end of the input. An interrupt while waiting drops the line being edited
// and runs the interrupt dialogue (testsig) before editing starts again.
int LineEditGetc();

// Characters of the last edited line that have not been read yet (readchar serves them
// first, so any reader of the standard input sees the rest of the line).
bool LineEditPending();
int LineEditNext();  // the next of them; EOF when there is none

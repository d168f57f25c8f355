// lineedit.cpp: line editing and a persistent history for terminal input (GNU readline).
#include "gen/lineedit.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "gen/ground.h"
#include "gen/rfile.h"

#ifdef GEN_HAVE_READLINE
#include <csignal>
#include <sys/select.h>
#include <readline/history.h>
#include <readline/readline.h>
#endif

namespace {

bool editing = false;  // LineEditStart succeeded
std::string pending;   // the rest of the last edited line, with its line end
std::string prompt;    // shown before each line read from the terminal
size_t next = 0;       // the next character of pending to be read

#ifdef GEN_HAVE_READLINE
std::string histfile;      // where the history is kept, or empty
const int histmax = 1000;  // lines kept in the history file

bool gotline = false;    // the line handler has run
char* edited = nullptr;  // the line it received (null: end of input), owned

void online(char* line) {
    gotline = true;
    edited = line;
    // Readline stays installed until the caller removes it; no further characters are
    // read after a complete line.
    rl_callback_handler_remove();
}

void remember(const char* line) {
    if (!*line) return;
    add_history(line);
    if (histfile.empty()) return;
    // Appended line by line, so that a run that ends by exit or abort keeps its lines.
    if (append_history(1, histfile.c_str()) == 0) history_truncate_file(histfile.c_str(), histmax);
}

// Drops the line being edited and runs the interrupt dialogue, which talks to the terminal in
// its normal mode (a terminal drops the typed line on an interrupt too).
void interrupted() {
    rl_callback_sigcleanup();
    rl_free_line_state();
    rl_replace_line("", 0);
    rl_callback_handler_remove();
    fputc('\n', stderr);
    testsig();  // may leave by the jump exception: the terminal is already restored
    rl_callback_handler_install(prompt.c_str(), online);
}

// Reads one edited line into pending. False at the end of the input. The interrupt signals
// are blocked between the test of sigasked and the wait, so that one arriving in between
// ends the wait instead of waiting for the next key.
bool editline() {
    gotline = false;
    edited = nullptr;
    rl_callback_handler_install(prompt.c_str(), online);
    sigset_t block, orig;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    while (!gotline) {
        sigprocmask(SIG_BLOCK, &block, &orig);
        if (sigasked && sigdialog) {
            sigprocmask(SIG_SETMASK, &orig, nullptr);
            interrupted();
            continue;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fileno(rl_instream), &fds);
        int r = pselect(fileno(rl_instream) + 1, &fds, nullptr, nullptr, nullptr, &orig);
        int error = errno;
        sigprocmask(SIG_SETMASK, &orig, nullptr);
        if (r < 0 && error != EINTR) {
            rl_callback_handler_remove();
            return false;
        }
        if (r > 0) rl_callback_read_char();
    }
    if (!edited) return false;
    remember(edited);
    pending = edited;
    pending += '\n';
    next = 0;
    free(edited);
    edited = nullptr;
    return true;
}
#endif

}  // namespace

void LineEditPrompt(const char* text) { prompt = text ? text : ""; }

const char* LineEditPromptText() { return prompt.c_str(); }

bool LineEditStart(const char* historyfile) {
#ifdef GEN_HAVE_READLINE
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    rl_instream = stdin;
    rl_outstream = stdout;
    rl_catch_signals = 0;  // interrupts go to the program's own handler and dialogue
    rl_catch_sigwinch = 1;
    rl_change_environment = 0;  // LINES and COLUMNS stay as the user set them
    rl_readline_name = "qor";
    // Pasted lines are read as typed lines, and the output carries no mode switches.
    rl_variable_bind("enable-bracketed-paste", "off");
    using_history();
    stifle_history(histmax);
    histfile = historyfile ? historyfile : "";
    if (!histfile.empty()) {
        // A history that is not a regular file (a FIFO would hold the start) is not used.
        FILE* f = ropen(histfile.c_str());
        if (f) {
            fclose(f);
        } else if (rerrno() != ENOENT) {
            MYERROR(0, "lineedit", "history file %s not used: %s", histfile.c_str(), rfailure());
            histfile.clear();
        }
    }
    if (!histfile.empty() && read_history(histfile.c_str()) != 0) {
        // No file yet: create it, so that lines can be appended from now on.
        if (write_history(histfile.c_str()) != 0) histfile.clear();
    }
    editing = true;
    return true;
#else
    (void)historyfile;
    return false;
#endif
}

void LineEditStop() {
    editing = false;
    pending.clear();
    next = 0;
}

bool LineEditOn(FILE* f) { return editing && f == stdin; }

bool LineEditPending() { return next < pending.size(); }

int LineEditNext() {
    if (next >= pending.size()) return EOF;
    return (unsigned char)pending[next++];
}

int LineEditGetc() {
    if (LineEditPending()) return LineEditNext();
#ifdef GEN_HAVE_READLINE
    if (editing) {
        if (!editline()) return EOF;
        return LineEditNext();
    }
#endif
    return readchar(stdin);
}

// The signals that end a run, and the one that a file size limit sends.
//
// A program that leaves files behind when it is interrupted catches every
// signal that would end it and can be caught (interrupt, terminate,
// hang-up, quit, a broken pipe on its messages, the user signals, the
// timers' and the CPU time limit's), runs a cleanup, and then ends by the
// same signal with its default action, so that its caller sees how it
// ended. A signal that was ignored when the program started stays
// ignored, as nohup wants.
#ifndef ZV_SIGNALS_H
#define ZV_SIGNALS_H

namespace zv {

// Makes a write past the file size limit fail like any other failed
// write, instead of ending the program.
void ignoreFileSizeSignal();

// Catches the ending signals: cleanup runs in the handler, so it may make
// only async-signal-safe calls.
void catchEndingSignals(void (*cleanup)());

// Holds the ending signals back while a change that cleanup looks at is
// under way; one that arrives meanwhile is handled at release. One that
// arrives while they are held at the program's end is never handled: the
// program ends as it would have without it.
void holdEndingSignals();
void releaseEndingSignals();

}  // namespace zv

#endif

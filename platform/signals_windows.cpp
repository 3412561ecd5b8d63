// The signals that end a run on Windows. The C runtime raises SIGINT for
// Ctrl-C and SIGBREAK for Ctrl-Break, on a thread of their own, and
// SIGTERM only when the program raises it; there is no hang-up, broken
// pipe or file size signal, and no way to hold signals back.
#include "signals.h"

#include <csignal>

namespace zv {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGBREAK};

void (*cleanupOnSignal)();

void onEndingSignal(int sig)
{
    cleanupOnSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void ignoreFileSizeSignal() {}

void catchEndingSignals(void (*cleanup)())
{
    cleanupOnSignal = cleanup;
    for (int sig : endingSignals)
        if (std::signal(sig, onEndingSignal) == SIG_IGN)
            std::signal(sig, SIG_IGN);
}

void holdEndingSignals() {}

void releaseEndingSignals() {}

}  // namespace zv

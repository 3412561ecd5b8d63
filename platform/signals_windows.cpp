// The signals that end a run on Windows. The C runtime raises SIGINT for
// Ctrl-C and SIGBREAK for Ctrl-Break, on a thread of their own, and
// SIGTERM only when the program raises it; there is no hang-up, broken
// pipe or file size signal. Holding them back is a flag that the handler
// looks at: a signal that comes while it is set is kept for release.
#include "signals.h"

#include <atomic>
#include <csignal>

namespace zv {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGBREAK};

void (*cleanupOnSignal)();

std::atomic<bool> held{false};
std::atomic<int> pending{0};  // a signal that came while held, or 0

void endBy(int sig)
{
    cleanupOnSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void onEndingSignal(int sig)
{
    if (held) {
        // The C runtime has put back the default before calling this.
        int none = 0;
        pending.compare_exchange_strong(none, sig);
        std::signal(sig, onEndingSignal);
        return;
    }
    endBy(sig);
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

void holdEndingSignals()
{
    held = true;
}

void releaseEndingSignals()
{
    held = false;
    if (int sig = pending.exchange(0))
        endBy(sig);
}

}  // namespace zv

// The signals that end a run on POSIX systems: catching them, holding
// them back.
#include "signals.h"

#include <csignal>

namespace zv {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void (*cleanupOnSignal)();

void onEndingSignal(int sig)
{
    cleanupOnSignal();
    // The signal is blocked while its handler runs: raised again with its
    // default action, it ends the program as the handler returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

sigset_t endingSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : endingSignals)
        sigaddset(&set, sig);
    return set;
}

}  // namespace

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void catchEndingSignals(void (*cleanup)())
{
    cleanupOnSignal = cleanup;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_mask = endingSet();  // one cleanup at a time
    for (int sig : endingSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
}

void holdEndingSignals()
{
    sigset_t set = endingSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseEndingSignals()
{
    sigset_t set = endingSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace zv

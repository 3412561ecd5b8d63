// The signals that end a run on POSIX systems: catching them, holding
// them back.
#include "signals.h"

#include <csignal>

namespace zv {

namespace {

// Every signal that can be caught and whose default action ends the
// process, but for the file size limit's and the faults' own (a fault
// leaves nothing safe to run).
constexpr int endingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
#ifdef SIGVTALRM
    SIGVTALRM,
#endif
#ifdef SIGPROF
    SIGPROF,
#endif
#ifdef SIGXCPU
    SIGXCPU,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
};

void (*cleanupOnSignal)();

void onEndingSignal(int sig)
{
    cleanupOnSignal();
    // The signal is blocked while its handler runs: raised again with its
    // default action, it ends the program as the handler returns, with a
    // core dump where that signal's default makes one.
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

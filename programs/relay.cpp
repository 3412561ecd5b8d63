// zvunpack's output on a second thread (relay.h): POSIX threads where the
// system has them, else every buffer written at once.
#include "relay.h"

#include "outstream.h"

#include <cstdlib>
#include <new>

#if !defined(_WIN32)
#include <pthread.h>
#define ZV_RELAY_THREADS 1
#else
#define ZV_RELAY_THREADS 0
#endif

namespace zv {

struct Relay {
    int fd = -1;
    std::size_t capacity = 0;
    unsigned char* buffers[2] = {nullptr, nullptr};
    int filling = 0;          // the buffer the program fills
    bool failed = false;      // a write failed; nothing more is written
#if ZV_RELAY_THREADS
    bool started = false;
    bool ending = false;      // the thread is to return once idle
    std::size_t pending = 0;  // bytes of buffers[pendingBuffer] to write; 0: idle
    int pendingBuffer = 0;
    pthread_t thread;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
#endif
};

namespace {

bool writeNow(Relay& r, const unsigned char* data, std::size_t size)
{
    if (writeAll(r.fd, data, size) != size)
        r.failed = true;
    return !r.failed;
}

#if ZV_RELAY_THREADS
void* writeHandedOver(void* arg)
{
    Relay& r = *static_cast<Relay*>(arg);
    pthread_mutex_lock(&r.lock);
    for (;;) {
        while (r.pending == 0 && !r.ending)
            pthread_cond_wait(&r.changed, &r.lock);
        if (r.pending == 0)
            break;
        const unsigned char* data = r.buffers[r.pendingBuffer];
        std::size_t size = r.pending;
        pthread_mutex_unlock(&r.lock);
        bool written = writeAll(r.fd, data, size) == size;
        pthread_mutex_lock(&r.lock);
        if (!written)
            r.failed = true;
        r.pending = 0;
        pthread_cond_broadcast(&r.changed);
    }
    pthread_mutex_unlock(&r.lock);
    return nullptr;
}

// Waits, holding the lock, until the thread is idle.
void waitIdle(Relay& r)
{
    while (r.pending != 0)
        pthread_cond_wait(&r.changed, &r.lock);
}
#endif

}  // namespace

Relay* newRelay(int fd, std::size_t capacity)
{
    // From malloc, as the rest of zvunpack's memory: an operator new would
    // bring in the C++ library, which costs its load at every start.
    void* block = std::malloc(sizeof(Relay));
    if (!block)
        return nullptr;
    auto* r = new (block) Relay;
    r->fd = fd;
    r->capacity = capacity;
    // The second buffer only once a thread is started.
    r->buffers[0] = static_cast<unsigned char*>(std::malloc(capacity));
    if (!r->buffers[0]) {
        freeRelay(r);
        return nullptr;
    }
    return r;
}

unsigned char* relayBuffer(Relay& r)
{
    return r.buffers[r.filling];
}

bool relay(Relay& r, std::size_t size, bool threaded)
{
#if ZV_RELAY_THREADS
    if (threaded && !r.started && !r.failed) {
        if (!r.buffers[1])
            r.buffers[1] = static_cast<unsigned char*>(std::malloc(r.capacity));
        r.started = r.buffers[1] && pthread_create(&r.thread, nullptr, writeHandedOver, &r) == 0;
    }
    if (r.started) {
        pthread_mutex_lock(&r.lock);
        waitIdle(r);
        bool ok = !r.failed;
        if (ok && size != 0) {
            r.pendingBuffer = r.filling;
            r.pending = size;
            r.filling ^= 1;
            pthread_cond_broadcast(&r.changed);
        }
        pthread_mutex_unlock(&r.lock);
        return ok;
    }
#else
    (void)threaded;
#endif
    return !r.failed && writeNow(r, r.buffers[r.filling], size);
}

bool drain(Relay& r)
{
#if ZV_RELAY_THREADS
    if (r.started) {
        pthread_mutex_lock(&r.lock);
        waitIdle(r);
        pthread_mutex_unlock(&r.lock);
    }
#endif
    return !r.failed;
}

bool freeRelay(Relay* r)
{
    if (!r)
        return true;
    bool ok = drain(*r);
#if ZV_RELAY_THREADS
    if (r->started) {
        pthread_mutex_lock(&r->lock);
        r->ending = true;
        pthread_cond_broadcast(&r->changed);
        pthread_mutex_unlock(&r->lock);
        pthread_join(r->thread, nullptr);
    }
#endif
    for (unsigned char* b : r->buffers)
        std::free(b);
    r->~Relay();
    std::free(r);
    return ok;
}

}  // namespace zv

// zvunpack's output: the text of one block is written on a second thread
// while the next block is read and decoded, so that the decoding costs
// next to nothing beside the writing, which any program printing the same
// bytes pays (cat's time is that floor).
//
// Two text buffers take turns: the program fills one while the thread
// writes the other. The bytes go out in the order they were handed over,
// each buffer through writeAll (outstream.h), so that the output is what
// writing them in turn on one thread gives, a failed write included: the
// file then holds a prefix of the text, and nothing is handed over after.
// Where no thread can be had (a limit, or a system without POSIX threads),
// each buffer is written at once on the program's own thread.
#ifndef ZV_RELAY_H
#define ZV_RELAY_H

#include <cstddef>

namespace zv {

struct Relay;

// A relay writing on fd, with buffers of capacity bytes; null when memory
// runs out. No thread is started yet, and the second buffer is made with
// it.
Relay* newRelay(int fd, std::size_t capacity);

// The buffer to fill next (capacity bytes); never the one being written.
unsigned char* relayBuffer(Relay& r);

// Hands over the first size bytes of relayBuffer: written on the thread,
// started by the first call with threaded true (where it can be had), or
// at once. False when a
// write handed over before this one failed, or this one did when written
// at once: the bytes are then not written.
bool relay(Relay& r, std::size_t size, bool threaded);

// Waits until every byte handed over is written (or a write failed);
// false when a write failed.
bool drain(Relay& r);

// Drains, ends the thread and frees the relay; the result is drain's.
bool freeRelay(Relay* r);

}  // namespace zv

#endif

#pragma once

// How many threads each stage of the work uses, decided in one place from
// the CPUs this process may run on. The stages of making pictures run at
// once — the decoders of the sources a frame draws, their scalers, the
// frames being composed and the loops inside them — and each sized for the
// whole machine on its own, they would together ask for several times the
// cores there are: on a shared machine the threads then wait for one another
// (a loop's join waits for its slowest helper, which the scheduler put off),
// and the work gets slower than with fewer threads.

namespace qf {

// The CPUs this process may run on (the calling thread's affinity mask: a
// `taskset` or a cpuset-limited container counts, the CPUs merely online do
// not); at least 1. FFmpeg counts its own "auto" threads the same way.
int allowedCores();

struct StageThreads {
    // The CPUs allowed.
    int cores = 1;
    // Threads that take part in one parallel loop of the shared pool: every
    // core (the caller takes chunks too, so a busy pool slows a loop, never
    // stalls it).
    int compute = 1;
    // Frames composed side by side: the rows of each are spread over the
    // pool already; a second (and on big machines a third) frame fills the
    // gaps of a frame's serial parts.
    int composing = 1;
    // OpenCV's own pool, which spreads a whole-picture resize or warp inside
    // one frame being composed: one such frame's share of the cores.
    int opencv = 1;
    // Threads an encoder runs on.
    int encoder = 1;

    // The decoder threads of each source when `sources` are decoded at once
    // for frames wanted as soon as they can be made (a player, a still):
    // the cores shared out between them, and, as FFmpeg counts its own, one
    // more where a source has several (a frame-threaded decoder's caller
    // waits while the others decode); at most 16 each (past that a decoder
    // only holds more frames in flight and takes longer to give its first).
    int decoder(int sources) const;
    // The slice threads of each source's scaler then: the same share.
    int scaler(int sources) const;
    // The decoder threads of each source of an export: a few, so that the
    // encoder keeps most of the cores; never fewer than two.
    int exportDecoder() const;
};

// The decision for `cores` CPUs allowed (at least 1).
StageThreads stageThreads(int cores);
// The decision for the CPUs the calling thread may run on.
StageThreads stageThreads();

}  // namespace qf

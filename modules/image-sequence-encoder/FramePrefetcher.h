#pragma once
// Loads the frames of a sequence ahead of the frame loop. take(k) hands out frame k's image in sequence
// order; a frame that does not load is handed out as null at its turn, exactly as loading it then would
// have.
//
// Memory is counted in decoded bytes: each frame's size is read from its header before it loads, and
// the bytes stay counted from then until the loop lets go of the image it was handed. Reading ahead
// takes at most limits.framesAhead frames beyond the one being taken, and only while the process's
// budget has room without keeping any other job from its next frame; beyond the first frame ahead, also
// only while the job's frames fit in limits.jobBytes. The frame being taken always proceeds, however
// large: it waits for room in the process's budget, or for nothing at all to be counted there.
//
// Loads run on a load pool. A frame that no pool thread has started yet when its turn comes
// is loaded by the caller itself, so take() never waits for work that is queued behind other jobs' work;
// it waits only for a load that is already running. The destructor withdraws loads not yet started and
// waits for running ones, so no load touches the prefetcher's state once it has gone.
//
// take(k) may wait for other jobs to release budget, so the caller lets go of the images it took before
// calling it again.

#include "modules/image-sequence-encoder/ByteBudget.h"
#include "platform/concurrency/ThreadPool.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marvolen::encoder {

// Where frames come from: their decoded size, known before decoding, and the image itself.
struct FrameSource {
    // The bytes the decoded frame at the path will take; none when the header cannot tell.
    std::function<std::optional<std::size_t>(const std::string& path)> decodedBytes;
    std::function<std::shared_ptr<graphics::Image>(const std::string& path)> load;

    // PNG files, loaded by graphics::Image.
    static FrameSource files();
};

struct ReadAheadLimits {
    std::size_t framesAhead;
    std::size_t jobBytes;

    static ReadAheadLimits standard();
};

class FramePrefetcher {
public:
    FramePrefetcher(std::vector<std::string> paths, FrameSource source, ReadAheadLimits limits,
                    ByteBudget& processBudget, concurrency::ThreadPool& loadPool);
    // Files, the standard limits, the process's budget and the process's load pool.
    explicit FramePrefetcher(std::vector<std::string> paths);
    ~FramePrefetcher();
    FramePrefetcher(const FramePrefetcher&) = delete;
    FramePrefetcher& operator=(const FramePrefetcher&) = delete;

    // Frame k's image; k must follow the previous call's k, starting at 0.
    std::shared_ptr<graphics::Image> take(std::size_t k);

    // The decoded bytes that all jobs of the process may hold at once.
    static ByteBudget& processBudget();

    // The process's load pool, one thread for each processor the process may use when first asked; it
    // lives for the whole process. Frames load here, never on the global queue whose workers the encode
    // jobs hold, so a load never waits for a worker that a job waiting on it occupies.
    static concurrency::ThreadPool& loadPool();

private:
    struct State;

    std::size_t estimate(std::size_t k);
    void readAhead(std::size_t k);

    const ReadAheadLimits limits_;
    concurrency::ThreadPool& loadPool_;
    std::shared_ptr<State> state_;
    // Touched by the caller's thread only.
    std::vector<std::optional<std::size_t>> estimates_;
    std::size_t nextToStart_ = 0;
};

} // namespace marvolen::encoder

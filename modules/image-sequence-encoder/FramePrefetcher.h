#pragma once
// Loads the frames of a sequence ahead of the frame loop, a bounded window at a time, on workers of the
// global user-initiated queue. take(k) hands out frame k's image in sequence order, waiting for it if it
// is still loading, and starts loading the next one beyond the window. A frame that does not load is
// handed out as null at its turn, exactly as loading it then would have. The destructor waits for loads
// still running, so nothing outlives the job.

#include "platform/graphics/Image.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace marvolen::encoder {

class FramePrefetcher {
public:
    FramePrefetcher(std::vector<std::string> paths, std::size_t window);
    ~FramePrefetcher();
    FramePrefetcher(const FramePrefetcher&) = delete;
    FramePrefetcher& operator=(const FramePrefetcher&) = delete;

    // Frame k's image; k must follow the previous call's k.
    std::shared_ptr<graphics::Image> take(std::size_t k);

    // How many frames may be loading or loaded ahead of the loop.
    static std::size_t defaultWindow();

private:
    struct Slot {
        bool loaded = false;
        std::shared_ptr<graphics::Image> image;
    };
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Slot> slots;
        std::size_t running = 0;
    };

    void startLoad(std::size_t k);

    const std::vector<std::string> paths_;
    const std::size_t window_;
    std::shared_ptr<State> state_;
    std::size_t nextToStart_ = 0;
};

} // namespace marvolen::encoder

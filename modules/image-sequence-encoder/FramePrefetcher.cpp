#include "modules/image-sequence-encoder/FramePrefetcher.h"

#include "platform/dispatch/Queue.h"

#include <algorithm>
#include <thread>

namespace marvolen::encoder {

FramePrefetcher::FramePrefetcher(std::vector<std::string> paths, std::size_t window)
    : paths_(std::move(paths)), window_(std::max<std::size_t>(window, 1)), state_(std::make_shared<State>()) {
    state_->slots.resize(paths_.size());
    while (nextToStart_ < std::min(window_, paths_.size())) startLoad(nextToStart_++);
}

FramePrefetcher::~FramePrefetcher() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->running == 0; });
}

std::size_t FramePrefetcher::defaultWindow() {
    // Half the cores keeps the writer fed; more only holds more decoded frames (8 MiB each at 1080p)
    // while x264 already has every core busy.
    return std::max(2u, std::thread::hardware_concurrency() / 2);
}

void FramePrefetcher::startLoad(std::size_t k) {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->running;
    }
    dispatch::async(dispatch::globalQueue(dispatch::QoS::UserInitiated), [state = state_, k, path = paths_[k]] {
        std::shared_ptr<graphics::Image> image = graphics::Image::contentsOfFile(path);
        std::lock_guard lock(state->mutex);
        state->slots[k].image = std::move(image);
        state->slots[k].loaded = true;
        --state->running;
        state->changed.notify_all();
    });
}

std::shared_ptr<graphics::Image> FramePrefetcher::take(std::size_t k) {
    if (nextToStart_ < paths_.size()) startLoad(nextToStart_++);
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->slots[k].loaded; });
    return std::move(state_->slots[k].image);
}

} // namespace marvolen::encoder

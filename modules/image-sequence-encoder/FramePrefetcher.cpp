#include "modules/image-sequence-encoder/FramePrefetcher.h"

#include "platform/foundation/Check.h"
#include "platform/foundation/Machine.h"
#include "platform/foundation/PixelLayout.h"
#include "platform/foundation/ThreadSafety.h"
#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/ImageSize.h"

#include <algorithm>
#include <utility>

namespace marvolen::encoder {
namespace {

// graphics::Image holds foundation::bytesPerPixel bytes a pixel (premultiplied BGRA). A decoder that keeps
// fewer only frees budget sooner: the loaded image's own size replaces the estimate.
using foundation::bytesPerPixel;

// Four frames ahead keep x264 fed at 1080p (8 MiB a frame, 40 MiB with the one being drawn); 64 MiB
// caps what one job reads ahead beyond the next frame, so frames of 8192 x 8192 (256 MiB) load two at a
// time: the one being taken and the one after it.
constexpr std::size_t standardFramesAhead = 4;
constexpr std::size_t standardJobBytes = 64u << 20;

// What all jobs may hold at once: 512 MiB, or an eighth of the machine's memory where that is less. It
// does not grow with processors or requests; each job still gets its next frame when the budget is full,
// only later.
constexpr std::size_t processBytesCap = 512u << 20;
constexpr std::size_t processMemoryShare = 8;
// Room for a few 1080p frames on a machine that does not say how much memory it has.
constexpr std::size_t processBytesFallback = 64u << 20;

// A frame whose header does not tell its size counts as the largest image that loads at all.
constexpr std::size_t unknownFrameBytes = graphics::maxImagePixels * bytesPerPixel;

std::size_t bytesOf(const std::shared_ptr<graphics::Image>& image) {
    const std::shared_ptr<const graphics::ImageBitmap> bitmap = image ? image->bitmap() : nullptr;
    return bitmap ? bitmap->byteSize() : 0;
}

} // namespace

FrameSource FrameSource::files() {
    return {[](const std::string& path) -> std::optional<std::size_t> {
                const std::optional<graphics::PixelSize> size = graphics::imageSizeOfFile(path);
                if (!size) return std::nullopt;
                return std::size_t{size->width} * size->height * bytesPerPixel;
            },
            [](const std::string& path) { return graphics::Image::contentsOfFile(path); }};
}

ReadAheadLimits ReadAheadLimits::standard() { return {standardFramesAhead, standardJobBytes}; }

concurrency::ThreadPool& FramePrefetcher::loadPool() {
    // Never destroyed: its threads wait for work until the process ends.
    static concurrency::ThreadPool* const pool = new concurrency::ThreadPool(foundation::availableProcessorCount());
    return *pool;
}

ByteBudget& FramePrefetcher::processBudget() {
    static ByteBudget budget([] {
        const std::size_t memory = foundation::physicalMemoryBytes();
        return memory == 0 ? processBytesFallback : std::min(processBytesCap, memory / processMemoryShare);
    }());
    return budget;
}

struct FramePrefetcher::State {
    enum class Phase { NotStarted, Queued, Loading, Loaded, HandedOut, Withdrawn };
    struct Slot {
        Phase phase = Phase::NotStarted;
        std::size_t bytes = 0; // counted in the job's and the process's budgets
        std::shared_ptr<graphics::Image> image;
    };

    State(std::vector<std::string> p, FrameSource s, ByteBudget& b)
        : paths(std::move(p)), source(std::move(s)), process(b), slots(paths.size()) {}

    // Replaces the slot's estimate with what the image really holds.
    void settle(Slot& slot, std::shared_ptr<graphics::Image> loaded) MARVOLEN_REQUIRES(mutex) {
        const std::size_t actual = bytesOf(loaded);
        if (actual < slot.bytes) {
            uncount(slot.bytes - actual);
        } else if (actual > slot.bytes) {
            process.add(actual - slot.bytes);
            jobBytes += actual - slot.bytes;
        }
        slot.bytes = actual;
        slot.image = std::move(loaded);
    }

    void uncount(std::size_t bytes) MARVOLEN_REQUIRES(mutex) {
        MARVOLEN_CHECK(bytes <= jobBytes);
        jobBytes -= bytes;
        process.release(bytes);
    }

    // The body of a load pool task: loads frame k unless the caller took it over or it was withdrawn.
    void load(std::size_t k) {
        {
            foundation::MutexLock lock(mutex);
            if (slots[k].phase != Phase::Queued) return;
            slots[k].phase = Phase::Loading;
            ++loadsRunning;
        }
        std::shared_ptr<graphics::Image> image = source.load(paths[k]);
        {
            foundation::MutexLock lock(mutex);
            settle(slots[k], std::move(image));
            slots[k].phase = Phase::Loaded;
            --loadsRunning;
        }
        changed.notifyAll();
    }

    const std::vector<std::string> paths;
    const FrameSource source;
    ByteBudget& process;

    foundation::Mutex mutex;
    // A slot's phase changed, or a load ended: what take() and the destructor wait for.
    foundation::ConditionVariable changed;
    std::vector<Slot> slots MARVOLEN_GUARDED_BY(mutex);
    std::size_t jobBytes MARVOLEN_GUARDED_BY(mutex) = 0;
    std::size_t loadsRunning MARVOLEN_GUARDED_BY(mutex) = 0;
};

namespace {

// A handed-out image and its bytes: they stay counted until the caller lets go of the image.
template <class State>
struct HeldFrame {
    HeldFrame(std::shared_ptr<State> s, std::size_t b, std::shared_ptr<graphics::Image> i)
        : state(std::move(s)), bytes(b), image(std::move(i)) {}
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;

    std::shared_ptr<State> state;
    std::size_t bytes;
    std::shared_ptr<graphics::Image> image;

    ~HeldFrame() {
        image.reset();
        foundation::MutexLock lock(state->mutex);
        state->uncount(bytes);
    }
};

} // namespace

FramePrefetcher::FramePrefetcher(std::vector<std::string> paths, FrameSource source, ReadAheadLimits limits,
                                 ByteBudget& processBudget, concurrency::ThreadPool& loadPool)
    : limits_(limits), loadPool_(loadPool),
      state_(std::make_shared<State>(std::move(paths), std::move(source), processBudget)),
      estimates_(state_->paths.size()) {}

FramePrefetcher::FramePrefetcher(std::vector<std::string> paths)
    : FramePrefetcher(std::move(paths), FrameSource::files(), ReadAheadLimits::standard(), processBudget(),
                      loadPool()) {}

FramePrefetcher::~FramePrefetcher() {
    State& state = *state_;
    foundation::MutexLock lock(state.mutex);
    for (State::Slot& slot : state.slots) {
        if (slot.phase == State::Phase::Queued) {
            slot.phase = State::Phase::Withdrawn;
            state.uncount(std::exchange(slot.bytes, 0));
        }
    }
    state.changed.wait(lock, [&state]() MARVOLEN_REQUIRES(state.mutex) { return state.loadsRunning == 0; });
    for (State::Slot& slot : state.slots) {
        if (slot.phase == State::Phase::Loaded) {
            slot.phase = State::Phase::Withdrawn;
            slot.image.reset();
            state.uncount(std::exchange(slot.bytes, 0));
        }
    }
}

std::size_t FramePrefetcher::estimate(std::size_t k) {
    if (!estimates_[k]) {
        estimates_[k] = state_->source.decodedBytes(state_->paths[k]).value_or(unknownFrameBytes);
    }
    return *estimates_[k];
}

void FramePrefetcher::readAhead(std::size_t k) {
    State& state = *state_;
    while (nextToStart_ < state.paths.size() && nextToStart_ - k <= limits_.framesAhead) {
        const std::size_t j = nextToStart_;
        const std::size_t bytes = estimate(j);
        // The frame right after the one being taken may always load beside it, so decoding overlaps
        // drawing however large the frames; only the process's budget can hold it back.
        if (j > k + 1) {
            // The job's count only falls meanwhile (settling, letting go), so the test stays true.
            foundation::MutexLock lock(state.mutex);
            if (state.jobBytes > limits_.jobBytes || bytes > limits_.jobBytes - state.jobBytes) return;
        }
        if (!state.process.tryReserve(bytes)) return;
        {
            foundation::MutexLock lock(state.mutex);
            state.jobBytes += bytes;
            state.slots[j].bytes = bytes;
            state.slots[j].phase = State::Phase::Queued;
        }
        loadPool_.post([state = state_, j] { state->load(j); });
        ++nextToStart_;
    }
}

std::shared_ptr<graphics::Image> FramePrefetcher::take(std::size_t k) {
    State& state = *state_;
    MARVOLEN_CHECK(k < state.paths.size() && k <= nextToStart_);
    bool loadHere = false;
    if (nextToStart_ == k) {
        // The frame needed now proceeds whatever its size, once the process's budget lets it.
        const std::size_t bytes = estimate(k);
        state.process.reserve(bytes);
        foundation::MutexLock lock(state.mutex);
        state.jobBytes += bytes;
        state.slots[k].bytes = bytes;
        state.slots[k].phase = State::Phase::Loading;
        ++nextToStart_;
        loadHere = true;
    }
    readAhead(k);

    foundation::MutexLock lock(state.mutex);
    State::Slot& slot = state.slots[k];
    if (slot.phase == State::Phase::Queued) {
        // No pool thread has started it: load it here rather than wait behind other work.
        slot.phase = State::Phase::Loading;
        loadHere = true;
    }
    if (loadHere) {
        lock.unlock();
        std::shared_ptr<graphics::Image> image = state.source.load(state.paths[k]);
        lock.lock();
        state.settle(slot, std::move(image));
    } else {
        state.changed.wait(lock, [&] { return slot.phase == State::Phase::Loaded; });
    }
    slot.phase = State::Phase::HandedOut;
    auto held = std::make_shared<HeldFrame<State>>(state_, std::exchange(slot.bytes, 0), std::move(slot.image));
    lock.unlock();
    if (!held->image) return nullptr;
    graphics::Image* image = held->image.get();
    return {std::move(held), image};
}

} // namespace marvolen::encoder

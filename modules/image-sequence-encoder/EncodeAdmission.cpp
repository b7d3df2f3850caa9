#include "modules/image-sequence-encoder/EncodeAdmission.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Check.h"
#include "platform/foundation/Machine.h"

#include <algorithm>
#include <vector>

namespace marvolen::encoder {
namespace {

// Encodes in flight: two for each processor, between 2 and half the global queue's workers. One x264
// encode already spreads over every processor, so more at once only adds memory and threads; the second
// per processor covers the set-up, reading and finishing that leave x264 idle. Half the queue's workers
// leave the other half for other work on the same queue.
constexpr std::size_t jobsPerProcessor = 2;
constexpr std::size_t minJobs = 2;
constexpr std::size_t maxJobs = dispatch::maxWorkers / 2;

// The estimates may add up to half the machine's memory (4 GiB when the system does not say).
constexpr std::size_t memoryShare = 2;
constexpr std::size_t memoryFallback = 4ull << 30;

// One encode of width x height pixels holds about
//     fixedBytes + width * height * bytesPerFramePixel * (framesHeld + framesPerProcessor * processors)
// x264 at its defaults keeps its 40-frame look-ahead, references and B-frames (framesHeld) and about one
// frame for each of its 1.5-per-processor threads, each at about 6 bytes a pixel (planes, half-pel
// planes, look-ahead planes); fixedBytes covers the writer, its threads' stacks and the read-ahead beyond
// its budget. Measured with testsrc2 frames: 1080p holds 730 MB on 8 processors and 530 MB on 2, the
// estimate 780 MB and 670 MB; 640 x 480 holds 125 MB on 8, the estimate 144 MB.
constexpr std::size_t fixedBytes = 32u << 20;
constexpr double bytesPerFramePixel = 6;
constexpr double framesHeld = 48;
constexpr double framesPerProcessor = 1.5;

// Sides beyond this make no video the writer accepts; the estimate saturates there.
constexpr double maxEstimatedPixels = double(1ull << 32);

} // namespace

EncodeAdmission::EncodeAdmission(Limits limits) : limits_{std::max<std::size_t>(limits.maxJobs, 1), limits.memoryBytes} {}

bool EncodeAdmission::fits(std::size_t cost) const {
    return running_ == 0 || (running_ < limits_.maxJobs && bytes_ <= limits_.memoryBytes &&
                             cost <= limits_.memoryBytes - bytes_);
}

void EncodeAdmission::submit(std::size_t cost, foundation::UniqueFunction<void()> start) {
    {
        foundation::MutexLock lock(mutex_);
        if (!pending_.empty() || !fits(cost)) {
            pending_.push_back({cost, std::move(start)});
            return;
        }
        ++running_;
        bytes_ += cost;
    }
    start();
}

void EncodeAdmission::finished(std::size_t cost) {
    std::vector<foundation::UniqueFunction<void()>> admitted;
    {
        foundation::MutexLock lock(mutex_);
        MARVOLEN_CHECK(running_ > 0 && bytes_ >= cost);
        --running_;
        bytes_ -= cost;
        while (!pending_.empty() && fits(pending_.front().cost)) {
            ++running_;
            bytes_ += pending_.front().cost;
            admitted.push_back(std::move(pending_.front().start));
            pending_.pop_front();
        }
    }
    for (foundation::UniqueFunction<void()>& start : admitted) start();
}

std::size_t EncodeAdmission::running() const {
    foundation::MutexLock lock(mutex_);
    return running_;
}

std::size_t EncodeAdmission::waiting() const {
    foundation::MutexLock lock(mutex_);
    return pending_.size();
}

std::size_t EncodeAdmission::estimatedBytes(std::int64_t width, std::int64_t height) {
    const double processors = static_cast<double>(foundation::availableProcessorCount());
    const double pixels =
        width > 0 && height > 0 ? std::min(double(width) * double(height), maxEstimatedPixels) : 0.0;
    return fixedBytes +
           static_cast<std::size_t>(pixels * bytesPerFramePixel * (framesHeld + framesPerProcessor * processors));
}

EncodeAdmission& EncodeAdmission::shared() {
    // Never destroyed: finishing jobs may still call it as the process ends.
    static EncodeAdmission* const instance = [] {
        const std::size_t processors = foundation::availableProcessorCount();
        const std::size_t memory = foundation::physicalMemoryBytes();
        return new EncodeAdmission(
            {std::clamp(jobsPerProcessor * processors, minJobs, maxJobs),
             memory == 0 ? memoryFallback : memory / memoryShare});
    }();
    return *instance;
}

} // namespace marvolen::encoder

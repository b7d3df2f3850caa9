/*
 * Hands out aligned pixel blocks and keeps released ones for reuse. The recycler owns a
 * RecyclerState through a shared_ptr; each block it hands out holds only a weak_ptr to it. On
 * release, a block goes back to the free list, or is freed when the state is gone. The free list
 * is bounded by count and bytes, guarded by one mutex, and std::free runs outside that lock.
 */
#include "platform/graphics/PixelStorage.h"

#include "platform/foundation/ThreadSafety.h"

#include <cstdlib>
#include <deque>
#include <utility>

namespace marvolen::graphics {

// The recycler's free list, shared with the blocks it handed out so that a released block finds its way
// back, or frees itself once the recycler is gone.
class RecyclerState : public std::enable_shared_from_this<RecyclerState> {
public:
    RecyclerState(std::size_t maxFreeBlocks, std::size_t maxFreeBytes)
        : maxFreeBlocks_(maxFreeBlocks), maxFreeBytes_(maxFreeBytes) {}
    RecyclerState(const RecyclerState&) = delete;
    RecyclerState& operator=(const RecyclerState&) = delete;

    ~RecyclerState() {
        for (const Block& block : free_) std::free(block.data);
    }

    PixelStorage acquire(std::size_t size) {
        {
            foundation::MutexLock lock(mutex_);
            // Searching from the back finds the most recently freed block of that size first.
            // std::next(it).base() is the forward iterator to the same element.
            for (auto it = free_.rbegin(); it != free_.rend(); ++it) {
                if (it->size == size) {
                    std::uint8_t* data = it->data;
                    freeBytes_ -= size;
                    free_.erase(std::next(it).base());
                    // weak_from_this works because the state is only made by make_shared in the
                    // recycler's constructor.
                    return PixelStorage(data, size, weak_from_this());
                }
            }
        }
        // A miss allocates outside the lock so other threads are not held up.
        std::uint8_t* data = allocateBlock(size);
        return data ? PixelStorage(data, size, weak_from_this()) : PixelStorage();
    }

    void giveBack(std::uint8_t* data, std::size_t size) {
        std::deque<Block> evicted;
        {
            foundation::MutexLock lock(mutex_);
            // A block larger than the whole byte budget, or a zero block budget, could never be
            // kept, so it is freed at once.
            if (size > maxFreeBytes_ || maxFreeBlocks_ == 0) {
                evicted.push_back({data, size});
            } else {
                free_.push_back({data, size});
                freeBytes_ += size;
                // Evicts from the front, the oldest. With limits 8 blocks and 64 MiB and four 16
                // MiB blocks held, a fifth brings the total to 80 MiB, so the oldest goes and 64
                // MiB remains.
                while (free_.size() > maxFreeBlocks_ || freeBytes_ > maxFreeBytes_) {
                    evicted.push_back(free_.front());
                    freeBytes_ -= free_.front().size;
                    free_.pop_front();
                }
            }
        }
        // Unmapping can take a while; it happens outside the lock.
        for (const Block& block : evicted) std::free(block.data);
    }

    std::size_t freeBlockCount() const {
        foundation::MutexLock lock(mutex_);
        return free_.size();
    }

    std::size_t freeBytes() const {
        foundation::MutexLock lock(mutex_);
        return freeBytes_;
    }

    static std::uint8_t* allocateBlock(std::size_t size) {
        // The bound keeps the rounding below from overflowing. With 64-byte alignment, a 100-byte
        // request rounds to 128.
        if (size == 0 || size > SIZE_MAX - pixelStorageAlignment) return nullptr;
        // aligned_alloc wants a multiple of the alignment.
        const std::size_t rounded = (size + pixelStorageAlignment - 1) / pixelStorageAlignment * pixelStorageAlignment;
        return static_cast<std::uint8_t*>(std::aligned_alloc(pixelStorageAlignment, rounded));
    }

private:
    struct Block {
        std::uint8_t* data;
        std::size_t size;
    };

    const std::size_t maxFreeBlocks_;
    const std::size_t maxFreeBytes_;
    mutable foundation::Mutex mutex_;
    std::deque<Block> free_ MARVOLEN_GUARDED_BY(mutex_); // oldest first
    std::size_t freeBytes_ MARVOLEN_GUARDED_BY(mutex_) = 0;
};

PixelStorage::PixelStorage(PixelStorage&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      home_(std::move(other.home_)) {}

PixelStorage& PixelStorage::operator=(PixelStorage&& other) noexcept {
    if (this != &other) {
        // The block already held is returned before this object takes the other's.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        home_ = std::move(other.home_);
    }
    return *this;
}

PixelStorage::~PixelStorage() { release(); }

void PixelStorage::release() noexcept {
    if (data_ == nullptr) return;
    if (const std::shared_ptr<RecyclerState> home = home_.lock()) {
        home->giveBack(data_, size_);
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    home_.reset();
}

PixelStorage PixelStorage::allocate(std::size_t size) {
    std::uint8_t* data = RecyclerState::allocateBlock(size);
    return data ? PixelStorage(data, size, {}) : PixelStorage();
}

PixelStorageRecycler::PixelStorageRecycler(std::size_t maxFreeBlocks, std::size_t maxFreeBytes)
    : state_(std::make_shared<RecyclerState>(maxFreeBlocks, maxFreeBytes)) {}

// Outstanding blocks hold only weak pointers, so the state, and its free list, goes with the
// recycler. Those blocks then free themselves.
PixelStorageRecycler::~PixelStorageRecycler() = default;

PixelStorage PixelStorageRecycler::acquire(std::size_t size) { return state_->acquire(size); }

std::size_t PixelStorageRecycler::freeBlockCount() const { return state_->freeBlockCount(); }

std::size_t PixelStorageRecycler::freeBytes() const { return state_->freeBytes(); }

PixelStorageRecycler& PixelStorageRecycler::shared() {
    // A function-local static, so it is initialised once even when first called from several
    // threads.
    static PixelStorageRecycler recycler(sharedMaxFreeBlocks, sharedMaxFreeBytes);
    return recycler;
}

} // namespace marvolen::graphics

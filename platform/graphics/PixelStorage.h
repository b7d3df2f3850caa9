#pragma once
// Pixel memory for decoded bitmaps, and the recycler it comes from. A sequence of same-size frames decodes
// into the same few blocks over and over, so the kernel maps, faults in and clears no fresh pages per
// frame. A block is handed out holding whatever its last bitmap left in it.
//
// The recycler keeps released blocks up to a count and a byte total, the oldest freed first beyond
// either; a block is reused only for a request of its exact size. It may be used, and its blocks
// released, from any thread. A block that outlives its recycler frees its memory itself.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace marvolen::graphics {

class RecyclerState;

// The one owner of a block of pixel memory, aligned to pixelStorageAlignment bytes. Empty when made
// by default or when memory could not be had.
class PixelStorage {
public:
    PixelStorage() = default;
    PixelStorage(PixelStorage&& other) noexcept;
    PixelStorage& operator=(PixelStorage&& other) noexcept;
    PixelStorage(const PixelStorage&) = delete;
    PixelStorage& operator=(const PixelStorage&) = delete;
    // Back to the recycler it came from, or freed.
    ~PixelStorage();

    // A block of its own, outside any recycler; empty when the memory cannot be had.
    [[nodiscard]] static PixelStorage allocate(std::size_t size);

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    friend class RecyclerState;
    PixelStorage(std::uint8_t* data, std::size_t size, std::weak_ptr<RecyclerState> home)
        : data_(data), size_(size), home_(std::move(home)) {}
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::weak_ptr<RecyclerState> home_;
};

// Rows of 32-bit pixels want at least word alignment; a cache line lets row loops use aligned vectors.
inline constexpr std::size_t pixelStorageAlignment = 64;

class PixelStorageRecycler {
public:
    PixelStorageRecycler(std::size_t maxFreeBlocks, std::size_t maxFreeBytes);
    ~PixelStorageRecycler();
    PixelStorageRecycler(const PixelStorageRecycler&) = delete;
    PixelStorageRecycler& operator=(const PixelStorageRecycler&) = delete;

    // A block of exactly size bytes: a released one of that size when there is one, else a new one.
    // Empty when the memory cannot be had or size is 0.
    [[nodiscard]] PixelStorage acquire(std::size_t size);

    // Released blocks held now, and their bytes.
    std::size_t freeBlockCount() const;
    std::size_t freeBytes() const;

    // The recycler that Image decodes into: a few frames' worth (sharedMaxFreeBlocks blocks,
    // sharedMaxFreeBytes bytes) beyond what is in use, shared by every decode of the process.
    static PixelStorageRecycler& shared();

private:
    std::shared_ptr<RecyclerState> state_;
};

// Enough released blocks to cover the frames that pass between decoders and the frame loop at once.
inline constexpr std::size_t sharedMaxFreeBlocks = 8;
// 64 MiB: eight 1080p frames, so idle memory stays small beside an encode's own.
inline constexpr std::size_t sharedMaxFreeBytes = std::size_t{64} << 20;

} // namespace marvolen::graphics

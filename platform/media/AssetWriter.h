#pragma once
// AssetWriter writes one H.264 video track into an MPEG-4 or QuickTime file.
//
// Life: create -> addInput -> startWriting -> startSession -> appends -> markAsFinished -> finishWriting.
// The file appears at the URL's path only when finishing completes, flushed to disk first; until then
// the writer writes to an unnamed file in its folder, which no listing shows and which goes with the
// process however it ends (where the file system cannot make one, a hidden file beside it, removed when
// writing fails, the writer is dropped unfinished or the process stops).
//
// Threads: each writer converts BGRA to 4:2:0 (BT.709, limited range, colour tags written) on a thread of
// its own, and encodes (H.264 High, x264) and writes on a second one, so that the two overlap. An append
// hands the buffer to a bounded queue; the input's isReadyForMoreMediaData is false while that queue is
// full, and once the writer has failed or finished. The finish handler runs exactly once, on the writer's
// thread, after the file is closed (or writing failed). Frame k is stored at the time it was appended with.
// All operations may be called from any thread.
//
// Failures: every failure of the libraries or of the input (a frame size H.264 cannot carry, a time that
// is invalid or does not increase, a file that cannot be created or written) moves the writer to Failed
// and is kept as error(), a value in writerErrorDomain (codes in WriterError.h) with a message saying
// what failed. The first failure is the one kept. A failure on the writer's thread is visible at once:
// the next isReadyForMoreMediaData answers false and status() answers Failed.
//
// Output: H.264 High profile (x264's default preset and rate factor), 4:2:0, BT.709 primaries, transfer
// and matrix, limited range, all four tagged in the stream. The file's time base is 1/timescale of the
// first frame's time; frames are stored at their time less the session's start, exactly when the
// timescales agree (later times in another timescale are rounded to the nearest tick).
//
// The process's stop (foundation/ProcessStop.h) fails every writer that has not begun to give its file
// the output's name, with Cancelled, and every writer started after it; the file is removed as on any
// failure.
//
// Dropping the writer: an unfinished file is abandoned (its hidden file removed), and a finish already
// asked for is completed first, its handler called. The writer's thread is joined either way, unless the
// last reference is dropped on that thread (inside the finish handler), where it ends by itself.

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFunction.h"
#include "platform/foundation/Url.h"
#include "platform/media/Time.h"
#include "platform/media/WriterError.h"

#include <memory>
#include <optional>

namespace marvolen::media {

enum class FileType { QuickTimeMovie, MPEG4 };

// The writer's status as the raw integers callers compare against.
enum class WriterStatus : int { Unknown = 0, Writing = 1, Completed = 2, Failed = 3, Cancelled = 4 };

class AssetWriterInput;
class WriterCore;

class AssetWriter final {
public:
    // A writer for a file URL. Fails when the URL is not a file URL or something already exists at its
    // path. Nothing is created on disk until startWriting.
    [[nodiscard]] static foundation::Result<std::shared_ptr<AssetWriter>> create(const foundation::Url& url,
                                                                                 FileType fileType);

    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    // Whether the input can be added: the writer has not started and has no video input yet.
    bool canAddInput(const AssetWriterInput& input) const;
    void addInput(std::shared_ptr<AssetWriterInput> input);

    // Checks the input's settings, creates the file and starts the writer's thread. False (with error()
    // set and the status Failed) when any of that fails: no input, a codec other than H.264, a frame
    // size H.264 cannot carry (below 1, odd, beyond level 6.2), or a file that cannot be created.
    // Also false, without a change, when writing has started before or the writer has failed.
    [[nodiscard]] bool startWriting();
    // The time that presents at zero in the file. Frames are appended only after it; an invalid time fails
    // the writer. Ignored unless the writer is writing, and once a session has started.
    void startSession(Time sourceTime);

    // Encodes what is still queued, writes the file's index, closes it and moves it to its place; then
    // calls handler once on the writer's thread, the status being Completed or Failed. When the writer has
    // already failed, or has not started (which fails it), the handler is called at once, still on a
    // thread of the writer's and never on the caller's. Frames are refused from this call on.
    void finishWriting(foundation::UniqueFunction<void()> handler);

    // The raw status: 0 unknown, 1 writing, 2 completed, 3 failed (4, cancelled, is never reached: a
    // stop fails the writer with the error code Cancelled; dropping it abandons the file).
    int status() const;
    std::optional<foundation::Error> error() const;

private:
    explicit AssetWriter(std::shared_ptr<WriterCore> core) : core_(std::move(core)) {}

    // The state and the thread, shared with the input and its adaptor (platform/media/internal).
    const std::shared_ptr<WriterCore> core_;
};

} // namespace marvolen::media

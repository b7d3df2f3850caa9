#pragma once
// The promises of one script host that native work settles later.
//
// make() (main thread) answers a new promise of the script with its settler, and opens an outstanding
// call on the calling thread's run loop (ui::RunLoop::current(), the main run loop while the script
// runs), so the loop does not end while the promise is pending. A settler may be used, moved and
// dropped on any thread (PromiseSettler.h). Its settlement is applied on that same loop, captured when
// the promise was made: if the host still runs, the maker builds the value in the host's context (null
// means undefined) and the promise takes it. The outstanding call closes exactly once: when the
// settlement is applied, or when the host goes while the promise is still pending (a settlement that
// arrives after that does nothing). Does not promise: any order between settlements of different
// settlers other than the order in which they were posted.

#include "platform/script/JsOwners.h"
#include "platform/script/PromiseSettler.h"
#include "platform/ui/OutstandingCall.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace marvolen::script {

class PendingPromises : public std::enable_shared_from_this<PendingPromises> {
public:
    // The message of the rejection of a promise whose settler was dropped without settling.
    static constexpr std::string_view droppedMessage = "The native call ended without an answer";

    explicit PendingPromises(JSContextRef context) : context_(context) {}
    // Closes the outstanding calls of the promises still pending; main thread only.
    ~PendingPromises();
    PendingPromises(const PendingPromises&) = delete;
    PendingPromises& operator=(const PendingPromises&) = delete;

    struct Made {
        JSObjectRef promise;
        PromiseSettler settler;
    };
    // A new pending promise, or none (with the exception set) when the context cannot make one.
    [[nodiscard]] std::optional<Made> make(JSValueRef* exception);

    std::size_t pendingCount() const { return entries_.size(); }

private:
    friend class PromiseSettler;
    struct Entry {
        JsProtectedValue resolve;
        JsProtectedValue reject;
        ui::OutstandingCall call; // closed with the entry
    };

    // Main thread: applies a settlement if the promise is still pending.
    void apply(std::uint64_t id, bool rejected, PromiseSettler::ValueMaker& make);

    JSContextRef context_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Entry> entries_;
};

} // namespace marvolen::script

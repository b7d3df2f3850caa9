#pragma once
// The one owner of an open file descriptor: it is closed when the owner goes. A negative descriptor
// (a failed open) owns nothing.

#include <unistd.h>

namespace marvolen::foundation {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace marvolen::foundation

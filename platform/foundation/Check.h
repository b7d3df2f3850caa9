#pragma once
// Checks of the program's own invariants, on in builds with assertions (no NDEBUG) and compiled out
// otherwise. A failed check writes what failed and where to standard error, then aborts.
//
//   MARVOLEN_CHECK(condition)                  an invariant
//   MARVOLEN_CHECK_MSG(condition, "text")      with a word on what it means
//   MARVOLEN_CHECK_ON_SEQUENCE(checker)        the caller runs on the checker's sequence (SequenceChecker.h)

namespace marvolen::foundation {

[[noreturn]] void checkFailed(const char* condition, const char* message, const char* file, int line);

} // namespace marvolen::foundation

#ifdef NDEBUG
#define MARVOLEN_CHECKS_ON 0
#define MARVOLEN_CHECK_MSG(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define MARVOLEN_CHECKS_ON 1
#define MARVOLEN_CHECK_MSG(condition, message)                                                               \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                                     \
                                  : ::marvolen::foundation::checkFailed(#condition, message, __FILE__, __LINE__))
#endif

#define MARVOLEN_CHECK(condition) MARVOLEN_CHECK_MSG(condition, nullptr)

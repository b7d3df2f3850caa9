#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using marvolen::foundation::Error;
using marvolen::foundation::NSLocalizedDescriptionKey;
using marvolen::foundation::Result;

// Test that the common form holds exactly the message and that it is the localized description.
TEST(ErrorTest, WithDescriptionHoldsOneEntry) {
    const Error error = Error::withDescription("ImageSeqEncoder", 3, "Missing options");
    EXPECT_EQ(error.domain(), "ImageSeqEncoder");
    EXPECT_EQ(error.code(), 3);
    ASSERT_EQ(error.userInfo().size(), 1u);
    EXPECT_EQ(error.userInfo().begin()->first, NSLocalizedDescriptionKey);
    EXPECT_EQ(error.userInfo().begin()->second, "Missing options");
    EXPECT_EQ(error.localizedDescription(), "Missing options");
}

// Test that an error without a message still describes itself by domain and code.
TEST(ErrorTest, LocalizedDescriptionWithoutMessageNamesDomainAndCode) {
    const Error error("SomeDomain", -7, {{"FilePath", "/tmp/x"}});
    const std::string text = error.localizedDescription();
    EXPECT_NE(text.find("SomeDomain"), std::string::npos) << text;
    EXPECT_NE(text.find("-7"), std::string::npos) << text;
}

// Test that a result hands out its value, or its error unchanged.
TEST(ResultTest, ValueAndErrorPaths) {
    Result<std::string> good(std::string("out.mp4"));
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(*good, "out.mp4");
    EXPECT_EQ(good->size(), 7u);
    EXPECT_EQ(std::move(good).value(), "out.mp4");

    const Error error("D", 5, {{"k", "v"}});
    Result<std::string> bad(error);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), error);
    EXPECT_EQ(std::move(bad).takeError(), error);
}

// Test that a result can carry a move-only value out.
TEST(ResultTest, MoveOnlyValue) {
    Result<std::unique_ptr<int>> result(std::make_unique<int>(42));
    ASSERT_TRUE(result.ok());
    const std::unique_ptr<int> taken = std::move(result).value();
    EXPECT_EQ(*taken, 42);
}

// Test that a void result is a success by default and otherwise carries its error.
TEST(ResultTest, VoidResult) {
    EXPECT_TRUE(Result<void>().ok());
    EXPECT_TRUE(Result<void>::success().ok());

    const Error error = Error::withDescription("D", 9, "failed");
    Result<void> bad(error);
    ASSERT_FALSE(bad.ok());
    EXPECT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.error(), error);
    EXPECT_EQ(std::move(bad).takeError(), error);
}

Result<std::unique_ptr<int>> boxed(bool fails) {
    if (fails) return Error::withDescription("D", 5, "no box").withCause({Error::Cause::Library::Posix, 28});
    return std::make_unique<int>(7);
}

Result<void> check(bool fails) {
    if (fails) return Error::withDescription("D", 6, "bad check");
    return {};
}

// The steps run in order; the first failure ends the function with its error, later steps never run.
Result<int> steps(bool boxFails, bool checkFails, int& stepsRun) {
    const std::unique_ptr<int> box = MARVOLEN_TRY(boxed(boxFails));
    ++stepsRun;
    MARVOLEN_TRY(check(checkFails));
    ++stepsRun;
    return *box * 2;
}

// Test that MARVOLEN_TRY hands the value on and returns the first error unchanged, cause included.
TEST(ResultTest, TryPassesTheValueOnAndTheFirstErrorBack) {
    int stepsRun = 0;
    Result<int> good = steps(false, false, stepsRun);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 14);
    EXPECT_EQ(stepsRun, 2);

    stepsRun = 0;
    Result<int> noBox = steps(true, true, stepsRun);
    ASSERT_FALSE(noBox.ok());
    EXPECT_EQ(noBox.error(), boxed(true).error());
    EXPECT_EQ(noBox.error().cause(), (Error::Cause{Error::Cause::Library::Posix, 28}));
    EXPECT_EQ(stepsRun, 0);

    stepsRun = 0;
    Result<int> badCheck = steps(false, true, stepsRun);
    ASSERT_FALSE(badCheck.ok());
    EXPECT_EQ(badCheck.error().code(), 6);
    EXPECT_EQ(stepsRun, 1);
}

} // namespace

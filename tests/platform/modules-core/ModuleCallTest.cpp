#include "platform/concurrency/CompletionHandle.h"
#include "platform/concurrency/SharedPool.h"
#include "platform/dispatch/Queue.h"
#include "platform/modules-core/ModuleCall.h"
#include "platform/modules-core/ModuleDefinition.h"
#include "tests/platform/concurrency/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace marvolen::modules;
using marvolen::concurrency::CompletionHandle;
using marvolen::concurrency::isOnSharedPool;
using marvolen::concurrency::Task;
using marvolen::foundation::Error;
using marvolen::foundation::Result;
using marvolen::tests::generousDeadline;

// Whether the last body ran on the shared pool.
std::atomic<bool> bodyRanOnPool = false;

Task<Result<std::string>> describe(ValueMap options) {
    bodyRanOnPool = isOnSharedPool();
    const Value& folder = options["folder"];
    if (folder.isNull()) {
        co_return Error::withDescription("ImageSeqEncoder", 1, "Missing options");
    }
    co_return "folder is a " + std::string(folder.kindName());
}

Task<Result<double>> twice(double number) { co_return number * 2; }

Task<Result<std::string>> echo(const std::string& text) { co_return text; }

// A body that waits, without holding its thread, for work done on a global queue.
Task<Result<std::string>> viaQueue(ValueMap options) {
    CompletionHandle<std::string> handle;
    const std::string name = options.contains("name") ? *options.at("name").asString() : "";
    marvolen::dispatch::async(marvolen::dispatch::globalQueue(marvolen::dispatch::QoS::UserInitiated),
                              [handle, name]() mutable {
                                  if (name.empty()) handle.fail(Error("Worker", 7, {{"k", "v"}}));
                                  else handle.complete("done " + name);
                              });
    Result<std::string> result = co_await handle;
    if (!result) co_return std::move(result).takeError();
    co_return std::move(result).value() + (isOnSharedPool() ? " on pool" : " off pool");
}

const ModuleDefinition& definition() {
    static const ModuleDefinition d =
        makeDefinition(Name("Sample"), AsyncFunction("describe", &describe), AsyncFunction("twice", &twice),
                       AsyncFunction("echo", &echo), AsyncFunction("viaQueue", &viaQueue));
    return d;
}

const AsyncFunctionDefinition& function(std::string_view name) {
    const AsyncFunctionDefinition* f = definition().findAsyncFunction(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

// Test that a definition holds its name and its functions with their kinds, found by name.
TEST(ModuleDefinitionTest, HoldsNameAndFunctions) {
    EXPECT_EQ(definition().name, "Sample");
    ASSERT_EQ(definition().asyncFunctions.size(), 4u);
    EXPECT_EQ(function("describe").argumentKinds, std::vector<std::string>{"map"});
    EXPECT_EQ(function("describe").resultKind, "text");
    EXPECT_EQ(function("twice").argumentKinds, std::vector<std::string>{"number"});
    EXPECT_EQ(function("twice").resultKind, "number");
    EXPECT_EQ(definition().findAsyncFunction("missing"), nullptr);
}

// Test that a map argument reaches the body, which runs on the shared pool, and its text comes back.
TEST(ModuleCallTest, MapArgumentGivesTheText) {
    bodyRanOnPool = false;
    const Result<Value> result =
        callAsyncFunctionAndWait(function("describe"), {Value(ValueMap{{"folder", "/tmp/frames"}, {"fps", 30}})});
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription();
    ASSERT_NE(result->asString(), nullptr);
    EXPECT_EQ(*result->asString(), "folder is a text");
    EXPECT_TRUE(bodyRanOnPool);
}

// Test that the body's own error comes back unchanged.
TEST(ModuleCallTest, BodyErrorPassesThrough) {
    const Result<Value> result = callAsyncFunctionAndWait(function("describe"), {Value(ValueMap{})});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), Error::withDescription("ImageSeqEncoder", 1, "Missing options"));
}

struct BadCall {
    const char* function;
    ValueList arguments;
    const char* message;
};

void PrintTo(const BadCall& c, std::ostream* os) { *os << c.function << " with " << c.arguments.size() << " arguments"; }

class ModuleCallArgumentTest : public testing::TestWithParam<BadCall> {};

// Test that a wrong argument is answered by the call path with a clear message, and the body never runs.
TEST_P(ModuleCallArgumentTest, RejectsWithAClearMessage) {
    const BadCall& c = GetParam();
    const Result<Value> result = callAsyncFunctionAndWait(function(c.function), c.arguments);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), callErrorDomain);
    EXPECT_EQ(result.error().localizedDescription(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModuleCallArgumentTest,
    testing::Values(
        BadCall{"describe", {Value("/tmp/frames")}, "Argument 1 of describe must be a map, but a text was given."},
        BadCall{"describe", {}, "Argument 1 of describe must be a map, but none was given."},
        BadCall{"describe", {Value()}, "Argument 1 of describe must be a map, but a null was given."},
        BadCall{"describe", {Value(ValueList{})}, "Argument 1 of describe must be a map, but a list was given."},
        BadCall{"describe", {Value(ValueMap{}), Value(ValueMap{})}, "describe takes 1 argument, but 2 were given."},
        BadCall{"twice", {Value(true)}, "Argument 1 of twice must be a number, but a boolean was given."},
        BadCall{"twice", {Value("5")}, "Argument 1 of twice must be a number, but a text was given."}));

// Test that arguments of other kinds, taken by value or by reference, reach their bodies.
TEST(ModuleCallTest, OtherArgumentKinds) {
    const Result<Value> number = callAsyncFunctionAndWait(function("twice"), {Value(21)});
    ASSERT_TRUE(number.ok());
    EXPECT_EQ(*number, Value(42.0));

    const Result<Value> text = callAsyncFunctionAndWait(function("echo"), {Value("100% /tmp/a b")});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, Value("100% /tmp/a b"));
}

// Test that a body may wait for work on a global queue, resumes on the shared pool, and that the
// worker's error reaches the caller unchanged.
TEST(ModuleCallTest, BodyAwaitingAQueueWorker) {
    const Result<Value> done = callAsyncFunctionAndWait(function("viaQueue"), {Value(ValueMap{{"name", "job"}})});
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(*done, Value("done job on pool"));

    const Result<Value> failed = callAsyncFunctionAndWait(function("viaQueue"), {Value(ValueMap{})});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), Error("Worker", 7, {{"k", "v"}}));
}

// Test that callAsyncFunction returns before settling and settles on the shared pool.
TEST(ModuleCallTest, CallAsyncFunctionSettlesOnThePool) {
    auto settled = std::make_shared<std::promise<std::pair<bool, Result<Value>>>>();
    auto future = settled->get_future();
    callAsyncFunction(function("twice"), {Value(1.5)}, [settled](Result<Value> result) {
        settled->set_value({isOnSharedPool(), std::move(result)});
    });
    ASSERT_EQ(future.wait_for(generousDeadline), std::future_status::ready);
    auto [onPool, result] = future.get();
    EXPECT_TRUE(onPool);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, Value(3.0));
}

// Test that many calls at once each settle with their own value.
TEST(ModuleCallTest, ManyCallsAtOnce) {
    constexpr int calls = 100;
    std::vector<std::thread> callers;
    std::vector<double> results(calls, -1);
    for (int i = 0; i < calls; ++i) {
        callers.emplace_back([i, &results] {
            const Result<Value> r = callAsyncFunctionAndWait(function("twice"), {Value(i)});
            results[i] = r.ok() && r->asNumber() ? *r->asNumber() : -2;
        });
    }
    for (auto& t : callers) t.join();
    for (int i = 0; i < calls; ++i) EXPECT_EQ(results[i], 2.0 * i) << "call " << i;
}

} // namespace

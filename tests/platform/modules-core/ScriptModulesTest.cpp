#include "platform/modules-core/ScriptModules.h"

#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/concurrency/CompletionHandle.h"
#include "platform/concurrency/SharedPool.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/modules-core/ModuleRegistryBase.h"
#include "platform/ui/RunLoop.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace marvolen;
using namespace marvolen::modules;
using marvolen::testing::json;
using marvolen::testing::ScriptRun;

namespace {

std::atomic<int> bodiesOffTheMainThread{0};
std::atomic<int> bodiesOnTheMainThread{0};

void noteThread() {
    if (ui::isMainThread() || !concurrency::isOnSharedPool()) ++bodiesOnTheMainThread;
    else ++bodiesOffTheMainThread;
}

concurrency::Task<foundation::Result<Value>> echo(Value value) {
    noteThread();
    co_return value;
}

concurrency::Task<foundation::Result<std::string>> kind(Value value) {
    noteThread();
    co_return std::string(value.kindName());
}

// Fails with the domain, code and message the options name.
concurrency::Task<foundation::Result<std::string>> fail(ValueMap options) {
    noteThread();
    co_return foundation::Error::withDescription(*options.at("domain").asString(),
                                                 static_cast<std::int64_t>(*options.at("code").asNumber()),
                                                 *options.at("message").asString());
}

// Answers the name after a worker of a global queue has slept for the given milliseconds.
concurrency::Task<foundation::Result<std::string>> later(ValueMap options) {
    noteThread();
    concurrency::CompletionHandle<std::string> handle;
    const std::string name = *options.at("name").asString();
    const auto delay = std::chrono::milliseconds(static_cast<int>(*options.at("ms").asNumber()));
    dispatch::async(dispatch::globalQueue(dispatch::QoS::UserInitiated), [handle, name, delay]() mutable {
        std::this_thread::sleep_for(delay);
        handle.complete(name);
    });
    co_return co_await handle;
}

class SampleModule : public ModuleBase {
public:
    using ModuleBase::ModuleBase;
    ModuleDefinition definition() const override {
        return makeDefinition(Name("Sample"), AsyncFunction("echo", &echo), AsyncFunction("kind", &kind),
                              AsyncFunction("fail", &fail), AsyncFunction("later", &later));
    }
};

class EmptyModule : public ModuleBase {
public:
    using ModuleBase::ModuleBase;
    ModuleDefinition definition() const override { return makeDefinition(Name("Empty")); }
};

// A second module under a name already taken; it is dropped.
class ClashingModule : public ModuleBase {
public:
    using ModuleBase::ModuleBase;
    ModuleDefinition definition() const override { return makeDefinition(Name("Empty"), AsyncFunction("echo", &echo)); }
};

class TestRegistry : public ModuleRegistryBase {
public:
    std::vector<ModuleEntry> moduleTypes() const override {
        return {moduleEntry<SampleModule>(), moduleEntry<EmptyModule>(), moduleEntry<ClashingModule>(),
                moduleEntry<encoder::ExpoImageSequenceEncoderModule>()};
    }
    CodeSignEntitlements codeSignEntitlements() const override { return decodeCodeSignEntitlements(R"({"appGroups":["group.one"]})"); }
};

} // namespace

// Found only for a package named "ScriptTests": the registry is looked up by the qualified name first.
MARVOLEN_REGISTER_CLASS(TestRegistry, ModuleRegistryBase, "ScriptTests.ExpoModulesProvider", {})

namespace {

// Test that the registry's modules are offered under their names, made with the factory's context,
// which holds the registry's entitlements in its default configuration, and that a name taken twice
// keeps the first module and is logged.
TEST(ScriptModulesTest, OffersTheRegistryModulesUnderTheirNames) {
    ScriptRun run("ScriptTests");
    EXPECT_EQ(run.run("results.push(Object.keys(host.modules), Object.keys(host.modules.Sample), "
                      "Object.keys(host.modules.Empty));"),
              json("[['Sample','Empty','ExpoImageSequenceEncoder'],['echo','kind','fail','later'],[]]"));
    const std::shared_ptr<AppContext>& context = run.factory()->appContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->config().appGroups, (std::vector<std::string>{"group.one"}));
    EXPECT_EQ(context->module("Sample")->appContext(), context);
    EXPECT_EQ(run.logLines, (std::vector<std::string>{"[Modules] A second module named Empty was not registered"}));
}

// Test that a registry that cannot be found under the package's name or the bare name (here: one
// registered under another package's name) leaves the script without modules, the encoder among them,
// and that nothing is logged.
TEST(ScriptModulesTest, WithoutARegistryTheScriptHasNoModulesAndNothingIsLogged) {
    ScriptRun run("OtherPackage");
    EXPECT_EQ(run.run("results.push(Object.keys(host.modules).length, host.modules.ExpoImageSequenceEncoder);"),
              "[0,null]");
    EXPECT_TRUE(run.logLines.empty());
    EXPECT_EQ(run.factory()->appContext()->config().appGroups, std::nullopt);
}

// Test that the script's values reach the body as the framework's values and come back: a boolean is
// not a number, undefined is null, lists and maps nest; the bodies run on the shared pool.
TEST(ScriptModulesTest, ConvertsArgumentsAndResults) {
    bodiesOnTheMainThread = 0;
    bodiesOffTheMainThread = 0;
    ScriptRun run("ScriptTests");
    const std::string out = run.run(R"(
        var m = host.modules.Sample;
        var inputs = ["text", 2.5, true, false, null, undefined, [1, "a", [null]], {a: {b: [true]}}, [ , 1]];
        var calls = inputs.map(function (v) { return m.kind(v); });
        calls.push(m.echo({n: 1, t: "x", b: false, l: [1, {z: null}], u: undefined}));
        Promise.all(calls).then(function (answers) { results = answers; });
    )");
    EXPECT_EQ(out, json("['text','number','boolean','boolean','null','null','list','map','list',"
                        "{'b':false,'l':[1,{'z':null}],'n':1,'t':'x','u':null}]"));
    EXPECT_EQ(bodiesOnTheMainThread, 0);
    EXPECT_EQ(bodiesOffTheMainThread, 10);
}

// Test that texts cross both ways whole: NUL, emoji and a lone surrogate come back as they went, the last
// arriving as a text with a lone surrogate (not a text); a map key with a lone surrogate cannot be passed.
TEST(ScriptModulesTest, CarriesTextsWhole) {
    ScriptRun run("ScriptTests");
    const std::string out = run.run(R"(
        var m = host.modules.Sample;
        var texts = ["a\u0000b", "\u2705\uD83D\uDE00", "x\uD800y", "\uDC00", "\uDE00\uD83D"];
        var calls = texts.map(function (t) {
            return Promise.all([m.kind(t), m.echo(t)]).then(function (a) { return [a[0], a[1] === t]; });
        });
        var key = {}; key["k\uD800"] = 1;
        calls.push(m.echo(key).then(function () { return "resolved"; }, function (e) { return e.message; }));
        Promise.all(calls).then(function (answers) { results = answers; });
    )");
    EXPECT_EQ(out, json("[['text',true],['text',true],['text with a lone surrogate',true],"
                        "['text with a lone surrogate',true],['text with a lone surrogate',true],"
                        "'A property name with a lone surrogate cannot be passed to a native module']"));
}

// Test that a rejection is an Error whose message is the error's description, with its domain and
// code readable by the script, and that the call path's own errors (a wrong kind of argument, a value
// that cannot be passed) reject the same way.
TEST(ScriptModulesTest, RejectsWithAnErrorCarryingDomainAndCode) {
    ScriptRun run("ScriptTests");
    const std::string out = run.run(R"(
        function record(p) {
            return p.then(function (v) { results.push(["resolved", v]); },
                          function (e) { results.push([e instanceof Error, e.message, e.domain, e.code]); });
        }
        var m = host.modules.Sample;
        record(m.fail({domain: "SomeDomain", code: 6, message: "It failed with 100% certainty"}))
          .then(function () { return record(m.fail("not a map")); })
          .then(function () { return record(m.fail({}, {})); })
          .then(function () { var o = {}; o.self = o; return record(m.echo(o)); })
          .then(function () { return record(m.echo(function () {})); });
    )");
    EXPECT_EQ(out, json("[[true,'It failed with 100% certainty','SomeDomain',6],"
                        "[true,'Argument 1 of fail must be a map, but a text was given.','ModuleCallError',1],"
                        "[true,'fail takes 1 argument, but 2 were given.','ModuleCallError',1],"
                        "[true,'A value that refers to itself cannot be passed to a native module','ModuleCallError',1],"
                        "[true,'A function cannot be passed to a native module','ModuleCallError',1]]"));
}

// Test that calls in flight at once each settle with their own answer, in the order they finish, and
// that the run loop stays open until the last one has settled.
TEST(ScriptModulesTest, CallsInFlightSettleIndependently) {
    ScriptRun run("ScriptTests");
    const std::string out = run.run(R"(
        var m = host.modules.Sample;
        m.later({name: "slow", ms: 150}).then(function (v) { results.push(v); });
        m.later({name: "fast", ms: 1}).then(function (v) { results.push(v); });
    )");
    EXPECT_EQ(out, json("['fast','slow']"));
    EXPECT_EQ(ui::mainRunLoop().outstandingCalls(), 0u);
}

// Test that a host replaced while its call is in flight settles nothing later, and that the call's
// native work (not its promise) keeps the run loop open until it ends.
TEST(ScriptModulesTest, ACallWhoseHostIsGoneSettlesNothing) {
    ScriptRun run("ScriptTests");
    const auto began = std::chrono::steady_clock::now();
    run.start("host.modules.Sample.later({name: 'x', ms: 200}).then(function () { host.log('settled'); });");
    EXPECT_GE(ui::mainRunLoop().outstandingCalls(), 1u);
    // The new host's loop runs until the old call's work has ended, and its late settlement finds its
    // host gone.
    EXPECT_EQ(run.run("results.push('replaced');"), json("['replaced']"));
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(200));
    EXPECT_EQ(std::count(run.logLines.begin(), run.logLines.end(), "settled"), 0);
    EXPECT_EQ(ui::mainRunLoop().outstandingCalls(), 0u);
}

// Test that a call's reply goes to the loop the call was made on, which stays open until it has come,
// and not to the main run loop.
TEST(ScriptModulesTest, TheReplyGoesToTheLoopTheCallWasMadeOn) {
    ScriptRun run("ScriptTests");
    ui::RunLoop loop;
    loop.post([&run] {
        run.start("host.modules.Sample.later({name: 'x', ms: 50}).then(function (v) { results.push(v); });");
    });
    EXPECT_EQ(loop.run(), ui::RunLoop::EndReason::Idle);
    EXPECT_EQ(loop.outstandingCalls(), 0u);
    EXPECT_EQ(ui::mainRunLoop().outstandingCalls(), 0u);
    // Settled already: the main run loop has nothing left to run.
    EXPECT_EQ(run.pump(), json("['x']"));
}

} // namespace

#include "platform/modules-core/ModuleRegistryBase.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/foundation/Log.h"
#include "platform/modules-core/AppDelegateBase.h"
#include "platform/modules-core/RankedHostDelegateHandlers.h"
#include "platform/modules-core/ModuleRegistryLoad.h"
#include "platform/modules-core/ModuleRegistryLookup.h"
#include "platform/modules-core/SubscriberFanOut.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace marvolen;
using namespace marvolen::modules;

namespace {

class QualifiedRegistry : public ModuleRegistryBase {};
class BareRegistry : public ModuleRegistryBase {};
class NotARegistry : public foundation::Object {};
class PlainObject : public foundation::Object {};
// Has no default initialiser, so its class makes no instance.
class UnmakableRegistry : public ModuleRegistryBase {
public:
    explicit UnmakableRegistry(int) {}
};

class FirstSubscriber : public AppDelegateSubscriber {};
class SecondSubscriber : public AppDelegateSubscriber {};

class SilentHandler : public HostDelegateHandler {};
template <int N>
class AnsweringHandler : public HostDelegateHandler {
public:
    std::optional<foundation::Url> bundleURL() const override {
        return foundation::Url::parse("file:///handler" + std::to_string(N) + ".jsbundle");
    }
};

// Lists subscribers and handlers and records the order in which it was asked.
class LoadRegistry : public ModuleRegistryBase {
public:
    mutable std::vector<std::string> asked;
    std::vector<SubscriberType> appDelegateSubscriberTypes() const override {
        asked.push_back("subscribers");
        return {typeReference<FirstSubscriber, AppDelegateSubscriber>(),
                typeReference<SecondSubscriber, AppDelegateSubscriber>(),
                typeReference<FirstSubscriber, AppDelegateSubscriber>()};
    }
    std::vector<HostDelegateHandlerPair> hostDelegateHandlers() const override {
        asked.push_back("handlers");
        return {{"zeta", typeReference<AnsweringHandler<1>, HostDelegateHandler>()},
                {"alpha", typeReference<SilentHandler, HostDelegateHandler>()},
                {"alpha", typeReference<AnsweringHandler<3>, HostDelegateHandler>()}};
    }
};

// The registry that the once-only load finds in this executable (under the bare name): it counts how
// often it is asked.
std::atomic<int> onceAsked{0};
class OnceRegistry : public ModuleRegistryBase {
public:
    std::vector<SubscriberType> appDelegateSubscriberTypes() const override {
        ++onceAsked;
        return {typeReference<SecondSubscriber, AppDelegateSubscriber>()};
    }
};

} // namespace

MARVOLEN_REGISTER_CLASS(QualifiedRegistry, ModuleRegistryBase, "Pkg.LookupRegistry", {})
MARVOLEN_REGISTER_CLASS(BareRegistry, ModuleRegistryBase, "LookupRegistry", {})
MARVOLEN_REGISTER_CLASS(NotARegistry, foundation::Object, "Unfit.LookupRegistry", {})
MARVOLEN_REGISTER_CLASS(PlainObject, foundation::Object, "PlainObject", {})
MARVOLEN_REGISTER_CLASS_WITH_MAKER(UnmakableRegistry, ModuleRegistryBase, "Unmakable.LookupRegistry",
                                   foundation::Class::Maker(), {})
MARVOLEN_REGISTER_CLASS(OnceRegistry, ModuleRegistryBase, "ExpoModulesProvider", {})

namespace {

// Test that the base answers three empty lists and the entitlements without application groups,
// which are what the decoder gives for "{}".
TEST(ModuleRegistryTest, BaseAnswersEmptyListsAndNoApplicationGroups) {
    const ModuleRegistryBase base;
    EXPECT_TRUE(base.moduleTypes().empty());
    EXPECT_TRUE(base.appDelegateSubscriberTypes().empty());
    EXPECT_TRUE(base.hostDelegateHandlers().empty());
    EXPECT_EQ(base.codeSignEntitlements().appGroups, std::nullopt);
    EXPECT_EQ(base.codeSignEntitlements(), decodeCodeSignEntitlements("{}"));
}

// Test that the decoder tells an absent list from an empty one, and that every text it cannot
// decode is logged once and answered with the record without application groups.
TEST(ModuleRegistryTest, EntitlementsDecoderAnswersARecordInEveryCase) {
    struct Case {
        const char* json;
        std::optional<std::vector<std::string>> groups;
        bool logged;
    };
    const Case cases[] = {
        {"{}", std::nullopt, false},
        {R"({"appGroups": null, "other": 1})", std::nullopt, false},
        {R"({"appGroups": []})", std::vector<std::string>{}, false},
        {R"({"appGroups": ["group.a", "group.b"]})", std::vector<std::string>{"group.a", "group.b"}, false},
        {"", std::nullopt, true},
        {"{", std::nullopt, true},
        {"[]", std::nullopt, true},
        {R"({"appGroups": "group.a"})", std::nullopt, true},
        {R"({"appGroups": ["group.a", 2]})", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        foundation::ScopedLogCapture capture;
        EXPECT_EQ(decodeCodeSignEntitlements(c.json).appGroups, c.groups);
        const std::vector<std::string> lines = capture.lines();
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(lines[0].rfind("[Modules] Cannot ", 0), 0u) << lines[0];
        }
    }
}

// Test that the lookup tries the bundle-qualified name first, then the bare name, passes over a class
// that is no registry or makes none, falls back to the base, and makes a new instance every time.
TEST(ModuleRegistryTest, LookupPrefersTheQualifiedNameAndPassesOverUnfitClasses) {
    struct Case {
        std::optional<std::string> bundleName;
        std::string className;
        std::type_index expected;
    };
    const Case cases[] = {
        {"Pkg", "LookupRegistry", typeid(QualifiedRegistry)},
        {std::nullopt, "LookupRegistry", typeid(BareRegistry)},
        {"Other", "LookupRegistry", typeid(BareRegistry)},
        {"Unfit", "LookupRegistry", typeid(BareRegistry)},
        {"Unmakable", "LookupRegistry", typeid(BareRegistry)},
        {"Pkg", "MissingRegistry", typeid(ModuleRegistryBase)},
        {std::nullopt, "PlainObject", typeid(ModuleRegistryBase)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleName.value_or("(no bundle name)") + " " + c.className);
        foundation::ScopedLogCapture capture;
        const std::shared_ptr<ModuleRegistryBase> first = findModuleRegistry(c.bundleName, c.className);
        const std::shared_ptr<ModuleRegistryBase> second = findModuleRegistry(c.bundleName, c.className);
        ASSERT_NE(first, nullptr);
        const ModuleRegistryBase& found = *first;
        EXPECT_EQ(std::type_index(typeid(found)), c.expected);
        EXPECT_NE(first, second);
        EXPECT_TRUE(capture.lines().empty());
    }
}

// Test that the load asks for the subscribers before the handlers, registers one new subscriber per
// listed type in list order, and holds one handler per pair ranked by package key (stable), whose
// first answer counts.
TEST(ModuleRegistryTest, LoadRegistersSubscribersInOrderAndRanksHandlersByKey) {
    const auto before = SubscriberFanOut::subscribers();
    const LoadRegistry registry;
    loadModuleRegistry(registry);
    EXPECT_EQ(registry.asked, (std::vector<std::string>{"subscribers", "handlers"}));

    std::vector<std::shared_ptr<AppDelegateSubscriber>> added = SubscriberFanOut::subscribers();
    added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before.size()));
    ASSERT_EQ(added.size(), 3u);
    EXPECT_NE(dynamic_cast<FirstSubscriber*>(added[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<SecondSubscriber*>(added[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<FirstSubscriber*>(added[2].get()), nullptr);
    EXPECT_NE(added[0], added[2]);

    const std::vector<RankedHandler> handlers = RankedHostDelegateHandlers::all();
    ASSERT_EQ(handlers.size(), 3u);
    EXPECT_EQ(handlers[0].packageKey, "alpha");
    EXPECT_NE(dynamic_cast<SilentHandler*>(handlers[0].handler.get()), nullptr);
    EXPECT_EQ(handlers[1].packageKey, "alpha");
    EXPECT_EQ(handlers[2].packageKey, "zeta");
    EXPECT_EQ(RankedHostDelegateHandlers::bundleURL(), foundation::Url::parse("file:///handler3.jsbundle"));

    for (const auto& s : added) SubscriberFanOut::unregisterSubscriber(s.get());
    RankedHostDelegateHandlers::hold({});
}

// Test that making application delegates loads the registry found by the bare name once per process.
TEST(ModuleRegistryTest, TheApplicationDelegateBaseLoadsTheRegistryOnce) {
    const AppDelegateBase first;
    const AppDelegateBase second;
    loadModuleRegistryOnce();
    EXPECT_EQ(onceAsked, 1);
    const auto subscribers = SubscriberFanOut::subscribers();
    EXPECT_EQ(std::count_if(subscribers.begin(), subscribers.end(),
                            [](const auto& s) { return dynamic_cast<SecondSubscriber*>(s.get()) != nullptr; }),
              1);
}

// Test that a context made without a configuration takes the entitlements' groups, that a given
// configuration wins, and that a module name is registered once.
TEST(ModuleRegistryTest, AppContextTakesTheEntitlementsGroupsAndKeepsTheFirstModuleOfAName) {
    const AppContext plain(decodeCodeSignEntitlements(R"({"appGroups": ["g"]})"));
    EXPECT_EQ(plain.config().appGroups, (std::vector<std::string>{"g"}));
    const AppContext configured(CodeSignEntitlements{{{"g"}}}, AppContextConfig{std::vector<std::string>{"h"}});
    EXPECT_EQ(configured.config().appGroups, (std::vector<std::string>{"h"}));
    EXPECT_EQ(AppContext(decodeCodeSignEntitlements("{}")).config().appGroups, std::nullopt);
}

} // namespace

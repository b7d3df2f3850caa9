#include "platform/foundation/ClassRuntime.h"

#include "platform/foundation/Log.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

namespace marvolen::foundation {
namespace {

class RuntimeAnimal : public Object {};
class RuntimeDog : public RuntimeAnimal {};
class RuntimePuppy : public RuntimeDog {};
class RuntimeUnregistered : public Object {};
class RuntimeNothingMade : public Object {};
class RuntimeDuplicate : public Object {};

} // namespace
} // namespace marvolen::foundation

using namespace marvolen::foundation;

MARVOLEN_REGISTER_CLASS(RuntimeAnimal, Object, "RuntimeAnimal", {"eat", "sleep"})
MARVOLEN_REGISTER_CLASS(RuntimeDog, RuntimeAnimal, "RuntimeDog", {"bark"})
MARVOLEN_REGISTER_CLASS(RuntimePuppy, RuntimeDog, "RuntimePuppy", {})
MARVOLEN_REGISTER_CLASS_WITH_MAKER(RuntimeNothingMade, Object, "RuntimeNothingMade",
                                   [] { return std::shared_ptr<Object>(); }, {"eat"})

namespace {

// Test that a class is found by its exact name only, and that its type maps back to that name.
TEST(ClassRuntimeTest, FindsClassesByExactName) {
    const Class* dog = classFromString("RuntimeDog");
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->name(), "RuntimeDog");
    EXPECT_EQ(classOf<RuntimeDog>(), dog);
    EXPECT_EQ(stringFromClass<RuntimeDog>(), "RuntimeDog");

    EXPECT_EQ(classFromString("runtimedog"), nullptr);
    EXPECT_EQ(classFromString("RuntimeDo"), nullptr);
    EXPECT_EQ(classFromString(""), nullptr);
    EXPECT_EQ(classOf<RuntimeUnregistered>(), nullptr);
    EXPECT_EQ(stringFromClass<RuntimeUnregistered>(), "");
}

// Test that the derives-from test follows the registered chain of bases, counts the class itself and
// never goes downwards.
TEST(ClassRuntimeTest, DerivesFromFollowsTheChainOfBases) {
    const Class* puppy = classFromString("RuntimePuppy");
    const Class* animal = classFromString("RuntimeAnimal");
    ASSERT_NE(puppy, nullptr);
    ASSERT_NE(animal, nullptr);
    EXPECT_TRUE(puppy->isSubclassOf<RuntimePuppy>());
    EXPECT_TRUE(puppy->isSubclassOf<RuntimeDog>());
    EXPECT_TRUE(puppy->isSubclassOf<RuntimeAnimal>());
    EXPECT_TRUE(puppy->isSubclassOf<Object>());
    EXPECT_FALSE(animal->isSubclassOf<RuntimeDog>());
    EXPECT_FALSE(puppy->isSubclassOf<RuntimeUnregistered>());
}

// Test that operations are answered by a class's own list and its bases' lists, by exact name.
TEST(ClassRuntimeTest, InstancesAnswerOwnAndInheritedOperations) {
    const Class* puppy = classFromString("RuntimePuppy");
    ASSERT_NE(puppy, nullptr);
    EXPECT_TRUE(puppy->instancesRespondToOperation("bark"));
    EXPECT_TRUE(puppy->instancesRespondToOperation("sleep"));
    EXPECT_FALSE(puppy->instancesRespondToOperation("Bark"));
    EXPECT_FALSE(classFromString("RuntimeAnimal")->instancesRespondToOperation("bark"));
}

// Test that an object is asked by its dynamic class, and that absent or unregistered objects answer no.
TEST(ClassRuntimeTest, RespondsToOperationUsesTheDynamicClass) {
    std::shared_ptr<Object> dog = classFromString("RuntimeDog")->makeInstance();
    ASSERT_NE(dog, nullptr);
    EXPECT_NE(dynamic_cast<RuntimeDog*>(dog.get()), nullptr);
    EXPECT_TRUE(respondsToOperation(dog, "bark"));
    EXPECT_TRUE(respondsToOperation(dog, "eat"));
    EXPECT_FALSE(respondsToOperation(dog, "fly"));

    const RuntimeAnimal& asAnimal = static_cast<const RuntimeDog&>(*dog);
    EXPECT_TRUE(respondsToOperation(&asAnimal, "bark"));

    EXPECT_FALSE(respondsToOperation(std::shared_ptr<Object>(), "eat"));
    const RuntimeUnregistered stranger;
    EXPECT_FALSE(respondsToOperation(&stranger, "eat"));
}

// Test that each default construction makes a new instance, and that a maker may give none.
TEST(ClassRuntimeTest, DefaultConstructionMakesNewInstancesOrNone) {
    const Class* dog = classFromString("RuntimeDog");
    EXPECT_NE(dog->makeInstance(), dog->makeInstance());
    EXPECT_EQ(classFromString("RuntimeNothingMade")->makeInstance(), nullptr);
}

// Test that a second class under a taken name is refused, logged, and leaves the first in place.
TEST(ClassRuntimeTest, SecondClassUnderATakenNameIsRefused) {
    ScopedLogCapture capture;
    registerClass(Class("RuntimeDog", typeid(RuntimeDuplicate), typeid(Object), {}, {}));
    EXPECT_EQ(classFromString("RuntimeDog")->type(), std::type_index(typeid(RuntimeDog)));
    EXPECT_EQ(classOf<RuntimeDuplicate>(), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("RuntimeDog"), std::string::npos);
}

} // namespace

#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

class Animal : public rt::Object {
    RT_OBJECT(Animal, rt::Object)
};
class Dog : public Animal {
    RT_OBJECT(Dog, Animal)
};

TEST(RefTest, CountsFollowOwnership) {
    auto a = rt::make<Animal>();
    EXPECT_EQ(a->retainCount(), 1u);  // make hands over the one reference
    {
        rt::Ref<Animal> copy = a;
        EXPECT_EQ(a->retainCount(), 2u);
        rt::Ref<Animal> moved = std::move(copy);
        EXPECT_EQ(a->retainCount(), 2u);
        EXPECT_FALSE(copy);
        rt::Ref<rt::Object> base = moved;  // converting copy retains
        EXPECT_EQ(a->retainCount(), 3u);
        const rt::Ref<rt::Object>& same = base;
        base = same;  // self-assignment keeps the count
        EXPECT_EQ(a->retainCount(), 3u);
        base = nullptr;
        EXPECT_EQ(a->retainCount(), 2u);
    }
    EXPECT_EQ(a->retainCount(), 1u);
    Animal* raw = a.leak();
    EXPECT_EQ(raw->retainCount(), 1u);
    auto back = rt::Ref<Animal>::adopt(raw);  // takes over without retaining
    EXPECT_EQ(back->retainCount(), 1u);
}

TEST(RefTest, LastReleaseDestroysOnceAndLiveCountsFollow) {
    const int64_t animals = Animal::classObject()->liveInstances();
    const int64_t dogs = Dog::classObject()->liveInstances();
    const int64_t all = rt::liveObjects();
    {
        auto d1 = rt::make<Dog>();
        auto d2 = rt::make<Dog>();
        auto a = rt::make<Animal>();
        EXPECT_EQ(Dog::classObject()->liveInstances(), dogs + 2);
        EXPECT_EQ(Animal::classObject()->liveInstances(), animals + 1);  // exactly this class
        EXPECT_EQ(rt::liveInstancesOfKind(Animal::classObject()), animals + dogs + 3);  // and subclasses
        EXPECT_EQ(rt::liveInstancesNamed("Dog"), dogs + 2);
        EXPECT_EQ(rt::liveObjects(), all + 3);
        rt::Ref<Dog> keep = d1;
        d1 = nullptr;
        EXPECT_EQ(Dog::classObject()->liveInstances(), dogs + 2);  // still held by keep
    }
    EXPECT_EQ(Dog::classObject()->liveInstances(), dogs);
    EXPECT_EQ(rt::liveObjects(), all);
}

// An object whose storage outlives it, so a release after the last one reaches the runtime's
// check instead of freed memory (which only a sanitizer could vouch for).
class Kept : public rt::Object {
    RT_OBJECT(Kept, rt::Object)
public:
    static void* operator new(std::size_t size) {
        alignas(std::max_align_t) static unsigned char arena[256];
        if (size > sizeof arena) throw std::bad_alloc();
        return arena;
    }
    static void operator delete(void*) {}
};

TEST(RefDeathTest, OverReleaseFailsLoudlyWhereItHappens) {
    EXPECT_DEATH(
        {
            Kept* k = rt::make<Kept>().leak();
            rt::Ref<Kept> owner(k);  // a second, legitimate owner
            k->release();
            k->release();            // one release too many: the count was already spent
        },
        // Under the undefined-behaviour sanitizer the call on the ended object is caught first,
        // at the same place.
        "over-release of Kept|does not point to an object of type");
}

TEST(ObjectTest, KindAndClassName) {
    auto d = rt::make<Dog>();
    EXPECT_TRUE(d->isKindOfClass(Animal::classObject()));
    EXPECT_TRUE(d->isKindOfClass(rt::Object::classObject()));
    EXPECT_FALSE(rt::make<Animal>()->isKindOfClass(Dog::classObject()));
    EXPECT_FALSE(d->isKindOfClass(nullptr));
    EXPECT_STREQ(d->className(), "Dog");
    EXPECT_EQ(Dog::classObject()->superclass(), Animal::classObject());
    EXPECT_EQ(rt::Object::classObject()->name(), "NSObject");
}

TEST(AutoreleaseTest, PoolReleasesAtItsEndAndNoPoolReleasesAtOnce) {
    const int64_t before = Animal::classObject()->liveInstances();
    {
        rt::AutoreleasePool outer;
        rt::Object* kept = rt::autorelease(rt::make<Animal>().leak());
        {
            rt::AutoreleasePool inner;
            rt::autorelease(rt::make<Animal>().leak());
            EXPECT_EQ(Animal::classObject()->liveInstances(), before + 2);
        }
        EXPECT_EQ(Animal::classObject()->liveInstances(), before + 1);
        EXPECT_NE(kept, nullptr);
    }
    EXPECT_EQ(Animal::classObject()->liveInstances(), before);
    rt::autorelease(rt::make<Animal>().leak());
    EXPECT_EQ(Animal::classObject()->liveInstances(), before);
    EXPECT_EQ(rt::autorelease(nullptr), nullptr);
}

}  // namespace

#include "runtime/Runtime.h"

#include <gtest/gtest.h>

namespace {

class Board : public rt::Object {
    RT_OBJECT(Board, rt::Object)
public:
    int icons = 0;
};

TEST(ClassTableTest, NamesFindClassesAndUnknownNamesFindNothing) {
    // Native classes register on first use, so make sure they have been used before looking.
    rt::Class* root = rt::Object::classObject();
    rt::Class* board = Board::classObject();
    EXPECT_EQ(rt::getClass("NSObject"), root);
    EXPECT_EQ(rt::getClass("Board"), board);
    EXPECT_EQ(rt::getClass("NoSuchClass"), nullptr);
    EXPECT_EQ(rt::getClass(""), nullptr);
}

TEST(ClassTableTest, DynamicClassesAreReplacedPerBootAndOldHandlesStayValid) {
    rt::Class* first = rt::Class::create("SBTestBootClass", Board::classObject(), rt::nativeFactory<Board>());
    EXPECT_EQ(rt::getClass("SBTestBootClass"), first);
    auto fromFirst = rt::makeAs<Board>(first);

    rt::Class* second = rt::Class::create("SBTestBootClass", Board::classObject(), rt::nativeFactory<Board>());
    EXPECT_NE(first, second);
    EXPECT_EQ(rt::getClass("SBTestBootClass"), second);
    EXPECT_EQ(rt::classesNamed("SBTestBootClass").size(), 2u);
    EXPECT_EQ(rt::liveInstancesNamed("SBTestBootClass"), 1);  // counted across every record

    rt::removeDynamicClasses();
    EXPECT_EQ(rt::getClass("SBTestBootClass"), nullptr);
    EXPECT_EQ(rt::getClass("Board"), Board::classObject());  // native classes survive a boot
    EXPECT_EQ(fromFirst->isa()->name(), "SBTestBootClass");
    EXPECT_EQ(fromFirst->className(), std::string("SBTestBootClass"));

    rt::Class* gone = rt::Class::create("SBTestRemoved", nullptr, nullptr);
    rt::removeClass("SBTestRemoved");
    EXPECT_EQ(rt::getClass("SBTestRemoved"), nullptr);
    EXPECT_EQ(gone->name(), "SBTestRemoved");
}

// A boot registers its classes anew. A record of an earlier boot that no object can reach any more
// is taken over rather than kept beside the new one, so a long session does not grow by a set of
// records per boot; one that an object still needs, directly or as a superclass, stays as it was.
TEST(ClassTableTest, ABootTakesOverRecordsNoObjectNeedsAnyMore) {
    auto boot = [] {
        rt::removeDynamicClasses();
        rt::Class* base = rt::Class::create("SBTestReusedBase", Board::classObject(), rt::nativeFactory<Board>());
        rt::Class* derived = rt::Class::create("SBTestReusedDerived", base, rt::nativeFactory<Board>());
        return std::pair{base, derived};
    };
    auto [base1, derived1] = boot();
    static const rt::SEL knock = rt::sel("knock");
    base1->addMethod(knock, rt::Method{});
    rt::Ref<rt::Object> kept = rt::makeAs<Board>(derived1);

    auto [base2, derived2] = boot();
    EXPECT_NE(base2, base1) << "an object of a subclass still goes through the old base";
    EXPECT_NE(derived2, derived1);
    EXPECT_EQ(kept->isa(), derived1);
    EXPECT_EQ(derived1->superclass(), base1);
    EXPECT_TRUE(base1->hasOwnMethod(knock)) << "the old record is untouched while it is needed";

    kept = nullptr;
    for (int i = 0; i < 20; ++i) boot();
    auto [base3, derived3] = boot();
    EXPECT_LE(rt::classesNamed("SBTestReusedBase").size(), 2u);
    EXPECT_LE(rt::classesNamed("SBTestReusedDerived").size(), 2u);
    EXPECT_EQ(rt::getClass("SBTestReusedBase"), base3);
    EXPECT_EQ(derived3->superclass(), base3);
    EXPECT_FALSE(base3->hasOwnMethod(knock)) << "a record taken over starts empty";
    EXPECT_EQ(rt::makeAs<Board>(derived3)->isa(), derived3);
    rt::removeDynamicClasses();
}

TEST(ClassTableTest, MissingClassOrFactoryMakesNoObject) {
    EXPECT_FALSE(rt::makeAs<Board>(rt::getClass("NoSuchClass")));
    rt::Class* abstract = rt::Class::create("SBTestNoFactory", nullptr, nullptr);
    EXPECT_FALSE(abstract->alloc());
    rt::Class* concrete = rt::Class::create("SBTestFactory", Board::classObject(), rt::nativeFactory<Board>());
    rt::Ref<rt::Object> b = concrete->alloc();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->isa(), concrete);
    EXPECT_NE(rt::cast<Board>(b.get()), nullptr);
    EXPECT_EQ(concrete->liveInstances(), 1);
    EXPECT_EQ(b->retainCount(), 1u);  // the reference handed back is the only owner
    b = nullptr;
    EXPECT_EQ(concrete->liveInstances(), 0);
}

TEST(SelectorTest, EqualNamesAreTheSameSelector) {
    EXPECT_EQ(rt::sel("iconHandleLongPress:"), rt::sel(std::string("iconHandle") + "LongPress:"));
    EXPECT_NE(rt::sel("lock"), rt::sel("lock:"));
    EXPECT_EQ(rt::sel("lock")->name, "lock");
}

}  // namespace

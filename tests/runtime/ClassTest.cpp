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

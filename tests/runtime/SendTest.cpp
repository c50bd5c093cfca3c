/*
 * Tests message dispatch: typed sends and cached Message call sites, class against instance
 * methods, inheritance, chains of replaced methods, ivar lookup by name, and deferred +load at the
 * end of an image. Each test builds classes at run time from Switcher's native factory, registers
 * bound member functions as methods and sends through selectors. Replaced implementations live in
 * statics or globals because hooks written as plus-lambdas must be captureless. An
 * ExpectMismatches guard counts wrong-shaped sends within its scope, while absent methods and null
 * receivers return zero without being counted.
 */
#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"
#include "support/Mismatches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test makes its own classes (the table is global), named after the test.
class Switcher : public rt::Object {
    RT_OBJECT(Switcher, rt::Object)
public:
    int calls = 0;
    int add(int a) { ++calls; return 100 + a; }
    double half(double v) { ++calls; return v / 2; }
    CGRect frame() { ++calls; return CGRectMake(1, 2, 3, 4); }
    rt::Object* itself() { ++calls; return this; }
    void touch() { ++calls; }
};

// Registers a new class whose instances come from Switcher's native factory, so Switcher's member
// functions can serve as its methods; the superclass is Switcher's class unless one is given.
rt::Class* freshClass(const std::string& name, rt::Class* super = Switcher::classObject()) {
    return rt::Class::create(name, super, rt::nativeFactory<Switcher>());
}

// Builds an instance of cls but hands it back typed as Switcher, so a test can read calls
// directly.
rt::Ref<Switcher> instance(rt::Class* cls) { return rt::makeAs<Switcher>(cls); }

TEST(SendTest, TypedSendsReachTheMethodAndAnythingElseYieldsZero) {
    rt::Class* cls = freshClass("SendTestClass");
    rt::addMethod<&Switcher::add>(cls, "add:");
    rt::addMethod<&Switcher::half>(cls, "half:");
    rt::addMethod<&Switcher::frame>(cls, "frame");
    rt::addMethod<&Switcher::itself>(cls, "itself");
    rt::addMethod<&Switcher::touch>(cls, "touch");
    auto s = instance(cls);

    EXPECT_EQ(rt::send<int>(s.get(), rt::sel("add:"), 5), 105);
    EXPECT_DOUBLE_EQ(rt::send<double>(s.get(), rt::sel("half:"), 3.0), 1.5);
    EXPECT_EQ(rt::send<CGRect>(s.get(), rt::sel("frame")), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(rt::send<rt::Object*>(s.get(), rt::sel("itself")), s.get());
    rt::send<void>(s.get(), rt::sel("touch"));
    // Five sends, each reaching a different method that increments calls once.
    EXPECT_EQ(s->calls, 5);

    // Null receiver, unknown selector, and every kind of shape mismatch: nothing runs, zero back.
    test_support::ExpectMismatches mismatches;
    // Only the seven sends below count as mismatches: each names an existing method with the wrong
    // argument type, argument count or result type.
    EXPECT_EQ(rt::send<int>(nullptr, rt::sel("add:"), 5), 0);
    EXPECT_EQ(rt::send<int>(s.get(), rt::sel("noSuchMethod:"), 5), 0);
    EXPECT_EQ(mismatches.count(), 0u);  // absent is not a mismatch
    EXPECT_EQ(rt::send<int>(s.get(), rt::sel("add:"), 5.0), 0);                // argument type
    EXPECT_EQ(rt::send<long>(s.get(), rt::sel("add:"), 5), 0);                 // result type
    EXPECT_EQ(rt::send<int>(s.get(), rt::sel("add:"), 5, 6), 0);               // argument count
    EXPECT_EQ(rt::send<int>(s.get(), rt::sel("add:")), 0);
    // A wrong-shaped send returns the zero value of its declared result: an all-zero rect for
    // CGRect, null for a pointer.
    EXPECT_EQ(rt::send<CGRect>(s.get(), rt::sel("itself")), CGRectZero);
    EXPECT_EQ(rt::send<rt::Object*>(s.get(), rt::sel("frame")), nullptr);
    rt::send<void>(s.get(), rt::sel("add:"), 1);  // void send of an int method
    // Still 5, because none of the mismatched sends ran add, not even the void one.
    EXPECT_EQ(s->calls, 5);
    EXPECT_EQ(mismatches.count(), 7u);

    EXPECT_TRUE(rt::respondsTo(s.get(), rt::sel("add:")));
    EXPECT_FALSE(rt::respondsTo(s.get(), rt::sel("noSuchMethod:")));
    EXPECT_FALSE(rt::respondsTo(nullptr, rt::sel("add:")));
}

TEST(SendTest, ClassMessagesAndInheritance) {
    rt::Class* base = freshClass("SendTestBase");
    rt::Class* derived = freshClass("SendTestDerived", base);
    // The class method is a captureless lambda, so the instance it returns has to live in a
    // static.
    static Switcher* shared;
    auto keep = instance(base);
    shared = keep.get();
    rt::addClassMethod(base, "sharedInstance", +[](rt::Class*, rt::SEL) -> rt::Object* { return shared; });
    rt::addMethod<&Switcher::add>(base, "add:");

    EXPECT_EQ(rt::sendClass<rt::Object*>(base, rt::sel("sharedInstance")), shared);
    EXPECT_EQ(rt::sendClass<rt::Object*>(derived, rt::sel("sharedInstance")), shared);  // inherited
    EXPECT_EQ(rt::sendClass<rt::Object*>(nullptr, rt::sel("sharedInstance")), nullptr);
    EXPECT_EQ(rt::sendClass<rt::Object*>(base, rt::sel("missing")), nullptr);
    {
        test_support::ExpectMismatches mismatches;
        EXPECT_EQ(rt::sendClass<int>(base, rt::sel("sharedInstance")), 0);
        EXPECT_EQ(mismatches.count(), 1u);
    }
    EXPECT_EQ(rt::send<int>(instance(derived).get(), rt::sel("add:"), 1), 101);
    // An instance method is not a class method, and the reverse.
    EXPECT_EQ(rt::sendClass<int>(base, rt::sel("add:"), 1), 0);
    EXPECT_EQ(rt::send<rt::Object*>(keep.get(), rt::sel("sharedInstance")), nullptr);
}

TEST(MessageTest, CachedSendFollowsHooksReceiversAndShapes) {
    rt::Class* base = freshClass("MessageTestBase");
    rt::Class* derived = freshClass("MessageTestDerived", base);
    rt::addMethod<&Switcher::add>(base, "add:");
    // The Message caches its lookup after the first send; the rest of the test checks that later
    // changes still reach it.
    const rt::Message<int(int)> add("add:");
    auto b = instance(base);
    auto d = instance(derived);

    EXPECT_EQ(add(b.get(), 1), 101);
    EXPECT_EQ(add(b.get(), 2), 102);  // cached now

    // A hook installed after the call site cached its lookup is seen at the next send.
    static rt::InstanceImp<int, int> original;
    // replaceMethod returns the displaced implementation, which must be stored in original before
    // the next send because the hook calls through it.
    rt::Method previous = rt::replaceMethod(
        base, rt::sel("add:"), rt::methodOf(+[](rt::Object* self, rt::SEL s, int a) { return original(self, s, a) * 10; }));
    original = reinterpret_cast<rt::InstanceImp<int, int>>(previous.imp);
    ASSERT_NE(original, nullptr);
    // 101 from add, times ten in the hook, gives 1010.
    EXPECT_EQ(add(b.get(), 1), 1010);

    // A receiver of another class does not get the cached implementation of the first.
    rt::addMethod(derived, "add:", +[](rt::Object*, rt::SEL, int a) { return -a; });
    // derived now has its own add:, which returns -a, so 4 gives -4, while b still goes through
    // the hooked base: (100 + 4) * 10 = 1040.
    EXPECT_EQ(add(d.get(), 4), -4);
    EXPECT_EQ(add(b.get(), 4), 1040);

    EXPECT_EQ(add(nullptr, 4), 0);
    {
        test_support::ExpectMismatches mismatches;
        // The argument is int but the result is double, so add: is found yet does not match; each
        // call returns 0.0 and counts once.
        const rt::Message<double(int)> wrongShape("add:");
        EXPECT_EQ(wrongShape(b.get(), 4), 0.0);
        EXPECT_EQ(wrongShape(b.get(), 4), 0.0);  // cached, and still reported
        EXPECT_EQ(mismatches.count(), 2u);
    }
    const rt::Message<int(int)> unknown("noSuchMethod:");
    EXPECT_EQ(unknown(b.get(), 4), 0);
    // A method added later to a class that had none is found.
    rt::addMethod<&Switcher::add>(base, "noSuchMethod:");
    // The new selector is bound to add, so 100 + 4 = 104.
    EXPECT_EQ(unknown(b.get(), 4), 104);
}

// Three layers: SpringBoard's method, a first hook, a second hook over it. Each records its turn.
std::vector<std::string> trail;
// Each hook calls what it displaced through these globals, each set right after its replaceMethod
// and before any send.
rt::InstanceImp<void> firstOriginal;
rt::InstanceImp<void> secondOriginal;

TEST(HookTest, HookingTwiceChainsThroughEveryLayer) {
    trail.clear();
    rt::Class* cls = freshClass("HookTestChain");
    rt::addMethod(cls, "lock", +[](rt::Object*, rt::SEL) { trail.push_back("springboard"); });
    rt::Method m1 = rt::replaceMethod(cls, rt::sel("lock"), rt::methodOf(+[](rt::Object* self, rt::SEL s) {
        trail.push_back("first");
        firstOriginal(self, s);
    }));
    firstOriginal = reinterpret_cast<rt::InstanceImp<void>>(m1.imp);
    rt::Method m2 = rt::replaceMethod(cls, rt::sel("lock"), rt::methodOf(+[](rt::Object* self, rt::SEL s) {
        trail.push_back("second");
        secondOriginal(self, s);
    }));
    secondOriginal = reinterpret_cast<rt::InstanceImp<void>>(m2.imp);

    EXPECT_NE(m1.imp, m2.imp);  // the second's original is the first replacement
    rt::send<void>(instance(cls).get(), rt::sel("lock"));
    // A send enters at the newest hook and runs down the chain to the method added first.
    EXPECT_EQ(trail, (std::vector<std::string>{"second", "first", "springboard"}));
}

TEST(HookTest, InheritedMethodIsHookedOnTheSubclassOnly) {
    rt::Class* base = freshClass("HookTestBase");
    rt::Class* derived = freshClass("HookTestDerived", base);
    rt::addMethod<&Switcher::add>(base, "add:");
    static rt::InstanceImp<int, int> original;
    // derived only inherits add:, so hooking it gives derived its own entry whose original is
    // base's add.
    rt::Method previous = rt::replaceMethod(
        derived, rt::sel("add:"), rt::methodOf(+[](rt::Object* self, rt::SEL s, int a) { return original(self, s, a) + 1; }));
    original = reinterpret_cast<rt::InstanceImp<int, int>>(previous.imp);

    EXPECT_TRUE(derived->hasOwnMethod(rt::sel("add:")));
    // 101 from base's add, plus one from the subclass hook.
    EXPECT_EQ(rt::send<int>(instance(derived).get(), rt::sel("add:"), 1), 102);
    EXPECT_EQ(rt::send<int>(instance(base).get(), rt::sel("add:"), 1), 101);  // untouched
}

TEST(HookTest, NothingIsInstalledForAMissingClassSelectorOrShape) {
    rt::Class* cls = freshClass("HookTestRefusals");
    rt::addMethod<&Switcher::add>(cls, "add:");
    auto replacement = rt::methodOf(+[](rt::Object*, rt::SEL, int) { return -1; });
    struct Case {
        const char* name;
        rt::Class* cls;
        const char* selector;
        rt::Method replacement;
    };
    // Four refusals: a null class from getClass, a selector the class lacks, a replacement taking
    // double instead of int, and an empty Method. Each must return a null imp and leave add: and
    // the absent addd: as they were.
    const Case cases[] = {
        {"missing class", rt::getClass("SBNoSuchClass"), "add:", replacement},
        {"missing selector", cls, "addd:", replacement},
        {"other shape", cls, "add:", rt::methodOf(+[](rt::Object*, rt::SEL, double) { return -1; })},
        {"null replacement", cls, "add:", rt::Method{}},
    };
    for (const auto& c : cases) {
        rt::Method slot = rt::replaceMethod(c.cls, rt::sel(c.selector), c.replacement);
        EXPECT_EQ(slot.imp, nullptr) << c.name;
        EXPECT_EQ(rt::send<int>(instance(cls).get(), rt::sel("add:"), 1), 101) << c.name;
        EXPECT_FALSE(rt::respondsTo(instance(cls).get(), rt::sel("addd:"))) << c.name;
    }
}

class Controller : public rt::Object {
    RT_OBJECT(Controller, rt::Object)
public:
    rt::Ref<rt::Object> _window;
    rt::Object* _delegate = nullptr;
    int _iconsPerPage = 6;
    CGFloat _spacing = 2.5;
};

class SubController : public Controller {
    RT_OBJECT(SubController, Controller)
};

TEST(IvarTest, VariablesByNameAndAbsentMeansNull) {
    // The static initializer runs once per process, so repeated runs of the test do not register
    // the ivars again.
    static bool registered = [] {
        rt::addIvar<&Controller::_window>(Controller::classObject(), "_window");
        rt::addIvar<&Controller::_delegate>(Controller::classObject(), "_delegate");
        rt::addIvar<&Controller::_iconsPerPage>(Controller::classObject(), "_iconsPerPage");
        rt::addIvar<&Controller::_spacing>(Controller::classObject(), "_spacing");
        return true;
    }();
    ASSERT_TRUE(registered);
    auto c = rt::make<SubController>();  // variables declared on the superclass are found
    c->_window = rt::make<Controller>();
    c->_delegate = c.get();

    EXPECT_EQ(rt::objectIvar(c.get(), "_window"), c->_window.get());
    EXPECT_EQ(rt::objectIvar(c.get(), "_delegate"), c.get());
    // out starts non-null so the test can see getInstanceVariable overwrite it.
    rt::Object* out = c.get();
    EXPECT_EQ(rt::getInstanceVariable(c.get(), "_absent", &out), nullptr);
    EXPECT_EQ(out, nullptr);  // absent clears the out value instead of pointing into the object
    // A non-object ivar that exists returns non-null but still writes null to out.
    EXPECT_NE(rt::getInstanceVariable(c.get(), "_iconsPerPage", &out), nullptr);
    EXPECT_EQ(out, nullptr);  // not an object
    EXPECT_EQ(rt::objectIvar(nullptr, "_window"), nullptr);
    EXPECT_EQ(rt::objectIvar(c.get(), "_iconsPerPage"), nullptr);

    EXPECT_EQ(rt::readIvar<int>(c.get(), "_iconsPerPage"), 6);
    EXPECT_EQ(rt::readIvar<double>(c.get(), "_spacing"), 2.5);
    // readIvar matches the exact stored type, so int read as long, or CGFloat read as float, gives
    // nullopt.
    EXPECT_EQ(rt::readIvar<long>(c.get(), "_iconsPerPage"), std::nullopt);  // wrong type
    EXPECT_EQ(rt::readIvar<float>(c.get(), "_spacing"), std::nullopt);
    EXPECT_EQ(rt::readIvar<int>(c.get(), "_absent"), std::nullopt);
    EXPECT_EQ(rt::readIvar<int>(nullptr, "_iconsPerPage"), std::nullopt);
    c->_iconsPerPage = 9;
    EXPECT_EQ(rt::readIvar<int>(c.get(), "_iconsPerPage"), 9);  // reads the live field
    c->_delegate = nullptr;
}

// Class names recorded by the +load methods, in the order they run.
std::vector<std::string> loads;

TEST(ImageTest, LoadOfTheImagesOwnClassesRunsOnceWhenTheLoadEnds) {
    loads.clear();
    rt::Class* before = freshClass("ImageTestBefore");
    // Created before beginImage, so it belongs to no image and its load does not run at endImage.
    rt::addClassMethod(before, "load", +[](rt::Class* c, rt::SEL) { loads.push_back(c->name()); });

    // Classes created between beginImage and endImage belong to this image, and their +load
    // methods are held until endImage.
    rt::beginImage("/Library/MobileSubstrate/DynamicLibraries/Test.dylib");
    rt::Class* first = freshClass("ImageTestFirst");
    rt::addClassMethod(first, "load", +[](rt::Class* c, rt::SEL) { loads.push_back(c->name()); });
    rt::Class* inherits = freshClass("ImageTestInherits", first);  // no +load of its own
    rt::Class* second = freshClass("ImageTestSecond");
    rt::addClassMethod(second, "load", +[](rt::Class* c, rt::SEL) { loads.push_back(c->name()); });
    EXPECT_TRUE(loads.empty());  // nothing runs while the image is still loading

    // Returns the image's classes in creation order, including one with no load of its own, then
    // runs the own load of each; inherits does not run first's.
    std::vector<rt::Class*> classes = rt::endImage();
    EXPECT_EQ(classes, (std::vector<rt::Class*>{first, inherits, second}));
    EXPECT_EQ(loads, (std::vector<std::string>{"ImageTestFirst", "ImageTestSecond"}));
    // With no image open, a second endImage returns nothing and runs no load again.
    EXPECT_TRUE(rt::endImage().empty());
    EXPECT_EQ(loads.size(), 2u);
}

}  // namespace

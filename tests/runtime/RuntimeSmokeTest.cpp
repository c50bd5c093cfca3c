/*
 * Runs one pass through the runtime. A native class gains a method and an object ivar by name, and
 * a send reaches the method or yields zero for a null receiver. A replacement that calls the
 * displaced implementation is then reached through a cached Message.
 */
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

namespace {

class Widget : public rt::Object {
    RT_OBJECT(Widget, rt::Object)
public:
    int size = 3;
    rt::Ref<rt::Object> child;
    int grow(int by) { return size += by; }
};

TEST(RuntimeSmoke, SendHookAndIvar) {
    rt::Class* cls = Widget::classObject();
    rt::addMethod<&Widget::grow>(cls, "grow:");
    rt::addIvar<&Widget::child>(cls, "child");
    auto w = rt::make<Widget>();
    EXPECT_EQ(rt::send<int>(w.get(), rt::sel("grow:"), 2), 5);
    EXPECT_EQ(rt::send<int>(nullptr, rt::sel("grow:"), 2), 0);
    static rt::InstanceImp<int, int> original;
    original = nullptr;
    rt::Method old = rt::replaceMethod(cls, rt::sel("grow:"),
        rt::methodOf(+[](rt::Object* self, rt::SEL s, int by) { return original(self, s, by * 10); }));
    original = reinterpret_cast<rt::InstanceImp<int, int>>(old.imp);
    static const rt::Message<int(int)> grow("grow:");
    // Size is 5 after the first send, and the hook passes 1 * 10, so 5 + 10 = 15.
    EXPECT_EQ(grow(w.get(), 1), 15);
    EXPECT_EQ(rt::objectIvar(w.get(), "missing"), nullptr);
    EXPECT_EQ(cls->liveInstances(), 1);
}

}  // namespace

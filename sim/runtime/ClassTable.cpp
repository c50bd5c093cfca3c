#include "runtime/Class.h"
#include "runtime/Send.h"
#include "runtime/ImageState.h"

#include <map>
#include <mutex>

namespace rt {

namespace {

struct Table {
    std::recursive_mutex mutex;
    std::unordered_map<std::string, Class*> byName;
    // Every record ever made. Records are never freed, as a handle to one may outlive its boot; a
    // later boot reuses one that nothing can reach through an object any more (reusableRecord).
    std::vector<Class*> all;
};

Table& table() {
    static Table* t = new Table();
    return *t;
}

std::atomic<uint64_t> generation{1};

}  // namespace

uint64_t methodGeneration() { return generation.load(std::memory_order_acquire); }

static void bumpGeneration() { generation.fetch_add(1, std::memory_order_acq_rel); }

// A dynamic record of `name` that an earlier boot made and that is out of the table, with no
// object alive of it or of a class derived from it: a new boot's class of that name can take it
// over instead of adding a record for every boot. An old handle then finds the class of that name
// now, as it would by name.
static Class* reusableRecord(Table& t, const std::string& name) {
    auto current = t.byName.find(name);
    for (Class* r : t.all) {
        if (!r->isDynamic() || r->name() != name || (current != t.byName.end() && current->second == r)) continue;
        bool reachable = false;
        for (const Class* c : t.all) reachable = reachable || (c->liveInstances() > 0 && c->isSubclassOf(r));
        if (!reachable) return r;
    }
    return nullptr;
}

Class* Class::create(std::string name, Class* superclass, Factory factory, bool dynamic) {
    // A native class has one record per process. Every shared object that includes a class's
    // header carries its own copy of the lazy registration, so a second registration under the
    // same name must find the first one, not replace it with a record nobody added methods to.
    if (!dynamic) {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.byName.find(name);
        if (it != t.byName.end() && !it->second->isDynamic()) return it->second;
    }
    Table& t = table();
    Class* cls = nullptr;
    {
        std::lock_guard lock(t.mutex);
        cls = dynamic ? reusableRecord(t, name) : nullptr;
        if (cls) {
            cls->methods_.clear();
            cls->classMethods_.clear();
            cls->ivars_.clear();
        } else {
            cls = new Class();
            t.all.push_back(cls);
        }
        cls->name_ = std::move(name);
        cls->super_ = superclass;
        cls->factory_ = factory;
        cls->dynamic_ = dynamic;
        t.byName[cls->name_] = cls;
    }
    if (dynamic) detail::noteClassRegistered(cls);
    bumpGeneration();
    return cls;
}

bool Class::isSubclassOf(const Class* other) const {
    for (const Class* c = this; c; c = c->super_)
        if (c == other) return true;
    return false;
}

Ref<Object> Class::alloc() {
    if (!factory_) return nullptr;
    Object* obj = factory_();
    countAlloc(obj, this);
    return Ref<Object>::adopt(obj);
}

void Class::addMethod(SEL sel, Method m) {
    methods_[sel] = m;
    bumpGeneration();
}

void Class::addClassMethod(SEL sel, Method m) {
    classMethods_[sel] = m;
    bumpGeneration();
}

Method Class::lookup(SEL sel) const {
    for (const Class* c = this; c; c = c->super_) {
        auto it = c->methods_.find(sel);
        if (it != c->methods_.end()) return it->second;
    }
    return {};
}

Method Class::lookupClassMethod(SEL sel) const {
    for (const Class* c = this; c; c = c->super_) {
        auto it = c->classMethods_.find(sel);
        if (it != c->classMethods_.end()) return it->second;
    }
    return {};
}

void Class::addIvar(Ivar ivar) { ivars_.push_back(std::move(ivar)); }

const Ivar* Class::findIvar(std::string_view name) const {
    for (const Class* c = this; c; c = c->super_)
        for (const Ivar& iv : c->ivars_)
            if (iv.name == name) return &iv;
    return nullptr;
}

Class* getClass(std::string_view name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(std::string(name));
    return it == t.byName.end() ? nullptr : it->second;
}

void removeClass(std::string_view name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.byName.erase(std::string(name));
    bumpGeneration();
}

void removeDynamicClasses() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (auto it = t.byName.begin(); it != t.byName.end();)
        it = it->second->isDynamic() ? t.byName.erase(it) : std::next(it);
    bumpGeneration();
}

std::vector<Class*> classesNamed(std::string_view name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<Class*> out;
    for (Class* c : t.all)
        if (c->name() == name) out.push_back(c);
    return out;
}

int64_t liveInstancesOfKind(const Class* cls) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    int64_t n = 0;
    for (Class* c : t.all)
        if (c->isSubclassOf(cls)) n += c->liveInstances();
    return n;
}

int64_t liveInstancesNamed(std::string_view name) {
    int64_t n = 0;
    for (Class* c : classesNamed(name)) n += liveInstancesOfKind(c);
    return n;
}

int64_t liveObjects() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    int64_t n = 0;
    for (Class* c : t.all) n += c->liveInstances();
    return n;
}

std::vector<std::pair<std::string, int64_t>> liveCountsByClass() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::map<std::string, int64_t> counts;
    for (Class* c : t.all) counts[c->name()] += c->liveInstances();
    return {counts.begin(), counts.end()};
}

bool respondsTo(Object* self, SEL sel) { return self && self->isa()->lookup(sel).imp; }

}  // namespace rt

/*
 * Interns selector names: the first request for a name creates its Selector, and later ones return
 * the same pointer. The table is never destroyed, so a SEL stays valid for the whole process.
 */
#include "runtime/Selector.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace rt {

SEL sel(std::string_view name) {
    static std::mutex mutex;
    static auto* table = new std::unordered_map<std::string, std::unique_ptr<Selector>>();
    std::lock_guard lock(mutex);
    auto it = table->find(std::string(name));
    if (it != table->end()) return it->second.get();
    auto s = std::make_unique<Selector>(Selector{std::string(name)});
    SEL result = s.get();
    table->emplace(std::string(name), std::move(s));
    return result;
}

}  // namespace rt

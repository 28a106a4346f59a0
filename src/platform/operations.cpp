/*
 * Keeps a list of named callbacks in registration order and finds them by linear search.
 * Components add entries under their own pointer, which later serves to remove them all at once.
 */
#include "platform/operations.hpp"

#include <algorithm>

#include "platform/log.hpp"

namespace ok {

// Duplicate names are kept. The earliest entry answers calls, and once its owner is removed the
// next one takes over.
void Operations::add(std::string name, Component* owner, Fn fn) {
    entries_.push_back({std::move(name), owner, std::move(fn)});
}

// The owner is only compared, never dereferenced.
void Operations::removeOwner(const Component* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

bool Operations::call(std::string_view name, const Value& arg) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) {
        log::warn("no operation named " + std::string(name));
        return false;
    }
    // Copy: the operation may register or remove operations while it runs.
    Fn fn = it->fn;
    fn(arg);
    return true;
}

// Checking first keeps an expected absence at debug level, where call() would log a warning.
bool Operations::callIfPresent(OperationName name, const Value& arg) const {
    if (!has(name.text)) {
        log::debug(std::string(name.text) + ": no component has this operation");
        return false;
    }
    return call(name, arg);
}

bool Operations::has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

std::vector<std::string> Operations::names() const {
    std::vector<std::string> all;
    for (const Entry& e : entries_)
        all.push_back(e.name);
    return all;
}

} // namespace ok

#pragma once
// Public operations registered by name ("MainScript.stopFunction"), so that buttons and the scene
// builder bind them without knowing the component's type.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/names.hpp"
#include "platform/routine.hpp"

namespace ok {

class Component;

class Operations {
  public:
    using Fn = std::function<void(const Value&)>;
    void add(std::string name, Component* owner, Fn fn);
    void removeOwner(const Component* owner);
    // Calls the operation registered first under that name; false (and a log line) when there is none.
    bool call(OperationName name, const Value& arg = {}) const { return call(name.text, arg); }
    // By a name held as data: a button's binding.
    bool call(std::string_view name, const Value& arg = {}) const;
    bool has(std::string_view name) const;
    // For screens that may not be in the game yet: calls the operation when one is registered, else
    // writes a debug line. True when it was called.
    bool callIfPresent(OperationName name, const Value& arg = {}) const;
    std::vector<std::string> names() const;

  private:
    struct Entry {
        std::string name;
        Component* owner;
        Fn fn;
    };
    std::vector<Entry> entries_;
};

} // namespace ok

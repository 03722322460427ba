#include "classes/component_registry.h"

#include <map>

namespace vendrisk {

namespace {

struct LessIgnoringCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (lower(a[i]) != lower(b[i])) {
                return lower(a[i]) < lower(b[i]);
            }
        }
        return a.size() < b.size();
    }
};

// Created on first use, so classes may register from the initialisation of any module.
std::map<std::string, TComponentFactory, LessIgnoringCase>& Classes() {
    static std::map<std::string, TComponentFactory, LessIgnoringCase> classes;
    return classes;
}

}  // namespace

void RegisterComponentClass(std::string className, TComponentFactory factory) {
    Classes().insert_or_assign(std::move(className), std::move(factory));
}

const TComponentFactory* FindComponentClass(std::string_view className) {
    auto it = Classes().find(className);
    return it == Classes().end() ? nullptr : &it->second;
}

}  // namespace vendrisk

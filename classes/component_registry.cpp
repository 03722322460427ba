#include "classes/component_registry.h"

#include <map>

#include "classes/text_compare.h"

namespace vendrisk {

namespace {

// Created on first use, so classes may register from the initialisation of any module.
std::map<std::string, TComponentFactory, TextLess>& Classes() {
    static std::map<std::string, TComponentFactory, TextLess> classes;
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

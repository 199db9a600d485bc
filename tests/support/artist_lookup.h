#pragma once
// Finding what a drawing put on an axes: by type, by legend label, by kind name.
#include "figure/axes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velorim::test_support {

// The first artist of type T, or nullptr.
template <class T>
T* first_of(const figure::Axes& ax) {
    const auto all = ax.artists_of<T>();
    return all.empty() ? nullptr : all.front();
}

// The one artist of type T (a failure is recorded when there are more), or nullptr.
template <class T>
T* only_of(const figure::Axes& ax) {
    const auto all = ax.artists_of<T>();
    EXPECT_LE(all.size(), 1u) << "more than one";
    return all.empty() ? nullptr : all.back();
}

// The artist of type T whose legend label is `label`, or nullptr.
template <class T>
T* labelled(const figure::Axes& ax, const std::string& label) {
    for (T* a : ax.artists_of<T>()) {
        if (a->label() == label) return a;
    }
    return nullptr;
}

// Artist kinds of the axes with their counts.
std::map<std::string, int> kind_counts(const figure::Axes& ax);

}  // namespace velorim::test_support

// How a case of a TEST_P table is named: by its `name` field, which is made of letters, digits
// and '_' as a test's name must be. CaseName names each test by it, and gtest's messages show
// the case by it too (GetParam() = name), with no printer of each table's own.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

// In the unnamed namespace, where the tests' own case types are, so that gtest finds it for
// any of them that has a `name`.
namespace {  // NOLINT(cert-dcl59-cpp): the unnamed namespace of the test including it
template <class Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(os << c.name) {
    return os << c.name;
}
}  // namespace

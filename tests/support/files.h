#pragma once
// Files the tests write and read back: in the test program's temporary folder, named apart per
// process so that programs running side by side never share one.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velorim::test_support {

// `name` in the temporary folder, prefixed with this process's id.
std::string temp_path(const std::string& name);

// Writes `bytes` to temp_path(name) and returns that path.
std::string write_temp_file(const std::string& name, std::string_view bytes);

// "x<TAB>y" rows of f over n samples of [a, b] (both included), with `digits` significant
// digits, written to temp_path(name); returns that path.
std::string write_xy_file(const std::string& name, std::size_t n, double a, double b,
                          const std::function<double(double)>& f, int digits = 12);

// The whole file, byte for byte; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace velorim::test_support

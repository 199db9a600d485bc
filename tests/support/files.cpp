/*
 * Builds per-process temporary paths and writes and reads whole files there, in binary mode so
 * that no byte is translated.
 */
#include "support/files.h"

#include "support/samples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace velorim::test_support {

std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "velorim_" + std::to_string(getpid()) + "_" + name;
}

std::string write_temp_file(const std::string& name, std::string_view bytes) {
    const std::string path = temp_path(name);
    // The unnamed stream closes at the end of this statement, so the data is written before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string write_xy_file(const std::string& name, std::size_t n, double a, double b,
                          const std::function<double(double)>& f, int digits) {
    std::string text;
    // Room for two numbers at the default 12 digits; snprintf would cut a longer row, newline
    // included.
    char line[96];
    for (const double x : linspace(a, b, n)) {
        std::snprintf(line, sizeof line, "%.*g\t%.*g\n", digits, x, digits, f(x));
        text += line;
    }
    return write_temp_file(name, text);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace velorim::test_support

#pragma once
// What the harnesses share: reading numbers and pieces out of the fuzzer's bytes, and a private
// folder for the files a reader must open by name.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // Up to `max_count` doubles from the bytes left.
    std::vector<double> doubles(std::size_t max_count) {
        std::vector<double> out;
        while (out.size() < max_count && rest_.size() >= sizeof(double)) {
            double v;
            std::memcpy(&v, rest_.data(), sizeof v);
            out.push_back(v);
            rest_.remove_prefix(sizeof v);
        }
        return out;
    }
    // The bytes up to the next `separator` (or the end).
    std::string_view piece(char separator) {
        const std::size_t end = std::min(rest_.find(separator), rest_.size());
        const std::string_view out = rest_.substr(0, end);
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        return out;
    }
    std::string_view rest() const { return rest_; }
    bool empty() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// One folder per harness process; files in it are overwritten input after input.
inline std::string scratch_file(const std::string& name, std::string_view bytes) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("velorim-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Evenly ordered x with y beside it, as the import delivers them.
inline void sort_pairs(std::vector<double>& x, std::vector<double>& y) {
    std::vector<std::size_t> order(x.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    std::vector<double> sx, sy;
    for (const std::size_t i : order) {
        sx.push_back(x[i]);
        sy.push_back(y[i]);
    }
    x = std::move(sx);
    y = std::move(sy);
}

}  // namespace velorim::fuzz

/*
 * Sets XDG_RUNTIME_DIR when it is unset or empty, trying a fixed per-user folder first and a
 * random one second; if both fail, the variable stays as it was.
 */
#include "base/runtime_dir.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velorim {

namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr const char* RUNTIME_VARIABLE = "XDG_RUNTIME_DIR";

bool private_folder_of_ours(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link by this name fails the directory test.
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0777) == PRIVATE_FOLDER;
}

}  // namespace

void provide_runtime_dir() {
    const char* set = std::getenv(RUNTIME_VARIABLE);
    if (set && *set) return;
    const std::string fixed = "/tmp/velorim-runtime-" + std::to_string(getuid());
    // The result is ignored because the folder may remain from an earlier run; the check below
    // decides.
    mkdir(fixed.c_str(), PRIVATE_FOLDER);
    if (private_folder_of_ours(fixed)) {
        setenv(RUNTIME_VARIABLE, fixed.c_str(), 1);
        return;
    }
    std::string pattern = "/tmp/velorim-runtime-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) setenv(RUNTIME_VARIABLE, buffer.data(), 1);
}

}  // namespace velorim

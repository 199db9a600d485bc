/*
 * Replaces a file by writing the new bytes to a temporary beside it and renaming that over the
 * target, so a failure before the rename leaves the old contents in place. Links are resolved
 * first, so the file they lead to is replaced and the links stay. Internal steps throw
 * SystemFailure, which the public function turns into an Error with the caller's prefix.
 */
#include "base/atomic_file.h"

#include "base/error.h"
#include "base/system_reason.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velorim {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file

struct SystemFailure {
    int error_number;
    const char* reason = nullptr;  // when errno has no word for it
};

// Reads errno, so it must run before another call can change it.
[[noreturn]] void fail() { throw SystemFailure{errno}; }

// The file the path finally names: links are followed even when their target does not exist yet.
fs::path final_target(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
        const fs::path link = fs::read_symlink(current, ec);
        if (ec) throw SystemFailure{ec.value()};
        // A relative link counts from the folder that holds it: /a/link pointing to ../b/f becomes
        // /a/../b/f.
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    throw SystemFailure{ELOOP};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void close() {
        // The member is cleared before closing, so the destructor does not close the same number
        // again when fail throws.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail();
    }

private:
    int fd_;
};

void sync_folder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) fail();
    // Some file systems cannot flush a folder; the rename itself is still atomic there.
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP) fail();
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail();
        }
        // A write may take fewer bytes than asked: if 4 of 10 are accepted, the loop goes on with
        // the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The temporary that is removed unless it became the target.
struct Temporary {
    fs::path path;
    bool renamed = false;
    ~Temporary() {
        if (!path.empty() && !renamed) ::unlink(path.c_str());
    }
};

void replace(const fs::path& target, std::string_view bytes) {
    // The temporary shares the target's folder because rename cannot cross file systems.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) throw SystemFailure{EISDIR};
    if (exists && !S_ISREG(existing.st_mode)) throw SystemFailure{0, "o destino não é um arquivo comum"};

    std::random_device entropy;
    std::mt19937_64 names(static_cast<std::uint64_t>(entropy()) << 32 ^ entropy());
    Temporary temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary.path = folder / ("." + target.filename().string() + "." + std::to_string(names() % 1'000'000'000) + ".tmp");
        // O_EXCL refuses a name that is already taken, and the loop then tries another.
        fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno != EEXIST) {
            // An empty path keeps the destructor from unlinking a file that was not created here.
            temporary.path.clear();
            fail();
        }
    }
    if (fd < 0) {
        temporary.path.clear();
        throw SystemFailure{EEXIST};
    }
    FileDescriptor file(fd);
    if (exists) {
        // An existing file's permission bits are copied explicitly, because the mode given to open
        // is cut by the umask: 0666 under 022 gives 0644.
        if (::fchmod(file.get(), existing.st_mode & 07777) != 0) fail();
        // Keeping the owner works only for the owner's own files or for root; a failure is harmless.
        if (::fchown(file.get(), existing.st_uid, existing.st_gid) != 0) errno = 0;
    }
    write_all(file.get(), bytes);
    // The data is flushed before the rename, so that after a crash the target's name does not lead
    // to contents that never reached the disk.
    if (::fsync(file.get()) != 0) fail();
    file.close();
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) fail();
    temporary.renamed = true;
    // Flushes the folder entry changed by the rename. A failure here is still reported, although
    // the target already has the new bytes.
    sync_folder(folder);
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes, const std::string& failure_prefix) {
    try {
        replace(final_target(fs::path(path)), bytes);
    } catch (const SystemFailure& failure) {
        throw Error(failure_prefix + ": " + (failure.reason ? failure.reason : system_reason(failure.error_number)) + ".");
    }
}

}  // namespace velorim

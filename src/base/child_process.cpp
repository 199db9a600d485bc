/*
 * Forks a child that runs the work under a memory limit and sends the result through a pipe as a
 * status byte, an eight-byte length and the text. The parent reads until end of file, the deadline
 * or the size limit, kills the child in the last two cases, and then reaps it. Only after that
 * does it judge the answer, since the exit status and the length must both confirm that the bytes
 * are complete.
 */
#include "base/child_process.h"

#include "base/error.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELORIM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VELORIM_SANITIZED 1
#endif
#endif
#ifdef VELORIM_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace velorim {

namespace {

enum class Status : std::uint8_t { Answer = 0, Error = 1, OutOfMemory = 2 };

constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

// The two fields are written one by one, so the padding between them never enters the pipe: 1 + 8
// = 9 bytes precede the text.
struct Header {
    Status status;
    std::uint64_t length;
};

// A write may take only part of a large buffer, so pointer and size advance by what was accepted
// until nothing is left; an interrupted write is repeated.
bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#ifndef VELORIM_SANITIZED
// The first number in statm is the total mapped size in pages: 50,000 pages of 4096 bytes give
// 204,800,000. A result of 0 means unknown, and the caller then sets no limit.
std::size_t current_address_space() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}
#endif

[[noreturn]] void child_main(int fd, const std::function<std::string()>& work, std::size_t memory_limit) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child dies plainly: what a dying library prints is not for the user, and handlers the
    // parent installed (a fuzzer's crash reporter) are not the child's business.
    if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) ::dup2(null, STDERR_FILENO);
    for (const int sig : kFatalSignals) std::signal(sig, SIG_DFL);
#ifdef VELORIM_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    if (memory_limit > 0) {
        const rlimit limit{memory_limit, memory_limit};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    Status status = Status::Answer;
    std::string text;
    try {
        text = work();
    } catch (const Error& e) {
        status = Status::Error;
        text = e.what();
    } catch (const std::bad_alloc&) {
        status = Status::OutOfMemory;
        text.clear();
    } catch (...) {
        ::_exit(1);
    }
    const Header header{status, text.size()};
    // The child leaves through _exit, so the exit handlers and stdio buffers it copied from the
    // parent do not run or flush a second time.
    const bool sent = write_all(fd, &header.status, sizeof header.status) && write_all(fd, &header.length, sizeof header.length) &&
                      write_all(fd, text.data(), text.size());
    ::_exit(sent ? 0 : 1);
}

// Reads the child's pipe until it closes, the deadline passes or the answer grows too large.
ChildOutcome::Kind collect(int fd, std::chrono::steady_clock::time_point deadline, std::size_t max_bytes, std::string& bytes) {
    char chunk[kReadChunk];
    for (;;) {
        // The time left is worked out anew on each pass, so a child that trickles bytes cannot
        // stretch the deadline. Less than a millisecond truncates to 0 and counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ChildOutcome::Kind::TimedOut;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return ChildOutcome::Kind::TimedOut;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the write end has closed, which a crash causes too, so this kind is
        // provisional until run_in_child has looked at the exit status.
        if (n <= 0) return ChildOutcome::Kind::Answered;
        bytes.append(chunk, static_cast<std::size_t>(n));
        // The header is allowed on top of the limit: with a limit of 100, up to 109 bytes pass.
        if (bytes.size() > max_bytes + sizeof(Status) + sizeof(std::uint64_t)) return ChildOutcome::Kind::AnswerTooLarge;
    }
}

}  // namespace

ChildOutcome run_in_child(const std::function<std::string()>& work, const ChildLimits& limits) {
    ChildOutcome outcome;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return outcome;
    std::size_t memory_limit = 0;
#ifndef VELORIM_SANITIZED
    // RLIMIT_AS counts everything mapped, including what the child inherits, so the allowance is
    // added to the present size: 300 MiB in use plus the default 1 GiB gives 1324 MiB.
    if (const std::size_t now = current_address_space(); now > 0) memory_limit = now + limits.extra_memory_bytes;
#endif
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    if (child == 0) {
        ::close(fds[0]);
        child_main(fds[1], work, memory_limit);
    }
    ::close(fds[1]);
    // The parent's own write end has to be closed before reading, or end of file would never
    // arrive.
    std::string bytes;
    outcome.kind = collect(fds[0], deadline, limits.max_answer_bytes, bytes);
    ::close(fds[0]);
    if (outcome.kind != ChildOutcome::Kind::Answered) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (outcome.kind != ChildOutcome::Kind::Answered) return outcome;
    if (WIFSIGNALED(status)) {
        outcome.kind = ChildOutcome::Kind::Crashed;
        outcome.signal = WTERMSIG(status);
        return outcome;
    }
    Header header{};
    const std::size_t header_bytes = sizeof header.status + sizeof header.length;
    if (bytes.size() >= header_bytes) {
        std::memcpy(&header.status, bytes.data(), sizeof header.status);
        std::memcpy(&header.length, bytes.data() + sizeof header.status, sizeof header.length);
    }
    // A child that exited without a complete answer failed in a way it could not report.
    if (bytes.size() < header_bytes || header.length != bytes.size() - header_bytes || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.kind = ChildOutcome::Kind::Crashed;
        return outcome;
    }
    bytes.erase(0, header_bytes);
    outcome.text = std::move(bytes);
    outcome.kind = header.status == Status::Answer  ? ChildOutcome::Kind::Answered
                   : header.status == Status::Error ? ChildOutcome::Kind::Failed
                                                    : ChildOutcome::Kind::OutOfMemory;
    return outcome;
}

}  // namespace velorim

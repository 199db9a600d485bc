// Replacing a file: old or new, never a mix, nothing left behind, links and permissions kept.
#include "base/atomic_file.h"
#include "base/error.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Failure messages are expected as this prefix, ": ", the reason and a full stop.
constexpr const char* kPrefix = "Não foi possível gravar o projeto";

using velorim::test_support::read_file;

// The temporary stream closes at the end of the statement, so the bytes are in the file when put
// returns.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder for one test, named by process id and test name so that parallel runs do not share it.
// The destructor also clears it when an ASSERT leaves the test early. It must be created inside a
// running test, since current_test_info() is null elsewhere.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("velorim-atomic-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    // Sorted because directory_iterator gives no fixed order. Dot files are listed too, so a
    // hidden temporary left behind makes a comparison fail.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(path)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// An empty result means that no velorim::Error was thrown; exceptions of other types pass through
// to the test.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return {};
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Keeps the permission bits and drops the file type. info starts zeroed, so a failed stat
    // gives 0, which matches none of the expected modes.
    return info.st_mode & 07777;
}

}  // namespace

TEST(AtomicFile, ReplacesKeepingPermissionsAndLeavesOnlyTheTarget) {
    TempDir dir;
    const fs::path target = dir.path / "p.vlr";
    put(target, "old");
    ::chmod(target.c_str(), 0640);
    // The target has 0640, unlike the 0644 a new file would get under a umask of 022, so a
    // replacement that forgot the old mode would show.
    velorim::write_file_atomically(target.string(), "new", kPrefix);
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.vlr"}));

    // A new file gets the mode any new file gets under the current umask.
    const mode_t mask = ::umask(022);
    // 0666 without the bits of 022 is 0644. The umask belongs to the whole process, so it is put
    // back right after the write.
    velorim::write_file_atomically((dir.path / "fresh.vlr").string(), "x", kPrefix);
    ::umask(mask);
    EXPECT_EQ(mode_of(dir.path / "fresh.vlr"), 0644u);
}

TEST(AtomicFile, LinksAreWrittenThroughAndStayLinks) {
    TempDir dir;
    fs::create_directory(dir.path / "real");
    const fs::path real = dir.path / "real" / "p.vlr";
    put(real, "old");
    // Builds a chain, link2.vlr to link.vlr to real/p.vlr. The first link is relative and resolves
    // from its own folder, the second goes through the full path.
    fs::create_symlink("real/p.vlr", dir.path / "link.vlr");
    fs::create_symlink(dir.path / "link.vlr", dir.path / "link2.vlr");
    velorim::write_file_atomically((dir.path / "link2.vlr").string(), "new", kPrefix);
    // symlink_status looks at the link itself, where status would follow it. Renaming a new file
    // over link2.vlr would turn it into a plain file and leave "old" in real/p.vlr.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path / "link.vlr")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path / "link2.vlr")));
    EXPECT_EQ(read_file(real), "new");
    // A link whose target does not exist yet creates the target.
    fs::create_symlink("real/later.vlr", dir.path / "dangling.vlr");
    velorim::write_file_atomically((dir.path / "dangling.vlr").string(), "made", kPrefix);
    EXPECT_EQ(read_file(dir.path / "real" / "later.vlr"), "made");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dangling.vlr", "link.vlr", "link2.vlr", "real"}));
}

TEST(AtomicFile, AFixedTemporaryNameIsNeverFollowed) {
    // A link planted where a fixed temporary name would go must not redirect the write.
    TempDir dir;
    const fs::path victim = dir.path / "victim.txt";
    put(victim, "untouched");
    // Both plain spellings of a fixed name are planted, with and without the leading dot. A write
    // through either link would put "new" into victim.txt.
    for (const char* planted : {"p.vlr.tmp", ".p.vlr.tmp"}) fs::create_symlink(victim, dir.path / planted);
    velorim::write_file_atomically((dir.path / "p.vlr").string(), "new", kPrefix);
    EXPECT_EQ(read_file(victim), "untouched");
    EXPECT_EQ(read_file(dir.path / "p.vlr"), "new");
}

TEST(AtomicFile, FailuresKeepTheOldFileRemoveTheTemporaryAndSpeakPortuguese) {
    TempDir dir;
    put(dir.path / "plain", "x");
    struct Case {
        fs::path path;
        std::string reason;
    };
    fs::create_directory(dir.path / "taken.vlr");
    for (const Case& c : {Case{dir.path / "missing" / "p.vlr", "o arquivo ou a pasta não existe"},
                          Case{dir.path / "plain" / "p.vlr", "uma parte do caminho não é uma pasta"},
                          Case{dir.path / "taken.vlr", "o caminho é uma pasta"},
                          Case{"/dev/null", "o destino não é um arquivo comum"}}) {
        // The whole message is compared, so prefix, reason and punctuation are all fixed: a folder
        // as target must end in ": o caminho é uma pasta.".
        EXPECT_EQ(error_of([&] { velorim::write_file_atomically(c.path.string(), "new", kPrefix); }),
                  std::string(kPrefix) + ": " + c.reason + ".")
            << c.path;
    }
    // Only what the test itself set up remains; no failed attempt added a file.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"plain", "taken.vlr"}));

    // A disk that fills during the write (a file-size limit stands in for it): the child reports
    // the failure, the old content stays and no temporary is left.
    const fs::path target = dir.path / "p.vlr";
    put(target, "old");
    // The size limit and the ignored signal last as long as the process, so they are set in a
    // child and do not touch later tests.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default SIGXFSZ kills the process that exceeds the limit. Ignored, it lets the write
        // fail with EFBIG, which can then be reported as an error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 10000 bytes against a limit of 4096 fail partway through the write. The verdict travels
        // as the exit status, and _exit skips the destructor of TempDir, which would delete the
        // folder the parent still has to check.
        const std::string message = error_of([&] { velorim::write_file_atomically(target.string(), std::string(10000, 'n'), kPrefix); });
        ::_exit(message == std::string(kPrefix) + ": o arquivo ficou grande demais." ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFEXITED comes first because the exit status means something only if the child was not
    // ended by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.vlr", "plain", "taken.vlr"}));
}

// A writer killed at any moment of a save of a 15 MB file leaves the old file or the new one,
// complete; only a killed save may leave its temporary behind.
TEST(AtomicFile, KilledDuringSaveLeavesOldOrNewComplete) {
    TempDir dir;
    const fs::path target = dir.path / "p.vlr";
    const std::size_t size = 15u << 20;
    // The versions differ in every byte and in length (15728640 and 15728641), so neither a mix
    // nor a cut file can equal one of them.
    const std::vector<std::string> versions = {std::string(size, 'a'), std::string(size, 'b') + "b"};
    put(target, versions[0]);
    // A fixed seed repeats the same delays in each run; where in a save a kill lands still depends
    // on the machine.
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> delay_us(0, 150'000);
    int killed_mid_save = 0;
    for (int kill = 0; kill < 50; ++kill) {
        const pid_t child = ::fork();
        if (child == 0) {
            // i % 2 starts with versions[1] and then alternates, so each save changes the content.
            // The loop has no end of its own: the parent's SIGKILL stops it.
            for (int i = 1;; ++i) velorim::write_file_atomically(target.string(), versions[i % 2], kPrefix);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read after waitpid, when the child is gone and can no longer change the file.
        const std::string now = read_file(target);
        ASSERT_TRUE(now == versions[0] || now == versions[1]) << "kill " << kill << ": " << now.size() << " bytes";
        // A second name in the folder shows that the kill hit a save in progress. It is removed so
        // that the next round counts only its own.
        for (const auto& name : dir.names()) {
            if (name != "p.vlr") {
                ++killed_mid_save;
                fs::remove(dir.path / name);
            }
        }
    }
    // Without this the test could pass with every kill falling between saves.
    EXPECT_GT(killed_mid_save, 0);  // some kills did land inside a save
    RecordProperty("kills_inside_a_save", killed_mid_save);
    // After all the kills an ordinary save still works and leaves nothing beside the target.
    velorim::write_file_atomically(target.string(), versions[1], kPrefix);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.vlr"}));
}

// The project file text and its lenient reader, without widgets.
#include "base/error.h"
#include "core/project/project_file.h"
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velorim::project {
namespace {

namespace fs = std::filesystem;

using velorim::test_support::read_file;

// Gives a test its own directory and deletes it with its contents when the object goes out of
// scope. Create it only inside a running test, because current_test_info() is null outside one.
struct TempDir {
    // The process id separates parallel runs and the test name separates tests within one process.
    // Two objects in the same test would share a directory, and the first one destroyed would
    // remove it for both.
    fs::path path = fs::temp_directory_path() / ("vlr-test-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(ProjectFile, KeysInFileOrderWithTheirAbsentValues) {
    ASSERT_EQ(PROJECT_KEYS.front().key, "mode");
    ASSERT_EQ(PROJECT_KEYS.back().key, "exp_color");
    for (std::string_view k : LOAD_ORDER) EXPECT_NE(find_key(k), nullptr) << k;
    EXPECT_EQ(absent_value(*find_key("exp_line_style")), Json("Contínua   ────"));
    EXPECT_EQ(absent_value(*find_key("show_x_labels")), Json(true));
    // The dumped text is compared because it keeps 2.0 apart from 2, which equality of numbers
    // would not.
    EXPECT_EQ(absent_value(*find_key("linewidth")).dump(), "2.0");
    EXPECT_EQ(absent_value(*find_key("font_size")).dump(), "14");
}

TEST(ProjectFile, TextIsAsciiTwoSpaceIndentedWithoutFinalLineEnd) {
    // Keys must come out in the order they are inserted here; sorted output would start with
    // alpha.
    Json p = Json::object();
    p["mode"] = "experimental";
    p["exp_line_style"] = "Contínua   ────";
    p["alpha"] = 0.9;
    p["font_size"] = 14.0;
    p["show_grid"] = 1;
    p["apply_smooth"] = false;
    // The last character is U+1D6FC, which does not fit 16 bits, so its ASCII form is the
    // surrogate pair d835 defc.
    p["expression"] = "a\"b\\c\n𝛼";
    EXPECT_EQ(project_text(p),
              "{\n"
              "  \"mode\": \"experimental\",\n"
              "  \"exp_line_style\": \"Cont\\u00ednua   \\u2500\\u2500\\u2500\\u2500\",\n"
              "  \"alpha\": 0.9,\n"
              "  \"font_size\": 14.0,\n"
              "  \"show_grid\": 1,\n"
              "  \"apply_smooth\": false,\n"
              "  \"expression\": \"a\\\"b\\\\c\\n\\ud835\\udefc\"\n"
              "}");
}

TEST(ProjectFile, AtomicWriteReplacesAndLeavesNoTemporary) {
    TempDir dir;
    const fs::path target = dir.path / "p.vlr";
    write_atomically(target.string(), "old");
    write_atomically(target.string(), "{\n}");
    EXPECT_EQ(read_file(target), "{\n}");
    // The one entry is the target itself; a leftover temporary would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_THROW(write_atomically((dir.path / "missing" / "p.vlr").string(), "x"), Error);
    // A directory in the way: the write fails and what was there stays.
    fs::create_directory(dir.path / "taken.vlr");
    fs::path inner = dir.path / "taken.vlr" / "keep";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the write below is tried.
    std::ofstream(inner) << "kept";
    EXPECT_THROW(write_atomically((dir.path / "taken.vlr").string(), "new"), Error);
    EXPECT_EQ(read_file(inner), "kept");
}

TEST(ProjectFile, ReaderAcceptsAnyObjectAndRefusesTheRestWithAMessage) {
    // Only the outermost value has to be an object: a number under mode and an unknown key both
    // pass, and the unknown key keeps its value.
    EXPECT_EQ(parse_project("{\"mode\": 3, \"nova\": [1]}")["nova"], Json::array({1}));
    EXPECT_EQ(parse_project("\xEF\xBB\xBF{\"title\": \"ok\"}")["title"], "ok");
    struct Case {
        std::string text;
        std::string message_start;
    };
    for (const Case& c : {Case{"", "O arquivo de projeto está vazio."},
                          Case{"  \n", "O arquivo de projeto está vazio."},
                          Case{"{\"a\": ", "O arquivo não é um projeto válido (JSON ilegível"},
                          Case{"not json", "O arquivo não é um projeto válido (JSON ilegível"},
                          Case{"{\"t\": \"\xFF\"}", "O arquivo não é um projeto válido (JSON ilegível"},
                          Case{"{\"x\": 1e99999}", "O arquivo não é um projeto válido (número fora do alcance)."},
                          Case{"[1, 2]", "O arquivo não é um projeto válido: esperava um objeto JSON."},
                          Case{"42", "O arquivo não é um projeto válido: esperava um objeto JSON."}}) {
        try {
            parse_project(c.text);
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            // rfind with start 0 can match only at the beginning, so this is a prefix test; it
            // leaves open what follows the fixed words of the message.
            EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
        }
    }
}

TEST(ProjectFile, HugeOrMissingFilesAreRefusedBeforeReading) {
    TempDir dir;
    const fs::path huge = dir.path / "huge.vlr";
    {
        std::ofstream out(huge, std::ios::binary);
        // Seeking to the limit and writing one byte makes a file one byte too long without writing
        // the rest. The end of the block closes the stream before the file is read.
        out.seekp(static_cast<std::streamoff>(MAX_PROJECT_BYTES));
        out.put(' ');
    }
    EXPECT_THROW(read_project(huge.string()), Error);
    EXPECT_THROW(read_project((dir.path / "none.vlr").string()), Error);
}

TEST(ProjectFile, TruthAndTextFormsOfValues) {
    struct Case {
        const char* json;
        bool ticked;
        const char* text;
    };
    // Strings count by length, not content: "0" is ticked, the empty string is not. The text form
    // drops a string's quotes and gives other values as JSON, so 14.0 keeps its fraction.
    for (const Case& c : {Case{"true", true, "true"}, Case{"false", false, "false"}, Case{"1", true, "1"},
                          Case{"0", false, "0"}, Case{"0.0", false, "0.0"}, Case{"-2.5", true, "-2.5"},
                          Case{"\"\"", false, ""}, Case{"\"0\"", true, "0"}, Case{"null", false, "null"},
                          Case{"[]", false, "[]"}, Case{"[0]", true, "[0]"}, Case{"{}", false, "{}"},
                          Case{"14.0", true, "14.0"}}) {
        const Json v = Json::parse(c.json);
        EXPECT_EQ(truthy(v), c.ticked) << c.json;
        EXPECT_EQ(text_form(v), c.text) << c.json;
    }
}

TEST(ProjectFile, NestingBeyondWhatAProjectHoldsIsRefused) {
    // The enclosing object counts as a level: nested(31) has 32 and passes, nested(32) has 33 and
    // is refused.
    const auto nested = [](int depth) { return "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}"; };
    // The extra key's records sit a few levels deep and read as before.
    EXPECT_EQ(parse_project("{\"velorim\": {\"annotations\": {\"arrows\": [{\"x1\": [1]}]}}}").size(), 1u);
    EXPECT_NO_THROW(parse_project(nested(31)));
    const std::string refused = "O arquivo não é um projeto válido (listas ou objetos aninhados em mais de 32 níveis).";
    // The last text leaves its brackets open, yet must get the depth message and not the one for
    // illegible JSON, so depth has to be judged before the end of the text is reached.
    for (const std::string& text : {nested(32), nested(100000), "{\"a\": " + std::string(100000, '[')}) {
        try {
            parse_project(text);
            ADD_FAILURE() << text.size();
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), refused);
        }
    }
}

TEST(ProjectFile, TheWriterRefusesWhatTheReaderWouldRefuse) {
    TempDir dir;
    const fs::path target = dir.path / "p.vlr";
    write_atomically(target.string(), "{}");
    Json big = Json::object();
    // The value alone fills the limit, so the key and braces push the text over it.
    big["params_box"] = std::string(MAX_PROJECT_BYTES, 'x');
    try {
        write_atomically(target.string(), project_text(big));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o projeto em \"" + target.string() +
                                             "\": o projeto passa de 16 MB, o máximo que se pode abrir.");
    }
    EXPECT_EQ(read_file(target), "{}");
    // Just under the limit: written and read back.
    big["params_box"] = std::string(MAX_PROJECT_BYTES - 100, 'x');
    // Braces, key, quotes and line ends add 22 characters around the value, so the text ends 78
    // bytes below the limit.
    write_atomically(target.string(), project_text(big));
    EXPECT_EQ(read_project(target.string()), big);
}

TEST(ProjectFile, OpeningSomethingThatIsNotAFileIsRefused) {
    TempDir dir;
    const fs::path fifo = dir.path / "pipe.vlr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe without a writer can block and /dev/zero has no end, so a reader that did not
    // check the kind of file first could hang here.
    for (const std::string path : {fifo.string(), std::string("/dev/zero"), dir.path.string()}) {
        try {
            read_project(path);
            ADD_FAILURE() << path;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + path + "\" não é um arquivo comum (é uma pasta, um dispositivo ou um pipe).");
        }
    }
    try {
        read_project((dir.path / "none.vlr").string());
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível abrir \"" + (dir.path / "none.vlr").string() +
                                             "\": o arquivo ou a pasta não existe.");
    }
}

}  // namespace
}  // namespace velorim::project

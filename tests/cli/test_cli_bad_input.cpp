// Files and arguments that are not what they seem: each ends in a Portuguese message and a
// failing exit status, in bounded time and memory, and what is good still reads.
#include "support/cli_run.h"
#include "support/files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using velorim::test_support::temp_path;

std::string write_file(const std::string& name, const std::string& bytes) {
    return velorim::test_support::write_temp_file(name, bytes);
}

// Width and height from a PNG's header chunk.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& path) {
    // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes
    // each, so width is at 16 and height at 20. If the file is too short the bytes stay zero and
    // the size check fails.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto be32 = [&](int at) {
        // PNG numbers are big-endian: 00 00 0B B8 is 3000. Each shifted byte is widened to 32
        // unsigned bits first, because a shift by 24 in a signed int could reach the sign bit.
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 | std::uint32_t{header[at + 2]} << 8 | header[at + 3];
    };
    return {be32(16), be32(20)};
}

}  // namespace

TEST(CliBadInput, FilesThatAreNotWhatTheySeem) {
    const std::string fifo = temp_path("pipe.txt");
    // mkfifo fails if the name exists, so a pipe left by an earlier run goes first. The pipe has
    // no writer: a plain open for reading would wait forever, so it has to be refused by its type.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string wide;
    // One line of 40000 numbers, well over the 16384 named in the expected message.
    for (int i = 0; i < 40000; ++i) wide += "7 ";
    const std::string fixtures = std::string(VELORIM_FIXTURES_DIR) + "/experimental/xls/";
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c : {
             Case{"/dev/zero", "Falha na Extração de Dados: \"/dev/zero\" não é um arquivo comum (é uma pasta, um dispositivo ou um pipe).\n"},
             Case{fifo, "Falha na Extração de Dados: \"" + fifo + "\" não é um arquivo comum (é uma pasta, um dispositivo ou um pipe).\n"},
             Case{write_file("wide.txt", wide), "Falha na Extração de Dados: Arquivo com colunas demais: 40000 números por linha (o limite é 16384).\n"},
             Case{fixtures + "damaged_segfault.xls",
                  "Falha na Extração de Dados: O leitor de planilhas .xls falhou neste arquivo: ele está corrompido ou não é uma planilha .xls.\n"},
         }) {
        const CliRun run = run_cli("load '" + c.path + "'");
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.err, c.message);
    }
    std::remove(fifo.c_str());
}

TEST(CliBadInput, Utf16TextReadsAsItsNumbers) {
    // FF FE is the byte order mark of little-endian UTF-16, so each ASCII character below is
    // followed by a zero byte.
    std::string bytes = "\xFF\xFE";
    for (const char c : std::string("# 9 9\r\n1,5;2\r\n3;4\r\n")) {
        bytes += c;
        bytes += '\0';
    }
    const CliRun run = run_cli("load '" + write_file("utf16.csv", bytes) + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // The '#' line gives no numbers, "1,5" is read with a decimal comma, and ';' separates the
    // columns. The result is listed by column: 1.5 and 3, then 2 and 4.
    EXPECT_EQ(nlohmann::json::parse(run.out)["columns"], nlohmann::json::parse("[[1.5, 3.0], [2.0, 4.0]]"));
}

TEST(CliBadInput, EchoedInputIsCut) {
    // A name of 100000 characters must be shortened in both messages. The status tells them apart:
    // 1 for an expression that fails, 2 for a command that does not exist.
    const std::string name(100000, 'q');
    const CliRun eval = run_cli("eval --expr " + name + " --x 0:1:3");
    EXPECT_EQ(eval.status, 1);
    EXPECT_LT(eval.err.size(), 300u);
    EXPECT_NE(eval.err.find("nome não definido: qqqq"), std::string::npos) << eval.err.substr(0, 200);
    const CliRun unknown = run_cli(name);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_LT(unknown.err.size(), 400u);
}

TEST(CliBadInput, DeepProjectsAndHugeTitles) {
    // 50000 nested lists are far beyond the 32 levels allowed, and the program must answer with
    // its message instead of dying in deep recursion.
    const CliRun deep = run_cli("render '" + write_file("deep.vlr", "{\"title\": " + std::string(50000, '[') + std::string(50000, ']') + "}") + "'");
    EXPECT_EQ(deep.status, 1);
    EXPECT_EQ(deep.err, "O arquivo não é um projeto válido (listas ou objetos aninhados em mais de 32 níveis).\n");

    // A title of a thousand characters: the image stays within an inch of the 10 × 7 in figure
    // on each side (plus the pad) at 300 dpi.
    const std::string project = write_file("title.vlr", "{\"mode\": \"theoretical\", \"expression\": \"sin(x)\", \"title\": \"" +
                                                            std::string(1000, 'M') + "\"}");
    const std::string png = temp_path("title.png");
    const CliRun title = run_cli("render '" + project + "' --out '" + png + "'");
    ASSERT_EQ(title.status, 0) << title.err;
    const auto [width, height] = png_size(png);
    // More than 3000 pixels shows that the image grew for the title. The upper bounds are 12 * 300
    // + 60 + 2 = 3662 wide and 9 * 300 + 62 = 2762 high, with 30 pixels of pad on each side and 2
    // to spare.
    EXPECT_GT(width, 10u * 300u);
    EXPECT_LE(width, (10 + 2) * 300 + 2 * 30 + 2);
    EXPECT_LE(height, (7 + 2) * 300 + 2 * 30 + 2);
    std::remove(png.c_str());
}

/*
 * Exercises ExperimentalEngine's file loading through real files and paths: what is accepted,
 * which message a refusal carries, and what remains in the engine afterwards. Each test hands a
 * path to load_file, usually through error_of, which turns a velorim::Error into text that can be
 * compared whole. Tests that check survival load a good table first, provoke the failures on the
 * same engine, and only then read columns with get_data_xy, so the order of those steps carries
 * the proof.
 */
#include "core/experimental/experimental_engine.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using velorim::experimental::ExperimentalEngine;

namespace {

// The process id in the name keeps test processes running side by side apart; within one process,
// a repeated name overwrites the earlier file. The stream is a temporary, so it is flushed and
// closed before the path is returned.
std::string write_temp(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("velorim_import_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// An empty result means the load succeeded. Exceptions of other types pass through and fail the
// test.
std::string error_of(ExperimentalEngine& engine, const std::string& path) {
    try {
        engine.load_file(path);
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(Import, LoadReplacesTableAndFailureKeepsIt) {
    ExperimentalEngine engine;
    EXPECT_FALSE(engine.df);
    EXPECT_THROW(engine.get_data_xy("Canal 1", "Canal 2"), velorim::Error);

    // The rows are out of order in x so that the sorting checked below has work to do. Without a
    // header, columns are numbered from 1.
    const auto names = engine.load_file(write_temp("good.txt", "3 30 300\n1 10 100\n2 20 200\n"));
    EXPECT_EQ(names, (std::vector<std::string>{"Canal 1", "Canal 2", "Canal 3"}));

    // The extension picks the reader: plain columns of numbers are refused under a spreadsheet
    // name, and .XLS in capitals is still treated as .xls.
    for (const auto& [name, bytes, reason] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"empty.dat", "", "Arquivo sem dados (X,Y) extraíveis."},
             {"comments.csv", "# a\n# b\n", "Arquivo sem dados (X,Y) extraíveis."},
             {"notzip.xlsx", "1 2\n3 4\n", "O arquivo não é uma planilha .xlsx válida (não é um arquivo zip)."},
             {"notbiff.XLS", "1 2\n3 4\n", "O arquivo não é uma planilha .xls válida ou está corrompido."},
         }) {
        EXPECT_EQ(error_of(engine, write_temp(name, bytes)), "Falha na Extração de Dados: " + reason) << name;
    }
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // reason open.
    EXPECT_EQ(error_of(engine, "/nonexistent/dir/file.txt").rfind("Falha na Extração de Dados: ", 0), 0u);

    // The first table survives every failure, and x comes sorted with y following it.
    const auto [x, y] = engine.get_data_xy("Canal 1", "Canal 3");
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(y, (std::vector<double>{100, 200, 300}));
    const auto [xx, yy] = engine.get_data_xy("Canal 2", "Canal 2");
    EXPECT_EQ(xx, yy);
    try {
        engine.get_data_xy("Canal 1", "Canal 9");
        ADD_FAILURE();
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Colunas inválidas ou arquivo não carregado.");
    }
}

// Paths that are not plain files would block the reader (a pipe no one writes to) or never end
// (/dev/zero); they are refused at once and the loaded table stays.
TEST(Import, WhatIsNotAPlainFileIsRefused) {
    ExperimentalEngine engine;
    engine.load_file(write_temp("kept.txt", "1 2\n3 4\n"));
    // write_temp serves only to build the path here: mkfifo fails if the name exists, so the plain
    // file is removed first.
    const std::string fifo = write_temp("pipe.txt", "");
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), folder}) {
        EXPECT_EQ(error_of(engine, path), "Falha na Extração de Dados: \"" + path +
                                              "\" não é um arquivo comum (é uma pasta, um dispositivo ou um pipe).");
    }
    // Spreadsheet names must meet the same refusal, before a reader opens the pipe and waits.
    for (const std::string& name : {std::string("pipe.xls"), std::string("pipe.xlsx")}) {
        const std::string other = write_temp(name, "");
        std::filesystem::remove(other);
        ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
        EXPECT_NE(error_of(engine, other).find("não é um arquivo comum"), std::string::npos) << name;
        std::filesystem::remove(other);
    }
    std::filesystem::remove(fifo);
    EXPECT_EQ(engine.get_data_xy("Canal 1", "Canal 2").first, (std::vector<double>{1, 3}));
}

TEST(Import, ReasonsAreInPortugueseAndLongPathsAreCut) {
    ExperimentalEngine engine;
    EXPECT_EQ(error_of(engine, "/nonexistent/dir/file.txt"),
              "Falha na Extração de Dados: Não foi possível abrir o arquivo \"/nonexistent/dir/file.txt\": o arquivo ou a "
              "pasta não existe.");
    // The path has 13 + 5000 + 4 = 5017 bytes, so a message under 400 must have been cut. Its
    // start has to survive, with an ellipsis marking the cut.
    const std::string long_path = "/nonexistent/" + std::string(5000, 'a') + ".txt";
    const std::string message = error_of(engine, long_path);
    EXPECT_LT(message.size(), 400u);
    EXPECT_NE(message.find("/nonexistent/aaaa"), std::string::npos);
    EXPECT_NE(message.find("…"), std::string::npos);
}

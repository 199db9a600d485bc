// Column titles found above the numbers: how a title line is cut, and the titles of real and
// generated files (read from the files themselves, by eye).
#include "core/experimental/experimental_engine.h"
#include "core/experimental/readers/column_headers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ve = velorim::experimental;

namespace {

using Titles = std::vector<std::string>;

std::string fixture(const std::string& relative) { return std::string(VELORIM_FIXTURES_DIR) + "/" + relative; }

// The process id in the name keeps test processes running side by side from overwriting each
// other's files. Within one process, a repeated name replaces the earlier file.
std::string write_temp(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("velorim_headers_" + std::to_string(getpid()) + "_" + name);
    // The unnamed stream closes at the end of this statement, so the bytes are on file before the
    // path is handed to a reader. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Goes through a complete load, so the result has one entry per channel, and an empty string marks
// a channel without a title.
Titles headers_of(const std::string& path) {
    ve::ExperimentalEngine engine;
    engine.load_file(path);
    Titles out;
    for (const auto& c : engine.df->channels) out.push_back(c.header);
    return out;
}

TEST(ColumnHeaders, TitleLinesAreCutAtTheirSeparator) {
    struct Case {
        std::string line;
        std::size_t channels;
        Titles want;
    };
    // The cut is all or nothing: the titles must match the channel count, and a line with a number
    // among its fields gives none. Two spaces separate before one does, so "tempo (ms)  sinal (V)"
    // keeps its units attached, while "x y" falls back to the single space. A leading # is removed
    // from each title, and a closing separator adds no empty one.
    const std::vector<Case> cases = {
        {"tempo (s);temperatura (°C);pressão (kPa)", 3, {"tempo (s)", "temperatura (°C)", "pressão (kPa)"}},
        {"#Wave\t\t#Intensity", 2, {"Wave", "Intensity"}},
        {"# tempo (ms)  sinal (V)", 2, {"tempo (ms)", "sinal (V)"}},
        {"Raman Shift,Intensity", 2, {"Raman Shift", "Intensity"}},
        {"x y", 2, {"x", "y"}},
        {"Pixel;Wavelength;", 2, {"Pixel", "Wavelength"}},
        {"tempo intensidade", 3, {}},
        {"laser_powerlevel;100", 2, {}},
        {"1.5 2.5", 2, {}},
        {"", 2, {}},
        {"a b", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ve::split_header_line(c.line, c.channels), c.want) << c.line;
}

TEST(ColumnHeaders, RealAndGeneratedFilesNameTheirChannels) {
    struct Case {
        std::string file;
        Titles want;
    };
    const std::vector<Case> cases = {
        {"external/ramanchada2/nCal_Qontor785_z005H12_100_1x3s.txt", {"Wave", "Intensity"}},
        {"external/ramanchada2/PST10_iR785_OP01_40000msx4.txt", {"", ""}},
        {"experimental/xlsx/titled.xlsx", {"tempo (s)", "tensão", "corrente", "potência"}},
        {"experimental/xls/titled.xls", {"t (s)", "L (mm)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(headers_of(fixture(c.file)), c.want) << c.file;
}

TEST(ColumnHeaders, AnInstrumentExportNamesItsFarColumns) {
    // B&W Tek: 88 key;value lines, then the titles, then rows whose first ones lack three values.
    const Titles titles = headers_of(fixture("external/ramanchada2/Sil10_iR532_Probe_100_60000msx2.txt"));
    // Stops the test here on a wrong count, since the lines below index up to 7.
    ASSERT_EQ(titles.size(), 11u);
    EXPECT_EQ(titles[0], "Pixel");
    EXPECT_EQ(titles[3], "Raman Shift");
    EXPECT_EQ(titles[7], "Dark Subtracted #1");
}

TEST(ColumnHeaders, TitlesNeverChangeTheNumbersOrTheChannelNames) {
    ve::ExperimentalEngine engine;
    // The title line must not become a data row: the first channel holds just 1 and 3. The
    // returned names stay numbered, and the title is kept apart in the channel's header.
    const auto names = engine.load_file(write_temp("titled.txt", "x;y\n1;2\n3;4\n"));
    EXPECT_EQ(names, (std::vector<std::string>{"Canal 1", "Canal 2"}));
    EXPECT_EQ(engine.df->channels[0].values, (std::vector<double>{1, 3}));
    EXPECT_EQ(engine.df->channels[1].header, "y");
    // Two titles over three columns name nothing.
    EXPECT_EQ(headers_of(write_temp("short.txt", "a b\n1 2 3\n4 5 6\n")), (Titles{"", "", ""}));
}

}  // namespace

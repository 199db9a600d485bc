// velorim-cli render: a project drawn offscreen and exported, and the panel written back.
#include "support/cli_run.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using velorim::test_support::read_file;

// The arguments travel on as one string, so callers put the single quotes around their own paths.
CliRun render(const std::string& arguments) { return run_cli("render " + arguments); }

// In a PNG, 8 signature bytes and the 8 bytes of length and type that open the IHDR chunk come
// first, which puts the width at byte 16 and the height at byte 20, both big-endian.
std::pair<unsigned, unsigned> png_size(const std::string& bytes) {
    const auto be = [&](std::size_t at) {
        // The cast to unsigned char has to come first: where char is signed, a byte of 0x80 or
        // more would widen with its upper bits set and spoil the bytes it is combined with. Bytes
        // 00 00 0B B8 give 11 · 256 + 184 = 3000.
        return (unsigned(static_cast<unsigned char>(bytes[at])) << 24) |
               (unsigned(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(bytes[at + 2])) << 8) | unsigned(static_cast<unsigned char>(bytes[at + 3]));
    };
    // The height ends at byte 23, so a shorter or empty file gives 0 × 0 and fails the size checks
    // instead of being read past its end.
    return bytes.size() < 24 ? std::pair(0u, 0u) : std::pair(be(16), be(20));
}

const std::string FIXTURES = VELORIM_FIXTURES_DIR "/ui/";

TEST(CliRender, DrawsExportsAndWritesThePanelBack) {
    const std::string dir = testing::TempDir();
    const std::string png = dir + "render.png";
    const std::string saved = dir + "render.vlr";
    const CliRun run = render("'" + FIXTURES + "theoretical_defaults.vlr' --out '" + png + "' --save-project '" + saved + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"out\""), std::string::npos);
    const auto [w, h] = png_size(read_file(png));
    // Uncropped, the picture would be 10 · 300 = 3000 by 7 · 300 = 2100 pixels, so the strict
    // upper bound on the width fails when the margins stay on.
    EXPECT_GT(w, 2000u) << "300 dpi of a 10 × 7 inch figure, cropped";
    EXPECT_LT(w, 3000u);
    EXPECT_GT(h, 1400u);
    std::string expected = read_file(FIXTURES + "theoretical_defaults.vlr");
    const std::string box = "\"BOX=\\n\"";
    // The line end here is the JSON escape, a backslash and an n, not a real line break. If the
    // fixture loses this text, find returns npos and replace throws, which fails the test.
    expected.replace(expected.find(box), box.size(), "\"BOX=\\n\\n\"");
    // The standard keys as the fixture holds them, then the trailing extra key.
    const std::string standard = expected.substr(0, expected.size() - 2);
    const std::string written = read_file(saved);
    EXPECT_EQ(written.substr(0, standard.size()), standard) << "the parameter box gains its own line end once";
    // The new key continues the object where the fixture's last two characters were cut off. The
    // 16 is the length of the expected text and must change with it.
    EXPECT_EQ(written.substr(standard.size(), 16), ",\n  \"velorim\": {");
}

TEST(CliRender, BadProjectsFailWithTheirMessage) {
    const std::string dir = testing::TempDir();
    struct Case {
        const char* content;
        const char* message;
    };
    // The first three are refused for their content: nothing at all, JSON that is no object, an
    // unknown mode. The last one is well-formed and fails only when its expression is drawn.
    for (const Case& c : {Case{"", "vazio"}, Case{"[1]", "objeto JSON"}, Case{"{\"mode\": \"outro\"}", "mode"},
                          Case{"{\"graph_type\": \"Polar\", \"expression\": \"sin(x\"}", "Erro na Plotagem"}}) {
        const std::string path = dir + "bad.vlr";
        // The unnamed stream is destroyed at the end of the statement, so the file is closed and
        // complete before the command reads it.
        std::ofstream(path, std::ios::binary) << c.content;
        const CliRun run = render("'" + path + "' --out '" + dir + "bad.png'");
        EXPECT_EQ(run.status, 1) << c.content;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The saved view puts its scales on the drawing: y = exp(x) on 0..20 with a log y axis.
TEST(CliRender, TheProjectsViewSetsTheAxisScales) {
    const std::string dir = testing::TempDir();
    // ordered_json keeps the keys in the fixture's order; plain json would sort them.
    nlohmann::ordered_json project = nlohmann::ordered_json::parse(read_file(FIXTURES + "theoretical_defaults.vlr"));
    project["expression"] = "exp(x)";
    project["xmin"] = "0";
    project["xmax"] = "20";
    project["velorim"] = {{"view", {{"xscale", "linear"}, {"yscale", "log"}}}};
    const std::string path = dir + "log_view.vlr";
    std::ofstream(path, std::ios::binary) << project.dump(2);
    const std::string described = dir + "log_view.json";
    const CliRun run = render("'" + path + "' --out '" + dir + "log_view.png' --figure-json '" + described + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto figure = nlohmann::json::parse(read_file(described));
    ASSERT_EQ(figure["axes"].size(), 1u);
    EXPECT_EQ(figure["axes"][0]["xscale"], "linear");
    EXPECT_EQ(figure["axes"][0]["yscale"], "log");
    // matplotlib's semilogy of the same samples: from e^0 less 5 % of its decades.
    EXPECT_NEAR(figure["axes"][0]["ylim"][0].get<double>(), 0.367879441171442, 1e-9);
}

}  // namespace

// Text boxes and arrows through a project file: written under the extra key, read back, and
// malformed parts refused with a message while the rest of the project loads.
#include "annotation_support.h"

#include "ui/annotation_records.h"
#include "core/project/project_file.h"

#include <QFile>
#include <QTemporaryDir>

namespace velorim::ui {
namespace {

using testing::read_all;
using testing::write_all;

using testing::ShownWorkspace;

// Runs each test on real workspaces with a temporary directory of its own, which QTemporaryDir
// removes afterwards; the application is ensured once for the suite, before the first widget.
// annotate() leaves one box and one arrow, save_project() writes them to the path preset in the
// dialogs, and _load_project_file() reads a file into a second workspace or the same one. The last
// test calls the record parser directly and needs no window.
class AnnotationProjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(name); }
};

// A workspace with one edited box and one labelled arrow, as a person would leave them.
void annotate(ShownWorkspace& env) {
    // The drawing comes first because an arrow can be placed only on an existing plot.
    env.draw_2d();
    env.ui->_add_textbox();
    // Index 0 is the box just added only while the workspace held none, so call this once per
    // workspace; the same goes for the arrow below.
    TextBoxData& box = *env.ui->text_manager->boxes[0];
    box.content = "Região\nlinear";
    box.x = 0.125;
    box.y = 0.875;
    box.fontsize = 17;
    box.rotation = 45;
    box.text_color = "#102030";
    box.border_color = "#a0b0c0";
    // 0.35, 0.05 and the arrow's 0.1 have no exact binary form, so the exact comparisons after
    // loading also require the file to carry enough digits to restore the same double.
    box.bg_alpha = 0.35;
    box.border_alpha = 0.05;
    env.ui->arrow_manager->start_drawing();
    env.pointer().click(env.at_data(1, 1));
    env.pointer().click(env.at_data(3, 2));
    ArrowData& arrow = *env.ui->arrow_manager->arrows[0];
    // Clicks land only near their aim, so the ends are overwritten with values that can be
    // compared exactly.
    arrow.x1 = 1.5;
    arrow.y1 = -2.25;
    arrow.x2 = 3.0;
    arrow.y2 = 0.1;
    arrow.color = "#00ff00";
    arrow.linewidth = 3.25;
    arrow.arrowstyle = "<|-|>";
    arrow.mutation = 33;
    arrow.label = "pico";
    // The fields were changed directly, so the artists still show the old look until this
    // rendering.
    env.ui->render_annotations(env.main_axes());
}

TEST_F(AnnotationProjects, SaveAndOpenBringBackEveryBoxAndArrow) {
    ShownWorkspace env;
    annotate(env);
    env.dialogs.save_answer = path("a.vlr");
    env.ui->save_project();
    ASSERT_TRUE(env.dialogs.errors.empty());

    ShownWorkspace other;
    other.draw_2d();
    // An empty optional means the load went through; a value would be the failure.
    ASSERT_FALSE(other.ui->_load_project_file(path("a.vlr")).has_value());
    EXPECT_TRUE(other.dialogs.warnings.empty());
    ASSERT_EQ(other.ui->text_manager->boxes.size(), 1u);
    const TextBoxData& box = *other.ui->text_manager->boxes[0];
    EXPECT_EQ(box.content, "Região\nlinear");
    EXPECT_EQ(box.x, 0.125);
    EXPECT_EQ(box.y, 0.875);
    EXPECT_EQ(box.fontsize, 17);
    EXPECT_EQ(box.rotation, 45);
    EXPECT_EQ(box.text_color, "#102030");
    EXPECT_EQ(box.border_color, "#a0b0c0");
    EXPECT_EQ(box.bg_alpha, 0.35);
    EXPECT_EQ(box.border_alpha, 0.05);
    ASSERT_NE(box.artist, nullptr) << "drawn on the figure already there";
    // At a border alpha of 0.05 the drawn box gets no edge at all, while the record keeps both the
    // alpha and the colour.
    EXPECT_EQ(box.artist->props().box.edgecolor, "none");
    ASSERT_EQ(other.ui->arrow_manager->arrows.size(), 1u);
    const ArrowData& arrow = *other.ui->arrow_manager->arrows[0];
    EXPECT_EQ(arrow.x1, 1.5);
    EXPECT_EQ(arrow.y1, -2.25);
    EXPECT_EQ(arrow.x2, 3.0);
    EXPECT_EQ(arrow.y2, 0.1);
    EXPECT_EQ(arrow.color, "#00ff00");
    EXPECT_EQ(arrow.linewidth, 3.25);
    EXPECT_EQ(arrow.arrowstyle, "<|-|>");
    EXPECT_EQ(arrow.mutation, 33);
    EXPECT_EQ(arrow.label, "pico");
    // annotate() never sets this size, so 12 is the start value carried through the file.
    EXPECT_EQ(arrow.label_size, 12);
    ASSERT_NE(arrow.artist, nullptr);
    EXPECT_EQ(arrow.artist->axes(), &other.main_axes());
    ASSERT_NE(arrow.text_artist, nullptr);
    other.ui->draw();
    EXPECT_EQ(other.main_axes().artists_of<figure::ArrowPatch>().size(), 1u) << "and at the next drawing";
}

TEST_F(AnnotationProjects, TheRecordsSitUnderTheExtraKeyAfterTheStandardOnes) {
    ShownWorkspace env;
    // annotate() draws as well, so drawing before the first save lets the two files differ by the
    // annotations alone.
    env.draw_2d();
    env.dialogs.save_answer = path("plain.vlr");
    env.ui->save_project();
    const std::string plain = read_all(path("plain.vlr")).toStdString();
    annotate(env);
    env.dialogs.save_answer = path("annotated.vlr");
    env.ui->save_project();
    const std::string annotated = read_all(path("annotated.vlr")).toStdString();
    // The line break and the two-space indent match the key at the top level only. Its offset
    // marks the end of the standard keys, and both files must agree byte for byte up to there.
    const std::size_t extra = plain.find("\n  \"velorim\": {");
    ASSERT_NE(extra, std::string::npos);
    EXPECT_EQ(annotated.substr(0, extra), plain.substr(0, extra)) << "the standard keys keep their bytes";
    const project::Json data = project::parse_project(annotated);
    const project::Json& part = data.at("velorim").at("annotations");
    ASSERT_EQ(part.at("text_boxes").size(), 1u);
    ASSERT_EQ(part.at("arrows").size(), 1u);
    EXPECT_EQ(part.at("text_boxes")[0].at("content"), "Região\nlinear");
    EXPECT_EQ(part.at("arrows")[0].at("axes"), 0);
    EXPECT_EQ(part.at("arrows")[0].at("label_size"), 12);
    // Collects the names in iteration order, so comparing the vectors checks the written order as
    // well as the set of names.
    const auto keys = [](const project::Json& o) {
        std::vector<std::string> out;
        for (const auto& [k, v] : o.items()) out.push_back(k);
        return out;
    };
    EXPECT_EQ(keys(part.at("text_boxes")[0]),
              (std::vector<std::string>{"content", "x", "y", "fontsize", "rotation", "text_color", "border_color",
                                        "bg_alpha", "border_alpha"}));
    EXPECT_EQ(keys(part.at("arrows")[0]),
              (std::vector<std::string>{"x1", "y1", "x2", "y2", "color", "linewidth", "arrowstyle", "mutation",
                                        "label", "label_size", "axes"}));
}

TEST_F(AnnotationProjects, AProjectWithoutAnnotationsLeavesTheCurrentOnes) {
    ShownWorkspace env;
    env.dialogs.save_answer = path("plain.vlr");
    env.ui->save_project();
    annotate(env);
    ASSERT_FALSE(env.ui->_load_project_file(path("plain.vlr")).has_value());
    EXPECT_EQ(env.ui->text_manager->boxes.size(), 1u);
    EXPECT_EQ(env.ui->arrow_manager->arrows.size(), 1u);
    EXPECT_TRUE(env.dialogs.warnings.empty());
}

TEST_F(AnnotationProjects, AMalformedPartIsReportedAndTheRestLoads) {
    // One refused input: the JSON value placed under "annotations", and a piece of text the
    // warning must contain.
    struct Case {
        const char* part;
        const char* named;  // in the message
    };
    // Each entry breaks one rule: a wrong type, a fraction where an integer is due, a number out
    // of range, or an unknown colour or style. List items are counted from 1 in the message, so in
    // [{}, 7] the empty object is a valid box 1 and the 7 is reported as box 2.
    const Case cases[] = {
        {R"("nada")", "objeto"},
        {R"({"text_boxes": 5})", "text_boxes"},
        {R"({"text_boxes": [{"fontsize": "grande"}]})", "fontsize"},
        {R"({"text_boxes": [{"fontsize": 12.5}]})", "inteiro"},
        {R"({"text_boxes": [{"bg_alpha": 2}]})", "bg_alpha"},
        {R"({"text_boxes": [{"text_color": "nãocor"}]})", "nãocor"},
        {R"({"text_boxes": [{}, 7]})", "caixa de texto 2"},
        {R"({"arrows": [{"arrowstyle": "=>"}]})", "=>"},
        {R"({"arrows": [{"x1": null}]})", "x1"},
        {R"({"arrows": [{"axes": -1}]})", "axes"},
        {R"({"arrows": [{"linewidth": -3}]})", "linewidth"},
    };
    for (const Case& c : cases) {
        ShownWorkspace env;
        annotate(env);
        // The j delimiter is needed because the text contains a parenthesis followed by a quote
        // after cos(x, which would end a plain raw string early.
        const std::string text = std::string(R"j({"mode": "theoretical", "expression": "cos(x)",)j") +
                                 R"( "velorim": {"annotations": )" + c.part + "}}";
        write_all(path("bad.vlr"), QByteArray::fromStdString(text));
        // A refused part is no load failure: the optional stays empty and the problem arrives as a
        // single warning.
        ASSERT_FALSE(env.ui->_load_project_file(path("bad.vlr")).has_value()) << c.part;
        ASSERT_EQ(env.dialogs.warnings.size(), 1u) << c.part;
        EXPECT_TRUE(env.dialogs.warnings[0].text.contains("annotations")) << c.part;
        EXPECT_TRUE(env.dialogs.warnings[0].text.contains(QString::fromUtf8(c.named)))
            << c.part << " → " << env.dialogs.warnings[0].text.toStdString();
        EXPECT_EQ(env.control<controls::Entry>("expression_entry").get(), "cos(x)") << "the rest of the project";
        // Refusal covers the whole part. With [{}, 7] the valid first box is dropped too, so the
        // count stays at the one box from annotate().
        EXPECT_EQ(env.ui->text_manager->boxes.size(), 1u) << "nothing of a refused part is used";
        EXPECT_EQ(env.ui->text_manager->boxes[0]->content, "Região\nlinear");
        EXPECT_EQ(env.ui->arrow_manager->arrows.size(), 1u);
    }
}

TEST_F(AnnotationProjects, MissingFieldsTakeTheStartValues) {
    // An empty object is a valid box and a lone x2 a valid arrow; whatever the JSON leaves out
    // keeps its start value.
    const AnnotationRecords r =
        annotations_from_json(project::parse_project(R"({"text_boxes": [{}], "arrows": [{"x2": 4}]})"));
    ASSERT_EQ(r.text_boxes.size(), 1u);
    EXPECT_EQ(r.text_boxes[0]->content, "Anotação");
    EXPECT_EQ(r.text_boxes[0]->bg_alpha, 0.7);
    ASSERT_EQ(r.arrows.size(), 1u);
    EXPECT_EQ(r.arrows[0].arrow->x2, 4);
    EXPECT_EQ(r.arrows[0].arrow->arrowstyle, "-|>");
    EXPECT_EQ(r.arrows[0].arrow->color, "darkred");
    EXPECT_EQ(r.arrows[0].axes, 0);
}

}  // namespace
}  // namespace velorim::ui

/*
 * Converts the text boxes and arrows held by the two managers to JSON and back. Writing walks the
 * managers and stores each arrow's axes as an index, since a pointer means nothing in a file.
 * Reading goes through `Fields`, which checks type and range before assigning, and builds fresh
 * records that no manager knows about yet. An error at any depth leaves by exception, so the
 * caller receives either the complete set or nothing. An absent field keeps the default of its
 * data struct, which lets a record omit keys.
 */
#include "ui/annotation_records.h"

#include "base/error.h"
#include "figure/arrow_patch.h"
#include "figure/colors.h"
#include "figure/figure.h"

#include <cmath>
#include <limits>
#include <string>

namespace velorim::ui {

namespace {

using project::Json;

constexpr const char* TEXT_BOXES = "text_boxes";
constexpr const char* ARROWS = "arrows";
// Sizes a drawing can take; a file may hold anything.
constexpr double MAX_FONT_PT = 1000.0;
// These limits bound what `read_arrow` accepts for the line width and the head size, both of which
// may also be 0.
constexpr double MAX_LINE_PT = 1000.0;
constexpr double MAX_HEAD = 10000.0;

// Reads the fields of one record, naming the record in every refusal.
class Fields {
public:
    // Keeps a reference to `object`, so the JSON value must outlive this reader. `record` is
    // stored before the check because `fail` puts it at the front of the message.
    Fields(const Json& object, std::string record) : object_(object), record_(std::move(record)) {
        if (!object.is_object()) fail("esperava um objeto JSON");
    }

    // An absent key returns with `out` untouched, so the caller's default stands. The default
    // bounds admit any finite double; both limits are inclusive.
    void number(const char* key, double& out, double lo = -std::numeric_limits<double>::max(),
                double hi = std::numeric_limits<double>::max()) const {
        const Json* v = find(key);
        if (!v) return;
        if (!v->is_number() || !std::isfinite(v->get<double>())) fail(quoted(key) + " deve ser um número");
        const double d = v->get<double>();
        if (d < lo || d > hi) fail(quoted(key) + " fora do intervalo de " + shortest(lo) + " a " + shortest(hi));
        out = d;
    }
    // Goes through `number` with the current value as the starting point, so an absent key gives
    // back the same integer. A file value of 12.0 is accepted as 12, while 12.5 is refused.
    void whole(const char* key, int& out, int lo, int hi) const {
        double d = out;
        number(key, d, lo, hi);
        if (d != std::trunc(d)) fail(quoted(key) + " deve ser um número inteiro");
        // The range check has already passed, so a value read from the file fits an int and the
        // cast cannot overflow.
        out = static_cast<int>(d);
    }
    void text(const char* key, std::string& out) const {
        const Json* v = find(key);
        if (!v) return;
        if (!v->is_string()) fail(quoted(key) + " deve ser um texto");
        out = v->get<std::string>();
    }
    // Works on a copy and assigns only after the colour parses, so a refusal leaves `out` as it
    // was. With an absent key it is the default that gets parsed.
    void color(const char* key, std::string& out) const {
        std::string c = out;
        text(key, c);
        if (!figure::try_parse_color(c)) fail(quoted(key) + ": cor desconhecida \"" + c + "\"");
        out = c;
    }
    [[noreturn]] void fail(const std::string& what) const { throw Error(record_ + ": " + what + "."); }

private:
    const Json* find(const char* key) const {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    static std::string quoted(const char* key) { return std::string("\"") + key + "\""; }
    // std::to_string writes six decimals: 1000 becomes "1000.000000", loses its trailing zeros
    // down to "1000." and then the point. The zeros before the point survive because stripping
    // stops at it.
    static std::string shortest(double v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    const Json& object_;
    std::string record_;
};

// A missing key counts as an empty list, so a file with only one of the two lists is valid. The
// empty array is static because the function returns a reference, which must not point to a local.
const Json& list_of(const Json& value, const char* key) {
    static const Json empty = Json::array();
    const auto it = value.find(key);
    if (it == value.end()) return empty;
    if (!it->is_array()) throw Error(std::string("\"") + key + "\" deve ser uma lista.");
    return *it;
}

std::shared_ptr<TextBoxData> read_box(const Json& v, std::size_t i) {
    // Messages count records from 1: index 0 is reported as "caixa de texto 1".
    const Fields f(v, "caixa de texto " + std::to_string(i + 1));
    auto box = std::make_shared<TextBoxData>();
    f.text("content", box->content);
    f.number("x", box->x);
    f.number("y", box->y);
    f.whole("fontsize", box->fontsize, 1, static_cast<int>(MAX_FONT_PT));
    f.number("rotation", box->rotation);
    f.color("text_color", box->text_color);
    f.color("border_color", box->border_color);
    f.number("bg_alpha", box->bg_alpha, 0.0, 1.0);
    f.number("border_alpha", box->border_alpha, 0.0, 1.0);
    return box;
}

// The arrow's own `ax` pointer is not set here. The index travels beside the arrow, and whoever
// places it has to resolve it against a figure.
AnnotationRecords::PlacedArrow read_arrow(const Json& v, std::size_t i) {
    const Fields f(v, "seta " + std::to_string(i + 1));
    auto arrow = std::make_shared<ArrowData>();
    f.number("x1", arrow->x1);
    f.number("y1", arrow->y1);
    f.number("x2", arrow->x2);
    f.number("y2", arrow->y2);
    f.color("color", arrow->color);
    f.number("linewidth", arrow->linewidth, 0.0, MAX_LINE_PT);
    f.text("arrowstyle", arrow->arrowstyle);
    // `text` only proves that the value is a string, so the style name needs its own check before
    // the record is accepted.
    if (!figure::is_arrow_style(arrow->arrowstyle)) f.fail("estilo de seta desconhecido \"" + arrow->arrowstyle + "\"");
    f.number("mutation", arrow->mutation, 0.0, MAX_HEAD);
    f.text("label", arrow->label);
    f.whole("label_size", arrow->label_size, 1, static_cast<int>(MAX_FONT_PT));
    int axes = 0;
    // Only the sign and the int range are checked, as no figure is at hand to say how many axes
    // exist.
    f.whole("axes", axes, 0, std::numeric_limits<int>::max());
    return {arrow, axes};
}

// Finds the arrow's axes by pointer identity in the figure's current order, so the result holds
// only until that order changes. An arrow whose axes are gone or not in the list is written with
// index 0.
int axes_index(const ArrowManager& manager, const ArrowData& arrow) {
    const auto ax = arrow.ax.lock();
    const auto& list = manager.figure().axes();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == ax) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace

project::Json annotations_to_json(const TextBoxManager& boxes, const ArrowManager& arrows) {
    Json out = Json::object();
    // The arrays are created even when there are no records, so both keys are present in the
    // output.
    Json& text_boxes = out[TEXT_BOXES] = Json::array();
    for (const auto& b : boxes.boxes) {
        text_boxes.push_back({{"content", b->content},
                              {"x", b->x},
                              {"y", b->y},
                              {"fontsize", b->fontsize},
                              {"rotation", b->rotation},
                              {"text_color", b->text_color},
                              {"border_color", b->border_color},
                              {"bg_alpha", b->bg_alpha},
                              {"border_alpha", b->border_alpha}});
    }
    // The boxes are finished before this second key is inserted, so the `text_boxes` reference
    // does not have to survive a change to `out`.
    Json& arrow_list = out[ARROWS] = Json::array();
    for (const auto& a : arrows.arrows) {
        arrow_list.push_back({{"x1", a->x1},
                              {"y1", a->y1},
                              {"x2", a->x2},
                              {"y2", a->y2},
                              {"color", a->color},
                              {"linewidth", a->linewidth},
                              {"arrowstyle", a->arrowstyle},
                              {"mutation", a->mutation},
                              {"label", a->label},
                              {"label_size", a->label_size},
                              {"axes", axes_index(arrows, *a)}});
    }
    return out;
}

// Boxes are read before arrows, each list in file order, so with several faults the one reported
// is the first in that order.
AnnotationRecords annotations_from_json(const project::Json& value) {
    if (!value.is_object()) throw Error("esperava um objeto JSON com \"text_boxes\" e \"arrows\".");
    AnnotationRecords records;
    const Json& boxes = list_of(value, TEXT_BOXES);
    for (std::size_t i = 0; i < boxes.size(); ++i) records.text_boxes.push_back(read_box(boxes[i], i));
    const Json& arrows = list_of(value, ARROWS);
    for (std::size_t i = 0; i < arrows.size(); ++i) records.arrows.push_back(read_arrow(arrows[i], i));
    return records;
}

}  // namespace velorim::ui

/*
 * Turns the parsed command line of a render into a RenderScript in one pass over the options, in
 * the order they were given. A set or an action opens a new step, and files or points join the
 * step that is last at that moment, so order alone decides which action owns them. Bad input ends
 * the pass with a UsageError, so the caller gets a whole script or none.
 */
#include "render_script.h"

#include <algorithm>

namespace velorim::cli {

namespace {

const char* const DEFAULT_ACTION = "draw";

// Strips spaces and tabs only. Blank text comes back empty, which parse_points uses to skip a
// piece.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<std::pair<double, double>> parse_points(const std::string& text) {
    std::vector<std::pair<double, double>> points;
    std::size_t start = 0;
    // After a trailing ';' start equals text.size(), which substr accepts and answers with an
    // empty piece. "1,2; 3,4;" therefore gives two points and no error.
    while (start <= text.size()) {
        const auto end = text.find(';', start);
        const std::string piece = trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!piece.empty()) {
            const std::vector<double> xy = parse_number_list(piece, "--points");
            if (xy.size() != 2) throw UsageError("--points: cada ponto é \"x,y\", separados por \";\"");
            points.emplace_back(xy[0], xy[1]);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (points.empty()) throw UsageError("--points: informe ao menos um ponto \"x,y\"");
    return points;
}

RenderScript read_render_script(const CliArgs& args) {
    if (args.positional.size() != 1) throw UsageError("informe exatamente um projeto .vlr");
    RenderScript script;
    script.project = args.positional.front();
    for (const GivenOption& option : args.sequence) {
        // The conditional yields a temporary string, kept alive by the reference until the end of
        // this iteration. With several values the last one counts.
        const std::string& value = option.values.empty() ? std::string() : option.values.back();
        if (option.name == "set") {
            const auto eq = value.find('=');
            // The split is at the first '=', so "a=b=c" sets a to "b=c". "a=" is accepted with an
            // empty value, while "=b" has no name and is refused.
            if (eq == std::string::npos || eq == 0) throw UsageError("--set espera NOME=VALOR");
            RenderStep step;
            step.set_name = value.substr(0, eq);
            step.set_value = value.substr(eq + 1);
            script.steps.push_back(std::move(step));
        } else if (option.name == "action") {
            RenderStep step;
            step.action = value;
            script.steps.push_back(std::move(step));
        } else if (option.name == "files" || option.name == "points") {
            // The empty() test must come first, since back() on an empty vector is undefined. A
            // --set between the action and its files is refused too, because the last step is then
            // no action.
            if (script.steps.empty() || !script.steps.back().is_action()) {
                throw UsageError("--" + option.name + " pertence a uma --action: escreva-a depois dela");
            }
            RenderStep& step = script.steps.back();
            if (option.name == "files") {
                step.files.insert(step.files.end(), option.values.begin(), option.values.end());
            } else {
                const auto points = parse_points(value);
                // Repeated --points options of one action add up instead of replacing each other.
                step.points.insert(step.points.end(), points.begin(), points.end());
                step.has_points = true;
            }
        } else if (option.name == "data") {
            script.data = value;
        } else if (option.name == "x") {
            script.x = value;
        } else if (option.name == "y") {
            script.y = value;
        } else if (option.name == "out") {
            script.out = value;
        } else if (option.name == "figure-json") {
            script.figure_json = value;
        } else if (option.name == "save-project") {
            script.save_project = value;
        }
    }
    // The default goes at the end so that it draws with every --set already applied.
    if (std::none_of(script.steps.begin(), script.steps.end(), [](const RenderStep& s) { return s.is_action(); })) {
        RenderStep draw;
        draw.action = DEFAULT_ACTION;
        script.steps.push_back(std::move(draw));
    }
    return script;
}

}  // namespace velorim::cli

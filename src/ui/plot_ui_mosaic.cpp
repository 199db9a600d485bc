// Mosaic figures: a grid of small panels, from the mosaic section of the panel or from a typed
// mosaic(...) command. Panels never get colour bars, derivative axes, floor projections, cross
// sections or user colours, and a mosaic forgets the figure's annotations.
#include "plot/mosaic_figure.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"
#include "ui/theoretical_reading.h"

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <set>

namespace velorim::ui {

namespace {

using namespace panel_read;

// Type names accepted before a colon in a typed command. A prefix outside the set is not an error:
// it stays part of the expression, colon included. The section's set below also takes the accented
// spellings.
const std::set<std::string> COMMAND_TOKENS{
    "2D", "Multiplas Curvas 2D", "Polar", "Parametrico", "Campo Vetorial", "Streamplot",
    "3D Superficie", "Contour", "Contourf", "Imshow", "Mapa de Calor"};
const std::set<std::string> SECTION_TOKENS{
    "2D", "Multiplas Curvas 2D", "Múltiplas Curvas 2D", "Polar", "Parametrico", "Paramétrico",
    "Campo Vetorial", "Streamplot", "3D Superficie", "3D Superfície", "Contour", "Contourf", "Imshow",
    "Mapa de Calor"};

// The order xmin, xmax, ymin, ymax is shared with BOUND_NAMES and with the indices 0 to 3 that
// draw_mosaic_panels reads.
constexpr std::array<double, 4> DEFAULT_WINDOW{-10.0, 10.0, -10.0, 10.0};
constexpr std::array<const char*, 4> BOUND_NAMES{"xmin", "xmax", "ymin", "ymax"};
constexpr int COMMAND_TITLE_CHARS = 30;
// Used for rows and columns together when either one is not a whole number, giving a 2 by 2 grid
// of four panels.
constexpr int SECTION_DEFAULT_COUNT = 2;
// More panels than this would take the window's whole life to draw.
constexpr int MAX_PANELS = 144;

const QString SYNTAX_TITLE = QStringLiteral("Erro de Sintaxe");
const QString USAGE_TEXT = QStringLiteral("Use: mosaic(LINHAS, COLUNAS, painel1, painel2, ...)");
const QString TOO_FEW_TEXT = QStringLiteral(
    "mosaic() requer ao menos: linhas, colunas e 1 painel.\nEx: mosaic(2,2, sin(x), cos(x), tan(x), exp(x))");
const QString NOT_WHOLE_TEXT = QStringLiteral(
    "Os dois primeiros argumentos devem ser inteiros (linhas, colunas).\nEx: mosaic(2,2, sin(x), cos(x))");
const QString BAD_GRID_TEXT =
    QStringLiteral("O mosaico precisa de 1 a %1 painéis (linhas e colunas a partir de 1).").arg(MAX_PANELS);

// Expressions, title and parameters of one panel once its type part is taken off.
MosaicPanel finish_panel(const expr::ParserEngine& parser, std::string type, const QString& body,
                         const std::function<QString(const QString& expr_part)>& default_title,
                         const std::string& default_expression, const expr::ParameterMap& shared) {
    // The body reads as expressions | title | parameters, with the last two optional; anything
    // after a third bar is ignored.
    const QStringList parts = body.split('|');
    const QString expr_part = parts.value(0).trimmed();
    MosaicPanel panel;
    panel.graph_type = std::move(type);
    // The default title applies only when there is no bar at all; a bar followed by nothing gives
    // an empty title on purpose of the split, since the second part then exists.
    panel.title = utf8(parts.size() > 1 ? parts[1].trimmed() : default_title(expr_part));
    // Semicolons separate the expressions of one panel, so "sin(x); cos(x)" gives two.
    panel.expressions = split_trimmed(expr_part, ';');
    // Keeps the list from being empty, for instance when the line holds only a type and a title.
    if (panel.expressions.empty()) panel.expressions = {default_expression};
    panel.params = shared;
    const QString param_text = parts.size() > 2 ? parts[2].trimmed() : QString();
    if (!param_text.isEmpty()) {
        const expr::ParameterMap own = parser.parse_parameters(utf8(param_text));
        // The panel starts from the shared parameters and its own are set on top, so a name given
        // in both places takes the panel's value, for this panel alone.
        for (const auto& [name, value] : own.entries()) {
            panel.params.set(name, value);
        }
    }
    return panel;
}

struct MosaicSettings {
    plot::PanelSettings shared;
    int font;
    bool dark;
    std::string default_type;
};

// Setting mosaic_mode here means that each cell copied from these settings carries it.
MosaicSettings read_settings(const SidebarUI* s) {
    MosaicSettings m;
    m.shared = read_shared_panel_settings(s);
    m.shared.mosaic_mode = true;
    m.font = static_cast<int>(slider(s, "font_size_slider", 11));
    m.dark = ticked(s, "dark_mode");
    m.default_type = utf8(text(s, "graph_type", QStringLiteral("2D")));
    return m;
}

// The busy cursor for as long as a drawing runs.
class BusyCursor {
public:
    BusyCursor() {
        // The cast gives null without a GUI application, where an override cursor cannot be set;
        // active_ remembers that, so the destructor restores only what was pushed. Qt keeps
        // override cursors on a stack, and an unmatched restore would remove someone else's.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            active_ = true;
        }
    }
    ~BusyCursor() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_ = false;
};

}  // namespace

// Splits at commas outside round brackets: "2,2,sin(x),f(a,b)" gives "2", "2", "sin(x)" and
// "f(a,b)". Other brackets do not protect a comma. An empty piece between two commas is kept,
// while one after the last comma is dropped.
std::vector<std::string> PlotUI::_split_mosaic_tokens(const std::string& text) {
    std::vector<std::string> pieces;
    std::string current;
    int depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            pieces.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next piece
            // is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

// Checks the form of the command and its first two arguments, turns each remaining argument into a
// panel, and leaves the grid limits and the drawing to draw_mosaic_panels.
void PlotUI::_draw_mosaic_from_expr(const QString& expr_raw) {
    const QString command = expr_raw.trimmed();
    if (!command.startsWith(QStringLiteral("mosaic("), Qt::CaseInsensitive) || !command.endsWith(')')) {
        dialogs.error(SYNTAX_TITLE, USAGE_TEXT);
        return;
    }
    // Seven characters are the opening "mosaic(" and the eighth is the closing bracket:
    // "mosaic(1,1,x)" has 13, so 5 are taken, "1,1,x". The check above ensures at least 8, so the
    // length cannot be negative.
    const std::vector<std::string> tokens = _split_mosaic_tokens(utf8(command.mid(7, command.size() - 8)));
    // Three tokens guarantee at least one panel, which the padding in draw_mosaic_panels relies
    // on.
    if (tokens.size() < 3) {
        dialogs.error(SYNTAX_TITLE, TOO_FEW_TEXT);
        return;
    }
    const auto rows = whole(QString::fromStdString(tokens[0]));
    const auto cols = whole(QString::fromStdString(tokens[1]));
    if (!rows || !cols) {
        dialogs.error(SYNTAX_TITLE, NOT_WHOLE_TEXT);
        return;
    }
    SidebarUI* s = sidebar();
    const expr::ParameterMap shared = plot_engine.parser.parse_parameters(utf8(text(s, "params_box")));
    const std::array<double, 4> window = bounds(s, BOUND_NAMES, DEFAULT_WINDOW);
    const MosaicSettings settings = read_settings(s);

    std::vector<MosaicPanel> panels;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        QString piece = QString::fromStdString(tokens[i]).trimmed();
        std::string type = settings.default_type;
        const qsizetype colon = piece.indexOf(':');
        // A colon in first place has no type before it, and -1 means there is none; both keep the
        // default type.
        if (colon > 0) {
            const std::string head = utf8(piece.left(colon).trimmed());
            // "Polar: x" becomes type Polar with body " x"; the space left over is trimmed in
            // finish_panel.
            if (COMMAND_TOKENS.count(head)) {
                type = head;
                piece = piece.mid(colon + 1);
            }
        }
        panels.push_back(finish_panel(
            plot_engine.parser, type, piece,
            [](const QString& expr_part) { return expr_part.left(COMMAND_TITLE_CHARS); }, "sin(x)", shared));
    }
    draw_mosaic_panels(std::move(panels), *rows, *cols, window, false, false, false);
}

// Builds one panel per cell from the lines of the section, filling cells without a line with the
// main expression, so the last line is not repeated as it is for a typed command.
void PlotUI::draw_mosaic() {
    SidebarUI* s = sidebar();
    if (!has(s, "mosaic_rows") || !has(s, "mosaic_expressions")) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Expanda a seção Mosaico na aba Gráfico primeiro."));
        return;
    }
    const auto rows_read = whole(text(s, "mosaic_rows"));
    const auto cols_read = whole(text(s, "mosaic_cols"));
    // Rows and columns fall back as a pair: 3 rows with an unreadable column count gives 2 by 2,
    // not 3 by 2.
    const int rows = rows_read && cols_read ? *rows_read : SECTION_DEFAULT_COUNT;
    const int cols = rows_read && cols_read ? *cols_read : SECTION_DEFAULT_COUNT;

    QStringList lines;
    for (const QString& line : text(s, "mosaic_expressions").trimmed().split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        lines << line.trimmed();
    }
    const QString titles_text = text(s, "mosaic_titles").trimmed();
    QStringList titles;
    if (!titles_text.isEmpty()) {
        // Blank titles are kept, unlike blank expression lines, so that positions hold: the third
        // title line belongs to the third panel even if the second is empty.
        for (const QString& t : titles_text.split('\n')) titles << t.trimmed();
    }
    const QString params_text = text(s, "mosaic_params").trimmed();
    const expr::ParameterMap shared =
        params_text.isEmpty() ? expr::ParameterMap{} : plot_engine.parser.parse_parameters(utf8(params_text));

    // Limits are taken in pairs, so a minimum is not mixed with a maximum from another source. For
    // x the section's pair comes first, then the panel's, then -10 to 10; y has no pair of its own
    // in the section.
    std::array<double, 4> window{};
    const auto mx0 = decimal(text(s, "mosaic_xmin"));
    const auto mx1 = decimal(text(s, "mosaic_xmax"));
    if (mx0 && mx1) {
        window[0] = *mx0;
        window[1] = *mx1;
    } else {
        const auto x0 = decimal(text(s, "xmin"));
        const auto x1 = decimal(text(s, "xmax"));
        window[0] = x0 && x1 ? *x0 : -10.0;
        window[1] = x0 && x1 ? *x1 : 10.0;
    }
    const auto y0 = decimal(text(s, "ymin"));
    const auto y1 = decimal(text(s, "ymax"));
    window[2] = y0 && y1 ? *y0 : -10.0;
    window[3] = y0 && y1 ? *y1 : 10.0;

    // Filler for cells without a line: the first expression of the entry, or "sin(x)" if that is
    // empty; without an entry, the chosen Y column; failing both, this word.
    std::string main_expression = "dados";
    if (has(s, "expression_entry")) {
        main_expression = utf8(text(s, "expression_entry").split(';').value(0).trimmed());
        if (main_expression.empty()) main_expression = "sin(x)";
    } else if (has(s, "col_y_selector")) {
        const QString column = text(s, "col_y_selector").trimmed();
        if (!column.isEmpty() && column != QStringLiteral("--")) main_expression = utf8(column);
    }

    const MosaicSettings settings = read_settings(s);
    std::vector<MosaicPanel> panels;
    // Clamping each side to 145 before multiplying keeps the product within 21025, so huge typed
    // values cannot overflow int. The loop also stops after 145 panels; oversized grids are then
    // refused in draw_mosaic_panels, which gets the unclamped values.
    const int count = std::clamp(rows, 0, MAX_PANELS + 1) * std::clamp(cols, 0, MAX_PANELS + 1);
    for (int i = 0; i < count && i <= MAX_PANELS; ++i) {
        const QString line = i < lines.size() ? lines[i] : QString::fromStdString(main_expression);
        std::string type = settings.default_type;
        QString body = line;
        // Only the part before the first bar is searched, so a colon in a title is not taken for
        // the end of a type name.
        if (line.split('|').value(0).contains(':')) {
            const qsizetype colon = line.indexOf(':');
            const std::string head = utf8(line.left(colon).trimmed());
            if (SECTION_TOKENS.count(head)) {
                type = head;
                body = line.mid(colon + 1);
            }
        }
        // A title written in the line itself wins over this one; past the end of the title list
        // the whole expression serves as title.
        const auto title_for = [&titles, i](const QString& expr_part) {
            return i < titles.size() ? titles[i] : expr_part;
        };
        panels.push_back(finish_panel(plot_engine.parser, type, body, title_for, main_expression, shared));
    }
    draw_mosaic_panels(std::move(panels), rows, cols, window, ticked(s, "mosaic_share_x"),
                       ticked(s, "mosaic_share_y"), true);
}

// Common end of both entry points. The grid is checked before the list is padded, because an empty
// grid from the section arrives with no panels at all.
void PlotUI::draw_mosaic_panels(std::vector<MosaicPanel> panels, int rows, int cols,
                                const std::array<double, 4>& bounds, bool share_x, bool share_y, bool section) {
    // The product is taken in long long, since two valid int values can overflow int.
    if (rows < 1 || cols < 1 || static_cast<long long>(rows) * cols > MAX_PANELS) {
        dialogs.error(SYNTAX_TITLE, BAD_GRID_TEXT);
        return;
    }
    // A short list is padded with copies of its last panel and a long one is cut: panels a, b in a
    // 2 by 2 grid become a, b, b, b, while a, b, c in a 1 by 2 grid lose c.
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    while (panels.size() < cells) panels.push_back(panels.back());
    panels.resize(cells);
    const MosaicSettings settings = read_settings(sidebar());

    plot::MosaicFigure mosaic;
    mosaic.rows = rows;
    mosaic.cols = cols;
    // Sharing axes needs the section flag as well, so a typed command keeps separate axes whatever
    // is passed.
    mosaic.share_x = section && share_x;
    mosaic.share_y = section && share_y;
    mosaic.title_failed = section;
    mosaic.font = settings.font;
    mosaic.dark = settings.dark;
    for (MosaicPanel& p : panels) {
        plot::MosaicCell cell;
        // The shared settings must be copied first; assigned later, they would overwrite the type,
        // expressions, parameters and limits of this panel.
        cell.panel = settings.shared;
        cell.panel.graph_type = std::move(p.graph_type);
        cell.panel.expressions = std::move(p.expressions);
        cell.panel.params = std::move(p.params);
        cell.panel.xmin = bounds[0];
        cell.panel.xmax = bounds[1];
        cell.panel.ymin = bounds[2];
        cell.panel.ymax = bounds[3];
        cell.title = std::move(p.title);
        mosaic.cells.push_back(std::move(cell));
    }
    // Named so that it lives until the function ends: the cursor covers the drawing and the
    // refresh, and is restored even if drawing throws.
    const BusyCursor busy;
    plot::draw_mosaic_figure(*figure, plot_engine, mosaic);
    // Reached only after the drawing has returned, so an exception there leaves the annotations as
    // they were.
    forget_annotations();
    refresh_canvas();
}

}  // namespace velorim::ui

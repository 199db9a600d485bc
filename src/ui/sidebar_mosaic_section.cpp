// The collapsible mosaic section that closes the graph tab: a header that is always shown and a
// container of mosaic settings that opens on a click, on Ctrl+M or on a mosaic graph type.
#include "ui/panel_tables.h"
#include "ui/sidebar_ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace velorim::ui {

using namespace panel;

namespace {

constexpr const char* TITLE_COLLAPSED = "▶  Mosaico de Gráficos  (Ctrl+M)";
constexpr const char* TITLE_EXPANDED = "▼  Mosaico de Gráficos  (Ctrl+M)";
constexpr const char* HEADER_HINT = "clique para expandir";
// Plain ASCII on purpose: the comparison goes through QLatin1String, which reads one byte as one
// character, so an accented prefix stored as UTF-8 would fail to match.
constexpr const char* MOSAIC_TYPE_PREFIX = "Mosaico";

constexpr const char* PANEL_SYNTAX_HINT =
    "Sintaxe por painel:\n"
    "  [tipo:]expr[;expr2][|Título][|params]\n"
    "Tipos: 2D  Polar  Paramétrico  Contourf\n"
    "       Contour  Imshow  3D Superfície\n"
    "       Campo Vetorial  Streamplot\n"
    "Ex: 2D:sin(x)|Seno\n"
    "    3D Superfície:sin(sqrt(x**2+y**2))\n"
    "    Campo Vetorial:y;-x|Rotação";

constexpr const char* THEORETICAL_PANELS =
    "2D:sin(x)|Seno\n"
    "2D:cos(x)|Cosseno\n"
    "Contourf:sin(x)*cos(y)|Calor 2D\n"
    "3D Superfície:sin(sqrt(x**2+y**2))|Superfície 3D";
// Comment lines: the mosaic drawing skips lines that begin with '#'.
constexpr const char* EXPERIMENTAL_PANELS =
    "# Modo experimental: use o formato\n"
    "# col_y|Título\n"
    "# ou deixe vazio para usar a coluna Y selecionada";

constexpr int SIDE_SELECTOR_WIDTH = 65;
constexpr int X_TAG_WIDTH = 18;
constexpr int X_ENTRY_WIDTH = 75;

// Gives the texts "1" up to and including MOSAIC_MAX_SIDE; both side selectors are built from this
// list, so they offer the same range.
QStringList side_choices() {
    QStringList sides;
    for (int n = 1; n <= MOSAIC_MAX_SIDE; ++n) sides << QString::number(n);
    return sides;
}

// Runs `on_click` for a left press on any watched widget of the header.
class HeaderClicks : public QObject {
public:
    // The owner becomes the QObject parent, so the filter is deleted together with the header and
    // no member has to hold it.
    HeaderClicks(QObject* owner, std::function<void()> on_click) : QObject(owner), on_click_(std::move(on_click)) {}

    // Acts on the press and swallows the release as well. Returning true also stops the event from
    // climbing to the parent widget: a press on the title would otherwise reach the header, which
    // is watched too, and toggle the section twice, leaving it as it was.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        // The type is tested first because the cast to QMouseEvent is valid for mouse events
        // alone.
        if ((press || event->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (press) on_click_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> on_click_;
};

}  // namespace

// Builds the section in its closed state: collapsed title, hidden container. This has to agree
// with mosaic_expanded_ being false at that moment, because _toggle_mosaic flips the flag without
// looking at what is on screen.
void SidebarUI::_build_mosaic_section(QWidget* parent) {
    _sep(parent);

    auto* header = new QFrame(parent);
    header->setObjectName("mosaic_header");
    header->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(10, 6, 8, 6);
    auto* title = make_label(header, "_mosaic_toggle_lbl", TITLE_COLLAPSED, ui_font(12, true), ORANGE);
    title->setCursor(Qt::PointingHandCursor);
    line->addWidget(title);
    line->addStretch(1);
    QLabel* hint = make_text(header, HEADER_HINT, ui_font(9), HINT);
    hint->setObjectName("mosaic_header_hint");
    line->addWidget(hint);
    place(parent, header, {6, 2, 6, 0});

    // The mouse event goes to the widget under the pointer, so the title and the hint need the
    // filter as much as the frame around them; one filter object serves the three.
    auto* clicks = new HeaderClicks(header, [this] { _toggle_mosaic(); });
    for (QObject* part : {static_cast<QObject*>(header), static_cast<QObject*>(title), static_cast<QObject*>(hint)}) {
        part->installEventFilter(clicks);
    }

    QWidget* container = keep("_mosaic_container", make_column(parent));
    // The zero padding matters: place puts vertical padding into the parent's column as separate
    // spacing, which would remain as a gap while the container is hidden.
    place(parent, container, {0, 0, 0, 0});
    // An explicit hide keeps the container closed when its parent is shown later; the children
    // added next stay invisible with it.
    container->hide();
    _fill_mosaic_container(container);
}

void SidebarUI::_fill_mosaic_container(QWidget* container) {
    add_hint(container, PANEL_SYNTAX_HINT, mono_font(9), {12, 6, 12, 2});

    QWidget* sides = add_row(container, {12, 2, 12, 2}, 6);
    auto* sides_line = static_cast<QHBoxLayout*>(sides->layout());
    sides_line->addWidget(make_text(sides, "Linhas:", ui_font(11)));
    sides_line->addWidget(make_combo(sides, "mosaic_rows", side_choices(), "2", SIDE_SELECTOR_WIDTH));
    sides_line->addSpacing(6);
    sides_line->addWidget(make_text(sides, "Colunas:", ui_font(11)));
    sides_line->addWidget(make_combo(sides, "mosaic_cols", side_choices(), "2", SIDE_SELECTOR_WIDTH));
    sides_line->addStretch(1);

    // Creates a text box, registers it under `name` and places it. The fixed height keeps the
    // panel layout steady however many lines are typed.
    const auto add_box = [&](const char* name, const char* initial, int height) {
        auto* box = keep(name, new controls::TextBox(container, initial));
        box->setFont(mono_font(10));
        box->setFixedHeight(height);
        place(container, box, {12, 2, 12, 2});
    };
    add_caption(container, "Painéis (um por linha):", 11, true);
    // The mode is read once, while the section is being built, and picks the starting text of the
    // box; a later change of mode does not rewrite it here.
    add_box("mosaic_expressions", experimental() ? EXPERIMENTAL_PANELS : THEORETICAL_PANELS, 130);
    add_hint(container, "Títulos alternativos (opcional):", ui_font(10), {12, 4, 12, 0});
    add_box("mosaic_titles", "", 50);
    add_caption(container, "Parâmetros compartilhados:");
    add_box("mosaic_params", "", 40);

    add_check(container, "mosaic_share_x", "Compartilhar Eixo X", false);
    add_check(container, "mosaic_share_y", "Compartilhar Eixo Y", false);

    QWidget* range = add_row(container, {12, 2, 12, 2}, 6);
    auto* range_line = static_cast<QHBoxLayout*>(range->layout());
    QLabel* x_tag = make_text(range, "X:", ui_font(11));
    x_tag->setFixedWidth(X_TAG_WIDTH);
    range_line->addWidget(x_tag);
    // "-10" is a real starting value, while "Xmin" is the placeholder that appears once the entry
    // is emptied; the same goes for "10" and "Xmax".
    range_line->addWidget(make_entry(range, "mosaic_xmin", "-10", "Xmin", mono_font(11), X_ENTRY_WIDTH));
    range_line->addWidget(make_entry(range, "mosaic_xmax", "10", "Xmax", mono_font(11), X_ENTRY_WIDTH));
    range_line->addStretch(1);

    auto* draw = make_button(container, "mosaic_button", "▶  GERAR  (Ctrl+M)", ORANGE, 36, ui_font(11, true));
    auto* clear = make_button(container, "mosaic_clear_btn", "🗑 Limpar", NEUTRAL, 36, ui_font(11));
    add_button_pair(container, draw, clear, {8, 6, 8, 8});
}

// Flips the flag first and derives both the visibility and the title from it, so the two cannot
// disagree. The container and the title are looked up by name, so the section must have been built
// before the first call.
void SidebarUI::_toggle_mosaic() {
    auto* container = control<QWidget>("_mosaic_container");
    auto* title = control<controls::Label>("_mosaic_toggle_lbl");
    mosaic_expanded_ = !mosaic_expanded_;
    container->setVisible(mosaic_expanded_);
    title->set(QString::fromUtf8(mosaic_expanded_ ? TITLE_EXPANDED : TITLE_COLLAPSED));
}

// Opens the section for a mosaic type and copies the grid size into the selectors: "Mosaico 2×3"
// sets rows to "2" and columns to "3". Other types return at once, so switching away from a mosaic
// leaves the section open.
void SidebarUI::_on_graph_type_changed(const QString& value) {
    if (!value.startsWith(QLatin1String(MOSAIC_TYPE_PREFIX))) return;
    // The guard is needed because _toggle_mosaic would close a section that is already open.
    if (!mosaic_expanded_) _toggle_mosaic();
    // "Mosaico 2×3": the second word, split at the multiplication sign (or the letter x).
    const QStringList words = value.split(QLatin1Char(' '));
    // The prefix on its own has no size to read: the section opens, but both selectors keep their
    // values.
    if (words.size() < 2) return;
    QString grid = words.at(1);
    // Bringing both spellings to the letter x lets one split serve them: "2×3" becomes "2x3" and
    // then "2" and "3".
    grid.replace(QChar(0x00D7), QLatin1Char('x'));
    const QStringList sides = grid.split(QLatin1Char('x'));
    // Anything but exactly two parts is ignored, so "2" or "2x3x4" leaves the selectors alone.
    if (sides.size() != 2) return;
    control<controls::ComboBox>("mosaic_rows")->set(sides.at(0).trimmed());
    control<controls::ComboBox>("mosaic_cols")->set(sides.at(1).trimmed());
}

}  // namespace velorim::ui

// The file tab: project buttons, export buttons, the list of keyboard shortcuts and the way
// back to the home screen.
#include "ui/sidebar_ui.h"

#include <QLabel>

namespace velorim::ui {

using namespace panel;

namespace {

// One row describes one button: the name is the key it is found by, the caption its visible text
// and the fill its colour. A new button needs only a new row, but whatever it does must be
// attached elsewhere under that name.
struct ActionButton {
    const char* name;
    const char* caption;
    const char* fill;
};
// Shown in this order, as the loops in _build_file_tab follow the arrays.
constexpr ActionButton PROJECT_BUTTONS[] = {
    {"save_proj_btn", "💾  Salvar Projeto Como…", GREEN},
    {"quick_save_btn", "⚡  Salvar Rápido  (Ctrl+S)", TEAL},
    {"load_proj_btn", "📂  Abrir Projeto  (Ctrl+O)", ACCENT},
};
constexpr ActionButton EXPORT_BUTTONS[] = {
    {"export_png", "🖼  Exportar PNG (300 DPI)  (Ctrl+P)", ORANGE},
    {"export_pdf", "📄  Exportar PDF Vetorial  (Ctrl+E)", RED},
    {"export_data_btn", "📊  Exportar dados do gráfico", PURPLE},
};
// The fits live in the experimental environment only.
constexpr ActionButton FIT_EXPORT_BUTTONS[] = {
    {"fit_report_menu_btn", "📋  Relatório do ajuste", ACCENT},
    {"export_fit_btn", "🧾  Exportar ajuste (CSV)…", TEAL},
};

// The spaces line the arrows up in the fixed-width font.
constexpr const char* SHORTCUT_LIST =
    "Ctrl+G   →  Gerar gráfico\n"
    "Ctrl+A   →  Adicionar curva (overlay)\n"
    "Ctrl+M   →  Mosaico (expandir/gerar)\n"
    "Ctrl+S   →  Salvar rápido\n"
    "Ctrl+O   →  Abrir projeto\n"
    "Ctrl+P   →  Exportar PNG\n"
    "Ctrl+E   →  Exportar PDF\n"
    "Ctrl+T   →  Caixa de texto\n"
    "Ctrl+R   →  Seta\n"
    "Ctrl+L   →  Limpar tela\n"
    "Esc      →  Menu principal\n"
    "2×clique na curva  →  Mover curva\n"
    "Arrastar seta      →  Mover seta";

}  // namespace

// Builds the page from top to bottom. The buttons come from the tables above with one shared
// height, and no action is attached here.
void SidebarUI::_build_file_tab() {
    QWidget* page = tab(QString::fromUtf8(FILE_TAB));

    _section_header(page, "Projeto .vlr", GREEN, "💾");
    for (const ActionButton& b : PROJECT_BUTTONS) add_button(page, b.name, b.caption, b.fill, 34);

    _section_header(page, "Exportar", ORANGE, "📤");
    for (const ActionButton& b : EXPORT_BUTTONS) add_button(page, b.name, b.caption, b.fill, 34);
    // In the theoretical environment these two buttons are never created, so a lookup of their
    // names must cope with finding nothing.
    if (experimental()) {
        for (const ActionButton& b : FIT_EXPORT_BUTTONS) add_button(page, b.name, b.caption, b.fill, 34);
    }

    _section_header(page, "Atalhos do Teclado", SECTION_GRAY, "⌨");
    // The fixed-width font is required for the padded key names to line up.
    QLabel* shortcuts = make_text(page, SHORTCUT_LIST, mono_font(10));
    // make_text takes no name, so the object name is set by hand to make the list findable.
    shortcuts->setObjectName("shortcut_list");
    shortcuts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(page, shortcuts, {12, 2, 12, 2}, Qt::AlignLeft);

    _sep(page);
    // Built directly rather than with add_button, because it has an outlined style instead of a
    // fill.
    auto* back = keep("back_btn", new controls::Button(page, "⬅  Voltar ao Menu Principal"));
    style_outlined(back, 36, ui_font(11, true));
    place(page, back, {8, 10, 8, 4});
}

}  // namespace velorim::ui

#pragma once
// The vocabulary of the control panel. The workspace and the engines receive these texts
// unchanged and compare them whole, so each is spelled exactly once, here.
#include <array>
#include <string_view>

namespace velorim::ui {

// A list label and the drawing code it stands for.
struct LabelCode {
    std::string_view label;
    std::string_view code;
};

inline constexpr std::array<std::string_view, 19> GRAPH_TYPES = {
    "2D",          "Múltiplas Curvas 2D", "Polar",       "Paramétrico", "Campo Vetorial",
    "Streamplot",  "3D Superfície",       "Contour",     "Contourf",    "Imshow",
    "── Mosaico ──────────",
    "Mosaico 1×2", "Mosaico 1×3",         "Mosaico 2×2", "Mosaico 2×3", "Mosaico 3×2",
    "Mosaico 3×3", "Mosaico 2×4",         "Mosaico 3×4",
};

inline constexpr std::array<LabelCode, 5> LINE_STYLES = {{
    {"Contínua   ────", "-"},
    {"Tracejada  ─ ─ ─", "--"},
    {"Pontilhada ·····", ":"},
    {"Traço-Ponto ─·─·", "-."},
    {"Sem linha (pontos)", ""},
}};

inline constexpr std::array<LabelCode, 10> MARKERS = {{
    {"Nenhum", ""},
    {"Círculo  ●", "o"},
    {"Quadrado ■", "s"},
    {"Triângulo ▲", "^"},
    {"Triângulo ▼", "v"},
    {"Diamante ◆", "D"},
    {"Cruz     +", "+"},
    {"X        ✕", "x"},
    {"Estrela  ★", "*"},
    {"Ponto    •", "."},
}};

// The swatches of the style tab, row by row, eight to a row.
inline constexpr int PALETTE_COLUMNS = 8;
inline constexpr std::array<std::string_view, 40> PALETTE_COLORS = {
    "#2980b9", "#e74c3c", "#27ae60", "#e67e22", "#8e44ad", "#16a085", "#d35400", "#2c3e50",
    "#c0392b", "#1abc9c", "#f39c12", "#7f8c8d", "#3498db", "#e91e63", "#009688", "#ff5722",
    "#795548", "#607d8b", "#9c27b0", "#4caf50", "black",   "white",   "gray",    "navy",
    "crimson", "teal",    "gold",    "salmon",  "orchid",  "turquoise", "coral", "olive",
    "maroon",  "indigo",  "darkcyan", "lime",   "sienna",  "tomato",  "skyblue", "peru",
};

inline constexpr std::array<std::string_view, 20> CMAPS = {
    "viridis", "plasma", "inferno", "magma",  "cividis",  "hot",       "coolwarm", "RdBu",  "seismic",  "YlOrRd",
    "Blues",   "Greens", "Spectral", "twilight", "hsv",   "jet",       "turbo",    "rainbow", "gnuplot2", "cubehelix",
};

inline constexpr std::array<std::string_view, 11> LEGEND_POSITIONS = {
    "best",        "upper right",  "upper left",   "lower left",   "lower right", "right",
    "center left", "center right", "lower center", "upper center", "center",
};

inline constexpr std::array<std::string_view, 3> AXIS_3D_STYLES = {"Cubo Completo", "Estética Wigner", "Invisível"};

// No fit, the two automatic searches, and the catalogue's models under their group separators.
inline constexpr std::array<std::string_view, 36> FIT_MODELS = {
    "Nenhum",
    "Ajuste Inteligente (IA)",
    "Automático (Melhor Ajuste)",
    "── Polinomiais ──────────",
    "Linear", "Quadrático", "Cúbico", "Quártico",
    "── Exponenciais ─────────",
    "Exp. Decaimento", "Exp. Crescimento", "Duplo Exponencial", "Exp. Esticada (KWW)",
    "── Gaussianas ───────────",
    "Gaussiano", "Duplo Gaussiano", "Log-Normal",
    "── Lorentzianas ─────────",
    "Lorentziano", "Duplo Lorentziano", "Pseudo-Voigt",
    "── Oscilações ───────────",
    "Senoidal", "Oscilação Amortecida",
    "── Lente Térmica ────────",
    "Lente Térmica (Shen)", "Lente Térmica + Offset", "Lente Térmica (Shen Completo)",
    "── Especiais ────────────",
    "Lei de Potência", "Sigmoide", "Tangente Hiperbólica", "Função Erro (Erf)", "Fano",
    "Hill (Cooperatividade)", "Hipérbole (Michaelis)",
};
// Group separator rows of the fit list begin with this and name no model.
inline constexpr std::string_view FIT_SEPARATOR_PREFIX = "── ";

inline constexpr std::array<std::string_view, 5> NORM_TYPES = {
    "Nenhuma", "Pico  (÷ Máximo)", "Área  (÷ Integral)", "Min-Max  ([0, 1])", "Z-Score  (μ=0, σ=1)",
};

inline constexpr std::array<std::string_view, 4> BASELINE_METHODS = {
    "Linear  (ponto a ponto)", "Polinomial Grau 3", "ALS  (Asymmetric Least Squares)", "Mínimo Local",
};

inline constexpr std::array<std::string_view, 3> RAMAN_PEAK_TYPES = {"Lorentziano", "Gaussiano", "Pseudo-Voigt"};
inline constexpr int RAMAN_MAX_PEAKS = 8;
inline constexpr int MOSAIC_MAX_SIDE = 6;

// Column numbers of the thermal-lens and batch files, counted from 0.
inline constexpr std::array<std::string_view, 4> FILE_COLUMNS = {"0", "1", "2", "3"};

}  // namespace velorim::ui

/*
 * Lays out a grid of text cells and paints it centred on the device box of its axes. The
 * constructor turns labels and rows into one rectangular cell array, which callers can restyle
 * through cell() before a draw. draw() measures the column widths, reports the resulting frame,
 * then paints cell by cell through draw_text_at(). The extent it stores is what contains() tests,
 * so hits follow the latest draw.
 */
#include "figure/table.h"

#include <QPainter>
#include <algorithm>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/text.h"

namespace velorim::figure {

namespace {
constexpr double kCellPad = 0.4;        // horizontal padding per side, in font sizes
constexpr double kRowHeight = 1.1;      // natural row height, in font sizes
constexpr double kEdgeWidthPt = 0.8;
}  // namespace

Table::Table(const std::vector<std::string>& col_labels,
             const std::vector<std::vector<std::string>>& cells, const TableProps& props)
    : props_(props) {
    cols_ = static_cast<int>(col_labels.size());
    // The longest row sets the column count and shorter ones are padded with default cells, since
    // draw() indexes cols_ cells in every row. Two labels above a row of three give three columns.
    for (const auto& row : cells) cols_ = std::max(cols_, static_cast<int>(row.size()));
    auto make_row = [&](const std::vector<std::string>& texts) {
        std::vector<TableCell> row(static_cast<std::size_t>(cols_));
        for (std::size_t i = 0; i < texts.size(); ++i) row[i].text = texts[i];
        cells_.push_back(std::move(row));
    };
    has_header_ = !col_labels.empty();
    if (has_header_) make_row(col_labels);
    for (const auto& row : cells) make_row(row);
    set_zorder(props.zorder);
    set_clip_on(false);
}

TableCell& Table::cell(int row, int col) {
    // An index outside the grid yields the shared dummy_, so a write there changes no drawn cell.
    if (row < 0 || row >= rows() || col < 0 || col >= cols_) return dummy_;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void Table::draw(RenderContext& ctx) {
    set_last_extent({});
    if (axes() == nullptr || cells_.empty() || cols_ == 0) return;
    FontSpec style;
    style.size_pt = props_.fontsize_pt;
    FontSpec bold = style;
    bold.bold = true;
    const double f = ctx.px(props_.fontsize_pt);
    std::vector<double> widths(static_cast<std::size_t>(cols_), 0.0);
    for (const auto& row : cells_) {
        for (int c = 0; c < cols_; ++c) {
            // Measured in the cell's own weight, as bold text can be wider. A 30 px text at f = 10
            // asks for 30 + 2 * 0.4 * 10 = 38 px.
            const QRectF t = ctx.text_size(row[c].text, row[c].bold ? bold : style);
            widths[c] = std::max(widths[c], t.width() + 2.0 * kCellPad * f);
        }
    }
    const double row_h = f * kRowHeight * std::max(0.1, props_.row_scale);
    double total_w = 0.0;
    for (double w : widths) total_w += w;
    const double total_h = row_h * static_cast<double>(cells_.size());
    const QPointF centre = axes()->device_box().center();
    const QRectF frame(centre.x() - 0.5 * total_w, centre.y() - 0.5 * total_h, total_w, total_h);
    set_last_extent(frame);
    // Reported before the painter check, so a pass that only measures still counts the table.
    ctx.add_extent(frame);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    double y = frame.top();
    for (const auto& row : cells_) {
        double x = frame.left();
        for (int c = 0; c < cols_; ++c) {
            const TableCell& cell = row[c];
            const QRectF r(x, y, widths[c], row_h);
            p->setBrush(with_alpha(cell.face, alpha()));
            p->setPen(QPen(with_alpha(cell.edge, alpha()), ctx.px(kEdgeWidthPt)));
            p->drawRect(r);
            TextProps tp;
            tp.font = cell.bold ? bold : style;
            tp.color = to_hex(cell.text_color);
            tp.va = "center";
            tp.ha = props_.align;
            double tx = r.center().x();
            if (props_.align == "left") tx = r.left() + kCellPad * f;
            else if (props_.align == "right") tx = r.right() - kCellPad * f;
            draw_text_at(ctx, QPointF(tx, r.center().y()), cell.text, tp);
            x += widths[c];
        }
        y += row_h;
    }
    p->restore();
}

bool Table::contains(QPointF q, double dpi) const { return extent().contains(q); }

}  // namespace velorim::figure

#pragma once
// A table centred in its axes: a row of column labels above rows of cells. Each cell has its own
// face, edge, text colour and weight; columns fit their content.
#include <QColor>
#include <string>
#include <vector>

#include "figure/artist.h"

namespace velorim::figure {

struct TableCell {
    std::string text;
    QColor face = Qt::white;
    QColor edge = Qt::black;
    QColor text_color = Qt::black;
    bool bold = false;
};

struct TableProps {
    double fontsize_pt = 10.0;
    double row_scale = 1.0;   // row height relative to the natural one
    std::string align = "center";
    double zorder = 3.0;
};

class Table : public Artist {
public:
    Table(const std::vector<std::string>& col_labels,
          const std::vector<std::vector<std::string>>& cells, const TableProps& props);

    void draw(RenderContext& ctx) override;
    bool contains(QPointF device_px, double dpi) const override;
    std::string kind() const override { return "table"; }

    // Row 0 holds the column labels (when there are any); data rows follow.
    TableCell& cell(int row, int col);
    int rows() const { return static_cast<int>(cells_.size()); }
    int cols() const { return cols_; }
    bool has_header() const { return has_header_; }
    const std::vector<std::vector<TableCell>>& cells() const { return cells_; }
    TableProps& props() { return props_; }

private:
    std::vector<std::vector<TableCell>> cells_;
    int cols_ = 0;
    bool has_header_ = false;
    TableProps props_;
    TableCell dummy_;
};

}  // namespace velorim::figure

#pragma once
// The experimental analysis engine: one current data table and the operations on a measured
// signal. No user interface; errors are velorim::Error carrying the Portuguese message.
#include "core/experimental/data_table.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velorim::experimental {

using XYData = std::pair<std::vector<double>, std::vector<double>>;

class ExperimentalEngine {
public:
    // The current table; absent until the first successful load.
    std::optional<DataTable> df;

    // Reads the file (spreadsheet by ".xlsx"/".xls" extension, text otherwise), replaces df and
    // returns the channel names in column order. On failure df is left as it was and the error
    // reads "Falha na Extração de Dados: " + reason.
    std::vector<std::string> load_file(const std::string& filepath);

    // The two channels as (x, y), both reordered by ascending x. Throws
    // "Colunas inválidas ou arquivo não carregado." for an unknown name or no table.
    XYData get_data_xy(const std::string& col_x, const std::string& col_y) const;
};

}  // namespace velorim::experimental

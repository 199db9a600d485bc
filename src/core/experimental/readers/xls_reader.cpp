#include "core/experimental/readers/xls_reader.h"

#include "core/experimental/readers/sheet_cells.h"
#include "base/error.h"

#include <freexl.h>

#include <memory>

namespace velorim::experimental {

namespace {

struct FreeXlHandle {
    const void* handle = nullptr;
    ~FreeXlHandle() {
        if (handle) freexl_close(handle);
    }
};

}  // namespace

DataTable read_xls_table(const std::string& path) {
    FreeXlHandle xls;
    if (freexl_open(path.c_str(), &xls.handle) != FREEXL_OK) {
        throw Error("O arquivo não é uma planilha .xls válida ou está corrompido.");
    }
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK) throw Error("A planilha não tem nenhuma folha de dados legível.");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        throw Error("A planilha não tem nenhuma folha de dados legível.");
    }
    SheetCells cells;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) continue;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cells.add(r, c, static_cast<double>(value.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                cells.add(r, c, value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (value.value.text_value && *value.value.text_value) cells.add(r, c, parse_cell_number(value.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cells.add(r, c, std::nullopt);
                break;
            default:
                break;
            }
        }
    }
    return cells.build_table();
}

}  // namespace velorim::experimental

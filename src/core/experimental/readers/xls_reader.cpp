/*
 * Reads the first worksheet of an .xls workbook through FreeXL and turns its cells into a
 * DataTable. The parsing happens in a child process, which hands the table back as bytes:
 * serialize writes them there, and deserialize checks and rebuilds them in the parent. The two
 * must agree on one layout, so a change to either needs the matching change in the other. Any
 * outcome other than an answer ends in an Error with a message for the user.
 */
#include "core/experimental/readers/xls_reader.h"

#include "core/experimental/readers/sheet_cells.h"
#include "core/experimental/readers/xls_flag_cells.h"
#include "base/child_process.h"
#include "base/error.h"

#include <freexl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace velorim::experimental {

namespace {

// FreeXL crashes on some damaged files (double frees, wild reads inside freexl_open), so every
// .xls is read in a child process that may die without taking the program with it.
const ChildLimits kXlsLimits{std::chrono::seconds(30), std::size_t{2} << 30, std::size_t{512} << 20};

const char* const kInvalidMessage = "O arquivo não é uma planilha .xls válida ou está corrompido.";
const char* const kNoSheetMessage = "A planilha não tem nenhuma folha de dados legível.";

// Closes the workbook on every way out of read_in_this_process, including the throws after a
// successful open. A handle that is still null is skipped.
struct FreeXlHandle {
    const void* handle = nullptr;
    ~FreeXlHandle() {
        if (handle) freexl_close(handle);
    }
};

// A file that cannot be opened gives an empty string rather than an exception, because the stream
// only sets its failure bits.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// FreeXL reports a boolean as its value and an error cell as 1, whatever the error code.
bool is_flag_cell(const std::vector<FlagCell>& flags, unsigned int row, unsigned short column, std::int64_t value) {
    // An error cell matches on position alone, since its integer does not carry the code. A
    // boolean must also agree in value: with a record of 1, an integer 1 is a flag, but an integer
    // 7 at the same place stays a number.
    return std::any_of(flags.begin(), flags.end(), [&](const FlagCell& f) {
        return f.row == row && f.column == column && (f.error || f.value == value);
    });
}

// Runs in the child. The sheet has to be selected before its dimensions and cells are asked for,
// because FreeXL answers those calls for the active worksheet.
DataTable read_in_this_process(const std::string& path) {
    FreeXlHandle xls;
    if (freexl_open(path.c_str(), &xls.handle) != FREEXL_OK) throw Error(kInvalidMessage);
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK) throw Error(kNoSheetMessage);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) throw Error(kNoSheetMessage);
    // Booleans and error values arrive as integers; their record type marks them missing.
    const std::vector<FlagCell> flags = xls_flag_cells(file_bytes(path));
    SheetCells cells;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            // A cell that FreeXL cannot return is left out, and the rest of the sheet is still
            // read.
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) continue;
            switch (value.type) {
            case FREEXL_CELL_INT:
                if (is_flag_cell(flags, r, c, value.value.int_value)) {
                    cells.add(r, c, std::nullopt);
                } else {
                    cells.add(r, c, static_cast<double>(value.value.int_value));
                }
                break;
            case FREEXL_CELL_DOUBLE:
                cells.add(r, c, value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                // Empty text adds nothing, as if the cell were blank. Text that parses as a number
                // is stored as that number; other text is stored as a missing value together with
                // its words.
                if (value.value.text_value && *value.value.text_value) {
                    const auto number = parse_cell_number(value.value.text_value);
                    cells.add(r, c, number);
                    if (!number) cells.add_text(r, c, value.value.text_value);
                }
                break;
            // Dates and times are recorded as present but without a number, so the cell still
            // counts as filled.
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

// The table as bytes: column count, row count, the columns one after another, then each
// column's title as its length and its bytes.
std::string serialize(const DataTable& table) {
    const std::uint64_t columns = table.channels.size();
    const std::uint64_t rows = table.row_count();
    // Sized for the header and the numbers only: 2 columns of 3 rows take 16 + 48 = 64 bytes. Each
    // channel must hold exactly row_count() values, or the copies below would not fit this size.
    std::string bytes(2 * sizeof(std::uint64_t) + columns * rows * sizeof(double), '\0');
    char* p = bytes.data();
    std::memcpy(p, &columns, sizeof columns);
    std::memcpy(p + sizeof columns, &rows, sizeof rows);
    p += 2 * sizeof(std::uint64_t);
    for (const Channel& c : table.channels) {
        std::memcpy(p, c.values.data(), c.values.size() * sizeof(double));
        p += c.values.size() * sizeof(double);
    }
    // Appending may move the buffer, so the titles come after the last use of p.
    for (const Channel& c : table.channels) {
        const std::uint64_t length = c.header.size();
        bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
        bytes += c.header;
    }
    return bytes;
}

// The titles after the columns; none when they do not read back whole.
std::vector<std::string> deserialize_titles(std::string_view bytes, std::uint64_t columns) {
    std::vector<std::string> titles;
    for (std::uint64_t i = 0; i < columns; ++i) {
        std::uint64_t length = 0;
        if (bytes.size() < sizeof length) return {};
        std::memcpy(&length, bytes.data(), sizeof length);
        bytes.remove_prefix(sizeof length);
        if (bytes.size() < length) return {};
        titles.emplace_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    // Bytes left over after the last title also mean the titles cannot be relied on, so all of
    // them are dropped.
    return bytes.empty() ? titles : std::vector<std::string>{};
}

DataTable deserialize(const std::string& bytes) {
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    if (bytes.size() < 2 * sizeof(std::uint64_t)) throw Error(kInvalidMessage);
    std::memcpy(&columns, bytes.data(), sizeof columns);
    std::memcpy(&rows, bytes.data() + sizeof columns, sizeof rows);
    const std::size_t payload = bytes.size() - 2 * sizeof(std::uint64_t);
    // The zero test comes first because the next one divides by columns. Dividing the payload,
    // instead of multiplying the counts, keeps huge counts from overflowing and passing; it also
    // bounds the allocation below by the bytes received.
    if (columns == 0 || rows == 0 || payload / sizeof(double) / columns < rows || payload < columns * rows * sizeof(double)) {
        throw Error(kInvalidMessage);
    }
    std::vector<std::vector<double>> values(columns, std::vector<double>(rows));
    const char* p = bytes.data() + 2 * sizeof(std::uint64_t);
    for (auto& column : values) {
        std::memcpy(column.data(), p, rows * sizeof(double));
        p += rows * sizeof(double);
    }
    DataTable table = make_table(std::move(values));
    // After the loop p stands at the end of the numbers, so the rest of the bytes are the titles.
    // Damaged titles do not reject the table, unlike damaged numbers.
    set_headers(table, deserialize_titles(std::string_view(p, static_cast<std::size_t>(bytes.data() + bytes.size() - p)), columns));
    return table;
}

}  // namespace

// The lambda is the child's whole job, and its returned string becomes outcome.text. For a failure
// the same field holds the message, which is thrown again here.
DataTable read_xls_table(const std::string& path) {
    const ChildOutcome outcome = run_in_child([&] { return serialize(read_in_this_process(path)); }, kXlsLimits);
    switch (outcome.kind) {
    case ChildOutcome::Kind::Answered:
        return deserialize(outcome.text);
    case ChildOutcome::Kind::Failed:
        throw Error(outcome.text);
    case ChildOutcome::Kind::OutOfMemory:
    case ChildOutcome::Kind::AnswerTooLarge:
        throw Error("A planilha .xls precisa de mais memória do que o limite de leitura (arquivo corrompido ou grande demais).");
    case ChildOutcome::Kind::Crashed:
        throw Error("O leitor de planilhas .xls falhou neste arquivo: ele está corrompido ou não é uma planilha .xls.");
    case ChildOutcome::Kind::TimedOut:
        throw Error("A leitura da planilha .xls passou do tempo limite de " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kXlsLimits.time).count()) +
                    " s (arquivo corrompido ou grande demais).");
    // Leaves the switch for the throw at the end, which also keeps the function from ending
    // without a result.
    case ChildOutcome::Kind::CouldNotStart:
        break;
    }
    throw Error("Não foi possível iniciar a leitura da planilha .xls (o sistema recusou um novo processo).");
}

}  // namespace velorim::experimental

/*
 * Reads the first worksheet of an .xlsx file, which is a zip of XML parts, into a DataTable. The
 * path runs from the package relationships to the workbook, from there to the sheet, shared
 * strings and styles, and last through the sheet's cells. Shared strings and date styles must be
 * loaded before the cells, because a cell refers to both by index. Small parts are parsed into a
 * pugixml tree, while the sheet and the shared strings go through XmlScanner as a stream of
 * events. Text that is not a number is kept beside the missing value, to serve as column titles.
 */
#include "core/experimental/readers/xlsx_reader.h"
#include "base/excerpt.h"

#include "core/experimental/readers/sheet_cells.h"
#include "core/experimental/readers/xlsx_styles.h"
#include "core/experimental/readers/xml_names.h"
#include "core/experimental/readers/xml_scanner.h"
#include "base/error.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>
#include <zip.h>

namespace velorim::experimental {

namespace {

// Uncompressed sizes read from one part; they guard against zip bombs. Worksheets and shared
// strings are streamed; the workbook, relationships and styles become a tree, so they get less.
constexpr std::uint64_t kMaxPartBytes = 128ull << 20;
constexpr std::uint64_t kMaxTreePartBytes = 16ull << 20;
// The sheet size of the xlsx format, whose last cell is XFD1048576. References beyond it are
// refused in parse_cell_ref.
constexpr std::uint32_t kMaxColumns = 16384;
constexpr std::uint32_t kMaxRows = 1u << 20;

constexpr const char* kDefaultWorkbook = "xl/workbook.xml";
constexpr const char* kOfficeDocumentType = "/officeDocument";
constexpr const char* kSharedStringsType = "/sharedStrings";
// Column titles are short and among the first strings a sheet shares.
constexpr std::size_t kSharedWordsKept = 4096;
// A longer string still gets its entry in the numbers, but its words are not kept.
constexpr std::size_t kSharedWordBytes = 200;
constexpr const char* kStylesType = "/styles";

using ZipPtr = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// Gives zip_discard the exact function type that ZipPtr names. Discarding closes the archive
// without writing anything back.
void discard_zip(zip_t* archive) { zip_discard(archive); }

// Owns the open archive and reads whole parts from it by name. The size limit is passed with each
// read, because parts that become a tree are allowed less than streamed ones.
class XlsxArchive {
public:
    explicit XlsxArchive(const std::string& path) : archive_(nullptr, &discard_zip) {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (!archive) {
            // Separates a file that could not be opened or read from one that was read but is not
            // a zip, so the user gets the fitting message.
            if (error == ZIP_ER_OPEN || error == ZIP_ER_READ) throw Error("Não foi possível abrir o arquivo \"" + path + "\".");
            throw Error("O arquivo não é uma planilha .xlsx válida (não é um arquivo zip).");
        }
        archive_.reset(archive);
    }

    // Uses the same lookup as read, so a part found here is never reported as absent there. Index
    // 0 is a valid entry, hence the comparison with >= 0.
    bool has(const std::string& name) const { return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0; }

    // The part's bytes, or nothing when the part is absent.
    std::optional<std::string> read(const std::string& name, std::uint64_t limit) const {
        const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
        if (index < 0) return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        // The size declared in the archive allows an early refusal, before anything is
        // decompressed. It may be absent or wrong, so the loop below counts the real bytes again.
        if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > limit) {
            throw too_large(name, limit);
        }
        // The entry is closed by its own owner on every exit, including the throws in the loop,
        // and before the archive itself goes.
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
            zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0), &zip_fclose);
        if (!file) throw Error("A planilha está corrompida (parte \"" + excerpt(name) + "\" ilegível).");
        std::string bytes;
        char buffer[1 << 16];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
            if (got < 0) throw Error("A planilha está corrompida (parte \"" + excerpt(name) + "\" ilegível).");
            if (got == 0) break;
            // Checked before appending, so the string never grows past the limit; a part of
            // exactly limit bytes is accepted.
            if (bytes.size() + static_cast<std::uint64_t>(got) > limit) throw too_large(name, limit);
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

private:
    static Error too_large(const std::string& name, std::uint64_t limit) {
        // The shift turns bytes into megabytes: 16ull << 20 is shown as 16.
        return Error("A planilha é grande demais: a parte \"" + excerpt(name) + "\" passa de " + std::to_string(limit >> 20) +
                     " MB descompactada.");
    }
    ZipPtr archive_;
};

// Parses inside the given buffer, which pugixml modifies and keeps pointing into. The string must
// outlive the document and stay unchanged while nodes are in use, so callers declare it first.
void load_xml(pugi::xml_document& doc, std::string& bytes, const std::string& part) {
    const auto result = doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) throw Error("A planilha está corrompida (XML inválido em \"" + part + "\").");
}

// Keeps the trailing slash, so a name can be appended directly: "xl/workbook.xml" gives "xl/". A
// part at the root gives an empty string.
std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name stands for the package
// itself and gives "_rels/.rels".
std::string rels_of(const std::string& part) {
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

// A relationship target resolved against the folder of its source part, with ".." removed.
std::string resolve_target(const std::string& base_folder, const std::string& target) {
    // A leading slash means the target counts from the root of the package, so the base folder is
    // left out. With base "xl/", "/xl/styles.xml" and "styles.xml" both become "xl/styles.xml".
    std::string joined = !target.empty() && target.front() == '/' ? target.substr(1) : base_folder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const auto slash = joined.find('/', start);
        const std::string piece = joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            // A ".." with no folder left to leave is ignored, so the result cannot climb above the
            // package root.
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// The target is stored already resolved, as a full part name that can be passed to has or read.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

// A part without a relationships file gives an empty list, not an error, and the callers then fall
// back to the usual part names. The strings are copied out of the tree, since the document and its
// buffer end with this function.
std::vector<Relationship> read_relationships(const XlsxArchive& zip, const std::string& source_part) {
    const std::string rels_part = rels_of(source_part);
    auto bytes = zip.read(rels_part, kMaxTreePartBytes);
    if (!bytes) return {};
    pugi::xml_document doc;
    load_xml(doc, *bytes, rels_part);
    std::vector<Relationship> rels;
    for (const pugi::xml_node r : children_named(child_named(doc, "Relationships"), "Relationship")) {
        rels.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                        resolve_target(folder_of(source_part), r.attribute("Target").value())});
    }
    return rels;
}

// Only the end of the type is compared, because the Transitional and Strict forms of the format
// use different URI prefixes. The slash in the suffix makes it match a whole last segment.
bool type_ends_with(const std::string& type, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return type.size() >= n && type.compare(type.size() - n, n, suffix) == 0;
}

// Takes the first office document relationship whose target really exists, then the conventional
// path. Whatever it returns is present in the archive, and read_xlsx_table relies on that when it
// dereferences the bytes.
std::string find_workbook(const XlsxArchive& zip) {
    for (const auto& r : read_relationships(zip, "")) {
        if (type_ends_with(r.type, kOfficeDocumentType) && zip.has(r.target)) return r.target;
    }
    if (zip.has(kDefaultWorkbook)) return kDefaultWorkbook;
    throw Error("O arquivo não é uma planilha .xlsx válida (pasta de trabalho ausente).");
}

// A cell of type "s" holds a position in numbers, so the order and count must follow the items of
// the part. The keys of words are the same positions.
struct SharedStrings {
    std::vector<std::optional<double>> numbers;
    // The words among the first strings, which may title the columns.
    std::unordered_map<std::uint32_t, std::string> words;
};

// Shared strings are kept as what they parse to, and the first few words as they are; the part
// is streamed like a worksheet.
SharedStrings read_shared_strings(const XlsxArchive& zip, const std::string& part) {
    const auto bytes = zip.read(part, kMaxPartBytes);
    if (!bytes) return {};
    SharedStrings shared;
    auto& numbers = shared.numbers;
    XmlScanner scan(*bytes, part);
    bool in_item = false;
    bool in_phonetic = false;
    bool in_text = false;
    std::string text;
    for (auto event = scan.next(); event != XmlScanner::Event::EndOfDocument; event = scan.next()) {
        const std::string_view name = scan.name();
        if (event == XmlScanner::Event::StartElement) {
            if (name == "si") {
                in_item = true;
                text.clear();
            } else if (in_item && name == "rPh") {
                // Phonetic runs hold a reading aid for the text, with "t" elements of their own;
                // adding them would corrupt the string.
                in_phonetic = true;
            } else if (in_item && !in_phonetic && name == "t") {
                in_text = true;
            }
        } else if (event == XmlScanner::Event::Text) {
            // One item may split its text over several formatted runs, so the pieces are joined
            // until the item ends.
            if (in_text) text += scan.text();
        } else if (name == "t") {
            in_text = false;
        } else if (name == "rPh") {
            in_phonetic = false;
        } else if (name == "si") {
            in_item = false;
            // Every item adds one entry, even when it is empty or not a number; skipping one would
            // shift all later indexes.
            numbers.push_back(parse_cell_number(text));
            // The size already includes this item, so words are kept for indexes 0 to 4095.
            if (!numbers.back() && numbers.size() <= kSharedWordsKept && text.size() <= kSharedWordBytes) {
                shared.words.emplace(static_cast<std::uint32_t>(numbers.size() - 1), text);
            }
        }
    }
    return shared;
}

// "BC12" -> column 54 (0-based 54), row 11; false when the text is not a cell reference.
bool parse_cell_ref(const char* ref, std::uint32_t& row, std::uint32_t& column) {
    std::uint32_t col = 0;
    const char* p = ref;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // Letters are digits from 1 to 26 in base 26, and setting bit 0x20 folds upper case to
        // lower. "BC" gives 2 * 26 + 3 = 55, stored as 54.
        col = col * 26 + static_cast<std::uint32_t>((*p | 0x20) - 'a' + 1);
        // Testing inside the loop stops a long run of letters before col can overflow.
        if (col > kMaxColumns) return false;
        ++p;
    }
    std::uint32_t r = 0;
    const auto [end, ec] = std::from_chars(p, p + std::strlen(p), r);
    // Refuses missing letters, missing or overflowing digits, trailing characters and row 0. The
    // outputs are written only after this, so a refused reference leaves the caller's position as
    // it was.
    if (col == 0 || ec != std::errc() || *end != '\0' || r == 0 || r > kMaxRows) return false;
    row = r - 1;
    column = col - 1;
    return true;
}

// Accepts only a complete unsigned decimal number. Empty text, signs, spaces, trailing characters
// and overflow all give nullopt, so an absent attribute reads as no index.
std::optional<std::uint32_t> parse_index(const char* text) {
    std::uint32_t value = 0;
    const std::size_t n = std::strlen(text);
    const auto [end, ec] = std::from_chars(text, text + n, value);
    if (n == 0 || ec != std::errc() || end != text + n) return std::nullopt;
    return value;
}

// Holds references only, so the tables it is built from must live as long as the sheet is being
// read.
struct SheetContext {
    const std::vector<std::optional<double>>& shared;
    const std::unordered_map<std::uint32_t, std::string>& shared_words;
    const std::vector<bool>& date_styles;
};

// Collects one cell while its events arrive. Its text can come in several pieces, so it is
// interpreted only when the cell closes.
struct CellContent {
    std::string type;
    std::string style;
    bool has_value = false;
    std::string value;
    bool has_inline = false;
    std::string inline_text;
};

// The value of one cell: nullopt when it holds nothing; an empty number when it holds a value
// that is not numeric.
std::optional<std::optional<double>> cell_value(const CellContent& c, const SheetContext& ctx) {
    if (c.type == "inlineStr") {
        if (!c.has_inline || c.inline_text.empty()) return std::nullopt;
        return parse_cell_number(c.inline_text);
    }
    if (!c.has_value || c.value.empty()) return std::nullopt;
    if (c.type == "s") {
        const auto index = parse_index(c.value.c_str());
        // A bad index still means that the cell holds something, so it counts as a missing value
        // and not as a blank.
        if (!index || *index >= ctx.shared.size()) return std::optional<double>{};
        return ctx.shared[*index];
    }
    // Booleans, errors and ISO dates are filled cells without a usable number, even when their
    // text consists of digits: a true cell holds "1".
    if (c.type == "b" || c.type == "e" || c.type == "d") return std::optional<double>{};
    if (c.type == "str") return parse_cell_number(c.value);
    const auto style = parse_index(c.style.c_str());
    // A date is stored as a plain serial number, and only its style shows that it is one. A cell
    // without a style, or with one outside the table, is read as an ordinary number.
    if (style && *style < ctx.date_styles.size() && ctx.date_styles[*style]) return std::optional<double>{};
    return parse_cell_number(c.value);
}

// The words of a text cell, for the titles of the columns.
void add_words(const CellContent& c, const SheetContext& ctx, std::uint32_t row, std::uint32_t column, SheetCells& cells) {
    if (c.type == "inlineStr") {
        cells.add_text(row, column, c.inline_text);
    } else if (c.type == "str") {
        cells.add_text(row, column, c.value);
    } else if (c.type == "s") {
        if (const auto index = parse_index(c.value.c_str())) {
            if (const auto it = ctx.shared_words.find(*index); it != ctx.shared_words.end()) {
                cells.add_text(row, column, it->second);
            }
        }
    }
}

// Streams the worksheet: memory follows the cells that hold something, not the rows.
void read_sheet_cells(std::string_view xml, const std::string& part, const SheetContext& ctx, SheetCells& cells) {
    // The flags record which elements are open, so a "t" or "v" counts only in its proper place.
    // Rows and cells may omit their reference; next_row and next_column then supply the position
    // after the previous one.
    XmlScanner scan(xml, part);
    bool in_sheet_data = false;
    bool in_row = false;
    bool in_cell = false;
    bool cell_ok = false;
    bool in_value = false;
    bool in_inline = false;
    bool in_phonetic = false;
    bool in_inline_text = false;
    std::uint32_t next_row = 0;
    std::uint32_t row_index = 0;
    std::uint32_t next_column = 0;
    std::uint32_t cell_row = 0;
    std::uint32_t cell_column = 0;
    CellContent cell;
    for (auto event = scan.next(); event != XmlScanner::Event::EndOfDocument; event = scan.next()) {
        const std::string_view name = scan.name();
        if (event == XmlScanner::Event::StartElement) {
            if (name == "sheetData") {
                in_sheet_data = true;
            } else if (in_sheet_data && !in_row && name == "row") {
                in_row = true;
                row_index = next_row;
                // Row numbers in the file start at 1, so r="5" becomes index 4. A missing or
                // out-of-range number keeps the position that follows the previous row.
                if (const auto r = parse_index(scan.attribute("r").c_str()); r && *r >= 1 && *r <= kMaxRows) row_index = *r - 1;
                next_column = 0;
            } else if (in_row && !in_cell && name == "c") {
                in_cell = true;
                // Starts from a fresh cell, so no value or text carries over from the one before.
                cell = CellContent{scan.attribute("t"), scan.attribute("s"), false, {}, false, {}};
                cell_row = row_index;
                cell_column = next_column;
                const std::string ref = scan.attribute("r");
                // A valid reference replaces both the row and the column implied by position.
                // After "C2", a cell without a reference lands in column index 3.
                cell_ok = ref.empty() || parse_cell_ref(ref.c_str(), cell_row, cell_column);
                // The implied column needs its own check: after XFD it would be 16384, one past
                // the last.
                cell_ok = cell_ok && cell_column < kMaxColumns;
                if (cell_ok) next_column = cell_column + 1;
            } else if (in_cell && name == "v") {
                in_value = true;
                cell.has_value = true;
            } else if (in_cell && name == "is") {
                in_inline = true;
                cell.has_inline = true;
            } else if (in_inline && name == "rPh") {
                in_phonetic = true;
            } else if (in_inline && !in_phonetic && name == "t") {
                in_inline_text = true;
            }
        } else if (event == XmlScanner::Event::Text) {
            if (in_value) cell.value += scan.text();
            if (in_inline_text) cell.inline_text += scan.text();
        } else {
            if (name == "v") {
                in_value = false;
            } else if (name == "t") {
                in_inline_text = false;
            } else if (name == "rPh") {
                in_phonetic = false;
            } else if (name == "is") {
                in_inline = false;
            } else if (in_cell && name == "c") {
                in_cell = false;
                // A cell with a refused position is read to its end but not stored, and the cells
                // after it are still handled.
                if (cell_ok) {
                    // The outer optional tells a blank cell, which is skipped, from a filled one.
                    // The inner one is empty when the content is not a number, and only then are
                    // the words added.
                    if (const auto value = cell_value(cell, ctx)) {
                        cells.add(cell_row, cell_column, *value);
                        if (!*value) add_words(cell, ctx, cell_row, cell_column, cells);
                    }
                }
            } else if (in_row && !in_cell && name == "row") {
                in_row = false;
                // Counts on from the row's actual index, so rows without a number continue
                // correctly after a gap.
                next_row = row_index + 1;
            } else if (name == "sheetData") {
                in_sheet_data = false;
            }
        }
    }
}

}  // namespace

// Each table read here stays a local until the cells are done, because the sheet context and the
// scanner only refer to them. A missing sheet is an error, while missing shared strings or styles
// are accepted.
DataTable read_xlsx_table(const std::string& path) {
    const XlsxArchive zip(path);
    const std::string workbook_part = find_workbook(zip);
    auto workbook_bytes = zip.read(workbook_part, kMaxTreePartBytes);
    pugi::xml_document workbook;
    // The dereference relies on find_workbook, which returns only parts that exist. The bytes are
    // declared before the document, so they outlive it.
    load_xml(workbook, *workbook_bytes, workbook_part);

    const auto rels = read_relationships(zip, workbook_part);
    std::string sheet_part;
    // The first sheet in the workbook's order, which need not be the first worksheet file in the
    // archive. The sheet element gives only a relationship id, and the part name comes from the
    // matching relationship.
    const pugi::xml_node first_sheet = child_named(child_named(child_named(workbook, "workbook"), "sheets"), "sheet");
    if (first_sheet) {
        const std::string id = attribute_named(first_sheet, "id").value();
        for (const auto& r : rels) {
            if (r.id == id) sheet_part = r.target;
        }
    }
    // Covers a workbook without sheets, an id without a relationship and a target that is not in
    // the archive. It also makes the later dereference of the sheet's bytes valid.
    if (sheet_part.empty() || !zip.has(sheet_part)) throw Error("A planilha não tem nenhuma folha de dados legível.");

    // The conventional names beside the workbook apply unless a relationship names another part.
    std::string shared_part = folder_of(workbook_part) + "sharedStrings.xml";
    std::string styles_part = folder_of(workbook_part) + "styles.xml";
    for (const auto& r : rels) {
        if (type_ends_with(r.type, kSharedStringsType)) shared_part = r.target;
        if (type_ends_with(r.type, kStylesType)) styles_part = r.target;
    }
    const auto shared = read_shared_strings(zip, shared_part);
    std::vector<bool> date_styles;
    // Without a styles part the table stays empty, and no number is taken for a date.
    if (const auto styles = zip.read(styles_part, kMaxTreePartBytes)) date_styles = read_date_styles(*styles);

    const auto sheet_bytes = zip.read(sheet_part, kMaxPartBytes);
    SheetCells cells;
    read_sheet_cells(*sheet_bytes, sheet_part, SheetContext{shared.numbers, shared.words, date_styles}, cells);
    return cells.build_table();
}

}  // namespace velorim::experimental

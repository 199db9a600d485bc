/*
 * Pulls the boolean and error cells of the first listed sheet out of a binary .xls file held in
 * memory. CompoundFile rebuilds the workbook stream from the container's scattered sectors, and
 * xls_flag_cells() walks that stream record by record: first the globals, to find where the sheet
 * starts, then the sheet itself. open() has to succeed before stream() is called, since it loads
 * the tables that stream() follows. A file that is not such a container, or that holds no usable
 * sheet, gives an empty list.
 */
#include "core/experimental/readers/xls_flag_cells.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace velorim::experimental {

namespace {

// The eight bytes that open an OLE compound document.
constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Larger values are markers such as kEndOfChain and not sector numbers.
constexpr std::uint32_t kMaxSector = 0xFFFFFFFA;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kBoolErr = 0x0205;

template <typename T>
std::optional<T> read_at(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A compound document's sectors and allocation tables, read defensively.
class CompoundFile {
public:
    explicit CompoundFile(std::string_view file) : file_(file) {}

    // Loads the tables in dependency order: the allocation table's sector list, the table itself,
    // then the directory and the mini table, which are both chains through it.
    bool open() {
        if (!file_.starts_with(kSignature)) return false;
        const auto shift = read_at<std::uint16_t>(file_, 0x1E);
        const auto mini_shift = read_at<std::uint16_t>(file_, 0x20);
        // Shifts of 9 and 12 give sectors of 512 and 4096 bytes; the mini shift must be 6 because
        // kMiniSectorBytes is fixed at 64.
        if (!shift || (*shift != 9 && *shift != 12) || !mini_shift || *mini_shift != 6) return false;
        sector_bytes_ = std::size_t{1} << *shift;
        mini_cutoff_ = read_at<std::uint32_t>(file_, 0x38).value_or(4096);
        // The allocation table's own sectors: the header's list, then the chained extension.
        std::vector<std::uint32_t> fat_sectors;
        // The list starts at 0x4C and its 109 entries of four bytes end at byte 512; unused slots
        // hold markers and are skipped.
        for (std::size_t i = 0; i < kHeaderFatEntries; ++i) {
            const auto s = read_at<std::uint32_t>(file_, 0x4C + 4 * i);
            if (s && *s <= kMaxSector) fat_sectors.push_back(*s);
        }
        std::uint32_t extension = read_at<std::uint32_t>(file_, 0x44).value_or(kEndOfChain);
        // The hop limit ends a chain that loops back on itself, as a chain cannot be longer than
        // the file has sectors.
        for (std::size_t hops = 0; extension <= kMaxSector && hops < sector_count(); ++hops) {
            const std::string_view s = sector(extension);
            if (s.empty()) break;
            // The last slot of an extension sector links to the next one, so a 512-byte sector
            // lists 127 table sectors and not 128.
            for (std::size_t i = 0; i + 1 < sector_bytes_ / 4; ++i) {
                const auto entry = read_at<std::uint32_t>(s, 4 * i);
                if (entry && *entry <= kMaxSector) fat_sectors.push_back(*entry);
            }
            extension = read_at<std::uint32_t>(s, sector_bytes_ - 4).value_or(kEndOfChain);
        }
        for (const std::uint32_t s : fat_sectors) {
            const std::string_view bytes = sector(s);
            // Entries are appended in list order because the position in fat_ is the sector number
            // whose successor it holds.
            for (std::size_t i = 0; i < bytes.size() / 4; ++i) fat_.push_back(*read_at<std::uint32_t>(bytes, 4 * i));
        }
        directory_ = chain(read_at<std::uint32_t>(file_, 0x30).value_or(kEndOfChain), fat_, sector_bytes_,
                           [this](std::uint32_t s) { return sector(s); });
        const std::string mini_fat_bytes = chain(read_at<std::uint32_t>(file_, 0x3C).value_or(kEndOfChain), fat_,
                                                 sector_bytes_, [this](std::uint32_t s) { return sector(s); });
        for (std::size_t i = 0; i + 4 <= mini_fat_bytes.size(); i += 4) mini_fat_.push_back(*read_at<std::uint32_t>(mini_fat_bytes, i));
        return true;
    }

    // The stream of the first directory entry named `name` (UTF-16 in the file).
    std::string stream(std::u16string_view name) const {
        std::string root_stream;
        bool have_root = false;
        for (std::size_t at = 0; at + kDirectoryEntryBytes <= directory_.size(); at += kDirectoryEntryBytes) {
            const std::string_view entry = std::string_view(directory_).substr(at, kDirectoryEntryBytes);
            const std::uint8_t type = static_cast<std::uint8_t>(entry[0x42]);
            const std::uint32_t start = *read_at<std::uint32_t>(entry, 0x74);
            const std::uint32_t size = *read_at<std::uint32_t>(entry, 0x78);
            if (type == kRootEntry && !have_root) {
                // The root entry's chain is the container that small streams are cut from, so it
                // has to be met in the directory before a small stream is read.
                root_stream = chain(start, fat_, sector_bytes_, [this](std::uint32_t s) { return sector(s); });
                have_root = true;
            }
            if (type != kStreamEntry || !names_equal(entry, name)) continue;
            std::string bytes;
            // Streams below the cutoff live in 64-byte mini sectors and are linked by mini_fat_;
            // larger ones use ordinary sectors and fat_.
            if (size < mini_cutoff_) {
                const std::string_view mini(root_stream);
                bytes = chain(start, mini_fat_, kMiniSectorBytes, [mini](std::uint32_t s) {
                    return std::size_t{s} * kMiniSectorBytes < mini.size() ? mini.substr(std::size_t{s} * kMiniSectorBytes, kMiniSectorBytes)
                                                                           : std::string_view();
                });
            } else {
                bytes = chain(start, fat_, sector_bytes_, [this](std::uint32_t s) { return sector(s); });
            }
            // A chain yields whole units: a stream of 100 bytes comes back as two mini sectors,
            // 128 bytes, and is cut to 100.
            if (bytes.size() > size) bytes.resize(size);
            return bytes;
        }
        return {};
    }

private:
    static constexpr std::size_t kMiniSectorBytes = 64;

    std::size_t sector_count() const { return file_.size() / sector_bytes_; }

    std::string_view sector(std::uint32_t index) const {
        // The header takes up the first sector's space, so sector 0 starts at byte 512 when
        // sectors are 512 bytes long. A sector cut off by the end of the file comes back short,
        // and chain() stops there.
        const std::size_t offset = (std::size_t{index} + 1) * sector_bytes_;
        if (offset >= file_.size()) return {};
        return file_.substr(offset, sector_bytes_);
    }

    static bool names_equal(std::string_view entry, std::u16string_view name) {
        const auto length = read_at<std::uint16_t>(entry, 0x40);
        // The stored length is in bytes and includes the closing zero: "Workbook" has 8
        // characters, so 2 * 9 = 18.
        if (!length || *length != 2 * (name.size() + 1)) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (*read_at<std::uint16_t>(entry, 2 * i) != name[i]) return false;
        }
        return true;
    }

    // A chain of sectors concatenated; a loop or a link outside the table ends it.
    template <typename Sector>
    std::string chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t unit, Sector&& sector_of) const {
        std::string out;
        std::uint32_t s = start;
        // A chain without loops visits an entry at most once, so the table's size bounds the
        // number of hops.
        for (std::size_t hops = 0; s <= kMaxSector && s < table.size() && hops < table.size(); ++hops) {
            const std::string_view bytes = sector_of(s);
            if (bytes.size() < unit) break;
            out.append(bytes);
            s = table[s];
        }
        return out;
    }

    std::string_view file_;
    std::size_t sector_bytes_ = 512;
    std::uint32_t mini_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::string directory_;
};

}  // namespace

std::vector<FlagCell> xls_flag_cells(std::string_view file) {
    CompoundFile compound(file);
    if (!compound.open()) return {};
    std::string workbook = compound.stream(u"Workbook");
    // The stream goes by either name, and "Book" is tried only when the first is absent or empty.
    if (workbook.empty()) workbook = compound.stream(u"Book");
    const std::string_view records(workbook);
    // The workbook globals list the sheets; the first one's records start at its offset.
    std::optional<std::uint32_t> first_sheet;
    std::size_t at = 0;
    while (!first_sheet) {
        // A record is a two-byte type and a two-byte length, followed by that many bytes. Stepping
        // by 4 plus the length moves forward even for an empty record, so the walk ends at kEof or
        // where the data runs out.
        const auto type = read_at<std::uint16_t>(records, at);
        const auto length = read_at<std::uint16_t>(records, at + 2);
        if (!type || !length || *type == kEof) break;
        if (*type == kBoundSheet) first_sheet = read_at<std::uint32_t>(records, at + 4);
        at += 4 + std::size_t{*length};
    }
    std::vector<FlagCell> cells;
    if (!first_sheet) return cells;
    at = *first_sheet;
    // The offset comes from the file, so it is trusted only if a sheet's opening record stands
    // there; an offset past the end gives no value and fails the same test.
    if (read_at<std::uint16_t>(records, at) != kBof) return cells;
    for (;;) {
        const auto type = read_at<std::uint16_t>(records, at);
        const auto length = read_at<std::uint16_t>(records, at + 2);
        if (!type || !length || *type == kEof) break;
        // Eight bytes of content reach to the flag at offset 11, counting the four of the record
        // header.
        if (*type == kBoolErr && *length >= 8) {
            const auto row = read_at<std::uint16_t>(records, at + 4);
            const auto column = read_at<std::uint16_t>(records, at + 6);
            const auto value = read_at<std::uint8_t>(records, at + 10);
            const auto error = read_at<std::uint8_t>(records, at + 11);
            // The last byte tells what the one before it means: zero for a boolean, anything else
            // for an error code.
            if (row && column && value && error) cells.push_back({*row, *column, *value, *error != 0});
        }
        at += 4 + std::size_t{*length};
    }
    return cells;
}

}  // namespace velorim::experimental

/*
 * Encodes an image as an 8-bit RGB or RGBA PNG, building the whole file in memory before the
 * output path is opened. Each row is stored as its difference from the row above, all rows are
 * deflated as one stream, and each part is wrapped in a chunk with length, type and checksum. The
 * format fixes the order: signature, IHDR, pHYs if there is a resolution, IDAT, then IEND.
 */
#include "figure/png_writer.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <vector>

namespace velorim::figure {

namespace {

constexpr int kDeflateLevel = 1;
constexpr std::uint8_t kFilterUp = 2;
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kColourRgba = 6;
const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// Built on first use; initialisation of a function-local static is thread-safe, so concurrent
// writers can share the table.
const std::array<std::uint32_t, 256>& crc_table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Takes and returns the raw running state, without the inversions at start and end, so calls can
// be chained over separate buffers. put_chunk applies both inversions.
std::uint32_t crc_update(std::uint32_t c, const char* data, qsizetype n) {
    const auto& t = crc_table();
    for (qsizetype i = 0; i < n; ++i) c = t[(c ^ static_cast<std::uint8_t>(data[i])) & 0xFFu] ^ (c >> 8);
    return c;
}

// PNG integers are big-endian, so the bytes are shifted out by hand, whatever the byte order of
// the host.
void put_u32(QByteArray& out, std::uint32_t v) {
    out.append(static_cast<char>((v >> 24) & 0xFF));
    out.append(static_cast<char>((v >> 16) & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// type must have four characters.
void put_chunk(QByteArray& out, const char* type, const char* data, qsizetype n) {
    put_u32(out, static_cast<std::uint32_t>(n));
    out.append(type, 4);
    out.append(data, n);
    const std::uint32_t crc = crc_update(crc_update(0xFFFFFFFFu, type, 4), data, n);
    put_u32(out, crc ^ 0xFFFFFFFFu);
}

void put_chunk(QByteArray& out, const char* type, const QByteArray& data) {
    put_chunk(out, type, data.constData(), data.size());
}

}  // namespace

bool write_png(const QImage& source, const QString& path, QString* error) {
    const bool alpha = source.hasAlphaChannel();
    // Opaque figures are read straight from their 0xffRRGGBB pixels, without a converted copy.
    const QImage img = alpha ? source.convertToFormat(QImage::Format_RGBA8888)
                             : (source.format() == QImage::Format_RGB32
                                    ? source
                                    : source.convertToFormat(QImage::Format_RGB32));
    const int w = img.width();
    const int h = img.height();
    const int channels = alpha ? 4 : 3;
    const qsizetype row_bytes = static_cast<qsizetype>(w) * channels;
    // The buffer outlives the call, so later images on the same thread can reuse its memory. Old
    // content does no harm, because the loop below writes each byte of the resized buffer.
    thread_local QByteArray filtered;
    filtered.resize(static_cast<qsizetype>(h) * (row_bytes + 1));
    // The up filter treats the row above the first one as zeros, so prev must start zeroed.
    std::vector<std::uint8_t> prev(static_cast<std::size_t>(row_bytes), 0);
    std::vector<std::uint8_t> cur(static_cast<std::size_t>(row_bytes));
    for (int y = 0; y < h; ++y) {
        const uchar* row = img.constScanLine(y);
        if (alpha) {
            std::copy(row, row + row_bytes, cur.begin());
        } else {
            // RGB32 pixels are native-endian words, so channels are picked by value and not by
            // byte position; the fourth byte is dropped.
            const auto* px = reinterpret_cast<const QRgb*>(row);
            for (int x = 0; x < w; ++x) {
                cur[3 * x] = static_cast<std::uint8_t>(qRed(px[x]));
                cur[3 * x + 1] = static_cast<std::uint8_t>(qGreen(px[x]));
                cur[3 * x + 2] = static_cast<std::uint8_t>(qBlue(px[x]));
            }
        }
        char* dst = filtered.data() + static_cast<qsizetype>(y) * (row_bytes + 1);
        dst[0] = static_cast<char>(kFilterUp);
        for (qsizetype i = 0; i < row_bytes; ++i) {
            // The difference wraps modulo 256, which the decoder undoes: 3 below 250 is stored as
            // 9, and 250 + 9 wraps back to 3.
            dst[i + 1] = static_cast<char>(static_cast<std::uint8_t>(cur[i] - prev[i]));
        }
        // The current row becomes the reference for the next; the old one is fully overwritten
        // there.
        std::swap(prev, cur);
    }
    // qCompress writes a 4-byte length, then a plain zlib stream: what IDAT holds.
    const QByteArray zlib = qCompress(filtered, kDeflateLevel);

    QByteArray out(kSignature, sizeof kSignature);
    QByteArray ihdr;
    put_u32(ihdr, static_cast<std::uint32_t>(w));
    put_u32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.append(static_cast<char>(8));
    ihdr.append(static_cast<char>(alpha ? kColourRgba : kColourRgb));
    ihdr.append(3, '\0');  // deflate, adaptive filtering family, no interlace
    put_chunk(out, "IHDR", ihdr);
    // A resolution of zero in either direction leaves the chunk out.
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
        QByteArray phys;
        put_u32(phys, static_cast<std::uint32_t>(source.dotsPerMeterX()));
        put_u32(phys, static_cast<std::uint32_t>(source.dotsPerMeterY()));
        phys.append(static_cast<char>(1));  // unit: metre
        put_chunk(out, "pHYs", phys);
    }
    put_chunk(out, "IDAT", zlib.constData() + 4, zlib.size() - 4);
    put_chunk(out, "IEND", QByteArray());

    QFile file(path);
    // Opening empties an existing file, so a write that fails afterwards does not keep the old
    // image. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
        if (error != nullptr) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace velorim::figure

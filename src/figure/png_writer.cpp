#include "figure/png_writer.h"

#include <QFile>
#include <array>
#include <cstdint>

namespace velorim::figure {

namespace {

constexpr int kDeflateLevel = 2;
constexpr std::uint8_t kFilterUp = 2;
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kColourRgba = 6;
const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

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

std::uint32_t crc32(const QByteArray& type_and_data) {
    std::uint32_t c = 0xFFFFFFFFu;
    const auto& t = crc_table();
    for (char ch : type_and_data) c = t[(c ^ static_cast<std::uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_u32(QByteArray& out, std::uint32_t v) {
    out.append(static_cast<char>((v >> 24) & 0xFF));
    out.append(static_cast<char>((v >> 16) & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

void put_chunk(QByteArray& out, const char* type, const QByteArray& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    QByteArray body(type, 4);
    body.append(data);
    out.append(body);
    put_u32(out, crc32(body));
}

}  // namespace

bool write_png(const QImage& source, const QString& path, QString* error) {
    const bool alpha = source.hasAlphaChannel();
    const QImage img = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = img.width();
    const int h = img.height();
    const int channels = alpha ? 4 : 3;
    const qsizetype row_bytes = static_cast<qsizetype>(w) * channels;
    QByteArray filtered(static_cast<qsizetype>(h) * (row_bytes + 1), Qt::Uninitialized);
    for (int y = 0; y < h; ++y) {
        const auto* row = img.constScanLine(y);
        const auto* above = y > 0 ? img.constScanLine(y - 1) : nullptr;
        char* dst = filtered.data() + static_cast<qsizetype>(y) * (row_bytes + 1);
        dst[0] = static_cast<char>(kFilterUp);
        for (qsizetype i = 0; i < row_bytes; ++i) {
            dst[i + 1] = static_cast<char>(above ? static_cast<std::uint8_t>(row[i] - above[i]) : row[i]);
        }
    }
    // qCompress writes a 4-byte length, then a plain zlib stream: what IDAT holds.
    const QByteArray zlib = qCompress(filtered, kDeflateLevel).mid(4);

    QByteArray out(kSignature, sizeof kSignature);
    QByteArray ihdr;
    put_u32(ihdr, static_cast<std::uint32_t>(w));
    put_u32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.append(static_cast<char>(8));
    ihdr.append(static_cast<char>(alpha ? kColourRgba : kColourRgb));
    ihdr.append(3, '\0');  // deflate, adaptive filtering family, no interlace
    put_chunk(out, "IHDR", ihdr);
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
        QByteArray phys;
        put_u32(phys, static_cast<std::uint32_t>(source.dotsPerMeterX()));
        put_u32(phys, static_cast<std::uint32_t>(source.dotsPerMeterY()));
        phys.append(static_cast<char>(1));  // unit: metre
        put_chunk(out, "pHYs", phys);
    }
    put_chunk(out, "IDAT", zlib);
    put_chunk(out, "IEND", QByteArray());

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
        if (error != nullptr) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace velorim::figure

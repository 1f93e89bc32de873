/*
 * Writes a PNG by hand: scanlines of a diagonal gradient between two colours are filled,
 * compressed and wrapped in chunks that carry their own length and checksum. Both colours are cut
 * from one hash of the seed.
 */
#include "sample_images.h"

#include <QtEndian>
#include <array>

namespace vesk::standin {

namespace {

// The table is built on the first call, with one entry for each byte value. Starting from all ones
// and inverting at the end are part of the checksum PNG asks for.
quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> out{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            out[n] = c;
        }
        return out;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The length counts the data alone, but the checksum covers the type as well.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

} // namespace

QByteArray sampleImage(const QString &seed, int width, int height)
{
    // The fixed hash seed keeps Qt's per-process random seed out of the colours.
    const size_t hash = qHash(seed, 7);
    const auto channel = [&](int shift) { return int((hash >> shift) & 0xFF); };
    const int r0 = channel(0), g0 = channel(8), b0 = channel(16);
    const int r1 = 255 - channel(24), g1 = 255 - channel(32), b1 = 255 - channel(40);

    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            // Runs from 0 at the top left to 255 at the bottom right; the centre of a 3x3 picture
            // gets (127 + 127) / 2 = 127. The lower bound of 1 avoids dividing by zero for a
            // single row or column.
            const int t = (x * 255 / std::max(1, width - 1) + y * 255 / std::max(1, height - 1)) / 2;
            raw.append(char(r0 + (r1 - r0) * t / 255));
            raw.append(char(g0 + (g1 - g0) * t / 255));
            raw.append(char(b0 + (b1 - b0) * t / 255));
        }
    }
    QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
    header.append(char(8)); // bits per sample
    header.append(char(2)); // truecolour
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    // qCompress puts the length in front of a zlib stream; PNG wants the stream alone.
    const QByteArray deflated = qCompress(raw, 6).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", {});
}

} // namespace vesk::standin

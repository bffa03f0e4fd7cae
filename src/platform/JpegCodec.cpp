#include "platform/JpegCodec.h"

#include <QColorSpace>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// caller's recovery point instead of letting the library end the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings about damaged data are not ours to print; the decoder carries on like Qt's does.
void outputMessage(j_common_ptr) {}

void installErrorManager(ErrorManager &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = outputMessage;
}

// QImage::Format_RGB32 in memory: 0xffRRGGBB as one native 32-bit word.
constexpr J_COLOR_SPACE Rgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;

// One axis of the scaler: for each output pixel the first source pixel and an even number of
// weights (zero-padded), so that the inner loops can take the taps two at a time.
struct Axis {
    int taps = 2;                 // weights per output, even
    std::vector<int> first;       // first source index per output
    std::vector<int> used;        // weights that are not padding
    std::vector<int16_t> weights; // taps per output, summing to WeightOne

    // Maps outputs 0..outLen-1 evenly onto the source interval [a, b) of a source with srcLen
    // pixels. With reverse, output i takes the place of output outLen-1-i (a mirror image).
    void build(int outLen, double a, double b, int srcLen, bool reverse)
    {
        const double step = (b - a) / outLen;
        std::vector<std::vector<std::pair<int, double>>> all(static_cast<size_t>(outLen));
        int widest = 1;
        for (int i = 0; i < outLen; ++i) {
            const int k = reverse ? outLen - 1 - i : i;
            auto &list = all[size_t(i)];
            if (step > 1) {
                // Shrinking: each output is the average of the source area it covers.
                const double lo = a + k * step, hi = lo + step;
                const int p0 = std::clamp(int(std::floor(lo)), 0, srcLen - 1);
                const int p1 = std::clamp(int(std::ceil(hi)) - 1, p0, srcLen - 1);
                for (int p = p0; p <= p1; ++p) {
                    const double cover = std::min(hi, double(p + 1)) - std::max(lo, double(p));
                    if (cover > 0)
                        list.emplace_back(p, cover / step);
                }
                if (list.empty())
                    list.emplace_back(p0, 1.0);
            } else {
                // Growing (or same size): bilinear between the two nearest source centres.
                const double c = a + (k + 0.5) * step - 0.5;
                const double fl = std::floor(c);
                const double t = c - fl;
                const int p = std::clamp(int(fl), 0, srcLen - 1);
                const int q = std::clamp(int(fl) + 1, 0, srcLen - 1);
                if (p == q || t <= 0)
                    list.emplace_back(p, 1.0);
                else {
                    list.emplace_back(p, 1 - t);
                    list.emplace_back(q, t);
                }
            }
            widest = std::max(widest, int(list.size()));
        }
        taps = (widest + 1) & ~1;
        first.assign(size_t(outLen), 0);
        used.assign(size_t(outLen), 0);
        weights.assign(size_t(outLen) * taps, 0);
        for (int i = 0; i < outLen; ++i) {
            const auto &list = all[size_t(i)];
            first[size_t(i)] = list.front().first;
            used[size_t(i)] = int(list.size());
            int16_t *w = &weights[size_t(i) * taps];
            int sum = 0, biggest = 0;
            for (size_t t = 0; t < list.size(); ++t) {
                w[t] = int16_t(std::lround(list[t].second * WeightOne));
                sum += w[t];
                if (w[t] > w[biggest])
                    biggest = int(t);
            }
            // Rounding must not brighten or darken: the weights add up to exactly one.
            w[biggest] = int16_t(w[biggest] + (WeightOne - sum));
        }
    }
};

inline uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// One output row of bytes from n source rows, weighted per row: sum of rows[t] * w[t] / WeightOne.
// The sums are kept in 16 bits with 7 fractional bits: enough for 8-bit results, and twice as
// many bytes per instruction as 32-bit sums.
void verticalPass(uint8_t *out, const uint8_t *const *rows, const int16_t *w, int n, int bytes)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(1 << 6);
    __m128i wv[8];
    const int vn = std::min(n, 8);
    for (int t = 0; t < vn; ++t)
        wv[t] = _mm_set1_epi16(short(uint16_t(w[t] * (1 << (15 - WeightBits)))));   // 1.0 is 0x8000
    if (n == vn) {
        for (; x + 16 <= bytes; x += 16) {
            __m128i lo = round, hi = round;
            for (int t = 0; t < n; ++t) {
                // (a << 8) * w >> 16 = a * weight * 128, truncated
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + x));
                lo = _mm_add_epi16(lo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), wv[t]));
                hi = _mm_add_epi16(hi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), wv[t]));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                             _mm_packus_epi16(_mm_srli_epi16(lo, 7), _mm_srli_epi16(hi, 7)));
        }
    }
#endif
    for (; x < bytes; ++x) {
        int acc = 1 << (WeightBits - 1);
        for (int t = 0; t < n; ++t)
            acc += rows[t][x] * w[t];
        out[x] = clampByte(acc >> WeightBits);
    }
}

// Four output rows of verticalPass at once, each turned into a column of dst: pixel x of row m
// lands in dst row x, column col0 + m. Rows of `cols` pixels; the source rows may be read up to
// the next whole 16 bytes. False (nothing written) when a row has more taps than this handles.
bool verticalPassTurned4(uint8_t *dst, qsizetype dstStride, int col0, const uint8_t *const *const rows[4],
                         const int16_t *const w[4], const int n[4], int cols)
{
#if defined(__SSE2__)
    constexpr int MaxTaps = 4;
    for (int m = 0; m < 4; ++m)
        if (n[m] > MaxTaps)
            return false;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(1 << 6);
    __m128i wv[4][MaxTaps];
    for (int m = 0; m < 4; ++m)
        for (int t = 0; t < n[m]; ++t)
            wv[m][t] = _mm_set1_epi16(short(uint16_t(w[m][t] * (1 << (15 - WeightBits)))));
    uint8_t *base = dst + qsizetype(col0) * 4;
    for (int x = 0; x < cols; x += 4) {
        __m128i r[4];
        for (int m = 0; m < 4; ++m) {
            __m128i lo = round, hi = round;
            for (int t = 0; t < n[m]; ++t) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[m][t] + 4 * x));
                lo = _mm_add_epi16(lo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), wv[m][t]));
                hi = _mm_add_epi16(hi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), wv[m][t]));
            }
            r[m] = _mm_packus_epi16(_mm_srli_epi16(lo, 7), _mm_srli_epi16(hi, 7));
        }
        const __m128i ab0 = _mm_unpacklo_epi32(r[0], r[1]), ab1 = _mm_unpackhi_epi32(r[0], r[1]);
        const __m128i cd0 = _mm_unpacklo_epi32(r[2], r[3]), cd1 = _mm_unpackhi_epi32(r[2], r[3]);
        const __m128i px[4] = {_mm_unpacklo_epi64(ab0, cd0), _mm_unpackhi_epi64(ab0, cd0), _mm_unpacklo_epi64(ab1, cd1),
                               _mm_unpackhi_epi64(ab1, cd1)};
        const int count = std::min(4, cols - x);
        uint8_t *row = base + qsizetype(x) * dstStride;
        for (int k = 0; k < count; ++k, row += dstStride)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row), px[k]);
    }
    return true;
#else
    Q_UNUSED(dst); Q_UNUSED(dstStride); Q_UNUSED(col0); Q_UNUSED(rows); Q_UNUSED(w); Q_UNUSED(n); Q_UNUSED(cols);
    return false;
#endif
}

// One output row of 32-bit pixels from one source row, along the horizontal axis. The fourth
// byte of each pixel is the unused one of RGB32 and is set to 0xff.
void horizontalPass(uint32_t *out, const uint8_t *row, const Axis &axis, int outLen)
{
    const int n = axis.taps;
    const uint32_t opaque = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xff000000u : 0x000000ffu;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (WeightBits - 1));
    for (int i = 0; i < outLen; ++i) {
        const uint8_t *p = row + size_t(axis.first[size_t(i)]) * 4;
        const int16_t *w = &axis.weights[size_t(i) * n];
        __m128i acc = round;
        const int used = axis.used[size_t(i)];   // the padding pair past it weighs nothing
        for (int t = 0; t < used; t += 2) {
            // Two neighbouring pixels, channel by channel side by side: b0 b1 g0 g1 r0 r1 x0 x1.
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 4 * t));
            const __m128i mixed = _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
            const __m128i pair = _mm_set1_epi32(int((uint32_t(uint16_t(w[t + 1])) << 16) | uint16_t(w[t])));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(mixed, pair));
        }
        const __m128i v = _mm_srai_epi32(acc, WeightBits);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(v, v), zero);
        out[i] = uint32_t(_mm_cvtsi128_si32(packed)) | opaque;
    }
#else
    for (int i = 0; i < outLen; ++i) {
        const uint8_t *p = row + size_t(axis.first[size_t(i)]) * 4;
        const int16_t *w = &axis.weights[size_t(i) * n];
        uint8_t px[4];
        for (int c = 0; c < 4; ++c) {
            int acc = 1 << (WeightBits - 1);
            for (int t = 0; t < n; ++t)
                acc += p[4 * t + c] * w[t];
            px[c] = clampByte(acc >> WeightBits);
        }
        uint32_t v;
        std::memcpy(&v, px, 4);
        out[i] = v | opaque;
    }
#endif
}

// dst(row x, column k) = src(row k, column x) for k < rows, x < cols; src rows are srcStride
// pixels apart, dst rows dstStride bytes.
void transposeInto(uchar *dst, qsizetype dstStride, const uint32_t *src, qsizetype srcStride, int rows, int cols)
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= rows; k += 4) {
        const uint32_t *s0 = src + k * srcStride, *s1 = s0 + srcStride, *s2 = s1 + srcStride, *s3 = s2 + srcStride;
        int x = 0;
        for (; x + 4 <= cols; x += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + x));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s2 + x));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s3 + x));
            const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
            const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
            uchar *row = dst + x * dstStride + k * 4;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row), _mm_unpacklo_epi64(ab0, cd0));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + dstStride), _mm_unpackhi_epi64(ab0, cd0));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + 2 * dstStride), _mm_unpacklo_epi64(ab1, cd1));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + 3 * dstStride), _mm_unpackhi_epi64(ab1, cd1));
        }
        for (; x < cols; ++x) {
            auto *row = reinterpret_cast<uint32_t *>(dst + x * dstStride) + k;
            row[0] = s0[x];
            row[1] = s1[x];
            row[2] = s2[x];
            row[3] = s3[x];
        }
    }
#endif
    for (; k < rows; ++k)
        for (int x = 0; x < cols; ++x)
            reinterpret_cast<uint32_t *>(dst + x * dstStride)[k] = src[k * srcStride + x];
}

} // namespace

// Everything the decoder touches lives here, not on the stack of a function that a libjpeg
// error could jump across: after such a jump the destructor still frees it all.
struct JpegRegionReader::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    bool headerRead = false;
    QSize size;

    Axis horizontal, vertical;
    std::vector<uint8_t> ring;       // the last decoded rows, ringRows of them
    std::vector<uint8_t> mixed;      // the current vertical mix of decoded rows
    std::vector<uint8_t> strip;      // a scaled row on its way to becoming a column
    std::unique_ptr<uint8_t[]> turned;   // the scaled rows as columns, when the photo lies sideways
                                         // (every byte is written before it is read)
    std::vector<const uint8_t *> rowPointers;
    QImage out;

    ~State()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    bool readHeader(const QByteArray &data);
    bool decode(const QRect &source, ImageOrientation orientation, const QSize &uprightSize);
};

bool JpegRegionReader::State::readHeader(const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    if (data.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    cinfo.err = &err.pub;
    installErrorManager(err);
    if (setjmp(err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    created = true;
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    size = QSize(int(cinfo.image_width), int(cinfo.image_height));
    headerRead = true;
    return true;
}

bool JpegRegionReader::State::decode(const QRect &wanted, ImageOrientation orientation, const QSize &uprightSize)
{
    const QRect source = wanted.intersected(QRect(QPoint(0, 0), size));
    if (source.isEmpty() || uprightSize.isEmpty())
        return false;
    const bool sideways = isSideways(orientation);
    // The scaled part as stored (before turning): upright width and height swap when sideways.
    const int tw = sideways ? uprightSize.height() : uprightSize.width();
    const int th = sideways ? uprightSize.width() : uprightSize.height();
    bool flipX = false, flipY = false;
    switch (orientation) {
    case ImageOrientation::Up:
    case ImageOrientation::LeftMirrored: break;
    case ImageOrientation::UpMirrored:
    case ImageOrientation::Left: flipX = true; break;
    case ImageOrientation::Down:
    case ImageOrientation::RightMirrored: flipX = flipY = true; break;
    case ImageOrientation::DownMirrored:
    case ImageOrientation::Right: flipY = true; break;
    }

    if (setjmp(err.jump))
        return false;

    // The IDCT can shrink by M/8 almost for free; take the smallest M that still leaves at least
    // as many pixels as the output needs, so that the scaler below only ever shrinks further.
    int m = 8;
    for (int k = 1; k < 8; ++k)
        if (qint64(k) * source.width() >= qint64(8) * tw && qint64(k) * source.height() >= qint64(8) * th) {
            m = k;
            break;
        }
    cinfo.scale_num = unsigned(m);
    cinfo.scale_denom = 8;
    cinfo.out_color_space = Rgb32Space;
    jpeg_start_decompress(&cinfo);   // a colour space without a conversion to RGB ends here
    if (cinfo.output_components != 4)
        return false;

    const double fx = double(cinfo.output_width) / cinfo.image_width;
    const double fy = double(cinfo.output_height) / cinfo.image_height;
    const double x0 = source.left() * fx, x1 = (source.left() + source.width()) * fx;
    const double y0 = source.top() * fy, y1 = (source.top() + source.height()) * fy;
    const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
    const int ix0 = std::clamp(int(std::floor(x0)), 0, outW - 1);
    const int ix1 = std::clamp(int(std::ceil(x1)), ix0 + 1, outW);
    const int iy0 = std::clamp(int(std::floor(y0)), 0, outH - 1);
    const int iy1 = std::clamp(int(std::ceil(y1)), iy0 + 1, outH);

    // Only the columns of the part are decoded (widened by libjpeg to whole blocks), and the
    // rows above it are skipped without colour conversion.
    JDIMENSION cropX = JDIMENSION(ix0), cropW = JDIMENSION(ix1 - ix0);
    if (cropW < cinfo.output_width)
        jpeg_crop_scanline(&cinfo, &cropX, &cropW);
    else
        cropX = 0, cropW = cinfo.output_width;
    if (iy0 > 0 && jpeg_skip_scanlines(&cinfo, JDIMENSION(iy0)) != JDIMENSION(iy0))
        return false;
    const int rowLen = int(cropW);
    const int srcRows = iy1 - iy0;

    horizontal.build(tw, x0 - cropX, x1 - cropX, rowLen, flipX);
    vertical.build(th, y0 - iy0, y1 - iy0, srcRows, flipY);

    // Rows as long as the horizontal taps may reach (padding taps weigh nothing), rounded to
    // whole 16-byte blocks for the vertical pass.
    int reach = rowLen;
    for (int i = 0; i < tw; ++i)
        reach = std::max(reach, horizontal.first[size_t(i)] + horizontal.taps);
    const size_t rowBytes = (size_t(reach) * 4 + 15) & ~size_t(15);
    int ringRows = 1;
    for (int j = 0; j < th; ++j)
        ringRows = std::max(ringRows, vertical.used[size_t(j)]);
    if (sideways)
        for (int j = 0; j + 3 < th; ++j) {
            const int lo = std::min(vertical.first[size_t(j)], vertical.first[size_t(j + 3)]);
            const int hi = std::max(vertical.first[size_t(j)] + vertical.used[size_t(j)],
                                    vertical.first[size_t(j + 3)] + vertical.used[size_t(j + 3)]);
            ringRows = std::max(ringRows, hi - lo);
        }
    ++ringRows;   // the row being decoded while the oldest still counts
    ring.assign(rowBytes * size_t(ringRows), 0);
    mixed.assign(rowBytes, 0);
    rowPointers.assign(size_t(vertical.taps), nullptr);

    out = QImage(uprightSize, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    uchar *const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    // Sideways, the stored rows become the picture's columns: the vertical pass over the
    // decoded rows runs first, its rows are turned into columns of `turned`, and the second axis
    // is scaled by a vertical pass over those rows, so that no pass has to work pixel by pixel.
    const qsizetype turnedStride = qsizetype(th) * 4;
    if (sideways) {
        strip.assign(rowBytes, 0);
        turned.reset(new uint8_t[size_t(rowLen) * size_t(turnedStride)]);
    }

    // The scaled rows in the order their source rows arrive: top down, or bottom up when the
    // vertical axis is mirrored.
    int next = 0;   // outputs done, in arrival order
    auto outputIndex = [&](int done) { return flipY ? th - 1 - done : done; };
    // Sideways, four rows at a time go straight into `turned`, without the strip.
    auto groupReady = [&](int done, int r) {
        const int j = outputIndex(done + 3);
        return vertical.first[size_t(j)] + vertical.used[size_t(j)] - 1 <= r;
    };
    const uint8_t *groupRows[4][8];
    auto turnFour = [&](int done) {
        const uint8_t *const *rows[4];
        const int16_t *weights[4];
        int counts[4];
        // Columns in ascending order: arrivals run backwards when the vertical axis is mirrored.
        const int col0 = flipY ? outputIndex(done + 3) : outputIndex(done);
        for (int m = 0; m < 4; ++m) {
            const int j = col0 + m;
            const int firstRow = vertical.first[size_t(j)];
            counts[m] = vertical.used[size_t(j)];
            if (counts[m] > 8)
                return false;
            for (int t = 0; t < counts[m]; ++t)
                groupRows[m][t] = ring.data() + size_t((firstRow + t) % ringRows) * rowBytes;
            rows[m] = groupRows[m];
            weights[m] = &vertical.weights[size_t(j) * vertical.taps];
        }
        return verticalPassTurned4(turned.get(), turnedStride, col0, rows, weights, counts, rowLen);
    };
    for (int r = 0; r < srcRows && next < th; ++r) {
        JSAMPROW dst = ring.data() + size_t(r % ringRows) * rowBytes;
        if (jpeg_read_scanlines(&cinfo, &dst, 1) != 1)
            return false;
        while (next < th) {
            if (sideways && next % 4 == 0 && next + 4 <= th) {
                if (!groupReady(next, r))
                    break;
                if (turnFour(next)) {
                    next += 4;
                    continue;
                }
            }
            const int j = outputIndex(next);
            const int firstRow = vertical.first[size_t(j)];
            const int used = vertical.used[size_t(j)];
            if (firstRow + used - 1 > r)
                break;
            for (int t = 0; t < used; ++t)
                rowPointers[size_t(t)] = ring.data() + size_t((firstRow + t) % ringRows) * rowBytes;
            const int16_t *w = &vertical.weights[size_t(j) * vertical.taps];
            if (sideways) {
                // A row the four-row pass did not take: scaled, then turned into column j alone.
                verticalPass(strip.data(), rowPointers.data(), w, used, int(rowBytes));
                transposeInto(turned.get() + qsizetype(j) * 4, turnedStride, reinterpret_cast<const uint32_t *>(strip.data()),
                              qsizetype(rowBytes / 4), 1, rowLen);
            } else {
                verticalPass(mixed.data(), rowPointers.data(), w, used, int(rowBytes));
                horizontalPass(reinterpret_cast<uint32_t *>(outBits + j * outStride), mixed.data(), horizontal, tw);
            }
            ++next;
        }
    }
    if (next < th)
        return false;
    if (sideways) {
        // Row i of the upright picture mixes the turned rows (stored columns) of its taps.
        std::vector<const uint8_t *> &taps = rowPointers;
        taps.resize(size_t(std::max(horizontal.taps, vertical.taps)));
        for (int i = 0; i < tw; ++i) {
            const int first = horizontal.first[size_t(i)];
            const int used = horizontal.used[size_t(i)];
            for (int t = 0; t < used; ++t)
                taps[size_t(t)] = turned.get() + qsizetype(first + t) * turnedStride;
            verticalPass(outBits + i * outStride, taps.data(), &horizontal.weights[size_t(i) * horizontal.taps], used,
                         int(turnedStride));
        }
    }
    // The rows below the part are never decoded.
    jpeg_abort_decompress(&cinfo);
    return true;
}

JpegRegionReader::JpegRegionReader(const QByteArray &data) : d_(std::make_unique<State>())
{
    d_->readHeader(data);
}

JpegRegionReader::~JpegRegionReader() = default;

QSize JpegRegionReader::size() const { return d_->headerRead ? d_->size : QSize(); }

QImage JpegRegionReader::readUpright(const QRect &source, ImageOrientation orientation, const QSize &uprightSize)
{
    if (!d_->headerRead)
        return {};
    d_->headerRead = false;   // the decoder's state is used up either way
    if (!d_->decode(source, orientation, uprightSize))
        return {};
    return std::move(d_->out);
}

// --- encoding ---

namespace {

// The compressed data goes straight into a QByteArray that grows as needed.
struct ByteArrayDestination {
    jpeg_destination_mgr pub;
    QByteArray *out;
};

void initDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<ByteArrayDestination *>(cinfo->dest);
    dest->pub.next_output_byte = reinterpret_cast<JOCTET *>(dest->out->data());
    dest->pub.free_in_buffer = size_t(dest->out->size());
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<ByteArrayDestination *>(cinfo->dest);
    const qsizetype full = dest->out->size();
    dest->out->resize(full * 2);
    dest->pub.next_output_byte = reinterpret_cast<JOCTET *>(dest->out->data()) + full;
    dest->pub.free_in_buffer = size_t(full);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<ByteArrayDestination *>(cinfo->dest);
    dest->out->resize(dest->out->size() - qsizetype(dest->pub.free_in_buffer));
}

struct Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    ByteArrayDestination dest{};
    std::vector<JSAMPROW> rows;
    bool created = false;

    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }

    bool run(const QImage &image, J_COLOR_SPACE space, int components, int quality, QByteArray *out)
    {
        cinfo.err = &err.pub;
        installErrorManager(err);
        if (setjmp(err.jump))
            return false;
        jpeg_create_compress(&cinfo);
        created = true;
        const int w = image.width(), h = image.height();
        // Room for a typical photo at once; the buffer doubles when it is not enough.
        out->resize(std::max<qsizetype>(16384, qsizetype(w) * h / 4));
        dest.out = out;
        dest.pub.init_destination = initDestination;
        dest.pub.empty_output_buffer = emptyOutputBuffer;
        dest.pub.term_destination = termDestination;
        cinfo.dest = &dest.pub;
        cinfo.image_width = JDIMENSION(w);
        cinfo.image_height = JDIMENSION(h);
        cinfo.input_components = components;
        cinfo.in_color_space = space;
        jpeg_set_defaults(&cinfo);
        // The density Qt's writer records, so that files look the same to other readers.
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(std::clamp(qRound(image.dotsPerMeterX() * 2.54 / 100.0), 1, 65535));
        cinfo.Y_density = UINT16(std::clamp(qRound(image.dotsPerMeterY() * 2.54 / 100.0), 1, 65535));
        jpeg_set_quality(&cinfo, quality, TRUE);
        rows.resize(size_t(h));
        for (int y = 0; y < h; ++y)
            rows[size_t(y)] = const_cast<JSAMPROW>(image.constScanLine(y));   // read only
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height)
            jpeg_write_scanlines(&cinfo, rows.data() + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
        jpeg_finish_compress(&cinfo);
        return true;
    }
};

} // namespace

bool encodeJpegDirect(const QImage &image, int quality, QByteArray *out)
{
    if (image.isNull() || !out || !image.textKeys().isEmpty() || image.colorSpace().isValid())
        return false;
    J_COLOR_SPACE space;
    int components;
    switch (image.format()) {
    case QImage::Format_RGB32:
        space = Rgb32Space;
        components = 4;
        break;
    case QImage::Format_RGB888:
        space = JCS_RGB;
        components = 3;
        break;
    default:
        return false;
    }
    QByteArray data;
    Encoder encoder;
    if (!encoder.run(image, space, components, std::clamp(quality, 0, 100), &data))
        return false;
    *out = std::move(data);
    return true;
}

} // namespace kit

#include "platform/graphics/PixmanDrawing.h"

#include "platform/foundation/PixelLayout.h"
#include "platform/graphics/PixmanImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace marvolen::graphics {
namespace {

using foundation::bytesPerPixel;

// Image pixels on each side of a piece's own that its bilinear samples may reach, with room for the
// fixed-point rounding of the sample positions.
constexpr std::int64_t filterMargin = 2;
// The largest scale factor a 16.16 transform entry holds.
constexpr double maxFixedScale = 32767.0;

// The first pixel whose centre lies at or after the edge, within [0, limit]. A pixel's centre is half a
// pixel past its index.
int firstPixelFrom(double edge, int limit) {
    const double index = std::ceil(edge - 0.5);
    return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(limit)));
}

// One axis of one piece: target pixels [targetStart, targetEnd) sample image pixels [viewStart, viewEnd).
// Target pixel targetStart + i samples the view at scale * (origin + i + 0.5) + offset.
struct Span {
    int targetStart;
    int targetEnd;
    std::int64_t viewStart;
    std::int64_t viewEnd;
    double scale;
    double offset;
    int origin;
};

// How the target pixels [first, last) of one axis are cut into spans. The image is sourceLength pixels
// long along the axis; target pixel t samples it at (t + 0.5) * scale + offset.
std::vector<Span> spansOf(std::int64_t sourceLength, int first, int last, double scale, double offset,
                          int pieceSide) {
    const bool scaleFits = scale <= maxFixedScale;
    if (sourceLength <= pieceSide && last - first <= pieceSide && scaleFits &&
        std::abs(offset) <= pieceSide) {
        // The whole drawing at once, with the transform of the target's own coordinates.
        return {{first, last, 0, sourceLength, scale, offset, first}};
    }
    // The piece of a target pixel: that of the first image pixel its bilinear sample reads.
    const auto pieceOf = [&](int t) {
        const double position = std::floor((t + 0.5) * scale + offset - 0.5);
        return static_cast<std::int64_t>(std::clamp(position, 0.0, static_cast<double>(sourceLength - 1))) /
               pieceSide;
    };
    std::vector<Span> spans;
    for (int start = first; start < last;) {
        const std::int64_t piece = pieceOf(start);
        int end = start + 1;
        // A scale beyond the fixed-point range gets a span per target pixel, whose transform then needs
        // no scale at all.
        if (scaleFits) {
            while (end < last && end - start < pieceSide && pieceOf(end) == piece) ++end;
        }
        const std::int64_t viewStart = std::max<std::int64_t>(0, piece * pieceSide - filterMargin);
        const std::int64_t viewEnd = std::min(sourceLength, (piece + 1) * pieceSide + filterMargin);
        const double spanScale = scaleFits ? scale : 1.0;
        // The sample of target pixel start, (start + 0.5) * scale + offset, read in the view's coordinates
        // as 0.5 * spanScale + spanOffset.
        const double spanOffset = (start + 0.5) * scale + offset - static_cast<double>(viewStart) - 0.5 * spanScale;
        spans.push_back({start, end, viewStart, viewEnd, spanScale, spanOffset, 0});
        start = end;
    }
    return spans;
}

// A pixman view of part of the bitmap's pixels, or null when pixman cannot make it. Pixman only reads a
// source image, so the pixels are never written through the view.
PixmanImage sourceView(const ImageBitmap& bitmap, const Span& columns, const Span& rows) {
    // An opaque source lets pixman turn OVER into a plain copy.
    const pixman_format_code_t format = bitmap.isOpaque() ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    const std::uint8_t* first = bitmap.data() + static_cast<std::size_t>(rows.viewStart) * bitmap.bytesPerRow() +
                                static_cast<std::size_t>(columns.viewStart) * bytesPerPixel;
    auto* pixels = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(first));
    return PixmanImage{pixman_image_create_bits(format, static_cast<int>(columns.viewEnd - columns.viewStart),
                                                static_cast<int>(rows.viewEnd - rows.viewStart), pixels,
                                                static_cast<int>(bitmap.bytesPerRow()))};
}

static_assert(bytesPerPixel * 8 == PIXMAN_FORMAT_BPP(PIXMAN_a8r8g8b8));

} // namespace

bool drawImageInPieces(pixman_image_t* target, int width, int height, const Rect& rect, const ImageBitmap& bitmap,
                       int pieceSide) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height) || !(rect.width > 0) || !(rect.height > 0)) {
        return true;
    }
    // The rectangle in memory's own terms: x to the right, y down from the first row.
    const double left = rect.x;
    const double top = height - (rect.y + rect.height);
    const int x0 = firstPixelFrom(left, width);
    const int x1 = firstPixelFrom(left + rect.width, width);
    const int y0 = firstPixelFrom(top, height);
    const int y1 = firstPixelFrom(top + rect.height, height);
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    if (bitmap.data() == nullptr || bitmap.width() == 0 || bitmap.height() == 0 || bitmap.bytesPerRow() > INT_MAX) {
        return false;
    }
    const double sourceWidth = bitmap.width();
    const double sourceHeight = bitmap.height();
    const bool fitsOnePiece = bitmap.width() <= static_cast<std::uint32_t>(pieceSide) &&
                              bitmap.height() <= static_cast<std::uint32_t>(pieceSide) &&
                              x1 - x0 <= pieceSide && y1 - y0 <= pieceSide;

    if (rect.width == sourceWidth && rect.height == sourceHeight && left == std::floor(left) &&
        top == std::floor(top) && fitsOnePiece) {
        // Whole pixels onto whole pixels: no transform, no filter; for an opaque image a plain copy.
        const Span whole{x0, x1, 0, bitmap.width(), 1, 0, 0};
        const Span wholeRows{y0, y1, 0, bitmap.height(), 1, 0, 0};
        const PixmanImage source = sourceView(bitmap, whole, wholeRows);
        if (!source) {
            return false;
        }
        pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, target,
                                 static_cast<int>(x0 - left), static_cast<int>(y0 - top), 0, 0, x0, y0, x1 - x0,
                                 y1 - y0);
        return true;
    }

    // Target pixel (x, y) samples the image at ((x + 0.5) * scaleX + offsetX, (y + 0.5) * scaleY + offsetY).
    const double scaleX = sourceWidth / rect.width;
    const double scaleY = sourceHeight / rect.height;
    const std::vector<Span> columns = spansOf(bitmap.width(), x0, x1, scaleX, -left * scaleX, pieceSide);
    const std::vector<Span> rows = spansOf(bitmap.height(), y0, y1, scaleY, -top * scaleY, pieceSide);
    for (const Span& rowSpan : rows) {
        for (const Span& columnSpan : columns) {
            const PixmanImage source = sourceView(bitmap, columnSpan, rowSpan);
            if (!source) {
                return false;
            }
            pixman_f_transform mapping;
            pixman_f_transform_init_scale(&mapping, columnSpan.scale, rowSpan.scale);
            mapping.m[0][2] = columnSpan.offset;
            mapping.m[1][2] = rowSpan.offset;
            pixman_transform fixedMapping;
            if (!pixman_transform_from_pixman_f_transform(&fixedMapping, &mapping) ||
                !pixman_image_set_transform(source.get(), &fixedMapping)) {
                return false;
            }
            pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
            // Extending the edge pixels keeps the borders from fading towards transparent black; inside
            // the image the view's margin holds the neighbours the filter reads.
            pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
            pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, target, columnSpan.origin,
                                     rowSpan.origin, 0, 0, columnSpan.targetStart, rowSpan.targetStart,
                                     columnSpan.targetEnd - columnSpan.targetStart,
                                     rowSpan.targetEnd - rowSpan.targetStart);
        }
    }
    return true;
}

} // namespace marvolen::graphics

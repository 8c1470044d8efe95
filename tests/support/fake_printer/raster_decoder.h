#pragma once

#include <QByteArray>
#include <QImage>

namespace test {

// The image a printer would print from a stream: every raster bit image (GS v 0) in it,
// stacked top to bottom, as black dots on white. Other commands are skipped. A malformed or
// truncated raster command gives a null image.
QImage decodeRaster(const QByteArray& stream);

// The same thresholding the printer sees, for comparison: black where a dot prints.
QImage thresholded(const QImage& image);

} // namespace test

#pragma once

#include <optional>

#include <QImage>
#include <QString>

namespace test {

// A symbol found on a printed or painted image, as a scanner at the till would read it.
struct ReadCode {
    enum class Format { code128, qrCode };
    Format format;
    QString text;
};

// Reads the first Code 128 or QR code on the image (ZXing's reader); none when there is none.
std::optional<ReadCode> readCode(const QImage& image);

} // namespace test

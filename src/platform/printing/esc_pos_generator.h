#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Builds the ESC/POS commands the till sends to thermal printers. Each call returns the bytes
// of one command; the generator remembers the alignment it last set, so alignment is only
// emitted when it changes (a fresh generator is left aligned, as a printer after reset).
class EscPosGenerator {
public:
    enum class Align { left, center, right };

    // The most rows one raster command can carry: its height is two bytes.
    static constexpr int maxRasterBandHeight = 0xFFFF;

    // One line of text in Latin-1 (other characters print as '?'): absolute position 0, the
    // alignment when it changes, Kanji mode off, the text and a line feed.
    QByteArray text(const QString& line, Align align = Align::left);

    // The image as centred raster bit images (GS v 0): one command per band of at most
    // maxRasterBandHeight rows, each row padded to whole bytes. Transparent pixels are white;
    // a dot prints where the luminance 0.299 R + 0.587 G + 0.114 B is below 128.
    QByteArray imageRaster(const QImage& image);

    // ESC d n: prints and feeds n lines.
    QByteArray feed(int lines);

    // Five line feeds to move the last printed row past the blade, then GS V 0: full cut.
    QByteArray cut();

    // The packed rows alone, top row first, (width + 7) / 8 bytes per row, 1 = dot, the
    // leftmost pixel in the most significant bit.
    static QByteArray rasterRows(const QImage& image);

private:
    QByteArray alignment(Align align);

    Align m_align = Align::left;
};

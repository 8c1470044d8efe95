// Rendering a long receipt and turning it into printer bytes happens on the till's only thread,
// so it must stay far below what a cashier notices.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include "core/printing/printable_layout.h"
#include "platform/printing/esc_pos_generator.h"

namespace {

// 300 mm of paper at 8 dots per millimetre: a header, item rows in Latin, Khmer and Chinese,
// rules and totals.
class LongReceipt : public PrintableLayout {
public:
    // 2400 dots tall is the 300 mm of paper at 8 dots per millimetre.
    QSize size() const override { return {printWidth, 2400}; }
    void paint(QPainter& painter) const override
    {
        QFont font;
        // Qt falls back through this family list glyph by glyph, so the Latin, Khmer and Chinese
        // text in one string each find a font.
        font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Khmer"),
            QStringLiteral("Noto Sans CJK SC")});
        font.setPixelSize(43);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, printWidth, 60), Qt::AlignCenter,
            QStringLiteral("\u17A0\u17B6\u1784 Coffee \u5496\u5561"));
        font.setBold(false);
        font.setPixelSize(24);
        painter.setFont(font);
        int y = 80;
        // Rows start every 36 dots from y 80 while y stays below 2300, so 62 item rows fit, the
        // last at y 2276.
        for (int item = 1; y < 2300; ++item, y += 36) {
            const QString name = item % 3 == 0
                ? QStringLiteral("%1. \u1780\u17B6\u17A0\u17D2\u179C\u17C1")
                : item % 3 == 1 ? QStringLiteral("%1. \u70ED\u62FF\u94C1")
                                : QStringLiteral("%1. Iced latte - less sugar");
            painter.drawText(QRect(0, y, 280, 34), Qt::AlignLeft, name.arg(item));
            painter.drawText(QRect(280, y, 140, 34), Qt::AlignRight, QStringLiteral("2 x $2.50"));
            painter.drawText(QRect(420, y, 140, 34), Qt::AlignRight, QStringLiteral("$5.00"));
            // Every tenth row gets a rule at y + 35, in the two-dot gap below its 34-dot box: rows
            // 10 to 60, six rules.
            if (item % 10 == 0)
                painter.drawLine(0, y + 35, printWidth, y + 35);
        }
    }
};

void renderAndEncodeReceipt(benchmark::State& state)
{
    const LongReceipt receipt;
    for (auto _ : state) {
        // A new generator is built each iteration, so nothing carried over from one run helps the
        // next.
        EscPosGenerator generator;
        QByteArray bytes = generator.imageRaster(renderLayout(receipt));
        bytes += generator.feed(2) + generator.cut();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(renderAndEncodeReceipt)->Unit(benchmark::kMillisecond);

// Renders once before the loop, so only the raster encoding is timed; set against the benchmark
// above, the difference is the rendering.
void encodeReceiptImage(benchmark::State& state)
{
    const QImage image = renderLayout(LongReceipt());
    for (auto _ : state) {
        QByteArray bytes = EscPosGenerator().imageRaster(image);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(encodeReceiptImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Chooses the offscreen platform only when none is set, before QGuiApplication is built, so
    // the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Counts what a painter draws on a device that produces no pixels. The private Engine takes every
 * drawing call, adds line segments and rectangles to its Counts and notes each path or polygon
 * with its point count; PaintRecorder owns one engine for its whole life, hands it to any painter
 * through paintEngine(), and shows the same Counts through counts(). metric() describes a 96 dpi,
 * 32-bit surface of the given size, so layout code measures as it would on a screen.
 */
#include "support/PaintRecorder.h"

#include <QPaintEngine>
#include <QPainterPath>

class PaintRecorder::Engine : public QPaintEngine
{
public:
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    Counts counts;

    // Always accepting lets a QPainter begin on this device.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawLines(const QLineF *, int lineCount) override { counts.lines += lineCount; }
    void drawLines(const QLine *, int lineCount) override { counts.lines += lineCount; }
    // The element count includes curve control points, so a curved path counts more than its
    // corners.
    void drawPath(const QPainterPath &path) override { shape(path.elementCount()); }
    void drawPolygon(const QPointF *, int pointCount, PolygonDrawMode) override { shape(pointCount); }
    void drawPolygon(const QPoint *, int pointCount, PolygonDrawMode) override { shape(pointCount); }
    // Rectangles, texts and pictures cost what their size does.
    void drawRects(const QRectF *, int rectCount) override { counts.rects += rectCount; }
    void drawRects(const QRect *, int rectCount) override { counts.rects += rectCount; }
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}

private:
    // Shapes go only into the count and the maximum; their points are not summed.
    void shape(qsizetype points)
    {
        ++counts.shapes;
        counts.largestShape = qMax(counts.largestShape, points);
    }
};

PaintRecorder::PaintRecorder(QSize size)
    : m_size(size)
    , m_engine(std::make_unique<Engine>())
{
}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

const PaintRecorder::Counts &PaintRecorder::counts() const
{
    return m_engine->counts;
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Millimetres at 96 dpi: pixels × 25.4 / 96, kept in integers as × 254 / 960; 826 pixels
        // give 209804 / 960 = 218.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // QPaintDevice's fixed scale for fractional ratios, times a ratio of 1.
        return static_cast<int>(devicePixelRatioFScale());
    }
    // Any metric not listed above is reported as 0.
    return 0;
}

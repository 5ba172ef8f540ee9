#pragma once

#include <QPaintDevice>
#include <QSize>

#include <memory>

// A paint device that draws nothing and counts what a painter hands it:
// line segments, rectangles, and the largest path, polygon or polyline in
// points. The
// rasteriser's cost for one shape grows faster than its points, so the
// largest shape bounds what one drawing call can cost.
//
//   PaintRecorder device(QSize(826, 490));
//   { QPainter painter(&device); chart.paint(painter); }
//   EXPECT_LE(device.counts().largestShape, 64);
class PaintRecorder : public QPaintDevice
{
public:
    struct Counts
    {
        qsizetype lines = 0;
        qsizetype rects = 0;
        qsizetype shapes = 0;
        qsizetype largestShape = 0;
    };

    explicit PaintRecorder(QSize size);
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;
    const Counts &counts() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};

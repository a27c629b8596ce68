#pragma once
// A paint device that keeps the texts drawn on it, each with where it starts and how wide it
// is, and draws nothing: what a cell shows can be checked as text, not as pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>

#include <vector>

class TextPaintRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        qreal left = 0;
        qreal right = 0;
    };

    const std::vector<Text> &Texts() const { return engine_.texts; }
    // The texts in the order drawn, joined.
    QString Joined() const
    {
        QString out;
        for (const Text &t : engine_.texts)
            out += t.text;
        return out;
    }

    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2000;
        case PdmHeight: return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            texts.push_back({item.text(), p.x(), p.x() + item.width()});
        }
        Type type() const override { return User; }
        std::vector<Text> texts;
    };
    mutable Engine engine_;
};

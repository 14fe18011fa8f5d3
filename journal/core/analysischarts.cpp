/*
 * Draws the analysis's question chart and mark chart with QPainter and turns either one into PNG
 * bytes. Each draw function writes a title with drawTitle and a key or summary line under it. It
 * then gets the plot rectangle from drawAxes and draws its bars with drawBar, saving and restoring
 * the painter so the caller's pen, brush and font survive. png paints into an image scaled by
 * kChartScale, so all drawing code works in points of kChartSize. questionChartPng and
 * markChartPng only pass the matching draw function to png.
 */
#include "journal/core/analysischarts.h"

#include "shared/lang.h"
#include "shared/usererror.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace journal {
namespace {

const QColor kInk(Qt::black);
const QColor kGrid(0xc8, 0xc8, 0xc8);
const QColor kDark(0x50, 0x50, 0x50);
const QColor kMiddle(0x9a, 0x9a, 0x9a);
// Text size in pixels for every chart font, and the spacing used between a chart's parts.
constexpr qreal kTextPixels = 11;
constexpr qreal kGap = 6;

// The style hint lets Qt fall back to some sans-serif font where Liberation Sans is not installed;
// the pixel size is truncated to a whole number, so the 13-pixel title stays 13.
QFont chartFont(bool bold = false, qreal pixels = kTextPixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(pixels));
    font.setBold(bold);
    return font;
}

// A bar filled with a grey, or white with a black hatch over it; always outlined in black.
void drawBar(QPainter &p, const QRectF &bar, const QColor &fill, Qt::BrushStyle hatch = Qt::NoBrush)
{
    // A zero height draws nothing, not even the outline, so a question with no figure, or a figure
    // of 0, leaves an empty slot.
    if (bar.height() <= 0)
        return;
    p.setPen(Qt::NoPen);
    // A hatched bar is first filled white, so its pattern lies over white and not over grid lines
    // already drawn under it.
    p.setBrush(hatch == Qt::NoBrush ? fill : QColor(Qt::white));
    p.drawRect(bar);
    if (hatch != Qt::NoBrush) {
        p.setBrush(QBrush(kInk, hatch));
        p.drawRect(bar);
    }
    // The outline is drawn last and with no brush, so it sits over both the fill and the hatch.
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar);
}

// Draws a key square 0.8 of the line height, centred on the text line, then its label; right must
// not be null and receives the x where the next key may start.
void drawKey(QPainter &p, QPointF at, const QColor &fill, Qt::BrushStyle hatch, const QString &text, qreal *right)
{
    const QFontMetricsF metrics(p.font());
    const qreal box = metrics.height() * 0.8;
    drawBar(p, QRectF(at.x(), at.y() + (metrics.height() - box) / 2, box, box), fill, hatch);
    p.setPen(kInk);
    // The two extra points of width keep the label's last letter from being clipped by its box.
    const QRectF label(at.x() + box + 4, at.y(), metrics.horizontalAdvance(text) + 2, metrics.height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text);
    *right = label.right() + 12;
}

// The plot's frame: horizontal grid lines at each step with their labels on the left, the axes in
// black. Returns the plot's rectangle.
QRectF drawAxes(QPainter &p, const QRectF &area, qreal top, double maximum, double step,
                const std::function<QString(double)> &label, qreal bottomLabels)
{
    p.setFont(chartFont());
    const QFontMetricsF metrics(p.font());
    // The label column is as wide as the wider of the labels for the maximum and for 0, e.g.
    // "100%" against "0%" on the question chart.
    const qreal labelWidth = std::max(metrics.horizontalAdvance(label(maximum)), metrics.horizontalAdvance(label(0)));
    // The plot starts half a line below top, because the top label is centred on the top grid line
    // and would otherwise rise above top.
    const QRectF plot(area.left() + labelWidth + kGap, top + metrics.height() / 2, 0, 0);
    QRectF r = plot;
    r.setRight(area.right() - kGap);
    r.setBottom(area.bottom() - bottomLabels);
    // With no room, or nothing to scale, the rectangle is returned without grid or axes; callers
    // check its size before drawing bars.
    if (r.width() <= 0 || r.height() <= 0 || maximum <= 0)
        return r;
    // The 1e-9 tolerance keeps the last grid line at the maximum when repeated additions of step
    // drift just past it; 0 to 100 by 20 gives six lines.
    for (double value = 0; value <= maximum + 1e-9; value += step) {
        const qreal y = r.bottom() - r.height() * value / maximum;
        p.setPen(QPen(kGrid, 0.6));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.setPen(kInk);
        p.drawText(QRectF(area.left(), y - metrics.height() / 2, labelWidth, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label(value));
    }
    // The axes are drawn after the grid, so the black line at 0 covers the grey one.
    p.setPen(QPen(kInk, 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
    return r;
}

// Returns the y two points below the title line, where the next line starts.
qreal drawTitle(QPainter &p, const QRectF &area, const QString &title)
{
    p.setFont(chartFont(true, kTextPixels + 2));
    p.setPen(kInk);
    const qreal height = QFontMetricsF(p.font()).height();
    p.drawText(QRectF(area.left(), area.top(), area.width(), height), Qt::AlignLeft | Qt::AlignVCenter, title);
    return area.top() + height + 2;
}

QByteArray png(const std::function<void(QPainter &, const QRectF &)> &draw)
{
    // The check fails both under a plain QCoreApplication and with no application object at all.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw UserError(LangText(QStringLiteral("anNeedsGui"), QStringLiteral("Для диаграмм нужен QGuiApplication")));
    // With 460×230 points and a scale of 3, the image is 1380×690 pixels.
    QImage image(kChartSize * kChartScale, QImage::Format_RGB32);
    // The image is filled white first, so everything the charts leave unpainted is white.
    image.fill(Qt::white);
    {
        // The painter lives in its own scope, so painting has ended before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(kChartScale, kChartScale);
        // The drawing area is the chart less 8 points at each side and 6 at top and bottom,
        // 444×218 points.
        draw(painter, QRectF(QPointF(0, 0), QSizeF(kChartSize)).adjusted(8, 6, -8, -6));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Draws the title, a key line, a 0 to 100 % axis with 20 % steps, and then two bars per question
// in test.questions order.
void drawQuestionChart(QPainter &p, const QRectF &area, const TestAnalysis &test, const AnalysisTexts &texts)
{
    p.save();
    qreal top = drawTitle(p, area, texts.questionsChart);
    p.setFont(chartFont());
    const QFontMetricsF metrics(p.font());
    qreal right = area.left();
    drawKey(p, QPointF(right, top), kDark, Qt::NoBrush, texts.facility, &right);
    drawKey(p, QPointF(right, top), kDark, Qt::BDiagPattern, texts.meanScore, &right);
    p.drawText(QRectF(right, top, area.right() - right, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               texts.markedLegend);
    // The plot begins below the key line.
    top += metrics.height() + kGap;

    const QRectF plot = drawAxes(
        p, area, top, 100, 20, [](double v) { return QString::number(qRound(v)) + u'%'; }, metrics.height() + 4);
    const qsizetype count = test.questions.size();
    if (count > 0 && plot.width() > 0 && plot.height() > 0) {
        // The lines the marks stand at: nearly no one right (20 %) and nearly all right (90 %).
        p.setPen(QPen(kInk, 0.8, Qt::DashLine));
        // The dashed lines are drawn before the bars, so the bars cover them.
        for (double limit : {20.0, 90.0}) {
            const qreal y = plot.bottom() - plot.height() * limit / 100;
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        const qreal slot = plot.width() / count;
        // Each slot holds the facility bar left of its centre and the mean bar right of it, each
        // 36 % of the slot and at most 28 points wide.
        const qreal bar = std::min(slot * 0.36, 28.0);
        // Numbers that would run into each other are shown at every k-th question only.
        const qreal widest = QFontMetricsF(chartFont(true)).horizontalAdvance(QString::number(count) + u'*');
        // The widest label is the bold count with its star; e.g. a width of 20 in slots of 10
        // points gives ceil(22 / 10) = 3, so every third question is numbered.
        const int every = std::max(1, int(std::ceil((widest + 2) / slot)));
        for (qsizetype i = 0; i < count; ++i) {
            const QuestionStats &q = test.questions[i];
            const qreal centre = plot.left() + slot * (i + 0.5);
            const auto height = [&](std::optional<double> share) { return share ? plot.height() * *share : 0.0; };
            const qreal facility = height(q.facility());
            // The mean score runs from 0 to 100, so it is divided by 100 to become a share of the
            // plot's height like the facility.
            const qreal mean = height(q.meanScore() ? std::optional<double>(*q.meanScore() / 100) : std::nullopt);
            drawBar(p, QRectF(centre - bar, plot.bottom() - facility, bar, facility), kDark);
            drawBar(p, QRectF(centre, plot.bottom() - mean, bar, mean), kDark, Qt::BDiagPattern);
            // A marked question's number is written even off the every-k step.
            if (i % every != 0 && !q.marked())
                continue;
            p.setFont(chartFont(q.marked()));
            p.setPen(kInk);
            // The number's box spans k slots centred on the question, so a label shown only at
            // every k-th question has the room of all of them.
            p.drawText(QRectF(centre - slot * every / 2, plot.bottom() + 2, slot * every, metrics.height()),
                       Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(q.question) + (q.marked() ? QStringLiteral("*") : QString()));
        }
    }
    p.restore();
}

// Draws the title, a line with the percent summary and the pupil count, the axis caption, then a
// bar per mark in marks.bars order.
void drawMarkChart(QPainter &p, const QRectF &area, const MarkDistribution &marks, const AnalysisTexts &texts)
{
    p.save();
    qreal top = drawTitle(p, area, texts.marksTitle);
    p.setFont(chartFont());
    const QFontMetricsF metrics(p.font());
    p.setPen(kInk);
    p.drawText(QRectF(area.left(), top, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               percentSummary(marks, texts) + QStringLiteral("; ") + texts.pupilsAxis + QStringLiteral(": ") +
                   QString::number(marks.pupils));
    top += metrics.height() + kGap;

    int most = 0;
    for (const MarkBar &bar : marks.bars)
        most = std::max(most, bar.count);
    // Whole pupils on the scale, five steps at most, and a line of room above the tallest bar.
    const int step = std::max(1, (most + 4) / 5);
    // For most = 12 the step is 3 and the maximum ((12 + 3) / 3) × 3 = 15, one step above the
    // tallest bar; for most = 0 both are 1, so the scale is never zero.
    const int maximum = std::max(step, ((most + step) / step) * step);
    // The plot starts a line lower than the caption drawn at top just after it.
    const QRectF plot = drawAxes(
        p, area, top + metrics.height(), maximum, step, [](double v) { return QString::number(qRound(v)); },
        metrics.height() + 4);
    p.setPen(kInk);
    p.drawText(QRectF(area.left(), top, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               texts.pupilsAxis);
    const qsizetype count = marks.bars.size();
    if (count > 0 && plot.width() > 0 && plot.height() > 0) {
        const qreal slot = plot.width() / count;
        const qreal width = std::min(slot * 0.6, 48.0);
        for (qsizetype i = 0; i < count; ++i) {
            const MarkBar &m = marks.bars[i];
            const qreal centre = plot.left() + slot * (i + 0.5);
            const qreal height = plot.height() * m.count / maximum;
            const QRectF bar(centre - width / 2, plot.bottom() - height, width, height);
            // The bar with an empty mark gathers the marks that are no number; it gets the cross
            // hatch and the otherMarks caption.
            const bool other = m.mark.isEmpty();
            drawBar(p, bar, kMiddle, other ? Qt::DiagCrossPattern : Qt::NoBrush);
            p.setFont(chartFont(true));
            p.setPen(kInk);
            // The count is written just above the bar's top, so a count of 0 stands on the axis.
            p.drawText(QRectF(centre - slot / 2, bar.top() - metrics.height() - 1, slot, metrics.height()),
                       Qt::AlignHCenter | Qt::AlignBottom, QString::number(m.count));
            p.setFont(chartFont());
            p.drawText(QRectF(centre - slot / 2, plot.bottom() + 2, slot, metrics.height()),
                       Qt::AlignHCenter | Qt::AlignTop, other ? texts.otherMarks : m.mark);
        }
    }
    p.restore();
}

QByteArray questionChartPng(const TestAnalysis &test, const AnalysisTexts &texts)
{
    // The lambda captures by reference; png calls it before returning, so test and texts are still
    // alive.
    return png([&](QPainter &p, const QRectF &area) { drawQuestionChart(p, area, test, texts); });
}

QByteArray markChartPng(const MarkDistribution &marks, const AnalysisTexts &texts)
{
    return png([&](QPainter &p, const QRectF &area) { drawMarkChart(p, area, marks, texts); });
}

} // namespace journal

/*
 * Draws and drives the start-up splash window: a title and a progress bar over a vertical gradient
 * of kBands bands, running from the palette's button colour at the top to white. The caller
 * advances it with setProgress and ends it with closeSoon.
 */
#include "editor/ui/splash.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace editor {

QColor splashBand(int band, const QColor &top)
{
    // Blends each channel linearly. Band 0 gives the top colour and band kBands − 1 gives 255.
    // Example: a channel of 200 at band 128 gives 200 + 55 × 128 / 255 = 227 with integer
    // division.
    const auto mix = [band](int from) { return from + (255 - from) * band / (TViewForm::kBands - 1); };
    return QColor(mix(top.red()), mix(top.green()), mix(top.blue()));
}

TViewForm::TViewForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ViewForm"));
    setFixedSize(kSize);
    auto *title = new QLabel(QStringLiteral("Редактор тестов"), this);
    QFont font = title->font();
    font.setPointSize(18);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    PB1 = new QProgressBar(this);
    PB1->setRange(0, 100);
    PB1->setTextVisible(false);
    PB1->setFixedHeight(12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->addWidget(title, 1);
    layout->addWidget(PB1);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TViewForm::setProgress(int percent)
{
    PB1->setValue(percent);
    // Handling pending events other than user input lets the bar repaint while start-up work keeps
    // the event loop busy, without acting on clicks or keys in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TViewForm::closeSoon()
{
    QTimer::singleShot(1500, this, &QWidget::close);
}

void TViewForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor top = palette().color(QPalette::Button);
    // Bands of equal height; the last takes what is left.
    for (int band = 0; band < kBands; ++band) {
        // Integer division puts 96 rows under 256 bands, so many bands get zero height; std::max
        // gives each band at least one row, and a later band paints over an earlier band on the
        // same row.
        const int y = height() * band / kBands;
        const int next = height() * (band + 1) / kBands;
        p.fillRect(0, y, width(), std::max(1, next - y), splashBand(band, top));
    }
}

} // namespace editor

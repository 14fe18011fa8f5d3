// The splash window shown while the editor starts: the title over a gradient, and the progress.
#pragma once

#include <QColor>
#include <QWidget>

class QProgressBar;

namespace editor {

// Band `band` (0 … 255, from the top) of the splash gradient from `top` to white.
QColor splashBand(int band, const QColor &top);

class TViewForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{473, 96};
    static constexpr int kBands = 256;

    explicit TViewForm(QWidget *parent = nullptr);
    void setProgress(int percent);
    // Closes the window 1.5 s from now.
    void closeSoon();

    QProgressBar *PB1;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor

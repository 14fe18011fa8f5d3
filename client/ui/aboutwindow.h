// The pupil program's about window: the product's name and version over a gradient, gone as soon as
// another window is activated.
#pragma once

#include <QWidget>

namespace ui {
class Label;
class Recaptioner;
} // namespace ui

namespace client {

class TfrmAbout : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{320, 180};

    explicit TfrmAbout(QWidget *parent = nullptr);

    // Shows the window centred on the screen and gives it the focus.
    void popUp();

    void LLang(ui::Recaptioner &r);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showVersion(const QString &word);

    ui::Label *lblProduct;
    ui::Label *lblVersion;
};

} // namespace client

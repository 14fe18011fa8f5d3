/*
 * Shows a frameless about dialog with the product name and compiled-in version over a gradient.
 * popUp centres and activates it, losing activation closes it, and LLang recaptions its title and
 * version word.
 */
#include "client/ui/aboutwindow.h"

#include "client/core/testlayout.h"
#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/llang.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace client {

TfrmAbout::TfrmAbout(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(LangText(QStringLiteral("frmAbout"), QStringLiteral("О программе")));
    setFixedSize(kSize);

    lblProduct = ui::named(new ui::Label(QStringLiteral("Velorium"), this), QStringLiteral("lblProduct"));
    QFont title = lblProduct->font();
    title.setBold(true);
    title.setPixelSize(32);
    lblProduct->setFont(title);
    lblProduct->setAlignment(Qt::AlignCenter);
    lblVersion = ui::named(new ui::Label(this), QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    showVersion(LangText(QStringLiteral("frmAboutlblVersion"), QStringLiteral("Версия")));

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addStretch(1);
}

void TfrmAbout::showVersion(const QString &word)
{
    lblVersion->setText(word + u' ' + QStringLiteral(VELORIUM_VERSION));
}

void TfrmAbout::popUp()
{
    // Centring is skipped when no screen is known.
    if (screen())
        move(screen()->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TfrmAbout::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmAbout"));
    showVersion(r.text(QStringLiteral("frmAboutlblVersion"), QStringLiteral("Версия")));
}

bool TfrmAbout::event(QEvent *event)
{
    // Any other window becoming active dismisses the dialog; the check keeps hidden dialogs from
    // being closed again.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}

void TfrmAbout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TColor buttonFace = draw::fromQColor(palette().color(QPalette::Button));
    // The background is painted band by band from the button face colour toward white.
    for (const Band &band : gradientFill(rect(), buttonFace, 0xFFFFFF, 0))
        painter.fillRect(band.rect, draw::toQColor(band.colour));
}

} // namespace client

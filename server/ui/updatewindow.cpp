/*
 * Runs an UpdateCheck and shows, for the server, the client and the translator, either a clickable
 * address or a "no update" line in the same grid cell. The check button hides old results and
 * starts the check. Stage signals update the status line. Finished fills the lines and failed
 * reports an error, and both re-enable the button. A real hide cancels the check and clears the
 * results, and a real show re-captions the window and resets the status. Link labels are not
 * buttons, so this dialog filters their mouse releases and passes the text to m_openLink after
 * checking its scheme.
 */
#include "server/ui/updatewindow.h"

#include "shared/lang.h"
#include "shared/ui/llang.h"

#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace server {
namespace {

ui::Label *linkLine(QWidget *parent, const QString &name)
{
    // Links start blue, underlined and hidden, and showResults reveals the ones for which a newer
    // version exists.
    auto *link = ui::named(new ui::Label(parent), name);
    // The text comes from the update server: never read it as markup.
    link->setTextFormat(Qt::PlainText);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    link->hide();
    return link;
}

ui::Label *noUpdateLine(QWidget *parent, const QString &name)
{
    auto *line = ui::named(new ui::Label(QStringLiteral("Обновление не требуется"), parent), name);
    line->hide();
    return line;
}

} // namespace

TfrmUpd::TfrmUpd(const QString &root, QWidget *parent)
    : QDialog(parent), m_check(new UpdateCheck(root, this)),
      m_openLink([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("frmUpd"));
    setWindowTitle(QStringLiteral("Проверка обновлений"));
    resize(420, 200);

    auto *layout = new QVBoxLayout(this);
    lblstate = ui::named(new ui::Label(LangText(QStringLiteral("updNoInfo"), QStringLiteral("Нет информации")), this),
                         QStringLiteral("lblstate"));
    layout->addWidget(lblstate);

    lblserv = linkLine(this, QStringLiteral("lblserv"));
    lblclient = linkLine(this, QStringLiteral("lblclient"));
    lbltrans = linkLine(this, QStringLiteral("lbltrans"));
    lblsno = noUpdateLine(this, QStringLiteral("lblsno"));
    lblcno = noUpdateLine(this, QStringLiteral("lblcno"));
    lbltno = noUpdateLine(this, QStringLiteral("lbltno"));
    auto *units = new QGridLayout;
    // Each row ties a caption's object name to its pair of result lines. LLang later looks up
    // those object names ("Label1".."Label3") with findChild.
    const struct
    {
        const char16_t *name;
        const char16_t *caption;
        ui::Label *link;
        ui::Label *none;
    } rows[] = {{u"Label1", u"Для Сервера:", lblserv, lblsno},
                {u"Label2", u"Для Клиента:", lblclient, lblcno},
                {u"Label3", u"Для Транслятора:", lbltrans, lbltno}};
    int row = 0;
    for (const auto &r : rows) {
        units->addWidget(ui::named(new ui::Label(QString::fromUtf16(r.caption), this), QString::fromUtf16(r.name)), row,
                         0);
        // Only one of the two lines is ever shown, in the same place.
        units->addWidget(r.link, row, 1);
        units->addWidget(r.none, row, 1);
        // The dialog watches each link's events, and eventFilter turns a left-button release on it
        // into linkClick.
        r.link->installEventFilter(this);
        ++row;
    }
    units->setColumnStretch(1, 1);
    layout->addLayout(units);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    btnchk = ui::named(new ui::BitmapButton(QStringLiteral("Проверить"), this), QStringLiteral("btnchk"));
    btnchk->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    auto *btnok = ui::named(new ui::BitmapButton(QStringLiteral("OK"), this), QStringLiteral("btnok"));
    btnok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    buttons->addStretch();
    buttons->addWidget(btnchk);
    buttons->addWidget(btnok);
    layout->addLayout(buttons);

    connect(btnchk, &QPushButton::clicked, this, &TfrmUpd::btnchkClick);
    connect(btnok, &QPushButton::clicked, this, &QDialog::accept);
    // These signals come from m_check, which this window owns and which the destructor disconnects
    // before cancelling it.
    connect(m_check, &UpdateCheck::stageReached, this, &TfrmUpd::stageReached);
    connect(m_check, &UpdateCheck::finished, this, &TfrmUpd::showResults);
    connect(m_check, &UpdateCheck::failed, this, [this](const QString &message) {
        btnchk->setEnabled(true);
        ui::error(this, message);
    });
}

TfrmUpd::~TfrmUpd()
{
    // The check goes with the window's children, after this window has stopped being one.
    m_check->disconnect(this);
    // The disconnect above comes first, so any finished or failed signal that cancel may emit
    // cannot reach the slots of a window that is being destroyed.
    m_check->cancel();
}

void TfrmUpd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, keeps the status text and captions
    // as they are. Only an explicit show re-captions the window and resets the status.
    if (event->spontaneous())
        return;
    ui::Recaptioner r;
    LLang(r);
    lblstate->setText(LangText(QStringLiteral("updNoInfo"), QStringLiteral("Нет информации")));
}

void TfrmUpd::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this);
    // The key is the prefix "frmUpd" plus the object name, for example "frmUpdbtnchk". A name with
    // no matching child is skipped.
    for (const char *name : {"Label1", "Label2", "Label3", "lblsno", "lblcno", "lbltno", "btnchk", "btnok"})
        if (QObject *control = findChild<QObject *>(QString::fromLatin1(name)))
            r.caption(control, QStringLiteral("frmUpd") + QString::fromLatin1(name));
}

void TfrmUpd::hideEvent(QHideEvent *event)
{
    // A minimised window is hidden spontaneously; only a closed one stops the check.
    if (!event->spontaneous()) {
        m_check->cancel();
        hideResults();
        btnchk->setEnabled(true);
    }
    QDialog::hideEvent(event);
}

bool TfrmUpd::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release of the left button counts as a click. Returning true consumes it, and any
    // other event or widget goes to QDialog.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (const ui::Label *link : {lblserv, lblclient, lbltrans})
            if (watched == link) {
                linkClick(link);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUpd::hideResults()
{
    for (ui::Label *line : {lblserv, lblclient, lbltrans, lblsno, lblcno, lbltno})
        line->hide();
}

void TfrmUpd::btnchkClick()
{
    ui::guarded(this, [this] {
        hideResults();
        m_check->start();
    });
    // The button is disabled only while the check is still running after start. If start failed or
    // finished at once, the button stays usable.
    btnchk->setEnabled(!m_check->isRunning());
}

void TfrmUpd::linkClick(const ui::Label *link)
{
    ui::guarded(this, [&] {
        const QString text = link->text();
        // fromUserInput gives a bare host name an http scheme and turns a local path into a file
        // URL. A file URL fails the scheme test below, so a text such as a drive path is refused
        // with a UserError.
        const QUrl url = QUrl::fromUserInput(text);
        // The text comes from the network: only a web address is handed to the desktop, never a local
        // file or another program's scheme.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"ftp"))
            throw UserError(QStringLiteral("Это не веб-адрес: \"%1\"").arg(text));
        if (!m_openLink(url))
            throw UserError(QStringLiteral("Не удаётся открыть \"%1\"").arg(text));
    });
}

void TfrmUpd::stageReached(UpdateCheck::Stage stage)
{
    switch (stage) {
    case UpdateCheck::Stage::Connecting:
        lblstate->setText(LangText(QStringLiteral("updConnecting"), QStringLiteral("Подключаемся ...")));
        break;
    case UpdateCheck::Stage::NoConnection:
        lblstate->setText(LangText(QStringLiteral("updNoConnection"), QStringLiteral("Подключение не найдено!")));
        break;
    case UpdateCheck::Stage::Connected:
        lblstate->setText(LangText(QStringLiteral("updConnected"), QStringLiteral("Подключение установлено!")));
        break;
    case UpdateCheck::Stage::Updated:
        lblstate->setText(LangText(QStringLiteral("updUpdated"), QStringLiteral("Информация обновлена!")));
        break;
    }
}

void TfrmUpd::showResults(const QList<UnitUpdate> &units)
{
    btnchk->setEnabled(true);
    for (const UnitUpdate &u : units) {
        // Any unit other than Server or Client is shown in the translator row. A unit missing from
        // the list keeps both of its lines hidden, as btnchkClick left them.
        ui::Label *link = u.unit == config::RootConfig::Unit::Server   ? lblserv
                          : u.unit == config::RootConfig::Unit::Client ? lblclient
                                                                       : lbltrans;
        ui::Label *none = link == lblserv ? lblsno : link == lblclient ? lblcno : lbltno;
        if (u.newer) {
            link->setText(u.text);
            link->show();
        } else {
            none->show();
        }
    }
}

} // namespace server

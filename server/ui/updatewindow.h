// The update window: asks the update server which units have a newer version and links to them.
#pragma once

#include "server/core/updatecheck.h"

#include <QDialog>

#include <functional>

class QUrl;

namespace ui {
class Recaptioner;
class BitmapButton;
class Label;
} // namespace ui

namespace server {

class TfrmUpd : public QDialog
{
    Q_OBJECT
public:
    // Opens a link's text, normally a download address, with the desktop's default program.
    using LinkOpener = std::function<bool(const QUrl &)>;

    explicit TfrmUpd(const QString &root, QWidget *parent = nullptr);
    ~TfrmUpd() override;

    UpdateCheck &check() { return *m_check; }
    void setLinkOpener(LinkOpener opener) { m_openLink = std::move(opener); }

    void btnchkClick();
    void linkClick(const ui::Label *link);
    // Re-captions the window in the current language; it runs whenever the window is shown.
    void LLang(ui::Recaptioner &r);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideResults();
    void stageReached(UpdateCheck::Stage stage);
    void showResults(const QList<UnitUpdate> &units);

    UpdateCheck *m_check;
    LinkOpener m_openLink;

    ui::Label *lblstate;
    ui::Label *lblserv;
    ui::Label *lblclient;
    ui::Label *lbltrans;
    ui::Label *lblsno;
    ui::Label *lblcno;
    ui::Label *lbltno;
    ui::BitmapButton *btnchk;
};

} // namespace server

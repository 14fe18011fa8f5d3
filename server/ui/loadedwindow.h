// The loaded-tests window: the tests of this lesson, viewing one, and unloading one.
#pragma once

#include "server/core/loadedtests.h"

#include <QWidget>

#include <functional>

class QListWidget;

namespace ui {
class Recaptioner;
}

namespace server {

class TfrmLLT : public QWidget
{
    Q_OBJECT
public:
    TfrmLLT(LoadedTests &loaded, std::function<void(const QString &)> log, QWidget *parent = nullptr);

    // Shows the loaded tests again after one was added.
    void refresh();
    void LLang(ui::Recaptioner &r);
    // Places the window 5 pixels right of the main window, bottom edges level.
    void dockTo(const QWidget *main);

    void btnVTClick();
    void btnClsTClick();

signals:
    // The hint for the control under the mouse, for the main window's hint line.
    void hint(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LoadedTests &m_loaded;
    std::function<void(const QString &)> m_log;
    QListWidget *lstLT;
    QHash<QObject *, QPair<QString, QString>> m_hints;
};

} // namespace server

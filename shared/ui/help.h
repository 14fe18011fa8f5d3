// The help window every program opens with F1 and its "Справка" buttons: the HTML help pages of the
// root, shown at the section of a context number.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace ui {

// <root>/help/en/index.html for "English" when that page exists, otherwise <root>/help/ru/index.html.
QString helpPage(const QString &rootFolder, const QString &language);
// The page as a file URL with the fragment "context<N>".
QUrl helpUrl(const QString &rootFolder, const QString &language, int context);

// Shows the help pages; a missing page is reported inside the window with the path looked for.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Opens the page of the current language at the section of the context number.
    void showContext(const QString &rootFolder, int context);

    QTextBrowser *browser() const { return m_browser; }

private:
    void showMissingPage(const QString &page);

    QTextBrowser *m_browser;
};

// The one help window of the process: created on first use, then reused; shown, raised and scrolled
// to the section of the context number.
HelpWindow *showHelp(const QString &rootFolder, int context);

} // namespace ui

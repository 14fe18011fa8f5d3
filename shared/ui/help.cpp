/*
 * Finds the help page for a language under the program folder and shows it in one reusable
 * top-level window. helpPage chooses the English page only when the language is "English" and that
 * page exists, and the Russian page in every other case. helpUrl turns the page into a file URL
 * whose fragment "context<N>" names the anchor to scroll to. showHelp creates the window on its
 * first call, keeps it in a QPointer that clears itself if the window is deleted, and opens the
 * context there; a missing page gives a message naming its path instead.
 */
#include "help.h"

#include "shared/lang.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {
namespace {

QString pageIn(const QString &rootFolder, const QString &languageFolder)
{
    return QDir(rootFolder).filePath(QStringLiteral("help/%1/index.html").arg(languageFolder));
}

} // namespace

QString helpPage(const QString &rootFolder, const QString &language)
{
    // For example, with "English" as the language and help/en/index.html absent, the result is
    // help/ru/index.html. Every other language always gets the Russian page.
    if (language == QStringLiteral("English")) {
        const QString english = pageIn(rootFolder, QStringLiteral("en"));
        if (QFileInfo::exists(english))
            return english;
    }
    return pageIn(rootFolder, QStringLiteral("ru"));
}

QUrl helpUrl(const QString &rootFolder, const QString &language, int context)
{
    // Made absolute so that a relative root folder still gives a valid file URL; context 12 gives
    // the fragment "context12".
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpPage(rootFolder, language)).absoluteFilePath());
    url.setFragment(QStringLiteral("context%1").arg(context));
    return url;
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    // Links that are not local help pages open in the system's browser instead of inside this
    // window.
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    // Help stays open beside the program but never keeps it running once its main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 560);
}

void HelpWindow::showContext(const QString &rootFolder, int context)
{
    // The title is looked up on every call, so a change of language shows the next time help is
    // opened.
    setWindowTitle(LangText(QStringLiteral("frmHelp"), QStringLiteral("Справка")));
    const QString language = lang::currentLanguage();
    const QString page = helpPage(rootFolder, language);
    // helpPage does not check that the Russian page exists, so the page is checked here before the
    // browser loads it.
    if (!QFileInfo(page).isFile()) {
        showMissingPage(page);
        return;
    }
    m_browser->setSource(helpUrl(rootFolder, language, context));
}

void HelpWindow::showMissingPage(const QString &page)
{
    // Both the message and the path are HTML-escaped, so a path holding < or & shows as written.
    m_browser->setHtml(
        QStringLiteral("<p>%1</p><p>%2</p>")
            .arg(LangText(QStringLiteral("msgNoHelp"), QStringLiteral("Страница справки не найдена:")).toHtmlEscaped(),
                 QDir::toNativeSeparators(page).toHtmlEscaped()));
}

HelpWindow *showHelp(const QString &rootFolder, int context)
{
    static QPointer<HelpWindow> window;
    // The window has no parent and is created only once, then reused by later calls.
    if (!window)
        window = new HelpWindow;
    // Shown before the page is opened, so the browser scrolls to the section with its real size.
    window->show();
    window->showContext(rootFolder, context);
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace ui

// A question page: a local HTML file in CP1251 (or HTML text), shown with what it links to from the
// page's own folder only, since the page may come from anywhere. A page laid out as one table of the
// window's whole height (the editor's position on the page) is placed as a web browser places it.
#pragma once

#include <QTextBrowser>

namespace ui {

// A resource a page names, under the rules of the page view: a regular file inside `folder` (canonical)
// of at most maxBytes, pages and styles as CP1251 text, pictures as bytes. Anything else is answered
// with empty bytes, never with nothing (the document would then read the file itself). Relative
// names resolve against base.
QVariant loadPageResource(int type, const QUrl &name, const QUrl &base, const QString &folder, qint64 maxBytes);

class PageBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    // Largest file a page may bring in; a picture of a test is far smaller.
    static constexpr qint64 kMaxResourceBytes = 64 * 1024 * 1024;

    explicit PageBrowser(QWidget *parent = nullptr);
    // Shows the page file, read afresh even when it has the name of the page shown before. Its
    // folder is the one everything it shows must come from.
    void showPage(const QString &path);
    // Shows HTML text whose links resolve from the folder, under the same rules as a page file.
    void showHtml(const QString &html, const QString &folder);
    // Regular files inside that folder, at most kMaxResourceBytes: pages and styles as CP1251 text,
    // pictures as bytes. Nothing else: no device, no file outside the folder (nor one a link inside
    // points out of it), nothing from the network.
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Moves the text of a full-page cell that stands at the middle or the bottom down to there: the
    // rich-text layout has no table of the window's height.
    void placeOnPage();

    QString m_folder;       // canonical
    QUrl m_base;            // what relative links resolve against
    qreal m_topMargin = -1; // the page's own top margin, while it is moved down
};

} // namespace ui

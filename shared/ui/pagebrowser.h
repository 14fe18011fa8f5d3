// A question page: a local HTML file in CP1251 (or HTML text), shown with what it links to from the
// page's own folder only, since the page may come from anywhere. A page laid out as one table of the
// window's whole height (the editor's position on the page) is placed as a web browser places it.
#pragma once

#include "pageresource.h"

#include <QTextBrowser>

namespace ui {

class PageBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxResourceBytes = kMaxPageResourceBytes;

    explicit PageBrowser(QWidget *parent = nullptr);
    // Shows the page file, read afresh even when it has the name of the page shown before. Its
    // folder is the one everything it shows must come from.
    void showPage(const QString &path);
    // Shows HTML text whose links resolve from the folder, under the same rules as a page file.
    void showHtml(const QString &html, const QString &folder);
    // Through loadPageResource from that folder: regular files inside it of at most kMaxResourceBytes,
    // pages and styles as CP1251 text, pictures as images (the stand-in for a refused or broken one).
    // Nothing else: no device, no pipe, no file outside the folder (nor one a link inside points out
    // of it), nothing from the network.
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Moves the text of a full-page cell that stands at the middle or the bottom down to there: the
    // rich-text layout has no table of the window's height.
    void placeOnPage();

    QString m_folder;       // absolute
    QUrl m_base;            // what relative links resolve against
    qreal m_topMargin = -1; // the page's own top margin, while it is moved down
};

} // namespace ui

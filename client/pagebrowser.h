// The question page of the pupil program: a local HTML file in CP1251, shown with what it links to
// from the page's own folder only. The page comes from the server, so it may name anything.
#pragma once

#include <QTextBrowser>

namespace client {

class PageBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    // Largest file a page may bring in; a picture of a test is far smaller.
    static constexpr qint64 kMaxResourceBytes = 64 * 1024 * 1024;

    using QTextBrowser::QTextBrowser;
    // Shows the page file, read afresh even when it has the name of the page shown before. Its
    // folder is the one everything it shows must come from.
    void showPage(const QString &path);
    // Regular files inside that folder, at most kMaxResourceBytes: pages and styles as CP1251 text,
    // pictures as bytes. Nothing else: no device, no file outside the folder (nor one a link inside
    // points out of it), nothing from the network.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_folder; // canonical
};

} // namespace client

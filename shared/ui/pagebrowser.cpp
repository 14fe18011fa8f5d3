/*
 * Shows a question page in a QTextBrowser, with every resource it names fetched through
 * loadPageResource from the page's folder. showPage and showHtml set that folder and the base URL
 * before loading. Then placeOnPage, which also runs on each resize, pads the root frame's top
 * margin so that a page made of one full-height, one-cell table shows its text at the middle or
 * the bottom. It undoes the previous padding first.
 */
#include "pagebrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

#include <optional>

namespace ui {

namespace {

// The one-cell table that holds all the page's text, and where in the page its cell puts the text:
// 0 at the top, 0.5 in the middle, 1 at the bottom.
std::optional<qreal> fullPageCell(const QTextDocument &page)
{
    // Only a page whose root has a single 1×1 table as its child frame, and no non-blank text
    // outside that cell, qualifies. Any other alignment, top included, gives nothing.
    const QList<QTextFrame *> frames = page.rootFrame()->childFrames();
    if (frames.size() != 1)
        return std::nullopt;
    const auto *table = qobject_cast<QTextTable *>(frames.first());
    if (!table || table->rows() != 1 || table->columns() != 1)
        return std::nullopt;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
        if (!table->cellAt(block.position()).isValid() && !block.text().trimmed().isEmpty())
            return std::nullopt;
    switch (table->cellAt(0, 0).format().toTableCellFormat().verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        return 0.5;
    case QTextCharFormat::AlignBottom:
        return 1.0;
    default:
        return std::nullopt;
    }
}

} // namespace

PageBrowser::PageBrowser(QWidget *parent) : QTextBrowser(parent)
{
    document()->setUndoRedoEnabled(false);
}

void PageBrowser::showPage(const QString &path)
{
    const QString page = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_folder = QFileInfo(page).path();
    const QUrl url = QUrl::fromLocalFile(page);
    m_base = url;
    // Cleared before loading because the new document has its own margin, and the saved one must
    // not be written back onto it.
    m_topMargin = -1;
    // A page of the same URL is reloaded, so its file is read again.
    if (source() == url)
        reload();
    else
        setSource(url);
    placeOnPage();
}

void PageBrowser::showHtml(const QString &html, const QString &folder)
{
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_base = QUrl::fromLocalFile(m_folder + u'/');
    m_topMargin = -1;
    // Set before setHtml so that relative links in the text resolve against the folder.
    document()->setBaseUrl(m_base);
    setHtml(html);
    placeOnPage();
}

QVariant PageBrowser::loadResource(int type, const QUrl &name)
{
    return loadPageResource(type, name, m_base, m_folder, kMaxResourceBytes);
}

void PageBrowser::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    placeOnPage();
}

void PageBrowser::placeOnPage()
{
    QTextDocument *page = document();
    QTextFrame *root = page->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // The page's own top margin is restored before measuring, so the previous padding does not
    // enlarge the document size. Example: margin 4, viewport 500, document 300 high, middle
    // alignment: the margin becomes 4 + 200 × 0.5 = 104, and 4 is kept to undo it.
    if (m_topMargin >= 0) {
        format.setTopMargin(m_topMargin);
        root->setFrameFormat(format);
        m_topMargin = -1;
    }
    const std::optional<qreal> where = fullPageCell(*page);
    if (!where)
        return;
    const qreal free = viewport()->height() - page->documentLayout()->documentSize().height();
    // A page that already fills the view is not moved, and m_topMargin stays -1.
    if (free <= 0)
        return;
    m_topMargin = format.topMargin();
    format.setTopMargin(m_topMargin + free * *where);
    root->setFrameFormat(format);
}

} // namespace ui

/*
 * Implements the small widgets of the question text pane. MarkupHighlighter colours each line
 * starting from the mark-up state the previous line ended in, and stores its own end state for the
 * next line. RichEdit resolves the rich text's resources against the tests folder. It sends
 * dropped or pasted pictures through the store given to setPictureStore, and without a store it
 * leaves them to QTextEdit. ColourPalette and PositionPanel are pop-up frames that hide themselves
 * and then emit one signal, carrying the picked colour or the chosen position index.
 */
#include "editor/ui/pagewidgets.h"

#include "editor/core/markup.h"
#include "editor/core/pictures.h"

#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include "shared/ui/controls.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/pageresource.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>

namespace editor {

void MarkupHighlighter::highlightBlock(const QString &text)
{
    static const QColor tagColour(0x00, 0x00, 0xFF);
    static const QColor valueColour(0x00, 0x80, 0x00);
    // previousBlockState is -1 for the first block and for blocks not yet highlighted, so they
    // start in plain text; otherwise the stored int is the MarkupState the line above ended in.
    const auto from = previousBlockState() < 0 ? MarkupState::Text : MarkupState(previousBlockState());
    MarkupState to = MarkupState::Text;
    for (const MarkupSpan &span : markupSpans(text, from, &to))
        setFormat(int(span.start), int(span.length), span.kind == MarkupState::Tag ? tagColour : valueColour);
    // Storing the end state lets QSyntaxHighlighter go on to the next block whenever this state
    // differs from the one it had, so an unclosed tag or quote carries its colouring onto the
    // following lines.
    setCurrentBlockState(int(to));
}

// The base URL is the absolute folder path with a trailing slash, so a relative name such as
// pic.png resolves inside the folder (…/tests/pic.png) instead of replacing the folder's last
// component.
RichEdit::RichEdit(const QString &testsFolder, QWidget *parent)
    : QTextEdit(parent), m_folder(testsFolder),
      m_base(QUrl::fromLocalFile(QFileInfo(testsFolder).absoluteFilePath() + u'/'))
{
    // Relative image names in the document are resolved against this folder.
    document()->setBaseUrl(m_base);
}

QVariant RichEdit::loadResource(int type, const QUrl &name)
{
    // The folder is made while the editor runs; it is looked up at each use.
    return ui::loadPageResource(type, name, m_base, m_folder);
}

namespace {

// Local picture files among the dropped or pasted addresses.
QStringList pictureFiles(const QMimeData *source)
{
    // Keeps only local files whose names pass isPictureFileName, in the order given; remote
    // addresses and other files are dropped, so an empty list means the picture path does not
    // apply.
    QStringList files;
    if (source->hasUrls())
        for (const QUrl &url : source->urls())
            if (url.isLocalFile() && isPictureFileName(url.toLocalFile()))
                files << url.toLocalFile();
    return files;
}

} // namespace

QString RichEdit::storePicture(const QString &file) const
{
    // Without a store nothing can be taken in, so this throws the same kind of UserError a failing
    // store would, and callers handle both cases alike.
    if (!m_store)
        throw UserError(LangText(QStringLiteral("picNoPaste"), QStringLiteral("Не удаётся вставить рисунок")));
    return m_store(file);
}

bool RichEdit::insertPictureFile(const QString &file)
{
    bool stored = false;
    // If storePicture throws inside ui::guarded, the insert and the assignment after it never run,
    // so stored stays false and no image is added.
    ui::guarded(this, [&] {
        QTextImageFormat picture;
        // The image's name is the link the store returned; it is later resolved against the base
        // URL and loaded through loadResource.
        picture.setName(storePicture(file));
        textCursor().insertImage(picture);
        stored = true;
    });
    return stored;
}

bool RichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Accepting depends on a store being set, and it uses the same file filter as
    // insertFromMimeData, so anything accepted here takes the picture path there.
    if (m_store && (source->hasImage() || !pictureFiles(source).isEmpty()))
        return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_store) {
        const QStringList files = pictureFiles(source);
        if (!files.isEmpty()) {
            // One step of undo takes back everything one drop brought.
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            for (const QString &file : files)
                if (!insertPictureFile(file))
                    break;
            cursor.endEditBlock();
            return;
        }
        // Files take precedence over image data when a source carries both.
        if (source->hasImage()) {
            // A picture from the clipboard has no file: it is written as PNG and taken in as one.
            const QImage image = qvariant_cast<QImage>(source->imageData());
            // QTemporaryDir removes itself and the PNG when scratch goes out of scope, so the file
            // exists only until this function returns.
            QTemporaryDir scratch;
            const QString file = scratch.filePath(QStringLiteral("picture.png"));
            // A null image, a temporary folder that could not be made, or a failed save all report
            // the same error as a failed store.
            if (image.isNull() || !scratch.isValid() || !image.save(file, "PNG")) {
                ui::error(this, LangText(QStringLiteral("picNoPaste"), QStringLiteral("Не удаётся вставить рисунок")));
                return;
            }
            insertPictureFile(file);
            return;
        }
    }
    // Without a store, or with neither picture files nor an image, the default handling inserts
    // the text or HTML.
    QTextEdit::insertFromMimeData(source);
}

// Qt::Popup makes the frame a top-level pop-up that closes on a press outside it; mouse tracking
// lets mouseMoveEvent follow the pointer without a button held down.
ColourPalette::ColourPalette(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("pnColor"));
    setFixedSize(palette::kSize);
    setMouseTracking(true);
}

void ColourPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), draw::toQColor(palette::kBackground));
    p.setPen(draw::toQColor(palette::kFrame));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The hovered cell is filled first, so the colour squares drawn afterwards sit on top of its
    // highlight.
    if (m_hover) {
        const QRect cell = palette::cell(m_hover->first, m_hover->second);
        p.fillRect(cell, draw::toQColor(palette::kHoverFill));
        p.setPen(draw::toQColor(palette::kHoverFrame));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    // Rows and columns count from 1 up to palette::kRows and palette::kColumns inclusive.
    for (int row = 1; row <= palette::kRows; ++row)
        for (int column = 1; column <= palette::kColumns; ++column) {
            const QRect square = palette::square(row, column);
            p.fillRect(square, draw::toQColor(palette::colour(row, column)));
            p.setPen(draw::toQColor(palette::kSquareFrame));
            p.drawRect(square.adjusted(0, 0, -1, -1));
        }
}

void ColourPalette::mouseMoveEvent(QMouseEvent *event)
{
    const auto cell = palette::cellAt(event->position().toPoint());
    // cellAt gives no value off every cell; repainting only when the cell changes avoids one
    // repaint per mouse move.
    if (cell != m_hover) {
        m_hover = cell;
        update();
    }
}

void ColourPalette::mousePressEvent(QMouseEvent *event)
{
    // A press outside the panel closes it, as any pop-up.
    if (!rect().contains(event->position().toPoint())) {
        QFrame::mousePressEvent(event);
        return;
    }
    // A press inside the panel but off every cell does nothing and leaves the panel open.
    if (const auto cell = palette::cellAt(event->position().toPoint())) {
        // The colour at the cell's centre is its square's.
        const TColor colour = palette::colour(cell->first, cell->second);
        // The panel is hidden before the signal is emitted, so a slot that opens something else
        // finds this pop-up already closed.
        hide();
        emit picked(colour);
    }
}

void ColourPalette::leaveEvent(QEvent *)
{
    // Clearing the hover on leave removes the frame when the pointer exits straight from a cell.
    m_hover.reset();
    update();
}

// Each button's index in kPagePositions is both its id in the button group and the index that
// chosen emits; its grid cell comes from the position's row and column.
PositionPanel::PositionPanel(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("pnPT"));
    setFrameShape(QFrame::Box);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    // A QButtonGroup is exclusive by default, so checking any one button unchecks the other eight.
    auto *group = new QButtonGroup(this);
    for (std::size_t i = 0; i < kPagePositions.size(); ++i) {
        const PagePosition &position = kPagePositions[i];
        auto *button = ui::named(new ui::SpeedButton(this), QString::fromLatin1(position.button));
        button->setCheckable(true);
        button->setIcon(picture(position));
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        group->addButton(button, int(i));
        grid->addWidget(button, position.row, position.column);
        m_buttons[i] = button;
        connect(button, &QToolButton::clicked, this, [this, i] {
            hide();
            emit chosen(int(i));
        });
    }
}

// Draws a 24 × 24 page. Example: for row 1 and column 2, top is 3 + 6 = 9, the lines sit at y 10,
// 13 and 16, and each starts at 21 − length, so the 12-pixel line runs from x 9 to 20 and every
// line ends at x 20.
QIcon PositionPanel::picture(const PagePosition &position)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, 23, 23);
    // Three lines of text, 12, 8 and 10 pixels long, placed as the position places a text.
    const int lengths[] = {12, 8, 10};
    const int top = 3 + position.row * 6;
    p.setPen(QPen(QColor(0x00, 0x00, 0x80), 2));
    for (int line = 0; line < 3; ++line) {
        const int length = lengths[line];
        // Column 1 centres each line on 12: the 8-pixel line runs from x 8 to 15.
        const int left = position.column == 0 ? 3 : position.column == 1 ? 12 - length / 2 : 21 - length;
        const int y = top + line * 3 + 1;
        p.drawLine(left, y, left + length - 1, y);
    }
    return QIcon(pixmap);
}

} // namespace editor

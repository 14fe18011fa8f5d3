// The small widgets of the question text pane: the mark-up colouring of the code view, the
// text-colour palette and the panel of the nine positions on the page.
#pragma once

#include "editor/core/pagetools.h"

#include <QFrame>
#include <QSyntaxHighlighter>
#include <QTextEdit>

#include <functional>

#include <optional>

namespace ui {
class SpeedButton;
}

namespace editor {

// Tags blue, quoted values inside them green, line by line as the text changes, so a text of any
// length stays coloured without recolouring it whole.
class MarkupHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override;
};

// The rich-text editor. A text may name any file as a picture: only regular files of the tests folder
// are shown, as in the page view. Pictures pasted or dropped (picture files or a picture itself) go
// through the picture store into the test's folder and stand in the text as their link.
class RichEdit : public QTextEdit
{
    Q_OBJECT
public:
    // Takes a picture file into the test and returns its link; throws UserError when it cannot.
    using PictureStore = std::function<QString(const QString &file)>;

    RichEdit(const QString &testsFolder, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    void setPictureStore(PictureStore store) { m_store = std::move(store); }
    // The picture file taken into the test, its link returned; throws UserError when it cannot be.
    QString storePicture(const QString &file) const;
    // Stores the file and puts its picture at the cursor; false (the teacher told why) when it cannot.
    bool insertPictureFile(const QString &file);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QString m_folder;
    QUrl m_base;
    PictureStore m_store;
};

// The text-colour palette: a pop-up below its button that closes when a colour is picked or the
// mouse is pressed anywhere else.
class ColourPalette : public QFrame
{
    Q_OBJECT
public:
    explicit ColourPalette(QWidget *parent = nullptr);
    // The cell framed under the mouse.
    std::optional<std::pair<int, int>> hovered() const { return m_hover; }

signals:
    void picked(TColor colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<std::pair<int, int>> m_hover;
};

// The position panel pnPT: nine buttons in a 3 × 3 grid, each with a picture of its place on the page.
class PositionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit PositionPanel(QWidget *parent = nullptr);
    ui::SpeedButton *button(int index) const { return m_buttons[std::size_t(index)]; }
    // The picture of a position: a page with the lines of text where the position puts them.
    static QIcon picture(const PagePosition &position);

signals:
    void chosen(int index);

private:
    std::array<ui::SpeedButton *, kPagePositions.size()> m_buttons{};
};

} // namespace editor

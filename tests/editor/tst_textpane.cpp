// The question text pane: its three views and when they convert, the formatting tools, and how a
// page written here shows in the page view the pupil program and the viewer use.
#include "editor/ui/pagewidgets.h"
#include "editor/ui/textpane.h"

#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/pagebrowser.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

using editor::TextPane;

namespace {

// Gives the line at `index`, or an empty string past the end, so a check on a page that is too
// short fails as a comparison instead of an out-of-range index.
QString line(const QStringList &lines, int index)
{
    return index < lines.size() ? lines[index] : QString();
}

// Focuses the editor and moves the cursor to the end before inserting, so the text is added after
// anything already there. Because it goes through the editor rather than the document, the pane
// sees it as typing.
void typeInto(TextPane &pane, const QString &text)
{
    pane.txtEdit->setFocus();
    pane.txtEdit->moveCursor(QTextCursor::End);
    pane.txtEdit->insertPlainText(text);
}

// The colour the code view gives the character at position `at` of its first line.
QColor codeColour(const QPlainTextEdit &view, int at)
{
    // Only the first line is searched, in the extra formats its layout carries, which is where a
    // syntax highlighter puts its colours. When no range covers `at`, an invalid QColor comes
    // back; that is what plain text is compared against.
    const QTextBlock block = view.document()->firstBlock();
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        if (at >= range.start && at < range.start + range.length)
            return range.format.foreground().color();
    return {};
}

} // namespace

// Every test gets a new temporary folder and a new pane from init(). Assigning the unique pointers
// there destroys the previous test's pane and folder.
class TstTextPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newQuestionInPreviewShowsAnEmptyPage();
    void typingThenPreviewConverts();
    void pageColourSurvivesBothWays();
    void positionLandsOnLineFiveAndComesBack();
    void richTextIsTheMasterCopy();
    void lookingAtAStoredTextChangesNothing();
    void pageWithoutHtmlLineIsNotConverted();
    void externalTextIsOnlyShown();
    void richTextShowsOnlyPicturesOfTheTests();
    void toolsFollowTheSelection();
    void paletteColoursTheSelection();
    void codeViewIsColouredAtAnyLength();
    void storedPageIsPlacedInThePageView_data();
    void storedPageIsPlacedInThePageView();

private:
    // Holds the Tests folder that the pane's page is written into.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TextPane> m_pane;
    // Tests/temp.htm, the file the pane writes on each conversion; tests read it back and compare
    // it with htmlLines().
    QString m_page;
};

void TstTextPane::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The page path lies inside Tests, so that folder is made before the pane is built on it.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("Tests"))));
    m_page = m_dir->filePath(QStringLiteral("Tests/temp.htm"));
    m_pane = std::make_unique<TextPane>(m_page);
    // Fills the font and size boxes, which toolsFollowTheSelection reads back.
    m_pane->fillFormatBoxes();
    m_pane->resize(600, 400);
    m_pane->show();
    // Visibility checks and popups later on need a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    QCOMPARE(m_pane->mode(), TextPane::Mode::Edit);
}

void TstTextPane::newQuestionInPreviewShowsAnEmptyPage()
{
    // Switching to preview and back with nothing typed must not leave a page that the later
    // preview would take as current.
    m_pane->btnViewClick();
    m_pane->btnEditClick();
    typeInto(*m_pane, QStringLiteral("прежний вопрос"));
    m_pane->btnViewClick();
    QVERIFY(m_pane->VV->toPlainText().contains(QStringLiteral("прежний вопрос")));
    // Another question, still empty, is shown in preview mode.
    m_pane->clearTexts();
    m_pane->btnViewClick();
    // In preview only the page view and its panel are shown; the rich-text editor and its
    // formatting panel are hidden.
    QVERIFY(m_pane->VV->isVisible() && !m_pane->txtEdit->isVisible() && !m_pane->pnEdit->isVisible());
    QVERIFY(m_pane->pnView->isVisible());
    QCOMPARE(m_pane->VV->toPlainText().trimmed(), QString());
    // The cleared question's page file yields no lines, so the earlier question's page is not left
    // behind.
    QCOMPARE(textfile::readLines(m_page), QStringList{});
}

void TstTextPane::typingThenPreviewConverts()
{
    m_pane->setUnsaved(false);
    QTest::keyClicks(m_pane->txtEdit, QStringLiteral("Capital of France?"));
    // Typing sets both flags but converts nothing yet: htmlLines() stays empty until a view
    // change.
    QVERIFY(m_pane->textChanged() && m_pane->unsaved());
    QVERIFY(m_pane->htmlLines().isEmpty());
    m_pane->btnView->click();
    QCOMPARE(m_pane->mode(), TextPane::Mode::Preview);
    // Converting clears textChanged, but the question stays unsaved: writing temp.htm is not
    // saving the test.
    QVERIFY(!m_pane->textChanged());
    QVERIFY(m_pane->unsaved());
    const QStringList page = textfile::readLines(m_page);
    QVERIFY(line(page, 0).contains(QStringLiteral("<HTML>")));
    // The file on disk and the pane's code lines are the same list, and the first line holds
    // <HTML>.
    QCOMPARE(page, m_pane->htmlLines());
    QVERIFY(m_pane->VV->toPlainText().contains(QStringLiteral("Capital of France?")));
    // Back to editing and to preview without a change: nothing is converted again.
    m_pane->btnEdit->click();
    QCOMPARE(m_pane->txtEdit->toPlainText(), QStringLiteral("Capital of France?"));
    QVERIFY(m_pane->txtEdit->isVisible() && m_pane->pnEdit->isVisible() && !m_pane->pnView->isVisible());
}

void TstTextPane::pageColourSurvivesBothWays()
{
    // TColor stores blue in the low byte: 0x00CCFFFF is the web colour #FFFFCC, as the checks
    // below confirm.
    m_pane->setPageColor(0x00CCFFFF); // #FFFFCC
    typeInto(*m_pane, QStringLiteral("x"));
    m_pane->btnHTML->click();
    QVERIFY(m_pane->txtVpr->isVisible());
    QVERIFY(line(m_pane->htmlLines(), 1).contains(QStringLiteral("BGCOLOR=\"#FFFFCC\"")));
    // A colour set while the code view is open is overridden: returning to edit reads the colour
    // back out of the page's BGCOLOR.
    m_pane->setPageColor(0x00FFFFFF);
    m_pane->btnEdit->click();
    QCOMPARE(m_pane->pageColor(), TColor(0x00CCFFFF));
    // The editor's background takes the page colour, so the teacher writes on the colour the pupil
    // will see.
    QCOMPARE(m_pane->txtEdit->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xCC));
}

void TstTextPane::positionLandsOnLineFiveAndComesBack()
{
    m_pane->btnPos->click();
    QTRY_VERIFY(m_pane->pnPT->isVisible());
    // Choosing a place closes the position popup at once and sets both alignments.
    m_pane->pnPT->findChild<ui::SpeedButton *>(QStringLiteral("btnRB"))->click();
    QVERIFY(!m_pane->pnPT->isVisible());
    QCOMPARE(m_pane->horizontal(), QStringLiteral("RIGHT"));
    QCOMPARE(m_pane->vertical(), QStringLiteral("BOTTOM"));
    // The position takes effect with the next change of the text.
    typeInto(*m_pane, QStringLiteral("x"));
    m_pane->btnHTML->click();
    // The cell holding the text is the fifth line of the generated page, and its ALIGN and VALIGN
    // carry the chosen place.
    const QString td = line(m_pane->htmlLines(), 4);
    QVERIFY2(td.startsWith(QStringLiteral("<TD ALIGN=\"RIGHT\" VALIGN=\"BOTTOM\"")), qPrintable(td));
    // A different position set in the code view is replaced by what the page says when editing
    // resumes, so btnRB is checked again.
    m_pane->setPosition(4);
    m_pane->btnEdit->click();
    QVERIFY(m_pane->pnPT->findChild<ui::SpeedButton *>(QStringLiteral("btnRB"))->isChecked());
    QCOMPARE(m_pane->horizontal(), QStringLiteral("RIGHT"));
    QCOMPARE(m_pane->vertical(), QStringLiteral("BOTTOM"));
}

void TstTextPane::richTextIsTheMasterCopy()
{
    // With the rich-text editor empty, what is typed as HTML is what is shown.
    const QStringList typed{QStringLiteral("<HTML>"), QStringLiteral("<BODY><P>набрано кодом</P></BODY>"),
                            QStringLiteral("</HTML>")};
    m_pane->btnHTML->click();
    // The rich-text editor is empty here, so these lines are converted as they stand and written
    // to the page file unchanged.
    m_pane->setHtmlLines(typed);
    m_pane->btnView->click();
    QCOMPARE(textfile::readLines(m_page), typed);
    QVERIFY(m_pane->VV->toPlainText().contains(QStringLiteral("набрано кодом")));
    // Once the text is rich text, the next conversion replaces an edit of the code.
    m_pane->btnEdit->click();
    QCOMPARE(m_pane->txtEdit->toPlainText(), QStringLiteral("набрано кодом"));
    m_pane->btnHTML->click();
    m_pane->setHtmlLines({QStringLiteral("<HTML>"), QStringLiteral("<P>правка кода</P>")});
    // After this edit the rich text is newer than the code, so the conversion to preview is made
    // from the rich text and the hand edit of the code is dropped.
    typeInto(*m_pane, QStringLiteral("!"));
    m_pane->btnView->click();
    QVERIFY(m_pane->VV->toPlainText().contains(QStringLiteral("набрано кодом!")));
    QVERIFY(!m_pane->htmlLines().join(u'\n').contains(QStringLiteral("правка кода")));
}

// A stored page shown as rich text and in the preview is stored again as it was: its tables and lists
// are not flattened by the rich-text editor unless the teacher writes in it.
void TstTextPane::lookingAtAStoredTextChangesNothing()
{
    const QStringList page{QStringLiteral("<HTML>"), QStringLiteral("<BODY>"),
                           QStringLiteral("<TABLE><TR><TD>клетка</TD></TR></TABLE><UL><LI>пункт</LI></UL>"),
                           QStringLiteral("</BODY></HTML>")};
    m_pane->setUnsaved(false);
    // The stored lines are kept as the page itself. Viewing them as rich text or in preview does
    // not rebuild them, so the tables and list come back exactly as given, with neither flag set.
    m_pane->showStoredText(page);
    m_pane->btnEdit->click();
    QVERIFY(m_pane->txtEdit->toPlainText().contains(QStringLiteral("клетка")));
    m_pane->btnView->click();
    QVERIFY(m_pane->VV->toPlainText().contains(QStringLiteral("пункт")));
    m_pane->btnHTML->click();
    QCOMPARE(m_pane->htmlLines(), page);
    QVERIFY(!m_pane->textChanged() && !m_pane->unsaved());
    // Choosing the page's colour or place is a change of the page.
    m_pane->pnPT->findChild<ui::SpeedButton *>(QStringLiteral("btnLB"))->click();
    QVERIFY(m_pane->textChanged() && m_pane->unsaved());
}

void TstTextPane::pageWithoutHtmlLineIsNotConverted()
{
    typeInto(*m_pane, QStringLiteral("как было"));
    m_pane->btnHTML->click();
    // A code whose first line is lowercase "<html>" is not taken as a page, so editing keeps the
    // rich text typed before.
    m_pane->setHtmlLines({QStringLiteral("<html>"), QStringLiteral("<p>другое</p>")});
    m_pane->btnEdit->click();
    QCOMPARE(m_pane->txtEdit->toPlainText(), QStringLiteral("как было"));
}

void TstTextPane::externalTextIsOnlyShown()
{
    const QStringList page{QStringLiteral("<HTML>"),
                           QStringLiteral("<BODY><IMG SRC=\"temp.files/f0.gif\">внешний</BODY>"),
                           QStringLiteral("</HTML>")};
    m_pane->setHtmlLines(page);
    // An external text is shown but not edited here. The edit button leaves the pane in preview
    // and fills nothing into the editor, and the page file and code lines stay exactly as set.
    m_pane->setExternal(true);
    m_pane->btnEdit->click();
    QCOMPARE(m_pane->mode(), TextPane::Mode::Preview);
    QVERIFY(m_pane->txtEdit->toPlainText().isEmpty());
    QCOMPARE(textfile::readLines(m_page), page);
    m_pane->btnHTML->click();
    QCOMPARE(m_pane->htmlLines(), page);
}

void TstTextPane::richTextShowsOnlyPicturesOfTheTests()
{
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("Tests/temp.files"))));
    // A 3×2 picture, so a successful load is recognised by its size.
    QImage f1(3, 2, QImage::Format_RGB32);
    f1.fill(Qt::green);
    QVERIFY(f1.save(m_dir->filePath(QStringLiteral("Tests/temp.files/f1.png"))));
    QVERIFY(f1.save(m_dir->filePath(QStringLiteral("outside.png"))));
    m_pane->setHtmlLines(
        {QStringLiteral("<HTML>"), QStringLiteral("<BODY>"),
         QStringLiteral("<IMG SRC=\"/dev/zero\"><IMG SRC=\"../outside.png\"><IMG SRC=\"temp.files/f1.png\">x")});
    m_pane->btnEdit->click(); // returns: nothing endless is read
    // The three pictures come before the final "x" in the editor; the editor's text ending in "x"
    // shows the whole line was read.
    QCOMPARE(m_pane->txtEdit->toPlainText().right(1), QStringLiteral("x"));
    const auto load = [&](const char *name) {
        return m_pane->txtEdit->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)))
            .value<QImage>();
    };
    // Only pictures inside the page's temp.files folder are loaded. A path climbing out with "..",
    // or any other path, gets ui::missingPicture() instead of its bytes.
    QCOMPARE(load("temp.files/f1.png").size(), QSize(3, 2));
    QCOMPARE(load("../outside.png"), ui::missingPicture());
    QCOMPARE(load("/dev/zero"), ui::missingPicture());
}

void TstTextPane::toolsFollowTheSelection()
{
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    big.setFontUnderline(true);
    QTextCursor cursor(m_pane->txtEdit->document());
    cursor.insertText(QStringLiteral("обычный "));
    cursor.insertText(QStringLiteral("крупный"), big);
    // "обычный " is 8 characters, so position 12 lies inside the big word. The format shown is
    // that of the character before the cursor: 20 pt, bold, underlined.
    cursor.setPosition(12);
    m_pane->txtEdit->setTextCursor(cursor);
    QCOMPARE(m_pane->cmbSize->currentText(), QStringLiteral("20"));
    QVERIFY(m_pane->btnB->isChecked() && m_pane->btnU->isChecked() && !m_pane->btnI->isChecked());
    cursor.setPosition(3);
    m_pane->txtEdit->setTextCursor(cursor);
    // Unformatted text shows 12 in the size box.
    QCOMPARE(m_pane->cmbSize->currentText(), QStringLiteral("12"));
    QVERIFY(!m_pane->btnB->isChecked());

    // The buttons add a style to the selection and take it away again.
    cursor.select(QTextCursor::Document);
    m_pane->txtEdit->setTextCursor(cursor);
    m_pane->btnI->click();
    QVERIFY(m_pane->txtEdit->currentCharFormat().fontItalic());
    m_pane->btnI->click();
    QVERIFY(!m_pane->txtEdit->currentCharFormat().fontItalic());
    // The size box offers the sizes of the editor.
    QStringList sizes;
    for (int i = 0; i < m_pane->cmbSize->count(); ++i)
        sizes << m_pane->cmbSize->itemText(i);
    // The list is fixed and in order; a change to the offered sizes has to change this string.
    QCOMPARE(sizes.join(u' '),
             QStringLiteral("8 9 10 11 12 13 14 16 18 20 22 24 26 28 30 32 34 36 38 40 42 44 46 48 72"));
}

void TstTextPane::paletteColoursTheSelection()
{
    typeInto(*m_pane, QStringLiteral("цвет"));
    m_pane->txtEdit->selectAll();
    m_pane->btnCF->click();
    QTRY_VERIFY(m_pane->pnColor->isVisible());
    // The colour popup has a fixed size of 150×96.
    QCOMPARE(m_pane->pnColor->size(), QSize(150, 96));
    // Below the button, 2 pixels off.
    QCOMPARE(m_pane->popupPlace(m_pane->btnCF), m_pane->btnCF->mapToGlobal(QPoint(0, m_pane->btnCF->height() + 2)));
    // The cell at column 2, row 2. The popup reports the cell under the mouse, and a click there
    // colours the selection FF6600 and closes the popup.
    const QPoint cell = editor::palette::square(2, 2).center();
    QTest::mouseMove(m_pane->pnColor, cell);
    QTRY_COMPARE(m_pane->pnColor->hovered(), (std::optional<std::pair<int, int>>{{2, 2}}));
    QTest::mouseClick(m_pane->pnColor, Qt::LeftButton, {}, cell);
    QVERIFY(!m_pane->pnColor->isVisible());
    QCOMPARE(m_pane->txtEdit->currentCharFormat().foreground().color(), QColor(0xFF, 0x66, 0x00));
}

void TstTextPane::codeViewIsColouredAtAnyLength()
{
    // 500 more lines make the text long, so the last check shows highlighting reaches the end and
    // not only what is on screen.
    QStringList lines{QStringLiteral("<TD ALIGN=\"RIGHT\">x")};
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("<P>строка %1</P>").arg(i);
    m_pane->btnHTML->click();
    m_pane->setHtmlLines(lines);
    // In `<TD ALIGN="RIGHT">x` the tag marks and quotes are blue, the attribute value between the
    // quotes (from index 11) is green, and the text after > at index 18 is uncoloured.
    QCOMPARE(codeColour(*m_pane->txtVpr, 0), QColor(0x00, 0x00, 0xFF));  // <
    QCOMPARE(codeColour(*m_pane->txtVpr, 10), QColor(0x00, 0x00, 0xFF)); // the opening quote
    QCOMPARE(codeColour(*m_pane->txtVpr, 11), QColor(0x00, 0x80, 0x00)); // R
    QCOMPARE(codeColour(*m_pane->txtVpr, 17), QColor(0x00, 0x00, 0xFF)); // >
    QCOMPARE(codeColour(*m_pane->txtVpr, 18), QColor());                 // text
    const QTextBlock last = m_pane->txtVpr->document()->lastBlock();
    // The last of the 501 lines carries colour formats too.
    QVERIFY(!last.layout()->formats().isEmpty());
}

void TstTextPane::storedPageIsPlacedInThePageView_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("low");
    QTest::newRow("left top") << 0 << false << false;
    // Position 0 puts the text at top left and 8 at bottom right.
    QTest::newRow("right bottom") << 8 << true << true;
}

// The page as stored shows where the teacher put it in the page view of the pupil's test window.
void TstTextPane::storedPageIsPlacedInThePageView()
{
    QFETCH(int, position);
    m_pane->setPosition(position);
    typeInto(*m_pane, QStringLiteral("вопрос"));
    m_pane->btnHTML->click();
    const QString page = m_dir->filePath(QStringLiteral("Tests/pupil.htm"));
    // The generated page is written beside temp.htm, so its temp.files links resolve the same way,
    // and is shown with the PageBrowser used for pupils.
    textfile::writeLines(page, m_pane->htmlLines());

    ui::PageBrowser view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.showPage(page);
    // The screen rectangle of the found word is compared with the middle of the viewport on each
    // axis.
    const QRect text = view.cursorRect(view.document()->find(QStringLiteral("вопрос")));
    QTEST(text.left() > view.viewport()->width() / 2, "right");
    QTEST(text.top() > view.viewport()->height() / 2, "low");
}

QTEST_MAIN(TstTextPane)
#include "tst_textpane.moc"

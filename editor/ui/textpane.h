// The middle pane of the editor: the question text as a preview, in the rich-text editor and as HTML
// code, with the mode buttons and the formatting tools. The rich-text editor is the master copy while
// it holds text: the next conversion replaces the HTML code with its converted form.
#pragma once

#include "shared/config.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QFontComboBox;
class QPlainTextEdit;
class QTextCharFormat;
class QTextEdit;

namespace ui {
class Label;
class PageBrowser;
class Recaptioner;
class SpeedButton;
} // namespace ui

namespace editor {

class ColourPalette;
class MarkupHighlighter;
class PositionPanel;

class TextPane : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Preview, Edit, Html };

    // previewPage: the page file the preview shows, in the tests folder so that links resolve.
    TextPane(const QString &previewPage, QWidget *parent = nullptr);

    Mode mode() const;
    // Set by every change of either text, typed or made by the program; cleared by a conversion to
    // HTML or a preview.
    bool textChanged() const { return m_textChanged; }
    void clearTextChanged() { m_textChanged = false; }
    // Set with the text-changed mark; only the owner of the test clears it (on save and open).
    bool unsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }
    // The text came from the word processor or an imported page: it is never turned into rich text.
    bool external() const { return m_external; }
    void setExternal(bool external) { m_external = external; }

    QString horizontal() const { return m_horizontal; }
    QString vertical() const { return m_vertical; }
    // Presses the button of position index (0 … 8) on the position panel.
    void setPosition(int index);
    TColor pageColor() const { return m_pageColor; }
    void setPageColor(TColor colour);

    // The lines of the HTML code view: the question text that is stored.
    QStringList htmlLines() const;
    // Text typed or made by the teacher's commands: marks the text changed.
    void setHtmlLines(const QStringList &lines);
    // A question's stored text shown again: nothing changed, nothing to convert back.
    void showStoredText(const QStringList &lines);
    void clearTexts();

    // The rich text into the HTML code view; false when it could not be converted.
    bool RichToHtml();
    // The HTML code into the rich-text editor, with the page colour and the position it names; only
    // for a page whose first line holds "<HTML>".
    void HtmlToRich();

    void btnViewClick();
    void btnEditClick();
    void btnHTMLClick();
    // Enters the mode whose button is down again, as after another question was loaded.
    void enterMode();
    // The start page of the editor in the preview; a missing page leaves it blank.
    void showStartPage(const QString &path);
    // Fonts and sizes of the format bar, the editor's font selected.
    void fillFormatBoxes();
    void LLang(ui::Recaptioner &r);
    // Where a panel of a format button opens: at the button's left, 2 pixels below it.
    QPoint popupPlace(const QWidget *button) const;

    // How pictures are taken into the test: the file copied, its link returned (UserError when not).
    void setPictureStore(std::function<QString(const QString &file)> store);
    // Puts the picture file into the question at the cursor: in the rich text (entered from the
    // preview), or as an IMG tag in the HTML code of a text edited outside. False when it could not.
    bool insertPicture(const QString &file);
    // Undo and redo of the view being edited, for the question on screen.
    void undo();
    void redo();

    QPlainTextEdit *txtVpr;
    QTextEdit *txtEdit;
    ui::PageBrowser *VV;
    QWidget *pnEdit;
    QWidget *pnView;
    QFontComboBox *cmbFonts;
    QComboBox *cmbSize;
    ui::SpeedButton *btnB;
    ui::SpeedButton *btnI;
    ui::SpeedButton *btnU;
    ui::SpeedButton *btnCF;
    ui::SpeedButton *btnFC;
    ui::SpeedButton *btnPos;
    ui::SpeedButton *btnPic;
    ui::Label *lblVpr;
    ui::SpeedButton *btnIQ;
    ui::SpeedButton *btnView;
    ui::SpeedButton *btnEdit;
    ui::SpeedButton *btnHTML;
    ColourPalette *pnColor;
    PositionPanel *pnPT;

signals:
    // The teacher asks for an HTML page to be imported as the question text.
    void importRequested();
    // The teacher asks for a picture file to be put into the question.
    void pictureRequested();
    // The text was changed by the teacher or a command: the test has unsaved changes.
    void modified();
    // A conversion failed; the text is in the rich-text editor still.
    void conversionFailed();
    // The teacher asks to edit a text from outside: it is edited in the word processor.
    void externalEditRequested();

private:
    void buildFormatBar();
    void showView(QWidget *view);
    void showPreviewPage();
    void markChanged();
    void followSelection();
    void mergeFormat(const QTextCharFormat &format);
    void btnFCClick();
    void btnCFClick();
    void btnPosClick();

    QString m_previewPage;
    MarkupHighlighter *m_highlighter;
    bool m_textChanged = false;
    bool m_loading = false;      // the program fills a view with stored text: no mark
    bool m_previewStale = false; // the preview page is not the text now in the code view
    bool m_unsaved = false;
    bool m_external = false;
    QString m_horizontal = QStringLiteral("CENTER");
    QString m_vertical = QStringLiteral("CENTER");
    TColor m_pageColor = 0x00FFFFFF;
};

// The sizes the size box offers: 8 to 13, the even sizes 14 to 48, and 72.
QList<int> fontSizes();

} // namespace editor

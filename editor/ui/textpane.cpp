/*
 * Builds the question text pane and switches it between three views: HTML code in txtVpr, rich
 * text in txtEdit and the rendered page in VV. The HTML lines are the stored form. HtmlToRich
 * turns them into rich text when the edit view is entered, and RichToHtml turns the rich text back
 * into lines when the text changed. m_textChanged says the views differ, m_previewStale says the
 * preview file is out of date and m_unsaved says the question needs saving; markChanged sets all
 * three unless m_loading marks a load by the pane itself. Pages flagged m_external are never
 * converted into rich text.
 */
#include "editor/ui/textpane.h"

#include "editor/core/markup.h"
#include "editor/ui/pagewidgets.h"

#include "pelmor/pelmor.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/llang.h"
#include "shared/ui/pagebrowser.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace editor {

namespace {

const QString kEditorFont = QStringLiteral("Times New Roman");
constexpr int kEditorFontSize = 12;

// A button picture drawn from a few characters, so the buttons need no picture files.
QIcon glyph(const QString &text, const QColor &colour, bool bold = true)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(text.size() > 2 ? 9 : 14);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// The letter takes the top 15 rows and the colour a 16 × 4 bar beneath it.
QIcon swatch(const QColor &colour, const QString &letter)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 20, 15), Qt::AlignCenter, letter);
    p.fillRect(QRect(2, 15, 16, 4), colour);
    return QIcon(pixmap);
}

ui::SpeedButton *speedButton(QWidget *parent, const QString &name, const QString &hint, const QIcon &icon = {})
{
    auto *button = ui::named(new ui::SpeedButton(parent), name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

// Sizes 8 to 13 one by one, then 14 to 48 in steps of 2, then 72: 6 + 18 + 1 = 25 entries.
QList<int> fontSizes()
{
    QList<int> sizes{8, 9, 10, 11, 12, 13};
    for (int size = 14; size <= 48; size += 2)
        sizes << size;
    sizes << 72;
    return sizes;
}

TextPane::TextPane(const QString &previewPage, QWidget *parent) : QWidget(parent), m_previewPage(previewPage)
{
    setObjectName(QStringLiteral("pnText"));
    txtVpr = ui::named(new QPlainTextEdit(this), QStringLiteral("txtVpr"));
    txtVpr->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont code(QStringLiteral("Courier New"));
    code.setStyleHint(QFont::TypeWriter);
    code.setFixedPitch(true);
    code.setPointSize(10);
    txtVpr->setFont(code);
    m_highlighter = new MarkupHighlighter(txtVpr->document());

    // The rich editor resolves pictures against the folder of the preview page, which is the same
    // folder the preview is written into.
    txtEdit = ui::named(new RichEdit(QFileInfo(previewPage).absolutePath(), this), QStringLiteral("txtEdit"));
    txtEdit->setLineWrapMode(QTextEdit::NoWrap);
    txtEdit->setAcceptRichText(true);
    QFont editorFont(kEditorFont);
    editorFont.setPointSize(kEditorFontSize);
    txtEdit->document()->setDefaultFont(editorFont);
    // Paints the rich editor's background in the starting page colour.
    setPageColor(m_pageColor);

    VV = ui::named(new ui::PageBrowser(this), QStringLiteral("VV"));
    VV->setOpenLinks(false);

    buildFormatBar();

    pnView = ui::named(new QWidget(this), QStringLiteral("pnView"));
    auto *viewBar = new QHBoxLayout(pnView);
    viewBar->setContentsMargins(0, 0, 0, 0);
    lblVpr = ui::named(new ui::Label(QStringLiteral("Вопрос:"), pnView), QStringLiteral("lblVpr"));
    btnIQ = speedButton(pnView, QStringLiteral("btnIQ"), QStringLiteral("Импорт вопроса"),
                        glyph(QStringLiteral("htm"), QColor(0x00, 0x60, 0x00)));
    viewBar->addWidget(lblVpr);
    viewBar->addWidget(btnIQ);
    viewBar->addStretch();
    // Both bars take the same height, so the text does not move when the mode changes.
    pnView->setFixedHeight(pnEdit->sizeHint().height());
    pnEdit->setFixedHeight(pnEdit->sizeHint().height());

    btnView = speedButton(this, QStringLiteral("btnView"), QStringLiteral("Просмотр вопроса"),
                          glyph(QStringLiteral("\u25A3"), QColor(0x00, 0x40, 0x80)));
    btnEdit = speedButton(this, QStringLiteral("btnEdit"), QStringLiteral("Редактировать"),
                          glyph(QStringLiteral("A"), QColor(0x80, 0x00, 0x00)));
    btnHTML = speedButton(this, QStringLiteral("btnHTML"), QStringLiteral("HTML-код"),
                          glyph(QStringLiteral("</>"), QColor(0x00, 0x00, 0xFF)));
    for (ui::SpeedButton *b : {btnView, btnEdit, btnHTML})
        b->setCheckable(true);
    btnEdit->setChecked(true);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(1);
    top->addWidget(pnEdit, 1);
    top->addWidget(pnView, 1);
    top->addWidget(btnView);
    top->addWidget(btnEdit);
    top->addWidget(btnHTML);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(txtVpr, 1);
    layout->addWidget(txtEdit, 1);
    layout->addWidget(VV, 1);

    pnColor = new ColourPalette(this);
    pnPT = new PositionPanel(this);
    // Button 4 starts checked, and its picture is shown on btnPos.
    pnPT->button(4)->setChecked(true);
    btnPos->setIcon(pnPT->button(4)->icon());

    // Both editors feed markChanged, so loads made by the pane itself must set m_loading or they
    // would count as edits.
    connect(txtVpr, &QPlainTextEdit::textChanged, this, &TextPane::markChanged);
    connect(txtEdit, &QTextEdit::textChanged, this, &TextPane::markChanged);
    // Format changes in the rich text and cursor moves in the code view both refresh the format
    // bar from txtEdit's current format.
    connect(txtEdit, &QTextEdit::currentCharFormatChanged, this, &TextPane::followSelection);
    connect(txtVpr, &QPlainTextEdit::cursorPositionChanged, this, &TextPane::followSelection);
    // Mode switches run inside ui::guarded, so an exception thrown while converting or writing the
    // preview is contained at the click.
    connect(btnView, &QToolButton::clicked, this, [this] { ui::guarded(this, [this] { btnViewClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { ui::guarded(this, [this] { btnEditClick(); }); });
    connect(btnHTML, &QToolButton::clicked, this, [this] { ui::guarded(this, [this] { btnHTMLClick(); }); });
    connect(btnIQ, &QToolButton::clicked, this, &TextPane::importRequested);
    // A picked colour merges only the foreground, leaving the other properties of the text as they
    // are.
    connect(pnColor, &ColourPalette::picked, this, [this](TColor colour) {
        QTextCharFormat format;
        format.setForeground(draw::toQColor(colour));
        mergeFormat(format);
    });
    connect(pnPT, &PositionPanel::chosen, this, [this](int index) {
        setPosition(index);
        // The place is part of the page: it is written at the next conversion, and saved.
        markChanged();
    });

    // Starts in the edit view, matching the checked btnEdit.
    showView(txtEdit);
}

void TextPane::buildFormatBar()
{
    pnEdit = ui::named(new QWidget(this), QStringLiteral("pnEdit"));
    auto *bar = new QHBoxLayout(pnEdit);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    cmbFonts = ui::named(new QFontComboBox(pnEdit), QStringLiteral("cmbFonts"));
    cmbFonts->setEditable(false);
    cmbFonts->setMinimumWidth(150);
    cmbSize = ui::named(new QComboBox(pnEdit), QStringLiteral("cmbSize"));
    cmbSize->setEditable(true);
    cmbSize->setInsertPolicy(QComboBox::NoInsert);
    cmbSize->setMinimumContentsLength(3);

    // Each style button shows its caption in the style it sets, by calling the given QFont setter
    // on its own font.
    auto styleButton = [this](const QString &name, const QString &caption, const QString &hint,
                              void (QFont::*set)(bool)) {
        auto *button = ui::named(new ui::SpeedButton(pnEdit), name);
        button->setText(caption);
        button->setToolTip(hint);
        QFont font = button->font();
        (font.*set)(true);
        button->setFont(font);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    btnB = styleButton(QStringLiteral("btnB"), QStringLiteral("Ж"), QStringLiteral("Полужирный"), &QFont::setBold);
    btnI = styleButton(QStringLiteral("btnI"), QStringLiteral("К"), QStringLiteral("Курсив"), &QFont::setItalic);
    btnU =
        styleButton(QStringLiteral("btnU"), QStringLiteral("Ч"), QStringLiteral("Подчёркнутый"), &QFont::setUnderline);
    btnCF = speedButton(pnEdit, QStringLiteral("btnCF"), QStringLiteral("Цвет текста"),
                        swatch(QColor(0xFF, 0x00, 0x00), QStringLiteral("A")));
    btnFC = speedButton(pnEdit, QStringLiteral("btnFC"), QStringLiteral("Цвет фона"),
                        swatch(QColor(0xFF, 0xFF, 0xCC), QStringLiteral("\u25A1")));
    btnPos = speedButton(pnEdit, QStringLiteral("btnPos"), QStringLiteral("Расположение текста"));
    btnPos->setIconSize(QSize(24, 24));
    btnPic = speedButton(pnEdit, QStringLiteral("btnPic"), QStringLiteral("Вставить рисунок"),
                         glyph(QStringLiteral("\u25A7"), QColor(0x00, 0x60, 0x00)));
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmbFonts, cmbSize, btnB, btnI, btnU, btnCF, btnFC, btnPos, btnPic})
        bar->addWidget(w);
    bar->addStretch();

    // Only the family is merged, so the size and style of the text stay as they are.
    connect(cmbFonts, &QComboBox::activated, this, [this] {
        QTextCharFormat format;
        format.setFontFamilies({cmbFonts->currentFont().family()});
        mergeFormat(format);
    });
    connect(cmbSize, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        // Text that is not a number, or a number outside 1 … 1638, is ignored: "12" applies, while
        // "0" or "abc" leaves the format unchanged.
        if (!ok || size < 1 || size > 1638)
            return;
        QTextCharFormat format;
        format.setFontPointSize(size);
        mergeFormat(format);
    });
    // clicked passes the state after the toggle, so the button's new state decides the weight.
    connect(btnB, &QToolButton::clicked, this, [this](bool down) {
        QTextCharFormat format;
        format.setFontWeight(down ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    connect(btnI, &QToolButton::clicked, this, [this](bool down) {
        QTextCharFormat format;
        format.setFontItalic(down);
        mergeFormat(format);
    });
    connect(btnU, &QToolButton::clicked, this, [this](bool down) {
        QTextCharFormat format;
        format.setFontUnderline(down);
        mergeFormat(format);
    });
    connect(btnFC, &QToolButton::clicked, this, &TextPane::btnFCClick);
    connect(btnCF, &QToolButton::clicked, this, &TextPane::btnCFClick);
    connect(btnPos, &QToolButton::clicked, this, &TextPane::btnPosClick);
    connect(btnPic, &QToolButton::clicked, this, &TextPane::pictureRequested);
}

TextPane::Mode TextPane::mode() const
{
    // The mode is read from the checked buttons: View wins if several are checked, and with none
    // checked Edit is returned.
    if (btnView->isChecked())
        return Mode::Preview;
    return btnHTML->isChecked() ? Mode::Html : Mode::Edit;
}

void TextPane::setPosition(int index)
{
    // index must lie within kPagePositions; the two texts are kept for the next RichToHtml, and
    // the panel and btnPos follow the change.
    const PagePosition &position = kPagePositions[std::size_t(index)];
    m_horizontal = QString::fromLatin1(position.horizontal);
    m_vertical = QString::fromLatin1(position.vertical);
    pnPT->button(index)->setChecked(true);
    btnPos->setIcon(pnPT->button(index)->icon());
}

void TextPane::setPageColor(TColor colour)
{
    m_pageColor = colour;
    QPalette p = txtEdit->palette();
    p.setColor(QPalette::Base, draw::toQColor(colour));
    txtEdit->setPalette(p);
}

QStringList TextPane::htmlLines() const
{
    // An empty code view gives no lines, rather than the single empty line split would give.
    if (txtVpr->document()->isEmpty())
        return {};
    return txtVpr->toPlainText().split(u'\n');
}

void TextPane::showStoredText(const QStringList &lines)
{
    // m_loading keeps the load from counting as an edit. Clearing txtEdit means the next edit view
    // is rebuilt from the new lines, and m_previewStale forces the preview to be written again.
    m_loading = true;
    txtEdit->clear();
    txtVpr->setPlainText(lines.join(u'\n'));
    m_loading = false;
    m_textChanged = false;
    m_previewStale = true;
}

void TextPane::setHtmlLines(const QStringList &lines)
{
    txtVpr->setPlainText(lines.join(u'\n'));
}

void TextPane::clearTexts()
{
    txtVpr->clear();
    txtEdit->clear();
}

bool TextPane::RichToHtml()
{
    QTextDocument *rich = txtEdit->document();
    // A rich document holding only one empty block leaves the HTML as it is, so code that was
    // never converted is not replaced by an empty page.
    if (rich->blockCount() < 2 && rich->firstBlock().text().isEmpty())
        return true;
    txtVpr->clear();
    // The conversion takes the current position texts and page colour, which are written into the
    // page this way.
    setHtmlLines(pelmor::RTFtoHTML(*rich, m_horizontal, m_vertical, m_pageColor));
    return true;
}

void TextPane::HtmlToRich()
{
    const QStringList lines = htmlLines();
    // Code whose first line lacks <HTML> (the check is case-sensitive) is not converted, and
    // txtEdit keeps what it had.
    if (lines.isEmpty() || !lines.first().contains(u"<HTML>"))
        return;
    // Showing the stored text as rich text changes nothing: only what the teacher then does does.
    const bool changed = m_textChanged;
    m_loading = true;
    txtEdit->clear();
    const pelmor::QuestionPage page = pelmor::QuestionPage::parse(lines);
    // The colour and position read from the page replace the pane's own, so converting back writes
    // the same values again.
    if (page.colour)
        setPageColor(*page.colour);
    if (page.position)
        if (const auto position = pagePosition(page.position->horizontal, page.position->vertical))
            setPosition(*position);
    // Resetting the typing format keeps the last format of the cleared text from carrying over
    // into the converted text.
    txtEdit->setCurrentCharFormat(QTextCharFormat());
    pelmor::HTMLtoRTF(lines, *txtEdit->document());
    // Undo starts from the question as it was shown, never from an empty page.
    txtEdit->document()->clearUndoRedoStacks();
    m_loading = false;
    m_textChanged = changed;
}

void TextPane::showView(QWidget *view)
{
    // Exactly one of the three views is visible; the format bar shows only with the rich editor,
    // and the view bar otherwise.
    for (QWidget *w : std::initializer_list<QWidget *>{txtVpr, txtEdit, VV})
        w->setVisible(w == view);
    const bool editing = view == txtEdit;
    pnEdit->setVisible(editing);
    pnView->setVisible(!editing);
}

void TextPane::showPreviewPage()
{
    // The HTML lines are written to the preview file and then loaded into VV, so the preview shows
    // the stored code exactly and the views agree afterwards.
    textfile::writeLines(m_previewPage, htmlLines());
    m_textChanged = false;
    m_previewStale = false;
    showView(VV);
    VV->showPage(m_previewPage);
}

void TextPane::btnViewClick()
{
    btnView->setChecked(true);
    btnEdit->setChecked(false);
    btnHTML->setChecked(false);
    showView(VV);
    // An external page is rewritten every time, since its code never comes from RichToHtml.
    if (m_external) {
        showPreviewPage();
        return;
    }
    if (!m_textChanged) {
        // The text did not change, but the page shown may be another question's.
        if (m_previewStale)
            showPreviewPage();
        return;
    }
    // A failed conversion falls back to the edit view and is reported through conversionFailed.
    if (!RichToHtml()) {
        btnEditClick();
        emit conversionFailed();
        return;
    }
    showPreviewPage();
}

void TextPane::btnEditClick()
{
    // A page from the word processor or an imported page is never made rich text: it is edited in
    // the word processor.
    if (m_external) {
        // For an external page, edit shows the preview and asks, through externalEditRequested,
        // for the page to be edited outside.
        btnViewClick();
        emit externalEditRequested();
        return;
    }
    btnView->setChecked(false);
    btnEdit->setChecked(true);
    btnHTML->setChecked(false);
    // Converting each time the edit view is entered reloads the rich text from the current code,
    // so changes made in the code view appear there.
    HtmlToRich();
    showView(txtEdit);
}

void TextPane::btnHTMLClick()
{
    btnView->setChecked(false);
    btnEdit->setChecked(false);
    btnHTML->setChecked(true);
    // The rich text becomes code only when it changed; an external page keeps its own code.
    if (m_textChanged && !m_external)
        RichToHtml();
    showView(txtVpr);
    // Entering the code view counts as bringing the views in step: a later view change converts
    // only if something is edited after this.
    m_textChanged = false;
}

void TextPane::enterMode()
{
    // An external page is always re-entered through the preview, whatever button is checked.
    if (m_external) {
        btnViewClick();
        return;
    }
    switch (mode()) {
    case Mode::Preview:
        btnViewClick();
        break;
    case Mode::Edit:
        btnEditClick();
        break;
    case Mode::Html:
        btnHTMLClick();
        break;
    }
}

void TextPane::showStartPage(const QString &path)
{
    // A missing file clears the preview.
    if (QFileInfo::exists(path))
        VV->showPage(path);
    else
        VV->clear();
}

void TextPane::fillFormatBoxes()
{
    cmbFonts->setCurrentFont(QFont(kEditorFont));
    // The size list is rebuilt on each call, so repeated calls do not add duplicate entries.
    cmbSize->clear();
    for (const int size : fontSizes())
        cmbSize->addItem(QString::number(size));
    cmbSize->setCurrentText(QString::number(kEditorFontSize));
}

void TextPane::LLang(ui::Recaptioner &r)
{
    r.hint(btnIQ, QStringLiteral("Form1tbIQ"));
}

void TextPane::setPictureStore(std::function<QString(const QString &file)> store)
{
    // txtEdit is created as a RichEdit in the constructor, which is what the cast relies on.
    static_cast<RichEdit *>(txtEdit)->setPictureStore(std::move(store));
}

bool TextPane::insertPicture(const QString &file)
{
    // An external page, or the code view, gets the picture as an IMG tag holding the store's link,
    // inserted at the code cursor; in every other case the picture goes into the rich text at its
    // cursor.
    if (m_external || mode() == Mode::Html) {
        // A page made outside stays HTML: the picture goes in as a tag of its code.
        if (mode() != Mode::Html)
            btnHTMLClick();
        auto *rich = static_cast<RichEdit *>(txtEdit);
        bool stored = false;
        ui::guarded(this, [&] {
            const QString link = rich->storePicture(file);
            // Inserting the text changes txtVpr, which marks the question changed through
            // markChanged.
            txtVpr->textCursor().insertText(QStringLiteral("<IMG SRC=\"%1\">").arg(link));
            stored = true;
        });
        txtVpr->setFocus();
        return stored;
    }
    if (mode() != Mode::Edit)
        btnEditClick();
    txtEdit->setFocus();
    return static_cast<RichEdit *>(txtEdit)->insertPictureFile(file);
}

void TextPane::undo()
{
    // Undo and redo act only on the editor that is showing; in the preview they do nothing.
    if (mode() == Mode::Html)
        txtVpr->undo();
    else if (mode() == Mode::Edit)
        txtEdit->undo();
}

// Follows the same mode rule as undo.
void TextPane::redo()
{
    if (mode() == Mode::Html)
        txtVpr->redo();
    else if (mode() == Mode::Edit)
        txtEdit->redo();
}

void TextPane::markChanged()
{
    // A change made while m_loading is set is a load by the pane itself and leaves every flag
    // alone.
    if (m_loading)
        return;
    m_previewStale = true;
    m_textChanged = true;
    m_unsaved = true;
    emit modified();
}

void TextPane::followSelection()
{
    const QTextCharFormat format = txtEdit->currentCharFormat();
    const QFont font = format.font();
    const QSignalBlocker fonts(cmbFonts);
    const QSignalBlocker size(cmbSize);
    // A format without its own family shows the document's default font, and a size that is not
    // positive falls back to the default size.
    cmbFonts->setCurrentFont(format.hasProperty(QTextFormat::FontFamilies) ? font : txtEdit->document()->defaultFont());
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : txtEdit->document()->defaultFont().pointSizeF();
    cmbSize->setCurrentText(QString::number(points));
    // setChecked does not emit clicked, so these buttons follow the text without merging anything
    // back into it.
    btnB->setChecked(font.bold());
    btnI->setChecked(font.italic());
    btnU->setChecked(font.underline());
}

void TextPane::mergeFormat(const QTextCharFormat &format)
{
    // The merge touches only the properties the given format sets, and focus returns to the text
    // so that typing continues.
    txtEdit->mergeCurrentCharFormat(format);
    txtEdit->setFocus();
}

void TextPane::btnFCClick()
{
    // A cancelled dialog returns an invalid colour, which changes nothing.
    const QColor chosen = QColorDialog::getColor(draw::toQColor(m_pageColor), this);
    if (chosen.isValid()) {
        setPageColor(draw::fromQColor(chosen));
        markChanged();
    }
}

QPoint TextPane::popupPlace(const QWidget *button) const
{
    // The pop-up opens at the button's left edge, 2 pixels below its bottom, mapped to screen
    // coordinates because a pop-up is a top-level window.
    return pnEdit->mapToGlobal(QPoint(button->x(), button->geometry().bottom() + 1 + 2));
}

void TextPane::btnCFClick()
{
    // Only one pop-up is open at a time: each button hides the other panel before showing its own.
    pnPT->hide();
    pnColor->move(popupPlace(btnCF));
    pnColor->show();
}

void TextPane::btnPosClick()
{
    pnColor->hide();
    // adjustSize lets the grid size the panel before it is placed.
    pnPT->adjustSize();
    pnPT->move(popupPlace(btnPos));
    pnPT->show();
}

} // namespace editor

/*
 * Two windows for one pupil's card, each holding its own copy of a CardContext. TfrmEPC is a
 * laid-out dialog: the names are read-only, the photo can be chosen, and OK writes the card
 * through saveCard before closing. TfrmVCard is a frameless, octagon-masked card with fixed
 * geometry that can be dragged by its surface; its edit button closes it and emits editRequested
 * with the same context, so the caller can open the editor. Both show photos through PhotoBox,
 * which letterboxes a picture or draws a crossed placeholder. Photos are loaded through
 * photoOrNone, which turns a missing or unreadable file into no photo, and both windows emit
 * closed() from their close events.
 */
#include "journal/ui/cardwindows.h"

#include "journal/core/pupilcard.h"

#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTextDocument>

namespace journal {
namespace {

constexpr int kCardHelp = 5;
// The viewer's photo box, the same 113 by 137 size as the editor's; paintEvent draws its frame one
// pixel outside the top and left edges.
constexpr QRect kViewerPhoto{8, 28, 113, 137};

QColor colourOf(TColor c)
{
    // The colour is packed with red in the lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and
    // blue 0xFF.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QImage photoOrNone(const QString &path)
{
    // An empty path or a path that is not a regular file, such as a folder, gives a null image
    // without calling loadPhoto.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    try {
        return loadPhoto(path);
    } catch (const UserError &) {
        return {}; // a card whose photo went bad still shows; the placeholder stands in
    }
}

// Wrapped labels align to the top left so several lines start under their caption; one-line labels
// are centred vertically in their row.
QLabel *valueLabel(QWidget *parent, const QString &name, QRect where, bool bold, bool wrapped = false)
{
    auto *label = ui::named(new QLabel(parent), name);
    // Names and notes are shown as text, never as markup that could load a file.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(where);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(wrapped);
    label->setAlignment(wrapped ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

ui::Label *captionLabel(QWidget *parent, const QString &name, const QString &text, QRect where, bool underlined = false)
{
    auto *label = ui::named(new ui::Label(text, parent), name);
    label->setGeometry(where);
    QFont font = label->font();
    font.setUnderline(underlined);
    label->setFont(font);
    return label;
}

// A one-line value too long for its label ends in "…"; the whole text is its tool tip.
void setOneLine(QLabel *label, const QString &text)
{
    // Elided against the label's current width, so the label needs its geometry first; valueLabel
    // gives it one when it is made. Through convertFromPlainText the tool tip shows characters
    // such as "<" literally.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(Qt::convertFromPlainText(text));
}

} // namespace

// --- photo box ---------------------------------------------------------------------------------

PhotoBox::PhotoBox(QWidget *parent) : QWidget(parent)
{
    // The hand cursor marks the editor's photo as clickable; the viewer sets the arrow back on its
    // own box.
    setCursor(Qt::PointingHandCursor);
}

void PhotoBox::setPhoto(const QImage &photo)
{
    m_photo = photo;
    update();
}

void PhotoBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    if (!m_photo.isNull()) {
        // Letterboxed: the photo keeps its proportions, the frame's background shows beside it.
        p.fillRect(r, palette().window());
        // Example: a 200 by 300 photo in the 113 by 137 box scales to 91 by 137 (137 × 200 / 300 =
        // 91 after integer division), and (113 − 91) / 2 places it 11 pixels from the left.
        const QSize fitted = m_photo.size().scaled(r.size(), Qt::KeepAspectRatio);
        const QRect target(QPoint(r.x() + (r.width() - fitted.width()) / 2, r.y() + (r.height() - fitted.height()) / 2),
                           fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_photo);
        return;
    }
    // With no photo, the placeholder is a button-coloured box with a grey frame and both
    // diagonals.
    p.fillRect(r, palette().button());
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
}

void PhotoBox::mouseReleaseEvent(QMouseEvent *event)
{
    // It fires only when the release is inside the box, so a press dragged off the box and
    // released elsewhere does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// --- editor ------------------------------------------------------------------------------------

TfrmEPC::TfrmEPC(const QString &root, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_root(root)
{
    setObjectName(QStringLiteral("frmEPC"));
    setWindowTitle(QStringLiteral("Карточка ученика"));
    // The size is fixed, and the title hints leave only the title and close box, so the grid below
    // fills a constant area.
    setFixedSize(kClientSize);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    imgFoto = ui::named(new PhotoBox(this), QStringLiteral("imgFoto"));
    imgFoto->setFixedSize(113, 137);
    lblFoto = ui::named(new QLabel(QStringLiteral("Фото ученика"), imgFoto), QStringLiteral("lblFoto"));
    lblFoto->setGeometry(0, 0, 113, 137);
    lblFoto->setAlignment(Qt::AlignCenter);
    lblFoto->setWordWrap(true);
    // The caption lies over the photo box; letting mouse events through lets a click on it still
    // reach PhotoBox and emit clicked.
    lblFoto->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnFoto = ui::named(new ui::Button(QStringLiteral("Фото ..."), this), QStringLiteral("btnFoto"));

    auto edit = [&](const QString &name, const QString &caption) {
        auto *e = ui::named(new ui::LabeledEdit(this), name);
        e->label()->setText(caption);
        return e;
    };
    txtName = edit(QStringLiteral("txtName"), QStringLiteral("Имя:"));
    txtSName = edit(QStringLiteral("txtSName"), QStringLiteral("Фамилия:"));
    txtOtch = edit(QStringLiteral("txtOtch"), QStringLiteral("Отчество:"));
    txtKlass = edit(QStringLiteral("txtKlass"), QStringLiteral("Класс:"));
    txtDR = edit(QStringLiteral("txtDR"), QStringLiteral("Дата рождения:"));
    txtEmail = edit(QStringLiteral("txtEmail"), QStringLiteral("E-mail:"));
    txtAdress = edit(QStringLiteral("txtAdress"), QStringLiteral("Адрес:"));
    txtNote = edit(QStringLiteral("txtNote"), QStringLiteral("Заметки:"));
    // The names are the record's file name: shown, never edited here.
    for (ui::LabeledEdit *e : {txtName, txtSName}) {
        e->edit()->setReadOnly(true);
        QPalette pal = e->edit()->palette();
        // The read-only name fields take the button colour as their background, so they look
        // different from the editable fields.
        pal.setBrush(QPalette::Base, pal.button());
        e->edit()->setPalette(pal);
    }

    btnOk = ui::named(new ui::BitmapButton(QStringLiteral("OK"), this), QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnHelp = ui::named(new ui::BitmapButton(QStringLiteral("Справка"), this), QStringLiteral("btnHelp"));
    btnCancel = ui::named(new ui::BitmapButton(QStringLiteral("Отмена"), this), QStringLiteral("btnCancel"));

    grid->addWidget(imgFoto, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(btnFoto, 3, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(txtSName, 0, 2);
    grid->addWidget(txtOtch, 1, 1);
    grid->addWidget(txtKlass, 1, 2);
    grid->addWidget(txtDR, 2, 1);
    grid->addWidget(txtEmail, 2, 2);
    grid->addWidget(txtAdress, 3, 1, 1, 2);
    grid->addWidget(txtNote, 4, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setRowStretch(4, 1);

    connect(btnFoto, &QPushButton::clicked, this, [this] { btnFotoClick(); });
    // A click on the photo opens the same picker as the button.
    connect(imgFoto, &PhotoBox::clicked, this, [this] { btnFotoClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // Cancel closes as the close box does: nothing is written.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmEPC::recaption(ui::Recaptioner &r)
{
    r.windowCaption(this);
    r.owned(this, ui::Kind::LabeledEdit, ui::Part::Caption, ui::KeyForm::Name);
    r.caption(btnFoto, QStringLiteral("frmEPCbtnFoto"));
    r.caption(btnHelp, QStringLiteral("frmEPCbtnHelp"));
    r.caption(btnCancel, QStringLiteral("frmEPCbtnCancel"));
    r.caption(lblFoto, QStringLiteral("frmEPClblFoto"));
}

// The context is copied, so edits stay in m_context.card until OK writes them; the caller's copy
// is not changed.
void TfrmEPC::editCard(const CardContext &context)
{
    m_context = context;
    const results::TPupil &card = context.card;
    txtName->setText(card.firstName);
    txtSName->setText(card.surname);
    txtOtch->setText(card.patronymic);
    txtKlass->setText(card.klass);
    txtDR->setText(card.birthDate);
    txtEmail->setText(card.email);
    txtAdress->setText(card.address);
    txtNote->setText(card.note);
    // Each field shows its beginning, not the end a long text scrolled to.
    for (ui::LabeledEdit *e : {txtName, txtSName, txtOtch, txtKlass, txtDR, txtEmail, txtAdress, txtNote})
        e->edit()->setCursorPosition(0);
    showPhoto(card.photoPath);
    // Centred over the parent's geometry; without a parent, the window opens wherever the system
    // places it.
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // Focus goes to the patronymic, the first field that can be edited, because the two name
    // fields are read-only.
    txtOtch->edit()->setFocus();
}

void TfrmEPC::showPhoto(const QString &path)
{
    imgFoto->setPhoto(photoOrNone(path));
    // The caption over the box shows only while no photo is shown.
    lblFoto->setVisible(!imgFoto->hasPhoto());
}

void TfrmEPC::btnFotoClick()
{
    ui::guarded(this, [&] {
        const QString chosen = ui::openFileName(
            this, LangText(QStringLiteral("msgPhoto"), QStringLiteral("Фото ученика")), QString(), photoFilter());
        if (chosen.isEmpty())
            return;
        // Should loadPhoto throw, the two lines after it never run, so the caption and the card's
        // photo path keep their old state.
        imgFoto->setPhoto(loadPhoto(chosen)); // a file that is no picture stops here, changing nothing
        lblFoto->hide();
        // The chosen path is kept only in the dialog's copy of the card, and it reaches the record
        // when OK saves it.
        m_context.card.photoPath = chosen;
    });
}

void TfrmEPC::btnOkClick()
{
    ui::guarded(this, [&] {
        results::TPupil &card = m_context.card;
        // Only the editable fields are copied back; the names stay as editCard set them.
        card.patronymic = txtOtch->text();
        card.klass = txtKlass->text();
        card.birthDate = txtDR->text();
        card.email = txtEmail->text();
        card.address = txtAdress->text();
        card.note = txtNote->text();
        // A non-empty returned path replaces the card's photo path; should saveCard throw, close()
        // is not reached and the dialog stays open with the user's input.
        const QString foto = saveCard(m_context.loaded, m_context.row, card);
        if (!foto.isEmpty())
            card.photoPath = foto;
        close();
    });
}

void TfrmEPC::btnHelpClick()
{
    ui::showHelp(m_root, kCardHelp);
}

void TfrmEPC::closeEvent(QCloseEvent *event)
{
    // Every way out (OK, Cancel and the close box) ends here, so closed() is emitted once for each
    // close.
    QDialog::closeEvent(event);
    emit closed();
}

// --- viewer ------------------------------------------------------------------------------------

TfrmVCard::TfrmVCard(const QString &root, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_root(root)
{
    setObjectName(QStringLiteral("frmVCard"));
    setWindowTitle(QStringLiteral("Карточка ученика"));
    setFixedSize(kClientSize);
    // kOpacity is on a 0 to 255 scale: 255 gives 1.0, fully opaque.
    setWindowOpacity(kOpacity / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colourOf(kCardColour));
    setPalette(pal);
    setAutoFillBackground(true);
    // The mask clips the window and its input to the octagon; corners outside it are neither drawn
    // nor clickable.
    setMask(QRegion(cardOctagon(kClientSize), Qt::WindingFill));

    imgFoto = ui::named(new PhotoBox(this), QStringLiteral("imgFoto"));
    imgFoto->setGeometry(kViewerPhoto);
    // Nothing in the viewer is connected to the box's clicked signal, so the arrow replaces its
    // hand cursor.
    imgFoto->setCursor(Qt::ArrowCursor);

    lblName = valueLabel(this, QStringLiteral("lblName"), {8, 6, 327, 18}, true);
    lblName->setAlignment(Qt::AlignCenter);
    const int x = 130;
    // Every caption sits at x; each value label starts 62 pixels to its right, past the 60-pixel
    // caption.
    captionLabel(this, QStringLiteral("Label1"), QStringLiteral("Класс:"), {x, 28, 60, 16});
    lblKlass = valueLabel(this, QStringLiteral("lblKlass"), {x + 62, 28, 143, 16}, true);
    captionLabel(this, QStringLiteral("Label2"), QStringLiteral("Родился:"), {x, 46, 60, 16});
    lblDate = valueLabel(this, QStringLiteral("lblDate"), {x + 62, 46, 143, 16}, true);
    captionLabel(this, QStringLiteral("Label3"), QStringLiteral("E-mail:"), {x, 64, 60, 16});
    lblEmail = valueLabel(this, QStringLiteral("lblEmail"), {x + 62, 64, 143, 16}, true);
    captionLabel(this, QStringLiteral("Label4"), QStringLiteral("Адрес:"), {x, 84, 205, 16}, true);
    lblAdress = valueLabel(this, QStringLiteral("lblAdress"), {x, 100, 205, 30}, false, true);
    captionLabel(this, QStringLiteral("Label5"), QStringLiteral("Заметки:"), {x, 132, 205, 16}, true);
    lblNote = valueLabel(this, QStringLiteral("lblNote"), {x, 148, 205, 30}, false, true);
    captionLabel(this, QStringLiteral("Label6"), QStringLiteral("Общая успеваемость:"), {8, 180, 150, 16});
    lblStat = valueLabel(this, QStringLiteral("lblStat"), {160, 180, 175, 16}, true);

    btnEdit = ui::named(new ui::BitmapButton(QStringLiteral("Редактировать ..."), this), QStringLiteral("btnEdit"));
    btnEdit->setGeometry(8, 208, 130, 25);
    btnOK = ui::named(new ui::BitmapButton(QStringLiteral("OK"), this), QStringLiteral("btnOK"));
    btnOK->setGeometry(181, 208, 75, 25);
    btnOK->setDefault(true);
    btnHelp = ui::named(new ui::BitmapButton(QStringLiteral("Справка"), this), QStringLiteral("btnHelp"));
    btnHelp->setGeometry(260, 208, 75, 25);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        // The context is copied before close(), so the emitted value does not depend on the
        // window's state after closing and after its closed() signal.
        const CardContext context = m_context;
        close();
        emit editRequested(context);
    });
}

void TfrmVCard::recaption(ui::Recaptioner &r)
{
    r.windowCaption(this);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.caption(btnEdit, QStringLiteral("frmVCardbtnEdit"));
    r.caption(btnHelp, QStringLiteral("frmVCardbtnHelp"));
}

void TfrmVCard::showCard(const CardContext &context)
{
    m_context = context;
    const results::TPupil &card = context.card;
    imgFoto->setPhoto(photoOrNone(card.photoPath));
    setOneLine(lblName, card.surname + u' ' + card.firstName + u' ' + card.patronymic);
    setOneLine(lblKlass, card.klass);
    setOneLine(lblDate, card.birthDate);
    setOneLine(lblEmail, card.email);
    lblAdress->setText(card.address);
    lblNote->setText(card.note);
    // Cleared first, so if ratingText fails the label is left empty and never shows the rating of
    // the pupil shown before.
    lblStat->clear();
    ui::guarded(this, [&] { lblStat->setText(ratingText(context.loaded, context.row)); });
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TfrmVCard::btnHelpClick()
{
    ui::showHelp(m_root, kCardHelp);
}

void TfrmVCard::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // Frame lines use a colour derived from the card colour by cardFrameColour.
    const QColor frame = colourOf(cardFrameColour(kCardColour));
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(kViewerPhoto.adjusted(-1, -1, 0, 0));
    const int rule = btnOK->y() - 2;
    p.drawLine(0, rule, width(), rule);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(0, rule - 3, width(), rule - 3);

    // The octagon's edge: lit from the lower left, shaded at the upper right.
    const QPolygon o = cardOctagon(size());
    p.setPen(QPen(colourOf(kOutlineUpper), 2));
    // The two polylines share vertices 3 and 0, so together they close the outline in two colours,
    // each 2 pixels wide.
    p.drawPolyline(QPolygon({o[0], o[1], o[2], o[3]}));
    p.setPen(QPen(colourOf(kOutlineLower), 2));
    p.drawPolyline(QPolygon({o[3], o[4], o[5], o[6], o[7], o[0]}));
}

void TfrmVCard::mousePressEvent(QMouseEvent *event)
{
    // The card has no caption: any point of its surface drags it.
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position().toPoint();
    // m_dragFrom is the press point inside the window; mouseMoveEvent keeps that point under the
    // cursor.
    QDialog::mousePressEvent(event);
}

void TfrmVCard::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(event);
}

void TfrmVCard::closeEvent(QCloseEvent *event)
{
    // As in the editor, closed() follows every close: OK, the edit button and any other close of
    // the window.
    QDialog::closeEvent(event);
    emit closed();
}

} // namespace journal

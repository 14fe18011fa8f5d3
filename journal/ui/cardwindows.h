// The pupil card's two windows: the editor TfrmEPC and the octagonal viewer TfrmVCard. Both work on
// the card of one row of the loaded topic; saving and the rating are the core's (pupilcard.h).
#pragma once

#include "journal/core/browser.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {
class Button;
class BitmapButton;
class Label;
class LabeledEdit;
class Recaptioner;
} // namespace ui

namespace journal {

// imgFoto: the photo letterboxed in its box, or the placeholder (button face, silver outline and
// diagonals) when there is none.
class PhotoBox : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoBox(QWidget *parent = nullptr);
    void setPhoto(const QImage &photo); // a null image shows the placeholder
    bool hasPhoto() const { return !m_photo.isNull(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_photo;
};

// What the two windows share: the card on show, its row and where help lives.
struct CardContext
{
    LoadedTopic loaded;
    PupilRow row;
    results::TPupil card;
};

class TfrmEPC : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize kClientSize{377, 250};

    TfrmEPC(const QString &root, QWidget *parent);

    // Fills the fields from the card and shows the window.
    void editCard(const CardContext &context);
    const CardContext &context() const { return m_context; }
    void recaption(ui::Recaptioner &r);

    void btnFotoClick();
    void btnOkClick();
    void btnHelpClick();

    PhotoBox *imgFoto;
    QLabel *lblFoto;
    ui::Button *btnFoto;
    ui::LabeledEdit *txtName;
    ui::LabeledEdit *txtSName;
    ui::LabeledEdit *txtOtch;
    ui::LabeledEdit *txtKlass;
    ui::LabeledEdit *txtDR;
    ui::LabeledEdit *txtEmail;
    ui::LabeledEdit *txtAdress;
    ui::LabeledEdit *txtNote;
    ui::BitmapButton *btnOk;
    ui::BitmapButton *btnCancel;
    ui::BitmapButton *btnHelp;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPhoto(const QString &path);

    QString m_root;
    CardContext m_context;
};

class TfrmVCard : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize kClientSize{343, 241};
    static constexpr int kOpacity = 230; // of 255

    TfrmVCard(const QString &root, QWidget *parent);

    // Shows the card with the pupil's overall rating.
    void showCard(const CardContext &context);
    const CardContext &context() const { return m_context; }
    void recaption(ui::Recaptioner &r);

    void btnHelpClick();

    PhotoBox *imgFoto;
    QLabel *lblName;
    QLabel *lblKlass;
    QLabel *lblDate;
    QLabel *lblEmail;
    QLabel *lblAdress;
    QLabel *lblNote;
    QLabel *lblStat;
    ui::BitmapButton *btnEdit;
    ui::BitmapButton *btnOK;
    ui::BitmapButton *btnHelp;

signals:
    void closed();
    // "Редактировать ...": the editor takes the card; this window closes.
    void editRequested(const CardContext &context);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_root;
    CardContext m_context;
    QPoint m_dragFrom; // the grab point inside the window while dragging
};

} // namespace journal

// The test-view window: a question of the test with the pupil's answer to it, opened from the result
// list; it stays open beside the main window and shows each question chosen next.
#pragma once

#include "journal/core/testview.h"

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace ui {
class Button;
class Label;
class PageBrowser;
class Recaptioner;
} // namespace ui

namespace journal {

class TfrmVT : public QWidget
{
    Q_OBJECT
public:
    // testsFolder: where the page is written, so that the question's pictures resolve.
    TfrmVT(const QString &testsFolder, QWidget *parent);

    void LLang(ui::Recaptioner &r);
    // Reads the test afresh and shows question `index` (from 0) with the answer; shows the window.
    void showQuestion(const QString &testPath, int index, const QString &answer);
    const TestView &model() const { return m_model; }

    void btnAdvClick();

    ui::PageBrowser *VV;
    ui::Label *lbl1;
    QListWidget *lstV;
    QListWidget *lstLOtv;
    QListWidget *lstROtv;
    QLineEdit *txtOtv;
    ui::Button *btnAdv;
    ui::Button *btnOK;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormResize();

    QString m_testsFolder;
    TestView m_model;
};

} // namespace journal

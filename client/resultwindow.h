// The pupil program's result window: the percentage right and wrong, the result bar, the preliminary
// mark and, on request, one row per question that opens the answer-detail window.
#pragma once

#include "client/resultlayout.h"
#include "client/testlayout.h"
#include "client/testrun.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QTreeWidgetItem;

namespace ui {
class Button;
class Label;
class Recaptioner;
class ReportList;
} // namespace ui

namespace client {

class TfrmARes;

// picRes: the result bar of a percentage.
class ResultBar : public QWidget
{
    Q_OBJECT
public:
    explicit ResultBar(QWidget *parent = nullptr);

    int percent() const { return m_percent; }
    void setPercent(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 0;
};

class TfrmResult : public QWidget
{
    Q_OBJECT
public:
    // The toggle's window heights are outer heights; this much of them is the dialog's caption and frame.
    static constexpr int kFrameAllowance = 34;
    static constexpr int kClientWidth = 326;

    // clientFolder: the program's folder; the answer-detail window writes its page there.
    explicit TfrmResult(const QString &clientFolder, QWidget *parent = nullptr);

    // Fills the window from the finished run and shows it centred on the screen. resultPath is the local
    // result file, removed when the window closes once the server has it.
    void showResult(const FinalResult &result, const TestRun &run, const SchemeColors &colours,
                    const QString &resultPath);
    // The server confirmed the result file ("edlr&").
    void setDelivered(bool delivered) { m_delivered = delivered; }
    bool delivered() const { return m_delivered; }

    void LLang(ui::Recaptioner &r);

signals:
    // The window has closed; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void btnAdvClick();
    void lstResDblClick(QTreeWidgetItem *item);
    void applyPlacement(const ResultListPlacement &placement, const QString &caption);
    void showPercentages(const QString &rightText, const QString &wrongText);

    QString m_folder;
    QString m_resultPath;
    bool m_delivered = false;
    bool m_closed = false;
    int m_percent = 0;
    QStringList m_answerRecords;
    std::optional<TestRun> m_run;
    ResultListToggle m_toggle;

    ui::Label *lblT;
    ui::Label *lblF;
    ResultBar *picRes;
    ui::Label *Label2;
    ui::Label *lblE;
    ui::Button *btnOK;
    ui::Button *btnAdv;
    ui::ReportList *lstRes;
    TfrmARes *frmARes = nullptr;
};

} // namespace client

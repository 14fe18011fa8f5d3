// The pupil program's result window: the percentage right and wrong, the result bar, the preliminary
// mark and, on request, one row per question that opens the answer-detail window.
#pragma once

#include "client/core/resultlayout.h"
#include "client/core/testlayout.h"
#include "client/core/testrun.h"
#include "shared/ui/resultview.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace ui {
class Recaptioner;
} // namespace ui

namespace client {

class TfrmARes;

// Tells the pupil that the server never confirmed the result and where the file is kept.
void tellResultKept(QWidget *parent, const QString &resultPath);

class TfrmResult : public ui::ResultWindow
{
    Q_OBJECT
public:
    // clientFolder: the program's folder; the answer-detail window writes its page there.
    explicit TfrmResult(const QString &clientFolder, QWidget *parent = nullptr);

    // Fills the window from the finished run and shows it centred on the screen.
    void showResult(const FinalResult &result, const TestRun &run, const SchemeColors &colours);

    void LLang(ui::Recaptioner &r);

signals:
    // The window has closed; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

    void questionChosen(int row) override;

private:
    QString m_folder;
    bool m_closed = false;
    QStringList m_answerRecords;
    std::optional<TestRun> m_run;
    TfrmARes *frmARes = nullptr;
};

} // namespace client

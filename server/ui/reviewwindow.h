// The teacher's look at a finished pupil's result: percentages, bar, mark and the per-question list,
// each row opening the pupil's answer in the viewer. Every review is a window of its own.
#pragma once

#include "server/core/review.h"

#include "shared/ui/resultview.h"

#include <functional>

class QLabel;

namespace ui {
class Recaptioner;
}

namespace server {

class TfrmResult : public ui::ResultWindow
{
    Q_OBJECT
public:
    // questionWord: the word the viewer puts before a question's number, as the language has it now.
    explicit TfrmResult(std::function<QString()> questionWord, QWidget *parent = nullptr);

    void showReview(const Review &review);
    const Review &review() const { return m_review; }

    void LLang(ui::Recaptioner &r);

protected:
    void questionChosen(int row) override;

private:
    std::function<QString()> m_questionWord;
    Review m_review;
    QLabel *lblNote;
};

} // namespace server

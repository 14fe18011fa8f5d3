// Driving the pupil program's real windows by object name, as a pupil would: the registration entries
// and the right answer to the question on screen. Shared by the whole-road tests and the screenshot
// driver.
#pragma once

#include "client/ui/regwindow.h"
#include "client/ui/testwindow.h"

#include "shared/ui/controls.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace pupilwindows {

// Fills the four entries; false when the window lacks one.
inline bool fillRegistration(client::TfrmReg &reg, const QString &first, const QString &surname, const QString &klass,
                             const QString &variant)
{
    const std::pair<const char *, QString> entries[] = {
        {"txtName", first}, {"txtFam", surname}, {"txtKlass", klass}, {"txtVar", variant}};
    for (const auto &[name, text] : entries) {
        auto *edit = reg.findChild<ui::LabeledEdit *>(QString::fromLatin1(name));
        if (!edit)
            return false;
        edit->edit()->setText(text);
    }
    return true;
}

// Gives the right answer to the question on screen through its own controls, without sending it:
// the right options ticked, the right column brought into order with the up button, the stored text
// typed in lower case.
inline void giveRightAnswer(client::TfrmTest &test)
{
    using client::AnswerKind;
    const client::Question q = test.run()->question();
    if (q.kind == AnswerKind::Choice) {
        auto *list = test.findChild<QListWidget *>(QStringLiteral("lstOtv"));
        for (int i : q.rightPositions)
            list->item(i)->setCheckState(Qt::Checked);
    } else if (q.kind == AnswerKind::Matching) {
        auto *right = test.findChild<QListWidget *>(QStringLiteral("lstROtv"));
        auto *up = test.findChild<QToolButton *>(QStringLiteral("btnUO"));
        for (int target = 0; target < q.right.size(); ++target) {
            int at = 0;
            while (right->item(at)->text() != q.right[target])
                ++at;
            right->setCurrentRow(at);
            for (; at > target; --at)
                QTest::mouseClick(up, Qt::LeftButton);
        }
        right->setCurrentRow(-1);
    } else {
        QTest::keyClicks(test.findChild<QLineEdit *>(QStringLiteral("txtEOtv")), q.stored.toLower());
    }
}

} // namespace pupilwindows

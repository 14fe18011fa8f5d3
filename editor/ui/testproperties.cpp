/*
 * Builds and runs the test properties window. showFor loads the test's type into the radio buttons
 * and its count into the slider tb1, whose value tb1Change mirrors into m_shownCount and the
 * label. Every close passes through done, and only an accepted close reaches FormClose, which
 * writes the type and count and emits changed if the test's lines differ afterwards. m_test is
 * cleared on each close, so a close that follows without a new showFor writes nothing.
 */
#include "editor/ui/testproperties.h"

#include "shared/lang.h"
#include "shared/testdoc.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace editor {

TfrmPTest::TfrmPTest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPTest"));
    setWindowTitle(QStringLiteral("Свойство теста"));
    // Non-modal: showFor returns at once, and the outcome arrives through done.
    setModal(false);

    lblAV = ui::named(new ui::Label(QStringLiteral("Всего вопросов:"), this), QStringLiteral("lblAV"));
    Label3 = ui::named(new ui::Label(QStringLiteral("Тип теста:"), this), QStringLiteral("Label3"));
    rbStd = ui::named(new ui::RadioButton(QStringLiteral("Стандартный"), this), QStringLiteral("rbStd"));
    rbDyn = ui::named(new ui::RadioButton(QStringLiteral("Динамический"), this), QStringLiteral("rbDyn"));

    auto *pnDyn = ui::named(new QFrame(this), QStringLiteral("pnDyn"));
    pnDyn->setFrameShape(QFrame::StyledPanel);
    Label2 = ui::named(new ui::Label(QStringLiteral("Параметры динамического теста"), pnDyn), QStringLiteral("Label2"));
    QFont heading = Label2->font();
    heading.setBold(true);
    Label2->setFont(heading);
    Label1 = ui::named(new ui::Label(QStringLiteral("Сколько вопросов показывать?"), pnDyn), QStringLiteral("Label1"));
    tb1 = ui::named(new QSlider(Qt::Horizontal, pnDyn), QStringLiteral("tb1"));
    // The slider starts at 1 … 1 and disabled; setDynamicRange widens the range only once the
    // dynamic type is shown or chosen.
    tb1->setRange(1, 1);
    tb1->setTickPosition(QSlider::TicksBelow);
    tb1->setMinimumWidth(260);
    tb1->setEnabled(false);
    lblVVpr = ui::named(new ui::Label(QStringLiteral("Будет показано: nn вопросов"), pnDyn), QStringLiteral("lblVVpr"));

    auto *choice = new QVBoxLayout;
    choice->setContentsMargins(16, 0, 0, 0);
    choice->addWidget(rbStd);
    choice->addWidget(rbDyn);

    auto *dynamic = new QVBoxLayout(pnDyn);
    dynamic->addWidget(Label2);
    dynamic->addWidget(Label1);
    dynamic->addWidget(tb1);
    dynamic->addWidget(lblVVpr);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblAV);
    layout->addSpacing(6);
    layout->addWidget(Label3);
    layout->addLayout(choice);
    layout->addSpacing(6);
    layout->addWidget(pnDyn);
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    btnOK = ui::named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), QStringLiteral("btnOK"));
    btnCancel = ui::named(buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole),
                          QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(rbStd, &QAbstractButton::clicked, this, &TfrmPTest::rbStdClick);
    connect(rbDyn, &QAbstractButton::clicked, this, &TfrmPTest::rbDynClick);
    // valueChanged fires only when the value actually moves, which is why setPosition calls
    // tb1Change itself otherwise.
    connect(tb1, &QSlider::valueChanged, this, &TfrmPTest::tb1Change);
}

void TfrmPTest::LLang()
{
    // Captions are redone from the language in use at each showing; OK and Cancel fall back to
    // their default texts through LangText.
    ui::Recaptioner r;
    r.windowCaption(this, QStringLiteral("frmPTest"));
    r.caption(Label1, QStringLiteral("frmPTestLabel1"));
    r.caption(Label2, QStringLiteral("frmPTestLabel2"));
    r.caption(Label3, QStringLiteral("frmPTestLabel3"));
    r.caption(rbStd, QStringLiteral("frmPTestrbStd"));
    r.caption(rbDyn, QStringLiteral("frmPTestrbDyn"));
    btnOK->setText(LangText(QStringLiteral("frmPTestbtnOK"), QStringLiteral("OK")));
    btnCancel->setText(LangText(QStringLiteral("frmPTestbtnCancel"), QStringLiteral("Отмена")));
}

void TfrmPTest::showFor(TTest *test, int total)
{
    // Returning early keeps m_test, m_total and the controls exactly as the user left them.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    m_test = test;
    LLang();
    m_shownCount = 1;
    m_total = total;

    const testdoc::TestType type = testdoc::testType(*test);
    if (type == testdoc::TestType::Standard) {
        rbStd->setChecked(true);
        tb1->setEnabled(false);
        // The label speaks of the count a dynamic test would start from, in the language in use.
        setPosition(1);
    } else if (type == testdoc::TestType::Dynamic) {
        rbDyn->setChecked(true);
        tb1->setEnabled(true);
        setDynamicRange();
        int position = 1;
        // If reading the count throws, ui::guarded contains it and the slider falls back to 1. A
        // stored count above the range is clamped by QSlider: with 10 questions, a stored 15 shows
        // and keeps 10.
        ui::guarded(this, [&] { position = testdoc::shownCount(*test); });
        setPosition(position);
    } else {
        // Neither radio button is checked for a type that is neither standard nor dynamic.
        clearChoice();
        setPosition(1);
    }
    // The total is the count passed in, not one read from the test.
    lblAV->setText(LangText(QStringLiteral("allquest"), QStringLiteral("Всего вопросов:")) + u' ' +
                   QString::number(total));
    show();
}

// Qt would lower the minimum to a maximum of 0, so a test without questions keeps the range 1 … 1:
// it can still be made dynamic with 1, which the pupil program copes with.
void TfrmPTest::setDynamicRange()
{
    tb1->setMaximum(std::max(1, m_total));
}

// The label follows the position even when the position was already there and no change is signalled.
void TfrmPTest::setPosition(int position)
{
    // Example: reopening at 1 with the slider already at 1 emits nothing, and without the direct
    // call the label would keep the previous showing's text.
    const int before = tb1->value();
    tb1->setValue(position);
    if (tb1->value() == before)
        tb1Change();
}

// A checked radio button cannot be unchecked while its buttons exclude each other.
void TfrmPTest::clearChoice()
{
    for (ui::RadioButton *button : {rbStd, rbDyn}) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void TfrmPTest::rbStdClick()
{
    // Only disables the slider; m_shownCount keeps its value, which FormClose still passes along
    // with the type.
    tb1->setEnabled(false);
}

void TfrmPTest::rbDynClick()
{
    tb1->setEnabled(true);
    setDynamicRange();
    // Each click on rbDyn starts at half the questions: 10 questions give 5, while 1 question
    // gives 0, which the slider's minimum raises to 1.
    setPosition(m_total / 2);
}

void TfrmPTest::tb1Change()
{
    // The label is built from three language texts around the slider value, and that same value
    // becomes the count FormClose writes.
    lblVVpr->setText(LangText(QStringLiteral("vquest"), QStringLiteral("Будет показано:")) + u' ' +
                     QString::number(tb1->value()) + u' ' +
                     LangText(QStringLiteral("quests"), QStringLiteral("вопроса(ов)")));
    m_shownCount = tb1->value();
}

void TfrmPTest::done(int result)
{
    // FormClose runs before QDialog::done hides the window, so changed is emitted while the dialog
    // still holds the choices.
    if (result == QDialog::Accepted)
        FormClose();
    // Cleared for every result, so a rejected close leaves no test behind for a later close to
    // write into.
    m_test = nullptr;
    QDialog::done(result);
}

// A switch to standard writes only the type; the test keeps its countView.
void TfrmPTest::FormClose()
{
    // std::exchange clears m_test as it takes it, so the write happens at most once per showing.
    TTest *test = std::exchange(m_test, nullptr);
    if (!test)
        return;
    // Copying the lines first means changed is emitted only if the write really altered the text:
    // OK with nothing changed emits nothing.
    const QStringList before = test->Lines;
    testdoc::writeTestType(*test, rbStd->isChecked() ? testdoc::TestType::Standard : testdoc::TestType::Dynamic,
                           m_shownCount);
    if (test->Lines != before)
        emit changed();
}

} // namespace editor

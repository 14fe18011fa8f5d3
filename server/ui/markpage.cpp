/*
 * Edits a mark scale whose state lives wholly in m_editor: the page's widgets only mirror it.
 * load, a click in the mark list and "Принять" each change the editor first, then call showChosen,
 * which rebuilds the list if needed and fills the bound spin boxes for the chosen mark. The strict
 * flag is kept by the check box rather than the editor, and it joins the scale only when scale()
 * is called.
 */
#include "server/ui/markpage.h"

#include "shared/ui/controls.h"

#include <QGridLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>

namespace server {

MarkScalePage::MarkScalePage(QWidget *parent)
    : QWidget(parent), ball(ui::named(new QSpinBox(this), QStringLiteral("ball"))),
      lstball(ui::named(new QListWidget(this), QStringLiteral("lstball"))),
      pfor(ui::named(new QSpinBox(this), QStringLiteral("pfor"))),
      pto(ui::named(new QSpinBox(this), QStringLiteral("pto"))),
      btnokball(ui::named(new ui::BitmapButton(QStringLiteral("Принять"), this), QStringLiteral("btnokball"))),
      chksball(ui::named(new ui::CheckBox(QStringLiteral("Строгая оценка"), this), QStringLiteral("chksball"))),
      btnhelp(ui::named(new ui::BitmapButton(QStringLiteral("Справка"), this), QStringLiteral("btnhelp")))
{
    setObjectName(QStringLiteral("pnBall"));
    // The count is held to the limits MarkScale declares, and the bounds to whole percentages
    // 0..100. The count spin box has no signal connected, so changing it alters nothing until
    // "Принять" is pressed.
    ball->setRange(MarkScale::kMinCount, MarkScale::kMaxCount);
    pfor->setRange(0, 100);
    pto->setRange(0, 100);
    lstball->setMaximumWidth(70);
    for (QSpinBox *spin : {ball, pfor, pto})
        spin->setMaximumWidth(80);

    auto *grid = new QGridLayout(this);
    grid->addWidget(ball, 0, 0);
    grid->addWidget(ui::named(new ui::Label(QStringLiteral("балльная"), this), QStringLiteral("lblBall")), 0, 1, 1, 3);
    grid->addWidget(lstball, 1, 0, 4, 1);
    grid->addWidget(ui::named(new ui::Label(QStringLiteral("От:"), this), QStringLiteral("lblFor")), 1, 1);
    grid->addWidget(pfor, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 3);
    grid->addWidget(ui::named(new ui::Label(QStringLiteral("До:"), this), QStringLiteral("lblTo")), 2, 1);
    grid->addWidget(pto, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 2, 3);
    grid->addWidget(btnokball, 3, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(chksball, 5, 0, 1, 3);
    grid->addWidget(btnhelp, 5, 4, Qt::AlignRight);
    grid->setColumnStretch(4, 1);

    // The help button's click is forwarded as helpRequested, so the page's owner decides what help
    // to show.
    connect(lstball, &QListWidget::currentRowChanged, this, &MarkScalePage::lstballClick);
    connect(btnokball, &QPushButton::clicked, this, &MarkScalePage::btnokballClick);
    connect(btnhelp, &QPushButton::clicked, this, &MarkScalePage::helpRequested);
}

void MarkScalePage::load(const MarkScale &scale)
{
    // The editor is loaded before the widgets are set, because showChosen reads the chosen mark
    // and its bounds back from the editor.
    m_editor.load(scale);
    chksball->setChecked(scale.strict);
    ball->setValue(scale.count());
    showChosen();
}

MarkScale MarkScalePage::scale() const
{
    // The check box's state at the time of the call becomes the scale's strict flag.
    return m_editor.scale(chksball->isChecked());
}

void MarkScalePage::lstballClick(int row)
{
    // A row of -1 means the list has no current row, and there is no mark to choose.
    if (row < 0)
        return;
    // The spin boxes still hold the bounds of the mark shown before the click, because showChosen
    // refreshes them only afterwards. Those values are what choose receives along with the new
    // row.
    m_editor.choose(row, pfor->value(), pto->value());
    showChosen();
}

void MarkScalePage::btnokballClick()
{
    m_editor.rebuild(ball->value());
    showChosen();
}

void MarkScalePage::showChosen()
{
    // Without the blocker, clear and setCurrentRow would emit currentRowChanged and re-enter
    // lstballClick, calling choose a second time with bounds that are half updated.
    const QSignalBlocker blocker(lstball);
    // The items are recreated only when the count differs. With 5 marks, for example, the list
    // holds "1".."5" in rows 0..4, so row k is mark k+1.
    if (lstball->count() != m_editor.count()) {
        lstball->clear();
        for (int k = 1; k <= m_editor.count(); ++k)
            lstball->addItem(QString::number(k));
    }
    const int chosen = m_editor.chosen();
    lstball->setCurrentRow(chosen);
    pfor->setValue(m_editor.lower(chosen));
    pto->setValue(m_editor.upper(chosen));
    // The first mark always starts at 0.
    pfor->setEnabled(chosen > 0);
}

} // namespace server

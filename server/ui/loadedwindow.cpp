/*
 * Shows the lesson's loaded tests as a plain list whose rows follow the order of
 * LoadedTests::entries, so a row number is used directly as an index into it for viewing and
 * unloading. Hints for the main window's hint line come from an event filter on the window, the
 * list's viewport and both buttons. They are looked up in the current language each time the mouse
 * enters.
 */
#include "server/ui/loadedwindow.h"

#include "orlam/orlam.h"
#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace server {
namespace {

QString noSelection()
{
    return LangText(QStringLiteral("selitem"), QStringLiteral("Выделите тест в списке!"));
}

} // namespace

TfrmLLT::TfrmLLT(LoadedTests &loaded, std::function<void(const QString &)> log, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_loaded(loaded), m_log(std::move(log))
{
    setObjectName(QStringLiteral("frmLLT"));
    setWindowTitle(QStringLiteral("Загруженные тесты"));
    resize(300, 300);
    auto *layout = new QVBoxLayout(this);
    lstLT = ui::named(new QListWidget(this), QStringLiteral("lstLT"));
    lstLT->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(lstLT, 1);
    auto *buttons = new QHBoxLayout;
    auto *btnVT = ui::named(new ui::BitmapButton(QStringLiteral("Посмотреть тест"), this), QStringLiteral("btnVT"));
    auto *btnClsT = ui::named(new ui::BitmapButton(QStringLiteral("Выгрузить тест"), this), QStringLiteral("btnClsT"));
    buttons->addWidget(btnVT);
    buttons->addWidget(btnClsT);
    layout->addLayout(buttons);
    connect(btnVT, &QPushButton::clicked, this, &TfrmLLT::btnVTClick);
    connect(btnClsT, &QPushButton::clicked, this, &TfrmLLT::btnClsTClick);

    // Each hint is a language key and its built-in text, resolved only on Enter, so a language
    // switch needs no update here.
    m_hints.insert(this, {QStringLiteral("Form1lblHelp"), QStringLiteral("Здесь вы можете видеть подсказки")});
    m_hints.insert(lstLT->viewport(), {QStringLiteral("ListLoadT"), QStringLiteral("Список загруженных тестов")});
    m_hints.insert(btnVT, {QStringLiteral("ViewTest"), QStringLiteral("Просмотр теста, выделенного в списке")});
    m_hints.insert(btnClsT, {QStringLiteral("UnlMemoryT"), QStringLiteral("Выгружает тест из памяти")});
    for (QObject *watched : m_hints.keys())
        watched->installEventFilter(this);
}

// Every event is passed on; only Enter is looked at, and a control without a hint emits nothing.
bool TfrmLLT::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        const auto found = m_hints.constFind(watched);
        if (found != m_hints.constEnd())
            emit hint(LangText(found->first, found->second));
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmLLT::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this);
    r.caption(findChild<QObject *>(QStringLiteral("btnVT")), QStringLiteral("frmLLTbtnVT"));
    r.caption(findChild<QObject *>(QStringLiteral("btnClsT")), QStringLiteral("frmLLTbtnClsT"));
}

void TfrmLLT::refresh()
{
    // The row number is kept across the rebuild so the same position stays selected; if the list
    // is now shorter than that, nothing is selected.
    const int selected = lstLT->currentRow();
    lstLT->clear();
    for (const LoadedTest &test : m_loaded.entries())
        lstLT->addItem(test.display);
    if (selected >= 0 && selected < lstLT->count())
        lstLT->setCurrentRow(selected);
}

void TfrmLLT::dockTo(const QWidget *main)
{
    const QRect frame = main->frameGeometry();
    const int height = frameGeometry().height();
    // right()+1 is the first pixel past the main window's frame, plus the 5-pixel gap. The top is
    // chosen so both frames end on the same bottom line: a main frame spanning x 100..879 puts
    // this window at x 885.
    move(frame.right() + 1 + 5, frame.bottom() + 1 - height);
}

void TfrmLLT::btnVTClick()
{
    const int s = lstLT->currentRow();
    // A current row alone is not enough: its item must also be selected, since a row can stay
    // current after its selection is cleared.
    if (s < 0 || !lstLT->currentItem()->isSelected()) {
        ui::information(this, {}, noSelection());
        return;
    }
    const LoadedTest &test = m_loaded.entries().at(s);
    orlam::ViewTest(orlam::viewerText(test.path), QStringLiteral("view#"), orlam::viewerText(test.display), QString(),
                    0);
}

void TfrmLLT::btnClsTClick()
{
    const int s = lstLT->currentRow();
    if (s < 0 || !lstLT->currentItem()->isSelected()) {
        ui::information(this, {}, noSelection());
        return;
    }
    // The text is taken before removal for the log line. The entry is removed from LoadedTests and
    // then the same row from the list, so rows and entries stay aligned.
    const QString line = lstLT->item(s)->text();
    m_loaded.remove(s);
    m_log(LangText(QStringLiteral("UnloadTest"), QStringLiteral("Тест выгружен ->")) + u' ' + line + u';');
    delete lstLT->takeItem(s);
}

} // namespace server

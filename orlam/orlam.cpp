#include "orlam.h"

#include "about.h"
#include "viewer.h"

#include "shared/lang.h"
#include "shared/usererror.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace orlam {
namespace {

// The callers carry on after the call whatever happens, so a failure ends here, in a box naming the file.
void cannotShow(const QString &testPath, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, LangText(QStringLiteral("orlamError"), QStringLiteral("Ошибка")),
                    LangText(QStringLiteral("orlamCannotShow"), QStringLiteral("Не удалось показать тест")) + u'\n' +
                        QDir::toNativeSeparators(testPath) + QStringLiteral("\n\n") + reason,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("msgOrlam"));
    box.exec();
}

} // namespace

void ViewTest(const QString &testPath, const QString &mode, const QString &title, const QString &questionWord,
              qint32 questionIndex)
{
    try {
        auto *view = new TfrmView(testPath, mode, title, questionWord, questionIndex);
        view->setAttribute(Qt::WA_DeleteOnClose);
        // The calling program still ends when its main window closes, viewers open or not.
        view->setAttribute(Qt::WA_QuitOnClose, false);
        view->show();
        view->raise();
        view->activateWindow();
    } catch (const UserError &e) {
        cannotShow(testPath, e.message());
    } catch (const std::exception &e) {
        cannotShow(testPath, QString::fromLocal8Bit(e.what()));
    }
}

void VAbout(const QString &identity)
{
    TfrmAbout about(identity, QApplication::activeWindow());
    about.exec();
}

} // namespace orlam

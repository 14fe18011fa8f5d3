// The plug-in "Проверка рисунков теста": checks the pictures of the current test and shows the result
// in a message box of the editor's own application.
#include "editor/core/plugin.h"

#include "picturecheck.h"

#include "shared/cp1251.h"
#include "shared/usererror.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

const QString kCaption = QStringLiteral("Проверка рисунков теста");

void show(QMessageBox::Icon icon, const QString &text)
{
    // The editor has a QApplication; any other host gets the text on stderr.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fputs(text.toLocal8Bit().append('\n').constData(), stderr);
        return;
    }
    QMessageBox box(icon, kCaption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

ATP_EXPORT void PluginName(void *caption)
{
    const QByteArray bytes = cp1251::encode(kCaption);
    atp_write_bytes(caption, bytes.constData(), size_t(bytes.size()));
}

ATP_EXPORT void PluginType(void *kind)
{
    atp_write_string(kind, "TEST");
}

ATP_EXPORT void PluginExec(void *block)
{
    char path[ATP_STRING_SIZE];
    const size_t size = block ? atp_test_path(block, path) : 0;
    if (size == 0) {
        show(QMessageBox::Information,
             QStringLiteral("Сохраните тест: проверить можно только тест, записанный в файл."));
        return;
    }
    // No exception may leave the library: the editor calls it as a C function.
    try {
        const picturecheck::Report report = picturecheck::check(cp1251::decode(QByteArrayView(path, qsizetype(size))));
        show(report.missing.isEmpty() && report.unknownKind.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
             picturecheck::describe(report));
    } catch (const UserError &error) {
        show(QMessageBox::Critical, error.message());
    } catch (const std::exception &error) {
        show(QMessageBox::Critical, QString::fromLocal8Bit(error.what()));
    }
}

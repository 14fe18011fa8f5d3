// The pupil card's windows driven as the teacher does: the editor saves what was typed and the photo
// chosen, the viewer shows the card with the loaded class and the rating, and hands it to the editor.
#include "journal/ui/cardwindows.h"
#include "journal/core/pupilcard.h"

#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/journalstore.h"
#include "../support/openwatch.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kHtml = u"Информатика->Столицы"_s;

// Builds the context from the first row of the file, with the stored card or, when there is none,
// a new card made from the row. Returns an empty context if no row matches.
journal::CardContext contextOf(const journal::LoadedTopic &loaded, const QString &file)
{
    for (const journal::PupilRow &row : loaded.rows)
        if (row.recordFile == file)
            return {loaded, row, journal::readCard(loaded, row).value_or(journal::newCard(loaded, row))};
    return {};
}

} // namespace

class TstCardWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test starts and ends its own scripted dialogs, so queued file names and recorded
    // messages do not carry over.
    void init() { ui::scripted::begin(); }
    void cleanup() { ui::scripted::end(); }
    void editorSavesCardAndPhoto();
    void editorRefusesNonPicture();
    void viewerShowsCardAndRating();
    void photoKeepsItsProportions();
    void cancelWritesNothing();
    void markupInACardIsShownAsText();
};

void TstCardWindows::initTestCase()
{
    // The built-in language makes the texts compared below, such as "Отмена", come out as written.
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstCardWindows::editorSavesCardAndPhoto()
{
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    journal::TfrmEPC editor(school.root(), nullptr);
    QSignalSpy closed(&editor, &journal::TfrmEPC::closed);
    editor.editCard(contextOf(loaded, u"Олег Кузнецов.ppl"_s));
    QCOMPARE(editor.txtName->text(), u"Олег"_s);
    QCOMPARE(editor.txtSName->text(), u"Кузнецов"_s);
    // The names come from the row and cannot be edited in the card.
    QVERIFY(editor.txtName->edit()->isReadOnly());
    QVERIFY(editor.lblFoto->isVisible());

    QImage photo(200, 300, QImage::Format_ARGB32);
    photo.fill(Qt::transparent);
    const QString png = school.path(u"фото.png"_s);
    QVERIFY(photo.save(png, "PNG"));
    // The file dialog answers with the PNG. Choosing it fills the photo box and hides lblFoto.
    ui::scripted::fileNext(png);
    QTest::mouseClick(editor.btnFoto, Qt::LeftButton);
    QVERIFY(editor.imgFoto->hasPhoto());
    QVERIFY(!editor.lblFoto->isVisible());
    editor.txtOtch->edit()->setText(u"Игоревич"_s);
    QTest::mouseClick(editor.btnOk, Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!editor.isVisible());

    const QString cardFile = school.path(u"Pupils/5А/Олег Кузнецов.ipc"_s);
    const IniSnapshot card(cardFile);
    QCOMPARE(card.value(u"info"_s, u"otch"_s), u"Игоревич"_s);
    // klass is taken from the loaded class. The photo is stored as a .bmp beside the record, named
    // after it, at the picture's own 200 x 300 size.
    QCOMPARE(card.value(u"info"_s, u"klass"_s), u"5А"_s);
    QCOMPARE(card.value(u"info"_s, u"foto"_s), school.path(u"Pupils/5А/Олег Кузнецов.bmp"_s));
    QCOMPARE(QImage(school.path(u"Pupils/5А/Олег Кузнецов.bmp"_s)).size(), QSize(200, 300));
}

void TstCardWindows::editorRefusesNonPicture()
{
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    journal::TfrmEPC editor(school.root(), nullptr);
    editor.editCard(contextOf(loaded, u"Олег Кузнецов.ppl"_s));
    const QString text = school.path(u"записка.png"_s);
    // A text file with a .png name. It is refused with one error message, and neither the box nor
    // the card's photo path takes it.
    textfile::writeLines(text, {u"не рисунок"_s});
    ui::scripted::fileNext(text);
    QTest::mouseClick(editor.btnFoto, Qt::LeftButton);
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().startsWith(u"error: Файл не является рисунком"_s));
    QVERIFY(!editor.imgFoto->hasPhoto());
    QVERIFY(editor.context().card.photoPath.isEmpty());
}

void TstCardWindows::viewerShowsCardAndRating()
{
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    // 66 and 100 on one date, 0 on another: a mean of 55.
    textfile::writeLines(school.path(u"Pupils/5А/Иван Петров.ipc"_s),
                         {u"[info]"_s, u"otch=Ильич"_s, u"klass=пятый"_s, u"date=01.09.2014"_s});
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    journal::TfrmVCard viewer(school.root(), nullptr);
    QSignalSpy edit(&viewer, &journal::TfrmVCard::editRequested);
    viewer.showCard(contextOf(loaded, u"Иван Петров.ppl"_s));
    QCOMPARE(viewer.lblName->text(), u"Петров Иван Ильич"_s);
    // The class label shows the loaded class 5А, not the "пятый" stored in the card.
    QCOMPARE(viewer.lblKlass->text(), u"5А"_s);
    QCOMPARE(viewer.lblDate->text(), u"01.09.2014"_s);
    QCOMPARE(viewer.lblStat->text(), u"Посредственная"_s);
    QVERIFY(!viewer.imgFoto->hasPhoto());
    // The octagon: corners cut away, the middle of each edge inside.
    QVERIFY(!viewer.mask().contains(QPoint(0, 0)));
    QVERIFY(!viewer.mask().contains(QPoint(342, 240)));
    QVERIFY(viewer.mask().contains(QPoint(171, 0)));

    // Edit hides the viewer and emits editRequested once, carrying the shown card with its
    // patronymic.
    QTest::mouseClick(viewer.btnEdit, Qt::LeftButton);
    QVERIFY(!viewer.isVisible());
    QCOMPARE(edit.size(), 1);
    QCOMPARE(edit.first().first().value<journal::CardContext>().card.patronymic, u"Ильич"_s);
}

void TstCardWindows::photoKeepsItsProportions()
{
    // A 3:4 portrait in the 113 x 137 frame: 137 high, about 103 wide, centred; the frame's
    // background shows in the strips beside it.
    journal::PhotoBox box;
    box.setFixedSize(113, 137);
    box.setAutoFillBackground(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, Qt::white);
    box.setPalette(palette);
    // A 300 x 400 picture scaled to the height of 137 is 137 × 3 / 4 ≈ 103 wide. Centred in 113,
    // that leaves about 5 pixels each side, so x = 1, 3, 109 and 111 show white while x = 10 and
    // 102 are red.
    QImage photo(300, 400, QImage::Format_RGB32);
    photo.fill(Qt::red);
    box.setPhoto(photo);
    const QImage shown = box.grab().toImage();
    QCOMPARE(shown.size(), QSize(113, 137));
    const auto red = [&](int x, int y) { return shown.pixelColor(x, y) == QColor(Qt::red); };
    QVERIFY(red(56, 0) && red(56, 136)); // top to bottom
    QVERIFY(red(10, 68) && red(102, 68));
    QVERIFY(!red(1, 68) && !red(111, 68)); // not stretched to the sides
    QVERIFY(!red(3, 68) && !red(109, 68));
}

void TstCardWindows::cancelWritesNothing()
{
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    journal::TfrmEPC editor(school.root(), nullptr);
    QSignalSpy closed(&editor, &journal::TfrmEPC::closed);
    editor.editCard(contextOf(loaded, u"Олег Кузнецов.ppl"_s));
    editor.txtOtch->edit()->setText(u"Игоревич"_s);
    // The cancel button is found by its object name. Its text is checked against the built-in
    // language.
    auto *cancel = editor.findChild<QPushButton *>(u"btnCancel"_s);
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), u"Отмена"_s);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!editor.isVisible());
    QCOMPARE(closed.size(), 1);
    // Cancel emits closed once, just as OK does, but no card file is written.
    QVERIFY(!QFileInfo::exists(school.path(u"Pupils/5А/Олег Кузнецов.ipc"_s)));
}

// A card's texts are the teacher's and the pupils' own: markup in them is shown as typed, and a
// picture it names is never opened, not even from the tool tip.
void TstCardWindows::markupInACardIsShownAsText()
{
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    // outside.png is watched through openwatch::NoticedPipe, so any attempt to open it is
    // recorded. The same img markup goes into the address, the note and the patronymic.
    const openwatch::NoticedPipe outside(school.path(u"outside.png"_s));
    const QString markup = u"<img src=\"%1\">"_s.arg(school.path(u"outside.png"_s));
    textfile::writeLines(school.path(u"Pupils/5А/Иван Петров.ipc"_s),
                         {u"[info]"_s, u"adress="_s + markup, u"note="_s + markup, u"otch="_s + markup});
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    journal::TfrmVCard viewer(school.root(), nullptr);
    viewer.showCard(contextOf(loaded, u"Иван Петров.ppl"_s));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Every label is painted, and every non-empty tool tip is parsed as HTML, to reach each place
    // the markup could be rendered.
    for (QLabel *label : viewer.findChildren<QLabel *>()) {
        label->grab();
        if (!label->toolTip().isEmpty())
            QTextDocument().setHtml(label->toolTip());
    }
    // The note shows the markup exactly as typed, and the watched file was never opened.
    QCOMPARE(viewer.lblNote->text(), markup);
    QVERIFY(!outside.opened());
}

QTEST_MAIN(TstCardWindows)
#include "tst_cardwindows.moc"

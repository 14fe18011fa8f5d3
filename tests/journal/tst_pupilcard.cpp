// Pupil cards: saving and reading them with their photo, the overall rating and the viewer's shape.
#include "journal/core/pupilcard.h"

#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include "../support/journalstore.h"

#include <QImage>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Topic key handed to loadTopic by both card tests; the report tests load the same topic of class
// 5А on 10.03.25.
const QString kHtml = u"Информатика->Столицы"_s;

// Linear search of the loaded rows by record file name; the first match wins.
journal::PupilRow rowOf(const journal::LoadedTopic &loaded, const QString &file)
{
    for (const journal::PupilRow &row : loaded.rows)
        if (row.recordFile == file)
            return row;
    // No match gives a default-constructed row rather than a failure, so a mistyped file name
    // shows up only in the checks that follow.
    return {};
}

} // namespace

class TstPupilCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cardRoundTrip();
    void photoThatIsNoPicture();
    void rating_data();
    void rating();
    void viewerShapeAndColours();
};

void TstPupilCard::initTestCase()
{
    // Fixes the language so texts such as the rating names come out in the language the expected
    // strings are written in, whatever the machine's locale.
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstPupilCard::cardRoundTrip()
{
    // A private copy of the fixture store: the cards and photo copies written below land in it and
    // not in the shared test data.
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    // A pupil whose name has two blanks: the card sits beside the record, by the record's name.
    const journal::PupilRow anna = rowOf(loaded, u"Анна Мария Сидорова.ppl"_s);
    const QString cardFile = school.path(u"Pupils/5А/Анна Мария Сидорова.ipc"_s);
    const QString copy = school.path(u"Pupils/5А/Анна Мария Сидорова.bmp"_s);
    // Before the first save there is no card file beside the record, so readCard gives an empty
    // optional.
    QVERIFY(!journal::readCard(loaded, anna));

    // newCard splits the pupil's name at its first blank only: "Анна Мария Сидорова" gives first
    // name "Анна" and surname "Мария Сидорова".
    results::TPupil card = journal::newCard(loaded, anna);
    QCOMPARE(card.firstName, u"Анна"_s);
    QCOMPARE(card.surname, u"Мария Сидорова"_s);
    card.patronymic = u"Петровна"_s;
    // A class with quotes is stored here, but reading the card back must give the loaded class
    // instead.
    card.klass = u"5 \"А\""_s;
    // saveCard returns the photo copy's path, and an empty string when the card has no photo; the
    // ini then has no foto key at all.
    QCOMPARE(journal::saveCard(loaded, anna, card), QString());
    QVERIFY(!IniSnapshot(cardFile).contains(u"info"_s, u"foto"_s));

    // A large JPEG becomes a BMP copy scaled down to fit.
    QImage photo(1200, 1600, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString jpeg = school.path(u"портрет.jpg"_s);
    QVERIFY(photo.save(jpeg, "JPG"));
    card.photoPath = jpeg;
    QCOMPARE(journal::saveCard(loaded, anna, card), copy);
    // "BM" is the BMP file signature, so the copy really is a bitmap and not the JPEG under
    // another name.
    QCOMPARE(textfile::readBytes(copy).left(2), QByteArray("BM"));
    // The 1200×1600 source comes out at exactly kMaxPhotoSize, whatever the source proportions.
    QCOMPARE(QImage(copy).size(), journal::kMaxPhotoSize);
    QCOMPARE(IniSnapshot(cardFile).value(u"info"_s, u"foto"_s), copy);

    // Reopened: the loaded class, not the stored one; the photo is the copy, saved again onto itself.
    std::optional<results::TPupil> read = journal::readCard(loaded, anna);
    QVERIFY(read);
    QCOMPARE(read->klass, u"5А"_s);
    QCOMPARE(read->patronymic, u"Петровна"_s);
    QCOMPARE(read->photoPath, copy);
    const QByteArray bitmap = textfile::readBytes(copy);
    // Here the photo path already is the copy, and the copy must come out byte for byte unchanged.
    QCOMPARE(journal::saveCard(loaded, anna, *read), copy);
    QCOMPARE(textfile::readBytes(copy), bitmap);
    // The rewritten card holds the loaded class "5А", not the quoted one saved first.
    QCOMPARE(IniSnapshot(cardFile).value(u"info"_s, u"klass"_s), u"5А"_s);
}

void TstPupilCard::photoThatIsNoPicture()
{
    const journaltest::StoreCopy school(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    const journal::PupilRow oleg = rowOf(loaded, u"Олег Кузнецов.ppl"_s);
    const QString notes = school.path(u"заметки.jpg"_s);
    // A text file given a .jpg name: the extension alone must not make it pass for a picture.
    textfile::writeLines(notes, {u"не фото"_s});
    results::TPupil card = journal::newCard(loaded, oleg);
    card.photoPath = notes;
    QVERIFY_THROWS_EXCEPTION(UserError, journal::loadPhoto(notes));
    // saveCard throws before writing anything: neither a card file nor a bitmap copy is left
    // behind for this pupil.
    QVERIFY_THROWS_EXCEPTION(UserError, journal::saveCard(loaded, oleg, card));
    QVERIFY(!QFileInfo::exists(school.path(u"Pupils/5А/Олег Кузнецов.ipc"_s)));
    QVERIFY(!QFileInfo::exists(school.path(u"Pupils/5А/Олег Кузнецов.bmp"_s)));
}

void TstPupilCard::rating_data()
{
    // Each band's text is checked along with its key, so a band that is right but mistranslated
    // also fails.
    QTest::addColumn<int>("mean"); // -1: no percentage
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const QString bands[][2] = {{u"e1"_s, u"Очень плохая"_s},
                                {u"e2"_s, u"Плохая"_s},
                                {u"e3"_s, u"Посредственная"_s},
                                {u"e4"_s, u"Хорошая"_s},
                                {u"e5"_s, u"Отличная"_s}};
    // Pairs of mean and band index, set on both sides of each boundary: 40 gives band 1 (e2,
    // "Плохая") and 41 gives band 2 (e3); 25/26, 60/61 and 80/81 split the other bands.
    const std::pair<int, int> cases[] = {{0, 0},  {25, 0}, {26, 1}, {40, 1}, {41, 2},
                                         {60, 2}, {61, 3}, {80, 3}, {81, 4}, {100, 4}};
    for (const auto &[mean, band] : cases)
        QTest::addRow("%d", mean) << mean << bands[band][0] << bands[band][1];
    QTest::newRow("no percentage") << -1 << QString() << QString();
}

void TstPupilCard::rating()
{
    QFETCH(int, mean);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // The -1 marker becomes an empty optional; that case expects an empty key and text.
    const journal::Rating rating = journal::ratingOf(mean < 0 ? std::nullopt : std::optional<int>(mean));
    QCOMPARE(rating, (journal::Rating{key, text}));
}

void TstPupilCard::viewerShapeAndColours()
{
    // For a 343×241 card the corners are cut 4 pixels deep, giving eight points clockwise from the
    // top left; the far edges sit at x = 343 and y = 241 themselves, not at 342 and 240.
    const QPolygon octagon = journal::cardOctagon({343, 241});
    QCOMPARE(octagon, QPolygon({{4, 0}, {339, 0}, {343, 4}, {343, 237}, {339, 241}, {4, 241}, {0, 237}, {0, 4}}));
    // The frame colour is derived from the card colour and must come out as exactly this value.
    QCOMPARE(journal::cardFrameColour(journal::kCardColour), TColor(0xD0AA56));
}

QTEST_MAIN(TstPupilCard)
#include "tst_pupilcard.moc"

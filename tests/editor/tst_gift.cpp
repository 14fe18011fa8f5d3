// GIFT banks read into the questions a test holds: every kind of question with titles, comments,
// escapes, multi-line texts and [html], the file's code page found, and what could not come over listed.
#include "editor/core/gift.h"

#include "shared/lang.h"
#include "shared/textfile.h"

#include <QtTest>

using namespace editor;

namespace {

// Joins TEST_DATA_DIR, which the build must define, with "/editor/" and the name. It hands
// readGift the raw bytes rather than decoded text, so the parser has to find the file's code page
// itself.
QuestionBank read(const QString &name)
{
    return readGift(textfile::readBytes(QStringLiteral(TEST_DATA_DIR "/editor/") + name));
}

// Searches by the number each question carries, not by its index in bank.questions. The returned
// pointer points into the bank and is valid only while that bank lives. Returns nullptr when no
// question has that number, so a dropped question fails the QVERIFY in everyKind instead of
// crashing.
const BankQuestion *numbered(const QuestionBank &bank, int number)
{
    for (const BankQuestion &q : bank.questions)
        if (q.number == number)
            return &q;
    return nullptr;
}

// Turns UTF-16 literals such as u"Париж" into a QStringList, so a Cyrillic data row needs no
// QStringLiteral around each item. Each literal is read up to its terminating zero.
QStringList list(std::initializer_list<const char16_t *> items)
{
    QStringList out;
    for (const char16_t *item : items)
        out << QString::fromUtf16(item);
    return out;
}

} // namespace

class TstGift : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyKind_data();
    void everyKind();
    void lossesAreListed();
    void formatTagsNeverReachAPupil();
    void exportKeepsTextThatReadsAsATag();
    void codePageOfTheFile_data();
    void codePageOfTheFile();

private:
    // An empty temporary folder serves as the language folder, so no language file from the
    // machine can be picked up. It is a member so the folder exists for every test and is removed
    // with the object.
    QTemporaryDir m_languages;
};

void TstGift::initTestCase()
{
    // Runs once before any test. Messages looked up through lang then come from the built-in
    // language, which the exact note texts compared below depend on.
    lang::setLanguageFolder(m_languages.path());
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstGift::everyKind_data()
{
    // Each row describes one question read from gift-every-kind.gift and is picked out by its
    // number.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("html");
    // Compared as the integer of AnswerKind. In these rows 1 goes with a choice list and flags, 2
    // with left and right lists, and 3 with a typed expected answer.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("answers"); // choices, or left items
    QTest::addColumn<QList<bool>>("correct");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("keyWords");
    QTest::addColumn<QStringList>("category");

    // The category path is split into segments. Every row but the last shares it, and the last row
    // checks that a later category in the file takes over.
    const QStringList europe = list({u"География", u"Европа"});
    // The question text expects a plain "=", so the GIFT escape before it must be dropped. The
    // name comes from the question's title.
    QTest::newRow("choice, an escaped equals sign")
        << 1 << QStringLiteral("Столица") << QStringLiteral("Какой город = столица Франции?") << 1
        << list({u"Париж", u"Лондон", u"Рим"}) << QList<bool>{true, false, false} << QStringList{} << QString() << false
        << europe;
    // The [html] marker is removed and the markup after it is kept as written. Both weighted
    // answers come back marked correct, so weights end up as plain right or wrong flags.
    QTest::newRow("[html] text, weights")
        << 2 << QStringLiteral("Чётные") << QStringLiteral("<p>Отметьте <b>чётные</b> числа.</p>") << 1
        << list({u"2", u"3", u"4"}) << QList<bool>{true, false, true} << QStringList{} << QString() << false << europe;
    // A true/false question becomes a two-answer choice question. It is true here, so the first
    // answer is the correct one.
    QTest::newRow("true") << 3 << QStringLiteral("Правда") << QStringLiteral("Земля вращается вокруг Солнца.") << 1
                          << list({u"Верно", u"Неверно"}) << QList<bool>{true, false} << QStringList{} << QString()
                          << false << europe;
    // A false statement flips the two flags. Its feedback is dropped and reported as №4 in
    // lossesAreListed.
    QTest::newRow("false with feedback") << 4 << QStringLiteral("Ложь") << QStringLiteral("Луна больше Земли.") << 1
                                         << list({u"Верно", u"Неверно"}) << QList<bool>{false, true} << QStringList{}
                                         << QString() << false << europe;
    QTest::newRow("matching") << 5 << QStringLiteral("Пары") << QStringLiteral("Сопоставьте страну и столицу.") << 2
                              << list({u"Италия", u"Испания", u"Греция"}) << QList<bool>{}
                              << list({u"Рим", u"Мадрид", u"Афины"}) << QString() << false << europe;
    // Only the first full-score answer survives in expected. The others are reported as №6.
    QTest::newRow("short answer, the first one kept")
        << 6 << QStringLiteral("Город") << QStringLiteral("Как называется столица России?") << 3 << QStringList{}
        << QList<bool>{} << QStringList{} << QStringLiteral("Москва") << false << europe;
    // Each line break inside the question text becomes "<br>" followed by a newline. Escaped
    // braces, tilde, hash and equals signs appear literally, both in the text and in the answer.
    QTest::newRow("escapes over several lines")
        << 7 << QStringLiteral("Знаки: скобки")
        << QStringLiteral("Запишите множество {1, 2}<br>\nи знак ~ (тильда), # и =.<br>\nЧто это?") << 3
        << QStringList{} << QList<bool>{} << QStringList{} << QStringLiteral("множество{1}") << false << europe;
    // A question without a title gets an empty name. The gap where the answer block stood is shown
    // as "_____".
    QTest::newRow("answer inside the sentence")
        << 8 << QString() << QStringLiteral("Москва — столица _____ .") << 1 << list({u"Франции", u"России", u"Италии"})
        << QList<bool>{false, true, false} << QStringList{} << QString() << false << europe;
    // The number jumps to 13 because questions 9 to 12 are dropped, which shows that number is the
    // position in the file, not in bank.questions. A "*" pattern turns into key words.
    QTest::newRow("pattern, another category")
        << 13 << QStringLiteral("Слова") << QStringLiteral("Что делает кошка?") << 3 << QStringList{} << QList<bool>{}
        << QStringList{} << QStringLiteral("кошка спит") << true << list({u"Математика"});
}

void TstGift::everyKind()
{
    QFETCH(int, number);
    const QuestionBank bank = read(QStringLiteral("gift-every-kind.gift"));
    // seen counts all 13 questions in the file, while questions keeps only the 9 that came over,
    // after the essay, numeric, description and broken questions are dropped.
    QCOMPARE(bank.seen, 13);
    QCOMPARE(bank.questions.size(), 9);
    const BankQuestion *q = numbered(bank, number);
    QVERIFY(q);
    QTEST(q->name, "name");
    QTEST(q->html, "html");
    QTEST(int(q->kind), "kind");
    // Matching questions keep their items in left, and all other kinds keep them in choices. This
    // is why the "answers" column serves both.
    QTEST(q->kind == AnswerKind::Matching ? q->left : q->choices, "answers");
    QTEST(q->correct, "correct");
    QTEST(q->right, "right");
    QTEST(q->expected, "expected");
    QTEST(q->keyWords, "keyWords");
    QVERIFY(!q->caseMatters); // GIFT has no way to make case count
    QTEST(q->category, "category");
}

void TstGift::lossesAreListed()
{
    QuestionBank bank = read(QStringLiteral("gift-every-kind.gift"));
    // category() is called before the notes are read. The expected list ends with the note about
    // several categories and the library place taken from the first one.
    bank.category();
    const QStringList lines = bank.notes.lines();
    const QStringList expected{
        QStringLiteral("Пропущены вопросы видов, которых нет в тестах: №9 «Эссе» (эссе), №10 «Число» (числовой "
                       "ответ), №11 «Введение» (описание)"),
        QStringLiteral("Пропущены вопросы, записанные с ошибкой: №12 «Незакрытый»"),
        QStringLiteral("Не перенесены отзывы и подсказки: №1, №4"),
        QStringLiteral("Оставлен только первый ответ с полным баллом, другие допустимые ответы не перенесены: №6"),
        QStringLiteral("Не перенесены лишние ответы без пары в вопросах на соответствие: №5"),
        QStringLiteral("Шаблон «*» краткого ответа заменён ключевыми словами (их порядок не проверяется): №13"),
        QStringLiteral("Вопросы из нескольких категорий собраны в один тест; место в библиотеке выбрано по первой "
                       "категории: «География/Европа»"),
    };
    // The whole list is compared, so every note's wording and order matter, and so do the question
    // numbers inside each note.
    QCOMPARE(lines, expected);
}

void TstGift::formatTagsNeverReachAPupil()
{
    const QuestionBank bank = read(QStringLiteral("gift-format-tags.gift"));
    QCOMPARE(bank.questions.size(), 4);
    const BankQuestion &colour = bank.questions[0];
    // Text marked [plain] is escaped for HTML, because html is shown as markup.
    QCOMPARE(colour.html, QStringLiteral("Какого цвета &lt;небо&gt;?"));
    QCOMPARE(colour.choices, list({u"красного", u"голубого", u"зелёного", u"жёлтого"}));
    QCOMPARE(colour.correct, (QList<bool>{false, true, false, false}));
    const BankQuestion &pairs = bank.questions[1];
    QCOMPARE(pairs.html, QStringLiteral("<p>Соедините</p>"));
    QCOMPARE(pairs.left, list({u"Франция", u"Италия"}));
    QCOMPARE(pairs.right, list({u"Париж", u"Рим"}));
    QCOMPARE(bank.questions[2].expected, QStringLiteral("Москва"));
    QCOMPARE(bank.questions[3].html, QStringLiteral("Небо голубое."));
    // Checks every text field of every question. expected and html are added to the answer lists
    // so that no format marker survives anywhere. The text that fails is printed.
    for (const BankQuestion &q : bank.questions)
        for (const QString &text : q.choices + q.left + q.right + QStringList{q.expected, q.html})
            QVERIFY2(!text.contains(QStringLiteral("[plain]")) && !text.contains(QStringLiteral("[html]")) &&
                         !text.contains(QStringLiteral("[markdown]")) && !text.contains(QStringLiteral("[moodle]")),
                     qPrintable(text));
    const QStringList notes = bank.notes.lines();
    // contains() is used, so other notes may also be present.
    QVERIFY(notes.contains(QStringLiteral("Не перенесены отзывы и подсказки: №1, №4")));
    QVERIFY(notes.contains(QStringLiteral("Текст в разметке Markdown перенесён как простой текст: №1, №3")));
}

void TstGift::exportKeepsTextThatReadsAsATag()
{
    // choice keeps the default kind of BankQuestion, while pairs and typed set theirs. Each text
    // starts with something that reads like a GIFT format marker.
    QuestionBank bank;
    BankQuestion choice;
    choice.number = 1;
    choice.html = QStringLiteral("[plain] в начале текста");
    choice.choices = list({u"[plain]синий", u" [HTML]<b>", u"красный"});
    choice.correct = {true, false, false};
    BankQuestion pairs;
    pairs.number = 2;
    pairs.kind = AnswerKind::Matching;
    pairs.left = list({u"[markdown]лево"});
    pairs.right = list({u"[moodle]право"});
    BankQuestion typed;
    typed.number = 3;
    typed.kind = AnswerKind::Typed;
    typed.expected = QStringLiteral("[html]ответ");
    bank.questions = {choice, pairs, typed};

    // The bank goes through writeGift and back through readGift. The write side must escape such
    // leading markers so the reader keeps them as text.
    const QuestionBank back = readGift(writeGift(bank));
    QCOMPARE(back.questions.size(), 3);
    QCOMPARE(back.questions[0].html, choice.html);
    // The leading space before " [HTML]<b>" is not kept, but the marker itself survives with its
    // case intact.
    QCOMPARE(back.questions[0].choices, list({u"[plain]синий", u"[HTML]<b>", u"красный"}));
    QCOMPARE(back.questions[1].left, pairs.left);
    QCOMPARE(back.questions[1].right, pairs.right);
    QCOMPARE(back.questions[2].expected, typed.expected);
}

void TstGift::codePageOfTheFile_data()
{
    // The same two questions are stored in three files that differ only in encoding, byte-order
    // mark and line ends.
    QTest::addColumn<QString>("file");
    QTest::newRow("UTF-8") << QStringLiteral("gift-utf8.gift");
    QTest::newRow("UTF-8 with a byte-order mark") << QStringLiteral("gift-utf8-bom.gift");
    QTest::newRow("CP1251, CR LF") << QStringLiteral("gift-cp1251.txt");
}

void TstGift::codePageOfTheFile()
{
    QFETCH(QString, file);
    const QuestionBank bank = read(file);
    QCOMPARE(bank.questions.size(), 2);
    QCOMPARE(bank.questions[0].name, QStringLiteral("Река"));
    QCOMPARE(bank.questions[0].html, QStringLiteral("Самая длинная река Европы?"));
    QCOMPARE(bank.questions[0].choices, list({u"Волга", u"Дунай"}));
    QCOMPARE(bank.questions[1].html, QStringLiteral("Высочайшая гора России — Эльбрус."));
    QCOMPARE(bank.questions[1].correct, (QList<bool>{true, false}));
    // Finding the code page must not add any note.
    QVERIFY(bank.notes.isEmpty());
}

// Builds the main() that runs every private slot of TstGift, each _data slot feeding its matching
// test.
QTEST_MAIN(TstGift)
#include "tst_gift.moc"

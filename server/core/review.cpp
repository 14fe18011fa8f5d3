/*
 * Looks up a finished pupil's entry in the results store and turns it into the review, with the
 * class folder and record path built from the row's class and names.
 */
#include "server/core/review.h"

#include "shared/lang.h"
#include "shared/results.h"
#include "shared/usererror.h"

#include <QDir>

namespace server {

Review reviewResult(const QString &root, const MonitorRow &row, const QString &recordDate)
{
    // Only the class is trimmed; the names go into the record path as they stand.
    const QString record =
        results::recordPath(results::classFolder(root, row.klass.trimmed()), row.firstName, row.surname);
    const results::EntryResults found = results::serverReview(root, record, recordDate, row.variant);
    if (found.entry == 0)
        throw UserError(LangText(QStringLiteral("msgNoRecord"),
                                 QStringLiteral("Результат ученика не найден в журнале за сегодня:")) +
                        u' ' + QDir::toNativeSeparators(record));
    Review review;
    review.testPath = found.testPath;
    review.percent = found.values.percentOr0();
    review.mark = found.values.mark.value_or(QStringLiteral("5"));
    if (found.block) {
        review.questionLines = found.block->questionLines;
        review.answerRecords = found.block->answerRecords;
    } else {
        // Without a block, the question and answer lists stay empty, and the flag tells the caller
        // so.
        review.answersMissing = true;
    }
    return review;
}

} // namespace server
